// Copy, cut and paste of geometry through the clipboard, as a Bloc under the
// program's private format: the selected nodes of the layers with what lies
// among them go out; a paste brings them back into the current layer, into
// layers the user chooses, or once onto every selected node.
#pragma once

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

void Edition_Copy(void);
void Edition_Cut(void);
void Edition_Paste(void);
void Edition_PasteOnSelection(void);

// When the commands are offered: copy while a layer has selected nodes, cut
// while an unlocked one has, paste while the clipboard holds a Bloc, paste
// on the selection when both hold.
int Edition_CanCopy(void);
int Edition_CanCut(void);
int Edition_CanPaste(void);
int Edition_CanPasteOnSelection(void);

#ifdef __cplusplus
}
#endif
