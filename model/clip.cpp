// Segment clipping against the side planes of the view pyramid (camera space:
// x right, y up, z depth, eye at the origin). The plane normals are
// flViewPyramid, kept by Pov_Calcul; a point is inside a plane when n . p < 0.
#include "model/clip.h"

#include <cmath>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/modelview.h"
#include "model/camera.h"

namespace {

// Right, left, top, bottom: the order in which the planes cut.
constexpr int kPlaneOrder[4] = {3, 2, 0, 1};

inline float Dot(const float* n, const float* p)
{
    return n[0] * p[0] + n[1] * p[1] + n[2] * p[2];
}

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

// Moves the outside end onto every plane it lies beyond, along the line from
// the inside end.
void ClipOutsideEnd(const float* in, float* out)
{
    for (int plane : kPlaneOrder) {
        const float* n = flViewPyramid + 3 * plane;
        float go = Dot(n, out);
        if (go <= 0.0f)
            continue;
        float gi = Dot(n, in);
        float denom = go - gi;
        if (!(denom > 0.0f))
            continue;
        float t = go / denom;
        for (int i = 0; i < 3; i++)
            out[i] += t * (in[i] - out[i]);
    }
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

    const Pov* pov = pCurPov;
    const float cx = (float)((rect->left + rect->right) / 2);
    const float cy = (float)((rect->top + rect->bottom) / 2);
    const bool parallel = (pov->uFlags & POV_PARALLEL) != 0;
    const int cached = Model_CameraCacheCapacity(layer);
    float* out = layer->pExtraPoint;
    int count = 0;
    auto addScreen = [&](float sx, float sy) {
        out[2 * count] = sx;
        out[2 * count + 1] = sy;
        count++;
    };
    const float F = pov->flScreenDistance;
    const float fixedScale = Pov_ProjectionScale(pov, pov->flDistance);
    auto addCamera = [&](const float* c) {
        // Pov_ProjectionScale, with its rare cases kept out of line.
        float s = parallel ? fixedScale : F / c[2];
        if (!parallel && (c[2] == 0.0f || !std::isfinite(s)))
            s = Pov_ProjectionScale(pov, c[2]);
        addScreen(cx + s * c[0], cy - s * c[1]);
    };

    for (int i = 0; i < layer->iNbVector; i++) {
        int a = layer->pVector[i].a, b = layer->pVector[i].b;
        if (a < 0 || b < 0 || a >= layer->iNbNode || b >= layer->iNbNode)
            continue;
        const Node& na = layer->pNode[a];
        const Node& nb = layer->pNode[b];
        const bool outA = na.uFlags & NODE_HIDDEN, outB = nb.uFlags & NODE_HIDDEN;
        if (!outA && !outB) {
            addScreen(na.sx, na.sy);
            addScreen(nb.sx, nb.sy);
            continue;
        }
        if (outA && outB) {
            if ((na.uFlags & NODE_OUT_OF_DEPTH) && (nb.uFlags & NODE_OUT_OF_DEPTH))
                continue;
            float pa[3], pb[3];
            CameraPoint(layer, a, cached, pa);
            CameraPoint(layer, b, cached, pb);
            if (ClipBothEnds(pa, pb) < 0)
                continue;
            addCamera(pa);
            addCamera(pb);
            continue;
        }
        const int inK = outA ? b : a, outK = outA ? a : b;
        float pin[3], pout[3];
        CameraPoint(layer, inK, cached, pin);
        CameraPoint(layer, outK, cached, pout);
        if (!parallel)
            ClipOutsideEnd(pin, pout);
        addScreen(layer->pNode[inK].sx, layer->pNode[inK].sy);
        addCamera(pout);
    }

    if (count == 0) {
        ALLOCPTR(&layer->pExtraPoint, 0, 0);
        layer->pExtraPoint = nullptr;
    }
    layer->iNbExtraPoint = count;
    return 1;
}
