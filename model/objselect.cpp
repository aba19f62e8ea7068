// Object selection and picking. Each of the three selection marks is
// recomputed only when its user asks, so each is valid for that user alone.
// The pickers remember their last hit so that repeated clicks on one spot
// cycle through the overlapping objects.
#include "model/objselect.h"

#include <climits>
#include <cstdio>
#include <vector>

#include "model/depth.h"
#include "model/facet.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"

namespace {

// Last hits of the two pickers (-1: none).
int iPickLayer = -1, iPickObject = -1;
// This second cursor belongs to Object_PickByNodeCycle and keeps the node as well, because that
// search walks nodes first and then the objects holding them. Both cursors are plain indices that
// nothing here adjusts when layers or objects change, so the pickers check them before use.
int iCycleLayer = -1, iCycleNode = -1, iCycleObject = -1;

// Translates OBJMARK_* choices into object flag bits. They combine: 5 (general and library) gives
// OBJECT_SELECTED | OBJECT_SELECTED_LIBRARY. With 0 no bit results, and a marking pass then only
// counts.
uint32_t MarkBits(int which)
{
    uint32_t bits = 0;
    if (which & OBJMARK_GENERAL)
        bits |= OBJECT_SELECTED;
    if (which & OBJMARK_MANAGER)
        bits |= OBJECT_SELECTED_MANAGER;
    if (which & OBJMARK_LIBRARY)
        bits |= OBJECT_SELECTED_LIBRARY;
    return bits;
}

// One byte per node, so that testing an object's node costs a look-up instead of a scan of the
// selection list. Selection entries outside the node range are skipped, and a negative node count
// gives an empty table rather than a huge allocation.
std::vector<uint8_t> SelectedNodes(const Layer* layer)
{
    std::vector<uint8_t> selected(size_t(layer->iNbNode > 0 ? layer->iNbNode : 0), 0);
    for (int i = 0; i < layer->iNbSelection; i++) {
        int n = layer->pSelection[i];
        if (n >= 0 && n < layer->iNbNode)
            selected[size_t(n)] = 1;
    }
    return selected;
}

int Aperture() { return Match_Aperture(); }

// The square around the pointer is open on every side: with x = 100 and g = 5, sx must lie
// strictly between 95 and 105. An aperture of 0 therefore matches nothing.
bool Under(const Node& n, int x, int y, int g)
{
    return float(x - g) < n.sx && n.sx < float(x + g) && float(y - g) < n.sy && n.sy < float(y + g);
}

bool InDepth(const Node& n) { return Depth_IsInFilter(&n) == 1; }

// Object_PickAtPoint relies on this test before it dereferences pLayer[slot], so the null check
// must stay first.
bool HasObjects(int slot)
{
    const Layer* l = pLayer[slot];
    return l && l->iNbObject > 0 && Layer_Ok(l) && Selection_IsLayerSelectable(l);
}

bool ObjectUnder(const Layer* l, const Object& o, int x, int y, int g)
{
    for (int k = 0; k < o.iNbNode; k++) {
        int n = o.pNode[k];
        if (n >= 0 && n < l->iNbNode && Under(l->pNode[n], x, y, g))
            return true;
    }
    return false;
}

}  // namespace

// Other functions here read the marks this pass leaves behind, so they depend on its having run
// with the right `which` and `exact`. Bits not asked for keep their state.
extern "C" int Object_ObjectFlagBySelection(int exact, int* layerSlot, int* index, int which)
{
    uint32_t bits = MarkBits(which);
    bool anyNode = false;
    for (int s = iFirstLayer; s <= iLastLayer && !anyNode; s++)
        anyNode = pLayer[s] && pLayer[s]->iNbNode > 0;
    // With no node in any layer the pass ends here, and marks already set are left as they are.
    if (!anyNode)
        return 0;
    int marked = 0;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l)
            continue;
        // Without a node selection nothing can be marked, but marks from an earlier pass still
        // have to be cleared.
        if (l->iNbSelection <= 0) {
            for (int i = 0; i < l->iNbObject; i++)
                l->pObject[i].uFlags &= ~bits;
            continue;
        }
        std::vector<uint8_t> selected = SelectedNodes(l);
        for (int i = 0; i < l->iNbObject; i++) {
            Object& o = l->pObject[i];
            bool all = true;
            for (int k = 0; k < o.iNbNode && all; k++) {
                int n = o.pNode[k];
                // The range test comes before the look-up: an object with a node index outside the
                // layer counts as not selected, and the table is never read past its end.
                all = n >= 0 && n < l->iNbNode && selected[size_t(n)];
            }
            // All nodes of the object are known to be selected here, so comparing counts is
            // enough, given lists without repeats. With 5 nodes selected, an object of 3 of them
            // is marked when exact is 0 but not when it is 1.
            if (all && exact == 1 && o.iNbNode != l->iNbSelection)
                all = false;
            if (!all) {
                o.uFlags &= ~bits;
                continue;
            }
            o.uFlags |= bits;
            marked++;
            if (layerSlot && index) {
                *layerSlot = s;
                *index = i;
            }
        }
    }
    return marked;
}

