// Depth orderings for the hidden-surface modes that paint with plain
// polygons. The painter's corrections rely on the list staying sorted by far
// depth: fragments of splits are re-inserted in order.
#include "views/render/peintre.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PEINTRE_WIDE_SCAN 1
#endif

#include "platform/largeblock.h"

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/modelprefs.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/paint.h"
#include "views/pov.h"
#include "views/render/bsp.h"
#include "views/render/filaire.h"
#include "views/render/shade.h"

float* pDepthKeys = nullptr;
float flOverlapTolerance = 0.004f;
float flBoundaryTolerance = 0.05f;

namespace {

const int32_t* Refs(const Facet* f) { return f->uFlags & FACET_OWN_LIST ? f->pNodeList : f->iNode; }

bool Usable(const VisibleFacet& e)
{
    const Layer* l = e.pLayer;
    return l && e.iFacet >= 0 && e.iFacet < l->iNbFacet && l->pFacet && l->pNode && l->pCameraCache;
}

bool ValidFacet(const Layer* layer, const Facet* f)
{
    const int n = Facet_GetNbNode(f);
    const int32_t* r = Refs(f);
    if (!r || n < 1 || n > FACET_MAX_NODES)
        return false;
    for (int i = 0; i < n; i++)
        if ((r[i] & (int32_t)FACET_NODE_MASK) >= layer->iNbNode)
            return false;
    return true;
}

Facet& FacetOf(const VisibleFacet& e) { return e.pLayer->pFacet[e.iFacet]; }

bool ShowSplits() { return bShowFacetSplit; }

}  // namespace

void Peintre_SortByKey(int first, int last)
{
    float* key = pDepthKeys;
    VisibleFacet* list = pRenderFacet;
    while (first < last) {
        if (last - first == 1) {
            if (key[last] >= key[first]) {
                std::swap(key[first], key[last]);
                std::swap(list[first], list[last]);
            }
            return;
        }
        const float pivot = key[(first + last) >> 1];
        int i = first, j = last;
        while (i <= j) {
            while (pivot < key[i])
                i++;
            while (pivot > key[j])
                j--;
            if (j < i)
                break;
            if (i < j) {
                std::swap(key[i], key[j]);
                std::swap(list[i], list[j]);
            }
            i++;
            j--;
        }
        // Recurse on the smaller part so that the stack stays shallow.
        if (j - first < last - i) {
            if (first < j)
                Peintre_SortByKey(first, j);
            first = i;
        } else {
            if (i < last)
                Peintre_SortByKey(i, last);
            last = j;
        }
    }
}

int FastHide_Render(void)
{
    if (iNbRenderFacet <= 0 || !pRenderFacet)
        return 1;
    std::vector<float> keys((size_t)iNbRenderFacet, 0.0f);
    int counter = 0;
    for (int e = 0; e < iNbRenderFacet; e++) {
        if (counter == 1000) {
            counter = 0;
            if (CheckUserAbort()) {
                Bsp_ResetRenderCache();
                return 0;
            }
        } else {
            counter++;
        }
        const VisibleFacet& entry = pRenderFacet[e];
        if (!Usable(entry))
            continue;
        Facet& f = FacetOf(entry);
        if (!ValidFacet(entry.pLayer, &f))
            continue;
        const int n = Facet_GetNbNode(&f);
        const int32_t* r = Refs(&f);
        // A degenerate plane stays in the list; it gets the ambient level only.
        if (!Shade_FacetPlane(entry.pLayer->pCameraCache, r, n, f.flNormal, &f.flD)) {
            f.flNormal[0] = f.flNormal[1] = f.flNormal[2] = 0.0f;
            f.flD = 0.0f;
        }
        double sum = 0;
        for (int i = 0; i < n; i++)
            sum += entry.pLayer->pCameraCache[3 * (size_t)(r[i] & (int32_t)FACET_NODE_MASK) + 2];
        keys[(size_t)e] = (float)(sum / n);
    }
    pDepthKeys = keys.data();
    Peintre_SortByKey(0, iNbRenderFacet - 1);
    pDepthKeys = nullptr;
    if (pCurPov && (pCurPov->uFlags & POV_LIGHTING)) {
        Shade_UpdateLightDirections();
        Shade_AllFacets();
    }
    Bsp_TrimWorkLayer();
    return 1;
}

namespace {

// The side of plane n . p + d = 0 a point lies on, on the plane within the
// side tolerance.
inline uint8_t SideOf(const float* n, float d, const float* p)
{
    const float dist = n[0] * p[0] + n[1] * p[1] + n[2] * p[2] + d;
    if (!(std::fabs(dist) >= flSideTolerance))  // NaN too
        return BSP_SIDE_ON;
    return dist > 0 ? BSP_SIDE_FRONT : BSP_SIDE_BACK;
}

// The bit a side gives the mask of a polygon: 2 in front, 1 behind.
inline int SideBit(uint8_t side) { return side == BSP_SIDE_FRONT ? 2 : side == BSP_SIDE_BACK ? 1 : 0; }

}  // namespace

