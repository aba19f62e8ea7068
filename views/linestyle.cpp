// Segment drawing and the dashed-line painter. A layer's segments reach the
// screen in one of three ways: a GDI pen segment by segment (printers, wide
// or styled lines), batched polylines (thin lines straight into a window), or
// the off-screen surface's rasteriser with no GDI call at all. Also the line
// styles (the defaults and their editor) and the layers' line attributes.
#include "views/linestyle.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/clip.h"
#include "model/document.h"
#include "model/extrema.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/grid.h"
#include "views/mydraw.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/print.h"
#include "views/viewprefs.h"
#include "views/windowdc.h"

// Paints the segments of layers, plain, thick or dashed, and manages the dash patterns and line
// attributes that steer the painting. Vector_DrawLayer picks a route for a whole layer, while
// Vector_DrawOne and Vector_DrawBetweenNodes draw single segments; dashed lines go through
// Vector_DrawStyledLine, which hands its pieces to Piece. Painter and editors share the global
// table pLineStyle, where line type 0 is a plain line and type k uses entry k - 1.
// Vector_DrawLayer reads screen positions already stored in the nodes, so these must be computed
// beforehand. The editors work on copies that are written back on OK.
static_assert(sizeof(LineStyle) == 80, "a line style keeps its 80-byte form in memory");

// Allocated with ALLOCPTR and replaced as a whole by EditLine_InitDefaultStyles and
// LineStyle_SetAll. A pointer obtained from StyleOf is dangling after either of them, so it must
// not be kept across such a call.
LineStyle* pLineStyle = nullptr;
int iNbLineStyle = 0;

namespace {

// The largest number of segments handed to one PolyPolyline call. A layer of 20000 visible
// segments goes out as 8192, 8192 and 3616.
constexpr int kChunk = 8192;

bool MatchEpure() { return sMatchSystem.bMatchEpure == 1; }

// Line types count from 1: with ten styles loaded, type 3 gives entry 2, while type 0 or 11 gives
// null. Callers draw a plain line for null, so a layer that refers to a style no longer in the
// table stays visible.
const LineStyle* StyleOf(const Layer* layer)
{
    int t = layer->iLineType;
    if (t < 1 || t > iNbLineStyle || !pLineStyle)
        return nullptr;
    return &pLineStyle[t - 1];
}

// While this holds, the single-segment painters recompute the screen positions of both ends before
// they draw, instead of using those stored in the nodes.
bool LiveMove() { return bToolPickMode && Draw_ToolMovesSelection(iToolPickFlags, iToolPickParam); }

// Segment s of the layer as screen points; from the nodes or the extra points.
struct Segments {
    const Layer* layer;
    bool extra;
    // Extra points come in pairs, one pair per segment, so 6 points make 3 segments. When they are
    // used they stand in for the layer's own vectors, which are then not read.
    int count() const { return extra ? layer->iNbExtraPoint / 2 : layer->iNbVector; }
    bool get(int s, float* x1, float* y1, float* x2, float* y2) const
    {
        if (extra) {
            // Four floats per segment, x and y of each end: segment 2 starts at float 8.
            const float* p = layer->pExtraPoint + 4 * s;
            *x1 = p[0];
            *y1 = p[1];
            *x2 = p[2];
            *y2 = p[3];
            return true;
        }
        const Vector& v = layer->pVector[s];
        // A vector may name a node outside the array; it is skipped here before the nodes are
        // touched. On false the four outputs stay unset, so callers must move on to the next
        // segment.
        if (v.a < 0 || v.b < 0 || v.a >= layer->iNbNode || v.b >= layer->iNbNode)
            return false;
        const Node& a = layer->pNode[v.a];
        const Node& b = layer->pNode[v.b];
        // One hidden end is enough to hide the whole segment.
        if ((a.uFlags | b.uFlags) & NODE_HIDDEN)
            return false;
        *x1 = a.sx;
        *y1 = a.sy;
        *x2 = b.sx;
        *y2 = b.sy;
        return true;
    }
};

// A cheap rejection, not a clip: true only when both ends lie beyond the same side. For a
// rectangle 0 to 100, the segment (-10,5) to (5,-10) misses the corner and is still kept. Points
// on the border count as inside.
bool BeyondOneSide(int x1, int y1, int x2, int y2, const RECT* r)
{
    return (x1 < r->left && x2 < r->left) || (x1 > r->right && x2 > r->right) || (y1 < r->top && y2 < r->top) ||
           (y1 > r->bottom && y2 > r->bottom);
}

int Trunc(float v) { return Model_TruncToInt(v); }

// Draws one piece of a styled line: into the surface when a rectangle is
// given, else on the DC.
void Piece(HDC dc, float xa, float ya, float xb, float yb, const RECT* clip, int clipState)
{
    int x1 = Trunc(xa), y1 = Trunc(ya), x2 = Trunc(xb), y2 = Trunc(yb);
    if (clip) {
        if (!pfnMyDrawLine)
            return;
        // The rasteriser is given only the end point; it starts from the pen position in these two
        // globals, so they must be set before each call.
        iMyDrawPenX = x1;
        iMyDrawPenY = y1;
        pfnMyDrawLine(x2, y2, clip, clipState == 1 ? 1 : 0);
        return;
    }
    MoveToEx(dc, x1, y1, nullptr);
    // GDI leaves the end pixel out: a zero-length piece still shows a dot
    // (none at the end of the int range, where a far piece's ends are held
    // and no device reaches).
    LineTo(dc, x1 == x2 && y1 == y2 ? std::min(x2, INT_MAX - 1) + 1 : x2, y2);
}

// Cuts a float segment to a rectangle (right and bottom included); false when
// nothing is left.
bool ClipFloat(const RECT* r, float* x1, float* y1, float* x2, float* y2)
{
    // t runs from 0 at the first end to 1 at the second, and each side of the rectangle narrows
    // the range t0 to t1. For x from 0 to 100, the segment (-50,10) to (150,10) gets t0 = 0.25
    // from the left side and t1 = 0.75 from the right, leaving (0,10) to (100,10).
    float t0 = 0.0f, t1 = 1.0f;
    const float dx = *x2 - *x1, dy = *y2 - *y1;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {*x1 - static_cast<float>(r->left), static_cast<float>(r->right) - *x1,
                        *y1 - static_cast<float>(r->top), static_cast<float>(r->bottom) - *y1};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side: it is either wholly outside or not limited by
        // it, and dividing by p would be meaningless.
        if (p[i] == 0.0f) {
            if (q[i] < 0.0f)
                return false;
            continue;
        }
        float t = q[i] / p[i];
        // A negative p means the segment enters across this side, which can only raise t0; a
        // positive p means it leaves, which can only lower t1. When the two would cross, nothing
        // lies inside.
        if (p[i] < 0.0f) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
    }
    // The start is saved because the first two results overwrite *x1 and *y1 while the second end
    // still has to be computed from the original point.
    const float ox = *x1, oy = *y1;
    *x1 = ox + t0 * dx;
    *y1 = oy + t0 * dy;
    *x2 = ox + t1 * dx;
    *y2 = oy + t1 * dy;
    return true;
}

