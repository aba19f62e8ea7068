// The tool-script engine; see interactive.h. One tool runs at a time and all
// its state lives here and in the shared tool state; the engine allocates
// nothing but the collected points.
#include "tools/interactive.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/extrema.h"
#include "model/facetselect.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/grid.h"
#include "views/pick.h"
#include "views/pov.h"
#include "views/selectiondlg.h"
#include "views/selectiondraw.h"
#include "views/xor.h"

#include "tools/aidenum.h"
#include "tools/objbar.h"

// Runs a tool as a list of script steps. Interactive_Start sets up a run and Interactive_Run walks
// the steps, handing each to Interactive_Do, until one answers something other than 1, normally
// because it waits for a point or a segment; Interactive_Resume later continues from the stored
// step index. The phase of a step decides what repeats, and abandoning skips ahead to the epilogue
// phase, whose steps still come before OP_END and EndRun. In reverse notation the point steps read
// the pick history instead of waiting, except those marked click-only.
int bToolOneShot = 0;
int bToolPolish = 0;
int bToolAborted = 0;
int iToolCommand = 0;
int iToolUndoMask = 0;
int iToolUndoCount = 0;
int iToolRenderMode = 0;
int iToolCurrentOp = 0;
int iToolAnswer = 0;
int iToolRegister = 0;
int iToolRegister2 = 0;
int bValidateObjectChoice = 0;

const Script* pToolScript = nullptr;
int iToolStep = 0;
ToolServices toolServices = {};