int Peintre_ClassifyAgainstPlane(const float* n, float d, int count, const float* view, const int32_t* refs)
{
    int mask = 0;
    for (int i = 0; i < count; i++) {
        const uint8_t s = SideOf(n, d, view + 3 * (size_t)(refs[i] & (int32_t)FACET_NODE_MASK));
        if (pNodeSide)
            pNodeSide[i] = s;
        mask |= SideBit(s);
    }
    return mask;
}

namespace {

// A polygon's screen corners, read through its node references or from the
// copies the ordering keeps; the tests below read both the same way.
struct NodeCorners {
    const Layer* layer;
    const int32_t* refs;
    int n;
    const Node& At(int i) const { return layer->pNode[refs[i] & (int32_t)FACET_NODE_MASK]; }
    float X(int i) const { return At(i).sx; }
    float Y(int i) const { return At(i).sy; }
    bool FarOutside(float, float) const { return false; }
};

struct CopiedCorners {
    const float* xy;  // x, y pairs
    int n;
    const float* bounds;  // x0, x1, y0, y1 (NaN when unknown), then their greatest magnitude
    float X(int i) const { return xy[2 * i]; }
    float Y(int i) const { return xy[2 * i + 1]; }
    // True when (x, y) lies so far outside the bounds that PointInPolygon
    // must answer 2: no corner within the tolerance, and the outline
    // crosses the ray to the right an even number of times (all its
    // crossings or none), none of them near. The margin covers the rounding.
    bool FarOutside(float x, float y) const
    {
        const float m = std::max({bounds[4], std::fabs(x), std::fabs(y)});
        const float margin = std::fabs(flBoundaryTolerance) + 1e-4f * (1.0f + m);
        // NaN compares false: never outside.
        return bounds[0] - x > margin || x - bounds[1] > margin || bounds[2] - y > margin || y - bounds[3] > margin;
    }
};

template <class C> int PointInPolygon(float x, float y, const C& c)
{
    if (c.FarOutside(x, y))
        return 2;
    const float tol = flBoundaryTolerance;
    const int count = c.n;
    for (int i = 0; i < count; i++)
        if (std::fabs(c.X(i) - x) < tol && std::fabs(c.Y(i) - y) < tol)
            return 0;
    // Half-open rule on the ray's height: a vertex on the ray counts once
    // where the outline crosses it and not at all where it only touches.
    int crossings = 0;
    for (int i = 0; i < count; i++) {
        const int j = (i + 1) % count;
        const float ax = c.X(i), ay = c.Y(i), bx = c.X(j), by = c.Y(j);
        if ((ay > y) == (by > y))
            continue;
        const float xc = ax + (y - ay) * (bx - ax) / (by - ay);
        if (std::fabs(xc - x) < tol)
            return 0;
        if (xc > x)
            crossings++;
    }
    return crossings & 1 ? 1 : 2;
}

template <class CA, class CB> int ProjectionsOverlap(const CA& A, const CB& B)
{
    const int na = A.n, nb = B.n;
    const float tol = flOverlapTolerance;
    for (int i = 0; i < na; i++) {
        const int i2 = (i + 1) % na;
        const float a1x = A.X(i), a1y = A.Y(i), a2x = A.X(i2), a2y = A.Y(i2);
        const float axMin = std::min(a1x, a2x), axMax = std::max(a1x, a2x);
        const float ayMin = std::min(a1y, a2y), ayMax = std::max(a1y, a2y);
        for (int j = 0; j < nb; j++) {
            const int j2 = (j + 1) % nb;
            const float b1x = B.X(j), b1y = B.Y(j), b2x = B.X(j2), b2y = B.Y(j2);
            if (!(axMin < std::max(b1x, b2x) && std::min(b1x, b2x) < axMax && ayMin < std::max(b1y, b2y) &&
                  std::min(b1y, b2y) < ayMax))
                continue;
            const float dax = a2x - a1x, day = a2y - a1y;
            const float dbx = b2x - b1x, dby = b2y - b1y;
            const float den = dax * dby - day * dbx;
            if (den == 0.0f)
                continue;
            const float ex = b1x - a1x, ey = b1y - a1y;
            const float tn = ex * dby - ey * dbx;  // t = tn / den on edge a
            const float un = ex * day - ey * dax;  // u = un / den on edge b
            const bool cross = den > 0
                                   ? (tn > tol * den && tn < (1 - tol) * den && un > tol * den && un < (1 - tol) * den)
                                   : (tn < tol * den && tn > (1 - tol) * den && un < tol * den && un > (1 - tol) * den);
            if (cross)
                return 1;
        }
    }
    auto inside = [](const auto& vertex, const auto& other) {
        int onBoundary = 0;
        for (int i = 0; i < vertex.n; i++) {
            const int r = PointInPolygon(vertex.X(i), vertex.Y(i), other);
            if (r == 1)
                return true;
            onBoundary += r == 0;
        }
        return onBoundary == vertex.n;
    };
    if (inside(A, B) || inside(B, A))
        return 1;
    return 0;
}

}  // namespace

int Peintre_PointInPolygon(float x, float y, int count, const Layer* layer, const int32_t* refs)
{
    return PointInPolygon(x, y, NodeCorners{layer, refs, count});
}

