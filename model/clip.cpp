// Segment clipping against the side planes of the view pyramid (camera space:
// x right, y up, z depth, eye at the origin). The plane normals are
// flViewPyramid, kept by Pov_Calcul; a point is inside a plane when n . p < 0.
#include "model/clip.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/float4.h"
#include "model/modelview.h"
#include "model/camera.h"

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
constexpr int kBlock = 16;

// A segment with an end outside the pyramid: its ends (for one end out, the
// inside one first) and the index of its first point in the list of points.
struct PartlyOut {
    int a, b, pos;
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

template <int W>
[[gnu::always_inline]] inline void Load(const CutView& view, const PartlyOut* group, typename Lanes<W>::F* a,
                                        typename Lanes<W>::F* b)
{
    for (int lane = 0; lane < W; lane++) {
        float pa[3], pb[3];
        CameraPoint(view.layer, group[lane].a, view.cached, pa);
        CameraPoint(view.layer, group[lane].b, view.cached, pb);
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
                                                const PartlyOut* group, int point, typename Lanes<W>::M on,
                                                LaneBox<W>& box)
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
        for (int lane = 0; lane < W; lane++)
            if (rare[lane])
                s[lane] = Pov_ProjectionScale(view.pov, c[2][lane]);
    }
    const F sx = view.cx + s * c[0], sy = view.cy - s * c[1];
    for (int lane = 0; lane < W; lane++) {
        float* p = view.points + 2 * ((size_t)group[lane].pos + point);
        p[0] = sx[lane];
        p[1] = sy[lane];
    }
    box.minX = on & (sx < box.minX) ? sx : box.minX;
    box.maxX = on & (sx > box.maxX) ? sx : box.maxX;
    box.minY = on & (sy < box.minY) ? sy : box.minY;
    box.maxY = on & (sy > box.maxY) ? sy : box.maxY;
    box.probe += on ? (sx - sx) + (sy - sy) : zero;
    box.any |= on;
}

// The outside end (b) is moved onto every plane it lies beyond, along the
// line from the inside end; a parallel view applies no plane. list holds a
// whole number of blocks.
template <int W>
[[gnu::always_inline]] inline void CutOneOut(const CutView& view, const PartlyOut* list, int count,
                                             ScreenFloatBox* shown)
{
    typedef typename Lanes<W>::F F;
    typedef typename Lanes<W>::M M;
    constexpr int kGroups = kBlock / W;
    const F zero = {};
    LaneBox<W> box;
    LaneBoxInit(box);
    for (int g = 0; g < count; g += kBlock) {
        const PartlyOut* block = list + g;
        F in[kGroups][3], out[kGroups][3];
        for (int q = 0; q < kGroups; q++)
            Load<W>(view, block + q * W, in[q], out[q]);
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
            ProjectStore<W>(view, out[q], block + q * W, 1, ~M{}, box);
    }
    LaneBoxMerge(box, shown);
}

// ClipBothEnds under masks; the points of the segments found wholly outside
// a plane are written but left out of the box, and their positions given in
// dropped. list holds a whole number of blocks, of which the first count
// segments are real. Returns the number dropped.
template <int W>
[[gnu::always_inline]] inline int CutBothOut(const CutView& view, const PartlyOut* list, int count, int* dropped,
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
        const PartlyOut* block = list + g;
        F p1[kGroups][3], p2[kGroups][3];
        M outside[kGroups];
        for (int q = 0; q < kGroups; q++) {
            Load<W>(view, block + q * W, p1[q], p2[q]);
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
            ProjectStore<W>(view, p1[q], block + q * W, 0, ~outside[q], box);
            ProjectStore<W>(view, p2[q], block + q * W, 1, ~outside[q], box);
            for (int lane = 0; lane < W && g + q * W + lane < count; lane++)
                if (outside[q][lane])
                    dropped[nbDropped++] = block[q * W + lane].pos;
        }
    }
    LaneBoxMerge(box, shown);
    return nbDropped;
}

FLOAT4_WIDE_TARGET void CutOneOutWide(const CutView& view, const PartlyOut* list, int count, ScreenFloatBox* shown)
{
    CutOneOut<8>(view, list, count, shown);
}

