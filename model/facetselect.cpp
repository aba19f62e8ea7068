// The facet selection of each layer: picking facets under the pointer, the
// inverted marks of selected facets, normals and edges drawn on demand, and
// the facet commands. The node selection mirrors the facet selection in the
// facets kind, so most operations here rebuild one from the other.
#include "model/facetselect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "model/alloc.h"
#include "model/camera.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/facetdivide.h"
#include "model/facetmerge.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/modelprefs.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"
#include "model/visiblefacet.h"

namespace {

// Keeps a list of facet indices per layer, grown by AppendFacet and released by
// FreeFacetSelection, and runs the facet commands over it. Picking reports only a slot and an
// index; putting that facet into the list is a separate call to Facet_AddToSelection. The commands
// walk the slots from iFirstLayer to iLastLayer, and those that edit facets pass over locked
// layers. Entries are plain positions in pFacet, so a deletion can make them stale, and code that
// reads pFacet through them checks the range first. The last pick is shared by successive calls to
// Facet_PickAtPoint, which resumes just behind it.
int iPickSlot = -1;  // last picked facet, so that repeated clicks cycle
int iPickFacet = -1;

// The range is tested before pLayer is read, so a pick slot that is unset or left over from a
// larger range can be passed in.
bool InRange(int slot) { return pLayer && slot >= iFirstLayer && slot <= iLastLayer && pLayer[slot]; }

bool Outside(const Layer* layer) { return (layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE; }

// Appends one index to the facet selection, growing it by one.
bool AppendFacet(Layer* layer, int index)
{
    // The count rises only after the array has grown and the entry is written, so a failed growth
    // leaves it as it was. With three entries the array goes from 12 to 16 bytes. Duplicates are
    // not looked for; that is up to the caller.
    int count = layer->iNbFacetSelection;
    if (!ALLOCPTR(&layer->pFacetSelection, layer->pFacetSelection ? count * 4 : 0, (count + 1) * 4))
        return false;
    layer->pFacetSelection[count] = index;
    layer->iNbFacetSelection = count + 1;
    return true;
}

// The byte size handed to ALLOCPTR comes from the count, so the count is cleared last. The node
// selection is left alone.
void FreeFacetSelection(Layer* layer)
{
    if (layer->pFacetSelection)
        ALLOCPTR(&layer->pFacetSelection, layer->iNbFacetSelection * 4, 0);
    layer->pFacetSelection = nullptr;
    layer->iNbFacetSelection = 0;
}

}  // namespace

bool Facet_ScreenPolygon(const Layer* layer, int index, std::vector<POINT>& points)
{
    int n = 0;
    const int32_t* refs = Facet_UsableRefs(layer, index, &n);
    // The limit is checked before the points are sized. On false the vector may hold old or partly
    // filled points, so callers must test the result before using it.
    if (!refs || n > FACET_MAX_NODES)
        return false;
    points.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const Node& node = layer->pNode[Facet_RefNode(refs[i])];
        // One hidden node rejects the whole polygon, which makes Facet_PickAtPoint turn to the
        // fragments instead.
        if (node.uFlags & NODE_HIDDEN)
            return false;
        // Positions far off screen cannot be hit and would not fit a POINT.
        if (!(std::fabs(node.sx) < 1e8f && std::fabs(node.sy) < 1e8f))
            return false;
        // The conversion drops the fraction toward zero, so 12.9 becomes 12 and -0.5 becomes 0.
        points[size_t(i)] = POINT{LONG(node.sx), LONG(node.sy)};
    }
    return true;
}

