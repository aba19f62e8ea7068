// The palette's controls and a style record: reading the controls into a
// record (empty or unchosen controls become the undefined markers, and the
// first one the kind needs is reported), showing a record in the controls,
// and showing the merged style of the selected dimensions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dimensions/cotationpal.h"
#include "dimensions/cotationpanels.h"
#include "dimensions/motif.h"
#include "model/alloc.h"
#include "model/numfield.h"
#include "model/utils.h"

using namespace cotpal;

namespace {

bool Between(int k, int a, int b)
{
    return k >= a && k <= b;
}

// Which parts of the palette a kind needs.
struct Needs {
    bool text, units, layout, line, fill, hatch, designator;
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

struct Reader {
    HWND result = nullptr;
    void need(bool needed, HWND panel, int id, bool undefined)
    {
        if (!result && needed && undefined)
            result = GetDlgItem(panel, id);
    }
};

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
    if (FieldEmpty(dlg, id))
        return CDS_UNDEF_FLOAT;
    float v = def;
    Edit_GetFloat(dlg, id, &v, 0, 0);
    return v;
}

float ReadWidth(HWND dlg, int id)
{
    char text[32] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    return float(std::atoi(text));
}

int ReadList(HWND dlg, int id)
{
    return static_cast<int>(SendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0));
}

// The value bit of a pair, or its undefined bit for the third state.
uint32_t ReadPair(HWND dlg, int id, uint32_t bit)
{
    const int state = GetState(dlg, id);
    return state == THIRD ? bit << 1 : state == CHECKED ? bit : 0;
}

uint32_t ReadGroup(HWND dlg, const int ids[], const uint32_t bits[], int n)
{
    for (int i = 0; i < n; i++)
        if (GetState(dlg, ids[i]) == CHECKED)
            return bits[i];
    return 0;
}

void ReadText(HWND dlg, int id, char* out, size_t size)
{
    std::memset(out, 0, size);
    GetDlgItemText(dlg, id, out, int(size));
    out[size - 1] = 0;
}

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

void ShowFloat(HWND dlg, int id, float v)
{
    if (v == CDS_UNDEF_FLOAT)
        SetDlgItemText(dlg, id, "");
    else
        Edit_SetFloat(dlg, id, v, 0, -1);
}

void ShowWidth(HWND dlg, int id, float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d", v == CDS_UNDEF_WIDTH ? -1 : int(v));
    SetDlgItemText(dlg, id, text);
}

void ShowList(HWND dlg, int id, int v)
{
    SendDlgItemMessage(dlg, id, CB_SETCURSEL, v >= 0 ? v : -1, 0);
}

void ShowPair(HWND dlg, int id, uint32_t word, uint32_t bit)
{
    SetState(dlg, id, (word & (bit << 1)) ? THIRD : (word & bit) ? CHECKED : UNCHECKED);
}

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
    if (v == CDS_UNDEF_FLOAT)
        return;
    SendDlgItemMessage(dlg, spin, UDM_SETPOS32, 0, static_cast<LPARAM>(angle ? v : v / 50.0f));
}

const int kAlign[3] = {1294, 1295, 1296};
const uint32_t kAlignBits[3] = {LAYOUT_LEFT, LAYOUT_CENTRE, LAYOUT_RIGHT};
const int kOrient[3] = {1301, 1302, 1303};
const uint32_t kOrientBits[3] = {LAYOUT_HORIZONTAL, LAYOUT_VERTICAL, LAYOUT_ALONG};
const int kAcross[3] = {1297, 1298, 1299};
const uint32_t kAcrossBits[3] = {LAYOUT_ABOVE, LAYOUT_ON, LAYOUT_BELOW};
const int kAlong[3] = {1309, 1310, 1314};
const uint32_t kAlongBits[3] = {LAYOUT_POS_LEFT, LAYOUT_POS_MIDDLE, LAYOUT_POS_RIGHT};
const int kRound[3] = {1304, 1305, 1308};
const uint32_t kRoundBits[3] = {LAYOUT_ROUND_NO_POINT, LAYOUT_ROUND_POINT, LAYOUT_ROUND_DECIMALS};
const int kTolAlign[3] = {1316, 1317, 1321};
const uint32_t kTolAlignBits[3] = {TOLERANCE_TOP, TOLERANCE_MIDDLE, TOLERANCE_BOTTOM};
const int kExtMode[2] = {1349, 1348};
const uint32_t kExtModeBits[2] = {EXTLINE_DISTANCE, EXTLINE_FIXED};
const int kFillKind[2] = {1324, 1326};
const uint32_t kFillKindBits[2] = {FILL_COLOUR, FILL_BRUSH};
const int kShape[2] = {1393, 1394};
const uint32_t kShapeBits[2] = {DESIGNATOR_POLYLINE, DESIGNATOR_SPLINE};