// The caller must have selected the pen already. A style takes precedence over the width: dashes
// get their thickness from the pen, while a plain wide line is built from shifted copies by
// Vector_DrawThickLine.
void SegmentWithPen(HDC dc, const LineStyle* style, float x1, float y1, float x2, float y2, int width)
{
    if (style) {
        Vector_DrawStyledLine(dc, x1, y1, x2, y2, style, 1.0f, 0, nullptr, 0, 0.0f, 0.0f);
        return;
    }
    if (width > 1) {
        Vector_DrawThickLine(dc, Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), width);
        return;
    }
    MoveToEx(dc, Trunc(x1), Trunc(y1), nullptr);
    LineTo(dc, Trunc(x2), Trunc(y2));
}

// Draws the part of the line that lies beyond `to`, seen from `from`. Without a rectangle the
// projected ends go to GDI unclipped.
void DrawRay(HDC dc, const Node* from, const Node* to, int drawFlags, const RECT* rect)
{
    int x1, y1, x2, y2;
    if (!Vector_ProjectRay(from, to, &x1, &y1, &x2, &y2, drawFlags))
        return;
    if (rect && !Draw_ClipSegmentToRect(rect, &x1, &y1, &x2, &y2))
        return;
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// GDI fills the gaps of a dotted pen with the DC's background colour when the background mode is
// opaque, which is why both callers set that colour while the pen is selected. The caller deletes
// the pen.
HPEN DottedPen(const Layer* layer)
{
    return CreatePen(PS_DOT, 1, PALETTEINDEX(static_cast<WORD>(Layer_GetDrawColorIndex(layer) & 0xFF)));
}

}  // namespace

// The direct route serves only plain screen drawing with one-pixel lines. Flag 0x8 marks printing,
// and in the interactive box mode Vector_DrawLayer needs the R2_NOT raster operation of GDI, so
// both go to the pen routes. Vector_DrawLayer tests this once and uses the answer for the whole
// layer.
int Vector_DrawsOffScreen(HDC dc, const Layer* layer, int drawFlags)
{
    // Only the surface's own DC takes direct pixels: another caller's DC (an
    // overview, a preview) must not have its drawing land in the surface.
    return dc && dc == hdcMyDraw && pfnMyDrawLine && !(drawFlags & 0x8) && layer->iScreenWidth == 1 &&
           !(drawFlags & 0x2) && bPaintWithBitBlt && !ViewPrefs_InteractiveBoxes();
}

int Layer_GetDrawColorIndex(const Layer* layer)
{
    if (!layer)
        return 0;
    int color = layer->iColor;
    if (!hPalette || !pCurPov)
        return color;
    PALETTEENTRY entries[256];
    // The comparison below needs a full palette of 256 entries; with any other count the layer's
    // own index is returned.
    if (GetPaletteEntries(hPalette, 0, 256, entries) != 256)
        return color;
    int back = pCurPov->iBackColor1;
    if (color < 0 || color > 255 || back < 0 || back > 255)
        return color;
    // Compares the colours, not the indices, because two palette entries may hold the same colour
    // and the line would vanish just as well.
    auto same = [&](int a, int b) {
        return entries[a].peRed == entries[b].peRed && entries[a].peGreen == entries[b].peGreen &&
               entries[a].peBlue == entries[b].peBlue;
    };
    if (!same(color, back))
        return color;
    bool backIsBlack = !entries[back].peRed && !entries[back].peGreen && !entries[back].peBlue;
    // A layer that would vanish into its background is drawn in the entry nearest to white on
    // black, and nearest to black on any other background. So a grey layer on the same grey comes
    // out as dark as the palette allows.
    int target = backIsBlack ? 255 : 0;
    int best = 0;
    // The largest possible distance is 3 x 255 x 255 = 195075, far below this start value, so
    // entry 0 is taken first and later ones must be strictly nearer. On a tie the lowest index
    // wins.
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        int dr = entries[i].peRed - target, dg = entries[i].peGreen - target, db = entries[i].peBlue - target;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

HPEN Layer_CreatePen(const Layer* layer, int extra, int drawFlags)
{
    if (!layer)
        return nullptr;
    int width;
    // In print, a layer of line type 0 gets a one-pixel pen because its thickness comes from the
    // copies of Vector_DrawThickLine; other types carry the full width in the pen. The factor
    // turns hundredths of a millimetre into inches: width 50 at 600 dots per inch gives 11.8,
    // hence 12 pixels.
    if (drawFlags & 0x8)
        width =
            layer->iLineType ? RoundToInt(static_cast<float>(layer->iPrintWidth) * flCurMediaHRes * 0.00039371368f) : 1;
    else
        width = layer->iScreenWidth + extra;
    if (width < 1)
        width = 1;
    // The replacement colour is used only when iBackgroundKind is 0 or there is no point of view;
    // otherwise the layer keeps its own colour. The caller owns the pen and must delete it after
    // selecting another.
    int index = pCurPov && pCurPov->iBackgroundKind != 0 ? layer->iColor : Layer_GetDrawColorIndex(layer);
    return CreatePen(PS_SOLID, width, PALETTEINDEX(static_cast<WORD>(index & 0xFF)));
}

void Vector_DrawLayer(HDC dc, Layer* layer, int drawFlags, const RECT* rect)
{
    if (!dc || !layer || !rect)
        return;
    // A layer that crosses the view is drawn from its extra points only; without them it is
    // skipped, as is a layer that lies outside.
    const uint32_t clipClass = layer->uFlags & LAYER_CLIP_MASK;
    const bool extra = layer->iNbExtraPoint > 0 && layer->pExtraPoint;
    if (clipClass == LAYER_CLIP_OUTSIDE || (clipClass == LAYER_CLIP_CROSSING && !extra) || layer->iNbVector <= 0 ||
        !layer->pVector)
        return;
    const bool printing = drawFlags & 0x8;
    int width = 1;
    if (printing) {
        width = RoundToInt(static_cast<float>(layer->iPrintWidth) * flCurMediaHRes * HUNDREDTH_MM_INCH);
        if (width < 1)
            width = 1;
    }
    const LineStyle* style = StyleOf(layer);
    const Segments segs{layer, extra};
    const int n = segs.count();
    const bool clipping = layer->iClipState == 1;

    if (Vector_DrawsOffScreen(dc, layer, drawFlags)) {
        // The colour is set once, since every segment of the layer shares it.
        MyDraw_SetColor(Layer_GetDrawColorIndex(layer));
        for (int s = 0; s < n; ++s) {
            float x1, y1, x2, y2;
            if (Draw_PollAbort())
                break;
            if (!segs.get(s, &x1, &y1, &x2, &y2))
                continue;
            if (style) {
                // Passing the rectangle sends the dashes to the surface instead of the DC. It also
                // lets the painter cut the line before it walks along it.
                Vector_DrawStyledLine(dc, x1, y1, x2, y2, style, 1.0f, 0, rect, layer->iClipState, 0.0f, 0.0f);
                continue;
            }
            iMyDrawPenX = Trunc(x1);
            iMyDrawPenY = Trunc(y1);
            pfnMyDrawLine(Trunc(x2), Trunc(y2), rect, clipping ? 1 : 0);
        }
        return;
    }

    HPEN pen = Layer_CreatePen(layer, 0, drawFlags);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const bool inverting = ViewPrefs_InteractiveBoxes();
    // R2_NOT inverts the pixels under the line, whatever the pen colour, so drawing the same line
    // a second time restores the picture. The old mode is put back at the end.
    int oldRop = inverting ? SetROP2(dc, R2_NOT) : 0;
    if (printing || layer->iScreenWidth != 1 || (drawFlags & 0x2) || style) {
        for (int s = 0; s < n; ++s) {
            float x1, y1, x2, y2;
            // Leaves the loop rather than the function, so that the raster mode and the pen below
            // are still restored.
            if (Draw_PollAbort())
                break;
            if (!segs.get(s, &x1, &y1, &x2, &y2))
                continue;
            if (clipping && BeyondOneSide(Trunc(x1), Trunc(y1), Trunc(x2), Trunc(y2), rect))
                continue;
            // On screen the pen already carries iScreenWidth, so 1 is passed to keep
            // Vector_DrawThickLine from widening the line again.
            SegmentWithPen(dc, style, x1, y1, x2, y2, printing ? width : 1);
        }
    } else {
        // The buffers are sized for the smaller of the segment count and one chunk. Each polyline
        // has two points, so counts is filled with 2 once and stays as it is.
        const int cap = n < kChunk ? n : kChunk;
        std::vector<POINT> points(static_cast<size_t>(cap) * 2);
        std::vector<DWORD> counts(static_cast<size_t>(cap), 2);
        int used = 0;
        for (int s = 0; s < n; ++s) {
            float x1, y1, x2, y2;
            if (Draw_PollAbort())
                break;
            if (!segs.get(s, &x1, &y1, &x2, &y2))
                continue;
            POINT a = {Trunc(x1), Trunc(y1)}, b = {Trunc(x2), Trunc(y2)};
            if (!extra && BeyondOneSide(a.x, a.y, b.x, b.y, rect))
                continue;
            points[2 * static_cast<size_t>(used)] = a;
            points[2 * static_cast<size_t>(used) + 1] = b;
            // A full buffer is sent at once and reused; the call after the loop sends the
            // remainder, including what was gathered before an abort.
            if (++used == cap) {
                PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(used));
                used = 0;
            }
        }
        if (used)
            PolyPolyline(dc, points.data(), counts.data(), static_cast<DWORD>(used));
    }
    if (inverting)
        SetROP2(dc, oldRop);
    // The pen must be out of the DC before it is deleted, since GDI does not delete an object that
    // is still selected.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Thickens a line with the selected pen by drawing it once and then width - 1 shifted copies,
// alternating sides. For width 4 on a near-horizontal line, the copies lie at y offsets -1, +1 and
// -2.
void Vector_DrawThickLine(HDC dc, int x1, int y1, int x2, int y2, int width)
{
    if (width <= 0)
        return;
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    if (width == 1)
        return;
    float angle =
        Math_Angle2D(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)) *
        57.29578f;
    // Sorts the direction into four sectors: 1 is near horizontal and shifts copies in y, 3 is
    // near vertical and shifts them in x. In 2 the line moves the same way in x and y, in 4
    // opposite ways, and both shift in x and y by turns.
    int kind;
    if (angle >= -22.5f && angle <= 22.5f)
        kind = 1;
    else if (angle >= 157.5f || angle <= -157.5f)
        kind = 1;
    else if ((angle >= 67.5f && angle <= 112.5f) || (angle <= -67.5f && angle >= -112.5f))
        kind = 3;
    else if ((angle > -157.5f && angle < -112.5f) || (angle > 22.5f && angle < 67.5f))
        kind = 2;
    else
        kind = 4;
    // On a diagonal, one pixel in x or y moves the copy only about 0.7 pixels away from the line,
    // so more copies are needed for the same thickness: width 5 becomes 7.
    if (kind == 2 || kind == 4)
        width = static_cast<int>(std::lround(static_cast<float>(width) * 1.4142135f));
    // The copies lie at most `width` pixels to either side: ends held at the
    // end of the int range (a far node) are brought in by as much.
    auto within = [width](int v) { return std::clamp(v, INT_MIN + width, INT_MAX - width); };
    x1 = within(x1), y1 = within(y1), x2 = within(x2), y2 = within(y2);
    for (int c = 1; c < width; ++c) {
        const int side = (c & 1) ? -1 : 1;  // odd copies to one side, even ones to the other
        const int k = (c + 1) / 2;          // how far this copy sits from the line
        int dx = 0, dy = 0;
        if (kind == 1) {
            dy = side * k;
        } else if (kind == 3) {
            dx = side * k;
        } else {
            // Along a diagonal a step in x, then one in y, keeps the copies touching.
            int sx = (k + 1) / 2, sy = k / 2;
            dx = side * sx;
            // The shift runs across the line: opposite signs for kind 2, equal signs for kind 4.
            // For k = 3 the steps are 2 in x and 1 in y, so a kind 2 copy lies at (2,-1) or
            // (-2,1).
            dy = kind == 2 ? -side * sy : side * sy;
        }
        MoveToEx(dc, x1 + dx, y1 + dy, nullptr);
        LineTo(dc, x2 + dx, y2 + dy);
    }
}

