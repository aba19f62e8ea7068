// The dimension palette's windows: the dialog bar's callback, the top row
// (kind, scale, defaults, preview and frame switches), the style panels
// stacked under it by kind, their owner-drawn controls (colour and brush
// swatches, picture buttons, line-type and end-mark lists), the tooltips
// and the preview of the style being edited.
#include "dimensions/cotationpal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/geom.h"
#include "model/imperial.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/node.h"
#include "model/utils.h"
#include "model/variable.h"
#include "sdk/commandids.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "views/linestyle.h"
#include "views/pov.h"

#include "dimensions/brush.h"
#include "dimensions/cotationdraw.h"
#include "dimensions/cotationops.h"
#include "dimensions/cotationpanels.h"
#include "dimensions/cotationpictures.h"
#include "dimensions/motif.h"
#include "tools/clickpoint.h"

// Runs the palette as one main window for the top row with a child window per panel, stacked
// according to the chosen kind. Values live in the controls, and a CDS record carries them in and
// out. User input reaches PanelProc or Cotation_OnPaletteCommand, which updates the controls and
// asks for a new preview; Cotation_DrawPreview then builds sample dimensions in a scratch layer
// through Cotation_Add and draws them. Order matters at the start: creating the main window
// creates the panels, then the tooltips, and only afterwards does Cotation_CreatePalette fill in
// the stored style.
HWND hwndBarCotation = nullptr;
// FLT_MAX is not a ratio but the mark for "actual size"; other values are drawing size over real
// size, so 0.02 is shown as 1:50.
float flCotationViewScale = FLT_MAX;
int bCotationShowFrames = 1;
// The order is that of the first 15 rows of the scale list; ScaleSelected turns a row number
// straight into an entry of this table.
const int iCotationScaleTable[15] = {1, 2, 5, 10, 20, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000};

namespace cotpal {
// Cleared as soon as the user edits the text field, since the text is then known.
bool bTextUndefined = false;
// While true, both command handlers return at once, so that notifications raised by controls being
// filled are not taken for the user's input.
bool bFilling = false;
}  // namespace cotpal

using namespace cotpal;

namespace {

constexpr int kStringActual = 25690;
constexpr int kStringFontName = 23040;
constexpr int kStringWithout = 33750;
constexpr int kStringWith = 33760;
constexpr int kItemHeight = 14;
constexpr int kPanelX = 4;
constexpr int kPanelY = 30;
const char kSourceFile[] = "cotationpal.cpp";

// Indexed by panel number, which is also the stacking order in Cotation_LayoutPalette; the entries
// must follow the panel constants.
const int kDialogs[PANEL_COUNT] = {DLG_COTATION_TEXT,  DLG_COTATION_LINE,       DLG_COTATION_EXTLINE, DLG_COTATION_FILL,
                                   DLG_COTATION_HATCH, DLG_COTATION_DESIGNATOR, DLG_COTATION_PREVIEW};
// Captions of the box shown for an owner-drawn item a panel does not know.
const int kUnknownItemCaption[PANEL_COUNT] = {9969, 10233, 10469, 10766, 10951, 11759, 0};

HWND hMain = nullptr;
HWND hPanels[PANEL_COUNT] = {};
// Client height in pixels as the dialog was created, taken before the layout folds the panel;
// PanelHeight returns it for an unfolded one.
int iFullHeight[PANEL_COUNT] = {};
bool bPreviewShown = true;
// Set by the "more" button of a panel and read by PanelHeight to choose between folded and full
// height.
bool bExtended[PANEL_COUNT] = {};
// True when the host window has a dialog bar record; the layout then also asks the bar for its
// origin and resizes it.
bool bInBar = false;
HWND hTooltip = nullptr;
HHOOK hHook = nullptr;
// The scale field's own window procedure, which still gets the messages that
// Cotation_ScaleEditProc does not handle.
WNDPROC pfnScaleEditProc = nullptr;
HWND hScaleEdit = nullptr;

// The module is found from the address of a function in it, so dialogs and icons come from the
// module that holds this code, even if that is not the program itself.
HINSTANCE Module() { return Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Cotation_CreatePalette)); }

// ---- picture buttons ---------------------------------------------------------------------

enum PictureKind { TOGGLE, THREE_STATE, ONE_OF };

// The kind decides what a click does: a ONE_OF button clears its group and a THREE_STATE button
// may also be undefined, both through ClickPicture. The TOGGLE buttons sit in the top row and are
// switched by Cotation_OnPaletteCommand.
struct Picture {
    int panel;  // -1: the top row
    int id;
    int icon;
    PictureKind kind;
};

const Picture kPictures[] = {
    {-1, IDC_COT_SHOW_PREVIEW, ICO_COT_PREVIEW, TOGGLE},
    {-1, IDC_COT_SHOW_FRAMES, ICO_COT_FRAMES, TOGGLE},
    {TEXT, IDC_TXT_BOLD, ICO_COT_BOLD, THREE_STATE},
    {TEXT, IDC_TXT_ITALIC, ICO_COT_ITALIC, THREE_STATE},
    {TEXT, IDC_TXT_UNDERLINE, ICO_COT_UNDERLINE, THREE_STATE},
    {TEXT, IDC_TXT_TRANSPARENT, ICO_COT_TRANSPARENT, THREE_STATE},
    {TEXT, IDC_TXT_ALIGN_LEFT, ICO_COT_ALIGN_LEFT, ONE_OF},
    {TEXT, IDC_TXT_ALIGN_CENTRE, ICO_COT_ALIGN_CENTRE, ONE_OF},
    {TEXT, IDC_TXT_ALIGN_RIGHT, ICO_COT_ALIGN_RIGHT, ONE_OF},
    {TEXT, IDC_TXT_HORIZONTAL, ICO_COT_TEXT_HORIZONTAL, ONE_OF},
    {TEXT, IDC_TXT_VERTICAL, ICO_COT_TEXT_VERTICAL, ONE_OF},
    {TEXT, IDC_TXT_ALONG, ICO_COT_TEXT_ALONG, ONE_OF},
    {TEXT, IDC_TXT_ABOVE, ICO_COT_TEXT_ABOVE, ONE_OF},
    {TEXT, IDC_TXT_ON, ICO_COT_TEXT_ON, ONE_OF},
    {TEXT, IDC_TXT_BELOW, ICO_COT_TEXT_BELOW, ONE_OF},
    {TEXT, IDC_TXT_POS_LEFT, ICO_COT_POS_LEFT, ONE_OF},
    {TEXT, IDC_TXT_POS_MIDDLE, ICO_COT_POS_MIDDLE, ONE_OF},
    {TEXT, IDC_TXT_POS_RIGHT, ICO_COT_POS_RIGHT, ONE_OF},
    {TEXT, IDC_TXT_TOL_TOP, ICO_COT_TOL_TOP, ONE_OF},
    {TEXT, IDC_TXT_TOL_MIDDLE, ICO_COT_TOL_MIDDLE, ONE_OF},
    {TEXT, IDC_TXT_TOL_BOTTOM, ICO_COT_TOL_BOTTOM, ONE_OF},
    {EXTLINE, IDC_EXT_FIXED, ICO_COT_EXT_FIXED, ONE_OF},
    {EXTLINE, IDC_EXT_DISTANCE, ICO_COT_EXT_DISTANCE, ONE_OF},
    {EXTLINE, IDC_EXT_LEFT, ICO_COT_EXT_LEFT, THREE_STATE},
    {EXTLINE, IDC_EXT_RIGHT, ICO_COT_EXT_RIGHT, THREE_STATE},
    {FILL, IDC_FIL_TRANSPARENT, ICO_COT_TRANSPARENT, THREE_STATE},
    {FILL, IDC_FIL_FORCED_CONTOUR, ICO_COT_FORCED, THREE_STATE},
    {FILL, IDC_FIL_PATTERN_ORIGIN, ICO_COT_ORIGIN, THREE_STATE},
    {HATCH, IDC_HAT_ORIGIN, ICO_COT_ORIGIN, THREE_STATE},
    {DESIGNATOR, IDC_DSG_POLYLINE, ICO_COT_POLYLINE, ONE_OF},
    {DESIGNATOR, IDC_DSG_SPLINE, ICO_COT_SPLINE, ONE_OF},
    {DESIGNATOR, IDC_DSG_HOOK, ICO_COT_HOOK, THREE_STATE},
};

// The one-of groups, each a run of buttons of one panel.
struct Group {
    int panel;
    // A group of two fills the third place with 0, which the loops over the group skip.
    int ids[3];
};
// Not limited to picture buttons: the rounding choices and the colour or brush choice are ordinary
// buttons, missing from kPictures, and reach their group through ClickLabelled.
const Group kGroups[] = {
    {TEXT, {IDC_TXT_ALIGN_LEFT, IDC_TXT_ALIGN_CENTRE, IDC_TXT_ALIGN_RIGHT}},
    {TEXT, {IDC_TXT_HORIZONTAL, IDC_TXT_VERTICAL, IDC_TXT_ALONG}},
    {TEXT, {IDC_TXT_ABOVE, IDC_TXT_ON, IDC_TXT_BELOW}},
    {TEXT, {IDC_TXT_POS_LEFT, IDC_TXT_POS_MIDDLE, IDC_TXT_POS_RIGHT}},
    {TEXT, {IDC_TXT_ROUND_NO_POINT, IDC_TXT_ROUND_POINT, IDC_TXT_ROUND_DECIMALS}},
    {TEXT, {IDC_TXT_TOL_TOP, IDC_TXT_TOL_MIDDLE, IDC_TXT_TOL_BOTTOM}},
    {EXTLINE, {IDC_EXT_FIXED, IDC_EXT_DISTANCE, 0}},
    {FILL, {IDC_FIL_BY_COLOUR, IDC_FIL_BY_BRUSH, 0}},
    {DESIGNATOR, {IDC_DSG_POLYLINE, IDC_DSG_SPLINE, 0}},
};

