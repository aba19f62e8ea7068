// Scripts of the view, plane, measuring, selection, patch, wall and tubing
// tools. A script is named after the lowest command that starts it.
#include "model/sweep.h"
#include "model/toolstate.h"

#include "views/drawservices.h"

#include "tools/catalogtools.h"
#include "tools/scriptdsl.h"
#include "tools/scripts.h"
#include "tools/segtools.h"
#include "tools/toolstrings.h"

using namespace sc;

namespace {

// Describes interactive tools as data: each script is a constant list of steps that collect picks,
// call the handler that does the work and tidy up. P steps run once where they stand, G1 steps
// form the group that repeats, and E steps close the tool, after an abort too, which is why some
// of them test bToolAborted. Handlers get the picks through a shared history whose slots count
// back from the newest point, slot 0. The two tables at the end tie the scripts to their commands.
constexpr int kTakeCursorPoint = 0x100;

// The last three arguments are history slots, so each must equal the number of points still to be
// picked after it. With 4, 3, 2 two more points follow the plane, in slots 1 and 0.
#define PLANE_POINTS(phase, first, second, third)                                                                      \
    Prompt(phase, STR_CLICK_PLANE_1), Cursor(phase, TOOL_CURSOR_POINT), Point(phase, 0, first),                        \
        Prompt(phase, STR_CLICK_PLANE_2), Feedback(phase, 0x1), Point(phase, STEP_FEEDBACK_PARAM, second),             \
        Prompt(phase, STR_CLICK_PLANE_3), Feedback(phase, 0x1), Point(phase, STEP_FEEDBACK_PARAM, third)

// The first node is taken in P, so that every pass of the group adds one node and the segment
// leading to it. STEP_MEASURE_PRESS is what lets IfLong tell a long press, which ends the polygon.
// The wall, facet and object are made in E and skipped after an abort, while the cursor, prompt
// and numeric input are restored either way.
const Script kScriptPolygonThickWall[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_ALL_BUT_COTATIONS),
    ClearSelection(P),
    ShowNumeric(P),
    Cursor(P, TOOL_CURSOR_DRAW),
    Prompt(P, STR_CLICK_NODE),
    PushView(P),
    ConstraintOff(P),
    Point(P),
    PopView(P),
    Feedback(G1, 0x20000000),
    Point(G1, STEP_POLY_AUTO | STEP_MEASURE_PRESS),
    Call(G1, Interactive_CreateSegment),
    IfLong(G1),
    EndGroup(G1),
    EndIf(G1),
    IfEqual(E, &bToolAborted, 0),
    Call(E, Interactive_EndThickPolygon),
    FacetFromSelection(E),
    ObjectFromSelection(E, STR_TAG_PGN),
    EndIf(E),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    HideNumeric(E),
    End(),
};

// A short third press asks for a fourth node; a long one goes straight to the handler with three.
// The P steps after the group catch an early end: with three nodes picked and the register still 0
// they make the patch, with two nodes they make nothing. KeepPoints must empty the history after
// each patch, or the count of 3 would include old nodes.
const Script kScriptPatch[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_ALL_BUT_COTATIONS),
    ClearSelection(P),
    ShowNumeric(P),
    Cursor(P, TOOL_CURSOR_POINT),
    // Cleared for each patch, so that Enter after three nodes makes one in
    // every repetition, not only in the first.
    Set(G1, &iToolRegister, 0),
    Prompt(G1, STR_CLICK_PATCH_NODE, 1),
    Feedback(G1, 0x1),
    Point(G1, STEP_FEEDBACK_PARAM, 3),
    Prompt(G1, STR_CLICK_PATCH_NODE, 2),
    Feedback(G1, 0x1),
    Point(G1, STEP_FEEDBACK_PARAM, 2),
    Prompt(G1, STR_CLICK_PATCH_NODE, 3),
    Feedback(G1, 0x1),
    Point(G1, STEP_FEEDBACK_PARAM | STEP_MEASURE_PRESS, 1),
    IfShort(G1),
    Prompt(G1, STR_CLICK_PATCH_NODE, 4),
    Feedback(G1, 0x1),
    Point(G1),
    EndIf(G1),
    Call(G1, Interactive_CreatePatch),
    Set(G1, &iToolRegister, 1),
    KeepPoints(G1, 0),
    IfEqual(P, &iToolRegister, 0),
    IfEqual(P, &iNbPickPoint, 3),
    Call(P, Interactive_CreatePatch),
    EndIf(P),
    EndIf(P),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    HideNumeric(E),
    End(),
};

// The plane is picked again in every repetition, so all five points are dropped at the end of the
// group. The plane takes slots 4 to 2 and the segment's two ends slots 1 and 0.
const Script kScriptLinePlaneIntersection[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    ClearSelection(P),
    PLANE_POINTS(G1, 4, 3, 2),
    Prompt(G1, STR_POINT_SEGMENT),
    Cursor(G1, TOOL_CURSOR_SEGMENT),
    Segment(G1, STEP_FEEDBACK_PARAM, 1, 0),
    Call(G1, Interactive_IntersectLinePlane),
    KeepPoints(G1, 0),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    End(),
};

