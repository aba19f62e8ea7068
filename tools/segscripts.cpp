// Scripts of the construction tools on nodes and segments. A script is named
// after the lowest command that starts it.
#include "model/toolstate.h"

#include "tools/scriptdsl.h"
#include "tools/scripts.h"
#include "tools/segtools.h"
#include "tools/toolstrings.h"

using namespace sc;

namespace {

// The epilogue most construction tools share.
#define EPILOGUE_REVERSE_AWARE                                                                                         \
    Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E), IfNotReverse(E), HideNumeric(E), EndIf(E), End()
// Hides the numeric entry without a test, for scripts whose own ShowNumeric step is unconditional.
// Scripts that open with PROLOGUE_NUMERIC_UNLESS_REVERSE must end with the reverse-aware form
// instead, so that showing and hiding depend on the same condition.
#define EPILOGUE_NUMERIC Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E), HideNumeric(E), End()
// For a script that shows no numeric entry, such as the segment deletion: only the cursor and the
// prompt have to be put back.
#define EPILOGUE_PLAIN Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E), End()
// Carries its own EndIf, so the test stays balanced wherever the macro stands in a script.
#define PROLOGUE_NUMERIC_UNLESS_REVERSE IfNotReverse(P), ShowNumeric(P), EndIf(P)

// The undo mask leaves out vectors. A handler called from here that also touched segments would
// need UNDO_VECTORS added.
const Script kScriptNodeCreate[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    ClearSelection(P),
    ShowNumeric(P),
    Cursor(P, TOOL_CURSOR_NODE),
    Prompt(P, STR_CLICK_NEW_NODE),
    Point(G1, STEP_REFUSES_CURRENT_NODE),
    Call(G1, Interactive_CreateNode),
    KeepPoints(G1, 0),
    EPILOGUE_NUMERIC,
};

// Serves three commands, told apart at run time by iToolCommand. The tests exclude each other:
// CMD_CONSTRUCTION_LINE, for example, runs only the feedback with argument 2, and a further
// command mapped to this script would get no feedback until it has a test here. The constraint is
// off for the first point only; PopView has to come before the second Point so that this one is
// picked under the restored settings.
const Script kScriptSegmentCreate[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS),
    ClearSelection(P),
    PROLOGUE_NUMERIC_UNLESS_REVERSE,
    Cursor(P, TOOL_CURSOR_DRAW),
    Prompt(G1, STR_CLICK_NODE),
    PushView(G1),
    ConstraintOff(G1),
    Point(G1, 0, 1),
    PopView(G1),
    IfEqual(G1, &iToolCommand, CMD_SEGMENT_CREATE),
    Feedback(G1, 0x1),
    EndIf(G1),
    IfEqual(G1, &iToolCommand, CMD_CONSTRUCTION_HALF_LINE),
    Feedback(G1, 0x1, 1),
    EndIf(G1),
    IfEqual(G1, &iToolCommand, CMD_CONSTRUCTION_LINE),
    Feedback(G1, 0x1, 2),
    EndIf(G1),
    Point(G1),
    Call(G1, Interactive_CreateSegment),
    KeepPoints(G1, 0),
    EPILOGUE_REVERSE_AWARE,
};

// Repaint follows the call, because the drawing must be redone from a model that no longer holds
// the segment.
const Script kScriptSegmentDelete[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_VECTORS | UNDO_SELECTIONS),
    ClearSelection(P),
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Prompt(G1, STR_POINT_SEGMENT),
    Segment(G1, 0x2001, 1, 0),
    Call(G1, Interactive_DeleteSegment),
    Repaint(G1),
    KeepPoints(G1, 0),
    EPILOGUE_PLAIN,
};

// The press that picks the segment chooses the end to work from: a long one copies the last point,
// a short one the point before it. The copy has to precede Feedback and PointClick, which build on
// it. ClearSelection belongs to the repeated steps here, since SelectLastNode selects a node in
// each round and the previous one must go first.
const Script kScriptSegmentChangeLength[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    ShowNumeric(P),
    ClearSelection(G1),
    Prompt(G1, STR_POINT_SEGMENT),
    Cursor(G1, TOOL_CURSOR_SEGMENT),
    Segment(G1, 0x2021, 1, 0),
    SelectLastNode(G1),
    Cursor(G1, TOOL_CURSOR_MOVE),
    IfLong(G1),
    CopyPoint(G1, -1),
    EndIf(G1),
    IfShort(G1),
    CopyPoint(G1, -2),
    EndIf(G1),
    Feedback(G1, 0x1),
    Cursor(G1, TOOL_CURSOR_DRAW),
    PointClick(G1, STEP_PARALLEL),
    Call(G1, Interactive_MoveSegmentEnd),
    KeepPoints(G1, 0),
    Repaint(G1),
    EPILOGUE_NUMERIC,
};