namespace {

// Step indexes to which the run loop returns: the first for PHASE_GROUP1 and the loop phases, the
// second for PHASE_GROUP2. Both are noted as the loop passes the start of the phase.
int iToolLoopStart = 0;
int iToolGroup2Start = 0;
int bToolShowedAideNum = 0;
// Set when a step replaced the running script or ended the run from inside
// itself: the frame that executed it leaves the step index alone.
bool bToolRestarted = false;

// The settings a script may turn for its own needs and give back: OP_PUSH_VIEW saves them,
// OP_POP_VIEW restores them, and EndRun restores whatever is still on the stack.
struct ViewState {
    int iCurGrid;
    int bConstraint;
    float flGridAltitude[3];
    int iRenderMode;
    float flConstraintAngle;
    int bToolOneShot;
    int bAutoObject;
};
ViewState viewStack[kViewStateCapacity];
// Number of saved states, which is also the index of the next free entry in viewStack.
int iToolStateDepth = 0;

// The grid plane a point was waited for in: a point asked again is asked in
// the same plane, whatever the steps after it turned.
int iGridAtPointWait = 0;

void RedrawToolbars() { XToolBar_AllRedraw(); }

// Announces what the tool waits for. The caller must then return 0 to leave the run loop; the flag
// stays up until it is cleared, at the latest by EndRun.
void Wait(XMode flag)
{
    bFlag[flag] = 1;
    Draw_RepostCursor();
    RedrawToolbars();
}

// Common refusal of a step: beeps and posts the abandon command instead of moving the script at
// once, because the run loop is still inside the step. It returns 0 so that a step can return it
// directly and stop the loop.
int Fail()
{
    ErrorBeep(0, __FILE__, __LINE__);
    if (hwndMain)
        PostMessage(hwndMain, WM_COMMAND, CMD_TOOL_ABANDON, 0);
    return 0;
}

HWND BoxOwner() { return Utils_GetBoxOwner(); }

bool PushViewState()
{
    if (iToolStateDepth >= kViewStateCapacity)
        return false;
    ViewState& s = viewStack[iToolStateDepth++];
    s.iCurGrid = iCurGrid;
    s.bConstraint = bConstraint;
    std::memcpy(s.flGridAltitude, flGridAltitude, sizeof s.flGridAltitude);
    // Without a current view 0 is stored; PopViewState writes the mode back only when there is a
    // view.
    s.iRenderMode = pCurPov ? pCurPov->iRenderMode : 0;
    s.flConstraintAngle = flConstraintAngle;
    s.bToolOneShot = bToolOneShot;
    s.bAutoObject = bAutoObject;
    return true;
}

void PopViewState()
{
    if (iToolStateDepth <= 0)
        return;
    const ViewState& s = viewStack[--iToolStateDepth];
    iCurGrid = s.iCurGrid;
    // The work plane axes follow iCurGrid, so they are set again after each change of it in this
    // engine.
    Model_SetWorkPlaneAxes();
    bConstraint = s.bConstraint;
    std::memcpy(flGridAltitude, s.flGridAltitude, sizeof s.flGridAltitude);
    if (pCurPov)
        pCurPov->iRenderMode = s.iRenderMode;
    flConstraintAngle = s.flConstraintAngle;
    bToolOneShot = s.bToolOneShot;
    bAutoObject = s.bAutoObject;
}

// The user's choice of notation and the tool's ability to work that way must both be 1; otherwise
// points are clicked as usual.
bool ReverseNotation() { return bToolPolish == 1 && bToolPolishCapable == 1; }

// A point taken from the history: node references kept only while they
// still name a node of their layer.
ClickPoint ValidatedHistoryPoint(int64_t slot)
{
    // A slot outside 0 to 4 falls back on slot 0. The point is a copy, so clearing its layer
    // pointers below leaves the history as it was, and the coordinates stay usable even when the
    // node is gone.
    ClickPoint p = pickHistory[slot >= 0 && slot < 5 ? slot : 0];
    if (p.pLayerIfCurrent && (p.pLayerIfCurrent != pLayerCur || !Model_IsValidNodeIndex(pLayerCur, p.iNode)))
        p.pLayerIfCurrent = nullptr;
    if (p.pLayer && !Model_IsValidNodeIndex(p.pLayer, p.iNode))
        p.pLayer = nullptr;
    return p;
}

// Records the point in the pick history as well as in the running tool's list, so that a later
// tool in reverse notation can take it.
bool PushAndAppend(const ClickPoint& p)
{
    Draw_PushPoint(&p);
    return Interactive_AddPoint(&p) == 1;
}

// OP_GET_POINT in reverse notation.
int PointFromHistory(const Script* step)
{
    // Builds a point on the perpendicular to line a-b through the last point l, as far along it as
    // the history point h reaches. With a (0,0,0), b (10,0,0), l (4,3,0) and h (7,5,0), the foot f
    // is (4,0,0) and h projected on line l-f gives (4,5,0).
    if (iToolStepFlags & STEP_PERPENDICULAR) {
        const int n = iNbPickPoint;
        if (n < 3)
            return Fail();
        const ClickPoint& l = pPickPoint[n - 1];
        const ClickPoint& a = pPickPoint[n - 2];
        const ClickPoint& b = pPickPoint[n - 3];
        const ClickPoint h = ValidatedHistoryPoint(step->i64Param1);
        float f[3], q[3];
        if (!Math_ProjectPointOnLine(l.x, l.y, l.z, a.x, a.y, a.z, b.x, b.y, b.z, &f[0], &f[1], &f[2]))
            return Fail();
        const float dx = l.x - f[0], dy = l.y - f[1], dz = l.z - f[2];
        int ok;
        // When l lies practically on the line, l and f no longer give a direction. Then l is
        // projected on the parallel to a-b through h: with l (4,0,0) in the example above the
        // result is again (4,5,0).
        if (dx * dx + dy * dy + dz * dz >= 0.00001f)
            ok = Math_ProjectPointOnLine(h.x, h.y, h.z, l.x, l.y, l.z, f[0], f[1], f[2], &q[0], &q[1], &q[2]);
        else
            ok = Math_ProjectPointOnLine(l.x, l.y, l.z, h.x, h.y, h.z, h.x + a.x - b.x, h.y + a.y - b.y,
                                         h.z + a.z - b.z, &q[0], &q[1], &q[2]);
        if (!ok)
            return Fail();
        // The computed point names no layer, so HandlerFrame::TakeOrCreate makes a new node there
        // instead of reusing one.
        ClickPoint p{};
        p.x = q[0];
        p.y = q[1];
        p.z = q[2];
        p.iHitKind = HIT_COMPUTED;
        Draw_ProjectClickPoint(&p);
        return Interactive_AddPoint(&p) ? 1 : 0;
    }
    ClickPoint p = ValidatedHistoryPoint(step->i64Param1);
    if ((iToolStepFlags & STEP_NEEDS_CURRENT_NODE) && !p.pLayerIfCurrent)
        return Fail();
    if ((iToolStepFlags & STEP_NEEDS_LAYER) && !p.pLayer)
        return Fail();
    // The marks are drawn off before the selection is emptied and drawn on again once the object
    // is in it, since Selection_Draw works on the selection as it stands.
    if (iToolStepFlags & STEP_PICK_OBJECT) {
        Selection_Draw(nullptr);
        Selection_Free(nullptr);
        int slot = -1, index = -1;
        if (!Object_PickAtPoint(Model_TruncToInt(p.sx), Model_TruncToInt(p.sy), &slot, &index))
            return Fail();
        Object_AddToSelection(pLayer[slot], index, 0);
        Selection_Draw(nullptr);
    }
    return Interactive_AddPoint(&p) ? 1 : 0;
}

// OP_GET_SEGMENT in reverse notation.
int SegmentFromHistory(const Script* step)
{
    if (step->i64Param1 == step->i64Param2) {
        MessageBox(BoxOwner(), "DO_GET_VECTOR : pScript->i64Param1==pScript->i64Param2", LS(25190),
                   MB_ICONEXCLAMATION | MB_OK);
        return Fail();
    }
    ClickPoint a = ValidatedHistoryPoint(step->i64Param1);
    ClickPoint b = ValidatedHistoryPoint(step->i64Param2);
    // Two slots may still hold the same position, which would give a segment without length or
    // direction. All the tests come before the first Interactive_AddPoint, so a refused pair adds
    // nothing to the list.
    if (a.x == b.x && a.y == b.y && a.z == b.z)
        return Fail();
    if ((iToolStepFlags & STEP_NEEDS_CURRENT_NODE) && (!a.pLayerIfCurrent || !b.pLayerIfCurrent))
        return Fail();
    if ((iToolStepFlags & (STEP_NEEDS_LAYER | STEP_SAME_LAYER)) && (!a.pLayer || !b.pLayer))
        return Fail();
    if ((iToolStepFlags & STEP_SAME_LAYER) && a.pLayer != b.pLayer)
        return Fail();
    if (!Interactive_AddPoint(&a) || !Interactive_AddPoint(&b))
        return 0;
    return 1;
}

// What the running tool last asked for in the status bar; menus and tooltips
// show their texts over it for a while, and it comes back after them.
char szToolPrompt[512] = "";

// OP_PROMPT: "command : text value" in the prompt pane of the status bar.
void Prompt(const Script* step)
{
    // This pair of values clears the prompt: the stored text is emptied too, so Interactive_Prompt
    // answers nullptr and nothing is brought back after a menu or tooltip.
    if (step->param == 20000 && step->param2 == 0) {
        szToolPrompt[0] = 0;
        Draw_StatusText(STATUS_PROMPT, LS(20000));
        return;
    }
    const char* name = iToolCommand && toolServices.commandName ? toolServices.commandName(iToolCommand) : nullptr;
    char value[32] = "";
    // A value of 0 is shown as no number at all, so a script cannot display a zero this way.
    if (step->i64Param1 != 0)
        std::snprintf(value, sizeof value, "%lld", static_cast<long long>(step->i64Param1));
    std::snprintf(szToolPrompt, sizeof szToolPrompt, "%s : %s %s", name ? name : "", LS(step->param), value);
    Draw_StatusText(STATUS_PROMPT, szToolPrompt);
}

bool AnyUserSelection()
{
    for (int i = iFirstLayer; i <= iLastLayer; ++i)
        if (pLayer[i] && pLayer[i]->iNbSelection > 0)
            return true;
    return false;
}

// OP_TAKE_POINTS: points taken without a click.
int PointsWithoutClick(const Script* step)
{
    // The bits of param can be combined, and their order here is the order in the point list:
    // first the current pick position, then a node taken from the object or the selection.
    if (step->param & 0x100) {
        if (!PushAndAppend(pickCur))
            return 0;
    }
    bool byFirstNode = (step->param & 0x80) != 0;
    if (step->param & 0x4000) {
        int slot = -1, index = -1;
        if (Object_ObjectFlagBySelection(1, &slot, &index, 1) < 1 || slot < 0)
            return 0;
        const Object& o = pLayer[slot]->pObject[index];
        // The object is represented by the first node of its first liaison; an object without any
        // falls back on the first selected node, as if bit 0x80 were set.
        if (o.iNbLiaison > 0) {
            if (!Draw_PushNodePoint(pLayer[slot], o.pLiaison[0].iNode[0]) || !Interactive_AddPoint(&pickHistory[0]))
                return 0;
        } else {
            byFirstNode = true;
        }
    }
    if (byFirstNode) {
        // Only the first layer with a selection gives a point, and only its first selected node;
        // without a selection the step adds nothing and still succeeds.
        for (int i = iFirstLayer; i <= iLastLayer; ++i) {
            Layer* layer = pLayer[i];
            if (!layer || layer->iNbSelection <= 0)
                continue;
            if (!Draw_PushNodePoint(layer, layer->pSelection[0]) || !Interactive_AddPoint(&pickHistory[0]))
                return 0;
            break;
        }
    }
    return 1;
}

// OP_DUPLICATE_SELECTION: the selection copied in place through a memory Bloc.
int DuplicateSelection()
{
    bool any = false;
    // Turned off once the user agrees to go on without undo: the remaining layers are then neither
    // registered nor asked about, but the copy still takes place.
    bool registering = true;
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        if (!layer || layer->iNbSelection <= 0 || Layer_IsLocked(layer))
            continue;
        any = true;
        if (!registering)
            continue;
        const int answer = Interactive_AddToUndo(layer);
        if (answer == UNDO_REFUSED) {
            PostMessage(hwndMain, WM_COMMAND, CMD_TOOL_ABANDON, 0);
            return 0;
        }
        if (answer == UNDO_WITHOUT_UNDO)
            registering = false;
    }
    if (!any)
        return 1;
    // The mark is raised only around Model_LayerToBloc and taken away straight after, so it does
    // not stay behind in the layer flags.
    for (int i = iFirstLayer; i <= iLastLayer; ++i)
        pLayer[i]->uFlags |= LAYER_BLOC_MARK;
    void* bloc = nullptr;
    const int size = Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0);
    for (int i = iFirstLayer; i <= iLastLayer; ++i)
        pLayer[i]->uFlags &= ~static_cast<uint32_t>(LAYER_BLOC_MARK);
    if (size <= 0 || !bloc)
        return 1;
    // The originals leave the selection before the copies come in with bSelect set, so the
    // following steps work on the copies alone.
    Selection_Free(nullptr);
    BlocSource source;
    BlocSource_Init(&source);
    source.pMemory = bloc;
    source.bSelect = 1;
    Model_BlocToLayer(&source, nullptr, 1);
    Model_FreeBloc(bloc);
    Model_Calcul(5, &rectDrawWin);
    return 1;
}

