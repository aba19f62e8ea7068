// The lens library. Lenses reach the preferences and the lens files as raw
// 52-byte records, so the table only ever changes through whole records, and
// entry 0 ("no lens") is never edited nor removed.
#include "views/lens.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/alloc.h"
#include "model/utils.h"

#include "views/commondialog.h"
#include "views/dialogbox.h"
#include "views/filename.h"
#include "views/numfield.h"

// Keeps the table of lenses in memory, edits it through a dialog, moves it to and from its stored
// form, and turns the current entry into the viewing angles of a point of view. The table, its
// count and the current index are globals shared by the functions below, so code that replaces or
// shrinks the table must end with iCurClicView in range. Files go through ClicView_StoreTable and
// ClicView_LoadTable, which convert record by record. The dialog works on the live table:
// creating, modifying, deleting and opening act at once, while the selection and the altitude are
// taken over on OK.
Lens* pClicView = nullptr;
int iNbClicView = 0;
int iCurClicView = 0;
float flClicViewAltitude = 0.0f;

namespace {

constexpr int kLensFileType = 7;
constexpr double kRadToDeg = 57.29578;
constexpr int kRatioString = 26030;
constexpr int kBadFileString = 27350;
constexpr int kBadFileCaption = 27360;

// IDC_FOCAL to IDC_RATIO must stay consecutive: ClicView_ShowLens blanks 301 to 306 in one loop,
// and a control numbered in between would be wiped with them.
enum {
    IDC_LIST = 300,
    IDC_FOCAL = 301,
    IDC_HEIGHT = 302,
    IDC_WIDTH = 303,
    IDC_ANGLE_H = 304,
    IDC_ANGLE_L = 305,
    IDC_RATIO = 306,
    IDC_NAME = 307,
    IDC_MODIFY = 308,
    IDC_DELETE = 309,
    IDC_CREATE = 310,
    IDC_SAVE = 311,
    IDC_OPEN = 312,
    IDC_ALTITUDE = 313
};

int DefaultChooser(HWND owner, char* path, int size, int save)
{
    // The size is not handed on to FileName_GetFileName, so a buffer shorter than 260 characters,
    // the value of MAX_PATH, is turned down first.
    if (size < 260)
        return 0;
    char* filter = nullptr;
    if (!FileName_MakeFilter(&filter, kLensFileType, 1) || !filter)
        return 0;
    int chosen = FileName_GetFileName(owner, path, filter, save, 0, 0, 1);
    ALLOCPTR(&filter, 0, 0);
    return chosen > 0;
}

int RunDialog(int id, HWND owner, DLGPROC proc)
{
    HINSTANCE module = GetModuleHandle(nullptr);
    return CommonDialog_DialogBox(module, module, id, owner, proc);
    return (int)DialogBoxParam(module, MAKEINTRESOURCE(id), owner, proc, 0);
}

// The current lens must name an entry of whatever table is loaded.
void ClampCurrent()
{
    if (iCurClicView < 0 || iCurClicView >= iNbClicView)
        iCurClicView = 0;
}

int Selection(HWND dlg) { return (int)SendDlgItemMessage(dlg, IDC_LIST, LB_GETCURSEL, 0, 0); }

// Row i of the list is taken to be entry i of the table by every handler that reads the selection,
// so the list box must not sort its strings.
void FillList(HWND dlg, int select)
{
    SendDlgItemMessage(dlg, IDC_LIST, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < iNbClicView; i++)
        SendDlgItemMessage(dlg, IDC_LIST, LB_ADDSTRING, 0, (LPARAM)pClicView[i].szName);
    SendDlgItemMessage(dlg, IDC_LIST, LB_SETCURSEL, (WPARAM)select, 0);
}

// Works from the typed texts, not from the table, so the angles follow each keystroke. The full
// angle is twice the arc tangent of half the frame over the focal: 24 mm at focal 50 gives 2 x
// atan(0.24), shown as 27.0, and 36 mm gives 39.6. A field that cannot be read leaves the old
// texts.
void ClicView_ShowAngles(HWND dlg)
{
    float focal = 0, h = 0, l = 0;
    if (!Edit_GetFloat(dlg, IDC_FOCAL, &focal, 0, 0) || !Edit_GetFloat(dlg, IDC_HEIGHT, &h, 0, 0) ||
        !Edit_GetFloat(dlg, IDC_WIDTH, &l, 0, 0))
        return;
    // A zero focal or frame has no field of view to show; leave the texts.
    if (!(focal > 0.0f) || !(h > 0.0f) || !(l > 0.0f))
        return;
    char text[64];
    snprintf(text, sizeof text, "%.1f\xb0", 2.0 * std::atan(h * 0.5 / focal) * kRadToDeg);
    SetDlgItemText(dlg, IDC_ANGLE_H, text);
    snprintf(text, sizeof text, "%.1f\xb0", 2.0 * std::atan(l * 0.5 / focal) * kRadToDeg);
    SetDlgItemText(dlg, IDC_ANGLE_L, text);
    double ratio = (double)l / h * 100.0;
    // The frame 24 x 36 gives 150%. A tiny height can push the ratio past the int range, where the
    // cast would be undefined, so it is held at INT_MAX.
    snprintf(text, sizeof text, "%s %i%%", LS(kRatioString), ratio < INT_MAX ? (int)ratio : INT_MAX);
    SetDlgItemText(dlg, IDC_RATIO, text);
}

void ClicView_ShowLens(HWND dlg)
{
    int sel = Selection(dlg);
    // Entry 0 and an absent selection (LB_ERR is -1) both fail this test; entry 0 still gets its
    // name shown at the end.
    bool editable = sel > 0 && sel < iNbClicView;
    if (!editable) {
        for (int id = IDC_FOCAL; id <= IDC_RATIO; id++)
            SetDlgItemText(dlg, id, "");
    } else {
        const Lens& lens = pClicView[sel];
        Edit_SetFloat(dlg, IDC_FOCAL, lens.flFocal, 0, 3);
        Edit_SetFloat(dlg, IDC_HEIGHT, lens.flHeight, 0, 3);
        Edit_SetFloat(dlg, IDC_WIDTH, lens.flWidth, 0, 3);
        ClicView_ShowAngles(dlg);
    }
    EnableWindow(GetDlgItem(dlg, IDC_MODIFY), editable);
    EnableWindow(GetDlgItem(dlg, IDC_DELETE), editable);
    if (sel >= 0 && sel < iNbClicView)
        SetDlgItemText(dlg, IDC_NAME, pClicView[sel].szName);
}

// The typed lens, checked; `self` is the entry whose own name may be kept.
bool ReadLens(HWND dlg, Lens* lens, int self)
{
    const int fields[3] = {IDC_FOCAL, IDC_HEIGHT, IDC_WIDTH};
    float values[3];
    for (int i = 0; i < 3; i++) {
        if (!Edit_GetFloat(dlg, fields[i], &values[i], 0, 0))
            return false;
        // Written as a negated comparison so that a NaN is refused along with zero and negative
        // values.
        if (!(values[i] > 0.0f)) {
            ErrorBeep(0, __FILE__, __LINE__);
            SetFocus(GetDlgItem(dlg, fields[i]));
            return false;
        }
    }
    char name[100] = "";
    GetDlgItemText(dlg, IDC_NAME, name, sizeof name);
    // Cut to 39 characters before the comparison, because that is what gets stored: two names that
    // differ only further on count as duplicates.
    name[LENS_NAME_LEN - 1] = 0;
    bool bad = name[0] == 0;
    // CreateLens passes -1 for self, which equals no index, so a new lens is compared with every
    // entry. ModifyLens passes its own row and may keep its name.
    for (int i = 0; i < iNbClicView && !bad; i++)
        bad = i != self && strcmp(pClicView[i].szName, name) == 0;
    if (bad) {
        ErrorBeep(0, __FILE__, __LINE__);
        SetFocus(GetDlgItem(dlg, IDC_NAME));
        return false;
    }
    *lens = Lens{};
    // The record was zeroed just above, so the bytes behind the name's terminator are 0 when
    // Lens_ToStored copies the whole 40-byte field.
    memcpy(lens->szName, name, strlen(name) + 1);
    lens->flFocal = values[0];
    lens->flHeight = values[1];
    lens->flWidth = values[2];
    return true;
}

void CreateLens(HWND dlg)
{
    Lens lens;
    if (!ReadLens(dlg, &lens, -1))
        return;
    int n = iNbClicView;
    if (!ALLOCPTR(&pClicView, n * (int)sizeof(Lens), (n + 1) * (int)sizeof(Lens)))
        return;
    pClicView[n] = lens;
    iNbClicView = n + 1;
    SendDlgItemMessage(dlg, IDC_LIST, LB_ADDSTRING, 0, (LPARAM)lens.szName);
    SendDlgItemMessage(dlg, IDC_LIST, LB_SETCURSEL, (WPARAM)n, 0);
    ClicView_ShowLens(dlg);
}

void ModifyLens(HWND dlg)
{
    int sel = Selection(dlg);
    Lens lens;
    if (sel <= 0 || sel >= iNbClicView || !ReadLens(dlg, &lens, sel))
        return;
    pClicView[sel] = lens;
    // A list box has no message that replaces a string, so the row is removed and put back at the
    // same index. Removing it drops the selection, which is then set again.
    SendDlgItemMessage(dlg, IDC_LIST, LB_DELETESTRING, (WPARAM)sel, 0);
    SendDlgItemMessage(dlg, IDC_LIST, LB_INSERTSTRING, (WPARAM)sel, (LPARAM)lens.szName);
    SendDlgItemMessage(dlg, IDC_LIST, LB_SETCURSEL, (WPARAM)sel, 0);
    ClicView_ShowLens(dlg);
}

void DeleteLens(HWND dlg)
{
    int sel = Selection(dlg);
    if (sel <= 0 || sel >= iNbClicView)
        return;
    // Closes the gap: with 6 entries and row 2 deleted, 3 records move down by one. For the last
    // row the length is 0 and nothing moves.
    memmove(pClicView + sel, pClicView + sel + 1, (size_t)(iNbClicView - sel - 1) * sizeof(Lens));
    iNbClicView--;
    ALLOCPTR(&pClicView, -1, iNbClicView * (int)sizeof(Lens));
    SendDlgItemMessage(dlg, IDC_LIST, LB_DELETESTRING, (WPARAM)sel, 0);
    // The entry that moved into the freed row becomes selected, or entry 0 when the last row went.
    SendDlgItemMessage(dlg, IDC_LIST, LB_SETCURSEL, (WPARAM)(sel < iNbClicView ? sel : 0), 0);
    ClicView_ShowLens(dlg);
}

INT_PTR CALLBACK EditProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        ClampCurrent();
        FillList(dlg, iCurClicView);
        Edit_SetFloat(dlg, IDC_ALTITUDE, flClicViewAltitude, 1, 8);
        ClicView_ShowLens(dlg);
        return TRUE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        switch (id) {
        case IDC_LIST:
            if (code == LBN_SELCHANGE)
                ClicView_ShowLens(dlg);
            return TRUE;
        case IDC_FOCAL:
        case IDC_HEIGHT:
        case IDC_WIDTH:
            if (code == EN_CHANGE)
                ClicView_ShowAngles(dlg);
            return TRUE;
        case IDC_CREATE: CreateLens(dlg); return TRUE;
        case IDC_MODIFY: ModifyLens(dlg); return TRUE;
        case IDC_DELETE: DeleteLens(dlg); return TRUE;
        case IDC_SAVE:
        case IDC_OPEN: {
            char path[MAX_PATH] = "";
            bool save = id == IDC_SAVE;
            if (pfnClicViewChooseFile && pfnClicViewChooseFile(dlg, path, sizeof path, save)) {
                if (save)
                    ClicView_WriteFile(path);
                else
                    ClicView_ReadFile(dlg, path);
            }
            return TRUE;
        }
        case IDOK: {
            float altitude;
            // An altitude that cannot be read keeps the dialog open, and neither global has been
            // touched yet.
            if (!Edit_GetFloat(dlg, IDC_ALTITUDE, &altitude, 1, 1))
                return TRUE;
            flClicViewAltitude = altitude;
            int sel = Selection(dlg);
            iCurClicView = sel >= 0 && sel < iNbClicView ? sel : 0;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        }
        // Commands with any other id leave here and return FALSE; without this break they would
        // run on into the help case.
        break;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    }
    return FALSE;
}

}  // namespace