int Peintre_ProjectionsOverlap(const Facet* fa, const Facet* fb, const Layer* la, const Layer* lb)
{
    return ProjectionsOverlap(NodeCorners{la, Refs(fa), Facet_GetNbNode(fa)},
                              NodeCorners{lb, Refs(fb), Facet_GetNbNode(fb)});
}

namespace {

void Oriented(const Facet& f, float* n, float* d)
{
    const float s = f.flD >= 0.0f ? -1.0f : 1.0f;
    n[0] = s * f.flNormal[0];
    n[1] = s * f.flNormal[1];
    n[2] = s * f.flNormal[2];
    *d = s * f.flD;
}

int Classify(const VisibleFacet& e, const float* n, float d)
{
    const Facet& f = FacetOf(e);
    return Peintre_ClassifyAgainstPlane(n, d, Facet_GetNbNode(&f), e.pLayer->pCameraCache, Refs(&f));
}

// Peintre_ClassifyAgainstPlane's side codes of copied corners (x, y, z
// each), for a cut.
void SidesOfCopied(const float* n, float d, int count, const float* xyz)
{
    for (int i = 0; i < count && pNodeSide; i++)
        pNodeSide[i] = SideOf(n, d, xyz + 3 * i);
}

// Peintre_ClassifyAgainstPlane's mask over copied corners, without the side
// codes, which only a cut reads.
int ClassifyCopied(const float* n, float d, int count, const float* xyz)
{
    int mask = 0;
    for (int i = 0; i < count && mask != 3; i++)
        mask |= SideBit(SideOf(n, d, xyz + 3 * i));
    return mask;
}

// True when two screen bounds (x0, x1, y0, y1, then their greatest
// magnitude) lie so far apart that ProjectionsOverlap must answer 0: no edges
// can cross, and no corner comes within the boundary tolerance of the other
// outline, whose crossings to its right are then even. The margin covers the
// rounding of those crossings.
bool ApartOnScreen(const float* a, const float* b)
{
    const float m = std::max(a[4], b[4]);
    const float margin = std::fabs(flBoundaryTolerance) + 1e-4f * (1.0f + m);
    // NaN bounds compare false: never apart.
    return b[0] - a[1] > margin || a[0] - b[1] > margin || b[2] - a[3] > margin || a[2] - b[3] > margin;
}

}  // namespace

namespace {

#if defined(PEINTRE_WIDE_SCAN)
// Ordering::Next 16 entries at a time, on processors with AVX2: that scan is
// most of the ordering's time at a hundred thousand facets. The first
// position from q on that ends the scan or passes the tests, as Next gives it
// (*found), or where fewer than 16 entries are left.
__attribute__((target("avx2"))) int WideScan(const float* far, const int16_t* x0, const int16_t* x1, const int16_t* y0,
                                             const int16_t* y1, int off, int q, int count, int settled, float pNear,
                                             const int16_t* pBox, bool* found, bool* ends)
{
    const __m256 nearV = _mm256_set1_ps(pNear);
    const __m256i px0 = _mm256_set1_epi16(pBox[0]), px1 = _mm256_set1_epi16(pBox[1]);
    const __m256i py0 = _mm256_set1_epi16(pBox[2]), py1 = _mm256_set1_epi16(pBox[3]);
    *found = false;
    for (; q + 16 <= count; q += 16) {
        const size_t k = (size_t)(q + off);
        // Greater-than comparisons false for NaN, as _mm_cmpgt_ps.
        const int deep = _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(far + k), nearV, _CMP_GT_OS)) |
                         _mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(far + k + 8), nearV, _CMP_GT_OS)) << 8;
        const __m256i bx0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x0 + k));
        const __m256i bx1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x1 + k));
        const __m256i by0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y0 + k));
        const __m256i by1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y1 + k));
        const __m256i apart =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi16(px0, bx1), _mm256_cmpgt_epi16(bx0, px1)),
                            _mm256_or_si256(_mm256_cmpgt_epi16(py0, by1), _mm256_cmpgt_epi16(by0, py1)));
        // Packing keeps each 128-bit half apart: lanes 0-7 land in bits 0-7, lanes 8-15 in bits 16-23.
        const unsigned m = (unsigned)_mm256_movemask_epi8(_mm256_packs_epi16(apart, _mm256_setzero_si256()));
        const int separate = (int)((m & 0xFFu) | ((m >> 8) & 0xFF00u));
        int past = 0xFFFF;  // lanes at or past `settled`
        if (q < settled)
            past = settled - q >= 16 ? 0 : (0xFFFF << (settled - q)) & 0xFFFF;
        const int candidate = deep & ~separate & 0xFFFF;
        const int stop = ~deep & past & 0xFFFF;
        if (candidate | stop) {
            const int lane = __builtin_ctz((unsigned)(candidate | stop));
            *ends = (stop >> lane) & 1;
            *found = true;
            return q + lane;
        }
    }
    return q;
}

