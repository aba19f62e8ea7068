// The commands that start an interactive tool: each row names the command,
// the command whose script it runs, how its one-shot flag is chosen, and what
// it needs of the model before it may start. The scripts come from the tool
// catalogue; a command whose script is not part of the program yet is
// refused, grey and beeping, like any command that cannot act now.
#include "model/layer.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/toolstate.h"

#include "tools/interactive.h"
#include "tools/scripts.h"

#include "shell/cmdrules.h"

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
    {CMD_NODE_CREATE, CMD_NODE_CREATE, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_SEGMENT_CREATE, CMD_SEGMENT_CREATE, CMD_SEGMENT_CREATE, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_CONSTRUCTION_HALF_LINE, CMD_CONSTRUCTION_LINE, CMD_SEGMENT_CREATE, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_SEGMENT_DELETE, CMD_SEGMENT_CHANGE_LENGTH, 0, SHOT_PREFERENCE, NEEDS_TWO_NODES},
    {CMD_SEGMENT_BY_ANGLE, CMD_SEGMENT_INTERSECTION_CLEAN, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_SEGMENT_OPEN, CMD_SEGMENT_SECTIONS, 0, SHOT_PREFERENCE, NEEDS_TWO_NODES},
    {CMD_POLYGON_CREATE, CMD_POLYGON_CREATE, 0, SHOT_NO, NEEDS_NOTHING},
    {CMD_POLYGON_THICK_WALL, CMD_POLYGON_THICK_WALL, 0, SHOT_NO, NEEDS_NOTHING},
    {CMD_RECTANGLE_THREE_POINTS, CMD_RECTANGLE_DIAGONAL, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_POLYGON_DIVIDE, CMD_POLYGON_DIVIDE, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_CURVE_BSPLINE, CMD_CURVE_BSPLINE, CMD_CURVE_BSPLINE, SHOT_NO, NEEDS_NOTHING},
    {CMD_CURVE_TENSED_SPLINE, CMD_CURVE_TENSED_SPLINE, CMD_CURVE_BSPLINE, SHOT_NO, NEEDS_NOTHING},
    {CMD_CURVE_BEZIER, CMD_CURVE_BEZIER, CMD_CURVE_BEZIER, SHOT_NO, NEEDS_NOTHING},
    {CMD_CURVE_REFINE, CMD_CURVE_REFINE, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_CIRCLE_CENTER_EDGE, CMD_ARC_THREE_POINTS, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_FILLET, CMD_TWO_CIRCLES_TANGENTS, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_LINE_PLANE_INTERSECTION, CMD_LINE_PLANE_INTERSECTION, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_LINE_PERPENDICULAR_TO_PLANE, CMD_LINE_PERPENDICULAR_TO_PLANE, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_PATCH, CMD_PATCH, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_TUBING, CMD_TUBING, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {CMD_TRANSLATION, CMD_TRANSLATION, 0, SHOT_YES, NEEDS_EDITABLE_SELECTION},
    {CMD_ROTATION, CMD_SCALING, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {CMD_DUPLICATE_TRANSLATE, CMD_DUPLICATE_TRANSLATE, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {CMD_ROTATION_ANY_AXIS, CMD_SCALING_AROUND_NODE, 0, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {CMD_SYMMETRY_POINT_3D, CMD_SYMMETRY_POINT_2D, CMD_SYMMETRY_POINT_3D, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {CMD_SYMMETRY_AXIS_3D, CMD_SYMMETRY_PLANE_2D, CMD_SYMMETRY_AXIS_3D, SHOT_PREFERENCE, NEEDS_EDITABLE_SELECTION},
    {CMD_FLIP_POINT_3D, CMD_FLIP_POINT_2D, CMD_SYMMETRY_POINT_3D, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_FLIP_AXIS_3D, CMD_FLIP_PLANE_2D, CMD_SYMMETRY_AXIS_3D, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_PLANE_CREATE, CMD_PLANE_CREATE, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_PROJECTION_CREATE, CMD_PROJECTION_CREATE, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_SIGHT_LINE, CMD_SIGHT_LINE, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_GRID_PLACE, CMD_GRID_PLACE, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_MEASURE_LENGTH, CMD_MEASURE_LENGTH, 0, SHOT_PREFERENCE, NEEDS_NOTHING},
    {CMD_MEASURE_ANGLE, CMD_MEASURE_ANGLE, 0, SHOT_PREFERENCE, NEEDS_NODE},
    {CMD_MEASURE_VOLUME, CMD_MEASURE_VOLUME, CMD_MEASURE_VOLUME, SHOT_PREFERENCE, NEEDS_OBJECT},
    {CMD_OBJECT_QUADRATURE, CMD_OBJECT_QUADRATURE, CMD_MEASURE_VOLUME, SHOT_PREFERENCE, NEEDS_OBJECT},
    {CMD_BOOLEAN_UNION, CMD_BOOLEAN_SYMMETRIC_DIFFERENCE, CMD_BOOLEAN_UNION, SHOT_PREFERENCE, NEEDS_TWO_OBJECTS},
    {CMD_CAMERA_OBJECT_USE, CMD_CAMERA_OBJECT_USE, 0, SHOT_PREFERENCE, NEEDS_CAMERA},
    {CMD_SELECT_BY_OUTLINE, CMD_SELECT_BY_OUTLINE, 0, SHOT_YES, NEEDS_NODE_MODE},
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
    {CMD_NODE_CREATE, CMD_SEGMENT_INTERSECTION_CLEAN, StartTool},
    {CMD_SEGMENT_OPEN, CMD_POLYGON_CREATE, StartTool},
    {CMD_POLYGON_THICK_WALL, CMD_CURVE_BEZIER, StartTool},
    {CMD_CURVE_REFINE, CMD_ARC_THREE_POINTS, StartTool},
    {CMD_FILLET, CMD_LINE_PLANE_INTERSECTION, StartTool},
    {CMD_PATCH, CMD_PATCH, StartTool},
    {CMD_TUBING, CMD_DUPLICATE_TRANSLATE, StartTool},
    {CMD_FLIP_POINT_3D, CMD_FLIP_PLANE_2D, StartTool},
    {CMD_PLANE_CREATE, CMD_PLANE_CREATE, StartTool},
    {CMD_PROJECTION_CREATE, CMD_PROJECTION_CREATE, StartTool},
    {CMD_LINE_PERPENDICULAR_TO_PLANE, CMD_LINE_PERPENDICULAR_TO_PLANE, StartTool},
    {CMD_CONSTRUCTION_HALF_LINE, CMD_CONSTRUCTION_LINE, StartTool},
    {CMD_CURVE_TENSED_SPLINE, CMD_CURVE_TENSED_SPLINE, StartTool},
    {CMD_ROTATION_ANY_AXIS, CMD_POLYGON_DIVIDE, StartTool},
    {CMD_SIGHT_LINE, CMD_SIGHT_LINE, StartTool},
    {CMD_GRID_PLACE, CMD_GRID_PLACE, StartTool},
    {CMD_MEASURE_LENGTH, CMD_MEASURE_ANGLE, StartTool},
    {CMD_MEASURE_VOLUME, CMD_MEASURE_VOLUME, StartTool},
    {CMD_BOOLEAN_UNION, CMD_BOOLEAN_SYMMETRIC_DIFFERENCE, StartTool},
    {CMD_CAMERA_OBJECT_USE, CMD_CAMERA_OBJECT_USE, StartTool},
    {CMD_OBJECT_QUADRATURE, CMD_OBJECT_QUADRATURE, StartTool},
    {CMD_SELECT_BY_OUTLINE, CMD_SELECT_BY_OUTLINE, StartTool},
};

}  // namespace

const CommandRuleTable kToolCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
