// Start-up joins the drawing window and the tool engine to the modules above
// them: the services they call are set here, once, before any window exists.
#pragma once

void Init_ConnectTools(void);
