// The palette's controls and a style record: reading the controls into a
// record (empty or unchosen controls become the undefined markers, and the
// first one the kind needs is reported), showing a record in the controls,
// and showing the merged style of the selected dimensions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/alloc.h"
#include "model/utils.h"

#include "views/numfield.h"

#include "dimensions/cotationpal.h"
#include "dimensions/cotationpanels.h"
#include "dimensions/motif.h"

using namespace cotpal;

namespace {

// Both ends count: Between(5, 0, 5) is true and Between(6, 0, 5) is false.
bool Between(int k, int a, int b) { return k >= a && k <= b; }

// Which parts of the palette a kind needs.
struct Needs {
    // Each flag decides whether an undefined control is reported, not whether it is read. There is
    // no flag for the extension line panel, which goes by `line`.
    bool text, units, layout, line, fill, hatch, designator;
    // Kind 8 needs text, units, layout, line and designator; kind 9 needs just text and
    // designator; kind 6 needs hatch alone. With no kind chosen (-1) every range fails, so no
    // panel is needed.
    explicit Needs(int k)
    {
        text = Between(k, 0, 5) || Between(k, 7, 9);
        units = Between(k, 0, 5) || k == 7 || k == 8;
        layout = Between(k, 0, 5) || k == 8;
        line = layout;
        fill = k == 7;
        hatch = k == 6;
        designator = Between(k, 7, 9);
    }
};

// One Reader is passed by reference through all the panel readers, so the first hit in an earlier
// panel hides those in later ones. The order of the need() calls is therefore the order in which
// the user is sent to incomplete fields; keep it when adding a control.
struct Reader {
    HWND result = nullptr;
    // Callers pass masked flag words as `undefined`; any non-zero mask converts to true.
    void need(bool needed, HWND panel, int id, bool undefined)
    {
        // If the panel has no control with this id, GetDlgItem gives null and the search stays
        // open for the next undefined control.
        if (!result && needed && undefined)
            result = GetDlgItem(panel, id);
    }
};

// Blank means nothing but spaces and tabs, so "  " counts as empty while "0" does not. A control
// that yields no text is empty too.
bool FieldEmpty(HWND dlg, int id)
{
    char text[128] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    for (const char* p = text; *p; p++)
        if (*p != ' ' && *p != '\t')
            return false;
    return true;
}

// An empty field is undefined; a text that does not evaluate keeps the default.
float ReadFloat(HWND dlg, int id, float def)
{
    // This test has to come before the evaluation: otherwise an empty field would come back as the
    // default and could not be told from a typed value.
    if (FieldEmpty(dlg, id))
        return CDS_UNDEF_FLOAT;
    // Preloaded with the default, so the result is still defined when Edit_GetFloat stores
    // nothing.
    float v = def;
    Edit_GetFloat(dlg, id, &v, 0, 0);
    return v;
}

// atoi takes the leading integer, so "35 mm" gives 35 and text without a number gives 0. The "-1"
// that ShowWidth writes for an undefined width comes back as -1, which callers compare with
// CDS_UNDEF_WIDTH; the round trip needs that marker to be -1.
float ReadWidth(HWND dlg, int id)
{
    char text[32] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    return float(std::atoi(text));
}

// CB_GETCURSEL answers CB_ERR (-1) when no entry is chosen, which is why callers test list values
// with < 0.
int ReadList(HWND dlg, int id) { return static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0)); }

// The value bit of a pair, or its undefined bit for the third state.
uint32_t ReadPair(HWND dlg, int id, uint32_t bit)
{
    // For a bit of value 4, a checked box gives 4, the third state gives 8 and an unchecked box
    // gives 0. The bit just above each pair's value bit must therefore stay free in the flag word.
    const int state = GetState(dlg, id);
    return state == THIRD ? bit << 1 : state == CHECKED ? bit : 0;
}

// The ids and bits arrays run in parallel and must hold at least n entries. The first checked
// button wins; 0 means that none is checked, which callers treat as undefined.
uint32_t ReadGroup(HWND dlg, const int ids[], const uint32_t bits[], int n)
{
    for (int i = 0; i < n; i++)
        if (GetState(dlg, ids[i]) == CHECKED)
            return bits[i];
    return 0;
}

// Clearing the whole buffer first leaves zeros after the text, so no earlier characters remain in
// the record. Longer text is cut to size - 1 characters; size must be at least 1.
void ReadText(HWND dlg, int id, char* out, size_t size)
{
    std::memset(out, 0, size);
    GetDlgItemText(dlg, id, out, int(size));
    out[size - 1] = 0;
}

// Reads without reporting anything. It is used directly where the three fields are needed under
// different conditions, as for the contour of a fill.
void ReadPen(HWND dlg, int typeId, int widthId, int colourId, CotationPen* pen)
{
    pen->iLineType = GetLineType(dlg, typeId);
    pen->flWidth = ReadWidth(dlg, widthId);
    pen->iColor = GetSwatch(dlg, colourId);
}

// A pen whose three fields must all be defined when `needed`; the first
// undefined one, in type, width, colour order, is the field to point at.
void ReadNeededPen(HWND dlg, int typeId, int widthId, int colourId, CotationPen* pen, bool needed, Reader& r)
{
    ReadPen(dlg, typeId, widthId, colourId, pen);
    r.need(needed, dlg, typeId, pen->iLineType < 0);
    r.need(needed, dlg, widthId, pen->flWidth == CDS_UNDEF_WIDTH);
    r.need(needed, dlg, colourId, pen->iColor < 0);
}

// The marker is assigned and not computed, so an exact comparison finds it. The blank field shown
// for it reads back through ReadFloat as undefined again.
void ShowFloat(HWND dlg, int id, float v)
{
    if (v == CDS_UNDEF_FLOAT)
        SetDlgItemText(dlg, id, "");
    else
        Edit_SetFloat(dlg, id, v, 0, -1);
}

// Widths are shown as whole numbers: 2.7 appears as 2, and reading the palette back then gives 2.
void ShowWidth(HWND dlg, int id, float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", v == CDS_UNDEF_WIDTH ? -1 : int(v));
    SetDlgItemText(dlg, id, text);
}

