// Depth orderings for the hidden-surface modes that paint with plain
// polygons. The painter's corrections rely on the list staying sorted by far
// depth: fragments of splits are re-inserted in order.
#include "views/peintre.h"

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

#include "model/extrema.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"
#include "skarnel/skarnel.h"
#include "views/bsp.h"
#include "views/filaire.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/shade.h"
#include "model/modelprefs.h"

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

int Peintre_ClassifyAgainstPlane(const float* n, float d, int count, const float* view, const int32_t* refs)
{
    int mask = 0;
    for (int i = 0; i < count; i++) {
        const float* p = view + 3 * (size_t)(refs[i] & (int32_t)FACET_NODE_MASK);
        const float dist = n[0] * p[0] + n[1] * p[1] + n[2] * p[2] + d;
        uint8_t s = BSP_SIDE_ON;
        if (std::fabs(dist) >= flSideTolerance)
            s = dist > 0 ? BSP_SIDE_FRONT : BSP_SIDE_BACK;
        if (pNodeSide)
            pNodeSide[i] = s;
        if (s == BSP_SIDE_FRONT)
            mask |= 2;
        else if (s == BSP_SIDE_BACK)
            mask |= 1;
    }
    return mask;
}

int Peintre_PointInPolygon(float x, float y, int count, const Layer* layer, const int32_t* refs)
{
    const float tol = flBoundaryTolerance;
    auto at = [&](int i) -> const Node& { return layer->pNode[refs[i] & (int32_t)FACET_NODE_MASK]; };
    for (int i = 0; i < count; i++) {
        const Node& v = at(i);
        if (std::fabs(v.sx - x) < tol && std::fabs(v.sy - y) < tol)
            return 0;
    }
    // Half-open rule on the ray's height: a vertex on the ray counts once
    // where the outline crosses it and not at all where it only touches.
    int crossings = 0;
    for (int i = 0; i < count; i++) {
        const Node& a = at(i);
        const Node& b = at((i + 1) % count);
        if ((a.sy > y) == (b.sy > y))
            continue;
        const float xc = a.sx + (y - a.sy) * (b.sx - a.sx) / (b.sy - a.sy);
        if (std::fabs(xc - x) < tol)
            return 0;
        if (xc > x)
            crossings++;
    }
    return crossings & 1 ? 1 : 2;
}

