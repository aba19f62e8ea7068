// The rules of the facet commands: creating facets from the selection,
// deleting, inverting, colouring, subdividing, merging and vectorising them,
// and showing their edges and normals. In wireframe the changed facets are
// drawn directly; in the other render modes the window is redrawn.
#include "model/extrema.h"
#include "model/facet.h"
#include "model/facetdivide.h"
#include "model/facetmerge.h"
#include "model/facetselect.h"
#include "model/layer.h"
#include "model/modelprefs.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"

#include "views/pov.h"
#include "views/selectiondlg.h"
#include "views/selectiondraw.h"
#include "views/stddlg.h"

#include "tools/polygon.h"

#include "shell/cmdrules.h"

namespace {

constexpr int kFacetMask = UNDO_FACETS | UNDO_SELECTIONS;  // 0x24

bool Wireframe() { return !pCurPov || pCurPov->iRenderMode == RENDER_WIREFRAME; }
bool FacetMode() { return iSelectMode == SELECT_FACETS; }

bool WithFacetSelection(const Layer* l) { return l->iNbFacetSelection > 0 && Layer_IsLocked(l) != 1; }
bool Editable(const Layer* l) { return Command_IsEditableWithSelection(l); }
bool WithNodeSelection(const Layer* l) { return l->iNbSelection > 0; }

bool Any(bool (*accept)(const Layer*))
{
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++)
        if (pLayer[slot] && accept(pLayer[slot]))
            return true;
    return false;
}

// Outside the facet mode some commands work on the facets whose nodes are all selected.
void DeriveFacetSelection()
{
    if (!FacetMode())
        Facet_CreateSelectionWithNodeSelection();
}
void DropDerivedSelection()
{
    if (!FacetMode())
        Facet_ClearSelection(nullptr);
}

// 434 "Création manuelle de facettes": one editable layer, none with only one or two selected nodes.
int CreateFacets(CommandCall& c)
{
    int layers = 0;
    bool short_ = false;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++) {
        const Layer* l = pLayer[slot];
        if (!l || !Editable(l))
            continue;
        layers++;
        short_ = short_ || l->iNbSelection < 3;
    }
    c.Disable(layers != 1 || short_);
    if (!c.Run())
        return c.flags;
    if (!Command_RegisterLayers(c.id, kFacetMask, Editable))
        return 0;
    Facet_DrawSelection(nullptr);
    Facet_ClearSelection(nullptr);
    const int triangulated = bTriangulatedFacets;
    bTriangulatedFacets = 0;  // facets made by hand keep their corners
    Facet_CreateFromSelection();
    bTriangulatedFacets = triangulated;
    DeriveFacetSelection();
    if (!Wireframe()) {
        Model_ResetRenderCache();
        Command_Redraw();
    } else {
        Facet_DrawSelection(nullptr);
        Facet_ShowSelectedNormals();
    }
    DropDerivedSelection();
    return c.Done();
}

// 435 and 436: delete the selected facets of, or not of, the current colour.
int DeleteByColour(CommandCall& c)
{
    c.Disable(!Any(WithFacetSelection));
    if (!c.Run())
        return c.flags;
    if (!Command_RegisterLayers(c.id, kFacetMask, WithFacetSelection))
        return 0;
    if (Wireframe())
        Facet_DrawSelection(nullptr);
    if (c.id == CMD_FACET_DELETE_OF_COLOUR)
        Facet_DeleteSelectedOfColor();
    else
        Facet_DeleteSelectedNotOfColor();
    if (!Wireframe())
        Command_Redraw();
    else
        Facet_DrawSelection(nullptr);
    return c.Done();
}

// 437 "Inverser les normales des facettes".
int Invert(CommandCall& c)
{
    c.Disable(!Any(Editable));
    if (!c.Run())
        return c.flags;
    DeriveFacetSelection();
    if (!Command_RegisterLayers(c.id, kFacetMask, WithFacetSelection)) {
        DropDerivedSelection();
        return 0;
    }
    Facet_InvertSelected();
    Command_Redraw(true);
    Facet_ShowSelectedNormals();
    DropDerivedSelection();
    return c.Done();
}

// 438 "Piper la couleur d'une facette".
int PickColour(CommandCall& c)
{
    c.Disable(!Any(WithFacetSelection));
    if (!c.Run())
        return c.flags;
    Facet_PickColorOfSelected();
    return c.Done();
}

// 439 "Colorier des facettes".
int Colour(CommandCall& c)
{
    c.Disable(!Any(WithFacetSelection));
    if (!c.Run())
        return c.flags;
    if (!Command_RegisterLayers(c.id, kFacetMask, WithFacetSelection))
        return 0;
    Facet_ColorSelected();
    if (!Wireframe())
        Command_Redraw();
    DropDerivedSelection();
    return c.Done();
}

// 440 "Subdiviser des facettes": asks the largest number of sides.
int Subdivide(CommandCall& c)
{
    static int sides = 4;
    c.Disable(!Any(WithFacetSelection));
    if (!c.Run())
        return c.flags;
    if (StdDlg_EditValue(-1, LS(25440), LS(25450), STDDLG_INT, &sides, 0, 3.0f, 2147483648.0f) != IDOK)
        return c.flags;
    if (!Command_RegisterLayers(c.id, kFacetMask, WithFacetSelection))
        return 0;
    Facet_DrawSelection(nullptr);
    Facet_DivideSelected(sides);
    Facet_CreateSelectionWithNodeSelection();
    Facet_DrawSelection(nullptr);
    Command_Redraw();
    return c.Done();
}

