// Segment clipping against the side planes of the view pyramid (camera space:
// x right, y up, z depth, eye at the origin). The plane normals are
// flViewPyramid, kept by Pov_Calcul; a point is inside a plane when n . p < 0.
#include "model/clip.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

#include "model/alloc.h"
#include "model/camera.h"
#include "model/extrema.h"
#include "model/float4.h"
#include "model/modelview.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

// Right, left, top, bottom: the order in which the planes cut.
constexpr int kPlaneOrder[4] = {3, 2, 0, 1};

inline float Dot(const float* n, const float* p) { return n[0] * p[0] + n[1] * p[1] + n[2] * p[2]; }

// Cuts p1-p2 by the four planes; -1 when it lies wholly outside one of them,
// else the bits of the moved ends.
int ClipBothEnds(float* p1, float* p2)
{
    int bits = 0;
    for (int plane : kPlaneOrder) {
        const float* n = flViewPyramid + 3 * plane;
        const float d[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
        float g = Dot(n, p1);
        float e = Dot(n, d);
        if (g >= 0.0f) {
            if (e <= 0.0f || e <= g)
                return -1;
            float t = g / e;
            for (int i = 0; i < 3; i++)
                p1[i] -= t * d[i];
            bits |= 1;
        } else if (e < 0.0f && e < g) {
            float t = g / e;
            for (int i = 0; i < 3; i++)
                p2[i] = p1[i] - t * d[i];
            bits |= 2;
        }
    }
    return bits;
}

void CameraPoint(const Layer* layer, int k, int cached, float* out)
{
    if (k < cached) {
        const float* c = layer->pCameraCache + 3 * (size_t)k;
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
        return;
    }
    const Node& n = layer->pNode[k];
    const float p[3] = {n.x, n.y, n.z};
    Pov_WorldToCamera(pCurPov, p, out);
}

// A cut is a long chain of dependent steps, one plane after the other: the
// segments are cut kBlock at a time, step by step, in groups as wide as the
// vectors, which gives the processor that many independent chains to run at
// once.
constexpr int kBlock = 32;

// Segments with an end outside the pyramid, side by side: their ends (for
// one end out, the inside one first) and the index of their first point in
// the list of points. A batch holds up to kSize, with room for the padding
// of its last block and for the eight segments the wide loop adds at once.
struct PartlyOut {
    static constexpr int kSize = 256, kRoom = kSize + kBlock + 8;
    int a[kRoom], b[kRoom], pos[kRoom];
};

// What the cuts read: the camera points, the view and the list of points.
struct CutView {
    const Layer* layer;
    const Pov* pov;
    int cached;
    float* points;
    float cx, cy, F, fixedScale;
    bool parallel;
};

// The box of the points a block makes, lane by lane, merged into a
// ScreenFloatBox at the end of a batch.
template <int W> struct LaneBox {
    typedef typename Lanes<W>::F F;
    typedef typename Lanes<W>::M M;
    F minX, maxX, minY, maxY, probe;
    M any;
};

template <int W> [[gnu::always_inline]] inline void LaneBoxInit(LaneBox<W>& b)
{
    const float inf = std::numeric_limits<float>::infinity();
    const typename Lanes<W>::F zero = {};
    b.minX = b.minY = zero + inf;
    b.maxX = b.maxY = zero - inf;
    b.probe = zero;
    b.any = typename Lanes<W>::M{};
}

template <int W> [[gnu::always_inline]] inline void LaneBoxMerge(const LaneBox<W>& b, ScreenFloatBox* box)
{
    for (int lane = 0; lane < W; lane++) {
        box->minX = b.minX[lane] < box->minX ? b.minX[lane] : box->minX;
        box->maxX = b.maxX[lane] > box->maxX ? b.maxX[lane] : box->maxX;
        box->minY = b.minY[lane] < box->minY ? b.minY[lane] : box->minY;
        box->maxY = b.maxY[lane] > box->maxY ? b.maxY[lane] : box->maxY;
        box->probe += b.probe[lane];
        box->any |= b.any[lane] & 1;
    }
}

typedef Lanes<8>::F F8;
typedef float F4 __attribute__((vector_size(16)));
typedef float F2 __attribute__((vector_size(8)));

// The camera points at the given indices, x, y and z lane by lane.
[[gnu::always_inline]] inline void Gather8(const float* cache, const int* index, F8* out)
{
    F8 m[4];
    for (int k = 0; k < 4; k++) {
        F4 lo, hi;
        memcpy(&lo, cache + 3 * (size_t)index[k], sizeof lo);
        memcpy(&hi, cache + 3 * (size_t)index[k + 4], sizeof hi);
        m[k] = __builtin_shufflevector(lo, hi, 0, 1, 2, 3, 4, 5, 6, 7);
    }
    const F8 xy01 = LANES8_LOW(m[0], m[1]), xy23 = LANES8_LOW(m[2], m[3]);
    const F8 z01 = LANES8_HIGH(m[0], m[1]), z23 = LANES8_HIGH(m[2], m[3]);
    out[0] = LANES8_SHUFFLE(xy01, xy23, 0, 1, 0, 1);
    out[1] = LANES8_SHUFFLE(xy01, xy23, 2, 3, 2, 3);
    out[2] = LANES8_SHUFFLE(z01, z23, 0, 1, 0, 1);
}

[[gnu::always_inline]] inline void StorePair(float* p, F2 v) { memcpy(p, &v, sizeof v); }

template <int W>
[[gnu::always_inline]] inline void Load(const CutView& view, const PartlyOut& list, int group, typename Lanes<W>::F* a,
                                        typename Lanes<W>::F* b)
{
    // Every node in the cache, as after a projection: no test per point.
    if (view.cached >= view.layer->iNbNode) {
        const float* cache = view.layer->pCameraCache;
        if constexpr (W == 8) {
            // Each point read as four floats (the cache block has room for
            // the fourth of the last point), two points to a vector and the
            // lanes sorted out by shuffles.
            Gather8(cache, list.a + group, a);
            Gather8(cache, list.b + group, b);
            return;
        }
        for (int lane = 0; lane < W; lane++) {
            const float* pa = cache + 3 * (size_t)list.a[group + lane];
            const float* pb = cache + 3 * (size_t)list.b[group + lane];
            for (int k = 0; k < 3; k++) {
                a[k][lane] = pa[k];
                b[k][lane] = pb[k];
            }
        }
        return;
    }
    for (int lane = 0; lane < W; lane++) {
        float pa[3], pb[3];
        CameraPoint(view.layer, list.a[group + lane], view.cached, pa);
        CameraPoint(view.layer, list.b[group + lane], view.cached, pb);
        for (int k = 0; k < 3; k++) {
            a[k][lane] = pa[k];
            b[k][lane] = pb[k];
        }
    }
}

// Screen point of camera points c into the list at point of each segment of
// the group, and into the box where on: Pov_ProjectionScale's rare cases (a
// depth of 0, an infinite or no scale) lane by lane.
template <int W>
[[gnu::always_inline]] inline void ProjectStore(const CutView& view, const typename Lanes<W>::F* c,
                                                const PartlyOut& list, int group, int point,
                                                const typename Lanes<W>::M& on, LaneBox<W>& box)
{
    typedef typename Lanes<W>::F F;
    typedef typename Lanes<W>::M M;
    const F zero = {};
    F s;
    if (view.parallel) {
        s = zero + view.fixedScale;
    } else {
        s = view.F / c[2];
        const M rare = (c[2] == zero) | ~((s - s) == zero);
        if (Lanes_Any(rare))
            for (int lane = 0; lane < W; lane++)
                if (rare[lane])
                    s[lane] = Pov_ProjectionScale(view.pov, c[2][lane]);
    }
    const F sx = view.cx + s * c[0], sy = view.cy - s * c[1];
    if constexpr (W == 8) {
        // The points paired up by shuffles and written 8 bytes at a time.
        const F8 low = LANES8_LOW(sx, sy), high = LANES8_HIGH(sx, sy);
        const int* pos = list.pos + group;
        float* points = view.points + 2 * (size_t)point;
        StorePair(points + 2 * (size_t)pos[0], __builtin_shufflevector(low, low, 0, 1));
        StorePair(points + 2 * (size_t)pos[1], __builtin_shufflevector(low, low, 2, 3));
        StorePair(points + 2 * (size_t)pos[2], __builtin_shufflevector(high, high, 0, 1));
        StorePair(points + 2 * (size_t)pos[3], __builtin_shufflevector(high, high, 2, 3));
        StorePair(points + 2 * (size_t)pos[4], __builtin_shufflevector(low, low, 4, 5));
        StorePair(points + 2 * (size_t)pos[5], __builtin_shufflevector(low, low, 6, 7));
        StorePair(points + 2 * (size_t)pos[6], __builtin_shufflevector(high, high, 4, 5));
        StorePair(points + 2 * (size_t)pos[7], __builtin_shufflevector(high, high, 6, 7));
    } else {
        for (int lane = 0; lane < W; lane++) {
            float* p = view.points + 2 * ((size_t)list.pos[group + lane] + point);
            p[0] = sx[lane];
            p[1] = sy[lane];
        }
    }
    box.minX = (on & (sx < box.minX)) ? sx : box.minX;
    box.maxX = (on & (sx > box.maxX)) ? sx : box.maxX;
    box.minY = (on & (sy < box.minY)) ? sy : box.minY;
    box.maxY = (on & (sy > box.maxY)) ? sy : box.maxY;
    box.probe += on ? (sx - sx) + (sy - sy) : zero;
    box.any |= on;
}

// The outside end (b) is moved onto every plane it lies beyond, along the
// line from the inside end; a parallel view applies no plane. list holds a
// whole number of blocks.
template <int W>
[[gnu::always_inline]] inline void CutOneOut(const CutView& view, const PartlyOut& list, int count,
                                             ScreenFloatBox* shown)
{
    typedef typename Lanes<W>::F F;
    typedef typename Lanes<W>::M M;
    constexpr int kGroups = kBlock / W;
    const F zero = {};
    LaneBox<W> box;
    LaneBoxInit(box);
    for (int g = 0; g < count; g += kBlock) {
        F in[kGroups][3], out[kGroups][3];
        for (int q = 0; q < kGroups; q++)
            Load<W>(view, list, g + q * W, in[q], out[q]);
        if (!view.parallel) {
            for (int plane : kPlaneOrder) {
                const float* n = flViewPyramid + 3 * plane;
                for (int q = 0; q < kGroups; q++) {
                    const F go = n[0] * out[q][0] + n[1] * out[q][1] + n[2] * out[q][2];
                    const F gi = n[0] * in[q][0] + n[1] * in[q][1] + n[2] * in[q][2];
                    const F denom = go - gi;
                    const M beyond = (go > zero) & (denom > zero);
                    // Lanes left alone would divide by zero: their quotient is not used.
                    const F t = go / (beyond ? denom : zero + 1.0f);
                    for (int k = 0; k < 3; k++)
                        out[q][k] = beyond ? out[q][k] + t * (in[q][k] - out[q][k]) : out[q][k];
                }
            }
        }
        for (int q = 0; q < kGroups; q++)
            ProjectStore<W>(view, out[q], list, g + q * W, 1, ~M{}, box);
    }
    LaneBoxMerge(box, shown);
}

// ClipBothEnds under masks; the points of the segments found wholly outside
// a plane are written but left out of the box, and their positions given in
// dropped. list holds a whole number of blocks, of which the first count
// segments are real. Returns the number dropped.
template <int W>
[[gnu::always_inline]] inline int CutBothOut(const CutView& view, const PartlyOut& list, int count, int* dropped,
                                             ScreenFloatBox* shown)
{
    typedef typename Lanes<W>::F F;
    typedef typename Lanes<W>::M M;
    constexpr int kGroups = kBlock / W;
    const F zero = {};
    LaneBox<W> box;
    LaneBoxInit(box);
    int nbDropped = 0;
    for (int g = 0; g < count; g += kBlock) {
        F p1[kGroups][3], p2[kGroups][3];
        M outside[kGroups];
        for (int q = 0; q < kGroups; q++) {
            Load<W>(view, list, g + q * W, p1[q], p2[q]);
            outside[q] = M{};
        }
        for (int plane : kPlaneOrder) {
            const float* n = flViewPyramid + 3 * plane;
            for (int q = 0; q < kGroups; q++) {
                const F d[3] = {p1[q][0] - p2[q][0], p1[q][1] - p2[q][1], p1[q][2] - p2[q][2]};
                const F g = n[0] * p1[q][0] + n[1] * p1[q][1] + n[2] * p1[q][2];
                const F e = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
                const M firstOut = g >= zero;
                outside[q] |= firstOut & ((e <= zero) | (e <= g));
                const M moveFirst = firstOut & ~outside[q];
                const M moveSecond = ~firstOut & (e < zero) & (e < g);
                const F t = g / ((moveFirst | moveSecond) ? e : zero + 1.0f);
                for (int k = 0; k < 3; k++) {
                    const F cut = p1[q][k] - t * d[k];
                    p1[q][k] = moveFirst ? cut : p1[q][k];
                    p2[q][k] = moveSecond ? cut : p2[q][k];
                }
            }
        }
        for (int q = 0; q < kGroups; q++) {
            ProjectStore<W>(view, p1[q], list, g + q * W, 0, ~outside[q], box);
            ProjectStore<W>(view, p2[q], list, g + q * W, 1, ~outside[q], box);
            // Which segments are dropped is random: no branch on it. The
            // list has room for the write past the last one dropped.
            for (int lane = 0; lane < W && g + q * W + lane < count; lane++) {
                dropped[nbDropped] = list.pos[g + q * W + lane];
                nbDropped -= outside[q][lane];
            }
        }
    }
    LaneBoxMerge(box, shown);
    return nbDropped;
}

FLOAT4_WIDE_TARGET void CutOneOutWide(const CutView& view, const PartlyOut& list, int count, ScreenFloatBox* shown)
{
    CutOneOut<8>(view, list, count, shown);
}

#if defined(__x86_64__) || defined(__i386__)

// Shuffles of sixteen-lane vectors written as vector extensions: GCC's
// intrinsics for these leave a lane undefined, which its warnings take for
// a use of an uninitialised value. UNPACK_LOW and HIGH interleave the low
// and the high pairs of each quarter; QUARTER is quarter c of a vector.
typedef float F16 __attribute__((vector_size(64)));
#define LANES16_UNPACK_LOW(a, b)                                                                                       \
    (__m512) __builtin_shufflevector((F16)(a), (F16)(b), 0, 16, 1, 17, 4, 20, 5, 21, 8, 24, 9, 25, 12, 28, 13, 29)
#define LANES16_UNPACK_HIGH(a, b)                                                                                      \
    (__m512) __builtin_shufflevector((F16)(a), (F16)(b), 2, 18, 3, 19, 6, 22, 7, 23, 10, 26, 11, 27, 14, 30, 15, 31)
#define LANES16_QUARTER(a, c)                                                                                          \
    (__m128) __builtin_shufflevector((F16)(a), (F16)(a), 4 * (c), 4 * (c) + 1, 4 * (c) + 2, 4 * (c) + 3)

// The camera points of sixteen segments' ends, x, y and z lane by lane: each
// point read as four floats (the cache has room for the fourth of the last
// point) into the quarter of a vector of its lane's quarter, then the four
// points of each quarter transposed, so that lane 4c + j is segment 4c + j.
[[gnu::always_inline]] FLOAT4_WIDER_TARGET inline void Gather16(const float* cache, const int* index, __m512* out)
{
    __m512 r[4];
    for (int j = 0; j < 4; j++) {
        __m512 v = _mm512_zextps128_ps512(_mm_loadu_ps(cache + 3 * (size_t)index[j]));
        v = _mm512_insertf32x4(v, _mm_loadu_ps(cache + 3 * (size_t)index[4 + j]), 1);
        v = _mm512_insertf32x4(v, _mm_loadu_ps(cache + 3 * (size_t)index[8 + j]), 2);
        r[j] = _mm512_insertf32x4(v, _mm_loadu_ps(cache + 3 * (size_t)index[12 + j]), 3);
    }
    const __m512 xy01 = LANES16_UNPACK_LOW(r[0], r[1]), xy23 = LANES16_UNPACK_LOW(r[2], r[3]);
    const __m512 zw01 = LANES16_UNPACK_HIGH(r[0], r[1]), zw23 = LANES16_UNPACK_HIGH(r[2], r[3]);
    out[0] = _mm512_shuffle_ps(xy01, xy23, _MM_SHUFFLE(1, 0, 1, 0));
    out[1] = _mm512_shuffle_ps(xy01, xy23, _MM_SHUFFLE(3, 2, 3, 2));
    out[2] = _mm512_shuffle_ps(zw01, zw23, _MM_SHUFFLE(1, 0, 1, 0));
}

// The screen points of the segments of quarter C, paired in low and high,
// written 8 bytes each at the positions of their segments.
template <int C>
[[gnu::always_inline]] FLOAT4_WIDER_TARGET inline void StoreQuarter(float* points, const int* pos, const __m512& low,
                                                                    const __m512& high)
{
    const __m128 l = LANES16_QUARTER(low, C), h = LANES16_QUARTER(high, C);
    _mm_storel_pi((__m64*)(points + 2 * (size_t)pos[4 * C]), l);
    _mm_storeh_pi((__m64*)(points + 2 * (size_t)pos[4 * C + 1]), l);
    _mm_storel_pi((__m64*)(points + 2 * (size_t)pos[4 * C + 2]), h);
    _mm_storeh_pi((__m64*)(points + 2 * (size_t)pos[4 * C + 3]), h);
}

// n . p for a plane normal n, added up in the order of the one-lane code.
[[gnu::always_inline]] FLOAT4_WIDER_TARGET inline __m512 Dot16(const __m512* n, const __m512* p)
{
    return _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(n[0], p[0]), _mm512_mul_ps(n[1], p[1])),
                         _mm512_mul_ps(n[2], p[2]));
}