int Peintre_ProjectionsOverlap(const Facet* fa, const Facet* fb, const Layer* la, const Layer* lb)
{
    const int na = Facet_GetNbNode(fa), nb = Facet_GetNbNode(fb);
    const int32_t *ra = Refs(fa), *rb = Refs(fb);
    auto A = [&](int i) -> const Node& { return la->pNode[ra[i % na] & (int32_t)FACET_NODE_MASK]; };
    auto B = [&](int i) -> const Node& { return lb->pNode[rb[i % nb] & (int32_t)FACET_NODE_MASK]; };
    const float tol = flOverlapTolerance;
    for (int i = 0; i < na; i++) {
        const Node &a1 = A(i), &a2 = A(i + 1);
        const float axMin = std::min(a1.sx, a2.sx), axMax = std::max(a1.sx, a2.sx);
        const float ayMin = std::min(a1.sy, a2.sy), ayMax = std::max(a1.sy, a2.sy);
        for (int j = 0; j < nb; j++) {
            const Node &b1 = B(j), &b2 = B(j + 1);
            if (!(axMin < std::max(b1.sx, b2.sx) && std::min(b1.sx, b2.sx) < axMax && ayMin < std::max(b1.sy, b2.sy) &&
                  std::min(b1.sy, b2.sy) < ayMax))
                continue;
            const float dax = a2.sx - a1.sx, day = a2.sy - a1.sy;
            const float dbx = b2.sx - b1.sx, dby = b2.sy - b1.sy;
            const float den = dax * dby - day * dbx;
            if (den == 0.0f)
                continue;
            const float ex = b1.sx - a1.sx, ey = b1.sy - a1.sy;
            const float tn = ex * dby - ey * dbx;  // t = tn / den on edge a
            const float un = ex * day - ey * dax;  // u = un / den on edge b
            const bool cross = den > 0
                                   ? (tn > tol * den && tn < (1 - tol) * den && un > tol * den && un < (1 - tol) * den)
                                   : (tn < tol * den && tn > (1 - tol) * den && un < tol * den && un > (1 - tol) * den);
            if (cross)
                return 1;
        }
    }
    auto inside = [](int n, auto vertex, const Layer* other, const int32_t* refs, int m) {
        int onBoundary = 0;
        for (int i = 0; i < n; i++) {
            const Node& v = vertex(i);
            const int r = Peintre_PointInPolygon(v.sx, v.sy, m, other, refs);
            if (r == 1)
                return true;
            onBoundary += r == 0;
        }
        return onBoundary == n;
    };
    if (inside(na, A, lb, rb, nb) || inside(nb, B, la, ra, na))
        return 1;
    return 0;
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
#endif

// The entries not yet emitted, as list positions p .. count - 1, over arrays
// with free room in front: far depths and screen boxes apart, so that the
// scans for facets P may hide read narrow arrays in order; the fragments of
// splits are re-inserted just after p, so the entries between p and the
// insertion point move down into that room instead of the whole tail moving
// up. Emitted entries leave for `done`, which ends as the ordered list.
struct Ordering {
    struct Rest {
        float near;
        VisibleFacet entry;
    };
    std::vector<float> far;
    std::vector<int16_t> x0, x1, y0, y1;
    std::vector<Rest> rest;
    int off = 0;    // list position i is array index i + off
    int count = 0;  // list size, as iNbRenderFacet would be
    std::vector<VisibleFacet> done;

    template <typename F> void Each(F f)
    {
        f(far);
        f(x0);
        f(x1);
        f(y0);
        f(y1);
        f(rest);
    }
    VisibleFacet& Entry(int i) { return rest[(size_t)(i + off)].entry; }
    float Near(int i) const { return rest[(size_t)(i + off)].near; }
    float Far(int i) const { return far[(size_t)(i + off)]; }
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
        rest[k] = Rest{f.flNear, e};
    }
    void Start(int first, int n)
    {
        const int live = n - first;
        const int room = live / 4 + 1024;
        Each([&](auto& v) { v.resize((size_t)(room + live)); });
        off = room - first;
        count = n;
        for (int i = first; i < n; i++)
            Set(i, pRenderFacet[i]);
        done.reserve((size_t)live);
    }
    // Moves the entries from position p on to new arrays with free room in front.
    void Rebase(int p)
    {
        const int live = count - p, room = live + 1024;
        Each([&](auto& v) {
            std::remove_reference_t<decltype(v)> fresh((size_t)(room + live));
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
    // Puts `e` at position k (k >= p); positions p .. k - 1 keep their
    // entries, which move down one slot.
    void Insert(int p, int k, const VisibleFacet& e)
    {
        if (p + off == 0)
            Rebase(p);
        Each([&](auto& v) {
            auto b = v.begin() + off;
            std::move(b + p, b + k, b + p - 1);
        });
        off--;
        count++;
        Set(k, e);
    }
    // The first position q from `from` on that either ends the scan of P (its
    // far depth does not pass P's near depth, at or past `settled`) or passes
    // P's depth and screen-box tests; count when none. *ends tells which.
    int Next(int from, int settled, float pNear, const int16_t* pBox, bool* ends) const
    {
        int q = from;
        *ends = false;
#if defined(PEINTRE_WIDE_SCAN)
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide) {
            bool found;
            q = WideScan(far.data(), x0.data(), x1.data(), y0.data(), y1.data(), off, q, count, settled, pNear, pBox,
                         &found, ends);
            if (found)
                return q;
        }
#endif
#if defined(__SSE2__)
        const __m128 nearV = _mm_set1_ps(pNear);
        const __m128i px0 = _mm_set1_epi16(pBox[0]), px1 = _mm_set1_epi16(pBox[1]);
        const __m128i py0 = _mm_set1_epi16(pBox[2]), py1 = _mm_set1_epi16(pBox[3]);
        for (; q + 8 <= count; q += 8) {
            const size_t k = (size_t)(q + off);
            const int deep = _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(&far[k]), nearV)) |
                             _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(&far[k + 4]), nearV)) << 4;
            auto load = [&](const std::vector<int16_t>& v) {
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
                return q + lane;
            }
        }