// The picked segment is the only input taken from the drawing, so the call follows at once with no
// click on a node. KeepPoints 0 makes the next round start from a fresh base.
const Script kScriptSegmentByAngle[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS),
    ClearSelection(P),
    PROLOGUE_NUMERIC_UNLESS_REVERSE,
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Prompt(P, STR_POINT_SEGMENT),
    Segment(G1, 0, 1, 0),
    Call(G1, Interactive_CreateSegmentByAngle),
    KeepPoints(G1, 0),
    EPILOGUE_REVERSE_AWARE,
};

// Runs the same steps as the segment by angle except for the handler and for KeepPoints, which
// leaves two points here instead of none.
const Script kScriptSegmentByTriangulation[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS),
    ClearSelection(P),
    PROLOGUE_NUMERIC_UNLESS_REVERSE,
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Prompt(P, STR_POINT_SEGMENT),
    Segment(G1, 0, 1, 0),
    Call(G1, Interactive_CreateSegmentByTriangulation),
    KeepPoints(G1, 2),
    EPILOGUE_REVERSE_AWARE,
};

// The base segment is picked once, ahead of the repeated steps, and KeepPoints 2 retains its two
// points, so one base serves any number of parallels; with 0 the next round would have no base. A
// short press creates the parallel directly. A long one asks for a second point held parallel and
// goes through the ordinary segment handler. While the first click is awaited, the next and
// previous keys reach Interactive_KeySwapFirstPoints.
const Script kScriptSegmentParallel[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS),
    ClearSelection(P),
    PROLOGUE_NUMERIC_UNLESS_REVERSE,
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Prompt(P, STR_POINT_SEGMENT),
    Segment(P, 0, 2, 1),
    Cursor(P, TOOL_CURSOR_DRAW),
    Prompt(G1, STR_CLICK_NODE),
    Feedback(G1, 0x2),
    Point(G1, STEP_MEASURE_PRESS, 0, Interactive_KeySwapFirstPoints),
    IfShort(G1),
    Call(G1, Interactive_CreateParallelSegment),
    EndIf(G1),
    IfLong(G1),
    Feedback(G1, 0x1),
    Point(G1, STEP_PARALLEL),
    Call(G1, Interactive_CreateSegment),
    EndIf(G1),
    KeepPoints(G1, 2),
    EPILOGUE_REVERSE_AWARE,
};

// Follows the course of the parallel script, with the constraint on the long press's second point
// changed to perpendicular and no key handler. The short branch comes first and holds no point
// step, so no other click falls between the measured press and the IfLong test.
const Script kScriptSegmentPerpendicular[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS),
    ClearSelection(P),
    PROLOGUE_NUMERIC_UNLESS_REVERSE,
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Prompt(P, STR_POINT_SEGMENT),
    Segment(P, 0, 2, 1),
    Cursor(P, TOOL_CURSOR_DRAW),
    Prompt(G1, STR_CLICK_NODE),
    Feedback(G1, 0x20000),
    Point(G1, STEP_MEASURE_PRESS),
    IfShort(G1),
    Call(G1, Interactive_CreatePerpendicularSegment),
    EndIf(G1),
    IfLong(G1),
    Feedback(G1, 0x1),
    Point(G1, STEP_PERPENDICULAR),
    Call(G1, Interactive_CreateSegment),
    EndIf(G1),
    KeepPoints(G1, 2),
    EPILOGUE_REVERSE_AWARE,
};

// The first segment is picked once and kept, so it can be intersected with several others in turn.
// Picking AB and then CD gives the handler A, B, C and D; KeepPoints 2 then cuts the list back to
// A and B.
const Script kScriptSegmentIntersection[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_ALL_BUT_COTATIONS),
    ClearSelection(P),
    PROLOGUE_NUMERIC_UNLESS_REVERSE,
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Prompt(P, STR_POINT_FIRST_SEGMENT),
    Segment(P, 0, 3, 2),
    Prompt(G1, STR_POINT_SECOND_SEGMENT),
    Segment(G1, 0, 1, 0),
    Call(G1, Interactive_IntersectSegments),
    KeepPoints(G1, 2),
    EPILOGUE_REVERSE_AWARE,
};