RECT Facet_PolygonBounds(const std::vector<POINT>& points)
{
    // The first point seeds all four sides, so the vector must not be empty. Points (2,3), (8,1),
    // (5,9) give left 2, top 1, right 8, bottom 9.
    RECT box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& p : points) {
        box.left = std::min(box.left, p.x);
        box.right = std::max(box.right, p.x);
        box.top = std::min(box.top, p.y);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

namespace {

bool PolygonHit(const std::vector<POINT>& points, int x, int y)
{
    // The box test spares most facets the cost of a GDI region. PtInRect leaves out the right and
    // bottom sides, so a polygon whose points share one x or one y has an empty box and is not
    // hit.
    RECT box = Facet_PolygonBounds(points);
    if (!PtInRect(&box, POINT{x, y}))
        return false;
    // WINDING counts the parts where a self-crossing contour overlaps itself in the same direction
    // as inside. The region is a GDI object and has to be deleted before returning.
    HRGN region = CreatePolygonRgn(points.data(), int(points.size()), WINDING);
    if (!region)
        return false;
    bool hit = PtInRegion(region, x, y) != 0;
    DeleteObject(region);
    return hit;
}

// A facet crossing the view pyramid is tested through its fragments in the
// render work layer.
bool FragmentHit(const Layer* layer, int index, int x, int y, std::vector<POINT>& points)
{
    // Slot 1 holds the work layer; without it or the render list there are no fragments to test,
    // which counts as a miss.
    const Layer* work = pLayer ? pLayer[1] : nullptr;
    if (!work || !pRenderFacet)
        return false;
    for (int i = 0; i < iNbRenderFacet; ++i) {
        const VisibleFacet& v = pRenderFacet[i];
        // The render list also names facets of ordinary layers; only entries that point into the
        // work layer with a valid index are fragments.
        if (v.pLayer != work || v.iFacet < 0 || v.iFacet >= work->iNbFacet)
            continue;
        const Facet& fragment = work->pFacet[v.iFacet];
        if (fragment.pSourceLayer != layer || fragment.iSourceFacet != index)
            continue;
        // A facet may have been cut into several fragments, so a miss or an unusable polygon moves
        // on to the next one, and the first hit settles it.
        if (Facet_ScreenPolygon(work, v.iFacet, points) && PolygonHit(points, x, y))
            return true;
    }
    return false;
}

bool IsPickCandidate(int slot)
{
    if (!InRange(slot))
        return false;
    const Layer* layer = pLayer[slot];
    if (layer->iNbFacet <= 0 || !layer->pFacet || Outside(layer))
        return false;
    // The current layer qualifies without asking Layer_Ok; the others need both bSelectInterLayer
    // and a result of exactly 1.
    return layer == pLayerCur || (bSelectInterLayer && Layer_Ok(layer) == 1);
}

// The next candidate slot after `slot`, wrapping at the end of the range.
int NextCandidate(int slot)
{
    // The bound is inclusive, so the walk ends on the starting slot itself and a sole candidate is
    // returned again. With slots 2 to 5 and a start at 4 the order is 5, 2, 3, 4. Starting from
    // iLastLayer therefore begins at iFirstLayer.
    for (int k = 0; k <= iLastLayer - iFirstLayer; ++k) {
        slot = slot >= iLastLayer ? iFirstLayer : slot + 1;
        if (IsPickCandidate(slot))
            return slot;
    }
    return -1;
}

// Deletes the selected facets whose colour is (match) or is not (!match) the
// current colour; Facet_Del keeps the selection in step.
void DeleteSelectedByColor(bool match)
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (!layer || Layer_IsLocked(layer) || layer->iNbFacetSelection <= 0)
            continue;
        bool deleted = false;
        // The index advances only when nothing was deleted, and the count is read again on each
        // turn because Facet_Del shortens the selection under the loop.
        for (int i = 0; i < layer->iNbFacetSelection;) {
            int f = layer->pFacetSelection[i];
            // Comparing the colour test with match lets one loop serve both commands: a facet of
            // another colour gives false, which equals match only when match is false.
            if (f >= 0 && f < layer->iNbFacet && (layer->pFacet[f].iColor == iFrontColor) == match) {
                Facet_Del(layer, f, 0);  // entry i now holds another selected facet
                deleted = true;
            } else {
                ++i;
            }
        }
        // The array is shrunk once per layer after its deletions, not once per facet.
        if (deleted)
            Facet_ShrinkArray(layer);
    }
}

}  // namespace

