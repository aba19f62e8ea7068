// The command dispatcher: the index from command id to record, the frame
// every command runs through (interface modes, refusal beep, toolbar refresh,
// repeat memory), the ids outside the table (recent documents, saved points
// of view, layer combinations, undo and redo series, the debug window), and
// the commands that drive the dispatcher itself (repeat, recorder).
#include "shell/command.h"

#include <cstring>

#include "recorder/recorder.h"

#include "model/alloc.h"
#include "model/combinaison.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/undo.h"
#include "model/utils.h"

#include "views/draw.h"
#include "views/filename.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/undodlg.h"

#include "tools/interactive.h"
#include "tools/scripts.h"

#include "shell/cmdrules.h"
#include "shell/file.h"
#include "shell/info.h"
#include "shell/init.h"
#include "shell/main.h"

CmdTables cmdTables = {};
Func** ppFuncById = nullptr;
int iNbFuncById = 0;
CommandRepeat sCommandRepeat = {-1, 0, 0};

namespace {

constexpr char kModule[] = "command";

// Commands of the table that have a record but no action: their flags come
// back unchanged, silently (the three *_PERMISSION commands only lend their
// modes to the dynamic ids).
constexpr int kInertCommands[] = {
    CMD_FILE_MERGE,   CMD_COPY_XYZ,          CMD_PASTE_XYZ,         CMD_DRAWING_FULL_WINDOW,
    CMD_RESERVED_385, CMD_ELEVATION_FILLET,  CMD_QUANTITIES_EXPORT, CMD_QUANTITIES_EDIT,
    CMD_TITLE_BLOCK,  CMD_PRINT_VIEW_LIST,   CMD_SHOW_COTATIONS,    CMD_ORIGINAL_SCALE,
    CMD_RESERVED_578, CMD_RECENT_PERMISSION, CMD_POV_PERMISSION,    CMD_COMBINAISON_PERMISSION,
    CMD_RESERVED_582, CMD_RESERVED_587,      CMD_RESERVED_589,      CMD_QUADRATURE_CREATE,
    CMD_RESERVED_607, CMD_RESERVED_615,      CMD_RESERVED_617,      CMD_RESERVED_647,
    CMD_RENDER_BEAM};

bool IsInert(int id)
{
    for (int inert : kInertCommands)
        if (inert == id)
            return true;
    return false;
}

const Func* RecordOf(int id)
{
    if (!ppFuncById || id < 0 || id >= iNbFuncById)
        return nullptr;
    return ppFuncById[id];
}

// Posts `command` n times: each runs after the current one has returned.
void PostSeries(HWND window, int command, int n)
{
    for (int i = 0; i < n; i++)
        PostMessage(window ? window : hwndMain, WM_COMMAND, WPARAM(command), 0);
}

// The undo and redo series: 13000 + n undoes n + 1 steps, the entry past the
// screen's lines ("more") asks the history dialog first.
int UndoSeries(CommandCall& c, int base, int permission, int single)
{
    if (!Command_IsAllowed(permission))
        return 0;
    int id = c.id;
    if (id - base == iNbScreenTextLines + 1)
        id = Undo_HistoryDialog();
    if (id >= base && id < base + 1000)
        PostSeries(c.window, single, id - base + 1);
    return c.Done();
}

int SavedPov(CommandCall& c)
{
    if (!Command_IsAllowed(CMD_POV_PERMISSION))
        return 0;
    int n = c.id - CMD_SAVED_POV;
    if (!pPov || n >= iNbPov)
        return c.Done();
    int autoScale = bAutoScale;
    if (autoScale) {
        bAutoScale = 0;
        bChangePovOrImage = 1;
    }
    Pov_Apply(&pPov[n]);
    if (autoScale) {
        bAutoScale = 1;
        bChangePovOrImage = 0;
        RECT r = rectDrawWin;
        InflateRect(&r, -50, -50);
        Model_ZoomExtents(&r, 0);
        Command_Redraw();
    }
    return c.Done();
}

int Dynamic(CommandCall& c)
{
    // Callers never query these ids: a query would act.
    if (c.id >= CMD_DYNAMIC_END || c.id < CMD_RECENT_FILE)
        return c.flags;
    if (c.id < CMD_SAVED_POV) {
        if (!Command_IsAllowed(CMD_RECENT_PERMISSION))
            return 0;
        File_CommandOpenRecent(c.id - CMD_RECENT_FILE);
        return c.Done();
    }
    if (c.id < CMD_COMBINAISON)
        return SavedPov(c);
    if (c.id < CMD_UNDO_SERIES) {
        if (!Command_IsAllowed(CMD_COMBINAISON_PERMISSION))
            return 0;
        Combinaison_Apply(c.id - CMD_COMBINAISON);
        return c.Done();
    }
    if (c.id < CMD_REDO_SERIES)
        return UndoSeries(c, CMD_UNDO_SERIES, CMD_UNDO, CMD_UNDO);
    return UndoSeries(c, CMD_REDO_SERIES, CMD_REDO, CMD_REDO);
}

int Repeat(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (sCommandRepeat.id < 0) {
        // Nothing to repeat: the beep sounds even in a modal mode.
        ErrorBeep(0, kModule, __LINE__);
        return c.flags;
    }
    PostMessage(c.window ? c.window : hwndMain, WM_COMMAND,
                MAKEWPARAM(WORD(sCommandRepeat.id), WORD(sCommandRepeat.code)), sCommandRepeat.lParam);
    return c.Done();
}

// The recording file: the save dialog (save 1) or the open dialog with the
// all-files entry; false when the user chose none.
bool ChooseRecording(int save, char* path)
{
    char* filter = nullptr;
    if (!FileName_MakeFilter(&filter, FILENAME_REC, save ? 0 : 1))
        return false;
    const int chosen = FileName_GetFileName(hwndMain, path, filter, save, 0, 0, 1);
    AllocPtr2_(&filter, 0, 0, kModule, __LINE__);
    return chosen && path[0];
}

int Record(CommandCall& c)
{
    c.Disable(iRecorderPlaying == 1);
    if (!c.Run())
        return c.flags;
    char path[kFileNamePathSize] = "";
    if (iRecorderRecording)
        Recorder_Record(nullptr);
    else if (ChooseRecording(1, path))
        Recorder_Record(path);
    return c.Done();
}

int Play(CommandCall& c)
{
    c.Disable(iRecorderRecording != 0 || iRecorderPlaying == 1);
    if (!c.Run())
        return c.flags;
    char path[kFileNamePathSize] = "";
    if (ChooseRecording(0, path))
        Recorder_Play(path);
    return c.Done();
}

// The segment pop-up's items: the tools of 396, 397 and 407 in reverse
// notation, on the segment whose ends the right click pushed on the history.
int SegmentPopup(CommandCall& c)
{
    bool twoNodes = false;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer && !twoNodes; slot++)
        twoNodes = pLayer[slot] && pLayer[slot]->iNbNode >= 2;
    c.Disable(!twoNodes);
    const int command = c.id == CMD_SEGMENT_ERASE    ? CMD_SEGMENT_DELETE
                        : c.id == CMD_SEGMENT_LENGTH ? CMD_SEGMENT_CHANGE_LENGTH
                                                     : CMD_SEGMENT_SECTIONS;
    const Script* script = Tool_ScriptForCommand(command);
    c.Disable(!script);
    if (!c.Run())
        return c.flags;
    Interactive_Start(script, bInteractiveShot, command, 1);
    return c.Done();
}