// Answers -1 for a window not recorded yet, which is the case for messages that come before
// WM_INITDIALOG.
int PanelIndex(HWND dlg)
{
    for (int p = 0; p < PANEL_COUNT; p++)
        if (hPanels[p] && hPanels[p] == dlg)
            return p;
    return -1;
}

const Picture* FindPicture(int panel, int id)
{
    for (const Picture& p : kPictures)
        if (p.panel == panel && p.id == id)
            return &p;
    return nullptr;
}

const Group* FindGroup(int panel, int id)
{
    for (const Group& g : kGroups)
        if (g.panel == panel && (g.ids[0] == id || g.ids[1] == id || g.ids[2] == id))
            return &g;
    return nullptr;
}

// Tells where a button keeps its state: an owner-drawn one has no check state of its own, so
// GetState and SetState use its user data instead.
bool IsOwnerDrawn(HWND control) { return control && (GetWindowLong(control, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW; }

// Colour swatches of each panel and the brush swatch.
struct Swatch {
    int panel;
    int id;
    // When true the swatch's value is a brush pattern number, otherwise a colour number of the
    // palette.
    bool brush;
};
const Swatch kSwatches[] = {
    {TEXT, IDC_TXT_COLOUR, false}, {LINE, IDC_LIN_COLOUR, false},         {EXTLINE, IDC_EXT_COLOUR, false},
    {FILL, IDC_FIL_COLOUR, false}, {FILL, IDC_FIL_CONTOUR_COLOUR, false}, {FILL, IDC_FIL_PATTERN_COLOUR, false},
    {FILL, IDC_FIL_BRUSH, true},   {HATCH, IDC_HAT_COLOUR, false},        {DESIGNATOR, IDC_DSG_COLOUR, false},
};

const Swatch* FindSwatch(int panel, int id)
{
    for (const Swatch& s : kSwatches)
        if (s.panel == panel && s.id == id)
            return &s;
    return nullptr;
}

// Owner-drawn lists: line types (with "no line" first or not) and end marks.
enum ListKind { LINE_TYPES_NONE_FIRST, LINE_TYPES, END_LEFT, END_RIGHT };
struct List {
    int panel;
    int id;
    ListKind kind;
};
const List kLists[] = {
    {LINE, IDC_LIN_TYPE, LINE_TYPES_NONE_FIRST}, {EXTLINE, IDC_EXT_TYPE, LINE_TYPES_NONE_FIRST},
    {FILL, IDC_FIL_CONTOUR_TYPE, LINE_TYPES},    {HATCH, IDC_HAT_TYPE, LINE_TYPES},
    {DESIGNATOR, IDC_DSG_TYPE, LINE_TYPES},      {LINE, IDC_LIN_LEFT_END, END_LEFT},
    {LINE, IDC_LIN_RIGHT_END, END_RIGHT},        {DESIGNATOR, IDC_DSG_END, END_LEFT},
};

const List* FindList(int panel, int id)
{
    for (const List& l : kLists)
        if (l.panel == panel && l.id == id)
            return &l;
    return nullptr;
}

// One row for the plain line and one for each style, plus a leading "no line" row where the list
// has it: 5 styles give 6 or 7 rows.
int LineTypeCount(ListKind kind) { return iNbLineStyle + (kind == LINE_TYPES_NONE_FIRST ? 2 : 1); }

// The rows carry just their number, since DrawListItem draws from the row index. Refilling drops
// the current choice, so callers that need it must set it again.
void FillLineTypes(HWND list, ListKind kind)
{
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < LineTypeCount(kind); i++)
        SendMessage(list, CB_ADDSTRING, 0, static_cast<LPARAM>(i));
}

// Spin controls beside their fields: the field, the range and whether
// the field is an angle (one unit a step) or a length (50 a step).
struct Spin {
    int panel;
    int spin;
    int field;
    // The limit of the spin's position, not of the field: lengths are multiplied by 50 afterwards.
    // It must stay within 32767, because PanelProc reads the position as a signed 16-bit number.
    int max;
    bool angle;
};
const Spin kSpins[] = {
    {LINE, IDC_LIN_ARROW_LENGTH_SPIN, IDC_LIN_ARROW_LENGTH, 30000, false},
    {LINE, IDC_LIN_CIRCLE_RADIUS_SPIN, IDC_LIN_CIRCLE_RADIUS, 30000, false},
    {LINE, IDC_LIN_OVERSHOOT_SPIN, IDC_LIN_OVERSHOOT, 10000, false},
    {LINE, IDC_LIN_ARROW_ANGLE_SPIN, IDC_LIN_ARROW_ANGLE, 90, true},
    {LINE, IDC_LIN_FLAG_SPIN, IDC_LIN_FLAG, 30000, false},
    {EXTLINE, IDC_EXT_OVERSHOOT_SPIN, IDC_EXT_OVERSHOOT, 10000, false},
    {DESIGNATOR, IDC_DSG_ARROW_LENGTH_SPIN, IDC_DSG_ARROW_LENGTH, 30000, false},
    {DESIGNATOR, IDC_DSG_CIRCLE_RADIUS_SPIN, IDC_DSG_CIRCLE_RADIUS, 30000, false},
    {DESIGNATOR, IDC_DSG_ARROW_ANGLE_SPIN, IDC_DSG_ARROW_ANGLE, 90, true},
    {DESIGNATOR, IDC_DSG_FLAG_SPIN, IDC_DSG_FLAG, 30000, false},
};

// Tooltips by control.
struct Tip {
    int panel;  // -1: the top row
    int id;
    int text;
};
// A field and the spin beside it are separate windows, so both need an entry to show the same
// text.
const Tip kTips[] = {
    {-1, IDC_COT_KIND, 33000},
    {-1, IDC_COT_SCALE, 33010},
    {-1, IDC_COT_SHOW_PREVIEW, 33020},
    {-1, IDC_COT_SHOW_FRAMES, 33030},
    {TEXT, IDC_TXT_HEIGHT, 33040},
    {TEXT, IDC_TXT_COLOUR, 33050},
    {TEXT, IDC_TXT_SLANT, 33060},
    {TEXT, IDC_TXT_MORE, 33070},
    {TEXT, IDC_TXT_BOLD, 33080},
    {TEXT, IDC_TXT_ITALIC, 33090},
    {TEXT, IDC_TXT_UNDERLINE, 33100},
    {TEXT, IDC_TXT_TRANSPARENT, 33110},
    {TEXT, IDC_COT_TEXT, 33120},
    {TEXT, IDC_TXT_ALIGN_LEFT, 33130},
    {TEXT, IDC_TXT_ALIGN_CENTRE, 33140},
    {TEXT, IDC_TXT_ALIGN_RIGHT, 33150},
    {TEXT, IDC_TXT_HORIZONTAL, 33160},
    {TEXT, IDC_TXT_VERTICAL, 33170},
    {TEXT, IDC_TXT_ALONG, 33180},
    {TEXT, IDC_TXT_ABOVE, 33190},
    {TEXT, IDC_TXT_ON, 33200},
    {TEXT, IDC_TXT_BELOW, 33210},
    {TEXT, IDC_TXT_POS_LEFT, 33220},
    {TEXT, IDC_TXT_POS_MIDDLE, 33230},
    {TEXT, IDC_TXT_POS_RIGHT, 33240},
    {TEXT, IDC_TXT_UNIT, 33250},
    {TEXT, IDC_TXT_UNIT_2, 33260},
    {TEXT, IDC_TXT_DECIMALS, 33270},
    {TEXT, IDC_TXT_ROUND_NO_POINT, 33280},
    {TEXT, IDC_TXT_ROUND_POINT, 33290},
    {TEXT, IDC_TXT_ROUND_DECIMALS, 33300},
    {TEXT, IDC_TXT_TOL_KIND, 33310},
    {TEXT, IDC_TXT_TOL_UPPER, 33320},
    {TEXT, IDC_TXT_TOL_HEIGHT, 33330},
    {TEXT, IDC_TXT_TOL_LOWER, 33340},
    {TEXT, IDC_TXT_TOL_TOP, 33350},
    {TEXT, IDC_TXT_TOL_MIDDLE, 33360},
    {TEXT, IDC_TXT_TOL_BOTTOM, 33370},
    {LINE, IDC_LIN_TYPE, 33380},
    {LINE, IDC_LIN_WIDTH, 33390},
    {LINE, IDC_LIN_COLOUR, 33400},
    {LINE, IDC_LIN_LEFT_END, 33410},
    {LINE, IDC_LIN_RIGHT_END, 33420},
    {LINE, IDC_LIN_MORE, 33070},
    {LINE, IDC_LIN_ARROW_LENGTH, 33430},
    {LINE, IDC_LIN_ARROW_LENGTH_SPIN, 33430},
    {LINE, IDC_LIN_CIRCLE_RADIUS, 33440},
    {LINE, IDC_LIN_CIRCLE_RADIUS_SPIN, 33440},
    {LINE, IDC_LIN_OVERSHOOT, 33450},
    {LINE, IDC_LIN_OVERSHOOT_SPIN, 33450},
    {LINE, IDC_LIN_ARROW_ANGLE, 33460},
    {LINE, IDC_LIN_ARROW_ANGLE_SPIN, 33460},
    {LINE, IDC_LIN_FLAG, 33470},
    {LINE, IDC_LIN_FLAG_SPIN, 33470},
    {EXTLINE, IDC_EXT_TYPE, 33380},
    {EXTLINE, IDC_EXT_WIDTH, 33390},
    {EXTLINE, IDC_EXT_COLOUR, 33400},
    {EXTLINE, IDC_EXT_LENGTH, 33480},
    {EXTLINE, IDC_EXT_FIXED, 33490},
    {EXTLINE, IDC_EXT_DISTANCE, 33500},
    {EXTLINE, IDC_EXT_MORE, 33070},
    {EXTLINE, IDC_EXT_LEFT, 33510},
    {EXTLINE, IDC_EXT_RIGHT, 33520},
    {EXTLINE, IDC_EXT_OVERSHOOT, 33530},
    {EXTLINE, IDC_EXT_OVERSHOOT_SPIN, 33530},
    {FILL, IDC_FIL_BACKGROUND, 33540},
    {FILL, IDC_FIL_BY_COLOUR, 33550},
    {FILL, IDC_FIL_BY_BRUSH, 33560},
    {FILL, IDC_FIL_COLOUR, 33400},
    {FILL, IDC_FIL_TRANSPARENT, 33110},
    {FILL, IDC_FIL_BRUSH, 33570},
    {FILL, IDC_FIL_CONTOUR, 33580},
    {FILL, IDC_FIL_CONTOUR_TYPE, 33380},
    {FILL, IDC_FIL_CONTOUR_COLOUR, 33400},
    {FILL, IDC_FIL_CONTOUR_WIDTH, 33390},
    {FILL, IDC_FIL_FORCED_CONTOUR, 33590},
    {FILL, IDC_FIL_PATTERN, 33600},
    {FILL, IDC_FIL_PATTERN_LIST, 33610},
    {FILL, IDC_FIL_PATTERN_COLOUR, 33400},
    {FILL, IDC_FIL_PATTERN_WIDTH, 33390},
    {FILL, IDC_FIL_ANGLE_CLICKS, 33620},
    {FILL, IDC_FIL_PATTERN_ANGLE, 33060},
    {FILL, IDC_FIL_PATTERN_SCALE, 33630},
    {FILL, IDC_FIL_PATTERN_ORIGIN, 33640},
    {HATCH, IDC_HAT_TYPE, 33380},
    {HATCH, IDC_HAT_WIDTH, 33390},
    {HATCH, IDC_HAT_COLOUR, 33400},
    {HATCH, IDC_HAT_ORIGIN, 33650},
    {HATCH, IDC_HAT_ANGLE_CLICKS, 33620},
    {HATCH, IDC_HAT_ANGLE, 33060},
    {DESIGNATOR, IDC_DSG_TYPE, 33380},
    {DESIGNATOR, IDC_DSG_WIDTH, 33390},
    {DESIGNATOR, IDC_DSG_COLOUR, 33400},
    {DESIGNATOR, IDC_DSG_END, 33660},
    {DESIGNATOR, IDC_DSG_POLYLINE, 33670},
    {DESIGNATOR, IDC_DSG_SPLINE, 33680},
    {DESIGNATOR, IDC_DSG_HOOK, 33690},
    {DESIGNATOR, IDC_DSG_MORE, 33070},
    {DESIGNATOR, IDC_DSG_ARROW_LENGTH, 33430},
    {DESIGNATOR, IDC_DSG_ARROW_LENGTH_SPIN, 33430},
    {DESIGNATOR, IDC_DSG_CIRCLE_RADIUS, 33440},
    {DESIGNATOR, IDC_DSG_CIRCLE_RADIUS_SPIN, 33440},
    {DESIGNATOR, IDC_DSG_ARROW_ANGLE, 33460},
    {DESIGNATOR, IDC_DSG_ARROW_ANGLE_SPIN, 33460},
    {DESIGNATOR, IDC_DSG_FLAG, 33470},
    {DESIGNATOR, IDC_DSG_FLAG_SPIN, 33470},
};

const int kFontSizes[] = {5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
const char* const kUnits[12] = {"mm", "cm", "dm", "m", "dam", "hm", "km", "Pouces", "Pieds", "Deg", "Rad", "Gra"};
// Indexed by kind, so the order is that of the kinds and not of the string numbers: 25680 stands
// between 25640 and 25650.
const int kKindStrings[COTATION_NB_KIND] = {25590, 25600, 25610, 25620, 25630, 25640, 25680, 25650, 25660, 25670};

// A negative number falls back to colour 0 and larger ones wrap into 0 to 255, so 300 gives 44.
COLORREF PaletteColour(int index) { return PALETTEINDEX(static_cast<WORD>(index < 0 ? 0 : index & 0xFF)); }

void SelectPaletteInto(HDC dc)
{
    // A PALETTEINDEX colour refers to the palette selected in the device context, so this must run
    // before such colours are drawn. Without hPalette the context is left as it is.
    if (hPalette) {
        SelectPalette(dc, hPalette, FALSE);
        RealizePalette(dc);
    }
}

// ---- drawing of the owner-drawn controls -----------------------------------------------------

void DrawPicture(const DRAWITEMSTRUCT* di, const Picture& p)
{
    HDC dc = di->hDC;
    RECT r = di->rcItem;
    const int state = GetState(GetParent(di->hwndItem), p.id);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    if (state == THIRD) {
        // Neither on nor off: a flat face with a light hatch.
        HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, GetSysColor(COLOR_3DSHADOW));
        // In transparent mode the gaps between the hatch lines keep the button face painted just
        // above.
        int mode = SetBkMode(dc, TRANSPARENT);
        FillRect(dc, &r, hatch);
        SetBkMode(dc, mode);
        DeleteObject(hatch);
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
    } else {
        // A button looks pressed both while it is on and while the mouse holds it down.
        DrawEdge(dc, &r, state == CHECKED || (di->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    }
    // The picture moves one pixel right and down when on. In a button 24 wide starting at 0, the
    // 16-pixel icon stands at x = 4, or at 5 when checked.
    const int shift = state == CHECKED ? 1 : 0;
    const int x = (r.left + r.right - 16) / 2 + shift, y = (r.top + r.bottom - 16) / 2 + shift;
    // LoadIcon returns a shared icon, so it must not be destroyed here.
    HICON icon = LoadIcon(Module(), MAKEINTRESOURCE(p.icon));
    if (icon)
        DrawIcon(dc, x, y, icon);
    if (di->itemState & ODS_DISABLED) {
        const COLORREF face = GetSysColor(COLOR_3DFACE);
        // Greys the picture by painting every other pixel in the face colour. The start shifts by
        // one on odd rows, which gives a chequered veil; the two pixels of the edge are spared.
        for (int j = r.top + 2; j < r.bottom - 2; j++)
            for (int i = r.left + 2 + (j & 1); i < r.right - 2; i += 2)
                SetPixelV(dc, i, j, face);
    }
    if (di->itemState & ODS_FOCUS) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
}

void Bevel(HDC dc, RECT r, COLORREF topLeft, COLORREF bottomRight)
{
    HPEN a = CreatePen(PS_SOLID, 1, topLeft), b = CreatePen(PS_SOLID, 1, bottomRight);
    HGDIOBJ old = SelectObject(dc, a);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    // LineTo leaves out its end point, so each stroke stops before its corner and the next one
    // draws it.
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, b);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    // The old pen goes back first, because a pen still selected in a device context cannot be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(a);
    DeleteObject(b);
}

void DrawSwatch(const DRAWITEMSTRUCT* di, const Swatch& s)
{
    HDC dc = di->hDC;
    RECT r = di->rcItem;
    const int value = GetSwatch(GetParent(di->hwndItem), s.id);
    SelectPaletteInto(dc);
    if (s.brush) {
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        InflateRect(&r, -1, -1);
        // An undefined brush stays null and is shown as white; the null also keeps the stock brush
        // out of the delete below.
        HBRUSH brush = value >= 0 ? Brush_MakePatternBrush(value) : nullptr;
        FillRect(dc, &r, brush ? brush : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (brush)
            DeleteObject(brush);
    } else {
        // Two nested bevels of one pixel each give the sunken-looking border, and the colour fills
        // what remains inside.
        Bevel(dc, r, RGB(255, 255, 255), RGB(0, 0, 0));
        InflateRect(&r, -1, -1);
        Bevel(dc, r, RGB(192, 192, 192), RGB(128, 128, 128));
        InflateRect(&r, -1, -1);
        // An undefined colour shows the mark of a missing colour.
        HBRUSH brush = value >= 0     ? CreateSolidBrush(PaletteColour(value))
                       : hbmpNoColour ? CreatePatternBrush(hbmpNoColour)
                                      : CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
        // The gaps of a hatched brush are painted in the background colour, so white is set for
        // the "no colour" mark and the former colour put back.
        COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
        FillRect(dc, &r, brush);
        SetBkColor(dc, oldBk);
        DeleteObject(brush);
    }
    if (di->itemState & ODS_FOCUS) {
        RECT f = di->rcItem;
        InflateRect(&f, -2, -2);
        DrawFocusRect(dc, &f);
    }
}

void DrawListItem(const DRAWITEMSTRUCT* di, const List& l)
{
    // An owner-drawn combo box without a current row asks for row -1, and there is nothing to draw
    // for it.
    if (di->itemID == static_cast<UINT>(-1))
        return;
    HDC dc = di->hDC;
    RECT r = di->rcItem;
    const bool selected = di->itemState & ODS_SELECTED;
    FillRect(dc, &r, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int item = static_cast<int>(di->itemID);
    const COLORREF ink = selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
    const int middle = (r.top + r.bottom) / 2;
    if (l.kind == LINE_TYPES || l.kind == LINE_TYPES_NONE_FIRST) {
        const int solid = l.kind == LINE_TYPES_NONE_FIRST ? 1 : 0;
        if (item < solid)
            return;
        HPEN pen = CreatePen(PS_SOLID, 1, ink);
        HGDIOBJ old = SelectObject(dc, pen);
        // Row to style: with a leading "no line" row, row 1 is the plain line and row 2 is style
        // 0; without it, row 0 is the plain line and row 1 is style 0. The plain line thus gives
        // -1 and takes the branch below, as does a style that no longer exists.
        const int style = item - solid - 1;
        if (style >= 0 && style < iNbLineStyle && pLineStyle) {
            Vector_DrawStyledLine(dc, float(r.left + 2), float(middle), float(r.right - 2), float(middle),
                                  &pLineStyle[style], Cotation_CalculViewScaleRatio(0), 0, nullptr, 0, 0.0f, 0.0f);
        } else {
            MoveToEx(dc, r.left + 2, middle, nullptr);
            LineTo(dc, r.right - 2, middle);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
        return;
    }
    if (item <= 0)
        return;
    // An end mark at the real size, as the left or right end of a level line.
    const bool left = l.kind == END_LEFT || item == 13;
    const int mid = (r.left + r.right) / 2;
    // Marks 1 to 3 are set 5 pixels beyond the line's end and marks 4 to 6 the same distance back
    // along the line; the rest stay at the end itself.
    int x = mid;
    if (item >= 1 && item <= 3)
        x += left ? -5 : 5;
    else if (item >= 4 && item <= 6)
        x += left ? 5 : -5;
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ old = SelectObject(dc, pen);
    // The list decides on which side of the middle the line runs, whereas the angle of the mark
    // follows `left`, which row 13 sets in both lists.
    MoveToEx(dc, l.kind == END_LEFT ? mid : r.left + 2, middle, nullptr);
    LineTo(dc, l.kind == END_LEFT ? r.right - 2 : mid, middle);
    SelectObject(dc, old);
    DeleteObject(pen);
    // The view scale would change the size of the mark, so it is set to "actual" for this one
    // drawing and restored right after.
    const float keep = flCotationViewScale;
    flCotationViewScale = FLT_MAX;
    CotationPen mark{CDS_PEN_SIZE, selected ? 1 : 0, 1, 0.0f};
    SelectPaletteInto(dc);
    Cotation_DrawArrow(dc, x, middle, item, left ? 0.0f : 3.14159265f, &mark, 17.0f, 350.0f, 170.0f,
                       item == 13 ? 250.0f : 420.0f, COTDRAW_PREVIEW);
    flCotationViewScale = keep;
}

// ---- layout ----------------------------------------------------------------------------------

int DialogUnitsY(HWND dlg, int units)
{
    // Dialog units depend on the dialog's font; MapDialogRect converts them, and as top is 0 the
    // bottom is the height in pixels.
    RECT r{0, 0, 0, units};
    MapDialogRect(dlg, &r);
    return r.bottom;
}

int PanelHeight(int panel, int kind)
{
    HWND p = hPanels[panel];
    const int full = iFullHeight[panel];
    switch (panel) {
    case TEXT: {
        // Fills and texts have no use for the tolerance controls, which lie below the first 103
        // dialog units, so even the unfolded panel is cut there. Folding works the same way: the
        // window is made shorter and the controls below its edge go out of sight.
        const bool noTolerance = kind == COTATION_FILL || kind == COTATION_TEXT;
        if (!bExtended[TEXT])
            return DialogUnitsY(p, 73);
        return noTolerance ? DialogUnitsY(p, 103) : full;
    }
    case LINE:
    case EXTLINE:
    case DESIGNATOR: return bExtended[panel] ? full : DialogUnitsY(p, 16);
    default: return full;
    }
}

bool PanelShown(int panel, int kind)
{
    // A negative kind, meaning none chosen, shows all the style panels but not the preview, which
    // needs one kind to draw. A hatch, having no text, leaves just its own panel and the preview.
    switch (panel) {
    case TEXT: return kind != COTATION_HATCH;
    case LINE:
    case EXTLINE: return kind < 0 || kind <= COTATION_REF_VERTICAL || kind == COTATION_ANGLE;
    case FILL: return kind < 0 || kind == COTATION_FILL;
    case HATCH: return kind < 0 || kind == COTATION_HATCH;
    case DESIGNATOR: return kind < 0 || kind == COTATION_FILL || kind == COTATION_TEXT;
    case PREVIEW: return bPreviewShown && kind >= 0;
    default: return false;
    }
}

// ---- tooltips ------------------------------------------------------------------------------

LRESULT CALLBACK Cotation_TooltipHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The controls do not report to the tooltip window themselves, so this message hook passes on
    // the mouse messages meant for the palette or its children. The tooltip needs moves and clicks
    // to know when to appear and hide.
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && msg && hTooltip && hMain && XControl_IsTooltipOn()) {
        switch (msg->message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            if (msg->hwnd == hMain || IsChild(hMain, msg->hwnd)) {
                SendMessage(hTooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
                return 0;
            }
            break;
        default: break;
        }
    }
    return CallNextHookEx(hHook, code, wParam, lParam);
}

void SetFontTooltip(const char* face)
{
    // Before the text panel or the tooltip window exists there is nothing to attach the text to,
    // so the call does nothing.
    HWND list = hPanels[TEXT] ? GetDlgItem(hPanels[TEXT], IDC_TXT_FACE) : nullptr;
    if (!list || !hTooltip)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "%s : %s", LS(kStringFontName), face ? face : "");
    Cotation_AddTooltip(list, text);
}

// ---- the scale ---------------------------------------------------------------------------

void ScaleChanged()
{
    Cotation_Main_SetViewScaleComboBoxText();
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

// The scale as the combo shows it.
void ScaleText(char* text, size_t size)
{
    // The second test is written as a negation so that a NaN also ends up as "actual".
    if (flCotationViewScale == FLT_MAX || !(flCotationViewScale > 0.0f)) {
        std::snprintf(text, size, "%s", LS(kStringActual));
        return;
    }
    const float s = RoundFraction(flCotationViewScale);
    // The digits after the point follow iPrecision, held to 0 to 16. With 0 digits, a scale of
    // 0.02 gives 1:50, a scale of 2 gives 2, and exactly 1 gives 1:1.
    const int p = std::clamp(iPrecision, 0, 16);
    // The inverse in single precision, as the scale is kept: 1/0.02 shows 50.
    if (s > 1.0f)
        std::snprintf(text, size, "%.*f", p, double(s));
    else
        std::snprintf(text, size, "1:%.*f", p, double(1.0f / s));
}

void ScaleListDropped(HWND combo)
{
    // While closed the combo holds a single row with the current scale; the full list is built
    // when it drops down.
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    char text[96];
    for (int d : iCotationScaleTable) {
        std::snprintf(text, sizeof text, "1:%i", d);
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    // Must come straight after the table, as row 15, because ScaleSelected recognises "actual" by
    // that number.
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LS(kStringActual)));
    if (flCotationViewScale == FLT_MAX) {
        SendMessage(combo, CB_SETCURSEL, 15, 0);
        return;
    }
    ScaleText(text, sizeof text);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // The scale in force is added as row 16 even if the table already has it, so that the dropped
    // list has a row to mark.
    SendMessage(combo, CB_SETCURSEL, 16, 0);
}

void ScaleSelected(HWND combo)
{
    const int i = static_cast<int>(SendMessage(combo, CB_GETCURSEL, 0, 0));
    if (i == 15)
        flCotationViewScale = FLT_MAX;
    else if (i >= 0 && i < 15)
        flCotationViewScale = 1.0f / float(iCotationScaleTable[i]);
    else
        return;
    ScaleChanged();
}

LRESULT CALLBACK Cotation_ScaleEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Enter and Escape act on WM_KEYDOWN. Their WM_CHAR and WM_KEYUP are swallowed, because a
    // single-line edit field beeps at such characters.
    const bool enterOrEscape = wParam == VK_RETURN || wParam == VK_ESCAPE;
    if ((msg == WM_CHAR || msg == WM_KEYUP) && enterOrEscape)
        return 0;
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
        char text[128] = "";
        GetWindowText(hwnd, text, sizeof text);
        // The field accepts what Imperial_Evaluate understands, variables included, and not just
        // plain figures.
        float v = 0.0f;
        // A scale is a positive number; anything else keeps the scale.
        if (Imperial_Evaluate(text, &pVar, &iNbVar, &v, iWorldUnitCode, 1) && v > 0.0f && std::isfinite(v)) {
            flCotationViewScale = v;
            ScaleChanged();
        } else {
            ErrorBeep(1, __FILE__, __LINE__);
        }
        return 0;
    }
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        // Drops what was typed and shows the scale in force again.
        Cotation_Main_SetViewScaleComboBoxText();
        return 0;
    }
    return CallWindowProc(pfnScaleEditProc, hwnd, msg, wParam, lParam);
}

