// The Delaunay triangulation command, the depth filter's dialog and the settings
// dialogs of the modelling operations that have a command of their own.
#include "model/depth.h"
#include "model/layer.h"
#include "model/seltransform.h"
#include "model/undo.h"
#include "sdk/velmora_model.h"

#include "tools/catalogtools.h"
#include "tools/circletools.h"
#include "tools/delaunaycmd.h"
#include "tools/opdialogs.h"
#include "tools/polygon.h"

#include "shell/cmdrules.h"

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

// The settings dialogs; two chain the operation they set up.
int Settings(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    int chained = 0;
    switch (c.id) {
    case CMD_DEPTH_FILTER_SETTINGS:
        Depth_EditFilter(&flDepthFilterMinX, &flDepthFilterMaxX, &bDepthFilterX, &flDepthFilterMinY, &flDepthFilterMaxY,
                         &bDepthFilterY, &flDepthFilterMinZ, &flDepthFilterMaxZ, &bDepthFilterZ);
        break;
    case CMD_FILLET_SETTINGS: Conge_EditSettings(&flCongeRadius, &iCongeNbVertex, &bCongeInward); break;
    case CMD_COVERING_SETTINGS:
        if (Couvrage_EditSettings() == IDOK)
            chained = CMD_COVERING;
        break;
    case CMD_PATCH_SETTINGS: Decoupe_EditSettings(&iPatchStepX, &iPatchStepY, &bPatchLinks, &iPatchFacetSides); break;
    case CMD_EXTRUSION_SETTINGS:
        if (Elevation_EditSettings() == IDOK)
            chained = CMD_EXTRUSION;
        break;
    case CMD_TUBING_SETTINGS: Tubage_EditSettings(); break;
    case CMD_POLYGON_SETTINGS: Polygon_EditSettings(); break;
    case CMD_CRUMPLE_SETTINGS:
        Froissage_EditSettings(&flFroissageRadius, &bFroissageX, &bFroissageY, &bFroissageZ);
        break;
    default: break;
    }
    if (chained)
        PostMessage(c.window, WM_COMMAND, WPARAM(chained), 0);
    return c.Done();
}

const CommandRule kRules[] = {
    {CMD_DELAUNAY, CMD_DELAUNAY, Triangulate},
    {CMD_DEPTH_FILTER_SETTINGS, CMD_DEPTH_FILTER_SETTINGS, Settings},
    {CMD_FILLET_SETTINGS, CMD_FILLET_SETTINGS, Settings},
    {CMD_COVERING_SETTINGS, CMD_PATCH_SETTINGS, Settings},
    {CMD_EXTRUSION_SETTINGS, CMD_TUBING_SETTINGS, Settings},
    {CMD_POLYGON_SETTINGS, CMD_POLYGON_SETTINGS, Settings},
    {CMD_CRUMPLE_SETTINGS, CMD_CRUMPLE_SETTINGS, Settings},
};

}  // namespace

const CommandRuleTable kCatalogCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
