// Hatches and pattern fills turned into geometry: the lines are laid out on
// screen exactly as they are drawn, and every dash becomes two new nodes
// and a segment at the world points under its ends, grouped per dimension
// in one new object.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/utils.h"

#include "views/draw.h"

#include "dimensions/cotationdraw.h"
#include "dimensions/cotationops.h"
#include "dimensions/motif.h"
#include "dimensions/scanlines.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kRatioFlags = 18;
constexpr int kStringFill = 22150;
constexpr int kStringHatch = 22170;

// Only half of the conversion: the callers still multiply by flCurMediaHRes or flCurMediaVRes,
// because the two axes may have different resolutions.
float RatioPixels(float ratio) { return ratio * COTATION_INCH_PER_UNIT; }

bool FirstNodeScreen(const Layer* layer, const Cotation* c, float* x, float* y)
{
    if (!c->piNode || c->iNbNode < 1)
        return false;
    // A node entry can carry other bits beside the index, so it is masked before it is compared
    // and used. On failure x and y stay as the caller set them.
    int n = int(uint32_t(c->piNode[0]) & COTATION_NODE_MASK);
    if (n >= layer->iNbNode)
        return false;
    *x = layer->pNode[n].sx;
    *y = layer->pNode[n].sy;
    return true;
}

// One dash from screen point to screen point, as two new nodes and a segment.
bool AddDash(Layer* layer, float x1, float y1, float x2, float y2)
{
    float a[3], b[3];
    // Both ends are converted before the layer is touched, so a dash with an end that has no world
    // point adds nothing.
    if (!Model_GetWorldCoord(x1, y1, a, &rectDrawWin) || !Model_GetWorldCoord(x2, y2, b, &rectDrawWin))
        return false;
    if (!Node_AddNb(layer, 2) || !Vector_AddNb(layer, 1))
        return false;
    if (!Node_Add(layer, a[0], a[1], a[2], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 1))
        return false;
    // Read while the first node is still the last of the layer; the second node is given this
    // index as its link, which makes the segment.
    const int first = layer->iNbNode - 1;
    return Node_Add(layer, b[0], b[1], b[2], first, NODE_NONE, NODE_NONE, NODE_NONE, 1) != 0;
}

// Groups the nodes from `from` on in a new object of that name.
void MakeObject(Layer* layer, int from, int nameId)
{
    // Relies on new nodes being appended, so that those of one dimension are the run from `from`
    // to the end. A hatch that gave no dash gets no object.
    const int count = layer->iNbNode - from;
    if (count <= 0)
        return;
    int32_t* nodes = nullptr;
    if (!ALLOCPTR(&nodes, 0, count * 4))
        return;
    for (int i = 0; i < count; i++)
        nodes[i] = from + i;
    Object_Add(layer, LS(nameId), nodes, count, 0, 1);
}

}  // namespace

