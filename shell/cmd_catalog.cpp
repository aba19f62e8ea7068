// The Delaunay triangulation command, the depth filter's dialog and the settings
// dialogs of the modelling operations that have a command of their own.
#include "model/layer.h"
#include "model/undo.h"
#include "sdk/velmora_model.h"
#include "shell/cmdrules.h"
#include "model/depth.h"
#include "model/seltransform.h"
#include "tools/catalogtools.h"
#include "tools/circletools.h"
#include "tools/delaunaycmd.h"
#include "tools/opdialogs.h"
#include "tools/polygon.h"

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
    case 636:
        Depth_EditFilter(&flDepthFilterMinX, &flDepthFilterMaxX, &bDepthFilterX, &flDepthFilterMinY, &flDepthFilterMaxY,
                         &bDepthFilterY, &flDepthFilterMinZ, &flDepthFilterMaxZ, &bDepthFilterZ);
        break;
    case 616: Conge_EditSettings(&flCongeRadius, &iCongeNbVertex, &bCongeInward); break;
    case 619:
        if (Couvrage_EditSettings() == IDOK)
            chained = 452;
        break;
    case 620: Decoupe_EditSettings(&iPatchStepX, &iPatchStepY, &bPatchLinks, &iPatchFacetSides); break;
    case 622:
        if (Elevation_EditSettings() == IDOK)
            chained = 449;
        break;
    case 623: Tubage_EditSettings(); break;
    case 544: Polygon_EditSettings(); break;
    case 552: Froissage_EditSettings(&flFroissageRadius, &bFroissageX, &bFroissageY, &bFroissageZ); break;
    default: break;
    }
    if (chained)
        PostMessage(c.window, WM_COMMAND, WPARAM(chained), 0);
    return c.Done();
}

const CommandRule kRules[] = {
    {446, 446, Triangulate}, {636, 636, Settings}, {616, 616, Settings}, {619, 620, Settings},
    {622, 623, Settings},    {544, 544, Settings}, {552, 552, Settings},
};

}  // namespace

const CommandRuleTable kCatalogCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
