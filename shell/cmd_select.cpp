// The rules of the selection, layer and general commands: selection settings
// and kinds, ordering and instant objects, the current colour and palettes,
// model optimisation and splitting, display modes, combinations, locks and
// layer lines, statistics, the next and previous layer.
#include <cfloat>
#include <cstring>

#include "skarnel/skarnel.h"

#include "model/combinaison.h"
#include "model/depth.h"
#include "model/extrema.h"
#include "model/facetselect.h"
#include "model/layer.h"
#include "model/layersplit.h"
#include "model/layerwin.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/optimize.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"

#include "views/combinaisondlg.h"
#include "views/draw.h"
#include "views/gesture.h"
#include "views/grid.h"
#include "views/linestyle.h"
#include "views/mouse.h"
#include "views/nodemarks.h"
#include "views/pal.h"
#include "views/render/opengl.h"
#include "views/selectiondlg.h"
#include "views/selectiondraw.h"
#include "views/stddlg.h"

#include "dimensions/cotation.h"
#include "dimensions/cotationops.h"
#include "dimensions/cotationpal.h"
#include "tools/interactive.h"

#include "shell/cmdrules.h"
#include "shell/info.h"
#include "shell/prefs.h"

namespace {

void RedrawLayerWindow()
{
    if (hwndLayer)
        InvalidateRect(hwndLayer, nullptr, FALSE);
}

// 369 "Sélection inter calques": turned off, only the current layer keeps its selection.
int InterLayer(CommandCall& c)
{
    c.Check(bSelectInterLayer == 1);
    if (!c.Run())
        return c.flags;
    Selection_ToggleInterLayer();
    if (!bSelectInterLayer) {
        Selection_Draw(nullptr);
        for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++) {
            Layer* l = pLayer[slot];
            if (!l || l == pLayerCur)
                continue;
            Node_ClearSelection(l);
            Facet_ClearSelection(l);
            if (l->pCotationSelection)
                AllocPtr2_(&l->pCotationSelection, 0, 0, "command", __LINE__);
            l->iNbCotationSelection = 0;
        }
        Selection_Draw(nullptr);
    }
    return c.Done();
}

bool HoldsKind(const Layer* l)
{
    switch (iSelectMode) {
    case SELECT_NODES: return l->iNbNode > 0;
    case SELECT_FACETS: return l->iNbFacet > 0;
    case SELECT_OBJECTS: return l->iNbObject > 0;
    case SELECT_CURVES:
        for (int i = 0; i < l->iNbObject; i++) {
            const int t = l->pObject[i].iType;
            if (t == OBJECT_TYPE_SPN || t == OBJECT_TYPE_SPC || t == OBJECT_TYPE_BEZ)
                return true;
        }
        return false;
    default: return l->iNbCotation > 0;
    }
}

// 371 "Tout sélectionner": enabled when a layer it looks at holds an entity of the kind.
int SelectAll(CommandCall& c)
{
    bool any = false;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer && !any; slot++) {
        const Layer* l = pLayer[slot];
        if (!l)
            continue;
        const bool looked =
            iSelectMode == SELECT_COTATIONS || l == pLayerCur || (bSelectInterLayer == 1 && Layer_Ok(l));
        any = looked && HoldsKind(l);
    }
    c.Disable(!any);
    if (!c.Run())
        return c.flags;
    Selection_SelectAll();
    return c.Done();
}

bool OrderCandidate(const Layer* l) { return Command_IsEditableWithSelection(l) && l->iNbSelection > 2; }

// 372 "Ordonner et orienter la sélection".
int OrderSelection(CommandCall& c)
{
    Layer* only = nullptr;
    int count = 0;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++)
        if (pLayer[slot] && OrderCandidate(pLayer[slot])) {
            only = pLayer[slot];
            count++;
        }
    c.Disable(count != 1);
    if (!c.Run())
        return c.flags;
    if (Undo_AddToUndo(only->iNum, 1, c.id, 1, UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS, 1) == UNDO_REFUSED)
        return 0;
    Selection_OrderAlongSegments(only, 1);
    return c.Done();
}