// CB_SETCURSEL with -1 clears the selection, so an undefined value shows an empty list and
// ReadList returns it as negative.
void ShowList(HWND dlg, int id, int v) { SendDlgItemMessage(dlg, id, CB_SETCURSEL, v >= 0 ? v : -1, 0); }

// The undefined bit is tested first, so it wins if both bits of the pair are set. This is the
// inverse of ReadPair.
void ShowPair(HWND dlg, int id, uint32_t word, uint32_t bit)
{
    SetState(dlg, id, (word & (bit << 1)) ? THIRD : (word & bit) ? CHECKED : UNCHECKED);
}

// A word with none of the group's bits leaves every button unchecked, and ReadGroup then reports
// 0, so an undefined choice survives being shown and read back.
void ShowGroup(HWND dlg, const int ids[], const uint32_t bits[], int n, uint32_t word)
{
    for (int i = 0; i < n; i++)
        SetState(dlg, ids[i], (word & bits[i]) ? CHECKED : UNCHECKED);
}

void ShowPen(HWND dlg, int typeId, int widthId, int colourId, const CotationPen& pen)
{
    SelectLineType(dlg, typeId, pen.iLineType);
    ShowWidth(dlg, widthId, pen.flWidth);
    SetSwatch(dlg, colourId, pen.iColor);
}

// Spins follow the fields they sit beside.
void ShowSpin(HWND dlg, int spin, float v, bool angle)
{
    // With no value to follow, the spin stays where it was.
    if (v == CDS_UNDEF_FLOAT)
        return;
    // Sizes move in steps of 50 and the cast drops the fraction: 120 gives 2.4 and so position 2.
    // Angles map one to one, 45 giving position 45.
    SendDlgItemMessage(dlg, spin, UDM_SETPOS32, 0, static_cast<LPARAM>(angle ? v : v / 50.0f));
}

// Each id array is paired with a bit array of the same length and order, so entry i of one belongs
// to entry i of the other. ReadGroup and ShowGroup both use these tables, which keeps the two
// directions in step. The first id is mostly also the control reported when the group has no
// choice.
const int kAlign[3] = {IDC_TXT_ALIGN_LEFT, IDC_TXT_ALIGN_CENTRE, IDC_TXT_ALIGN_RIGHT};
// The alignment, orientation, across, along and rounding bits end up in the same uLayout word, so
// no bit may be shared between those five groups.
const uint32_t kAlignBits[3] = {LAYOUT_LEFT, LAYOUT_CENTRE, LAYOUT_RIGHT};
const int kOrient[3] = {IDC_TXT_HORIZONTAL, IDC_TXT_VERTICAL, IDC_TXT_ALONG};
const uint32_t kOrientBits[3] = {LAYOUT_HORIZONTAL, LAYOUT_VERTICAL, LAYOUT_ALONG};
const int kAcross[3] = {IDC_TXT_ABOVE, IDC_TXT_ON, IDC_TXT_BELOW};
const uint32_t kAcrossBits[3] = {LAYOUT_ABOVE, LAYOUT_ON, LAYOUT_BELOW};
const int kAlong[3] = {IDC_TXT_POS_LEFT, IDC_TXT_POS_MIDDLE, IDC_TXT_POS_RIGHT};
const uint32_t kAlongBits[3] = {LAYOUT_POS_LEFT, LAYOUT_POS_MIDDLE, LAYOUT_POS_RIGHT};
const int kRound[3] = {IDC_TXT_ROUND_NO_POINT, IDC_TXT_ROUND_POINT, IDC_TXT_ROUND_DECIMALS};
const uint32_t kRoundBits[3] = {LAYOUT_ROUND_NO_POINT, LAYOUT_ROUND_POINT, LAYOUT_ROUND_DECIMALS};
// These bits go to the tolerance's own uAlign word, apart from the text's uLayout.
const int kTolAlign[3] = {IDC_TXT_TOL_TOP, IDC_TXT_TOL_MIDDLE, IDC_TXT_TOL_BOTTOM};
const uint32_t kTolAlignBits[3] = {TOLERANCE_TOP, TOLERANCE_MIDDLE, TOLERANCE_BOTTOM};
const int kExtMode[2] = {IDC_EXT_DISTANCE, IDC_EXT_FIXED};
const uint32_t kExtModeBits[2] = {EXTLINE_DISTANCE, EXTLINE_FIXED};
const int kFillKind[2] = {IDC_FIL_BY_COLOUR, IDC_FIL_BY_BRUSH};
const uint32_t kFillKindBits[2] = {FILL_COLOUR, FILL_BRUSH};
const int kShape[2] = {IDC_DSG_POLYLINE, IDC_DSG_SPLINE};
const uint32_t kShapeBits[2] = {DESIGNATOR_POLYLINE, DESIGNATOR_SPLINE};

