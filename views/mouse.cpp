// Mouse handling of the drawing window: cursor choice, presses, moves and
// the left release, and the right-button menus. A press records what a drag
// will be; the moves carry it on (or pick the point under the cursor and
// redraw the tool's feedback); the release ends it, selects, zooms, pans,
// or hands the clicked point to the running tool.
#include "views/mouse.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/facetselect.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/drawservices.h"
#include "views/gesture.h"
#include "views/grid.h"
#include "views/nodemarks.h"
#include "views/pick.h"
#include "views/pov.h"
#include "views/selectiondraw.h"
#include "views/xor.h"

// Draw_OnSetCursor turns the modifier keys and the current pick into iCursorMode, which a later
// press reads to decide which drag to start. Moves and the release then test the drag states in
// one order: work box, gesture, scroll, camera, then iDragKind. With no drag on, a move picks
// again into pickCur, and clicks, menus and tool steps work from that pick. Outlines drawn during
// a drag are inverted on the screen, so drawing one a second time removes it; the release does
// this before it acts.
int iShownCursorId = 0;
// Chosen in Draw_OnSetCursor and read by the button and move handlers, so the action follows the
// cursor that was last settled.
int iCursorMode = CURSOR_MODE_TOOL;
int iSelectTool = SELECT_TOOL_POINT;
// At 1, pressing on a selected node is kept for the translation tool instead of starting a
// selection rectangle.
int bTranslateDirect = 1;
// At 1 the camera follows the mouse with no button held; otherwise it moves between a press and
// its release.
int bCameraInteractive = 0;
// Where the interactive camera measures the mouse from, in client coordinates.
POINT ptCameraMouse = {0, 0};
int iDragKind = DRAG_NONE;
int bScrollDrag = 0;
int bCameraDrag = 0;
int bGestureDrag = 0;
// The pick as it was at the press. A click puts it back into pickCur, so small movements before
// the release do not change what is selected.
ClickPoint pickPress;

namespace {

constexpr int kDarkColourThreshold = 128;
constexpr int kStrWindowSize = 26740;

POINT ptDragStart = {0, 0};
// An x of INT_MIN means that no outline is on the screen yet, so there is none to erase.
POINT ptDragCur = {INT_MIN, 0};
POINT ptLastMove = {INT_MIN, INT_MIN};  // where the last handled move was
std::vector<POINT> lassoPoints;
// Shift, as it was at the press for a rectangle or a lasso: the release then adds to the selection
// instead of replacing it. Rake sets it anew on each move.
int bDragKeepSelection = 0;
POINT ptScrollStart = {0, 0};
// The position of the last scroll step; an x of 0 means that no step has been made since the
// press.
POINT ptScrollLast = {0, 0};
int bCameraFirstMove = 1;

// The high bit of GetKeyState tells whether the key is down, as of the message being handled.
bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Counts the bits set among the low four: 4 gives 1, a side of the work box, and 5 gives 2, a
// corner. Draw_OnSetCursor picks the resize cursor from this.
int EdgeCount(int bits)
{
    int n = 0;
    for (int b = 1; b <= 8; b <<= 1)
        n += (bits & b) ? 1 : 0;
    return n;
}

// Placing the pointer where it already stands makes Windows go through its cursor and move
// messages again, so the cursor shape follows a new state without the user moving the mouse.
void RepostCursorToSelf()
{
    POINT p;
    if (GetCursorPos(&p))
        SetCursorPos(p.x, p.y);
}

void RedrawNoErase(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE); }

int ToolCursorId(int kind)
{
    switch (kind) {
    case TOOL_CURSOR_DRAW: return 4090;
    case TOOL_CURSOR_ROTATE: return 4280;
    case TOOL_CURSOR_PAN: return 4310;
    case TOOL_CURSOR_ZOOM: return 4380;
    case TOOL_CURSOR_ARC: return 4110;
    case TOOL_CURSOR_MOVE: return 4360;
    case TOOL_CURSOR_AXIS_SYMMETRY: return 4330;
    case TOOL_CURSOR_POINT_SYMMETRY: return 4340;
    case TOOL_CURSOR_PERPENDICULAR: return 4300;
    case TOOL_CURSOR_NODE: return 4220;
    case TOOL_CURSOR_POINT: return 4140;
    case TOOL_CURSOR_SEGMENT: return 4150;
    case TOOL_CURSOR_CIRCLE: return 4040;
    case TOOL_CURSOR_SCALE: return 4290;
    case TOOL_CURSOR_OBJECT: return 4230;
    // For this tool the cursor tells how many points have been picked: none gives 4100, one gives
    // 4350, two or more give 4130.
    case TOOL_CURSOR_POINT_COUNT: return iNbPickPoint <= 0 ? 4100 : iNbPickPoint == 1 ? 4350 : 4130;
    case TOOL_CURSOR_DIMENSION: return 4060;
    case TOOL_CURSOR_APPLY_STYLE: return 4070;
    case TOOL_CURSOR_OUTLINE: return 4030;
    // Zero means no cursor of its own; Draw_OnSetCursor then leaves the present one in place.
    default: return 0;
    }
}

bool IsSelectedNode(const ClickPoint& p)
{
    Layer* layer = ClickPoint_NodeLayer(&p);
    if (p.iHitKind != HIT_NODE || !layer || layer->iNbSelection <= 0)
        return false;
    int position;
    return Node_FindInSelection(Layer_GetIndex(layer), p.iNode, &position) == 1;
}

// With no service installed every command is allowed. Entries of drawServices may be null, so they
// are tested before use throughout.
bool CommandAllowed(int command)
{
    return !drawServices.commandIsAllowed || drawServices.commandIsAllowed(command) == 1;
}

// A press that will drag the selection by one of its nodes.
bool DragsSelectionByNode() { return bTranslateDirect == 1 && IsSelectedNode(pickCur); }

// The first selected dimension drawn in this view that (x, y) hits, by
// layer slot and selection order.
bool SelectedCotationAt(int x, int y, Layer** layer, int* index)
{
    if (!drawServices.cotationHitTest || !drawServices.cotationIsVisible)
        return false;
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        Layer* l = pLayer[i];
        // An empty layer slot fails the first half of the condition and is passed over.
        for (int s = 0; l && s < l->iNbCotationSelection; ++s) {
            const int c = l->pCotationSelection[s];
            if (drawServices.cotationIsVisible(l, c) && drawServices.cotationHitTest(l, c, x, y)) {
                *layer = l;
                *index = c;
                return true;
            }
        }
    }
    return false;
}

void ResetNeeded(int flags)
{
    if (drawServices.objectManagerReset)
        drawServices.objectManagerReset(flags);
}

void DimensionPaletteFromSelection()
{
    // The palette shows selected dimensions, so in the other selection modes it is left alone.
    if (iSelectMode == SELECT_COTATIONS && drawServices.cotationSelectionToDialog)
        drawServices.cotationSelectionToDialog();
}

void ForgetLasso()
{
    lassoPoints.clear();
    // Clearing a vector keeps its memory; this asks for it back after what may have been a long
    // trail.
    lassoPoints.shrink_to_fit();
}

void InvertPixel(HDC dc, POINT p)
{
    // InvertRect leaves out the right and bottom edges, so one more in each direction covers
    // exactly one pixel.
    const RECT r = {p.x, p.y, p.x + 1, p.y + 1};
    InvertRect(dc, &r);
}

// Inverts the whole trail once more, which restores the picture. A pixel the pointer crossed twice
// was inverted twice on the way and is inverted twice here, so the count still comes out even.
void InvertLasso(HWND hwnd)
{
    HDC dc = GetDC(hwnd);
    for (POINT p : lassoPoints)
        InvertPixel(dc, p);
    ReleaseDC(hwnd, dc);
}

// Puts the corners in order whatever way the drag went: from (10, 50) to (4, 80) gives left 4, top
// 50, right 10, bottom 80.
RECT Normalised(POINT a, POINT b)
{
    RECT r = {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.x < b.x ? b.x : a.x, a.y < b.y ? b.y : a.y};
    return r;
}

void FocusRect(HWND hwnd, POINT a, POINT b)
{
    HDC dc = GetDC(hwnd);
    const RECT r = Normalised(a, b);
    // DrawFocusRect inverts, so the same call with the same two points draws the outline the first
    // time and removes it the second.
    DrawFocusRect(dc, &r);
    ReleaseDC(hwnd, dc);
}

