// Primitive bodies; see primitives.h. Every builder reserves all the room
// its body needs before it adds anything, so that a body is made whole or
// not at all. Facets run clockwise seen from outside (the model's outward
// side) unless the body is hollow.
#include "tools/primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/facetselect.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/selcopy.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/commandids.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "views/numfield.h"
#include "views/pick.h"
#include "views/selectiondraw.h"

#include "tools/scripts.h"
#include "tools/shapestrings.h"
#include "tools/toolstrings.h"

int bPrimitiveInteractive = 1;
int iPrimitiveFacetSides = 4;
int bPrimitiveCreux = 0;
int iPrimitivePrecision = 10;
float flPrimitiveSize[3] = {1.0f, 1.0f, 1.0f};

namespace {

constexpr float kTwoPi = 6.28318530718f;

// The corners of a box, N0 to N3 at the bottom and N4 to N7 above them, as
// (high x, high y, high z) flags, and the earlier corners each one is joined
// to, so that the 12 edges come in their usual order.
constexpr int kBoxCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
constexpr int kBoxLinks[8][3] = {{-1, -1, -1}, {0, -1, -1}, {1, -1, -1}, {2, 0, -1},
                                 {0, -1, -1},  {4, 1, -1},  {5, 2, -1},  {6, 3, 4}};

// Adds the eight corners of the box lo..hi with its 12 edges; the index of
// N0, or -1 when a node cannot be added.
int AddBoxCorners(Layer* layer, const float* lo, const float* hi, int noGrow)
{
    const int n0 = layer->iNbNode;
    for (int k = 0; k < 8; ++k) {
        int l[3];
        for (int i = 0; i < 3; ++i)
            l[i] = kBoxLinks[k][i] < 0 ? static_cast<int>(NODE_NONE) : n0 + kBoxLinks[k][i];
        const int* c = kBoxCorner[k];
        if (!Node_Add(layer, c[0] ? hi[0] : lo[0], c[1] ? hi[1] : lo[1], c[2] ? hi[2] : lo[2], l[0], l[1], l[2],
                      NODE_NONE, noGrow))
            return -1;
    }
    return n0;
}

// The box a body is built in, with the values every body derives from it.
struct BodyBox {
    float x0, y0, z0, x1, y1, z1;
    float cx, cy, a, b;  // centre and half sizes of the base rectangle
};

// Orders the corners; false when the box is flat or its values overflow.
bool MakeBox(float x0, float y0, float z0, float x1, float y1, float z1, BodyBox* out)
{
    BodyBox& b = *out;
    b.x0 = std::min(x0, x1);
    b.x1 = std::max(x0, x1);
    b.y0 = std::min(y0, y1);
    b.y1 = std::max(y0, y1);
    b.z0 = std::min(z0, z1);
    b.z1 = std::max(z0, z1);
    const float dx = b.x1 - b.x0, dy = b.y1 - b.y0, dz = b.z1 - b.z0;
    b.cx = b.x0 + dx / 2.0f;
    b.cy = b.y0 + dy / 2.0f;
    b.a = dx / 2.0f;
    b.b = dy / 2.0f;
    const float all[] = {b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, dx, dy, dz, b.z0 + dz / 2.0f};
    for (float v : all)
        if (!std::isfinite(v))
            return false;
    return dx > 0.0f && dy > 0.0f && dz > 0.0f;
}

// Adds one body to a layer: room first, then nodes with their links, then
// facets; the new nodes join the selection.
class BodyBuilder {
  public:
    BodyBuilder(Layer* layer, const BodyBox& box) : layer_(layer), box_(box) {}