// The plane is picked once, in P, and serves every repetition: KeepPoints leaves its three points
// and drops only the node just used. One point follows the plane, hence slots 3, 2, 1. The numeric
// input is hidden under the same test that showed it; keep the two in step.
const Script kScriptLinePerpendicularToPlane[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS),
    ClearSelection(P),
    IfNotReverse(P),
    ShowNumeric(P),
    EndIf(P),
    PLANE_POINTS(P, 3, 2, 1),
    Prompt(G1, STR_CLICK_NODE),
    Feedback(G1, 0x40000000),
    Cursor(G1, TOOL_CURSOR_DRAW),
    Point(G1, STEP_MEASURE_PRESS),
    Call(G1, Interactive_PerpendicularToPlane),
    KeepPoints(G1, 3),
    IfNotReverse(E),
    HideNumeric(E),
    EndIf(E),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    End(),
};

// Without a G1 group the tool runs once and ends. The eye is in slot 1 and the target in slot 0.
const Script kScriptSightLine[] = {
    PolishCapable(P, 1),
    Cursor(P, TOOL_CURSOR_POINT_COUNT),
    Prompt(P, STR_CLICK_EYE),
    Point(P, 0, 1),
    Prompt(P, STR_CLICK_TARGET),
    Feedback(P, 0x1),
    Point(P),
    Call(P, Interactive_SetSightLine),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    End(),
};

// The pick is made in a temporary view kind and render mode. PopView stands in E, so that the
// pushed view is also taken back when the tool is aborted before the click.
const Script kScriptCameraObjectUse[] = {
    PolishCapable(P, 1),
    PushView(P),
    ViewKind(P, 1),
    RenderMode(P, 0),
    Prompt(P, STR_CLICK_CAMERA),
    Point(P, STEP_NEAREST_NODE),
    Call(P, Interactive_UseGeometricCamera),
    PopView(E),
    ClearPrompt(E),
    End(),
};

const Script kScriptGridPlace[] = {
    PolishCapable(P, 1),
    IfNotReverse(P),
    ShowNumeric(P),
    EndIf(P),
    Cursor(P, TOOL_CURSOR_POINT),
    Prompt(P, STR_CLICK_NODE),
    Point(P),
    Call(P, Interactive_SetGridOrigin),
    Repaint(P),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    IfNotReverse(E),
    HideNumeric(E),
    EndIf(E),
    End(),
};

// Three points fill slots 2, 1 and 0, with no further pick after the plane, and are dropped before
// the next plane is asked for.
const Script kScriptPlaneCreate[] = {
    PolishCapable(P, 1),
    ClearSelection(P),
    IfNotReverse(P),
    ShowNumeric(P),
    EndIf(P),
    Cursor(P, TOOL_CURSOR_POINT),
    Prompt(G1, STR_CLICK_PLANE_1),
    Feedback(G1, 0x1),
    Point(G1, STEP_FEEDBACK_PARAM, 2),
    Prompt(G1, STR_CLICK_PLANE_2),
    Feedback(G1, 0x1),
    Point(G1, STEP_FEEDBACK_PARAM, 1),
    Prompt(G1, STR_CLICK_PLANE_3),
    Feedback(G1, 0x1),
    Point(G1, STEP_FEEDBACK_PARAM),
    Call(G1, Interactive_CreatePlan),
    KeepPoints(G1, 0),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    IfNotReverse(E),
    HideNumeric(E),
    EndIf(E),
    End(),
};

// After the plane in slots 4 to 2, two more clicks fill slots 1 and 0; the rubber feedback starts
// only once the first of them is there.
const Script kScriptProjectionCreate[] = {
    PolishCapable(P, 1),
    ClearSelection(P),
    IfNotReverse(P),
    ShowNumeric(P),
    EndIf(P),
    PLANE_POINTS(G1, 4, 3, 2),
    Prompt(G1, STR_CLICK_PROJ_1),
    Cursor(G1, TOOL_CURSOR_SEGMENT),
    Point(G1, 0, 1),
    Prompt(G1, STR_CLICK_PROJ_2),
    Feedback(G1, 0x1),
    Point(G1, STEP_FEEDBACK_PARAM),
    Call(G1, Interactive_CreateProj),
    KeepPoints(G1, 0),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    IfNotReverse(E),
    HideNumeric(E),
    EndIf(E),
    End(),
};

// A segment pick fills two slots, one for each end.
const Script kScriptMeasureLength[] = {
    PolishCapable(P, 1),
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Prompt(G1, STR_POINT_SEGMENT),
    Segment(G1, 0, 1, 0),
    Call(G1, Interactive_MeasureLength),
    KeepPoints(G1, 0),
    Cursor(E, TOOL_CURSOR_SELECT),
    End(),
};