// After a rectangle or a lasso that selected nothing: the automatic switch
// to nodes, else the current point.
void SelectInRegionWithFallback(HRGN region, const RECT* rect, int x, int y)
{
    if (Selection_SelectInRegion(region, rect, GESTURE_TOGGLE))
        return;
    if (iSelectMode != SELECT_NODES && (iAutoSelectFlags & AUTOSELECT_ON) && (iAutoSelectFlags & AUTOSELECT_NODES)) {
        const int before = iSelectMode;
        for (int i = iFirstLayer; i <= iLastLayer; ++i) {
            pLayer[i]->iNbFacetSelection = 0;
            pLayer[i]->iNbCotationSelection = 0;
        }
        // The selection kind is not an argument, so the mode is switched before the second try. It
        // stays on nodes when that try succeeds and goes back to its old value when it finds
        // nothing.
        iSelectMode = SELECT_NODES;
        if (Selection_SelectInRegion(region, rect, GESTURE_TOGGLE))
            return;
        Draw_SetCurrentPointMarker(x, y);
        iSelectMode = before;
        return;
    }
    Draw_SetCurrentPointMarker(x, y);
}

// Toggles a node or the two ends of a segment picked at the press.
bool ToggleNodeHit()
{
    if (pickCur.iHitKind == HIT_SEGMENT) {
        Layer* layer = nullptr;
        int far = -1, near = -1;
        // The pick is repeated to get the layer and both end nodes. When it fails, the result is
        // false and ClickSelect can still try the automatic selection.
        if (!Vector_PickAtPoint(Model_TruncToInt(pickCur.sx), Model_TruncToInt(pickCur.sy), &layer, &far, &near, 0) ||
            !layer)
            return false;
        Draw_PushNodePoint(layer, far);
        Draw_PushNodePoint(layer, near);
        // The second end is not tried when the first is refused. The result is still true, because
        // the click did fall on a segment and must not go on to another kind.
        if (!Selection_AddNode(layer, far, 0, 1, 1) || !Selection_AddNode(layer, near, 0, 1, 1))
            return true;
        ResetNeeded(4);
        return true;
    }
    Layer* layer = ClickPoint_NodeLayer(&pickCur);
    if ((pickCur.iHitKind == HIT_NODE || pickCur.iHitKind == HIT_NEAREST) && layer) {
        Draw_PushPoint(&pickCur);
        Node_ShowStatus(layer, pickCur.iNode);
        Selection_AddNode(layer, pickCur.iNode, 0, 1, 1);
        // The marker goes to the node's own position on the screen, not to where the pointer was.
        ptCurPointMarker = POINT{Model_TruncToInt(pickCur.sx), Model_TruncToInt(pickCur.sy)};
        ResetNeeded(4);
        return true;
    }
    return false;
}

bool ToggleFacetAt(int x, int y)
{
    int slot, index;
    if (!Facet_PickAtPoint(x, y, &slot, &index))
        return false;
    Facet_AddToSelection(pLayer[slot], index, 1, 1, 1);
    Facet_ShowStatus(pLayer[slot], index);
    ResetNeeded(4);
    return true;
}

// A click in object mode passes 1 for toggle, while the automatic selection passes 0.
bool ToggleObjectAt(int x, int y, int toggle)
{
    int slot, index;
    if (!Object_PickAtPoint(x, y, &slot, &index))
        return false;
    Object_AddToSelection(pLayer[slot], index, toggle);
    Object_ShowStatus(pLayer[slot], index);
    ResetNeeded(4);
    return true;
}

bool ToggleCurveAt(int x, int y, int toggle)
{
    int slot, index;
    if (!drawServices.curvePickAtPoint || !drawServices.curvePickAtPoint(x, y, &slot, &index))
        return false;
    Object_AddToSelection(pLayer[slot], index, toggle);
    Object_ShowStatus(pLayer[slot], index);
    ResetNeeded(4);
    return true;
}

bool ToggleCotationAt(int x, int y)
{
    int slot, index;
    // All the services needed are checked before picking, so a missing one counts as no hit.
    if (!drawServices.cotationPickAtPoint || !drawServices.cotationAddToSelection ||
        !drawServices.cotationPickAtPoint(x, y, &slot, &index))
        return false;
    drawServices.cotationAddToSelection(pLayer[slot], index, 1, 1);
    DimensionPaletteFromSelection();
    if (drawServices.cotationShowStatus)
        drawServices.cotationShowStatus(pLayer[slot], index);
    ResetNeeded(4);
    return true;
}

void ClearFacetAndCotationSelections()
{
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        pLayer[i]->iNbFacetSelection = 0;
        pLayer[i]->iNbCotationSelection = 0;
    }
}

// A click of the selection tools at (x, y), by the selection kind, with the
// automatic selection when nothing of that kind is hit.
void ClickSelect(int x, int y, bool pressOnNode)
{
    bool hit = false;
    // The nearest-object cursor selects objects whatever the mode, and leaves iSelectMode as it
    // is.
    const int mode = iCursorMode == CURSOR_MODE_NEAREST ? SELECT_OBJECTS : iSelectMode;
    switch (mode) {
    case SELECT_CURVES: hit = !pressOnNode && ToggleCurveAt(x, y, 1); break;
    case SELECT_FACETS: hit = !pressOnNode && ToggleFacetAt(x, y); break;
    case SELECT_COTATIONS: hit = !pressOnNode && ToggleCotationAt(x, y); break;
    case SELECT_OBJECTS: hit = ToggleObjectAt(x, y, 1); break;
    case SELECT_NODES: hit = ToggleNodeHit(); break;
    default: break;
    }
    if (hit)
        return;
    // The automatic kinds are tried in a fixed order: dimensions, curves, objects, nodes, facets.
    // The first one hit also becomes the selection mode for the clicks that follow.
    if (iAutoSelectFlags & AUTOSELECT_ON) {
        if ((iAutoSelectFlags & AUTOSELECT_COTATIONS) && !pressOnNode && ToggleCotationAt(x, y)) {
            iSelectMode = SELECT_COTATIONS;
            return;
        }
        if ((iAutoSelectFlags & AUTOSELECT_CURVES) && !pressOnNode && ToggleCurveAt(x, y, 0)) {
            iSelectMode = SELECT_CURVES;
            return;
        }
        if (iAutoSelectFlags & AUTOSELECT_OBJECTS) {
            int slot, index;
            // This pick is a test: the facet and dimension selections are emptied when there is an
            // object to take. ToggleObjectAt then picks again for itself.
            if (Object_PickAtPoint(x, y, &slot, &index)) {
                ClearFacetAndCotationSelections();
                ToggleObjectAt(x, y, 0);
                iSelectMode = SELECT_OBJECTS;
                return;
            }
        }
        if (iAutoSelectFlags & AUTOSELECT_NODES) {
            const bool nodeThere =
                pickCur.iHitKind == HIT_SEGMENT || pickCur.iHitKind == HIT_NODE || pickCur.iHitKind == HIT_NEAREST;
            if (nodeThere) {
                // The counts go to zero before the nodes are added, so a switch of kind does not
                // leave facets or dimensions selected beside them.
                ClearFacetAndCotationSelections();
                if (ToggleNodeHit()) {
                    iSelectMode = SELECT_NODES;
                    return;
                }
            }
        }
        if ((iAutoSelectFlags & AUTOSELECT_FACETS) && !pressOnNode && ToggleFacetAt(x, y)) {
            iSelectMode = SELECT_FACETS;
            return;
        }
    }
    // A click on nothing selectable sets the current point there.
    Draw_SetCurrentPointMarker(x, y);
}

void PostResume()
{
    // Posted rather than sent, so the present click is finished before the tool goes on.
    if (hwndMain)
        PostMessage(hwndMain, WM_COMMAND, CMD_TOOL_RESUME, 0);
}

