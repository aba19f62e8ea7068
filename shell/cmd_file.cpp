// The rules of the File menu's commands, the clipboard's and the preferences:
// new, open, save, save as, the previous version, the recent documents'
// pop-up, cut, copy, paste, paste on the selection and the preferences dialog.
#include "model/selection.h"

#include "tools/clipboard.h"

#include "shell/cmdrules.h"
#include "shell/file.h"
#include "shell/prefs.h"

namespace {

// Three rows of kRules lead here, so the switch on the id picks the action; an id without a case
// does nothing and still ends in Done().
int Document(CommandCall& c)
{
    // False for every id but the recent documents' pop-up, which is disabled while pRecentFiles is
    // null.
    c.Disable(c.id == CMD_FILE_RECENT && !pRecentFiles);
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case CMD_FILE_NEW: File_CommandNew(); break;
    case CMD_FILE_OPEN: File_CommandOpen(); break;
    case CMD_FILE_SAVE: File_Save(); break;
    case CMD_FILE_SAVE_AS: File_SaveAs(); break;
    case CMD_FILE_PREVIOUS_VERSION: File_CommandPreviousVersion(); break;
    case CMD_FILE_RECENT: File_RecentPopup(); break;
    default: break;
    }
    return c.Done();
}

int Clipboard(CommandCall& c)
{
    // The state is settled before Run(), because a call that stops there returns c.flags as its
    // answer. Cut has its own test and does not share copy's check for an empty selection.
    switch (c.id) {
    case CMD_EDIT_CUT: c.Disable(!Edition_CanCut()); break;
    case CMD_EDIT_COPY: c.Disable(Selection_IsEmpty() == 1); break;
    case CMD_EDIT_PASTE: c.Disable(!Edition_CanPaste()); break;
    case CMD_EDIT_PASTE_ON_SELECTION: c.Disable(!Edition_CanPasteOnSelection()); break;
    default: break;
    }
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case CMD_EDIT_CUT: Edition_Cut(); break;
    case CMD_EDIT_COPY: Edition_Copy(); break;
    case CMD_EDIT_PASTE: Edition_Paste(); break;
    case CMD_EDIT_PASTE_ON_SELECTION: Edition_PasteOnSelection(); break;
    default: break;
    }
    return c.Done();
}

// No condition is set here, so the command is neither disabled nor checked by this rule.
int Preferences(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Prefs_Command();
    return c.Done();
}

// Each row holds the first and last id of a range, then its handler. A new id needs both a row
// that covers it and a case in that handler.
const CommandRule kRules[] = {
    {CMD_FILE_NEW, CMD_FILE_SAVE, Document},         {CMD_EDIT_CUT, CMD_EDIT_PASTE_ON_SELECTION, Clipboard},
    {CMD_PREFERENCES, CMD_PREFERENCES, Preferences}, {CMD_FILE_SAVE_AS, CMD_FILE_PREVIOUS_VERSION, Document},
    {CMD_FILE_RECENT, CMD_FILE_RECENT, Document},
};

}  // namespace

// The count is derived from the array, 5 rows here, so it follows when rows are added or removed.
const CommandRuleTable kFileCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