// The modifier keys changed: the cursor and a running tool look again. Acts
// in both modes and whatever the interface modes.
int ModifiersChanged(CommandCall&)
{
    Draw_RepostCursor();
    return 0;
}

}  // namespace

extern "C" int Init_BuildCommandIndex(void)
{
    cmdTables = {NB_FUNC_CLASS,    aFuncClass,    NB_FUNC,        aFunc,
                 NB_TOOLBAR_CLASS, aToolbarClass, NB_TOOL_BUTTON, aToolButton};
    Init_FreeCommandIndex();
    int count = 0;
    for (const Func& f : aFunc)
        if (f.id + 1 > count)
            count = f.id + 1;
    if (!AllocPtr2_(&ppFuncById, 0, count * int(sizeof(Func*)), "init", __LINE__))
        return 0;
    iNbFuncById = count;
    for (Func& f : aFunc) {
        if (f.id < 0 || ppFuncById[f.id]) {
            Init_FreeCommandIndex();
            return InvariantBox("init", 958);
        }
        ppFuncById[f.id] = &f;
    }
    return 1;
}

extern "C" void Init_FreeCommandIndex(void)
{
    if (ppFuncById)
        AllocPtr2_(&ppFuncById, 0, 0, "init", __LINE__);
    iNbFuncById = 0;
}

