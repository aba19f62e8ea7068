// Segment commands on the selection: multiple intersections, doubling of a
// node chain in the work plane, deletion of the selected segments. All work
// on the unlocked layers of the range and leave the node selection on what
// they made.
#include "model/vectorops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/facetselect.h"
#include "model/geom.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/modelprefs.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"

// Cuts selected segments where they cross, lays an offset copy of a selected node chain, and
// removes segments whose two ends are selected. The commands walk the layers from iFirstLayer to
// iLastLayer and change no geometry in locked ones. Cutting works from the VECTOR_SELECTED flags,
// while doubling and deleting read pSelection directly. New nodes are appended, so an index at or
// above the node count taken beforehand marks a new node; the cleaning of cut pieces and the
// numbering of a doubled chain both rest on that. New segments go through a VectorReuse kept for
// one run on one layer.
float flDoublageOffset = 0.0f;
float flDoublageRightThickness = 1.0f;
int bDoublageLeftThickness = 0;
float flDoublageThickness = 1.0f;
int bDoublageCornerJoin = 0;
int bDoublageCloseContour = 0;
int iDoublageFacetSides = 4;

namespace {

// Being squared, 0.01 lets two lines pass 0.1 apart and still count as crossing.
constexpr float kCoplanarTolerance = 0.01f;  // squared distance between the two lines
// Applied to each axis separately, so it bounds a small box around the end, not a sphere.
constexpr float kSameEnd = 0.0001f;
constexpr float kHalfPi = 1.5707964f;

HWND DrawWindow() { return Model_DrawWindow(); }

void InvalidateDrawing()
{
    if (HWND draw = DrawWindow())
        InvalidateRect(draw, nullptr, TRUE);
}

bool NearPoint(const Node& n, const float* p)
{
    return std::fabs(n.x - p[0]) <= kSameEnd && std::fabs(n.y - p[1]) <= kSameEnd && std::fabs(n.z - p[2]) <= kSameEnd;
}

// Whether p lies within the segment's extent along its longest axis. (Along
// x alone, a segment nearly parallel to another axis would decide on a
// range of rounding errors.)
bool WithinSegment(const Node& a, const Node& b, const float* p)
{
    // Example: from (0,0,0) to (1,5,2) the y axis wins and p[1] must lie in 0..5. On a tie the
    // earlier axis is kept. The extent stops at the two nodes, so a crossing on a ray beyond an
    // end does not count.
    const float ea[3] = {a.x, a.y, a.z}, eb[3] = {b.x, b.y, b.z};
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(eb[k] - ea[k]) > std::fabs(eb[axis] - ea[axis]))
            axis = k;
    float lo = std::min(ea[axis], eb[axis]), hi = std::max(ea[axis], eb[axis]);
    return p[axis] >= lo && p[axis] <= hi;
}

bool IsSelected(const Vector& v) { return (v.uFlags & VECTOR_SELECTED) != 0; }

// Splits segment `index` at node `node` (inside it): the piece from the node
// to the old end b is added (or found) and selected; the ray beyond b goes
// with it. -1 when memory runs out.
int SplitSegment(Layer* layer, VectorReuse& segments, int index, int node)
{
    // The old end and flags are copied before Add, which appends to pVector and may move it; the
    // reference to the segment is taken only afterwards.
    int oldB = layer->pVector[index].b;
    uint32_t flags = layer->pVector[index].uFlags;
    int piece = segments.Add(node, oldB);
    if (piece < 0)
        return -1;
    Vector& v = layer->pVector[index];
    v.b = node;
    // Selecting the piece lets the loops of IntersectLayer reach it later and cut it again.
    layer->pVector[piece].uFlags |= VECTOR_SELECTED;
    if (flags & VECTOR_RAY_B) {
        // The piece is stored (old b, node): the ray is now beyond its end a.
        v.uFlags &= ~static_cast<uint32_t>(VECTOR_RAY_B);
        layer->pVector[piece].uFlags |= VECTOR_RAY_A;
    }
    return piece;
}