// A click for the step that waits for a point.
void HandPointToTool(int x, int y)
{
    // A refused click beeps and returns with the wait flag still set, so the user can click again.
    // The same-layer rule also refuses when no point has been picked yet, as there is no layer to
    // compare with.
    const int p = iToolStepFlags;
    const bool currentNode = pickCur.pLayerIfCurrent != nullptr;
    if ((!currentNode && (p & STEP_NEEDS_CURRENT_NODE)) || (!pickCur.pLayer && (p & STEP_NEEDS_LAYER)) ||
        (currentNode && (p & STEP_REFUSES_CURRENT_NODE)) ||
        ((p & STEP_SAME_LAYER) && (iNbPickPoint < 1 || pickCur.pLayer != pPickPoint[iNbPickPoint - 1].pLayer))) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    // The object clicked becomes the whole selection. The old one is dropped before the pick, so a
    // miss beeps and leaves nothing selected.
    if (p & STEP_PICK_OBJECT) {
        Selection_Draw(nullptr);
        Selection_Free(nullptr);
        int slot, index;
        if (!Object_PickAtPoint(x, y, &slot, &index)) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        Object_AddToSelection(pLayer[slot], index, 0);
        Selection_Draw(nullptr);
        // The feedback is taken off before the point is added, while the picked points it was
        // drawn for are still the same.
        Interactive_EraseFeedback();
        if (!Interactive_AddPoint(&pickCur))
            return;
        Draw_PushPoint(&pickCur);
    } else if (bToolPickMode == 1 && (iToolPickFlags & (0x400 | 0x800))) {
        Interactive_EraseFeedback();
        if (!Interactive_AddPoint(nullptr))
            return;
        // This step wants a number, not a place: an empty point is added and the factor goes into
        // its three coordinates. A factor of 1.5 is stored as (1.5, 1.5, 1.5).
        const float f = Draw_ScaleFactorFromDistance(Model_TruncToInt(pickCur.sx));
        ClickPoint& added = pPickPoint[iNbPickPoint - 1];
        added.x = added.y = added.z = f;
    } else if (p & STEP_NEAREST_NODE) {
        Interactive_EraseFeedback();
        // A click on a node hands over that pick. Otherwise the nearest node is looked up and
        // pushed to the history first, because the point handed over is read from pickHistory[0].
        if (pickCur.pLayer) {
            if (!Interactive_AddPoint(&pickCur))
                return;
            Draw_PushPoint(&pickCur);
        } else {
            int slot, index;
            if (!Model_FindNearestNode(x, y, &slot, &index))
                return;
            Draw_PushNodePoint(pLayer[slot], index);
            if (!Interactive_AddPoint(&pickHistory[0]))
                return;
        }
    } else {
        Interactive_EraseFeedback();
        if (!Interactive_AddPoint(&pickCur))
            return;
        Draw_PushPoint(&pickCur);
    }
    // Reached once the point has been accepted; the returns above leave the tool waiting for
    // another click.
    bFlag[XMODE_WAIT_POINT] = 0;
    PostResume();
    RepostCursorToSelf();
}

// A click for the step that waits for a segment: a segment under the cursor
// gives both ends, anything else the first end of a segment to draw.
void HandSegmentToTool(int x, int y)
{
    const int p = iToolStepFlags;
    Layer* layer = nullptr;
    int far = -1, near = -1;
    if (pickCur.iHitKind == HIT_SEGMENT && Vector_PickAtPoint(x, y, &layer, &far, &near, 0) && layer) {
        // Both ends come from one layer, so a single test covers the rule about current nodes.
        if ((p & STEP_NEEDS_CURRENT_NODE) && layer != pLayerCur) {
            ErrorBeep(0, __FILE__, __LINE__);
            return;
        }
        Draw_XorPickedSegment(nullptr, 0, 0, 0, 0, 0, 1, 1);
        Interactive_EraseFeedback();
        // Each end is pushed and then read back from pickHistory[0], so pushing and adding must
        // alternate. Pushing both first would hand over the same end twice.
        Draw_PushNodePoint(layer, far);
        if (!Interactive_AddPoint(&pickHistory[0]))
            return;
        Draw_PushNodePoint(layer, near);
        if (!Interactive_AddPoint(&pickHistory[0]))
            return;
        bFlag[XMODE_WAIT_SEGMENT] = 0;
        PostResume();
        RepostCursorToSelf();
        return;
    }
    const bool currentNode = pickCur.pLayerIfCurrent != nullptr;
    if ((!currentNode && (p & STEP_NEEDS_CURRENT_NODE)) || (!pickCur.pLayer && (p & STEP_NEEDS_LAYER)) ||
        (currentNode && (p & STEP_REFUSES_CURRENT_NODE))) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    // No segment was hit, so this point is the first end. The tool is not resumed here: the step
    // goes on to wait for the second end.
    Interactive_EraseFeedback();
    if (!Interactive_AddPoint(&pickCur))
        return;
    Draw_PushPoint(&pickCur);
    Draw_WaitForSecondSegmentEnd();
    RepostCursorToSelf();
}

void TrackMenuAt(HMENU menu, int x, int y)
{
    // The position is in screen coordinates, and the chosen command goes to the main window, not
    // to the drawing window.
    TrackPopupMenu(menu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, x, y, 0, hwndMain, nullptr);
}

void SegmentMenu(int sx, int sy, bool shift)
{
    Layer* layer = nullptr;
    int far = -1, near = -1;
    if (!Vector_PickAtPoint(Model_TruncToInt(pickCur.sx), Model_TruncToInt(pickCur.sy), &layer, &far, &near, 0) ||
        !layer)
        return;
    Draw_XorPickedSegment(nullptr, 0, 0, 0, 0, 0, 1, 1);
    Draw_PushNodePoint(layer, far);
    Draw_PushNodePoint(layer, near);
    Selection_Draw(nullptr);
    if (!shift)
        Selection_Free(nullptr);
    // The segment's ends are selected before the menu opens, so that its commands have them to
    // work on. With Shift they join the selection; without it they replace it.
    if (!Selection_AddNode(layer, far, 0, 0, 1) || !Selection_AddNode(layer, near, 0, 0, 1))
        return;
    Selection_Draw(nullptr);
    HMENU menu = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(636));
    if (!menu)
        return;
    TrackMenuAt(GetSubMenu(menu, 0), sx, sy);
    // TrackPopupMenu returns after the menu has closed, so the menu can be freed here, its submenu
    // with it.
    DestroyMenu(menu);
}

bool CotationMenu(int x, int y, int sx, int sy, bool shift)
{
    int slot, index;
    if (iSelectMode != SELECT_COTATIONS || !drawServices.cotationPickAtPoint ||
        !drawServices.cotationPickAtPoint(x, y, &slot, &index))
        return false;
    int position;
    // Right-clicking a dimension that is already selected keeps the whole selection for the menu.
    // One that is not selected replaces it first, or joins it with Shift.
    if (drawServices.cotationIsSelected && !drawServices.cotationIsSelected(slot, index, &position) &&
        drawServices.cotationAddToSelection) {
        Selection_Draw(nullptr);
        if (!shift)
            Selection_Free(nullptr);
        drawServices.cotationAddToSelection(pLayer[slot], index, 1, 0);
        DimensionPaletteFromSelection();
        Selection_Draw(nullptr);
    }
    HMENU menu = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(637));
    if (menu) {
        TrackMenuAt(GetSubMenu(menu, 0), sx, sy);
        DestroyMenu(menu);
    }
    // The click was on a dimension, so the result is true even when the menu could not be loaded,
    // and the view menu does not open in its place.
    return true;
}

void ViewMenu(int sx, int sy)
{
    HMENU menu = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(306));
    if (!menu)
        return;
    HMENU sub = GetSubMenu(menu, 0);
    char text[128];
    std::snprintf(text, sizeof text, "%s : %i x %i", LS(kStrWindowSize),
                  static_cast<int>(rectDrawWin.right - rectDrawWin.left),
                  static_cast<int>(rectDrawWin.bottom - rectDrawWin.top));
    // The menu is loaded afresh each time and destroyed at the end, so the entries added here do
    // not pile up from one click to the next.
    AppendMenu(sub, MF_STRING, CMD_WINDOW_SIZE, text);
    if (iNbPov > 0) {
        AppendMenu(sub, MF_SEPARATOR, 0, nullptr);
        for (int i = 0; i < iNbPov; ++i) {
            UINT flags = MF_STRING;
            if (Draw_ViewMenuColumnBreak(i, iNbScreenTextLines))
                flags |= MF_MENUBARBREAK;
            // The index is part of the command number, which is how the handler can find the
            // chosen view.
            AppendMenu(sub, flags, CMD_SAVED_POV + i, pPov[i].szName);
        }
    }
    TrackPopupMenu(sub, TPM_CENTERALIGN | TPM_RIGHTBUTTON, sx, sy - 45, 0, hwndMain, nullptr);
    DestroyMenu(menu);
}

