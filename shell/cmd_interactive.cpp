// The commands that drive the running tool (resume, end of group, abandon,
// next and previous entity), the numeric palette's entry keys and the
// toggles of the numeric and snap bars.
#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "model/modelview.h"

#include "views/draw.h"
#include "views/pov.h"

#include "tools/aidenum.h"
#include "tools/interactive.h"
#include "tools/snap.h"

#include "shell/cmdrules.h"
#include "shell/main.h"

namespace {

void Post(HWND window, int command) { PostMessage(window ? window : hwndMain, WM_COMMAND, WPARAM(command), 0); }

// 576: the tool takes the input it was given. Whatever the modes.
int Resume(CommandCall&)
{
    Interactive_Resume(TOOL_RESUME);
    return 0;
}

// 571 Enter and 572 Escape: the tool ends its group or is abandoned (and
// rolled back); without a tool they leave the special modes one by one.
int EndOrAbandon(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    const bool abandon = c.id == CMD_TOOL_ABANDON;
    if (abandon)
        bToolAborted = 1;
    if (bToolRunning) {
        Interactive_Resume(abandon ? TOOL_ABANDON : TOOL_END_GROUP);
        Post(c.window, CMD_TOOL_RESUME);
        if (abandon)
            Model_Calcul(0, Command_DrawRect());
        return c.DoneQuiet();
    }
    int next = 0;
    if (bFlag[XMODE_CAMERA])
        next = CMD_CAMERA_INTERACTIVE_MODE;
    else if (bFlag[XMODE_ZOOM_WINDOW])
        next = CMD_ZOOM_WINDOW;
    else if (bFlag[XMODE_FRAMING])
        next = CMD_FRAME_IMAGE;
    else if (pCurPov && pCurPov->iWindowMode == DRAW_MODE_FULL_SCREEN)
        next = CMD_SIZABLE_WINDOW;
    if (next) {
        Post(c.window, next);
        return c.DoneQuiet();
    }
    return c.Done();
}

// 569 and 570 go to the key handler of the step that waits for a point;
// without a tool they step through the entities.
int NextPrevious(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    if (!bToolRunning)
        return Command_StepEntity(c);
    Interactive_PassCommand(c.id);
    return c.DoneQuiet();
}

// 573 to 575: typing starts in the absolute, relative or polar field.
int NumericEntry(CommandCall& c)
{
    c.Disable(!hwndAideNum);
    if (!c.Run())
        return c.flags;
    AideNum_StartEntry(c.id);
    return c.Done();
}

int NumericBar(CommandCall& c)
{
    const bool visible = AideNum_IsVisible() == 1;
    c.Check(visible);
    c.Disable(!hwndBarAideNum);
    if (!c.Run())
        return c.flags;
    if (c.code == CMD_CODE_PANEL_CLOSED || visible)
        AideNum_Hide();
    else
        AideNum_Show();
    return c.Done();
}

int SnapBar(CommandCall& c)
{
    const bool visible = hwndBarSnap && XDialog_IsVisible(hwndBarSnap);
    c.Check(visible);
    c.Disable(!hwndBarSnap);
    if (!c.Run())
        return c.flags;
    XDialog_SetVisible(hwndBarSnap, c.code == CMD_CODE_PANEL_CLOSED || visible ? 0 : 1);
    return c.Done();
}

const CommandRule kRules[] = {
    {CMD_SNAP_BAR, CMD_SNAP_BAR, SnapBar},
    {CMD_NUMERIC_TOGGLE, CMD_NUMERIC_TOGGLE, NumericBar},
    {CMD_TOOL_NEXT, CMD_TOOL_PREVIOUS, NextPrevious},
    {CMD_TOOL_END, CMD_TOOL_ABANDON, EndOrAbandon},
    {CMD_NUMERIC_ABSOLUTE, CMD_NUMERIC_POLAR, NumericEntry},
    {CMD_TOOL_RESUME, CMD_TOOL_RESUME, Resume},
};

}  // namespace

const CommandRuleTable kInteractiveCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