// Fills the text style, the tolerance style and the shared szCotationIndex from one panel. The
// values already in the record serve as defaults for numbers that do not evaluate, so the record
// must be initialised before the call.
void ReadTextPanel(HWND t, CDS* cds, const Needs& n, Reader& r)
{
    CotationTextStyle& s = cds->text;
    CotationFont& f = s.font;
    // The face is stored by name because list positions depend on the fonts in the list. No
    // selection leaves the name empty, which is the undefined marker for a face.
    const int face = ReadList(t, IDC_TXT_FACE);
    std::memset(f.szFace, 0, sizeof f.szFace);
    if (face >= 0) {
        // CB_GETLBTEXT takes no buffer length, so this buffer must hold the longest entry of the
        // list; snprintf then cuts the name to the size of the record's field.
        char name[LF_FACESIZE] = "";
        SendDlgItemMessage(t, IDC_TXT_FACE, CB_GETLBTEXT, face, reinterpret_cast<LPARAM>(name));
        std::snprintf(f.szFace, sizeof f.szFace, "%s", name);
    }
    r.need(n.text, t, IDC_TXT_FACE, !f.szFace[0]);
    f.flHeight = ReadFloat(t, IDC_TXT_HEIGHT, f.flHeight);
    r.need(n.text, t, IDC_TXT_HEIGHT, f.flHeight == CDS_UNDEF_FLOAT);
    s.iColor = GetSwatch(t, IDC_TXT_COLOUR);
    r.need(n.text, t, IDC_TXT_COLOUR, s.iColor < 0);
    s.flSlant = ReadFloat(t, IDC_TXT_SLANT, s.flSlant);
    r.need(n.text, t, IDC_TXT_SLANT, s.flSlant == CDS_UNDEF_FLOAT);
    // Four pairs share one word, each using its value bit and the bit above it. The masks below
    // pick out the upper bit, so an unchecked box is a defined "no" and is not reported.
    f.uStyle = ReadPair(t, IDC_TXT_BOLD, FONT_BOLD) | ReadPair(t, IDC_TXT_ITALIC, FONT_ITALIC) |
               ReadPair(t, IDC_TXT_UNDERLINE, FONT_UNDERLINE) | ReadPair(t, IDC_TXT_TRANSPARENT, FONT_TRANSPARENT);
    r.need(n.text, t, IDC_TXT_BOLD, f.uStyle & (FONT_BOLD << 1));
    r.need(n.text, t, IDC_TXT_ITALIC, f.uStyle & (FONT_ITALIC << 1));
    r.need(n.text, t, IDC_TXT_UNDERLINE, f.uStyle & (FONT_UNDERLINE << 1));
    r.need(n.text, t, IDC_TXT_TRANSPARENT, f.uStyle & (FONT_TRANSPARENT << 1));

    // The format: no text while a style without one is shown untouched.
    if (s.pText)
        ALLOCPTR(&s.pText, 0, 0);
    s.pText = nullptr;
    // While the flag is set the empty field stands for an undefined format, and pText stays null
    // so that the field is reported.
    if (!bTextUndefined) {
        HWND field = GetDlgItem(t, IDC_COT_TEXT);
        const int length = field ? GetWindowTextLength(field) : 0;
        // The extra byte is for the terminator. An emptied field has length 0 and gets a one-byte
        // empty string, which is defined; a null pText is what means undefined. If the allocation
        // fails, pText is reported like an undefined one.
        if (ALLOCPTR(&s.pText, 0, length + 1))
            GetWindowText(field, s.pText, length + 1);
    }
    r.need(n.text, t, IDC_COT_TEXT, !s.pText);

    const uint32_t align = ReadGroup(t, kAlign, kAlignBits, 3);
    const uint32_t orient = ReadGroup(t, kOrient, kOrientBits, 3);
    const uint32_t across = ReadGroup(t, kAcross, kAcrossBits, 3);
    const uint32_t along = ReadGroup(t, kAlong, kAlongBits, 3);
    // A group with no choice is reported through its first button.
    r.need(n.text, t, kAlign[0], !align);
    r.need(n.layout, t, kOrient[0], !orient);
    // The positions matter only along the line (and for fills and texts).
    const bool positions =
        (n.layout && orient == LAYOUT_ALONG) || cds->iKind == COTATION_FILL || cds->iKind == COTATION_TEXT;
    r.need(positions, t, kAcross[0], !across);
    // Angles are excused from the position along the line but still need the position across it.
    r.need(positions && cds->iKind != COTATION_ANGLE, t, kAlong[0], !along);
    s.iUnit = ReadList(t, IDC_TXT_UNIT);
    r.need(n.units, t, IDC_TXT_UNIT, s.iUnit < 0);
    s.iUnit2 = ReadList(t, IDC_TXT_UNIT_2);
    r.need(n.units, t, IDC_TXT_UNIT_2, s.iUnit2 < 0);
    // A blank field must be caught before atoi, which would turn it into 0 decimals, a valid
    // choice.
    if (FieldEmpty(t, IDC_TXT_DECIMALS)) {
        s.iDecimals = CDS_UNDEF_INT;
    } else {
        char text[8] = "";
        GetDlgItemText(t, IDC_TXT_DECIMALS, text, sizeof text);
        s.iDecimals = std::atoi(text);
    }
    // The test is for any negative number, so a typed "-2" is reported just like a blank field.
    r.need(n.units, t, IDC_TXT_DECIMALS, s.iDecimals < 0);
    const uint32_t round = ReadGroup(t, kRound, kRoundBits, 3);
    r.need(n.units, t, kRound[0], !round);
    // Unchosen groups contribute 0, so each one stays undefined on its own without disturbing the
    // others.
    s.uLayout = align | orient | across | along | round;

    CotationToleranceStyle& tol = cds->tolerance;
    tol.iKind = ReadList(t, IDC_TXT_TOL_KIND);
    r.need(n.layout, t, IDC_TXT_TOL_KIND, tol.iKind < 0);
    ReadText(t, IDC_TXT_TOL_UPPER, tol.szUpper, sizeof tol.szUpper);
    // The tolerance shares the text's face and style.
    tol.font = f;
    tol.font.flHeight = ReadFloat(t, IDC_TXT_TOL_HEIGHT, cds->tolerance.font.flHeight);
    // Entry 0 of the kind list and no selection both skip this test. Height and alignment are
    // needed from entry 1 on; the kind itself has already been tested above.
    r.need(n.layout && tol.iKind > 0, t, IDC_TXT_TOL_HEIGHT, tol.font.flHeight == CDS_UNDEF_FLOAT);
    ReadText(t, IDC_TXT_TOL_LOWER, tol.szLower, sizeof tol.szLower);
    tol.uAlign = ReadGroup(t, kTolAlign, kTolAlignBits, 3);
    r.need(n.layout && tol.iKind > 0, t, kTolAlign[0], !tol.uAlign);

    // The index lives in a shared variable and not in the record, so reading the palette changes
    // it as a side effect. The limit of 5 allows four characters and the terminator;
    // szCotationIndex must not be larger than this buffer, since the copy takes its full size.
    char index[8] = "";
    GetDlgItemText(t, IDC_COT_INDEX, index, 5);
    std::memcpy(szCotationIndex, index, sizeof szCotationIndex);
    szCotationIndex[sizeof szCotationIndex - 1] = 0;
}