void ReadTextPanel(HWND t, CDS* cds, const Needs& n, Reader& r)
{
    CotationTextStyle& s = cds->text;
    CotationFont& f = s.font;
    const int face = ReadList(t, 1312);
    std::memset(f.szFace, 0, sizeof f.szFace);
    if (face >= 0) {
        char name[LF_FACESIZE] = "";
        SendDlgItemMessage(t, 1312, CB_GETLBTEXT, face, reinterpret_cast<LPARAM>(name));
        std::snprintf(f.szFace, sizeof f.szFace, "%s", name);
    }
    r.need(n.text, t, 1312, !f.szFace[0]);
    f.flHeight = ReadFloat(t, 1313, f.flHeight);
    r.need(n.text, t, 1313, f.flHeight == CDS_UNDEF_FLOAT);
    s.iColor = GetSwatch(t, 1318);
    r.need(n.text, t, 1318, s.iColor < 0);
    s.flSlant = ReadFloat(t, 1322, s.flSlant);
    r.need(n.text, t, 1322, s.flSlant == CDS_UNDEF_FLOAT);
    f.uStyle = ReadPair(t, 1291, FONT_BOLD) | ReadPair(t, 1292, FONT_ITALIC) | ReadPair(t, 1293, FONT_UNDERLINE) |
               ReadPair(t, 1300, FONT_TRANSPARENT);
    r.need(n.text, t, 1291, f.uStyle & (FONT_BOLD << 1));
    r.need(n.text, t, 1292, f.uStyle & (FONT_ITALIC << 1));
    r.need(n.text, t, 1293, f.uStyle & (FONT_UNDERLINE << 1));
    r.need(n.text, t, 1300, f.uStyle & (FONT_TRANSPARENT << 1));

    // The format: no text while a style without one is shown untouched.
    if (s.pText)
        ALLOCPTR(&s.pText, 0, 0);
    s.pText = nullptr;
    if (!bTextUndefined) {
        HWND field = GetDlgItem(t, IDC_COT_TEXT);
        const int length = field ? GetWindowTextLength(field) : 0;
        if (ALLOCPTR(&s.pText, 0, length + 1))
            GetWindowText(field, s.pText, length + 1);
    }
    r.need(n.text, t, IDC_COT_TEXT, !s.pText);

    const uint32_t align = ReadGroup(t, kAlign, kAlignBits, 3);
    const uint32_t orient = ReadGroup(t, kOrient, kOrientBits, 3);
    const uint32_t across = ReadGroup(t, kAcross, kAcrossBits, 3);
    const uint32_t along = ReadGroup(t, kAlong, kAlongBits, 3);
    r.need(n.text, t, kAlign[0], !align);
    r.need(n.layout, t, kOrient[0], !orient);
    // The positions matter only along the line (and for fills and texts).
    const bool positions = (n.layout && orient == LAYOUT_ALONG) || cds->iKind == COTATION_FILL || cds->iKind == COTATION_TEXT;
    r.need(positions, t, kAcross[0], !across);
    r.need(positions && cds->iKind != COTATION_ANGLE, t, kAlong[0], !along);
    s.iUnit = ReadList(t, 1029);
    r.need(n.units, t, 1029, s.iUnit < 0);
    s.iUnit2 = ReadList(t, 1032);
    r.need(n.units, t, 1032, s.iUnit2 < 0);
    if (FieldEmpty(t, 1307)) {
        s.iDecimals = CDS_UNDEF_INT;
    } else {
        char text[8] = "";
        GetDlgItemText(t, 1307, text, sizeof text);
        s.iDecimals = std::atoi(text);
    }
    r.need(n.units, t, 1307, s.iDecimals < 0);
    const uint32_t round = ReadGroup(t, kRound, kRoundBits, 3);
    r.need(n.units, t, kRound[0], !round);
    s.uLayout = align | orient | across | along | round;

    CotationToleranceStyle& tol = cds->tolerance;
    tol.iKind = ReadList(t, 1030);
    r.need(n.layout, t, 1030, tol.iKind < 0);
    ReadText(t, 1311, tol.szUpper, sizeof tol.szUpper);
    // The tolerance shares the text's face and style.
    tol.font = f;
    tol.font.flHeight = ReadFloat(t, 1315, cds->tolerance.font.flHeight);
    r.need(n.layout && tol.iKind > 0, t, 1315, tol.font.flHeight == CDS_UNDEF_FLOAT);
    ReadText(t, 1319, tol.szLower, sizeof tol.szLower);
    tol.uAlign = ReadGroup(t, kTolAlign, kTolAlignBits, 3);
    r.need(n.layout && tol.iKind > 0, t, kTolAlign[0], !tol.uAlign);

    char index[8] = "";
    GetDlgItemText(t, IDC_COT_INDEX, index, 5);
    std::memcpy(szCotationIndex, index, sizeof szCotationIndex);
    szCotationIndex[sizeof szCotationIndex - 1] = 0;
}

