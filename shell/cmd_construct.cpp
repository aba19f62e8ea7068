// The rules of the construction and modification operations that act at
// once on the selection (intersections, doubling, cuts and projections,
// extrusion, revolution, covering, alignments, crumpling, duplication, the
// Boolean library's checks) and the settings dialogs that belong to them.
#include <cmath>

#include "model/layer.h"
#include "model/node.h"
#include "model/planecut.h"
#include "model/seltransform.h"
#include "model/sweep.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/vector.h"
#include "model/vectorops.h"

#include "views/plan.h"
#include "views/pov.h"
#include "views/selectiondlg.h"
#include "views/stddlg.h"
#include "views/vectordlg.h"

#include "tools/numtransform.h"
#include "tools/opdialogs.h"
#include "tools/segtools.h"

#include "shell/cmdrules.h"

namespace {

enum {
    MASK_NODES = UNDO_NODES | UNDO_SELECTIONS,                                                           // 0x21
    MASK_SEGMENTS = UNDO_VECTORS | UNDO_SELECTIONS,                                                      // 0x22
    MASK_GEOMETRY = UNDO_NODES | UNDO_VECTORS | UNDO_SELECTIONS,                                         // 0x23
    MASK_SOLIDS = UNDO_FACETS | UNDO_OBJECTS | UNDO_SELECTIONS,                                          // 0x2C
    MASK_ALL_BUT_DIMENSIONS = UNDO_NODES | UNDO_VECTORS | UNDO_FACETS | UNDO_OBJECTS | UNDO_SELECTIONS,  // 0x2F
};

bool Editable(const Layer* l) { return Command_IsEditableWithSelection(l); }
bool EditableWithTwo(const Layer* l) { return Editable(l) && l->iNbSelection > 1; }

bool Any(bool (*accept)(const Layer*))
{
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++)
        if (pLayer[slot] && accept(pLayer[slot]))
            return true;
    return false;
}

// What each operation needs, the layers it registers and the mask, and whether it recalculates.
struct Operation {
    int id;
    bool (*disabledUnless)(const Layer*);  // null: only the modes
    bool (*registers)(const Layer*);       // null: the operation registers itself
    int mask;
    bool recalculate;
    void (*act)(int id);
};

void MultipleIntersections(int id) { Vector_MultipleIntersections(id == CMD_MULTIPLE_INTERSECTIONS_CLEAN ? 1 : 0); }
void DeleteSegments(int) { Vector_DeleteSelected(); }
void Doubling(int) { Vector_DoubleSelection(); }
void CutByPlane(int) { Selection_CutByPlane(); }
void Project(int) { Selection_Project(); }
void Elevation(int)
{
    Selection_Elevation(iElevationNbStorey, flElevationStep[0], flElevationStep[1], flElevationStep[2], bElevationLinks,
                        iElevation_Facette != -1 ? 1 : 0);
}
void Revolution(int) { Selection_Revolution(); }
void Couvrage(int) { Selection_Couvrage(); }
void AlignOnXYZ(int) { Selection_AlignOnXYZ(); }
void AlignOnGrid(int id) { Selection_AlignOnGrid(id == CMD_ALIGN_GRID ? 1 : 0); }
void AlignOnDirection(int id) { Selection_AlignOnDirection(id == CMD_PROJECT_DIRECTION ? 1 : 0); }
void Froisser(int) { Selection_Froisser(); }
void Duplication(int) { Selection_RhythmicDuplication(); }
void OrientMat(int id) { Selection_OrientMat(id); }

