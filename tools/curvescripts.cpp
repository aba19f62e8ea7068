// Scripts of the curve tools: B-spline and tension spline through clicked
// nodes, Bezier curve with its control handles, and the refinement tool.
#include "model/object.h"
#include "model/toolstate.h"

#include "tools/curve.h"
#include "tools/scriptdsl.h"
#include "tools/scripts.h"
#include "tools/segtools.h"
#include "tools/toolstrings.h"

using namespace sc;

namespace {

// Tables of steps drive the interactive curve tools, and a closing table ties each command id to
// its steps. The spline steps serve two commands and branch on iToolCommand for the feedback and
// the object tag. There iToolRegister carries the length of the first click past the G1 steps: a
// long one stores 2, which leads to PressLong before the IfLong test, so a B-spline gets
// STR_TAG_SPC instead of STR_TAG_SPN. The shared ending below undoes PushView and ShowNumeric, so
// it belongs in scripts that issue both; it finishes with End(), so it must come last.
#define EPILOGUE_CURVE PopView(E), HideNumeric(E), Repaint(E), Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E), End()

// A long first or last click closes the curve.
const Script kScriptCurveBspline[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_NODES | UNDO_OBJECTS | UNDO_SELECTIONS),
    PushView(P),
    Set(P, &bAutoObject, 1),
    ClearSelection(P),
    ShowNumeric(P),
    Cursor(P, TOOL_CURSOR_DRAW),
    Prompt(P, STR_CLICK_NODE),
    Point(P, 0x20),
    IfShort(P),
    Set(P, &iToolRegister, 1),
    EndIf(P),
    IfLong(P),
    Set(P, &iToolRegister, 2),
    EndIf(P),
    Call(P, Interactive_CreateNode),
    IfEqual(G1, &iToolCommand, CMD_CURVE_BSPLINE),
    Feedback(G1, 0x800000),
    EndIf(G1),
    IfEqual(G1, &iToolCommand, CMD_CURVE_TENSED_SPLINE),
    Feedback(G1, 0x0, 4),
    EndIf(G1),
    Point(G1, 0x20, 0, Interactive_KeySplineFactor),
    IfEqual(G1, &iToolCommand, CMD_CURVE_BSPLINE),
    XorSelectionSpline(G1),
    EndIf(G1),
    Call(G1, Interactive_CreateNode),
    IfEqual(G1, &iToolCommand, CMD_CURVE_BSPLINE),
    XorSelectionSpline(G1),
    EndIf(G1),
    DropFirstPoints(G1, 1),
    IfLong(G1),
    EndGroup(G1),
    EndIf(G1),
    IfEqual(P, &iToolRegister, 2),
    PressLong(P),
    EndIf(P),
    IfLong(P),
    IfEqual(P, &iToolCommand, CMD_CURVE_BSPLINE),
    ObjectFromSelection(P, STR_TAG_SPC),
    EndIf(P),
    IfEqual(P, &iToolCommand, CMD_CURVE_TENSED_SPLINE),
    ObjectFromSelection(P, STR_TAG_SCF),
    EndIf(P),
    EndIf(P),
    IfShort(P),
    IfEqual(P, &iToolCommand, CMD_CURVE_BSPLINE),
    ObjectFromSelection(P, STR_TAG_SPN),
    EndIf(P),
    IfEqual(P, &iToolCommand, CMD_CURVE_TENSED_SPLINE),
    ObjectFromSelection(P, STR_TAG_SPF),
    EndIf(P),
    EndIf(P),
    EPILOGUE_CURVE,
};

// Each repetition: the through node, then two control nodes at the next click.
const Script kScriptCurveBezier[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_NODES | UNDO_OBJECTS | UNDO_SELECTIONS),
    PushView(P),
    Set(P, &bAutoObject, 1),
    ClearSelection(P),
    ShowNumeric(P),
    Cursor(P, TOOL_CURSOR_DRAW),
    Prompt(P, STR_CLICK_NODE),
    Point(P),
    Call(P, Interactive_CreateNode),
    Feedback(G1, 0x8000001),
    Point(G1, 0x240),
    Call(G1, Interactive_CreateNode),
    Feedback(G1, 0x8000000),
    Point(G1, 0x20),
    Call(G1, Interactive_CreateNode, 1),
    CopyPoint(G1, -1),
    Call(G1, Interactive_CreateNode, 1),
    IfLong(G1),
    EndGroup(G1),
    EndIf(G1),
    ObjectFromSelection(P, STR_TAG_BEZ),
    EPILOGUE_CURVE,
};

// Nothing here pushes a view or shows the numeric display, so the ending is written out without
// PopView and HideNumeric. Each pick goes to Curve_RefineAtPick before KeepPoints with 0; no
// object is made from the selection, unlike in the drawing scripts.
const Script kScriptCurveRefine[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_NODES | UNDO_OBJECTS | UNDO_SELECTIONS),
    ClearSelection(P),
    Cursor(P, TOOL_CURSOR_DRAW),
    Prompt(P, STR_CLICK_NODE),
    Point(G1),
    Call(G1, Curve_RefineAtPick),
    KeepPoints(G1, 0),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    End(),
};

#undef EPILOGUE_CURVE

}  // namespace

// Both spline commands point at the same script, which tells them apart by iToolCommand; another
// command sharing it would need its own branches there, or it would reach the end without an
// ObjectFromSelection step. The entry with 0 and nullptr closes the table and must stay last.
const ToolEntry kCurveTools[] = {
    {CMD_CURVE_BSPLINE, kScriptCurveBspline},
    {CMD_CURVE_TENSED_SPLINE, kScriptCurveBspline},
    {CMD_CURVE_BEZIER, kScriptCurveBezier},
    {CMD_CURVE_REFINE, kScriptCurveRefine},
    {0, nullptr},
};