// What the sixteen-lane cuts share: the view spread over the lanes and the
// box of the points they make, lane by lane.
struct Cut16 {
    const CutView& view;
    __m512 zero, cx, cy, F, fixedScale;
    __m512 normal[4][3];
    __m512 minX, maxX, minY, maxY, probe;
    __mmask16 any = 0;

    FLOAT4_WIDER_TARGET explicit Cut16(const CutView& v) : view(v)
    {
        const float inf = std::numeric_limits<float>::infinity();
        zero = _mm512_setzero_ps();
        cx = _mm512_set1_ps(view.cx);
        cy = _mm512_set1_ps(view.cy);
        F = _mm512_set1_ps(view.F);
        fixedScale = _mm512_set1_ps(view.fixedScale);
        for (int k = 0; k < 4; k++)
            for (int i = 0; i < 3; i++)
                normal[k][i] = _mm512_set1_ps(flViewPyramid[3 * kPlaneOrder[k] + i]);
        minX = minY = _mm512_set1_ps(inf);
        maxX = maxY = _mm512_set1_ps(-inf);
        probe = zero;
    }

    // ProjectStore for sixteen lanes: the screen points of camera points c
    // into the list at point of each segment, and into the box where on.
    [[gnu::always_inline]] FLOAT4_WIDER_TARGET inline void ProjectStore(const __m512* c, const int* pos, int point,
                                                                        __mmask16 on)
    {
        __m512 s;
        if (view.parallel) {
            s = fixedScale;
        } else {
            s = _mm512_div_ps(F, c[2]);
            const __mmask16 rare =
                _mm512_cmp_ps_mask(c[2], zero, _CMP_EQ_OQ) | _mm512_cmp_ps_mask(_mm512_sub_ps(s, s), zero, _CMP_NEQ_UQ);
            if (rare) {
                float sl[16], w[16];
                _mm512_storeu_ps(sl, s);
                _mm512_storeu_ps(w, c[2]);
                for (int lane = 0; lane < 16; lane++)
                    if (rare & (1u << lane))
                        sl[lane] = Pov_ProjectionScale(view.pov, w[lane]);
                s = _mm512_loadu_ps(sl);
            }
        }
        const __m512 sx = _mm512_add_ps(cx, _mm512_mul_ps(s, c[0]));
        const __m512 sy = _mm512_sub_ps(cy, _mm512_mul_ps(s, c[1]));
        // Per quarter c: points 4c, 4c + 1 in low, 4c + 2, 4c + 3 in high.
        const __m512 low = LANES16_UNPACK_LOW(sx, sy), high = LANES16_UNPACK_HIGH(sx, sy);
        float* points = view.points + 2 * (size_t)point;
        StoreQuarter<0>(points, pos, low, high);
        StoreQuarter<1>(points, pos, low, high);
        StoreQuarter<2>(points, pos, low, high);
        StoreQuarter<3>(points, pos, low, high);
        minX = _mm512_mask_mov_ps(minX, on & _mm512_cmp_ps_mask(sx, minX, _CMP_LT_OQ), sx);
        maxX = _mm512_mask_mov_ps(maxX, on & _mm512_cmp_ps_mask(sx, maxX, _CMP_GT_OQ), sx);
        minY = _mm512_mask_mov_ps(minY, on & _mm512_cmp_ps_mask(sy, minY, _CMP_LT_OQ), sy);
        maxY = _mm512_mask_mov_ps(maxY, on & _mm512_cmp_ps_mask(sy, maxY, _CMP_GT_OQ), sy);
        probe = _mm512_mask_add_ps(probe, on, probe, _mm512_add_ps(_mm512_sub_ps(sx, sx), _mm512_sub_ps(sy, sy)));
        any |= on;
    }