#endif
        for (; q < count; q++) {
            const size_t k = (size_t)(q + off);
            if (!(far[k] > pNear)) {
                if (q < settled)
                    continue;
                *ends = true;
                return q;
            }
            if (x1[k] < pBox[0] || pBox[1] < x0[k] || y1[k] < pBox[2] || pBox[3] < y0[k])
                continue;
            return q;
        }
        return count;
    }
    // Writes the list back: emitted entries first, then those still waiting.
    int Store(int first, int p)
    {
        if (!Bsp_ReserveList(count))
            return 0;
        std::copy(done.begin(), done.end(), pRenderFacet + first);
        for (int i = p; i < count; i++)
            pRenderFacet[i] = Entry(i);
        iNbRenderFacet = count;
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
    while (k < last && o.Far(k) > far)
        k++;
    o.Insert(p, k, moving);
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
        const VisibleFacet P = o.Entry(p);
        const float pNear = o.Near(p);
        const size_t pk = (size_t)(p + o.off);
        const int16_t pBox[4] = {o.x0[pk], o.x1[pk], o.y0[pk], o.y1[pk]};
        float pn[3], pd;
        Oriented(FacetOf(P), pn, &pd);
        if (!moved)
            moveMark = p;
        bool conflict = false;
        for (int q = p + 1; q < o.count; q++) {
            bool ends = false;
            q = o.Next(q, settled, pNear, pBox, &ends);
            if (ends || q >= o.count)
                break;
            const VisibleFacet Q = o.Entry(q);
            const int sQ = Classify(Q, pn, pd);
            if (sQ == 0 || sQ == 1)
                continue;
            float qn[3], qd;
            Oriented(FacetOf(Q), qn, &qd);
            const int sP = Classify(P, qn, qd);
            if (sP == 2 || sP == 0)
                continue;
            if (flOverlapTolerance > 0.5f)
                continue;
            if (!Peintre_ProjectionsOverlap(&FacetOf(P), &FacetOf(Q), P.pLayer, Q.pLayer))
                continue;
            // P could hide part of Q: Q has to come first.
            conflict = true;
            auto rotate = [&](bool mark) {
                if (mark) {
                    moveMark++;
                    if (q >= settled)
                        settled++;
                }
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
        moved = false;
        flOverlapTolerance = 0.004f;
        flBoundaryTolerance = 0.05f;
        if (dc && ShowSplits())
            Facet_DrawOutline(dc, &FacetOf(emitted), emitted.pLayer);
        p++;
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

int Draw_RenderHiddenSurfaces(HWND hwnd, HDC dc, int flags, const RECT* view)
{
    if (Facet_BuildVisibleList(view) == 0)
        return 1;
    const int mode = pCurPov ? pCurPov->iRenderMode : RENDER_WIREFRAME;
    const int wire = iWireFacetFlags;
    HDC target = (flags & PAINT_PRINTING) ? nullptr : dc;
    HDC windowDc = nullptr;
    HPALETTE oldPalette = nullptr;
    if (target && bPaintWithBitBlt == 1 && ShowSplits() && (mode == RENDER_PAINTER || mode == RENDER_BSP) && hwnd) {
        // Split outlines go straight to the window so that they show while the
        // ordering runs; the off-screen picture replaces them afterwards.
        windowDc = GetDC(hwnd);
        if (windowDc) {
            if (hPalette) {
                oldPalette = SelectPalette(windowDc, hPalette, FALSE);
                RealizePalette(windowDc);
            }
            RECT client;
            GetClientRect(hwnd, &client);
            HBRUSH b = CreateSolidBrush(PALETTEINDEX((WORD)(pCurPov ? pCurPov->iBackColor1 & 0xFF : 0)));
            if (b) {
                FillRect(windowDc, &client, b);
                DeleteObject(b);
            }
            target = windowDc;
        }
    }
    const int oldRop = target ? SetROP2(target, R2_NOT) : 0;
    WaitCursor(1);
    int r = 1;
    if (mode == RENDER_FAST_SOLID || (mode == RENDER_WIRE_FACETS && !(wire & WIREFACET_BSP)))
        r = FastHide_Render();
    else if (mode == RENDER_PAINTER)
        r = Peintre_Render(target, view);
    else if (mode == RENDER_BSP || (mode == RENDER_WIRE_FACETS && (wire & WIREFACET_BSP)))
        r = Bsp_Render(target, view);
    WaitCursor(0);
    if (target)
        SetROP2(target, oldRop);
    if (windowDc) {
        if (oldPalette)
            SelectPalette(windowDc, oldPalette, FALSE);
        ReleaseDC(hwnd, windowDc);
    }
    if (!r)
        return 0;
    if (pLayer && iLastLayer >= 1 && pLayer[1] && pLayer[1]->iNbNode > 0)
        Model_CalculLayerExtrema(pLayer[1]);
    return 1;
}