// Walks the pattern along the line: positive lengths are dashes, negative ones gaps, repeated
// cyclically. The phase is tied to the pattern origin and not to the first end, so cutting the
// line to the rectangle does not move its dashes. With a 40-pixel dash, a 20-pixel gap and the
// origin at 10, a line from x = 0 to 100 shows 10 to 50 and 70 to 100.
int Vector_DrawStyledLine(HDC dc, float x1, float y1, float x2, float y2, const LineStyle* pattern, float factor,
                          int lineIndex, const RECT* clip, int clipState, float originX, float originY)
{
    if (!pattern)
        return 0;
    if (clip && !ClipFloat(clip, &x1, &y1, &x2, &y2))
        return 0;
    int count = pattern->iNbLength;
    // The step arrays below have 16 places, so a larger count must not get through.
    if (count > 16)
        count = 16;
    // A dash pattern needs at least a dash and a gap; with fewer than two lengths the line is
    // drawn solid.
    if (count < 2) {
        Piece(dc, x1, y1, x2, y2, clip, clipState);
        return 0;
    }
    const float len = std::hypot(x2 - x1, y2 - y1);
    if (!(len > 0.0f))
        return 0;
    const float ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    const float hres = flCurMediaHRes, vres = flCurMediaVRes;
    // The resolution along the line's own direction. It equals hres for a horizontal line and vres
    // for a vertical one, so dashes keep their real length on a device whose two resolutions
    // differ.
    const float dpi = std::sqrt((ux * hres) * (ux * hres) + (uy * vres) * (uy * vres));
    float stepX[16], stepY[16];
    float periodX = 0.0f, periodY = 0.0f;
    for (int i = 0; i < count; ++i) {
        // The sign is dropped here because a gap advances along the line just as a dash does. A
        // length of 250 at 96 dots per inch becomes about 9.4 pixels.
        float l = dpi * std::fabs(pattern->flLength[i]) * factor * HUNDREDTH_MM_INCH;
        stepX[i] = ux * l;
        stepY[i] = uy * l;
        periodX += stepX[i];
        periodY += stepY[i];
    }
    if (periodX == 0.0f && periodY == 0.0f)
        return 0;
    // A whole period within a pixel: the dashes cannot be told apart, and a
    // long line would take one step per dash. It is drawn as the dashes make
    // it look: solid, unless the pattern draws nothing.
    if (std::hypot(periodX, periodY) < 1.0f) {
        for (int i = 0; i < count; ++i)
            if (pattern->flLength[i] >= 0.0f) {
                Piece(dc, x1, y1, x2, y2, clip, clipState);
                break;
            }
        return 0;
    }
    // Direction on one axis: 1 is practically still, 3 forwards, 2 backwards. The threshold keeps
    // a nearly vertical line from being measured by its tiny x movement.
    auto axisClass = [](float u) { return std::fabs(u) < 0.001f ? 1 : u > 0.0f ? 3 : 2; };
    const int cx = axisClass(ux), cy = axisClass(uy);
    if (cx == 1 && cy == 1)
        return 0;
    // Where the pattern starts, in the same unit as the lengths. lineIndex shifts neighbouring
    // lines against each other by flOffsetStep; the calls in this file pass 0, so there only
    // flStartOffset counts.
    const float shift = static_cast<float>(lineIndex) * pattern->flOffsetStep + pattern->flStartOffset;
    const float hx = shift * hres * factor * HUNDREDTH_MM_INCH;
    const float hy = shift * vres * factor * HUNDREDTH_MM_INCH;
    float sx, sy;
    if (cx == 1) {
        sx = x1;
        sy = uy * hy + originY;
    } else if (cy == 1) {
        sx = ux * hx + originX;
        sy = y1;
    } else {
        // Foot of the perpendicular from the pattern origin to the line.
        const float t = (originX - x1) * ux + (originY - y1) * uy;
        sx = x1 + t * ux + ux * hx;
        sy = y1 + t * uy + uy * hy;
    }
    // Progress along the line, measured on the axis that moves.
    const bool onX = cx != 1;
    // The sign makes progress grow from the first end to the second even when the coordinate
    // falls, so the comparisons below need no separate case for lines drawn backwards.
    const float dir = onX ? (cx == 3 ? 1.0f : -1.0f) : (cy == 3 ? 1.0f : -1.0f);
    auto along = [&](float x, float y) { return (onX ? x : y) * dir; };
    const float period = onX ? periodX * dir : periodY * dir;
    // Whole periods bring the start to at most one period before P1: the
    // pattern repeats, and a far-off origin costs no walk.
    float gap = along(x1, y1) - along(sx, sy);
    // With a period of 300, a pattern start at 0 and the first end at 1000, the floor of 3.33
    // moves the start by 3 periods to 900. A start beyond the first end gives a negative count and
    // moves back.
    float periods = std::floor(gap / period);
    if (std::isfinite(periods)) {
        sx += periods * periodX;
        sy += periods * periodY;
    }
    // Rounding in the step above can leave the start just past the first end; this brings it back
    // so that no leading dash is lost.
    while (along(sx, sy) > along(x1, y1)) {
        sx -= periodX;
        sy -= periodY;
    }
    const float startP1 = along(x1, y1), endP2 = along(x2, y2);
    float curX = sx, curY = sy;
    int i = 0;
    bool drawn = false;
    // A line crosses at most len / period periods; the bound stops a
    // degenerate pattern (steps lost to rounding) from spinning.
    const long long maxSteps = static_cast<long long>(len / std::fabs(period) + 2.0f) * count + count;
    for (long long guard = 0; guard < maxSteps; ++guard) {
        const float nx = curX + stepX[i], ny = curY + stepY[i];
        // The piece that reaches the far end is left to the code after the loop, which cuts it
        // there.
        if (along(nx, ny) >= endP2)
            break;
        if (pattern->flLength[i] > 0.0f) {
            // Until the first dash shows, a dash that ends before the line is skipped, and one
            // that straddles the first end is cut to begin there. Gaps need no such care since
            // they draw nothing.
            if (!drawn) {
                if (along(nx, ny) < startP1) {
                    curX = nx;
                    curY = ny;
                    i = (i + 1) % count;
                    continue;
                }
                if (along(curX, curY) < startP1) {
                    curX = x1;
                    curY = y1;
                }
                drawn = true;
            }
            Piece(dc, curX, curY, nx, ny, clip, clipState);
        }
        curX = nx;
        curY = ny;
        i = (i + 1) % count;
    }
    // When the line ends before a dash has been drawn, the current piece may still start ahead of
    // the first end, for example when the whole line lies within one dash. Its start is moved onto
    // the line.
    if (along(curX, curY) < startP1) {
        curX = x1;
        curY = y1;
    }
    if (pattern->flLength[i] > 0.0f)
        Piece(dc, curX, curY, x2, y2, clip, clipState);
    return 0;
}