    FLOAT4_WIDER_TARGET void Merge(ScreenFloatBox* shown) const
    {
        float lanes[5][16];
        _mm512_storeu_ps(lanes[0], minX);
        _mm512_storeu_ps(lanes[1], maxX);
        _mm512_storeu_ps(lanes[2], minY);
        _mm512_storeu_ps(lanes[3], maxY);
        _mm512_storeu_ps(lanes[4], probe);
        for (int lane = 0; lane < 16; lane++) {
            shown->minX = lanes[0][lane] < shown->minX ? lanes[0][lane] : shown->minX;
            shown->maxX = lanes[1][lane] > shown->maxX ? lanes[1][lane] : shown->maxX;
            shown->minY = lanes[2][lane] < shown->minY ? lanes[2][lane] : shown->minY;
            shown->maxY = lanes[3][lane] > shown->maxY ? lanes[3][lane] : shown->maxY;
            shown->probe += lanes[4][lane];
        }
        shown->any |= any != 0;
    }
};

static_assert(kBlock == 32, "the sixteen-lane cuts take a block as two groups");

// The one-out cut sixteen lanes a step with the masks of AVX-512, every
// operation that of CutOneOut lane for lane. Points outside the cache go
// through the eight-lane form.
FLOAT4_WIDER_TARGET void CutOneOutWider(const CutView& view, const PartlyOut& list, int count, ScreenFloatBox* shown)
{
    if (view.cached < view.layer->iNbNode) {
        CutOneOut<8>(view, list, count, shown);
        return;
    }
    const float* cache = view.layer->pCameraCache;
    Cut16 cut(view);
    for (int g = 0; g < count; g += kBlock) {
        // Two groups side by side: the planes of one are cut while the
        // divisions of the other run.
        __m512 in[2][3], out[2][3];
        for (int q = 0; q < 2; q++) {
            Gather16(cache, list.a + g + 16 * q, in[q]);
            Gather16(cache, list.b + g + 16 * q, out[q]);
        }
        if (!view.parallel) {
            for (int k = 0; k < 4; k++) {
                for (int q = 0; q < 2; q++) {
                    const __m512 go = Dot16(cut.normal[k], out[q]), gi = Dot16(cut.normal[k], in[q]);
                    const __m512 denom = _mm512_sub_ps(go, gi);
                    const __mmask16 beyond =
                        _mm512_cmp_ps_mask(go, cut.zero, _CMP_GT_OQ) & _mm512_cmp_ps_mask(denom, cut.zero, _CMP_GT_OQ);
                    // Lanes left alone take no quotient.
                    const __m512 t = _mm512_maskz_div_ps(beyond, go, denom);
                    for (int i = 0; i < 3; i++)
                        out[q][i] = _mm512_mask_add_ps(out[q][i], beyond, out[q][i],
                                                       _mm512_mul_ps(t, _mm512_sub_ps(in[q][i], out[q][i])));
                }
            }
        }
        for (int q = 0; q < 2; q++)
            cut.ProjectStore(out[q], list.pos + g + 16 * q, 1, 0xFFFF);
    }
    cut.Merge(shown);
}