    // Reserves nodes, segments and facets; false (nothing added) when the
    // counts do not fit or an array cannot grow.
    bool Reserve(int64_t nodes, int64_t segments, int64_t facets)
    {
        if (!layer_ || nodes <= 0 || nodes > INT32_MAX / 64 || segments > INT32_MAX / 64 || facets > INT32_MAX / 64)
            return false;
        first_ = layer_->iNbNode;
        count_ = static_cast<int>(nodes);
        if (!Node_AddNb(layer_, count_) || !Vector_AddNb(layer_, static_cast<int>(segments)) ||
            !Selection_AddNodeNb(layer_, count_))
            return false;
        return Sides() < 0 || Facet_AddNb(layer_, static_cast<int>(facets));
    }
    // Index of the node added; links are indices of earlier nodes, or NODE_NONE.
    int Add(float x, float y, float z, int l1 = NODE_NONE, int l2 = NODE_NONE, int l3 = NODE_NONE, int l4 = NODE_NONE)
    {
        Node_Add(layer_, x, y, z, l1, l2, l3, l4, 1);
        return layer_->iNbNode - 1;
    }
    // Point j of n on the ring of scale k at height z; the angle is summed
    // step by step like the ring was always drawn.
    void RingPoint(float angle, float k, float* x, float* y) const
    {
        *x = box_.cx + box_.a * k * std::cos(angle);
        *y = box_.cy + box_.b * k * std::sin(angle);
    }

    int Sides() const { return iPrimitiveFacetSides; }
    bool Hollow() const { return bPrimitiveCreux == 1; }

    void Triangle(int a, int b, int c)
    {
        if (Sides() >= 0)
            Facet_Add(layer_, 1, SelCopy_FrontColor(), 3, a, b, c, 0, nullptr, 1, Hollow() ? 1 : 0);
    }
    // A quadrilateral, or its two triangles with three-sided facets.
    void Quad(int a, int b, int c, int d)
    {
        if (Sides() >= 0)
            Facet_AddQuad(layer_, 1, SelCopy_FrontColor(), a, b, c, d, nullptr, 1, Hollow() ? 1 : 0,
                          Sides() == 3 ? 1 : 0);
    }
    // A facet of any number of nodes, reversed on request.
    void Polygon(const std::vector<int32_t>& refs, bool reverse)
    {
        const int n = static_cast<int>(refs.size());
        if (Sides() < 0 || n < 3)
            return;
        if (n <= 4) {
            Facet_Add(layer_, 1, SelCopy_FrontColor(), n, refs[0], refs[1], refs[2], n == 4 ? refs[3] : 0, nullptr, 1,
                      reverse ? 1 : 0);
            return;
        }
        int32_t* list = Facet_NewNodeList(refs.data(), n);
        if (list && !Facet_Add(layer_, 1, SelCopy_FrontColor(), n, 0, 0, 0, 0, list, 1, reverse ? 1 : 0))
            ALLOCPTR(&list, n * 4, 0);
    }
    // The flat end of a round body in four sectors about its centre node;
    // ring(j) is the index of ring node j, ring(n) stands for ring(0).
    template <typename Ring> void Cap(int centre, int n, Ring ring, bool reverse)
    {
        std::vector<int> bounds;
        const int q = n / 4;
        if (q >= 1) {
            bounds = {0, q, 2 * q, 3 * q, n};
        } else {
            // Rings of fewer than four nodes: one triangle per side, so that
            // no sector repeats a node.
            for (int j = 0; j <= n; ++j)
                bounds.push_back(j);
        }
        for (size_t s = 0; s + 1 < bounds.size(); ++s) {
            std::vector<int32_t> refs{centre};
            for (int j = bounds[s]; j <= bounds[s + 1]; ++j)
                refs.push_back(ring(j % n));
            Polygon(refs, reverse);
        }
    }

    // The end of every builder: selection, screen positions, facet marks,
    // extents, the node count and a repaint.
    int Finish()
    {
        for (int k = first_; k < layer_->iNbNode; ++k) {
            Selection_AddNode(layer_, k, 1, 0, 0);
            Model_GetScreenCoord(&layer_->pNode[k], nullptr, &rectDrawWin);
        }
        if (iSelectMode == SELECT_FACETS)
            Facet_CreateSelectionWithNodeSelection();
        Model_CalculLayerExtrema(layer_);
        Layer_ShowNodeCount();
        if (hwndDraw)
            InvalidateRect(hwndDraw, nullptr, FALSE);
        return 1;
    }

    const BodyBox& box() const { return box_; }