// Each pointer is both input and output: the value it holds is the default if the field does not
// evaluate. Nothing is reported here, because the line and designator panels place these fields
// differently among their needed ones.
void ReadEnds(HWND d, int lengthId, int radiusId, int angleId, int flagId, float* length, float* radius, float* angle,
              float* flag)
{
    *length = ReadFloat(d, lengthId, *length);
    *radius = ReadFloat(d, radiusId, *radius);
    *angle = ReadFloat(d, angleId, *angle);
    *flag = ReadFloat(d, flagId, *flag);
}

// All five sizes are needed whichever end shapes are chosen.
void ReadLinePanel(HWND d, CDS* cds, const Needs& n, Reader& r)
{
    CotationLineStyle& l = cds->line;
    ReadNeededPen(d, IDC_LIN_TYPE, IDC_LIN_WIDTH, IDC_LIN_COLOUR, &l.pen, n.line, r);
    l.iLeftEnd = ReadList(d, IDC_LIN_LEFT_END);
    r.need(n.line, d, IDC_LIN_LEFT_END, l.iLeftEnd < 0);
    l.iRightEnd = ReadList(d, IDC_LIN_RIGHT_END);
    r.need(n.line, d, IDC_LIN_RIGHT_END, l.iRightEnd < 0);
    ReadEnds(d, IDC_LIN_ARROW_LENGTH, IDC_LIN_CIRCLE_RADIUS, IDC_LIN_ARROW_ANGLE, IDC_LIN_FLAG, &l.flArrowLength,
             &l.flCircleRadius, &l.flArrowAngle, &l.flFlagSize);
    // The overshoot is read before any size is tested, so that it can be reported between the
    // circle radius and the arrow angle.
    l.flOvershoot = ReadFloat(d, IDC_LIN_OVERSHOOT, l.flOvershoot);
    r.need(n.line, d, IDC_LIN_ARROW_LENGTH, l.flArrowLength == CDS_UNDEF_FLOAT);
    r.need(n.line, d, IDC_LIN_CIRCLE_RADIUS, l.flCircleRadius == CDS_UNDEF_FLOAT);
    r.need(n.line, d, IDC_LIN_OVERSHOOT, l.flOvershoot == CDS_UNDEF_FLOAT);
    r.need(n.line, d, IDC_LIN_ARROW_ANGLE, l.flArrowAngle == CDS_UNDEF_FLOAT);
    r.need(n.line, d, IDC_LIN_FLAG, l.flFlagSize == CDS_UNDEF_FLOAT);
}

// Follows the `line` flag: a kind that needs a dimension line also needs its extension lines
// complete.
void ReadExtPanel(HWND d, CDS* cds, const Needs& n, Reader& r)
{
    CotationExtLineStyle& e = cds->extLine;
    ReadNeededPen(d, IDC_EXT_TYPE, IDC_EXT_WIDTH, IDC_EXT_COLOUR, &e.pen, n.line, r);
    e.flLength = ReadFloat(d, IDC_EXT_LENGTH, e.flLength);
    r.need(n.line, d, IDC_EXT_LENGTH, e.flLength == CDS_UNDEF_FLOAT);
    const uint32_t mode = ReadGroup(d, kExtMode, kExtModeBits, 2);
    r.need(n.line, d, IDC_EXT_FIXED, !mode);
    // The exclusive mode and the two side pairs share one word, so their bits and the undefined
    // bits above them must not overlap.
    e.uFlags = mode | ReadPair(d, IDC_EXT_LEFT, EXTLINE_LEFT) | ReadPair(d, IDC_EXT_RIGHT, EXTLINE_RIGHT);
    r.need(n.line, d, IDC_EXT_LEFT, e.uFlags & (EXTLINE_LEFT << 1));
    r.need(n.line, d, IDC_EXT_RIGHT, e.uFlags & (EXTLINE_RIGHT << 1));
    e.flOvershoot = ReadFloat(d, IDC_EXT_OVERSHOOT, e.flOvershoot);
    r.need(n.line, d, IDC_EXT_OVERSHOOT, e.flOvershoot == CDS_UNDEF_FLOAT);
}

