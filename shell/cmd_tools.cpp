// The commands that start an interactive tool: each row names the command,
// the command whose script it runs, how its one-shot flag is chosen, and what
// it needs of the model before it may start. The scripts come from the tool
// catalogue; a command whose script is not part of the program yet is
// refused, grey and beeping, like any command that cannot act now.
#include "model/layer.h"
#include "model/object.h"
#include "model/selection.h"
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
    NEEDS_NODE,                // a layer of the range with a node
    NEEDS_OBJECT,              // a layer of the range with an object
    NEEDS_TWO_OBJECTS,         // two objects to combine, see TwoObjects
    NEEDS_CAMERA,              // a camera object where it may be picked
    NEEDS_NODE_MODE,           // clicks select nodes
};

struct ToolStart {
    int first, last;  // the commands
    int scriptOf;     // 0: each command runs its own script
    int oneShot;      // OneShot
    int needs;        // Needs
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
    {478, 478, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {479, 479, 0, SHOT_PREFERENCE, NEEDS_NODE},
    {482, 482, 482, SHOT_PREFERENCE, NEEDS_OBJECT},
    {639, 639, 482, SHOT_PREFERENCE, NEEDS_OBJECT},
    {492, 498, 492, SHOT_PREFERENCE, NEEDS_TWO_OBJECTS},
    {627, 627, 0, SHOT_PREFERENCE, NEEDS_CAMERA},
    {663, 663, 0, SHOT_YES, NEEDS_NODE_MODE},
};

const ToolStart* Find(int id)
{
    for (const ToolStart& t : kTools)
        if (id >= t.first && id <= t.last)
            return &t;
    return nullptr;
}

// The Boolean operations take two objects: both in the current layer, or,
// when the selection crosses layers, anywhere in the range.
bool TwoObjects()
{
    int all = 0;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++)
        if (pLayer[slot])
            all += pLayer[slot]->iNbObject;
    return (bSelectInterLayer == 1 || (pLayerCur && pLayerCur->iNbObject >= 2)) && all >= 2;
}

// A camera object in the current layer, or with the selection across
// layers in any layer shown.
bool CameraObject()
{
    static const char kCamera[] = "CAM";
    if (pLayerCur && Object_CountOfType(pLayerCur, kCamera) > 0)
        return true;
    if (bSelectInterLayer != 1)
        return false;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++)
        if (pLayer[slot] && Layer_Ok(pLayer[slot]) && Object_CountOfType(pLayer[slot], kCamera) > 0)
            return true;
    return false;
}

bool NeedsMet(int needs)
{
    switch (needs) {
    case NEEDS_NOTHING: return true;
    case NEEDS_TWO_OBJECTS: return TwoObjects();
    case NEEDS_CAMERA: return CameraObject();
    case NEEDS_NODE_MODE: return iSelectMode == SELECT_NODES;
    default: break;
    }
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++) {
        const Layer* l = pLayer[slot];
        if (!l)
            continue;
        if ((needs == NEEDS_TWO_NODES && l->iNbNode >= 2) || (needs == NEEDS_NODE && l->iNbNode > 0) ||
            (needs == NEEDS_OBJECT && l->iNbObject > 0) ||
            (needs == NEEDS_EDITABLE_SELECTION && Command_IsEditableWithSelection(l)))
            return true;
    }
    return false;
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
    {394, 403, StartTool}, {405, 408, StartTool}, {410, 414, StartTool}, {418, 424, StartTool}, {426, 431, StartTool},
    {448, 448, StartTool}, {453, 461, StartTool}, {547, 550, StartTool}, {608, 608, StartTool}, {610, 610, StartTool},
    {643, 643, StartTool}, {651, 652, StartTool}, {654, 654, StartTool}, {676, 678, StartTool}, {349, 349, StartTool},
    {355, 355, StartTool}, {478, 479, StartTool}, {482, 482, StartTool}, {492, 498, StartTool}, {627, 627, StartTool},
    {639, 639, StartTool}, {663, 663, StartTool},
};

}  // namespace

const CommandRuleTable kToolCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