// The first of positions q .. limit - 1 whose coarse box (signed bytes)
// meets P's and whose exact box passes `meets`, 32 at a time; limit when
// none. The arrays hold at least 31 slots past limit.
template <class Meets>
__attribute__((target("avx2"))) int WideCoarseScan(const int8_t* cx0, const int8_t* cx1, const int8_t* cy0,
                                                   const int8_t* cy1, int off, int q, int limit, const int8_t* pCell,
                                                   const Meets& meets)
{
    const __m256i px0 = _mm256_set1_epi8(pCell[0]), px1 = _mm256_set1_epi8(pCell[1]);
    const __m256i py0 = _mm256_set1_epi8(pCell[2]), py1 = _mm256_set1_epi8(pCell[3]);
    for (; q < limit; q += 32) {
        const size_t k = (size_t)(q + off);
        const __m256i bx0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cx0 + k));
        const __m256i bx1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cx1 + k));
        const __m256i by0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cy0 + k));
        const __m256i by1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cy1 + k));
        const __m256i apart =
            _mm256_or_si256(_mm256_or_si256(_mm256_cmpgt_epi8(px0, bx1), _mm256_cmpgt_epi8(bx0, px1)),
                            _mm256_or_si256(_mm256_cmpgt_epi8(py0, by1), _mm256_cmpgt_epi8(by0, py1)));
        unsigned m = ~(unsigned)_mm256_movemask_epi8(apart);
        if (limit - q < 32)
            m &= (1u << (limit - q)) - 1;
        for (; m; m &= m - 1) {
            const int at = q + __builtin_ctz(m);
            if (meets(at))
                return at;
        }
    }
    return limit;
}
#endif

// The entries not yet emitted, as list positions p .. count - 1, over arrays
// with free room in front: far depths and screen boxes apart, so that the
// scans for facets P may hide read narrow arrays in order; the fragments of
// splits are re-inserted just after p, so the entries between p and the
// insertion point move down into that room instead of the whole tail moving
// up. Emitted entries leave for `done`, which ends as the ordered list.
// The rest of an entry stays in place, so that moving an entry moves a few
// bytes: its list entry and near depth, and a copy of what the pairwise tests
// read (screen bounds, oriented plane, corners in the view frame and on
// screen), packed in one run, its shape, so that testing a candidate reads a
// few neighbouring lines instead of its facet and nodes. The moving arrays
// name each entry by where its shape starts (`at`).
struct Ordering {
    struct Held {
        VisibleFacet entry;
        float near;
    };
    // A shape: bounds x0, x1, y0, y1 (NaN when a corner is not finite) and
    // the greatest of their magnitudes, oriented plane n0, n1, n2, d, the
    // number of corners and the index of the entry in `held` (integers), then
    // x, y, z of each corner in the view frame, then x, y of each corner on
    // screen.
    enum { kBounds = 0, kPlane = 5, kCount = 9, kHeld = 10, kCorners = 11 };
    enum { kSlack = 32 };  // slots past the list's end, for the wide scans
    WorkVector<float> far;
    WorkVector<int16_t> x0, x1, y0, y1;
    WorkVector<int8_t> cx0, cx1, cy0, cy1;  // the screen box on a 256 x 256 grid, less 128
    WorkVector<int32_t> at;
    WorkVector<Held> held;
    WorkVector<float> shape;
    int off = 0;    // list position i is array index i + off
    int count = 0;  // list size, as iNbRenderFacet would be
    WorkVector<VisibleFacet> done;
    // While the far depths of the settled part (from `settled` on) never
    // grow along the list and none is NaN, a scan's end is found by a search
    // and the settled part is scanned by coarse boxes alone; and an entry
    // leaving the settled part for the front leaves a hole (`at` -1, keeping
    // its far depth, a box that meets nothing) instead of moving the entries
    // before it, holes that fragments re-inserted nearby fill. A split whose
    // fragments would break that order ends it for the rest of the ordering,
    // and the holes are closed.
    bool sorted = false;
    int gridX = 0, gridY = 0;  // the screen boxes' least corner at the start
    float cellsPerX = 1.0f, cellsPerY = 1.0f;

    // Cells grow with the coordinates, so boxes that meet keep meeting.
    int8_t CellX(int x) const { return (int8_t)(std::clamp((int)((float)(x - gridX) * cellsPerX), 0, 255) - 128); }
    int8_t CellY(int y) const { return (int8_t)(std::clamp((int)((float)(y - gridY) * cellsPerY), 0, 255) - 128); }

