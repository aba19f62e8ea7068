// The refinement tool: a click on a curve gives it more control nodes there
// without changing its shape. A B-spline's clicked segment becomes a curve
// of six nodes of its own, a Bezier span is split at the clicked point, a
// fitted spline gets a node on the curve.
#include <array>
#include <cstring>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"

#include "views/draw.h"
#include "views/selectiondraw.h"

#include "tools/curve.h"
#include "tools/handlerframe.h"

namespace {

using V3 = std::array<float, 3>;

// Returns a copy, so positions read before nodes are added stay valid whatever happens to the node
// array.
V3 At(const Layer* layer, int node)
{
    const Node& n = layer->pNode[node];
    return {n.x, n.y, n.z};
}

V3 Mid(const V3& a, const V3& b) { return {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f, (a[2] + b[2]) * 0.5f}; }

V3 Lerp(const V3& a, const V3& b, float t)
{
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

// The whole list is checked before anything changes, because the refinements use its entries as
// node indices without further tests.
bool ValidList(const Layer* layer, const Object& o)
{
    for (int i = 0; i < o.iNbNode; ++i)
        if (o.pNode[i] < 0 || o.pNode[i] >= layer->iNbNode)
            return false;
    return true;
}

bool SetList(Layer* layer, Object& o, const std::vector<int32_t>& list)
{
    Object_IndexDrop(layer);  // the object now holds other nodes
    // Sizes are in bytes, four per index, and the old one comes from iNbNode, so the count may
    // change only after this call. On failure the object keeps its count; a null result is
    // accepted when the new list is empty.
    if (!ALLOCPTR(&o.pNode, int64_t(o.iNbNode) * 4, int64_t(list.size()) * 4) && !list.empty())
        return false;
    if (!list.empty())
        std::memcpy(o.pNode, list.data(), list.size() * 4);
    o.iNbNode = int32_t(list.size());
    return true;
}

// A new node is the last of the layer. index is written only on success.
bool AddNode(Layer* layer, const V3& p, HDC dc, int* index)
{
    if (!Node_AddInteractive(layer, p[0], p[1], p[2], dc))
        return false;
    *index = layer->iNbNode - 1;
    return true;
}

// Objects refer to nodes by index, so the move shows in each object that shares this node. The
// stored screen position is recomputed to match the new place.
void MoveNode(Layer* layer, int node, const V3& p)
{
    Node& n = layer->pNode[node];
    n.x = p[0];
    n.y = p[1];
    n.z = p[2];
    Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
}

// Without a drawing window the DC is null, and the nodes are added with that.
HDC DrawDc() { return hwndDraw ? GetDC(hwndDraw) : nullptr; }

void ReleaseDrawDc(HDC dc)
{
    if (dc)
        ReleaseDC(hwndDraw, dc);
}

}  // namespace

int Curve_RefineSpline(Layer* layer, int object, int segment)
{
    if (!layer || object < 0 || object >= layer->iNbObject)
        return 0;
    const Object& o = layer->pObject[object];
    const int n = o.iNbNode;
    const int a = segment;
    // A closed curve's last segments wrap around its start: it is left whole.
    if (o.iType != OBJECT_TYPE_SPN || n < 3 || a < 0 || a > n - 3 || !ValidList(layer, o))
        return 0;
    // The list and the three positions are copied first, since the steps below create nodes and
    // objects and rewrite this object's list.
    const std::vector<int32_t> P(o.pNode, o.pNode + n);
    const V3 S = At(layer, P[size_t(a)]), M = At(layer, P[size_t(a) + 1]), E = At(layer, P[size_t(a) + 2]);
    // A segment runs between the midpoints of its control legs, except that an open curve starts
    // on its first control point and ends on its last.
    const V3 A = a == 0 ? S : Mid(S, M);
    const V3 B = a == n - 3 ? E : Mid(M, E);
    // This halves the quadratic arc A, M, B at C, and the next line halves both halves. For A
    // (0,0), M (4,8), B (8,0) the six nodes are (0,0), (1,2), (3,4), (5,4), (7,2), (8,0). As an
    // open B-spline they trace the same arc in four segments; the middle of the third and fourth
    // is C = (4,4).
    const V3 Q0 = Mid(A, M), Q1 = Mid(M, B), C = Mid(Q0, Q1);
    const V3 made[6] = {A, Mid(A, Q0), Mid(Q0, C), Mid(Q1, C), Mid(Q1, B), B};

    HDC dc = DrawDc();
    int first = -1, last = -1;
    bool ok = true;
    for (int k = 0; k < 6 && ok; ++k) {
        int index;
        ok = AddNode(layer, made[k], dc, &index);
        if (k == 0)
            first = index;
        last = index;
    }
    ReleaseDrawDc(dc);
    if (!ok)
        return 0;
    // The new curve is made from the current selection, so the selection must be empty on entry
    // and then hold just the six nodes added above.
    Curve_SplineCreateFromSelection(0);
    // Segments remain after the clicked one, so the old object keeps that tail, and any part
    // before the segment becomes a curve of its own. With 6 nodes and segment 2, the front is P0,
    // P1, P2, first and the tail is last, P4, P5. Ending on the shared node first or last keeps
    // each part's shape.
    if (a < n - 3) {
        if (a > 0) {
            Selection_Free(nullptr);
            for (int k = 0; k <= a; ++k)
                Selection_AddNode(layer, P[size_t(k)], 0, 0, 0);
            Selection_AddNode(layer, first, 0, 0, 0);
            Curve_SplineCreateFromSelection(0);
        }
        std::vector<int32_t> after{last};
        after.insert(after.end(), P.begin() + a + 2, P.end());
        return SetList(layer, layer->pObject[object], after) ? 1 : 0;
    }
    if (a == 0) {
        // The curve was this one segment: the new curve replaces it.
        Object_Delete(layer, object);
        return 1;
    }
    // The clicked segment was the last one, so the old object keeps the front: with 5 nodes and
    // segment 2 that is P0, P1, P2, first.
    std::vector<int32_t> before(P.begin(), P.begin() + a + 1);
    before.push_back(first);
    return SetList(layer, layer->pObject[object], before) ? 1 : 0;
}

int Curve_SplitBezier(Layer* layer, int object, int span, float t)
{
    if (!layer || object < 0 || object >= layer->iNbObject)
        return 0;
    const Object& o = layer->pObject[object];
    // Span k uses entries 3k to 3k + 3, so 7 nodes allow spans 0 and 1. Span 2 would need entry 9
    // and is refused.
    if (span < 0 || 3 * span + 3 >= o.iNbNode || !ValidList(layer, o))
        return 0;
    const int at = 3 * span;
    const int n1 = o.pNode[at + 1], n2 = o.pNode[at + 2];
    const V3 Q0 = At(layer, o.pNode[at]), Q1 = At(layer, n1), Q2 = At(layer, n2), Q3 = At(layer, o.pNode[at + 3]);
    // De Casteljau's division at t. For x values 0, 4, 12, 12 and t = 0.5: Q01 = 2, Q12 = 8, Q23 =
    // 12, R0 = 5, R1 = 10, S = 7.5. The two halves then read 0, 2, 5, 7.5 and 7.5, 10, 12, 12.
    const V3 Q01 = Lerp(Q0, Q1, t), Q12 = Lerp(Q1, Q2, t), Q23 = Lerp(Q2, Q3, t);
    const V3 R0 = Lerp(Q01, Q12, t), R1 = Lerp(Q12, Q23, t), S = Lerp(R0, R1, t);
    // The two old inner nodes serve the first half, so only three nodes are new. All four old
    // positions were read before this move.
    MoveNode(layer, n1, Q01);
    MoveNode(layer, n2, R0);
    HDC dc = DrawDc();
    int made[3];
    const bool ok =
        AddNode(layer, S, dc, &made[0]) && AddNode(layer, R1, dc, &made[1]) && AddNode(layer, Q23, dc, &made[2]);
    ReleaseDrawDc(dc);
    if (!ok)
        return 0;
    // By position: the span's inner node may also stand elsewhere in the list.
    Object& obj = layer->pObject[object];
    std::vector<int32_t> list(obj.pNode, obj.pNode + obj.iNbNode);
    // The new nodes go in just before the span's end node, in the order S, R1, Q23. Three more
    // entries keep the list at three per span plus one: 4 nodes become 7.
    list.insert(list.begin() + at + 3, made, made + 3);
    return SetList(layer, obj, list) ? 1 : 0;
}

int Curve_InsertFittedNode(Layer* layer, int object, int interval, float t)
{
    if (!layer || object < 0 || object >= layer->iNbObject)
        return 0;
    const Object& o = layer->pObject[object];
    if (!ValidList(layer, o) || o.iNbNode < 2)
        return 0;
    std::vector<V3> pts;
    // One point per list entry with none skipped, so that interval, which names a control point,
    // is also a position in the node list.
    for (int i = 0; i < o.iNbNode; ++i)
        pts.push_back(At(layer, o.pNode[i]));
    float p[3];
    // Evaluated before a node is made, so a curve with fewer than two distinct points is refused
    // without any change.
    if (!Curve_FittedPointAt(reinterpret_cast<const float(*)[3]>(pts.data()), int(pts.size()), o.iType, t, p))
        return 0;
    HDC dc = DrawDc();
    int made;
    const bool ok = AddNode(layer, V3{p[0], p[1], p[2]}, dc, &made);
    ReleaseDrawDc(dc);
    if (!ok)
        return 0;
    Object& obj = layer->pObject[object];
    std::vector<int32_t> list(obj.pNode, obj.pNode + obj.iNbNode);
    // The node goes right after the point its interval starts from: interval 1 puts it at position
    // 2. An interval out of range appends it at the end.
    const int after = interval >= 0 && interval < obj.iNbNode ? interval : obj.iNbNode - 1;
    list.insert(list.begin() + after + 1, made);
    return SetList(layer, obj, list) ? 1 : 0;
}

int Curve_RefineAtPick(const Script*)
{
    Selection_Draw(nullptr);
    Selection_Free(nullptr);
    if (iNbPickPoint <= 0 || !pPickPoint)
        return 1;
    const ClickPoint& click = PickedFromEnd(1);
    const int x = Model_TruncToInt(click.sx), y = Model_TruncToInt(click.sy);
    Layer* hit = nullptr;
    int object = -1, index = 0;
    float t = 0.0f;
    // Both loops stop at the first hit, so index and t still describe that curve and are not
    // overwritten by a later test.
    for (int i = iFirstLayer; pLayer && i <= iLastLayer && !hit; ++i) {
        Layer* layer = pLayer[i];
        for (int k = 0; layer && k < layer->iNbObject && !hit; ++k) {
            if (Curve_HitTestObject(layer, k, x, y, &index, &t)) {
                hit = layer;
                object = k;
            }
        }
    }
    // The layer of the curve is the one that changes: it is registered for
    // undo (a locked one is left alone), whichever layer is current.
    int changed = 0;
    if (hit && Layer_IsLocked(hit) != 1) {
        // Registered before the first change, so that undo gets the old state; a refusal leaves
        // the curve as it is.
        if (Interactive_AddToUndo(hit) == UNDO_REFUSED)
            return 0;
        // index means a segment, a span or an interval according to the type, and the B-spline
        // refinement needs no t. Other types leave changed at 0 and end in the beep.
        switch (hit->pObject[object].iType) {
        case OBJECT_TYPE_SPN: changed = Curve_RefineSpline(hit, object, index); break;
        case OBJECT_TYPE_BEZ: changed = Curve_SplitBezier(hit, object, index, t); break;
        case OBJECT_TYPE_SPF:
        case OBJECT_TYPE_SCF: changed = Curve_InsertFittedNode(hit, object, index, t); break;
        default: break;
        }
    }
    if (!changed)
        ErrorBeep(0, __FILE__, __LINE__);
    Layer_ShowNodeCount();
    // After a change the extrema are recomputed for the curve's layer, which need not be the
    // current one.
    Model_CalculLayerExtrema(hit && changed ? hit : pLayerCur);
    if (changed && hwndDraw)
        InvalidateRect(hwndDraw, nullptr, FALSE);
    return 1;
}