// Which fields are needed depends on the boxes above them: the colour or brush on the background,
// most contour fields on the contour box, the pattern fields on the pattern box. All are read
// regardless, so values under an unchecked box still reach the record.
void ReadFillPanel(HWND d, CDS* cds, const Needs& n, Reader& r)
{
    CotationFillStyle& f = cds->fill;
    const uint32_t background = ReadPair(d, IDC_FIL_BACKGROUND, FILL_BACKGROUND);
    const uint32_t kind = ReadGroup(d, kFillKind, kFillKindBits, 2);
    const uint32_t transparent = ReadPair(d, IDC_FIL_TRANSPARENT, FILL_TRANSPARENT);
    const uint32_t contour = ReadPair(d, IDC_FIL_CONTOUR, FILL_CONTOUR);
    const uint32_t forced = ReadPair(d, IDC_FIL_FORCED_CONTOUR, FILL_FORCED_CONTOUR);
    const uint32_t pattern = ReadPair(d, IDC_FIL_PATTERN, FILL_PATTERN);
    const uint32_t origin = ReadPair(d, IDC_FIL_PATTERN_ORIGIN, FILL_PATTERN_ORIGIN);
    f.uFlags = background | kind | transparent | contour | forced | pattern | origin;
    // False for the third state as well. In that case the background box itself is reported, and
    // the fields that hang on it are not.
    const bool filled = background == FILL_BACKGROUND;
    r.need(n.fill, d, IDC_FIL_BACKGROUND, background & (FILL_BACKGROUND << 1));
    r.need(n.fill && filled, d, IDC_FIL_BY_COLOUR, !kind);
    // At most one of the two is true, since ReadGroup returns a single bit; with neither, the
    // missing choice has just been reported.
    const bool colour = filled && kind == FILL_COLOUR, brush = filled && kind == FILL_BRUSH;
    f.iFillColor = GetSwatch(d, IDC_FIL_COLOUR);
    r.need(n.fill && colour, d, IDC_FIL_COLOUR, f.iFillColor < 0);
    r.need(n.fill && colour, d, IDC_FIL_TRANSPARENT, transparent & (FILL_TRANSPARENT << 1));
    f.iBrush = GetSwatch(d, IDC_FIL_BRUSH);
    r.need(n.fill && brush, d, IDC_FIL_BRUSH, f.iBrush < 0);
    r.need(n.fill, d, IDC_FIL_CONTOUR, contour & (FILL_CONTOUR << 1));
    const bool outlined = contour == FILL_CONTOUR;
    // ReadPen is used here because the contour's fields do not share one condition.
    ReadPen(d, IDC_FIL_CONTOUR_TYPE, IDC_FIL_CONTOUR_WIDTH, IDC_FIL_CONTOUR_COLOUR, &f.contour);
    r.need(n.fill, d, IDC_FIL_CONTOUR_TYPE, f.contour.iLineType < 0);
    r.need(n.fill && outlined, d, IDC_FIL_CONTOUR_COLOUR, f.contour.iColor < 0);
    r.need(n.fill && outlined, d, IDC_FIL_CONTOUR_WIDTH, f.contour.flWidth == CDS_UNDEF_WIDTH);
    r.need(n.fill && outlined, d, IDC_FIL_FORCED_CONTOUR, forced & (FILL_FORCED_CONTOUR << 1));
    r.need(n.fill, d, IDC_FIL_PATTERN, pattern & (FILL_PATTERN << 1));
    const bool patterned = pattern == FILL_PATTERN;
    const int name = ReadList(d, IDC_FIL_PATTERN_LIST);
    std::memset(f.szPattern, 0, sizeof f.szPattern);
    // The list position is used as an index into pMotif, so the list must keep the order of that
    // table. The copy is as long as the record's field, so szName must be at least that large.
    // Without a valid position the name stays empty, which means undefined.
    if (name >= 0 && name < iNbMotif && pMotif)
        std::memcpy(f.szPattern, pMotif[name].szName, sizeof f.szPattern);
    r.need(n.fill && patterned, d, IDC_FIL_PATTERN_LIST, !f.szPattern[0]);
    f.patternPen.iColor = GetSwatch(d, IDC_FIL_PATTERN_COLOUR);
    r.need(n.fill && patterned, d, IDC_FIL_PATTERN_COLOUR, f.patternPen.iColor < 0);
    f.patternPen.flWidth = ReadWidth(d, IDC_FIL_PATTERN_WIDTH);
    f.flPatternAngle = ReadFloat(d, IDC_FIL_PATTERN_ANGLE, f.flPatternAngle);
    r.need(n.fill && patterned, d, IDC_FIL_PATTERN_ANGLE, f.flPatternAngle == CDS_UNDEF_FLOAT);
    f.flPatternScale = ReadFloat(d, IDC_FIL_PATTERN_SCALE, f.flPatternScale);
    r.need(n.fill && patterned, d, IDC_FIL_PATTERN_SCALE, f.flPatternScale == CDS_UNDEF_FLOAT);
    r.need(n.fill && patterned, d, IDC_FIL_PATTERN_ORIGIN, origin & (FILL_PATTERN_ORIGIN << 1));
    r.need(n.fill && patterned, d, IDC_FIL_PATTERN_WIDTH, f.patternPen.flWidth == CDS_UNDEF_WIDTH);
}

// Reports in panel order: the pen, then the families one after another, then the origin box and
// the overall angle.
void ReadHatchPanel(HWND d, CDS* cds, const Needs& n, Reader& r)
{
    CotationHatchStyle& h = cds->hatch;
    ReadNeededPen(d, IDC_HAT_TYPE, IDC_HAT_WIDTH, IDC_HAT_COLOUR, &h.pen, n.hatch, r);
    // The controls of a column have consecutive ids, so family k is reached by adding k:
    // IDC_HAT_STEP + 1 is the step of the second family. Renumbering the dialog must keep these
    // runs of CDS_NB_HATCH_FAMILY ids.
    for (int k = 0; k < CDS_NB_HATCH_FAMILY; k++) {
        MotifLine& m = h.family[k];
        m.flDy = ReadFloat(d, IDC_HAT_STEP + k, m.flDy);
        r.need(n.hatch, d, IDC_HAT_STEP + k, m.flDy == CDS_UNDEF_FLOAT);
        m.flAngle = ReadFloat(d, IDC_HAT_SLANT + k, m.flAngle);
        r.need(n.hatch, d, IDC_HAT_SLANT + k, m.flAngle == CDS_UNDEF_FLOAT);
        m.flX0 = ReadFloat(d, IDC_HAT_X0 + k, m.flX0);
        r.need(n.hatch, d, IDC_HAT_X0 + k, m.flX0 == CDS_UNDEF_FLOAT);
        m.flY0 = ReadFloat(d, IDC_HAT_Y0 + k, m.flY0);
        r.need(n.hatch, d, IDC_HAT_Y0 + k, m.flY0 == CDS_UNDEF_FLOAT);
        m.flDx = ReadFloat(d, IDC_HAT_SHIFT + k, m.flDx);
        r.need(n.hatch, d, IDC_HAT_SHIFT + k, m.flDx == CDS_UNDEF_FLOAT);
    }
    h.uFlags = ReadPair(d, IDC_HAT_ORIGIN, HATCH_ORIGIN);
    r.need(n.hatch, d, IDC_HAT_ORIGIN, h.uFlags & (HATCH_ORIGIN << 1));
    h.flAngle = ReadFloat(d, IDC_HAT_ANGLE, h.flAngle);
    r.need(n.hatch, d, IDC_HAT_ANGLE, h.flAngle == CDS_UNDEF_FLOAT);
}

