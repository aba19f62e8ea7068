// Working planes and projection systems on screen: their toolbar combos,
// the new / delete popup, the figure of an entry and the settings dialog.
#include "views/plan.h"

#include <cstdio>
#include <cstring>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/linestyle.h"

namespace {

// What differs between the two lists for the combos, menus and drawing.
struct ListKind {
    // The two text fields are string numbers for LS. A refreshed combo shows the kind word and the
    // current name, or the "none" text when the list is empty.
    int kindWord;  // "plan" / "proj"
    int noneText;  // "Aucun plan" / "Aucune projection"
    int newCommand, deleteCommand;
};
constexpr ListKind kPlanKind = {26200, 25900, CMD_PLANE_CREATE, CMD_PLANE_DELETE};
constexpr ListKind kProjKind = {26210, 25920, CMD_PROJECTION_CREATE, CMD_PROJECTION_DELETE};

// The combo holds a single row after a refresh and gets the full list only when it drops down.
// Each row therefore carries its list index as item data, and a choice is read from that data, not
// from the row position.
template <typename T>
void ComboNotify(XNotify* n, const ListKind& kind, const T* list, int count, int* current, void (*draw)(int))
{
    if (!n || !n->item || !n->item->combo)
        return;
    HWND combo = n->item->combo;
    bool empty = count <= 0 || !list;
    // An out-of-range index falls back to the first entry for display: index 5 with 3 entries
    // gives 0. The caller's variable keeps its value until the user picks a row.
    int cur = (*current >= 0 && *current < count) ? *current : 0;
    switch (n->code) {
    case XNOTIFY_ITEM_REFRESH: {
        char text[128];
        if (empty)
            snprintf(text, sizeof text, "%s", LS(kind.noneText));
        else
            snprintf(text, sizeof text, "%s : %s", LS(kind.kindWord), list[cur].szName);
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)text);
        // Row 0 stands for entry cur here. With cur 2 the row carries 2, so choosing this lone row
        // selects entry 2 again and not entry 0.
        SendMessage(combo, CB_SETITEMDATA, 0, empty ? 0 : cur);
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        break;
    }
    case XNOTIFY_COMBO_CHANGED: {
        LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
        if (sel == CB_ERR || empty)
            return;
        LRESULT data = SendMessage(combo, CB_GETITEMDATA, (WPARAM)sel, 0);
        // The drop-down may be stale (an entry deleted meanwhile).
        if (data < 0 || data >= count)
            return;
        *current = (int)data;
        // The new index is stored before the figure is drawn, so code reached from draw already
        // sees the new current entry.
        draw(*current);
        break;
    }
    case XNOTIFY_COMBO_DROPDOWN:
        SendMessage(combo, CB_RESETCONTENT, 0, 0);
        if (empty) {
            SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)LS(kind.noneText));
            SendMessage(combo, CB_SETITEMDATA, 0, 0);
            SendMessage(combo, CB_SETCURSEL, 0, 0);
            break;
        }
        for (int i = 0; i < count; i++) {
            SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)list[i].szName);
            // Row i is taken to be the string just added, which holds as long as the combo does
            // not have the CBS_SORT style.
            SendMessage(combo, CB_SETITEMDATA, (WPARAM)i, i);
        }
        SendMessage(combo, CB_SETCURSEL, (WPARAM)cur, 0);
        break;
    }
}

// Without TPM_RETURNCMD the choice is not returned here: it reaches the main window as a
// WM_COMMAND with the create or delete command of this kind.
void ShowMenu(const ListKind& kind)
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    const char* newText = LS(25020);
    AppendMenu(menu, MF_STRING, (UINT_PTR)kind.newCommand, *newText ? newText : "Nouveau");
    AppendMenu(menu, MF_STRING, (UINT_PTR)kind.deleteCommand, LS(25890));
    POINT at{};
    GetCursorPos(&at);
    HWND owner = hwndMain;
    TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_VCENTERALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
    DestroyMenu(menu);
}

// Screen pixel of a world point; far-off projections are pinned so the
// conversion to int stays defined.
POINT ScreenPoint(const float* p, const RECT* rect)
{
    // Model_GetScreenCoord works on a node, so a temporary one carries the coordinates in and the
    // screen position out.
    Node node{};
    node.x = p[0];
    node.y = p[1];
    node.z = p[2];
    Model_GetScreenCoord(&node, nullptr, rect);
    auto pin = [](float v) {
        // The comparisons are negated so that NaN, which fails every comparison, is pinned too: it
        // gives -1000000. A value of 2.5e7 gives 1000000, and 12.9 is cut to 12.
        if (!(v > -1e6f))
            return -1000000;
        if (!(v < 1e6f))
            return 1000000;
        return (int)v;
    };
    return POINT{pin(node.sx), pin(node.sy)};
}

// The triangle of three points and, with `dir`, a segment; 3 pixels wide in
// the current layer's colour.
void DrawFigure(const float (*points)[3], const float* dirStart, const float* dirEnd)
{
    if (!hwndDraw)
        return;
    HDC dc = GetDC(hwndDraw);
    if (!dc)
        return;
    HPALETTE oldPalette = nullptr;
    // The palette has to be selected and realized before drawing, because the pen names its colour
    // by palette index.
    if (hPalette) {
        oldPalette = SelectPalette(dc, hPalette, FALSE);
        RealizePalette(dc);
    }
    // Without a current layer, index 0 is used. The mask below keeps the index within 256 entries:
    // 300 would become 44.
    int colour = pLayerCur ? Layer_GetDrawColorIndex(pLayerCur) : 0;
    HPEN pen = CreatePen(PS_SOLID, 3, PALETTEINDEX(static_cast<WORD>(colour & 0xFF)));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    POINT tri[4];
    for (int i = 0; i < 3; i++)
        tri[i] = ScreenPoint(points[i], &rectDrawWin);
    // Polyline does not close a figure, so the first corner is repeated as a fourth point.
    tri[3] = tri[0];
    Polyline(dc, tri, 4);
    if (dirStart && dirEnd) {
        POINT seg[2] = {ScreenPoint(dirStart, &rectDrawWin), ScreenPoint(dirEnd, &rectDrawWin)};
        Polyline(dc, seg, 2);
    }
    // The order matters: GDI cannot delete a pen that is still selected, and the old palette must
    // be back before the DC is released.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (oldPalette)
        SelectPalette(dc, oldPalette, FALSE);
    ReleaseDC(hwndDraw, dc);
}

