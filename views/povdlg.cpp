// The dialogs over points of view. The list dialog edits a working copy of
// the saved list, so that Cancel leaves the saved list as it was; only the
// current point of view is changed directly (its proposed name, "show").
#include "views/povdlg.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "model/alloc.h"
#include "model/document.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/toolstate.h"
#include "model/utils.h"

#include "views/commondialog.h"
#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/filename.h"
#include "views/numfield.h"

namespace {

// Runs three modal dialogs over Pov records: the list, the choice of parts to transfer and the
// numeric camera. Pov_OpenManager deep-copies the saved records and passes the copy to
// PovList_Open, whose buttons reach it through the shared listDialog. An action that adds, removes
// or moves a record does the same in the list box, because a row number is also an array index.
// Modify opens the parts dialog on top and hands its mask to Pov_CopyParts. The numeric dialog
// works on the static povNumeric, filled before it runs and read back after OK. Both listDialog
// and povNumeric are single objects, so neither dialog may be nested in itself.
constexpr int kPovFileType = 4;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

int DefaultChooser(HWND owner, char* path, int size, int save)
{
    // The file dialog call below takes the buffer without its size, so this is the only place
    // where a short buffer can be refused. Both callers here pass MAX_PATH characters, which is
    // 260.
    if (size < 260)
        return 0;
    char* filter = nullptr;
    if (!FileName_MakeFilter(&filter, kPovFileType, 1) || !filter)
        return 0;
    int chosen = FileName_GetFileName(owner, path, filter, save, 0, 0, 1);
    // The filter text belongs to this function once FileName_MakeFilter has filled it, so it is
    // released whether or not a file was chosen.
    ALLOCPTR(&filter, 0, 0);
    return chosen > 0;
}

int RunCommonDialog(int id, DLGPROC proc)
{
    HINSTANCE module = GetModuleHandle(nullptr);
    HWND owner = Utils_GetBoxOwner();
    return CommonDialog_DialogBox(module, module, id, owner, proc);
    return (int)DialogBoxParam(module, MAKEINTRESOURCE(id), owner, proc, 0);
}

// Leaves the record with a null list and a zero count, so a second call on it does nothing
// harmful. The Pov itself is not freed.
void FreeLayers(Pov* pov)
{
    if (pov->pLayerList)
        ALLOCPTR(&pov->pLayerList, 0, 0);
    pov->pLayerList = nullptr;
    pov->iNbLayer = 0;
}

// Appends a record with its own copy of the layer list; 1 on success.
bool AddDeepCopy(int* count, Pov** list, const Pov* pov)
{
    // The plain assignment also copies the pointer to the source's layer list. It is cleared at
    // once, so that a failed allocation can't leave two records owning the same block.
    Pov copy = *pov;
    copy.pLayerList = nullptr;
    if (pov->pLayerList && pov->iNbLayer > 0) {
        if (!ALLOCPTR(&copy.pLayerList, 0, pov->iNbLayer * (int)sizeof(int32_t)))
            return false;
        memcpy(copy.pLayerList, pov->pLayerList, (size_t)pov->iNbLayer * sizeof(int32_t));
    } else {
        // A null list with a leftover count, or a count of zero or less, is stored as an empty
        // list, so pointer and count agree in the copy.
        copy.iNbLayer = 0;
    }
    if (!Pov_Add(count, list, &copy)) {
        // On success the new list entry takes over the layer list with the copied pointer. When
        // the append fails nobody else holds that block, so it is freed here.
        FreeLayers(&copy);
        return false;
    }
    return true;
}

// --- dialog 309: the list ----------------------------------------------------------

enum {
    // Control numbers are only meaningful within their own dialog: 303 is the name field here, a
    // check box in dialog 310 and a button in dialog 303.
    IDC_NAME = 303,
    IDC_ADD = 304,
    IDC_INSERT = 305,
    IDC_REPLACE = 306,
    IDC_RENAME = 307,
    IDC_LIST = 308,
    IDC_UP = 309,
    IDC_DOWN = 310,
    IDC_DELETE = 311,
    IDC_DELETE_ALL = 312,
    IDC_MODIFY = 313,
    IDC_MODIFY_ALL = 314,
    IDC_SHOW = 315,
    IDC_OPEN = 316,
    IDC_SAVE = 317,
    // What a saved point of view brings back when shown.
    IDC_SHOW_PYRAMID = 322,
    IDC_SHOW_LAYERS = 323,
    IDC_SHOW_LIGHTING = 324,
    IDC_SHOW_BACKGROUND = 325,
    IDC_SHOW_RENDER = 1437
};

// Ties a check box to one bit of a POVPART_* mask. Dialogs 309 and 310 each have a table of these,
// so adding a part means adding a row to both.
struct ShowFlagBox {
    int id;
    int bit;
};
constexpr ShowFlagBox kShowFlagBoxes[] = {{IDC_SHOW_PYRAMID, POVPART_PYRAMID},
                                          {IDC_SHOW_LAYERS, POVPART_LAYERS},
                                          {IDC_SHOW_RENDER, POVPART_RENDER},
                                          {IDC_SHOW_LIGHTING, POVPART_LIGHTING},
                                          {IDC_SHOW_BACKGROUND, POVPART_BACKGROUND}};

// Where the list dialog finds its records. Both pointers go to the caller's variables rather than
// to copies of them, because adding or deleting may replace the record block and changes the
// count.
struct ListDialog {
    int* count;
    Pov** list;
    bool writingName;  // the dialog itself is filling the name field
};
ListDialog listDialog;

// A null record block counts as empty whatever the counter says, so loops bounded by this never
// index a null pointer.
int Count() { return *listDialog.list ? *listDialog.count : 0; }

int Selected(HWND dlg)
{
    // LB_GETCURSEL gives -1 when no row is selected. The upper check also refuses a row that has
    // no record behind it, so a result of 0 or more can be used directly as an array index.
    int s = (int)SendDlgItemMessage(dlg, IDC_LIST, LB_GETCURSEL, 0, 0);
    return s >= 0 && s < Count() ? s : -1;
}

void SetName(HWND dlg, const char* text)
{
    // Setting the text makes the edit control send EN_CHANGE while the call is still running. The
    // flag tells ListProc to ignore that one, and must be cleared again before the user types.
    listDialog.writingName = true;
    SetDlgItemText(dlg, IDC_NAME, text);
    listDialog.writingName = false;
}

void ProposeName(HWND dlg)
{
    // The proposal is written into the current point of view itself, and the field then shows it.
    // This happens even if the dialog is cancelled later.
    Pov_MakeUniqueName("POV", pCurPov->szName, Count(), *listDialog.list);
    SetName(dlg, pCurPov->szName);
}

// The name field without its surrounding blanks, at most 39 characters.
void TypedName(HWND dlg, char name[POV_NAME_LEN])
{
    char text[POV_NAME_LEN] = "";
    GetDlgItemText(dlg, IDC_NAME, text, sizeof text);
    text[POV_NAME_LEN - 1] = 0;
    // Only the ends are trimmed: two blanks, \"Front\" and a tab give \"Front\", while blanks
    // inside a name stay. A field of blanks alone gives an empty name. The result can't be longer
    // than text, so name needs no further length check.
    const char* start = text;
    while (*start == ' ' || *start == '\t')
        start++;
    size_t len = strlen(start);
    while (len > 0 && (start[len - 1] == ' ' || start[len - 1] == '\t'))
        len--;
    memcpy(name, start, len);
    name[len] = 0;
}

bool IsDuplicate(const char* name)
{
    // The comparison is exact, so \"Front\" and \"front\" count as two names. The selected record
    // is compared too, which means Rename and Replace refuse a name that record already has.
    for (int i = 0; i < Count(); i++)
        if (strcmp((*listDialog.list)[i].szName, name) == 0)
            return true;
    return false;
}

// What the name field allows: 0 empty, 1 a duplicate, 2 usable.
int NameState(HWND dlg)
{
    char name[POV_NAME_LEN];
    TypedName(dlg, name);
    return !name[0] ? 0 : IsDuplicate(name) ? 1 : 2;
}

void Enable(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on); }

