// The background, grid and axis dialogs. Each works on copies and stores
// them on OK; the background dialog shows its choice as a miniature of the
// window, the grid dialog checks that the grid it stores can be drawn.
#include "views/viewsettings.h"

#include <algorithm>
#include <cmath>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layerwin.h"
#include "model/toolstate.h"
#include "model/utils.h"

#include "views/background.h"
#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/grid.h"
#include "views/numfield.h"
#include "views/pick.h"
#include "views/pov.h"

namespace {

// Edits the background of the current point of view, the grid globals and the axis colours, with
// one dialog procedure each over static working state. BackgroundProc changes a copy of pCurPov,
// from which Fond_EditBackground takes the background fields after OK. The grid's numbers stay in
// their edit fields until StoreGrid parses them, while its two colours wait in gGrid and the axis
// colours in gAxisColour. FitGrid computes a grid around the shown layers, both for the automatic
// button, which only fills the fields, and for Grid_FitToModel, which sets the globals without a
// dialog.
constexpr int kBackgroundDialog = 357, kGridDialog = 306, kAxesDialog = 351;
// The text of kind k is number 21300 + 10 * k, so the six kinds use 21300 to 21350.
constexpr int kFirstKindText = 21300, kKinds = 6;
constexpr int kIncompatibleGrid = 26540, kWarningCaption = 25190;
constexpr int kPrecision = 8;

// Null until Fond_SetPatternChooser is called; a click on the swatch of kind 3 then only beeps.
Fond_PatternChooser pChoosePattern = nullptr;

// A colour picked for a swatch, or the current one when the picker is left.
int PickColour(HWND dialog, int current)
{
    const int chosen = Palette(dialog, 0, hPalette, current);
    return chosen >= 0 ? chosen : current;
}

// PALETTEINDEX colours are looked up in the palette selected into the device context, so this
// comes before the drawing that uses them. TRUE realizes it as a background palette.
void SelectPaletteInto(HDC dc)
{
    if (hPalette) {
        SelectPalette(dc, hPalette, TRUE);
        RealizePalette(dc);
    }
}

// A colour swatch: the palette colour inside a one-pixel black frame.
void DrawSwatch(const DRAWITEMSTRUCT* item, int colour)
{
    SelectPaletteInto(item->hDC);
    RECT r = item->rcItem;
    FrameRect(item->hDC, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&r, -1, -1);
    // The mask keeps the index within 0 to 255, whatever the stored colour holds.
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(colour & 0xFF)));
    FillRect(item->hDC, &r, brush);
    DeleteObject(brush);
}

// ---- background ----------------------------------------------------------------------

enum {
    kKindCombo = 501,
    kUpperSwatch = 502,
    kLowerSwatch = 503,
    kShareSlider = 504,
    kFirstRamp = 505,
    kLastRamp = 510
};
// Ramp buttons: 505-507 the upper part, 508-510 the lower, each with its style.
constexpr int kRampStyle[6] = {1, 0, 2, 1, 0, 2};

// Static rather than local to the dialog, because Fond_EditBackground reads the copy after the
// dialog has closed.
struct BackgroundDialog {
    Pov copy{};
    RECT area{};  // the swatch area, dialog client coordinates
};
BackgroundDialog gBackground;

