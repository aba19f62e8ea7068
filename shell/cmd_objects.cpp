// The rules of the object commands: the Boolean operations between two
// objects and the volume measures, which start their tools, and the object
// bar's panels.
#include "model/layer.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "shell/cmdrules.h"
#include "shell/command.h"
#include "skarnel/dialogbar.h"
#include "tools/objbar.h"
#include "tools/interactive.h"
#include "tools/scripts.h"

namespace {

constexpr int kBooleanScript = 492;
constexpr int kMeasureScript = 482;

int ObjectsInRange()
{
    int n = 0;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++)
        if (pLayer[slot])
            n += pLayer[slot]->iNbObject;
    return n;
}

int Start(CommandCall& c, int scriptOf)
{
    const Script* script = Tool_ScriptForCommand(scriptOf);
    c.Disable(!script);
    if (!c.Run())
        return c.flags;
    Interactive_Start(script, bInteractiveShot, c.id, bPolishMode);
    return c.Done();
}

// 492 to 498: two objects to choose, in the current layer unless the
// selection may cross layers.
int Boolean(CommandCall& c)
{
    const bool twoReachable = bSelectInterLayer == 1 || (pLayerCur && pLayerCur->iNbObject >= 2);
    c.Disable(!twoReachable || ObjectsInRange() < 2);
    return Start(c, kBooleanScript);
}

// 482 and 639: one object to measure.
int Measure(CommandCall& c)
{
    c.Disable(ObjectsInRange() == 0);
    return Start(c, kMeasureScript);
}

// 629 "Ouvrir / Fermer le gestionnaire d'objets" (objects tab), 630 the
// same on the library tab. Code 8000: the bar was closed by its close box.
int ObjectBar(CommandCall& c)
{
    const bool visible = hwndObjectBar && XDialog_IsVisible(hwndObjectBar);
    c.Check(visible);
    c.Disable(!hwndObjectBar);
    if (!c.Run())
        return c.flags;
    const bool show = !(c.code == CMD_CODE_PANEL_CLOSED || visible);
    ObjectBar_Toggle(c.id == 629 ? OBJBAR_TAB_OBJECTS : OBJBAR_TAB_LIBRARY, show ? 1 : 0);
    return c.Done();
}

const CommandRule kRules[] = {
    {482, 482, Measure},
    {492, 498, Boolean},
    {629, 630, ObjectBar},
    {639, 639, Measure},
};

}  // namespace

const CommandRuleTable kObjectCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