// OP_NODE_AT_LAST_POINT: a node at the last picked point.
int NodeAtLastPoint(const Script* step)
{
    if (!pLayerCur || iNbPickPoint < 1)
        return Fail();
    // The layer is registered before the node is added, so that undo holds its earlier state; a
    // refusal abandons the tool with nothing created.
    if (Interactive_AddToUndo(pLayerCur) == UNDO_REFUSED) {
        PostMessage(hwndMain, WM_COMMAND, CMD_TOOL_ABANDON, 0);
        return 0;
    }
    const ClickPoint& p = pPickPoint[iNbPickPoint - 1];
    HDC dc = hwndDraw ? GetDC(hwndDraw) : nullptr;
    const int ok = Node_AddInteractive(pLayerCur, p.x, p.y, p.z, dc);
    if (dc)
        ReleaseDC(hwndDraw, dc);
    if (!ok) {
        PostMessage(hwndMain, WM_COMMAND, CMD_TOOL_ABANDON, 0);
        return 0;
    }
    Layer_ShowNodeCount();
    if (step->param == 1 && step->param2 == 0) {
        if (!Draw_PushNodePoint(pLayerCur, -1) || !Interactive_AddPoint(&pickHistory[0]))
            return 0;
    }
    return 1;
}

// Tells whether the steps of a conditional block are to run. A comparison without a variable is
// false, even OP_IF_DIFFERENT. The press length counts as long from the delay itself: with a delay
// of 350, 350 is long and 349 is short.
bool BlockHolds(const Script* step)
{
    switch (step->op) {
    case OP_IF_LONG: return dwMouseDownTick >= static_cast<DWORD>(iMouseTimerDelay);
    case OP_IF_SHORT: return dwMouseDownTick < static_cast<DWORD>(iMouseTimerDelay);
    case OP_IF_EQUAL: return step->variable && static_cast<int64_t>(*step->variable) == step->i64Param1;
    case OP_IF_DIFFERENT: return step->variable && static_cast<int64_t>(*step->variable) != step->i64Param1;
    case OP_IF_LESS: return step->variable && static_cast<int64_t>(*step->variable) < step->i64Param1;
    case OP_IF_GREATER: return step->variable && static_cast<int64_t>(*step->variable) > step->i64Param1;
    case OP_IF_LAST_POINT_FREE:
        return !(iNbPickPoint > 0 && pPickPoint[iNbPickPoint - 1].pLayerIfCurrent == pLayerCur && pLayerCur &&
                 Model_IsValidNodeIndex(pLayerCur, pPickPoint[iNbPickPoint - 1].iNode));
    default: return true;
    }
}