// Extends the line from a through b: the result starts at b and runs to a point 100000 times the
// distance a to b away from a. It returns 0 with the outputs unset when nothing is visible or
// there is no point of view.
int Vector_ProjectRay(const Node* a, const Node* b, int* x1, int* y1, int* x2, int* y2, int drawFlags)
{
    if (!a || !b || !pCurPov)
        return 0;
    // Works on copies, so the projection below writes its screen positions there and the layer's
    // own nodes keep theirs.
    Node p = *b;
    Node q{};
    q.x = a->x + (b->x - a->x) * 100000.0f;
    q.y = a->y + (b->y - a->y) * 100000.0f;
    q.z = a->z + (b->z - a->z) * 100000.0f;
    // In perspective, the far point may lie behind the eye, where projecting gives a meaningless
    // position. Both ends are therefore cut to the view in camera space and then taken back to
    // world space for the common projection below.
    if (iLastShow == VIEW_PERSPECTIVE) {
        float pa[3] = {p.x, p.y, p.z}, pb[3] = {q.x, q.y, q.z};
        float ca[3], cb[3];
        Pov_WorldToCamera(pCurPov, pa, ca);
        Pov_WorldToCamera(pCurPov, pb, cb);
        if (Model_ClipSegmentToView(&ca[0], &ca[1], &ca[2], &cb[0], &cb[1], &cb[2]) < 0)
            return 0;
        Pov_CameraToWorld(pCurPov, ca, pa);
        Pov_CameraToWorld(pCurPov, cb, pb);
        p.x = pa[0];
        p.y = pa[1];
        p.z = pa[2];
        q.x = pb[0];
        q.y = pb[1];
        q.z = pb[2];
    }
    Model_GetScreenCoord(&p, nullptr, &rectDrawWin);
    Model_GetScreenCoord(&q, nullptr, &rectDrawWin);
    // While a page prints, the nodes stand at printer positions: the ray
    // goes through the same mapping so that it stays on its segment.
    if (drawFlags & 0x8) {
        Print_ScreenToPrinter(&p);
        Print_ScreenToPrinter(&q);
    }
    *x1 = Trunc(p.sx);
    *y1 = Trunc(p.sy);
    *x2 = Trunc(q.sx);
    *y2 = Trunc(q.sy);
    return 1;
}

