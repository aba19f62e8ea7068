// Draping over a terrain given by the current layer's nodes: a regular grid
// made over the layer's extent and lifted to the interpolated heights
// (thermoforming), or the nodes of another layer lifted the same way
// (altimetric mapping). The plane and the height follow the view.
#include "tools/thermoform.h"

#include <cmath>
#include <vector>

#include "model/extrema.h"
#include "model/layer.h"
#include "model/modelprefs.h"
#include "model/modelview.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "views/numfield.h"

#include "tools/fieldcheck.h"

// Lifts nodes to heights interpolated from the current layer's nodes. Polygon_Thermoform takes the
// plane and height axis from the view and hands them to Thermoform, which builds a flat grid with
// Lattice, or to Mapping, which uses the nodes of an existing layer. Both ask for their settings,
// register the undo and end in LiftFrom, which calls Interpolate for each node. The dialog
// procedures work through pointers in the shared variable fields, which must be set before a
// dialog opens. The settings globals keep the accepted values for the next use.
float flThermoformElasticity = 1.0f;
int iThermoformStepX = 50;
int iThermoformStepY = 50;
int iThermoformLayer = 0;

namespace {

enum {
    // The grid adds nodes, segments and facets, so the undo has to cover all of these; mapping
    // uses the same mask.
    kMaskThermoform = UNDO_NODES | UNDO_VECTORS | UNDO_FACETS | UNDO_SELECTIONS,
    kMaxSteps = 10000,
};

// The two axes of the plane and the height axis, for plane 0 XY, 1 YZ, 2 XZ.
struct Axes {
    // Indices for Coord and CoordRef: 0 is x, 1 is y, 2 is z. The three always differ, h being the
    // axis left over by u and v.
    int u, v, h;
};

// On false the axes are left unset, so callers must test the result before using them.
bool PlaneAxes(Axes* axes)
{
    switch (Model_ViewPlane(iLastShow)) {
    case 0: *axes = {0, 1, 2}; return true;
    case 1: *axes = {1, 2, 0}; return true;
    case 2: *axes = {0, 2, 1}; return true;
    default: return false;  // a camera view without a grid plane
    }
}

double Coord(const Node& n, int axis) { return axis == 0 ? n.x : axis == 1 ? n.y : n.z; }

// Returns a reference so that LiftFrom can write the height along whichever axis the view gives.
float& CoordRef(Node& n, int axis) { return axis == 0 ? n.x : axis == 1 ? n.y : n.z; }

// Inverse-distance weighting: each weight is the ratio of the smallest
// squared distance to the node's own, raised to the tension. The result is
// that of (S / d)^tension with S the sum of the distances, which can reach
// infinity for a node very close to the point; these ratios stay within 1.
double Interpolate(const double p[3], double tension, const Layer* terrain, const Axes& a, double* work)
{
    // Without terrain nodes the point keeps its own height; the same fallback is used below
    // whenever no usable weight exists.
    if (!terrain || terrain->iNbNode <= 0)
        return p[a.h];
    double smallest = -1.0;
    for (int i = 0; i < terrain->iNbNode; ++i) {
        const Node& n = terrain->pNode[i];
        const double du = Coord(n, a.u) - p[a.u], dv = Coord(n, a.v) - p[a.v];
        const double d = du * du + dv * dv;
        // A point exactly over a node takes that node's height, the first one in order if several
        // share the place. This also keeps zero out of work, which is used as a divisor below.
        if (d == 0.0)
            return Coord(n, a.h);
        work[i] = d;
        if (smallest < 0.0 || d < smallest)
            smallest = d;
    }
    // Written as a negation so that a NaN distance also ends here, since each comparison with NaN
    // is false.
    if (!(smallest > 0.0) || !std::isfinite(smallest))
        return p[a.h];
    double sumW = 0.0, sumWH = 0.0;
    for (int i = 0; i < terrain->iNbNode; ++i) {
        // The distances are squared, so tension 1 falls off with the square of the distance. Nodes
        // at distances 1 and 2 with heights 10 and 20 get weights 1 and 0.25, giving (10 + 5) /
        // 1.25 = 12. Tension 2 gives weights 1 and 0.0625 and about 10.6, closer to the nearer
        // node.
        const double w = std::pow(smallest / work[i], tension);
        sumW += w;
        sumWH += w * Coord(terrain->pNode[i], a.h);
    }
    // The nearest node weighs 1, so the sum fails this test only when it is NaN.
    return sumW > 0.0 ? sumWH / sumW : p[a.h];
}

// Lifts the nodes from index first to the end of the layer; their positions in the plane do not
// change. The terrain must not be null here, as its node count is read at once.
void LiftFrom(Layer* layer, int first, const Layer* terrain, double tension, const Axes& axes)
{
    // One scratch array with a slot per terrain node serves all the points. For an empty terrain
    // it is empty too, and Interpolate returns before using it.
    std::vector<double> work(size_t(terrain->iNbNode > 0 ? terrain->iNbNode : 0));
    for (int i = first; i < layer->iNbNode; ++i) {
        Node& n = layer->pNode[i];
        const double p[3] = {n.x, n.y, n.z};
        const double h = Interpolate(p, tension, terrain, axes, work.data());
        // A height that is not finite is dropped and the node keeps the one it had.
        if (std::isfinite(h))
            CoordRef(n, axes.h) = float(h);
    }
}

// The bilinear lattice of n x a cells on the corners P0..P3: edge P0P3 and
// edge P1P2 divided by n, each column between them by a; segments along
// every lattice line and a facet per cell (two triangles when asked).
bool Lattice(Layer* layer, const int corner[4], int a, int n, bool triangles)
{
    if (a < 1 || n < 1)
        return false;
    auto position = [&](int k, double out[3]) {
        const Node& p = layer->pNode[k];
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
    };
    // The corner positions are copied out first, so the interpolation does not read the layer's
    // node array while nodes are being added to it.
    double P[4][3];
    for (int k = 0; k < 4; ++k)
        position(corner[k], P[k]);
    // N[k][j]: column k from edge P0P3 (j = 0) to edge P1P2 (j = a).
    std::vector<std::vector<int>> N(size_t(n) + 1, std::vector<int>(size_t(a) + 1, -1));
    // The four corners already exist as nodes. Entering them here makes the loop below skip them,
    // so they are not added a second time.
    N[0][0] = corner[0];
    N[size_t(n)][0] = corner[3];
    N[0][size_t(a)] = corner[1];
    N[size_t(n)][size_t(a)] = corner[2];
    for (int k = 0; k <= n; ++k) {
        for (int j = 0; j <= a; ++j) {
            if (N[size_t(k)][size_t(j)] >= 0)
                continue;
            // s runs along the edges P0P3 and P1P2, t across from one edge to the other. With n =
            // 4 and a = 2, the node k = 1, j = 1 has s = 0.25 and t = 0.5: a quarter of the way
            // along both edges and halfway between them.
            const double s = double(k) / n, t = double(j) / a;
            double q[3];
            for (int c = 0; c < 3; ++c) {
                const double e = P[0][c] + s * (P[3][c] - P[0][c]);
                const double f = P[1][c] + s * (P[2][c] - P[1][c]);
                q[c] = e + t * (f - e);
            }
            if (!Node_Add(layer, float(q[0]), float(q[1]), float(q[2]), NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0))
                return false;
            // Takes the new node to be the last one of the layer.
            N[size_t(k)][size_t(j)] = layer->iNbNode - 1;
        }
    }
    // Nodes are all made before this second pass, which links each one only to its neighbours at j
    // - 1 and k - 1, so no segment is asked for twice. For n = 2 and a = 3 that makes 12 nodes, 17
    // segments and 6 cells.
    VectorReuse segments(layer);
    for (int k = 0; k <= n; ++k) {
        for (int j = 0; j <= a; ++j) {
            const int here = N[size_t(k)][size_t(j)];
            if (j > 0)
                segments.Add(N[size_t(k)][size_t(j) - 1], here);
            if (k > 0)
                segments.Add(N[size_t(k) - 1][size_t(j)], here);
            // The first row and the first column close no cell.
            if (k == 0 || j == 0)
                continue;
            // The corners go round the cell in order, as the four-sided facet needs. The two
            // triangles q0 q1 q2 and q0 q2 q3 share the diagonal q0 q2 and keep the same turning
            // sense.
            const int q[4] = {N[size_t(k)][size_t(j) - 1], here, N[size_t(k) - 1][size_t(j)],
                              N[size_t(k) - 1][size_t(j) - 1]};
            bool ok;
            if (triangles)
                ok = Facet_Add(layer, 1, iFrontColor, 3, q[0], q[1], q[2], 0, nullptr, 0, 0) &&
                     Facet_Add(layer, 1, iFrontColor, 3, q[0], q[2], q[3], 0, nullptr, 0, 0);
            else
                ok = Facet_Add(layer, 1, iFrontColor, 4, q[0], q[1], q[2], q[3], nullptr, 0, 0);
            if (!ok)
                return false;
        }
    }
    return true;
}

// Shared ending of both operations: refreshes the node count, recalculates the model, then has the
// whole drawing window repainted without erasing its background.
void Finish(void)
{
    Layer_ShowNodeCount();
    Model_Calcul(5, &rectDrawWin);
    if (hwndDraw)
        InvalidateRect(hwndDraw, nullptr, FALSE);
}

// The dialogs' values while they are open.
struct Fields {
    // These point at the caller's variables, and the dialog procedures write straight into them,
    // so the variables must live until the dialog closes.
    float* width;
    float* height;
    int* stepsX;
    int* stepsY;
    float* tension;
    int* layer;
    // Null names leave the texts of the dialog template in place.
    const char* axisNames[2];
} fields;

// A tension of zero or below would make every weight 1 or infinite.
bool ReadTension(HWND dialog, int id) { return Field_GetPositiveFloat(dialog, id, fields.tension, 0, HUGE_VALF) == 1; }

INT_PTR CALLBACK ThermoformProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_HELP: PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0); return TRUE;
    case WM_INITDIALOG:
        EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT | SUBCLASS_BUTTON);
        if (fields.axisNames[0]) {
            SetDlgItemText(dialog, IDC_THERMO_AXIS_U, fields.axisNames[0]);
            SetDlgItemText(dialog, IDC_THERMO_AXIS_V, fields.axisNames[1]);
        }
        Edit_SetFloat(dialog, IDC_THERMO_WIDTH, *fields.width, 1, 8);
        Edit_SetFloat(dialog, IDC_THERMO_HEIGHT, *fields.height, 1, 8);
        Edit_SetInt(dialog, IDC_THERMO_STEPS_X, *fields.stepsX);
        Edit_SetInt(dialog, IDC_THERMO_STEPS_Y, *fields.stepsY);
        Edit_SetFloat(dialog, IDC_THERMO_TENSION, *fields.tension, 0, 8);
        Edit_SetInt(dialog, IDC_THERMO_LAYER, *fields.layer);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // The chain stops at the first field that is refused, and the dialog then stays open.
            // Fields before it have already been written to the caller's variables.
            if (Field_GetPositiveFloat(dialog, IDC_THERMO_WIDTH, fields.width, 1, HUGE_VALF) &&
                Field_GetPositiveFloat(dialog, IDC_THERMO_HEIGHT, fields.height, 1, HUGE_VALF) &&
                Edit_GetInt(dialog, IDC_THERMO_STEPS_X, fields.stepsX, 1, kMaxSteps, 1) &&
                Edit_GetInt(dialog, IDC_THERMO_STEPS_Y, fields.stepsY, 1, kMaxSteps, 1) &&
                ReadTension(dialog, IDC_THERMO_TENSION) &&
                Edit_GetInt(dialog, IDC_THERMO_LAYER, fields.layer, 0, LAYER_MAX_USER_NUM, 1))
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