// Mirrors in the buttons the conditions that the actions check for themselves. ListProc calls it
// after each list action and after typing or a new selection.
void UpdateButtons(HWND dlg)
{
    const int n = Count();
    const int s = Selected(dlg);
    Enable(dlg, IDC_DELETE_ALL, n > 0);
    Enable(dlg, IDC_MODIFY_ALL, n > 0);
    Enable(dlg, IDC_SHOW, s >= 0);
    const int state = NameState(dlg);
    if (state == 0) {
        for (int id : {IDC_ADD, IDC_INSERT, IDC_REPLACE, IDC_RENAME})
            Enable(dlg, id, false);
        return;
    }
    const bool usable = state == 2;
    Enable(dlg, IDC_ADD, usable);
    // These three act on the selected row and also store the typed name, so they need both a
    // selection and a usable name. Add needs only the name.
    for (int id : {IDC_INSERT, IDC_REPLACE, IDC_RENAME})
        Enable(dlg, id, s >= 0 && usable);
    Enable(dlg, IDC_DELETE, s >= 0);
    Enable(dlg, IDC_MODIFY, s >= 0);
    Enable(dlg, IDC_UP, s > 0);
    // The last row has nothing below it: with 3 records, rows 0 and 1 can move down and row 2
    // can't.
    Enable(dlg, IDC_DOWN, s >= 0 && s < n - 1);
}