// Two segments make four points: the first has slots 3 and 2, the second 1 and 0. Dropping them
// all lets the next measure start afresh.
const Script kScriptMeasureAngle[] = {
    PolishCapable(P, 1),
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Prompt(G1, STR_POINT_FIRST_SEGMENT),
    Segment(G1, 0, 3, 2),
    Prompt(G1, STR_POINT_SECOND_SEGMENT),
    Segment(G1, 0, 1, 0),
    Call(G1, Interactive_MeasureAngle),
    KeepPoints(G1, 0),
    Cursor(E, TOOL_CURSOR_SELECT),
    End(),
};

const Script kScriptSelectByOutline[] = {
    PolishCapable(P, 1),           ClearSelection(P), Cursor(P, TOOL_CURSOR_OUTLINE),
    Prompt(P, STR_CLICK_NODE),     Point(P),          Call(P, Interactive_SelectByContour),
    Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E),    End(),
};

// The extra first pick happens only when bTubeOnNode is 1. It goes to slot 1, so the last click is
// in slot 0 in both cases.
const Script kScriptTubing[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_ALL_BUT_COTATIONS),
    Cursor(P, TOOL_CURSOR_POINT),
    IfEqual(P, &bTubeOnNode, 1),
    Prompt(P, STR_CLICK_SELECTION_NODE),
    Point(P, STEP_NEEDS_LAYER, 1),
    EndIf(P),
    Prompt(P, STR_CLICK_NODE),
    Point(P, STEP_NEEDS_LAYER),
    Call(P, Interactive_Tube),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    End(),
};

// The key handler belongs to the point step, so its keys act while the click is awaited, before
// the split is called.
const Script kScriptPolygonDivide[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_VECTORS | UNDO_OBJECTS | UNDO_SELECTIONS),
    ClearSelection(P),
    Cursor(P, TOOL_CURSOR_NODE),
    Prompt(P, STR_CLICK_POLYLINE_START),
    Point(P, STEP_NEEDS_LAYER, 0, Interactive_KeySplitCount),
    Call(P, Interactive_SplitPolyline),
    Cursor(E, TOOL_CURSOR_SELECT),
    End(),
};

// The cursor's position is taken as the first corner without a click, and each press in the group
// adds one more. A long press ends the outline with its own point as the last corner. If the group
// ends otherwise, the last press was short and the cursor's position is added to close the run of
// corners. The selection is made only after that.
const Script kScriptLasso[] = {
    PolishCapable(P, 0),
    TakePoints(P, kTakeCursorPoint),
    Prompt(P, STR_CLICK_NODE),
    Feedback(G1, 0x1),
    Point(G1, STEP_FEEDBACK_PARAM | STEP_MEASURE_PRESS),
    IfLong(G1),
    EndGroup(G1),
    EndIf(G1),
    IfShort(P),
    TakePoints(P, kTakeCursorPoint),
    EndIf(P),
    Call(P, Interactive_SelectInPolygon),
    IfEqual(E, &bToolAborted, 1),
    Repaint(E),
    EndIf(E),
    ClearPrompt(E),
    End(),
};

}  // namespace

// The scripts are local to this file and reached through these tables. The zero command with a
// null script marks the end, so new entries go before it.
const ToolEntry kCatalogTools[] = {
    {CMD_SIGHT_LINE, kScriptSightLine},
    {CMD_GRID_PLACE, kScriptGridPlace},
    {CMD_POLYGON_THICK_WALL, kScriptPolygonThickWall},
    {CMD_LINE_PLANE_INTERSECTION, kScriptLinePlaneIntersection},
    {CMD_PATCH, kScriptPatch},
    {CMD_TUBING, kScriptTubing},
    {CMD_MEASURE_LENGTH, kScriptMeasureLength},
    {CMD_MEASURE_ANGLE, kScriptMeasureAngle},
    {CMD_PLANE_CREATE, kScriptPlaneCreate},
    {CMD_PROJECTION_CREATE, kScriptProjectionCreate},
    {CMD_CAMERA_OBJECT_USE, kScriptCameraObjectUse},
    {CMD_LINE_PERPENDICULAR_TO_PLANE, kScriptLinePerpendicularToPlane},
    {CMD_SELECT_BY_OUTLINE, kScriptSelectByOutline},
    {CMD_POLYGON_DIVIDE, kScriptPolygonDivide},
    {0, nullptr},
};

// The lasso is started by a draw tool id instead of a command, hence its separate table, ended by
// a zero entry in the same way.
const DrawToolEntry kCatalogDrawTools[] = {
    {DRAWTOOL_POLYGON_SELECT, kScriptLasso, 0, 0},
    {0, nullptr, 0, 0},
};
