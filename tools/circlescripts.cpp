// Scripts of the circle and arc tools and of the circle constructions. A
// script is named after the lowest command that starts it.
#include "tools/circletools.h"
#include "tools/scriptdsl.h"
#include "tools/scripts.h"
#include "tools/segtools.h"
#include "tools/shapestrings.h"
#include "tools/toolstrings.h"

using namespace sc;

namespace {

// Builds the scripts of the circle and arc tools from shared runs of steps, kept as macros that
// are undefined again at the end. Setup in P runs once, the G1 group repeats for each figure, and
// E restores the cursor and prompt. Within a group the points go into history slots counted back
// from the newest, the handler reads them, and KeepPoints(G1, 0) drops them before the next
// figure. Where LAST_CIRCLE_POINT is used, the selection is cleared between the last click and the
// handler, so that the facet and object made from the selection hold only the new nodes.
#define CIRCLE_PROLOGUE                                                                                                \
    PolishCapable(P, 1), UndoMask(P, UNDO_ALL_BUT_COTATIONS), IfNotReverse(P), ShowNumeric(P), EndIf(P),               \
        Cursor(P, TOOL_CURSOR_DRAW)
// Contains End(), so nothing may follow it in a script. HideNumeric is under the same test as
// ShowNumeric in the prologue, which it has to match.
#define CIRCLE_EPILOGUE Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E), IfNotReverse(E), HideNumeric(E), EndIf(E), End()
// For scripts that never show the numeric input and so have none to hide.
#define PLAIN_EPILOGUE Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E), End()
// Its steps are in phase G1, so it belongs inside the group, after the figure has been made.
#define REPAINT_IF_RENDERED IfDifferent(G1, &iToolRenderMode, 0), Repaint(G1), EndIf(G1)
// The last point of a circle, whose keys change the number of segments.
#define LAST_CIRCLE_POINT Point(G1, 0, 0, Interactive_KeyCircleSegments), ClearSelection(G1)
// A circle given by centre and radius point, taken from history slots c and r.
#define CLICKED_CIRCLE(c, r)                                                                                           \
    Prompt(G1, STR_CLICK_CIRCLE_CENTRE), PushView(G1), ConstraintOff(G1), Point(G1, 0, c), PopView(G1),                \
        Feedback(G1, 0x11), Prompt(G1, STR_CLICK_CIRCLE_RADIUS), Point(G1, STEP_FEEDBACK_PARAM, r)

// Interactive_CreateCircle tells the three circle tools apart by the bits 0x20 and 0x40 of
// iToolPickFlags. The value 0x11 has neither, so the first point is the centre: clicks at 0 and 10
// along one axis give centre 0 and radius 10. The constraint is off for the first point only;
// PopView ends that before the second.
const Script kScriptCircleCenterEdge[] = {
    CIRCLE_PROLOGUE,
    Prompt(G1, STR_CLICK_CIRCLE_CENTRE),
    PushView(G1),
    ConstraintOff(G1),
    Prompt(G1, STR_CLICK_NODE),
    Point(G1, 0, 1),
    PopView(G1),
    Feedback(G1, 0x11),
    Prompt(G1, STR_CLICK_CIRCLE_RADIUS),
    LAST_CIRCLE_POINT,
    Call(G1, Interactive_CreateCircle),
    ObjectFromSelection(G1, STR_TAG_CIR),
    KeepPoints(G1, 0),
    REPAINT_IF_RENDERED,
    CIRCLE_EPILOGUE,
};

// Bit 0x20 in the feedback value makes the second point the centre: clicks at 0 and 10 give centre
// 10 and radius 10.
const Script kScriptCircleEdgeCenter[] = {
    CIRCLE_PROLOGUE,
    Prompt(G1, STR_CLICK_CIRCLE_RADIUS),
    PushView(G1),
    ConstraintOff(G1),
    Point(G1, 0, 1),
    PopView(G1),
    Feedback(G1, 0x21),
    Prompt(G1, STR_CLICK_CIRCLE_CENTRE),
    LAST_CIRCLE_POINT,
    Call(G1, Interactive_CreateCircle),
    ObjectFromSelection(G1, STR_TAG_CIR),
    KeepPoints(G1, 0),
    REPAINT_IF_RENDERED,
    CIRCLE_EPILOGUE,
};

// Bit 0x40 puts the centre halfway between the points: clicks at 0 and 10 give centre 5 and radius
// 5.
const Script kScriptCircleDiameter[] = {
    CIRCLE_PROLOGUE,
    Prompt(G1, STR_CLICK_DIAMETER_FIRST),
    PushView(G1),
    ConstraintOff(G1),
    Point(G1, 0, 1),
    PopView(G1),
    Feedback(G1, 0x41),
    Prompt(G1, STR_CLICK_DIAMETER_SECOND),
    LAST_CIRCLE_POINT,
    Call(G1, Interactive_CreateCircle),
    ObjectFromSelection(G1, STR_TAG_CIR),
    KeepPoints(G1, 0),
    REPAINT_IF_RENDERED,
    CIRCLE_EPILOGUE,
};

// Three points: the circle (423), the arc through them (424), the arc about
// the first from the direction of the second to that of the third (422).
#define THREE_POINTS(feedback)                                                                                         \
    PushView(G1), ConstraintOff(G1), Point(G1, 0, 2), PopView(G1), Feedback(G1, 0x1),                                  \
        Point(G1, STEP_FEEDBACK_PARAM, 1), Feedback(G1, feedback), LAST_CIRCLE_POINT

// The value 0x81 lacks bit 0x100, so the handler shared with the arc makes a closed circle. Points
// that coincide or lie on one line only cause a beep, and no nodes are made.
const Script kScriptCircleThreePoints[] = {
    CIRCLE_PROLOGUE,
    Prompt(P, STR_CLICK_NODE),
    THREE_POINTS(0x81),
    Call(G1, Interactive_CreateCircleThreePoints),
    ObjectFromSelection(G1, STR_TAG_CIR),
    KeepPoints(G1, 0),
    REPAINT_IF_RENDERED,
    CIRCLE_EPILOGUE,
};

// Bit 0x100 asks the same handler for an open chain from the first point to the third by way of
// the second. With 12 segments a circle, a quarter arc gets 1 + 3 = 4 segments and so 5 nodes.
const Script kScriptArcThreePoints[] = {
    CIRCLE_PROLOGUE,
    Prompt(P, STR_CLICK_NODE),
    THREE_POINTS(0x101),
    Call(G1, Interactive_CreateCircleThreePoints),
    ObjectFromSelection(G1, STR_TAG_ARC),
    KeepPoints(G1, 0),
    REPAINT_IF_RENDERED,
    CIRCLE_EPILOGUE,
};

// The second point sets the radius and the third only a direction: centre (0, 0), start (10, 0)
// and end (0, 3) give a quarter arc ending at (0, 10). With Shift held the two directions change
// places and the other three quarters are drawn. This handler makes no facet itself, unlike those
// of the other circle tools, so the script has a step for it.
const Script kScriptArcRadius[] = {
    CIRCLE_PROLOGUE,        Prompt(P, STR_CLICK_NODE),
    THREE_POINTS(0x10000),  Call(G1, Interactive_CreateArcByRadius),
    FacetFromSelection(G1), ObjectFromSelection(G1, STR_TAG_ARC),
    KeepPoints(G1, 0),      REPAINT_IF_RENDERED,
    CIRCLE_EPILOGUE,
};

// Both segments are picked with STEP_SAME_LAYER, and the click that follows them comes last, as
// the newest point when the handler is called.
const Script kScriptFillet[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_ALL_BUT_COTATIONS),
    ClearSelection(P),
    Prompt(G1, STR_POINT_FIRST_SEGMENT),
    Cursor(G1, TOOL_CURSOR_SEGMENT),
    Segment(G1, STEP_SAME_LAYER),
    Prompt(G1, STR_POINT_SECOND_SEGMENT),
    Segment(G1, STEP_SAME_LAYER),
    Prompt(G1, STR_CLICK_NODE),
    Cursor(G1, TOOL_CURSOR_ARC),
    Point(G1),
    Call(G1, Interactive_Fillet),
    ObjectFromSelection(G1, STR_TAG_ARC),
    KeepPoints(G1, 0),
    REPAINT_IF_RENDERED,
    PLAIN_EPILOGUE,
};

