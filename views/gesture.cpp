// Selection gestures: select all, rubber band / lasso / polygon, contour from
// a point and chain ordering. Everything goes through the node, facet and
// object selections and honours the selection kind, the selectable layers and
// the depth filter.
#include "views/gesture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/alloc.h"
#include "model/depth.h"
#include "model/facet.h"
#include "model/facetselect.h"
#include "model/geom.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/utils.h"
#include "model/vector.h"

namespace {

constexpr int kFree = 0x7FFFFFFE;  // selected node without a successor yet
constexpr double kTwoPi = 6.283185307179586;

bool Accepted(const Node& node) { return Depth_IsInFilter(&node) == 1; }

bool Finite(float x, float y) { return std::fabs(x) < 1e8f && std::fabs(y) < 1e8f; }

// Strictly inside the rectangle, or failing that inside the region.
bool Inside(float x, float y, HRGN region, const RECT* rect)
{
    if (!Finite(x, y))
        return false;
    if (rect && rect->left < x && x < rect->right && rect->top < y && y < rect->bottom)
        return true;
    return region && PtInRegion(region, int(x), int(y));
}

bool NodeInside(const Node& n, HRGN region, const RECT* rect, bool truncate)
{
    if (truncate && Finite(n.sx, n.sy))
        return Inside(float(int(n.sx)), float(int(n.sy)), region, rect);
    return Inside(n.sx, n.sy, region, rect);
}

// Every node of the list valid, inside and accepted; `empty` answers for none.
bool NodesInside(const Layer* layer, const int32_t* nodes, int count, HRGN region, const RECT* rect, bool empty)
{
    if (count <= 0 || !nodes)
        return empty;
    for (int k = 0; k < count; ++k) {
        int n = int(uint32_t(nodes[k]) & FACET_NODE_MASK);
        if (n >= layer->iNbNode || !NodeInside(layer->pNode[n], region, rect, false) || !Accepted(layer->pNode[n]))
            return false;
    }
    return true;
}

bool NodesAccepted(const Layer* layer, const int32_t* nodes, int count)
{
    for (int k = 0; nodes && k < count; ++k) {
        int n = int(uint32_t(nodes[k]) & FACET_NODE_MASK);
        if (n >= layer->iNbNode || !Accepted(layer->pNode[n]))
            return false;
    }
    return true;
}

bool SetNodeSelection(Layer* layer, const std::vector<int32_t>& nodes)
{
    if (layer->pSelection)
        ALLOCPTR(&layer->pSelection, layer->iNbSelection * 4, 0);
    layer->pSelection = nullptr;
    layer->iNbSelection = 0;
    if (nodes.empty())
        return true;
    if (!ALLOCPTR(&layer->pSelection, 0, int(nodes.size()) * 4))
        return false;
    std::memcpy(layer->pSelection, nodes.data(), nodes.size() * 4);
    layer->iNbSelection = int(nodes.size());
    return true;
}

bool IsCurve(const Object& o) { return o.iType >= OBJECT_TYPE_SPN && o.iType <= OBJECT_TYPE_BEZ; }

bool ObjectAccepted(const Layer* layer, const Object& o) { return NodesAccepted(layer, o.pNode, o.iNbNode); }

// Neighbours of a node in segment order.
std::vector<int> Neighbours(const Layer* layer, int node)
{
    std::vector<int> out;
    for (int i = 0; i < layer->iNbVector; ++i) {
        const Vector& v = layer->pVector[i];
        if (v.a == node && v.b != node)
            out.push_back(v.b);
        else if (v.b == node && v.a != node)
            out.push_back(v.a);
    }
    return out;
}

int MatchAperture() { return Match_Aperture(); }

void ToggleRegionObjects(Layer* layer, HRGN region, const RECT* rect, int toggle, bool& hit);

bool NodesKindInRegion(Layer* layer, HRGN region, const RECT* rect, int mode, bool shift)
{
    bool hit = false;
    std::vector<uint8_t> mark(size_t(layer->iNbNode), 0);
    for (int i = 0; i < layer->iNbSelection; ++i)
        if (layer->pSelection[i] >= 0 && layer->pSelection[i] < layer->iNbNode)
            mark[size_t(layer->pSelection[i])] = 1;

    if (mode == GESTURE_TOGGLE) {
        std::vector<uint8_t> was = mark;
        for (int n = 0; n < layer->iNbNode; ++n) {
            const Node& node = layer->pNode[n];
            if ((node.uFlags & NODE_HIDDEN) || !NodeInside(node, region, rect, true) || !Accepted(node))
                continue;
            mark[size_t(n)] ^= 1;
            hit = true;
        }
        if (!hit)
            return false;
        // The nodes kept in their old order, then the new ones by index.
        std::vector<int32_t> order;
        std::vector<uint8_t> taken(size_t(layer->iNbNode), 0);
        for (int i = 0; i < layer->iNbSelection; ++i) {
            int n = layer->pSelection[i];
            if (n >= 0 && n < layer->iNbNode && mark[size_t(n)] && !taken[size_t(n)]) {
                taken[size_t(n)] = 1;
                order.push_back(n);
            }
        }
        for (int n = 0; n < layer->iNbNode; ++n)
            if (mark[size_t(n)] && !was[size_t(n)])
                order.push_back(n);
        SetNodeSelection(layer, order);
        return true;
    }

    // Toggled in one pass over the list, then marked.
    std::vector<int> toggled;
    for (int n = 0; n < layer->iNbNode; ++n) {
        const Node& node = layer->pNode[n];
        if ((node.uFlags & NODE_HIDDEN) || !NodeInside(node, region, rect, true) || !Accepted(node))
            continue;
        hit = true;
        if (bool(mark[size_t(n)]) == shift)
            toggled.push_back(n);
    }
    if (!Selection_AddNodes(layer, toggled.data(), int(toggled.size()), 1, 1))
        return hit;
    Model_Hooks().invertNodeMarks(layer, toggled.data(), int(toggled.size()));
    return hit;
}

bool FacetsKindInRegion(Layer* layer, HRGN region, const RECT* rect)
{
    bool hit = false;
    for (int f = 0; f < layer->iNbFacet; ++f) {
        int n = 0;
        const int32_t* refs = Facet_UsableRefs(layer, f, &n);
        if (!refs || !NodesInside(layer, refs, n, region, rect, false))
            continue;
        hit = true;
        if (!Facet_AddToSelection(layer, f, 0, 1, 1))
            break;
    }
    return hit;
}

bool CotationsKindInRegion(Layer* layer, HRGN region, const RECT* rect)
{
    bool hit = false;
    for (int i = 0; i < layer->iNbCotation; ++i) {
        POINT frame[4];
        if (!Model_Hooks().cotationIsVisible(layer, i) || !Model_Hooks().cotationScreenFrame(layer, i, frame))
            continue;
        bool inside = true;
        for (const POINT& p : frame)
            inside = inside && Inside(float(p.x), float(p.y), region, rect);
        int count = 0;
        const int32_t* nodes = Model_Hooks().cotationNodes(layer, i, &count);
        if (!inside || !NodesAccepted(layer, nodes, count))
            continue;
        hit = true;
        if (!Model_Hooks().cotationAddToSelection(layer, i, 0, 1))
            break;
    }
    return hit;
}

void ToggleRegionObjects(Layer* layer, HRGN region, const RECT* rect, int toggle, bool& hit)
{
    for (int i = 0; i < layer->iNbObject; ++i) {
        if (!(layer->pObject[i].uFlags & OBJECT_ROOT))
            continue;
        if (Object_IsInRegion(layer, i, region, rect)) {
            hit = true;
            Object_AddToSelection(layer, i, toggle);
        } else if (Object_SelectChildrenInRegion(layer, i, region, rect, toggle)) {
            hit = true;
        }
    }
}

bool ChildrenInRegion(Layer* layer, int object, HRGN region, const RECT* rect, int toggle, int depth)
{
    // Inclusion makes the hierarchy acyclic; a damaged one must not loop.
    if (depth > layer->iNbObject)
        return false;
    const Object& o = layer->pObject[object];
    bool hit = false;
    for (int c = 0; c < o.iNbChild && o.pChild; ++c) {
        int child = o.pChild[c];
        if (child < 0 || child >= layer->iNbObject || child == object)
            continue;
        if (Object_IsInRegion(layer, child, region, rect)) {
            Object_AddToSelection(layer, child, toggle);
            hit = true;
        } else if (ChildrenInRegion(layer, child, region, rect, toggle, depth + 1)) {
            hit = true;
        }
    }
    return hit;
}

// Best turn from C among its neighbours other than P; forward walks turn one
// way, backward walks the other. -1 when C has no other neighbour.
int NextContourNode(const Layer* layer, int p, int c, bool forward)
{
    const Node& cn = layer->pNode[c];
    const Node& pn = layer->pNode[p];
    double a0 = Math_Angle2D(cn.sx, cn.sy, pn.sx, pn.sy);
    int best = -1;
    double bestTurn = 0;
    for (int n : Neighbours(layer, c)) {
        if (n == p)
            continue;
        double a = Math_Angle2D(cn.sx, cn.sy, layer->pNode[n].sx, layer->pNode[n].sy);
        double turn = forward ? (a <= a0 ? a0 - a : a0 - a + kTwoPi) : (a >= a0 ? a : a + kTwoPi) - a0;
        if (best < 0 || turn < bestTurn) {
            best = n;
            bestTurn = turn;
        }
    }
    return best;
}

}  // namespace