void CameraStep(int x, int y)
{
    // The step is the distance from the last mouse position. That position is stored before the
    // early return, so movement made without a current view is not saved up.
    const int dx = x - ptCameraMouse.x, dy = y - ptCameraMouse.y;
    ptCameraMouse = POINT{x, y};
    if (!pCurPov || (dx == 0 && dy == 0))
        return;
    const bool ctrl = KeyDown(VK_CONTROL);
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int command, amount;
    // One direction per step: the larger movement wins and a tie counts as horizontal. With dx =
    // -12 and dy = 5 the camera goes left by 12, or forward by 12 when Ctrl is held.
    if (adx >= ady) {
        amount = adx;
        command =
            ctrl ? (dx > 0 ? CMD_CAMERA_BACKWARD : CMD_CAMERA_FORWARD) : (dx > 0 ? CMD_CAMERA_RIGHT : CMD_CAMERA_LEFT);
    } else {
        amount = ady;
        command =
            ctrl ? (dy > 0 ? CMD_CAMERA_BACKWARD : CMD_CAMERA_FORWARD) : (dy > 0 ? CMD_CAMERA_DOWN : CMD_CAMERA_UP);
    }
    // Shift makes this one step fast; the user's own setting is put back afterwards.
    const int savedFast = bCameraFast;
    bCameraFast = KeyDown(VK_SHIFT) ? 1 : 0;
    Pov_MoveCamera(pCurPov, command, amount);
    bCameraFast = savedFast;
}

void ScrollStep(HWND hwnd, int x, int y)
{
    // The first step after a press measures from where the press was.
    if (ptScrollLast.x == 0)
        ptScrollLast = ptScrollStart;
    if (x == ptScrollLast.x && y == ptScrollLast.y)
        return;
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    // With no flags, ScrollWindowEx neither erases nor invalidates what it uncovers, so the strip
    // is collected in a region and painted here with the background colour. The view itself is
    // moved once, by Model_Pan at the release.
    ScrollWindowEx(hwnd, x - ptScrollLast.x, y - ptScrollLast.y, nullptr, nullptr, uncovered, nullptr, 0);
    HDC dc = GetDC(hwnd);
    // The background colour is a palette index, so the palette has to be in the device context
    // before the brush is used.
    HPALETTE old = hPalette ? SelectPalette(dc, hPalette, TRUE) : nullptr;
    if (hPalette)
        RealizePalette(dc);
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(pCurPov ? pCurPov->iBackColor1 & 0xFF : 0)));
    FillRgn(dc, uncovered, brush);
    DeleteObject(brush);
    // The old palette goes back before the device context is released.
    if (old)
        SelectPalette(dc, old, TRUE);
    ReleaseDC(hwnd, dc);
    DeleteObject(uncovered);
    ptScrollLast = POINT{x, y};
}

void Rake(int x, int y)
{
    // Shift is read on each move, so the user can change between adding and removing without
    // stopping.
    bDragKeepSelection = KeyDown(VK_SHIFT) ? 1 : 0;
    if (iSelectMode == SELECT_NODES) {
        // A square of ten pixels a side centred on the pointer, so that nodes are caught without
        // being hit exactly.
        const RECT square = {x - 5, y - 5, x + 5, y + 5};
        Selection_SelectInRegion(nullptr, &square, GESTURE_IMMEDIATE);
    } else if (iSelectMode == SELECT_FACETS) {
        int slot, index;
        if (Facet_PickAtPoint(x, y, &slot, &index)) {
            Layer* layer = pLayer[slot];
            bool selected = false;
            for (int i = 0; i < layer->iNbFacetSelection && !selected; ++i)
                selected = layer->pFacetSelection[i] == index;
            // Without Shift both sides are false for an unselected facet, which is then added;
            // with Shift both are true for a selected one, which is then removed. In the other two
            // cases nothing happens, so a pointer resting on one facet does not switch it on and
            // off with every move.
            if (selected == static_cast<bool>(bDragKeepSelection)) {
                Selection_Draw(nullptr);
                Facet_AddToSelection(layer, index, 1, 1, 1);
                Selection_Draw(nullptr);
            }
        }
    } else if (iSelectMode == SELECT_COTATIONS && drawServices.cotationPickAtPoint && drawServices.cotationIsSelected &&
               drawServices.cotationAddToSelection) {
        int slot, index, position;
        if (drawServices.cotationPickAtPoint(x, y, &slot, &index)) {
            const bool selected = drawServices.cotationIsSelected(slot, index, &position) == 1;
            // The same test as for facets: plain movement adds, Shift removes.
            if (selected == static_cast<bool>(bDragKeepSelection)) {
                Selection_Draw(nullptr);
                drawServices.cotationAddToSelection(pLayer[slot], index, 1, 1);
                Selection_Draw(nullptr);
                DimensionPaletteFromSelection();
            }
        }
    }
    XToolBar_AllRedraw();
}

// The step allows the automatic placement of polyline points: a point is
// clicked for the user when the cursor has gone far enough from the last.
void AutoPlacePolylinePoint(HWND hwnd)
{
    // There must be a first point to measure from, and the tool must be waiting for another one.
    if (bFlag[XMODE_WAIT_POINT] != 1 || !(iToolStepFlags & STEP_POLY_AUTO) || iPolyAutoMode == -1 || iNbPickPoint < 1)
        return;
    const int plane = Draw_ViewPlane();
    if (plane < 0 || plane > 2)
        return;
    int u, v, n;
    // The distance is taken along the two axes of the view plane; the third axis is left out, so
    // depth does not count.
    Draw_PlaneAxes(plane, &u, &v, &n);
    const ClickPoint& last = pPickPoint[iNbPickPoint - 1];
    const float c[3] = {pickCur.x, pickCur.y, pickCur.z}, l[3] = {last.x, last.y, last.z};
    const float du = std::fabs(c[u] - l[u]), dv = std::fabs(c[v] - l[v]);
    bool place = false;
    // Both limits are excluded, and beyond the upper one no point is placed either. Mode 2
    // compares squares, which saves the root: with limits 2 and 5, du = 3 and dv = 3 give 18,
    // between 4 and 25, so the point is placed.
    switch (iPolyAutoMode) {
    case 0: place = flPolyAutoDxMin < du && du < flPolyAutoDxMax; break;
    case 1: place = flPolyAutoDyMin < dv && dv < flPolyAutoDyMax; break;
    case 2: {
        const float d2 = du * du + dv * dv;
        place = flPolyAutoLenMin * flPolyAutoLenMin < d2 && d2 < flPolyAutoLenMax * flPolyAutoLenMax;
        break;
    }
    default: break;
    }
    if (!place)
        return;
    // The click is aimed at the picked point and not at the pointer, so CatchUpWithPointer does
    // not pick again.
    const LPARAM at = MAKELPARAM(Model_TruncToInt(pickCur.sx), Model_TruncToInt(pickCur.sy));
    // Posting a press and a release sends the point through the same handlers as a real click,
    // with the same checks.
    PostMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessage(hwnd, WM_LBUTTONUP, 0, at);
}

void UpdateNumericReadout()
{
    if (!drawServices.numericVisible || !drawServices.numericUpdate || !drawServices.numericVisible())
        return;
    const float* reference = nullptr;
    const float* previous = nullptr;
    // The pointers passed on refer to these arrays or are null, so the arrays must live until the
    // call at the end.
    float r[3], p[3];
    const int n = iNbPickPoint;
    auto take = [](const ClickPoint& c, float* out) {
        out[0] = c.x, out[1] = c.y, out[2] = c.z;
        return out;
    };
    if (bToolRunning) {
        // Here the roles are exchanged: with three points the reference is the second and the
        // previous one the third. In the ordinary case the reference is the third and the previous
        // one the second.
        if (bToolPickMode == 1 && (iToolPickFlags & (0x200 | 0x10000)) && n > 1) {
            reference = take(pPickPoint[n - 2], r);
            previous = take(pPickPoint[n - 1], p);
        } else if (n > 0) {
            reference = take(pPickPoint[n - 1], r);
            // With a single picked point there is none before it, so the history supplies one.
            previous = n > 1 ? take(pPickPoint[n - 2], p) : take(pickHistory[1], p);
        }
    }
    drawServices.numericUpdate(&pickCur, reference, previous);
}

}  // namespace

