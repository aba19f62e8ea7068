// The rules of the primitive bodies (started as tools or made from typed
// sizes), their settings, the circle settings, the numeric arc and the
// camera tool "Clicview".
#include "model/toolstate.h"

#include "views/lens.h"
#include "views/pov.h"
#include "views/stddlg.h"

#include "tools/arcbuilder.h"
#include "tools/interactive.h"
#include "tools/primitives.h"
#include "tools/scripts.h"

#include "shell/cmdrules.h"

namespace {

constexpr int kStrCircleSettings = 25520, kStrCirclePoints = 25530;

// 483 to 488: the tool, or the body at once from typed sizes.
int PrimitiveBody(CommandCall& c)
{
    const Script* script = Tool_ScriptForCommand(c.id);
    c.Disable(bPrimitiveInteractive == 1 && !script);
    if (!c.Run())
        return c.flags;
    if (bPrimitiveInteractive == 1)
        Interactive_Start(script, bInteractiveShot, c.id, bPolishMode);
    else
        Biblio_CreateBodyNumeric(c.id);
    return c.Done();
}

// 553 to 558, in the order of the bodies' commands 483 to 488 save that the
// pyramid's settings come before the cylindroid's: the box and the pyramid
// have no precision, the spheroids theirs, the round bodies the circles'.
int PrimitiveSettings(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    int* first = nullptr;
    if (c.id == CMD_BODY_SETTINGS_SPHEROID || c.id == CMD_BODY_SETTINGS_HEMISPHEROID)
        first = &iPrimitivePrecision;
    else if (c.id == CMD_BODY_SETTINGS_CYLINDROID || c.id == CMD_BODY_SETTINGS_CONOID)
        first = &iNbCircleSegment;
    Biblio_EditSettings(first, &iPrimitiveFacetSides, &bPrimitiveCreux, &bPrimitiveInteractive, c.id);
    return c.Done();
}

int CircleSettings(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    int sides = iNbCircleSegment;
    if (StdDlg_EditValue(1, LS(kStrCircleSettings), LS(kStrCirclePoints), STDDLG_INT, &sides, -1, 3.0f, 9999.0f) ==
        IDOK)
        iNbCircleSegment = sides;
    return c.Done();
}

int NumericArc(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Cercle_CreateNumeric();
    return c.Done();
}

// A current lens gives the point of view its field before the clicks.
int ClicView(CommandCall& c)
{
    const Script* script = Tool_ScriptForCommand(c.id);
    c.Disable(!script);
    if (!c.Run())
        return c.flags;
    if (iCurClicView != 0 && pCurPov)
        ClicView_ApplyLens(pCurPov);
    Interactive_Start(script, 1, c.id, bPolishMode);
    return c.Done();
}

const CommandRule kRules[] = {
    {CMD_CLICVIEW, CMD_CLICVIEW, ClicView},
    {CMD_NUMERIC_ELLIPSE_ARC, CMD_NUMERIC_ELLIPSE_ARC, NumericArc},
    {CMD_BODY_PARALLELEPIPED, CMD_BODY_CONOID, PrimitiveBody},
    {CMD_BODY_SETTINGS_PARALLELEPIPED, CMD_BODY_SETTINGS_CONOID, PrimitiveSettings},
    {CMD_CIRCLE_SETTINGS, CMD_CIRCLE_SETTINGS, CircleSettings},
};

}  // namespace

const CommandRuleTable kShapesCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