// Differs from the plain intersection in its handler, in the current node required for the second
// pick and in the Repaint after the call.
const Script kScriptSegmentIntersectionClean[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_ALL_BUT_COTATIONS),
    ClearSelection(P),
    PROLOGUE_NUMERIC_UNLESS_REVERSE,
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Prompt(P, STR_POINT_FIRST_SEGMENT),
    Segment(P, 0, 3, 2),
    Prompt(G1, STR_POINT_SECOND_SEGMENT),
    Segment(G1, STEP_NEEDS_CURRENT_NODE, 1, 0),
    Call(G1, Interactive_IntersectSegmentsClean),
    Repaint(G1),
    KeepPoints(G1, 2),
    EPILOGUE_REVERSE_AWARE,
};

// The segment is deleted before the opening is placed, so the later handlers have the picked
// points to go by, not a segment still in the model. Repaint comes in between, to clear it from
// the drawing before feedback starts. One click then decides: a short press calls the node
// handler, a long one copies the last point, asks for another held parallel and calls the ends
// handler.
const Script kScriptSegmentOpen[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_ALL),
    ClearSelection(P),
    ShowNumeric(P),
    Prompt(P, STR_POINT_SEGMENT),
    Cursor(G1, TOOL_CURSOR_SEGMENT),
    Segment(G1, 0x2800),
    Call(G1, Interactive_DeleteSegment),
    Repaint(G1),
    CopyPoint(G1, -1),
    Prompt(G1, STR_CLICK_NODE),
    Feedback(G1, 0x80000),
    Cursor(G1, TOOL_CURSOR_DRAW),
    Point(G1, 0x28),
    IfShort(G1),
    Call(G1, Interactive_OpenSegmentNodes),
    EndIf(G1),
    IfLong(G1),
    CopyPoint(G1, -1),
    Feedback(G1, 0x100000),
    Point(G1, STEP_PARALLEL),
    Call(G1, Interactive_OpenSegmentEnds),
    EndIf(G1),
    KeepPoints(G1, 0),
    EPILOGUE_NUMERIC,
};

// Takes the same course as the opening script, with other feedback and handlers.
// Interactive_CutSegmentFirst and Interactive_CutSegmentSecond are alternatives, for a short and a
// long press; a single round does not run both in turn.
const Script kScriptSegmentDivide[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_ALL),
    ClearSelection(P),
    ShowNumeric(P),
    Prompt(P, STR_POINT_SEGMENT),
    Cursor(G1, TOOL_CURSOR_SEGMENT),
    Segment(G1, 0x2001),
    Call(G1, Interactive_DeleteSegment),
    Repaint(G1),
    CopyPoint(G1, -1),
    Prompt(G1, STR_CLICK_NODE),
    Feedback(G1, 0x200000),
    Cursor(G1, TOOL_CURSOR_DRAW),
    Point(G1, 0x28),
    IfShort(G1),
    Call(G1, Interactive_CutSegmentFirst),
    EndIf(G1),
    IfLong(G1),
    CopyPoint(G1, -1),
    Feedback(G1, 0x400000),
    Point(G1, STEP_PARALLEL),
    Call(G1, Interactive_CutSegmentSecond),
    EndIf(G1),
    KeepPoints(G1, 0),
    EPILOGUE_NUMERIC,
};

// Uses UNDO_ALL, where the scripts that create a single segment list only nodes, vectors and
// selections.
const Script kScriptSegmentSections[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_ALL),
    ClearSelection(P),
    PROLOGUE_NUMERIC_UNLESS_REVERSE,
    Cursor(P, TOOL_CURSOR_SEGMENT),
    Prompt(P, STR_POINT_SEGMENT),
    Segment(G1, 0, 1, 0),
    Call(G1, Interactive_DivideSegment),
    KeepPoints(G1, 0),
    EPILOGUE_REVERSE_AWARE,
};

// Each G2 round adds a point and a segment until a long press ends the group. No KeepPoints step
// stands in the loop, so the last point remains as the start of the next segment. The facet needs
// more than two selected nodes: a count of 3 passes the test, while 2 skips the facet and still
// makes the object. Both are built from the selection, which must therefore not be cleared after
// the prologue.
const Script kScriptPolygonCreate[] = {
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
    Feedback(G2, 0x1),
    Point(G2, STEP_POLY_AUTO | STEP_MEASURE_PRESS),
    Call(G2, Interactive_CreateSegment),
    IfLong(G2),
    EndGroup(G2),
    EndIf(G2),
    SelectedCount(P, &iToolRegister),
    IfGreater(P, &iToolRegister, 2),
    FacetFromSelection(P),
    EndIf(P),
    ObjectFromSelection(P, STR_TAG_PGN),
    IfDifferent(P, &iToolRenderMode, 0),
    Repaint(P),
    EndIf(P),
    EPILOGUE_NUMERIC,
};