// Dialog 338 works on the caller's three values, written only on OK.
struct ProjSettings {
    // By the dialog's use, 1 means projected copies and 0 means moving the nodes themselves. The
    // facet value is -1 for no facets, otherwise 3 or 4 sides.
    int* move;
    int* linked;
    int* facet;
};
// The dialog procedure reaches the caller's variables through this one static, so only one such
// dialog can be open at a time.
ProjSettings projSettings;

enum {
    IDC_LINKED = 300,
    IDC_ONTO_PLANE = 301,
    IDC_MOVE_NODES = 302,
    IDC_SIDES3 = 303,
    IDC_SIDES4 = 304,
    IDC_FACETS = 305
};

// Greying the side buttons keeps their check marks, so ticking facets again brings back the
// earlier choice.
void EnableSides(HWND dlg)
{
    BOOL on = IsDlgButtonChecked(dlg, IDC_FACETS) == BST_CHECKED;
    EnableWindow(GetDlgItem(dlg, IDC_SIDES3), on);
    EnableWindow(GetDlgItem(dlg, IDC_SIDES4), on);
}

// Both mode buttons are set explicitly, which keeps them exclusive. Greying the link box leaves
// its tick, so switching to moving and back restores it.
void SetMode(HWND dlg, bool copies)
{
    CheckDlgButton(dlg, IDC_ONTO_PLANE, copies ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_MOVE_NODES, copies ? BST_UNCHECKED : BST_CHECKED);
    // Links only exist between a node and its projected copy.
    EnableWindow(GetDlgItem(dlg, IDC_LINKED), copies);
}

void SetSides(HWND dlg, int sides)
{
    CheckDlgButton(dlg, IDC_SIDES3, sides == 3 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_SIDES4, sides == 4 ? BST_CHECKED : BST_UNCHECKED);
}

INT_PTR CALLBACK ProjSettingsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        SetMode(dlg, *projSettings.move == 1);
        CheckDlgButton(dlg, IDC_LINKED, *projSettings.linked == 1 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dlg, IDC_FACETS, *projSettings.facet != -1 ? BST_CHECKED : BST_UNCHECKED);
        SetSides(dlg, *projSettings.facet);
        // This reads the facets box, so it must come after that box has been set.
        EnableSides(dlg);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_ONTO_PLANE: SetMode(dlg, true); return TRUE;
        case IDC_MOVE_NODES: SetMode(dlg, false); return TRUE;
        case IDC_SIDES3: SetSides(dlg, 3); return TRUE;
        case IDC_SIDES4: SetSides(dlg, 4); return TRUE;
        case IDC_FACETS: EnableSides(dlg); return TRUE;
        case IDOK: {
            bool facets = IsDlgButtonChecked(dlg, IDC_FACETS) == BST_CHECKED;
            // Anything but a checked 3 counts as 4. Opened with facet -1, neither side button is
            // checked, so ticking facets alone and pressing OK gives 4.
            bool three = IsDlgButtonChecked(dlg, IDC_SIDES3) == BST_CHECKED;
            *projSettings.move = IsDlgButtonChecked(dlg, IDC_ONTO_PLANE) == BST_CHECKED;
            *projSettings.linked = IsDlgButtonChecked(dlg, IDC_LINKED) == BST_CHECKED;
            *projSettings.facet = !facets ? -1 : three ? 3 : 4;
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

// An index outside the list is ignored, so callers need not check it first.
void Plan_Draw(int n)
{
    if (n < 0 || n >= iNbPlan || !pPlan)
        return;
    DrawFigure(pPlan[n].flPoint, nullptr, nullptr);
}

void Proj_Draw(int n)
{
    if (n < 0 || n >= iNbProj || !pProj)
        return;
    DrawFigure(pProj[n].flPoint, pProj[n].flDirStart, pProj[n].flDirEnd);
}

// The list, its count and the current index are read afresh at each notification, so a list that
// was reallocated or resized in between is picked up.
void Plan_ComboNotify(XNotify* n) { ComboNotify(n, kPlanKind, pPlan, iNbPlan, &iCurPlan, Plan_Draw); }

void Proj_ComboNotify(XNotify* n) { ComboNotify(n, kProjKind, pProj, iNbProj, &iCurProj, Proj_Draw); }

void Plan_ShowMenu(void) { ShowMenu(kPlanKind); }

void Proj_ShowMenu(void) { ShowMenu(kProjKind); }

// The three pointers must be non-null, since the dialog reads them as it opens. Any result other
// than IDOK, an error value included, is reported as IDCANCEL, with the values untouched.
int Proj_EditSettings(int* move, int* linked, int* facet)
{
    // This must precede the dialog call, because WM_INITDIALOG already reads these pointers.
    projSettings = ProjSettings{move, linked, facet};
    HINSTANCE module = GetModuleHandle(nullptr);
    HWND owner = Utils_GetBoxOwner();
    int result = CommonDialog_DialogBox(module, module, 338, owner, ProjSettingsProc);
    return result == IDOK ? IDOK : IDCANCEL;
}
