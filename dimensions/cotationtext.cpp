// Texts of dimensions: the field codes of a text format (measured value,
// units, tolerance room, date, time, coordinates, index), the fonts, the
// placement of the text block by the layout bits, the lines with their
// tolerance, and the block's rotated rectangle as the dimension's frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "model/alloc.h"
#include "model/clock.h"
#include "model/extrema.h"
#include "model/imperial.h"
#include "model/metrics.h"
#include "model/utils.h"
#include "model/variable.h"

#include "views/numfield.h"
#include "views/print.h"

#include "dimensions/cotationdraw.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Longest line, in characters, that Lines passes on; the rest of a longer one is dropped.
constexpr int kLineChars = 99;

// Indexed directly by the unit code, so the order of the names has to follow the codes: UNIT_RAD
// and UNIT_GRA are the positions 10 and 11 here.
const char* const kUnitName[12] = {"mm", "cm", "dm", "m", "dam", "hm", "km", "Pouces", "Pieds", "Deg", "Rad", "Gra"};
enum { UNIT_RAD = 10, UNIT_GRA = 11 };

// A code outside 0 to 11 gives an empty name, so the unit's field code simply disappears from the
// text.
const char* UnitName(int unit) { return unit >= 0 && unit < 12 ? kUnitName[unit] : ""; }

// Model units to `unit`: angles from radians, lengths through centimetres.
float ConvertValue(float value, int kind, int unit)
{
    // An area scales by the square of the length ratio. With a model unit of 100 cm and a target
    // unit of 1 cm, r is 100 and an area of 2 becomes 20000. Units beyond UNIT_FOOT are passed on
    // as -1.
    if (kind == COTATION_FILL) {
        float r =
            flCurrentModelUnitToCm / Metrics_CalculCurrentModelUnitToCm(unit >= 0 && unit <= UNIT_FOOT ? unit : -1);
        return value * r * r;
    }
    // The angle units are picked by the unit code alone, whatever the kind, and must be handled
    // before the length test below, which would return radians unchanged.
    switch (unit) {
    case UNIT_DEG: return value * 57.29578f;
    case UNIT_RAD: return value;
    case UNIT_GRA: return value * 63.661976f;
    default: break;
    }
    if (unit < 0 || unit > UNIT_FOOT)
        return value;
    return value * (flCurrentModelUnitToCm / Metrics_CalculCurrentModelUnitToCm(unit));
}

// Length coordinates convert through centimetres only.
float ConvertLength(float value, int unit)
{
    if (unit < 0 || unit > UNIT_FOOT)
        return value;
    return value * (flCurrentModelUnitToCm / Metrics_CalculCurrentModelUnitToCm(unit));
}

// Replaces the first occurrence of the code; positions at or after it move.
bool ReplaceFirst(std::string& s, const char* code, const std::string& with, int* valueEnd)
{
    // Codes are case-sensitive and exactly two characters long, which is why 2 is replaced here
    // and subtracted from the shift of valueEnd below.
    size_t at = s.find(code);
    if (at == std::string::npos)
        return false;
    s.replace(at, 2, with);
    // Keeps valueEnd on the same character when text before it grows or shrinks. A code that
    // starts exactly at valueEnd leaves it alone: in "\M\U" with the value 12.5 the end is 4, the
    // unit starts at 4, and the end stays 4. A negative end means no value was placed and is left
    // as it is.
    if (valueEnd && *valueEnd >= 0 && size_t(*valueEnd) > at)
        *valueEnd += int(with.size()) - 2;
    return true;
}

// Fonts made for texts are kept for the next texts: a layer's dimensions
// share a few styles, and making a font costs far more than a text.
struct FontKey {
    char face[CDS_FACE_SIZE];
    int height;
    int escapement;
    uint32_t style;
    bool operator==(const FontKey& o) const
    {
        return height == o.height && escapement == o.escapement && style == o.style &&
               std::strncmp(face, o.face, sizeof face) == 0;
    }
};

struct CachedFont {
    FontKey key;
    HFONT font;
    unsigned long long used;
};

// The cache owns its fonts and deletes them on eviction, so a caller uses a handle for the text at
// hand and does not keep or delete it.
constexpr size_t kFontCache = 16;
std::vector<CachedFont> fontCache;
unsigned long long fontClock = 0;

