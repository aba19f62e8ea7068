// The undo and redo history on screen: the popup of the last groups at the
// cursor and the dialog listing them; both answer with the command id of the
// chosen line.
#include "views/undodlg.h"

#include <cstring>

#include "model/undo.h"
#include "model/utils.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/dialogbox.h"

namespace {

// Shows one history stack as numbered lines and turns the chosen line into a command id, the
// stack's base plus the line counted from 0. The popup records which stack it showed, and the
// dialog lists that same stack, or undo if no popup came first. The popup's choice goes to the
// main window as a command, while the dialog returns its id to the caller, or -1 on cancel.
int iHistoryWhich = 1;  // the stack of the last history popup

}  // namespace

extern "C" void Undo_HistoryMenu(int which)
{
    // An empty stack only beeps and leaves the remembered stack alone.
    int count = Undo_HistoryCount(which);
    if (count == 0) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    iHistoryWhich = which;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    int lines = iNbScreenTextLines;
    int base = which ? UNDO_HISTORY_UNDO_BASE : UNDO_HISTORY_REDO_BASE;
    char text[128];
    for (int k = 0; k < count; k++) {
        Undo_HistoryLabel(which, k, text, int(sizeof text));
        UINT flags = MF_STRING | (Undo_HistoryColumnBreak(k, lines) ? MF_MENUBARBREAK : 0);
        AppendMenu(menu, flags, UINT_PTR(base + k), text);
    }
    POINT pt;
    GetCursorPos(&pt);
    // Without TPM_RETURNCMD the choice reaches hwndMain as WM_COMMAND: the third line, k = 2,
    // sends base + 2.
    TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, hwndMain, nullptr);
    DestroyMenu(menu);
}

namespace {

constexpr int IDC_HISTORY_LIST = 300;

INT_PTR CALLBACK HistoryProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    HWND list = GetDlgItem(dlg, IDC_HISTORY_LIST);
    switch (msg) {
    case WM_INITDIALOG: {
        EnumChildWindows(dlg, CommonDialog_SubClassControl, 2);
        SetWindowText(dlg, LS(iHistoryWhich ? 25270 : 25280));
        int count = Undo_HistoryCount(iHistoryWhich);
        char text[128];
        for (int k = 0; k < count; k++) {
            int entry = Undo_HistoryLabel(iHistoryWhich, k, text, int(sizeof text));
            // The list shows the command's name alone.
            const char* name = std::strchr(text, ' ');
            // Cuts the label after its first space; a label without one is listed whole. Rows must
            // keep the order of k, because OK computes the id from the row number.
            LRESULT item = SendMessage(list, LB_ADDSTRING, 0, LPARAM(name ? name + 1 : text));
            SendMessage(list, LB_SETITEMDATA, WPARAM(item), LPARAM(entry));
        }
        SendMessage(list, LB_SETCURSEL, 0, 0);
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            LRESULT line = SendMessage(list, LB_GETCURSEL, 0, 0);
            // LB_GETCURSEL gives -1 when nothing is selected, which would yield an id below the
            // base, so the first row is taken.
            if (line < 0)
                line = 0;
            int base = iHistoryWhich ? UNDO_HISTORY_UNDO_BASE : UNDO_HISTORY_REDO_BASE;
            EndDialog(dlg, base + int(line));
            return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, -1); return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        // Posted, not sent, so the parent handles it from its message queue and not in the middle
        // of this teardown.
        if (HWND parent = GetParent(dlg))
            PostMessage(parent, 2024, 0, 0);
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

extern "C" int Undo_HistoryDialog(void) { return int(Utils_DialogBox(350, HistoryProc, 0)); }
