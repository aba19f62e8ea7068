// Bringing the view up to date: Model_Calcul and the projection of every node,
// with the working camera that stands in for an orthographic view while a
// hidden-surface render mode is on; zoom, pan, fit, the orthographic view
// history, folding the model onto the working plane, and node picking.
#include "model/modelview.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "model/alloc.h"
#include "model/camera.h"
#include "model/clip.h"
#include "model/extrema.h"
#include "model/float4.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/utils.h"
#include "model/workplane.h"

int bChangePovOrImage = 1;
int bAutoScale = 0;
ZoomLevel* pZoomLevel = nullptr;
int iNbZoomLevel = 0;
int iZoomLevelCur = -1, iZoomLevelOldest = 0, iZoomLevelNewest = 0;
int bRabattement = 0;
char szRabattementPlan[40];
float ptRabattementFrame[3][3];
RECT rectViewPyramid;

namespace {

bool IsOrtho() { return Model_IsOrthoView(iLastShow) != 0; }

bool ImageMode() { return !IsOrtho() && bChangePovOrImage == 0; }

void RedrawToolbars() { Model_Hooks().redrawToolbars(); }

void ReprojectToolPoints(const RECT* rect) { ToolState_ReprojectPoints(rect); }

void InvalidateDraw(UINT extra)
{
    if (Model_DrawWindow())
        RedrawWindow(Model_DrawWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | extra);
}

// The camera cache of a layer has no capacity field of its own; the sizes of
// the blocks handed out here are remembered so that a cache is only reused
// while it is the same block and large enough.
std::unordered_map<const Layer*, std::pair<const float*, int>> cacheCapacity;

// 1 when the cache was (re)allocated, 0 when kept, -1 on failure.
int EnsureCameraCache(Layer* layer)
{
    const int n = layer->iNbNode;
    auto it = cacheCapacity.find(layer);
    if (layer->pCameraCache && it != cacheCapacity.end() && it->second.first == layer->pCameraCache &&
        it->second.second >= n)
        return 0;
    // One float more than the points: the clipping reads a point as four
    // floats at once.
    if ((size_t)n > ((size_t)INT32_MAX - 4) / 12)
        return -1;
    // An unknown block cannot be grown safely: it is replaced.
    if (layer->pCameraCache)
        ALLOCPTR(&layer->pCameraCache, 0, 0);
    layer->pCameraCache = nullptr;
    if (!ALLOCPTR(&layer->pCameraCache, 0, n * 12 + 4)) {
        cacheCapacity.erase(layer);
        return -1;
    }
    layer->pCameraCache[3 * (size_t)n] = 0.0f;
    cacheCapacity[layer] = {layer->pCameraCache, n};
    return 1;
}

void FreeCameraCache(Layer* layer)
{
    if (layer->pCameraCache)
        ALLOCPTR(&layer->pCameraCache, 0, 0);
    layer->pCameraCache = nullptr;
    cacheCapacity.erase(layer);
}

void FreeExtraPoints(Layer* layer)
{
    if (layer->pExtraPoint)
        ALLOCPTR(&layer->pExtraPoint, 0, 0);
    layer->pExtraPoint = nullptr;
    layer->iNbExtraPoint = 0;
}

inline bool Usable(const Layer* layer) { return layer && Layer_Ok(layer) && layer->iNbNode > 0 && layer->pNode; }

void SetClip(Layer* layer, uint32_t state) { layer->uFlags = (layer->uFlags & ~(uint32_t)LAYER_CLIP_MASK) | state; }

// Horizontal axis, its sign and vertical axis of an orthographic kind.
void OrthoAxes(int kind, int* h, int* sign, int* v)
{
    switch (kind) {
    case VIEW_TOP:
        *h = 0;
        *sign = 1;
        *v = 1;
        break;
    case VIEW_BOTTOM:
        *h = 0;
        *sign = -1;
        *v = 1;
        break;
    case VIEW_RIGHT:
        *h = 1;
        *sign = 1;
        *v = 2;
        break;
    case VIEW_LEFT:
        *h = 1;
        *sign = -1;
        *v = 2;
        break;
    case VIEW_FRONT:
        *h = 0;
        *sign = 1;
        *v = 2;
        break;
    default:
        *h = 0;
        *sign = -1;
        *v = 2;
        break;  // rear
    }
}

inline float Sh(const Pov* pov) { return flCurrentModelUnitToCm * pov->flZoom * flScreenHPixPerCm; }

inline float Sv(const Pov* pov) { return flCurrentModelUnitToCm * pov->flZoom * flScreenVPixPerCm; }

void Cross(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

bool Normalize(float* v)
{
    float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 0.0f) || !std::isfinite(len))
        return false;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
    return true;
}

// --- projection of all nodes --------------------------------------------------

// The camera transform of the current point of view, applied node by node.
struct CameraTransform {
    float tx, ty, tz, sa, ca, se, ce, caCe, caSe, saCe, saSe, cr, sr, D;

    explicit CameraTransform(const Pov* pov)
        : tx(pov->flTarget[0]), ty(pov->flTarget[1]), tz(pov->flTarget[2]), sa(pov->flSinAz), ca(pov->flCosAz),
          se(pov->flSinEl), ce(pov->flCosEl), caCe(pov->flCosAzCosEl), caSe(pov->flCosAzSinEl), saCe(pov->flSinAzCosEl),
          saSe(pov->flSinAzSinEl), cr(pov->flCosRoll), sr(pov->flSinRoll), D(pov->flDistance)
    {
    }

    void Apply(const Node& node, float* c) const
    {
        float dx = node.x - tx, dy = node.y - ty, dz = node.z - tz;
        float c0 = dy * ca - dx * sa;
        float c1 = dz * se - (dy * saCe + dx * caCe);
        float c2 = -dx * caSe - dy * saSe - dz * ce;
        c[0] = cr * c0 - sr * c1;
        c[1] = sr * c0 + cr * c1;
        c[2] = D + c2;
    }
};

// The camera box of a layer, grown point by point, kept in two vectors so
// that it stays in registers through the projection loop.
struct CameraBox {
    Float4 mx = {-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}, mn = {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};

    void Add(const float* c)
    {
        const Float4 v = {c[0], c[1], c[2], c[2]};
        mx = Float4_Max(v, mx);
        mn = Float4_Min(v, mn);
    }

    void Store(Layer* layer) const
    {
        for (int k = 0; k < 3; k++) {
            layer->flCamMax[k] = mx[k];
            layer->flCamMin[k] = mn[k];
        }
    }
};

// A perspective layer lies wholly before the near limit or beyond the far
// one: it is not drawn and its nodes are left as they are.
inline bool OutOfDepth(const Layer* layer, float nearLimit, float farLimit)
{
    return layer->flCamMax[2] <= nearLimit || (farLimit != 0.0f && layer->flCamMin[2] >= farLimit);
}

inline bool DepthHidden(float w, float nearLimit, float farLimit)
{
    return w <= 0.0f || w <= nearLimit || (farLimit != 0.0f && w >= farLimit);
}

// The screen box of the points a layer shows, grown without a branch: in a
// view that cuts through the model, shown and hidden nodes follow each other
// at random.
inline void AddShown(ScreenFloatBox& box, float x, float y, bool on)
{
    box.minX = on && x < box.minX ? x : box.minX;
    box.maxX = on && x > box.maxX ? x : box.maxX;
    box.minY = on && y < box.minY ? y : box.minY;
    box.maxY = on && y > box.maxY ? y : box.maxY;
    box.probe += on ? (x - x) + (y - y) : 0.0f;
    box.any |= on ? 1 : 0;
}

// The loop of the projection over the nodes of a layer, made once for each
// kind of view so that its body holds no test of the kind: the screen points,
// the depth flags, the pyramid marks and the screen box of the shown nodes
// from the camera points, which it computes into the cache (kCompute) or reads
// from it.
struct NodePass {
    CameraTransform camera;
    const Pov* pov;
    float cx, cy, F, fixedScale, vRatio, th, tv;
    // The depth tests with their limits folded in: a node is out of depth at
    // or before depthLow and at or beyond depthHigh; outside the pyramid
    // before pyramidLow or beyond pyramidHigh. A missing far limit is no
    // number, which no comparison passes.
    float depthLow, depthHigh, pyramidLow, pyramidHigh;
    int outside = 0;      // nodes outside the view pyramid
    int pyramidOnly = 0;  // of them, those the depth test alone leaves shown
    bool lanes = false;   // some camera points came from the lane loop
    ScreenFloatBox shown;