    template <typename F> void Each(F f)
    {
        f(far);
        f(x0);
        f(x1);
        f(y0);
        f(y1);
        f(cx0);
        f(cx1);
        f(cy0);
        f(cy1);
        f(at);
    }
    static int32_t Int(const float* shape, int slot)
    {
        int32_t v;
        std::memcpy(&v, shape + slot, sizeof v);
        return v;
    }
    const float* Shape(int i) const { return shape.data() + at[(size_t)(i + off)]; }
    int Corners(int i) const { return Int(Shape(i), kCount); }
    Held& HeldAt(int i) { return held[(size_t)Int(Shape(i), kHeld)]; }
    VisibleFacet& Entry(int i) { return HeldAt(i).entry; }
    float Far(int i) const { return far[(size_t)(i + off)]; }
    // Keeps `e` and a copy of its facet's shape; where the shape starts.
    int32_t Keep(const VisibleFacet& e, const Facet& f)
    {
        const int n = Facet_GetNbNode(&f);
        const int32_t* r = Refs(&f);
        const size_t start = shape.size();
        shape.resize(start + kCorners + 5 * (size_t)n);
        float* s = shape.data() + start;
        Oriented(f, s + kPlane, s + kPlane + 3);
        float* xyz = s + kCorners;
        float* xy = xyz + 3 * n;
        float bx0 = INFINITY, bx1 = -INFINITY, by0 = INFINITY, by1 = -INFINITY;
        bool finite = true;
        for (int i = 0; i < n; i++) {
            const int32_t k = r[i] & (int32_t)FACET_NODE_MASK;
            std::memcpy(xyz + 3 * i, e.pLayer->pCameraCache + 3 * (size_t)k, 3 * sizeof(float));
            const Node& v = e.pLayer->pNode[k];
            xy[2 * i] = v.sx;
            xy[2 * i + 1] = v.sy;
            finite = finite && std::isfinite(v.sx) && std::isfinite(v.sy);
            bx0 = std::min(bx0, v.sx);
            bx1 = std::max(bx1, v.sx);
            by0 = std::min(by0, v.sy);
            by1 = std::max(by1, v.sy);
        }
        if (!finite || n < 1)
            bx0 = bx1 = by0 = by1 = NAN;
        s[kBounds] = bx0;
        s[kBounds + 1] = bx1;
        s[kBounds + 2] = by0;
        s[kBounds + 3] = by1;
        s[kBounds + 4] = std::max(std::max(std::fabs(bx0), std::fabs(bx1)), std::max(std::fabs(by0), std::fabs(by1)));
        const int32_t ints[2] = {(int32_t)n, (int32_t)held.size()};
        std::memcpy(s + kCount, ints, sizeof ints);
        held.push_back(Held{e, f.flNear});
        return (int32_t)start;
    }
    static void Prefetch(const Facet* f)
    {
        __builtin_prefetch(f);
        __builtin_prefetch(reinterpret_cast<const char*>(f + 1) - 1);
    }
    static void PrefetchCorners(const VisibleFacet& e)
    {
        const Facet& f = FacetOf(e);
        if (f.uFlags & FACET_OWN_LIST)
            return;
        for (int i = 0; i < 4; i++) {
            const int32_t k = f.iNode[i] & (int32_t)FACET_NODE_MASK;
            if (k < e.pLayer->iNbNode) {
                __builtin_prefetch(&e.pLayer->pNode[k]);
                __builtin_prefetch(e.pLayer->pCameraCache + 3 * (size_t)k);
            }
        }
    }
    // Fills position i from its entry's facet.
    void Set(int i, const VisibleFacet& e)
    {
        const size_t k = (size_t)(i + off);
        const Facet& f = FacetOf(e);
        far[k] = f.flFar;
        x0[k] = f.sScreenBox[0];
        x1[k] = f.sScreenBox[1];
        y0[k] = f.sScreenBox[2];
        y1[k] = f.sScreenBox[3];
        cx0[k] = CellX(x0[k]);
        cx1[k] = CellX(x1[k]);
        cy0[k] = CellY(y0[k]);
        cy1[k] = CellY(y1[k]);
        at[k] = Keep(e, f);
    }
    void Start(int first, int n)
    {
        const int live = n - first;
        const int room = live / 4 + 1024;
        Each([&](auto& v) { v.resize((size_t)(room + live + kSlack)); });
        held.reserve((size_t)live + (size_t)live / 2);
        shape.reserve(((size_t)live + (size_t)live / 2) * (kCorners + 5 * 4));
        off = room - first;
        count = n;
        int ax = INT16_MAX, bx = INT16_MIN, ay = INT16_MAX, by = INT16_MIN;
        for (int i = first; i < n; i++) {
            const int16_t* box = FacetOf(pRenderFacet[i]).sScreenBox;
            ax = std::min({ax, (int)box[0], (int)box[1]});
            bx = std::max({bx, (int)box[0], (int)box[1]});
            ay = std::min({ay, (int)box[2], (int)box[3]});
            by = std::max({by, (int)box[2], (int)box[3]});
        }
        if (ax <= bx && ay <= by) {
            gridX = ax;
            gridY = ay;
            cellsPerX = 256.0f / (float)(bx - ax + 1);
            cellsPerY = 256.0f / (float)(by - ay + 1);
        }
        // The list runs in depth order, its facets and nodes in no order:
        // fetch a few entries ahead.
        for (int i = first; i < n; i++) {
            if (i + 16 < n)
                Prefetch(&FacetOf(pRenderFacet[i + 16]));
            if (i + 8 < n)
                PrefetchCorners(pRenderFacet[i + 8]);
            Set(i, pRenderFacet[i]);
        }
        sorted = true;
        for (int i = first; i < n && sorted; i++)
            sorted = !std::isnan(Far(i)) && (i == first || Far(i - 1) >= Far(i));
        done.reserve((size_t)live);
    }
    // After a change at position i: whether the settled part is still in order there.
    void CheckOrder(int i, int settled)
    {
        if (!sorted || i < settled || i >= count)
            return;
        sorted =
            !std::isnan(Far(i)) && (i == settled || Far(i - 1) >= Far(i)) && (i + 1 == count || Far(i) >= Far(i + 1));
        if (!sorted)
            CloseHoles(settled);
    }
    bool Hole(int i) const { return at[(size_t)(i + off)] < 0; }
    // Removes the holes, all at or past `settled`.
    void CloseHoles(int settled)
    {
        const size_t begin = (size_t)(settled + off), end = (size_t)(count + off);
        std::vector<char> keep(end - begin);
        for (size_t k = begin; k < end; k++)
            keep[k - begin] = at[k] >= 0;
        size_t kept = 0;
        Each([&](auto& v) {
            size_t w = begin;
            for (size_t k = begin; k < end; k++)
                if (keep[k - begin])
                    v[w++] = v[k];
            kept = w - begin;
        });
        count = settled + (int)kept;
    }
    // Moves the settled entry at position q to the front, before p, leaving
    // a hole; every position from p on grows by one.
    void RotateToFront(int p, int q)
    {
        if (p + off == 0)
            Rebase(p);
        Each([&](auto& v) {
            auto b = v.begin() + off;
            b[p - 1] = b[q];
        });
        const size_t k = (size_t)(q + off);
        at[k] = -1;
        cx0[k] = cy0[k] = INT8_MAX;
        cx1[k] = cy1[k] = INT8_MIN;
        off--;
        count++;
    }
    // The first position from `from` (at or past `settled`) whose far depth
    // does not pass `depth`; count when none. The settled part is in order.
    int FirstNotDeeper(int from, float depth) const
    {
        // Every 32nd far depth first: the answer is at most 32 places before
        // the first of them that does not pass.
        int q = from;
        while (q + 32 < count && Far(q + 32) > depth)
            q += 32;
        while (q + 8 < count && Far(q + 8) > depth)
            q += 8;
        while (q < count && Far(q) > depth)
            q++;
        return q;
    }
    // Moves the entries from position p on to new arrays with free room in front.
    void Rebase(int p)
    {
        const int live = count - p, room = live + 1024;
        Each([&](auto& v) {
            std::remove_reference_t<decltype(v)> fresh((size_t)(room + live + kSlack));
            std::copy(v.begin() + (p + off), v.begin() + (count + off), fresh.begin() + room);
            v.swap(fresh);
        });
        off = room - p;
    }
    // Moves the entry at position q to p; the entries p .. q - 1 move up by one.
    void Rotate(int p, int q)
    {
        Each([&](auto& v) {
            auto b = v.begin() + off;
            const auto e = b[q];
            std::move_backward(b + p, b + q, b + q + 1);
            b[p] = e;
        });
    }
    // Puts `e` just before the entry at position k (k >= p) and returns its
    // position: into a hole a little before k, the entries between moving
    // down one place; else at k, positions p .. k - 1 keeping their entries,
    // which move down one slot.
    int Insert(int p, int k, const VisibleFacet& e, int settled)
    {
        for (int h = k - 1; sorted && h >= std::max(settled, k - 64); h--)
            if (Hole(h)) {
                Each([&](auto& v) {
                    auto b = v.begin() + off;
                    std::move(b + h + 1, b + k, b + h);
                });
                Set(k - 1, e);
                return k - 1;
            }
        if (p + off == 0)
            Rebase(p);
        Each([&](auto& v) {
            auto b = v.begin() + off;
            std::move(b + p, b + k, b + p - 1);
        });
        off--;
        count++;
        Set(k, e);
        return k;
    }
    // Next over positions from .. limit - 1 alone: *found tells whether a
    // position was found there, else limit is returned.
    int ScanRange(int from, int limit, int settled, float pNear, const int16_t* pBox, bool* found, bool* ends) const
    {
        int q = from;
        *ends = false;
        *found = false;
#if defined(PEINTRE_WIDE_SCAN)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide) {
            q = WideScan(far.data(), x0.data(), x1.data(), y0.data(), y1.data(), off, q, limit, settled, pNear, pBox,
                         found, ends);
            if (*found)
                return q;
        }
#endif
#if defined(__SSE2__)
        const __m128 nearV = _mm_set1_ps(pNear);
        const __m128i px0 = _mm_set1_epi16(pBox[0]), px1 = _mm_set1_epi16(pBox[1]);
        const __m128i py0 = _mm_set1_epi16(pBox[2]), py1 = _mm_set1_epi16(pBox[3]);
        for (; q + 8 <= limit; q += 8) {
            const size_t k = (size_t)(q + off);
            const int deep = _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(&far[k]), nearV)) |
                             _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(&far[k + 4]), nearV)) << 4;
            auto load = [&](const WorkVector<int16_t>& v) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v[k]));
            };
            const __m128i apart =
                _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(px0, load(x1)), _mm_cmpgt_epi16(load(x0), px1)),
                             _mm_or_si128(_mm_cmpgt_epi16(py0, load(y1)), _mm_cmpgt_epi16(load(y0), py1)));
            const int separate = _mm_movemask_epi8(_mm_packs_epi16(apart, _mm_setzero_si128())) & 0xFF;
            int past = 0xFF;  // lanes at or past `settled`
            if (q < settled)
                past = settled - q >= 8 ? 0 : (0xFF << (settled - q)) & 0xFF;
            const int candidate = deep & ~separate & 0xFF;
            const int stop = ~deep & past & 0xFF;
            if (candidate | stop) {
                const int lane = __builtin_ctz((unsigned)(candidate | stop));
                *ends = (stop >> lane) & 1;
                *found = true;
                return q + lane;
            }
        }
