// The tool-script engine: every interactive tool is a static array of steps
// that prompt, wait for clicks, collect points, test conditions and call
// handlers. The engine starts a tool for a command, steps through its script
// until a step waits, resumes after input, ends a repeat group (Enter) and
// abandons a run with the rollback of what it registered for undo (Escape).
#pragma once

#include <stdint.h>

#include "model/toolstate.h"
#include "sdk/commandids.h"

struct Script;

// A handler of OP_CALL (and a function of OP_RESULT): 1 goes on, 0 abandons the tool.
typedef int (*ScriptHandler)(const Script* step);
// The next/previous key handler of a get-point step (CMD_TOOL_NEXT, CMD_TOOL_PREVIOUS).
typedef int (*ScriptKeyHandler)(const Script* step, int command);

// What a step does (Script::op).
enum ScriptOp {
    OP_END = 0,          // end of the script
    OP_CURSOR = 1,       // param: ToolCursor kind
    OP_PROMPT = 2,       // param: string id, i64Param1: a number shown after it
    OP_GET_SEGMENT = 3,  // waits for a segment
    OP_FEEDBACK = 4,     // param: figures of the rubber feedback
    OP_GET_POINT = 5,    // waits for a point
    OP_CALL = 6,         // calls the handler; 0 abandons the tool
    OP_CLEAR_SELECTION = 7,
    OP_KEEP_POINTS = 9,  // param: points kept
    OP_PUSH_VIEW = 10,
    OP_POP_VIEW = 11,
    OP_GRID_NEXT = 12,
    OP_CONSTRAINT = 13,  // param: on/off, i64Param1: degrees
    OP_GRID_THROUGH_POINT = 14,
    OP_REPAINT = 15,
    OP_JUMP_IF_NO_SELECTION = 17,
    OP_ONE_SHOT = 18,
    OP_BEEP = 19,
    OP_SHOW_NUMERIC = 20,
    OP_HIDE_NUMERIC = 21,
    OP_DROP_FIRST_POINTS = 22,
    OP_QUESTION = 23,  // param: string id of a yes/no question
    OP_JUMP = 24,
    OP_JUMP_IF_YES = 25,
    OP_JUMP_IF_NO = 26,
    OP_JUMP_IF_CANCEL = 27,
    OP_VIEW_KIND = 28,
    OP_RENDER_MODE = 29,
    OP_FACET_FROM_SELECTION = 30,
    OP_OBJECT_FROM_SELECTION = 31,
    OP_TAKE_POINTS = 32,
    OP_END_IF = 33,  // closes a conditional block
    OP_COPY_POINT = 34,
    OP_XOR_SELECTION_SPLINE = 35,
    OP_END_GROUP = 36,  // ends the repeat group (as Enter does)
    OP_SELECT_LAST_NODE = 37,
    OP_SWAP_LAST_POINTS = 38,
    OP_DUPLICATE_SELECTION = 39,
    OP_COPY = 40,  // *variable = *source
    OP_SELECTED_COUNT = 41,
    OP_KEY_STATE = 42,
    OP_CALCUL = 43,
    OP_GOTO = 44,  // param: steps forward
    OP_DRAW_SELECTION = 45,
    OP_TO_EPILOGUE = 46,  // abandons the groups for the epilogue
    OP_PRESS_LONG = 47,
    OP_ADD_TO = 48,
    OP_SET = 49,
    OP_TAKE_SELECTED_NODES = 50,
    OP_RESULT = 51,  // *variable = the function's result
    OP_NODE_AT_LAST_POINT = 52,
    OP_IF_LONG = 101,  // conditions open a block up to OP_END_IF
    OP_IF_SHORT = 102,
    OP_IF_EQUAL = 103,
    OP_IF_DIFFERENT = 104,
    OP_IF_LESS = 105,
    OP_IF_GREATER = 106,
    OP_IF_LAST_POINT_FREE = 107,
    OP_FIRST_CONDITION = OP_IF_LONG,
    OP_LAST_CONDITION = OP_IF_LAST_POINT_FREE
};

// One step. The numbers are the step's operands; the references are typed
// fields of their own rather than addresses packed into the numbers.
struct Script {
    int32_t phase;
    int32_t op;     // ScriptOp
    int32_t param;  // number, string id, pick flags, feedback bits
    int32_t param2;
    int64_t i64Param1;      // history slot, constant, angle, count
    int64_t i64Param2;      // second history slot
    ScriptHandler handler;  // OP_CALL, and the function of OP_RESULT
    const Script* script;   // jumps (OP_JUMP_IF_NO_SELECTION, OP_JUMP to OP_JUMP_IF_CANCEL)
    int* variable;          // the variable an op reads or writes
    int* source;            // OP_COPY: the variable copied; OP_KEY_STATE: the destination
    ScriptKeyHandler keys;  // OP_GET_POINT: next/previous key handler
};

// Phases of a step.
enum {
    PHASE_GROUP1 = 1,
    PHASE_GROUP2 = 2,
    PHASE_EPILOGUE = 3,
    PHASE_PROLOGUE = 4,
    PHASE_LOOP_START = 5,
    PHASE_LOOP_END = 6
};

// Events of Interactive_Run.
enum { TOOL_START = 0, TOOL_RESUME = 1, TOOL_ABANDON = 2, TOOL_JUMP = 3, TOOL_END_GROUP = 4 };

// History slot meaning "always click, never take from the history".
inline constexpr int64_t kSlotClickOnly = 0x7FFFFFFF;

// iToolUndoMask of a tool that records no undo entry; otherwise the UNDO_*
// parts its layers' entries copy.
enum { TOOL_UNDO_NONE = 0 };

extern "C" {
extern int bToolOneShot;
extern int bToolPolish;
extern int bToolAborted;
extern int iToolCommand;
extern int iToolUndoMask;
extern int iToolUndoCount;
extern int iToolRenderMode;
extern int iToolCurrentOp;  // ScriptOp of the executing step
extern int iToolAnswer;
extern int iToolRegister;
extern int iToolRegister2;
extern int bValidateObjectChoice;
}

extern const Script* pToolScript;
extern int iToolStep;

// Services of the shell the engine asks for, filled at start-up.
struct ToolServices {
    const char* (*commandName)(int command);  // the command's name, or null
};
extern ToolServices toolServices;

void Interactive_Start(const Script* script, int oneShot, int command, int polish);
int Interactive_Run(const Script* script, int event, int oneShot);
int Interactive_Resume(int event);
int Interactive_Do(const Script* step);
int Interactive_AddToUndo(Layer* layer);
void Interactive_PassCommand(int command);
// The prompt the running tool last showed, or null when no tool runs (or it
// showed none).
const char* Interactive_Prompt(void);
// For a handler that cannot use the last point: beeps, forgets the point and
// waits for it again at the step that took it, in the plane it was taken in,
// with the prompt promptId saying what is expected. 1 when the tool waits
// again, 0 when it cannot (a point from the history, or none was taken).
int Interactive_AskPointAgain(int promptId);
int Interactive_CanStepBack(void);
void Interactive_StepBack(void);
// Depth of the view-state stack, and its capacity.
int Interactive_ViewStateDepth(void);
inline constexpr int kViewStateCapacity = 10;