  private:
    Layer* layer_;
    BodyBox box_;
    int first_ = 0;
    int count_ = 0;
};

// Ring j of a ring of n starting at node `base`.
struct Ring {
    int base, n;
    int operator()(int j) const { return base + j; }
};

// A ring of n nodes, each joined to the one before and the last to the
// first; extra(j) gives one more link of node j (NODE_NONE for none).
template <typename Extra1, typename Extra2>
int AddRing(BodyBuilder& b, int n, float k, float z, Extra1 extra1, Extra2 extra2)
{
    int first = -1;
    float angle = 0.0f;
    const float step = kTwoPi / static_cast<float>(n);
    for (int j = 0; j < n; ++j) {
        float x, y;
        b.RingPoint(angle, k, &x, &y);
        const int previous = j > 0 ? first + j - 1 : NODE_NONE;
        const int closing = j == n - 1 && n > 2 ? first : NODE_NONE;
        const int index = b.Add(x, y, z, previous, closing, extra1(j), extra2(j));
        if (j == 0)
            first = index;
        angle += step;
    }
    return first;
}

constexpr auto kNone = [](int) { return static_cast<int>(NODE_NONE); };

}  // namespace

int Biblio_Box(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1)
{
    BodyBox box;
    if (!MakeBox(x0, y0, z0, x1, y1, z1, &box))
        return 0;
    BodyBuilder b(layer, box);
    if (!b.Reserve(8, 12, b.Sides() == 3 ? 12 : 6))
        return 0;
    const float lo[3] = {box.x0, box.y0, box.z0}, hi[3] = {box.x1, box.y1, box.z1};
    const int n0 = AddBoxCorners(layer, lo, hi, 1);
    const int n1 = n0 + 1, n2 = n0 + 2, n3 = n0 + 3, n4 = n0 + 4, n5 = n0 + 5, n6 = n0 + 6, n7 = n0 + 7;
    if (b.Sides() == 3) {
        const int tri[12][3] = {{n0, n4, n5}, {n0, n5, n1}, {n1, n5, n6}, {n1, n6, n2}, {n2, n6, n7}, {n2, n7, n3},
                                {n3, n7, n4}, {n3, n4, n0}, {n4, n7, n6}, {n4, n6, n5}, {n2, n3, n0}, {n2, n0, n1}};
        for (const auto& t : tri)
            b.Triangle(t[0], t[1], t[2]);
    } else {
        b.Quad(n0, n4, n5, n1);
        b.Quad(n1, n5, n6, n2);
        b.Quad(n2, n6, n7, n3);
        b.Quad(n3, n7, n4, n0);
        b.Quad(n4, n7, n6, n5);
        b.Quad(n0, n1, n2, n3);
    }
    return b.Finish();
}

int Biblio_Pyramid(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1)
{
    BodyBox box;
    if (!MakeBox(x0, y0, z0, x1, y1, z1, &box))
        return 0;
    BodyBuilder b(layer, box);
    if (!b.Reserve(5, 8, 6))
        return 0;
    const BodyBox& q = box;
    const int n0 = b.Add(q.x0, q.y0, q.z0);
    const int n1 = b.Add(q.x1, q.y0, q.z0, n0);
    const int n2 = b.Add(q.x1, q.y1, q.z0, n1);
    const int n3 = b.Add(q.x0, q.y1, q.z0, n2, n0);
    const int n4 = b.Add(q.cx, q.cy, q.z1, n0, n1, n2, n3);
    b.Triangle(n0, n4, n1);
    b.Triangle(n1, n4, n2);
    b.Triangle(n2, n4, n3);
    b.Triangle(n3, n4, n0);
    b.Quad(n0, n1, n2, n3);
    return b.Finish();
}

int Biblio_Cylindroid(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1, int n)
{
    BodyBox box;
    if (n < 3 || !MakeBox(x0, y0, z0, x1, y1, z1, &box))
        return 0;
    BodyBuilder b(layer, box);
    const int64_t facets = (b.Sides() == 3 ? 2 * int64_t(n) : int64_t(n)) + 8;
    if (!b.Reserve(2 + 2 * int64_t(n), 3 * int64_t(n), facets))
        return 0;
    const int bottomCentre = b.Add(box.cx, box.cy, box.z0);
    const int topCentre = b.Add(box.cx, box.cy, box.z1);
    const int bottom = AddRing(b, n, 1.0f, box.z0, kNone, kNone);
    const int top = AddRing(
        b, n, 1.0f, box.z1, [&](int j) { return bottom + j; }, kNone);
    const Ring bt{bottom, n}, tp{top, n};
    for (int j = 1; j < n; ++j)
        b.Quad(tp(j), bt(j), bt(j - 1), tp(j - 1));
    b.Quad(tp(n - 1), tp(0), bt(0), bt(n - 1));
    b.Cap(bottomCentre, n, bt, b.Hollow());
    b.Cap(topCentre, n, tp, !b.Hollow());
    return b.Finish();
}

