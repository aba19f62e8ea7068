// The Delaunay triangulation command, the depth filter and the settings
// dialogs of the modelling operations that have a command of their own.
#include "model/layer.h"
#include "model/undo.h"
#include "sdk/velmora_model.h"
#include "shell/cmdrules.h"
#include "tools/delaunaycmd.h"

namespace {

// 446: the current layer, three nodes at least and a selection of none or
// three at least, seen in a plane.
int Triangulate(CommandCall& c)
{
    Layer* l = pLayerCur;
    int u, v;
    c.Disable(!l || Layer_IsLocked(l) || l->iNbNode < 3 || (l->iNbSelection > 0 && l->iNbSelection < 3) ||
              !Delaunay_ViewPlane(&u, &v));
    if (!c.Run())
        return c.flags;
    if (Undo_AddToUndo(l->iNum, 1, c.id, 1, UNDO_NODES | UNDO_VECTORS | UNDO_FACETS | UNDO_SELECTIONS, 1) ==
        UNDO_REFUSED)
        return 0;
    // A cancelled or refused run leaves no empty step behind.
    if (!Delaunay_Triangulate())
        Undo_UndoGroup(0);
    return c.Done();
}

const CommandRule kRules[] = {
    {446, 446, Triangulate},
};

}  // namespace

const CommandRuleTable kCatalogCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