// CutBothOut sixteen lanes a step in the same way; the positions of the
// segments found wholly outside are packed into dropped.
FLOAT4_WIDER_TARGET int CutBothOutWider(const CutView& view, const PartlyOut& list, int count, int* dropped,
                                        ScreenFloatBox* shown)
{
    if (view.cached < view.layer->iNbNode)
        return CutBothOut<8>(view, list, count, dropped, shown);
    const float* cache = view.layer->pCameraCache;
    Cut16 cut(view);
    int nbDropped = 0;
    for (int g = 0; g < count; g += kBlock) {
        __m512 p1[2][3], p2[2][3];
        __mmask16 outside[2] = {0, 0};
        for (int q = 0; q < 2; q++) {
            Gather16(cache, list.a + g + 16 * q, p1[q]);
            Gather16(cache, list.b + g + 16 * q, p2[q]);
        }
        for (int k = 0; k < 4; k++) {
            for (int q = 0; q < 2; q++) {
                const __m512 d[3] = {_mm512_sub_ps(p1[q][0], p2[q][0]), _mm512_sub_ps(p1[q][1], p2[q][1]),
                                     _mm512_sub_ps(p1[q][2], p2[q][2])};
                const __m512 gv = Dot16(cut.normal[k], p1[q]), e = Dot16(cut.normal[k], d);
                const __mmask16 firstOut = _mm512_cmp_ps_mask(gv, cut.zero, _CMP_GE_OQ);
                outside[q] |=
                    firstOut & (_mm512_cmp_ps_mask(e, cut.zero, _CMP_LE_OQ) | _mm512_cmp_ps_mask(e, gv, _CMP_LE_OQ));
                const __mmask16 moveFirst = firstOut & (__mmask16)~outside[q];
                const __mmask16 moveSecond = (__mmask16)~firstOut & _mm512_cmp_ps_mask(e, cut.zero, _CMP_LT_OQ) &
                                             _mm512_cmp_ps_mask(e, gv, _CMP_LT_OQ);
                const __m512 t = _mm512_maskz_div_ps(moveFirst | moveSecond, gv, e);
                for (int i = 0; i < 3; i++) {
                    const __m512 at = _mm512_sub_ps(p1[q][i], _mm512_mul_ps(t, d[i]));
                    p1[q][i] = _mm512_mask_mov_ps(p1[q][i], moveFirst, at);
                    p2[q][i] = _mm512_mask_mov_ps(p2[q][i], moveSecond, at);
                }
            }
        }
        for (int q = 0; q < 2; q++) {
            const int* pos = list.pos + g + 16 * q;
            cut.ProjectStore(p1[q], pos, 0, (__mmask16)~outside[q]);
            cut.ProjectStore(p2[q], pos, 1, (__mmask16)~outside[q]);
            // Only the real segments, not the padding.
            const int real = count - (g + 16 * q);
            const __mmask16 taken = outside[q] & (real >= 16 ? 0xFFFF : (real <= 0 ? 0 : (1u << real) - 1));
            _mm512_mask_compressstoreu_epi32(dropped + nbDropped, taken, _mm512_loadu_si512(pos));
            nbDropped += __builtin_popcount((unsigned)taken);
        }
    }
    cut.Merge(shown);
    return nbDropped;
}

#else

void CutOneOutWider(const CutView& view, const PartlyOut& list, int count, ScreenFloatBox* shown)
{
    CutOneOut<8>(view, list, count, shown);
}

int CutBothOutWider(const CutView& view, const PartlyOut& list, int count, int* dropped, ScreenFloatBox* shown)
{
    return CutBothOut<8>(view, list, count, dropped, shown);
}

#endif

void CutOneOutNarrow(const CutView& view, const PartlyOut& list, int count, ScreenFloatBox* shown)
{
    CutOneOut<4>(view, list, count, shown);
}

FLOAT4_WIDE_TARGET int CutBothOutWide(const CutView& view, const PartlyOut& list, int count, int* dropped,
                                      ScreenFloatBox* shown)
{
    return CutBothOut<8>(view, list, count, dropped, shown);
}

int CutBothOutNarrow(const CutView& view, const PartlyOut& list, int count, int* dropped, ScreenFloatBox* shown)
{
    return CutBothOut<4>(view, list, count, dropped, shown);
}

