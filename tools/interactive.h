// The tool-script engine: every interactive tool is a static array of steps
// that prompt, wait for clicks, collect points, test conditions and call
// handlers. The engine starts a tool for a command, steps through its script
// until a step waits, resumes after input, ends a repeat group (Enter) and
// abandons a run with the rollback of what it registered for undo (Escape).
#pragma once

#include <stdint.h>

#include "model/commandids.h"
#include "model/toolstate.h"

struct Script;

// A handler of op 6 (and a function of op 51): 1 goes on, 0 abandons the tool.
typedef int (*ScriptHandler)(const Script* step);
// The next/previous key handler of a get-point step (commands 569, 570).
typedef int (*ScriptKeyHandler)(const Script* step, int command);

// One step. The numbers are the step's operands; the references are typed
// fields of their own rather than addresses packed into the numbers.
struct Script {
    int32_t phase;
    int32_t op;
    int32_t param;  // number, string id, pick flags, feedback bits
    int32_t param2;
    int64_t i64Param1;      // history slot, constant, angle, count
    int64_t i64Param2;      // second history slot
    ScriptHandler handler;  // op 6, and the function of op 51
    const Script* script;   // jumps (ops 17, 24 to 27)
    int* variable;          // the variable an op reads or writes
    int* source;            // op 40: the variable copied; op 42: the destination
    ScriptKeyHandler keys;  // op 5: next/previous key handler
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
extern int iToolCurrentOp;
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