// The end sizes are needed whatever end is chosen, as on the line panel.
void ReadDesignatorPanel(HWND d, CDS* cds, const Needs& n, Reader& r)
{
    CotationDesignatorStyle& s = cds->designator;
    ReadNeededPen(d, IDC_DSG_TYPE, IDC_DSG_WIDTH, IDC_DSG_COLOUR, &s.pen, n.designator, r);
    s.iEnd = ReadList(d, IDC_DSG_END);
    r.need(n.designator, d, IDC_DSG_END, s.iEnd < 0);
    const uint32_t shape = ReadGroup(d, kShape, kShapeBits, 2);
    r.need(n.designator, d, IDC_DSG_POLYLINE, !shape);
    s.uFlags = shape | ReadPair(d, IDC_DSG_HOOK, DESIGNATOR_HOOK);
    r.need(n.designator, d, IDC_DSG_HOOK, s.uFlags & (DESIGNATOR_HOOK << 1));
    ReadEnds(d, IDC_DSG_ARROW_LENGTH, IDC_DSG_CIRCLE_RADIUS, IDC_DSG_ARROW_ANGLE, IDC_DSG_FLAG, &s.flArrowLength,
             &s.flCircleRadius, &s.flArrowAngle, &s.flFlagSize);
    r.need(n.designator, d, IDC_DSG_ARROW_LENGTH, s.flArrowLength == CDS_UNDEF_FLOAT);
    r.need(n.designator, d, IDC_DSG_CIRCLE_RADIUS, s.flCircleRadius == CDS_UNDEF_FLOAT);
    r.need(n.designator, d, IDC_DSG_ARROW_ANGLE, s.flArrowAngle == CDS_UNDEF_FLOAT);
    r.need(n.designator, d, IDC_DSG_FLAG, s.flFlagSize == CDS_UNDEF_FLOAT);
}

