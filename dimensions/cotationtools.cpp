// The dimension tools in the tool engine. Every creation script collects
// the measured nodes (or takes the selected ones for the command that works
// on the selection), then the clicks that place the dimension, and hands
// them to the creation in the palette's style; the drag scripts move the
// selected dimensions' lines or texts by the vector the user drags.
#include "dimensions/cotationtools.h"

#include <cmath>

#include "model/extrema.h"
#include "model/layer.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/drawservices.h"

#include "dimensions/cotationdraw.h"
#include "dimensions/cotationops.h"
#include "dimensions/cotationpal.h"
#include "tools/scriptdsl.h"
#include "tools/toolstrings.h"

using namespace sc;

namespace {

constexpr int LS_ = PHASE_LOOP_START;
constexpr int LE_ = PHASE_LOOP_END;

// A call whose handler reads the measured node count from the variable.
constexpr Script CallWith(int phase, ScriptHandler handler, int* variable)
{
    Script s = Call(phase, handler);
    s.variable = variable;
    return s;
}

// The nodes of the model clicked one after the other, until a long click or Enter.
#define COLLECT_NODES                                                                                                  \
    Point(G2, 0x61), Feedback(G2, 0x1), IfLong(G2), EndGroup(G2), EndIf(G2), IfEqual(G2, &iNbPickPoint, 1),            \
        Prompt(G2, STR_COT_NODE_OF_MODEL_LONG), EndIf(G2), IfGreater(G2, &iNbPickPoint, 1),                            \
        Prompt(G2, STR_COT_NODE_ENTER), EndIf(G2), IfLess(P, &iNbPickPoint, 2), ToEpilogue(P), EndIf(P)
#define TAKE_SELECTED_NODES                                                                                            \
    IfEqual(P, &iToolCommand, CMD_COT_CREATE_ON_SELECTION), TakeSelectedNodes(P), ClearSelection(P), EndIf(P)
#define CREATE CallWith(P, Cotation_CreateFromPickedPoints, &iToolRegister), Repaint(P)
#define LOOP_END KeepPoints(LE_, 0), Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E), End()

// Kinds 0, 1 and 2: the nodes, then the dimension line's place.
#define LINEAR_SCRIPT(feedback)                                                                                        \
    PolishCapable(P, 0), UndoMask(P, UNDO_COTATIONS | UNDO_SELECTIONS), Cursor(LS_, TOOL_CURSOR_POINT),                \
        IfEqual(P, &iToolCommand, CMD_COT_CREATE), ClearSelection(P), Prompt(P, STR_COT_NODE_OF_MODEL), COLLECT_NODES, \
        EndIf(P), TAKE_SELECTED_NODES, Copy(P, &iToolRegister, &iNbPickPoint), Feedback(P, feedback),                  \
        Prompt(P, STR_COT_PLACE_LINE), Cursor(P, TOOL_CURSOR_DIMENSION), Point(P), CREATE, LOOP_END

const Script kHorizontal[] = {LINEAR_SCRIPT(0x1000000)};
const Script kVertical[] = {LINEAR_SCRIPT(0x2000000)};
const Script kReal[] = {LINEAR_SCRIPT(0x4000000)};

const Script kProjected[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_COTATIONS | UNDO_SELECTIONS),
    Cursor(LS_, TOOL_CURSOR_POINT),
    IfEqual(P, &iToolCommand, CMD_COT_CREATE),
    ClearSelection(P),
    Prompt(P, STR_COT_NODE_OF_MODEL),
    COLLECT_NODES,
    EndIf(P),
    TAKE_SELECTED_NODES,
    Copy(P, &iToolRegister, &iNbPickPoint),
    Prompt(P, STR_COT_FIRST_DIRECTION),
    Point(P),
    Feedback(P, 0x1),
    Prompt(P, STR_COT_SECOND_DIRECTION),
    Point(P),
    Feedback(P, 0x4000000),
    Prompt(P, STR_COT_PLACE_LINE),
    Cursor(P, TOOL_CURSOR_DIMENSION),
    Point(P),
    CREATE,
    LOOP_END,
};