// Crossings of one layer; false when a node or a selection entry cannot be added.
bool IntersectLayer(Layer* layer, int* added)
{
    // Counted before any cut, because the pieces added later are selected too and would raise the
    // limit. Three selected segments allow at most 3 crossings.
    int selected = 0;
    for (int i = 0; i < layer->iNbVector; ++i)
        selected += IsSelected(layer->pVector[i]) ? 1 : 0;
    // k segments cross at most k(k-1)/2 times; rounding may not invent more.
    const int64_t most = int64_t(selected) * (selected - 1) / 2;
    VectorReuse segments(layer);
    // iNbVector is read again on each pass, so pieces appended by a split get their own turn.
    // Example: (0,1) and (2,3) crossing at new node 4 become (0,4) and (2,4) plus the pieces 1-4
    // and 3-4; all four share node 4 and are not cut again.
    for (int i = 0; i < layer->iNbVector; ++i) {
        if (!IsSelected(layer->pVector[i]))
            continue;
        for (int j = i + 1; j < layer->iNbVector && *added < most; ++j) {
            if (!IsSelected(layer->pVector[j]))
                continue;
            // Read afresh for each j, since an earlier cut in this loop may have shortened segment
            // i to end at a new node. The part cut off is tested through its own entry.
            const Vector si = layer->pVector[i], sj = layer->pVector[j];
            // Segments with a common node already meet there, so a cut would only double that
            // node.
            if (si.a == sj.a || si.a == sj.b || si.b == sj.a || si.b == sj.b)
                continue;
            const Node &a1 = layer->pNode[si.a], &b1 = layer->pNode[si.b];
            const Node &a2 = layer->pNode[sj.a], &b2 = layer->pNode[sj.b];
            float p[3];
            if (!Math_IntersectLines(a1.x, a1.y, a1.z, b1.x, b1.y, b1.z, a2.x, a2.y, a2.z, b2.x, b2.y, b2.z, 0,
                                     kCoplanarTolerance, &p[0], &p[1], &p[2]))
                continue;
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
                continue;
            // A crossing on top of an existing end would leave a piece of almost no length, so it
            // is passed over.
            if (NearPoint(a1, p) || NearPoint(b1, p) || NearPoint(a2, p) || NearPoint(b2, p))
                continue;
            if (!WithinSegment(a1, b1, p) || !WithinSegment(a2, b2, p))
                continue;
            // The node references above are not used past this call, as appending a node may move
            // pNode.
            if (!Node_Add(layer, p[0], p[1], p[2], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0))
                return false;
            int node = layer->iNbNode - 1;
            ++*added;
            if (!Selection_AddNode(layer, node, 0, 0, 0))
                return false;
            Model_GetNodeScreenCoord(layer, node);
            Model_Hooks().drawNodeMark(layer, node, nullptr);
            if (SplitSegment(layer, segments, i, node) < 0 || SplitSegment(layer, segments, j, node) < 0)
                return false;
        }
    }
    return true;
}

// Removes the segments whose two ends are nodes from `first` on.
void RemoveSegmentsBetweenNew(Layer* layer, int first)
{
    // Keeps the remaining segments in order by moving them down over the removed ones; j never
    // passes i, so nothing unread is overwritten. With first 10, segment (10,12) goes and (3,10)
    // stays.
    int j = 0;
    for (int i = 0; i < layer->iNbVector; ++i) {
        const Vector& v = layer->pVector[i];
        if (v.a >= first && v.b >= first)
            continue;
        layer->pVector[j++] = v;
    }
    layer->uFlags |= LAYER_SEGMENTS_CHANGED;
    if (j == layer->iNbVector)
        return;
    layer->iNbVector = j;
    if (j == 0) {
        ALLOCPTR(&layer->pVector, 0, 0);
        layer->pVector = nullptr;
    } else {
        ALLOCPTR(&layer->pVector, -1, j * static_cast<int>(sizeof(Vector)));
    }
}