// Mirrors ReadTextPanel. Undefined values become blank fields, cleared lists, unchecked groups or
// third-state boxes, so that an untouched panel reads back as undefined.
void ShowTextPanel(HWND t, const CDS* cds)
{
    const CotationTextStyle& s = cds->text;
    HWND faces = GetDlgItem(t, IDC_TXT_FACE);
    const int count = static_cast<int>(SendMessage(faces, CB_GETCOUNT, 0, 0));
    int found = -1;
    // The comparison is exact, including case. An empty name skips the search, and a face missing
    // from the list also leaves -1, which clears the selection and makes the face undefined when
    // read back.
    for (int i = 0; i < count && found < 0 && s.font.szFace[0]; i++) {
        char name[LF_FACESIZE] = "";
        SendMessage(faces, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
        if (std::strcmp(name, s.font.szFace) == 0)
            found = i;
    }
    SendMessage(faces, CB_SETCURSEL, found, 0);
    ShowFloat(t, IDC_TXT_HEIGHT, s.font.flHeight);
    SetSwatch(t, IDC_TXT_COLOUR, s.iColor);
    ShowFloat(t, IDC_TXT_SLANT, s.flSlant);
    ShowPair(t, IDC_TXT_BOLD, s.font.uStyle, FONT_BOLD);
    ShowPair(t, IDC_TXT_ITALIC, s.font.uStyle, FONT_ITALIC);
    ShowPair(t, IDC_TXT_UNDERLINE, s.font.uStyle, FONT_UNDERLINE);
    ShowPair(t, IDC_TXT_TRANSPARENT, s.font.uStyle, FONT_TRANSPARENT);
    SetDlgItemText(t, IDC_COT_TEXT, s.pText ? s.pText : "");
    // Set after the field is filled, so the record decides the final value whatever the field's
    // change notification did. It is what tells a null text from an empty one, since both show an
    // empty field.
    bTextUndefined = s.pText == nullptr;
    ShowGroup(t, kAlign, kAlignBits, 3, s.uLayout);
    ShowGroup(t, kOrient, kOrientBits, 3, s.uLayout);
    ShowGroup(t, kAcross, kAcrossBits, 3, s.uLayout);
    ShowGroup(t, kAlong, kAlongBits, 3, s.uLayout);
    ShowList(t, IDC_TXT_UNIT, s.iUnit);
    ShowList(t, IDC_TXT_UNIT_2, s.iUnit2);
    char text[16] = "";
    // Negative decimals leave the field blank, which ReadTextPanel turns back into the undefined
    // marker.
    if (s.iDecimals >= 0)
        std::snprintf(text, sizeof text, "%d", s.iDecimals);
    SetDlgItemText(t, IDC_TXT_DECIMALS, text);
    ShowGroup(t, kRound, kRoundBits, 3, s.uLayout);
    const CotationToleranceStyle& tol = cds->tolerance;
    ShowList(t, IDC_TXT_TOL_KIND, tol.iKind);
    SetDlgItemText(t, IDC_TXT_TOL_UPPER, tol.szUpper);
    ShowFloat(t, IDC_TXT_TOL_HEIGHT, tol.font.flHeight);
    SetDlgItemText(t, IDC_TXT_TOL_LOWER, tol.szLower);
    ShowGroup(t, kTolAlign, kTolAlignBits, 3, tol.uAlign);
    // Comes from the shared variable and not from the record, so showing another style does not
    // change it.
    SetDlgItemText(t, IDC_COT_INDEX, szCotationIndex);
}

// Each size is shown twice, in its field and as the position of its spin. The last ShowSpin
// argument is true just for the angle, which has steps of 1 instead of 50.
void ShowLinePanel(HWND d, const CDS* cds)
{
    const CotationLineStyle& l = cds->line;
    ShowPen(d, IDC_LIN_TYPE, IDC_LIN_WIDTH, IDC_LIN_COLOUR, l.pen);
    ShowList(d, IDC_LIN_LEFT_END, l.iLeftEnd);
    ShowList(d, IDC_LIN_RIGHT_END, l.iRightEnd);
    ShowFloat(d, IDC_LIN_ARROW_LENGTH, l.flArrowLength);
    ShowSpin(d, IDC_LIN_ARROW_LENGTH_SPIN, l.flArrowLength, false);
    ShowFloat(d, IDC_LIN_CIRCLE_RADIUS, l.flCircleRadius);
    ShowSpin(d, IDC_LIN_CIRCLE_RADIUS_SPIN, l.flCircleRadius, false);
    ShowFloat(d, IDC_LIN_OVERSHOOT, l.flOvershoot);
    ShowSpin(d, IDC_LIN_OVERSHOOT_SPIN, l.flOvershoot, false);
    ShowFloat(d, IDC_LIN_ARROW_ANGLE, l.flArrowAngle);
    ShowSpin(d, IDC_LIN_ARROW_ANGLE_SPIN, l.flArrowAngle, true);
    ShowFloat(d, IDC_LIN_FLAG, l.flFlagSize);
    ShowSpin(d, IDC_LIN_FLAG_SPIN, l.flFlagSize, false);
}

// The overshoot has a spin to keep in step; the length is shown in its field alone.
void ShowExtPanel(HWND d, const CDS* cds)
{
    const CotationExtLineStyle& e = cds->extLine;
    ShowPen(d, IDC_EXT_TYPE, IDC_EXT_WIDTH, IDC_EXT_COLOUR, e.pen);
    ShowFloat(d, IDC_EXT_LENGTH, e.flLength);
    ShowGroup(d, kExtMode, kExtModeBits, 2, e.uFlags);
    ShowPair(d, IDC_EXT_LEFT, e.uFlags, EXTLINE_LEFT);
    ShowPair(d, IDC_EXT_RIGHT, e.uFlags, EXTLINE_RIGHT);
    ShowFloat(d, IDC_EXT_OVERSHOOT, e.flOvershoot);
    ShowSpin(d, IDC_EXT_OVERSHOOT_SPIN, e.flOvershoot, false);
}

void ShowFillPanel(HWND d, const CDS* cds)
{
    const CotationFillStyle& f = cds->fill;
    ShowPair(d, IDC_FIL_BACKGROUND, f.uFlags, FILL_BACKGROUND);
    ShowGroup(d, kFillKind, kFillKindBits, 2, f.uFlags);
    SetSwatch(d, IDC_FIL_COLOUR, f.iFillColor);
    ShowPair(d, IDC_FIL_TRANSPARENT, f.uFlags, FILL_TRANSPARENT);
    SetSwatch(d, IDC_FIL_BRUSH, f.iBrush);
    ShowPair(d, IDC_FIL_CONTOUR, f.uFlags, FILL_CONTOUR);
    ShowPen(d, IDC_FIL_CONTOUR_TYPE, IDC_FIL_CONTOUR_WIDTH, IDC_FIL_CONTOUR_COLOUR, f.contour);
    ShowPair(d, IDC_FIL_FORCED_CONTOUR, f.uFlags, FILL_FORCED_CONTOUR);
    ShowPair(d, IDC_FIL_PATTERN, f.uFlags, FILL_PATTERN);
    // The record holds a pattern by name, so its position is looked up again in the current table.
    // The lookup is skipped for an empty name or an empty table, and -1 clears the list.
    ShowList(d, IDC_FIL_PATTERN_LIST, f.szPattern[0] && iNbMotif > 0 ? Motif_FindPosWithName(f.szPattern) : -1);
    SetSwatch(d, IDC_FIL_PATTERN_COLOUR, f.patternPen.iColor);
    ShowWidth(d, IDC_FIL_PATTERN_WIDTH, f.patternPen.flWidth);
    ShowFloat(d, IDC_FIL_PATTERN_ANGLE, f.flPatternAngle);
    ShowFloat(d, IDC_FIL_PATTERN_SCALE, f.flPatternScale);
    ShowPair(d, IDC_FIL_PATTERN_ORIGIN, f.uFlags, FILL_PATTERN_ORIGIN);
}

// Uses the same id + k layout as ReadHatchPanel; the two loops must change together.
void ShowHatchPanel(HWND d, const CDS* cds)
{
    const CotationHatchStyle& h = cds->hatch;
    ShowPen(d, IDC_HAT_TYPE, IDC_HAT_WIDTH, IDC_HAT_COLOUR, h.pen);
    for (int k = 0; k < CDS_NB_HATCH_FAMILY; k++) {
        const MotifLine& m = h.family[k];
        ShowFloat(d, IDC_HAT_STEP + k, m.flDy);
        ShowFloat(d, IDC_HAT_SLANT + k, m.flAngle);
        ShowFloat(d, IDC_HAT_X0 + k, m.flX0);
        ShowFloat(d, IDC_HAT_Y0 + k, m.flY0);
        ShowFloat(d, IDC_HAT_SHIFT + k, m.flDx);
    }
    ShowPair(d, IDC_HAT_ORIGIN, h.uFlags, HATCH_ORIGIN);
    ShowFloat(d, IDC_HAT_ANGLE, h.flAngle);
}

// The designator keeps end sizes of its own, separate from those of the dimension line.
void ShowDesignatorPanel(HWND d, const CDS* cds)
{
    const CotationDesignatorStyle& s = cds->designator;
    ShowPen(d, IDC_DSG_TYPE, IDC_DSG_WIDTH, IDC_DSG_COLOUR, s.pen);
    ShowList(d, IDC_DSG_END, s.iEnd);
    ShowGroup(d, kShape, kShapeBits, 2, s.uFlags);
    ShowPair(d, IDC_DSG_HOOK, s.uFlags, DESIGNATOR_HOOK);
    ShowFloat(d, IDC_DSG_ARROW_LENGTH, s.flArrowLength);
    ShowSpin(d, IDC_DSG_ARROW_LENGTH_SPIN, s.flArrowLength, false);
    ShowFloat(d, IDC_DSG_CIRCLE_RADIUS, s.flCircleRadius);
    ShowSpin(d, IDC_DSG_CIRCLE_RADIUS_SPIN, s.flCircleRadius, false);
    ShowFloat(d, IDC_DSG_ARROW_ANGLE, s.flArrowAngle);
    ShowSpin(d, IDC_DSG_ARROW_ANGLE_SPIN, s.flArrowAngle, true);
    ShowFloat(d, IDC_DSG_FLAG, s.flFlagSize);
    ShowSpin(d, IDC_DSG_FLAG_SPIN, s.flFlagSize, false);
}

}  // namespace

