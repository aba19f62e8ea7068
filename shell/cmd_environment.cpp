// Rules of the commands of the interface itself: the layer window and what
// its drags send, the layer settings it reads, the user's environments and
// the key-bindings editor.
#include "model/layer.h"
#include "model/layerwin.h"
#include "shell/accelerator.h"
#include "shell/cmdrules.h"
#include "shell/environment.h"
#include "shell/layerbar.h"
#include "skarnel/dialogbar.h"

namespace {

// 386: the layer bar is a panel toggle; 564 is checked the same way.
bool LayerBarVisible() { return hwndBarLayer && XDialog_IsVisible(hwndBarLayer); }

int LayerBar(CommandCall& c)
{
    const bool visible = LayerBarVisible();
    c.Check(visible);
    if (!c.Run())
        return c.flags;
    if (c.code == CMD_CODE_PANEL_CLOSED || visible)
        Layer_HideDialogBar();
    else
        Layer_ShowDialogBar();
    return c.Done();
}

// 387: the layer combo box acts through its notifications and command 566.
int LayerCombo(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    return c.Done();
}

// 510 and 531: settings of the layer window's drops.
int LayerSetting(CommandCall& c)
{
    int& setting = c.id == 510 ? bProtectLayers : bAutoCopy;
    c.Check(setting == 1);
    if (!c.Run())
        return c.flags;
    setting = setting == 1 ? 0 : 1;
    return c.Done();
}

// 512 and 642: tiles back in the order of their numbers.
int Realign(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Layer_Realign(c.id == 642 ? 1 : 0);
    return c.Done();
}

// 563 "Créer un nouveau calque".
int NewLayer(CommandCall& c)
{
    c.Disable(Layer_FindNewNum(-1) == -1);
    if (!c.Run())
        return c.flags;
    NewLayer_Dialog();
    return c.Done();
}

// 564, 565, 567 and 568: the drops of the layer window, sent while its drag holds.
int LayerDrop(CommandCall& c)
{
    if (c.id == 564)
        c.Check(LayerBarVisible());
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case 564: Layer_ShowHideInRect(); break;
    case 565: Layer_PreviewAlone(); break;
    case 567: Layer_DropOnTrash(); break;
    default: Layer_CopyInto(); break;
    }
    return c.Done();
}

// 596 "Ouvrir / Fermer la poubelle".
int Trash(CommandCall& c)
{
    c.Check(bTrashHidden == 1);
    if (!c.Run())
        return c.flags;
    if (bTrashHidden)
        Layer_ShowTrash();
    else
        Layer_HideTrash();
    return c.Done();
}

// 389: the key-bindings editor.
int KeyBindings(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Accelerator_OpenEditor();
    return c.Done();
}

// 593, 599, 600 and 601: the user's environments.
int Environment(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case 593: EnvironmentManager_PopupMenu(); break;
    case 599: EnvironmentManager_New(); break;
    case 600: EnvironmentManager_Open(reinterpret_cast<const char*>(c.lParam)); break;
    default: EnvironmentManager_SaveAs(); break;
    }
    return c.Done();
}

const CommandRule kRules[] = {
    {386, 386, LayerBar},  {387, 387, LayerCombo},   {389, 389, KeyBindings}, {510, 510, LayerSetting},
    {512, 512, Realign},   {531, 531, LayerSetting}, {563, 563, NewLayer},    {564, 565, LayerDrop},
    {567, 568, LayerDrop}, {593, 593, Environment},  {596, 596, Trash},       {599, 601, Environment},
    {642, 642, Realign},
};

}  // namespace

const CommandRuleTable kEnvironmentCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