// Leaves iToolStep on the OP_END_IF that closes the block opened at iToolStep.
void SkipBlock()
{
    // Counts the blocks opened inside the skipped one. For IF, IF, END_IF, END_IF the depth goes
    // to 1, back to 0, and the second END_IF is the one that closes the outer block.
    int depth = 0;
    for (int i = iToolStep + 1; pToolScript[i].op != OP_END; ++i) {
        if (pToolScript[i].op >= OP_FIRST_CONDITION) {
            depth++;
        } else if (pToolScript[i].op == OP_END_IF) {
            if (depth == 0) {
                iToolStep = i;
                return;
            }
            depth--;
        }
    }
    // An unclosed block: skip to the end of the script.
    int i = iToolStep;
    while (pToolScript[i].op != OP_END)
        ++i;
    iToolStep = i;
}

// Runs the new script from its first step inside the step that asked for it, until it waits or
// ends; each jump therefore nests one more Interactive_Run on the stack until then.
void Jump(const Script* script)
{
    Interactive_Run(script, TOOL_JUMP, bToolOneShot);
    // Set after the nested run and not before it, because Interactive_Run clears the flag ahead of
    // each step it executes.
    bToolRestarted = true;
}

void EndRun()
{
    // Unpaired pushes are undone down to the first one, so the user gets back the settings from
    // before the tool changed them.
    while (iToolStateDepth > 0)
        PopViewState();
    bFlag[XMODE_WAIT_POINT] = 0;
    bFlag[XMODE_WAIT_SEGMENT] = 0;
    RedrawToolbars();
    bToolRunning = 0;
    bToolPickMode = 0;
    szToolPrompt[0] = 0;
    ObjectBar_EnableTabs(1);
    AideNum_RepaintFields();
    Interactive_FreePoints();
    // An aborted run takes back its work only if it registered a layer; with a count of 0 the undo
    // would reach something older than this tool.
    if (bToolAborted == 1 && iToolUndoCount > 0)
        Undo_UndoGroup(0);
}

// Governs PHASE_LOOP_END and PHASE_GROUP1. A one-shot tool passes once, and so does reverse
// notation, where the same history points would otherwise be taken over and over without a click.
bool MayRepeat() { return bToolOneShot == 0 && !ReverseNotation(); }

}  // namespace

int Interactive_ViewStateDepth(void) { return iToolStateDepth; }