// Four points for each repetition: centre and radius point of the first circle in slots 3 and 2,
// those of the second in 1 and 0. The undo mask covers nodes and selections only, so a handler
// that also made segments would need a wider one.
const Script kScriptCirclesIntersection[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    ClearSelection(P),
    Cursor(P, TOOL_CURSOR_CIRCLE),
    CLICKED_CIRCLE(3, 2),
    CLICKED_CIRCLE(1, 0),
    Call(G1, Interactive_CircleCircleIntersections),
    KeepPoints(G1, 0),
    PLAIN_EPILOGUE,
};

// The circle has slots 3 and 2 and the segment's ends 1 and 0, the same four places as in the
// script for two circles.
const Script kScriptCircleLineIntersection[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    ClearSelection(P),
    Cursor(P, TOOL_CURSOR_CIRCLE),
    Prompt(G1, STR_CLICK_CIRCLE_CENTRE),
    PushView(G1),
    ConstraintOff(G1),
    Cursor(G1, TOOL_CURSOR_CIRCLE),
    Point(G1, 0, 3),
    PopView(G1),
    Feedback(G1, 0x11),
    Prompt(G1, STR_CLICK_CIRCLE_RADIUS),
    Point(G1, STEP_FEEDBACK_PARAM, 2),
    Prompt(G1, STR_POINT_SEGMENT),
    Cursor(G1, TOOL_CURSOR_SEGMENT),
    Segment(G1, STEP_FEEDBACK_PARAM, 1, 0),
    Call(G1, Interactive_CircleLineIntersections),
    KeepPoints(G1, 0),
    PLAIN_EPILOGUE,
};

