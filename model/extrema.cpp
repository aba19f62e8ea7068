// Extents and the world-to-screen projection. Every drawing, picking and
// fitting goes through Model_GetScreenCoord / Model_GetWorldCoord; the bulk
// projection of Model_ProjectAll uses the same formulas.
#include "model/extrema.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "model/alloc.h"
#include "model/camera.h"
#include "model/facet.h"
#include "model/float4.h"
#include "model/gridarea.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/visiblefacet.h"

// Projects world points to the screen and back for the current view, and derives from that the
// extents used to fit, cull and redraw. The view kind selects either an orthographic mapping,
// described by a small table, or the camera of the current point of view. World and screen boxes
// are stored per layer, and the group-wide functions merge those stored boxes, so the layer boxes
// have to be current first. Changing the view kind updates the grid plane and its axes, then the
// title, and then recomputes the projection.
const char* pszTitleDocument = nullptr;

int iLastShow = VIEW_PERSPECTIVE;
int iCurGrid = 0;
// The grid plane last used outside the orthographic views, kept so that leaving them can restore
// it.
int iPersGrid = 0;
int iGridAxisH = 0, iGridAxisV = 1, iGridAxisDepth = 2;

namespace {

// Describes how an orthographic view maps world axes to the screen: hSign of -1 mirrors the
// horizontal axis, and plane numbers the matching grid plane and its altitude.
struct ViewInfo {
    int kind;
    int hAxis, hSign;
    int vAxis;
    int plane;
    const char* name;
};

const ViewInfo kOrthoViews[] = {
    {VIEW_TOP, 0, 1, 1, 0, "Vue de Dessus"},   {VIEW_BOTTOM, 0, -1, 1, 0, "Vue de Dessous"},
    {VIEW_RIGHT, 1, 1, 2, 1, "Vue de Droite"}, {VIEW_LEFT, 1, -1, 2, 1, "Vue de Gauche"},
    {VIEW_FRONT, 0, 1, 2, 2, "Vue de Face"},   {VIEW_REAR, 0, -1, 2, 2, "Vue Arri\xe8re"},
};

const ViewInfo* OrthoInfo(int kind)
{
    for (const ViewInfo& v : kOrthoViews)
        if (v.kind == kind)
            return &v;
    // Null stands for the views drawn through the camera; callers choose their projection by it.
    return nullptr;
}

// Axes of a plane: horizontal, vertical, depth.
void PlaneAxes(int plane, int* h, int* v, int* d)
{
    // Plane 1 is YZ and 2 is XZ; any other number falls to XY, so the three outputs are always
    // set.
    switch (plane) {
    case 1:
        *h = 1;
        *v = 2;
        *d = 0;
        break;
    case 2:
        *h = 0;
        *v = 2;
        *d = 1;
        break;
    default:
        *h = 0;
        *v = 1;
        *d = 2;
        break;
    }
}

inline float CameraScale(const Pov* pov, float w) { return Pov_ProjectionScale(pov, w); }

void WorldToCamera(const Pov* pov, float x, float y, float z, float* out)
{
    const float p[3] = {x, y, z};
    Pov_WorldToCamera(pov, p, out);
}

// The point of the current grid plane seen at (X, Y) pixels from the centre
// (Y downwards). Solves the projection equations, which are linear in the two
// free coordinates once the plane fixes the third; the full camera (roll
// included) is used so that projecting the result gives back (X, Y).
int ScreenToWorldPerspective(float X, float Y, float* out)
{
    const Pov* pov = pCurPov;
    int h, v, fixed;
    const int plane = Model_ViewPlane(iLastShow);
    if (plane < 0 || plane > 2)
        return 0;  // no grid plane: nothing is written
    PlaneAxes(plane, &h, &v, &fixed);

    // Right, up and viewing directions before roll. With azimuth and elevation both at angle 0
    // they are (0, 1, 0), (-1, 0, 0) and (0, 0, -1): the camera looks straight down.
    double r0[3] = {-pov->flSinAz, pov->flCosAz, 0.0};
    double u0[3] = {-pov->flCosAzCosEl, -pov->flSinAzCosEl, pov->flSinEl};
    double fw[3] = {-pov->flCosAzSinEl, -pov->flSinAzSinEl, -pov->flCosEl};
    double right[3], up[3];
    for (int i = 0; i < 3; i++) {
        // Roll turns right and up within the picture plane and leaves the viewing direction alone.
        right[i] = pov->flCosRoll * r0[i] - pov->flSinRoll * u0[i];
        up[i] = pov->flSinRoll * r0[i] + pov->flCosRoll * u0[i];
    }
    const double F = pov->flScreenDistance, D = pov->flDistance;
    // Rows a . d = c with d = P - target.
    double a1[3], a2[3], c1, c2;
    if (pov->uFlags & POV_PARALLEL) {
        // Parallel projection has no division by depth: X = F (right . d) / D, which gives F right
        // . d = X D. The sign of Y flips because pixels count downwards.
        for (int i = 0; i < 3; i++) {
            a1[i] = F * right[i];
            a2[i] = F * up[i];
        }
        c1 = X * D;
        c2 = -Y * D;
    } else {
        for (int i = 0; i < 3; i++) {
            // From X = F (right . d) / (D + fw . d), multiplied out and gathered on d: (X fw - F
            // right) . d = -X D. The Y row has a plus sign because Y points down while up points
            // up.
            a1[i] = X * fw[i] - F * right[i];
            a2[i] = Y * fw[i] + F * up[i];
        }
        c1 = -X * D;
        c2 = -Y * D;
    }
    // The plane fixes this coordinate, so its terms move to the right-hand side and a 2 by 2
    // system remains.
    double dFixed = (double)flGridAltitude[plane] - pov->flTarget[fixed];
    c1 -= a1[fixed] * dFixed;
    c2 -= a2[fixed] * dFixed;
    double det = a1[h] * a2[v] - a1[v] * a2[h];
    double dh = 0.0, dv = 0.0;
    int ok = 0;
    // Cancellation is judged relative to the products being subtracted, so the test does not
    // depend on the scene's scale; the tiny term keeps the limit above zero when both products are
    // 0.
    if (std::fabs(det) > 1e-12 * (std::fabs(a1[h] * a2[v]) + std::fabs(a1[v] * a2[h]) + 1e-300)) {
        // Cramer's rule. Looking straight down with F = 500, D = 10, target and altitude 0, the
        // pixel X = 50, Y = 0 gives det = -250000, dh = 0 and dv = 1; projecting back, 500 * 1 /
        // 10 is 50.
        dh = (c1 * a2[v] - a1[v] * c2) / det;
        dv = (a1[h] * c2 - c1 * a2[h]) / det;
        ok = std::isfinite(dh) && std::isfinite(dv) && std::fabs(dh) < 1e30 && std::fabs(dv) < 1e30;
    }
    if (!ok) {
        // The ray runs along the plane: no point to give; keep the target's
        // place in the plane so that callers still get finite numbers.
        dh = dv = 0.0;
    }
    out[h] = (float)(pov->flTarget[h] + dh);
    out[v] = (float)(pov->flTarget[v] + dv);
    out[fixed] = (float)(pov->flTarget[fixed] + dFixed);
    return ok;
}

inline bool CountsForScreen(const Layer* layer)
{
    // Layers classed as wholly outside the view are left out, as their screen box is not refreshed
    // either.
    return Layer_Ok(layer) && layer->iNbNode > 0 && (layer->uFlags & LAYER_CLIP_MASK) != LAYER_CLIP_OUTSIDE;
}

void BoxFinish(float* box)
{
    for (int i = 0; i < 3; i++) {
        box[BOX_SIZE + i] = box[BOX_MAX + i] - box[BOX_MIN + i];
        box[BOX_CENTER + i] = (box[BOX_MAX + i] + box[BOX_MIN + i]) * 0.5f;
    }
}

// Stands in for the extents of an empty scene, so that fitting still has an area to show.
void GridBox(float* box)
{
    for (int i = 0; i < 3; i++) {
        box[BOX_MAX + i] = flGridOrigin[i] + flGridSize[i];
        box[BOX_MIN + i] = flGridOrigin[i];
    }
    BoxFinish(box);
}

// The running bounds of the points and boxes added so far.
struct Bounds {
    // Starts inside out so that the first point added replaces both ends. A coordinate that is not
    // a number fails both comparisons and changes nothing.
    float mx[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX}, mn[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
    bool any = false;

    void Add(const float* hi, const float* lo)
    {
        for (int k = 0; k < 3; k++) {
            if (hi[k] > mx[k])
                mx[k] = hi[k];
            if (lo[k] < mn[k])
                mn[k] = lo[k];
        }
        any = true;
    }
    void Add(const Node& n)
    {
        const float p[3] = {n.x, n.y, n.z};
        Add(p, p);
    }
    // The box of what was added, or the grid area when nothing was (0).
    int Store(float* box) const
    {
        // The box is filled in either case; 0 only tells the caller that it is the grid and not
        // real geometry.
        if (!any) {
            GridBox(box);
            return 0;
        }
        for (int k = 0; k < 3; k++) {
            box[BOX_MAX + k] = mx[k];
            box[BOX_MIN + k] = mn[k];
        }
        BoxFinish(box);
        return 1;
    }
};

inline int TruncToInt(float v)
{
    // Only not-a-number differs from itself. It and the two limits are handled first because
    // converting a float outside the int range is undefined in C++. In between, fractions drop
    // towards zero: 2.7 gives 2 and -2.7 gives -2.
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return INT_MAX;
    if (v <= -2147483648.0f)
        return INT_MIN;
    return (int)v;
}

struct IntBox {
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    bool any = false;
    void Add(float x, float y)
    {
        int ix = TruncToInt(x), iy = TruncToInt(y);
        if (ix < left)
            left = ix;
        if (ix > right)
            right = ix;
        if (iy < top)
            top = iy;
        if (iy > bottom)
            bottom = iy;
        any = true;
    }
};

// The float box of points, taken without branches. Truncation keeps the
// order of its arguments, so the truncated box is what an IntBox given every
// point would hold, as long as no coordinate is of no number (TruncToInt
// counts those as 0): a probe sum turns to no number then, also on infinite
// points, and the caller takes the points one by one instead.
struct FloatBox {
    float minX = std::numeric_limits<float>::infinity(), maxX = -std::numeric_limits<float>::infinity();
    float minY = std::numeric_limits<float>::infinity(), maxY = -std::numeric_limits<float>::infinity();
    float probe = 0.0f;
    bool any = false;