#endif
        for (; q < limit; q++) {
            const size_t k = (size_t)(q + off);
            if (!(far[k] > pNear)) {
                if (q < settled)
                    continue;
                *ends = true;
                *found = true;
                return q;
            }
            if (x1[k] < pBox[0] || pBox[1] < x0[k] || y1[k] < pBox[2] || pBox[3] < y0[k])
                continue;
            *found = true;
            return q;
        }
        return limit;
    }
    // The first position q from `from` on that either ends the scan of P (its
    // far depth does not pass P's near depth, at or past `settled`) or passes
    // P's depth and screen-box tests; count when none. *ends tells which.
    // `stop` is FirstNotDeeper(settled, pNear) while the settled part is in
    // order; pCell P's box on the grid.
    int Next(int from, int settled, float pNear, const int16_t* pBox, const int8_t* pCell, int stop, bool* ends) const
    {
        bool found;
        if (!sorted)
            return ScanRange(from, count, settled, pNear, pBox, &found, ends);
        if (from < settled) {
            const int q = ScanRange(from, settled, settled, pNear, pBox, &found, ends);
            if (found)
                return q;
            from = settled;
        }
        // Everything before `stop` passes P's near depth: only boxes are left to test.
        *ends = false;
        auto meets = [&](int q) {
            const size_t k = (size_t)(q + off);
            return at[k] >= 0 && !(x1[k] < pBox[0] || pBox[1] < x0[k] || y1[k] < pBox[2] || pBox[3] < y0[k]);
        };
        int q = from;
#if defined(PEINTRE_WIDE_SCAN)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide) {
            q = WideCoarseScan(cx0.data(), cx1.data(), cy0.data(), cy1.data(), off, q, stop, pCell, meets);
            if (q < stop)
                return q;
        }