// ---- the panels' behaviour -----------------------------------------------------------------

void ClickPicture(HWND dlg, int panel, int id)
{
    const Picture* p = FindPicture(panel, id);
    if (!p)
        return;
    // Clicking the button that is already on leaves it on, so a group cannot be emptied by the
    // user.
    if (p->kind == ONE_OF) {
        if (const Group* g = FindGroup(panel, id))
            for (int other : g->ids)
                if (other)
                    SetState(dlg, other, other == id ? CHECKED : UNCHECKED);
        return;
    }
    const int state = GetState(dlg, id);
    // An undefined state becomes checked at the first click and then alternates with unchecked;
    // clicks do not lead back to undefined.
    SetState(dlg, id, state == THIRD ? CHECKED : state == CHECKED ? UNCHECKED : CHECKED);
}

// The same rules as ClickPicture for buttons that have no picture, where the group is looked up
// first because there is no kind to read.
void ClickLabelled(HWND dlg, int panel, int id)
{
    if (const Group* g = FindGroup(panel, id)) {
        for (int other : g->ids)
            if (other)
                SetState(dlg, other, other == id ? CHECKED : UNCHECKED);
        return;
    }
    const int state = GetState(dlg, id);
    SetState(dlg, id, state == THIRD ? CHECKED : state == CHECKED ? UNCHECKED : CHECKED);
}

