// Segment clipping against the side planes of the view pyramid (camera space:
// x right, y up, z depth, eye at the origin). The plane normals are
// flViewPyramid, kept by Pov_Calcul; a point is inside a plane when n . p < 0.
#include "model/clip.h"

#include <cmath>
#include <cstring>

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

constexpr int kLanes = 4;
// A cut is a long chain of dependent steps, one plane after the other: the
// groups of four segments are cut kGroups at a time, step by step, which gives
// the processor that many independent chains to run at once.
constexpr int kGroups = 4;
constexpr int kBlock = kLanes * kGroups;

// A segment with an end outside the pyramid: its ends (for one end out, the
// inside one first) and the index of its first point in the list of points.
struct PartlyOut {
    int a, b, pos;
};

// The segments with an end outside the pyramid wait in short batches and are
// cut in groups of four lanes, every plane applied under a mask: which planes an end
// lies beyond changes from segment to segment at random, and a branch per
// plane would be mispredicted half the time. The arithmetic is lane for lane
// that of one segment, so the points are those of a segment cut alone.
// Every segment gets its two points in the list as it comes; a segment with
// both ends out that turns out wholly outside is taken out of the list when
// its batch is cut, which only moves the points written since.
class PartlyOutBatches {
  public:
    static constexpr int kSize = 256;

    PartlyOutBatches(const Layer* layer, int cached, float* points, float cx, float cy)
        : layer_(layer), pov_(pCurPov), cached_(cached), points_(points), cx_(cx), cy_(cy)
    {
        parallel_ = (pov_->uFlags & POV_PARALLEL) != 0;
        F_ = pov_->flScreenDistance;
        fixedScale_ = Pov_ProjectionScale(pov_, pov_->flDistance);
    }

    // The next segment with one end out, and with both ends out; each only
    // counts once told so.
    PartlyOut& NextOneOut() { return oneOut_[nbOneOut_]; }
    PartlyOut& NextBothOut() { return bothOut_[nbBothOut_]; }

    // Takes the segments last given, as told. count is the number of points
    // in the list; the number once segments found outside are taken out is
    // returned.
    int Keep(bool oneOut, bool bothOut, int count)
    {
        nbOneOut_ += oneOut ? 1 : 0;
        nbBothOut_ += bothOut ? 1 : 0;
        if (nbOneOut_ == kSize || nbBothOut_ == kSize)
            return Flush(count);
        return count;
    }

    int Flush(int count)
    {
        for (int g = 0; g < nbOneOut_; g += kBlock)
            CutOneOut(Block(oneOut_, nbOneOut_, g));
        int nbDropped = 0;
        for (int g = 0; g < nbBothOut_; g += kBlock) {
            Mask4 dropped[kGroups];
            CutBothOut(Block(bothOut_, nbBothOut_, g), dropped);
            for (int k = 0; k < kBlock && g + k < nbBothOut_; k++)
                if (dropped[k / kLanes][k % kLanes])
                    dropped_[nbDropped++] = bothOut_[g + k].pos;
        }
        nbOneOut_ = nbBothOut_ = 0;
        return nbDropped > 0 ? TakeOut(nbDropped, count) : count;
    }

  private:
    // The block of segments from g on; a short last block repeats its last segment.
    static const PartlyOut* Block(PartlyOut* list, int count, int g)
    {
        for (int k = count; k < g + kBlock; k++)
            list[k] = list[count - 1];
        return list + g;
    }

    void Load(const PartlyOut* group, Float4* a, Float4* b) const
    {
        float pa[kLanes][3], pb[kLanes][3];
        for (int lane = 0; lane < kLanes; lane++) {
            CameraPoint(layer_, group[lane].a, cached_, pa[lane]);
            CameraPoint(layer_, group[lane].b, cached_, pb[lane]);
        }
        for (int k = 0; k < 3; k++) {
            a[k] = Float4{pa[0][k], pa[1][k], pa[2][k], pa[3][k]};
            b[k] = Float4{pb[0][k], pb[1][k], pb[2][k], pb[3][k]};
        }
    }

    // Screen point of camera points: Pov_ProjectionScale's rare cases (a
    // depth of 0, an infinite or no scale) lane by lane.
    void Project(const Float4* c, Float4* sx, Float4* sy) const
    {
        Float4 s;
        if (parallel_) {
            s = Float4_Splat(fixedScale_);
        } else {
            const Float4 zero = Float4_Splat(0.0f);
            s = Float4_Splat(F_) / c[2];
            const Mask4 rare = (c[2] == zero) | ~((s - s) == zero);
            for (int lane = 0; lane < kLanes; lane++)
                if (rare[lane])
                    s[lane] = Pov_ProjectionScale(pov_, c[2][lane]);
        }
        *sx = Float4_Splat(cx_) + s * c[0];
        *sy = Float4_Splat(cy_) - s * c[1];
    }

    void Store(const PartlyOut* group, int point, Float4 sx, Float4 sy)
    {
        for (int lane = 0; lane < kLanes; lane++) {
            float* p = points_ + 2 * ((size_t)group[lane].pos + point);
            p[0] = sx[lane];
            p[1] = sy[lane];
        }
    }