// Kinds 4 and 5: the first line's place, then the step between lines.
#define CHAIN_SCRIPT(feedback)                                                                                         \
    PolishCapable(P, 0), UndoMask(P, UNDO_COTATIONS | UNDO_SELECTIONS), Cursor(LS_, TOOL_CURSOR_POINT),                \
        IfEqual(P, &iToolCommand, CMD_COT_CREATE), ClearSelection(P), Prompt(P, STR_COT_NODE_OF_MODEL), COLLECT_NODES, \
        EndIf(P), TAKE_SELECTED_NODES, Copy(P, &iToolRegister, &iNbPickPoint), Feedback(P, feedback),                  \
        Prompt(P, STR_COT_PLACE_FIRST_LINE), Cursor(P, TOOL_CURSOR_DIMENSION), Point(P, 0x40), Feedback(P, feedback),  \
        Prompt(P, STR_COT_LINE_STEP), Point(P, 0x40), CREATE, LOOP_END

const Script kChainHorizontal[] = {CHAIN_SCRIPT(0x1000000)};
const Script kChainVertical[] = {CHAIN_SCRIPT(0x2000000)};

const Script kHatch[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_COTATIONS | UNDO_SELECTIONS),
    Cursor(LS_, TOOL_CURSOR_POINT),
    IfEqual(P, &iToolCommand, CMD_COT_CREATE),
    ClearSelection(P),
    Prompt(P, STR_COT_NODE_OF_MODEL),
    COLLECT_NODES,
    EndIf(P),
    TAKE_SELECTED_NODES,
    CREATE,
    LOOP_END,
};

// A fill: its outline (closed on its first node when taken from the
// selection), then the leader's points when the palette has a text.
const Script kFill[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_COTATIONS | UNDO_SELECTIONS),
    Cursor(LS_, TOOL_CURSOR_POINT),
    IfEqual(P, &iToolCommand, CMD_COT_CREATE),
    ClearSelection(P),
    IfLess(G2, &iNbPickPoint, 2),
    Prompt(G2, STR_CLICK_NODE),
    EndIf(G2),
    IfGreater(G2, &iNbPickPoint, 1),
    Prompt(G2, STR_COT_NODE_ENTER),
    EndIf(G2),
    Feedback(G2, 0x1),
    Point(G2, 0x61),
    IfLong(G2),
    EndGroup(G2),
    EndIf(G2),
    IfLess(P, &iNbPickPoint, 2),
    ToEpilogue(P),
    EndIf(P),
    EndIf(P),
    IfEqual(P, &iToolCommand, CMD_COT_CREATE_ON_SELECTION),
    TakeSelectedNodes(P),
    ClearSelection(P),
    CopyPoint(G1, 0),
    EndIf(P),
    Copy(P, &iToolRegister, &iNbPickPoint),
    Result(P, &iToolRegister2, Cotation_IsDesignatorEmpty),
    IfEqual(P, &iToolRegister2, 0),
    Prompt(P, STR_COT_DESIGNATOR),
    Cursor(P, TOOL_CURSOR_DRAW),
    Point(G2, 0x60),
    Feedback(G2, 0x1),
    IfLong(G2),
    EndGroup(G2),
    EndIf(G2),
    EndIf(P),
    CREATE,
    LOOP_END,
};

// An angle: two segments (or the selected nodes), then the arc's place.
const Script kAngle[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_COTATIONS | UNDO_SELECTIONS),
    Cursor(LS_, TOOL_CURSOR_SEGMENT),
    IfEqual(P, &iToolCommand, CMD_COT_CREATE),
    ClearSelection(P),
    Prompt(P, STR_POINT_SEGMENT),
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Segment(P, 0x2001),
    Prompt(P, STR_POINT_SEGMENT),
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Segment(P, 0x2001),
    EndIf(P),
    IfEqual(P, &iToolCommand, CMD_COT_CREATE_ON_SELECTION),
    Call(P, Interactive_PointsFromSelection),
    EndIf(P),
    Prompt(P, STR_CLICK_NODE),
    Feedback(P, 0x0, 16),
    Prompt(P, STR_COT_ARC),
    Cursor(P, TOOL_CURSOR_DIMENSION),
    Point(P),
    CREATE,
    LOOP_END,
};