void Interactive_Start(const Script* script, int oneShot, int command, int polish)
{
    // A second tool only beeps; the running one keeps its own settings.
    if (bToolRunning) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    bToolAborted = 0;
    iToolCommand = command;
    bToolPolish = polish;
    iToolRenderMode = pCurPov ? pCurPov->iRenderMode : 0;
    // The run begins as a short press, so OP_IF_LONG fails until a real press or OP_PRESS_LONG
    // changes the tick count.
    dwMouseDownTick = 0;
    Interactive_Run(script, TOOL_START, oneShot);
}

int Interactive_Resume(int event)
{
    if (!bToolRunning || !pToolScript)
        return 0;
    return Interactive_Run(pToolScript, event, bToolOneShot);
}

// Starts a script, replaces it, moves it towards its end or continues it, according to the event.
// On a start or jump the steps run at once from 0; abandon and end of group only move the index;
// another event carries on where the last wait left off.
int Interactive_Run(const Script* script, int event, int oneShot)
{
    if (event == TOOL_START && bToolRunning) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    if (!script)
        return 0;
    if (event == TOOL_START || event == TOOL_JUMP) {
        Interactive_FreePoints();
        iToolStep = 0;
        pToolScript = script;
        bToolRunning = 1;
        bToolOneShot = oneShot;
        bToolPickMode = 0;
        iMouseTimerDelay = 350;
        iToolLoopStart = iToolGroup2Start = 0;
        AideNum_RepaintFields();
        // Done for a start only. A jump stays within the same run, so layers already registered
        // keep their mark and are not registered twice, and the saved view states remain on the
        // stack.
        if (event == TOOL_START) {
            szToolPrompt[0] = 0;
            ObjectBar_EnableTabs(0);  // pages may not change under a running tool
            for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i)
                if (pLayer[i])
                    pLayer[i]->uFlags &= ~static_cast<uint32_t>(LAYER_TOOL_MARK);
            iToolUndoCount = 0;
            iToolStateDepth = 0;
        }
    } else if (event == TOOL_ABANDON || event == TOOL_END_GROUP) {
        const int phase = pToolScript[iToolStep].phase;
        // Ending a group leaves for the first step after it. The scan gives the same exit from
        // anywhere in the group, even when the index has already gone back to its start. Outside
        // the two groups the event counts as an abandon.
        if (event == TOOL_END_GROUP && (phase == PHASE_GROUP1 || phase == PHASE_GROUP2)) {
            iToolCurrentOp = OP_END_GROUP;
            while (pToolScript[iToolStep].op != OP_END && pToolScript[iToolStep].phase == phase)
                ++iToolStep;
        } else {
            iToolCurrentOp = OP_TO_EPILOGUE;
            while (pToolScript[iToolStep].op != OP_END && pToolScript[iToolStep].phase != PHASE_EPILOGUE)
                ++iToolStep;
        }
        iToolStepFlags = 0;
        iToolStepParam2 = 0;
        Interactive_EraseFeedback();
        // No step runs here. If a step asked for the move, the loop that executed it goes on from
        // the new index; otherwise the script stays there until the next resume.
        return 0;
    }

    // Kept to notice a step that put another script in place. A jump to the same script would not
    // show in this comparison, which is why bToolRestarted is tested as well.
    const Script* running = pToolScript;
    for (;;) {
        const int index = iToolStep;
        const Script* step = &running[index];
        if (step->op == OP_END) {
            EndRun();
            return 0;
        }
        // A group starts where the phase differs from that of the step before, so the start is
        // noted on entry and not again on its inner steps.
        if (step->phase == PHASE_GROUP1 && (index == 0 || running[index - 1].phase != PHASE_GROUP1))
            iToolLoopStart = index;
        if (step->phase == PHASE_LOOP_START)
            iToolLoopStart = index;
        if (step->phase == PHASE_GROUP2 && (index == 0 || running[index - 1].phase != PHASE_GROUP2))
            iToolGroup2Start = index;
        iToolCurrentOp = step->op;
        bToolRestarted = false;
        const int result = Interactive_Do(step);
        if (bToolRestarted || !bToolRunning || pToolScript != running)
            return result;
        // After these two operations the index already names the step to run next; advancing it
        // would skip the first step of the epilogue or the first one after the group.
        if (iToolCurrentOp != OP_TO_EPILOGUE && iToolCurrentOp != OP_END_GROUP) {
            // The step may have moved the index itself, as SkipBlock does, so the phase is read
            // where the index now stands and not at the step just executed.
            const int j = iToolStep;
            const int p = running[j].phase;
            const bool lastOfPhase = running[j].op == OP_END || running[j + 1].phase != p;
            // With PHASE_GROUP1 on steps 4 to 6, finishing step 6 goes back to 4, or on to 7 for a
            // one-shot tool. PHASE_GROUP2 repeats whatever MayRepeat says and is left by ending
            // the group, abandoning or jumping. Elsewhere an unmoved index advances by one and a
            // moved one is kept.
            if (p == PHASE_LOOP_END && MayRepeat())
                iToolStep = iToolLoopStart;
            else if (p == PHASE_GROUP1 && lastOfPhase && MayRepeat())
                iToolStep = iToolLoopStart;
            else if (p == PHASE_GROUP2 && lastOfPhase)
                iToolStep = iToolGroup2Start;
            else if (j == index)
                iToolStep = j + 1;
            else
                iToolStep = j;
        }
        // Comes after the advance, so a tool that waits at a point step resumes with the step that
        // follows it.
        if (result != 1)
            return result;
    }
}

