// The undo and redo history on screen (the stacks are model/undo.h).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The popup of the stack's groups (which 1 undo, 0 redo) at the cursor,
// posting the chosen line's command to the main window.
void Undo_HistoryMenu(int which);
// The dialog over the stack of the last popup; the chosen line's command, or
// -1 when cancelled.
int Undo_HistoryDialog(void);

#ifdef __cplusplus
}
#endif