// Tells whether a saved view starts a new menu column. The first column is shorter, to leave room
// for the entries above the views: with 40 lines it breaks at item 23, then every 31 items, at 54
// and 85. With 17 lines or fewer there is no break at all.
int Draw_ViewMenuColumnBreak(int item, int screenTextLines)
{
    const int first = screenTextLines - 17, every = screenTextLines - 9;
    if (first <= 0 || every <= 0 || item < first)
        return 0;
    if (item == screenTextLines - 9 && item != first)
        return 0;
    return (item - first) % every == 0 ? 1 : 0;
}

int Cursor_BackgroundIsDark(void)
{
    // Without a view or a palette the lightness keeps this high value, so the background counts as
    // light.
    int lightness = 252;
    if (pCurPov && hPalette)
        Palette_RGBtoHLS(PALETTEINDEX(static_cast<WORD>(pCurPov->iBackColor1 & 0xFF)), nullptr, &lightness, nullptr);
    return lightness > 120 ? 0 : 1;
}

void SetCursorForBackground(HCURSOR* pair)
{
    if (!pair)
        return;
    // The second cursor of a pair is drawn for dark backgrounds.
    SetCursor(Cursor_BackgroundIsDark() ? pair[1] : pair[0]);
}

void Cursor_Show(int id)
{
    // Cursor numbers go up in tens: the one ten above the first is pair 1, at entries 2 and 3 of
    // the table. A number past the last pair changes neither the cursor nor iShownCursorId.
    const int pair = (id - CURSOR_FIRST_ID) / 10;
    if (pair < 0 || pair >= CURSOR_PAIR_COUNT)
        return;
    iShownCursorId = id;
    SetCursorForBackground(&hcurToolPairs[2 * pair]);
}

LRESULT Draw_OnSetCursor(HWND hwnd, WPARAM wParam, int hitTest, int mouseMsg)
{
    const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL), alt = KeyDown(VK_MENU);
    const int over = bOverWorkBox;
    const bool running = bToolRunning != 0;
    // A running tool with nothing to pick under the pointer gets its own cursor at once; the
    // cursor and click modes stay as they were.
    if (running && pickCur.iHitKind == HIT_NONE && hitTest == HTCLIENT) {
        Cursor_Show(4120);
        return 1;
    }
    const bool camera = bFlag[XMODE_CAMERA] == 1;
    // Pairs of keys are tested before single ones, because Ctrl with Alt would otherwise be taken
    // as Alt alone.
    if (ctrl && alt) {
        iCursorMode = pickCur.iHitKind == HIT_NODE && iSelectTool != SELECT_TOOL_LASSO &&
                              bFlag[XMODE_WAIT_POINT] != 1 && bFlag[XMODE_WAIT_SEGMENT] != 1
                          ? CURSOR_MODE_NEAREST
                          : CURSOR_MODE_TOOL;
        iClickMode = CLICK_ORDINARY;
    } else if (shift && ctrl) {
        // In camera mode this pair leaves the cursor mode alone, since CameraStep reads Ctrl and
        // Shift for itself.
        if (!camera)
            iCursorMode = CURSOR_MODE_ZOOM;
    } else if (shift && alt) {
        if (!camera)
            iCursorMode = over ? CURSOR_MODE_BOX_MOVE : CURSOR_MODE_PAN;
    } else if (alt) {
        if (!camera)
            iCursorMode = over ? CURSOR_MODE_BOX_LIFT : CURSOR_MODE_GESTURE;
    } else if (ctrl) {
        iCursorMode = CURSOR_MODE_TOOL;
        // With no tool running the keys do not change the kind of click.
        iClickMode = running ? CLICK_ON_PLANE : CLICK_ORDINARY;
    } else if (shift) {
        iCursorMode = CURSOR_MODE_TOOL;
        iClickMode = running ? CLICK_SHIFT : CLICK_ORDINARY;
    } else {
        iCursorMode = over ? CURSOR_MODE_BOX_RESIZE : CURSOR_MODE_TOOL;
        if (!over)
            iClickMode = CLICK_ORDINARY;
    }
    // While framing, the box is moved and not resized, so this comes after the keys and overrides
    // them.
    if (bFlag[XMODE_FRAMING] == 1 && over)
        iCursorMode = CURSOR_MODE_BOX_MOVE;
    if (WaitCursor(2) > 0) {
        iShownCursorId = 0;
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return 1;
    }
    // On the borders and the title bar Windows chooses the cursor, such as its sizing arrows.
    if (hitTest != HTCLIENT)
        return DefWindowProc(hwnd, WM_SETCURSOR, wParam, MAKELPARAM(hitTest, mouseMsg));
    int id = 0;
    switch (iCursorMode) {
    case CURSOR_MODE_GESTURE: id = 4320; break;
    case CURSOR_MODE_PAN: id = 4310; break;
    case CURSOR_MODE_ZOOM: id = 4380; break;
    case CURSOR_MODE_NEAREST: id = 4230; break;
    case CURSOR_MODE_BOX_RESIZE: id = EdgeCount(over) == 1 ? 4020 : 4010; break;
    case CURSOR_MODE_BOX_MOVE: id = 4160; break;
    case CURSOR_MODE_BOX_LIFT: id = 4170; break;
    case CURSOR_MODE_TOOL:
        if (iToolCursor != TOOL_CURSOR_SELECT) {
            id = ToolCursorId(iToolCursor);
        } else if (iSelectTool == SELECT_TOOL_LASSO) {
            id = 4190;
        } else if (iSelectTool == SELECT_TOOL_POLYGON) {
            id = 4260;
        } else if (iSelectTool == SELECT_TOOL_RAKE) {
            id = 4210;
        } else if (iSelectTool == SELECT_TOOL_POINT || iSelectTool == SELECT_TOOL_CROSS) {
            // The move cursor announces the translation that the release would start, so this
            // condition has to stay in step with the ones in the press and release handlers.
            if (bTranslateDirect == 1 && iSelectMode != SELECT_OBJECTS && !running && !shift &&
                IsSelectedNode(pickCur) && CommandAllowed(CMD_TRANSLATION))
                id = ctrl ? 4050 : 4360;
            else if (camera)
                id = ctrl ? 4080 : iCameraMoveKind == 1 ? 4270 : iCameraMoveKind == 2 ? 4370 : 4240;
            else
                id = iSelectMode == SELECT_OBJECTS ? 4230 : bPolishMode == 1 ? 4250 : 4180;
        }
        break;
    default: break;
    }
    if (id)
        Cursor_Show(id);
    // A nonzero result stops Windows from putting the window class's cursor back over this one.
    return 1;
}

namespace {

// Moves queued before a release are dropped to keep up with a fast pointer,
// so a press or a release may come where no move was handled: the picked
// point follows it there first, as the move would have. A press the polyline
// tool places itself stands on the picked point already.
void CatchUpWithPointer(HWND hwnd, int x, int y)
{
    const bool moved = x != ptLastMove.x || y != ptLastMove.y;
    const bool onPick = x == Model_TruncToInt(pickCur.sx) && y == Model_TruncToInt(pickCur.sy);
    // The handler is called directly and not through a message, so pickCur is up to date when the
    // caller goes on.
    if (moved && !onPick)
        Draw_OnMouseMove(hwnd, x, y, 0);
}

}  // namespace