// A control's rectangle in the dialog's client coordinates: GetWindowRect answers in screen
// coordinates, and the null source window tells MapWindowPoints so. The 2 maps both corners of the
// RECT.
RECT ChildRect(HWND dialog, int id)
{
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Splits the area between the two swatches. The share is the lower part's percentage: with a
// height of 200 and a share of 25 the upper swatch gets 150 and the lower one the remaining 50.
// Taking the rest by subtraction leaves no gap or overlap from rounding.
void LayOutSwatches(HWND dialog)
{
    const RECT& a = gBackground.area;
    const int w = a.right - a.left, h = a.bottom - a.top;
    const int upper = MulDiv(h, 100 - std::clamp(gBackground.copy.iHorizonShare, 0, 100), 100);
    MoveWindow(GetDlgItem(dialog, kUpperSwatch), a.left, a.top, w, upper, TRUE);
    MoveWindow(GetDlgItem(dialog, kLowerSwatch), a.left, a.top + upper, w, h - upper, TRUE);
    // A swatch with no height is hidden; at a share of 0 the upper one covers the whole area.
    ShowWindow(GetDlgItem(dialog, kUpperSwatch), upper > 0 ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, kLowerSwatch), h - upper > 0 ? SW_SHOW : SW_HIDE);
    InvalidateRect(GetDlgItem(dialog, kUpperSwatch), nullptr, FALSE);
    InvalidateRect(GetDlgItem(dialog, kLowerSwatch), nullptr, FALSE);
}

// The share slider goes with kinds 1 and 2, which have two parts, and the ramp buttons with kind 2
// alone.
void ShowKindControls(HWND dialog)
{
    const int kind = gBackground.copy.iBackgroundKind;
    ShowWindow(GetDlgItem(dialog, kShareSlider), kind == 1 || kind == 2 ? SW_SHOW : SW_HIDE);
    for (int id = kFirstRamp; id <= kLastRamp; ++id) {
        ShowWindow(GetDlgItem(dialog, id), kind == 2 ? SW_SHOW : SW_HIDE);
        InvalidateRect(GetDlgItem(dialog, id), nullptr, FALSE);
    }
}

void SetShare(HWND dialog, int share)
{
    gBackground.copy.iHorizonShare = share;
    // A vertical slider has its 0 at the top, so the position is the upper part's percentage: a
    // share of 25 puts the thumb at 75, level with the line between the swatches.
    SendDlgItemMessage(dialog, kShareSlider, TBM_SETPOS, TRUE, 100 - share);
    LayOutSwatches(dialog);
}