extern "C" void Selection_SelectAll(void)
{
    Model_Hooks().drawSelection();
    Selection_Free(nullptr);
    bool facets = false, cotations = false;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (!Selection_IsLayerSelectable(layer))
            continue;
        switch (iSelectMode) {
        case SELECT_NODES: {
            std::vector<int32_t> nodes;
            for (int n = 0; n < layer->iNbNode; ++n)
                if (Accepted(layer->pNode[n]))
                    nodes.push_back(n);
            SetNodeSelection(layer, nodes);
            break;
        }
        case SELECT_FACETS:
            for (int f = 0; f < layer->iNbFacet; ++f) {
                int n = 0;
                const int32_t* refs = Facet_UsableRefs(layer, f, &n);
                if (!refs || !NodesAccepted(layer, refs, n))
                    continue;
                if (!Facet_AddToSelection(layer, f, 0, 0, 0))
                    break;
                facets = true;
            }
            break;
        case SELECT_COTATIONS:
            for (int i = 0; i < layer->iNbCotation; ++i) {
                int count = 0;
                const int32_t* nodes = Model_Hooks().cotationNodes(layer, i, &count);
                if (Model_Hooks().cotationIsVisible(layer, i) && NodesAccepted(layer, nodes, count)) {
                    Model_Hooks().cotationAddToSelection(layer, i, 0, 0);
                    cotations = true;
                }
            }
            break;
        case SELECT_OBJECTS:
        case SELECT_CURVES:
            for (int i = 0; i < layer->iNbObject; ++i) {
                const Object& o = layer->pObject[i];
                if ((iSelectMode == SELECT_OBJECTS || IsCurve(o)) && ObjectAccepted(layer, o) &&
                    !Object_AddToSelection(layer, i, 0))
                    break;
            }
            break;
        default: break;
        }
    }
    if (facets)
        Facet_SelectNodesOfSelectedFacets();
    if (cotations)
        Model_Hooks().cotationSelectNodesOfSelection();
    if (iSelectMode == SELECT_COTATIONS)
        Model_Hooks().cotationSelectionToDialog();
    Model_Hooks().drawSelection();
    ObjectManager_ResetNeeded(4);
}