    void Add(float x, float y, bool on)
    {
        // A point with on false keeps the old bound, as does a comparison with a coordinate that
        // is not a number.
        minX = on && x < minX ? x : minX;
        maxX = on && x > maxX ? x : maxX;
        minY = on && y < minY ? y : minY;
        maxY = on && y > maxY ? y : maxY;
        // A finite x gives x - x = 0, while an infinite or invalid one gives not-a-number, which
        // stays in the sum. Points with on false are probed too.
        probe += (x - x) + (y - y);
        any |= on;
    }

    void Merge(const FloatBox& o)
    {
        minX = o.minX < minX ? o.minX : minX;
        maxX = o.maxX > maxX ? o.maxX : maxX;
        minY = o.minY < minY ? o.minY : minY;
        maxY = o.maxY > maxY ? o.maxY : maxY;
        probe += o.probe;
        any |= o.any;
    }

    // False when the points must be taken one by one.
    bool Into(IntBox& box) const
    {
        // True only when the probe is not a number. The box is left untouched then, so the caller
        // can fill it from scratch.
        if (probe != probe)
            return false;
        if (any) {
            // Two opposite corners are enough: with minX 1.9 and maxX 7.2 the box gets 1 and 7, as
            // it would from the points themselves.
            box.Add(minX, minY);
            box.Add(maxX, maxY);
        }
        return true;
    }
};

// The box of a list of (x, y) points, four points a step (two to a vector,
// two vectors side by side), added to box; returns how many points it took.
int PairBox(const float* points, int count, FloatBox* box)
{
    const float inf = std::numeric_limits<float>::infinity();
    Float4 mn[2], mx[2], probe[2];
    for (int k = 0; k < 2; k++) {
        mn[k] = Float4{inf, inf, inf, inf};
        mx[k] = Float4{-inf, -inf, -inf, -inf};
        probe[k] = Float4{0.0f, 0.0f, 0.0f, 0.0f};
    }
    int i = 0;
    // Stops before a partial group: of 10 points it takes 8 and returns 8, and the caller adds the
    // last two.
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 2; k++) {
            Float4 v;
            // Each vector holds two points as x, y, x, y. For i = 4 and k = 1 it starts at float
            // 12, which is point 6. Copying avoids any alignment demand on the list.
            memcpy(&v, points + 2 * i + 4 * k, sizeof v);
            mn[k] = Float4_Min(v, mn[k]);
            mx[k] = Float4_Max(v, mx[k]);
            probe[k] += v - v;
        }
    }
    if (i == 0)
        return 0;
    FloatBox part;
    for (int k = 0; k < 2; k++) {
        // The lanes of the minima and maxima are fed back as points, which folds the two vectors
        // and their two halves into one box.
        part.Add(mn[k][0], mn[k][1], true);
        part.Add(mn[k][2], mn[k][3], true);
        part.Add(mx[k][0], mx[k][1], true);
        part.Add(mx[k][2], mx[k][3], true);
        part.probe += probe[k][0] + probe[k][1] + probe[k][2] + probe[k][3];
    }
    box->Merge(part);
    return i;
}