ClicViewFileChooser pfnClicViewChooseFile = DefaultChooser;

void Lens_ToStored(const Lens* lens, uint8_t out[LENS_STORED_SIZE])
{
    memcpy(out, lens->szName, LENS_NAME_LEN);
    StoreFloat(out + 40, lens->flFocal);
    StoreFloat(out + 44, lens->flHeight);
    StoreFloat(out + 48, lens->flWidth);
}

void Lens_FromStored(Lens* lens, const uint8_t in[LENS_STORED_SIZE])
{
    memcpy(lens->szName, in, LENS_NAME_LEN);
    // A stored name may fill all 40 bytes without a terminator, and later code treats it as a C
    // string.
    lens->szName[LENS_NAME_LEN - 1] = 0;
    lens->flFocal = LoadFloat(in + 40);
    lens->flHeight = LoadFloat(in + 44);
    lens->flWidth = LoadFloat(in + 48);
}

uint8_t* ClicView_StoreTable(size_t* size)
{
    *size = 0;
    uint8_t* block = nullptr;
    if (iNbClicView <= 0 || !pClicView || !ALLOCPTR(&block, 0, iNbClicView * LENS_STORED_SIZE))
        return nullptr;
    for (int i = 0; i < iNbClicView; i++)
        Lens_ToStored(&pClicView[i], block + (size_t)i * LENS_STORED_SIZE);
    *size = (size_t)iNbClicView * LENS_STORED_SIZE;
    return block;
}

