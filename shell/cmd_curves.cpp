// The rules of the curve commands: curves made of the selection, a curve
// turned into nodes, the curve settings, the terrain operations and the
// polyline split settings.
#include "model/layer.h"
#include "model/undo.h"

#include "views/pov.h"

#include "tools/curve.h"
#include "tools/polysubdiv.h"
#include "tools/splinesettings.h"
#include "tools/thermoform.h"

#include "shell/cmdrules.h"

namespace {

// 415, 416, 655 and 417 act on the one editable layer with a selection,
// registered once with the command's parts.
int FromSelection(CommandCall& c)
{
    Layer* layer = Command_SingleEditableWithSelection();
    int curve = -1;
    c.Disable(!layer);
    // The lookup needs a layer, hence the second test. With no matching curve the index stays
    // negative and the command is disabled; the pObject[curve] access further down relies on that.
    if (c.id == CMD_POLYGON_ON_CURVE && layer) {
        curve = Curve_FindBySelection(layer);
        c.Disable(curve < 0);
    }
    if (!c.Run())
        return c.flags;
    // All three masks share 0x28. Bezier creation adds UNDO_NODES (0x01), giving 0x29; turning a
    // curve into nodes adds UNDO_NODES and UNDO_VECTORS (0x03), giving 0x2B.
    const int mask = c.id == CMD_BEZIER_ON_SELECTION ? 0x29 : c.id == CMD_POLYGON_ON_CURVE ? 0x2B : 0x28;
    // Registration comes before any change to the layer, so a refusal leaves the model untouched.
    if (Undo_AddToUndo(layer->iNum, 1, c.id, 1, mask, 1) == UNDO_REFUSED)
        return c.Done();
    switch (c.id) {
    case CMD_SPLINE_ON_SELECTION: Curve_SplineCreateFromSelection(1); break;
    case CMD_BEZIER_ON_SELECTION: Curve_BezierCreateFromSelection(); break;
    case CMD_TENSED_SPLINE_ON_SELECTION: Curve_FittedCreateFromSelection(1); break;
    // Only CMD_POLYGON_ON_CURVE gets here, so curve holds the index found above; the object's type
    // picks the conversion.
    default:
        switch (layer->pObject[curve].iType) {
        case OBJECT_TYPE_SPN:
        case OBJECT_TYPE_SPC: Curve_SplineTransfertTo3D(layer, curve); break;
        case OBJECT_TYPE_BEZ: Curve_BezierTransfertTo3D(layer, curve); break;
        case OBJECT_TYPE_SPF:
        case OBJECT_TYPE_SCF:
            if (bSplineRegularDensity == 1)
                Curve_FittedTransfertTo3DRegular(layer, curve, flSplinePrecision);
            else
                Curve_FittedTransfertTo3D(layer, curve);
            break;
        default: break;
        }
        break;
    }
    return c.Done();
}

int CurveSettings(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    // Redraws only after OK and when the current view shows curves; pCurPov may be null and is
    // tested first.
    if (Spline_EditSettings() == IDOK && pCurPov && (pCurPov->uFlags & POV_SHOW_CURVES))
        Command_Redraw();
    return c.Done();
}

// 445 thermoforming, 447 altimetric mapping: the current layer is the terrain.
int Terrain(CommandCall& c)
{
    c.Disable(!pLayerCur || pLayerCur->iNbNode <= 0);
    if (!c.Run())
        return c.flags;
    // One routine serves both commands: 1 for thermoforming, 0 for altimetric mapping.
    Polygon_Thermoform(c.id == CMD_THERMOFORM ? 1 : 0);
    return c.Done();
}

// The dialog edits the split settings in place; nothing is registered or redrawn.
int PolySplitSettings(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    PolySplit_EditSettings(&bPolySplitInsertNodes, &bPolySplitByLength, &iPolySplitNbSegment, &flPolySplitLength);
    return c.Done();
}

// Each row gives a first id, a last id and their handler. The first covers 415 to 417; 655 lies
// outside that range and needs its own.
const CommandRule kRules[] = {
    {CMD_SPLINE_ON_SELECTION, CMD_POLYGON_ON_CURVE, FromSelection},
    {CMD_TENSED_SPLINE_ON_SELECTION, CMD_TENSED_SPLINE_ON_SELECTION, FromSelection},
    {CMD_CURVE_SETTINGS, CMD_CURVE_SETTINGS, CurveSettings},
    {CMD_THERMOFORM, CMD_THERMOFORM, Terrain},
    {CMD_ALTIMETRIC_MAPPING, CMD_ALTIMETRIC_MAPPING, Terrain},
    {CMD_POLYGON_DIVIDE_SETTINGS, CMD_POLYGON_DIVIDE_SETTINGS, PolySplitSettings},
};

}  // namespace

const CommandRuleTable kCurveCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
