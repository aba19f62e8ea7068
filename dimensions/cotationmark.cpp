// End marks, leaders and hatch lines: the pieces the dimension drawing, the
// pattern drawing and the palette's preview share. Paper sizes become
// pixels at the view-scale ratio of the drawing flags.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/extrema.h"
#include "model/geom.h"
#include "model/metrics.h"

#include "views/mydraw.h"
#include "views/paint.h"
#include "views/print.h"

#include "dimensions/cotationdraw.h"
#include "dimensions/cotationgdi.h"
#include "dimensions/scanlines.h"
#include "tools/spline.h"

namespace {

using cotgdi::kPi;
using cotgdi::PaletteColour;
using cotgdi::PenWidth;
using cotgdi::Trunc;

int PenPixels(float width, float ratio) { return PenWidth(Cotation_PaperToPixels(width, ratio)); }

void Segment(HDC dc, float x1, float y1, float x2, float y2)
{
    MoveToEx(dc, Trunc(x1), Trunc(y1), nullptr);
    LineTo(dc, Trunc(x2), Trunc(y2));
}

// Point at `length` from (x, y) in direction `angle` (y up).
POINT Polar(int x, int y, float length, float angle)
{
    return POINT{Trunc(float(x) + length * std::cos(angle)), Trunc(float(y) - length * std::sin(angle))};
}

void Triangle(HDC dc, POINT a, POINT b, POINT c)
{
    POINT p[3] = {a, b, c};
    Polygon(dc, p, 3);
}

void Circle(HDC dc, int x, int y, float r)
{
    int k = Trunc(r);
    Ellipse(dc, x - k, y - k, x + k, y + k);
}

void Tick(HDC dc, int x, int y, float t, float angle)
{
    POINT a = Polar(x, y, t / 2, angle + kPi / 2);
    POINT b = Polar(x, y, t / 2, angle - kPi / 2);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

void Slash(HDC dc, int x, int y, float t, float angle)
{
    POINT a = Polar(x, y, t / 2, angle + kPi / 4);
    POINT b = Polar(x, y, t / 2, angle - 3 * kPi / 4);
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

// Screen point of a world point, mapped to the printer when printing.
void Project(Node* p, int flags, const RECT* view)
{
    Model_GetScreenCoord(p, nullptr, view);
    if (flags & COTDRAW_PRINTING)
        Print_ScreenToPrinter(p);
}

// A line in the pen's style: solid, or dashed with line style type - 1.
void StyledSegment(HDC dc, const LineStyle* style, float ratio, float x1, float y1, float x2, float y2)
{
    if (style)
        Vector_DrawStyledLine(dc, x1, y1, x2, y2, style, ratio, 0, nullptr, 0, 0.0f, 0.0f);
    else
        Segment(dc, x1, y1, x2, y2);
}

const LineStyle* StyleOfType(int type)
{
    if (type < 1 || type > iNbLineStyle || !pLineStyle)
        return nullptr;
    return &pLineStyle[type - 1];
}

}  // namespace

extern "C" void Cotation_DrawArrow(HDC dc, int x, int y, int kind, float angle, const CotationPen* pen,
                                   float arrowAngle, float arrowLength, float circleRadius, float flagSize, int flags)
{
    if (!dc || kind <= 0 || kind > 13 || !pen || !std::isfinite(angle))
        return;
    const float ratio = Cotation_CalculViewScaleRatio(flags);
    const float L = Cotation_PaperToPixels(arrowLength, ratio);
    const float R = Cotation_PaperToPixels(circleRadius, ratio);
    const float T = Cotation_PaperToPixels(flagSize, ratio);
    if (!std::isfinite(L) || !std::isfinite(R) || !std::isfinite(T))
        return;
    const float m = arrowAngle * kPi / 180.0f;
    const float a = angle + (kind >= 4 && kind <= 6 ? kPi : 0.0f);
    const COLORREF colour = PaletteColour(pen->iColor);
    HPEN hpen = CreatePen(PS_SOLID, PenPixels(pen->flWidth, ratio), colour);
    HBRUSH brush = kind == 3 || kind == 6 || kind == 7 ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))
                                                       : CreateSolidBrush(colour);
    HGDIOBJ oldPen = SelectObject(dc, hpen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    const POINT tip{x, y};
    const POINT w1 = Polar(x, y, L, a + m), w2 = Polar(x, y, L, a - m);
    switch (kind) {
    case 1:
    case 4:
        MoveToEx(dc, w1.x, w1.y, nullptr);
        LineTo(dc, x, y);
        LineTo(dc, w2.x, w2.y);
        break;
    case 2:
    case 3:
    case 5:
    case 6: Triangle(dc, tip, w1, w2); break;
    case 7:
    case 8: Circle(dc, x, y, R); break;
    case 9:
        Circle(dc, x, y, R);
        Tick(dc, x, y, T, a);
        break;
    case 10: Tick(dc, x, y, T, a); break;
    case 11: Slash(dc, x, y, T, a); break;
    case 12:
        Tick(dc, x, y, T, a);
        Slash(dc, x, y, T, a);
        break;
    case 13: {
        POINT s = Polar(x, y, T / 2, a - 2 * kPi / 3);
        POINT p = Polar(x, y, T, a + kPi / 3);
        POINT pe = Polar(p.x, p.y, T / 2, a - kPi / 3);
        MoveToEx(dc, s.x, s.y, nullptr);
        LineTo(dc, p.x, p.y);
        LineTo(dc, pe.x, pe.y);
        POINT s2 = Polar(x, y, T / 2, a - kPi / 3);
        POINT q = Polar(x, y, T, a + 2 * kPi / 3);
        POINT qe = Polar(q.x, q.y, T / 2, a + 4 * kPi / 3);
        MoveToEx(dc, s2.x, s2.y, nullptr);
        LineTo(dc, q.x, q.y);
        LineTo(dc, qe.x, qe.y);
        break;
    }
    default: break;
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(hpen);
    DeleteObject(brush);
}

extern "C" void Cotation_DrawDesignator(HDC dc, const CotationDesignatorStyle* style, const float* points, Node* point,
                                        int flags, const RECT* view)
{
    if (!dc || !style || !point)
        return;
    const int count = points ? style->iNbPoint : 0;
    const float ratio = Cotation_CalculViewScaleRatio(flags);
    // Screen points of the anchor and the leader's points.
    std::vector<Node> pts(size_t(count) + 1);
    pts[0] = *point;
    for (int i = 1; i <= count; i++) {
        pts[size_t(i)].x = point->x + points[3 * (i - 1)];
        pts[size_t(i)].y = point->y + points[3 * (i - 1) + 1];
        pts[size_t(i)].z = point->z + points[3 * (i - 1) + 2];
    }
    for (Node& p : pts)
        Project(&p, flags, view);

    const COLORREF colour = PaletteColour(style->pen.iColor);
    HPEN hpen = CreatePen(PS_SOLID, PenPixels(style->pen.flWidth, ratio), colour);
    HGDIOBJ oldPen = SelectObject(dc, hpen);
    const LineStyle* dash = StyleOfType(style->pen.iLineType);
    const bool hook = style->uFlags & DESIGNATOR_HOOK;
    const float h = Cotation_PaperToPixels(style->flArrowLength, ratio);
    const size_t n = pts.size();
    float tipAngle = 0.0f;
    // Both shapes end on the last point (a spline passes through it).
    const Node last = pts[n - 1];

    if ((style->uFlags & DESIGNATOR_SHAPE_MASK) == DESIGNATOR_SPLINE && n >= 2) {
        // 1-based points for the spline routines, repeats dropped.
        std::vector<float> raw(3 * (n + 1), 0.0f);
        auto P = reinterpret_cast<float(*)[3]>(raw.data());
        for (size_t i = 0; i < n; i++) {
            P[i + 1][0] = pts[i].sx;
            P[i + 1][1] = pts[i].sy;
            P[i + 1][2] = 0.0f;
        }
        int m = int(n);
        Spline_RemoveDoublePoints(P, &m);
        if (m >= 2) {
            float start = Math_Angle2D(P[1][0], P[1][1], P[2][0], P[2][1]) * 57.29578f;
            float end = Math_Angle2D(P[m - 1][0], P[m - 1][1], P[m][0], P[m][1]) * 57.29578f;
            if (hook)
                end = P[m][0] > P[m - 1][0] ? 0.0f : 180.0f;
            std::vector<float> draw(3 * size_t(m + 1), 0.0f), work(size_t(2 * m + 2), 0.0f);
            auto D = reinterpret_cast<float(*)[3]>(draw.data());
            float s = 0.0f, sigma = 1.0f;
            Spline_PrepareData(m, P, &start, &end, D, work.data(), &s, &sigma);
            int pos = 0;
            float acc = 0.0f, prev[3], cur[3];
            Spline_Get3DNode(0.0f, prev, m, P, D, s, sigma, &pos, &acc);
            const float tip[2] = {prev[0], prev[1]};
            bool found = false;
            float along = 0.0f;
            for (int k = 1; k <= 200; k++) {
                Spline_Get3DNode(-float(k) * 0.005f, cur, m, P, D, s, sigma, &pos, &acc);
                StyledSegment(dc, dash, ratio, prev[0], prev[1], cur[0], cur[1]);
                along += std::hypot(cur[0] - prev[0], cur[1] - prev[1]);
                if (!found && along >= h) {
                    tipAngle = Math_Angle2D(tip[0], -tip[1], cur[0], -cur[1]);
                    found = true;
                }
                prev[0] = cur[0], prev[1] = cur[1], prev[2] = cur[2];
            }
            if (!found)
                tipAngle = Math_Angle2D(tip[0], -tip[1], prev[0], -prev[1]);
        }
    } else if (n >= 2) {
        for (size_t i = 0; i + 1 < n; i++) {
            float x1 = pts[i].sx, y1 = pts[i].sy, x2 = pts[i + 1].sx, y2 = pts[i + 1].sy;
            if (hook && i + 2 == n) {
                // The last piece ends short and a level stroke of h reaches the point.
                float moved = x2 > x1 ? x2 - h : x2 + h;
                StyledSegment(dc, dash, ratio, x1, y1, moved, y2);
                StyledSegment(dc, dash, ratio, moved, y2, x2, y2);
                if (i == 0)
                    x2 = moved;
            } else {
                StyledSegment(dc, dash, ratio, x1, y1, x2, y2);
            }
            if (i == 0)
                tipAngle = Math_Angle2D(x1, -y1, x2, -y2);
        }
    }
    SelectObject(dc, oldPen);
    DeleteObject(hpen);

    if (n >= 2)
        Cotation_DrawArrow(dc, Trunc(pts[0].sx), Trunc(pts[0].sy), style->iEnd, tipAngle, &style->pen,
                           style->flArrowAngle, style->flArrowLength, style->flCircleRadius, style->flFlagSize, flags);
    *point = last;
}

extern "C" int Cotation_ClipSegment(const RECT* r, float* x1, float* y1, float* x2, float* y2)
{
    auto outsideX = [&] {
        int a = Trunc(*x1), b = Trunc(*x2);
        return (a < r->left && b < r->left) || (a > r->right && b > r->right);
    };
    int ay = Trunc(*y1), by = Trunc(*y2);
    if (outsideX() || (ay < r->top && by < r->top) || (ay > r->bottom && by > r->bottom))
        return 0;
    auto cutY = [](float* xa, float* ya, float xb, float yb, float y) {
        *xa += (xb - *xa) * (y - *ya) / (yb - *ya);
        *ya = y;
    };
    auto cutX = [](float* xa, float* ya, float xb, float yb, float x) {
        *ya += (yb - *ya) * (x - *xa) / (xb - *xa);
        *xa = x;
    };
    const float top = float(r->top), bottom = float(r->bottom), left = float(r->left), right = float(r->right);
    if (Trunc(*y1) < r->top)
        cutY(x1, y1, *x2, *y2, top);
    else if (Trunc(*y2) < r->top)
        cutY(x2, y2, *x1, *y1, top);
    if (outsideX())
        return 0;
    if (Trunc(*y1) > r->bottom)
        cutY(x1, y1, *x2, *y2, bottom);
    else if (Trunc(*y2) > r->bottom)
        cutY(x2, y2, *x1, *y1, bottom);
    if (outsideX())
        return 0;
    if (Trunc(*x1) < r->left)
        cutX(x1, y1, *x2, *y2, left);
    else if (Trunc(*x2) < r->left)
        cutX(x2, y2, *x1, *y1, left);
    if (outsideX())
        return 0;
    if (Trunc(*x1) > r->right)
        cutX(x1, y1, *x2, *y2, right);
    else if (Trunc(*x2) > r->right)
        cutX(x2, y2, *x1, *y1, right);
    return 1;
}

extern "C" void Cotation_SetHatchRecord(LineStyle* record, const float* dashes, int count, float x0, float y0, float dx)
{
    // The dashes may be the record's own (a pen's style copied into it
    // first): they are kept aside before the record is cleared.
    count = dashes ? std::clamp(count, 0, 16) : 0;
    float kept[16];
    for (int i = 0; i < count; i++)
        kept[i] = dashes[i];
    std::memset(record, 0, sizeof *record);
    std::copy(kept, kept + count, record->flLength);
    record->iNbLength = count;
    record->flStartOffset = x0;
    // The across-line origin rides in the reserved word, as float bits.
    std::memcpy(&record->iReserved, &y0, sizeof y0);
    record->flOffsetStep = dx;
}

extern "C" float Cotation_GetHatchRecordY0(const LineStyle* record)
{
    float y0;
    std::memcpy(&y0, &record->iReserved, sizeof y0);
    return y0;
}

extern "C" void Cotation_PenRecord(LineStyle* record, int lineType)
{
    const LineStyle* style = StyleOfType(lineType);
    if (style)
        *record = *style;
    else
        std::memset(record, 0, sizeof *record);
}

namespace {

// Hatch lines are cut to the window with room to spare: the ends of a line
// that stay within this many pixels of the window are taken as the outline
// gives them, farther ones are brought in first. Zoomed in far, the edges
// of the outline lie millions of pixels away, where a float no longer holds
// a pixel and a cut at the window's edge would land pixels off; within the
// margin it stays within a small fraction of a pixel. And the lines cost
// what shows of them, however much of the outline lies off the window.
constexpr double kWindowMargin = 16384.0;

// The window widened by the margin.
struct WindowBand {
    double left, top, right, bottom;
    explicit WindowBand(const RECT& r)
        : left(r.left - kWindowMargin), top(r.top - kWindowMargin), right(r.right + kWindowMargin),
          bottom(r.bottom + kWindowMargin)
    {
    }
    bool Holds(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }

    // The crossings u1 < u2 of the line v of a family turned by (c, s)
    // (x = u c + v s, y = v c - u s) brought into the band; false when the
    // pair lies wholly outside it.
    bool Keep(double v, float c, float s, float* u1, float* u2) const
    {
        double lo = -HUGE_VAL, hi = HUGE_VAL;
        // base + k u within [a, b].
        auto within = [&](double a, double b, double base, double k) {
            if (k == 0.0)
                return base >= a && base <= b;
            double from = (a - base) / k, to = (b - base) / k;
            if (from > to)
                std::swap(from, to);
            lo = std::max(lo, from);
            hi = std::min(hi, to);
            return true;
        };
        if (!within(left, right, v * s, c) || !within(top, bottom, v * c, -double(s)) || lo > hi || *u2 < lo ||
            *u1 > hi)
            return false;
        if (*u1 < lo)
            *u1 = float(lo);
        if (*u2 > hi)
            *u2 = float(hi);
        return true;
    }

    // The polygon cut to the band, one side after the other.
    void Cut(std::vector<std::array<double, 2>>* polygon) const
    {
        const double edge[4] = {left, top, right, bottom};
        for (int side = 0; side < 4 && !polygon->empty(); side++) {
            const int axis = side & 1;
            const double limit = edge[side];
            auto inside = [&](const std::array<double, 2>& p) {
                return side < 2 ? p[axis] >= limit : p[axis] <= limit;
            };
            std::vector<std::array<double, 2>> out;
            for (size_t i = 0; i < polygon->size(); i++) {
                const std::array<double, 2>& a = (*polygon)[i];
                const std::array<double, 2>& b = (*polygon)[(i + 1) % polygon->size()];
                if (inside(a))
                    out.push_back(a);
                if (inside(a) != inside(b)) {
                    const double t = (limit - a[axis]) / (b[axis] - a[axis]);
                    std::array<double, 2> p;
                    p[axis] = limit;
                    p[1 - axis] = a[1 - axis] + t * (b[1 - axis] - a[1 - axis]);
                    out.push_back(p);
                }
            }
            polygon->swap(out);
        }
    }
};

// The outline of a hatch filled in the colour of its lines; cut to the
// window's band first when a corner lies beyond it.
void FillOutline(HDC dc, const Layer* layer, const int32_t* entries, int count, int colour, const WindowBand* band)
{
    std::vector<std::array<double, 2>> corners;
    corners.reserve(size_t(count));
    bool far = false;
    for (int i = 0; i < count; i++) {
        const int n = int(uint32_t(entries[i]) & COTATION_NODE_MASK);
        if (n >= layer->iNbNode)
            return;
        const Node& p = layer->pNode[n];
        corners.push_back({p.sx, p.sy});
        far = far || (band && !band->Holds(p.sx, p.sy));
    }
    if (far)
        band->Cut(&corners);
    if (corners.empty())
        return;
    std::vector<POINT> points;
    points.reserve(corners.size());
    for (const auto& p : corners)
        points.push_back(POINT{Trunc(float(p[0])), Trunc(float(p[1]))});
    HBRUSH brush = CreateSolidBrush(PaletteColour(colour));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, points.data(), int(points.size()));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
}

}  // namespace

extern "C" void Cotation_DrawHatchLines(HDC dc, Layer* layer, const int32_t* entries, int count, float angle,
                                        float spacing, int colour, float width, const LineStyle* record, int flags,
                                        const RECT* clip, float originX, float originY)
{
    ScanOutline outline;
    if (!dc || !record || !outline.Build(layer, entries, count, angle))
        return;
    const float c = outline.c, s = outline.s;
    const float ratio = Cotation_CalculViewScaleRatio(flags);
    const float across =
        ratio * COTATION_INCH_PER_UNIT *
        std::sqrt((flCurMediaVRes * c) * (flCurMediaVRes * c) + (flCurMediaHRes * s) * (flCurMediaHRes * s));
    // A zero zoom or spacing gives no step: no lines rather than an endless scan.
    const double step = double(across) * spacing;
    const double phase = double(across) * Cotation_GetHatchRecordY0(record) + double(originX) * s + double(originY) * c;
    // Only the lines that cross the drawn rectangle are made, however the
    // layer is classed against it: the others would cost their length and
    // show nothing.
    double from = outline.vmin, limit = outline.vmax;
    const bool clipping = clip != nullptr;
    if (clipping) {
        const float cx[4] = {float(clip->left), float(clip->right), float(clip->right), float(clip->left)};
        const float cy[4] = {float(clip->top), float(clip->top), float(clip->bottom), float(clip->bottom)};
        double cmin = cx[0] * s + cy[0] * c, cmax = cmin;
        for (int i = 1; i < 4; i++) {
            cmin = std::min(cmin, double(cx[i] * s + cy[i] * c));
            cmax = std::max(cmax, double(cx[i] * s + cy[i] * c));
        }
        from = std::max(from, cmin);
        limit = std::min(limit, cmax + step);
    }
    // Lines closer than a pixel would cover the outline whole, one line of
    // pixels after another, however many there are: the outline is filled
    // in their colour at once.
    const WindowBand band(clipping ? *clip : RECT{});
    if (step > 0.0 && step < 1.0) {
        FillOutline(dc, layer, entries, count, colour, clipping ? &band : nullptr);
        return;
    }
    const int w = PenPixels(width, ratio);
    const bool direct = w == 1 && !(flags & (COTDRAW_NOT_SURFACE | COTDRAW_PRINTING | COTDRAW_PREVIEW)) &&
                        bPaintWithBitBlt && dc == hdcMyDraw && pfnMyDrawLine && clip;
    HPEN pen = nullptr;
    HGDIOBJ oldPen = nullptr;
    if (direct) {
        MyDraw_SetColor(colour);
    } else {
        pen = CreatePen(PS_SOLID, w, PaletteColour(colour));
        oldPen = SelectObject(dc, pen);
    }
    // A round pen more than twice as wide as the window's diagonal paints
    // all of the window from any point of it: the first solid line that
    // reaches the window fills it in the pen's colour, and the others have
    // nothing to add. (Zoomed in at a view scale held far below the zoom,
    // one line's pen covers the window many times over.)
    const bool paintsWindow =
        pen && clipping && record->iNbLength < 2 && GetROP2(dc) == R2_COPYPEN &&
        0.499 * w > std::hypot(double(clip->right - clip->left), double(clip->bottom - clip->top)) + 2.0;
    bool painted = false;
    outline.Scan(
        phase, step, from, limit,
        [&](float x1, float y1, float x2, float y2, int k) {
            if (painted || (clipping && !Cotation_ClipSegment(clip, &x1, &y1, &x2, &y2)))
                return;
            if (paintsWindow) {
                HBRUSH brush = CreateSolidBrush(PaletteColour(colour));
                FillRect(dc, clip, brush);
                DeleteObject(brush);
                painted = true;
                return;
            }
            Vector_DrawStyledLine(dc, x1, y1, x2, y2, record, ratio, k, direct ? clip : nullptr,
                                  direct ? layer->iClipState : 0, originX, originY);
        },
        [&](double v, float* u1, float* u2) { return !clipping || band.Keep(v, c, s, u1, u2); });
    if (pen) {
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}