int ClicView_LoadTable(const uint8_t* data, size_t size)
{
    // Takes whole records only: 104 bytes are 2 lenses, 100 bytes are refused. The upper limit
    // keeps n * sizeof(Lens) within an int for the allocation.
    if (size == 0 || size % LENS_STORED_SIZE != 0 || size / LENS_STORED_SIZE > (size_t)(INT_MAX / (int)sizeof(Lens)))
        return 0;
    int n = (int)(size / LENS_STORED_SIZE);
    Lens* table = nullptr;
    if (!ALLOCPTR(&table, 0, n * (int)sizeof(Lens)))
        return 0;
    for (int i = 0; i < n; i++)
        Lens_FromStored(&table[i], data + (size_t)i * LENS_STORED_SIZE);
    // The old table goes only once the new one is complete, so a failed allocation above leaves
    // the current lenses in place. ClicView_FreeAll also zeroes the count, hence the assignments
    // after it.
    ClicView_FreeAll();
    pClicView = table;
    iNbClicView = n;
    ClampCurrent();
    return 1;
}

int ClicView_SetDefaults(void)
{
    static const Lens kDefaults[CLICVIEW_DEFAULT_COUNT] = {
        {"Interactif", 0, 0, 0},       {"Oeil humain", 50, 24, 36},   {"24x36 - 35 mm", 35, 24, 36},
        {"24x36 - 50 mm", 50, 24, 36}, {"24x36 - 70 mm", 70, 24, 36}, {"24x36 - 150 mm", 150, 24, 36}};
    Lens* table = nullptr;
    if (!ALLOCPTR(&table, 0, (int)sizeof kDefaults))
        return 0;
    memcpy(table, kDefaults, sizeof kDefaults);
    ClicView_FreeAll();
    pClicView = table;
    iNbClicView = CLICVIEW_DEFAULT_COUNT;
    ClampCurrent();
    return 1;
}