// Executes one step and answers 1 to go on at once or 0 to leave the run loop. The step's
// parameters are first copied to the shared tool state, where code outside the script can read
// them while the tool waits.
int Interactive_Do(const Script* step)
{
    iToolStepFlags = step->param;
    iToolStepParam2 = step->param2;
    i64ToolStepParam1 = step->i64Param1;
    piToolStepVariable = step->variable;
    switch (step->op) {
    case OP_CURSOR:
        iToolCursor = step->param;
        if (hwndDraw)
            PostMessage(hwndDraw, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwndDraw), MAKELPARAM(HTCLIENT, 0));
        return 1;
    case OP_PROMPT: Prompt(step); return 1;
    case OP_GET_SEGMENT:
        if (ReverseNotation())
            return SegmentFromHistory(step);
        Wait(XMODE_WAIT_SEGMENT);
        return 0;
    case OP_FEEDBACK:
        bToolFeedbackDrawn = 0;
        bToolPickMode = 1;
        iToolPickFlags = step->param;
        iToolPickParam = step->param2;
        return 1;
    case OP_GET_POINT:
        // A step with kSlotClickOnly waits for a real click even in reverse notation.
        if (ReverseNotation() && step->i64Param1 != kSlotClickOnly)
            return PointFromHistory(step);
        iGridAtPointWait = iCurGrid;
        Wait(XMODE_WAIT_POINT);
        return 0;
    case OP_CALL: {
        // A step without a handler succeeds. A handler's nonzero answer becomes 1, because the run
        // loop takes any other value as a stop, and 0 abandons the tool.
        const int r = step->handler ? step->handler(step) : 1;
        if (r == 0 && hwndMain)
            PostMessage(hwndMain, WM_COMMAND, CMD_TOOL_ABANDON, 0);
        return r ? 1 : 0;
    }
    case OP_CLEAR_SELECTION:
        Selection_Draw(nullptr);
        Selection_Free(nullptr);
        return 1;
    case OP_KEEP_POINTS:
        if (iNbPickPoint > 0)
            Interactive_TruncatePoints(step->param);
        return 1;
    case OP_PUSH_VIEW:
        // A push beyond the stack's room is refused; the pop that pairs
        // with it then finds the state of the level below, which is kept.
        if (!PushViewState())
            ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    case OP_POP_VIEW: PopViewState(); return 1;
    case OP_GRID_NEXT:
        // Either parameter being nonzero sets the grid plane directly; with both at 0 the grid
        // turns to the plane after that of the view, so 2 leads to 0. A view without a plane keeps
        // the grid it has.
        if (step->param != 0 || step->param2 != 0) {
            iCurGrid = step->param;
        } else {
            const int plane = Draw_ViewPlane();
            if (plane >= 0 && plane <= 2)
                iCurGrid = (plane + 1) % 3;
        }
        Model_SetWorkPlaneAxes();
        return 1;
    case OP_CONSTRAINT:
        bConstraint = step->param;
        if (step->param == 1)
            flConstraintAngle = static_cast<float>(step->i64Param1);
        return 1;
    case OP_GRID_THROUGH_POINT: {
        const int plane = Draw_ViewPlane();
        if (step->param < 0 || step->param >= iNbPickPoint || plane < 0 || plane > 2)
            return 1;
        const ClickPoint& p = pPickPoint[step->param];
        // The altitude is the coordinate across the plane: z for plane 0, x for plane 1, y for
        // plane 2. A point (3,4,5) seen in plane 1 sets flGridAltitude[1] to 3.
        flGridAltitude[plane] = plane == 0 ? p.z : plane == 1 ? p.x : p.y;
        return 1;
    }
    case OP_REPAINT:
        if (hwndDraw) {
            RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
            UpdateWindow(hwndDraw);
        }
        return 1;
    case OP_JUMP_IF_NO_SELECTION:
        if (!AnyUserSelection()) {
            Jump(step->script);
            return 0;
        }
        return 1;
    case OP_ONE_SHOT: bToolOneShot = step->param; return 1;
    case OP_BEEP: ErrorBeep(step->param, __FILE__, __LINE__); return 1;
    case OP_SHOW_NUMERIC:
        if (!AideNum_IsVisible()) {
            AideNum_Show();
            bToolShowedAideNum = 1;
        } else {
            bToolShowedAideNum = 0;
        }
        return 1;
    case OP_HIDE_NUMERIC:
        // Hides the numeric window only if OP_SHOW_NUMERIC opened it; one the user already had
        // open stays.
        if (bToolShowedAideNum == 1)
            AideNum_Hide();
        return 1;
    case OP_DROP_FIRST_POINTS: {
        // Dropping 2 of 5 points moves the last three to the front; asking for more than there are
        // empties the list. The ranges can overlap, hence memmove.
        const int drop = step->param < iNbPickPoint ? step->param : iNbPickPoint;
        if (drop > 0) {
            std::memmove(pPickPoint, pPickPoint + drop, sizeof(ClickPoint) * static_cast<size_t>(iNbPickPoint - drop));
            iNbPickPoint -= drop;
        }
        return 1;
    }
    case OP_QUESTION: {
        const bool fullScreen = pCurPov && pCurPov->iWindowMode == DRAW_MODE_FULL_SCREEN;
        iToolAnswer = MessageBox(fullScreen ? GetFocus() : hwndMain, LS(step->param), "Interactive Question",
                                 MB_YESNOCANCEL | MB_ICONQUESTION);
        return 1;
    }
    case OP_JUMP: Jump(step->script); return 0;
    case OP_JUMP_IF_YES:
    case OP_JUMP_IF_NO:
    case OP_JUMP_IF_CANCEL: {
        const int wanted = step->op == OP_JUMP_IF_YES ? IDYES : step->op == OP_JUMP_IF_NO ? IDNO : IDCANCEL;
        // The answer stays until the next question, so several jump steps in a row can test the
        // same one.
        if (iToolAnswer == wanted) {
            Jump(step->script);
            return 0;
        }
        return 1;
    }
    case OP_VIEW_KIND: Model_SetViewType(step->param); return 1;
    case OP_RENDER_MODE:
        if (pCurPov)
            pCurPov->iRenderMode = step->param;
        iToolRenderMode = step->param;
        return 1;
    case OP_FACET_FROM_SELECTION: {
        const bool facets = iSelectMode == SELECT_FACETS;
        if (facets)
            Selection_Draw(nullptr);
        Facet_AutoCreateFromSelection();
        if (facets)
            Selection_Draw(nullptr);
        return 1;
    }
    case OP_OBJECT_FROM_SELECTION:
        if (pLayerCur)
            Object_CreateFromSelection(pLayerCur, LS(step->param), 1, 1);
        return 1;
    case OP_TAKE_POINTS: return PointsWithoutClick(step);
    case OP_END_IF: return 1;
    case OP_COPY_POINT: {
        // param2:param is one signed index; a negative one counts from the end.
        const int k = step->param2 >= 0 ? step->param : iNbPickPoint + step->param;
        // With 4 points, a negative param2 and a param of -1 give 3, the last point.
        if (k < 0 || k >= iNbPickPoint)
            return 0;
        // Copied out of the list first, since the append works on that same list and may have to
        // move it.
        const ClickPoint p = pPickPoint[k];
        return PushAndAppend(p) ? 1 : 0;
    }
    case OP_XOR_SELECTION_SPLINE: Draw_XorSelectionSpline(nullptr); return 1;
    // The nested call only moves the index past the group; the loop running this step then
    // continues from there.
    case OP_END_GROUP: Interactive_Resume(TOOL_END_GROUP); return 1;
    case OP_SELECT_LAST_NODE:
        if (iNbPickPoint > 0 && pLayerCur) {
            const int node = pPickPoint[iNbPickPoint - 1].iNode;
            int position;
            if (Model_IsValidNodeIndex(pLayerCur, node) &&
                !Node_FindInSelection(Layer_GetIndex(pLayerCur), node, &position))
                Selection_AddNode(pLayerCur, node, 0, 0, 1);
        }
        return 1;
    case OP_SWAP_LAST_POINTS: {
        const int k = iNbPickPoint + step->param;
        // With 4 points and a param of -1, k is 3 and points 3 and 2 change places. k must be at
        // least 1 because its predecessor is used.
        if (k >= 1 && k < iNbPickPoint) {
            const ClickPoint t = pPickPoint[k];
            pPickPoint[k] = pPickPoint[k - 1];
            pPickPoint[k - 1] = t;
        }
        return 1;
    }
    case OP_DUPLICATE_SELECTION: return DuplicateSelection();
    case OP_COPY:
        if (step->variable && step->source)
            *step->variable = *step->source;
        return 1;
    case OP_SELECTED_COUNT:
        if (step->variable)
            *step->variable = pLayerCur ? pLayerCur->iNbSelection : 0;
        return 1;
    case OP_KEY_STATE:
        // Only the high bit of the key state is kept, which Windows sets while the key is down.
        if (step->source)
            *step->source = (GetAsyncKeyState(step->param) & 0x8000) ? 0x8000 : 0;
        return 1;
    case OP_CALCUL: Model_Calcul(step->param, &rectDrawWin); return 1;
    case OP_GOTO: iToolStep += step->param - 1; return 1;
    case OP_DRAW_SELECTION: Selection_Draw(nullptr); return 1;
    case OP_TO_EPILOGUE: Interactive_Resume(TOOL_ABANDON); return 1;
    case OP_PRESS_LONG:
        // Makes the following OP_IF_LONG and OP_IF_SHORT come out as wanted without a real press:
        // the delay itself counts as long, 0 as short.
        dwMouseDownTick = step->param == 2 && step->param2 == 0 ? static_cast<DWORD>(iMouseTimerDelay) : 0;
        return 1;
    // Only the low 32 bits of the parameter count, and they are read as signed, so -1 subtracts
    // one.
    case OP_ADD_TO:
        if (step->variable)
            *step->variable += static_cast<int32_t>(step->i64Param1 & 0xFFFFFFFF);
        return 1;
    case OP_SET:
        if (step->variable)
            *step->variable = static_cast<int32_t>(step->i64Param1 & 0xFFFFFFFF);
        return 1;
    case OP_TAKE_SELECTED_NODES:
        for (int i = 0; pLayerCur && i < pLayerCur->iNbSelection; ++i) {
            if (!Draw_PushNodePoint(pLayerCur, pLayerCur->pSelection[i]) || !Interactive_AddPoint(&pickHistory[0]))
                return 0;
        }
        return 1;
    case OP_RESULT:
        // Unlike OP_CALL, a handler answering 0 does not abandon the tool; the value is stored for
        // a later condition to test.
        if (step->variable && step->handler)
            *step->variable = step->handler(step);
        return 1;
    case OP_NODE_AT_LAST_POINT: return NodeAtLastPoint(step);
    default:
        if (step->op >= OP_FIRST_CONDITION && step->op <= OP_LAST_CONDITION) {
            // A block that holds needs nothing more: its steps follow in order and the closing
            // OP_END_IF does nothing when reached.
            if (!BlockHolds(step))
                SkipBlock();
            return 1;
        }
        {
            const bool fullScreen = pCurPov && pCurPov->iWindowMode == DRAW_MODE_FULL_SCREEN;
            MessageBox(fullScreen ? GetFocus() : hwndMain, "Not implemented yet ???", "Interactive_Do",
                       MB_ICONEXCLAMATION | MB_OK);
        }
        return 1;
    }
}