#endif
        for (; q < stop; q++) {
            const size_t k = (size_t)(q + off);
            if (pCell[0] > cx1[k] || cx0[k] > pCell[1] || pCell[2] > cy1[k] || cy0[k] > pCell[3])
                continue;
            if (meets(q))
                return q;
        }
        *ends = stop < count;
        return stop;
    }
    // Writes the list back: emitted entries first, then those still waiting.
    int Store(int first, int p)
    {
        if (!Bsp_ReserveList(count))
            return 0;
        std::copy(done.begin(), done.end(), pRenderFacet + first);
        int n = first + (int)done.size();
        for (int i = p; i < count; i++)
            if (!Hole(i))
                pRenderFacet[n++] = Entry(i);
        iNbRenderFacet = n;
        return 1;
    }
};

// Splits the entry at position `cut` by a plane and re-inserts the fragment
// appended after the last entry where the far depths keep the list sorted.
// 0 done, -1 failure.
int SplitAndReinsert(Ordering& o, int p, int cut, const float* n, float d, int settled, const RECT* rect)
{
    VisibleFacet front = o.Entry(cut);
    const float oldFar = o.Far(cut);
    const int count = Facet_GetNbNode(&FacetOf(front));
    if (o.Corners(cut) == count)
        SidesOfCopied(n, d, count, o.Shape(cut) + Ordering::kCorners);
    else
        Classify(front, n, d);
    VisibleFacet back{};
    if (Bsp_CutEntry(&front, &back, count, n, d, rect) != 0)
        return -1;
    Bsp_FacetDepthAndBox(&front);
    const float appendedFar = Bsp_FacetDepthAndBox(&back);
    // The fragment that keeps the old far depth keeps the place.
    const bool exchange = appendedFar == oldFar;
    o.Set(cut, exchange ? back : front);
    const VisibleFacet& moving = exchange ? front : back;
    const float far = FacetOf(moving).flFar;
    const int last = o.count;  // the appended entry's position
    int k = std::max(0, std::min(settled, last));
    if (o.sorted && k == settled)
        k = o.FirstNotDeeper(k, far);
    else
        while (k < last && o.Far(k) > far)
            k++;
    k = o.Insert(p, k, moving, settled);
    // The fragment left at `cut` may have moved by one place.
    o.CheckOrder(k, settled);
    o.CheckOrder(cut - 1, settled);
    o.CheckOrder(cut, settled);
    o.CheckOrder(cut + 1, settled);
    return 0;
}

}  // namespace