    NodePass(const Pov* p, bool perspective, float centreX, float centreY)
        : camera(p), pov(p), cx(centreX), cy(centreY), F(p->flScreenDistance),
          fixedScale(Pov_ProjectionScale(p, p->flDistance)),
          vRatio(perspective ? 1.0f : (flScreenHRes != 0.0f ? flScreenVRes / flScreenHRes : 1.0f)), th(p->flTanHalfH),
          tv(p->flTanHalfV)
    {
        const float nearLimit = p->flNear, farLimit = p->flFar;
        const float none = std::numeric_limits<float>::quiet_NaN();
        // w <= 0 or w <= near; w < 0 or (near != 0 and w < near).
        depthLow = pyramidLow = nearLimit > 0.0f ? nearLimit : 0.0f;
        depthHigh = pyramidHigh = farLimit != 0.0f ? farLimit : none;
        ScreenFloatBox_Init(&shown);
    }

    template <bool kPerspective, bool kParallel, bool kCompute>
    void Run(Node* node, float* cache, int begin, int end, CameraBox& box);
};

typedef Lanes<8>::F F8;
typedef float F4 __attribute__((vector_size(16)));

[[gnu::always_inline]] inline void LoadHalves(F8& v, const float* lo, const float* hi)
{
    F4 l, h;
    memcpy(&l, lo, sizeof l);
    memcpy(&h, hi, sizeof h);
    v = __builtin_shufflevector(l, h, 0, 1, 2, 3, 4, 5, 6, 7);
}

[[gnu::always_inline]] inline void StoreHalves(float* lo, float* hi, const F8& v)
{
    const F4 l = __builtin_shufflevector(v, v, 0, 1, 2, 3), h = __builtin_shufflevector(v, v, 4, 5, 6, 7);
    memcpy(lo, &l, sizeof l);
    memcpy(hi, &h, sizeof h);
}

// The camera loop's view of W consecutive nodes: their world points and
// flags lane by lane, and the screen points and flags written back. Eight
// lanes move whole 16-byte rows through shuffles (two nodes are three rows)
// rather than one float at a time; the bits are the same either way.
template <int W> struct NodeLanes {
    typedef typename Lanes<W>::F F;
    typedef typename Lanes<W>::M M;
    F x, y, z;
    M flags;
    // Eight lanes: the rows of nodes 0-3 in the low halves, those of nodes
    // 4-7 in the high ones; per half, nodes a to d: row 0 (xa ya za sxa),
    // 1 (sya fa xb yb), 2 (zb sxb syb fb), 3 (xc yc zc sxc), 4 (syc fc xd yd),
    // 5 (zd sxd syd fd).
    F8 row[6];

    static_assert(sizeof(Node) == 24 && offsetof(Node, sx) == 12 && offsetof(Node, uFlags) == 20,
                  "two nodes are three rows of four floats");

    [[gnu::always_inline]] inline void Load(const Node* q)
    {
        if constexpr (W == 8) {
            const float* f = &q->x;
            for (int k = 0; k < 6; k++)
                LoadHalves(row[k], f + 4 * k, f + 24 + 4 * k);
            const F8 xy01 = LANES8_SHUFFLE(row[0], row[1], 0, 1, 2, 3),
                     xy23 = LANES8_SHUFFLE(row[3], row[4], 0, 1, 2, 3);
            const F8 zs01 = LANES8_SHUFFLE(row[0], row[2], 2, 3, 0, 1),
                     zs23 = LANES8_SHUFFLE(row[3], row[5], 2, 3, 0, 1);
            const F8 yf01 = LANES8_SHUFFLE(row[1], row[2], 0, 1, 2, 3),
                     yf23 = LANES8_SHUFFLE(row[4], row[5], 0, 1, 2, 3);
            x = LANES8_SHUFFLE(xy01, xy23, 0, 2, 0, 2);
            y = LANES8_SHUFFLE(xy01, xy23, 1, 3, 1, 3);
            z = LANES8_SHUFFLE(zs01, zs23, 0, 2, 0, 2);
            flags = (M)LANES8_SHUFFLE(yf01, yf23, 1, 3, 1, 3);
        } else {
            float xs[W], ys[W], zs[W];
            uint32_t fs[W];
            for (int lane = 0; lane < W; lane++) {
                xs[lane] = q[lane].x;
                ys[lane] = q[lane].y;
                zs[lane] = q[lane].z;
                fs[lane] = q[lane].uFlags;
            }
            memcpy(&x, xs, sizeof x);
            memcpy(&y, ys, sizeof y);
            memcpy(&z, zs, sizeof z);
            memcpy(&flags, fs, sizeof flags);
        }
    }

    // Eight lanes write the rows back whole, x, y and z as they were read.
    [[gnu::always_inline]] inline void Store(Node* q, const F& sx, const F& sy, const M& f)
    {
        if constexpr (W == 8) {
            const F8 fl = (F8)f;
            const F8 sxy01 = LANES8_LOW(sx, sy), sxy23 = LANES8_HIGH(sx, sy);
            const F8 syf01 = LANES8_LOW(sy, fl), syf23 = LANES8_HIGH(sy, fl);
            F8 out[6];
            out[0] = __builtin_shufflevector(row[0], sx, 0, 1, 2, 8, 4, 5, 6, 12);
            out[1] = LANES8_SHUFFLE(syf01, row[1], 0, 1, 2, 3);
            out[2] =
                __builtin_shufflevector(row[2], LANES8_SHUFFLE(sxy01, syf01, 2, 2, 2, 3), 0, 9, 10, 11, 4, 13, 14, 15);
            out[3] = __builtin_shufflevector(row[3], sx, 0, 1, 2, 10, 4, 5, 6, 14);
            out[4] = LANES8_SHUFFLE(syf23, row[4], 0, 1, 2, 3);
            out[5] =
                __builtin_shufflevector(row[5], LANES8_SHUFFLE(sxy23, syf23, 2, 2, 2, 3), 0, 9, 10, 11, 4, 13, 14, 15);
            float* p = &q->x;
            for (int k = 0; k < 6; k++)
                StoreHalves(p + 4 * k, p + 24 + 4 * k, out[k]);
        } else {
            for (int lane = 0; lane < W; lane++) {
                q[lane].sx = sx[lane];
                q[lane].sy = sy[lane];
                q[lane].uFlags = (uint32_t)f[lane];
            }
        }
    }
};

// The camera points of W consecutive nodes into the cache, three floats a
// node; eight lanes write whole rows, per half (ua va wa ub), (vb wb uc vc),
// (wc ud vd wd).
template <int W>
[[gnu::always_inline]] inline void StoreCameraPoints(float* c, const typename Lanes<W>::F& u,
                                                     const typename Lanes<W>::F& v, const typename Lanes<W>::F& w)
{
    if constexpr (W == 8) {
        const F8 uv01 = LANES8_LOW(u, v), uv23 = LANES8_HIGH(u, v);
        const F8 vw01 = LANES8_LOW(v, w), vw23 = LANES8_HIGH(v, w);
        const F8 wu01 = LANES8_LOW(w, u), wu23 = LANES8_HIGH(w, u);
        const F8 r0 = LANES8_SHUFFLE(uv01, wu01, 0, 1, 0, 3);
        const F8 r1 = LANES8_SHUFFLE(vw01, uv23, 2, 3, 0, 1);
        const F8 r2 = LANES8_SHUFFLE(wu23, vw23, 0, 3, 2, 3);
        const F8 row0 = __builtin_shufflevector(r0, r1, 0, 1, 2, 3, 8, 9, 10, 11);
        const F8 row1 = __builtin_shufflevector(r2, r0, 0, 1, 2, 3, 12, 13, 14, 15);
        const F8 row2 = __builtin_shufflevector(r1, r2, 4, 5, 6, 7, 12, 13, 14, 15);
        memcpy(c, &row0, sizeof row0);
        memcpy(c + 8, &row1, sizeof row1);
        memcpy(c + 16, &row2, sizeof row2);
    } else {
        for (int lane = 0; lane < W; lane++) {
            c[3 * lane] = u[lane];
            c[3 * lane + 1] = v[lane];
            c[3 * lane + 2] = w[lane];
        }
    }
}