// A text: its node (a long first click on empty space makes one there and
// goes on with a leader), then the leader's points.
const Script kText[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_NODES | UNDO_COTATIONS | UNDO_SELECTIONS),
    Cursor(LS_, TOOL_CURSOR_POINT),
    IfEqual(P, &iToolCommand, CMD_COT_CREATE),
    ClearSelection(P),
    Prompt(P, STR_COT_TEXT_NODE),
    Point(P, 0x20),
    IfLastPointFree(P),
    NodeAtLastPoint(P, 1),
    DropFirstPoints(P, 1),
    IfLong(P),
    CopyPoint(P, -1),
    Feedback(P, 0x1),
    EndIf(P),
    EndIf(P),
    IfLong(P),
    Prompt(P, STR_COT_DESIGNATOR),
    Cursor(P, TOOL_CURSOR_DRAW),
    Point(G2, 0x60),
    IfLong(G2),
    EndGroup(G2),
    EndIf(G2),
    Feedback(G2, 0x1),
    EndIf(P),
    IfLess(P, &iNbPickPoint, 1),
    ToEpilogue(P),
    EndIf(P),
    EndIf(P),
    IfEqual(P, &iToolCommand, CMD_COT_CREATE_ON_SELECTION),
    TakeSelectedNodes(P),
    ClearSelection(P),
    Prompt(P, STR_COT_DESIGNATOR),
    Cursor(P, TOOL_CURSOR_DRAW),
    Point(G2, 0x60),
    IfLong(G2),
    EndGroup(G2),
    EndIf(G2),
    Feedback(G2, 0x1),
    EndIf(P),
    CREATE,
    LOOP_END,
};

const Script* const kByKind[COTATION_NB_KIND] = {kHorizontal,    kVertical, kReal, kProjected, kChainHorizontal,
                                                 kChainVertical, kHatch,    kFill, kAngle,     kText};

// The drags: from the cursor's point to the next click.
const Script kDragLines[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_COTATIONS | UNDO_SELECTIONS),
    Cursor(P, TOOL_CURSOR_MOVE),
    TakePoints(P, 0x100),
    Prompt(P, STR_CLICK_NODE),
    Feedback(P, 0x1, 8),
    Point(P),
    Call(P, Cotation_MoveSelectedLines),
    Repaint(E),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    End(),
};

const Script kDragTexts[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_COTATIONS | UNDO_SELECTIONS),
    Cursor(P, TOOL_CURSOR_MOVE),
    TakePoints(P, 0x100),
    Prompt(P, STR_CLICK_NODE),
    Feedback(P, 0x0, 8),
    Point(P),
    Call(P, Cotation_MoveSelectedTexts),
    Repaint(E),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    End(),
};

const Script kApplyStyle[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_COTATIONS | UNDO_SELECTIONS),
    Cursor(P, TOOL_CURSOR_APPLY_STYLE),
    Prompt(P, STR_COT_CLICK_DIMENSION),
    ClearSelection(G1),
    Point(G1),
    Call(G1, Interactive_ApplyDimensionStyle),
    Repaint(G1),
    KeepPoints(G1, 0),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    End(),
};

#undef COLLECT_NODES
#undef TAKE_SELECTED_NODES
#undef CREATE
#undef LOOP_END
#undef LINEAR_SCRIPT
#undef CHAIN_SCRIPT

// Registers for the tool's undo the unlocked layers a drag changes; false
// when the user refused.
bool RegisterDragged()
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l || Layer_IsLocked(l) || (l->iNbSelection == 0 && l->iNbCotationSelection == 0))
            continue;
        const int answer = Interactive_AddToUndo(l);
        if (answer == UNDO_REFUSED)
            return false;
        if (answer == UNDO_WITHOUT_UNDO)
            break;
    }
    return true;
}

int MoveSelected(int lines)
{
    if (!RegisterDragged())
        return 0;
    if (iNbPickPoint < 2)
        return 1;
    const ClickPoint& a = pPickPoint[iNbPickPoint - 2];
    const ClickPoint& b = pPickPoint[iNbPickPoint - 1];
    const float v[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    Cotation_MoveSelectedBy(v, lines);
    return 1;
}

// Services of the drawing window.
int HitTestService(Layer* layer, int index, int x, int y) { return Cotation_HitTest(x, y, layer, index); }

int KindService(Layer* layer, int index)
{
    return layer && index >= 0 && index < layer->iNbCotation ? layer->pCotation[index].iKind : -1;
}

void ShowStatusService(Layer* layer, int index) { Cotation_ShowStatus(layer, index); }

// The arc an angle dimension would take: the tool's two segments (its four
// points) and the cursor as the arc's place.
int AngleArcService(const ClickPoint* points, int count, const ClickPoint* cursor, float* centre, float* radius,
                    float* angle1, float* angle2, POINT* start)
{
    if (!points || count < 4 || !cursor)
        return 0;
    Node n[4] = {}, place{};
    for (int i = 0; i < 4; i++)
        n[i].sx = points[i].sx, n[i].sy = points[i].sy;
    place.sx = cursor->sx;
    place.sy = cursor->sy;
    float ray0[2], ray1[2];
    if (!Cotation_CalculAngleArc(&n[0], &n[1], &n[2], &n[3], &place, centre, ray0, ray1, angle1, angle2, radius))
        return 0;
    *start = POINT{Model_TruncToInt(ray0[0]), Model_TruncToInt(ray0[1])};
    return 1;
}

void (*pfnOtherStartTool)(int) = nullptr;

// The drags of selected dimensions start here; the other tools the drawing
// window starts go on to whoever started them before.
void StartToolService(int which)
{
    if (which == DRAWTOOL_DRAG_COTATION || which == DRAWTOOL_DRAG_COTATION2) {
        Interactive_Start(Cotation_DragScript(which == DRAWTOOL_DRAG_COTATION2), bInteractiveShot, CMD_TRANSLATION, 0);
        return;
    }
    if (pfnOtherStartTool)
        pfnOtherStartTool(which);
}

}  // namespace