extern "C" int Selection_SelectInRegion(HRGN region, const RECT* rect, int mode)
{
    if (!region && !rect)
        return 0;
    const bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    bool hit = false, facets = false, cotations = false;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (!Selection_IsLayerSelectable(layer) || (layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE)
            continue;
        switch (iSelectMode) {
        case SELECT_NODES: hit = NodesKindInRegion(layer, region, rect, mode, shift) || hit; break;
        case SELECT_FACETS:
            facets = true;
            hit = FacetsKindInRegion(layer, region, rect) || hit;
            break;
        case SELECT_COTATIONS:
            cotations = CotationsKindInRegion(layer, region, rect) || cotations;
            hit = hit || cotations;
            break;
        case SELECT_OBJECTS: ToggleRegionObjects(layer, region, rect, shift ? 1 : 0, hit); break;
        case SELECT_CURVES:
            for (int i = 0; i < layer->iNbObject; ++i) {
                const Object& o = layer->pObject[i];
                if (!IsCurve(o) || !NodesInside(layer, o.pNode, o.iNbNode, region, rect, true))
                    continue;
                hit = true;
                Object_AddToSelection(layer, i, 1);
            }
            break;
        default: break;
        }
    }
    if (facets)
        Facet_SelectNodesOfSelectedFacets();
    if (cotations)
        Model_Hooks().cotationSelectNodesOfSelection();
    return hit ? 1 : 0;
}

