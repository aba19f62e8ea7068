// Scripts of the transform tools, of the drags that move the selection or
// drop a library object, and of the camera tool "Clicview". The transforms
// jump to the no-selection script when nothing is selected.
#include "views/drawservices.h"
#include "views/lens.h"

#include "tools/scriptdsl.h"
#include "tools/scripts.h"
#include "tools/segtools.h"
#include "tools/shapestrings.h"
#include "tools/toolstrings.h"
#include "tools/transformtools.h"

using namespace sc;

namespace {

// Each table here is a list of steps run in order: declare what undo covers, set cursor and
// prompt, collect the points, then call the Interactive_ handler that does the work on them.
// Several tools share a handler and differ only in how their points are gathered. The two closing
// macros and kScriptNoSelection are shared between scripts, while the tables at the end bind
// scripts to commands and drawing tools. The library drop alone is started by a direct call.
constexpr int kVkControl = 0x11;

// Has to stand above the scripts that name it as their jump target. Each of those jumps comes
// before the script's cursor and ShowNumeric steps, so there is nothing to put back here beyond
// the prompt and beep.
const Script kScriptNoSelection[] = {
    Prompt(P, STR_NO_SELECTION),
    Beep(P, 1),
    End(),
};

// Closing steps for scripts that call ShowNumeric unconditionally. End is part of the macro, so a
// script needing a further closing step must write out its own ending, as kScriptLibraryDrop does.
#define NUMERIC_EPILOGUE Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E), HideNumeric(E), End()
// Hides the numeric field under the same IfNotReverse condition that guards ShowNumeric in the
// scripts using it; the two conditions must stay paired.
#define REVERSE_AWARE_EPILOGUE                                                                                         \
    Cursor(E, TOOL_CURSOR_SELECT), ClearPrompt(E), IfNotReverse(E), HideNumeric(E), EndIf(E), End()

// Moves what exists, so undo covers nodes and selections only. The second point step also hands
// keys to Interactive_KeyCycleNode, which the first does not.
const Script kScriptTranslation[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    JumpIfNoSelection(P, kScriptNoSelection),
    IfNotReverse(P),
    ShowNumeric(P),
    EndIf(P),
    Cursor(P, TOOL_CURSOR_MOVE),
    Prompt(P, STR_CLICK_NODE),
    Point(G1, 0, 1),
    Feedback(G1, 0x9),
    Point(G1, 0, 0, Interactive_KeyCycleNode),
    Call(G1, Interactive_TranslateSelection),
    Repaint(G1),
    KeepPoints(G1, 0),
    REVERSE_AWARE_EPILOGUE,
};

// DuplicateSelection sits after the point step and before the translate handler, so no copy is
// made until a point is given, and the handler then moves the selection left by the copy. Undo is
// widened to UNDO_ALL because objects are added.
const Script kScriptDuplicateTranslate[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_ALL),
    JumpIfNoSelection(P, kScriptNoSelection),
    Cursor(P, TOOL_CURSOR_MOVE),
    ShowNumeric(P),
    Prompt(P, STR_CLICK_NODE),
    TakePoints(G1, 0x80),
    Feedback(G1, 0x8),
    Point(G1),
    DuplicateSelection(G1),
    Call(G1, Interactive_TranslateSelection),
    Repaint(G1),
    KeepPoints(G1, 0),
    NUMERIC_EPILOGUE,
};

// The first pick runs in its own PushView and PopView pair, so lifting the constraint ends with
// it. The second pair keeps the grid through the picked point until the rotation is done.
// SwapLastPoints reverses the two latest points before the angle is picked, so
// Interactive_RotateSelection relies on that order.
const Script kScriptRotation[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    JumpIfNoSelection(P, kScriptNoSelection),
    ShowNumeric(P),
    Prompt(P, STR_CLICK_NODE),
    PushView(G1),
    ConstraintOff(G1),
    Cursor(G1, TOOL_CURSOR_POINT),
    Point(G1),
    PopView(G1),
    PushView(G1),
    GridThroughPoint(G1, 0),
    Call(G1, Interactive_RotationCentre),
    Feedback(G1, 0x1),
    Cursor(G1, TOOL_CURSOR_POINT),
    Point(G1),
    Feedback(G1, 0x8200),
    Prompt(G1, STR_CLICK_ANGLE),
    SwapLastPoints(G1),
    Cursor(G1, TOOL_CURSOR_ROTATE),
    Point(G1),
    Call(G1, Interactive_RotateSelection),
    PopView(G1),
    Repaint(G1),
    KeepPoints(G1, 0),
    NUMERIC_EPILOGUE,
};