// Only one point follows the circle, so its centre and radius point are in slots 2 and 1 and the
// node in slot 0. The undo mask includes vectors here, which the intersection scripts leave out.
const Script kScriptCircleTangents[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS),
    ClearSelection(P),
    Prompt(G1, STR_CLICK_CIRCLE_CENTRE),
    PushView(G1),
    ConstraintOff(G1),
    Cursor(G1, TOOL_CURSOR_CIRCLE),
    Point(G1, 0, 2),
    PopView(G1),
    Feedback(G1, 0x11),
    Prompt(G1, STR_CLICK_CIRCLE_RADIUS),
    Point(G1, STEP_FEEDBACK_PARAM, 1),
    Prompt(G1, STR_CLICK_NODE),
    Cursor(G1, TOOL_CURSOR_POINT),
    Point(G1, STEP_FEEDBACK_PARAM),
    Call(G1, Interactive_TangentsToCircle),
    KeepPoints(G1, 0),
    PLAIN_EPILOGUE,
};

// The picks and slots are those of the intersection of two circles; the handler and the vectors in
// the undo mask differ.
const Script kScriptTwoCirclesTangents[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS),
    ClearSelection(P),
    Cursor(P, TOOL_CURSOR_CIRCLE),
    CLICKED_CIRCLE(3, 2),
    CLICKED_CIRCLE(1, 0),
    Call(G1, Interactive_TangentsToTwoCircles),
    KeepPoints(G1, 0),
    PLAIN_EPILOGUE,
};

#undef THREE_POINTS
#undef CLICKED_CIRCLE
#undef LAST_CIRCLE_POINT
#undef REPAINT_IF_RENDERED
#undef PLAIN_EPILOGUE
#undef CIRCLE_EPILOGUE
#undef CIRCLE_PROLOGUE

}  // namespace

// Ends with a zero command and a null script; entries placed after that one would lie beyond the
// end mark.
const ToolEntry kCircleTools[] = {
    {CMD_CIRCLE_CENTER_EDGE, kScriptCircleCenterEdge},
    {CMD_CIRCLE_EDGE_CENTER, kScriptCircleEdgeCenter},
    {CMD_CIRCLE_DIAMETER, kScriptCircleDiameter},
    {CMD_ARC_RADIUS, kScriptArcRadius},
    {CMD_CIRCLE_THREE_POINTS, kScriptCircleThreePoints},
    {CMD_ARC_THREE_POINTS, kScriptArcThreePoints},
    {CMD_FILLET, kScriptFillet},
    {CMD_CIRCLES_INTERSECTION, kScriptCirclesIntersection},
    {CMD_CIRCLE_LINE_INTERSECTION, kScriptCircleLineIntersection},
    {CMD_CIRCLE_TANGENTS, kScriptCircleTangents},
    {CMD_TWO_CIRCLES_TANGENTS, kScriptTwoCirclesTangents},
    {0, nullptr},
};