void OnKindChosen(HWND dialog)
{
    const LRESULT kind = SendDlgItemMessage(dialog, kKindCombo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when nothing is selected.
    if (kind < 0 || kind >= kKinds)
        return;
    gBackground.copy.iBackgroundKind = static_cast<int>(kind);
    // Choosing a kind resets the share: half and half for the kinds with two parts, 0 for the
    // others so that the upper swatch fills the area.
    SetShare(dialog, kind == 1 || kind == 2 ? 50 : 0);
    ShowKindControls(dialog);
}

// What a click edits depends on the kind. The upper swatch picks a colour for kinds 0 to 2 and a
// pattern for kind 3; the lower one picks its colour for kinds 1 and 2; other clicks do nothing.
void OnSwatchClicked(HWND dialog, bool upper)
{
    Pov& p = gBackground.copy;
    if (upper && p.iBackgroundKind <= 2) {
        p.iBackColor1 = PickColour(dialog, p.iBackColor1);
    } else if (upper && p.iBackgroundKind == 3) {
        if (!pChoosePattern) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        const int chosen = pChoosePattern(dialog, p.iBackPattern);
        // A negative answer means that no pattern was chosen, and the current one stays.
        if (chosen >= 0)
            p.iBackPattern = chosen;
    } else if (!upper && (p.iBackgroundKind == 1 || p.iBackgroundKind == 2)) {
        p.iBackColor2 = PickColour(dialog, p.iBackColor2);
    } else {
        return;
    }
    // The swatches and the ramp buttons are all painted from the copy, so each is redrawn after a
    // change.
    InvalidateRect(GetDlgItem(dialog, kUpperSwatch), nullptr, FALSE);
    InvalidateRect(GetDlgItem(dialog, kLowerSwatch), nullptr, FALSE);
    for (int id = kFirstRamp; id <= kLastRamp; ++id)
        InvalidateRect(GetDlgItem(dialog, id), nullptr, FALSE);
}

// The swatches show the window's background in miniature; each draws the
// part of the area it covers.
void DrawBackgroundSwatch(HWND dialog, const DRAWITEMSTRUCT* item)
{
    SelectPaletteInto(item->hDC);
    RECT area = gBackground.area;
    const RECT own = ChildRect(dialog, static_cast<int>(item->CtlID));
    // Moves the area into this swatch's own coordinates. For a lower swatch that begins 150 pixels
    // down, the area's top becomes -150, so its picture continues where the upper one stops.
    OffsetRect(&area, -own.left, -own.top);
    SIZE window{rectDrawWin.right - rectDrawWin.left, rectDrawWin.bottom - rectDrawWin.top};
    // Without a drawing window of some size, the area itself serves as the window to be shown in
    // miniature.
    if (window.cx <= 0 || window.cy <= 0)
        window = {gBackground.area.right - gBackground.area.left, gBackground.area.bottom - gBackground.area.top};
    // The whole background is drawn, clipped to this swatch; restoring the context afterwards
    // takes the clip away again.
    const int saved = SaveDC(item->hDC);
    IntersectClipRect(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right, item->rcItem.bottom);
    Draw_BackgroundIn(item->hDC, &area, &gBackground.copy, &window);
    RestoreDC(item->hDC, saved);
}

void DrawRampButton(const DRAWITEMSTRUCT* item)
{
    // k picks both the half and the style: id 509 gives k = 4, the lower part with style 0.
    const int k = static_cast<int>(item->CtlID) - kFirstRamp;
    const Pov& p = gBackground.copy;
    const bool upper = k < 3;
    SelectPaletteInto(item->hDC);
    RECT r = item->rcItem;
    FillRect(item->hDC, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    InflateRect(&r, -2, -2);
    Shade_FillBackground(item->hDC, &r, upper ? p.iBackColor1 : p.iBackColor2, kRampStyle[k]);
    // The black frame marks the button whose style is in force for its half. It uses the full item
    // rectangle, outside the ramp that was shrunk by two pixels.
    if ((upper ? p.iUpperRamp : p.iLowerRamp) == kRampStyle[k])
        FrameRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

INT_PTR CALLBACK BackgroundProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        gBackground.copy = *pCurPov;
        // Keeps the kind a valid row of the combo box, which is filled with kKinds rows just
        // below.
        gBackground.copy.iBackgroundKind = std::clamp(gBackground.copy.iBackgroundKind, 0, kKinds - 1);
        HWND combo = GetDlgItem(dialog, kKindCombo);
        for (int k = 0; k < kKinds; ++k)
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LS(kFirstKindText + 10 * k)));
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(gBackground.copy.iBackgroundKind), 0);
        SendDlgItemMessage(dialog, kShareSlider, TBM_SETRANGE, TRUE, MAKELONG(0, 100));
        SendDlgItemMessage(dialog, kShareSlider, TBM_SETPAGESIZE, 0, 25);
        // Must come before SetShare, which resizes the upper swatch: until then that control still
        // has its size from the dialog template, taken here as the whole area.
        gBackground.area = ChildRect(dialog, kUpperSwatch);
        SetShare(dialog, std::clamp(gBackground.copy.iHorizonShare, 0, 100));
        ShowKindControls(dialog);
        return TRUE;
    }
    case WM_VSCROLL:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, kShareSlider)) {
            const int pos = static_cast<int>(SendDlgItemMessage(dialog, kShareSlider, TBM_GETPOS, 0, 0));
            // The reverse of SetShare's conversion. SetShare itself is not called because the
            // slider is already where the user put it.
            gBackground.copy.iHorizonShare = 100 - std::clamp(pos, 0, 100);
            LayOutSwatches(dialog);
        }
        return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID == kUpperSwatch || item->CtlID == kLowerSwatch)
            DrawBackgroundSwatch(dialog, item);
        else if (item->CtlID >= kFirstRamp && item->CtlID <= kLastRamp)
            DrawRampButton(item);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kKindCombo && code == CBN_SELCHANGE) {
            OnKindChosen(dialog);
        } else if ((id == kUpperSwatch || id == kLowerSwatch) && code == BN_CLICKED) {
            OnSwatchClicked(dialog, id == kUpperSwatch);
        } else if (id >= kFirstRamp && id <= kLastRamp && code == BN_CLICKED) {
            const int k = id - kFirstRamp;
            (k < 3 ? gBackground.copy.iUpperRamp : gBackground.copy.iLowerRamp) = kRampStyle[k];
            for (int other = kFirstRamp; other <= kLastRamp; ++other)
                InvalidateRect(GetDlgItem(dialog, other), nullptr, FALSE);
            // The swatches show the ramps too, so they are redrawn along with the buttons.
            LayOutSwatches(dialog);
        } else if (id == IDOK || id == IDCANCEL) {
            // Nothing is stored here; the caller reads the copy when the result is IDOK.
            EndDialog(dialog, id);
        }
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    default: return FALSE;
    }
}