void SetEntry(HWND dlg, int s, bool select)
{
    // A list box has no message to change a row's text, so the row is deleted and inserted again
    // at the same index. Deleting the selected row also drops the selection, which is why the
    // caller says whether to set it again.
    SendDlgItemMessage(dlg, IDC_LIST, LB_DELETESTRING, (WPARAM)s, 0);
    SendDlgItemMessage(dlg, IDC_LIST, LB_INSERTSTRING, (WPARAM)s, (LPARAM)(*listDialog.list)[s].szName);
    if (select)
        SendDlgItemMessage(dlg, IDC_LIST, LB_SETCURSEL, (WPARAM)s, 0);
}

// The typed name, prefixed by the view tag; false when it may not be used
// (the buttons are disabled then, but a message can still arrive).
bool UsableName(HWND dlg, char name[POV_NAME_LEN])
{
    TypedName(dlg, name);
    if (!name[0] || IsDuplicate(name))
        return false;
    Pov_PrefixViewTag(name);
    return true;
}

// Shared by Add and Insert. The name goes into the current point of view first, since
// Pov_AddCurrent receives no name of its own. After success both callers take the last record to
// be the new one.
bool AddCurrent(HWND dlg)
{
    char name[POV_NAME_LEN];
    if (!UsableName(dlg, name))
        return false;
    memcpy(pCurPov->szName, name, sizeof name);
    if (!Pov_AddCurrent(listDialog.count, listDialog.list))
        return false;
    return true;
}

void Add(HWND dlg)
{
    if (!AddCurrent(dlg))
        return;
    SendDlgItemMessage(dlg, IDC_LIST, LB_ADDSTRING, 0, (LPARAM)(*listDialog.list)[Count() - 1].szName);
    // Index -1 clears the selection, so the buttons that work on a row are not left pointing at an
    // older record after an append.
    SendDlgItemMessage(dlg, IDC_LIST, LB_SETCURSEL, (WPARAM)-1, 0);
    ProposeName(dlg);
}

void Insert(HWND dlg)
{
    int s = Selected(dlg);
    // The row is read before the append, while the list box and the records still match. The test
    // order matters too: without a selection nothing is appended.
    if (s < 0 || !AddCurrent(dlg))
        return;
    // Fetched only now because the append may have moved the record block.
    Pov* list = *listDialog.list;
    int last = Count() - 1;
    Pov added = list[last];
    // Opens a gap at s by shifting the old records over the slot of the appended one, already
    // saved in added. With 4 old records and s = 1, last is 4, so records 1 to 3 move to 2 to 4
    // and the new one lands at 1.
    memmove(list + s + 1, list + s, (size_t)(last - s) * sizeof(Pov));
    list[s] = added;
    SendDlgItemMessage(dlg, IDC_LIST, LB_INSERTSTRING, (WPARAM)s, (LPARAM)list[s].szName);
    SendDlgItemMessage(dlg, IDC_LIST, LB_SETCURSEL, (WPARAM)s, 0);
    ProposeName(dlg);
}

