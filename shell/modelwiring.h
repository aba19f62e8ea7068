// Start-up gives the model's operations the windows, the document and the
// progress window they report to (model/hooks.h), once, before any document
// is opened.
#pragma once

void Init_ConnectModel(void);
