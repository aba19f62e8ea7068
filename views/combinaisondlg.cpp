// Dialog "Combinaison de Calques": the list of layer combinations, edited by
// name, and the one to show.
#include "views/combinaisondlg.h"

#include <cstring>
#include <vector>

#include "model/combinaison.h"

#include "views/dialogbox.h"

namespace {

// Item data of a list line: 1 + the index of its record, 0 for a new line
// (LB_ERR is -1, so -1 cannot be data).
struct CombiDialog {
    // Set by add, rename and delete. While it is false, Commit leaves the table alone and reads
    // indexes straight from the list.
    bool changed;
};

// Reads the list box back into records, one per line and in list order, so that record i is line
// i. Commit relies on this when it turns a selected line into a table index.
std::vector<CombinaisonItem> ListItems(HWND list)
{
    std::vector<CombinaisonItem> items;
    int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; i++) {
        CombinaisonItem item{};
        char text[256] = "";
        // LB_GETTEXT takes no buffer size, so the length is asked first. A line of 256 characters
        // or more is not fetched and gives an empty name.
        if (SendMessage(list, LB_GETTEXTLEN, i, 0) < static_cast<LRESULT>(sizeof text))
            SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        const size_t len = strnlen(text, COMBINAISON_NAME_SIZE - 1);
        memcpy(item.szName, text, len);
        item.szName[len] = 0;
        // Undoes the shift by one: data 1 is record 0 of the table, and data 0 becomes -1, a line
        // without a source record.
        item.iSource = static_cast<int>(SendMessage(list, LB_GETITEMDATA, i, 0)) - 1;
        items.push_back(item);
    }
    return items;
}

void SetCombiButtons(HWND dlg)
{
    HWND list = GetDlgItem(dlg, IDC_COMBI_LIST);
    char name[COMBINAISON_NAME_SIZE] = "";
    GetDlgItemText(dlg, IDC_COMBI_NAME, name, sizeof name);
    std::vector<CombinaisonItem> items = ListItems(list);
    bool free = Combinaison_NameIsFree(name, items.data(), static_cast<int>(items.size()));
    bool selected = SendMessage(list, LB_GETCURSEL, 0, 0) != LB_ERR;
    EnableWindow(GetDlgItem(dlg, IDC_COMBI_ADD), free);
    EnableWindow(GetDlgItem(dlg, IDC_COMBI_RENAME), free && selected);
    EnableWindow(GetDlgItem(dlg, IDC_COMBI_DELETE), selected);
    EnableWindow(GetDlgItem(dlg, IDC_COMBI_SHOW), selected);
}

// Returns the line's position, or a negative list box error. The data goes to the position
// returned, since a sorted list box need not put the new line last.
int AddLine(HWND list, const char* name, int data)
{
    int at = static_cast<int>(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name)));
    if (at >= 0)
        SendMessage(list, LB_SETITEMDATA, at, data);
    return at;
}

// OK and "Montrer": install the list as the table when it changed. Returns
// the index in the table now in force of line `line` (-1 for none).
int Commit(HWND dlg, const CombiDialog& state, int line)
{
    HWND list = GetDlgItem(dlg, IDC_COMBI_LIST);
    std::vector<CombinaisonItem> items = ListItems(list);
    if (line < 0 || line >= static_cast<int>(items.size()))
        line = -1;
    // An unchanged list still matches the table, so the line's source is its index there.
    if (!state.changed)
        return line >= 0 ? items[line].iSource : -1;
    // A rebuild can renumber the records, so the selected line is looked up in what
    // Combinaison_Rebuild fills in. Entries it does not set stay -1, nothing to show.
    std::vector<int> newIndex(items.size(), -1);
    if (!Combinaison_Rebuild(items.data(), static_cast<int>(items.size()), newIndex.data()))
        return -1;
    return line >= 0 ? newIndex[line] : -1;
}

INT_PTR CALLBACK CombiDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    static CombiDialog state{};
    switch (msg) {
    case WM_INITDIALOG: {
        state = CombiDialog{false};
        SendDlgItemMessage(dlg, IDC_COMBI_NAME, EM_LIMITTEXT, COMBINAISON_NAME_SIZE - 1, 0);
        HWND list = GetDlgItem(dlg, IDC_COMBI_LIST);
        for (int i = 0; i < iNbCombinaison; i++)
            AddLine(list, pCombinaison[i].szName, i + 1);
        SetCombiButtons(dlg);
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        HWND list = GetDlgItem(dlg, IDC_COMBI_LIST);
        // Selection, name and list are read afresh for each command, before it alters the list.
        // The edits live only in the list box until Commit runs.
        int sel = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
        char name[COMBINAISON_NAME_SIZE] = "";
        GetDlgItemText(dlg, IDC_COMBI_NAME, name, sizeof name);
        std::vector<CombinaisonItem> items = ListItems(list);
        bool free = Combinaison_NameIsFree(name, items.data(), static_cast<int>(items.size()));
        switch (id) {
        case IDC_COMBI_ADD:
            if (!free)
                break;
            AddLine(list, name, 0);
            state.changed = true;
            break;
        case IDC_COMBI_RENAME:
            if (!free || sel < 0)
                break;
            {
                // A list box cannot change a line's text in place, so the line is deleted and
                // added again. Its data goes along, which keeps it tied to its source record, and
                // the selection is set again because the deletion drops it.
                int data = static_cast<int>(SendMessage(list, LB_GETITEMDATA, sel, 0));
                SendMessage(list, LB_DELETESTRING, sel, 0);
                int at = AddLine(list, name, data);
                SendMessage(list, LB_SETCURSEL, at, 0);
            }
            state.changed = true;
            break;
        case IDC_COMBI_DELETE:
            if (sel < 0)
                break;
            SendMessage(list, LB_DELETESTRING, sel, 0);
            state.changed = true;
            break;
        case IDC_COMBI_SHOW:
            if (sel >= 0)
                EndDialog(dlg, Commit(dlg, state, sel));
            return TRUE;
        case IDOK:
            Commit(dlg, state, -1);
            EndDialog(dlg, -1);
            return TRUE;
        // Cancel skips Commit, so the edits vanish with the list box and the table stays as it
        // was.
        case IDCANCEL: EndDialog(dlg, -1); return TRUE;
        default: break;
        }
        // Notifications from the name field and the list also get here through the default case,
        // so the buttons follow typing and selection as well as edits.
        SetCombiButtons(dlg);
        return TRUE;
    }
    }
    return FALSE;
}

}  // namespace

int Combinaison_Dialog(void)
{
    INT_PTR r = Utils_DialogBox(DLG_COMBINAISON, CombiDialogProc, 0);
    // The range is tested against the count after a possible rebuild. With 3 combinations, 0 to 2
    // pass; -1 from OK, Cancel or a dialog that could not open gives -1.
    return r >= 0 && r < iNbCombinaison ? static_cast<int>(r) : -1;
}