// Walks the record's dashes from P1 (x1, y1) to P2 (x2, y2). The start is tied to the origin and
// the line number rather than to P1, so pieces of one line cut by the outline keep their dashes in
// step.
extern "C" void Motif_AddDashedSegment(float x1, float y1, float x2, float y2, const LineStyle* record, float ratio,
                                       int line, float originX, float originY, int colour, Layer* layer)
{
    (void)colour;
    // 16 is also the size of stepX and stepY below.
    const int count = std::clamp(record->iNbLength, 0, 16);
    // Fewer than two lengths is a solid line: one segment from end to end.
    if (count <= 1) {
        AddDash(layer, x1, y1, x2, y2);
        return;
    }
    const float len = std::hypot(x2 - x1, y2 - y1);
    if (!(len > 0.0f) || !std::isfinite(len))
        return;
    const float ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    const float H = flCurMediaHRes, V = flCurMediaVRes;
    // Pixels per unit of length in the line's own direction: a horizontal line gets the horizontal
    // resolution alone, a vertical one the vertical, a slanted one a mix of both.
    const float along = RatioPixels(ratio) * std::sqrt((ux * H) * (ux * H) + (uy * V) * (uy * V));
    float stepX[16], stepY[16], periodX = 0.0f, periodY = 0.0f;
    for (int i = 0; i < count; i++) {
        // Gaps are stored negative but advance the walk like dashes; the sign is read again from
        // flLength when drawing.
        const float l = std::fabs(record->flLength[i]) * along;
        stepX[i] = ux * l, stepY[i] = uy * l;
        periodX += stepX[i], periodY += stepY[i];
    }
    // Dashes of no length have no period to walk by: nothing, as drawn.
    if (!(std::hypot(periodX, periodY) > 0.0f))
        return;
    const float shift = float(line) * record->flOffsetStep + record->flStartOffset;
    const float hx = shift * H * RatioPixels(ratio), hy = shift * V * RatioPixels(ratio);
    const bool movesX = std::fabs(ux) >= 0.001f, movesY = std::fabs(uy) >= 0.001f;
    float sx, sy;
    if (!movesX) {
        sx = x1, sy = originY + uy * hy;
    } else if (!movesY) {
        sy = y1, sx = originX + ux * hx;
    } else {
        // The foot of the perpendicular from the origin to the line, then moved along it by the
        // shift.
        const float t = (originX - x1) * ux + (originY - y1) * uy;
        sx = x1 + t * ux + ux * hx;
        sy = y1 + t * uy + uy * hy;
    }
    // Progress along the travel; whole periods back to at most P1.
    auto progress = [&](float x, float y) { return (x - x1) * ux + (y - y1) * uy; };
    const float period = progress(x1 + periodX, y1 + periodY);
    // Rounding up puts the start at P1 or less than one period before it. With a period of 10, a
    // start at 25 goes back 3 periods to -5, and one at -25 goes forward 2, also to -5.
    const float back = std::ceil(progress(sx, sy) / period);
    if (!std::isfinite(back))
        return;
    sx -= back * periodX, sy -= back * periodY;
    // The walk ends when a step reaches P2, measured along the travel.
    auto reaches = [&](float x, float y) { return progress(x, y) >= len; };
    float cx = sx, cy = sy;
    int i = 0;
    bool started = false;
    // Bounds the walk even if a step is too small to change the float position. A length of 100
    // with a period of 10 and 2 steps allows 26.
    const long long maxSteps = static_cast<long long>(len / period + 2.0f) * count + count;
    for (long long guard = 0; guard < maxSteps; guard++) {
        const float nx = cx + stepX[i], ny = cy + stepY[i];
        // Leaves i on the step that crosses P2, for the code after the loop to finish.
        if (reaches(nx, ny))
            break;
        if (record->flLength[i] >= 0.0f) {
            // A dash that ends before P1 is skipped; one that straddles P1 is cut to begin there.
            // With a dash of 6, a gap of 4, a start at -5 and a length of 25, the dashes are 0 to
            // 1, 5 to 11 and 15 to 21.
            if (!started && progress(nx, ny) < 0.0f) {
                cx = nx, cy = ny, i = (i + 1) % count;
                continue;
            }
            float fx = cx, fy = cy;
            if (progress(fx, fy) < 0.0f)
                fx = x1, fy = y1;
            started = true;
            AddDash(layer, fx, fy, nx, ny);
        }
        cx = nx, cy = ny;
        i = (i + 1) % count;
    }
    // The step cut short by P2: a dash is drawn up to P2, a gap adds nothing.
    if (record->flLength[i] > 0.0f) {
        if (progress(cx, cy) < 0.0f)
            cx = x1, cy = y1;
        AddDash(layer, cx, cy, x2, y2);
    }
}

extern "C" void Motif_ClipLines(Layer* layer, const int32_t* nodes, int count, float angle, float spacing, int colour,
                                const LineStyle* record, int ratioFlags, float originX, float originY)
{
    ScanOutline outline;
    if (!record || !outline.Build(layer, nodes, count, angle))
        return;
    const float c = outline.c, s = outline.s;
    const float ratio = Cotation_CalculViewScaleRatio(ratioFlags);
    // The counterpart of `along` for the direction across the lines, hence c with the vertical
    // resolution and s with the horizontal.
    const float across = RatioPixels(ratio) * std::sqrt((flCurMediaVRes * c) * (flCurMediaVRes * c) +
                                                        (flCurMediaHRes * s) * (flCurMediaHRes * s));
    // No spacing (a zero zoom, a family of spacing 0): no lines, no endless scan.
    const double phase = double(s) * originX + double(c) * originY + double(Cotation_GetHatchRecordY0(record)) * across;
    // k numbers the scan line and sets its dash shift; the same origin serves the phase of the
    // lines and the start of the dashes.
    outline.Scan(phase, double(spacing) * across, outline.vmin, outline.vmax,
                 [&](float x1, float y1, float x2, float y2, int k) {
                     Motif_AddDashedSegment(x1, y1, x2, y2, record, ratio, k, originX, originY, colour, layer);
                 });
}