// ---- grid ----------------------------------------------------------------------------

enum {
    kMainVisible = 300,
    // The kFirst... ids each begin a run of three consecutive controls, so the code reaches field
    // k as the first id plus k.
    kFirstStep = 301,
    kClickZ = 304,
    kClickX = 305,
    kClickY = 306,
    // Unlike steps, origins and sizes, which go by axis, altitude 0 is a z, altitude 1 an x and
    // altitude 2 a y, as FitGrid and OnClickAltitude fill them.
    kFirstAltitude = 307,
    kSnapCursor = 310,
    kFirstOrigin = 311,
    kFirstSize = 314,
    kAutomatic = 317,
    kSubVisible = 318,
    kFirstRatio = 319,
    kMainSwatch = 322,
    kSubSwatch = 323,
    kThreeGrids = 324,
    kAutoSwitch = 325,
};

// Only the colours need a working copy, as swatches have no text to hold them; the other settings
// stay in their controls until OK.
struct GridDialog {
    int colour = 0, subColour = 0;
};
GridDialog gGrid;

void SetLength(HWND dialog, int id, float value) { Edit_SetFloat(dialog, id, value, 1, kPrecision); }

// The world box of the shown layers (the grid area when none has nodes);
// true when some layer counted.
bool ModelBox(float* max, float* min)
{
    float box[BOX_FLOATS] = {};
    // The box is used even when no layer counted, so the result tells the caller whether it
    // describes a model.
    const bool any = Model_CalculGroupExtrema(box) != 0;
    for (int k = 0; k < 3; ++k) {
        max[k] = box[BOX_MAX + k];
        min[k] = box[BOX_MIN + k];
    }
    return any;
}

// The grid the model asks for: with three grids as a cube around it, else a
// grid per axis with a tenth of margin; `noModel` stands for the box of an
// empty model.
struct FittedGrid {
    // Origin, size and step are indexed by axis x, y, z; altitude has its own order z, x, y.
    float origin[3], size[3], step[3], altitude[3];
};
FittedGrid FitGrid(bool cube, bool any, const float* max, const float* min, float noModel)
{
    FittedGrid g{};
    for (int k = 0; k < 3; ++k) {
        if (cube) {
            // Each axis uses its own extent. From 0 to 100 the origin is 0, the size 120 and the
            // step 6, which makes 20 cells. The step never goes below 1, so a flat model does not
            // give a step of 0.
            const float extent = max[k] - min[k];
            g.origin[k] = min[k];
            g.step[k] = std::max(extent * 0.06f, 1.0f);
            g.size[k] = extent * 1.2f;
            continue;
        }
        float lo = min[k], hi = max[k];
        if (any) {
            // From 0 to 105 the margin is 10.5, so the grid runs from -10.5 to 115.5 with a size
            // of 126.
            const float e = (max[k] - min[k]) * 0.1f;
            lo = min[k] - e;
            hi = max[k] + e;
        } else if (noModel > 0.0f) {
            // Reached only for an empty model with a positive noModel: 10 gives -10 to 10. With 0
            // the box from ModelBox is used as it stands, without a margin.
            lo = -noModel;
            hi = noModel;
        }
        g.origin[k] = lo;
        g.size[k] = hi - lo;
        // About a twentieth of the size, cut to a whole number and at least 1: a size of 126 gives
        // 6.3 and so a step of 6.
        g.step[k] = std::max(std::trunc((hi - lo) * 0.05f), 1.0f);
    }
    const bool placed = cube || any;
    // The grids lie on the low faces of the model's box. With neither a cube nor a model they pass
    // through 0.
    g.altitude[0] = placed ? min[2] : 0.0f;
    g.altitude[1] = placed ? min[0] : 0.0f;
    g.altitude[2] = placed ? min[1] : 0.0f;
    return g;
}

