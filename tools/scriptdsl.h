// Constant builders for tool-script steps, so that a script reads as the
// list of what the tool does. Each takes the step's phase first.
#pragma once

#include "model/undo.h"
#include "tools/interactive.h"

namespace sc {

inline constexpr int P = PHASE_PROLOGUE;
inline constexpr int G1 = PHASE_GROUP1;
inline constexpr int G2 = PHASE_GROUP2;
inline constexpr int E = PHASE_EPILOGUE;

constexpr Script Step(int phase, int op, int param = 0, int param2 = 0, int64_t i1 = 0, int64_t i2 = 0)
{
    Script s{};
    s.phase = phase;
    s.op = op;
    s.param = param;
    s.param2 = param2;
    s.i64Param1 = i1;
    s.i64Param2 = i2;
    return s;
}

constexpr Script Var(int phase, int op, int* variable, int64_t value = 0)
{
    Script s = Step(phase, op, 0, 0, value);
    s.variable = variable;
    return s;
}

// Assignments and tests on int variables.
constexpr Script Set(int phase, int* variable, int64_t value) { return Var(phase, 49, variable, value); }
constexpr Script AddTo(int phase, int* variable, int64_t value) { return Var(phase, 48, variable, value); }
constexpr Script SelectedCount(int phase, int* variable) { return Var(phase, 41, variable); }
constexpr Script Copy(int phase, int* variable, int* source)
{
    Script s = Var(phase, 40, variable);
    s.source = source;
    return s;
}
constexpr Script KeyState(int phase, int vk, int* variable)
{
    Script s = Step(phase, 42, vk);
    s.source = variable;
    return s;
}
constexpr Script Result(int phase, int* variable, ScriptHandler function)
{
    Script s = Var(phase, 51, variable);
    s.handler = function;
    return s;
}
constexpr Script IfEqual(int phase, int* variable, int64_t value) { return Var(phase, 103, variable, value); }
constexpr Script IfDifferent(int phase, int* variable, int64_t value) { return Var(phase, 104, variable, value); }
constexpr Script IfLess(int phase, int* variable, int64_t value) { return Var(phase, 105, variable, value); }
constexpr Script IfGreater(int phase, int* variable, int64_t value) { return Var(phase, 106, variable, value); }
constexpr Script IfReverse(int phase) { return IfEqual(phase, &bToolPolish, 1); }
constexpr Script IfNotReverse(int phase) { return IfEqual(phase, &bToolPolish, 0); }
constexpr Script IfLong(int phase) { return Step(phase, 101); }
constexpr Script IfShort(int phase) { return Step(phase, 102); }
constexpr Script IfLastPointFree(int phase) { return Step(phase, 107); }
constexpr Script EndIf(int phase) { return Step(phase, 33); }

// The two first steps of every script.
constexpr Script PolishCapable(int phase, int capable) { return Set(phase, &bToolPolishCapable, capable); }
// UNDO_* parts of the layers the tool changes, or TOOL_UNDO_NONE.
constexpr Script UndoMask(int phase, int64_t mask) { return Set(phase, &iToolUndoMask, mask); }

constexpr Script Cursor(int phase, int kind) { return Step(phase, 1, kind); }
constexpr Script Prompt(int phase, int id, int64_t number = 0) { return Step(phase, 2, id, 0, number); }
constexpr Script ClearPrompt(int phase) { return Step(phase, 2, 20000); }
constexpr Script Feedback(int phase, int figures, int parameter = 0) { return Step(phase, 4, figures, parameter); }

// Waits for a point: pick flags, the history slot taken in reverse notation
// (kSlotClickOnly: always a click), the next/previous key handler.
constexpr Script Point(int phase, int flags = 0, int64_t slot = 0, ScriptKeyHandler keys = nullptr)
{
    Script s = Step(phase, 5, flags, 0, slot);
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
    return Step(phase, 3, flags, 0, a, b);
}
constexpr Script Call(int phase, ScriptHandler handler, int64_t value = 0)
{
    Script s = Step(phase, 6, 0, 0, value);
    s.handler = handler;
    return s;
}

constexpr Script ClearSelection(int phase) { return Step(phase, 7); }
constexpr Script KeepPoints(int phase, int n) { return Step(phase, 9, n); }
constexpr Script DropFirstPoints(int phase, int n) { return Step(phase, 22, n); }
constexpr Script CopyPoint(int phase, int k) { return Step(phase, 34, k, k < 0 ? -1 : 0); }
constexpr Script SwapLastPoints(int phase) { return Step(phase, 38, -1); }
constexpr Script TakePoints(int phase, int sources) { return Step(phase, 32, sources); }
constexpr Script TakeSelectedNodes(int phase) { return Step(phase, 50); }
constexpr Script NodeAtLastPoint(int phase, int append) { return Step(phase, 52, append); }
constexpr Script SelectLastNode(int phase) { return Step(phase, 37); }
constexpr Script DuplicateSelection(int phase) { return Step(phase, 39); }
constexpr Script PushView(int phase) { return Step(phase, 10); }
constexpr Script PopView(int phase) { return Step(phase, 11); }
constexpr Script ConstraintOff(int phase) { return Step(phase, 13, 0); }
constexpr Script ConstraintOn(int phase, int degrees) { return Step(phase, 13, 1, 0, degrees); }
constexpr Script GridNext(int phase) { return Step(phase, 12); }
constexpr Script GridThroughPoint(int phase, int index) { return Step(phase, 14, index); }
constexpr Script ViewKind(int phase, int kind) { return Step(phase, 28, kind); }
constexpr Script RenderMode(int phase, int mode) { return Step(phase, 29, mode); }
constexpr Script Repaint(int phase) { return Step(phase, 15); }
constexpr Script Calcul(int phase, int flags) { return Step(phase, 43, flags); }
constexpr Script FacetFromSelection(int phase) { return Step(phase, 30); }
constexpr Script ObjectFromSelection(int phase, int tagId) { return Step(phase, 31, tagId); }
constexpr Script XorSelectionSpline(int phase) { return Step(phase, 35); }
constexpr Script EndGroup(int phase) { return Step(phase, 36); }
constexpr Script ToEpilogue(int phase) { return Step(phase, 46); }
constexpr Script Goto(int phase, int offset) { return Step(phase, 44, offset); }
constexpr Script PressLong(int phase) { return Step(phase, 47, 2); }
constexpr Script Beep(int phase, int level) { return Step(phase, 19, level); }
constexpr Script ShowNumeric(int phase) { return Step(phase, 20); }
constexpr Script HideNumeric(int phase) { return Step(phase, 21); }
constexpr Script Question(int phase, int id) { return Step(phase, 23, id); }
constexpr Script JumpTo(int phase, int op, const Script* script)
{
    Script s = Step(phase, op);
    s.script = script;
    return s;
}
constexpr Script JumpIfNoSelection(int phase, const Script* script) { return JumpTo(phase, 17, script); }
constexpr Script End() { return Step(E, 0); }

}  // namespace sc