// 373 "Créer un objet instantané": one layer with a selection, not locked for ever.
int InstantObject(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (!Object_CreateInstant(c.id))
        return 0;
    return c.Done();
}

// 638 "Réglage changement de calque courant".
int AutoChangeLayer(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    StdDlg_EditValue(1, LS(26290), LS(26300), STDDLG_BOOL, &bAutoChangeCurLayer, 0, 0.0f, 1.0f);
    return c.Done();
}

// 379-382: what clicks select; the facet selection follows the nodes.
int SelectKind(CommandCall& c)
{
    static const int modes[] = {SELECT_NODES, SELECT_FACETS, SELECT_CURVES, SELECT_OBJECTS};
    const int mode = modes[c.id - CMD_SELECT_NODES];
    c.Check(iSelectMode == mode);
    if (!c.Run())
        return c.flags;
    Selection_SetMode(mode);
    return c.Done();
}

// 384 "Sélection automatique" and 657, its settings.
int AutoSelect(CommandCall& c)
{
    if (c.id == CMD_AUTO_SELECT)
        c.Check((iAutoSelectFlags & AUTOSELECT_ON) != 0);
    if (!c.Run())
        return c.flags;
    if (c.id == CMD_AUTO_SELECT)
        Selection_ToggleAutoSelect();
    else
        Selection_AutoSelectSettingsDialog();
    return c.Done();
}

// 388 "Changer la couleur courante": the palette picker.
int CurrentColour(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    const int colour = Palette(c.window, bSmallPalette == 0 ? 1 : 0, hPalette, iFrontColor);
    if (colour == -1)
        return c.flags;
    iFrontColor = colour;
    return c.Done();
}

// 634 "Ouvrir le gestionnaire de palettes".
int Palettes(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (Pal_EditPalettes() == 0) {
        Command_Redraw();
        RedrawLayerWindow();
    }
    return c.Done();
}

bool ShownWithNodes(const Layer* l) { return l->iNbNode > 1 && Layer_Ok(l); }

bool AnyShownWithNodes()
{
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++)
        if (pLayer[slot] && ShownWithNodes(pLayer[slot]))
            return true;
    return false;
}

// 393 "Optimiser le modèle": merges the nodes closer than the tolerance asked for.
int Optimize(CommandCall& c)
{
    c.Disable(!AnyShownWithNodes());
    if (!c.Run())
        return c.flags;
    if (StdDlg_EditValue(1, LS(25420), LS(25430), STDDLG_FLOAT, &flOptimizeTolerance, 0, 0.00001f, FLT_MAX) != IDOK)
        return c.flags;
    Selection_Draw(nullptr);
    Selection_Free(nullptr);
    if (Model_Optimize(1) == 1)
        Command_Recalculate();
    else
        Undo_UndoGroup(0);
    return c.Done();
}

// 684 "Ventiler le modèle": every shown layer split into one layer per part.
int Ventiler(CommandCall& c)
{
    c.Disable(!AnyShownWithNodes());
    if (!c.Run())
        return c.flags;
    int count = Layer_VentilerProposal();
    if (StdDlg_EditValue(1, LS(26850), LS(26860), STDDLG_INT, &count, 0, 3.0f, 100000.0f) != IDOK)
        return c.Done();
    Layer_VentilerShown(count);
    Layer_UpdateStatusBar();
    Command_Recalculate();
    RedrawLayerWindow();
    return c.Done();
}

// 505-507: which layers take part in display and editing.
int DisplayMode(CommandCall& c)
{
    c.Check(iLayerMode == c.id);
    if (!c.Run())
        return c.flags;
    Model_ResetRenderCache();
    OpenGL_DeleteList();
    Layer_SetDisplayMode(c.id);
    return c.Done();
}

