// The commands that start an interactive tool: each row names the command,
// the command whose script it runs, how its one-shot flag is chosen, and what
// it needs of the model before it may start. A row whose script is not part
// of the program yet leaves its command refused, grey and beeping, like any
// command that cannot act now.
#include "model/layer.h"
#include "shell/cmdrules.h"

struct Script;  // one step of a tool script, owned by the tool engine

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
    const Script* script; // null until the tool engine provides it
};

const ToolStart kTools[] = {
    {394, 394, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {395, 395, 395, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {651, 652, 395, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {396, 397, 0, SHOT_PREFERENCE, NEEDS_TWO_NODES, nullptr},
    {398, 403, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {405, 407, 0, SHOT_PREFERENCE, NEEDS_TWO_NODES, nullptr},
    {408, 408, 0, SHOT_NO, NEEDS_NOTHING, nullptr},
    {410, 410, 0, SHOT_NO, NEEDS_NOTHING, nullptr},
    {411, 412, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {678, 678, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {413, 413, 413, SHOT_NO, NEEDS_NOTHING, nullptr},
    {654, 654, 413, SHOT_NO, NEEDS_NOTHING, nullptr},
    {414, 414, 414, SHOT_NO, NEEDS_NOTHING, nullptr},
    {418, 418, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {419, 424, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {426, 430, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {431, 431, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {643, 643, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {448, 448, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {453, 453, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION, nullptr},
    {454, 454, 0, SHOT_YES, NEEDS_EDITABLE_SELECTION, nullptr},
    {455, 456, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION, nullptr},
    {461, 461, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION, nullptr},
    {676, 677, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION, nullptr},
    {457, 458, 457, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION, nullptr},
    {459, 460, 459, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION, nullptr},
    {547, 548, 457, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {549, 550, 459, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {608, 608, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
    {610, 610, 0, SHOT_PREFERENCE, NEEDS_NOTHING, nullptr},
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

int StartTool(CommandCall& c)
{
    const ToolStart* t = Find(c.id);
    c.Disable(!t || !NeedsMet(t->needs));
    // Without its script the tool cannot start: refused as a disabled command is.
    c.Disable(!t || !t->script);
    if (!c.Run())
        return c.flags;
    return c.Done();
}

const CommandRule kRules[] = {
    {394, 403, StartTool}, {405, 408, StartTool}, {410, 414, StartTool}, {418, 424, StartTool},
    {426, 431, StartTool}, {448, 448, StartTool}, {453, 461, StartTool}, {547, 550, StartTool},
    {608, 608, StartTool}, {610, 610, StartTool}, {643, 643, StartTool}, {651, 652, StartTool},
    {654, 654, StartTool}, {676, 678, StartTool},
};

}  // namespace

const CommandRuleTable kToolCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
