// How the program runs its own dialogs: modally, from its resources, owned
// by the window that owns its message boxes; the settings dialog made of
// check boxes over the bits of one setting; and the help button of them all.
#pragma once

#include "platform/windows.h"

#include "model/utils.h"

extern "C" {

// One check box of a settings dialog and the bit of the setting it shows.
struct Utils_FlagBox {
    int id;
    int bit;
};

// Runs the program's dialog `templateId` modally, owned by the box owner;
// the dialog's result.
INT_PTR Utils_DialogBox(int templateId, DLGPROC proc, LPARAM param);
// Runs dialog `templateId`, whose check boxes (`boxes`)
// show the bits of *flags; OK stores the boxes' states back into *flags. The
// dialog's result.
int Utils_FlagsDialog(int templateId, const struct Utils_FlagBox* boxes, int count, int* flags);
// F1 or the help button in one of the program's dialogs: the main window
// shows the help.
void Utils_ShowHelp(void);

}  // extern "C"