// The box of the screen points of the nodes not hidden, two nodes a step,
// added to box; returns how many nodes it took. Each lane holds x, y, -x or
// -y, so that one minimum gives the whole box; hidden nodes count as points
// at infinity, which change no minimum.
int ShownNodeBox(const Node* node, int count, FloatBox* box)
{
    const float inf = std::numeric_limits<float>::infinity();
    const Float4 far = {inf, inf, inf, inf};
    Float4 lo[2] = {far, far}, probe[2] = {};
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        for (int k = 0; k < 2; k++) {
            const Node& n = node[i + k];
            // Negated coordinates turn a maximum into a minimum: shown nodes at sx 3 and 8 leave
            // -8 in the third lane, so the right edge is 8.
            const Float4 v = {n.sx, n.sy, -n.sx, -n.sy};
            // As a lane mask, -1 has all bits set and selects the node's value; 0 selects
            // infinity.
            const int32_t on = (n.uFlags & NODE_HIDDEN) ? 0 : -1;
            const Mask4 m = {on, on, on, on};
            lo[k] = Float4_Min(Float4_Select(m, v, far), lo[k]);
            probe[k] += v - v;
        }
    }
    if (i == 0)
        return 0;
    FloatBox part;
    for (int k = 0; k < 2; k++) {
        part.Add(lo[k][0], lo[k][1], lo[k][0] != inf);
        // Undoes the negation to obtain the corner with the largest coordinates.
        part.Add(-lo[k][2], -lo[k][3], lo[k][0] != inf);
        // Lanes 2 and 3 hold the same coordinates negated, so two lanes suffice for the probe.
        part.probe += probe[k][0] + probe[k][1];
    }
    box->Merge(part);
    return i;
}

}  // namespace