extern "C" int Facet_AddToSelection(Layer* layer, int index, int addNodes, int toggle, int check)
{
    if (!layer)
        return 0;
    // The shorthand is resolved before the range test, so -1 on a layer without facets stays -1
    // and is refused.
    if (index == -1)
        index = layer->iNbFacet - 1;
    if (index < 0 || index >= layer->iNbFacet)
        return 0;
    bool found = false;
    // Without check the list is not searched, so an index can be entered twice.
    // Facet_DeleteSelected allows for such repeats.
    if (check == 1) {
        for (int i = 0; i < layer->iNbFacetSelection; ++i) {
            if (layer->pFacetSelection[i] != index)
                continue;
            found = true;
            if (toggle == 1) {
                int count = layer->iNbFacetSelection;
                // Closing the gap keeps the order of the rest: removing 7 from 4, 7, 9 has i = 1
                // and moves one entry, leaving 4, 9.
                std::memmove(layer->pFacetSelection + i, layer->pFacetSelection + i + 1, size_t(count - i - 1) * 4);
                // The last entry goes through FreeFacetSelection, so an empty selection is a null
                // pointer with count 0 instead of a zero-sized block.
                if (count == 1)
                    FreeFacetSelection(layer);
                else {
                    layer->iNbFacetSelection = count - 1;
                    ALLOCPTR(&layer->pFacetSelection, -1, (count - 1) * 4);
                }
            }
            break;
        }
    }
    // found stays true after a toggle has removed the entry, which keeps the facet from being
    // appended straight back.
    if (!found && !AppendFacet(layer, index))
        return 0;
    // The nodes are gathered from the whole facet selection as it stands now. After a toggle that
    // means the remaining facets; the nodes of the removed one are not taken out here.
    if (addNodes == 1) {
        std::vector<int> nodes;
        for (int i = 0; i < layer->iNbFacetSelection; ++i) {
            int n = 0;
            const int32_t* refs = Facet_UsableRefs(layer, layer->pFacetSelection[i], &n);
            for (int k = 0; refs && k < n; ++k)
                nodes.push_back(Facet_RefNode(refs[k]));
        }
        return Selection_AddNodes(layer, nodes.data(), int(nodes.size()), 0, 1);
    }
    return 1;
}

extern "C" int Facet_IsSelected(int slot, int index, int* position)
{
    // The lower bound is 0 and not iFirstLayer, so slots below the ordinary range can be asked
    // about too.
    if (!pLayer || slot < 0 || slot > iLastLayer || !pLayer[slot])
        return 0;
    const Layer* layer = pLayer[slot];
    for (int i = 0; i < layer->iNbFacetSelection; ++i) {
        // The position is written only on a match, so a caller must not read it after a result of
        // 0.
        if (layer->pFacetSelection[i] == index) {
            if (position)
                *position = i;
            return 1;
        }
    }
    return 0;
}

extern "C" void Facet_ClearSelection(Layer* layer)
{
    if (layer) {
        FreeFacetSelection(layer);
        return;
    }
    // Locked layers are cleared as well, unlike in the editing commands.
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i)
        if (pLayer[i])
            FreeFacetSelection(pLayer[i]);
}

extern "C" int Facet_CreateSelectionWithNodeSelection(void)
{
    // Clearing comes first and covers the whole range, so a locked layer or one without selected
    // nodes ends up with no selected facets.
    Facet_ClearSelection(nullptr);
    int ok = 1;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (!layer || Layer_IsLocked(layer) || layer->iNbSelection <= 0 || layer->iNbFacet <= 0)
            continue;
        // One byte per node turns the membership test into a single lookup, where searching
        // pSelection for each facet node would be slow on large layers.
        std::vector<uint8_t> selected(size_t(layer->iNbNode), 0);
        for (int i = 0; i < layer->iNbSelection; ++i) {
            int node = layer->pSelection[i];
            if (node >= 0 && node < layer->iNbNode)
                selected[size_t(node)] = 1;
        }
        for (int f = 0; f < layer->iNbFacet; ++f) {
            int n = 0;
            const int32_t* refs = Facet_UsableRefs(layer, f, &n);
            if (!refs)
                continue;
            // One unselected node is enough to refuse a facet: a quad on nodes 1, 2, 3, 4 is not
            // taken when only 1, 2, 3 are selected.
            bool all = true;
            for (int k = 0; k < n && all; ++k)
                all = selected[size_t(Facet_RefNode(refs[k]))] != 0;
            if (all && !AppendFacet(layer, f)) {
                // Only this layer's loop is left; later layers are still processed, and the result
                // reports that something is incomplete.
                ok = 0;
                break;
            }
        }
    }
    return ok;
}