// 508 "Combinaisons de calques".
int Combinations(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    const int n = Combinaison_Dialog();
    if (n >= 0)
        Combinaison_Apply(n);
    return c.Done();
}

// 509, 511 and 683: locks of the current layer.
int Lock(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case CMD_LAYER_LOCK_TEMPORARY: Layer_LockTemporarily(); break;
    case CMD_LAYER_LOCK_FOR_GOOD: Layer_LockForEver(); break;
    default: Layer_Unlock(); break;
    }
    RedrawLayerWindow();
    return c.Done();
}

// 513 "Caractéristiques des traits".
int LayerLines(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (Graphism_EditLayerLines() == IDOK) {
        Command_Redraw();
        RedrawLayerWindow();
    }
    return c.Done();
}

// 514 "Obtenir des informations sur le contenu des calques".
int Statistics(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Info_OpenStatistics();
    return c.Done();
}

// 561 and 562: the next or previous layer becomes current.
int NextLayer(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Layer_SelectNextPrev(c.id);
    return c.Done();
}

// 566: the layer given in lParam becomes current.
int MakeCurrent(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Layer* layer = reinterpret_cast<Layer*>(c.lParam);
    for (int slot = iFirstLayer; layer && pLayer && slot <= iLastLayer; slot++)
        if (pLayer[slot] == layer) {
            Layer_ChangeCur(layer, 1);
            break;
        }
    return c.Done();
}

// 604 "Renommer le calque courant".
int Rename(CommandCall& c)
{
    c.Disable(!pLayerCur);
    if (!c.Run())
        return c.flags;
    char name[LAYER_NAME_LEN];
    std::memcpy(name, pLayerCur->szName, sizeof name);
    name[sizeof name - 1] = '\0';
    if (StdDlg_EditValue(1, LS(25460), LS(25470), STDDLG_TEXT, name, LAYER_NAME_LEN - 1, 0.0f, 0.0f) == IDOK) {
        std::memcpy(pLayerCur->szName, name, sizeof name);
        RedrawLayerWindow();
    }
    return c.Done();
}

// 370 "Sélection avec filtrage de profondeur".
int DepthFilter(CommandCall& c)
{
    c.Check(bDepthFilter == 1);
    if (!c.Run())
        return c.flags;
    bDepthFilter = bDepthFilter == 1 ? 0 : 1;
    return c.Done();
}

// 374-378: the gesture of the selection. The cross-hair keeps its guide
// lines; the other gestures wipe them first.
int SelectTool(CommandCall& c)
{
    static const int tools[] = {SELECT_TOOL_POINT, SELECT_TOOL_LASSO, SELECT_TOOL_POLYGON, SELECT_TOOL_RAKE,
                                SELECT_TOOL_CROSS};
    const int tool = tools[c.id - CMD_SELECT_BY_POINT_OR_WINDOW];
    c.Check(iSelectTool == tool);
    if (!c.Run())
        return c.flags;
    if (tool != SELECT_TOOL_CROSS)
        Draw_XorCrossLines(nullptr, 1);
    iSelectTool = tool;
    return c.Done();
}

// The one-value settings of the selection and of the tools: 640 the
// cross-hair's shadow, 603 the confirmation of object choices.
int OneValue(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (c.id == CMD_RETICLE_SETTINGS)
        StdDlg_EditValue(1, LS(26330), LS(26340), STDDLG_BOOL, &bCrosshairOnGrids, 0, 0.0f, 1.0f);
    else
        StdDlg_EditValue(1, LS(25480), LS(25490), STDDLG_BOOL, &bValidateObjectChoice, 0, 0.0f, 1.0f);
    return c.Done();
}

