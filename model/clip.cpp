// Segment clipping against the side planes of the view pyramid (camera space:
// x right, y up, z depth, eye at the origin). The plane normals are
// flViewPyramid, kept by Pov_Calcul; a point is inside a plane when n . p < 0.
#include "model/clip.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/float4.h"
#include "model/modelview.h"
#include "model/camera.h"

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

FLOAT4_WIDER_TARGET void CutOneOutWider(const CutView& view, const PartlyOut& list, int count, ScreenFloatBox* shown)
{
    CutOneOut<8>(view, list, count, shown);
}

void CutOneOutNarrow(const CutView& view, const PartlyOut& list, int count, ScreenFloatBox* shown)
{
    CutOneOut<4>(view, list, count, shown);
}

FLOAT4_WIDE_TARGET int CutBothOutWide(const CutView& view, const PartlyOut& list, int count, int* dropped,
                                      ScreenFloatBox* shown)
{
    return CutBothOut<8>(view, list, count, dropped, shown);
}

FLOAT4_WIDER_TARGET int CutBothOutWider(const CutView& view, const PartlyOut& list, int count, int* dropped,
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

// The walk over the segments, one at a time; returns the number of points.
int WalkSegments(const Layer* layer, PartlyOutBatches& batches, float* out)
{
    const Node* node = layer->pNode;
    const Vector* vector = layer->pVector;
    const int nbNode = layer->iNbNode, nbVector = layer->iNbVector;
    int count = 0, nbOneOut = 0, nbBothOut = 0;
    for (int i = 0; i < nbVector; i++)
        WalkSegment(node, nbNode, vector[i].a, vector[i].b, out, batches, count, nbOneOut, nbBothOut);
    return batches.Flush(nbOneOut, nbBothOut, count);
}

#if defined(__x86_64__) || defined(__i386__)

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
FLOAT4_WIDE_TARGET [[gnu::always_inline]] inline int WalkSegmentsEight(const Layer* layer, PartlyOutBatches& batches,
                                                                       float* out)
{
    const Node* node = layer->pNode;
    const Vector* vector = layer->pVector;
    const int nbNode = layer->iNbNode, nbVector = layer->iNbVector;
    PartlyOut& oneOut = batches.OneOut();
    PartlyOut& bothOut = batches.BothOut();
    int count = 0, nbOneOut = 0, nbBothOut = 0;
    static_assert(sizeof(Vector) == 12 && sizeof(Node) == 24, "the gathers below step over whole records");
    const __m256i limit = _mm256_set1_epi32(nbNode), none = _mm256_set1_epi32(-1);
    const __m256i hidden = _mm256_set1_epi32(NODE_HIDDEN), behind = _mm256_set1_epi32(NODE_HIDDEN | NODE_OUT_OF_DEPTH);
    const __m256i pickA = _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5), pickB = _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6);
    const __m256i steps = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
    const __m256i pairs[4] = {_mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3),
                              _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5), _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7)};
    int i = 0;
    // The gathers index nodes by 32-bit offsets.
    const int stop = nbNode <= INT32_MAX / 6 ? nbVector : 0;
    for (; i + 8 <= stop; i += 8) {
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
        __m256 endA[4], endB[4];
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
            for (int k = i; k < i + 8; k++)
                WalkSegment(node, nbNode, vector[k].a, vector[k].b, out, batches, count, nbOneOut, nbBothOut);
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
        if (nbOneOut > PartlyOut::kSize - 8 || nbBothOut > PartlyOut::kSize - 8) {
            count = batches.Flush(nbOneOut, nbBothOut, count);
            nbOneOut = nbBothOut = 0;
        }
    }
    for (; i < nbVector; i++)
        WalkSegment(node, nbNode, vector[i].a, vector[i].b, out, batches, count, nbOneOut, nbBothOut);
    return batches.Flush(nbOneOut, nbBothOut, count);
}

FLOAT4_WIDE_TARGET int WalkSegmentsWide(const Layer* layer, PartlyOutBatches& batches, float* out)
{
    return WalkSegmentsEight(layer, batches, out);
}

FLOAT4_WIDER_TARGET int WalkSegmentsWider(const Layer* layer, PartlyOutBatches& batches, float* out)
{
    return WalkSegmentsEight(layer, batches, out);
}

#else

int WalkSegmentsWide(const Layer* layer, PartlyOutBatches& batches, float* out)
{
    return WalkSegments(layer, batches, out);
}

int WalkSegmentsWider(const Layer* layer, PartlyOutBatches& batches, float* out)
{
    return WalkSegments(layer, batches, out);
}

#endif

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
    layer->iNbExtraPoint = 0;
    if (layer->iNbVector <= 0 || !layer->pVector) {
        if (layer->pExtraPoint)
            ALLOCPTR(&layer->pExtraPoint, 0, 0);
        layer->pExtraPoint = nullptr;
        return 0;
    }
    // Two points of two floats per segment at most. The block of the last
    // clipping is used again while it is large enough.
    if ((size_t)layer->iNbVector > (size_t)INT32_MAX / (4 * sizeof(float)))
        return 1;
    const int bytes = layer->iNbVector * 4 * (int)sizeof(float);
    if (layer->pExtraPoint && AllocPtr_Capacity(layer->pExtraPoint) < bytes) {
        ALLOCPTR(&layer->pExtraPoint, 0, 0);
        layer->pExtraPoint = nullptr;
    }
    if (!layer->pExtraPoint && !ALLOCPTR(&layer->pExtraPoint, 0, bytes))
        return 1;

    const float cx = (float)((rect->left + rect->right) / 2);
    const float cy = (float)((rect->top + rect->bottom) / 2);
    float* out = layer->pExtraPoint;
    PartlyOutBatches batches(layer, Model_CameraCacheCapacity(layer), out, cx, cy, shown);
    const int lanes = Float4_Lanes();
    const int count = lanes == FLOAT4_LANES_8_AVX512 ? WalkSegmentsWider(layer, batches, out)
                      : lanes == FLOAT4_LANES_8      ? WalkSegmentsWide(layer, batches, out)
                                                     : WalkSegments(layer, batches, out);

    if (count == 0) {
        ALLOCPTR(&layer->pExtraPoint, 0, 0);
        layer->pExtraPoint = nullptr;
    }
    layer->iNbExtraPoint = count;
    return 1;
}