// 441 "Sélection par couleur", 442 "Montrer les arêtes", 443 "Montrer les normales des facettes".
int Show(CommandCall& c)
{
    switch (c.id) {
    case CMD_FACET_SELECT_BY_COLOUR: c.Disable(!FacetMode()); break;
    case CMD_FACET_SHOW_EDGES: c.Disable(!Any(WithFacetSelection)); break;
    default: c.Disable(!Any(WithNodeSelection)); break;
    }
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case CMD_FACET_SELECT_BY_COLOUR: Facet_SelectByColor(); break;
    case CMD_FACET_SHOW_EDGES: Facet_ShowSelectedEdges(); break;
    default:
        DeriveFacetSelection();
        Facet_ShowSelectedNormals();
        DropDerivedSelection();
        break;
    }
    return c.Done();
}

// 444 "Editer les attributs des facettes sélectionnées": a cancelled dialog takes back its registration.
int Attributes(CommandCall& c)
{
    c.Disable(!Any(WithFacetSelection));
    if (!c.Run())
        return c.flags;
    if (!Command_RegisterLayers(c.id, kFacetMask, WithFacetSelection))
        return 0;
    if (FacetAttr_Dialog() == IDOK)
        Command_Redraw();
    else
        Undo_UndoGroup(0);
    return c.Done();
}

bool ShownAndFree(const Layer* l) { return Layer_IsLocked(l) == 0 && Layer_Ok(l); }

// 670 "Oriente les normales des facettes de la vue", in wireframe with facets.
int OrientToView(CommandCall& c)
{
    c.Disable(!pCurPov || pCurPov->iRenderMode != RENDER_WIRE_FACETS);
    if (!c.Run())
        return c.flags;
    if (!Command_RegisterLayers(c.id, kFacetMask, ShownAndFree))
        return 0;
    Facet_OrientToView();
    Command_Redraw(true);
    return c.Done();
}

// 680 "Fusion des faces coplanaires" and 681, its options.
int Merge(CommandCall& c)
{
    if (c.id == CMD_FACET_MERGE)
        c.Disable(!Any(WithFacetSelection));
    if (!c.Run())
        return c.flags;
    if (c.id == CMD_FACET_MERGE_SETTINGS) {
        FacetMerge_OptionsDialog(&bFacetMergeVirtualOnly, &bFacetMergeCommonToVirtual, &dFacetMergeTolerance);
        return c.Done();
    }
    const int mask = bFacetMergeCommonToVirtual ? kFacetMask | UNDO_VECTORS : kFacetMask;
    if (!Command_RegisterLayers(c.id, mask, WithFacetSelection))
        return 0;
    FacetMerge_MergeFacetsOfSelection(bFacetMergeVirtualOnly, bFacetMergeCommonToVirtual, dFacetMergeTolerance, 1);
    if (bFacetMergeCommonToVirtual)
        Command_Redraw();
    return c.Done();
}

// 682 "Vectoriser les arêtes".
int Vectorize(CommandCall& c)
{
    c.Disable(!Any(WithFacetSelection));
    if (!c.Run())
        return c.flags;
    if (!Command_RegisterLayers(c.id, UNDO_VECTORS | UNDO_SELECTIONS, Editable))
        return 0;
    FacetMerge_VectorizeEdges();
    Command_Redraw();
    return c.Done();
}

// 480 "Mesure périmètre et surface": the outline of the current layer's
// selected nodes; 481 "Mesure de la surface d'une sélection": the selected
// facets, derived from the nodes outside the facet mode.
int Surface(CommandCall& c)
{
    if (c.id == CMD_MEASURE_PERIMETER)
        c.Disable(!pLayerCur || pLayerCur->iNbSelection <= 0);
    else
        c.Disable(!Any(WithNodeSelection));
    if (!c.Run())
        return c.flags;
    if (c.id == CMD_MEASURE_PERIMETER) {
        Polygon_CalculSurface(pLayerCur, pLayerCur->iNbSelection, pLayerCur->pSelection, 1, nullptr);
    } else {
        DeriveFacetSelection();
        Polygon_CalculSelectionSurface(1);
        DropDerivedSelection();
    }
    return c.Done();
}

const CommandRule kRules[] = {
    {CMD_FACET_CREATE, CMD_FACET_CREATE, CreateFacets},
    {CMD_FACET_DELETE_OF_COLOUR, CMD_FACET_DELETE_NOT_OF_COLOUR, DeleteByColour},
    {CMD_FACET_INVERT_NORMALS, CMD_FACET_INVERT_NORMALS, Invert},
    {CMD_FACET_PICK_COLOUR, CMD_FACET_PICK_COLOUR, PickColour},
    {CMD_FACET_COLOUR, CMD_FACET_COLOUR, Colour},
    {CMD_FACET_SUBDIVIDE, CMD_FACET_SUBDIVIDE, Subdivide},
    {CMD_FACET_SELECT_BY_COLOUR, CMD_FACET_SHOW_NORMALS, Show},
    {CMD_FACET_ATTRIBUTES, CMD_FACET_ATTRIBUTES, Attributes},
    {CMD_FACET_ORIENT_TO_VIEW, CMD_FACET_ORIENT_TO_VIEW, OrientToView},
    {CMD_FACET_MERGE, CMD_FACET_MERGE_SETTINGS, Merge},
    {CMD_VECTORIZE_EDGES, CMD_VECTORIZE_EDGES, Vectorize},
    {CMD_MEASURE_PERIMETER, CMD_MEASURE_SURFACE, Surface},
};

}  // namespace

const CommandRuleTable kFacetCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