// The perspective loop computing the camera points, W nodes a step, each lane
// doing the arithmetic of NodePass::Run; returns where it stopped. The boxes
// are kept lane by lane and merged at the end: the same values whatever the
// order, the camera box only telling 0 from -0 apart, which the caller
// settles.
template <int W>
[[gnu::always_inline]] inline int PerspectiveLanes(NodePass& p, Node* node, float* cache, int begin, int end,
                                                   CameraBox& box)
{
    typedef typename Lanes<W>::F F;
    typedef typename Lanes<W>::M M;
    const CameraTransform& t = p.camera;
    const float inf = std::numeric_limits<float>::infinity();
    const F zero = F{};
    F maxU = zero - FLT_MAX, maxV = maxU, maxW = maxU, minU = zero + FLT_MAX, minV = minU, minW = minU;
    F minX = zero + inf, minY = minX, maxX = zero - inf, maxY = maxX, probe = zero;
    M any = M{}, outside = M{}, pyramidOnly = M{};
    int i = begin;
    for (; i + W <= end; i += W) {
        Node* q = node + i;
        NodeLanes<W> rows;
        rows.Load(q);
        const F x = rows.x, y = rows.y, z = rows.z;
        const F dx = x - t.tx, dy = y - t.ty, dz = z - t.tz;
        const F c0 = dy * t.ca - dx * t.sa;
        const F c1 = dz * t.se - (dy * t.saCe + dx * t.caCe);
        const F c2 = -dx * t.caSe - dy * t.saSe - dz * t.ce;
        const F u = t.cr * c0 - t.sr * c1;
        const F v = t.sr * c0 + t.cr * c1;
        const F w = t.D + c2;
        StoreCameraPoints<W>(cache + 3 * (size_t)i, u, v, w);
        maxU = u > maxU ? u : maxU;
        maxV = v > maxV ? v : maxV;
        maxW = w > maxW ? w : maxW;
        minU = u < minU ? u : minU;
        minV = v < minV ? v : minV;
        minW = w < minW ? w : minW;
        F s = p.F / w;
        const M level = w == zero;
        if (Lanes_Any(level))
            for (int lane = 0; lane < W; lane++)
                if (level[lane])
                    s[lane] = Pov_ProjectionScale(p.pov, w[lane]);
        const F sx = p.cx + s * u, sy = p.cy - s * v;
        const M depthHidden = (w <= p.depthLow) | (w >= p.depthHigh);
        const F uh = w * p.th, vh = w * p.tv;
        const M inside = ~(w < p.pyramidLow) & ~(w > p.pyramidHigh) & (-uh <= u) & (u <= uh) & (-vh <= v) & (v <= vh);
        const M out = ~inside;
        const M on = ~depthHidden & inside;
        minX = (on & (sx < minX)) ? sx : minX;
        maxX = (on & (sx > maxX)) ? sx : maxX;
        minY = (on & (sy < minY)) ? sy : minY;
        maxY = (on & (sy > maxY)) ? sy : maxY;
        probe += on ? (sx - sx) + (sy - sy) : zero;
        any |= on;
        outside -= out;
        pyramidOnly -= out & ~depthHidden;
        const M flags = (rows.flags & ~(int32_t)(NODE_HIDDEN | NODE_OUT_OF_DEPTH)) |
                        (depthHidden & (int32_t)(NODE_HIDDEN | NODE_OUT_OF_DEPTH)) | (out & (int32_t)NODE_HIDDEN);
        rows.Store(q, sx, sy, flags);
    }
    if (i == begin)
        return i;
    p.lanes = true;
    ScreenFloatBox& b = p.shown;
    for (int lane = 0; lane < W; lane++) {
        const float mx[3] = {maxU[lane], maxV[lane], maxW[lane]}, mn[3] = {minU[lane], minV[lane], minW[lane]};
        for (int k = 0; k < 3; k++) {
            box.mx[k] = mx[k] > box.mx[k] ? mx[k] : box.mx[k];
            box.mn[k] = mn[k] < box.mn[k] ? mn[k] : box.mn[k];
        }
        b.minX = minX[lane] < b.minX ? minX[lane] : b.minX;
        b.maxX = maxX[lane] > b.maxX ? maxX[lane] : b.maxX;
        b.minY = minY[lane] < b.minY ? minY[lane] : b.minY;
        b.maxY = maxY[lane] > b.maxY ? maxY[lane] : b.maxY;
        b.probe += probe[lane];
        b.any |= any[lane] & 1;
        p.outside += outside[lane];
        p.pyramidOnly += pyramidOnly[lane];
    }
    return i;
}

FLOAT4_WIDE_TARGET int PerspectiveLanesWide(NodePass& p, Node* node, float* cache, int begin, int end, CameraBox& box)
{
    return PerspectiveLanes<8>(p, node, cache, begin, end, box);
}

FLOAT4_WIDER_TARGET int PerspectiveLanesWider(NodePass& p, Node* node, float* cache, int begin, int end, CameraBox& box)
{
    return PerspectiveLanes<8>(p, node, cache, begin, end, box);
}

int PerspectiveLanesNarrow(NodePass& p, Node* node, float* cache, int begin, int end, CameraBox& box)
{
    return PerspectiveLanes<4>(p, node, cache, begin, end, box);
}

template <bool kPerspective, bool kParallel, bool kCompute>
void NodePass::Run(Node* node, float* cache, int begin, int end, CameraBox& box)
{
    int i = begin;
    if (kPerspective && !kParallel && kCompute)
        switch (Float4_Lanes()) {
        case FLOAT4_LANES_8_AVX512: i = PerspectiveLanesWider(*this, node, cache, begin, end, box); break;
        case FLOAT4_LANES_8: i = PerspectiveLanesWide(*this, node, cache, begin, end, box); break;
        default: i = PerspectiveLanesNarrow(*this, node, cache, begin, end, box); break;
        }
    for (; i < end; i++) {
        float* c = cache + 3 * (size_t)i;
        if (kCompute) {
            camera.Apply(node[i], c);
            box.Add(c);
        }
        const float u = c[0], v = c[1], w = c[2];
        float s;
        if (kParallel)
            s = fixedScale;
        else if (w != 0.0f)
            s = F / w;
        else
            s = Pov_ProjectionScale(pov, w);
        const float sx = cx + s * u, sy = kPerspective ? cy - s * v : cy - s * vRatio * v;
        node[i].sx = sx;
        node[i].sy = sy;
        // Without branches on the tests, as the box above.
        const uint32_t depthHidden = (uint32_t)(w <= depthLow) | (uint32_t)(w >= depthHigh);
        uint32_t f = node[i].uFlags & ~(uint32_t)(NODE_HIDDEN | NODE_OUT_OF_DEPTH);
        f |= depthHidden * (uint32_t)(NODE_HIDDEN | NODE_OUT_OF_DEPTH);
        if (kPerspective) {
            // The test of Model_IsInViewPyramid, kept inline for large layers.
            const float uh = w * th, vh = w * tv;
            const uint32_t inside = (uint32_t) !(w < pyramidLow) & (uint32_t) !(w > pyramidHigh) &
                                    (uint32_t)(-uh <= u) & (uint32_t)(u <= uh) & (uint32_t)(-vh <= v) &
                                    (uint32_t)(v <= vh);
            const uint32_t out = inside ^ 1u;
            f |= out * (uint32_t)NODE_HIDDEN;
            outside += (int)out;
            pyramidOnly += (int)(out & (depthHidden ^ 1u));
        }
        node[i].uFlags = f;
        AddShown(shown, sx, sy, !(f & NODE_HIDDEN));
    }
}

// The camera box of the first n camera points taken one by one: a box merged
// from lanes may hold 0 where the points in order give -0, or the other way.
void SequentialCameraBox(const float* cache, int n, CameraBox& box)
{
    box = CameraBox();
    for (int i = 0; i < n; i++)
        box.Add(cache + 3 * (size_t)i);
}

// Projects the camera points of a layer. The camera points, the box, the
// screen points, the depth flags and the pyramid test are made in one pass
// over the nodes where the design allows: the whole-layer depth test and the
// pyramid classification need the complete camera box, so the pass marks
// nodes outside the pyramid as it goes and takes the marks back in the rare
// case the classification then says they were not wanted. A perspective layer
// that might still turn out wholly out of depth gets its camera points first,
// only as far as the first node that rules this out. Returns whether *screen
// holds the float box of every point the layer then shows (nodes and clipped
// points).
// Nodes projected between two steps of the segment walk: with their camera
// points, segments and clipped points, a slice stays in the second-level cache.
constexpr int kSliceNodes = 8192;

