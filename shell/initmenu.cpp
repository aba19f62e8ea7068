// Menu refresh and the render-mode combo box of the toolbars.
#include "shell/initmenu.h"

#include <cstdio>
#include <cstring>

#include "recorder/recorder.h"
#include "skarnel/skarnel.h"

#include "model/utils.h"

#include "views/pov.h"

#include "shell/accelerator.h"
#include "shell/command.h"
#include "shell/file.h"
#include "shell/main.h"

namespace {

// When a pop-up opens, its items are brought up to date in place: the recent list or the recorder
// text first, then the key name, grey state and check mark of each item in the function range. The
// combo box keeps no state here: its texts are read from the menu resource and its selection from
// the current view. A choice is posted to the main window as a command, and the list is filled
// again at the next drop or refresh.
enum { STR_RECORD = 26750, STR_STOP_RECORDING = 26760 };
enum { MENU_TEXT_SIZE = 256 };

// The render modes the combo lists, in its order, and the commands that choose them.
constexpr int kRenderModes[RENDER_COMBO_POSITIONS] = {RENDER_WIREFRAME, RENDER_FAST_SOLID, RENDER_PAINTER, RENDER_BSP,
                                                      RENDER_OPENGL};
// Runs parallel to kRenderModes and to the items of the menu pop-up, so the three orders must
// change together: position 2 is RENDER_PAINTER, CMD_RENDER_SOLID_PAINTER and the third item.
constexpr int kRenderCommands[RENDER_COMBO_POSITIONS] = {
    CMD_RENDER_WIREFRAME, CMD_RENDER_SOLID_FAST, CMD_RENDER_SOLID_PAINTER, CMD_RENDER_SOLID_BSP, CMD_RENDER_OPENGL};

// The key of the command's binding after a tab, when it has one; a binding
// that lost its key leaves the text as it was.
void ShowKeyText(HMENU menu, int position, int id)
{
    int row = -1;
    if (!Command_FindRecord(id, &row) || !pKeyBindings)
        return;
    char key[64] = "";
    XControl_AcceleratorKeyToString(&pKeyBindings[row], key);
    if (!key[0])
        return;
    char text[MENU_TEXT_SIZE] = "";
    GetMenuString(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
    // A text that already carries a key is cut back to its caption, so opening the pop-up again
    // replaces the key instead of adding a second one.
    if (char* tab = std::strchr(text, '\t'))
        *tab = '\0';
    const size_t length = std::strlen(text);
    std::snprintf(text + length, sizeof text - length, "\t%s", key);
    // Replacing the item also resets its grey and check state, so the caller must set both after
    // this call.
    ModifyMenu(menu, UINT(id), MF_BYCOMMAND | MF_STRING, UINT_PTR(id), text);
}

// The texts of the "&Rendu" pop-up of the main menu, the combo's list.
bool RenderTexts(char texts[RENDER_COMBO_POSITIONS][MENU_TEXT_SIZE])
{
    // Loaded anew, so the texts come without the keys that ShowKeyText adds to the open menu. No
    // window owns this copy, hence the DestroyMenu below.
    HMENU bar = LoadMenu(hInstanceMain, MAKEINTRESOURCE(MENU_MAIN));
    if (!bar)
        return false;
    HMENU render = GetSubMenu(GetSubMenu(bar, MENU_MAIN_VIEWS), MENU_VIEWS_RENDER);
    for (int i = 0; i < RENDER_COMBO_POSITIONS; i++) {
        texts[i][0] = '\0';
        if (render)
            GetMenuString(render, UINT(i), texts[i], MENU_TEXT_SIZE, MF_BYPOSITION);
    }
    DestroyMenu(bar);
    return render != nullptr;
}

int CurrentRenderPosition() { return InitMenu_RenderComboPosition(pCurPov ? pCurPov->iRenderMode : -1); }

}  // namespace

int InitMenu_RenderComboPosition(int renderMode)
{
    for (int i = 0; i < RENDER_COMBO_POSITIONS; i++)
        if (kRenderModes[i] == renderMode)
            return i;
    return -1;
}

void InitMenu_SetRecentItems(HMENU open, const char (*entries)[256], int count)
{
    if (!open)
        return;
    // Runs backwards because each deletion moves the later items down by one position.
    for (int i = GetMenuItemCount(open) - 1; i >= 0; i--) {
        const UINT id = GetMenuItemID(open, i);
        if (id >= CMD_RECENT_FILE && id < CMD_SAVED_POV)
            DeleteMenu(open, UINT(i), MF_BYPOSITION);
    }
    // Entry i gets the command CMD_RECENT_FILE + i, so the third entry is CMD_RECENT_FILE + 2. A
    // null list adds nothing, which leaves the pop-up without recent items.
    for (int i = 0; entries && i < count && entries[i][0]; i++)
        AppendMenu(open, MF_STRING, UINT_PTR(CMD_RECENT_FILE + i), entries[i]);
}

void InitMenu_OnInitMenuPopup(HWND, HMENU menu, int position, int systemMenu)
{
    if (systemMenu || !menu)
        return;
    if (position == MENU_MAIN_FILE && pRecentFiles)
        InitMenu_SetRecentItems(GetSubMenu(menu, MENU_FILE_OPEN), reinterpret_cast<const char(*)[256]>(pRecentFiles),
                                iNbRecentFiles);
    // Must stay ahead of the loop below: setting a text anew wipes the key and the marks that the
    // loop gives an item.
    if (position == MENU_MAIN_TOOLS)
        ModifyMenu(menu, CMD_RECORD, MF_BYCOMMAND | MF_STRING, CMD_RECORD,
                   LS(iRecorderRecording ? STR_STOP_RECORDING : STR_RECORD));
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; i++) {
        const UINT id = GetMenuItemID(menu, i);
        // Separators, pop-ups and the dynamic entries are left alone: querying
        // a recent document would open it.
        if (id < FUNC_FIRST_ID || id > 999)
            continue;
        ShowKeyText(menu, i, int(id));
        // Called for its flags. Both states are written each time, so a grey or check mark left
        // from the last opening is undone.
        const int flags = Command_Dispatch(nullptr, int(id), 0, 0, 0, 0);
        EnableMenuItem(menu, id, MF_BYCOMMAND | ((flags & CMD_DISABLED) ? MF_GRAYED : MF_ENABLED));
        CheckMenuItem(menu, id, MF_BYCOMMAND | ((flags & CMD_CHECKED) ? MF_CHECKED : MF_UNCHECKED));
    }
}