void Draw_OnLButtonDown(HWND hwnd, int doubleClick, int x, int y, UINT)
{
    if (!doubleClick)
        CatchUpWithPointer(hwnd, x, y);
    if (doubleClick) {
        if (bOverWorkBox) {
            // A double click on an edge of the work box fits that side to the model; the screen is
            // redrawn when something changed.
            if (Draw_FitWorkBoxToModel(bOverWorkBox & WORKBOX_EDGES))
                RedrawNoErase(hwnd);
        } else if (ptCurPointMarker.x != -1) {
            HDC dc = GetDC(hwnd);
            HPALETTE old = hPalette ? SelectPalette(dc, hPalette, TRUE) : nullptr;
            if (hPalette)
                RealizePalette(dc);
            const COLORREF background = PALETTEINDEX(static_cast<WORD>(pCurPov ? pCurPov->iBackColor1 & 0xFF : 0));
            // The dotted lines are white on a dark background and black on a light one, so they
            // show on both.
            const bool dark = Palette_ColorUnderLevel(background, kDarkColourThreshold) == 1;
            HPEN pen = CreatePen(PS_DOT, 1, dark ? RGB(255, 255, 255) : RGB(0, 0, 0));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            RECT client;
            GetClientRect(hwnd, &client);
            MoveToEx(dc, client.left, ptCurPointMarker.y, nullptr);
            LineTo(dc, client.right, ptCurPointMarker.y);
            MoveToEx(dc, ptCurPointMarker.x, client.top, nullptr);
            LineTo(dc, ptCurPointMarker.x, client.bottom);
            // GDI does not delete a pen that is still selected, so the old one goes back first.
            SelectObject(dc, oldPen);
            DeleteObject(pen);
            if (old)
                SelectPalette(dc, old, TRUE);
            ReleaseDC(hwnd, dc);
            // An x of -1 marks the lines as drawn, so another double click does not draw them
            // again until a new point is set.
            ptCurPointMarker.x = -1;
        }
        return;
    }
    const bool shift = KeyDown(VK_SHIFT);
    if (iCursorMode == CURSOR_MODE_GESTURE) {
        if (drawServices.strokeAddPoint) {
            bGestureDrag = 1;
            SetCapture(hwnd);
            drawServices.strokeAddPoint(hwnd, x, y);
        }
        return;
    }
    if (iCursorMode == CURSOR_MODE_BOX_RESIZE || iCursorMode == CURSOR_MODE_BOX_MOVE ||
        iCursorMode == CURSOR_MODE_BOX_LIFT) {
        // Keeps the edges under the pointer for the whole drag; a nonzero value is also what tells
        // the other handlers that the box is being dragged.
        iWorkBoxDrag = bOverWorkBox;
        SetCapture(hwnd);
        Model_GetWorldCoord(static_cast<float>(x), static_cast<float>(y), ptWorkBoxPress, &rectDrawWin);
        RepostCursorToSelf();
        return;
    }
    if (iCursorMode == CURSOR_MODE_PAN || iToolCursor == TOOL_CURSOR_PAN) {
        ptScrollStart = POINT{x, y};
        // Tells ScrollStep that no step has been made yet.
        ptScrollLast = POINT{0, 0};
        bScrollDrag = 1;
        SetCapture(hwnd);
        return;
    }
    if (iCursorMode == CURSOR_MODE_ZOOM || iToolCursor == TOOL_CURSOR_ZOOM) {
        iDragKind = DRAG_ZOOM;
        ptDragStart = POINT{x, y};
        ptDragCur.x = INT_MIN;
        SetCapture(hwnd);
        return;
    }
    if (bFlag[XMODE_CAMERA] == 1) {
        // In the interactive mode the moves already keep this position up to date, and the press
        // must not disturb it.
        if (bCameraInteractive == 0)
            ptCameraMouse = POINT{x, y};
        bCameraDrag = 1;
        return;
    }
    // With a tool running the press places no point: the release does. A step that measures the
    // press starts a timer here as well.
    if (bToolRunning) {
        if (iToolStepFlags & STEP_MEASURE_PRESS) {
            dwMouseDownTick = GetTickCount();
            SetTimer(hwnd, MOUSE_TIMER_LONG_PRESS, static_cast<UINT>(iMouseTimerDelay), nullptr);
        }
        return;
    }
    if (iCursorMode == CURSOR_MODE_TOOL && iSelectTool == SELECT_TOOL_LASSO) {
        iDragKind = DRAG_LASSO;
        bDragKeepSelection = shift ? 1 : 0;
        ptDragStart = POINT{x, y};
        lassoPoints.assign(1, POINT{x, y});
        HDC dc = GetDC(hwnd);
        InvertPixel(dc, POINT{x, y});
        ReleaseDC(hwnd, dc);
        pickPress = pickCur;
        return;
    }
    if (iCursorMode == CURSOR_MODE_TOOL && (iSelectTool == SELECT_TOOL_POINT || iSelectTool == SELECT_TOOL_CROSS) &&
        iSelectMode != SELECT_OBJECTS && !shift && CommandAllowed(CMD_TRANSLATION)) {
        // A press on a selected node starts no drag here. The release makes the same test and
        // starts the translation tool.
        if (pickCur.iHitKind == HIT_NODE && DragsSelectionByNode())
            return;
        Layer* layer;
        int index;
        // The same for a selected dimension under the pointer, which the release hands to its own
        // dragging tool.
        if (pickCur.iHitKind == HIT_FREE && SelectedCotationAt(x, y, &layer, &index))
            return;
    }
    if ((iCursorMode == CURSOR_MODE_TOOL || iCursorMode == CURSOR_MODE_NEAREST) &&
        (iSelectTool == SELECT_TOOL_POINT || iSelectTool == SELECT_TOOL_CROSS || iSelectTool == SELECT_TOOL_RAKE)) {
        // A simple click starts as a rectangle too; the release tells them apart by size.
        iDragKind = DRAG_RECTANGLE;
        pickPress = pickCur;
        bDragKeepSelection = shift ? 1 : 0;
        ptDragStart = POINT{x, y};
        ptDragCur.x = INT_MIN;
        SetCapture(hwnd);
    }
}

void Draw_OnRButtonDown(HWND hwnd, int x, int y, UINT)
{
    if (KeyDown(GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON))
        return;
    if (bFlag[XMODE_CAMERA] == 1) {
        PostMessage(hwndMain, WM_COMMAND, CMD_CAMERA_INTERACTIVE_MODE, 0);
        return;
    }
    POINT screen = {x, y};
    // Popup menus are placed in screen coordinates, while the message gives client ones.
    ClientToScreen(hwnd, &screen);
    const bool shift = KeyDown(VK_SHIFT);
    // The segment and dimension menus may change the selection, so they are kept away from a
    // running tool, which gets the view menu instead.
    if (!bToolRunning) {
        if (pickCur.iHitKind == HIT_SEGMENT) {
            SegmentMenu(screen.x, screen.y, shift);
            return;
        }
        if (CotationMenu(x, y, screen.x, screen.y, shift))
            return;
    }
    ViewMenu(screen.x, screen.y);
}

