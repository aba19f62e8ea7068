// Settings dialogs of the marks and the selection. Each works on a copy of
// its values and writes them back on OK only; the model keeps the values and
// the operations they drive.
#include "views/selectiondlg.h"

#include <cmath>
#include <iterator>

#include "platform/winctrl.h"

#include "skarnel/skarnel.h"

#include "model/facetmerge.h"
#include "model/facetselect.h"
#include "model/modelprefs.h"
#include "model/selection.h"
#include "model/utils.h"

#include "views/appwindow.h"
#include "views/dialogbox.h"
#include "views/nodemarks.h"

namespace {

// An owner-drawn colour button: the palette colour in a black frame; no
// colour (-1) shows the "no colour" picture, or a hatch without it.
void PaintColourButton(const DRAWITEMSTRUCT* item, int colour)
{
    // Stays null when there is no palette to select, which later tells whether one has to be put
    // back. The palette must be in the DC before filling, as PALETTEINDEX colours refer to the one
    // selected there.
    HPALETTE oldPalette = nullptr;
    if (hPalette) {
        oldPalette = SelectPalette(item->hDC, hPalette, TRUE);
        RealizePalette(item->hDC);
    }
    HBRUSH fill;
    if (colour >= 0)
        fill = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(colour)));
    else if (hbmpNoColour)
        fill = CreatePatternBrush(hbmpNoColour);
    else
        fill = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
    FillRect(item->hDC, &item->rcItem, fill);
    DeleteObject(fill);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    // The frame comes after the fill, which covers the whole rectangle and would hide it.
    FrameRect(item->hDC, &item->rcItem, black);
    DeleteObject(black);
    if (oldPalette)
        SelectPalette(item->hDC, oldPalette, TRUE);
}

// The palette picker for a colour button; the button shows the new colour.
void PickColour(HWND dlg, int button, int* colour)
{
    // A negative result means that nothing was chosen: the colour stays, and -1 cannot be set from
    // here. Otherwise the button is invalidated so that it gets a WM_DRAWITEM and is painted from
    // the changed value.
    int chosen = Palette(dlg, 0, hPalette, *colour);
    if (chosen >= 0) {
        *colour = chosen;
        InvalidateRect(GetDlgItem(dlg, button), nullptr, TRUE);
    }
}

// ---- node style ----------------------------------------------------------------------

struct StyleWork {
    // The colour follows the picks as they happen, while the style is only the starting value: on
    // OK it is read from the radio buttons.
    int style;
    int colour;
};

INT_PTR CALLBACK NodeStyleProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The StyleWork of NodeStyle_Dialog arrives as lParam of WM_INITDIALOG and is kept in
    // DWLP_USER. Until then this pointer is null.
    auto* work = reinterpret_cast<StyleWork*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        // Set again here because the value read above dates from before the pointer was stored.
        work = reinterpret_cast<StyleWork*>(lParam);
        CheckRadioButton(dlg, IDC_NODE_CROSS, IDC_NODE_SQUARE,
                         work->style == NODE_STYLE_CROSS ? IDC_NODE_CROSS : IDC_NODE_SQUARE);
        return TRUE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Another control's drawing, or a request that comes before the work pointer is set, is
        // answered with FALSE and left alone.
        if (!item || item->CtlID != IDC_NODE_COLOUR || !work)
            return FALSE;
        PaintColourButton(item, work->colour);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_NODE_CROSS_PICTURE:  // the pictures check their radio buttons
        case IDC_NODE_SQUARE_PICTURE:
            // Other notifications of the pictures change nothing, though they are reported as
            // handled.
            if (HIWORD(wParam) == STN_CLICKED)
                CheckRadioButton(dlg, IDC_NODE_CROSS, IDC_NODE_SQUARE,
                                 LOWORD(wParam) == IDC_NODE_CROSS_PICTURE ? IDC_NODE_CROSS : IDC_NODE_SQUARE);
            return TRUE;
        case IDC_NODE_COLOUR: PickColour(dlg, IDC_NODE_COLOUR, &work->colour); return TRUE;
        case IDOK:
            iNodeColour = work->colour;
            // Just the cross button is asked. The two form one radio group, so anything but a
            // checked cross means the square.
            iNodeStyle = IsDlgButtonChecked(dlg, IDC_NODE_CROSS) == BST_CHECKED ? NODE_STYLE_CROSS : NODE_STYLE_SQUARE;
            EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// ---- automatic selection -------------------------------------------------------------