// Uses only fields.layer and fields.tension; Mapping leaves the other pointers null.
INT_PTR CALLBACK MappingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_HELP: PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0); return TRUE;
    case WM_INITDIALOG:
        EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT | SUBCLASS_BUTTON);
        Edit_SetInt(dialog, IDC_MAPPING_LAYER, *fields.layer);
        Edit_SetFloat(dialog, IDC_MAPPING_TENSION, *fields.tension, 0, 8);
        CommonDialog_PlaceUnderCursor(dialog, IDOK);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (Edit_GetInt(dialog, IDC_MAPPING_LAYER, fields.layer, 0, LAYER_MAX_USER_NUM, 1) &&
                ReadTension(dialog, IDC_MAPPING_TENSION))
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

int Open(int id, DLGPROC proc)
{
    HINSTANCE module = GetModuleHandle(nullptr);
    return CommonDialog_DialogBox(module, module, id, Utils_GetBoxOwner(), proc);
}

// Indexed by plane number, each pair in the u, v order of PlaneAxes.
const char* const kAxisNames[3][2] = {{"(X)", "(Y)"}, {"(Y)", "(Z)"}, {"(X)", "(Z)"}};

// Drapes a new grid over the current layer. Returns 0 when there is no terrain, the dialog is
// cancelled or the undo is refused, and 1 once the grid has been lifted.
int Thermoform(const Axes& axes)
{
    Layer* terrain = pLayerCur;
    if (!terrain || terrain->iNbNode <= 0)
        return 0;
    // The extrema must be up to date before the size and centre are read from the layer; the size
    // is proposed as that of the grid.
    Model_CalculLayerExtrema(terrain);
    float width = terrain->flSize[axes.u], height = terrain->flSize[axes.v];
    int destination = Layer_FindNewNum(-1);
    // With no free number to propose, the layer used last is offered instead.
    if (destination < 0)
        destination = iThermoformLayer;
    // Recovers the plane number from the height axis: h = 2 is plane 0, h = 0 is plane 1, h = 1 is
    // plane 2.
    const int plane = axes.h == 2 ? 0 : axes.h == 0 ? 1 : 2;
    // Thermoform_EditSettings sets the pointers again from its arguments but takes the axis names
    // from here, so this must come before the call.
    fields = Fields{&width,
                    &height,
                    &iThermoformStepX,
                    &iThermoformStepY,
                    &flThermoformElasticity,
                    &destination,
                    {kAxisNames[plane][0], kAxisNames[plane][1]}};
    if (Thermoform_EditSettings(&width, &height, &iThermoformStepX, &iThermoformStepY, &flThermoformElasticity,
                                &destination) != IDOK)
        return 0;
    // Kept only after OK; the mapping dialog then proposes the same layer.
    iThermoformLayer = destination;
    if (!(width > 0.0f) || !(height > 0.0f))
        return 0;
    WaitCursor(1);
    Layer* target = Layer_GetPtr(destination);
    bool created = false;
    if (!target) {
        target = Layer_Create(destination, 1);
        // The creation of a layer gets its own undo entry, before that of the grid.
        if (!target || Undo_AddToUndo(destination, 1, CMD_LAYER_NEW, 1, UNDO_LAYER_ONLY, 1) == UNDO_REFUSED) {
            WaitCursor(0);
            return 0;
        }
        created = true;
    }
    if (Undo_AddToUndo(destination, created ? 2 : 1, CMD_THERMOFORM, 1, kMaskThermoform, 1) == UNDO_REFUSED) {
        WaitCursor(0);
        return 0;
    }
    // Nodes from this index on belong to the grid, so whatever the target already held is not
    // lifted.
    const int first = target->iNbNode;
    const float c[3] = {terrain->flCenter[0], terrain->flCenter[1], terrain->flCenter[2]};
    // The signs go round the rectangle. With the centre at 0, width 10 and height 4, the nodes are
    // (5, 2), (5, -2), (-5, -2) and (-5, 2) in u and v.
    const float su[4] = {1, 1, -1, -1}, sv[4] = {1, -1, -1, 1};
    int corner[4];
    bool ok = true;
    for (int k = 0; k < 4 && ok; ++k) {
        float p[3] = {c[0], c[1], c[2]};
        p[axes.u] += su[k] * width / 2;
        p[axes.v] += sv[k] * height / 2;
        // The grid starts flat at height 0; LiftFrom sets the real heights.
        p[axes.h] = 0.0f;
        ok = Node_Add(target, p[0], p[1], p[2], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0) != 0;
        // Newest first: the last corner made is the patch's first.
        corner[3 - k] = target->iNbNode - 1;
    }
    // With the corners reversed, edge P0P3 runs along the u axis and takes the X steps as n, while
    // P0P1 runs along v and takes the Y steps as a. Swapping the two arguments would exchange the
    // cell counts.
    if (ok)
        Lattice(target, corner, iThermoformStepY, iThermoformStepX, bTriangulatedFacets == 1);
    LiftFrom(target, first, terrain, flThermoformElasticity, axes);
    Finish();
    WaitCursor(0);
    return 1;
}