HFONT MakeFont(const CotationFont& f, float height, float ratio, float t)
{
    // Points to device pixels; the negative sign asks Windows for a character height rather than a
    // cell height. 12 points at 96 dots per inch and ratio 1 give -16.
    float h = -(ratio * height * flCurMediaVRes / 72.0f);
    // A NaN or infinite height would pass through the clamp or make the conversion to int
    // undefined, so it becomes the smallest font.
    if (!std::isfinite(h))
        h = -1.0f;
    FontKey key{};
    std::snprintf(key.face, sizeof key.face, "%s", f.szFace);
    key.height = int(std::clamp(h, -510.0f, -1.0f));  // held before it becomes an int: it can be -1e14
    // Windows takes the escapement in tenths of a degree: a quarter turn, pi / 2, gives about 900.
    key.escapement = int(t * 1800.0f / kPi);
    // Only the bits that change the font enter the key. Transparency is applied to the device
    // context when drawing, so styles differing only in it share one font.
    key.style = f.uStyle & (FONT_BOLD | FONT_ITALIC | FONT_UNDERLINE);
    for (CachedFont& c : fontCache)
        if (c.key == key) {
            // Every hit renews the stamp, so the smallest stamp marks the font left unused the
            // longest.
            c.used = ++fontClock;
            return c.font;
        }
    HFONT font =
        CreateFont(key.height, 0, key.escapement, 100, (key.style & FONT_BOLD) ? 700 : 400,
                   (key.style & FONT_ITALIC) ? 1 : 0, (key.style & FONT_UNDERLINE) ? 1 : 0, 0, ANSI_CHARSET,
                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, key.face);
    if (!font)
        return nullptr;
    // Makes room only once the new font exists, so a failed creation costs no cached one. The font
    // returned by the previous call carries the newest stamp and cannot be the one evicted, which
    // lets a caller ask for two fonts in a row.
    if (fontCache.size() >= kFontCache) {
        auto oldest = std::min_element(fontCache.begin(), fontCache.end(),
                                       [](const CachedFont& a, const CachedFont& b) { return a.used < b.used; });
        DeleteObject(oldest->font);
        fontCache.erase(oldest);
    }
    fontCache.push_back(CachedFont{key, font, ++fontClock});
    return font;
}

SIZE Extent(HDC dc, const std::string& s)
{
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, s.c_str(), int(s.size()), &size);
    // A line measured with no height still takes the height of the font, so a blank line keeps its
    // place in the block.
    if (size.cy == 0) {
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        size.cy = tm.tmHeight;
    }
    return size;
}

// Splits at carriage returns and strips one line feed from either end of each piece, so "A\r\nB"
// gives "A" and "B". The result holds at least one line, even for an empty text.
std::vector<std::string> Lines(const std::string& s)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t end = s.find('\r', start);
        std::string line = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        if (!line.empty() && line.front() == '\n')
            line.erase(0, 1);
        if (line.size() > size_t(kLineChars))
            line.resize(kLineChars);
        out.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

// Writes the screen position into the node itself, so callers hand over a copy or a temporary
// node. The printer conversion works on that screen position and has to come second.
void Project(Node* p, int flags, const RECT* view)
{
    Model_GetScreenCoord(p, nullptr, view);
    if (flags & COTDRAW_PRINTING)
        Print_ScreenToPrinter(p);
}

}  // namespace

extern "C" void Cotation_FormatValue(char* out, int size, const CDS* style, int kind, float value, int unit)
{
    float v = ConvertValue(value, kind, unit);
    std::string text = FloatToString(v, 0, style->text.iDecimals);
    const uint32_t layout = style->text.uLayout;
    size_t point = text.find('.');
    // Without LAYOUT_ROUND_DECIMALS, decimals that are all zeros are cut: "12.00" becomes "12"
    // with LAYOUT_ROUND_NO_POINT and "12." otherwise, while "12.50" stays whole.
    if (!(layout & LAYOUT_ROUND_DECIMALS) && text.size() > 2 && point != std::string::npos &&
        text.find_first_not_of('0', point + 1) == std::string::npos)
        text.resize((layout & LAYOUT_ROUND_NO_POINT) ? point : point + 1);
    std::snprintf(out, size_t(size), "%s", text.c_str());
}