// Works on nodes only; the object marks do not change until Object_ObjectFlagBySelection runs
// again. A null layer or an index out of range adds nothing and returns 0.
extern "C" int Object_AddToSelection(Layer* layer, int index, int toggle)
{
    if (!layer || index < 0 || index >= layer->iNbObject)
        return 0;
    const Object& o = layer->pObject[index];
    // With an empty selection no node can be there already, so the duplicate check is asked for
    // only when the layer has selected nodes.
    int checkDup = layer->iNbSelection > 0 ? 1 : 0;
    return Selection_AddNodes(layer, o.pNode, o.iNbNode, toggle == 0 ? 0 : 1, checkDup);
}

namespace {
void (*resetPoster)(int flags) = nullptr;
}

void ObjectManager_ResetNeeded(int flags)
{
    if (resetPoster)
        resetPoster(flags);
}

// There is one poster at a time: a later call replaces it, and null makes requests go nowhere
// again.
void ObjectManager_SetPoster(void (*poster)(int flags)) { resetPoster = poster; }

// Returns 1 and fills both outputs only when exactly one object over all layers covers its layer's
// selection. Otherwise it returns 0 and leaves them untouched. The general marks are recomputed on
// the way.
int Object_GetSingleSelected(int* layerSlot, int* index)
{
    if (Object_ObjectFlagBySelection(1, nullptr, nullptr, OBJMARK_GENERAL) != 1)
        return 0;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        if (!l || l->iNbSelection <= 0)
            continue;
        for (int i = 0; i < l->iNbObject; i++)
            if (l->pObject[i].uFlags & OBJECT_SELECTED) {
                *layerSlot = s;
                *index = i;
                return 1;
            }
    }
    return 0;
}

// Returns the type shared by all marked objects in selectable layers, or -1 when none is marked or
// the types differ: 2 and 2 give 2, 2 and 3 give -1. With noRecompute set, it trusts the general
// marks as the last pass left them.
int Object_GetSelectedType(int noRecompute)
{
    if (!noRecompute)
        Object_ObjectFlagBySelection(1, nullptr, nullptr, OBJMARK_GENERAL);
    int type = -1;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        if (!l || l->iNbObject == 0 || !Selection_IsLayerSelectable(l))
            continue;
        for (int i = 0; i < l->iNbObject; i++) {
            if (!(l->pObject[i].uFlags & OBJECT_SELECTED))
                continue;
            if (type == -1)
                type = l->pObject[i].iType;
            else if (type != l->pObject[i].iType)
                return -1;
        }
    }
    return type;
}

// Marks facets for Object_GetMarkedFacetsColor and Object_SetMarkedFacets, which both read
// FACET_WORK_MARK and skip the same unselectable layers. It must run before them whenever the
// selection has changed.
int Object_MarkFacetsOfSelection(void)
{
    Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_GENERAL);
    int marked = 0;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l || !Selection_IsLayerSelectable(l))
            continue;
        // The nodes of all marked objects in the layer go into one table, so a facet whose corners
        // are spread over two selected objects is marked too.
        std::vector<uint8_t> inObject(size_t(l->iNbNode > 0 ? l->iNbNode : 0), 0);
        for (int i = 0; i < l->iNbObject; i++) {
            const Object& o = l->pObject[i];
            if (!(o.uFlags & OBJECT_SELECTED))
                continue;
            for (int k = 0; k < o.iNbNode; k++)
                if (o.pNode[k] >= 0 && o.pNode[k] < l->iNbNode)
                    inObject[size_t(o.pNode[k])] = 1;
        }
        for (int f = 0; f < l->iNbFacet; f++) {
            Facet& facet = l->pFacet[f];
            facet.uFlags &= uint16_t(~FACET_WORK_MARK);
            int n = Facet_GetNbNode(&facet);
            const int32_t* refs = Facet_GetNodesConst(&facet);
            // A facet without nodes would pass the loop below unchecked, so it is ruled out first.
            bool all = n > 0;
            for (int k = 0; k < n && all; k++) {
                // Node references carry other bits beside the index; they are masked off before
                // the index is compared or used.
                uint32_t node = uint32_t(refs[k]) & FACET_NODE_MASK;
                all = node < inObject.size() && inObject[node];
            }
            if (all) {
                facet.uFlags |= FACET_WORK_MARK;
                marked++;
            }
        }
    }
    return marked;
}

