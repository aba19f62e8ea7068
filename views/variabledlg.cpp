// Dialog "Edition des Variables": the variable table edited in place, given
// back exactly as it was on Cancel.
#include "views/variabledlg.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/alloc.h"
#include "model/document.h"
#include "model/imperial.h"
#include "model/metrics.h"
#include "model/variable.h"

#include "views/dialogbox.h"
#include "views/numfield.h"

namespace {

// Runs the modal dialog that edits the global table pVar and iNbVar in place, and fills the popup
// menu that lists the same table. Variable_EditDialog copies the table into varDialog before it
// opens the dialog; the add, replace and delete handlers then change pVar directly and repeat the
// change in the list box, so a row's index serves as a table index. OK drops the copy, while
// Cancel frees the live table and puts the copy in its place.
struct VarDialog {
    // Null when the table was empty. The dialog owns it until OK frees it or Cancel hands it over
    // to pVar.
    Var* saved;  // the table as it was, for Cancel
    int savedCount;
    bool muted;  // the dialog is writing the name field itself
};
VarDialog varDialog{};

// The name without its outer spaces, cut to VAR_NAME_SIZE - 1 characters; a field of spaces gives
// an empty string. For "  Wall 2 " first is 2 and last is 7, so six characters are kept: "Wall 2".
std::string TypedName(HWND dlg)
{
    char text[VAR_NAME_SIZE + 8] = "";
    GetDlgItemText(dlg, IDC_VAR_NAME, text, sizeof text);
    std::string name = text;
    size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    size_t last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1).substr(0, VAR_NAME_SIZE - 1);
}

// The selected row as an index into pVar, or -1 when nothing is selected or the row lies past the
// end of the table, so callers may index with a result of 0 or more.
int Selected(HWND dlg)
{
    LRESULT sel = SendDlgItemMessage(dlg, IDC_VAR_LIST, LB_GETCURSEL, 0, 0);
    return sel == LB_ERR || sel >= iNbVar ? -1 : static_cast<int>(sel);
}

void SetVarButtons(HWND dlg)
{
    std::string name = TypedName(dlg);
    int sel = Selected(dlg);
    EnableWindow(GetDlgItem(dlg, IDC_VAR_ADD), Variable_CanAdd(name.c_str()));
    EnableWindow(GetDlgItem(dlg, IDC_VAR_REPLACE), Variable_CanReplace(name.c_str(), sel));
    EnableWindow(GetDlgItem(dlg, IDC_VAR_DELETE), Variable_CanDelete(sel));
}

void FillList(HWND dlg)
{
    HWND list = GetDlgItem(dlg, IDC_VAR_LIST);
    // Read before the reset, because LB_RESETCONTENT also clears the selection.
    int sel = Selected(dlg);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < iNbVar; i++)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pVar[i].szName));
    if (sel >= 0)
        SendMessage(list, LB_SETCURSEL, sel, 0);
}

void ShowSelected(HWND dlg)
{
    int sel = Selected(dlg);
    if (sel < 0)
        return;
    // Setting the text makes the field send EN_CHANGE before the call returns, so the flag needs
    // to be up around this one call only.
    varDialog.muted = true;
    SetDlgItemText(dlg, IDC_VAR_NAME, pVar[sel].szName);
    varDialog.muted = false;
    Edit_SetFloat(dlg, IDC_VAR_VALUE, pVar[sel].flValue, 1, iPrecision);
    CheckRadioButton(dlg, IDC_VAR_SYSTEM, IDC_VAR_MODEL,
                     pVar[sel].iScope != VAR_SCOPE_MODEL ? IDC_VAR_SYSTEM : IDC_VAR_MODEL);
}

// The value field read as a length; false when it is not one. On success
// the field is rewritten plainly, and the list refilled when the expression
// created a variable.
bool ReadValue(HWND dlg, float* value)
{
    char text[100] = "";
    GetDlgItemText(dlg, IDC_VAR_VALUE, text, sizeof text);
    // The evaluator gets the addresses of the table and its count because an expression may create
    // a variable; a pointer into pVar taken before this call may be stale after it.
    int r = Imperial_Evaluate(text, &pVar, &iNbVar, value, iWorldUnitCode, bMetric);
    if (!r)
        return false;
    // Once the field holds a plain number, pressing a button again does not evaluate the
    // expression a second time.
    snprintf(text, sizeof text, "%f", static_cast<double>(*value));
    SetDlgItemText(dlg, IDC_VAR_VALUE, text);
    if (r == 2)
        FillList(dlg);
    return true;
}

int CheckedScope(HWND dlg)
{
    return IsDlgButtonChecked(dlg, IDC_VAR_SYSTEM) == BST_CHECKED ? VAR_SCOPE_SYSTEM : VAR_SCOPE_MODEL;
}

void AddVariable(HWND dlg)
{
    std::string name = TypedName(dlg);
    // The name is tested before the value is read, so a refused name does not evaluate an
    // expression that could create a variable.
    if (!Variable_CanAdd(name.c_str()))
        return;
    float value = 0.0f;
    if (!ReadValue(dlg, &value) || !Variable_Add(name.c_str(), value, CheckedScope(dlg)))
        return;
    // Variable_Add puts the new variable last in the table, and LB_ADDSTRING returns the row it
    // got, which is then selected.
    LRESULT at =
        SendDlgItemMessage(dlg, IDC_VAR_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pVar[iNbVar - 1].szName));
    SendDlgItemMessage(dlg, IDC_VAR_LIST, LB_SETCURSEL, at, 0);
}