int Biblio_Conoid(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1, int n)
{
    BodyBox box;
    if (n < 3 || !MakeBox(x0, y0, z0, x1, y1, z1, &box))
        return 0;
    BodyBuilder b(layer, box);
    if (!b.Reserve(2 + int64_t(n), 2 * int64_t(n), int64_t(n) + 8))
        return 0;
    const int centre = b.Add(box.cx, box.cy, box.z0);
    const int apex = b.Add(box.cx, box.cy, box.z1);
    const int ring = AddRing(
        b, n, 1.0f, box.z0, [&](int) { return apex; }, kNone);
    const Ring r{ring, n};
    for (int j = 1; j < n; ++j)
        b.Triangle(r(j), r(j - 1), apex);
    b.Triangle(r(n - 1), apex, r(0));
    b.Cap(centre, n, r, b.Hollow());
    return b.Finish();
}

int Biblio_Spheroid(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1, int n)
{
    BodyBox box;
    if (n < 4 || !MakeBox(x0, y0, z0, x1, y1, z1, &box))
        return 0;
    const int m = n / 2 - 1;  // rings between the poles
    BodyBuilder b(layer, box);
    const int64_t nodes = 3 + int64_t(n) * m;
    const int64_t segments = int64_t(n) * (2 * int64_t(m) + 1);
    const int64_t facets = b.Sides() == 3 ? 2 * int64_t(m) * n : int64_t(n) * (m + 1);
    if (!b.Reserve(nodes, segments, facets))
        return 0;
    const float zc = box.z0 + (box.z1 - box.z0) / 2.0f;
    const float h = (box.z1 - box.z0) / 2.0f;
    b.Add(box.cx, box.cy, zc);
    const int south = b.Add(box.cx, box.cy, box.z0);
    const int north = b.Add(box.cx, box.cy, box.z1);
    std::vector<int> rings(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        const double phi = -M_PI / 2 + (i + 1) * M_PI / (m + 1);
        const float k = static_cast<float>(std::cos(phi));
        const float z = zc + h * static_cast<float>(std::sin(phi));
        const int below = i > 0 ? rings[size_t(i - 1)] : -1;
        auto down = [&](int j) { return i == 0 ? south : below + j; };
        auto up = [&](int) { return i == m - 1 ? north : static_cast<int>(NODE_NONE); };
        rings[size_t(i)] = AddRing(b, n, k, z, down, up);
    }
    const Ring r0{rings[0], n};
    for (int j = 1; j < n; ++j)
        b.Triangle(r0(j), south, r0(j - 1));
    b.Triangle(r0(n - 1), r0(0), south);
    for (int i = 1; i < m; ++i) {
        const Ring r{rings[size_t(i)], n}, s{rings[size_t(i - 1)], n};
        for (int j = 1; j < n; ++j)
            b.Quad(r(j), s(j), s(j - 1), r(j - 1));
        b.Quad(r(n - 1), r(0), s(0), s(n - 1));
    }
    const Ring last{rings[size_t(m - 1)], n};
    for (int j = 1; j < n; ++j)
        b.Triangle(last(j), last(j - 1), north);
    b.Triangle(last(n - 1), north, last(0));
    return b.Finish();
}