void InitMenu_RenderComboNotify(XNotify* n)
{
    if (!n || !n->item)
        return;
    HWND combo = n->item->combo;
    char texts[RENDER_COMBO_POSITIONS][MENU_TEXT_SIZE];
    switch (n->code) {
    case XNOTIFY_COMBO_DROPDOWN:
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        RenderTexts(texts);
        for (int i = 0; i < RENDER_COMBO_POSITIONS; i++)
            SendMessage(combo, CB_INSERTSTRING, WPARAM(i), reinterpret_cast<LPARAM>(texts[i]));
        // A mode that the combo does not list gives -1, which clears the selection.
        SendMessage(combo, CB_SETCURSEL, WPARAM(CurrentRenderPosition()), 0);
        break;
    case XNOTIFY_ITEM_REFRESH: {
        // The closed box holds a single item, the text of the current mode or an empty one, so
        // index 0 is the one to select.
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        const int position = CurrentRenderPosition();
        const char* text = "";
        if (position >= 0 && RenderTexts(texts))
            text = texts[position];
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        break;
    }
    case XNOTIFY_COMBO_CHANGED: {
        const LRESULT position = SendMessage(combo, CB_GETCURSEL, 0, 0);
        // CB_ERR is -1, so the lower bound also drops the case of no selection. Position 3 posts
        // CMD_RENDER_SOLID_BSP, which runs after this notification has returned.
        if (position >= 0 && position < RENDER_COMBO_POSITIONS)
            PostMessage(hwndMain, WM_COMMAND, WPARAM(kRenderCommands[position]), 0);
        break;
    }
    default: break;
    }
}