// The segments with an end outside the pyramid wait in short batches and are
// cut in blocks, every plane applied under a mask: which planes an end lies
// beyond changes from segment to segment at random, and a branch per plane
// would be mispredicted half the time. The arithmetic is lane for lane that
// of one segment, so the points are those of a segment cut alone.
// Every segment gets its two points in the list as it comes; a segment with
// both ends out that turns out wholly outside is taken out of the list when
// its batch is cut, which only moves the points written since.
class PartlyOutBatches {
  public:
    static constexpr int kSize = PartlyOut::kSize;

    PartlyOutBatches(const Layer* layer, int cached, float* points, float cx, float cy, ScreenFloatBox* shown)
        : shown_(shown)
    {
        const Pov* pov = pCurPov;
        view_ = CutView{layer,
                        pov,
                        cached,
                        points,
                        cx,
                        cy,
                        pov->flScreenDistance,
                        Pov_ProjectionScale(pov, pov->flDistance),
                        (pov->uFlags & POV_PARALLEL) != 0};
    }

    // The lists the caller fills, kSize segments at most each before a Flush.
    PartlyOut& OneOut() { return oneOut_; }
    PartlyOut& BothOut() { return bothOut_; }

    // Cuts the segments of the lists. count is the number of points in the
    // list of points; the number once segments found outside are taken out
    // is returned.
    int Flush(int nbOneOut, int nbBothOut, int count)
    {
        const int lanes = Float4_Lanes();
        if (nbOneOut > 0) {
            Pad(oneOut_, nbOneOut);
            if (lanes == FLOAT4_LANES_8_AVX512)
                CutOneOutWider(view_, oneOut_, nbOneOut, shown_);
            else if (lanes == FLOAT4_LANES_8)
                CutOneOutWide(view_, oneOut_, nbOneOut, shown_);
            else
                CutOneOutNarrow(view_, oneOut_, nbOneOut, shown_);
        }
        int nbDropped = 0;
        if (nbBothOut > 0) {
            Pad(bothOut_, nbBothOut);
            if (lanes == FLOAT4_LANES_8_AVX512)
                nbDropped = CutBothOutWider(view_, bothOut_, nbBothOut, dropped_, shown_);
            else if (lanes == FLOAT4_LANES_8)
                nbDropped = CutBothOutWide(view_, bothOut_, nbBothOut, dropped_, shown_);
            else
                nbDropped = CutBothOutNarrow(view_, bothOut_, nbBothOut, dropped_, shown_);
        }
        return nbDropped > 0 ? TakeOut(nbDropped, count) : count;
    }

  private:
    // A short last block repeats the last segment.
    static void Pad(PartlyOut& list, int count)
    {
        for (int k = count; k % kBlock != 0; k++) {
            list.a[k] = list.a[count - 1];
            list.b[k] = list.b[count - 1];
            list.pos[k] = list.pos[count - 1];
        }
    }

    // Takes the segments at the given points out of the list written since
    // the last batch; returns the new number of points.
    int TakeOut(int nbDropped, int count)
    {
        float* points = view_.points;
        int write = dropped_[0];
        for (int k = 0; k < nbDropped; k++) {
            const int from = dropped_[k] + 2;
            const int to = k + 1 < nbDropped ? dropped_[k + 1] : count;
            memmove(points + 2 * (size_t)write, points + 2 * (size_t)from, (size_t)(to - from) * 2 * sizeof(float));
            write += to - from;
        }
        return write;
    }

    CutView view_;
    ScreenFloatBox* shown_;
    PartlyOut oneOut_, bothOut_;
    int dropped_[kSize];
};

// One segment of the walk over a layer's segments: its two points written
// as they stand (right for both ends inside and for the inside end of a
// segment with one end out, written over by the batches otherwise) and the
// segment added to the batch its ends call for. No branch on which case it
// is: both screen points are read at once and swapped under a mask when only
// the first end is out. The counts are the caller's locals, kept in
// registers: in memory, each segment would wait for the store of the one
// before.
[[gnu::always_inline]] inline void WalkSegment(const Node* node, int nbNode, int a, int b, float* out,
                                               PartlyOutBatches& batches, int& count, int& nbOneOut, int& nbBothOut)
{
    if ((unsigned)a >= (unsigned)nbNode || (unsigned)b >= (unsigned)nbNode)
        return;
    const uint32_t fa = node[a].uFlags, fb = node[b].uFlags;
    if ((fa & fb & (NODE_HIDDEN | NODE_OUT_OF_DEPTH)) == (NODE_HIDDEN | NODE_OUT_OF_DEPTH))
        return;
    const uint32_t outA = fa & NODE_HIDDEN, outB = fb & NODE_HIDDEN;
    const int flip = -(int)(outA & (outB ^ 1u));
    const int first = a ^ ((a ^ b) & flip), second = b ^ ((a ^ b) & flip);
    PartlyOut& oneOut = batches.OneOut();
    PartlyOut& bothOut = batches.BothOut();
    oneOut.a[nbOneOut] = first;
    oneOut.b[nbOneOut] = second;
    oneOut.pos[nbOneOut] = count;
    bothOut.a[nbBothOut] = a;
    bothOut.b[nbBothOut] = b;
    bothOut.pos[nbBothOut] = count;
    uint64_t pa, pb;
    memcpy(&pa, &node[a].sx, sizeof pa);
    memcpy(&pb, &node[b].sx, sizeof pb);
    const uint64_t swap = (pa ^ pb) & (uint64_t)(int64_t)flip;
    pa ^= swap;
    pb ^= swap;
    float* p = out + 2 * (size_t)count;
    memcpy(p, &pa, sizeof pa);
    memcpy(p + 2, &pb, sizeof pb);
    count += 2;
    nbOneOut += (int)(outA ^ outB);
    nbBothOut += (int)(outA & outB);
    if (nbOneOut == PartlyOut::kSize || nbBothOut == PartlyOut::kSize) {
        count = batches.Flush(nbOneOut, nbBothOut, count);
        nbOneOut = nbBothOut = 0;
    }
}

// Where a walk over the segments stands between two of its steps: the next
// segment, the points written and the segments waiting in the batches.
struct WalkState {
    int i = 0, count = 0, nbOneOut = 0, nbBothOut = 0;
};

// An end among the nodes [limit, nbNode) that the projection has not reached
// yet; ends outside the layer are not waited for (the walk skips them).
inline bool Pending(int k, int limit, int nbNode)
{
    return (unsigned)k - (unsigned)limit < (unsigned)nbNode - (unsigned)limit;
}

// Walks segments i to end one at a time, up to the first with an end not
// projected yet; returns where it stopped.
[[gnu::always_inline]] inline int WalkOneByOne(const Node* node, int nbNode, const Vector* vector, int i, int end,
                                               int limit, float* out, PartlyOutBatches& batches, int& count,
                                               int& nbOneOut, int& nbBothOut)
{
    for (; i < end; i++) {
        const int a = vector[i].a, b = vector[i].b;
        if (Pending(a, limit, nbNode) || Pending(b, limit, nbNode))
            break;
        WalkSegment(node, nbNode, a, b, out, batches, count, nbOneOut, nbBothOut);
    }
    return i;
}

// The walk over the segments, one at a time, as far as the nodes below limit
// allow.
void WalkSegments(const Layer* layer, PartlyOutBatches& batches, float* out, WalkState& s, int limit)
{
    int count = s.count, nbOneOut = s.nbOneOut, nbBothOut = s.nbBothOut;
    s.i = WalkOneByOne(layer->pNode, layer->iNbNode, layer->pVector, s.i, layer->iNbVector, limit, out, batches, count,
                       nbOneOut, nbBothOut);
    s.count = count;
    s.nbOneOut = nbOneOut;
    s.nbBothOut = nbBothOut;
}