// Registers a layer at most once per run; the mark makes later calls answer 0 without asking the
// user again. All layers of a run share iToolCommand and are numbered from 1, and EndRun reads the
// count to know whether there is anything to take back.
int Interactive_AddToUndo(Layer* layer)
{
    if (!layer || iToolUndoMask == TOOL_UNDO_NONE || (layer->uFlags & LAYER_TOOL_MARK))
        return 0;
    layer->uFlags |= LAYER_TOOL_MARK;
    iToolUndoCount++;
    return Undo_AddToUndo(layer->iNum, iToolUndoCount, iToolCommand, 1, iToolUndoMask, 1);
}

void Interactive_PassCommand(int command)
{
    if (!bToolRunning || !pToolScript || iToolStep < 1)
        return;
    // The index normally moved on when the point step began to wait, so the waiting step is the
    // one before it. Its keys handler gets the command, and an answer of 0 abandons the tool.
    const Script* waiting = &pToolScript[iToolStep - 1];
    if (waiting->op != OP_GET_POINT || !waiting->keys)
        return;
    if (!waiting->keys(waiting, command) && hwndMain)
        PostMessage(hwndMain, WM_COMMAND, CMD_TOOL_ABANDON, 0);
}

const char* Interactive_Prompt(void) { return bToolRunning && szToolPrompt[0] ? szToolPrompt : nullptr; }