// 637 "Basculer l'interface en notation inverse" and 644 "Création multiple",
// checked while the tools go on after each thing they make (one-shot off).
int ToolSetting(CommandCall& c)
{
    const bool polish = c.id == CMD_REVERSE_NOTATION;
    c.Check(polish ? bPolishMode == 1 : bInteractiveShot == 0);
    if (!c.Run())
        return c.flags;
    int& setting = polish ? bPolishMode : bInteractiveShot;
    setting = setting ? 0 : 1;
    return c.Done();
}

// The next (569) or previous index of `count` entries from the first
// selected one; 0 with no selection.
int StepIndex(bool next, int count, const int32_t* selection, int selected)
{
    if (selected <= 0 || !selection)
        return 0;
    const int first = selection[0];
    if (next)
        return first + 1 >= count ? 0 : first + 1;
    return first <= 0 ? count - 1 : first - 1;
}

bool IsCurve(const Layer* l, int i) { return l->pObject[i].iType >= 1 && l->pObject[i].iType <= 3; }

// One dimension drawn in the current view kind, stepping cyclically from
// `from`; -1 when the layer has none.
int StepDimension(const Layer* l, int from, int step)
{
    for (int k = 1; k <= l->iNbCotation; k++) {
        const int i = ((from + step * k) % l->iNbCotation + l->iNbCotation) % l->iNbCotation;
        if (l->pCotation[i].iView == iLastShow)
            return i;
    }
    return -1;
}

int iObjectCursor = 0;  // the object the keys reached last, in objects and curves

void StepEntity(Layer* l, bool next)
{
    switch (iSelectMode) {
    case SELECT_NODES: {
        if (l->iNbNode <= 0) {
            ErrorBeep(0, "command", __LINE__);
            return;
        }
        const int target = StepIndex(next, l->iNbNode, l->pSelection, l->iNbSelection);
        Selection_Free(l);
        Selection_AddNode(l, target, 0, 0, 0);
        Node_ShowStatus(l, target);
        return;
    }
    case SELECT_FACETS: {
        if (l->iNbFacet <= 0) {
            ErrorBeep(0, "command", __LINE__);
            return;
        }
        const int target = StepIndex(next, l->iNbFacet, l->pFacetSelection, l->iNbFacetSelection);
        Selection_Free(l);
        Facet_AddToSelection(l, target, 1, 1, 0);
        Facet_ShowStatus(l, target);
        return;
    }
    case SELECT_COTATIONS: {
        int target = -1;
        if (l->iNbCotation > 0) {
            if (l->iNbCotationSelection > 0 && l->pCotationSelection)
                target = StepDimension(l, l->pCotationSelection[0], next ? 1 : -1);
            else
                target = StepDimension(l, -1, 1);
        }
        if (target < 0) {
            ErrorBeep(0, "command", __LINE__);
            return;
        }
        Selection_Free(l);
        Cotation_AddToSelection(l, target, 1, 1);
        Cotation_ShowStatus(l, target);
        Cotation_SelectionToDialog();
        return;
    }
    default: {
        const bool curves = iSelectMode == SELECT_CURVES;
        bool any = false;
        for (int i = 0; i < l->iNbObject && !any; i++)
            any = !curves || IsCurve(l, i);
        if (!any) {
            ErrorBeep(0, "command", __LINE__);
            return;
        }
        const int n = l->iNbObject;
        if (iObjectCursor < 0 || iObjectCursor >= n) {
            iObjectCursor = 0;
        } else {
            // At most one turn: there is a curve somewhere.
            for (int k = 0; k < n; k++) {
                iObjectCursor = next ? (iObjectCursor + 1) % n : (iObjectCursor + n - 1) % n;
                if (!curves || IsCurve(l, iObjectCursor))
                    break;
            }
        }
        Selection_Free(l);
        Object_AddToSelection(l, iObjectCursor, 0);
        Object_ShowStatus(l, iObjectCursor);
        return;
    }
    }
}