#if defined(__x86_64__) || defined(__i386__)

// The walk follows the projection a slice of nodes at a time, so the
// processor sees its reads of the segments as short runs and fetches each
// run's first lines only when they are asked for. The vector loops ask for
// the segments 2 KB ahead of them, as many lines a step as the step reads.
// The address may lie past the end of the segments: a prefetch never faults.
[[gnu::always_inline]] inline void PrefetchSegments(const Vector* at, int lines)
{
    const uintptr_t ahead = reinterpret_cast<uintptr_t>(at) + 2048;
    for (int k = 0; k < lines; k++)
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64 * uintptr_t(k)), 0, 3);
}

// For each mask of eight lanes, the lanes set, in order, one a byte: what
// packs the lanes a mask keeps at the start of a vector.
struct PackTable {
    uint64_t lanes[256];
    constexpr PackTable() : lanes()
    {
        for (int m = 0; m < 256; m++) {
            int k = 0;
            for (int bit = 0; bit < 8; bit++)
                if (m & (1 << bit))
                    lanes[m] |= (uint64_t)bit << (8 * k++);
        }
    }
};
constexpr PackTable kPack;

// The flags of eight ends held as in the walk below, segment by segment.
FLOAT4_WIDE_TARGET inline __m256i Flags(const __m256* ends)
{
    // Halves: (f0 f2 f4 f6), (f1 f3 f5 f7).
    const __m256 f = _mm256_shuffle_ps(_mm256_unpackhi_ps(ends[0], ends[1]), _mm256_unpackhi_ps(ends[2], ends[3]),
                                       _MM_SHUFFLE(3, 2, 3, 2));
    return _mm256_permutevar8x32_epi32(_mm256_castps_si256(f), _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

FLOAT4_WIDE_TARGET inline void PackStore(int* to, __m256i v, int mask)
{
    const __m256i lanes = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128((long long)kPack.lanes[mask]));
    _mm256_storeu_si256((__m256i*)to, _mm256_permutevar8x32_epi32(v, lanes));
}

// The same walk eight segments a step: the ends read and the flags and
// screen points gathered side by side, the points written at once and the
// segments packed into the batches. A step with an end out of range or a
// segment wholly out of depth is left to the walk one at a time, which gives
// the same points and batches.
[[gnu::always_inline]] FLOAT4_WIDE_TARGET inline void WalkSegmentsEight(const Layer* layer, PartlyOutBatches& batches,
                                                                        float* out, WalkState& s, int reached)
{
    const Node* node = layer->pNode;
    const Vector* vector = layer->pVector;
    const int nbNode = layer->iNbNode, nbVector = layer->iNbVector;
    PartlyOut& oneOut = batches.OneOut();
    PartlyOut& bothOut = batches.BothOut();
    int count = s.count, nbOneOut = s.nbOneOut, nbBothOut = s.nbBothOut;
    static_assert(sizeof(Vector) == 12 && sizeof(Node) == 24, "the gathers below step over whole records");
    // Ends past the nodes projected so far go through the walk one at a time.
    const __m256i limit = _mm256_set1_epi32(reached), none = _mm256_set1_epi32(-1);
    const __m256i hidden = _mm256_set1_epi32(NODE_HIDDEN), behind = _mm256_set1_epi32(NODE_HIDDEN | NODE_OUT_OF_DEPTH);
    const __m256i pickA = _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5), pickB = _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6);
    const __m256i steps = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
    const __m256i pairs[4] = {_mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3),
                              _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5), _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7)};
    int i = s.i;
    // The gathers index nodes by 32-bit offsets.
    const int stop = nbNode <= INT32_MAX / 6 ? nbVector : 0;
    for (; i + 8 <= stop; i += 8) {
        PrefetchSegments(vector + i, 2);
        // Before the step rather than after it: the walk one at a time may
        // have left a batch nearly full.
        if (nbOneOut > PartlyOut::kSize - 8 || nbBothOut > PartlyOut::kSize - 8) {
            count = batches.Flush(nbOneOut, nbBothOut, count);
            nbOneOut = nbBothOut = 0;
        }
        const int* v = &vector[i].a;
        const __m256i v0 = _mm256_loadu_si256((const __m256i*)v);
        const __m256i v1 = _mm256_loadu_si256((const __m256i*)(v + 8));
        const __m256i v2 = _mm256_loadu_si256((const __m256i*)(v + 16));
        const __m256i a =
            _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x92), v2, 0x24), pickA);
        const __m256i b =
            _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x24), v2, 0x49), pickB);
        const __m256i valid =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(limit, a), _mm256_cmpgt_epi32(a, none)),
                             _mm256_and_si256(_mm256_cmpgt_epi32(limit, b), _mm256_cmpgt_epi32(b, none)));
        __m256i fa = _mm256_setzero_si256(), fb = fa;
        // The ends as the last 16 bytes of their nodes (z, sx, sy, flags),
        // two segments to a vector: their flags and screen points at once.
        __m256 endA[4] = {}, endB[4] = {};
        int irregular = _mm256_movemask_ps(_mm256_castsi256_ps(valid)) != 0xFF;
        const Vector* q = vector + i;
        if (!irregular) {
            for (int j = 0; j < 4; j++) {
                endA[j] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&node[q[2 * j].a].z)),
                                               _mm_loadu_ps(&node[q[2 * j + 1].a].z), 1);
                endB[j] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(&node[q[2 * j].b].z)),
                                               _mm_loadu_ps(&node[q[2 * j + 1].b].z), 1);
            }
            fa = Flags(endA);
            fb = Flags(endB);
            const __m256i both = _mm256_and_si256(_mm256_and_si256(fa, fb), behind);
            irregular = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(both, behind))) != 0;
        }
        if (irregular) {
            const int k =
                WalkOneByOne(node, nbNode, vector, i, i + 8, reached, out, batches, count, nbOneOut, nbBothOut);
            if (k < i + 8) {
                i = k;
                break;
            }
            continue;
        }
        const __m256i outA = _mm256_cmpeq_epi32(_mm256_and_si256(fa, hidden), hidden);
        const __m256i outB = _mm256_cmpeq_epi32(_mm256_and_si256(fb, hidden), hidden);
        const __m256i flip = _mm256_andnot_si256(outB, outA);
        const __m256i first = _mm256_blendv_epi8(a, b, flip), second = _mm256_blendv_epi8(b, a, flip);
        float* p = out + 2 * (size_t)count;
        for (int j = 0; j < 4; j++) {
            const __m256 swap = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(flip, pairs[j]));
            const __m256 straight = _mm256_shuffle_ps(endA[j], endB[j], _MM_SHUFFLE(2, 1, 2, 1));
            const __m256 swapped = _mm256_shuffle_ps(endB[j], endA[j], _MM_SHUFFLE(2, 1, 2, 1));
            _mm256_storeu_ps(p + 8 * j, _mm256_blendv_ps(straight, swapped, swap));
        }
        const __m256i pos = _mm256_add_epi32(_mm256_set1_epi32(count), steps);
        const int one = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_xor_si256(outA, outB)));
        const int two = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(outA, outB)));
        PackStore(oneOut.a + nbOneOut, first, one);
        PackStore(oneOut.b + nbOneOut, second, one);
        PackStore(oneOut.pos + nbOneOut, pos, one);
        PackStore(bothOut.a + nbBothOut, a, two);
        PackStore(bothOut.b + nbBothOut, b, two);
        PackStore(bothOut.pos + nbBothOut, pos, two);
        nbOneOut += __builtin_popcount((unsigned)one);
        nbBothOut += __builtin_popcount((unsigned)two);
        count += 16;
    }
    s.i = WalkOneByOne(node, nbNode, vector, i, nbVector, reached, out, batches, count, nbOneOut, nbBothOut);
    s.count = count;
    s.nbOneOut = nbOneOut;
    s.nbBothOut = nbBothOut;
}