void ReplaceVariable(HWND dlg)
{
    std::string name = TypedName(dlg);
    int sel = Selected(dlg);
    if (!Variable_CanReplace(name.c_str(), sel))
        return;
    float value = 0.0f;
    if (!ReadValue(dlg, &value))
        return;
    // Taken only after ReadValue, which can change the table.
    Var& v = pVar[sel];
    // Clearing the whole array first leaves the last byte zero, so the name stays terminated even
    // when strncpy copies its full VAR_NAME_SIZE - 1 characters.
    memset(v.szName, 0, sizeof v.szName);
    strncpy(v.szName, name.c_str(), VAR_NAME_SIZE - 1);
    v.flValue = value;
    v.iScope = CheckedScope(dlg);
    HWND list = GetDlgItem(dlg, IDC_VAR_LIST);
    // A list box has no message to change a row's text, so the row is deleted and inserted again
    // at the same index; the deletion loses the selection, which is set again.
    SendMessage(list, LB_DELETESTRING, sel, 0);
    SendMessage(list, LB_INSERTSTRING, sel, reinterpret_cast<LPARAM>(v.szName));
    SendMessage(list, LB_SETCURSEL, sel, 0);
}

void DeleteVariable(HWND dlg)
{
    int sel = Selected(dlg);
    if (!Variable_CanDelete(sel))
        return;
    SendDlgItemMessage(dlg, IDC_VAR_LIST, LB_DELETESTRING, sel, 0);
    Variable_Delete(sel);
}

void DropSaved()
{
    // ALLOCPTR takes the old size and the new one: a new size of 0 releases the block.
    if (varDialog.saved)
        ALLOCPTR(&varDialog.saved, varDialog.savedCount * VAR_STORED_SIZE, 0);
    varDialog.saved = nullptr;
    varDialog.savedCount = 0;
}

INT_PTR CALLBACK VarDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        SendDlgItemMessage(dlg, IDC_VAR_NAME, EM_LIMITTEXT, VAR_NAME_SIZE - 1, 0);
        FillList(dlg);
        CheckRadioButton(dlg, IDC_VAR_SYSTEM, IDC_VAR_MODEL, IDC_VAR_MODEL);
        SetVarButtons(dlg);
        return TRUE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    // A case that ends in break goes on to SetVarButtons below, since it may have changed the
    // name, the selection or the table; the others return at once.
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        switch (id) {
        case IDC_VAR_LIST:
            if (code == LBN_SELCHANGE)
                ShowSelected(dlg);
            break;
        case IDC_VAR_NAME:
            if (code != EN_CHANGE || varDialog.muted)
                return TRUE;
            break;
        case IDC_VAR_ADD: AddVariable(dlg); break;
        case IDC_VAR_REPLACE: ReplaceVariable(dlg); break;
        case IDC_VAR_DELETE: DeleteVariable(dlg); break;
        case IDOK:
            bDocumentModified = 1;
            DropSaved();
            EndDialog(dlg, 1);
            return TRUE;
        case IDCANCEL: {
            // Back to the table exactly as it was.
            Variable_FreeAll();
            // Ownership moves to pVar. The fields must then be cleared, or DropSaved at the next
            // opening would free the live table.
            pVar = varDialog.saved;
            iNbVar = varDialog.savedCount;
            varDialog.saved = nullptr;
            varDialog.savedCount = 0;
            EndDialog(dlg, 2);
            return TRUE;
        }
        default: return TRUE;
        }
        SetVarButtons(dlg);
        return TRUE;
    }
    }
    return FALSE;
}

}  // namespace

int Variable_EditDialog(void)
{
    DropSaved();
    if (iNbVar > 0) {
        // Without a copy Cancel could not restore the table, so the dialog is not opened at all
        // and the result is that of Cancel.
        if (!ALLOCPTR(&varDialog.saved, 0, iNbVar * VAR_STORED_SIZE))
            return 2;
        memcpy(varDialog.saved, pVar, static_cast<size_t>(iNbVar) * sizeof(Var));
        varDialog.savedCount = iNbVar;
    }
    INT_PTR r = Utils_DialogBox(DLG_VARIABLES, VarDialogProc, 0);
    if (r != 1 && r != 2) {
        // The dialog could not open: nothing was edited.
        DropSaved();
        return 2;
    }
    return static_cast<int>(r);
}

void Variable_FillMenu(HMENU menu)
{
    if (!menu)
        return;
    // Item 0 is deleted until none is left; the break keeps a failed deletion from looping
    // forever.
    while (GetMenuItemCount(menu) > 0)
        if (!DeleteMenu(menu, 0, MF_BYPOSITION))
            break;
    // Ctrl alone asks for the values instead of the names.
    iVariableMenuMode = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_MENU) >= 0;
    std::vector<std::string> shown;
    for (int i = 0; i < iNbVar; i++) {
        char text[64];
        Variable_GetMenuItemText(VAR_MENU_FIRST_ID + i, text);
        // Equal values would give the same item twice.
        if (iVariableMenuMode) {
            bool seen = false;
            for (const std::string& s : shown)
                seen |= s == text;
            if (seen)
                continue;
            shown.emplace_back(text);
        }
        // The id follows the table index even when rows are skipped: values 10, 10 and 25 give the
        // ids VAR_MENU_FIRST_ID and VAR_MENU_FIRST_ID + 2.
        AppendMenu(menu, MF_STRING, VAR_MENU_FIRST_ID + i, text);
    }
}
