// The commands that start an interactive tool: each row names the command,
// the command whose script it runs, how its one-shot flag is chosen, and what
// it needs of the model before it may start. The scripts come from the tool
// catalogue; a command whose script is not part of the program yet is
// refused, grey and beeping, like any command that cannot act now.
#include "model/layer.h"
#include "model/toolstate.h"
#include "shell/cmdrules.h"
#include "tools/interactive.h"
#include "tools/scripts.h"

namespace {

enum OneShot { SHOT_PREFERENCE = -1, SHOT_NO = 0, SHOT_YES = 1 };

enum Needs {
    NEEDS_NOTHING,
    NEEDS_TWO_NODES,           // a layer of the range with two nodes or more
    NEEDS_EDITABLE_SELECTION,  // an editable layer with a selection
};

struct ToolStart {
    int first, last;      // the commands
    int scriptOf;         // 0: each command runs its own script
    int oneShot;          // OneShot
    int needs;            // Needs
};

const ToolStart kTools[] = {
    {394, 394, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {395, 395, 395, SHOT_PREFERENCE, NEEDS_NOTHING},
    {651, 652, 395, SHOT_PREFERENCE, NEEDS_NOTHING},
    {396, 397, 0, SHOT_PREFERENCE, NEEDS_TWO_NODES},
    {398, 403, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {405, 407, 0, SHOT_PREFERENCE, NEEDS_TWO_NODES},
    {408, 408, 0, SHOT_NO, NEEDS_NOTHING},
    {410, 410, 0, SHOT_NO, NEEDS_NOTHING},
    {411, 412, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {678, 678, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {413, 413, 413, SHOT_NO, NEEDS_NOTHING},
    {654, 654, 413, SHOT_NO, NEEDS_NOTHING},
    {414, 414, 414, SHOT_NO, NEEDS_NOTHING},
    {418, 418, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {419, 424, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {426, 430, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {431, 431, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {643, 643, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {448, 448, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {453, 453, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {454, 454, 0, SHOT_YES, NEEDS_EDITABLE_SELECTION},
    {455, 456, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {461, 461, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {676, 677, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {457, 458, 457, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {459, 460, 459, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {547, 548, 457, SHOT_PREFERENCE, NEEDS_NOTHING},
    {549, 550, 459, SHOT_PREFERENCE, NEEDS_NOTHING},
    {608, 608, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {610, 610, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {349, 349, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {355, 355, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {478, 479, 0, SHOT_PREFERENCE, NEEDS_TWO_NODES},
    {627, 627, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {663, 663, 0, SHOT_PREFERENCE, NEEDS_TWO_NODES},
};

const ToolStart* Find(int id)
{
    for (const ToolStart& t : kTools)
        if (id >= t.first && id <= t.last)
            return &t;
    return nullptr;
}

bool NeedsMet(int needs)
{
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++) {
        const Layer* l = pLayer[slot];
        if (!l)
            continue;
        if (needs == NEEDS_NOTHING || (needs == NEEDS_TWO_NODES && l->iNbNode >= 2) ||
            (needs == NEEDS_EDITABLE_SELECTION && Command_IsEditableWithSelection(l)))
            return true;
    }
    return needs == NEEDS_NOTHING;
}

const Script* ScriptOf(const ToolStart* t, int id)
{
    return t ? Tool_ScriptForCommand(t->scriptOf ? t->scriptOf : id) : nullptr;
}

int StartTool(CommandCall& c)
{
    const ToolStart* t = Find(c.id);
    c.Disable(!t || !NeedsMet(t->needs));
    // Without its script the tool cannot start: refused as a disabled command is.
    const Script* script = ScriptOf(t, c.id);
    c.Disable(!script);
    if (!c.Run())
        return c.flags;
    const int oneShot = t->oneShot == SHOT_PREFERENCE ? bInteractiveShot : t->oneShot;
    Interactive_Start(script, oneShot, c.id, bPolishMode);
    return c.Done();
}

const CommandRule kRules[] = {
    {394, 403, StartTool}, {405, 408, StartTool}, {410, 414, StartTool}, {418, 424, StartTool},
    {426, 431, StartTool}, {448, 448, StartTool}, {453, 461, StartTool}, {547, 550, StartTool},
    {608, 608, StartTool}, {610, 610, StartTool}, {643, 643, StartTool}, {651, 652, StartTool},
    {654, 654, StartTool}, {676, 678, StartTool}, {349, 349, StartTool}, {355, 355, StartTool},
    {478, 479, StartTool}, {627, 627, StartTool}, {663, 663, StartTool},
};

}  // namespace

const CommandRuleTable kToolCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