int Draw_ScreenToWorldPerspective(float X, float Y, float* out) { return ScreenToWorldPerspective(X, Y, out); }

int Model_TruncToInt(float v) { return TruncToInt(v); }

int Model_IsOrthoView(int kind) { return OrthoInfo(kind) != nullptr; }

int Model_ViewPlane(int kind)
{
    const ViewInfo* info = OrthoInfo(kind);
    // Outside the orthographic views the plane is whichever grid is current.
    return info ? info->plane : iCurGrid;
}

void Model_GetScreenCoord(Node* point, float* cam, const RECT* rect)
{
    // The centre is an integer division: edges 0 and 801 give 400. Model_GetWorldCoord computes it
    // the same way, so both directions agree.
    const float cx = (float)((rect->left + rect->right) / 2);
    const float cy = (float)((rect->top + rect->bottom) / 2);
    const Pov* pov = pCurPov;
    if (const ViewInfo* info = OrthoInfo(iLastShow)) {
        const float p[3] = {point->x, point->y, point->z};
        float sh = flCurrentModelUnitToCm * pov->flZoom * flScreenHPixPerCm;
        float sv = flCurrentModelUnitToCm * pov->flZoom * flScreenVPixPerCm;
        // With sh = 10, x = 3 in the bottom view lands 30 pixels left of the centre, before the
        // pan. This branch leaves cam unwritten.
        point->sx = cx + sh * (float)info->hSign * p[info->hAxis] + pov->flPanX;
        point->sy = cy - sv * p[info->vAxis] + pov->flPanY;
        return;
    }
    float c[3];
    WorldToCamera(pov, point->x, point->y, point->z, c);
    if (cam) {
        cam[0] = c[0];
        cam[1] = c[1];
        cam[2] = c[2];
    }
    float s = CameraScale(pov, c[2]);
    point->sx = cx + s * c[0];
    // Camera y points up and screen y down, hence the minus sign.
    point->sy = cy - s * c[1];
}