void Replace(HWND dlg)
{
    int s = Selected(dlg);
    char name[POV_NAME_LEN];
    if (s < 0 || !UsableName(dlg, name))
        return;
    int32_t* shown = nullptr;
    int nbShown = Layer_GetShownList(&shown);
    Pov& rec = (*listDialog.list)[s];
    // The old layer list has to go before the assignment below overwrites the only pointer to it.
    FreeLayers(&rec);
    rec = *pCurPov;
    rec.iSize = POV_STORED_SIZE;
    // The assignment also brought in the current point of view's own layer pointer. It is replaced
    // by the freshly built list, so that the two records don't share a block that each would free.
    rec.pLayerList = shown;
    rec.iNbLayer = shown && nbShown > 0 ? nbShown : 0;
    rec.iLayerMode = iLayerMode;
    rec.iViewKind = iLastShow;
    memcpy(rec.szName, name, sizeof name);
    SetEntry(dlg, s, true);
}

void Rename(HWND dlg)
{
    int s = Selected(dlg);
    char name[POV_NAME_LEN];
    if (s < 0 || !UsableName(dlg, name))
        return;
    memcpy((*listDialog.list)[s].szName, name, sizeof name);
    SetEntry(dlg, s, true);
}

// Swaps the selected record with its neighbour; step is -1 for up and 1 for down. The selection
// follows the moved record.
void Move(HWND dlg, int step)
{
    int s = Selected(dlg);
    int t = s + step;
    // Without a selection s is -1, and a step of 1 would give t = 0, which looks valid. So s has
    // to be tested as well as t.
    if (s < 0 || t < 0 || t >= Count())
        return;
    Pov* list = *listDialog.list;
    // Whole records are exchanged, so each layer list pointer travels with its record and nothing
    // is allocated or freed.
    Pov tmp = list[s];
    list[s] = list[t];
    list[t] = tmp;
    SetEntry(dlg, s, false);
    SetEntry(dlg, t, true);
}

void Delete(HWND dlg)
{
    int s = Selected(dlg);
    if (s < 0)
        return;
    Pov* list = *listDialog.list;
    int n = Count();
    // Must come before the memmove, which overwrites this record and with it the pointer to its
    // layers. The records that shift down keep their own lists.
    FreeLayers(&list[s]);
    memmove(list + s, list + s + 1, (size_t)(n - s - 1) * sizeof(Pov));
    *listDialog.count = n - 1;
    // An empty list is held as a null block with a zero count, the form that Count and
    // PovList_Open expect.
    if (n - 1 == 0) {
        ALLOCPTR(listDialog.list, 0, 0);
        *listDialog.list = nullptr;
    } else {
        ALLOCPTR(listDialog.list, -1, (n - 1) * (int)sizeof(Pov));
    }
    SendDlgItemMessage(dlg, IDC_LIST, LB_DELETESTRING, (WPARAM)s, 0);
}

void DeleteAll(HWND dlg)
{
    Pov_FreeList(listDialog.count, listDialog.list);
    SendDlgItemMessage(dlg, IDC_LIST, LB_RESETCONTENT, 0, 0);
}

void Modify(HWND dlg, bool all)
{
    int s = Selected(dlg);
    // Modifying one record needs a selection, modifying all does not. An empty list returns before
    // the parts dialog is opened.
    if ((!all && s < 0) || Count() == 0)
        return;
    int parts = PovList_AskParts(dlg);
    if (!parts)
        return;
    // One loop serves both cases: from 0 to the end for all, or the single index s. With s = 2 it
    // runs for i = 2 only.
    for (int i = all ? 0 : s; i < (all ? Count() : s + 1); i++)
        Pov_CopyParts(&(*listDialog.list)[i], pCurPov, (unsigned)parts);
}