// "Angle": the slant of the vector between the two newest picked points.
void AngleFromClicks(int field)
{
    const ClickPoint& newest = pickHistory[0];
    const ClickPoint& before = pickHistory[1];
    // Screen y grows downwards, so both are negated to measure the angle with y up, and 57.29578
    // turns radians into degrees: a second point 10 right and 10 up on the screen gives 45.
    const float angle = Math_Angle2D(before.sx, -before.sy, newest.sx, -newest.sy) * 57.29578f;
    CDS cds;
    std::memset(&cds, 0, sizeof cds);
    // The whole style is read, one field changed and all of it written back, so the other fields
    // return as they were, undefined ones included.
    Cotation_DialogToCDS(&cds);
    if (field == IDC_FIL_PATTERN_ANGLE)
        cds.fill.flPatternAngle = angle;
    else
        cds.hatch.flAngle = angle;
    Cotation_CDSToDialog(&cds);
    Cotation_CDSFree(&cds);
}

// "Standard" of the line and designator panels: the end marks' sizes.
void StandardEnds(bool designator)
{
    CDS cds;
    std::memset(&cds, 0, sizeof cds);
    Cotation_DialogToCDS(&cds);
    // Both panels get the same sizes; the overshoot is a field of the line alone.
    if (designator) {
        cds.designator.flArrowAngle = 17.0f;
        cds.designator.flArrowLength = 350.0f;
        cds.designator.flFlagSize = 350.0f;
        cds.designator.flCircleRadius = 100.0f;
    } else {
        cds.line.flArrowAngle = 17.0f;
        cds.line.flArrowLength = 350.0f;
        cds.line.flFlagSize = 350.0f;
        cds.line.flCircleRadius = 100.0f;
        cds.line.flOvershoot = 0.0f;
    }
    Cotation_CDSToDialog(&cds);
    Cotation_CDSFree(&cds);
}

