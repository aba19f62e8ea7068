// Repeating one layer's node selection through a memory Bloc and joining the
// copies: the sorted selection and position table that give every copy's
// node index, links between copies and side facets.
#include "model/selcopy.h"

#include <algorithm>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/facet.h"
#include "model/facetselect.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/modelprefs.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/vector.h"

// The copying runs in a fixed order on one layer: SelCopy_Begin records the node count and the
// sorted selection, SelCopy_Write puts that selection in a Bloc, SelCopy_Read brings it back once
// per copy, and the link and facet builders then find copied nodes by arithmetic on the state
// alone. That arithmetic holds only while each read appends exactly Count() nodes, in sorted
// order, at the end of the layer. With 10 nodes and 2 and 5 saved, copy 2 of node 5 is 10 + 1 * 2
// + 1 = 13.
bool SelCopy_Concerned(const Layer* layer, int minSelection)
{
    return layer && layer->iNbSelection >= minSelection && layer->pSelection && !Layer_IsLocked(layer);
}

void SelCopy_Recalc(bool redraw)
{
    Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, Model_DrawRect());
    if (redraw && Model_DrawWindow())
        InvalidateRect(Model_DrawWindow(), nullptr, FALSE);
}

// The position table first serves as a "seen" flag (0) that drops duplicates, then takes each
// node's rank. A selection 7, 3, 7, -1 gives saved = 3, 7 with position[3] = 0 and position[7] =
// 1; the order of picking is lost.
bool SelCopy_Begin(Layer* layer, SelCopyState* state)
{
    state->oldCount = layer->iNbNode;
    state->position.assign(size_t(std::max(layer->iNbNode, 0)), NODE_NONE);
    state->saved.clear();
    for (int i = 0; i < layer->iNbSelection; i++) {
        int n = layer->pSelection[i];
        if (n >= 0 && n < layer->iNbNode && state->position[n] == NODE_NONE) {
            state->position[n] = 0;
            state->saved.push_back(n);
        }
    }
    std::sort(state->saved.begin(), state->saved.end());
    for (int p = 0; p < state->Count(); p++)
        state->position[state->saved[p]] = p;
    // The Bloc writes the selection in its order: make it the sorted one.
    layer->iNbSelection = 0;
    // Written in place without allocating: saved never has more entries than the list it came
    // from.
    for (int n : state->saved)
        layer->pSelection[layer->iNbSelection++] = n;
    return !state->saved.empty();
}

void* SelCopy_Write(Layer* layer)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (pLayer[s])
            pLayer[s]->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
    layer->uFlags |= LAYER_BLOC_MARK;
    void* bloc = nullptr;
    Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0);
    layer->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
    return bloc;
}

int SelCopy_Read(Layer* layer, void* bloc, const BlocSource& source)
{
    BlocSource src = source;
    src.pMemory = bloc;
    if (src.bSelect)
        Node_ClearSelection(layer);
    // The layer number goes in the upper 16 bits: layer 3 contributes 0x30000.
    const BlocLayerMap map = BlocLayerMap(uint32_t(layer->iNum) << 16 | BLOC_MAP_ALL);
    return Model_BlocToLayer(&src, &map, 1);
}

bool SelCopy_SelectRange(Layer* layer, int first, int count)
{
    Node_ClearSelection(layer);
    if (count <= 0)
        return true;
    // Room for the whole range is taken at once, so the loop can write without a check per entry.
    if (!Selection_AddNodeNb(layer, count))
        return false;
    for (int i = 0; i < count; i++)
        layer->pSelection[layer->iNbSelection++] = first + i;
    return true;
}

void SelCopy_AddLinks(Layer* layer, const SelCopyState& state, int copies, int reuse)
{
    if (copies <= 0 || !Vector_AddNb(layer, copies * state.Count()))
        return;
    VectorReuse segments(layer);
    for (int p = 0; p < state.Count(); p++) {
        int from = state.saved[p];
        for (int k = 1; k <= copies; k++) {
            int to = state.CopyOf(p, k);
            if (reuse == 1)
                segments.Add(from, to);
            else
                Vector_Add(layer, from, to, 0, nullptr, 0, 0);
            // The next segment starts at this copy, making a chain: node 2 with copies 10 and 12
            // gives 2-10 and 10-12.
            from = to;
        }
    }
}

bool SelCopy_AddSideFacet(Layer* layer, int a, int b, int c, int d, int triangles, int color)
{
    // When the second triangle fails the first one stays in the layer.
    if (triangles)
        return Facet_Add(layer, 1, color, 3, a, b, c, NODE_NONE, nullptr, 0, 0) &&
               Facet_Add(layer, 1, color, 3, a, c, d, NODE_NONE, nullptr, 0, 0);
    return Facet_Add(layer, 1, color, 4, a, b, c, d, nullptr, 0, 0);
}

void SelCopy_AddSideFacets(Layer* layer, const SelCopyState& state, int nbVector, int copies, int triangles, int color)
{
    nbVector = std::min(nbVector, layer->iNbVector);
    for (int i = 0; i < nbVector; i++) {
        const Vector v = layer->pVector[i];
        if (!state.Selected(v.a) || !state.Selected(v.b))
            continue;
        int pa = state.position[v.a], pb = state.position[v.b];
        int a = v.a, b = v.b;
        for (int k = 1; k <= copies; k++) {
            int a1 = state.CopyOf(pa, k), b1 = state.CopyOf(pb, k);
            // Corners go round the outline, a to b, then b1 back to a1; swapping the last two
            // would cross the facet over itself.
            if (!SelCopy_AddSideFacet(layer, a, b, b1, a1, triangles, color))
                return;
            a = a1;
            b = b1;
        }
    }
}

void SelCopy_RebuildFacetSelection(void) { Facet_CreateSelectionWithNodeSelection(); }

int SelCopy_FrontColor(void) { return iFrontColor; }

bool SelCopy_PickedPoint(int slot, float* xyz)
{
    // Slots outside 0 to 4 are refused and xyz keeps its values.
    if (slot < 0 || slot >= 5)
        return false;
    xyz[0] = pickHistory[slot].x;
    xyz[1] = pickHistory[slot].y;
    xyz[2] = pickHistory[slot].z;
    return true;
}
