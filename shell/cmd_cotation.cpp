// The rules of the dimension commands: the palette's bar, the creation
// tools, and the operations on the selected dimensions, each enabled only
// when some layer holds what it works on and registered for undo first.
#include <cstring>

#include "skarnel/dialogbar.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"

#include "views/selectiondraw.h"

#include "dimensions/cotationops.h"
#include "dimensions/cotationpal.h"
#include "dimensions/cotationtools.h"

#include "shell/cmdrules.h"

namespace {

constexpr int kMaskDimensions = UNDO_COTATIONS | UNDO_SELECTIONS;
constexpr int kMaskTransfer = UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS;

bool AnyLayerWith(bool (*test)(const Layer*))
{
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++)
        if (pLayer[slot] && test(pLayer[slot]))
            return true;
    return false;
}

// Perspective and four views have no plane to measure in.
bool PlaneView()
{
    switch (iLastShow) {
    case VIEW_TOP:
    case VIEW_RIGHT:
    case VIEW_FRONT:
    case VIEW_BOTTOM:
    case VIEW_LEFT:
    case VIEW_REAR: return true;
    default: return false;
    }
}

// 383 "Sélectionner des cotes": the dimensions whose nodes are all selected.
int SelectDimensions(CommandCall& c)
{
    c.Check(iSelectMode == SELECT_COTATIONS);
    if (!c.Run())
        return c.flags;
    Selection_SetMode(SELECT_COTATIONS);
    Selection_Draw(nullptr);
    Cotation_ClearSelection(nullptr);
    Cotation_CreateSelectionWithNodeSelection();
    Selection_Draw(nullptr);
    Cotation_SelectionToDialog();
    return c.Done();
}

// 467: the palette's bar shown or hidden; code 8000 says its close box hid it.
int PaletteBar(CommandCall& c)
{
    const bool visible = hwndBarCotation && XDialog_IsVisible(hwndBarCotation);
    c.Check(visible);
    if (!c.Run())
        return c.flags;
    if (hwndBarCotation)
        XDialog_SetVisible(hwndBarCotation, c.code == CMD_CODE_PANEL_CLOSED || visible ? 0 : 1);
    return c.Done();
}

// 468 "Créer une cote" and 469 "Créer une cote sur sélection": the tool of
// the palette's kind, which needs the nodes the kind measures.
int Create(CommandCall& c)
{
    const int kind = Cotation_GetPaletteKind();
    if (c.id == CMD_COT_CREATE_ON_SELECTION) {
        const int n = pLayerCur ? pLayerCur->iNbSelection : 0;
        bool refused = n == 0;
        switch (kind) {
        case COTATION_HORIZONTAL:
        case COTATION_VERTICAL: refused = refused || !PlaneView() || n < 2; break;
        case COTATION_REAL:
        case COTATION_PROJECTED: refused = refused || n < 2; break;
        case COTATION_REF_HORIZONTAL:
        case COTATION_REF_VERTICAL: refused = refused || !PlaneView() || n < 3; break;
        case COTATION_HATCH:
        case COTATION_FILL: refused = refused || n < 3; break;
        case COTATION_ANGLE: refused = refused || !PlaneView() || (n != 3 && n != 4); break;
        case COTATION_TEXT: refused = refused || n != 1; break;
        default: refused = true; break;
        }
        c.Disable(refused);
    }
    const bool measuresInPlane = kind == COTATION_HORIZONTAL || kind == COTATION_VERTICAL ||
                                 kind == COTATION_REF_HORIZONTAL || kind == COTATION_REF_VERTICAL ||
                                 kind == COTATION_ANGLE;
    c.Disable(kind < 0 || (kind != COTATION_TEXT && (!pLayerCur || pLayerCur->iNbNode == 0)) ||
              (!PlaneView() && measuresInPlane));
    if (!c.Run())
        return c.flags;
    // The palette's style, completed where a mixed selection left it undefined.
    CDS style;
    std::memset(&style, 0, sizeof style);
    if (Cotation_DialogToCDS(&style)) {
        Cotation_CDSFillUndefined(&style);
        Cotation_CDSToDialog(&style);
    }
    Cotation_CDSFree(&style);
    const int oneShot = c.id == CMD_COT_CREATE_ON_SELECTION ? 1 : bInteractiveShot;
    Interactive_Start(Cotation_ScriptOfKind(Cotation_GetPaletteKind()), oneShot, c.id, bPolishMode);
    return c.Done();
}