void InitPanel(HWND dlg, int panel)
{
    EnumChildWindows(dlg, CommonDialog_SubClassControl, 0xFFFF);
    for (const List& l : kLists) {
        if (l.panel != panel)
            continue;
        HWND list = GetDlgItem(dlg, l.id);
        if (l.kind == END_LEFT || l.kind == END_RIGHT) {
            // Row 0 is drawn empty and means no mark; rows 1 to 13 are the marks, and the row
            // number is what Cotation_DrawArrow receives.
            for (int k = 0; k < 14; k++)
                SendMessage(list, CB_ADDSTRING, 0, static_cast<LPARAM>(k));
        } else {
            FillLineTypes(list, l.kind);
        }
    }
    // The range starts at 1, so a spin cannot bring its field down to 0; the smallest length it
    // writes is 50.
    for (const Spin& s : kSpins)
        if (s.panel == panel)
            SendDlgItemMessage(dlg, s.spin, UDM_SETRANGE32, 1, s.max);
    for (const Swatch& s : kSwatches)
        if (s.panel == panel)
            SetSwatch(dlg, s.id, s.brush ? 74 : 0);
    char text[32];
    switch (panel) {
    case TEXT: {
        SetWindowLongPtr(GetDlgItem(dlg, IDC_COT_TEXT), GWLP_USERDATA, DIMENSION_TEXT_TAG);
        SendDlgItemMessage(dlg, IDC_COT_TEXT, EM_LIMITTEXT, CDS_TEXT_MAX, 0);
        // The limit counts characters without the closing zero, hence one less than the size of
        // the buffer.
        SendDlgItemMessage(dlg, IDC_TXT_TOL_UPPER, EM_LIMITTEXT, CDS_TOLERANCE_SIZE - 1, 0);
        SendDlgItemMessage(dlg, IDC_TXT_TOL_LOWER, EM_LIMITTEXT, CDS_TOLERANCE_SIZE - 1, 0);
        SendDlgItemMessage(dlg, IDC_COT_INDEX, EM_LIMITTEXT, 4, 0);
        SendDlgItemMessage(dlg, IDC_TXT_DECIMALS, EM_LIMITTEXT, 2, 0);
        for (int size : kFontSizes) {
            std::snprintf(text, sizeof text, "%i", size);
            SendDlgItemMessage(dlg, IDC_TXT_HEIGHT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            SendDlgItemMessage(dlg, IDC_TXT_TOL_HEIGHT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        for (const char* unit : kUnits) {
            SendDlgItemMessage(dlg, IDC_TXT_UNIT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
            SendDlgItemMessage(dlg, IDC_TXT_UNIT_2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(unit));
        }
        for (int s : {33720, 33730, 33740})
            SendDlgItemMessage(dlg, IDC_TXT_TOL_KIND, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LS(s)));
        // TrueType faces of every character set of the drawing window's device.
        HDC dc = GetDC(hwndDraw);
        // The font walk can report a face several times in a row, once per character set; `last`
        // lets it into the list once. Only neighbours are compared.
        struct Faces {
            HWND list;
            std::string last;
        } faces{GetDlgItem(dlg, IDC_TXT_FACE), ""};
        EnumFontFamilies(
            dc, nullptr,
            [](const LOGFONT* lf, const TEXTMETRIC*, DWORD type, LPARAM param) -> int {
                auto* f = reinterpret_cast<Faces*>(param);
                if ((type & TRUETYPE_FONTTYPE) && f->last != lf->lfFaceName) {
                    SendMessage(f->list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lf->lfFaceName));
                    f->last = lf->lfFaceName;
                }
                // A non-zero answer keeps the enumeration going.
                return 1;
            },
            reinterpret_cast<LPARAM>(&faces));
        ReleaseDC(hwndDraw, dc);
        break;
    }
    case FILL:
        // The patterns must be loaded first, since FillPatternList copies their names from pMotif.
        Motif_LoadProgramPatterns();
        FillPatternList();
        break;
    default: break;
    }
}

INT_PTR CALLBACK PanelProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    int panel = PanelIndex(dlg);
    switch (msg) {
    case WM_INITDIALOG:
        // The window is not in hPanels yet, so PanelIndex could not name it; the number comes from
        // the creation parameter. It is recorded before InitPanel, because FillPatternList finds
        // its panel through hPanels.
        panel = static_cast<int>(lParam);
        hPanels[panel] = dlg;
        InitPanel(dlg, panel);
        return FALSE;
    // Windows can send this before WM_INITDIALOG, when the panel is still unknown, so the answer
    // is the same for all lists.
    case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        mi->itemHeight = kItemHeight;
        mi->itemWidth = 20;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        const int id = static_cast<int>(di->CtlID);
        if (panel == PREVIEW && id == IDC_COT_PREVIEW) {
            Cotation_DrawPreview(di);
        } else if (const Picture* p = FindPicture(panel, id)) {
            DrawPicture(di, *p);
        } else if (const Swatch* s = FindSwatch(panel, id)) {
            DrawSwatch(di, *s);
        } else if (const List* l = FindList(panel, id)) {
            DrawListItem(di, *l);
        } else if (panel >= 0) {
            // An owner-drawn control missing from the tables ends here, so a new one must be
            // entered in kPictures, kSwatches or kLists.
            InvariantBox(kSourceFile, kUnknownItemCaption[panel]);
        }
        return TRUE;
    }
    case WM_VSCROLL: {
        HWND spin = reinterpret_cast<HWND>(lParam);
        for (const Spin& s : kSpins)
            if (s.panel == panel && GetDlgItem(dlg, s.spin) == spin) {
                // The high word is the spin's position. Position 7 writes 7 into an angle field
                // and 350 into a length field.
                const int p = static_cast<short>(HIWORD(wParam));
                SetDlgItemInt(dlg, s.field, s.angle ? p : p * 50, TRUE);
                Cotation_RedrawPreview();
            }
        return TRUE;
    }
    case WM_HELP:
        if (hwndMain)
            PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        HWND control = reinterpret_cast<HWND>(lParam);
        if (panel < 0 || bFilling)
            return FALSE;
        if (code == BN_CLICKED) {
            if (const Swatch* s = FindSwatch(panel, id)) {
                const int current = GetSwatch(dlg, id);
                // An undefined swatch opens the chooser at 0. A negative answer means that nothing
                // was chosen, and the swatch keeps its value, undefined or not.
                const int chosen = s->brush ? Brush_ChoosePattern(dlg, current < 0 ? 0 : current)
                                            : Palette(dlg, 1, hPalette, current < 0 ? 0 : current);
                if (chosen >= 0)
                    SetSwatch(dlg, id, chosen);
            } else if (FindPicture(panel, id)) {
                ClickPicture(dlg, panel, id);
                // The position buttons depend on the text's orientation. The test treats the three
                // orientation buttons as one run, so their ids must stay consecutive with
                // "horizontal" first and "along" last.
                if (panel == TEXT && id >= IDC_TXT_HORIZONTAL && id <= IDC_TXT_ALONG)
                    EnablePositions(Cotation_GetPaletteKind());
            } else if (id == IDC_TXT_MORE || id == IDC_LIN_MORE || id == IDC_EXT_MORE || id == IDC_DSG_MORE) {
                // These buttons switch their own check mark, so the new state is read from the
                // button and the palette is stacked again at the new heights.
                bExtended[panel] = IsDlgButtonChecked(dlg, id) == BST_CHECKED;
                Cotation_LayoutPalette(0);
            } else if (id == IDC_FIL_ANGLE_CLICKS || id == IDC_HAT_ANGLE_CLICKS) {
                AngleFromClicks(id == IDC_FIL_ANGLE_CLICKS ? int(IDC_FIL_PATTERN_ANGLE) : int(IDC_HAT_ANGLE));
            } else if (id == IDC_LIN_STANDARD || id == IDC_DSG_STANDARD) {
                StandardEnds(id == IDC_DSG_STANDARD);
            } else if (control && (GetWindowLong(control, GWL_STYLE) & BS_TYPEMASK) != BS_PUSHBUTTON) {
                // Plain push buttons have no state to change; what arrives here is a check box or
                // a radio button.
                ClickLabelled(dlg, panel, id);
            }
        } else if (code == CBN_SELCHANGE) {
            if (panel == TEXT && id == IDC_TXT_TOL_KIND)
                EnableTolerance(static_cast<int>(SendMessage(control, CB_GETCURSEL, 0, 0)));
            if (panel == TEXT && id == IDC_TXT_FACE) {
                // The face stays empty when no row is chosen, and the tooltip then shows just its
                // caption.
                char face[LF_FACESIZE] = "";
                const int sel = static_cast<int>(SendMessage(control, CB_GETCURSEL, 0, 0));
                if (sel >= 0)
                    SendMessage(control, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(face));
                SetFontTooltip(face);
            }
        } else if (code == CBN_DROPDOWN) {
            if (const List* l = FindList(panel, id)) {
                // Line styles may have been added or removed since the list was filled, which
                // shows in the row count. Refilling loses the choice, so the row is kept and set
                // again.
                if ((l->kind == LINE_TYPES || l->kind == LINE_TYPES_NONE_FIRST) &&
                    SendMessage(control, CB_GETCOUNT, 0, 0) != LineTypeCount(l->kind)) {
                    const int sel = static_cast<int>(SendMessage(control, CB_GETCURSEL, 0, 0));
                    FillLineTypes(control, l->kind);
                    SendMessage(control, CB_SETCURSEL, sel, 0);
                }
            }
        } else if (code == EN_CHANGE && panel == TEXT && id == IDC_COT_TEXT) {
            bTextUndefined = false;
        }
        // Reached by each command that was not turned away above, whether or not it changed the
        // style.
        Cotation_RedrawPreview();
        return TRUE;
    }
    case WM_DESTROY:
        if (panel >= 0)
            hPanels[panel] = nullptr;
        return FALSE;
    default: return FALSE;
    }
}