FLOAT4_WIDE_TARGET void WalkSegmentsWide(const Layer* layer, PartlyOutBatches& batches, float* out, WalkState& s,
                                         int limit)
{
    WalkSegmentsEight(layer, batches, out, s, limit);
}

// For each four bits, each bit spread over four: which floats of four
// segments' points a mask of those segments covers.
struct SpreadTable {
    uint16_t bits[16];
    constexpr SpreadTable() : bits()
    {
        for (int m = 0; m < 16; m++)
            for (int bit = 0; bit < 4; bit++)
                if (m & (1 << bit))
                    bits[m] |= (uint16_t)(0xF << (4 * bit));
    }
};
constexpr SpreadTable kSpread;

// The walk sixteen segments a step with the masks of AVX-512: the ends read
// as the last 16 bytes of their nodes, four segments to a vector, the flags
// brought together by two-source permutes, the points written four segments
// to a store and the batches filled by compressing the lanes they take. A
// step with an end out of range or a segment wholly out of depth is left to
// the walk one at a time, as in the eight-lane walk.
FLOAT4_WIDER_TARGET void WalkSegmentsWider(const Layer* layer, PartlyOutBatches& batches, float* out, WalkState& s,
                                           int reached)
{
    const Node* node = layer->pNode;
    const Vector* vector = layer->pVector;
    const int nbNode = layer->iNbNode, nbVector = layer->iNbVector;
    PartlyOut& oneOut = batches.OneOut();
    PartlyOut& bothOut = batches.BothOut();
    int count = s.count, nbOneOut = s.nbOneOut, nbBothOut = s.nbBothOut;
    static_assert(sizeof(Vector) == 12 && sizeof(Node) == 24, "the loads below step over whole records");
    // Ends past the nodes projected so far go through the walk one at a time.
    const __m512i limit = _mm512_set1_epi32(reached);
    const __m512i hidden = _mm512_set1_epi32(NODE_HIDDEN), behind = _mm512_set1_epi32(NODE_HIDDEN | NODE_OUT_OF_DEPTH);
    // The ends of sixteen segments from their 48 ints: the first eleven from
    // the first two vectors, the last five from the third.
    const __m512i pickA = _mm512_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 0, 0, 0, 0, 0);
    const __m512i pickB = _mm512_setr_epi32(1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 0, 0, 0, 0, 0);
    const __m512i lastA = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 20, 23, 26, 29);
    const __m512i lastB = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 21, 24, 27, 30);
    // The flags are the fourth float of each end; the same eight in both
    // halves, the first from ends 0-7, the second from ends 8-15.
    const __m512i pickFlags = _mm512_setr_epi32(3, 7, 11, 15, 19, 23, 27, 31, 3, 7, 11, 15, 19, 23, 27, 31);
    const __m512i steps = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    int i = s.i;
    for (; i + 16 <= nbVector; i += 16) {
        PrefetchSegments(vector + i, 3);
        if (nbOneOut > PartlyOut::kSize - 16 || nbBothOut > PartlyOut::kSize - 16) {
            count = batches.Flush(nbOneOut, nbBothOut, count);
            nbOneOut = nbBothOut = 0;
        }
        const int* v = &vector[i].a;
        const __m512i v0 = _mm512_loadu_si512(v), v1 = _mm512_loadu_si512(v + 16), v2 = _mm512_loadu_si512(v + 32);
        const __m512i a = _mm512_permutex2var_epi32(_mm512_permutex2var_epi32(v0, pickA, v1), lastA, v2);
        const __m512i b = _mm512_permutex2var_epi32(_mm512_permutex2var_epi32(v0, pickB, v1), lastB, v2);
        const __mmask16 valid = _mm512_cmplt_epu32_mask(a, limit) & _mm512_cmplt_epu32_mask(b, limit);
        const Vector* q = vector + i;
        if (valid != 0xFFFF) {
            const int k =
                WalkOneByOne(node, nbNode, vector, i, i + 16, reached, out, batches, count, nbOneOut, nbBothOut);
            if (k < i + 16) {
                i = k;
                break;
            }
            continue;
        }
        __m512 endA[4], endB[4];
        {
            for (int j = 0; j < 4; j++) {
                __m512 ea = _mm512_zextps128_ps512(_mm_loadu_ps(&node[q[4 * j].a].z));
                __m512 eb = _mm512_zextps128_ps512(_mm_loadu_ps(&node[q[4 * j].b].z));
                ea = _mm512_insertf32x4(ea, _mm_loadu_ps(&node[q[4 * j + 1].a].z), 1);
                eb = _mm512_insertf32x4(eb, _mm_loadu_ps(&node[q[4 * j + 1].b].z), 1);
                ea = _mm512_insertf32x4(ea, _mm_loadu_ps(&node[q[4 * j + 2].a].z), 2);
                eb = _mm512_insertf32x4(eb, _mm_loadu_ps(&node[q[4 * j + 2].b].z), 2);
                endA[j] = _mm512_insertf32x4(ea, _mm_loadu_ps(&node[q[4 * j + 3].a].z), 3);
                endB[j] = _mm512_insertf32x4(eb, _mm_loadu_ps(&node[q[4 * j + 3].b].z), 3);
            }
        }
        const __m512i fa =
            _mm512_castps_si512(_mm512_mask_blend_ps(0xFF00, _mm512_permutex2var_ps(endA[0], pickFlags, endA[1]),
                                                     _mm512_permutex2var_ps(endA[2], pickFlags, endA[3])));
        const __m512i fb =
            _mm512_castps_si512(_mm512_mask_blend_ps(0xFF00, _mm512_permutex2var_ps(endB[0], pickFlags, endB[1]),
                                                     _mm512_permutex2var_ps(endB[2], pickFlags, endB[3])));
        if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(_mm512_and_si512(fa, fb), behind), behind)) {
            for (int k = i; k < i + 16; k++)
                WalkSegment(node, nbNode, vector[k].a, vector[k].b, out, batches, count, nbOneOut, nbBothOut);
            continue;
        }
        const __mmask16 outA = _mm512_test_epi32_mask(fa, hidden), outB = _mm512_test_epi32_mask(fb, hidden);
        const __mmask16 flip = outA & (__mmask16)~outB;
        float* p = out + 2 * (size_t)count;
        for (int j = 0; j < 4; j++) {
            const __m512 straight = _mm512_shuffle_ps(endA[j], endB[j], _MM_SHUFFLE(2, 1, 2, 1));
            const __m512 swapped = _mm512_shuffle_ps(endB[j], endA[j], _MM_SHUFFLE(2, 1, 2, 1));
            _mm512_storeu_ps(p + 16 * j, _mm512_mask_blend_ps(kSpread.bits[(flip >> (4 * j)) & 15], straight, swapped));
        }
        const __m512i first = _mm512_mask_blend_epi32(flip, a, b), second = _mm512_mask_blend_epi32(flip, b, a);
        const __m512i pos = _mm512_add_epi32(_mm512_set1_epi32(count), steps);
        const __mmask16 one = outA ^ outB, two = outA & outB;
        _mm512_storeu_si512(oneOut.a + nbOneOut, _mm512_maskz_compress_epi32(one, first));
        _mm512_storeu_si512(oneOut.b + nbOneOut, _mm512_maskz_compress_epi32(one, second));
        _mm512_storeu_si512(oneOut.pos + nbOneOut, _mm512_maskz_compress_epi32(one, pos));
        _mm512_storeu_si512(bothOut.a + nbBothOut, _mm512_maskz_compress_epi32(two, a));
        _mm512_storeu_si512(bothOut.b + nbBothOut, _mm512_maskz_compress_epi32(two, b));
        _mm512_storeu_si512(bothOut.pos + nbBothOut, _mm512_maskz_compress_epi32(two, pos));
        nbOneOut += __builtin_popcount((unsigned)one);
        nbBothOut += __builtin_popcount((unsigned)two);
        count += 32;
    }
    s.i = WalkOneByOne(node, nbNode, vector, i, nbVector, reached, out, batches, count, nbOneOut, nbBothOut);
    s.count = count;
    s.nbOneOut = nbOneOut;
    s.nbBothOut = nbBothOut;
}