// -1 stands both for no palette and for a palette with no kind chosen; callers that must tell them
// apart have to test the window.
extern "C" int Cotation_GetPaletteKind(void)
{
    HWND main = Cotation_GetPaletteWindow();
    return main ? static_cast<int>(SendDlgItemMessage(main, IDC_COT_KIND, CB_GETCURSEL, 0, 0)) : -1;
}

extern "C" void Cotation_SetPaletteKind(int kind)
{
    HWND main = Cotation_GetPaletteWindow();
    if (!main)
        return;
    // A kind outside 0 to COTATION_NB_KIND - 1 clears the selection. CB_SETCURSEL sends no
    // selection-change notification, so the position controls and the layout are updated
    // explicitly below.
    SendDlgItemMessage(main, IDC_COT_KIND, CB_SETCURSEL, kind >= 0 && kind < COTATION_NB_KIND ? kind : -1, 0);
    EnablePositions(kind);
    Cotation_LayoutPalette(0);
}

// Without a text panel the answer is 1. Spaces count as text here, unlike in FieldEmpty.
extern "C" int Cotation_IsPaletteTextEmpty(void)
{
    HWND t = PanelWindow(TEXT);
    return !t || GetWindowTextLength(GetDlgItem(t, IDC_COT_TEXT)) == 0 ? 1 : 0;
}

extern "C" HWND Cotation_DialogToCDS(CDS* cds)
{
    // The record's old contents are released before it is reset, so the caller must pass a record
    // in a valid state, not raw memory. Reversing the two calls would lose the old text pointer.
    // The caller frees the result with Cotation_CDSFree.
    Cotation_CDSFree(cds);
    Cotation_CDSInit(cds);
    HWND main = Cotation_GetPaletteWindow();
    if (!main) {
        cds->iKind = CDS_UNDEF_INT;
        return nullptr;
    }
    Reader r;
    cds->iKind = Cotation_GetPaletteKind();
    // Tested first, so a missing kind is reported ahead of anything in the panels.
    r.need(true, main, IDC_COT_KIND, cds->iKind < 0);
    const Needs n(cds->iKind);
    // A panel that does not exist is skipped: its part of the record keeps the defaults and
    // nothing in it is reported.
    if (HWND t = PanelWindow(TEXT))
        ReadTextPanel(t, cds, n, r);
    if (HWND d = PanelWindow(LINE))
        ReadLinePanel(d, cds, n, r);
    if (HWND d = PanelWindow(EXTLINE))
        ReadExtPanel(d, cds, n, r);
    if (HWND d = PanelWindow(FILL))
        ReadFillPanel(d, cds, n, r);
    if (HWND d = PanelWindow(HATCH))
        ReadHatchPanel(d, cds, n, r);
    if (HWND d = PanelWindow(DESIGNATOR))
        ReadDesignatorPanel(d, cds, n, r);
    return r.result;
}

// Returns 1 whether or not anything was shown; a missing palette or a null record is simply
// ignored. The record is not modified and stays with the caller.
extern "C" int Cotation_CDSToDialog(const CDS* cds)
{
    HWND main = Cotation_GetPaletteWindow();
    if (!main || !cds)
        return 1;
    // Raised while the controls are filled, because setting them from code can send the same
    // notifications as an edit by the user. Any new exit before the flag is lowered would leave it
    // set.
    bFilling = true;
    SendDlgItemMessage(main, IDC_COT_KIND, CB_SETCURSEL,
                       cds->iKind >= 0 && cds->iKind < COTATION_NB_KIND ? cds->iKind : -1, 0);
    if (HWND t = PanelWindow(TEXT))
        ShowTextPanel(t, cds);
    if (HWND d = PanelWindow(LINE))
        ShowLinePanel(d, cds);
    if (HWND d = PanelWindow(EXTLINE))
        ShowExtPanel(d, cds);
    if (HWND d = PanelWindow(FILL))
        ShowFillPanel(d, cds);
    if (HWND d = PanelWindow(HATCH))
        ShowHatchPanel(d, cds);
    if (HWND d = PanelWindow(DESIGNATOR))
        ShowDesignatorPanel(d, cds);
    bFilling = false;
    // Enabling, layout and preview follow once all controls hold the new values, so they run once
    // per style and not once per control.
    EnableTolerance(cds->tolerance.iKind);
    EnablePositions(cds->iKind);
    Cotation_LayoutPalette(0);
    Cotation_RedrawPreview();
    return 1;
}

extern "C" void Cotation_SelectionToDialog(void)
{
    // Left uninitialised until the first dimension is found; `any` guards each use, including the
    // release at the end.
    CDS merged;
    bool any = false;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        if (!l)
            continue;
        for (int i = 0; i < l->iNbCotationSelection; i++) {
            const int d = l->pCotationSelection[i];
            // Selection entries are indices into the layer's dimensions; those out of range are
            // skipped before they are used.
            if (d < 0 || d >= l->iNbCotation)
                continue;
            // The first dimension provides the starting style and the rest are merged into it.
            // With three selected, one is converted into `merged` and two pass through `other`,
            // each freed after its merge.
            if (!any) {
                // Cleared so that the conversion does not start from stray pointers in stack
                // memory.
                std::memset(&merged, 0, sizeof merged);
                Cotation_CotationToCDS(&l->pCotation[d], &merged, 0);
                any = true;
                continue;
            }
            CDS other;
            std::memset(&other, 0, sizeof other);
            Cotation_CotationToCDS(&l->pCotation[d], &other, 0);
            Cotation_CDSMerge(&merged, &other);
            Cotation_CDSFree(&other);
        }
    }
    // With nothing selected the palette keeps what it shows.
    if (!any)
        return;
    Cotation_CDSToDialog(&merged);
    Cotation_CDSFree(&merged);
}