// Outside facet selection mode this does nothing. Otherwise the old facet lists are dropped in the
// whole layer range, locked layers included, before new ones are made from the node selection, so
// the callers must have set the node selection first.
void RebuildFacetSelection()
{
    if (iSelectMode != SELECT_FACETS)
        return;
    for (int s = iFirstLayer; s <= iLastLayer; ++s) {
        Layer* l = pLayer[s];
        if (l->pFacetSelection)
            ALLOCPTR(&l->pFacetSelection, 0, 0);
        l->pFacetSelection = nullptr;
        l->iNbFacetSelection = 0;
    }
    Facet_CreateSelectionWithNodeSelection();
}

// In-plane axes and normal axis of a work plane (0 XY, 1 YZ, 2 XZ).
struct PlaneAxes {
    int u, v, n;
};
// Any value but 1 and 2 gives XY, which is why Vector_DoubleChain turns plane 3 away before
// asking.
PlaneAxes AxesOf(int plane)
{
    switch (plane) {
    case 1: return {1, 2, 0};
    case 2: return {0, 2, 1};
    default: return {0, 1, 2};
    }
}

// One chain segment shifted sideways by the thickness, not yet trimmed or extended to meet its
// neighbours.
struct Offset {
    float p[3];  // start
    float q[3];  // end
};

// Where two offset segments' lines cross; false when they are parallel.
bool Cross(const Offset& a, const Offset& b, float* out)
{
    return Math_IntersectLines(a.p[0], a.p[1], a.p[2], a.q[0], a.q[1], a.q[2], b.p[0], b.p[1], b.p[2], b.q[0], b.q[1],
                               b.q[2], 0, kCoplanarTolerance, &out[0], &out[1], &out[2]) != 0 &&
           std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

}  // namespace

extern "C" int Vector_MultipleIntersections(int clean)
{
    if (!pLayer)
        return 1;
    Model_Hooks().drawSelection();
    // Has to run while the node selection still stands, because the loop below clears it in each
    // layer it cuts.
    if (Vector_SelectFromNodeSelection() == 0) {
        Model_Hooks().drawSelection();
        return 1;
    }
    int result = 1;
    for (int s = iFirstLayer; s <= iLastLayer && result; ++s) {
        Layer* layer = pLayer[s];
        if (Layer_IsLocked(layer) || layer->iNbSelection <= 0 || layer->iNbVector <= 0)
            continue;
        bool any = false;
        for (int i = 0; i < layer->iNbVector && !any; ++i)
            any = IsSelected(layer->pVector[i]);
        if (!any)
            continue;
        // Taken before any cut: nodes from this index on are the crossings, which
        // RemoveSegmentsBetweenNew relies on.
        int first = layer->iNbNode;
        Node_ClearSelection(layer);
        int added = 0;
        if (!IntersectLayer(layer, &added))
            result = 0;
        if (added > 0)
            Layer_ShowNodeCount();
        if (result && clean == 1 && added > 0)
            RemoveSegmentsBetweenNew(layer, first);
    }
    if (!result)
        return 0;
    RebuildFacetSelection();
    // Cleaning takes segments off the drawing, so the whole window is repainted; without it,
    // drawing the selection is enough.
    if (clean == 1)
        InvalidateDrawing();
    else
        Model_Hooks().drawSelection();
    return 1;
}