extern "C" void Facet_SelectNodesOfSelectedFacets(void)
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (!layer)
            continue;
        // The first pass marks and counts distinct nodes so that the array can be allocated once
        // at its exact size. Locked layers are rebuilt too.
        std::vector<uint8_t> used(size_t(layer->iNbNode), 0);
        int count = 0;
        for (int i = 0; i < layer->iNbFacetSelection; ++i) {
            int n = 0;
            const int32_t* refs = Facet_UsableRefs(layer, layer->pFacetSelection[i], &n);
            for (int k = 0; refs && k < n; ++k) {
                uint8_t& u = used[size_t(Facet_RefNode(refs[k]))];
                // A node counts only when first met: triangles 0, 1, 2 and 1, 2, 3 give 4 nodes,
                // not 6.
                count += u == 0;
                u = 1;
            }
        }
        // The old node selection goes even when no facet is selected, so such a layer ends with an
        // empty one. Its size is taken from the count, which is reset afterwards.
        if (layer->pSelection)
            ALLOCPTR(&layer->pSelection, layer->iNbSelection * 4, 0);
        layer->pSelection = nullptr;
        layer->iNbSelection = 0;
        if (count == 0 || !ALLOCPTR(&layer->pSelection, 0, count * 4))
            continue;
        for (int node = 0; node < layer->iNbNode; ++node)
            if (used[size_t(node)])
                layer->pSelection[layer->iNbSelection++] = node;
    }
}

extern "C" void Facet_ResetPick(void)
{
    iPickSlot = -1;
    iPickFacet = -1;
}

extern "C" int Facet_PickAtPoint(int x, int y, int* outSlot, int* outIndex)
{
    if (!pLayer)
        return 0;
    WaitCursor(1);
    // The total bounds the search to one lap over the candidate layers, counted in 64 bits because
    // it sums several layers.
    int64_t total = 0;
    for (int s = iFirstLayer; s <= iLastLayer; ++s)
        if (IsPickCandidate(s))
            total += pLayer[s]->iNbFacet;

    int slot = -1, f = 0;
    if (total > 0) {
        // The search resumes behind the last pick and reaches that facet again at the very end of
        // the lap. With layers of 3 and 2 facets and facet 2 of the first picked, it starts at
        // facet 0 of the second and tests 5 facets, so a facet lying alone under the pointer is
        // found again.
        if (IsPickCandidate(iPickSlot) && iPickFacet >= 0 && iPickFacet < pLayer[iPickSlot]->iNbFacet) {
            slot = iPickSlot;
            f = iPickFacet + 1;
            if (f >= pLayer[slot]->iNbFacet) {
                slot = NextCandidate(slot);
                f = 0;
            }
        } else {
            // A remembered slot that is in range but cannot be picked now is kept, though this
            // search still starts at the first candidate.
            if (!InRange(iPickSlot))
                Facet_ResetPick();
            slot = NextCandidate(iLastLayer);
        }
    }

    int hit = 0;
    std::vector<POINT> points;
    for (int64_t examined = 0; slot >= 0 && examined < total; ++examined) {
        Layer* layer = pLayer[slot];
        // The abort test runs once per hundred facets to stay cheap. Leaving by break still
        // restores the cursor below and keeps the previous pick.
        if (f % 100 == 0 && CheckUserAbort())
            break;
        // The fragments are tried only when the facet has no usable polygon of its own; a plain
        // miss does not search them.
        if (Facet_ScreenPolygon(layer, f, points) ? PolygonHit(points, x, y) : FragmentHit(layer, f, x, y, points)) {
            iPickSlot = slot;
            iPickFacet = f;
            if (outSlot)
                *outSlot = slot;
            if (outIndex)
                *outIndex = f;
            hit = 1;
            break;
        }
        // When one layer is the only candidate, NextCandidate returns it again and the walk goes
        // on from its facet 0.
        if (++f >= layer->iNbFacet) {
            slot = NextCandidate(slot);
            f = 0;
        }
    }
    WaitCursor(0);
    return hit;
}