int Model_GetWorldCoord(float sx, float sy, float* out, const RECT* rect)
{
    const float cx = (float)((rect->left + rect->right) / 2);
    const float cy = (float)((rect->top + rect->bottom) / 2);
    const Pov* pov = pCurPov;
    if (const ViewInfo* info = OrthoInfo(iLastShow)) {
        float sh = flCurrentModelUnitToCm * pov->flZoom * flScreenHPixPerCm;
        float sv = flCurrentModelUnitToCm * pov->flZoom * flScreenVPixPerCm;
        // A zero scale cannot be inverted; the coordinate becomes 0 instead of infinite.
        float h = sh != 0.0f ? (sx - cx - pov->flPanX) / sh : 0.0f;
        float v = sv != 0.0f ? (cy + pov->flPanY - sy) / sv : 0.0f;
        int ah, av, ad;
        PlaneAxes(info->plane, &ah, &av, &ad);
        // The sign is 1 or -1, so multiplying by it undoes the mirroring.
        out[ah] = (float)info->hSign * h;
        out[av] = v;
        out[ad] = flGridAltitude[info->plane];
        return 1;
    }
    if (!Draw_ScreenToWorldPerspective(sx - cx, sy - cy, out))
        return 0;
    // Projects the result once more only to learn its depth. The plane equation also has solutions
    // behind the camera, and those return 0 although out is filled.
    Node p{};
    p.x = out[0];
    p.y = out[1];
    p.z = out[2];
    float c[3];
    Model_GetScreenCoord(&p, c, rect);
    return c[2] >= 0.0f ? 1 : 0;
}

void Model_GetNodeScreenCoord(Layer* layer, int index)
{
    if (!layer || layer->iNbNode <= 0)
        return;
    // An index of -1 means the last node, for instance one that was just appended.
    if (index == -1)
        index = layer->iNbNode - 1;
    if (index < 0 || index >= layer->iNbNode)
        return;
    // Nodes beyond the cache's capacity get their screen position only, with no camera point
    // stored.
    float* cam = index < Model_CameraCacheCapacity(layer) ? layer->pCameraCache + 3 * (size_t)index : nullptr;
    Model_GetScreenCoord(&layer->pNode[index], cam, Model_DrawRect());
}

// --- extents -------------------------------------------------------------------

void Model_CalculLayerWorldExtrema(Layer* layer)
{
    // A layer without nodes keeps its earlier extents, so readers test iNbNode before using them.
    if (!layer || layer->iNbNode <= 0 || !layer->pNode)
        return;
    Bounds b;
    // Hidden nodes count here, unlike in the screen box.
    for (int i = 0; i < layer->iNbNode; i++)
        b.Add(layer->pNode[i]);
    for (int k = 0; k < 3; k++) {
        layer->flMax[k] = b.mx[k];
        layer->flMin[k] = b.mn[k];
        layer->flSize[k] = b.mx[k] - b.mn[k];
        layer->flCenter[k] = (b.mx[k] + b.mn[k]) * 0.5f;
    }
}