void Vector_DrawConstructionRays(HDC dc, Layer* layer, int drawFlags, const RECT* rect)
{
    if (!dc || !layer)
        return;
    const uint32_t clipClass = layer->uFlags & LAYER_CLIP_MASK;
    // The same exclusion as in Vector_DrawLayer, so that rays do not appear for a layer whose
    // segments are left out.
    if (clipClass == LAYER_CLIP_OUTSIDE || (clipClass == LAYER_CLIP_CROSSING && layer->iNbExtraPoint <= 0) ||
        layer->iNbVector <= 0)
        return;
    HPEN pen = DottedPen(layer);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    COLORREF oldBk = SetBkColor(dc, PALETTEINDEX(static_cast<WORD>(pCurPov ? pCurPov->iBackColor1 & 0xFF : 0)));
    for (int s = 0; s < layer->iNbVector; ++s) {
        const Vector& v = layer->pVector[s];
        if (!(v.uFlags & (VECTOR_RAY_A | VECTOR_RAY_B)) || v.a < 0 || v.b < 0 || v.a >= layer->iNbNode ||
            v.b >= layer->iNbNode)
            continue;
        // The first argument is the end the ray comes from: a ray at A starts at A and leads away
        // from B. A vector with both flags gets two rays.
        if (v.uFlags & VECTOR_RAY_A)
            DrawRay(dc, &layer->pNode[v.b], &layer->pNode[v.a], drawFlags, rect);
        if (v.uFlags & VECTOR_RAY_B)
            DrawRay(dc, &layer->pNode[v.a], &layer->pNode[v.b], drawFlags, rect);
    }
    SetBkColor(dc, oldBk);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void Vector_DrawOne(Layer* layer, int index, HDC given)
{
    if (!layer || index < 0 || index >= layer->iNbVector || !pCurPov || !(pCurPov->uFlags & POV_SHOW_SEGMENTS))
        return;
    const Vector& v = layer->pVector[index];
    if (v.a < 0 || v.b < 0 || v.a >= layer->iNbNode || v.b >= layer->iNbNode)
        return;
    DrawWindowDc w(given);
    if (!w.get())
        return;
    Node* a = &layer->pNode[v.a];
    Node* b = &layer->pNode[v.b];
    // The rays are drawn with their own dotted pen, which is taken out and deleted before the
    // segment's pen is made. They project their ends themselves, so they do not depend on the
    // refresh of the node positions further down.
    if (MatchEpure() && (v.uFlags & (VECTOR_RAY_A | VECTOR_RAY_B))) {
        HPEN pen = DottedPen(layer);
        HGDIOBJ old = SelectObject(w.get(), pen);
        COLORREF oldBk = SetBkColor(w.get(), PALETTEINDEX(static_cast<WORD>(pCurPov->iBackColor1 & 0xFF)));
        if (v.uFlags & VECTOR_RAY_A)
            DrawRay(w.get(), b, a, 0, nullptr);
        if (v.uFlags & VECTOR_RAY_B)
            DrawRay(w.get(), a, b, 0, nullptr);
        SetBkColor(w.get(), oldBk);
        SelectObject(w.get(), old);
        DeleteObject(pen);
    }
    if (LiveMove()) {
        Model_GetScreenCoord(a, nullptr, &rectDrawWin);
        Model_GetScreenCoord(b, nullptr, &rectDrawWin);
    }
    HPEN pen = Layer_CreatePen(layer, 0, 0);
    HGDIOBJ old = SelectObject(w.get(), pen);
    if (const LineStyle* style = StyleOf(layer)) {
        Vector_DrawStyledLine(w.get(), a->sx, a->sy, b->sx, b->sy, style, 1.0f, 0, nullptr, 0, 0.0f, 0.0f);
    } else {
        MoveToEx(w.get(), Trunc(a->sx), Trunc(a->sy), nullptr);
        LineTo(w.get(), Trunc(b->sx), Trunc(b->sy));
    }
    SelectObject(w.get(), old);
    DeleteObject(pen);
}

void Vector_DrawBetweenNodes(Layer* layer, int na, int nb, int extra, int invert, HDC given)
{
    if (!layer || na < 0 || nb < 0 || na >= layer->iNbNode || nb >= layer->iNbNode)
        return;
    DrawWindowDc w(given);
    if (!w.get())
        return;
    Node* a = &layer->pNode[na];
    Node* b = &layer->pNode[nb];
    if (LiveMove()) {
        Model_GetScreenCoord(a, nullptr, &rectDrawWin);
        Model_GetScreenCoord(b, nullptr, &rectDrawWin);
    }
    int x1 = Trunc(a->sx), y1 = Trunc(a->sy), x2 = Trunc(b->sx), y2 = Trunc(b->sy);
    // The clip works on the local integers, so the nodes keep their full screen positions; a
    // segment wholly outside the window ends here, before a pen is made.
    if (!Draw_ClipSegmentToRect(&rectDrawWin, &x1, &y1, &x2, &y2))
        return;
    HPEN pen = Layer_CreatePen(layer, extra, 0);
    HGDIOBJ old = SelectObject(w.get(), pen);
    // With invert at 1 the line flips the pixels below it, and a second call with the same
    // arguments removes it again, provided the nodes have not moved. `extra` widens the pen beyond
    // the layer's own width.
    int oldRop = invert == 1 ? SetROP2(w.get(), R2_NOT) : 0;
    MoveToEx(w.get(), x1, y1, nullptr);
    LineTo(w.get(), x2, y2);
    if (invert == 1)
        SetROP2(w.get(), oldRop);
    SelectObject(w.get(), old);
    DeleteObject(pen);
}

// --- line styles and the line attributes of layers ---------------------------

namespace {

const LineStyle kDefaultStyles[10] = {
    {{250, -250}, 2, 0, 0, 0},
    {{500, -250}, 2, 0, 0, 0},
    {{100, -100}, 2, 0, 0, 0},
    {{500, -300, 100, -300}, 4, 0, 0, 0},
    {{600, -200, 200, -200}, 4, 0, 0, 0},
    {{500, -100, 200, -100, 200, -100}, 6, 0, 0, 0},
    {{500, -100, 200, -100, 200, -100}, 6, 0, 0, 0},
    {{500, -100, 200, -100, 200, -100}, 6, 0, 0, 0},
    {{500, -100, 200, -100, 200, -100}, 6, 0, 0, 0},
    {{500, -100, 200, -100, 200, -100}, 6, 0, 0, 0},
};

constexpr int kStylePreview = 702;
// Six edit fields with consecutive ids, 703 to 708: the style editor finds a field by adding the
// index of its length.
constexpr int kStyleFirstField = 703;
constexpr int kLayerCombo = 601;
constexpr int kColourSwatch = 603;
constexpr int kScreenWidthField = 605;
constexpr int kPrintWidthField = 609;
constexpr int kPenField = 612;
constexpr int kTypeCombo = 615;
constexpr int kEditTypeButton = 1254;

// An integer as a dialog field holds it: optional blanks and sign, digits,
// trailing blanks. Anything else (an empty field included) is no number.
bool ParseInt(const char* text, long* value)
{
    if (!text)
        return false;
    while (*text == ' ' || *text == '\t')
        text++;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    // strtol leaves end at the start when it finds no digits, which covers an empty field and a
    // lone sign. A text such as "12 mm" is refused by the last test. On failure *value keeps what
    // it held, and the callers rely on that.
    if (end == text || (end[-1] < '0' || end[-1] > '9'))
        return false;
    while (*end == ' ' || *end == '\t')
        end++;
    if (*end)
        return false;
    *value = v;
    return true;
}

bool SameAttrs(const LineAttrs& a, const LineAttrs& b)
{
    return a.iColor == b.iColor && a.iScreenWidth == b.iScreenWidth && a.iPrintWidth == b.iPrintWidth &&
           a.iLineType == b.iLineType && a.iPenNumber == b.iPenNumber;
}

LineAttrs AttrsOf(const Layer* l)
{
    return LineAttrs{l->iColor, l->iScreenWidth, l->iPrintWidth, l->iLineType, l->iPenNumber};
}

int ClampField(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

COLORREF PaletteColour(int index)
{
    // An index outside the palette, such as the -1 for no colour, gives black instead of reading
    // an entry that does not exist.
    if (index < 0 || index > 255 || !hPalette)
        return RGB(0, 0, 0);
    PALETTEENTRY e{};
    GetPaletteEntries(hPalette, (UINT)index, 1, &e);
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

void DrawPattern(HDC dc, const RECT& r, int y, const LineStyle* style, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    if (style)
        Vector_DrawStyledLine(dc, float(r.left + 5), float(y), float(r.right - 5), float(y), style, 1.0f, 0, &r, 1,
                              0.0f, 0.0f);
    else {
        MoveToEx(dc, r.left + 5, y, nullptr);
        LineTo(dc, r.right - 5, y);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

// --- style editor ---

struct StyleEditor {
    LineStyle copy;
    // Set while the program itself fills the fields. Each write raises EN_CHANGE, and without this
    // flag the first one would read the five fields still empty and cut the copy to a single
    // length.
    bool filling = false;
};

INT_PTR CALLBACK StyleProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* ed = reinterpret_cast<StyleEditor*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        ed = reinterpret_cast<StyleEditor*>(lParam);
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        ed->filling = true;
        // The dialog has room for six lengths. A style with more shows its first six, and any edit
        // then brings its count down to six or fewer.
        int shown = ed->copy.iNbLength < 6 ? ed->copy.iNbLength : 6;
        for (int i = 0; i < shown; i++)
            SetDlgItemInt(dlg, kStyleFirstField + i, (UINT)(int)ed->copy.flLength[i], TRUE);
        ed->filling = false;
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id >= kStyleFirstField && id < kStyleFirstField + 6 && HIWORD(wParam) == EN_CHANGE && ed && !ed->filling) {
            char text[6][32];
            const char* fields[6];
            for (int i = 0; i < 6; i++) {
                GetDlgItemText(dlg, kStyleFirstField + i, text[i], sizeof text[i]);
                fields[i] = text[i];
            }
            // One change re-reads all six fields, because the number of lengths depends on where
            // the first unreadable one stands.
            LineStyle_ReadFields(&ed->copy, fields);
            InvalidateRect(GetDlgItem(dlg, kStylePreview), nullptr, TRUE);
            return TRUE;
        }
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(dlg, id);
            return TRUE;
        }
        return FALSE;
    }
    case WM_DRAWITEM: {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!ed || di->CtlID != kStylePreview)
            return FALSE;
        FillRect(di->hDC, &di->rcItem, (HBRUSH)GetStockObject(WHITE_BRUSH));
        if (ed->copy.iNbLength > 1)
            DrawPattern(di->hDC, di->rcItem, (di->rcItem.top + di->rcItem.bottom) / 2, &ed->copy, RGB(0, 0, 0));
        return TRUE;
    }
    default: return FALSE;
    }
}