extern "C" void Motif_TransferHatch(const CDS* style, const Cotation* c, Layer* layer)
{
    const CotationHatchStyle& h = style->hatch;
    float ox = 0.0f, oy = 0.0f;
    if ((h.uFlags & HATCH_ORIGIN) && !FirstNodeScreen(layer, c, &ox, &oy))
        ox = oy = 0.0f;
    for (const MotifLine& f : h.family) {
        // Skips families spaced under 100, and a NaN spacing too, since the test is negated.
        if (!(f.flDy >= 100.0f))
            continue;
        LineStyle record;
        // The pen's record must come first: its lengths are handed back in below, so a hatch takes
        // its dashes from the pen's line type and not from the family's flDash.
        Cotation_PenRecord(&record, h.pen.iLineType);
        Cotation_SetHatchRecord(&record, record.iNbLength ? record.flLength : nullptr, record.iNbLength, f.flX0, f.flY0,
                                f.flDx);
        Motif_ClipLines(layer, c->piNode, c->iNbNode, f.flAngle + h.flAngle, f.flDy, h.pen.iColor, &record, kRatioFlags,
                        ox, oy);
    }
}

extern "C" void Motif_TransferPattern(const CDS* style, const Cotation* c, Layer* layer)
{
    const CotationFillStyle& fill = style->fill;
    if (!pMotif || iNbMotif <= 0)
        return;
    float ox = 0.0f, oy = 0.0f;
    if ((fill.uFlags & FILL_PATTERN_ORIGIN) && !FirstNodeScreen(layer, c, &ox, &oy))
        ox = oy = 0.0f;
    // An unknown name gives index 0, so the first pattern is used; the test for an empty list
    // above keeps that index valid.
    const Motif& m = pMotif[Motif_FindPosWithName(fill.szPattern)];
    const float g = fill.flPatternScale;
    if (!(g > 0.0f) || !std::isfinite(g) || m.iNbLine <= 0)
        return;
    for (int i = 0; i < m.iNbLine && i < MOTIF_MAX_LINE; i++) {
        const MotifLine& f = m.line[i];
        const float a = f.flAngle * kPi / 180.0f;
        float dashes[MOTIF_MAX_DASH];
        const int n = std::clamp(f.iNbDash, 0, int(MOTIF_MAX_DASH));
        for (int k = 0; k < n; k++)
            dashes[k] = g * f.flDash[k];
        LineStyle record;
        // Turns the family's origin into distances along and across its lines. At 90 degrees, X0 3
        // and Y0 5 give 5 along and 3 across, times g. The fill's own angle is left out here and
        // added only to the line angle below.
        Cotation_SetHatchRecord(&record, dashes, n, g * (std::sin(a) * f.flY0 + std::cos(a) * f.flX0),
                                g * (std::sin(a) * f.flX0 - std::cos(a) * f.flY0), g * f.flDx);
        Motif_ClipLines(layer, c->piNode, c->iNbNode, fill.flPatternAngle + f.flAngle, g * f.flDy,
                        fill.patternPen.iColor, &record, kRatioFlags, ox, oy);
    }
}

extern "C" void Motif_TransferToModel(void)
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l || l->iNbCotationSelection <= 0)
            continue;
        // A snapshot: the dimensions stay, only nodes and segments grow.
        std::vector<int> selected(l->pCotationSelection, l->pCotationSelection + l->iNbCotationSelection);
        for (int d : selected) {
            if (d < 0 || d >= l->iNbCotation)
                continue;
            const Cotation& c = l->pCotation[d];
            if (c.iKind != COTATION_HATCH && c.iKind != COTATION_FILL)
                continue;
            CDS style;
            std::memset(&style, 0, sizeof style);
            Cotation_CotationToCDS(&c, &style, 0);
            // Taken before the transfer, so MakeObject groups just this dimension's nodes.
            const int from = l->iNbNode;
            if (c.iKind == COTATION_FILL) {
                // A fill without a pattern adds no geometry, but its style is still freed below.
                if (pMotif && iNbMotif > 0 && (style.fill.uFlags & FILL_PATTERN)) {
                    Motif_TransferPattern(&style, &c, l);
                    MakeObject(l, from, kStringFill);
                }
            } else {
                Motif_TransferHatch(&style, &c, l);
                MakeObject(l, from, kStringHatch);
            }
            Cotation_CDSFree(&style);
        }
        // Once per layer, after its selected dimensions have added their nodes.
        Model_CalculLayerExtrema(l);
    }
    Layer_ShowNodeCount();
    Model_Calcul(0, &rectDrawWin);
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}