const Operation kOperations[] = {
    {CMD_MULTIPLE_INTERSECTIONS, Editable, Editable, MASK_GEOMETRY, false, MultipleIntersections},
    {CMD_DOUBLE_SELECTION, EditableWithTwo, EditableWithTwo, MASK_ALL_BUT_DIMENSIONS, false, Doubling},
    {CMD_PLANE_CUT, EditableWithTwo, EditableWithTwo, MASK_ALL_BUT_DIMENSIONS, true, CutByPlane},
    {CMD_PROJECTION, Editable, Editable, MASK_ALL_BUT_DIMENSIONS, true, Project},
    {CMD_EXTRUSION, Editable, Editable, MASK_ALL_BUT_DIMENSIONS, true, Elevation},
    {CMD_REVOLUTION, Editable, Editable, MASK_ALL_BUT_DIMENSIONS, true, Revolution},
    {CMD_COVERING, Editable, Editable, MASK_ALL_BUT_DIMENSIONS, true, Couvrage},
    {CMD_ALIGN_XYZ, Editable, Editable, MASK_NODES, false, AlignOnXYZ},
    {CMD_ALIGN_GRID, Editable, Editable, MASK_NODES, false, AlignOnGrid},
    {CMD_ALIGN_DIRECTION, Editable, Editable, MASK_NODES, false, AlignOnDirection},
    {CMD_PROJECT_DIRECTION, Editable, Editable, MASK_NODES, false, AlignOnDirection},
    {CMD_CRUMPLE, Editable, Editable, MASK_NODES, false, Froisser},
    {CMD_ORIENT_NORMALS, Editable, Editable, MASK_SOLIDS, false, OrientMat},
    {CMD_OBJECT_CHECK, Editable, Editable, MASK_SOLIDS, false, OrientMat},
    {CMD_OBJECT_CLEAN, Editable, Editable, MASK_SOLIDS, false, OrientMat},
    {CMD_DELETE_SELECTED_SEGMENTS, nullptr, EditableWithTwo, MASK_SEGMENTS, false, DeleteSegments},
    {CMD_MULTIPLE_INTERSECTIONS_CLEAN, nullptr, Editable, MASK_GEOMETRY, false, MultipleIntersections},
    {CMD_RHYTHMIC_DUPLICATION, Editable, nullptr, 0, false, Duplication},
    {CMD_FIRST_POINT_ON_GRID, Editable, Editable, MASK_NODES, false, AlignOnGrid},
};

const Operation* Find(int id)
{
    for (const Operation& o : kOperations)
        if (o.id == id)
            return &o;
    return nullptr;
}

// The direct operations: conditions, undo registration, the operation, the
// recalculation or the redraw.
int Direct(CommandCall& c)
{
    const Operation* o = Find(c.id);
    if (!o)
        return c.flags | CMD_DISABLED;
    c.Disable(o->disabledUnless && !Any(o->disabledUnless));
    if (c.id == CMD_PLANE_CUT)
        c.Disable(iNbPlan == 0);
    if (c.id == CMD_PROJECTION)
        c.Disable(iNbProj == 0);
    if (!c.Run())
        return c.flags;
    if (o->registers && !Command_RegisterLayers(c.id, o->mask, o->registers))
        return 0;
    o->act(c.id);
    if (o->recalculate)
        Command_Recalculate();
    else
        Command_Redraw();
    return c.Done();
}

// 653 "Modifier le style des segments sélectionnés": a cancelled dialog takes back what it registered.
int SegmentStyle(CommandCall& c)
{
    c.Disable(!Any(EditableWithTwo));
    if (!c.Run())
        return c.flags;
    if (!Command_RegisterLayers(c.id, MASK_SEGMENTS, EditableWithTwo))
        return 0;
    if (Vector_StyleDialog() == IDOK)
        Command_Redraw();
    else
        Undo_UndoGroup(0);
    return c.Done();
}