int Interactive_AskPointAgain(int promptId)
{
    // A point taken from the history would be taken again as it is.
    if (!bToolRunning || !pToolScript || iNbPickPoint < 1 || ReverseNotation())
        return 0;
    // Looks back from the current step for the nearest point step, passing over the steps that ran
    // after the click.
    int k = iToolStep - 1;
    while (k >= 0 && pToolScript[k].op != OP_GET_POINT)
        --k;
    if (k < 0)
        return 0;
    ErrorBeep(0, __FILE__, __LINE__);
    Interactive_EraseFeedback();
    iNbPickPoint--;
    iCurGrid = iGridAtPointWait;
    Model_SetWorkPlaneAxes();
    bToolFeedbackDrawn = 0;
    // When a handler calls this and returns nonzero, the run loop sees that the index moved and
    // does not add one to it, so the point is waited for again.
    iToolStep = k;
    Script prompt{};
    prompt.op = OP_PROMPT;
    prompt.param = promptId;
    Prompt(&prompt);
    return 1;
}

int Interactive_CanStepBack(void)
{
    // Needs two points, so that one remains to continue the polygon from.
    return bToolRunning && iToolCommand == CMD_POLYGON_CREATE && iNbPickPoint > 1 ? 1 : 0;
}

void Interactive_StepBack(void)
{
    if (!Interactive_CanStepBack() || !pLayerCur)
        return;
    Interactive_EraseFeedback();
    const ClickPoint& last = pPickPoint[iNbPickPoint - 1];
    const ClickPoint& before = pPickPoint[iNbPickPoint - 2];
    // If the last point is the newest node of the layer, the node goes, and having the highest
    // index it leaves none above it to renumber. Otherwise the point stands on an older node,
    // which stays, and only the segment leading to it is removed.
    if (last.iNode == pLayerCur->iNbNode - 1 && last.pLayerIfCurrent == pLayerCur) {
        Node_Delete(pLayerCur, last.iNode);
        Layer_ShowNodeCount();
        Model_CalculLayerExtrema(pLayerCur);
    } else {
        Vector_Delete(pLayerCur, before.iNode, last.iNode, 0);
    }
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    // The previous point becomes the last one again; pick mode is on with no feedback drawn, so
    // the next movement starts a fresh trace.
    iNbPickPoint--;
    bToolPickMode = 1;
    bToolFeedbackDrawn = 0;
}