void Model_CalculLayerScreenExtrema(Layer* layer)
{
    if (!layer || layer->iNbNode <= 0 || !layer->pNode || (layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE)
        return;
    IntBox box;
    const int nbNode = layer->iNbNode;
    auto addNode = [&](uint32_t ref) {
        // The mask strips the other bits of the reference, and the unsigned comparison rejects
        // numbers beyond the node table.
        uint32_t k = ref & FACET_NODE_MASK;
        if (k < (uint32_t)nbNode)
            box.Add(layer->pNode[k].sx, layer->pNode[k].sy);
    };
    // For layer 1 the box covers the nodes its facets refer to, whatever their hidden flag says.
    if (pLayer && iLastLayer >= 1 && layer == pLayer[1]) {
        for (int f = 0; f < layer->iNbFacet && layer->pFacet; f++) {
            const Facet* facet = &layer->pFacet[f];
            const int32_t* refs = Facet_GetNodesConst(facet);
            for (int i = 0, n = Facet_GetNbNode(facet); i < n && refs; i++)
                addNode((uint32_t)refs[i]);
        }
    } else {
        // Without a branch on the flags: a picture cut by the view leaves
        // hidden and shown nodes mixed at random.
        FloatBox shown;
        const Node* node = layer->pNode;
        // Returns how many nodes were taken in pairs, so the scalar loop after it handles at most
        // one more. The clipped points below follow the same scheme.
        int i = ShownNodeBox(node, nbNode, &shown);
        for (; i < nbNode; i++)
            shown.Add(node[i].sx, node[i].sy, !(node[i].uFlags & NODE_HIDDEN));
        const int extra = layer->pExtraPoint ? layer->iNbExtraPoint : 0;
        const float* point = layer->pExtraPoint;
        i = PairBox(point, extra, &shown);
        for (; i < extra; i++)
            shown.Add(point[2 * i], point[2 * i + 1], true);
        // On refusal box is still empty, and the slow loops count the same shown nodes and extra
        // points, with invalid coordinates taken as 0.
        if (!shown.Into(box)) {
            for (int i = 0; i < nbNode; i++)
                if (!(layer->pNode[i].uFlags & NODE_HIDDEN))
                    box.Add(layer->pNode[i].sx, layer->pNode[i].sy);
            for (int i = 0; i < extra; i++)
                box.Add(layer->pExtraPoint[2 * i], layer->pExtraPoint[2 * i + 1]);
        }
    }
    if (!box.any) {
        // INT_MAX in the first slot marks a layer with nothing on screen;
        // Model_CalculScreenExtrema tests for it. The other three slots keep old values then.
        layer->iScreenBox[0] = INT_MAX;
        return;
    }
    // The order is left, right, top, bottom, which is not that of a RECT.
    layer->iScreenBox[0] = box.left;
    layer->iScreenBox[1] = box.right;
    layer->iScreenBox[2] = box.top;
    layer->iScreenBox[3] = box.bottom;
}

void ScreenFloatBox_Init(ScreenFloatBox* box)
{
    const float inf = std::numeric_limits<float>::infinity();
    *box = ScreenFloatBox{inf, -inf, inf, -inf, 0.0f, 0};
}

int Model_SetLayerScreenBox(Layer* layer, const ScreenFloatBox* shown)
{
    // Returns 0 with the stored box unchanged; the box must then be made from the points one by
    // one, as Model_CalculLayerScreenExtrema does.
    if (shown->probe != shown->probe)
        return 0;
    IntBox box;
    if (shown->any) {
        box.Add(shown->minX, shown->minY);
        box.Add(shown->maxX, shown->maxY);
    }
    if (!box.any) {
        layer->iScreenBox[0] = INT_MAX;
        return 1;
    }
    layer->iScreenBox[0] = box.left;
    layer->iScreenBox[1] = box.right;
    layer->iScreenBox[2] = box.top;
    layer->iScreenBox[3] = box.bottom;
    return 1;
}

void Model_CalculLayerExtrema(Layer* layer)
{
    Model_CalculLayerWorldExtrema(layer);
    Model_CalculLayerScreenExtrema(layer);
}

void Model_CalculLayersScreenExtrema(void)
{
    for (int i = 0; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        if (layer && Layer_Ok(layer) && layer->iNbNode > 0)
            Model_CalculLayerScreenExtrema(layer);
    }
}

int Model_CalculScreenExtrema(RECT* out, const RECT* rect)
{
    // Initialised in RECT order, left, top, right, bottom, inside out so that the first layer sets
    // all four edges.
    RECT r = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    int any = 0;
    for (int i = 0; i <= iLastLayer; i++) {
        const Layer* layer = pLayer[i];
        if (!layer || !CountsForScreen(layer) || layer->iScreenBox[0] == INT_MAX)
            continue;
        if (layer->iScreenBox[0] < r.left)
            r.left = layer->iScreenBox[0];
        if (layer->iScreenBox[1] > r.right)
            r.right = layer->iScreenBox[1];
        if (layer->iScreenBox[2] < r.top)
            r.top = layer->iScreenBox[2];
        if (layer->iScreenBox[3] > r.bottom)
            r.bottom = layer->iScreenBox[3];
        any = 1;
    }
    if (any) {
        *out = r;
        return 1;
    }
    // With no layer on screen the grid's rectangle is projected instead; out is filled but the
    // result is 0.
    int plane = Model_ViewPlane(iLastShow), h, v, d;
    PlaneAxes(plane, &h, &v, &d);
    IntBox box;
    for (int corner = 0; corner < 4; corner++) {
        float p[3];
        // Bit 0 of corner picks the far end horizontally and bit 1 vertically, so 0 to 3 visit the
        // four corners.
        p[h] = flGridOrigin[h] + ((corner & 1) ? flGridSize[h] : 0.0f);
        p[v] = flGridOrigin[v] + ((corner & 2) ? flGridSize[v] : 0.0f);
        p[d] = flGridAltitude[plane];
        Node n{};
        n.x = p[0];
        n.y = p[1];
        n.z = p[2];
        Model_GetScreenCoord(&n, nullptr, rect);
        box.Add(n.sx, n.sy);
    }
    *out = RECT{box.left, box.top, box.right, box.bottom};
    return 0;
}

int Model_CalculSelectionScreenExtrema(RECT* out)
{
    IntBox box;
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        const Layer* layer = pLayer[i];
        if (!layer || !CountsForScreen(layer) || !layer->pSelection)
            continue;
        for (int s = 0; s < layer->iNbSelection; s++) {
            int k = layer->pSelection[s];
            // Entries that do not designate a node of the layer are skipped.
            if (k < 0 || k >= layer->iNbNode)
                continue;
            const Node& n = layer->pNode[k];
            if (!(n.uFlags & NODE_HIDDEN))
                box.Add(n.sx, n.sy);
        }
    }
    // Nothing selected and visible: out is left as the caller had it.
    if (!box.any)
        return 0;
    *out = RECT{box.left, box.top, box.right, box.bottom};
    return 1;
}