// Settings dialogs; some chain the operation they set up, as a command of its own.
int Settings(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    int chained = 0;
    switch (c.id) {
    case CMD_NODE_STYLE:
        if (NodeStyle_Dialog() == IDOK && pCurPov && (pCurPov->uFlags & POV_SHOW_NODES))
            Command_Redraw();
        break;
    case CMD_SEGMENT_SECTIONS_SETTINGS:
        if (Vector_SectionsDialog(&iTronconNbPart, &bTronconInsertNodes, &iTronconMode) == IDOK)
            chained = CMD_SEGMENT_SECTIONS;
        break;
    case CMD_DOUBLE_SETTINGS:
    case CMD_DOUBLE_SETTINGS_ONLY:
        if (Doublage_EditSettings(&flDoublageOffset, &flDoublageRightThickness, &flDoublageThickness,
                                  &bDoublageLeftThickness, &bDoublageCornerJoin, &bDoublageCloseContour,
                                  &iDoublageFacetSides) == IDOK &&
            c.id == CMD_DOUBLE_SETTINGS)
            chained = CMD_DOUBLE_SELECTION;
        break;
    case CMD_PLANE_CUT_SETTINGS:
        StdDlg_EditValue(1, LS(25500), LS(25510), STDDLG_BOOL, &bCutProfileOnly, 0, 0.0f, 1.0f);
        break;
    case CMD_PROJECTION_SETTINGS: Proj_EditSettings(&bProjectionMove, &bProjectionLinked, &iProjectionFacet); break;
    case CMD_PLANE_MENU: Plan_ShowMenu(); break;
    case CMD_PLANE_DELETE: Plan_DeleteCurrent(); break;
    case CMD_PROJECTION_MENU: Proj_ShowMenu(); break;
    case CMD_PROJECTION_DELETE: Proj_DeleteCurrent(); break;
    default: break;
    }
    if (chained)
        PostMessage(c.window, WM_COMMAND, WPARAM(chained), 0);
    return c.Done();
}

// The angle of a typed rotation, in radians within -pi..pi. The degrees are
// reduced by a remainder first, so that no value, however large, keeps a
// loop turning; 0 for a value that is no number.
float RotationRadians(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    double d = std::fmod(double(degrees), 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d < -180.0)
        d += 360.0;
    return float(d * 0.017453292);
}

// The axis of a typed rotation: by choice, parallel to Z, X or Y through
// (a, b); any other choice keeps the two points of the dialog.
void RotationAxis(int choice, float a, float b, float* p1, float* p2)
{
    switch (choice) {
    case 0:
        p1[0] = p2[0] = a;
        p1[1] = p2[1] = b;
        p1[2] = 0.0f;
        p2[2] = 1.0f;
        break;
    case 1:
        p1[1] = p2[1] = a;
        p1[2] = p2[2] = b;
        p1[0] = 0.0f;
        p2[0] = 1.0f;
        break;
    case 2:
        p1[0] = p2[0] = a;
        p1[2] = p2[2] = b;
        p1[1] = 0.0f;
        p2[1] = 1.0f;
        break;
    default: break;
    }
}