// Expands the codes one after the other in a single string, with `end` following the end of the
// measured value through each later replacement. The returned buffer comes from ALLOCPTR and
// belongs to the caller; it is null when the allocation fails. Both output positions are -1 if the
// format has no \M.
extern "C" char* Cotation_ExpandText(const char* format, const CDS* style, int kind, float value,
                                     const float firstNode[3], int toleranceSpaces, int* valueLine, int* valueEnd)
{
    std::string s = format ? format : "";
    int end = -1;
    float factor = 1.0f;
    // An expression in "\( )" gives a factor for the values and coordinates and is itself removed
    // from the text: "\(2)\M" with a value of 5 shows 10. If it cannot be evaluated or is not
    // finite, the factor stays 1; if it is not closed, only the two opening characters go.
    size_t open = s.find("\\(");
    if (open != std::string::npos) {
        size_t close = s.find(')', open + 2);
        if (close == std::string::npos) {
            s.erase(open, 2);
        } else {
            std::string expr = s.substr(open + 2, close - open - 2);
            float f = 0.0f;
            if (Imperial_Evaluate(expr.c_str(), &pVar, &iNbVar, &f, iWorldUnitCode, 1) && std::isfinite(f))
                factor = f;
            s.erase(open, close - open + 1);
        }
    }
    const CotationTextStyle& t = style->text;
    // The superscript two of the ANSI character set, which MakeFont asks for; it follows the unit
    // names of areas.
    const char* square = kind == COTATION_FILL ? "\xB2" : "";
    char number[96];
    size_t at = s.find("\\M");
    if (at != std::string::npos) {
        Cotation_FormatValue(number, sizeof number, style, kind, value * factor, t.iUnit);
        std::string with = number;
        // Taken before the spaces are added, so the end marks where the tolerance starts. "L=\M"
        // with 12.5 gives 2 + 4 = 6, and the reserved spaces run from there.
        end = int(at + with.size());
        with.append(size_t(std::max(0, toleranceSpaces)), ' ');
        s.replace(at, 2, with);
    }
    ReplaceFirst(s, "\\U", std::string(UnitName(t.iUnit)) + square, &end);
    if (s.find("\\m") != std::string::npos) {
        Cotation_FormatValue(number, sizeof number, style, kind, value * factor, t.iUnit2);
        ReplaceFirst(s, "\\m", number, &end);
    }
    ReplaceFirst(s, "\\u", std::string(UnitName(t.iUnit2)) + square, &end);

    time_t now = Clock_GetTime();
    struct tm local {};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    char date[64];
    std::snprintf(date, sizeof date, "%02i/%02i/%i", local.tm_mday, local.tm_mon + 1, year);
    ReplaceFirst(s, "\\D", date, &end);
    // The year is shortened to its last two digits: 2024 gives 24, and 1999 gives -1 + 100 = 99.
    std::snprintf(date, sizeof date, "%02i.%02i.%i", local.tm_mon + 1, local.tm_mday,
                  year >= 2000 ? year - 2000 : year - 2000 + 100);
    ReplaceFirst(s, "\\d", date, &end);
    std::snprintf(date, sizeof date, "%02i:%02i", local.tm_hour, local.tm_min);
    ReplaceFirst(s, "\\T", date, &end);
    const bool pm = local.tm_hour >= 13;
    std::snprintf(date, sizeof date, "%02i:%02i%s", pm ? local.tm_hour - 12 : local.tm_hour, local.tm_min,
                  pm ? "pm" : "am");
    ReplaceFirst(s, "\\t", date, &end);

    // Without a first node the coordinate codes show the origin.
    const float origin[3] = {firstNode ? firstNode[0] : 0.0f, firstNode ? firstNode[1] : 0.0f,
                             firstNode ? firstNode[2] : 0.0f};
    const char* upper[3] = {"\\X", "\\Y", "\\Z"};
    const char* lower[3] = {"\\x", "\\y", "\\z"};
    // Capitals take the first unit and small letters the second, both with the same number of
    // decimals. The factor applies to coordinates as it does to the value.
    for (int k = 0; k < 3; k++)
        if (s.find(upper[k]) != std::string::npos)
            ReplaceFirst(s, upper[k], FloatToString(ConvertLength(origin[k] * factor, t.iUnit), 0, t.iDecimals), &end);
    for (int k = 0; k < 3; k++)
        if (s.find(lower[k]) != std::string::npos)
            ReplaceFirst(s, lower[k], FloatToString(ConvertLength(origin[k] * factor, t.iUnit2), 0, t.iDecimals), &end);
    ReplaceFirst(s, "\\I", szCotationIndex, &end);

    if (valueEnd)
        *valueEnd = end;
    if (valueLine)
        *valueLine = end < 0 ? -1 : int(std::count(s.begin(), s.begin() + end, '\r'));
    char* out = nullptr;
    if (ALLOCPTR(&out, 0, int(s.size()) + 1))
        std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

extern "C" void Cotation_DrawText(HDC dc, Layer* layer, Cotation* c, const CDS* style, const Node* first,
                                  const Node* second, float value, float angle, int flags, const RECT* view)
{
    if (!dc || !c || !style || !first)
        return;
    const bool printing = flags & COTDRAW_PRINTING;
    const int kind = c->iKind;
    // These kinds carry no text of this sort, so reaching here with one is reported as a broken
    // invariant and nothing is drawn.
    if (kind == COTATION_REF_HORIZONTAL || kind == COTATION_REF_VERTICAL || kind == COTATION_HATCH) {
        InvariantBox("cotationtext.cpp", __LINE__);
        return;
    }
    // A copy, since the projection writes into the node and the caller's is const.
    Node p1 = *first;
    Project(&p1, flags, view);
    const CotationTextStyle& ts = style->text;
    // With no text the dimension still gets a frame of 20 by 10 pixels at its first point.
    // Printing leaves the frame alone, because it holds screen positions.
    if (!ts.pText || !ts.pText[0]) {
        if (!printing) {
            const int x = Model_TruncToInt(p1.sx), y = Model_TruncToInt(p1.sy);
            c->ptFrame[0] = {x, y};
            c->ptFrame[1] = {x + 20, y};
            c->ptFrame[2] = {x + 20, y + 10};
            c->ptFrame[3] = {x, y + 10};
        }
        return;
    }
    Node p2{};
    if (second) {
        p2 = *second;
        Project(&p2, flags, view);
    }
    const uint32_t layout = ts.uLayout;
    // LAYOUT_HORIZONTAL wins over LAYOUT_VERTICAL, and the line's own angle serves when neither is
    // set. The slant, in degrees, is added to whichever was chosen: vertical with a slant of 15
    // gives 105 degrees.
    float t = (layout & LAYOUT_HORIZONTAL) ? 0.0f : (layout & LAYOUT_VERTICAL) ? kPi / 2 : angle;
    if (std::isfinite(ts.flSlant))
        t += ts.flSlant * kPi / 180.0f;
    if (!std::isfinite(t))
        t = 0.0f;
    const float ratio = Cotation_CalculViewScaleRatio(flags);
    struct {
        HFONT text, tolerance;
    } fonts{MakeFont(ts.font, ts.font.flHeight, ratio, t), MakeFont(ts.font, style->tolerance.font.flHeight, ratio, t)};
    // The tolerance is measured first, in its own font, because its width decides how many spaces
    // the expansion puts after the value. The font replaced here is put back on each way out
    // below.
    HGDIOBJ oldFont = SelectObject(dc, fonts.tolerance);

    // Room for the tolerance after the value, in spaces of the text font.
    const CotationToleranceStyle& tol = style->tolerance;
    // Relies on the length kinds being numbered up to COTATION_PROJECTED. Other kinds ignore the
    // style's tolerance.
    const bool linear = kind <= COTATION_PROJECTED || kind == COTATION_ANGLE;
    const int tolKind = linear ? tol.iKind : TOLERANCE_NONE;
    int tolWidth = 0, tolHeight = 0;
    std::string upper = tol.szUpper, lower = tol.szLower;
    if (tolKind == TOLERANCE_SYMMETRIC) {
        upper = "\xB1" + upper;
        SIZE e = Extent(dc, upper);
        // tolHeight is the height of one tolerance line, also for a deviation, whose two lines are
        // stacked when drawn.
        tolWidth = e.cx, tolHeight = e.cy;
    } else if (tolKind == TOLERANCE_DEVIATION) {
        SIZE a = Extent(dc, upper), b = Extent(dc, lower);
        tolWidth = std::max(a.cx, b.cx), tolHeight = std::max(a.cy, b.cy);
    }
    SelectObject(dc, fonts.text);
    int spaces = 0;
    if (tolWidth > 0) {
        SIZE sp = Extent(dc, " ");
        // Rounded up so the tolerance fits: 25 pixels with spaces of 4 give (25 + 3) / 4 = 7
        // spaces, or 28 pixels.
        spaces = sp.cx > 0 ? (tolWidth + sp.cx - 1) / sp.cx : 0;
    }
    int valueLine = -1, valueEnd = -1;
    // The coordinate codes and the leader read the dimension's first node.
    float firstNode[3] = {0.0f, 0.0f, 0.0f};
    if (layer && c->piNode && c->iNbNode > 0) {
        // The node entry carries other bits beside the index; the mask removes them before the
        // index is checked against the layer.
        int n = int(uint32_t(c->piNode[0]) & COTATION_NODE_MASK);
        if (n < layer->iNbNode)
            firstNode[0] = layer->pNode[n].x, firstNode[1] = layer->pNode[n].y, firstNode[2] = layer->pNode[n].z;
    }
    char* expanded = Cotation_ExpandText(ts.pText, style, kind, value, firstNode, spaces, &valueLine, &valueEnd);
    if (!expanded) {
        SelectObject(dc, oldFont);
        return;
    }
    const std::string text = expanded;
    // The expanded buffer is released as soon as it is copied, so no later path has to free it.
    ALLOCPTR(&expanded, 0, 0);
    const std::vector<std::string> lines = Lines(text);
    std::vector<SIZE> sizes;
    int W = 0, H = 0, lineH = 0;
    for (const std::string& l : lines) {
        SIZE e = Extent(dc, l);
        sizes.push_back(e);
        W = std::max(W, int(e.cx));
        // The tallest line sets the step for all lines, which keeps them evenly spaced and makes
        // the block's height a plain product.
        lineH = std::max(lineH, int(e.cy));
    }
    H = lineH * int(lines.size());
    // Width of the value's line up to the end of the value.
    int valueX = 0;
    if (valueLine >= 0 && valueEnd >= 0) {
        size_t lineStart = 0;
        // valueLine was counted from carriage returns in this same text, so each search finds one.
        for (int k = 0; k < valueLine; k++)
            lineStart = text.find('\r', lineStart) + 1;
        std::string head = text.substr(lineStart, size_t(valueEnd) - lineStart);
        if (!head.empty() && head.front() == '\n')
            head.erase(0, 1);
        // Measured while the text font is still selected; the tolerance is later drawn at this
        // distance along the line.
        valueX = Extent(dc, head).cx;
    }

    const float cs = std::cos(t), sn = std::sin(t);
    // along = (c, -s), down = (s, c) on screen.
    float ox = p1.sx, oy = p1.sy;
    // Both move the block's top left corner in the text's own directions. At t = 0 they go right
    // and down the screen; at a quarter turn alongBy goes up and downBy goes right.
    auto alongBy = [&](float d) { ox += d * cs, oy -= d * sn; };
    auto downBy = [&](float d) { ox += d * sn, oy += d * cs; };
    const float fW = float(W), fH = float(H);
    if (kind <= COTATION_PROJECTED) {
        // Along the line, the block starts at the first point, is centred between the two, or ends
        // at the second. Then its bottom edge, its middle or, by default, its top edge is set on
        // the line.
        if (layout & LAYOUT_ALONG) {
            if ((layout & LAYOUT_POS_MIDDLE) && second) {
                ox = (p1.sx + p2.sx) / 2, oy = (p1.sy + p2.sy) / 2;
                alongBy(-fW / 2);
            } else if ((layout & LAYOUT_POS_RIGHT) && second) {
                ox = p2.sx, oy = p2.sy;
                alongBy(-fW);
            }
            if (layout & LAYOUT_ABOVE)
                downBy(-fH);
            else if (layout & LAYOUT_ON)
                downBy(-fH / 2);
        } else {
            // Text not laid along the line is centred on the middle of the line in both
            // directions, and the above, on and position bits are not read.
            if (second)
                ox = (p1.sx + p2.sx) / 2, oy = (p1.sy + p2.sy) / 2;
            alongBy(-fW / 2);
            downBy(-fH / 2);
        }
    } else if (kind == COTATION_ANGLE) {
        // Centred on the point first, so half a height more is enough to bring the bottom or top
        // edge onto it.
        alongBy(-fW / 2);
        downBy(-fH / 2);
        if (layout & LAYOUT_ALONG) {
            if (layout & LAYOUT_ABOVE)
                downBy(-fH / 2);
            else if (layout & LAYOUT_BELOW)
                downBy(fH / 2);
        }
    } else {
        const int points = c->pPoint ? Cotation_GetPointCount(c) : 0;
        if (points >= 2) {
            // Beside the leader's end, on the side its last piece runs to.
            Node a{}, b{};
            // Points are three floats each, relative to the first node; with 3 points q starts at
            // float 3, the second point. Only the side is read from this last piece, and the block
            // is still placed from p1. A piece running straight up or down counts as left.
            const float* q = c->pPoint + 3 * (points - 2);
            a.x = firstNode[0] + q[0], a.y = firstNode[1] + q[1], a.z = firstNode[2] + q[2];
            b.x = firstNode[0] + q[3], b.y = firstNode[1] + q[4], b.z = firstNode[2] + q[5];
            Project(&a, flags, view);
            Project(&b, flags, view);
            if (b.sx > a.sx)
                alongBy(2.0f);
            else
                alongBy(-(fW + 2.0f));
            downBy(-fH / 2);
        } else {
            if (layout & LAYOUT_ABOVE)
                downBy(-fH);
            else if (layout & LAYOUT_ON)
                downBy(-fH / 2);
            // Here the position bits place the block relative to the point: ending at it, centred
            // on it, or starting at it when neither bit is set.
            if (layout & LAYOUT_POS_LEFT)
                alongBy(-fW);
            else if (layout & LAYOUT_POS_MIDDLE)
                alongBy(-fW / 2);
        }
    }
    // Fixed to whole pixels once, so the lines, the tolerance and the frame all start from the
    // same corner.
    ox = float(Model_TruncToInt(ox));
    oy = float(Model_TruncToInt(oy));

    // The colour is an index into the palette: a negative one becomes 0, and others keep their low
    // 8 bits.
    const COLORREF colour = PALETTEINDEX(static_cast<WORD>(ts.iColor < 0 ? 0 : ts.iColor & 0xFF));
    COLORREF oldText = SetTextColor(dc, colour);
    COLORREF oldBk = SetBkColor(dc, RGB(255, 255, 255));
    int oldMode = SetBkMode(dc, (ts.font.uStyle & FONT_TRANSPARENT) ? TRANSPARENT : OPAQUE);
    UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    for (size_t k = 0; k < lines.size(); k++) {
        const int w = int(sizes[k].cx);
        float shift = 0.0f;
        // Shorter lines are moved along the text within the block's width: with W = 100 and a line
        // of 60, by 20 when centred and 40 when right-aligned.
        if (layout & LAYOUT_CENTRE)
            shift = float(W - w) / 2;
        else if (layout & LAYOUT_RIGHT)
            shift = float(W - w);
        // Line k lies k line heights down the rotated block, and the shift runs along it, so both
        // terms enter x and y.
        const float lx = ox + float(k) * float(lineH) * sn + shift * cs;
        const float ly = oy + float(k) * float(lineH) * cs - shift * sn;
        TextOut(dc, Model_TruncToInt(lx), Model_TruncToInt(ly), lines[k].c_str(), int(lines[k].size()));
        if (int(k) != valueLine || tolKind == TOLERANCE_NONE)
            continue;
        SelectObject(dc, fonts.tolerance);
        const bool two = tolKind == TOLERANCE_DEVIATION;
        float down = 0.0f;
        if (tol.uAlign & TOLERANCE_MIDDLE)
            down = float(lineH - (two ? 2 : 1) * tolHeight) / 2;
        else if (tol.uAlign & TOLERANCE_BOTTOM)
            down = float(lineH - (two ? 2 : 1) * tolHeight);
        const float tx = lx + float(valueX) * cs + down * sn;
        const float ty = ly - float(valueX) * sn + down * cs;
        TextOut(dc, Model_TruncToInt(tx), Model_TruncToInt(ty), upper.c_str(), int(upper.size()));
        if (two)
            TextOut(dc, Model_TruncToInt(tx + float(tolHeight) * sn), Model_TruncToInt(ty + float(tolHeight) * cs),
                    lower.c_str(), int(lower.size()));
        // The lines that follow need the text font again.
        SelectObject(dc, fonts.text);
    }
    if (!printing) {
        // A minimum of 20 by 10 pixels keeps a tiny text's frame from shrinking to nothing. The
        // corners run from top left through top right, as in the frame of an empty text.
        const float w = float(std::max(W, 20)), h = float(std::max(H, 10));
        auto at = [&](float a, float d) {
            return POINT{Model_TruncToInt(ox + a * cs + d * sn), Model_TruncToInt(oy - a * sn + d * cs)};
        };
        c->ptFrame[0] = at(0, 0);
        c->ptFrame[1] = at(w, 0);
        c->ptFrame[2] = at(w, h);
        c->ptFrame[3] = at(0, h);
    }
    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
    SetBkColor(dc, oldBk);
    SetTextColor(dc, oldText);
    // Windows does not delete a font that is still selected, so the cached one must leave the
    // device context before the cache can evict it.
    SelectObject(dc, oldFont);
}