void ReadEnds(HWND d, int lengthId, int radiusId, int angleId, int flagId, float* length, float* radius, float* angle,
              float* flag)
{
    *length = ReadFloat(d, lengthId, *length);
    *radius = ReadFloat(d, radiusId, *radius);
    *angle = ReadFloat(d, angleId, *angle);
    *flag = ReadFloat(d, flagId, *flag);
}

void ReadLinePanel(HWND d, CDS* cds, const Needs& n, Reader& r)
{
    CotationLineStyle& l = cds->line;
    ReadNeededPen(d, 1290, 1304, 1305, &l.pen, n.line, r);
    l.iLeftEnd = ReadList(d, 1289);
    r.need(n.line, d, 1289, l.iLeftEnd < 0);
    l.iRightEnd = ReadList(d, 1288);
    r.need(n.line, d, 1288, l.iRightEnd < 0);
    ReadEnds(d, 1371, 1366, 1362, 1364, &l.flArrowLength, &l.flCircleRadius, &l.flArrowAngle, &l.flFlagSize);
    l.flOvershoot = ReadFloat(d, 1358, l.flOvershoot);
    r.need(n.line, d, 1371, l.flArrowLength == CDS_UNDEF_FLOAT);
    r.need(n.line, d, 1366, l.flCircleRadius == CDS_UNDEF_FLOAT);
    r.need(n.line, d, 1358, l.flOvershoot == CDS_UNDEF_FLOAT);
    r.need(n.line, d, 1362, l.flArrowAngle == CDS_UNDEF_FLOAT);
    r.need(n.line, d, 1364, l.flFlagSize == CDS_UNDEF_FLOAT);
}

void ReadExtPanel(HWND d, CDS* cds, const Needs& n, Reader& r)
{
    CotationExtLineStyle& e = cds->extLine;
    ReadNeededPen(d, 1313, 1314, 1317, &e.pen, n.line, r);
    e.flLength = ReadFloat(d, 1315, e.flLength);
    r.need(n.line, d, 1315, e.flLength == CDS_UNDEF_FLOAT);
    const uint32_t mode = ReadGroup(d, kExtMode, kExtModeBits, 2);
    r.need(n.line, d, 1348, !mode);
    e.uFlags = mode | ReadPair(d, 1350, EXTLINE_LEFT) | ReadPair(d, 1351, EXTLINE_RIGHT);
    r.need(n.line, d, 1350, e.uFlags & (EXTLINE_LEFT << 1));
    r.need(n.line, d, 1351, e.uFlags & (EXTLINE_RIGHT << 1));
    e.flOvershoot = ReadFloat(d, 1316, e.flOvershoot);
    r.need(n.line, d, 1316, e.flOvershoot == CDS_UNDEF_FLOAT);
}