void OpenFile(HWND dlg)
{
    char path[MAX_PATH] = "";
    if (!pfnPovListChooseFile || !pfnPovListChooseFile(dlg, path, sizeof path, 0))
        return;
    // Records read from a file are appended to the list being edited and replace nothing. Names
    // are not checked for duplicates on this path.
    Pov* read = nullptr;
    int nbRead = 0;
    if (!Pov_ReadFile(path, &read, &nbRead) || !read)
        return;
    int i = 0;
    // The records move over with their layer lists.
    for (; i < nbRead; i++) {
        if (!Pov_Add(listDialog.count, listDialog.list, &read[i]))
            break;
        SendDlgItemMessage(dlg, IDC_LIST, LB_ADDSTRING, 0, (LPARAM)read[i].szName);
    }
    // If an append failed at i, the records from i on were not taken over and still own their
    // layer lists. Those before i now belong to the dialog's list, so only the array that held
    // them is freed below.
    for (int k = i; k < nbRead; k++)
        FreeLayers(&read[k]);
    ALLOCPTR(&read, 0, 0);
}

void SaveFile(HWND dlg)
{
    if (Count() == 0)
        return;
    char path[MAX_PATH] = "";
    if (!pfnPovListChooseFile || !pfnPovListChooseFile(dlg, path, sizeof path, 1))
        return;
    Pov_WriteFile(path, *listDialog.list, Count());
}

INT_PTR CALLBACK ListProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        ProposeName(dlg);
        for (int i = 0; i < Count(); i++)
            SendDlgItemMessage(dlg, IDC_LIST, LB_ADDSTRING, 0, (LPARAM)(*listDialog.list)[i].szName);
        for (const ShowFlagBox& box : kShowFlagBoxes)
            CheckDlgButton(dlg, box.id, (iPovShowFlags & box.bit) ? BST_CHECKED : BST_UNCHECKED);
        UpdateButtons(dlg);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // A case that ends in break goes on to UpdateButtons, because the records or the selection
        // may have changed. Cases that return have either updated the buttons already or closed
        // the dialog.
        switch (id) {
        case IDC_NAME:
            // EN_CHANGE also arrives when SetName fills the field, and then the flag is set and
            // the buttons are left for the caller to update.
            if (code == EN_CHANGE && !listDialog.writingName)
                UpdateButtons(dlg);
            return TRUE;
        case IDC_LIST:
            if (code == LBN_SELCHANGE)
                UpdateButtons(dlg);
            return TRUE;
        case IDC_ADD: Add(dlg); break;
        case IDC_INSERT: Insert(dlg); break;
        case IDC_REPLACE: Replace(dlg); break;
        case IDC_RENAME: Rename(dlg); break;
        case IDC_UP: Move(dlg, -1); break;
        case IDC_DOWN: Move(dlg, 1); break;
        case IDC_DELETE: Delete(dlg); break;
        case IDC_DELETE_ALL: DeleteAll(dlg); break;
        case IDC_MODIFY: Modify(dlg, false); break;
        case IDC_MODIFY_ALL: Modify(dlg, true); break;
        case IDC_SHOW: {
            int s = Selected(dlg);
            if (s >= 0)
                Pov_Apply(&(*listDialog.list)[s]);
            break;
        }
        case IDC_OPEN: OpenFile(dlg); break;
        case IDC_SAVE: SaveFile(dlg); break;
        case IDOK: {
            // Set on each OK, without comparing the edited list with the saved one.
            bDocumentModified = 1;
            int flags = 0;
            for (const ShowFlagBox& box : kShowFlagBoxes)
                if (IsDlgButtonChecked(dlg, box.id) == BST_CHECKED)
                    flags |= box.bit;
            // The check boxes are gathered into a local first and stored only here, so Cancel
            // leaves the show flags as they were.
            iPovShowFlags = flags;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        default: return FALSE;
        }
        UpdateButtons(dlg);
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    }
    return FALSE;
}

// --- dialog 310: parts to transfer -------------------------------------------------