// ---- the top row ------------------------------------------------------------------------------

void Cotation_InitPalette(HWND dlg)
{
    // Must come first: Cotation_LayoutPalette and Cotation_CreateTooltips return at once while
    // hMain is null.
    hMain = dlg;
    EnumChildWindows(dlg, CommonDialog_SubClassControl, 0xFFFF);
    for (int k = 0; k < COTATION_NB_KIND; k++)
        SendDlgItemMessage(dlg, IDC_COT_KIND, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LS(kKindStrings[k])));
    HWND combo = GetDlgItem(dlg, IDC_COT_SCALE);
    ScaleListDropped(combo);
    Cotation_Main_SetViewScaleComboBoxText();
    // The first child of a combo box that can be typed in is its edit field. It is subclassed so
    // that Enter applies the scale and Escape restores it; the old procedure is saved before it is
    // replaced.
    hScaleEdit = GetWindow(combo, GW_CHILD);
    if (hScaleEdit) {
        pfnScaleEditProc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hScaleEdit, GWLP_WNDPROC));
        SetWindowLongPtr(hScaleEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Cotation_ScaleEditProc));
    }
    SetState(dlg, IDC_COT_SHOW_PREVIEW, bPreviewShown ? CHECKED : UNCHECKED);
    SetState(dlg, IDC_COT_SHOW_FRAMES, bCotationShowFrames ? CHECKED : UNCHECKED);
    // Creates the panels. It has to precede the tooltips, which are attached to controls inside
    // them.
    Cotation_LayoutPalette(1);
    Cotation_CreateTooltips();
}

BOOL Cotation_OnPaletteCommand(HWND dlg, int id, int code, HWND control)
{
    if (bFilling)
        return FALSE;
    if (id == IDC_COT_SHOW_PREVIEW && code == BN_CLICKED) {
        bPreviewShown = !bPreviewShown;
        SetState(dlg, id, bPreviewShown ? CHECKED : UNCHECKED);
        Cotation_LayoutPalette(0);
    } else if (id == IDC_COT_SHOW_FRAMES && code == BN_CLICKED) {
        bCotationShowFrames = !bCotationShowFrames;
        SetState(dlg, id, bCotationShowFrames ? CHECKED : UNCHECKED);
        if (hwndDraw)
            RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
    } else if (id == IDC_COT_STANDARD && code == BN_CLICKED) {
        CDS cds;
        // A fresh default style replaces what the panels show; selected dimensions are not touched
        // by this.
        Cotation_CDSInit(&cds);
        Cotation_CDSToDialog(&cds);
        Cotation_CDSFree(&cds);
    } else if (id == IDC_COT_KIND && code == CBN_SELCHANGE) {
        // The kind decides which position and orientation buttons apply as well as which panels
        // show, so both are brought up to date.
        EnablePositions(Cotation_GetPaletteKind());
        Cotation_LayoutPalette(0);
        XToolBar_AllRedraw();
    } else if (id == IDC_COT_SCALE && code == CBN_SELCHANGE) {
        ScaleSelected(control);
    } else if (id == IDC_COT_SCALE && code == CBN_KILLFOCUS) {
        // Leaving the field without Enter discards the typed text, and a list that was dropped
        // shrinks back to one row.
        Cotation_Main_SetViewScaleComboBoxText();
    } else if (id == IDC_COT_SCALE && code == CBN_DROPDOWN) {
        ScaleListDropped(control);
    }
    Cotation_RedrawPreview();
    return TRUE;
}

INT_PTR CALLBACK MainProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: Cotation_InitPalette(dlg); return FALSE;
    case WM_DRAWITEM: {
        const auto* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (const Picture* p = FindPicture(-1, static_cast<int>(di->CtlID)))
            DrawPicture(di, *p);
        else
            InvariantBox(kSourceFile, 8904);
        return TRUE;
    }
    case WM_HELP:
        if (hwndMain)
            PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0);
        return TRUE;
    case WM_COMMAND:
        return Cotation_OnPaletteCommand(dlg, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_DESTROY:
        // The hook goes before the tooltip window, to which it sends messages. The panels clear
        // their own entries in hPanels when they are destroyed in turn.
        Cotation_UnhookTooltips();
        if (hTooltip) {
            DestroyWindow(hTooltip);
            hTooltip = nullptr;
        }
        hMain = nullptr;
        hScaleEdit = nullptr;
        if (bInBar)
            hwndBarCotation = nullptr;
        bInBar = false;
        return FALSE;
    default: return FALSE;
    }
}

// ---- the preview --------------------------------------------------------------------------

struct SampleNode {
    float x, y;
};

// Nodes and picked points of the sample dimension of each kind, model units
// being pixels around the button's centre (y up).
struct Sample {
    // The points after these are free ones, such as those that place the dimension line or a
    // leader.
    int nodes;  // the first picked points are nodes
    int a;      // measured node count passed to the creation
    SampleNode p[6];
    int count;  // picked points
};