int Model_CalculGroupExtrema(float* box)
{
    Bounds b;
    for (int i = 0; i <= iLastLayer; i++) {
        const Layer* layer = pLayer[i];
        // Merges the stored world boxes without visiting nodes, so Model_CalculLayerWorldExtrema
        // must have run since the last change to a layer.
        if (layer && Layer_Ok(layer) && layer->iNbNode > 0)
            b.Add(layer->flMax, layer->flMin);
    }
    return b.Store(box);
}

int Model_CalculSelectionWorldExtrema(float* box)
{
    Bounds b;
    for (int i = 0; i <= iLastLayer; i++) {
        const Layer* layer = pLayer[i];
        if (!layer || !Layer_Ok(layer) || layer->iNbNode <= 0 || !layer->pSelection)
            continue;
        for (int s = 0; s < layer->iNbSelection; s++) {
            int k = layer->pSelection[s];
            // Hidden nodes are included, in contrast to the screen box of the selection.
            if (k >= 0 && k < layer->iNbNode)
                b.Add(layer->pNode[k]);
        }
    }
    return b.Store(box);
}

// --- view pyramid ------------------------------------------------------------------

int Model_IsInViewPyramid(const float* cam)
{
    const Pov* pov = pCurPov;
    const float u = cam[0], v = cam[1], w = cam[2];
    // Depth grows away from the camera, so a negative w lies behind it. A far or near distance of
    // 0 means no limit on that side.
    if (w < 0.0f)
        return 0;
    if (pov->flFar != 0.0f && w > pov->flFar)
        return 0;
    if (pov->flNear != 0.0f && w < pov->flNear)
        return 0;
    // The half width grows with depth: at w = 10 with a tangent of 0.5, u may run from -5 to 5,
    // ends included.
    float th = w * pov->flTanHalfH, tv = w * pov->flTanHalfV;
    return (-th <= u && u <= th && -tv <= v && v <= tv) ? 1 : 0;
}