// Loads the controls from the globals. It runs once, at the opening, so later changes to the
// controls reach the globals only through StoreGrid.
void ShowGrid(HWND dialog)
{
    for (int k = 0; k < 3; ++k) {
        SetLength(dialog, kFirstStep + k, flGridStep[k]);
        SetLength(dialog, kFirstRatio + k, static_cast<float>(iGridSubRatio[k]));
        SetLength(dialog, kFirstOrigin + k, flGridOrigin[k]);
        SetLength(dialog, kFirstSize + k, flGridSize[k]);
        SetLength(dialog, kFirstAltitude + k, flGridAltitude[k]);
    }
    CheckDlgButton(dialog, kMainVisible, bGridVisible == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kSubVisible, bSubGridVisible == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kThreeGrids, bThreeGrids == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kSnapCursor, bSnapCursorToGrid == 1 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kAutoSwitch, bAutoSwitchGrid == 1 ? BST_CHECKED : BST_UNCHECKED);
    gGrid.colour = iGridColour;
    gGrid.subColour = iSubGridColour;
}

void OnAutomatic(HWND dialog)
{
    float max[3], min[3];
    const bool any = ModelBox(max, min);
    // Reads the check box and not bThreeGrids, because the two can differ until OK. The globals
    // stay as they are; only the fields are filled.
    const FittedGrid g = FitGrid(IsDlgButtonChecked(dialog, kThreeGrids) == BST_CHECKED, any, max, min, 0.0f);
    for (int k = 0; k < 3; ++k) {
        SetLength(dialog, kFirstOrigin + k, g.origin[k]);
        SetLength(dialog, kFirstSize + k, g.size[k]);
        SetLength(dialog, kFirstStep + k, g.step[k]);
        SetLength(dialog, kFirstAltitude + k, g.altitude[k]);
    }
}

// A value refused after it parsed (a step or ratio the grid cannot use).
bool Refuse(HWND dialog, int id)
{
    ErrorBeep(0, __FILE__, __LINE__);
    SetFocus(GetDlgItem(dialog, id));
    // 0 and -1 select the whole text, so typing replaces the refused value.
    SendDlgItemMessage(dialog, id, EM_SETSEL, 0, -1);
    return false;
}