// 673 "Translation numérique", 674 "Rotation numérique", 675 "Homothétie
// numérique": the dialog first, then the layers are registered and the
// selection moved. The typed values stay for the next time.
int NumericTransform(CommandCall& c)
{
    static float step[3] = {0.0f, 0.0f, 0.0f};
    static float angle = 0.0f, a = 0.0f, b = 0.0f, axisChoice = 0.0f;
    static int byChoice = 1;
    static float p1[3] = {0.0f, 0.0f, 0.0f}, p2[3] = {0.0f, 0.0f, 1.0f};
    static int barycentre = 1;
    static float factor[3] = {1.0f, 1.0f, 1.0f}, centre[3] = {0.0f, 0.0f, 0.0f};
    c.Disable(!Any(Editable));
    if (!c.Run())
        return c.flags;
    int answer = IDCANCEL;
    if (c.id == CMD_NUMERIC_TRANSLATION)
        answer = Numeric_EditTranslation(&step[0], &step[1], &step[2]);
    else if (c.id == CMD_NUMERIC_ROTATION)
        answer = Numeric_EditRotation(&angle, &byChoice, &a, &b, &axisChoice, &p1[0], &p1[1], &p1[2], &p2[0], &p2[1],
                                      &p2[2]);
    else
        answer =
            Numeric_EditHomothetie(&barycentre, &factor[0], &factor[1], &factor[2], &centre[0], &centre[1], &centre[2]);
    if (answer != IDOK)
        return c.Done();
    if (!Command_RegisterLayers(c.id, MASK_NODES, Editable))
        return 0;
    if (c.id == CMD_NUMERIC_TRANSLATION) {
        Selection_Translate(step[0], step[1], step[2]);
    } else if (c.id == CMD_NUMERIC_ROTATION) {
        float from[3] = {p1[0], p1[1], p1[2]}, to[3] = {p2[0], p2[1], p2[2]};
        // The choice is typed as a number: a value out of the int range is no choice.
        const int choice = std::isfinite(axisChoice) && std::fabs(axisChoice) < 1e9f ? int(axisChoice) : -1;
        if (byChoice == 1)
            RotationAxis(choice, a, b, from, to);
        Selection_Rotate(RotationRadians(angle), from[0], from[1], from[2], to[0], to[1], to[2]);
    } else {
        Selection_Scale(barycentre, factor[0], factor[1], factor[2], centre[0], centre[1], centre[2]);
    }
    Command_Redraw();
    return c.Done();
}

// 621: the constraints of the constrained segment.
int SegmentConstraints(CommandCall& c)
{
    if (!c.Run())
        return c.flags;
    Vector_ConstraintDialog(&flConstrainedSegAngle, &flConstrainedSegLength, &flConstrainedSegAltitude);
    return c.Done();
}

const CommandRule kRules[] = {
    {CMD_MULTIPLE_INTERSECTIONS, CMD_MULTIPLE_INTERSECTIONS, Direct},
    {CMD_DOUBLE_SELECTION, CMD_DOUBLE_SELECTION, Direct},
    {CMD_PLANE_CUT, CMD_PROJECTION, Direct},
    {CMD_EXTRUSION, CMD_EXTRUSION, Direct},
    {CMD_REVOLUTION, CMD_COVERING, Direct},
    {CMD_ALIGN_XYZ, CMD_CRUMPLE, Direct},
    {CMD_ORIENT_NORMALS, CMD_OBJECT_CLEAN, Direct},
    {CMD_DELETE_SELECTED_SEGMENTS, CMD_MULTIPLE_INTERSECTIONS_CLEAN, Direct},
    {CMD_RHYTHMIC_DUPLICATION, CMD_RHYTHMIC_DUPLICATION, Direct},
    {CMD_FIRST_POINT_ON_GRID, CMD_FIRST_POINT_ON_GRID, Direct},
    {CMD_SEGMENT_STYLE, CMD_SEGMENT_STYLE, SegmentStyle},
    {CMD_PROJECTION_MENU, CMD_PROJECTION_MENU, Settings},
    {CMD_PLANE_MENU, CMD_PLANE_MENU, Settings},
    {CMD_PLANE_DELETE, CMD_PLANE_DELETE, Settings},
    {CMD_PROJECTION_DELETE, CMD_SEGMENT_SECTIONS_SETTINGS, Settings},
    {CMD_DOUBLE_SETTINGS, CMD_DOUBLE_SETTINGS, Settings},
    {CMD_NODE_STYLE, CMD_NODE_STYLE, Settings},
    {CMD_DOUBLE_SETTINGS_ONLY, CMD_DOUBLE_SETTINGS_ONLY, Settings},
    {CMD_NUMERIC_TRANSLATION, CMD_NUMERIC_SCALING, NumericTransform},
    {CMD_CONSTRAINED_SEGMENT_SETTINGS, CMD_CONSTRAINED_SEGMENT_SETTINGS, SegmentConstraints},
};

}  // namespace

const CommandRuleTable kConstructCommands = {kRules, int(sizeof kRules / sizeof kRules[0])};