// --- layer line attributes ---

struct LayerLinesEditor {
    std::vector<LineAttrs> snapshot;  // one per slot from iFirstLayer
    // Values for the group or all choice. -1 means leave alone, so only attributes that were
    // really set reach the layers.
    LineAttrs shared{-1, -1, -1, -1, -1};
    int choice = 0;  // a layer number, or the group or all choice
    bool filling = false;
    HFONT bold = nullptr;

    // Returns the record the controls currently edit. The group and all choices are negative and
    // share one record; a layer is looked up by its number, which need not match its slot. The
    // pointer leads into snapshot, so that vector must keep its size while the dialog is open.
    LineAttrs* Edited()
    {
        if (choice < 0)
            return &shared;
        for (int i = iFirstLayer; i <= iLastLayer; i++)
            if (pLayer[i] && pLayer[i]->iNum == choice)
                return &snapshot[i - iFirstLayer];
        return &shared;
    }
};

void ShowEdited(HWND dlg, LayerLinesEditor* ed)
{
    ed->filling = true;
    const LineAttrs* a = ed->Edited();
    const struct {
        int id;
        int32_t value;
    } fields[] = {{kScreenWidthField, a->iScreenWidth}, {kPrintWidthField, a->iPrintWidth}, {kPenField, a->iPenNumber}};
    for (const auto& f : fields) {
        // An attribute not yet chosen for several layers shows as an empty field, not as -1.
        if (f.value == -1)
            SetDlgItemText(dlg, f.id, "");
        else
            SetDlgItemInt(dlg, f.id, (UINT)f.value, TRUE);
    }
    // An index of -1 clears the combo's selection. Type 0 is the plain line and has no table
    // entry, so the edit button stays off for it.
    SendDlgItemMessage(dlg, kTypeCombo, CB_SETCURSEL, a->iLineType >= 0 ? a->iLineType : (WPARAM)-1, 0);
    EnableWindow(GetDlgItem(dlg, kEditTypeButton), a->iLineType > 0);
    InvalidateRect(GetDlgItem(dlg, kColourSwatch), nullptr, TRUE);
    InvalidateRect(GetDlgItem(dlg, kLayerCombo), nullptr, TRUE);
    ed->filling = false;
}

void DrawLayerItem(LayerLinesEditor* ed, const DRAWITEMSTRUCT* di)
{
    // Windows sends item -1 for an empty combo box; there is no item data to draw from.
    if (di->itemID == (UINT)-1)
        return;
    HDC dc = di->hDC;
    RECT r = di->rcItem;
    int data = (int)di->itemData;
    bool selected = (di->itemState & ODS_SELECTED) != 0;
    const Layer* layer = nullptr;
    if (data >= 0)
        for (int i = iFirstLayer; i <= iLastLayer; i++)
            if (pLayer[i] && pLayer[i]->iNum == data)
                layer = pLayer[i];
    COLORREF back = pCurPov ? PaletteColour(pCurPov->iBackColor1) : RGB(255, 255, 255);
    int h = 0, l = 0, s = 0;
    Palette_RGBtoHLS(back, &h, &l, &s);
    // The group and all entries are written in white or black, whichever stands out against the
    // view's background colour. Layers replace it with the colour they are drawn in.
    COLORREF ink = l <= 120 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    if (layer)
        ink = PaletteColour(Layer_GetDrawColorIndex(layer));
    RECT text = r;
    SetBkMode(dc, TRANSPARENT);
    if (layer) {
        RECT num = r;
        num.right = num.left + 24;
        SetBkColor(dc, GetSysColor(COLOR_MENU));
        FillRect(dc, &num, GetSysColorBrush(COLOR_MENU));
        SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
        char n[8];
        snprintf(n, sizeof n, "%03i", layer->iNum);
        DrawText(dc, n, -1, &num, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        text.left = num.right;
    }
    if (selected) {
        FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        HBRUSH b = CreateSolidBrush(back);
        FillRect(dc, &text, b);
        DeleteObject(b);
    }
    SetTextColor(dc, ink);
    const char* name = layer ? layer->szName : LS(data == LINEATTRS_GROUP ? 26660 : 26670);
    HGDIOBJ oldFont = nullptr;
    // Bold marks the entry being edited, which differs from the highlighted one while the user
    // moves through the open list.
    if (data == ed->choice && ed->bold)
        oldFont = SelectObject(dc, ed->bold);
    text.left += 3;
    DrawText(dc, name, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (oldFont)
        SelectObject(dc, oldFont);
}

void DrawTypeItem(const DRAWITEMSTRUCT* di)
{
    if (di->itemID == (UINT)-1)
        return;
    bool selected = (di->itemState & ODS_SELECTED) != 0;
    FillRect(di->hDC, &di->rcItem, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : (HBRUSH)GetStockObject(WHITE_BRUSH));
    COLORREF ink = selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
    int k = (int)di->itemID;
    if (k == 0)
        DrawPattern(di->hDC, di->rcItem, di->rcItem.top + 6, nullptr, ink);
    else if (k - 1 < iNbLineStyle && pLineStyle)
        DrawPattern(di->hDC, di->rcItem, di->rcItem.top + 5, &pLineStyle[k - 1], ink);
}

void DrawSwatch(const LineAttrs* a, const DRAWITEMSTRUCT* di)
{
    HBRUSH b;
    if (a->iColor < 0) {
        // No colour: a hatch stands for it.
        b = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0));
        FillRect(di->hDC, &di->rcItem, (HBRUSH)GetStockObject(WHITE_BRUSH));
    } else {
        b = CreateSolidBrush(PaletteColour(a->iColor));
    }
    FillRect(di->hDC, &di->rcItem, b);
    DeleteObject(b);
    FrameRect(di->hDC, &di->rcItem, (HBRUSH)GetStockObject(BLACK_BRUSH));
}