// OK: each value goes into effect as it is read; the dialog stays open at the
// first step, ratio or altitude that does not parse.
bool StoreGrid(HWND dialog)
{
    float v = 0.0f;
    for (int k = 0; k < 3; ++k) {
        if (!Edit_GetFloat(dialog, kFirstStep + k, &v, 1, 1))
            return false;
        // The step parsed as a number, but Grid_SetStep can still refuse it for this axis.
        if (!Grid_SetStep(k, v))
            return Refuse(dialog, kFirstStep + k);
    }
    for (int k = 0; k < 3; ++k) {
        if (!Edit_GetFloat(dialog, kFirstRatio + k, &v, 1, 1))
            return false;
        // Written as a negated comparison so that a NaN is refused as well. The limit keeps the
        // conversion to int within range, which drops any fraction: 4.7 becomes 4.
        if (!(std::fabs(v) < 1e9f) || !Grid_SetSubRatio(k, static_cast<int>(v)))
            return Refuse(dialog, kFirstRatio + k);
    }
    for (int k = 0; k < 3; ++k) {
        if (!Edit_GetFloat(dialog, kFirstAltitude + k, &v, 1, 1))
            return false;
        flGridAltitude[k] = v;
    }
    bGridVisible = IsDlgButtonChecked(dialog, kMainVisible) == BST_CHECKED;
    bSubGridVisible = IsDlgButtonChecked(dialog, kSubVisible) == BST_CHECKED;
    bThreeGrids = IsDlgButtonChecked(dialog, kThreeGrids) == BST_CHECKED;
    bSnapCursorToGrid = IsDlgButtonChecked(dialog, kSnapCursor) == BST_CHECKED;
    bAutoSwitchGrid = IsDlgButtonChecked(dialog, kAutoSwitch) == BST_CHECKED;
    for (int k = 0; k < 3; ++k) {
        if (!Edit_GetFloat(dialog, kFirstOrigin + k, &v, 1, 1))
            break;
        flGridOrigin[k] = v;
        if (!Edit_GetFloat(dialog, kFirstSize + k, &v, 1, 1))
            break;
        // The sign of a size is dropped, and a size below the step is raised to it: with a step of
        // 10, both 4 and -4 become 10. The steps must therefore be stored first, as they are
        // above.
        v = std::fabs(v);
        flGridSize[k] = v > flGridStep[k] ? v : flGridStep[k];
    }
    iGridColour = gGrid.colour;
    iSubGridColour = gGrid.subColour;
    // A grid of fewer than two or more than a thousand cells on an axis is
    // offered a step of a tenth of its size.
    bool asked = false;
    for (int k = 0; k < 3; ++k) {
        // Whole cells on this axis: a size of 5000 with a step of 1 gives 5000, too many, and
        // accepting the offer makes the step 500, so ten cells.
        const float cells = std::trunc(flGridSize[k] / flGridStep[k]);
        if (cells >= 2.0f && cells <= 1000.0f)
            continue;
        // The question is put once, at the first axis that needs it; Yes covers the remaining axes
        // too, and No keeps the dialog open.
        if (!asked) {
            asked = true;
            HWND owner = hwndLayer ? hwndLayer : dialog;
            if (MessageBox(owner, LS(kIncompatibleGrid), LS(kWarningCaption), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return false;
        }
        Grid_SetStep(k, flGridSize[k] * 0.1f);
    }
    return true;
}

// Copies one coordinate of entry 0 of pickHistory into the altitude field beside the button: z
// into field 0, x into field 1 and y into field 2. It takes effect only on OK.
void OnClickAltitude(HWND dialog, int button)
{
    const ClickPoint& p = pickHistory[0];
    switch (button) {
    case kClickZ: SetLength(dialog, kFirstAltitude, p.z); break;
    case kClickX: SetLength(dialog, kFirstAltitude + 1, p.x); break;
    default: SetLength(dialog, kFirstAltitude + 2, p.y); break;
    }
}

INT_PTR CALLBACK GridProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: ShowGrid(dialog); return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item->CtlID == kMainSwatch || item->CtlID == kSubSwatch)
            DrawSwatch(item, item->CtlID == kMainSwatch ? gGrid.colour : gGrid.subColour);
        return TRUE;
    }
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Notifications from the edit fields, such as each change of text, also arrive as
        // WM_COMMAND and are dropped here.
        if (HIWORD(wParam) != BN_CLICKED)
            return TRUE;
        switch (id) {
        case kMainSwatch:
        case kSubSwatch: {
            // A reference to the working colour, so one path serves both swatches; iGridColour and
            // iSubGridColour change only in StoreGrid.
            int& colour = id == kMainSwatch ? gGrid.colour : gGrid.subColour;
            colour = PickColour(dialog, colour);
            InvalidateRect(GetDlgItem(dialog, id), nullptr, FALSE);
            break;
        }
        case kClickZ:
        case kClickX:
        case kClickY: OnClickAltitude(dialog, id); break;
        case kAutomatic: OnAutomatic(dialog); break;
        case IDOK:
            // A false result leaves the dialog open for the user to correct a field.
            if (StoreGrid(dialog))
                EndDialog(dialog, IDOK);
            break;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
        default: break;
        }
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    default: return FALSE;
    }
}