enum {
    IDC_PART_RENDER = 300,
    IDC_PART_LIGHTING = 303,
    IDC_PART_PYRAMID = 304,
    IDC_PART_BACKGROUND = 305,
    IDC_PART_LAYERS = 306
};

constexpr ShowFlagBox kPartBoxes[] = {{IDC_PART_PYRAMID, POVPART_PYRAMID},
                                      {IDC_PART_LAYERS, POVPART_LAYERS},
                                      {IDC_PART_RENDER, POVPART_RENDER},
                                      {IDC_PART_LIGHTING, POVPART_LIGHTING},
                                      {IDC_PART_BACKGROUND, POVPART_BACKGROUND}};

INT_PTR CALLBACK PartsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            int parts = 0;
            for (const ShowFlagBox& box : kPartBoxes)
                if (IsDlgButtonChecked(dlg, box.id) == BST_CHECKED)
                    parts |= box.bit;
            // The mask itself is the dialog result. OK with no box checked therefore gives 0, the
            // same as Cancel, and Modify then changes nothing.
            EndDialog(dlg, parts);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, 0);
            return TRUE;
        }
        break;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    }
    return FALSE;
}

// --- dialog 303: numeric camera ----------------------------------------------------

enum {
    IDC_EYE_PICK = 300,
    IDC_EYE_X = 301,
    IDC_EYE_Y = 302,
    IDC_EYE_Z_FROM_TARGET = 303,
    IDC_EYE_Z = 304,
    IDC_TARGET_PICK = 305,
    IDC_TARGET_X = 306,
    IDC_TARGET_Y = 307,
    IDC_TARGET_Z_FROM_EYE = 308,
    IDC_TARGET_Z = 309,
    IDC_CART_TO_SPH = 310,
    IDC_PROPOSE = 311,
    IDC_SPH_TO_CART = 312,
    IDC_DISTANCE = 313,
    IDC_AZIMUTH = 314,
    IDC_ELEVATION = 315,
    IDC_SCREEN = 316,
    IDC_HALF_H = 320,
    IDC_HALF_V = 321,
    IDC_FAR = 322,
    IDC_NEAR = 323,
    IDC_ZERO = 324,
    IDC_PARALLEL = 329
};

// The static copy the dialog edits; written back by PovList_EditNumeric.
Pov povNumeric;

// Maps an edit control to the float it stands for, so reading and writing go through one table. An
// id that is not listed gives null, and the callers use the result without a test: they may pass
// only ids named here.
float* FieldValue(Pov* pov, int id)
{
    switch (id) {
    case IDC_EYE_X: return &pov->flEye[0];
    case IDC_EYE_Y: return &pov->flEye[1];
    case IDC_EYE_Z: return &pov->flEye[2];
    case IDC_TARGET_X: return &pov->flTarget[0];
    case IDC_TARGET_Y: return &pov->flTarget[1];
    case IDC_TARGET_Z: return &pov->flTarget[2];
    case IDC_DISTANCE: return &pov->flDistance;
    case IDC_AZIMUTH: return &pov->flAzimuth;
    case IDC_ELEVATION: return &pov->flElevation;
    case IDC_SCREEN: return &pov->flScreenDistance;
    case IDC_HALF_H: return &pov->flHalfAngleH;
    case IDC_HALF_V: return &pov->flHalfAngleV;
    case IDC_FAR: return &pov->flFar;
    case IDC_NEAR: return &pov->flNear;
    }
    return nullptr;
}

// Both Edit_SetFloat and Edit_GetFloat take the negated answer as an argument. Sharing this test
// keeps a field read back in the same way as it was written.
bool IsAngle(int id) { return id == IDC_AZIMUTH || id == IDC_ELEVATION || id == IDC_HALF_H || id == IDC_HALF_V; }

constexpr int kAllFields[] = {IDC_EYE_X,    IDC_EYE_Y,    IDC_EYE_Z,   IDC_TARGET_X,  IDC_TARGET_Y,
                              IDC_TARGET_Z, IDC_DISTANCE, IDC_AZIMUTH, IDC_ELEVATION, IDC_SCREEN,
                              IDC_HALF_H,   IDC_HALF_V,   IDC_NEAR,    IDC_FAR};