int Peintre_OrderFacets(HDC dc, int first, int last, const RECT* rect)
{
    if (last < first)
        return 0;
    {
        std::vector<float> keys((size_t)iNbRenderFacet, 0.0f);
        for (int i = first; i <= last; i++)
            keys[(size_t)i] = FacetOf(pRenderFacet[i]).flFar;
        pDepthKeys = keys.data();
        Peintre_SortByKey(first, last);
        pDepthKeys = nullptr;
    }
    flOverlapTolerance = 0.004f;
    flBoundaryTolerance = 0.05f;
    Ordering o;
    o.Start(first, iNbRenderFacet);
    // Entries below `first` are not part of this ordering: they count as settled.
    int settled = first;
    bool moved = false;
    int moveMark = first;
    int p = first;
    Bsp_AbortPacer pacer;
    while (p < o.count) {
        if (pacer.Due() && CheckUserAbort()) {
            o.Store(first, p);
            return 1;
        }
        const float pNear = o.HeldAt(p).near;
        const int pCorners = o.Corners(p);
        const float* pShape = o.Shape(p);
        const size_t pk = (size_t)(p + o.off);
        const int16_t pBox[4] = {o.x0[pk], o.x1[pk], o.y0[pk], o.y1[pk]};
        const int8_t pCell[4] = {o.CellX(pBox[0]), o.CellX(pBox[1]), o.CellY(pBox[2]), o.CellY(pBox[3])};
        float pn[3], pd;
        std::memcpy(pn, pShape + Ordering::kPlane, sizeof pn);
        pd = pShape[Ordering::kPlane + 3];
        if (!moved)
            moveMark = p;
        bool conflict = false;
        const int stop = o.sorted ? o.FirstNotDeeper(std::max(settled, p + 1), pNear) : o.count;
        for (int q = p + 1; q < o.count; q++) {
            bool ends = false;
            q = o.Next(q, settled, pNear, pBox, pCell, stop, &ends);
            if (ends || q >= o.count)
                break;
            // The tests in the cheapest order: Q is passed over when any fails.
            if (flOverlapTolerance > 0.5f)
                continue;
            const float* qShape = o.Shape(q);
            const int qCorners = Ordering::Int(qShape, Ordering::kCount);
            if (ApartOnScreen(pShape + Ordering::kBounds, qShape + Ordering::kBounds))
                continue;
            const int sQ = ClassifyCopied(pn, pd, qCorners, qShape + Ordering::kCorners);
            if (sQ == 0 || sQ == 1)
                continue;
            float qn[3], qd;
            std::memcpy(qn, qShape + Ordering::kPlane, sizeof qn);
            qd = qShape[Ordering::kPlane + 3];
            const int sP = ClassifyCopied(qn, qd, pCorners, pShape + Ordering::kCorners);
            if (sP == 2 || sP == 0)
                continue;
            if (!ProjectionsOverlap(
                    CopiedCorners{pShape + Ordering::kCorners + 3 * pCorners, pCorners, pShape + Ordering::kBounds},
                    CopiedCorners{qShape + Ordering::kCorners + 3 * qCorners, qCorners, qShape + Ordering::kBounds}))
                continue;
            // P could hide part of Q: Q has to come first.
            conflict = true;
            auto rotate = [&](bool mark) {
                const bool wasSettled = q >= settled;
                if (mark) {
                    moveMark++;
                    if (wasSettled)
                        settled++;
                }
                if (mark && wasSettled && o.sorted)
                    o.RotateToFront(p, q);
                else
                    o.Rotate(p, q);
                moved = true;
            };
            int r = 0;
            if (sQ == 2 || sP == 1) {
                if (q >= moveMark) {
                    rotate(true);
                } else if (sP == 3) {
                    r = SplitAndReinsert(o, p, p, qn, qd, settled, rect);
                    moved = false;
                } else if (sQ == 3) {
                    r = SplitAndReinsert(o, p, q, pn, pd, settled, rect);
                    moved = false;
                } else {
                    flOverlapTolerance *= 1.008f;
                    flBoundaryTolerance *= 0.9999f;
                    rotate(false);
                }
            } else {
                r = SplitAndReinsert(o, p, p, qn, qd, settled, rect);
                moved = false;
            }
            if (r != 0) {
                o.Store(first, p);
                return -1;
            }
            break;
        }
        if (conflict)
            continue;
        VisibleFacet& emitted = o.Entry(p);
        emitted.sLevel = 0;
        o.done.push_back(emitted);
        if (p >= settled)
            settled++;
        p++;
        while (p < o.count && o.Hole(p))
            p++;
        settled = std::max(settled, p);
        moved = false;
        flOverlapTolerance = 0.004f;
        flBoundaryTolerance = 0.05f;
        if (dc && ShowSplits())
            Facet_DrawOutline(dc, &FacetOf(emitted), emitted.pLayer);
    }
    return o.Store(first, p) ? 0 : -1;
}

int Peintre_Render(HDC dc, const RECT* rect)
{
    if (iNbRenderFacet <= 0 || !pRenderFacet)
        return 1;
    Bsp_AcquireScratch();
    flSideTolerance = 0.005f;
    Bsp_ComputePlanes();
    int success = 1;
    if (iNbRenderFacet > 0) {
        Bsp_AllDepthsAndBoxes();
        const bool ortho = Model_IsOrthoView(iLastShow) != 0;
        if (ortho)
            pCurPov = &povWork;
        const int r = Peintre_OrderFacets(dc, 0, iNbRenderFacet - 1, rect);
        if (ortho)
            pCurPov = &povPers;
        success = r == 0;
        if (r == 1) {
            // A half-ordered list would be painted as it stands next time.
            Bsp_ResetRenderCache();
        } else if (success && pCurPov && (pCurPov->uFlags & POV_LIGHTING)) {
            Shade_UpdateLightDirections();
            Shade_AllFacets();
        }
    }
    Bsp_ReleaseScratch();
    Bsp_TrimWorkLayer();
    return success ? 1 : 0;
}