bool ProjectCameraLayer(Layer* layer, int flags, float cx, float cy, const RECT* rect, ScreenFloatBox* screen)
{
    const Pov* pov = pCurPov;
    const int n = layer->iNbNode;
    Node* node = layer->pNode;
    float* cache = layer->pCameraCache;
    const bool perspective = iLastShow == VIEW_PERSPECTIVE;
    const float nearLimit = pov->flNear, farLimit = pov->flFar;
    const CameraTransform camera(pov);
    const bool changed = (flags & CALC_CHANGED) != 0;

    CameraBox box;
    int ready = 0;  // nodes whose camera point is in the cache already
    if (!changed) {
        ready = n;
    } else if (perspective) {
        bool beforeFar = false, beyondNear = false;
        while (ready < n && !(beforeFar && beyondNear)) {
            float* c = cache + 3 * (size_t)ready;
            camera.Apply(node[ready], c);
            box.Add(c);
            beyondNear = beyondNear || c[2] > nearLimit;
            beforeFar = beforeFar || farLimit == 0.0f || c[2] < farLimit;
            ready++;
        }
        if (ready == n)
            box.Store(layer);
    }
    if (ready == n && perspective && OutOfDepth(layer, nearLimit, farLimit)) {
        SetClip(layer, LAYER_CLIP_OUTSIDE);
        return false;
    }

    NodePass pass(pov, perspective, cx, cy);
    const bool parallel = !perspective || (pov->uFlags & POV_PARALLEL);
    const bool clip = pov->iRenderMode == 0 || (flags & CALC_CLIP_SEGMENTS);
    // A large layer that will have its segments cut has them walked behind
    // the projection, a slice of nodes at a time, from the first node found
    // outside the pyramid on: the walk then reads the nodes and camera points
    // the projection has just written rather than fetching them from memory
    // again. The walk is dropped if the layer turns out not to need it.
    std::optional<SegmentClipWalk> walk;
    if (perspective && !parallel && clip && n > kSliceNodes && layer->iNbVector > 0 && layer->iNbExtraPoint == 0) {
        pass.Run<true, false, false>(node, cache, 0, ready, box);
        for (int at = ready; at < n;) {
            const int to = n - at > kSliceNodes ? at + kSliceNodes : n;
            pass.Run<true, false, true>(node, cache, at, to, box);
            at = to;
            if (pass.outside > 0) {
                if (!walk)
                    walk.emplace(layer, rect);
                walk->Advance(at);
            }
        }
    } else if (perspective && !parallel) {
        pass.Run<true, false, false>(node, cache, 0, ready, box);
        pass.Run<true, false, true>(node, cache, ready, n, box);
    } else if (perspective) {
        pass.Run<true, true, false>(node, cache, 0, ready, box);
        pass.Run<true, true, true>(node, cache, ready, n, box);
    } else {
        pass.Run<false, true, false>(node, cache, 0, ready, box);
        pass.Run<false, true, true>(node, cache, ready, n, box);
    }
    const int outside = pass.outside, pyramidOnly = pass.pyramidOnly;
    if (ready < n) {
        if (pass.lanes)
            for (int k = 0; k < 3; k++)
                if (box.mx[k] == 0.0f || box.mn[k] == 0.0f)
                    SequentialCameraBox(cache, n, box);
        box.Store(layer);
    }
    *screen = pass.shown;
    const bool noExtra = !layer->pExtraPoint || layer->iNbExtraPoint == 0;
    if (!perspective) {
        SetClip(layer, 0);
        return noExtra;
    }
    // Only reached with a camera box that leaves some node in depth.
    const int kind = Model_ClassifyLayerInViewPyramid(layer, &rectViewPyramid, cx, cy);
    if (kind != 2 && pyramidOnly > 0) {
        for (int i = 0; i < n; i++)
            if (!DepthHidden(cache[3 * (size_t)i + 2], nearLimit, farLimit))
                node[i].uFlags &= ~(uint32_t)NODE_HIDDEN;
    }
    switch (kind) {
    case 0:
        FreeExtraPoints(layer);
        SetClip(layer, 0);
        return pyramidOnly == 0;
    case 1:
        layer->iNbExtraPoint = 0;
        SetClip(layer, LAYER_CLIP_OUTSIDE);
        return false;
    default:
        SetClip(layer, LAYER_CLIP_CROSSING);
        if (outside == 0) {
            SetClip(layer, 0);
            return noExtra;
        }
        if (walk) {
            walk->Finish(screen);
            return true;
        }
        if (clip) {
            Model_ClipLayerSegmentsBox(layer, rect, screen);
            return true;
        }
        return noExtra;
    }
}

// The orthographic projection, every node shown; returns whether *screen
// holds the float box of every point the layer shows.
bool ProjectOrthoLayer(Layer* layer, float cx, float cy, ScreenFloatBox* screen)
{
    const Pov* pov = pCurPov;
    int h, sign, v;
    OrthoAxes(iLastShow, &h, &sign, &v);
    const float sh = Sh(pov) * (float)sign, sv = Sv(pov);
    const float px = cx + pov->flPanX, py = cy + pov->flPanY;
    Node* node = layer->pNode;
    ScreenFloatBox box;
    ScreenFloatBox_Init(&box);
    for (int i = 0, n = layer->iNbNode; i < n; i++) {
        const float p[3] = {node[i].x, node[i].y, node[i].z};
        const float sx = px + sh * p[h], sy = py - sv * p[v];
        node[i].sx = sx;
        node[i].sy = sy;
        node[i].uFlags &= ~(uint32_t)NODE_HIDDEN;
        AddShown(box, sx, sy, true);
    }
    *screen = box;
    return !layer->pExtraPoint || layer->iNbExtraPoint == 0;
}

// The screen box of a layer just projected, from the box the projection kept
// when it holds every point shown, else taken again from the points.
void FinishScreenBox(Layer* layer, const ScreenFloatBox* screen)
{
    if ((layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE)
        return;
    // The second layer's box is that of its facets.
    const bool facets = iLastLayer >= 1 && layer == pLayer[1];
    if (screen && !facets && Model_SetLayerScreenBox(layer, screen))
        return;
    Model_CalculLayerScreenExtrema(layer);
}

// --- folding -------------------------------------------------------------------

// A rigid motion: a translation then rotations about x, y and z. Each
// rotation is skipped when it was found unnecessary.
struct Motion {
    float origin[3];
    double a1 = 0, a2 = 0, a3 = 0;
    bool rx = false, ry = false, rz = false;

    // Turns the pair (u, v) by angle a: u' = u cos a - v sin a, v' = u sin a + v cos a.
    static void Turn(double& u, double& v, double a)
    {
        const double c = std::cos(a), s = std::sin(a);
        const double nu = u * c - v * s;
        v = u * s + v * c;
        u = nu;
    }
    void Rotate(double* p) const
    {
        if (rx)
            Turn(p[1], p[2], a1);
        if (ry)
            Turn(p[0], p[2], a2);
        if (rz)
            Turn(p[0], p[1], -a3);
    }
    // The inverse of Rotate: the same turns backwards, in reverse order.
    void RotateBack(double* p) const
    {
        if (rz)
            Turn(p[0], p[1], a3);
        if (ry)
            Turn(p[0], p[2], -a2);
        if (rx)
            Turn(p[1], p[2], -a1);
    }
    void Apply(float* p) const
    {
        double q[3] = {(double)p[0] - origin[0], (double)p[1] - origin[1], (double)p[2] - origin[2]};
        Rotate(q);
        p[0] = (float)q[0];
        p[1] = (float)q[1];
        p[2] = (float)q[2];
    }
};

// atan of y / x in the right quadrant; +-pi/2 on the y axis.
double Angle2D(double y, double x) { return std::atan2(y, x); }

// The motion taking o to the origin, the normal of (d1, d2) onto z and d1
// onto x. strict: the rule of the selection move, which also turns frames
// whose normal or first direction points the opposite way.
Motion MakeFrameMotion(const float* o, const float* d1, const float* d2, bool strict)
{
    Motion m;
    memcpy(m.origin, o, sizeof m.origin);
    double n[3] = {(double)d1[1] * d2[2] - (double)d1[2] * d2[1], (double)d1[2] * d2[0] - (double)d1[0] * d2[2],
                   (double)d1[0] * d2[1] - (double)d1[1] * d2[0]};
    double e[3] = {d1[0], d1[1], d1[2]};
    m.rx = strict ? !(n[1] == 0.0 && n[2] > 0.0) : n[1] != 0.0;
    if (m.rx) {
        m.a1 = Angle2D(n[1], n[2]);
        Motion only;
        only.rx = true;
        only.a1 = m.a1;
        only.Rotate(n);
        only.Rotate(e);
    }
    m.ry = n[0] != 0.0;
    if (m.ry) {
        m.a2 = Angle2D(n[0], n[2]);
        Motion only;
        only.ry = true;
        only.a2 = m.a2;
        only.Rotate(n);
        only.Rotate(e);
    }
    m.rz = strict ? !(e[1] == 0.0 && e[0] > 0.0) : e[1] != 0.0;
    if (m.rz)
        m.a3 = Angle2D(e[1], e[0]);
    return m;
}

bool IsParallel(const float* a, const float* b)
{
    float c[3];
    Cross(a, b, c);
    double cc = (double)c[0] * c[0] + (double)c[1] * c[1] + (double)c[2] * c[2];
    double aa = (double)a[0] * a[0] + (double)a[1] * a[1] + (double)a[2] * a[2];
    double bb = (double)b[0] * b[0] + (double)b[1] * b[1] + (double)b[2] * b[2];
    return cc <= 1e-12 * aa * bb || aa == 0.0 || bb == 0.0;
}

// --- fitting a camera view ---------------------------------------------------------

// The world points a camera fit frames: every node of the displayed user
// layers (or the selected ones), wherever the current camera puts them, so
// that a model partly behind the eye or off screen is framed whole.
std::vector<float> FitPoints(bool selection)
{
    std::vector<float> points;
    auto add = [&](const Node& n) {
        points.push_back(n.x);
        points.push_back(n.y);
        points.push_back(n.z);
    };
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        const Layer* layer = pLayer[i];
        if (!Usable(layer))
            continue;
        if (selection) {
            for (int s = 0; s < layer->iNbSelection && layer->pSelection; s++) {
                const int k = layer->pSelection[s];
                if (k >= 0 && k < layer->iNbNode)
                    add(layer->pNode[k]);
            }
        } else {
            for (int k = 0; k < layer->iNbNode; k++)
                add(layer->pNode[k]);
        }
    }
    return points;
}