void ShowField(HWND dlg, int id) { Edit_SetFloat(dlg, id, *FieldValue(&povNumeric, id), !IsAngle(id), 8); }

// Overwrites each field with the value in povNumeric, so text that has not been read into it is
// replaced.
void ShowAll(HWND dlg)
{
    for (int id : kAllFields)
        ShowField(dlg, id);
    CheckDlgButton(dlg, IDC_PARALLEL, (povNumeric.uFlags & POV_PARALLEL) ? BST_CHECKED : BST_UNCHECKED);
}

// Reads the fields into `pov`, stopping at the first one that does not parse.
bool ReadFields(HWND dlg, Pov* pov, const int* ids, int n)
{
    // Fields before the one that fails are already stored in pov by then. A caller that needs all
    // or nothing must pass a scratch copy, as the OK case does.
    for (int i = 0; i < n; i++)
        if (!Edit_GetFloat(dlg, ids[i], FieldValue(pov, ids[i]), !IsAngle(ids[i]), 1))
            return false;
    return true;
}

void CartesianToSpherical(HWND dlg)
{
    static const int ids[] = {IDC_EYE_X, IDC_EYE_Y, IDC_EYE_Z, IDC_TARGET_X, IDC_TARGET_Y, IDC_TARGET_Z};
    if (!ReadFields(dlg, &povNumeric, ids, 6))
        return;
    // The positions are now in povNumeric, and the distance and angles are derived from them. This
    // also runs after a picked point or a copied height, so that both descriptions of the camera
    // agree.
    Pov_Calcul(&povNumeric, POVCALC_FROM_POSITIONS);
    ShowAll(dlg);
}

void SphericalToCartesian(HWND dlg)
{
    static const int ids[] = {IDC_TARGET_X, IDC_TARGET_Y, IDC_TARGET_Z, IDC_DISTANCE, IDC_AZIMUTH, IDC_ELEVATION};
    if (!ReadFields(dlg, &povNumeric, ids, 6))
        return;
    const double az = povNumeric.flAzimuth * kDegToRad, el = povNumeric.flElevation * kDegToRad;
    const double d = povNumeric.flDistance;
    // Elevation is measured from the vertical axis, not from the horizon. With the target at the
    // origin and a distance of 10, elevation 0 puts the eye at (0, 0, 10), while elevation 90 with
    // azimuth 0 puts it at (10, 0, 0).
    povNumeric.flEye[0] = (float)(povNumeric.flTarget[0] + d * std::cos(az) * std::sin(el));
    povNumeric.flEye[1] = (float)(povNumeric.flTarget[1] + d * std::sin(az) * std::sin(el));
    povNumeric.flEye[2] = (float)(povNumeric.flTarget[2] + d * std::cos(el));
    ShowAll(dlg);
}

void TakePicked(HWND dlg, int slot, int firstField)
{
    const ClickPoint& p = pickHistory[slot];
    const float xyz[3] = {p.x, p.y, p.z};
    // Relies on the numbering of the controls: from 301 it gives 301, 302 and 304, and from 306 it
    // gives 306, 307 and 309. Renumbering them would send z to the wrong control.
    const int ids[3] = {firstField, firstField + 1, firstField + 3};  // x, y, then z past the "Z" button
    for (int i = 0; i < 3; i++)
        Edit_SetFloat(dlg, ids[i], xyz[i], 1, 8);
    CartesianToSpherical(dlg);
}

void CopyFieldText(HWND dlg, int from, int to)
{
    char text[256] = "";
    // The text is passed on as typed. Whether it is a number shows only when CartesianToSpherical
    // reads the fields, and if one fails nothing is recalculated.
    GetDlgItemText(dlg, from, text, sizeof text);
    SetDlgItemText(dlg, to, text);
    CartesianToSpherical(dlg);
}

