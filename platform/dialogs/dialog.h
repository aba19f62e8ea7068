// Dialog templates in memory, for the layer's own dialogs (message boxes,
// common dialogs) that are laid out in code rather than in a resource script.
#pragma once

#include <string>
#include <vector>

#include "platform/winctrl.h"

namespace vdlg {

struct ItemTemplate {
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    int id = 0;
    std::string cls;
    std::string text;
    int textOrdinal = -1;
};

struct DialogTemplate {
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    int pointSize = 0, weight = 0, italic = 0;
    std::string face, caption, cls, menuName;
    int menuOrdinal = -1;
    std::vector<ItemTemplate> items;
};

HWND createIndirect(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param, bool modal);
// Runs a modal dialog: owner disabled, own message loop until EndDialog.
INT_PTR runModal(HINSTANCE instance, DialogTemplate t, HWND owner, DLGPROC proc, LPARAM param);

}  // namespace vdlg