// 470, 471, 666, 667 and 669: restyling, resetting, text sizes and the
// transfer of hatches, on every layer with selected dimensions.
int OnSelection(CommandCall& c)
{
    c.Disable(!Cotation_AnySelected(0));
    if (!c.Run())
        return c.flags;
    if (!Cotation_RegisterSelected(c.id, c.id == CMD_COT_TRANSFER ? kMaskTransfer : kMaskDimensions, 0, 0))
        return c.DoneQuiet();
    switch (c.id) {
    case CMD_COT_MODIFY: Cotation_ModifySelected(); break;
    case CMD_COT_STANDARD: Cotation_ForceStandard(); break;
    case CMD_COT_TEXT_LARGER:
    case CMD_COT_TEXT_SMALLER: Cotation_ScaleSelectedText(c.id == CMD_COT_TEXT_LARGER ? 1 : 0); break;
    case CMD_COT_TRANSFER: Motif_TransferToModel(); break;
    default: break;
    }
    return c.Done();
}

// 472 "Aligner les traits de cotes linéaires": a layer with two or more.
int Align(CommandCall& c)
{
    c.Disable(!AnyLayerWith([](const Layer* l) { return l->iNbCotationSelection > 1; }));
    if (!c.Run())
        return c.flags;
    Cotation_AlignSelected();
    return c.Done();
}

// 473 "Casser une cote multiple" and 664 "Forcer la valeur d'une cote"
// register what they change themselves.
int SelfRegistering(CommandCall& c)
{
    c.Disable(!Cotation_AnySelected(0));
    if (!c.Run())
        return c.flags;
    if (c.id == CMD_COT_BREAK)
        Cotation_BreakMultiple();
    else
        Cotation_ForceValue();
    return c.Done();
}

// 474, 475: the drawing order, where a selection leaves some dimensions out.
int Order(CommandCall& c)
{
    c.Disable(!Cotation_AnySelected(1));
    if (!c.Run())
        return c.flags;
    if (!Cotation_RegisterSelected(c.id, kMaskDimensions, 0, 1))
        return c.DoneQuiet();
    Cotation_ChangeOrder(c.id);
    Command_Redraw();
    return c.Done();
}

// 649 "Appliquer le style courant à une cote": a tool over a layer that
// holds dimensions.
int ApplyStyle(CommandCall& c)
{
    c.Disable(!AnyLayerWith([](const Layer* l) { return l->iNbCotation > 0; }));
    if (!c.Run())
        return c.flags;
    Interactive_Start(Cotation_ApplyStyleScript(), bInteractiveShot, c.id, bPolishMode);
    return c.Done();
}

const CommandRule kRules[] = {
    {CMD_SELECT_COTATIONS, CMD_SELECT_COTATIONS, SelectDimensions},
    {CMD_COT_PALETTE, CMD_COT_PALETTE, PaletteBar},
    {CMD_COT_CREATE, CMD_COT_CREATE_ON_SELECTION, Create},
    {CMD_COT_MODIFY, CMD_COT_STANDARD, OnSelection},
    {CMD_COT_ALIGN, CMD_COT_ALIGN, Align},
    {CMD_COT_BREAK, CMD_COT_BREAK, SelfRegistering},
    {CMD_COT_FRONT, CMD_COT_BACK, Order},
    {CMD_COT_APPLY_STYLE, CMD_COT_APPLY_STYLE, ApplyStyle},
    {CMD_COT_FORCE_VALUE, CMD_COT_FORCE_VALUE, SelfRegistering},
    {CMD_COT_TEXT_LARGER, CMD_COT_TEXT_SMALLER, OnSelection},
    {CMD_COT_TRANSFER, CMD_COT_TRANSFER, OnSelection},
};

}  // namespace

const CommandRuleTable kDimensionCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
