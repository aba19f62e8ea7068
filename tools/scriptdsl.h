// Constant builders for tool-script steps, so that a script reads as the
// list of what the tool does. Each takes the step's phase first.
#pragma once

#include "model/undo.h"

#include "tools/interactive.h"

namespace sc {

// Builds tool scripts as plain tables of Script values. Step zeroes a whole step and fills the
// common operands. Var adds the address of an int, and the other builders add a handler, a key
// handler, a source or a script where their op needs one. Nothing runs here: a builder only
// records operands, and which field holds which operand depends on the op. A conditional step
// opens a block that a matching EndIf in the same table closes.
inline constexpr int P = PHASE_PROLOGUE;
inline constexpr int G1 = PHASE_GROUP1;
inline constexpr int G2 = PHASE_GROUP2;
inline constexpr int E = PHASE_EPILOGUE;

// The operands are positional, the narrow pair before the wide pair, so a step that needs only a
// wide one, such as Call, passes 0 for param and param2.
constexpr Script Step(int phase, ScriptOp op, int param = 0, int param2 = 0, int64_t i1 = 0, int64_t i2 = 0)
{
    // Every field not set below stays zero or null. The builders rely on this, since each sets
    // only the fields its op uses.
    Script s{};
    s.phase = phase;
    s.op = op;
    s.param = param;
    s.param2 = param2;
    s.i64Param1 = i1;
    s.i64Param2 = i2;
    return s;
}

// The address is kept, not the value at build time, so the variable must outlive the script. The
// value goes in i64Param1, not in param.
constexpr Script Var(int phase, ScriptOp op, int* variable, int64_t value = 0)
{
    Script s = Step(phase, op, 0, 0, value);
    s.variable = variable;
    return s;
}

// Assignments and tests on int variables.
constexpr Script Set(int phase, int* variable, int64_t value) { return Var(phase, OP_SET, variable, value); }
constexpr Script AddTo(int phase, int* variable, int64_t value) { return Var(phase, OP_ADD_TO, variable, value); }
constexpr Script SelectedCount(int phase, int* variable) { return Var(phase, OP_SELECTED_COUNT, variable); }
// The destination comes first and the source second, as in an assignment: Copy(P, &a, &b) stores
// &a in variable and &b in source.
constexpr Script Copy(int phase, int* variable, int* source)
{
    Script s = Var(phase, OP_COPY, variable);
    s.source = source;
    return s;
}
// The key code goes in param and the int's address in source, not in variable as for the steps
// built by Var.
constexpr Script KeyState(int phase, int vk, int* variable)
{
    Script s = Step(phase, OP_KEY_STATE, vk);
    s.source = variable;
    return s;
}
// Carries both a destination and a handler. Unlike Call it takes no value, so the handler sees
// i64Param1 as 0.
constexpr Script Result(int phase, int* variable, ScriptHandler function)
{
    Script s = Var(phase, OP_RESULT, variable);
    s.handler = function;
    return s;
}
constexpr Script IfEqual(int phase, int* variable, int64_t value) { return Var(phase, OP_IF_EQUAL, variable, value); }
constexpr Script IfDifferent(int phase, int* variable, int64_t value)
{
    return Var(phase, OP_IF_DIFFERENT, variable, value);
}
constexpr Script IfLess(int phase, int* variable, int64_t value) { return Var(phase, OP_IF_LESS, variable, value); }
constexpr Script IfGreater(int phase, int* variable, int64_t value)
{
    return Var(phase, OP_IF_GREATER, variable, value);
}
// This tests for exactly 1 and IfNotReverse for exactly 0, so bToolPolish must hold one of the two
// or neither block matches.
constexpr Script IfReverse(int phase) { return IfEqual(phase, &bToolPolish, 1); }
constexpr Script IfNotReverse(int phase) { return IfEqual(phase, &bToolPolish, 0); }
constexpr Script IfLong(int phase) { return Step(phase, OP_IF_LONG); }
constexpr Script IfShort(int phase) { return Step(phase, OP_IF_SHORT); }
constexpr Script IfLastPointFree(int phase) { return Step(phase, OP_IF_LAST_POINT_FREE); }
constexpr Script EndIf(int phase) { return Step(phase, OP_END_IF); }

// The two first steps of every script.
constexpr Script PolishCapable(int phase, int capable) { return Set(phase, &bToolPolishCapable, capable); }
// UNDO_* parts of the layers the tool changes, or TOOL_UNDO_NONE.
constexpr Script UndoMask(int phase, int64_t mask) { return Set(phase, &iToolUndoMask, mask); }

constexpr Script Cursor(int phase, int kind) { return Step(phase, OP_CURSOR, kind); }
constexpr Script Prompt(int phase, int id, int64_t number = 0) { return Step(phase, OP_PROMPT, id, 0, number); }
constexpr Script ClearPrompt(int phase) { return Step(phase, OP_PROMPT, 20000); }
constexpr Script Feedback(int phase, int figures, int parameter = 0)
{
    return Step(phase, OP_FEEDBACK, figures, parameter);
}

// Waits for a point: pick flags, the history slot taken in reverse notation
// (kSlotClickOnly: always a click), the next/previous key handler.
constexpr Script Point(int phase, int flags = 0, int64_t slot = 0, ScriptKeyHandler keys = nullptr)
{
    // The slot shares i64Param1 with the first slot of Segment, whose second slot goes in
    // i64Param2. The pick flags are in param for both.
    Script s = Step(phase, OP_GET_POINT, flags, 0, slot);
    s.keys = keys;
    return s;
}
constexpr Script PointClick(int phase, int flags = 0, ScriptKeyHandler keys = nullptr)
{
    return Point(phase, flags, kSlotClickOnly, keys);
}
// Waits for a segment (two points); history slots a then b in reverse notation.
constexpr Script Segment(int phase, int flags = 0, int64_t a = 0, int64_t b = 0)
{
    return Step(phase, OP_GET_SEGMENT, flags, 0, a, b);
}
constexpr Script Call(int phase, ScriptHandler handler, int64_t value = 0)
{
    // The handler reads this value as step->i64Param1. Interactive_CreateNode, for one, selects an
    // already existing node when it is 0 and makes a new node there otherwise.
    Script s = Step(phase, OP_CALL, 0, 0, value);
    s.handler = handler;
    return s;
}

constexpr Script ClearSelection(int phase) { return Step(phase, OP_CLEAR_SELECTION); }
constexpr Script KeepPoints(int phase, int n) { return Step(phase, OP_KEEP_POINTS, n); }
constexpr Script DropFirstPoints(int phase, int n) { return Step(phase, OP_DROP_FIRST_POINTS, n); }
// The sign of k is repeated in param2: k = -2 gives param -2 and param2 -1, while k = 1 gives 1
// and 0.
constexpr Script CopyPoint(int phase, int k) { return Step(phase, OP_COPY_POINT, k, k < 0 ? -1 : 0); }
constexpr Script SwapLastPoints(int phase) { return Step(phase, OP_SWAP_LAST_POINTS, -1); }
constexpr Script TakePoints(int phase, int sources) { return Step(phase, OP_TAKE_POINTS, sources); }
constexpr Script TakeSelectedNodes(int phase) { return Step(phase, OP_TAKE_SELECTED_NODES); }
constexpr Script NodeAtLastPoint(int phase, int append) { return Step(phase, OP_NODE_AT_LAST_POINT, append); }
constexpr Script SelectLastNode(int phase) { return Step(phase, OP_SELECT_LAST_NODE); }
constexpr Script DuplicateSelection(int phase) { return Step(phase, OP_DUPLICATE_SELECTION); }
constexpr Script PushView(int phase) { return Step(phase, OP_PUSH_VIEW); }
constexpr Script PopView(int phase) { return Step(phase, OP_POP_VIEW); }
constexpr Script ConstraintOff(int phase) { return Step(phase, OP_CONSTRAINT, 0); }
// Shares its op with ConstraintOff, so param is the switch and the angle goes in the wide operand:
// ConstraintOn(G1, 90) gives param 1, param2 0 and i64Param1 90.
constexpr Script ConstraintOn(int phase, int degrees) { return Step(phase, OP_CONSTRAINT, 1, 0, degrees); }
constexpr Script GridNext(int phase) { return Step(phase, OP_GRID_NEXT); }
constexpr Script GridThroughPoint(int phase, int index) { return Step(phase, OP_GRID_THROUGH_POINT, index); }
constexpr Script ViewKind(int phase, int kind) { return Step(phase, OP_VIEW_KIND, kind); }
constexpr Script RenderMode(int phase, int mode) { return Step(phase, OP_RENDER_MODE, mode); }
constexpr Script Repaint(int phase) { return Step(phase, OP_REPAINT); }
constexpr Script Calcul(int phase, int flags) { return Step(phase, OP_CALCUL, flags); }
constexpr Script FacetFromSelection(int phase) { return Step(phase, OP_FACET_FROM_SELECTION); }
constexpr Script ObjectFromSelection(int phase, int tagId) { return Step(phase, OP_OBJECT_FROM_SELECTION, tagId); }
constexpr Script XorSelectionSpline(int phase) { return Step(phase, OP_XOR_SELECTION_SPLINE); }
constexpr Script EndGroup(int phase) { return Step(phase, OP_END_GROUP); }
constexpr Script ToEpilogue(int phase) { return Step(phase, OP_TO_EPILOGUE); }
constexpr Script Goto(int phase, int offset) { return Step(phase, OP_GOTO, offset); }
constexpr Script PressLong(int phase) { return Step(phase, OP_PRESS_LONG, 2); }
constexpr Script Beep(int phase, int level) { return Step(phase, OP_BEEP, level); }
constexpr Script ShowNumeric(int phase) { return Step(phase, OP_SHOW_NUMERIC); }
constexpr Script HideNumeric(int phase) { return Step(phase, OP_HIDE_NUMERIC); }
// Only the address of the target script is stored, so the target must live as long as the script
// that jumps to it, as a static table does.
constexpr Script JumpTo(int phase, ScriptOp op, const Script* script)
{
    Script s = Step(phase, op);
    s.script = script;
    return s;
}
constexpr Script JumpIfNoSelection(int phase, const Script* script)
{
    return JumpTo(phase, OP_JUMP_IF_NO_SELECTION, script);
}
// Takes no phase because the terminator belongs to the epilogue; it goes last in the table.
constexpr Script End() { return Step(E, OP_END); }

}  // namespace sc