extern "C" int Facet_CreateFromSelection(void)
{
    int created = 0;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (!layer || Layer_IsLocked(layer) || layer->iNbSelection <= 2 || !layer->pSelection)
            continue;
        // The nodes are used in the order of the selection, which sets the contour and so the side
        // the facet faces.
        const int n = layer->iNbSelection;
        const int32_t* sel = layer->pSelection;
        // Created facets are counted by the growth of the array, because a split quad adds more
        // than one and a failed call adds none.
        const int before = layer->iNbFacet;
        if (n == 3) {
            Facet_Add(layer, 1, iFrontColor, 3, sel[0], sel[1], sel[2], NODE_NONE, nullptr, 0, 0);
        } else if (n == 4) {
            Facet_AddQuad(layer, 1, iFrontColor, sel[0], sel[1], sel[2], sel[3], nullptr, 0, 0,
                          bTriangulatedFacets == 1);
        } else {
            int32_t* list = Facet_NewNodeList(sel, n);
            // The node list is freed here only when Facet_Add refused it; after a success it must
            // be left alone, as it went into the facet.
            if (list && !Facet_Add(layer, 1, iFrontColor, n, 0, 0, 0, 0, list, 0, 0))
                ALLOCPTR(&list, n * 4, 0);
        }
        created += layer->iNbFacet - before;
        // New facets lie at the end, from before up to the new count, so none of these indices can
        // already be selected.
        if (iSelectMode == SELECT_FACETS)
            for (int f = before; f < layer->iNbFacet; ++f)
                AppendFacet(layer, f);
    }
    return created;
}

extern "C" void Facet_DeleteSelected(void)
{
    WaitCursor(1);
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (!layer || layer->iNbFacetSelection <= 0 || Layer_IsLocked(layer))
            continue;
        // Work marks may linger from other operations and would delete unselected facets, so they
        // are cleared first.
        for (int f = 0; f < layer->iNbFacet; ++f)
            layer->pFacet[f].uFlags &= uint16_t(~FACET_WORK_MARK);
        int marked = 0;
        for (int i = 0; i < layer->iNbFacetSelection; ++i) {
            int f = layer->pFacetSelection[i];
            if (f < 0 || f >= layer->iNbFacet || (layer->pFacet[f].uFlags & FACET_WORK_MARK))
                continue;
            layer->pFacet[f].uFlags |= FACET_WORK_MARK;
            ++marked;
        }
        // The selection is released before any deletion because its indices go stale once facets
        // move. The marks travel with the facets and take over its role.
        FreeFacetSelection(layer);
        // Counted on distinct facets: a selection holding an index twice
        // does not stand for the whole array.
        if (marked == layer->iNbFacet) {
            Facet_FreeAll(layer);
            continue;
        }
        // With facets 0 to 4 and marks on 1 and 4, deleting 1 brings facet 4 to position 1, where
        // it is found marked and deleted in turn.
        for (int f = 0; f < layer->iNbFacet;) {
            if (layer->pFacet[f].uFlags & FACET_WORK_MARK)
                Facet_Del(layer, f, 0);  // the last facet moved here: look again
            else
                ++f;
        }
        Facet_ShrinkArray(layer);
    }
    WaitCursor(0);
}

extern "C" void Facet_DeleteSelectedOfColor(void) { DeleteSelectedByColor(true); }

extern "C" void Facet_DeleteSelectedNotOfColor(void) { DeleteSelectedByColor(false); }

extern "C" void Facet_InvertSelected(void)
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (!layer || Layer_IsLocked(layer))
            continue;
        for (int i = 0; i < layer->iNbFacetSelection; ++i)
            Facet_Invert(layer, layer->pFacetSelection[i]);
    }
}

extern "C" void Facet_ColorSelected(void)
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (!layer || Layer_IsLocked(layer) || layer->iNbFacetSelection <= 0)
            continue;
        for (int i = 0; i < layer->iNbFacetSelection; ++i) {
            int f = layer->pFacetSelection[i];
            if (f >= 0 && f < layer->iNbFacet)
                layer->pFacet[f].iColor = iFrontColor;
        }
        // The colour is written straight into the facets, so the layer has to be flagged as
        // changed here.
        layer->uFlags |= LAYER_FACETS_CHANGED;
    }
}

extern "C" int Facet_PickColorOfSelected(void)
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        const Layer* layer = pLayer[s];
        if (!layer || Layer_IsLocked(layer) || layer->iNbFacetSelection <= 0)
            continue;
        // Only the first entry of a layer is looked at; if its index is out of range the search
        // goes on with the next layer.
        int f = layer->pFacetSelection[0];
        if (f < 0 || f >= layer->iNbFacet)
            continue;
        iFrontColor = layer->pFacet[f].iColor;
        return 1;
    }
    return 0;
}