int Biblio_Hemispheroid(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1, int n)
{
    BodyBox box;
    if (n < 4 || !MakeBox(x0, y0, z0, x1, y1, z1, &box))
        return 0;
    const int q = n / 4;  // rings from the equator up
    BodyBuilder b(layer, box);
    const int64_t nodes = 2 + int64_t(n) * q;
    const int64_t segments = 2 * int64_t(n) * q;
    const int64_t facets = int64_t(n) * (2 * int64_t(q) - 1) + 4;
    if (!b.Reserve(nodes, segments, facets))
        return 0;
    const float h = box.z1 - box.z0;
    const int centre = b.Add(box.cx, box.cy, box.z0);
    const int top = b.Add(box.cx, box.cy, box.z1);
    std::vector<int> rings(static_cast<size_t>(q));
    for (int i = 0; i < q; ++i) {
        const double phi = i * (M_PI / 2) / q;
        const float k = static_cast<float>(std::cos(phi));
        const float z = box.z0 + h * static_cast<float>(std::sin(phi));
        const int below = i > 0 ? rings[size_t(i - 1)] : -1;
        auto down = [&](int j) { return i == 0 ? static_cast<int>(NODE_NONE) : below + j; };
        auto up = [&](int) { return i == q - 1 ? top : static_cast<int>(NODE_NONE); };
        rings[size_t(i)] = AddRing(b, n, k, z, down, up);
    }
    for (int i = 1; i < q; ++i) {
        const Ring r{rings[size_t(i)], n}, s{rings[size_t(i - 1)], n};
        for (int j = 1; j < n; ++j)
            b.Quad(r(j), s(j), s(j - 1), r(j - 1));
        b.Quad(r(n - 1), r(0), s(0), s(n - 1));
    }
    const Ring last{rings[size_t(q - 1)], n};
    for (int j = 1; j < n; ++j)
        b.Triangle(last(j - 1), top, last(j));
    b.Triangle(top, last(0), last(n - 1));
    b.Cap(centre, n, Ring{rings[0], n}, b.Hollow());
    return b.Finish();
}

namespace {

// The six bodies in command order (483 to 488).
enum Body { BODY_BOX, BODY_SPHEROID, BODY_HEMISPHEROID, BODY_CYLINDROID, BODY_PYRAMID, BODY_CONOID, BODY_COUNT };

constexpr int kStrBodiesTitle = 25970;  // "Corps primitifs"
constexpr int kStrFirstBodyName = 25340;

// Nodes per ring of a round body from its setting; 0 when the setting is out
// of range.
int RingNodes(Body body)
{
    switch (body) {
    case BODY_SPHEROID:
    case BODY_HEMISPHEROID:
        return iPrimitivePrecision >= 1 && iPrimitivePrecision <= kPrimitiveMaxPrecision ? 4 * iPrimitivePrecision : 0;
    case BODY_CYLINDROID:
    case BODY_CONOID: return iNbCircleSegment >= 3 && iNbCircleSegment <= 9999 ? iNbCircleSegment : 0;
    default: return 1;
    }
}

// Whether the body can be built in that box with the current settings.
bool Possible(Body body, const float* lo, const float* hi)
{
    BodyBox box;
    return RingNodes(body) > 0 && MakeBox(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], &box);
}

int Build(Body body, Layer* layer, const float* lo, const float* hi)
{
    const int n = RingNodes(body);
    switch (body) {
    case BODY_BOX: return Biblio_Box(layer, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    case BODY_SPHEROID: return Biblio_Spheroid(layer, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], n);
    case BODY_HEMISPHEROID: return Biblio_Hemispheroid(layer, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], n);
    case BODY_CYLINDROID: return Biblio_Cylindroid(layer, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], n);
    case BODY_PYRAMID: return Biblio_Pyramid(layer, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    case BODY_CONOID: return Biblio_Conoid(layer, lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], n);
    default: return 0;
    }
}

// The handler of every primitive tool: the box of the last three points.
// A flat box (a height clicked in the plane of the base, as every click of a
// top view is) builds nothing: the tool beeps and asks for the height again,
// saying how to give one.
int CreateFromPicks(Body body)
{
    if (iNbPickPoint < 3 || !pLayerCur)
        return 1;
    float lo[3], hi[3];
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis] = hi[axis] = (&pPickPoint[iNbPickPoint - 1].x)[axis];
        for (int k = 2; k <= 3; ++k) {
            const float v = (&pPickPoint[iNbPickPoint - k].x)[axis];
            lo[axis] = std::min(lo[axis], v);
            hi[axis] = std::max(hi[axis], v);
        }
    }
    if (!Possible(body, lo, hi)) {
        if (!Interactive_AskPointAgain(STR_HEIGHT_OFF_BASE))
            ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    if (Interactive_AddToUndo(pLayerCur) == UNDO_REFUSED)
        return 0;
    HDC dc = hwndDraw ? GetDC(hwndDraw) : nullptr;
    Selection_Draw(dc);
    const int ok = Build(body, pLayerCur, lo, hi);
    Selection_Draw(dc);
    if (dc)
        ReleaseDC(hwndDraw, dc);
    return ok;
}

