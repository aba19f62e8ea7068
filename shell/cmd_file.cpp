// The rules of the File menu's commands, the clipboard's and the preferences:
// new, open, save, save as, the previous version, the recent documents'
// pop-up, cut, copy, paste, paste on the selection and the preferences dialog.
#include "model/selection.h"
#include "shell/cmdrules.h"
#include "shell/file.h"
#include "shell/prefs.h"
#include "tools/clipboard.h"

namespace {

int Document(CommandCall& c)
{
    c.Disable(c.id == 586 && !pRecentFiles);
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case 300: File_CommandNew(); break;
    case 301: File_CommandOpen(); break;
    case 302: File_Save(); break;
    case 499: File_SaveAs(); break;
    case 500: File_CommandPreviousVersion(); break;
    case 586: File_RecentPopup(); break;
    default: break;
    }
    return c.Done();
}

int Clipboard(CommandCall& c)
{
    switch (c.id) {
    case 306: c.Disable(!Edition_CanCut()); break;
    case 307: c.Disable(Selection_IsEmpty() == 1); break;
    case 308: c.Disable(!Edition_CanPaste()); break;
    case 309: c.Disable(!Edition_CanPasteOnSelection()); break;
    default: break;
    }
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case 306: Edition_Cut(); break;
    case 307: Edition_Copy(); break;
    case 308: Edition_Paste(); break;
    case 309: Edition_PasteOnSelection(); break;
    default: break;
    }
    return c.Done();
}

int Preferences(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Prefs_Command();
    return c.Done();
}

const CommandRule kRules[] = {
    {300, 302, Document}, {306, 309, Clipboard}, {391, 391, Preferences}, {499, 500, Document}, {586, 586, Document},
};

}  // namespace

const CommandRuleTable kFileCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