void Draw_OnMouseMove(HWND hwnd, int x, int y, UINT)
{
    MSG msg;
    if (PeekMessage(&msg, hwnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE))
        while (PeekMessage(&msg, hwnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
        }
    ptLastMove = POINT{x, y};
    if (iWorkBoxDrag) {
        void (*feedback)(int, int) = (iWorkBoxDrag & WORKBOX_MOVE)   ? Draw_XorWorkBoxMove
                                     : (iWorkBoxDrag & WORKBOX_LIFT) ? Draw_XorWorkBoxLift
                                                                     : Draw_XorWorkBoxResize;
        // The position (-1, -1) takes off the outline that is on the screen, before the new one is
        // drawn.
        if (iWorkBoxDrag & WORKBOX_SHOWN)
            feedback(-1, -1);
        feedback(x, y);
        return;
    }
    if (bGestureDrag) {
        if (drawServices.strokeAddPoint)
            drawServices.strokeAddPoint(hwnd, x, y);
        return;
    }
    if (bScrollDrag) {
        ScrollStep(hwnd, x, y);
        return;
    }
    if (bFlag[XMODE_CAMERA] == 1) {
        if (!bCameraDrag && !bCameraInteractive)
            return;
        // The first move of a drag just sets the starting position. Otherwise the camera would
        // jump by the distance from wherever the mouse was last measured.
        if (bCameraFirstMove) {
            ptCameraMouse = POINT{x, y};
            bCameraFirstMove = 0;
            return;
        }
        CameraStep(x, y);
        return;
    }
    if (iDragKind == DRAG_LASSO) {
        lassoPoints.push_back(POINT{x, y});
        HDC dc = GetDC(hwnd);
        InvertPixel(dc, POINT{x, y});
        ReleaseDC(hwnd, dc);
        return;
    }
    if (iDragKind == DRAG_RECTANGLE || iDragKind == DRAG_ZOOM) {
        // The old outline is inverted away before the new one is drawn, and that works only if
        // ptDragCur still holds the corner it was drawn with.
        if (ptDragCur.x != INT_MIN)
            FocusRect(hwnd, ptDragStart, ptDragCur);
        FocusRect(hwnd, ptDragStart, POINT{x, y});
        ptDragCur = POINT{x, y};
        return;
    }
    if (iCursorMode != CURSOR_MODE_TOOL && iCursorMode != CURSOR_MODE_NEAREST &&
        iCursorMode != CURSOR_MODE_BOX_RESIZE && iCursorMode != CURSOR_MODE_BOX_MOVE &&
        iCursorMode != CURSOR_MODE_BOX_LIFT)
        return;
    // The rake selects whatever the pointer passes over; no button is tested.
    if (!bToolRunning && iCursorMode == CURSOR_MODE_TOOL && iSelectTool == SELECT_TOOL_RAKE) {
        Rake(x, y);
        return;
    }
    float reference[3];
    const ClickPoint* ref = &pickHistory[0];
    const int n = iNbPickPoint;
    if (bToolRunning && n > 0) {
        // The two flags make the pick start from an earlier point: with four points picked, 0x200
        // takes the second and 0x10000 the third, where the ordinary case takes the fourth. With
        // too few points for its flag, the last one is used.
        if ((iToolPickFlags & 0x200) && n > 2)
            ref = &pPickPoint[n - 3];
        else if ((iToolPickFlags & 0x10000) && n > 1)
            ref = &pPickPoint[n - 2];
        else
            ref = &pPickPoint[n - 1];
    }
    reference[0] = ref->x, reference[1] = ref->y, reference[2] = ref->z;
    if (!Draw_PickOnGrids(x, y, reference, &pickCur))
        return;
    // The cursor depends on what was just picked, so the choice is asked for again with the new
    // pick.
    PostMessage(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    if (bSnapCursorToGrid == 1 && pickCur.iHitKind == HIT_GRID) {
        const POINT at = {Model_TruncToInt(pickCur.sx), Model_TruncToInt(pickCur.sy)};
        // The mark is inverted off and on again when the grid point has changed, which avoids
        // flicker while the pointer stays near the same one.
        if (at.x != ptForcedPointerMark.x || at.y != ptForcedPointerMark.y) {
            Draw_InvertForcedPointerMark(nullptr);
            ptForcedPointerMark = at;
            Draw_InvertForcedPointerMark(nullptr);
        }
    }
    if (iSelectTool == SELECT_TOOL_CROSS) {
        // The lines are removed with the old pick and drawn with the new one, so the assignment
        // has to stand between the two calls.
        Draw_XorCrossLines(nullptr, 0);
        pickCrossLines = pickCur;
        Draw_XorCrossLines(nullptr, 0);
    }
    if (bToolRunning) {
        if (bToolPickMode == 1) {
            Draw_XorToolFeedback(nullptr, 1, -1, -1);
            Draw_XorToolFeedback(nullptr, 0, -1, -1);
        }
        AutoPlacePolylinePoint(hwnd);
    }
    UpdateNumericReadout();
    // The work box is tested when nothing else is under the pointer, so a node near an edge can
    // still be clicked. Returning here leaves bOverWorkBox to that test, past the reset below.
    if (bGridVisible == 1 && !bToolRunning && pickCur.iHitKind == HIT_FREE && pCurPov &&
        pCurPov->iRenderMode != RENDER_OPENGL) {
        Draw_HitTestWorkBox(x, y);
        return;
    }
    bOverWorkBox = 0;
}

void Draw_OnLButtonUp(HWND hwnd, int x, int y, UINT)
{
    CatchUpWithPointer(hwnd, x, y);
    const bool shift = KeyDown(VK_SHIFT), ctrl = KeyDown(VK_CONTROL);
    if (iWorkBoxDrag) {
        // Kept in a local because the shared value is cleared before the first return, so the drag
        // is over however the rest turns out.
        const int drag = iWorkBoxDrag;
        if (drag & WORKBOX_SHOWN) {
            if (drag & WORKBOX_MOVE)
                Draw_XorWorkBoxMove(-1, -1);
            else if (drag & WORKBOX_LIFT)
                Draw_XorWorkBoxLift(-1, -1);
            else
                Draw_XorWorkBoxResize(-1, -1);
        }
        iWorkBoxDrag = 0;
        ReleaseCapture();
        Model_SetWorkPlaneAxes();
        const int h = iGridAxisH, v = iGridAxisV;
        if (drag & WORKBOX_MOVE) {
            ClickPoint p;
            const float ref[3] = {pickHistory[0].x, pickHistory[0].y, pickHistory[0].z};
            if (!Draw_PickPoint(x, y, ref, &p))
                return;
            const float P[3] = {p.x, p.y, p.z};
            // The box moves by as much as the grabbed side did. With an origin of 10 and a size of
            // 30, the right side at 40 dropped on 45 gives 5: the origin becomes 15 and the size
            // stays 30.
            const float dH = (drag & WORKBOX_LEFT)    ? P[h] - flGridOrigin[h]
                             : (drag & WORKBOX_RIGHT) ? P[h] - (flGridOrigin[h] + flGridSize[h])
                                                      : 0.0f;
            const float dV = (drag & WORKBOX_BOTTOM) ? P[v] - flGridOrigin[v]
                             : (drag & WORKBOX_TOP)  ? P[v] - (flGridOrigin[v] + flGridSize[v])
                                                     : 0.0f;
            // Differences this small are rounding, not a move, and need no redraw.
            if (std::fabs(dH) < 0.00001f && std::fabs(dV) < 0.00001f)
                return;
            flGridOrigin[h] += dH;
            flGridOrigin[v] += dV;
        } else if (!(drag & WORKBOX_LIFT)) {
            float w[3];
            if (!Model_GetWorldCoord(static_cast<float>(x), static_cast<float>(y), w, &rectDrawWin))
                return;
            Node n{};
            n.x = w[0], n.y = w[1], n.z = w[2];
            Draw_SnapToGrid(&n);
            const float P[3] = {n.x, n.y, n.z};
            // After snapping to the grid the dragged sides may be where they were; then nothing is
            // changed or redrawn.
            const bool same = (!(drag & WORKBOX_LEFT) || flGridOrigin[h] == P[h]) &&
                              (!(drag & WORKBOX_RIGHT) || flGridOrigin[h] + flGridSize[h] == P[h]) &&
                              (!(drag & WORKBOX_BOTTOM) || flGridOrigin[v] == P[v]) &&
                              (!(drag & WORKBOX_TOP) || flGridOrigin[v] + flGridSize[v] == P[v]);
            if (same)
                return;
            if (drag & WORKBOX_LEFT) {
                // The opposite side stays in place, so the size takes up the change, and it is
                // computed first because it needs the old origin. With origin 10 and size 30, the
                // left side dropped on 15 gives size 25 and origin 15, and the right side is still
                // at 40.
                flGridSize[h] -= P[h] - flGridOrigin[h];
                flGridOrigin[h] = P[h];
            } else if (drag & WORKBOX_RIGHT) {
                flGridSize[h] = P[h] - flGridOrigin[h];
            }
            if (drag & WORKBOX_BOTTOM) {
                flGridSize[v] -= P[v] - flGridOrigin[v];
                flGridOrigin[v] = P[v];
            } else if (drag & WORKBOX_TOP) {
                flGridSize[v] = P[v] - flGridOrigin[v];
            }
            // Keeps at least one grid step. A side dragged past the opposite one gives a negative
            // size, which also ends here.
            if (flGridSize[h] < flGridStep[h])
                flGridSize[h] = flGridStep[h];
            if (flGridSize[v] < flGridStep[v])
                flGridSize[v] = flGridStep[v];
        }
        RedrawNoErase(hwnd);
        return;
    }
    if (bGestureDrag) {
        bGestureDrag = 0;
        ReleaseCapture();
        // The stroke is taken off the screen before the command it stands for can redraw anything.
        if (drawServices.strokeErase)
            drawServices.strokeErase(hwnd);
        const int command = drawServices.strokeRecognize ? drawServices.strokeRecognize() : 0;
        if (command <= 0)
            ErrorBeep(0, __FILE__, __LINE__);
        else
            PostMessage(hwndMain, WM_COMMAND, static_cast<WPARAM>(command), 0);
        return;
    }
    if (bScrollDrag) {
        ReleaseCapture();
        bScrollDrag = 0;
        // The steps during the drag shifted the picture alone, so the view now moves by the whole
        // distance from the press.
        Model_Pan(x - ptScrollStart.x, y - ptScrollStart.y);
        RedrawNoErase(hwnd);
        return;
    }
    if (bFlag[XMODE_CAMERA] == 1) {
        if (bCameraInteractive == 1 && bCameraDrag == 1)
            SendMessage(hwndMain, WM_COMMAND, CMD_CAMERA_INTERACTIVE, 0);
        bCameraDrag = 0;
        // The next drag then takes its own starting position from its first move.
        bCameraFirstMove = 1;
        return;
    }
    if (iDragKind == DRAG_LASSO) {
        InvertLasso(hwnd);
        // At least three points are needed to enclose an area.
        if (lassoPoints.size() > 2) {
            Selection_Draw(nullptr);
            if (!bDragKeepSelection)
                Selection_Free(nullptr);
            // With WINDING, parts enclosed by a trail that crosses itself count as inside, not as
            // holes.
            HRGN region = CreatePolygonRgn(lassoPoints.data(), static_cast<int>(lassoPoints.size()), WINDING);
            SelectInRegionWithFallback(region, nullptr, x, y);
            ResetNeeded(4);
            DimensionPaletteFromSelection();
            // The region belongs to this handler, which frees it after use; it is null when it
            // could not be made.
            if (region)
                DeleteObject(region);
            ForgetLasso();
            Selection_Draw(nullptr);
            iDragKind = DRAG_NONE;
            ReleaseCapture();
            XToolBar_AllRedraw();
            return;
        }
        // A lasso of two points or fewer is a click at its first point.
        const POINT first = lassoPoints.empty() ? POINT{x, y} : lassoPoints.front();
        ForgetLasso();
        ReleaseCapture();
        // Turned into a rectangle of no size, which the rectangle branch further down handles as a
        // click.
        iDragKind = DRAG_RECTANGLE;
        ptDragStart = first;
        ptDragCur = first;
        pickPress = pickCur;
    }
    if (!bToolRunning && iCursorMode == CURSOR_MODE_TOOL && iSelectTool == SELECT_TOOL_POLYGON) {
        if (drawServices.startTool)
            drawServices.startTool(DRAWTOOL_POLYGON_SELECT);
        return;
    }
    if (iSelectMode != SELECT_OBJECTS && !bToolRunning && iCursorMode == CURSOR_MODE_TOOL &&
        (iSelectTool == SELECT_TOOL_POINT || iSelectTool == SELECT_TOOL_CROSS) && !shift &&
        CommandAllowed(CMD_TRANSLATION)) {
        if (pickCur.iHitKind == HIT_NODE && DragsSelectionByNode()) {
            // The drag ends before the tool starts, so the tool's moves are not taken for a
            // selection rectangle.
            iDragKind = DRAG_NONE;
            ReleaseCapture();
            if (drawServices.startTool)
                drawServices.startTool(DRAWTOOL_TRANSLATE);
            return;
        }
        Layer* layer;
        int index;
        if (pickCur.iHitKind == HIT_FREE && SelectedCotationAt(x, y, &layer, &index)) {
            iDragKind = DRAG_NONE;
            ReleaseCapture();
            // With Ctrl, a dimension of kind 6 is refused with a beep and no tool is started.
            if (ctrl && drawServices.cotationKind && drawServices.cotationKind(layer, index) == 6)
                ErrorBeep(0, __FILE__, __LINE__);
            else if (drawServices.startTool)
                drawServices.startTool(ctrl ? DRAWTOOL_DRAG_COTATION2 : DRAWTOOL_DRAG_COTATION);
            return;
        }
    }
    if (iDragKind == DRAG_RECTANGLE) {
        if (ptDragCur.x != INT_MIN)
            FocusRect(hwnd, ptDragStart, ptDragCur);
        const bool pressOnNode = pickPress.iHitKind == HIT_NODE || pickPress.iHitKind == HIT_NEAREST;
        const int w = ptDragCur.x == INT_MIN ? 0 : std::abs(ptDragCur.x - ptDragStart.x);
        const int hgt = ptDragCur.x == INT_MIN ? 0 : std::abs(ptDragCur.y - ptDragStart.y);
        // A click is a drag of less than five pixels in both directions, or one that began on a
        // node, however far it went. A drag of 3 by 40 pixels is therefore a rectangle.
        const bool click = ptDragCur.x == INT_MIN || pressOnNode || (w < 5 && hgt < 5);
        Selection_Draw(nullptr);
        if (!bDragKeepSelection)
            Selection_Free(nullptr);
        if (click) {
            // The click selects what was under the press, and the helpers called from here read
            // pickCur, so the pick of the press is put back first.
            pickCur = pickPress;
            const int px = Model_TruncToInt(pickPress.sx), py = Model_TruncToInt(pickPress.sy);
            ClickSelect(px, py, pressOnNode);
        } else {
            RECT r = Normalised(ptDragStart, ptDragCur);
            SelectInRegionWithFallback(nullptr, &r, x, y);
            DimensionPaletteFromSelection();
        }
        Selection_Draw(nullptr);
        iDragKind = DRAG_NONE;
        ReleaseCapture();
        XToolBar_AllRedraw();
        return;
    }
    if (iDragKind == DRAG_ZOOM) {
        iDragKind = DRAG_NONE;
        ReleaseCapture();
        const int w = ptDragCur.x == INT_MIN ? 0 : std::abs(ptDragCur.x - ptDragStart.x);
        const int hgt = ptDragCur.x == INT_MIN ? 0 : std::abs(ptDragCur.y - ptDragStart.y);
        // The outline is removed before the zoom, while the picture under it is still the one it
        // was drawn on.
        if (ptDragCur.x != INT_MIN)
            FocusRect(hwnd, ptDragStart, ptDragCur);
        // A drag of fewer than three pixels in either direction is too small to zoom to and counts
        // as a click.
        if (ptDragCur.x != INT_MIN && w >= 3 && hgt >= 3) {
            const RECT r = Normalised(ptDragStart, ptDragCur);
            Model_ZoomToRect(&r, &rectDrawWin);
        } else {
            // A click zooms in around the point of the press. In a window of 800 by 600 with
            // factor 2, the half sizes are 200 and 150, so an area of 400 by 300 fills the window.
            // A factor of zero or less is replaced by 2, which also avoids a division by zero.
            const float f = flZoomInFactor > 0.0f ? flZoomInFactor : 2.0f;
            const int hw = static_cast<int>(static_cast<float>(rectDrawWin.right - rectDrawWin.left) / f / 2.0f);
            const int hh = static_cast<int>(static_cast<float>(rectDrawWin.bottom - rectDrawWin.top) / f / 2.0f);
            const RECT r = {ptDragStart.x - hw, ptDragStart.y - hh, ptDragStart.x + hw, ptDragStart.y + hh};
            Model_ZoomToRect(&r, &rectDrawWin);
        }
        RedrawNoErase(hwnd);
        return;
    }
    if (bToolRunning && (iToolStepFlags & STEP_MEASURE_PRESS)) {
        // From here on the variable holds how long the button was down and not the moment of the
        // press. The subtraction is unsigned, so it stays right when the tick count wraps around.
        dwMouseDownTick = GetTickCount() - dwMouseDownTick;
        KillTimer(hwnd, MOUSE_TIMER_LONG_PRESS);
    }
    // The click goes to the step that is waiting; when none waits for a point or a segment, it has
    // no further effect.
    if (bFlag[XMODE_WAIT_POINT] == 1)
        HandPointToTool(x, y);
    else if (bFlag[XMODE_WAIT_SEGMENT] == 1)
        HandSegmentToTool(x, y);
}

void Draw_OnTimer(HWND hwnd, UINT id)
{
    if (id != MOUSE_TIMER_LONG_PRESS)
        return;
    // A window timer repeats until it is stopped, so it is stopped first and a long press beeps
    // once.
    KillTimer(hwnd, MOUSE_TIMER_LONG_PRESS);
    ErrorBeep(0, __FILE__, __LINE__);
}