const CommandRule kRules[] = {
    {CMD_SELECT_INTER_LAYER, CMD_SELECT_INTER_LAYER, InterLayer},
    {CMD_SELECT_ALL, CMD_SELECT_ALL, SelectAll},
    {CMD_SELECTION_ORDER, CMD_SELECTION_ORDER, OrderSelection},
    {CMD_INSTANT_OBJECT, CMD_INSTANT_OBJECT, InstantObject},
    {CMD_SELECT_NODES, CMD_SELECT_OBJECTS, SelectKind},
    {CMD_AUTO_SELECT, CMD_AUTO_SELECT, AutoSelect},
    {CMD_CURRENT_COLOUR, CMD_CURRENT_COLOUR, CurrentColour},
    {CMD_OPTIMIZE_MODEL, CMD_OPTIMIZE_MODEL, Optimize},
    {CMD_LAYER_MODE_GROUP, CMD_LAYER_MODE_CURRENT, DisplayMode},
    {CMD_LAYER_COMBINATIONS, CMD_LAYER_COMBINATIONS, Combinations},
    {CMD_LAYER_LOCK_TEMPORARY, CMD_LAYER_LOCK_TEMPORARY, Lock},
    {CMD_LAYER_LOCK_FOR_GOOD, CMD_LAYER_LOCK_FOR_GOOD, Lock},
    {CMD_LINE_STYLES, CMD_LINE_STYLES, LayerLines},
    {CMD_LAYER_INFO, CMD_LAYER_INFO, Statistics},
    {CMD_LAYER_NEXT, CMD_LAYER_PREVIOUS, NextLayer},
    {CMD_LAYER_MAKE_CURRENT, CMD_LAYER_MAKE_CURRENT, MakeCurrent},
    {CMD_LAYER_RENAME, CMD_LAYER_RENAME, Rename},
    {CMD_PALETTE_MANAGER, CMD_PALETTE_MANAGER, Palettes},
    {CMD_AUTO_CHANGE_LAYER_SETTINGS, CMD_AUTO_CHANGE_LAYER_SETTINGS, AutoChangeLayer},
    {CMD_AUTO_SELECT_SETTINGS, CMD_AUTO_SELECT_SETTINGS, AutoSelect},
    {CMD_LAYER_UNLOCK, CMD_LAYER_UNLOCK, Lock},
    {CMD_VENTILATE_MODEL, CMD_VENTILATE_MODEL, Ventiler},
    {CMD_SELECT_DEPTH_FILTER, CMD_SELECT_DEPTH_FILTER, DepthFilter},
    {CMD_SELECT_BY_POINT_OR_WINDOW, CMD_RETICLE, SelectTool},
    {CMD_INTERACTIVE_SETTINGS, CMD_INTERACTIVE_SETTINGS, OneValue},
    {CMD_RETICLE_SETTINGS, CMD_RETICLE_SETTINGS, OneValue},
    {CMD_REVERSE_NOTATION, CMD_REVERSE_NOTATION, ToolSetting},
    {CMD_MULTIPLE_CREATION, CMD_MULTIPLE_CREATION, ToolSetting},
};

}  // namespace

const CommandRuleTable kSelectionCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};

// 569 "Entité suivante" and 570 "Entité précédente" outside a tool: the
// interactive camera takes its reference at the window's centre; otherwise
// the next or previous entity of the current layer, of the kind clicks
// select, becomes the selection.
int Command_StepEntity(CommandCall& c)
{
    if (bCameraInteractive == 1) {
        RECT r{};
        if (hwndDraw)
            GetClientRect(hwndDraw, &r);
        POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ptCameraMouse = centre;
        if (hwndDraw)
            ClientToScreen(hwndDraw, &centre);
        SetCursorPos(centre.x, centre.y);
        return c.DoneQuiet();
    }
    if (!pLayerCur)
        return c.Done();
    Selection_Draw(nullptr);
    StepEntity(pLayerCur, c.id == CMD_TOOL_NEXT);
    Selection_Draw(nullptr);
    return c.Done();
}