// Check boxes of the dialog with the bit each shows.
constexpr Utils_FlagBox kAutoSelectBoxes[] = {
    {IDC_AUTOSELECT_ON, AUTOSELECT_ON},           {IDC_AUTOSELECT_NODES, AUTOSELECT_NODES},
    {IDC_AUTOSELECT_FACETS, AUTOSELECT_FACETS},   {IDC_AUTOSELECT_CURVES, AUTOSELECT_CURVES},
    {IDC_AUTOSELECT_OBJECTS, AUTOSELECT_OBJECTS}, {IDC_AUTOSELECT_COTATIONS, AUTOSELECT_COTATIONS}};

// ---- facet attributes ----------------------------------------------------------------

struct AttrWork {
    int colour;  // -1: none in common
};

INT_PTR CALLBACK AttrProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* work = reinterpret_cast<AttrWork*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        work = reinterpret_cast<AttrWork*>(lParam);
        // Starts as "keep", so the box shows the mixed state unless FacetAttr_GetOfSelection
        // reports 0 or 1.
        int transparent = FACETATTR_KEEP;
        FacetAttr_GetOfSelection(&work->colour, &transparent);
        // The third state stands for a selection whose facets have no common value, or for no
        // value reported at all.
        CheckDlgButton(dlg, IDC_FACET_TRANSPARENT,
                       transparent == 1   ? BST_CHECKED
                       : transparent == 0 ? BST_UNCHECKED
                                          : BST_INDETERMINATE);
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != IDC_FACET_COLOUR || !work)
            return FALSE;
        PaintColourButton(item, work->colour);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_FACET_COLOUR: PickColour(dlg, IDC_FACET_COLOUR, &work->colour); return TRUE;
        case IDC_FACET_TRANSPARENT:
            // Once clicked, the box leaves the mixed state for good.
            if (HIWORD(wParam) == BN_CLICKED)
                CheckDlgButton(dlg, IDC_FACET_TRANSPARENT,
                               IsDlgButtonChecked(dlg, IDC_FACET_TRANSPARENT) == BST_CHECKED ? BST_UNCHECKED
                                                                                             : BST_CHECKED);
            return TRUE;
        case IDOK: {
            // A box still in the mixed state passes FACETATTR_KEEP rather than 0 or 1. In the same
            // way a colour that had nothing in common and was not picked goes on as -1.
            UINT state = IsDlgButtonChecked(dlg, IDC_FACET_TRANSPARENT);
            FacetAttr_SetOfSelection(work->colour, state == BST_CHECKED     ? 1
                                                   : state == BST_UNCHECKED ? 0
                                                                            : FACETATTR_KEEP);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// ---- coplanar merge ------------------------------------------------------------------

constexpr int kSliderSteps = 8;  // tolerance 1e-1 ("Faible") to 1e-9 ("Stricte")

// Pointers to the caller's own variables, not copies. The controls hold the changes while the
// dialog is open, and the variables are written only in the IDOK case, so Cancel leaves them as
// they were.
struct OptionValues {
    int* virtualOnly;
    int* commonToVirtual;
    double* tolerance;
};

// Position p stands for a tolerance of 10 to the power -(p + 1). For 1e-3 the logarithm gives 3,
// less 1 is position 2, and OK turns 2 back into 1e-3. A value between two steps takes the looser
// one: 5e-4 gives 2.3, so position 2.
int SliderPosition(double tolerance)
{
    // Zero, a negative value or NaN has no usable logarithm and gets the strictest position.
    if (!(tolerance > 0))
        return kSliderSteps;
    // A hair over the exact value: log10 of 1e-9 may come out a little short of 9.
    double pos = std::floor(-std::log10(tolerance) - 1.0 + 1e-9);
    // Values outside the scale go to its nearest end: 0.5 would come out as -1 and becomes 0.
    return pos < 0 ? 0 : pos > kSliderSteps ? kSliderSteps : static_cast<int>(pos);
}

INT_PTR CALLBACK OptionsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* values = reinterpret_cast<OptionValues*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        values = reinterpret_cast<OptionValues*>(lParam);
        CheckRadioButton(dlg, IDC_MERGE_VIRTUAL_ONLY, IDC_MERGE_ALL_EDGES,
                         *values->virtualOnly ? IDC_MERGE_VIRTUAL_ONLY : IDC_MERGE_ALL_EDGES);
        CheckDlgButton(dlg, IDC_MERGE_COMMON_TO_VIRTUAL, *values->commonToVirtual ? BST_CHECKED : BST_UNCHECKED);
        // The range comes before the position, since the slider keeps its position within the
        // range it has at that moment.
        SendDlgItemMessage(dlg, IDC_MERGE_TOLERANCE, TBM_SETRANGE, TRUE, MAKELPARAM(0, kSliderSteps));
        SendDlgItemMessage(dlg, IDC_MERGE_TOLERANCE, TBM_SETPOS, TRUE, SliderPosition(*values->tolerance));
        return TRUE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: {
            int pos = static_cast<int>(SendDlgItemMessage(dlg, IDC_MERGE_TOLERANCE, TBM_GETPOS, 0, 0));
            // Keeps the power below within 1e-1 to 1e-9, whatever the control returns.
            pos = pos < 0 ? 0 : pos > kSliderSteps ? kSliderSteps : pos;
            *values->virtualOnly = IsDlgButtonChecked(dlg, IDC_MERGE_VIRTUAL_ONLY) == BST_CHECKED;
            *values->commonToVirtual = IsDlgButtonChecked(dlg, IDC_MERGE_COMMON_TO_VIRTUAL) == BST_CHECKED;
            *values->tolerance = 1.0 / std::pow(10.0, pos + 1);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

extern "C" {

int NodeStyle_Dialog(void)
{
    // The values are given in member order, style then colour; both are ints, so a swap would
    // compile unnoticed. The structure must outlive the dialog, which holds its address until it
    // ends.
    StyleWork work = {iNodeStyle, iNodeColour};
    return static_cast<int>(Utils_DialogBox(DLG_NODE_STYLE, NodeStyleProc, reinterpret_cast<LPARAM>(&work)));
}

int Selection_AutoSelectSettingsDialog(void)
{
    // The size is taken from the table, so a new check box needs a row there and no change here.
    return Utils_FlagsDialog(DLG_AUTOSELECT, kAutoSelectBoxes, static_cast<int>(std::size(kAutoSelectBoxes)),
                             &iAutoSelectFlags);
}

int FacetAttr_Dialog(void)
{
    // Starts with no common colour, which the button shows as the "no colour" picture until the
    // selection or the user supplies one.
    AttrWork work = {-1};
    return static_cast<int>(Utils_DialogBox(DLG_FACET_ATTRIBUTES, AttrProc, reinterpret_cast<LPARAM>(&work)));
}

int FacetMerge_OptionsDialog(int* virtualOnly, int* commonToVirtual, double* tolerance)
{
    // A missing pointer is answered like a cancelled dialog, so the window procedure can use the
    // three pointers without testing them.
    if (!virtualOnly || !commonToVirtual || !tolerance)
        return IDCANCEL;
    OptionValues values = {virtualOnly, commonToVirtual, tolerance};
    return static_cast<int>(Utils_DialogBox(DLG_FACET_MERGE, OptionsProc, reinterpret_cast<LPARAM>(&values)));
}

// Setting 1 creates the facet without asking, 2 asks first, and other values do nothing. The
// result is 0 when no creation was tried, otherwise that of Facet_CreateFromSelection.
int Facet_AutoCreateFromSelection(void)
{
    if (bAutoFacet == 2) {
        // Anything but Yes counts as a refusal, including 0 from a message box that could not be
        // shown.
        if (MessageBox(Utils_GetBoxOwner(), LS(25710), LS(25190), MB_ICONQUESTION | MB_YESNO) != IDYES)
            return 0;
    } else if (bAutoFacet != 1) {
        return 0;
    }
    return Facet_CreateFromSelection();
}

}  // extern "C"