// Returns 0 as soon as two marked facets differ, with the first colour left in *color. When no
// facet is marked it returns 1 and *color stays 0xFFFF, which also stands for "none seen yet" in
// the loop.
int Object_GetMarkedFacetsColor(int* color)
{
    *color = 0xFFFF;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        if (!l || !Selection_IsLayerSelectable(l))
            continue;
        for (int f = 0; f < l->iNbFacet; f++) {
            if (!(l->pFacet[f].uFlags & FACET_WORK_MARK))
                continue;
            if (*color == 0xFFFF)
                *color = l->pFacet[f].iColor;
            else if (*color != l->pFacet[f].iColor)
                return 0;
        }
    }
    return 1;
}

void Object_SetMarkedFacets(int operation, int value)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l || !Selection_IsLayerSelectable(l))
            continue;
        for (int f = 0; f < l->iNbFacet; f++) {
            Facet& facet = l->pFacet[f];
            if (!(facet.uFlags & FACET_WORK_MARK))
                continue;
            switch (operation) {
            case 0: Facet_Invert(l, f); break;
            case 1: facet.iColor = value; break;
            // Only the lowest bit of value counts, and it goes in unshifted.
            case 2: facet.uFlags = uint16_t((facet.uFlags & ~FACET_TRANSPARENT) | (value & 1)); break;
            // Two bits of value are moved into the material field, the other flags staying as they
            // were: a value of 5 is stored as 1.
            case 3:
                facet.uFlags = uint16_t((facet.uFlags & ~FACET_MATERIAL_MASK) | ((value & 3) << FACET_MATERIAL_SHIFT));
                break;
            default: break;
            }
        }
    }
}

// Acts on the general marks as they stand and does not recompute them, so the caller runs the
// marking pass first. Locked layers are left alone. The index is checked against the count at
// every step, since deletions lower it during the loop.
void Object_DeleteSelected(void)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l || l->iNbObject == 0 || l->iNbSelection <= 0 || Layer_IsLocked(l))
            continue;
        // From the top down: the record moved into a freed slot has been seen.
        for (int i = l->iNbObject - 1; i >= 0; i--)
            if (i < l->iNbObject && (l->pObject[i].uFlags & OBJECT_SELECTED))
                Object_Delete(l, i);
    }
}

// Registers every affected layer before the first deletion, so that a refusal can still leave the
// model unchanged.
int Object_DeleteSelectionCommand(int command)
{
    int count = Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_GENERAL);
    if (count == 0)
        return 0;
    int group = 1;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l || Layer_IsLocked(l) || l->iNbSelection <= 0)
            continue;
        bool marked = false;
        for (int i = 0; i < l->iNbObject && !marked; i++)
            marked = (l->pObject[i].uFlags & OBJECT_SELECTED) != 0;
        if (!marked)
            continue;
        // Each registered layer takes the next number, 1, 2 and so on. A refusal ends the command
        // with nothing deleted; going on without undo stops the registering, and the deletion
        // still covers all the layers.
        int answer = Undo_AddToUndo(l->iNum, group++, command, 1, UNDO_OBJECTS | UNDO_SELECTIONS, 1);
        if (answer == UNDO_REFUSED)
            return 0;
        if (answer == UNDO_WITHOUT_UNDO)
            break;
    }
    Object_DeleteSelected();
    char text[160];
    if (count == 1)
        std::snprintf(text, sizeof text, "%s", LS(26040));
    else
        std::snprintf(text, sizeof text, "%i %s", count, LS(26050));
    Model_Hooks().statusText(STATUS_PROMPT, text);
    return count;
}

// ---- pickers ----------------------------------------------------------------------------------

void Object_ResetPickCursors(void)
{
    iPickLayer = iPickObject = -1;
    iCycleLayer = iCycleNode = iCycleObject = -1;
}

// Walks the objects as a ring across the layers, starting just after the last hit, and returns the
// first with a node under the pointer. A miss returns 0 and leaves the cursor where it was.
int Object_PickAtPoint(int x, int y, int* layerSlot, int* index)
{
    int first = -1;
    for (int s = iFirstLayer; s <= iLastLayer && first < 0; s++)
        if (HasObjects(s))
            first = s;
    // This exit also protects the loop below: the search for the next layer ends only because at
    // least one passes HasObjects.
    if (first < 0)
        return 0;
    int slot = first, obj = 0;
    if (iPickLayer >= iFirstLayer && iPickLayer <= iLastLayer && HasObjects(iPickLayer)) {
        slot = iPickLayer;
        obj = iPickObject + 1;
    }
    int g = Aperture();
    int startSlot = -1, startObj = -1;
    for (;;) {
        // Also catches a remembered index that is past the end because objects have gone since the
        // last hit.
        if (obj >= pLayer[slot]->iNbObject) {
            do
                slot = slot >= iLastLayer ? iFirstLayer : slot + 1;
            while (!HasObjects(slot));
            obj = 0;
        }
        // The start is recorded after wrapping, so it is a position the loop really comes back to.
        // With two objects and a last hit on 0, it tests 1, then 0, and stops on reaching 1 again;
        // the last hit is thus tried last and can be returned once more.
        if (slot == startSlot && obj == startObj)
            return 0;
        if (startSlot < 0) {
            startSlot = slot;
            startObj = obj;
        }
        const Layer* l = pLayer[slot];
        if (ObjectUnder(l, l->pObject[obj], x, y, g)) {
            iPickLayer = *layerSlot = slot;
            iPickObject = *index = obj;
            return 1;
        }
        obj++;
    }
}

