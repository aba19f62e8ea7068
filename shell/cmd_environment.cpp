// Rules of the commands of the interface itself: the layer window and what
// its drags send, the layer settings it reads, the user's environments and
// the key-bindings editor.
#include "skarnel/dialogbar.h"

#include "model/layer.h"
#include "model/layerwin.h"

#include "shell/accelerator.h"
#include "shell/cmdrules.h"
#include "shell/environment.h"
#include "shell/layerbar.h"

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
    int& setting = c.id == CMD_LAYER_PROTECT ? bProtectLayers : bAutoCopy;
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
    Layer_Realign(c.id == CMD_LAYER_REALIGN_PACK ? 1 : 0);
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
    if (c.id == CMD_LAYER_SHOW_HIDE_IN_RECT)
        c.Check(LayerBarVisible());
    if (!c.Run())
        return c.flags;
    switch (c.id) {
    case CMD_LAYER_SHOW_HIDE_IN_RECT: Layer_ShowHideInRect(); break;
    case CMD_LAYER_PREVIEW_ALONE: Layer_PreviewAlone(); break;
    case CMD_LAYER_TRASH: Layer_DropOnTrash(); break;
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
    case CMD_ENVIRONMENT_MANAGER: EnvironmentManager_PopupMenu(); break;
    case CMD_ENVIRONMENT_NEW: EnvironmentManager_New(); break;
    case CMD_OPEN_ENVIRONMENT: EnvironmentManager_Open(reinterpret_cast<const char*>(c.lParam)); break;
    default: EnvironmentManager_SaveAs(); break;
    }
    return c.Done();
}

const CommandRule kRules[] = {
    {CMD_LAYER_BAR, CMD_LAYER_BAR, LayerBar},
    {CMD_LAYER_COMBO, CMD_LAYER_COMBO, LayerCombo},
    {CMD_ACCELERATOR_DIALOG, CMD_ACCELERATOR_DIALOG, KeyBindings},
    {CMD_LAYER_PROTECT, CMD_LAYER_PROTECT, LayerSetting},
    {CMD_LAYER_REALIGN, CMD_LAYER_REALIGN, Realign},
    {CMD_AUTO_COPY, CMD_AUTO_COPY, LayerSetting},
    {CMD_LAYER_NEW, CMD_LAYER_NEW, NewLayer},
    {CMD_LAYER_SHOW_HIDE_IN_RECT, CMD_LAYER_PREVIEW_ALONE, LayerDrop},
    {CMD_LAYER_TRASH, CMD_LAYER_COPY, LayerDrop},
    {CMD_ENVIRONMENT_MANAGER, CMD_ENVIRONMENT_MANAGER, Environment},
    {CMD_TRASH_BAR, CMD_TRASH_BAR, Trash},
    {CMD_ENVIRONMENT_NEW, CMD_ENVIRONMENT_SAVE_AS, Environment},
    {CMD_LAYER_REALIGN_PACK, CMD_LAYER_REALIGN_PACK, Realign},
};

}  // namespace

const CommandRuleTable kEnvironmentCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