INT_PTR CALLBACK NumericProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: ShowAll(dlg); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CART_TO_SPH: CartesianToSpherical(dlg); return TRUE;
        case IDC_SPH_TO_CART: SphericalToCartesian(dlg); return TRUE;
        case IDC_PROPOSE:
            Pov_AutoPerspective(&povNumeric, &rectDrawWin);
            ShowAll(dlg);
            return TRUE;
        // The eye takes slot 1 of the pick history and the target takes slot 0.
        case IDC_EYE_PICK: TakePicked(dlg, 1, IDC_EYE_X); return TRUE;
        case IDC_TARGET_PICK: TakePicked(dlg, 0, IDC_TARGET_X); return TRUE;
        case IDC_EYE_Z_FROM_TARGET: CopyFieldText(dlg, IDC_TARGET_Z, IDC_EYE_Z); return TRUE;
        case IDC_TARGET_Z_FROM_EYE: CopyFieldText(dlg, IDC_EYE_Z, IDC_TARGET_Z); return TRUE;
        case IDC_ZERO:
            // Only the text of the two fields changes here; the record gets the zeros when OK
            // reads the fields.
            Edit_SetFloat(dlg, IDC_NEAR, 0.0f, 1, 8);
            Edit_SetFloat(dlg, IDC_FAR, 0.0f, 1, 8);
            return TRUE;
        case IDOK: {
            // Read into a scratch copy: a field that does not parse changes nothing.
            Pov read = povNumeric;
            // A failed read keeps the dialog open, with povNumeric as it was.
            if (!ReadFields(dlg, &read, kAllFields, (int)(sizeof kAllFields / sizeof kAllFields[0])))
                return TRUE;
            if (IsDlgButtonChecked(dlg, IDC_PARALLEL) == BST_CHECKED)
                read.uFlags |= POV_PARALLEL;
            else
                read.uFlags &= ~(uint32_t)POV_PARALLEL;
            povNumeric = read;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        }
        break;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    }
    return FALSE;
}

}  // namespace

PovFileChooser pfnPovListChooseFile = DefaultChooser;

int Pov_OpenManager(void)
{
    Pov* copy = nullptr;
    int nbCopy = 0;
    for (int i = 0; i < iNbPov && pPov; i++) {
        // A copy that fails part way is dropped with the layer lists made so far. The saved list
        // has not been touched yet, so the result is the same as Cancel.
        if (!AddDeepCopy(&nbCopy, &copy, &pPov[i])) {
            Pov_FreeList(&nbCopy, &copy);
            return IDCANCEL;
        }
    }
    int result = PovList_Open(&nbCopy, &copy);
    if (result != IDOK) {
        Pov_FreeList(&nbCopy, &copy);
        return IDCANCEL;
    }
    // The old records are freed only after OK. The working copy then becomes the saved list by
    // pointer, so it must not be freed here.
    Pov_FreeAll();
    pPov = copy;
    iNbPov = nbCopy;
    return IDOK;
}

int PovList_Open(int* count, Pov** list)
{
    // Lets a caller pass a null list with a counter that was not set.
    if (!*list)
        *count = 0;
    listDialog = ListDialog{count, list, false};
    int result = RunCommonDialog(309, ListProc);
    return result == IDOK ? IDOK : IDCANCEL;
}

int PovList_AskParts(HWND owner)
{
    HINSTANCE module = GetModuleHandle(nullptr);
    INT_PTR parts = DialogBoxParam(module, MAKEINTRESOURCE(310), owner, PartsProc, 0);
    // DialogBoxParam gives -1 when the dialog can't be created. Mapping it to 0 matters because -1
    // used as a mask would have each bit set.
    return parts > 0 ? (int)parts : 0;
}

int PovList_EditNumeric(Pov* pov)
{
    povNumeric = *pov;
    int result = RunCommonDialog(303, NumericProc);
    if (result != IDOK)
        return IDCANCEL;
    // The layer list stays the record's own.
    Pov written = povNumeric;
    // The static copy carries the pointer and count it was filled with. Taking both from pov again
    // leaves the ownership of the layer list with the caller's record, whatever the dialog did to
    // its copy.
    written.pLayerList = pov->pLayerList;
    written.iNbLayer = pov->iNbLayer;
    *pov = written;
    return IDOK;
}