extern "C" const Func* Command_FindRecord(int id, int* row)
{
    for (int i = 0; i < NB_FUNC; i++) {
        if (aFunc[i].id == id) {
            if (row)
                *row = i;
            return &aFunc[i];
        }
    }
    return nullptr;
}

extern "C" const char* Command_GetName(int id)
{
    const Func* f = Command_FindRecord(id, nullptr);
    return f ? f->szName : "";
}

bool CommandCall::Run()
{
    if (!execute)
        return false;
    if (flags & CMD_DISABLED) {
        if (!bFlag[XMODE_MODAL])
            ErrorBeep(0, kModule, __LINE__);
        return false;
    }
    return true;
}

int CommandCall::Done()
{
    XToolBar_AllRedraw();
    if (repeatable)
        sCommandRepeat = {id, lParam, code};
    return 0;
}

int CommandCall::DoneQuiet() { return 0; }

extern "C" int Command_IsAllowed(int id)
{
    const Func* f = RecordOf(id);
    if (!f)
        return 0;
    for (int i = 0; i < XMODE_COUNT; i++)
        if (bFlag[i] == 1 && !f->bMode[i])
            return 0;
    return 1;
}

extern "C" void Command_Execute(HWND window, int id, LPARAM lParam, int code)
{
    Command_Dispatch(window, id, lParam, code, 1, 0);
}

extern "C" int Command_Dispatch(HWND window, int id, LPARAM lParam, int code, int execute, int flags)
{
    // The erase-once of command 538 lasts until the next command, whatever it is.
    bEraseDrawWin = 0;
    if (id < FUNC_FIRST_ID)
        return 0;
    CommandCall c{window, id, lParam, code, execute, flags, false};
    if (id < 1000) {
        if (const Func* f = RecordOf(id)) {
            if (!Command_IsAllowed(id))
                c.flags |= CMD_DISABLED;
            c.repeatable = f->bMode[FUNC_MODE_REPEATABLE] != 0;
        }
    }
    if (id > FUNC_LAST_ID) {
        switch (id) {
        case CMD_DEBUG_CLOSE: Debug_Close(); return c.Done();
        case CMD_SEGMENT_ERASE:
        case CMD_SEGMENT_LENGTH:
        case CMD_SEGMENT_CUT: return SegmentPopup(c);
        default: return Dynamic(c);
        }
    }
    if (!RecordOf(id))
        return c.flags;  // 633: no record, no rule
    switch (id) {
    case CMD_REPEAT: return Repeat(c);
    case CMD_RECORD: return Record(c);
    case CMD_PLAY: return Play(c);
    case CMD_MODIFIERS_CHANGED: return ModifiersChanged(c);
    default: break;
    }
    if (CommandRuleProc rule = CommandRules_Find(id))
        return rule(c);
    if (IsInert(id))
        return c.flags;
    // A command whose work is not part of the program is refused as a
    // disabled one is: grey in menus and on buttons, a beep when run.
    c.Disable(true);
    c.Run();
    return c.flags;
}