// Indexed by kind, so the order must follow the kinds. In the first row two nodes are measured,
// from (-90,-30) to (90,-10), and the third point (0,25) is a free one above them.
const Sample kSamples[COTATION_NB_KIND] = {
    {2, 2, {{-90, -30}, {90, -10}, {0, 25}}, 3},
    {2, 2, {{-40, -45}, {-10, 45}, {60, 0}}, 3},
    {2, 2, {{-90, -35}, {90, 15}, {-95, 0}}, 3},
    {2, 2, {{-90, -30}, {90, -10}, {10, 10}, {0, 0}, {0, 25}}, 5},
    {3, 3, {{-90, -35}, {0, -20}, {90, -5}, {0, 5}, {0, 25}}, 5},
    {3, 3, {{-60, -45}, {-40, 0}, {-20, 45}, {20, 0}, {50, 0}}, 5},
    {4, 4, {{-60, -35}, {60, -35}, {60, 35}, {-60, 35}}, 4},
    {5, 5, {{-85, -35}, {-40, -35}, {-40, 30}, {-130, 30}, {-130, -35}}, 5},
    {4, 4, {{-90, -35}, {60, -35}, {-90, -35}, {30, 40}, {0, 0}}, 5},
    {1, 1, {{-100, 0}}, 1},
};
// The second fill and text, with a leader.
const Sample kSecondFill = {4, 4, {{10, -35}, {90, -35}, {90, 25}, {10, 25}, {20, 45}, {35, 45}}, 6};
const Sample kSecondText = {1, 1, {{40, -20}, {80, 10}, {120, 10}}, 3};

void AddSample(Layer* layer, const Sample& s, int kind, const CDS* style, HDC dc, const RECT* rect)
{
    // A fill or a text gets a second sample in the same layer, so this one's nodes start after
    // those already there.
    const int base = layer->iNbNode;
    ClickPoint points[6] = {};
    for (int i = 0; i < s.count; i++) {
        points[i].x = s.p[i].x;
        points[i].y = s.p[i].y;
        // A point without a node keeps -1; the leading ones are then given the number of the node
        // just added, which is the last in the layer.
        points[i].iNode = -1;
        if (i < s.nodes) {
            Node_Add(layer, s.p[i].x, s.p[i].y, 0.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
            points[i].iNode = layer->iNbNode - 1;
        }
    }
    // The lines below are drawn from the nodes' screen positions, which have to be worked out
    // first.
    for (int i = base; i < layer->iNbNode; i++)
        Model_GetScreenCoord(&layer->pNode[i], nullptr, rect);
    // The measured geometry in a pale pen, under the dimension.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(128, 160, 160));
    HGDIOBJ old = SelectObject(dc, pen);
    const int n = layer->iNbNode - base;
    const bool closed = kind == COTATION_HATCH || kind == COTATION_FILL;
    // An open line with 4 nodes stops after the segment 2-3; a closed outline goes on to i = 3,
    // where the remainder by n brings it back to node 0.
    for (int i = 0; i + 1 < n || (closed && i < n); i++) {
        // An angle lies between the segments 0-1 and 2-3; 1-2 is no part of it and is not drawn.
        if (kind == COTATION_ANGLE && i == 1)
            continue;
        const Node& a = layer->pNode[base + i];
        const Node& b = layer->pNode[base + (i + 1) % n];
        MoveToEx(dc, Model_TruncToInt(a.sx), Model_TruncToInt(a.sy), nullptr);
        LineTo(dc, Model_TruncToInt(b.sx), Model_TruncToInt(b.sy));
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    CDS made;
    // The kind is set on a copy, as the caller uses the style again for a second sample. Passing a
    // style also keeps Cotation_Add from stepping the palette's index.
    Cotation_CDSCopy(&made, style);
    made.iKind = kind;
    Cotation_Add(layer, s.a, 0, s.count, points, &made);
    Cotation_CDSFree(&made);
}

}  // namespace

// ---- shared with the transfers --------------------------------------------------------------

namespace cotpal {

HWND PanelWindow(Panel panel) { return panel >= 0 && panel < PANEL_COUNT ? hPanels[panel] : nullptr; }

int GetState(HWND panel, int id)
{
    HWND control = GetDlgItem(panel, id);
    // A control that does not exist counts as off.
    if (!control)
        return UNCHECKED;
    if (IsOwnerDrawn(control))
        return static_cast<int>(GetWindowLongPtr(control, GWLP_USERDATA));
    const LRESULT state = SendMessage(control, BM_GETCHECK, 0, 0);
    return state == BST_CHECKED ? CHECKED : state == BST_INDETERMINATE ? THIRD : UNCHECKED;
}

void SetState(HWND panel, int id, int state)
{
    HWND control = GetDlgItem(panel, id);
    if (!control)
        return;
    if (IsOwnerDrawn(control)) {
        // Repaints only on a real change, since the control is redrawn from this value.
        if (GetWindowLongPtr(control, GWLP_USERDATA) != state) {
            SetWindowLongPtr(control, GWLP_USERDATA, state);
            InvalidateRect(control, nullptr, FALSE);
        }
        return;
    }
    SendMessage(control, BM_SETCHECK,
                state == CHECKED ? BST_CHECKED
                : state == THIRD ? BST_INDETERMINATE
                                 : BST_UNCHECKED,
                0);
}

int GetSwatch(HWND panel, int id)
{
    HWND control = GetDlgItem(panel, id);
    // A missing control and an undefined swatch both read as -1, so callers need just one test for
    // "no value".
    return control ? static_cast<int>(GetWindowLongPtr(control, GWLP_USERDATA)) : -1;
}

void SetSwatch(HWND panel, int id, int value)
{
    HWND control = GetDlgItem(panel, id);
    if (!control)
        return;
    SetWindowLongPtr(control, GWLP_USERDATA, value);
    InvalidateRect(control, nullptr, FALSE);
}

void EnableTolerance(int kind)
{
    HWND t = hPanels[TEXT];
    if (!t)
        return;
    // A limit and its text height make sense with a tolerance of some kind; the lower limit
    // applies just to a deviation. No choice, -1, disables all three.
    EnableWindow(GetDlgItem(t, IDC_TXT_TOL_UPPER), kind > 0);
    EnableWindow(GetDlgItem(t, IDC_TXT_TOL_HEIGHT), kind > 0);
    EnableWindow(GetDlgItem(t, IDC_TXT_TOL_LOWER), kind == TOLERANCE_DEVIATION);
}

void EnablePositions(int kind)
{
    HWND t = hPanels[TEXT];
    if (!t)
        return;
    const bool along = GetState(t, IDC_TXT_ALONG) == CHECKED;
    // A place above, on or below exists when the text runs along the line; fills and texts can use
    // the six buttons regardless of that.
    for (int id : {IDC_TXT_ABOVE, IDC_TXT_ON, IDC_TXT_BELOW, IDC_TXT_POS_LEFT, IDC_TXT_POS_MIDDLE, IDC_TXT_POS_RIGHT})
        EnableWindow(GetDlgItem(t, id), along || kind == COTATION_FILL || kind == COTATION_TEXT);
    // Fills and texts are not oriented by a dimension line, so the three orientation buttons are
    // hidden for them.
    const bool showOrientation = kind != COTATION_FILL && kind != COTATION_TEXT;
    for (int id : {IDC_TXT_HORIZONTAL, IDC_TXT_VERTICAL, IDC_TXT_ALONG})
        ShowWindow(GetDlgItem(t, id), showOrientation ? SW_SHOW : SW_HIDE);
    // For an angle the left, middle and right places are hidden, while above, on and below stay
    // visible.
    for (int id : {IDC_TXT_POS_LEFT, IDC_TXT_POS_MIDDLE, IDC_TXT_POS_RIGHT})
        ShowWindow(GetDlgItem(t, id), kind == COTATION_ANGLE ? SW_HIDE : SW_SHOW);
}

void FillPatternList(void)
{
    HWND fill = hPanels[FILL];
    if (!fill)
        return;
    HWND list = GetDlgItem(fill, IDC_FIL_PATTERN_LIST);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    // Rows are added in the order of pMotif, so a row number is the pattern's number as long as
    // the list itself is not sorted.
    for (int i = 0; i < iNbMotif && pMotif; i++)
        SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pMotif[i].szName));
}

void SelectLineType(HWND panel, int id, int type)
{
    HWND list = GetDlgItem(panel, id);
    if (!list)
        return;
    const List* l = FindList(PanelIndex(panel), id);
    // The refill comes before the choice, because it clears it, and a style added since the last
    // fill would have no row to select.
    if (l && SendMessage(list, CB_GETCOUNT, 0, 0) != LineTypeCount(l->kind))
        FillLineTypes(list, l->kind);
    // A negative type leaves the list without a choice, which is also how GetLineType reports it.
    SendMessage(list, CB_SETCURSEL, type >= 0 ? type : -1, 0);
}

int GetLineType(HWND panel, int id) { return static_cast<int>(SendDlgItemMessage(panel, id, CB_GETCURSEL, 0, 0)); }

}  // namespace cotpal

// ---- the palette's interface ------------------------------------------------------------------

extern "C" LRESULT CALLBACK Cotation_OnPaletteBarMessage(HWND bar, UINT msg, WPARAM, LPARAM)
{
    if (msg != WM_INITDIALOG)
        return 0;
    hwndBarCotation = bar;
    // Has to be known before the palette is created, since the first layout, run during creation,
    // reads bInBar.
    bInBar = XDialog_Record(bar) != nullptr;
    return Cotation_CreatePalette(bar);
}