// Lifts the nodes of an existing layer onto the current one. Unlike Thermoform it makes no layer:
// a target that is missing, empty or locked returns 0.
int Mapping(const Axes& axes)
{
    Layer* terrain = pLayerCur;
    if (!terrain)
        return 0;
    fields = Fields{nullptr, nullptr, nullptr, nullptr, &flThermoformElasticity, &iThermoformLayer, {}};
    if (Mapping_EditSettings(&iThermoformLayer, &flThermoformElasticity) != IDOK)
        return 0;
    Layer* target = Layer_GetPtr(iThermoformLayer);
    // The undo comes last in the condition, so a target that cannot be changed leaves no entry in
    // the history.
    if (!target || target->iNbNode <= 0 || Layer_IsLocked(target) == 1 ||
        Undo_AddToUndo(iThermoformLayer, 1, CMD_THERMOFORM, 1, kMaskThermoform, 1) == UNDO_REFUSED)
        return 0;
    WaitCursor(1);
    // Starts at 0: all the nodes of the target are lifted, selected or not.
    LiftFrom(target, 0, terrain, flThermoformElasticity, axes);
    Finish();
    WaitCursor(0);
    return 1;
}

}  // namespace

// The same interpolation for a single point. A view without a plane, a missing work array or a
// tension that is not above zero gives z back.
double Polygon_InterpolateHeight(float x, float y, float z, float tension, const Layer* terrain, double* work)
{
    Axes axes;
    const double p[3] = {x, y, z};
    if (!PlaneAxes(&axes) || !work || !(tension > 0.0f))
        return z;
    return Interpolate(p, tension, terrain, axes, work);
}

// Both operations need a plane, so a view without one is refused with the error signal before a
// dialog opens.
int Polygon_Thermoform(int thermoform)
{
    Axes axes;
    if (!PlaneAxes(&axes)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    return thermoform ? Thermoform(axes) : Mapping(axes);
}

int Thermoform_EditSettings(float* width, float* height, int* stepsX, int* stepsY, float* tension, int* layer)
{
    if (!width || !height || !stepsX || !stepsY || !tension || !layer)
        return IDCANCEL;
    // The names are carried over because the whole structure is replaced on the next line.
    const char* names[2] = {fields.axisNames[0], fields.axisNames[1]};
    fields = Fields{width, height, stepsX, stepsY, tension, layer, {names[0], names[1]}};
    return Open(DLG_THERMOFORM, ThermoformProc);
}

int Mapping_EditSettings(int* layer, float* tension)
{
    if (!layer || !tension)
        return IDCANCEL;
    // Only these two members are set; MappingProc reads no others.
    fields.layer = layer;
    fields.tension = tension;
    return Open(DLG_MAPPING, MappingProc);
}