void ReadAttrField(HWND dlg, int id, int32_t* field, int lo, int hi)
{
    char text[32];
    GetDlgItemText(dlg, id, text, sizeof text);
    long v;
    // The value is held to plus or minus 100000 first, so that the cast to int cannot overflow,
    // and then to the field's own range. Typing 250 for a screen width stores 100 while the text
    // stays 250. Text that is no number leaves the previous value.
    if (ParseInt(text, &v))
        *field = ClampField(v < -100000 ? -100000 : (v > 100000 ? 100000 : (int)v), lo, hi);
}

INT_PTR CALLBACK LayerLinesProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* ed = reinterpret_cast<LayerLinesEditor*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        ed = reinterpret_cast<LayerLinesEditor*>(lParam);
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        HWND combo = GetDlgItem(dlg, kLayerCombo);
        int at = (int)SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)LS(26660));
        // The choice travels as item data, so the code that reads it back does not depend on the
        // order of the entries.
        SendMessage(combo, CB_SETITEMDATA, at, LINEATTRS_GROUP);
        at = (int)SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)LS(26670));
        SendMessage(combo, CB_SETITEMDATA, at, LINEATTRS_ALL);
        std::vector<const Layer*> layers;
        for (int i = iFirstLayer; i <= iLastLayer; i++)
            if (pLayer[i])
                layers.push_back(pLayer[i]);
        std::sort(layers.begin(), layers.end(), [](const Layer* a, const Layer* b) { return a->iNum < b->iNum; });
        for (const Layer* l : layers) {
            char item[80];
            snprintf(item, sizeof item, "%03i %s", l->iNum, l->szName);
            at = (int)SendMessage(combo, CB_ADDSTRING, 0, (LPARAM)item);
            SendMessage(combo, CB_SETITEMDATA, at, l->iNum);
            if (l == pLayerCur)
                SendMessage(combo, CB_SETCURSEL, at, 0);
        }
        HWND types = GetDlgItem(dlg, kTypeCombo);
        // The index of an entry is used directly as the line type, so this combo must not sort: as
        // text, "10" would come before "2".
        for (int k = 0; k <= iNbLineStyle; k++) {
            char item[16];
            snprintf(item, sizeof item, "%d", k);
            SendMessage(types, CB_ADDSTRING, 0, (LPARAM)item);
        }
        HFONT font = (HFONT)SendMessage(dlg, WM_GETFONT, 0, 0);
        LOGFONT lf{};
        if (font && GetObject(font, sizeof lf, &lf)) {
            lf.lfWeight = FW_BOLD;
            ed->bold = CreateFontIndirect(&lf);
        }
        ShowEdited(dlg, ed);
        return TRUE;
    }
    // Windows asks for the height of owner-drawn combos while the dialog is being created, before
    // WM_INITDIALOG, so this case must not use ed.
    case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mi->CtlID == kLayerCombo)
            mi->itemHeight = 15;
        else if (mi->CtlID == kTypeCombo) {
            mi->itemHeight = 13;
            mi->itemWidth = 50;
        } else
            return FALSE;
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!ed)
            return FALSE;
        if (di->CtlID == kLayerCombo)
            DrawLayerItem(ed, di);
        else if (di->CtlID == kTypeCombo)
            DrawTypeItem(di);
        else if (di->CtlID == kColourSwatch)
            DrawSwatch(ed->Edited(), di);
        else
            return FALSE;
        return TRUE;
    }
    case WM_COMMAND: {
        if (!ed)
            return FALSE;
        int id = LOWORD(wParam), code = HIWORD(wParam);
        LineAttrs* a = ed->Edited();
        switch (id) {
        case kLayerCombo:
            if (code == CBN_SELCHANGE) {
                int sel = (int)SendDlgItemMessage(dlg, kLayerCombo, CB_GETCURSEL, 0, 0);
                if (sel < 0)
                    return TRUE;
                int data = (int)SendDlgItemMessage(dlg, kLayerCombo, CB_GETITEMDATA, sel, 0);
                // Choosing the group or all starts from a blank record, so values set for an
                // earlier choice do not carry over. Edits to single layers stay in the snapshot
                // when the choice moves to another layer.
                if (data < 0)
                    ed->shared = LineAttrs{-1, -1, -1, -1, -1};
                ed->choice = data;
                ShowEdited(dlg, ed);
            }
            return TRUE;
        case kScreenWidthField:
        case kPrintWidthField:
        case kPenField:
            if (code == EN_CHANGE && !ed->filling) {
                if (id == kScreenWidthField)
                    ReadAttrField(dlg, id, &a->iScreenWidth, 1, 100);
                else if (id == kPrintWidthField)
                    ReadAttrField(dlg, id, &a->iPrintWidth, 1, 10000);
                else
                    ReadAttrField(dlg, id, &a->iPenNumber, 0, 100);
            }
            return TRUE;
        case kTypeCombo:
            if (code == CBN_SELCHANGE) {
                int sel = (int)SendDlgItemMessage(dlg, kTypeCombo, CB_GETCURSEL, 0, 0);
                if (sel >= 0)
                    a->iLineType = sel;
                EnableWindow(GetDlgItem(dlg, kEditTypeButton), a->iLineType > 0);
            }
            return TRUE;
        case kColourSwatch: {
            int chosen = Palette(dlg, 0, hPalette, a->iColor);
            // Any result outside the palette leaves the colour as it was.
            if (chosen >= 0 && chosen <= 255) {
                a->iColor = chosen;
                InvalidateRect(GetDlgItem(dlg, kColourSwatch), nullptr, TRUE);
                InvalidateRect(GetDlgItem(dlg, kLayerCombo), nullptr, TRUE);
            }
            return TRUE;
        }
        case kEditTypeButton:
            // LineStyle_Edit writes to the global table on its own OK, so a changed style stays
            // even if this dialog is then cancelled.
            if (a->iLineType > 0 && LineStyle_Edit(dlg, a->iLineType - 1) == IDOK)
                InvalidateRect(GetDlgItem(dlg, kTypeCombo), nullptr, TRUE);
            return TRUE;
        case IDOK:
            bDocumentModified = 1;
            LineAttrs_Apply(ed->choice, &ed->shared, ed->snapshot.data());
            EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}

}  // namespace