extern "C" int Cotation_CreatePalette(HWND bar)
{
    // WM_INITDIALOG is handled inside this call, so on return the panels exist and can take the
    // style.
    HWND dlg = CreateDialogParam(Module(), MAKEINTRESOURCE(DLG_COTATION_PALETTE), bar, MainProc, 0);
    if (!dlg) {
        InvariantBox(kSourceFile, 8904);
        return 0;
    }
    CDS cds;
    Cotation_LoadPaletteStyle(&cds);
    Cotation_CDSToDialog(&cds);
    Cotation_CDSFree(&cds);
    return 1;
}

extern "C" HWND Cotation_GetPaletteWindow(void) { return hMain; }

extern "C" HWND Cotation_GetPanel(int dialogId)
{
    // The answer is null for an unknown id and also while the panel does not exist, so callers
    // must test it.
    for (int p = 0; p < PANEL_COUNT; p++)
        if (kDialogs[p] == dialogId)
            return hPanels[p];
    return nullptr;
}

extern "C" int Cotation_Main_SetViewScaleComboBoxText(void)
{
    HWND combo = hMain ? GetDlgItem(hMain, IDC_COT_SCALE) : nullptr;
    if (!combo)
        return 0;
    char text[96];
    ScaleText(text, sizeof text);
    // Leaves one row, the scale in force, and selects it so that the edit field shows it.
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    return 1;
}

extern "C" void Cotation_LayoutPalette(int create)
{
    if (!hMain)
        return;
    if (create) {
        for (int p = 0; p < PANEL_COUNT; p++) {
            // Only missing panels are created, so the call can be repeated with `create` set.
            if (hPanels[p])
                continue;
            // The result is not kept, because PanelProc records the window in hPanels while it is
            // being created.
            CreateDialogParam(Module(), MAKEINTRESOURCE(kDialogs[p]), hMain, PanelProc, p);
            RECT r{};
            if (hPanels[p])
                GetClientRect(hPanels[p], &r);
            // Measured here, before the loop below can fold the panel; later its client height may
            // be the folded one.
            iFullHeight[p] = r.bottom;
        }
    }
    const int kind = Cotation_GetPaletteKind();
    EnableWindow(GetDlgItem(hMain, IDC_COT_SHOW_PREVIEW), kind >= 0);
    int y = kPanelY, width = 0;
    for (int p = 0; p < PANEL_COUNT; p++) {
        HWND w = hPanels[p];
        if (!w)
            continue;
        if (!PanelShown(p, kind)) {
            ShowWindow(w, SW_HIDE);
            continue;
        }
        RECT r{};
        GetClientRect(w, &r);
        const int h = PanelHeight(p, kind);
        // Each shown panel starts where the one before ended: from 30, heights of 120 and 26 put
        // the second at 150 and make the palette 176 high. Hidden panels take no room, and widths
        // are kept.
        SetWindowPos(w, nullptr, kPanelX, y, r.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(w, SW_SHOW);
        y += h;
        width = std::max(width, kPanelX + int(r.right));
    }
    RECT main{};
    GetClientRect(hMain, &main);
    // The palette does not get narrower than it is, even when the wide panels are hidden.
    width = std::max(width, int(main.right));
    POINT origin{0, 0};
    // In a bar the palette starts at the origin of the bar's free area instead of (0,0), and the
    // bar is resized to match at the end.
    if (bInBar)
        XDialog_GetClientOrg(hwndBarCotation, &origin);
    SetWindowPos(hMain, nullptr, origin.x, origin.y, width, y, SWP_NOZORDER | SWP_NOACTIVATE);
    if (bInBar)
        XDialog_ChangeSize(hwndBarCotation, 0, 0, width, y, 2);
}

extern "C" void Cotation_RedrawPreview(void)
{
    HWND preview = hPanels[PREVIEW];
    // No background erase is asked for, since Cotation_DrawPreview fills the whole rectangle
    // itself.
    if (preview && bPreviewShown && IsWindowVisible(preview))
        InvalidateRect(GetDlgItem(preview, IDC_COT_PREVIEW), nullptr, FALSE);
}

extern "C" void Cotation_DrawPreview(const DRAWITEMSTRUCT* item)
{
    if (!item || !pLayer || !pCurPov)
        return;
    HDC dc = item->hDC;
    const RECT rect = item->rcItem;
    // Stays set while the samples are built and drawn, and is reset on the way out; the early
    // return above comes before it.
    bCotationPreview = 1;
    HBRUSH back = CreateSolidBrush(RGB(216, 216, 216));
    FillRect(dc, &rect, back);
    DeleteObject(back);
    const int kind = Cotation_GetPaletteKind();
    // The samples are built in slot 3 and the layer is handed to Layer_HandleDispose at the end,
    // so it must not be one whose contents matter.
    Layer* scratch = pLayer[3];
    if (kind >= 0 && scratch) {
        // Creation and drawing read these shared view settings, so they are saved, changed for the
        // samples and put back below. A return added in between would leave the main drawing with
        // the preview's settings.
        const Pov savedPov = *pCurPov;
        const int savedShow = iLastShow;
        const float savedH = flScreenHPixPerCm, savedV = flScreenVPixPerCm, savedUnit = flCurrentModelUnitToCm;
        iLastShow = VIEW_TOP;
        pCurPov->flZoom = 1.0f;
        pCurPov->flPanX = pCurPov->flPanY = 0.0f;
        // With one pixel per centimetre, one centimetre per unit and a zoom of 1, a model unit is
        // one pixel, which is the measure the sample tables use.
        flScreenHPixPerCm = flScreenVPixPerCm = flCurrentModelUnitToCm = 1.0f;

        CDS style;
        std::memset(&style, 0, sizeof style);
        // A non-zero answer means undefined fields, as with a mixed selection; they are filled in
        // because a sample needs a complete style.
        if (Cotation_DialogToCDS(&style))
            Cotation_CDSFillUndefined(&style);
        SelectPaletteInto(dc);
        AddSample(scratch, kSamples[kind], kind, &style, dc, &rect);
        if (kind == COTATION_FILL)
            AddSample(scratch, kSecondFill, kind, &style, dc, &rect);
        // The sample texts stand side by side, and the two captions above tell the one without a
        // leader from the one with it.
        if (kind == COTATION_TEXT) {
            AddSample(scratch, kSecondText, kind, &style, dc, &rect);
            int mode = SetBkMode(dc, OPAQUE);
            SetBkColor(dc, RGB(216, 216, 216));
            TextOut(dc, rect.left + 20, rect.top + 3, LS(kStringWithout), int(std::strlen(LS(kStringWithout))));
            TextOut(dc, rect.left + 170, rect.top + 3, LS(kStringWith), int(std::strlen(LS(kStringWith))));
            SetBkMode(dc, mode);
        }
        scratch->iClipState = 2;
        Cotation_DrawLayer(dc, scratch, COTDRAW_PREVIEW, &rect, &rect);
        Cotation_CDSFree(&style);

        *pCurPov = savedPov;
        iLastShow = savedShow;
        flScreenHPixPerCm = savedH;
        flScreenVPixPerCm = savedV;
        flCurrentModelUnitToCm = savedUnit;
        Layer_HandleDispose(scratch);
    }
    bCotationPreview = 0;
}

extern "C" void Cotation_AddTooltip(HWND control, const char* text)
{
    if (!hTooltip || !control)
        return;
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    // Makes uId a window handle, so that the tip covers the whole control and no rectangle has to
    // follow its moves.
    ti.uFlags = TTF_IDISHWND;
    ti.hwnd = GetParent(control);
    ti.uId = reinterpret_cast<UINT_PTR>(control);
    ti.lpszText = const_cast<char*>(text);
    SendMessage(hTooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

extern "C" void Cotation_CreateTooltips(void)
{
    if (hTooltip || !hMain)
        return;
    hTooltip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                              0, hwndMain, nullptr, Module(), nullptr);
    if (!hTooltip)
        return;
    // In milliseconds: a tip appears after 300, stays for 3000, and comes after 200 when the mouse
    // passes from one control to the next.
    SendMessage(hTooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 3000);
    SendMessage(hTooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
    SendMessage(hTooltip, TTM_SETDELAYTIME, TTDT_RESHOW, 200);
    // Limited to this thread, which is why no module is needed, and installed after the tooltip
    // window that it feeds.
    hHook = SetWindowsHookEx(WH_GETMESSAGE, Cotation_TooltipHook, nullptr, GetCurrentThreadId());
    for (const Tip& t : kTips) {
        HWND dlg = t.panel < 0 ? hMain : hPanels[t.panel];
        HWND control = dlg ? GetDlgItem(dlg, t.id) : nullptr;
        if (!control)
            continue;
        Cotation_AddTooltip(control, LS(t.text));
        // A combo with an edit field: the field inside shows the same text.
        char cls[32] = "";
        GetClassName(control, cls, sizeof cls);
        // The edit field is a window of its own and gets the mouse messages over it, so a tip on
        // the combo box alone would not show there.
        if (!strcasecmp(cls, "ComboBox"))
            if (HWND edit = GetWindow(control, GW_CHILD))
                Cotation_AddTooltip(edit, LS(t.text));
    }
    // The face comes from the stored style, because at this point the font list has not been
    // filled in with it yet; Cotation_CreatePalette does that later.
    CDS stored;
    Cotation_LoadPaletteStyle(&stored);
    SetFontTooltip(stored.text.font.szFace);
    Cotation_CDSFree(&stored);
}

extern "C" void Cotation_UnhookTooltips(void)
{
    if (hHook) {
        UnhookWindowsHookEx(hHook);
        // Cleared so that a second call does nothing.
        hHook = nullptr;
    }
}