#else

void WalkSegmentsWide(const Layer* layer, PartlyOutBatches& batches, float* out, WalkState& s, int limit)
{
    WalkSegments(layer, batches, out, s, limit);
}

void WalkSegmentsWider(const Layer* layer, PartlyOutBatches& batches, float* out, WalkState& s, int limit)
{
    WalkSegments(layer, batches, out, s, limit);
}

#endif

void MergeBox(const ScreenFloatBox& from, ScreenFloatBox* into)
{
    into->minX = from.minX < into->minX ? from.minX : into->minX;
    into->maxX = from.maxX > into->maxX ? from.maxX : into->maxX;
    into->minY = from.minY < into->minY ? from.minY : into->minY;
    into->maxY = from.maxY > into->maxY ? from.maxY : into->maxY;
    into->probe += from.probe;
    into->any |= from.any;
}

}  // namespace

int Model_ClipSegmentToView(float* x1, float* y1, float* z1, float* x2, float* y2, float* z2)
{
    if (*z1 < 0.0f && *z2 < 0.0f)
        return -1;
    float p1[3] = {*x1, *y1, *z1}, p2[3] = {*x2, *y2, *z2};
    if (std::fabs(p1[0] - p2[0]) + std::fabs(p1[1] - p2[1]) + std::fabs(p1[2] - p2[2]) < 0.00001f)
        return Model_IsInViewPyramid(p1) ? 0 : -1;
    int bits = ClipBothEnds(p1, p2);
    if (bits < 0)
        return -1;
    *x1 = p1[0];
    *y1 = p1[1];
    *z1 = p1[2];
    *x2 = p2[0];
    *y2 = p2[1];
    *z2 = p2[2];
    return bits;
}

int Model_ClipWorldSegmentToView(float* x1, float* y1, float* z1, float* x2, float* y2, float* z2)
{
    const float w1[3] = {*x1, *y1, *z1}, w2[3] = {*x2, *y2, *z2};
    float c1[3], c2[3];
    Pov_WorldToCamera(pCurPov, w1, c1);
    Pov_WorldToCamera(pCurPov, w2, c2);
    int r = Model_ClipSegmentToView(&c1[0], &c1[1], &c1[2], &c2[0], &c2[1], &c2[2]);
    if (r <= 0)
        return r;
    float back[3];
    if (r & 1) {
        Pov_CameraToWorld(pCurPov, c1, back);
        *x1 = back[0];
        *y1 = back[1];
        *z1 = back[2];
    }
    if (r & 2) {
        Pov_CameraToWorld(pCurPov, c2, back);
        *x2 = back[0];
        *y2 = back[1];
        *z2 = back[2];
    }
    return r;
}

int Model_ClipLayerSegments(Layer* layer, const RECT* rect)
{
    ScreenFloatBox unused;
    ScreenFloatBox_Init(&unused);
    return Model_ClipLayerSegmentsBox(layer, rect, &unused);
}

int Model_ClipLayerSegmentsBox(Layer* layer, const RECT* rect, ScreenFloatBox* shown)
{
    SegmentClipWalk walk(layer, rect);
    return walk.Finish(shown);
}

struct SegmentClipWalk::State {
    State(const Layer* layer, float* points, float cx, float cy)
        : batches(layer, Model_CameraCacheCapacity(layer), points, cx, cy, &shown), points(points)
    {
        ScreenFloatBox_Init(&shown);
    }

    ScreenFloatBox shown;
    PartlyOutBatches batches;
    WalkState walk;
    float* points;
};

SegmentClipWalk::SegmentClipWalk(Layer* layer, const RECT* rect) : layer_(layer)
{
    layer->iNbExtraPoint = 0;
    if (layer->iNbVector <= 0 || !layer->pVector) {
        if (layer->pExtraPoint)
            ALLOCPTR(&layer->pExtraPoint, 0, 0);
        layer->pExtraPoint = nullptr;
        result_ = 0;
        return;
    }
    // Two points of two floats per segment at most. The block of the last
    // clipping is used again while it is large enough.
    if ((size_t)layer->iNbVector > (size_t)INT32_MAX / (4 * sizeof(float)))
        return;
    const int bytes = layer->iNbVector * 4 * (int)sizeof(float);
    if (layer->pExtraPoint && AllocPtr_Capacity(layer->pExtraPoint) < bytes) {
        ALLOCPTR(&layer->pExtraPoint, 0, 0);
        layer->pExtraPoint = nullptr;
    }
    if (!layer->pExtraPoint && !ALLOCPTR(&layer->pExtraPoint, 0, bytes))
        return;
    const float cx = (float)((rect->left + rect->right) / 2);
    const float cy = (float)((rect->top + rect->bottom) / 2);
    state_ = new State(layer, layer->pExtraPoint, cx, cy);
}

SegmentClipWalk::~SegmentClipWalk() { delete state_; }

void SegmentClipWalk::Advance(int reached)
{
    if (!state_)
        return;
    const int lanes = Float4_Lanes();
    State& s = *state_;
    if (lanes == FLOAT4_LANES_8_AVX512)
        WalkSegmentsWider(layer_, s.batches, s.points, s.walk, reached);
    else if (lanes == FLOAT4_LANES_8)
        WalkSegmentsWide(layer_, s.batches, s.points, s.walk, reached);
    else
        WalkSegments(layer_, s.batches, s.points, s.walk, reached);
}

int SegmentClipWalk::Finish(ScreenFloatBox* shown)
{
    if (!state_)
        return result_;
    Advance(layer_->iNbNode);
    State& s = *state_;
    const int count = s.batches.Flush(s.walk.nbOneOut, s.walk.nbBothOut, s.walk.count);
    MergeBox(s.shown, shown);
    delete state_;
    state_ = nullptr;
    if (count == 0) {
        ALLOCPTR(&layer_->pExtraPoint, 0, 0);
        layer_->pExtraPoint = nullptr;
    }
    layer_->iNbExtraPoint = count;
    return 1;
}