void ReadFillPanel(HWND d, CDS* cds, const Needs& n, Reader& r)
{
    CotationFillStyle& f = cds->fill;
    const uint32_t background = ReadPair(d, 1335, FILL_BACKGROUND);
    const uint32_t kind = ReadGroup(d, kFillKind, kFillKindBits, 2);
    const uint32_t transparent = ReadPair(d, 1340, FILL_TRANSPARENT);
    const uint32_t contour = ReadPair(d, 1330, FILL_CONTOUR);
    const uint32_t forced = ReadPair(d, 1341, FILL_FORCED_CONTOUR);
    const uint32_t pattern = ReadPair(d, 1328, FILL_PATTERN);
    const uint32_t origin = ReadPair(d, 1342, FILL_PATTERN_ORIGIN);
    f.uFlags = background | kind | transparent | contour | forced | pattern | origin;
    const bool filled = background == FILL_BACKGROUND;
    r.need(n.fill, d, 1335, background & (FILL_BACKGROUND << 1));
    r.need(n.fill && filled, d, 1324, !kind);
    const bool colour = filled && kind == FILL_COLOUR, brush = filled && kind == FILL_BRUSH;
    f.iFillColor = GetSwatch(d, 1319);
    r.need(n.fill && colour, d, 1319, f.iFillColor < 0);
    r.need(n.fill && colour, d, 1340, transparent & (FILL_TRANSPARENT << 1));
    f.iBrush = GetSwatch(d, 1325);
    r.need(n.fill && brush, d, 1325, f.iBrush < 0);
    r.need(n.fill, d, 1330, contour & (FILL_CONTOUR << 1));
    const bool outlined = contour == FILL_CONTOUR;
    ReadPen(d, 1408, 1331, 1321, &f.contour);
    r.need(n.fill, d, 1408, f.contour.iLineType < 0);
    r.need(n.fill && outlined, d, 1321, f.contour.iColor < 0);
    r.need(n.fill && outlined, d, 1331, f.contour.flWidth == CDS_UNDEF_WIDTH);
    r.need(n.fill && outlined, d, 1341, forced & (FILL_FORCED_CONTOUR << 1));
    r.need(n.fill, d, 1328, pattern & (FILL_PATTERN << 1));
    const bool patterned = pattern == FILL_PATTERN;
    const int name = ReadList(d, 1333);
    std::memset(f.szPattern, 0, sizeof f.szPattern);
    if (name >= 0 && name < iNbMotif && pMotif)
        std::memcpy(f.szPattern, pMotif[name].szName, sizeof f.szPattern);
    r.need(n.fill && patterned, d, 1333, !f.szPattern[0]);
    f.patternPen.iColor = GetSwatch(d, 1320);
    r.need(n.fill && patterned, d, 1320, f.patternPen.iColor < 0);
    f.patternPen.flWidth = ReadWidth(d, 1332);
    f.flPatternAngle = ReadFloat(d, 1329, f.flPatternAngle);
    r.need(n.fill && patterned, d, 1329, f.flPatternAngle == CDS_UNDEF_FLOAT);
    f.flPatternScale = ReadFloat(d, 1334, f.flPatternScale);
    r.need(n.fill && patterned, d, 1334, f.flPatternScale == CDS_UNDEF_FLOAT);
    r.need(n.fill && patterned, d, 1342, origin & (FILL_PATTERN_ORIGIN << 1));
    r.need(n.fill && patterned, d, 1332, f.patternPen.flWidth == CDS_UNDEF_WIDTH);
}