// ---- Dialog 331: the three sizes ----------------------------------------------
constexpr int kDlgSizes = 331, kFieldSizeX = 300;

const char* pszSizesTitle = nullptr;
float* pSize[3] = {};

INT_PTR CALLBACK SizesProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_HELP: PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0); return TRUE;
    case WM_INITDIALOG: {
        EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT);
        char title[160];
        std::snprintf(title, sizeof title, "%s - %s", LS(kStrBodiesTitle), pszSizesTitle ? pszSizesTitle : "");
        SetWindowText(dialog, title);
        for (int i = 0; i < 3; ++i)
            Edit_SetFloat(dialog, kFieldSizeX + i, *pSize[i], 1, 8);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            for (int i = 0; i < 3; ++i) {
                float v;
                if (!Edit_GetFloat(dialog, kFieldSizeX + i, &v, 1, 1))
                    return TRUE;
                // A body without thickness along an axis is no body.
                if (v == 0.0f) {
                    CommonDialog_RejectField(GetDlgItem(dialog, kFieldSizeX + i));
                    return TRUE;
                }
                *pSize[i] = v;
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// ---- Dialog 352: the settings of the bodies -----------------------------------------
constexpr int kDlgSettings = 352;
enum {
    kRadioInteractive = 300,
    kRadioNumeric = 301,
    kLabelPrecision = 302,
    kFieldPrecision = 303,
    kCheckHollow = 304,
    kRadioThree = 305,
    kRadioFour = 306,
    kCheckFacets = 307
};

struct Settings {
    int* precision;
    int* facetSides;
    int* hollow;
    int* interactive;
    int command;
} settings;

// Sides can be chosen only with facets, and never for the conoid, whose
// sides are triangles whatever the setting.
void EnableSides(HWND dialog)
{
    const bool on =
        IsDlgButtonChecked(dialog, kCheckFacets) == BST_CHECKED && settings.command != CMD_BODY_SETTINGS_CONOID;
    EnableWindow(GetDlgItem(dialog, kRadioThree), on);
    EnableWindow(GetDlgItem(dialog, kRadioFour), on);
}

// The range of the first setting: spheroids take a precision, round bodies
// the nodes of a circle.
void PrecisionRange(int* lo, int* hi)
{
    if (settings.command == CMD_BODY_SETTINGS_CYLINDROID || settings.command == CMD_BODY_SETTINGS_CONOID) {
        *lo = 3;
        *hi = 9999;
    } else {
        *lo = 1;
        *hi = kPrimitiveMaxPrecision;
    }
}

INT_PTR CALLBACK SettingsProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_HELP: PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0); return TRUE;
    case WM_INITDIALOG:
        EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT | SUBCLASS_BUTTON);
        CheckRadioButton(dialog, kRadioInteractive, kRadioNumeric,
                         *settings.interactive == 1 ? kRadioInteractive : kRadioNumeric);
        if (settings.precision) {
            Edit_SetInt(dialog, kFieldPrecision, *settings.precision);
        } else {
            EnableWindow(GetDlgItem(dialog, kLabelPrecision), FALSE);
            EnableWindow(GetDlgItem(dialog, kFieldPrecision), FALSE);
        }
        CheckDlgButton(dialog, kCheckHollow, *settings.hollow == 1 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dialog, kCheckFacets, *settings.facetSides != -1 ? BST_CHECKED : BST_UNCHECKED);
        if (*settings.facetSides == 3)
            CheckRadioButton(dialog, kRadioThree, kRadioFour, kRadioThree);
        else if (*settings.facetSides == 4)
            CheckRadioButton(dialog, kRadioThree, kRadioFour, kRadioFour);
        EnableSides(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kCheckFacets: EnableSides(dialog); return TRUE;
        case IDOK: {
            *settings.interactive = IsDlgButtonChecked(dialog, kRadioInteractive) == BST_CHECKED ? 1 : 0;
            *settings.hollow = IsDlgButtonChecked(dialog, kCheckHollow) == BST_CHECKED ? 1 : 0;
            if (IsDlgButtonChecked(dialog, kCheckFacets) != BST_CHECKED)
                *settings.facetSides = -1;
            else
                *settings.facetSides = IsDlgButtonChecked(dialog, kRadioThree) == BST_CHECKED ? 3 : 4;
            if (settings.precision) {
                int lo, hi, v;
                PrecisionRange(&lo, &hi);
                if (!Edit_GetInt(dialog, kFieldPrecision, &v, INT32_MIN, INT32_MAX, 1))
                    return TRUE;
                if (v < lo || v > hi) {
                    CommonDialog_RejectField(GetDlgItem(dialog, kFieldPrecision));
                    return TRUE;
                }
                *settings.precision = v;
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

int Interactive_CreateBox(const Script*) { return CreateFromPicks(BODY_BOX); }
int Interactive_CreateSpheroid(const Script*) { return CreateFromPicks(BODY_SPHEROID); }
int Interactive_CreateHemispheroid(const Script*) { return CreateFromPicks(BODY_HEMISPHEROID); }
int Interactive_CreateCylindroid(const Script*) { return CreateFromPicks(BODY_CYLINDROID); }
int Interactive_CreatePyramid(const Script*) { return CreateFromPicks(BODY_PYRAMID); }
int Interactive_CreateConoid(const Script*) { return CreateFromPicks(BODY_CONOID); }

int Biblio_AskSizes(const char* bodyName, float* x, float* y, float* z)
{
    if (!x || !y || !z)
        return IDCANCEL;
    pszSizesTitle = bodyName;
    pSize[0] = x;
    pSize[1] = y;
    pSize[2] = z;
    HINSTANCE module = GetModuleHandle(nullptr);
    return CommonDialog_DialogBox(module, module, kDlgSizes, Utils_GetBoxOwner(), SizesProc);
}

int Biblio_EditSettings(int* precision, int* facetSides, int* hollow, int* interactive, int command)
{
    if (!facetSides || !hollow || !interactive)
        return IDCANCEL;
    settings = Settings{precision, facetSides, hollow, interactive, command};
    HINSTANCE module = GetModuleHandle(nullptr);
    return CommonDialog_DialogBox(module, module, kDlgSettings, Utils_GetBoxOwner(), SettingsProc);
}

void Biblio_CreateBodyNumeric(int command)
{
    const int index = command - CMD_BODY_PARALLELEPIPED;
    if (index < 0 || index >= BODY_COUNT || !pLayerCur)
        return;
    const Body body = static_cast<Body>(index);
    if (Biblio_AskSizes(LS(kStrFirstBodyName + 10 * index), &flPrimitiveSize[0], &flPrimitiveSize[1],
                        &flPrimitiveSize[2]) != IDOK)
        return;
    const ClickPoint& corner = pickHistory[0];
    const float lo[3] = {corner.x, corner.y, corner.z};
    const float hi[3] = {corner.x + flPrimitiveSize[0], corner.y + flPrimitiveSize[1], corner.z + flPrimitiveSize[2]};
    if (!Possible(body, lo, hi)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    if (Undo_AddToUndo(pLayerCur->iNum, 1, command, 1,
                       UNDO_NODES | UNDO_VECTORS | UNDO_FACETS | UNDO_OBJECTS | UNDO_SELECTIONS, 1) == UNDO_REFUSED)
        return;
    Selection_Draw(nullptr);
    Selection_Free(nullptr);
    Build(body, pLayerCur, lo, hi);
    Object_CreateFromSelection(pLayerCur, LS(STR_TAG_CUB + 10 * index), 1, 1);
    Selection_Draw(nullptr);
}

int Biblio_BuildExtentBoxes(void)
{
    if (!pLayer || !pLayer[0])
        return 0;
    Layer* work = pLayer[0];
    Layer_HandleDispose(work);
    work->iScreenWidth = 1;
    work->iPrintWidth = 1;
    work->iColor = 0;
    work->iLineType = 0;
    work->uFlags |= LAYER_SHOWN;
    for (int slot = LAYER_NB_INTERNAL; slot < LAYER_NB_INTERNAL + iNbLayer; ++slot) {
        const Layer* layer = pLayer[slot];
        if (!layer || layer->iNbNode <= 0 || !Layer_Ok(layer))
            continue;
        if (AddBoxCorners(work, layer->flMin, layer->flMax, 0) < 0)
            return 0;
    }
    return 1;
}