// Takes four points where kScriptRotation takes three. The grid is laid only after the second one,
// with argument 1 instead of 0, and Interactive_RotationCentre is not called. The rotate handler
// is the same.
const Script kScriptRotationAnyAxis[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    JumpIfNoSelection(P, kScriptNoSelection),
    ShowNumeric(P),
    Prompt(P, STR_CLICK_NODE),
    PushView(G1),
    ConstraintOff(G1),
    Cursor(G1, TOOL_CURSOR_POINT),
    Point(G1),
    PopView(G1),
    PushView(G1),
    Feedback(G1, 0x1),
    Cursor(G1, TOOL_CURSOR_POINT),
    Point(G1),
    GridThroughPoint(G1, 1),
    Feedback(G1, 0x1),
    Cursor(G1, TOOL_CURSOR_POINT),
    Point(G1),
    Feedback(G1, 0x8200),
    Prompt(G1, STR_CLICK_ANGLE),
    SwapLastPoints(G1),
    Cursor(G1, TOOL_CURSOR_ROTATE),
    Point(G1),
    Call(G1, Interactive_RotateSelection),
    PopView(G1),
    Repaint(G1),
    KeepPoints(G1, 0),
    NUMERIC_EPILOGUE,
};

// A single point step gives the ratio. Calcul runs only if iNbPickPoint is 0 at the end, and it
// must come before Repaint for the redraw to follow it.
const Script kScriptScaling[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    JumpIfNoSelection(P, kScriptNoSelection),
    ShowNumeric(P),
    Prompt(P, STR_CLICK_SCALE_RATIO),
    Feedback(P, 0x400),
    Cursor(P, TOOL_CURSOR_SCALE),
    Point(P),
    Call(P, Interactive_ScaleSelection),
    IfEqual(E, &iNbPickPoint, 0),
    Calcul(E, 5),
    EndIf(E),
    Repaint(E),
    NUMERIC_EPILOGUE,
};

// Shares Interactive_ScaleSelection with kScriptScaling but picks a node before the ratio, so that
// handler has to serve both one and two point steps.
const Script kScriptScalingAroundNode[] = {
    PolishCapable(P, 0),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    JumpIfNoSelection(P, kScriptNoSelection),
    ShowNumeric(P),
    Prompt(G1, STR_CLICK_NODE),
    Cursor(G1, TOOL_CURSOR_POINT),
    Point(G1),
    Prompt(G1, STR_CLICK_SCALE_RATIO),
    Feedback(G1, 0x800),
    Cursor(G1, TOOL_CURSOR_SCALE),
    Point(G1),
    Call(G1, Interactive_ScaleSelection),
    Repaint(G1),
    KeepPoints(G1, 0),
    NUMERIC_EPILOGUE,
};

// Symmetries about a point (457, 458 as copies, 547, 548 in place).
const Script kScriptSymmetryPoint3d[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_ALL),
    IfNotReverse(P),
    ShowNumeric(P),
    EndIf(P),
    Cursor(P, TOOL_CURSOR_POINT_SYMMETRY),
    Prompt(P, STR_CLICK_NODE),
    Point(P),
    Call(P, Interactive_Symmetry),
    Repaint(E),
    REVERSE_AWARE_EPILOGUE,
};

// Symmetries about a line (459, 460 as copies, 549, 550 in place).
const Script kScriptSymmetryAxis3d[] = {
    PolishCapable(P, 1),
    UndoMask(P, UNDO_ALL),
    IfNotReverse(P),
    ShowNumeric(P),
    EndIf(P),
    Cursor(P, TOOL_CURSOR_AXIS_SYMMETRY),
    Prompt(P, STR_POINT_SEGMENT),
    Segment(P, 0, 1, 0),
    Call(P, Interactive_Symmetry),
    Repaint(E),
    REVERSE_AWARE_EPILOGUE,
};