void ReadHatchPanel(HWND d, CDS* cds, const Needs& n, Reader& r)
{
    CotationHatchStyle& h = cds->hatch;
    ReadNeededPen(d, 300, 301, 302, &h.pen, n.hatch, r);
    for (int k = 0; k < CDS_NB_HATCH_FAMILY; k++) {
        MotifLine& m = h.family[k];
        m.flDy = ReadFloat(d, 400 + k, m.flDy);
        r.need(n.hatch, d, 400 + k, m.flDy == CDS_UNDEF_FLOAT);
        m.flAngle = ReadFloat(d, 500 + k, m.flAngle);
        r.need(n.hatch, d, 500 + k, m.flAngle == CDS_UNDEF_FLOAT);
        m.flX0 = ReadFloat(d, 503 + k, m.flX0);
        r.need(n.hatch, d, 503 + k, m.flX0 == CDS_UNDEF_FLOAT);
        m.flY0 = ReadFloat(d, 600 + k, m.flY0);
        r.need(n.hatch, d, 600 + k, m.flY0 == CDS_UNDEF_FLOAT);
        m.flDx = ReadFloat(d, 700 + k, m.flDx);
        r.need(n.hatch, d, 700 + k, m.flDx == CDS_UNDEF_FLOAT);
    }
    h.uFlags = ReadPair(d, 1373, HATCH_ORIGIN);
    r.need(n.hatch, d, 1373, h.uFlags & (HATCH_ORIGIN << 1));
    h.flAngle = ReadFloat(d, 1375, h.flAngle);
    r.need(n.hatch, d, 1375, h.flAngle == CDS_UNDEF_FLOAT);
}

void ReadDesignatorPanel(HWND d, CDS* cds, const Needs& n, Reader& r)
{
    CotationDesignatorStyle& s = cds->designator;
    ReadNeededPen(d, 1377, 1378, 1379, &s.pen, n.designator, r);
    s.iEnd = ReadList(d, 1380);
    r.need(n.designator, d, 1380, s.iEnd < 0);
    const uint32_t shape = ReadGroup(d, kShape, kShapeBits, 2);
    r.need(n.designator, d, 1393, !shape);
    s.uFlags = shape | ReadPair(d, 1395, DESIGNATOR_HOOK);
    r.need(n.designator, d, 1395, s.uFlags & (DESIGNATOR_HOOK << 1));
    ReadEnds(d, 1382, 1384, 1389, 1391, &s.flArrowLength, &s.flCircleRadius, &s.flArrowAngle, &s.flFlagSize);
    r.need(n.designator, d, 1382, s.flArrowLength == CDS_UNDEF_FLOAT);
    r.need(n.designator, d, 1384, s.flCircleRadius == CDS_UNDEF_FLOAT);
    r.need(n.designator, d, 1389, s.flArrowAngle == CDS_UNDEF_FLOAT);
    r.need(n.designator, d, 1391, s.flFlagSize == CDS_UNDEF_FLOAT);
}