// Where the points land on the picture plane one unit ahead of the eye: the
// box of u / w and v / w (u / distance and v / distance for a parallel
// camera). False when a point is not in front of the eye.
struct PlaneBox {
    double minA = DBL_MAX, maxA = -DBL_MAX, minB = DBL_MAX, maxB = -DBL_MAX;
};

bool ProjectOnPlane(const Pov* pov, const std::vector<float>& points, PlaneBox* box)
{
    const bool parallel = (pov->uFlags & POV_PARALLEL) != 0;
    const double nearest = 1e-6 * std::fmax(std::fabs((double)pov->flDistance), 1e-30);
    *box = PlaneBox{};
    for (size_t k = 0; k + 2 < points.size(); k += 3) {
        float c[3];
        Pov_WorldToCamera(pov, &points[k], c);
        const double depth = parallel ? pov->flDistance : c[2];
        if (!(depth > nearest))
            return false;
        const double a = c[0] / depth, b = c[1] / depth;
        box->minA = std::fmin(box->minA, a);
        box->maxA = std::fmax(box->maxA, a);
        box->minB = std::fmin(box->minB, b);
        box->maxB = std::fmax(box->maxB, b);
    }
    return std::isfinite(box->minA) && std::isfinite(box->maxA) && std::isfinite(box->minB) && std::isfinite(box->maxB);
}

void AimAt(Pov* pov, const double* point)
{
    for (int k = 0; k < 3; k++)
        pov->flTarget[k] = (float)point[k];
    Pov_Calcul(pov, POVCALC_FROM_POSITIONS);
}

// Fits a camera view to the model or the selection inside rect. The eye stays
// where it is (a selection fit backs it off to 2.5 diagonals of the selection,
// and so does a model fit when the eye is inside the model's sphere, which no
// direction could frame); the camera turns until the picture of the points is
// centred, then the focal factor makes it fill the rectangle along the tighter
// side. Every fit starts from the camera aimed at the centre of the points'
// box, so a second fit gives exactly the same camera. Parallel cameras slide
// across instead of turning, which keeps their direction.
bool FitCamera(Pov* pov, const RECT* rect, bool selection)
{
    const std::vector<float> points = FitPoints(selection);
    if (points.empty())
        return false;
    double mn[3] = {DBL_MAX, DBL_MAX, DBL_MAX}, mx[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    for (size_t k = 0; k + 2 < points.size(); k += 3)
        for (int i = 0; i < 3; i++) {
            mn[i] = std::fmin(mn[i], (double)points[k + i]);
            mx[i] = std::fmax(mx[i], (double)points[k + i]);
        }
    double centre[3], eye[3], toCentre[3];
    double radius2 = 0.0;
    for (int i = 0; i < 3; i++) {
        centre[i] = (mn[i] + mx[i]) * 0.5;
        radius2 += (mx[i] - mn[i]) * (mx[i] - mn[i]) * 0.25;
        eye[i] = pov->flEye[i];
        toCentre[i] = centre[i] - eye[i];
    }
    const double radius = std::sqrt(radius2);
    // One point has no size to fit.
    if (!(radius > 0.0) || !std::isfinite(radius))
        return false;
    double distance = std::sqrt(toCentre[0] * toCentre[0] + toCentre[1] * toCentre[1] + toCentre[2] * toCentre[2]);
    const double backOff = 5.0 * radius;
    // A selection is seen from 2.5 of its diagonals; any fit from outside the
    // points' sphere, so that every point is in front of the eye.
    auto needsBackOff = [&](double d) {
        return selection ? std::fabs(d - backOff) > 1e-4 * backOff : d <= 1.05 * radius;
    };
    PlaneBox box;
    if (pov->uFlags & POV_PARALLEL) {
        // A parallel camera keeps its direction: the target comes level with
        // the centre on the camera's axis, then slides across it.
        float right[3], up[3], forward[3];
        Pov_CameraAxes(pov, right, up, forward);
        double depth = toCentre[0] * forward[0] + toCentre[1] * forward[1] + toCentre[2] * forward[2];
        double target[3];
        for (int i = 0; i < 3; i++)
            target[i] = eye[i] + depth * forward[i];
        if (needsBackOff(depth))
            depth = backOff;
        for (int i = 0; i < 3; i++)
            pov->flTarget[i] = (float)target[i];
        pov->flDistance = (float)depth;
        Pov_Calcul(pov, POVCALC_EYE);
        if (!ProjectOnPlane(pov, points, &box))
            return false;
        const double sa = (box.minA + box.maxA) * 0.5 * depth, sb = (box.minB + box.maxB) * 0.5 * depth;
        for (int i = 0; i < 3; i++)
            pov->flTarget[i] = (float)(target[i] + sa * right[i] + sb * up[i]);
        Pov_Calcul(pov, POVCALC_EYE);
        if (!ProjectOnPlane(pov, points, &box))
            return false;
    } else {
        if (needsBackOff(distance)) {
            double d[3];
            if (distance > 0.0) {
                for (int i = 0; i < 3; i++)
                    d[i] = toCentre[i] / distance;
            } else {
                d[0] = -pov->flCosAzSinEl;
                d[1] = -pov->flSinAzSinEl;
                d[2] = -pov->flCosEl;
            }
            // The eye as stored: a second fit starts from exactly there.
            for (int i = 0; i < 3; i++) {
                pov->flEye[i] = (float)(centre[i] - backOff * d[i]);
                eye[i] = pov->flEye[i];
            }
        }
        AimAt(pov, centre);
        if (!ProjectOnPlane(pov, points, &box))
            return false;
        // Turning by the mean of the angles of the two extremes centres them
        // exactly along one axis; the two axes are nearly independent, so a
        // few turns settle both.
        Pov best = *pov;
        PlaneBox bestBox = box;
        double bestOff = DBL_MAX;
        for (int step = 0; step < 40; step++) {
            const double th = (std::atan(box.minA) + std::atan(box.maxA)) * 0.5;
            const double tv = (std::atan(box.minB) + std::atan(box.maxB)) * 0.5;
            const double off = std::fmax(std::fabs(th), std::fabs(tv));
            if (off < bestOff) {
                bestOff = off;
                best = *pov;
                bestBox = box;
            }
            if (off < 1e-7)
                break;
            float right[3], up[3], forward[3];
            Pov_CameraAxes(pov, right, up, forward);
            double dir[3];
            for (int i = 0; i < 3; i++)
                dir[i] = forward[i] + std::tan(th) * right[i] + std::tan(tv) * up[i];
            const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            const double depth =
                ((centre[0] - eye[0]) * dir[0] + (centre[1] - eye[1]) * dir[1] + (centre[2] - eye[2]) * dir[2]) / len;
            if (!(len > 0.0) || !(depth > 0.0))
                break;
            double target[3];
            for (int i = 0; i < 3; i++)
                target[i] = eye[i] + dir[i] / len * depth;
            AimAt(pov, target);
            if (!ProjectOnPlane(pov, points, &box))
                break;
        }
        *pov = best;
        box = bestBox;
    }
    const double w = (double)rect->right - rect->left, h = (double)rect->bottom - rect->top;
    const double spanA = box.maxA - box.minA, spanB = box.maxB - box.minB;
    const double fa = spanA > 0.0 ? w / spanA : DBL_MAX, fb = spanB > 0.0 ? h / spanB : DBL_MAX;
    const double F = std::fmin(fa, fb);
    if (!(F > 0.0) || F == DBL_MAX || !std::isfinite(F))
        return false;
    pov->flScreenDistance = (float)F;
    return true;
}

}  // namespace