    // The outside end (b) is moved onto every plane it lies beyond, along the
    // line from the inside end; a parallel view applies no plane.
    void CutOneOut(const PartlyOut* block)
    {
        Float4 in[kGroups][3], out[kGroups][3];
        for (int q = 0; q < kGroups; q++)
            Load(block + q * kLanes, in[q], out[q]);
        if (!parallel_) {
            const Float4 zero = Float4_Splat(0.0f);
            for (int plane : kPlaneOrder) {
                const float* n = flViewPyramid + 3 * plane;
                const Float4 n0 = Float4_Splat(n[0]), n1 = Float4_Splat(n[1]), n2 = Float4_Splat(n[2]);
                for (int q = 0; q < kGroups; q++) {
                    const Float4 go = n0 * out[q][0] + n1 * out[q][1] + n2 * out[q][2];
                    const Float4 gi = n0 * in[q][0] + n1 * in[q][1] + n2 * in[q][2];
                    const Float4 denom = go - gi;
                    const Mask4 beyond = (go > zero) & (denom > zero);
                    // Lanes left alone would divide by zero: their quotient is not used.
                    const Float4 t = go / Float4_Select(beyond, denom, Float4_Splat(1.0f));
                    for (int k = 0; k < 3; k++)
                        out[q][k] = Float4_Select(beyond, out[q][k] + t * (in[q][k] - out[q][k]), out[q][k]);
                }
            }
        }
        for (int q = 0; q < kGroups; q++) {
            Float4 sx, sy;
            Project(out[q], &sx, &sy);
            Store(block + q * kLanes, 1, sx, sy);
        }
    }

    // ClipBothEnds under masks; the lanes found wholly outside a plane.
    void CutBothOut(const PartlyOut* block, Mask4* outside)
    {
        Float4 p1[kGroups][3], p2[kGroups][3];
        for (int q = 0; q < kGroups; q++) {
            Load(block + q * kLanes, p1[q], p2[q]);
            outside[q] = Mask4{0, 0, 0, 0};
        }
        const Float4 zero = Float4_Splat(0.0f);
        for (int plane : kPlaneOrder) {
            const float* n = flViewPyramid + 3 * plane;
            const Float4 n0 = Float4_Splat(n[0]), n1 = Float4_Splat(n[1]), n2 = Float4_Splat(n[2]);
            for (int q = 0; q < kGroups; q++) {
                const Float4 d[3] = {p1[q][0] - p2[q][0], p1[q][1] - p2[q][1], p1[q][2] - p2[q][2]};
                const Float4 g = n0 * p1[q][0] + n1 * p1[q][1] + n2 * p1[q][2];
                const Float4 e = n0 * d[0] + n1 * d[1] + n2 * d[2];
                const Mask4 firstOut = g >= zero;
                outside[q] |= firstOut & ((e <= zero) | (e <= g));
                const Mask4 moveFirst = firstOut & ~outside[q];
                const Mask4 moveSecond = ~firstOut & (e < zero) & (e < g);
                const Float4 t = g / Float4_Select(moveFirst | moveSecond, e, Float4_Splat(1.0f));
                for (int k = 0; k < 3; k++) {
                    const Float4 cut = p1[q][k] - t * d[k];
                    p1[q][k] = Float4_Select(moveFirst, cut, p1[q][k]);
                    p2[q][k] = Float4_Select(moveSecond, cut, p2[q][k]);
                }
            }
        }
        for (int q = 0; q < kGroups; q++) {
            Float4 sx, sy;
            Project(p1[q], &sx, &sy);
            Store(block + q * kLanes, 0, sx, sy);
            Project(p2[q], &sx, &sy);
            Store(block + q * kLanes, 1, sx, sy);
        }
    }

    // Takes the segments at the given points out of the list written since
    // the last batch; returns the new number of points.
    int TakeOut(int nbDropped, int count)
    {
        int write = dropped_[0];
        for (int k = 0; k < nbDropped; k++) {
            const int from = dropped_[k] + 2;
            const int to = k + 1 < nbDropped ? dropped_[k + 1] : count;
            memmove(points_ + 2 * (size_t)write, points_ + 2 * (size_t)from, (size_t)(to - from) * 2 * sizeof(float));
            write += to - from;
        }
        return write;
    }

    const Layer* layer_;
    const Pov* pov_;
    int cached_;
    float* points_;
    float cx_, cy_, F_ = 0.0f, fixedScale_ = 0.0f;
    bool parallel_ = false;
    int nbOneOut_ = 0, nbBothOut_ = 0;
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
    PartlyOutBatches batches(layer, Model_CameraCacheCapacity(layer), out, cx, cy);
    const Node* node = layer->pNode;
    const Vector* vector = layer->pVector;
    const int nbNode = layer->iNbNode, nbVector = layer->iNbVector;
    for (int i = 0; i < nbVector; i++) {
        const int a = vector[i].a, b = vector[i].b;
        if (a < 0 || b < 0 || a >= nbNode || b >= nbNode)
            continue;
        const uint32_t fa = node[a].uFlags, fb = node[b].uFlags;
        const bool outA = fa & NODE_HIDDEN, outB = fb & NODE_HIDDEN;
        if ((fa & fb & (NODE_HIDDEN | NODE_OUT_OF_DEPTH)) == (NODE_HIDDEN | NODE_OUT_OF_DEPTH))
            continue;
        // The points as they stand: right for both ends inside and for the
        // inside end of a segment with one end out, written over by the
        // batches otherwise. No branch on which case it is.
        const int flip = -(int)(outA && !outB);
        const int first = a ^ ((a ^ b) & flip), second = b ^ ((a ^ b) & flip);
        batches.NextOneOut() = PartlyOut{first, second, count};
        batches.NextBothOut() = PartlyOut{a, b, count};
        float* p = out + 2 * (size_t)count;
        p[0] = node[first].sx;
        p[1] = node[first].sy;
        p[2] = node[second].sx;
        p[3] = node[second].sy;
        count = batches.Keep(outA != outB, outA && outB, count + 2);
    }
    count = batches.Flush(count);

    if (count == 0) {
        ALLOCPTR(&layer->pExtraPoint, 0, 0);
        layer->pExtraPoint = nullptr;
    }
    layer->iNbExtraPoint = count;
    return 1;
}