extern "C" {

// The old table is released and the count zeroed before the allocation. If memory runs out the
// table is simply empty, and StyleOf then makes every layer a plain line.
void EditLine_InitDefaultStyles(void)
{
    if (pLineStyle)
        ALLOCPTR(&pLineStyle, iNbLineStyle * (int)sizeof(LineStyle), 0);
    pLineStyle = nullptr;
    iNbLineStyle = 0;
    if (!ALLOCPTR(&pLineStyle, 0, (int)sizeof kDefaultStyles))
        return;
    memcpy(pLineStyle, kDefaultStyles, sizeof kDefaultStyles);
    iNbLineStyle = 10;
}

// A fixed 80-byte layout: sixteen floats fill bytes 0 to 63, and the four remaining fields follow
// at 64, 68, 72 and 76. LineStyle_FromStored must read the same offsets.
void LineStyle_ToStored(const LineStyle* style, uint8_t out[LINESTYLE_STORED_SIZE])
{
    for (int i = 0; i < LINESTYLE_MAX_LENGTHS; i++)
        StoreFloat(out + 4 * i, style->flLength[i]);
    StoreInt32(out + 64, style->iNbLength);
    StoreFloat(out + 68, style->flStartOffset);
    StoreInt32(out + 72, style->iReserved);
    StoreFloat(out + 76, style->flOffsetStep);
}

void LineStyle_FromStored(LineStyle* style, const uint8_t in[LINESTYLE_STORED_SIZE])
{
    for (int i = 0; i < LINESTYLE_MAX_LENGTHS; i++)
        style->flLength[i] = LoadFloat(in + 4 * i);
    // The count comes from outside and is used to index flLength, so it is held between 0 and the
    // size of that array.
    style->iNbLength = std::clamp(LoadInt32(in + 64), 0, int(LINESTYLE_MAX_LENGTHS));
    style->flStartOffset = LoadFloat(in + 68);
    style->iReserved = LoadInt32(in + 72);
    style->flOffsetStep = LoadFloat(in + 76);
}

// Copies the styles into a new table. The old one is freed first, so `styles` must not point into
// pLineStyle. A count of 0 leaves an empty table and is a success; 0 is returned only when memory
// runs out, and the table is empty then too.
int LineStyle_SetAll(const LineStyle* styles, int count)
{
    if (pLineStyle)
        ALLOCPTR(&pLineStyle, iNbLineStyle * (int)sizeof(LineStyle), 0);
    pLineStyle = nullptr;
    iNbLineStyle = 0;
    if (count <= 0)
        return 1;
    if (!ALLOCPTR(&pLineStyle, 0, count * (int)sizeof(LineStyle)))
        return 0;
    memcpy(pLineStyle, styles, (size_t)count * sizeof(LineStyle));
    iNbLineStyle = count;
    return 1;
}

// The count stops at the first field that holds no number: "500", "-100", "" and "200" give 2
// lengths. The 200 is still stored in its place, but lies beyond the count and is not drawn.
void LineStyle_ReadFields(LineStyle* style, const char* const fields[6])
{
    style->iNbLength = 6;
    bool ended = false;
    for (int i = 0; i < 6; i++) {
        long v;
        if (ParseInt(fields[i], &v)) {
            style->flLength[i] = (float)v;
        } else if (!ended) {
            style->iNbLength = i;
            ended = true;
        }
    }
}

// A negative choice lays the shared values over each layer and ignores the snapshot; a layer
// number writes the snapshot of every layer, so edits made to several layers in one session are
// applied together. Returns how many layers changed.
int LineAttrs_Apply(int choice, const LineAttrs* shared, const LineAttrs* snapshot)
{
    int changed = 0, group = 0;
    bool registering = true;
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; i++) {
        Layer* l = pLayer[i];
        if (!l)
            continue;
        LineAttrs now = AttrsOf(l), target = now;
        if (choice < 0) {
            // The group consists of the layers currently shown; hidden ones keep their attributes.
            if (choice == LINEATTRS_GROUP && !(l->uFlags & LAYER_SHOWN))
                continue;
            if (shared->iColor != -1)
                target.iColor = shared->iColor;
            if (shared->iScreenWidth != -1)
                target.iScreenWidth = shared->iScreenWidth;
            if (shared->iPrintWidth != -1)
                target.iPrintWidth = shared->iPrintWidth;
            if (shared->iLineType != -1)
                target.iLineType = shared->iLineType;
            if (shared->iPenNumber != -1)
                target.iPenNumber = shared->iPenNumber;
        } else {
            target = snapshot[i - iFirstLayer];
        }
        // A layer that already has these values gets no undo step and does not count as changed.
        if (SameAttrs(now, target))
            continue;
        // The undo step is taken before the layer is altered, since it has to hold the old values.
        // A refusal stops the loop and leaves the remaining layers alone; going on without undo
        // only ends the registering, and the changes continue.
        if (registering) {
            int answer = Undo_AddToUndo(l->iNum, ++group, CMD_LINE_STYLES, 1, UNDO_SELECTIONS, 1);
            if (answer == UNDO_REFUSED)
                break;
            if (answer == UNDO_WITHOUT_UNDO)
                registering = false;
        }
        l->iColor = target.iColor;
        l->iScreenWidth = target.iScreenWidth;
        l->iPrintWidth = target.iPrintWidth;
        l->iLineType = target.iLineType;
        l->iPenNumber = target.iPenNumber;
        changed++;
    }
    return changed;
}

// n counts from 0, one less than the line type. The dialog edits a copy, and anything but OK, a
// dialog that failed to open included, leaves the table as it was.
int LineStyle_Edit(HWND owner, int n)
{
    if (n < 0 || n >= iNbLineStyle || !pLineStyle)
        return IDCANCEL;
    StyleEditor ed;
    ed.copy = pLineStyle[n];
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&LineStyle_Edit));
    int answer = (int)DialogBoxParam(module, MAKEINTRESOURCE(359), owner, StyleProc, (LPARAM)&ed);
    if (answer == IDOK)
        pLineStyle[n] = ed.copy;
    return answer == IDOK ? IDOK : IDCANCEL;
}

int Graphism_EditLayerLines(void)
{
    if (!pLayer || iLastLayer < iFirstLayer)
        return IDCANCEL;
    LayerLinesEditor ed;
    // One place per slot, empty slots included, so that slot i is found at i - iFirstLayer both
    // here and in LineAttrs_Apply.
    ed.snapshot.resize((size_t)(iLastLayer - iFirstLayer + 1));
    for (int i = iFirstLayer; i <= iLastLayer; i++)
        if (pLayer[i])
            ed.snapshot[i - iFirstLayer] = AttrsOf(pLayer[i]);
    ed.choice = pLayerCur ? pLayerCur->iNum : LINEATTRS_ALL;
    int answer = (int)Utils_DialogBox(358, LayerLinesProc, (LPARAM)&ed);
    // The bold font was created when the dialog opened and is released only now, after the last
    // entry has been drawn with it.
    if (ed.bold)
        DeleteObject(ed.bold);
    return answer == IDOK ? IDOK : IDCANCEL;
}

}  // extern "C"