void CutOneOutNarrow(const CutView& view, const PartlyOut* list, int count, ScreenFloatBox* shown)
{
    CutOneOut<4>(view, list, count, shown);
}

FLOAT4_WIDE_TARGET int CutBothOutWide(const CutView& view, const PartlyOut* list, int count, int* dropped,
                                      ScreenFloatBox* shown)
{
    return CutBothOut<8>(view, list, count, dropped, shown);
}

int CutBothOutNarrow(const CutView& view, const PartlyOut* list, int count, int* dropped, ScreenFloatBox* shown)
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
    static constexpr int kSize = 256;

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
    PartlyOut* OneOut() { return oneOut_; }
    PartlyOut* BothOut() { return bothOut_; }

    // Cuts the segments of the lists. count is the number of points in the
    // list of points; the number once segments found outside are taken out
    // is returned.
    int Flush(int nbOneOut, int nbBothOut, int count)
    {
        const bool wide = Float4_WideLanes();
        if (nbOneOut > 0) {
            Pad(oneOut_, nbOneOut);
            if (wide)
                CutOneOutWide(view_, oneOut_, nbOneOut, shown_);
            else
                CutOneOutNarrow(view_, oneOut_, nbOneOut, shown_);
        }
        int nbDropped = 0;
        if (nbBothOut > 0) {
            Pad(bothOut_, nbBothOut);
            nbDropped = wide ? CutBothOutWide(view_, bothOut_, nbBothOut, dropped_, shown_)
                             : CutBothOutNarrow(view_, bothOut_, nbBothOut, dropped_, shown_);
        }
        return nbDropped > 0 ? TakeOut(nbDropped, count) : count;
    }

  private:
    // A short last block repeats the last segment.
    static void Pad(PartlyOut* list, int count)
    {
        for (int k = count; k % kBlock != 0; k++)
            list[k] = list[count - 1];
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
    PartlyOut oneOut_[kSize + kBlock - 1], bothOut_[kSize + kBlock - 1];
    int dropped_[kSize];
};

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
    int count = 0;
    PartlyOutBatches batches(layer, Model_CameraCacheCapacity(layer), out, cx, cy, shown);
    // The counts stay in registers: kept in the batches, each segment would
    // wait for the store of the one before.
    PartlyOut* const oneOut = batches.OneOut();
    PartlyOut* const bothOut = batches.BothOut();
    int nbOneOut = 0, nbBothOut = 0;
    const Node* node = layer->pNode;
    const Vector* vector = layer->pVector;
    const int nbNode = layer->iNbNode, nbVector = layer->iNbVector;
    for (int i = 0; i < nbVector; i++) {
        const int a = vector[i].a, b = vector[i].b;
        if ((unsigned)a >= (unsigned)nbNode || (unsigned)b >= (unsigned)nbNode)
            continue;
        const uint32_t fa = node[a].uFlags, fb = node[b].uFlags;
        if ((fa & fb & (NODE_HIDDEN | NODE_OUT_OF_DEPTH)) == (NODE_HIDDEN | NODE_OUT_OF_DEPTH))
            continue;
        const uint32_t outA = fa & NODE_HIDDEN, outB = fb & NODE_HIDDEN;
        // The points as they stand: right for both ends inside and for the
        // inside end of a segment with one end out, written over by the
        // batches otherwise. No branch on which case it is: both screen
        // points are read at once and swapped under a mask when only the
        // first end is out.
        const int flip = -(int)(outA & (outB ^ 1u));
        const int first = a ^ ((a ^ b) & flip), second = b ^ ((a ^ b) & flip);
        oneOut[nbOneOut] = PartlyOut{first, second, count};
        bothOut[nbBothOut] = PartlyOut{a, b, count};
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
        if (nbOneOut == PartlyOutBatches::kSize || nbBothOut == PartlyOutBatches::kSize) {
            count = batches.Flush(nbOneOut, nbBothOut, count);
            nbOneOut = nbBothOut = 0;
        }
    }
    count = batches.Flush(nbOneOut, nbBothOut, count);

    if (count == 0) {
        ALLOCPTR(&layer->pExtraPoint, 0, 0);
        layer->pExtraPoint = nullptr;
    }
    layer->iNbExtraPoint = count;
    return 1;
}