void ShowTextPanel(HWND t, const CDS* cds)
{
    const CotationTextStyle& s = cds->text;
    HWND faces = GetDlgItem(t, 1312);
    const int count = static_cast<int>(SendMessage(faces, CB_GETCOUNT, 0, 0));
    int found = -1;
    for (int i = 0; i < count && found < 0 && s.font.szFace[0]; i++) {
        char name[LF_FACESIZE] = "";
        SendMessage(faces, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name));
        if (std::strcmp(name, s.font.szFace) == 0)
            found = i;
    }
    SendMessage(faces, CB_SETCURSEL, found, 0);
    ShowFloat(t, 1313, s.font.flHeight);
    SetSwatch(t, 1318, s.iColor);
    ShowFloat(t, 1322, s.flSlant);
    ShowPair(t, 1291, s.font.uStyle, FONT_BOLD);
    ShowPair(t, 1292, s.font.uStyle, FONT_ITALIC);
    ShowPair(t, 1293, s.font.uStyle, FONT_UNDERLINE);
    ShowPair(t, 1300, s.font.uStyle, FONT_TRANSPARENT);
    SetDlgItemText(t, IDC_COT_TEXT, s.pText ? s.pText : "");
    bTextUndefined = s.pText == nullptr;
    ShowGroup(t, kAlign, kAlignBits, 3, s.uLayout);
    ShowGroup(t, kOrient, kOrientBits, 3, s.uLayout);
    ShowGroup(t, kAcross, kAcrossBits, 3, s.uLayout);
    ShowGroup(t, kAlong, kAlongBits, 3, s.uLayout);
    ShowList(t, 1029, s.iUnit);
    ShowList(t, 1032, s.iUnit2);
    char text[16] = "";
    if (s.iDecimals >= 0)
        std::snprintf(text, sizeof text, "%d", s.iDecimals);
    SetDlgItemText(t, 1307, text);
    ShowGroup(t, kRound, kRoundBits, 3, s.uLayout);
    const CotationToleranceStyle& tol = cds->tolerance;
    ShowList(t, 1030, tol.iKind);
    SetDlgItemText(t, 1311, tol.szUpper);
    ShowFloat(t, 1315, tol.font.flHeight);
    SetDlgItemText(t, 1319, tol.szLower);
    ShowGroup(t, kTolAlign, kTolAlignBits, 3, tol.uAlign);
    SetDlgItemText(t, IDC_COT_INDEX, szCotationIndex);
}

void ShowLinePanel(HWND d, const CDS* cds)
{
    const CotationLineStyle& l = cds->line;
    ShowPen(d, 1290, 1304, 1305, l.pen);
    ShowList(d, 1289, l.iLeftEnd);
    ShowList(d, 1288, l.iRightEnd);
    ShowFloat(d, 1371, l.flArrowLength);
    ShowSpin(d, 1370, l.flArrowLength, false);
    ShowFloat(d, 1366, l.flCircleRadius);
    ShowSpin(d, 1365, l.flCircleRadius, false);
    ShowFloat(d, 1358, l.flOvershoot);
    ShowSpin(d, 1369, l.flOvershoot, false);
    ShowFloat(d, 1362, l.flArrowAngle);
    ShowSpin(d, 1361, l.flArrowAngle, true);
    ShowFloat(d, 1364, l.flFlagSize);
    ShowSpin(d, 1363, l.flFlagSize, false);
}

void ShowExtPanel(HWND d, const CDS* cds)
{
    const CotationExtLineStyle& e = cds->extLine;
    ShowPen(d, 1313, 1314, 1317, e.pen);
    ShowFloat(d, 1315, e.flLength);
    ShowGroup(d, kExtMode, kExtModeBits, 2, e.uFlags);
    ShowPair(d, 1350, e.uFlags, EXTLINE_LEFT);
    ShowPair(d, 1351, e.uFlags, EXTLINE_RIGHT);
    ShowFloat(d, 1316, e.flOvershoot);
    ShowSpin(d, 1395, e.flOvershoot, false);
}

void ShowFillPanel(HWND d, const CDS* cds)
{
    const CotationFillStyle& f = cds->fill;
    ShowPair(d, 1335, f.uFlags, FILL_BACKGROUND);
    ShowGroup(d, kFillKind, kFillKindBits, 2, f.uFlags);
    SetSwatch(d, 1319, f.iFillColor);
    ShowPair(d, 1340, f.uFlags, FILL_TRANSPARENT);
    SetSwatch(d, 1325, f.iBrush);
    ShowPair(d, 1330, f.uFlags, FILL_CONTOUR);
    ShowPen(d, 1408, 1331, 1321, f.contour);
    ShowPair(d, 1341, f.uFlags, FILL_FORCED_CONTOUR);
    ShowPair(d, 1328, f.uFlags, FILL_PATTERN);
    ShowList(d, 1333, f.szPattern[0] && iNbMotif > 0 ? Motif_FindPosWithName(f.szPattern) : -1);
    SetSwatch(d, 1320, f.patternPen.iColor);
    ShowWidth(d, 1332, f.patternPen.flWidth);
    ShowFloat(d, 1329, f.flPatternAngle);
    ShowFloat(d, 1334, f.flPatternScale);
    ShowPair(d, 1342, f.uFlags, FILL_PATTERN_ORIGIN);
}