// Builds one offset line per chain segment, then places each new node where neighbouring lines
// cross. The chain follows the order of pSelection, not the segments of the layer. Plane 3 returns
// 1 with nothing built. If an add fails midway, the nodes made so far stay and the selection is
// still the old chain.
extern "C" int Vector_DoubleChain(Layer* layer, float h, float t, int join, int close, int facets, int side)
{
    if (!layer || layer->iNbSelection < 2 || !std::isfinite(h) || !std::isfinite(t))
        return 0;
    int plane = Math_GetWorkPlane();
    if (plane == 3)
        return 1;
    const PlaneAxes ax = AxesOf(plane);
    std::vector<int> chain;
    for (int i = 0; i < layer->iNbSelection; ++i) {
        int k = layer->pSelection[i];
        if (k >= 0 && k < layer->iNbNode)
            chain.push_back(k);
    }
    int n = static_cast<int>(chain.size());
    if (n < 2)
        return 0;
    auto coords = [&](int node, float* out) {
        const Node& p = layer->pNode[node];
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
    };
    // Offset of the chain segment from node a to node b.
    auto offset = [&](int a, int b) {
        float pa[3], pb[3];
        coords(a, pa);
        coords(b, pb);
        // A quarter turn from the segment's direction, clockwise for side 1. In XY with t = 1, the
        // segment (0,0)-(10,0) gives du = 0 and dv = -1, so its offset runs along y = -1.
        float angle = Math_Angle2D(pa[ax.u], pa[ax.v], pb[ax.u], pb[ax.v]) + (side == 1 ? -kHalfPi : kHalfPi);
        float du = t * std::cos(angle), dv = t * std::sin(angle);
        Offset o;
        std::memcpy(o.p, pa, sizeof pa);
        std::memcpy(o.q, pb, sizeof pb);
        o.p[ax.u] += du;
        o.p[ax.v] += dv;
        o.q[ax.u] += du;
        o.q[ax.v] += dv;
        // The height of the chain nodes is dropped: both ends get h, so all offset lines lie in
        // one plane and can cross.
        o.p[ax.n] = o.q[ax.n] = h;
        return o;
    };
    std::vector<Offset> segs;
    for (int k = 0; k + 1 < n; ++k)
        segs.push_back(offset(chain[size_t(k)], chain[size_t(k + 1)]));
    Offset closing{};
    if (close)
        closing = offset(chain[size_t(n - 1)], chain[0]);

    const int first = layer->iNbNode;
    auto addNode = [&](const float* p) {
        return Node_Add(layer, p[0], p[1], p[2], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0) != 0;
    };
    // New node k belongs to chain node k. This holds only while addNode is called once per chain
    // node, in order, with no other node added between.
    auto newNode = [&](int k) { return first + k; };
    // The corners run around the rim: along the chain from c0 to c1, then back along the new nodes
    // from m1 to m0. A facets value other than 3 or 4 counts as success without a facet.
    auto band = [&](int c0, int c1, int m1, int m0) {
        if (facets != 3 && facets != 4)
            return true;
        int color = iFrontColor;
        return Facet_AddQuad(layer, 1, color, c0, c1, m1, m0, nullptr, 0, 0, facets == 3 ? 1 : 0) == 1;
    };
    // Joins a new node to the one before it, and to its chain node.
    VectorReuse segments(layer);
    auto link = [&](int k) {
        if (k > 0)
            segments.Add(newNode(k - 1), newNode(k));
        if (join)
            segments.Add(chain[size_t(k)], newNode(k));
    };

    if (!addNode(segs[0].p))
        return 0;
    link(0);
    for (int k = 1; k < n; ++k) {
        float p[3];
        bool last = k == n - 1;
        if (!last) {
            // Example: chain (0,0), (10,0), (10,10) with t = 1 on side 1 gives the lines y = -1
            // and x = 11, so the middle node lands at (11,-1). Parallel lines have no crossing,
            // and the end of the previous offset is used instead.
            if (!Cross(segs[size_t(k - 1)], segs[size_t(k)], p))
                std::memcpy(p, segs[size_t(k - 1)].q, sizeof p);
        } else if (close) {
            if (!Cross(segs[size_t(k - 1)], closing, p))
                std::memcpy(p, segs[size_t(k - 1)].q, sizeof p);
        } else {
            std::memcpy(p, segs[size_t(k - 1)].q, sizeof p);
        }
        if (!addNode(p))
            return 0;
        link(k);
        if (!band(chain[size_t(k - 1)], chain[size_t(k)], newNode(k), newNode(k - 1)))
            return 0;
    }
    if (close) {
        // For a chain of two nodes this pair is already joined by link(1), and Add finds that
        // segment again whichever way round the ends are given.
        segments.Add(newNode(n - 1), newNode(0));
        float p[3];
        // Node 0 was laid at the plain start of the first offset; in a closed chain it belongs on
        // the corner with the closing line. Moving it in place keeps its index, so the segments
        // already attached to it follow.
        if (Cross(closing, segs[0], p)) {
            Node& f = layer->pNode[first];
            f.x = p[0];
            f.y = p[1];
            f.z = p[2];
        }
        if (!band(chain[size_t(n - 1)], chain[0], newNode(0), newNode(n - 1)))
            return 0;
    }
    Model_CalculLayerExtrema(layer);
    Node_ClearSelection(layer);
    // Asked for in one go, so a failure shows before any new node is selected.
    if (!Selection_AddNodeNb(layer, n))
        return 0;
    for (int k = 0; k < n; ++k)
        Selection_AddNode(layer, newNode(k), 1, 0, 0);
    return 1;
}