extern "C" int Object_IsInRegion(Layer* layer, int object, HRGN region, const RECT* rect)
{
    if (!layer || object < 0 || object >= layer->iNbObject)
        return 0;
    const Object& o = layer->pObject[object];
    return NodesInside(layer, o.pNode, o.iNbNode, region, rect, false) ? 1 : 0;
}

extern "C" int Object_SelectChildrenInRegion(Layer* layer, int object, HRGN region, const RECT* rect, int toggle)
{
    if (!layer || object < 0 || object >= layer->iNbObject)
        return 0;
    return ChildrenInRegion(layer, object, region, rect, toggle, 0) ? 1 : 0;
}

extern "C" int Selection_SelectContour(int x, int y)
{
    Layer_ClassifyScreenBoxes(Model_DrawRect());
    Layer* layer = nullptr;
    int a = -1, b = -1;
    const int step = std::max(1, 2 * MatchAperture() - 2);
    while (!Vector_PickAtPoint(x, y, &layer, &a, &b, 0)) {
        x += step;
        if (x > Model_DrawRect()->right) {
            ErrorBeep(0, __FILE__, __LINE__);  // nothing was erased yet
            return 0;
        }
    }
    Model_Hooks().drawSelection();
    Selection_Free(nullptr);
    if (!layer || a < 0 || b < 0 || a >= layer->iNbNode || b >= layer->iNbNode ||
        layer->pNode[a].sy == layer->pNode[b].sy) {
        Model_Hooks().drawSelection();
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    std::vector<int32_t> chain;
    if (layer->pNode[a].sy < layer->pNode[b].sy)
        chain = {a, b};
    else
        chain = {b, a};
    std::vector<uint8_t> in(size_t(layer->iNbNode), 0);
    in[size_t(a)] = in[size_t(b)] = 1;

    bool closed = false;
    for (int p = chain[0], c = chain[1];;) {
        int n = NextContourNode(layer, p, c, true);
        if (n == chain[0]) {
            closed = true;
            break;
        }
        if (n < 0 || in[size_t(n)])
            break;
        in[size_t(n)] = 1;
        chain.push_back(n);
        p = c;
        c = n;
    }
    if (!closed) {
        const size_t forward = chain.size();
        for (int p = chain[1], c = chain[0];;) {
            int n = NextContourNode(layer, p, c, false);
            if (n < 0 || in[size_t(n)])
                break;
            in[size_t(n)] = 1;
            chain.push_back(n);
            p = c;
            c = n;
        }
        // The backward part leads up to the start: put it first, reversed,
        // so that the list runs from one end of the chain to the other.
        std::reverse(chain.begin() + long(forward), chain.end());
        std::rotate(chain.begin(), chain.begin() + long(forward), chain.end());
    }
    SetNodeSelection(layer, chain);
    Model_Hooks().drawSelection();
    return 1;
}

extern "C" int Selection_SetNodes(Layer* layer, const int32_t* nodes, int count)
{
    if (!layer || count < 0 || (count > 0 && !nodes))
        return 0;
    return SetNodeSelection(layer, std::vector<int32_t>(nodes, nodes + count)) ? 1 : 0;
}

extern "C" int Selection_ReverseChainFrom(int* successor, int node, int newSuccessor, int bound, int depth)
{
    // Walked without recursion: chains may be as long as the selection.
    std::vector<int> walk;
    for (int n = node; n != kFree; n = successor[n]) {
        if (depth + int(walk.size()) >= bound || n == INT_MAX)
            return 0;
        walk.push_back(n);
    }
    for (size_t i = walk.size(); i-- > 1;)
        successor[walk[i]] = walk[i - 1];
    successor[node] = newSuccessor;
    return 1;
}

extern "C" int Selection_NextChainNode(Layer* layer, int* previous, int* current, int* next)
{
    *previous = *current;
    *current = *next;
    *next = -1;
    if (!layer || *current < 0 || *current >= layer->iNbNode)
        return 0;
    for (int n : Neighbours(layer, *current))
        if (n != *previous) {
            *next = n;
            return 1;
        }
    return 0;
}

namespace {

// Links S to N in the successor table; false when the chain cannot turn.
bool Link(std::vector<int>& succ, int s, int n, int bound)
{
    if (succ[size_t(s)] == kFree)
        succ[size_t(s)] = n;
    else if (succ[size_t(n)] == kFree)
        succ[size_t(n)] = s;
    else
        return Selection_ReverseChainFrom(succ.data(), s, n, bound, 0) == 1;
    return true;
}

}  // namespace

extern "C" void Selection_OrderAlongSegments(Layer* layer, int interactive)
{
    if (!layer || layer->iNbSelection < 2 || !layer->pSelection)
        return;
    std::vector<int> succ(size_t(layer->iNbNode), INT_MAX);
    std::vector<int32_t> selected;
    for (int i = 0; i < layer->iNbSelection; ++i) {
        int n = layer->pSelection[i];
        if (n >= 0 && n < layer->iNbNode && succ[size_t(n)] == INT_MAX) {
            succ[size_t(n)] = kFree;
            selected.push_back(n);
        }
    }
    const int count = int(selected.size());
    if (count < 2)
        return;

    std::vector<std::vector<int>> adjacent(size_t(layer->iNbNode));
    for (int i = 0; i < layer->iNbVector; ++i) {
        const Vector& v = layer->pVector[i];
        if (v.a < 0 || v.b < 0 || v.a >= layer->iNbNode || v.b >= layer->iNbNode || v.a == v.b)
            continue;
        if (succ[size_t(v.a)] != INT_MAX && succ[size_t(v.b)] != INT_MAX) {
            adjacent[size_t(v.a)].push_back(v.b);
            adjacent[size_t(v.b)].push_back(v.a);
        }
    }
    int links = 0;
    for (int s : selected)
        for (int n : adjacent[size_t(s)]) {
            if (succ[size_t(s)] == n || succ[size_t(n)] == s)
                continue;
            if (!Link(succ, s, n, count))
                return;
            ++links;
        }
    if (links < count - 1) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }

    std::vector<int> pred(size_t(layer->iNbNode), 0);
    for (int s : selected)
        if (succ[size_t(s)] != kFree)
            ++pred[size_t(succ[size_t(s)])];
    int addedFrom = -1, addedTo = -1;
    if (links == count - 1) {
        int ends[2], nbEnds = 0;
        for (int s : selected) {
            if ((succ[size_t(s)] != kFree) + pred[size_t(s)] != 1)
                continue;
            if (nbEnds == 2)
                return;
            ends[nbEnds++] = s;
        }
        if (nbEnds != 2 || !Link(succ, ends[0], ends[1], count))
            return;
        if (succ[size_t(ends[0])] == ends[1]) {
            addedFrom = ends[0];
            addedTo = ends[1];
        } else {
            addedFrom = ends[1];
            addedTo = ends[0];
        }
    } else {
        for (int s : selected)
            if (pred[size_t(s)] == 0)
                return;
    }

    // Read the ring from its lowest node; it must pass every selected node.
    const int start = *std::min_element(selected.begin(), selected.end());
    std::vector<int32_t> list{start};
    for (int n = succ[size_t(start)]; n != start; n = succ[size_t(n)]) {
        if (n < 0 || n >= layer->iNbNode || succ[size_t(n)] == INT_MAX || int(list.size()) >= count)
            return;
        list.push_back(n);
    }
    if (int(list.size()) != count)
        return;

    bool reversed = false;
    if (interactive == 1)
        reversed = Model_Hooks().chooseRingDirection(layer, list.data(), count) != 0;
    else
        Model_Hooks().drawSelection();

    std::vector<int32_t> order;
    if (addedFrom < 0) {
        order = list;
        if (reversed)
            std::reverse(order.begin() + 1, order.end());
    } else {
        // Open: from the end the added link reaches, along the ring, to the
        // other end, never crossing the added link.
        long at = long(std::find(list.begin(), list.end(), addedTo) - list.begin());
        for (int k = 0; k < count; ++k)
            order.push_back(list[size_t((at + k) % count)]);
        if (reversed)
            std::reverse(order.begin(), order.end());
    }
    if (interactive == 1)
        Model_Hooks().drawSelection();
    SetNodeSelection(layer, order);
    Model_Hooks().drawSelection();
}