// --- recomputation -------------------------------------------------------------

int Model_CameraCacheCapacity(const Layer* layer)
{
    auto it = cacheCapacity.find(layer);
    if (!layer->pCameraCache || it == cacheCapacity.end() || it->second.first != layer->pCameraCache)
        return 0;
    return it->second.second;
}

void Model_Calcul(int flags, const RECT* rect)
{
    if (!(flags & CALC_NO_OVERVIEW) && (flags & CALC_CHANGED) && Model_Hooks().refreshOverview(FALSE))
        flags |= CALC_CLIP_SEGMENTS;
    if (!(flags & CALC_KEEP_IMAGE) && bChangePovOrImage == 0) {
        bChangePovOrImage = 1;
        RedrawToolbars();
    }
    const float cx = (float)(rect->left + rect->right) * 0.5f;
    const float cy = (float)(rect->top + rect->bottom) * 0.5f;
    const bool ortho = IsOrtho();
    const bool workingCamera = ortho && povPers.iRenderMode != 0;
    if (workingCamera) {
        float w[3];
        Model_GetWorldCoord(cx, cy, w, rect);
        int32_t* keep = povWork.pLayerList;
        povWork = povPers;
        povWork.pLayerList = keep;
        pCurPov = &povWork;
        memcpy(povWork.flTarget, w, sizeof w);
        float box[BOX_FLOATS];
        Model_CalculGroupExtrema(box);
        float distance = (box[BOX_SIZE] + box[BOX_SIZE + 1] + box[BOX_SIZE + 2]) * 1000.0f;
        povWork.flDistance = distance != 0.0f ? distance : 1000.0f;
        povWork.flRoll = 0.0f;
        static const struct {
            int kind;
            float az, el;
        } kAngles[] = {{VIEW_TOP, 270, 0},     {VIEW_RIGHT, 0, 90},  {VIEW_FRONT, -90, 90},
                       {VIEW_BOTTOM, 90, 180}, {VIEW_LEFT, 180, 90}, {VIEW_REAR, 90, 90}};
        for (const auto& a : kAngles) {
            if (a.kind == iLastShow) {
                povWork.flAzimuth = NormalizeAngleDeg(a.az);
                povWork.flElevation = NormalizeAngleDeg(a.el);
            }
        }
        povWork.flScreenDistance = flCurrentModelUnitToCm * povPers.flZoom * flScreenHPixPerCm * povWork.flDistance;
        Pov_Calcul(&povWork, 0x0F);
        povWork.uFlags |= POV_PARALLEL;
        flags |= CALC_CHANGED;
    }

    if (flags & (CALC_FIT | CALC_FIT_SELECTION)) {
        const bool selection = (flags & CALC_FIT_SELECTION) != 0;
        if (ortho && !workingCamera) {
            float box[BOX_FLOATS];
            if (selection)
                Model_CalculSelectionWorldExtrema(box);
            else
                Model_CalculGroupExtrema(box);
            int h, sign, v;
            OrthoAxes(iLastShow, &h, &sign, &v);
            float hs = box[BOX_SIZE + h], vs = box[BOX_SIZE + v];
            float hc = (float)sign * box[BOX_CENTER + h], vc = box[BOX_CENTER + v];
            float rw = (float)(rect->right - rect->left), rh = (float)(rect->bottom - rect->top);
            Pov* pov = pCurPov;
            if (hs == 0.0f && vs == 0.0f) {
                ErrorBeep(0, __FILE__, __LINE__);
            } else {
                float zh = hs != 0.0f ? rw / (hs * flCurrentModelUnitToCm * flScreenHPixPerCm) : FLT_MAX;
                float zv = vs != 0.0f ? rh / (vs * flScreenVPixPerCm * flCurrentModelUnitToCm) : FLT_MAX;
                pov->flZoom = std::fmin(zh, zv);
                pov->flPanX = -(Sh(pov) * hc);
                pov->flPanY = Sv(pov) * vc;
            }
        } else if (!workingCamera) {
            // The whole of a pov is restored when the fit fails half way.
            const Pov keep = *pCurPov;
            if (!FitCamera(pCurPov, rect, selection)) {
                *pCurPov = keep;
                if (bAutoScale != 1)
                    ErrorBeep(0, __FILE__, __LINE__);
            }
        } else {
            // The working camera of a rendered orthographic view.
            RECT box;
            int got = selection ? Model_CalculSelectionScreenExtrema(&box) : Model_CalculScreenExtrema(&box, rect);
            if (!got || (box.left == box.right && box.top == box.bottom)) {
                if (bAutoScale != 1)
                    ErrorBeep(0, __FILE__, __LINE__);
            } else {
                double bw = (double)box.right - box.left, bh = (double)box.bottom - box.top;
                double fw = bw > 0 ? (double)(rect->right - rect->left) / bw : DBL_MAX;
                double fh = bh > 0 ? (double)(rect->bottom - rect->top) / bh : DBL_MAX;
                float f = (float)std::fmin(fw, fh);
                float bcx = ((float)box.left + (float)box.right) * 0.5f;
                float bcy = ((float)box.top + (float)box.bottom) * 0.5f;
                povPers.flPanX =
                    f * (povPers.flPanX - (((float)box.left + box.right) - ((float)rect->left + rect->right)) * 0.5f);
                povPers.flPanY =
                    f * (povPers.flPanY - (((float)box.top + box.bottom) - ((float)rect->top + rect->bottom)) * 0.5f);
                povPers.flZoom *= f;
                float t[3];
                Model_GetWorldCoord(bcx, bcy, t, rect);
                memcpy(povWork.flTarget, t, sizeof t);
                povWork.flScreenDistance =
                    povPers.flZoom * flCurrentModelUnitToCm * flScreenHPixPerCm * povWork.flDistance;
                Pov_Calcul(&povWork, POVCALC_EYE);
            }
        }
    }

    Model_ProjectAll(flags, cx, cy, (ortho && !workingCamera) ? 0 : 1, rect);
    if (workingCamera)
        pCurPov = &povPers;
    if (!(flags & CALC_NO_CURSOR))
        Model_Hooks().repostCursor();
}