extern "C" int Vector_DoubleSelection(void)
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (layer->iNbSelection < 2 || Layer_IsLocked(layer)) {
            if (layer->iNbSelection > 0)
                Node_ClearSelection(layer);
            continue;
        }
        // Vector_DoubleChain replaces the selection with its new nodes, so the original chain is
        // kept aside for the left-hand run.
        std::vector<int32_t> copy;
        if (bDoublageLeftThickness)
            copy.assign(layer->pSelection, layer->pSelection + layer->iNbSelection);
        Vector_DoubleChain(layer, flDoublageOffset, flDoublageRightThickness, bDoublageCornerJoin,
                           bDoublageCloseContour, iDoublageFacetSides, 1);
        if (bDoublageLeftThickness) {
            // The right-hand nodes are saved, the chain is selected again for the left run, and
            // the right nodes are then added back. A chain of 3 nodes thus ends with 6 new nodes
            // selected.
            std::vector<int32_t> right(layer->pSelection, layer->pSelection + layer->iNbSelection);
            Node_ClearSelection(layer);
            if (!Selection_AddNodeNb(layer, static_cast<int>(copy.size())))
                continue;
            for (int32_t k : copy)
                Selection_AddNode(layer, k, 1, 0, 0);
            Vector_DoubleChain(layer, flDoublageOffset, flDoublageThickness, bDoublageCornerJoin, bDoublageCloseContour,
                               iDoublageFacetSides, 0);
            if (Selection_AddNodeNb(layer, static_cast<int>(right.size())))
                for (int32_t k : right)
                    Selection_AddNode(layer, k, 1, 0, 0);
        }
    }
    Layer_ShowNodeCount();
    RebuildFacetSelection();
    Model_Calcul(5, Model_DrawRect());
    InvalidateDrawing();
    return 1;
}

// Goes by the selected nodes, not by the VECTOR_SELECTED flags of the segments.
extern "C" int Vector_DeleteSelected(void)
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (Layer_IsLocked(layer) || layer->iNbSelection < 2 || layer->iNbVector <= 0)
            continue;
        std::vector<uint8_t> marked(static_cast<size_t>(layer->iNbNode), 0);
        // Counts a node once even if it is listed twice: in a layer of 4 nodes, the selection 0,
        // 1, 1, 2 gives 3 and does not pass for a full one.
        int distinct = 0;
        for (int i = 0; i < layer->iNbSelection; ++i) {
            int k = layer->pSelection[i];
            if (k >= 0 && k < layer->iNbNode && !marked[size_t(k)]) {
                marked[size_t(k)] = 1;
                ++distinct;
            }
        }
        int j = 0;
        // With every node selected the scan is skipped and j stays 0, which removes all segments.
        // Otherwise a segment with an end outside the node array is kept.
        if (distinct < layer->iNbNode) {
            for (int i = 0; i < layer->iNbVector; ++i) {
                const Vector& v = layer->pVector[i];
                bool both = v.a >= 0 && v.b >= 0 && v.a < layer->iNbNode && v.b < layer->iNbNode &&
                            marked[size_t(v.a)] && marked[size_t(v.b)];
                if (!both)
                    layer->pVector[j++] = v;
            }
            // Nothing was removed, so the array and the changed flag are left alone.
            if (j == layer->iNbVector)
                continue;
        }
        layer->iNbVector = j;
        if (j == 0) {
            ALLOCPTR(&layer->pVector, 0, 0);
            layer->pVector = nullptr;
        } else {
            ALLOCPTR(&layer->pVector, -1, j * static_cast<int>(sizeof(Vector)));
        }
        layer->uFlags |= LAYER_SEGMENTS_CHANGED;
    }
    InvalidateDrawing();
    return 1;
}