// The three pointers are both the starting position and the result. They are written only on a
// hit, so the loops can keep comparing against the start, and after a miss the caller's values are
// unchanged.
int Object_FindAtPointFrom(int x, int y, int lastSlot, int* layerSlot, int* node, int* index)
{
    int g = Aperture();
    for (int s = *layerSlot; s <= lastSlot; s++) {
        const Layer* l = pLayer[s];
        int n0 = s == *layerSlot ? *node : 0;
        if (!l || l->iNbNode <= 0 || l->iNbObject <= 0 || !Layer_Ok(l))
            continue;
        for (int n = n0; n < l->iNbNode; n++) {
            if (!InDepth(l->pNode[n]) || !Under(l->pNode[n], x, y, g))
                continue;
            // The starting object applies to the starting node alone. From layer 2, node 7, object
            // 3, the search tries node 7 from object 3, node 8 from object 0, and layer 3 from
            // node 0.
            int o0 = (s == *layerSlot && n == n0) ? *index : 0;
            for (int i = o0; i < l->iNbObject; i++) {
                const Object& o = l->pObject[i];
                for (int k = 0; k < o.iNbNode; k++)
                    if (o.pNode[k] == n) {
                        *layerSlot = s;
                        *node = n;
                        *index = i;
                        return 1;
                    }
            }
        }
    }
    return 0;
}

// Steps through pairs of node and object, so an object with several nodes under the pointer can
// come up once for each of them.
int Object_PickByNodeCycle(int x, int y, int* layerSlot, int* node, int* index)
{
    int first = iFirstLayer, last = iLastLayer;
    if (bSelectInterLayer != 1) {
        // Without selection across layers the range shrinks to the current layer, and a cursor
        // left in another layer falls outside it and is ignored.
        first = last = pLayerCur ? Layer_GetIndex(pLayerCur) : -1;
        if (first < 0)
            return 0;
    }
    int s = -1, n = 0, o = 0;
    bool resumed = false;
    if (iCycleLayer >= first && iCycleLayer <= last && pLayer[iCycleLayer]) {
        const Layer* l = pLayer[iCycleLayer];
        // The cycle goes on only while the last node hit is still under the pointer and within the
        // depth filter; a click elsewhere starts afresh.
        if (iCycleNode >= 0 && iCycleNode < l->iNbNode && Under(l->pNode[iCycleNode], x, y, Aperture()) &&
            InDepth(l->pNode[iCycleNode])) {
            s = iCycleLayer;
            n = iCycleNode;
            // This may be one past the last object; the search then simply moves on to the next
            // node.
            o = iCycleObject + 1;
            resumed = true;
        }
    }
    if (resumed && Object_FindAtPointFrom(x, y, last, &s, &n, &o)) {
        // Found on from the last hit.
    } else {
        // Nothing is left after the last hit, or there was none to resume: the search runs again
        // from the beginning. With a single object under the pointer, this is how a second click
        // finds it again.
        s = first;
        n = o = 0;
        if (!Object_FindAtPointFrom(x, y, last, &s, &n, &o)) {
            iCycleLayer = iCycleNode = iCycleObject = -1;
            return 0;
        }
    }
    iCycleLayer = *layerSlot = s;
    iCycleNode = *node = n;
    iCycleObject = *index = o;
    return 1;
}

// The text is cut to fit the buffer if the name is long. Besides showing it, the call hands the
// layer to Layer_AutoChangeCur, so it is more than a display routine.
void Object_ShowStatus(Layer* layer, int index)
{
    if (!layer || index < 0 || index >= layer->iNbObject)
        return;
    char text[256];
    std::snprintf(text, sizeof text, "%s=%i %s=%i (%s) %s=%i", LS(25980), layer->iNum, LS(26140), index,
                  layer->pObject[index].szName, LS(26070), layer->pObject[index].iNbNode);
    Model_Hooks().statusText(STATUS_PROMPT, text);
    Layer_AutoChangeCur(layer);
}