void Model_ProjectAll(int flags, float cx, float cy, int camera, const RECT* rect)
{
    for (int i = 0; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        if (!Usable(layer))
            continue;
        if (camera) {
            int r = EnsureCameraCache(layer);
            if (r > 0)
                flags |= CALC_CHANGED;
        } else {
            SetClip(layer, 0);
            FreeCameraCache(layer);
        }
        // A camera view keeps the block of clipped points for the next
        // clipping to fill again: a fresh block of that size costs more in
        // page faults than the clipping itself.
        if (flags & CALC_CHANGED) {
            if (camera)
                layer->iNbExtraPoint = 0;
            else
                FreeExtraPoints(layer);
        }
    }
    if (flags & CALC_RESET_RENDER)
        Model_ResetRenderCache();
    if (camera) {
        const Pov* pov = pCurPov;
        const float F = pov->flScreenDistance;
        rectViewPyramid = RECT{Model_TruncToInt(cx - F * pov->flTanHalfH), Model_TruncToInt(cy - F * pov->flTanHalfV),
                               Model_TruncToInt(cx + F * pov->flTanHalfH), Model_TruncToInt(cy + F * pov->flTanHalfV)};
    }
    // Each layer gets its screen box as soon as it is projected, while its
    // points are still in the cache.
    for (int i = 0; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        ScreenFloatBox screen;
        if (!Usable(layer)) {
            if (layer && Layer_Ok(layer) && layer->iNbNode > 0)
                Model_CalculLayerScreenExtrema(layer);
        } else if (camera && !layer->pCameraCache) {
            Model_CalculLayerScreenExtrema(layer);
        } else if (camera) {
            const bool kept = ProjectCameraLayer(layer, flags, cx, cy, rect, &screen);
            FinishScreenBox(layer, kept ? &screen : nullptr);
        } else {
            const bool kept = ProjectOrthoLayer(layer, cx, cy, &screen);
            FinishScreenBox(layer, kept ? &screen : nullptr);
        }
    }
    ReprojectToolPoints(rect);
}

// --- zoom and pan ---------------------------------------------------------------

void Model_Zoom(float f, const RECT* rect)
{
    // A factor of 0 would collapse the view for good.
    if (!(f > 0.0f) || !std::isfinite(f))
        return;
    Pov* pov = pCurPov;
    if (IsOrtho()) {
        pov->flPanX *= f;
        pov->flPanY *= f;
        pov->flZoom *= f;
        Model_Calcul(0, rect);
    } else if (bChangePovOrImage == 0) {
        pov->flScreenDistance *= f;
        Model_ScaleProjectedImage(f, 0, 0, rect);
        ReprojectToolPoints(rect);
    } else {
        pov->flTanHalfH /= f;
        pov->flTanHalfV /= f;
        pov->flHalfAngleH = std::atan(pov->flTanHalfH) * 57.29578f;
        pov->flHalfAngleV = std::atan(pov->flTanHalfV) * 57.29578f;
        pov->flScreenDistance *= f;
        Pov_Calcul(pov, POVCALC_PYRAMID);
        Model_Calcul(5, rect);
    }
}

void Model_ZoomCommand(float factor)
{
    int keep = bChangePovOrImage;
    bChangePovOrImage = 0;
    Model_Zoom(factor, Model_DrawRect());
    if (IsOrtho())
        Model_PushViewHistory();
    bChangePovOrImage = keep;
    InvalidateDraw(RDW_UPDATENOW);
}

void Model_ZoomToRect(const RECT* s, const RECT* r)
{
    int sw = s->right - s->left, shh = s->bottom - s->top;
    int rw = r->right - r->left, rh = r->bottom - r->top;
    if (sw <= 0 || shh <= 0)
        return;
    float f = std::fmin((float)rw / (float)sw, (float)rh / (float)shh);
    int sx = (s->left + s->right) / 2, sy = (s->top + s->bottom) / 2;
    Pov* pov = pCurPov;
    if (IsOrtho()) {
        pov->flZoom *= f;
        pov->flPanX = f * pov->flPanX - f * (float)(sx - rw / 2);
        pov->flPanY = f * pov->flPanY - f * (float)(sy - rh / 2);
        Model_Calcul(0, r);
        Model_PushViewHistory();
        RedrawToolbars();
    } else if (bChangePovOrImage == 0) {
        Model_ScaleProjectedImage(f, rw / 2 - sx, rh / 2 - sy, r);
    } else {
        float t[3];
        if (Model_GetWorldCoordAtModelCentre((float)sx, (float)sy, t, 0, r)) {
            memcpy(pov->flTarget, t, sizeof t);
            pov->flScreenDistance *= f;
            Pov_Calcul(pov, POVCALC_FROM_POSITIONS);
            Model_Calcul(1, r);
        }
    }
}

int Model_Pan(int dx, int dy)
{
    Pov* pov = pCurPov;
    if (IsOrtho()) {
        pov->flPanX += (float)dx;
        pov->flPanY += (float)dy;
        Model_PushViewHistory();
        Model_Calcul(1, Model_DrawRect());
    } else if (bChangePovOrImage == 0) {
        Model_ScaleProjectedImage(1.0f, dx, dy, Model_DrawRect());
    } else {
        Pov_PanCamera(pov, dx, dy);
        Model_Calcul(1, Model_DrawRect());
    }
    return 1;
}

int Model_ZoomExtents(const RECT* z, int mode)
{
    if (z->right - z->left < 10 || z->bottom - z->top < 10)
        return 0;
    if (!ImageMode()) {
        Model_Calcul(mode == 1 ? 0x81 : 3, z);
        Model_PushViewHistory();
        return 1;
    }
    RECT box;
    int got;
    if (mode == 1)
        got = Model_CalculSelectionScreenExtrema(&box);
    else if (mode == 0)
        got = Model_CalculScreenExtrema(&box, Model_DrawRect());
    else
        return 1;
    if (!got || (box.left == box.right && box.top == box.bottom))
        return 1;
    double bw = (double)box.right - box.left, bh = (double)box.bottom - box.top;
    double fw = bw > 0 ? (double)(z->right - z->left) / bw : DBL_MAX;
    double fh = bh > 0 ? (double)(z->bottom - z->top) / bh : DBL_MAX;
    int dx = (z->left + z->right) / 2 - (box.left + box.right) / 2;
    int dy = (z->top + z->bottom) / 2 - (box.top + box.bottom) / 2;
    Model_ScaleProjectedImage((float)std::fmin(fw, fh), dx, dy, Model_DrawRect());
    return 1;
}