void ShowHatchPanel(HWND d, const CDS* cds)
{
    const CotationHatchStyle& h = cds->hatch;
    ShowPen(d, 300, 301, 302, h.pen);
    for (int k = 0; k < CDS_NB_HATCH_FAMILY; k++) {
        const MotifLine& m = h.family[k];
        ShowFloat(d, 400 + k, m.flDy);
        ShowFloat(d, 500 + k, m.flAngle);
        ShowFloat(d, 503 + k, m.flX0);
        ShowFloat(d, 600 + k, m.flY0);
        ShowFloat(d, 700 + k, m.flDx);
    }
    ShowPair(d, 1373, h.uFlags, HATCH_ORIGIN);
    ShowFloat(d, 1375, h.flAngle);
}

void ShowDesignatorPanel(HWND d, const CDS* cds)
{
    const CotationDesignatorStyle& s = cds->designator;
    ShowPen(d, 1377, 1378, 1379, s.pen);
    ShowList(d, 1380, s.iEnd);
    ShowGroup(d, kShape, kShapeBits, 2, s.uFlags);
    ShowPair(d, 1395, s.uFlags, DESIGNATOR_HOOK);
    ShowFloat(d, 1382, s.flArrowLength);
    ShowSpin(d, 1383, s.flArrowLength, false);
    ShowFloat(d, 1384, s.flCircleRadius);
    ShowSpin(d, 1385, s.flCircleRadius, false);
    ShowFloat(d, 1389, s.flArrowAngle);
    ShowSpin(d, 1390, s.flArrowAngle, true);
    ShowFloat(d, 1391, s.flFlagSize);
    ShowSpin(d, 1392, s.flFlagSize, false);
}

}  // namespace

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
    SendDlgItemMessage(main, IDC_COT_KIND, CB_SETCURSEL, kind >= 0 && kind < COTATION_NB_KIND ? kind : -1, 0);
    EnablePositions(kind);
    Cotation_LayoutPalette(0);
}

extern "C" int Cotation_IsPaletteTextEmpty(void)
{
    HWND t = PanelWindow(TEXT);
    return !t || GetWindowTextLength(GetDlgItem(t, IDC_COT_TEXT)) == 0 ? 1 : 0;
}

extern "C" HWND Cotation_DialogToCDS(CDS* cds)
{
    Cotation_CDSFree(cds);
    Cotation_CDSInit(cds);
    HWND main = Cotation_GetPaletteWindow();
    if (!main) {
        cds->iKind = CDS_UNDEF_INT;
        return nullptr;
    }
    Reader r;
    cds->iKind = Cotation_GetPaletteKind();
    r.need(true, main, IDC_COT_KIND, cds->iKind < 0);
    const Needs n(cds->iKind);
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

extern "C" int Cotation_CDSToDialog(const CDS* cds)
{
    HWND main = Cotation_GetPaletteWindow();
    if (!main || !cds)
        return 1;
    bFilling = true;
    SendDlgItemMessage(main, IDC_COT_KIND, CB_SETCURSEL, cds->iKind >= 0 && cds->iKind < COTATION_NB_KIND ? cds->iKind : -1,
                       0);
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
    EnableTolerance(cds->tolerance.iKind);
    EnablePositions(cds->iKind);
    Cotation_LayoutPalette(0);
    Cotation_RedrawPreview();
    return 1;
}

extern "C" void Cotation_SelectionToDialog(void)
{
    CDS merged;
    bool any = false;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        if (!l)
            continue;
        for (int i = 0; i < l->iNbCotationSelection; i++) {
            const int d = l->pCotationSelection[i];
            if (d < 0 || d >= l->iNbCotation)
                continue;
            if (!any) {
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
    if (!any)
        return;
    Cotation_CDSToDialog(&merged);
    Cotation_CDSFree(&merged);
}