void ClicView_FreeAll(void)
{
    if (pClicView)
        ALLOCPTR(&pClicView, 0, 0);
    pClicView = nullptr;
    iNbClicView = 0;
}

int ClicView_WriteFile(const char* path)
{
    FILE* f = fopen(path, "wb");
    if (!f) {
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return 0;
    }
    size_t size = 0;
    uint8_t* block = ClicView_StoreTable(&size);
    bool ok = size == 0 || (block && fwrite(block, 1, size, f) == size);
    if (block)
        ALLOCPTR(&block, 0, 0);
    // fclose writes out what is still buffered, so a full disk may show up only here, after fwrite
    // has reported success.
    if (fclose(f) != 0 && ok) {
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return 0;
    }
    return ok ? 1 : 0;
}

int ClicView_ReadFile(HWND dialog, const char* path)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return 0;
    long size = -1;
    if (fseek(f, 0, SEEK_END) == 0)
        size = ftell(f);
    // Checked before anything is read: a file far larger than any table is
    // refused like a damaged one rather than loaded whole.
    const long most = (long)(INT_MAX / (int)sizeof(Lens)) * LENS_STORED_SIZE;
    if (size == 0 || (size > 0 && (size % LENS_STORED_SIZE != 0 || size > most))) {
        fclose(f);
        char text[600];
        snprintf(text, sizeof text, LS(kBadFileString), path);
        MessageBox(dialog ? dialog : Utils_GetBoxOwner(), text, LS(kBadFileCaption), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    std::vector<uint8_t> data;
    bool complete = false;
    if (size > 0 && fseek(f, 0, SEEK_SET) == 0) {
        data.resize((size_t)size);
        complete = fread(data.data(), 1, data.size(), f) == data.size();
    }
    fclose(f);
    if (!complete || !ClicView_LoadTable(data.data(), data.size()))
        return 0;
    if (dialog) {
        FillList(dialog, 0);
        ClicView_ShowLens(dialog);
    }
    return 1;
}

int ClicView_ApplyLens(Pov* pov)
{
    if (iCurClicView <= 0 || iCurClicView >= iNbClicView || !pClicView)
        return 0;
    const Lens& lens = pClicView[iCurClicView];
    if (!(lens.flFocal > 0.0f) || !(lens.flHeight > 0.0f) || !(lens.flWidth > 0.0f))
        return 0;
    // The point of view holds half angles, unlike the dialog, which shows full ones: frame height
    // 24 at focal 50 gives about 13.5 degrees. Pov_Calcul comes after both angles are set, so that
    // it works from the new pair.
    pov->flHalfAngleV = (float)(std::atan(lens.flHeight / 2.0 / lens.flFocal) * kRadToDeg);
    pov->flHalfAngleH = (float)(std::atan(lens.flWidth / 2.0 / lens.flFocal) * kRadToDeg);
    Pov_Calcul(pov, POVCALC_PYRAMID);
    return 1;
}

int ClicView_EditLenses(void)
{
    // An empty table is filled first, so that the dialog has an entry 0 to fall back on.
    if (iNbClicView <= 0 && !ClicView_SetDefaults())
        return IDCANCEL;
    int result = RunDialog(343, Utils_GetBoxOwner(), EditProc);
    // Cancel keeps the current lens, but the table may have shrunk meanwhile.
    ClampCurrent();
    return result == IDOK ? IDOK : IDCANCEL;
}