int Model_ScaleProjectedImage(float f, int dx, int dy, const RECT* rect)
{
    const float cx = (float)(rect->left + rect->right) * 0.5f;
    const float cy = (float)(rect->top + rect->bottom) * 0.5f;
    for (int i = 0; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        if (!Usable(layer) || (layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE)
            continue;
        for (int k = 0; k < layer->iNbNode; k++) {
            Node& n = layer->pNode[k];
            if (n.uFlags & NODE_HIDDEN)
                continue;
            n.sx = cx + (n.sx + (float)dx - cx) * f;
            n.sy = cy + (n.sy + (float)dy - cy) * f;
        }
        for (int k = 0; k < layer->iNbExtraPoint && layer->pExtraPoint; k++) {
            float* p = layer->pExtraPoint + 2 * k;
            p[0] = cx + (p[0] + (float)dx - cx) * f;
            p[1] = cy + (p[1] + (float)dy - cy) * f;
        }
    }
    Model_CalculLayersScreenExtrema();
    return 1;
}

int Model_GetWorldCoordAtModelCentre(float sx, float sy, float* out, int mode, const RECT* rect)
{
    float mx[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX}, mn[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    bool any = false;
    auto add = [&](const Node& n) {
        if (n.uFlags & NODE_HIDDEN)
            return;
        const float p[3] = {n.x, n.y, n.z};
        for (int k = 0; k < 3; k++) {
            mx[k] = std::fmax(mx[k], p[k]);
            mn[k] = std::fmin(mn[k], p[k]);
        }
        any = true;
    };
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        const Layer* layer = pLayer[i];
        if (!Usable(layer) || (layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE)
            continue;
        if (mode == 1) {
            for (int s = 0; s < layer->iNbSelection && layer->pSelection; s++) {
                int k = layer->pSelection[s];
                if (k >= 0 && k < layer->iNbNode)
                    add(layer->pNode[k]);
            }
        } else {
            for (int k = 0; k < layer->iNbNode; k++)
                add(layer->pNode[k]);
        }
    }
    if (!any)
        return Model_GetWorldCoord(sx, sy, out, rect);
    const Pov* pov = pCurPov;
    const float C[3] = {(mx[0] + mn[0]) * 0.5f, (mx[1] + mn[1]) * 0.5f, (mx[2] + mn[2]) * 0.5f};
    const float* E = pov->flEye;
    float d[3] = {pov->flTarget[0] - E[0], pov->flTarget[1] - E[1], pov->flTarget[2] - E[2]};
    if (!Normalize(d)) {
        // Eye on the target: the camera's own forward axis.
        d[0] = -pov->flCosAzSinEl;
        d[1] = -pov->flSinAzSinEl;
        d[2] = -pov->flCosEl;
    }
    float t[3] = {d[1], -d[0], 0.0f};
    // Looking straight along z the horizontal is given by the azimuth.
    if (!Normalize(t))
        Pov_RightAxis(pov, t);
    float b[3];
    Cross(d, t, b);
    const float F = pov->flScreenDistance;
    const float ox = sx - (float)((rect->left + rect->right) / 2);
    const float oy = sy - (float)((rect->top + rect->bottom) / 2);
    float r[3];
    for (int k = 0; k < 3; k++)
        r[k] = F * d[k] + ox * t[k] + oy * b[k];
    if (!Normalize(r))
        return Model_GetWorldCoord(sx, sy, out, rect);
    float rd = r[0] * d[0] + r[1] * d[1] + r[2] * d[2];
    float cd = (C[0] - E[0]) * d[0] + (C[1] - E[1]) * d[1] + (C[2] - E[2]) * d[2];
    if (rd == 0.0f)
        return Model_GetWorldCoord(sx, sy, out, rect);
    float k = cd / rd;
    for (int i = 0; i < 3; i++)
        out[i] = E[i] + k * r[i];
    return 1;
}

// --- view history -----------------------------------------------------------------

int Model_InitViewHistory(int n)
{
    if (n < 1)
        n = 1;
    if (pZoomLevel)
        ALLOCPTR(&pZoomLevel, 0, 0);
    pZoomLevel = nullptr;
    iNbZoomLevel = 0;
    Model_ResetViewHistory();
    if (!ALLOCPTR(&pZoomLevel, 0, n * (int)sizeof(ZoomLevel)))
        return 0;
    iNbZoomLevel = n;
    return 1;
}

void Model_ResetViewHistory(void)
{
    iZoomLevelCur = -1;
    iZoomLevelOldest = 0;
    iZoomLevelNewest = 0;
}

void Model_PushViewHistory(void)
{
    if (!IsOrtho())
        return;
    if (!pZoomLevel && !Model_InitViewHistory(100))
        return;
    if (iZoomLevelCur < 0) {
        iZoomLevelCur = iZoomLevelOldest = iZoomLevelNewest = 0;
    } else {
        iZoomLevelCur = (iZoomLevelCur + 1) % iNbZoomLevel;
        iZoomLevelNewest = iZoomLevelCur;
        if (iZoomLevelCur == iZoomLevelOldest)
            iZoomLevelOldest = (iZoomLevelOldest + 1) % iNbZoomLevel;
    }
    ZoomLevel& e = pZoomLevel[iZoomLevelCur];
    e.flZoom = pCurPov->flZoom;
    e.flPanX = pCurPov->flPanX;
    e.flPanY = pCurPov->flPanY;
    e.iViewKind = iLastShow;
}

void Model_StepViewHistory(int direction)
{
    if (iZoomLevelCur < 0 || !pZoomLevel) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    if (direction == 1) {
        if (iZoomLevelCur == iZoomLevelOldest) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        iZoomLevelCur = iZoomLevelCur == 0 ? iNbZoomLevel - 1 : iZoomLevelCur - 1;
    } else {
        if (iZoomLevelCur == iZoomLevelNewest) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        iZoomLevelCur = (iZoomLevelCur + 1) % iNbZoomLevel;
    }
    const ZoomLevel e = pZoomLevel[iZoomLevelCur];
    pCurPov->flZoom = e.flZoom;
    pCurPov->flPanX = e.flPanX;
    pCurPov->flPanY = e.flPanY;
    Model_SetViewType(e.iViewKind);
    Model_Calcul(4, Model_DrawRect());
    InvalidateDraw(0);
}

// --- folding and frame moves ---------------------------------------------------------

void Model_Rabattement(void)
{
    float P[3][3];
    if (bRabattement) {
        memcpy(P, ptRabattementFrame, sizeof P);
    } else {
        if (iNbPlan <= 0 || !pPlan || iCurPlan < 0 || iCurPlan >= iNbPlan) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        memcpy(P, pPlan[iCurPlan].flPoint, sizeof P);
        memcpy(szRabattementPlan, pPlan[iCurPlan].szName, sizeof szRabattementPlan);
        szRabattementPlan[sizeof szRabattementPlan - 1] = 0;
        static const float kFrame[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
        memcpy(ptRabattementFrame, kFrame, sizeof kFrame);
    }
    const float e1[3] = {P[1][0] - P[0][0], P[1][1] - P[0][1], P[1][2] - P[0][2]};
    const float e2[3] = {P[2][0] - P[0][0], P[2][1] - P[0][1], P[2][2] - P[0][2]};
    if (IsParallel(e1, e2)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    WaitCursor(1);
    const Motion m = MakeFrameMotion(P[0], e1, e2, false);
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        if (!layer || layer->iNbNode <= 0 || !layer->pNode)
            continue;
        for (int k = 0; k < layer->iNbNode; k++)
            m.Apply(&layer->pNode[k].x);
        Model_CalculLayerWorldExtrema(layer);
    }
    for (int i = 0; i < iNbPlan && pPlan; i++)
        for (auto& p : pPlan[i].flPoint)
            m.Apply(p);
    for (int i = 0; i < iNbProj && pProj; i++) {
        for (auto& p : pProj[i].flPoint)
            m.Apply(p);
        m.Apply(pProj[i].flDirStart);
        m.Apply(pProj[i].flDirEnd);
    }
    if (bRabattement) {
        bRabattement = 0;
    } else {
        bRabattement = 1;
        for (auto& p : ptRabattementFrame)
            m.Apply(p);
    }
    Model_Calcul(5, Model_DrawRect());
    WaitCursor(0);
    InvalidateDraw(0);
}

void Model_MoveSelectionToFrame(const float* o, const float* s1, const float* s2, const float* o2, const float* t1,
                                const float* t2, int mode)
{
    const Motion src = MakeFrameMotion(o, s1, s2, true);
    const Motion dst = MakeFrameMotion(o2, t1, t2, true);
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        if (!layer || !layer->pSelection || layer->iNbSelection <= 0)
            continue;
        for (int s = 0; s < layer->iNbSelection; s++) {
            int k = layer->pSelection[s];
            if (k < 0 || k >= layer->iNbNode)
                continue;
            Node& n = layer->pNode[k];
            double p[3] = {(double)n.x - o[0], (double)n.y - o[1], (double)n.z - o[2]};
            src.Rotate(p);
            dst.RotateBack(p);
            const float moved[3] = {(float)(p[0] + o2[0]), (float)(p[1] + o2[1]), (float)(p[2] + o2[2])};
            if (mode == 1) {
                Node preview = n;
                preview.x = moved[0];
                preview.y = moved[1];
                preview.z = moved[2];
                Model_GetScreenCoord(&preview, nullptr, Model_DrawRect());
                n.sx = preview.sx;
                n.sy = preview.sy;
            } else {
                n.x = moved[0];
                n.y = moved[1];
                n.z = moved[2];
            }
        }
        if (mode != 1)
            Model_CalculLayerWorldExtrema(layer);
    }
}

int Model_IsValidNodeIndex(Layer* layer, int index)
{
    return layer && Layer_GetIndex(layer) != -1 && index >= 0 && index < layer->iNbNode ? 1 : 0;
}

int Model_FindNearestNode(int x, int y, int* slot, int* index)
{
    double best = DBL_MAX;
    int found = 0;
    // Tools that move the selection live leave its nodes' screen positions
    // at the preview; the distances are taken from the real places.
    const bool reproject = bToolPickMode == 1 && Draw_ToolMovesSelection(iToolPickFlags, iToolPickParam);
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        if (!Usable(layer) || (layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE)
            continue;
        if (bSelectInterLayer != 1 && layer != pLayerCur)
            continue;
        for (int k = 0; k < layer->iNbNode; k++) {
            Node& n = layer->pNode[k];
            if (n.uFlags & NODE_HIDDEN)
                continue;
            if (reproject)
                Model_GetScreenCoord(&n, nullptr, Model_DrawRect());
            double dx = (double)n.sx - x, dy = (double)n.sy - y;
            double d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                *slot = i;
                *index = k;
                found = 1;
            }
        }
    }
    return found;
}