// ---- axes ------------------------------------------------------------------------------

enum { kFirstAxisSwatch = 300 };
// The colours being edited, filled when the dialog opens and copied to iAxisColour on OK alone, so
// Cancel has nothing to undo.
int gAxisColour[3];

INT_PTR CALLBACK AxesProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: std::copy(iAxisColour, iAxisColour + 3, gAxisColour); return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const int k = static_cast<int>(item->CtlID) - kFirstAxisSwatch;
        // k indexes a three-element array, so the test must precede its use.
        if (k >= 0 && k < 3)
            DrawSwatch(item, gAxisColour[k]);
        return TRUE;
    }
    case WM_COMMAND: {
        // IDOK and IDCANCEL are 1 and 2, which makes k negative, so the buttons cannot be mistaken
        // for a swatch.
        const int id = LOWORD(wParam), k = id - kFirstAxisSwatch;
        if (HIWORD(wParam) != BN_CLICKED)
            return TRUE;
        if (k >= 0 && k < 3) {
            gAxisColour[k] = PickColour(dialog, gAxisColour[k]);
            InvalidateRect(GetDlgItem(dialog, id), nullptr, FALSE);
        } else if (id == IDOK) {
            std::copy(gAxisColour, gAxisColour + 3, iAxisColour);
            EndDialog(dialog, IDOK);
        } else if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

// Keeps the function that OnSwatchClicked calls for a pattern. It takes the dialog and the current
// pattern and returns the chosen one, or a negative number for none.
void Fond_SetPatternChooser(Fond_PatternChooser chooser) { pChoosePattern = chooser; }

int Fond_EditBackground(void)
{
    // BackgroundProc copies *pCurPov as it opens, so there must be a current point of view.
    if (!pCurPov)
        return IDCANCEL;
    if (Utils_DialogBox(kBackgroundDialog, BackgroundProc, 0) != IDOK)
        return IDCANCEL;
    // The background part of the copy; nothing else of the point of view
    // was the dialog's to change.
    const Pov& c = gBackground.copy;
    pCurPov->iBackgroundKind = c.iBackgroundKind;
    pCurPov->iHorizonShare = c.iHorizonShare;
    pCurPov->iBackColor1 = c.iBackColor1;
    pCurPov->iBackColor2 = c.iBackColor2;
    pCurPov->iUpperRamp = c.iUpperRamp;
    pCurPov->iLowerRamp = c.iLowerRamp;
    pCurPov->iBackPattern = c.iBackPattern;
    return IDOK;
}

// Anything but IDOK counts as a cancel, including a dialog that could not open.
int Grid_EditSettings(void) { return Utils_DialogBox(kGridDialog, GridProc, 0) == IDOK ? IDOK : IDCANCEL; }

void Grid_FitToModel(void)
{
    float max[3], min[3];
    const bool any = ModelBox(max, min);
    // For an empty model with three grids off, the 10 gives a grid from -10 to 10 with a step of 1
    // on each axis; with three grids on, FitGrid does not use it.
    const FittedGrid g = FitGrid(bThreeGrids == 1, any, max, min, 10.0f);
    for (int k = 0; k < 3; ++k) {
        flGridOrigin[k] = g.origin[k];
        flGridSize[k] = g.size[k];
        Grid_SetStep(k, g.step[k]);
        flGridAltitude[k] = g.altitude[k];
    }
}

int Axes_EditColours(void) { return Utils_DialogBox(kAxesDialog, AxesProc, 0) == IDOK ? IDOK : IDCANCEL; }