extern "C" void Facet_SelectByColor(void)
{
    // The drawing hook is called once while the old selection still exists and once after the new
    // one is complete, so the rebuild must stay between the two calls.
    Model_Hooks().drawSelection();
    Selection_Free(nullptr);
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        if (!layer || !(layer == pLayerCur || (bSelectInterLayer && Layer_Ok(layer) == 1)))
            continue;
        // A failed append ends this layer only and keeps the facets already entered; the nodes are
        // then derived from whatever was selected.
        for (int f = 0; f < layer->iNbFacet; ++f)
            if (layer->pFacet[f].iColor == iFrontColor && !AppendFacet(layer, f))
                break;
    }
    Facet_SelectNodesOfSelectedFacets();
    Model_Hooks().drawSelection();
}

extern "C" int Facet_OrientToView(void)
{
    if (iNbRenderFacet <= 0 || !pRenderFacet)
        return 0;
    // The hook can change the visible list, so the count and pointer are tested again before use.
    Model_Hooks().removeHiddenFacets();
    if (iNbRenderFacet <= 0 || !pRenderFacet)
        return 0;

    const bool ortho = Model_IsOrthoView(iLastShow);
    // Outside the orthogonal views, base is the world point at the centre of the drawing rectangle
    // and length the world distance that 50 screen units cover there. This gives a step along a
    // normal that suits the current scale.
    float base[3] = {}, length = 0.0f;
    if (!ortho) {
        float right[3] = {};
        float cx = float(Model_DrawRect()->left + Model_DrawRect()->right) / 2,
              cy = float(Model_DrawRect()->top + Model_DrawRect()->bottom) / 2;
        Model_GetWorldCoord(cx, cy, base, Model_DrawRect());
        Model_GetWorldCoord(cx + 50.0f, cy, right, Model_DrawRect());
        length = std::sqrt((right[0] - base[0]) * (right[0] - base[0]) + (right[1] - base[1]) * (right[1] - base[1]) +
                           (right[2] - base[2]) * (right[2] - base[2]));
    }
    auto depth = [](float x, float y, float z) {
        Node p{};
        p.x = x;
        p.y = y;
        p.z = z;
        float cam[3] = {};
        Model_GetScreenCoord(&p, cam, Model_DrawRect());
        return cam[2];
    };
    const float baseDepth = ortho ? 0.0f : depth(base[0], base[1], base[2]);

    // Fragments stand for the facet they were cut from, which is oriented once.
    std::set<std::pair<Layer*, int>> seen;
    int reversed = 0;
    for (int i = 0; i < iNbRenderFacet; ++i) {
        Layer* layer = pRenderFacet[i].pLayer;
        int f = pRenderFacet[i].iFacet;
        // A fragment is replaced by its source layer and index before the lock and range tests, so
        // that these apply to the real facet.
        if (layer && pLayer && layer == pLayer[1] && f >= 0 && f < layer->iNbFacet) {
            const Facet& fragment = layer->pFacet[f];
            layer = fragment.pSourceLayer;
            f = fragment.iSourceFacet;
        }
        // Layers locked for now are not registered for undo either.
        if (!layer || Layer_IsLocked(layer) || f < 0 || f >= layer->iNbFacet || !seen.insert({layer, f}).second)
            continue;
        float n[3];
        if (!Facet_GetNormal(layer, f, &n[0], &n[1], &n[2]))
            continue;
        bool reverse = false;
        // In an orthogonal view the sign of one normal component decides: from the top a normal of
        // (0,0,1) is reversed, and from the front (0,-1,0) is. A component of 0, a facet seen
        // edge-on, leaves it as it is.
        switch (iLastShow) {
        case VIEW_TOP: reverse = n[2] > 0; break;
        case VIEW_BOTTOM: reverse = n[2] < 0; break;
        case VIEW_RIGHT: reverse = n[0] > 0; break;
        case VIEW_LEFT: reverse = n[0] < 0; break;
        case VIEW_FRONT: reverse = n[1] < 0; break;
        case VIEW_REAR: reverse = n[1] > 0; break;
        default:
            // The step starts at base for each facet, so only the direction of the normal counts
            // and not where the facet lies. If base has depth 100 and the end of the step 95, the
            // normal points to the viewer and the facet is reversed.
            reverse = baseDepth > depth(base[0] + length * n[0], base[1] + length * n[1], base[2] + length * n[2]);
            break;
        }
        if (reverse && Facet_Invert(layer, f))
            ++reversed;
    }
    return reversed;
}