const Script* Cotation_ScriptOfKind(int kind) { return kind >= 0 && kind < COTATION_NB_KIND ? kByKind[kind] : nullptr; }

const Script* Cotation_ApplyStyleScript(void) { return kApplyStyle; }

const Script* Cotation_DragScript(int lines) { return lines ? kDragLines : kDragTexts; }

int Cotation_CreateFromPickedPoints(const Script* step)
{
    if (!pLayerCur || Interactive_AddToUndo(pLayerCur) == UNDO_REFUSED)
        return 0;
    const int a = step && step->variable ? *step->variable : 0;
    return Cotation_CreateFromPoints(pLayerCur, a, iNbPickPoint, pPickPoint);
}

int Cotation_MoveSelectedLines(const Script*) { return MoveSelected(1); }

int Cotation_MoveSelectedTexts(const Script*) { return MoveSelected(0); }

int Cotation_IsDesignatorEmpty(const Script*) { return Cotation_IsPaletteTextEmpty(); }

int Interactive_ApplyDimensionStyle(const Script*)
{
    if (iNbPickPoint < 1)
        return 1;
    const ClickPoint& p = pPickPoint[0];
    int slot = -1, index = -1;
    // A dimension is found by its text's frame: a click beside it (on the
    // dimension line, say) is asked again, saying where to click.
    if (!Cotation_PickAtPoint(int(p.sx), int(p.sy), &slot, &index)) {
        if (!Interactive_AskPointAgain(STR_COT_CLICK_DIMENSION_TEXT))
            ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    Layer* layer = pLayer[slot];
    Cotation_AddToSelection(layer, index, 0, 0);
    if (Interactive_AddToUndo(layer) == UNDO_REFUSED)
        return 0;
    Cotation_ModifySelected();
    return 1;
}

int Interactive_PointsFromSelection(const Script*)
{
    Layer* l = pLayerCur;
    if (!l)
        return 1;
    const int count = l->iNbSelection;
    for (int i = 0; i < count; i++) {
        const int node = l->pSelection[i];
        if (node < 0 || node >= l->iNbNode)
            continue;
        const Node& n = l->pNode[node];
        const ClickPoint point{n.x, n.y, n.z, n.sx, n.sy, l, node, l, HIT_NODE};
        // Three nodes make two segments sharing the middle one.
        const int times = count == 3 && i == 1 ? 2 : 1;
        for (int t = 0; t < times; t++)
            if (!Interactive_AddPoint(&point))
                return 0;
    }
    return 1;
}

void Cotation_ConnectServices(void)
{
    drawServices.cotationPickAtPoint = Cotation_PickAtPoint;
    drawServices.cotationHitTest = HitTestService;
    drawServices.cotationIsVisible = Cotation_IsVisible;
    drawServices.cotationScreenFrame = Cotation_GetScreenFrame;
    drawServices.cotationIsSelected = Cotation_IsSelected;
    drawServices.cotationAddToSelection = Cotation_AddToSelection;
    drawServices.cotationKind = KindService;
    drawServices.cotationSelectionToDialog = Cotation_SelectionToDialog;
    drawServices.cotationShowStatus = ShowStatusService;
    drawServices.cotationAngleArc = AngleArcService;
    if (drawServices.startTool != StartToolService) {
        pfnOtherStartTool = drawServices.startTool;
        drawServices.startTool = StartToolService;
    }
}