// ClearSelection waits until just before the call, because the facet and the object are made from
// whatever is selected afterwards; earlier selections would end up in the rectangle. The second
// point is copied before the third is asked for, so clicks A, B and C reach the handler as A, B,
// B, C.
const Script kScriptRectangleThreePoints[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_ALL_BUT_COTATIONS),
    PROLOGUE_NUMERIC_UNLESS_REVERSE,
    Cursor(P, TOOL_CURSOR_DRAW),
    Prompt(P, STR_CLICK_NODE),
    PushView(G1),
    ConstraintOff(G1),
    Point(G1, 0, 2),
    PopView(G1),
    Feedback(G1, 0x1),
    Point(G1, 0, 1),
    CopyPoint(G1, -1),
    Feedback(G1, 0x40000),
    Point(G1, STEP_PERPENDICULAR),
    ClearSelection(G1),
    Call(G1, Interactive_CreateRectangleThreePoints),
    FacetFromSelection(G1),
    ObjectFromSelection(G1, STR_TAG_REC),
    KeepPoints(G1, 0),
    IfDifferent(G1, &iToolRenderMode, 0),
    Repaint(G1),
    EndIf(G1),
    EPILOGUE_REVERSE_AWARE,
};

// Needs the same late ClearSelection as the three-point rectangle. Two clicks are enough here,
// with the view constraint off for the first only.
const Script kScriptRectangleDiagonal[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_ALL_BUT_COTATIONS),
    PROLOGUE_NUMERIC_UNLESS_REVERSE,
    Cursor(P, TOOL_CURSOR_DRAW),
    Prompt(G1, STR_CLICK_NODE),
    PushView(G1),
    ConstraintOff(G1),
    Point(G1, 0, 1),
    PopView(G1),
    Feedback(G1, 0x4),
    Point(G1),
    ClearSelection(G1),
    Call(G1, Interactive_CreateRectangleByDiagonal),
    FacetFromSelection(G1),
    ObjectFromSelection(G1, STR_TAG_REC),
    KeepPoints(G1, 0),
    IfDifferent(G1, &iToolRenderMode, 0),
    Repaint(G1),
    EndIf(G1),
    EPILOGUE_REVERSE_AWARE,
};

#undef EPILOGUE_REVERSE_AWARE
#undef EPILOGUE_NUMERIC
#undef EPILOGUE_PLAIN
#undef PROLOGUE_NUMERIC_UNLESS_REVERSE

}  // namespace

// The scripts are local to their file, so this table is what links them to commands. The entry
// with 0 and nullptr marks the end; new tools go above it.
const ToolEntry kSegmentTools[] = {
    {CMD_NODE_CREATE, kScriptNodeCreate},
    {CMD_SEGMENT_CREATE, kScriptSegmentCreate},
    {CMD_CONSTRUCTION_HALF_LINE, kScriptSegmentCreate},
    {CMD_CONSTRUCTION_LINE, kScriptSegmentCreate},
    {CMD_SEGMENT_DELETE, kScriptSegmentDelete},
    {CMD_SEGMENT_CHANGE_LENGTH, kScriptSegmentChangeLength},
    {CMD_SEGMENT_BY_ANGLE, kScriptSegmentByAngle},
    {CMD_SEGMENT_BY_TRIANGULATION, kScriptSegmentByTriangulation},
    {CMD_SEGMENT_PARALLEL, kScriptSegmentParallel},
    {CMD_SEGMENT_PERPENDICULAR, kScriptSegmentPerpendicular},
    {CMD_SEGMENT_INTERSECTION, kScriptSegmentIntersection},
    {CMD_SEGMENT_INTERSECTION_CLEAN, kScriptSegmentIntersectionClean},
    {CMD_SEGMENT_OPEN, kScriptSegmentOpen},
    {CMD_SEGMENT_DIVIDE, kScriptSegmentDivide},
    {CMD_SEGMENT_SECTIONS, kScriptSegmentSections},
    {CMD_POLYGON_CREATE, kScriptPolygonCreate},
    {CMD_RECTANGLE_THREE_POINTS, kScriptRectangleThreePoints},
    {CMD_RECTANGLE_DIAGONAL, kScriptRectangleDiagonal},
    {0, nullptr},
};
