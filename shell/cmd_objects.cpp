// The rules of the object bar's panels. The Boolean operations and the
// volume measures start their tools from the tool-start table.
#include "skarnel/dialogbar.h"

#include "tools/objbar.h"

#include "shell/cmdrules.h"
#include "shell/command.h"

namespace {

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
    ObjectBar_Toggle(c.id == CMD_OBJECT_MANAGER ? OBJBAR_TAB_OBJECTS : OBJBAR_TAB_LIBRARY, show ? 1 : 0);
    return c.Done();
}

const CommandRule kRules[] = {
    {CMD_OBJECT_MANAGER, CMD_LIBRARY_MANAGER, ObjectBar},
};

}  // namespace

const CommandRuleTable kObjectCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