int Model_ClassifyLayerInViewPyramid(Layer* layer, const RECT* pyramid, float cx, float cy)
{
    float corners[8][3];
    int inside = 0;
    for (int c = 0; c < 8; c++) {
        // The bits of c choose min or max per axis; c = 5 takes the largest x, the smallest y and
        // the largest z.
        corners[c][0] = (c & 1) ? layer->flCamMax[0] : layer->flCamMin[0];
        corners[c][1] = (c & 2) ? layer->flCamMax[1] : layer->flCamMin[1];
        corners[c][2] = (c & 4) ? layer->flCamMax[2] : layer->flCamMin[2];
        inside += Model_IsInViewPyramid(corners[c]);
    }
    // The pyramid is convex, so a box with its eight corners inside lies wholly inside: 0. Some
    // corners inside means partly visible: 2.
    if (inside == 8)
        return 0;
    if (inside > 0)
        return 2;
    // With no corner inside, a large box can still span the view, so its projected outline is
    // compared with the rectangle before the layer is called outside (1).
    IntBox box;
    for (auto& c : corners) {
        float s = CameraScale(pCurPov, c[2]);
        box.Add(cx + s * c[0], cy - s * c[1]);
    }
    bool misses = box.right < pyramid->left || box.left > pyramid->right || box.bottom < pyramid->top ||
                  box.top > pyramid->bottom;
    return misses ? 1 : 2;
}

// --- view kind ---------------------------------------------------------------------

void Model_SetWorkPlaneAxes(void) { PlaneAxes(Model_ViewPlane(iLastShow), &iGridAxisH, &iGridAxisV, &iGridAxisDepth); }

const char* Model_ViewName(int kind)
{
    if (const ViewInfo* info = OrthoInfo(kind))
        return info->name;
    return kind == VIEW_FOUR ? "4 Vues" : "Vue en Perspective";
}

void Model_SetWindowTitle(void)
{
    static const char* const kSuffix[3] = {" (XY)", " (YZ)", " (XZ)"};
    char title[600];
    const char* product = Model_Hooks().productName();
    if (!product[0])
        product = "Velmora";
    const char* doc = pszTitleDocument ? pszTitleDocument : "";
    // The remainder keeps the index within the three suffixes.
    const char* suffix = iLastShow == VIEW_FOUR ? "" : kSuffix[Model_ViewPlane(iLastShow) % 3];
    // A title longer than the buffer is cut and still terminated.
    snprintf(title, sizeof title, "%s (%s) %s%s", product, doc, Model_ViewName(iLastShow), suffix);
    if (Model_MainWindow())
        SetWindowText(Model_MainWindow(), title);
}

void Model_SetViewType(int kind)
{
    // Must run before iLastShow changes, as it looks at the view being left. Going from
    // perspective on plane 1 to top, front and back to perspective restores plane 1, because the
    // orthographic views do not overwrite it.
    if (!Model_IsOrthoView(iLastShow))
        iPersGrid = iCurGrid;
    iLastShow = kind;
    if (const ViewInfo* info = OrthoInfo(kind))
        iCurGrid = info->plane;
    else
        iCurGrid = iPersGrid;
    // Needs both iLastShow and iCurGrid from above to find the right plane; the title reads them
    // too.
    Model_SetWorkPlaneAxes();
    Model_SetWindowTitle();
    // The four-view kind gets its axes and title here but no fitting, projection or redraw.
    if (kind == VIEW_FOUR)
        return;
    if (bAutoScale == 1) {
        // Leaves a margin of 50 pixels: a drawing area of 800 by 600 is fitted into 50, 50, 750,
        // 550.
        RECT z = {50, 50, Model_DrawRect()->right - 50, Model_DrawRect()->bottom - 50};
        Model_ZoomExtents(&z, 0);
    } else {
        Model_Calcul(5, Model_DrawRect());
    }
    if (Model_DrawWindow())
        RedrawWindow(Model_DrawWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

void Model_ResetRenderCache(void)
{
    // Emptying the render work layer frees facets, which drops the cache
    // again: the inner call has nothing left to do.
    static bool resetting = false;
    if (resetting)
        return;
    // Set before anything is freed, so that a nested call returns at once; cleared at the end so
    // the next reset works.
    resetting = true;
    if (pRenderFacet)
        ALLOCPTR(&pRenderFacet, 0, 0);
    // Pointer and count are cleared together, before the layer is emptied, so code reached from
    // there sees no render facets.
    pRenderFacet = nullptr;
    iNbRenderFacet = 0;
    if (pLayer && iLastLayer >= 1 && pLayer[1])
        Layer_HandleDispose(pLayer[1]);
    resetting = false;
}
