// Commands: the static tables (every command's record, the command and
// toolbar classes, the stock toolbar buttons), the index from command id to
// record, and the dispatcher through which every user request runs, in its
// execute and query modes.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "skarnel/skarnel.h"

#include "sdk/commandids.h"

enum {
    NB_FUNC = 384,
    NB_FUNC_CLASS = 25,
    NB_TOOLBAR_CLASS = 29,
    NB_TOOL_BUTTON = 339,
    FUNC_NAME_SIZE = 60,
    FUNC_CLASS_NAME_SIZE = 32,
    FUNC_CLASS_INTERNAL = 100,  // no menu, dialog or key binding lists it
    FUNC_FIRST_ID = 300,
    FUNC_LAST_ID = 684,
};

// A command record's bMode[] slot of the mode that is never set marks a
// command the repeat command may run again.
enum { FUNC_MODE_REPEATABLE = XMODE_UNUSED_2 };

// Dispatcher flags word: the answer of a query and the working state.
enum { CMD_CHECKED = 2, CMD_DISABLED = 8 };

// Notification code marking a panel command sent because the panel's own
// close box already hid it.
enum { CMD_CODE_PANEL_CLOSED = 8000 };

// One command; the user-interface library reads these records, so the
// layout is fixed at 184 bytes.
struct Func {
    int32_t id;
    int32_t iClass;
    char szName[FUNC_NAME_SIZE];   // tooltip, context-help key, key-binding listing
    char szLabel[FUNC_NAME_SIZE];  // menu-help text
    int32_t bMode[XMODE_COUNT];  // 1: may run while bFlag[i] is set; [FUNC_MODE_REPEATABLE] marks a repeatable command
    int32_t iKey;                // default virtual key, 0 none
    int32_t bShift, bCtrl, bAlt;
};
static_assert(sizeof(Func) == kFuncRecordSize, "the library reads 184-byte command records");

// A command class; toolbar classes have the same form.
struct FuncClass {
    int32_t id;
    char szName[FUNC_CLASS_NAME_SIZE];
};
static_assert(sizeof(FuncClass) == 36);
typedef FuncClass ToolbarClass;

// The four tables handed to the user-interface library.
struct CmdTables {
    int32_t iNbClass;
    FuncClass* pClass;
    int32_t iNbFunc;
    Func* pFunc;
    int32_t iNbToolbarClass;
    ToolbarClass* pToolbarClass;
    int32_t iNbButton;
    XButtonInfo* pButton;
};

VEXTERN_C_BEGIN
extern FuncClass aFuncClass[NB_FUNC_CLASS];
extern Func aFunc[NB_FUNC];
extern ToolbarClass aToolbarClass[NB_TOOLBAR_CLASS];
extern XButtonInfo aToolButton[NB_TOOL_BUTTON];
// The window-size button, kept beside the stock rows rather than among them:
// a plain click changes the drawing window's size (324), Ctrl and the right
// button make it full screen (322). The full-screen bar carries it alone.
extern const XButtonInfo aWindowSizeButton;
extern CmdTables cmdTables;
// Command id to record, null for ids without one; iNbFuncById entries.
extern Func** ppFuncById;
extern int iNbFuncById;

// Builds ppFuncById; 0 after the box of a duplicate id (or no memory).
int Init_BuildCommandIndex(void);
void Init_FreeCommandIndex(void);

// The first record with that id in table order, its row in *row; null when none.
const Func* Command_FindRecord(int id, int* row);
// Name of a command, "" when it has none or no record.
const char* Command_GetName(int id);

// WM_COMMAND of the main window.
void Command_Execute(HWND window, int id, LPARAM lParam, int code);
// 1 when every interface mode that is set allows the command (ids with a record only).
int Command_IsAllowed(int id);
// execute 0: the flags word with CMD_DISABLED / CMD_CHECKED as the command's
// rules say; execute 1: runs the command, 0, or the flags when refused.
int Command_Dispatch(HWND window, int id, LPARAM lParam, int code, int execute, int flags);
VEXTERN_C_END

// The repeat memory of command 392: the last repeatable command executed.
struct CommandRepeat {
    int id;  // -1: nothing to repeat
    LPARAM lParam;
    int code;
};
extern CommandRepeat sCommandRepeat;