// The drawing window's drag of the selection by one of its nodes; with
// Ctrl the selection is copied first and moves as a duplication.
const Script kScriptSelectionDrag[] = {
    PolishCapable(P, 0),
    KeyState(P, kVkControl, &iToolRegister),
    IfEqual(P, &iToolRegister, 0),
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS),
    EndIf(P),
    IfDifferent(P, &iToolRegister, 0),
    UndoMask(P, UNDO_ALL),
    Set(P, &iToolCommand, CMD_DUPLICATE_TRANSLATE),
    DuplicateSelection(P),
    EndIf(P),
    Cursor(P, TOOL_CURSOR_MOVE),
    ShowNumeric(P),
    TakePoints(P, 0x100),
    PushView(P),
    GridThroughPoint(P, 0),
    Prompt(P, STR_CLICK_NODE),
    Feedback(P, 0x8),
    Point(G1, 0, 0, Interactive_KeyCycleNode),
    IfEqual(P, &iNbPickPoint, 1),
    TakePoints(P, 0x100),
    EndIf(P),
    Call(P, Interactive_TranslateSelection),
    PopView(P),
    Repaint(P),
    NUMERIC_EPILOGUE,
};

// Runs with no undo of its own while the object moves, then sets iToolUndoCount to 1 at the close.
// The second TakePoints is reached only when iNbPickPoint is 1.
const Script kScriptLibraryDrop[] = {
    PolishCapable(P, 0),
    UndoMask(P, TOOL_UNDO_NONE),
    Cursor(P, TOOL_CURSOR_MOVE),
    ShowNumeric(P),
    TakePoints(P, 0x4000),
    Prompt(P, STR_CLICK_NODE),
    Feedback(P, 0x8),
    Point(G1, 0, 0, Interactive_KeyCycleNode),
    IfEqual(P, &iNbPickPoint, 1),
    TakePoints(P, 0x100),
    EndIf(P),
    Call(P, Interactive_TranslateSelection),
    Repaint(P),
    // The insertion the library registered is this run's to undo on Escape.
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    HideNumeric(E),
    Set(E, &iToolUndoCount, 1),
    End(),
};

// With iCurClicView at 0 there are three picks: eye, target, angle. Otherwise the middle block is
// skipped and the last point step takes the target, making two. ViewKind 4 follows PopView so that
// it applies to the restored view.
const Script kScriptClicview[] = {
    PolishCapable(P, 0),
    PushView(P),
    ViewKind(P, 1),
    RenderMode(P, 0),
    Cursor(P, TOOL_CURSOR_POINT_COUNT),
    Prompt(P, STR_CLICK_EYE),
    Point(P),
    Prompt(P, STR_CLICK_TARGET),
    IfEqual(P, &iCurClicView, 0),
    Feedback(P, 0x1),
    Point(P),
    Prompt(P, STR_CLICK_ANGLE),
    Feedback(P, 0x1000),
    EndIf(P),
    IfDifferent(P, &iCurClicView, 0),
    Feedback(P, 0x2000),
    EndIf(P),
    Point(P),
    Call(P, Interactive_SetClicView),
    PopView(E),
    ViewKind(E, 4),
    Cursor(E, TOOL_CURSOR_SELECT),
    ClearPrompt(E),
    End(),
};

#undef REVERSE_AWARE_EPILOGUE
#undef NUMERIC_EPILOGUE

}  // namespace

// The zero entry with a null script ends the table, so new tools go above it.
const ToolEntry kTransformTools[] = {
    {CMD_CLICVIEW, kScriptClicview},
    {CMD_TRANSLATION, kScriptTranslation},
    {CMD_ROTATION, kScriptRotation},
    {CMD_SCALING, kScriptScaling},
    {CMD_SYMMETRY_POINT_3D, kScriptSymmetryPoint3d},
    {CMD_SYMMETRY_AXIS_3D, kScriptSymmetryAxis3d},
    {CMD_DUPLICATE_TRANSLATE, kScriptDuplicateTranslate},
    {CMD_ROTATION_ANY_AXIS, kScriptRotationAnyAxis},
    {CMD_SCALING_AROUND_NODE, kScriptScalingAroundNode},
    {0, nullptr},
};

// Starts as a plain translation; the script itself changes iToolCommand to CMD_DUPLICATE_TRANSLATE
// when Ctrl is down.
const DrawToolEntry kTransformDrawTools[] = {
    {DRAWTOOL_TRANSLATE, kScriptSelectionDrag, 1, CMD_TRANSLATION},
    {0, nullptr, 0, 0},
};

void Tool_StartLibraryDrop(void) { Interactive_Start(kScriptLibraryDrop, 1, CMD_TRANSLATION, 0); }
