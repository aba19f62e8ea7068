// The arc builder and the numeric arc command; see arcbuilder.h.
#include "tools/arcbuilder.h"

#include <cmath>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/facetselect.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/commandids.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "views/numfield.h"
#include "views/pick.h"
#include "views/selectiondlg.h"
#include "views/selectiondraw.h"

#include "tools/shapestrings.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// The values of the numeric command, shown again at the next use.
float flArcStart = 0.0f;
// The builder compares this with exactly 360 to decide on a full turn, so 359.99 gives an open
// arc.
float flArcSweep = 360.0f;
// Zero means "not set yet". The dialog accepts no count below kArcMinVertices, so an accepted
// value cannot be mistaken for it.
int iArcCount = 0;  // taken from the circle setting at the first use
float flArcRadius = 1.0f;
float flArcRadius2 = 0.0f;
float flArcOrientation = 0.0f;
float flArcCentre[3] = {0.0f, 0.0f, 0.0f};
float flArcDelta[3] = {0.0f, 0.0f, 0.0f};
int bArcEllipse = 0;

// A bare array cannot be the element of a std::vector, hence the wrapper.
struct Vertex {
    float p[3];
};

}  // namespace

// Works in two passes: all positions are computed and checked first, then nodes and segments are
// added. The nodes go through Node_AddInteractive and the facet is made from the selection, so the
// caller must clear the selection beforehand if older items are to stay out. The centre node is
// not included in the returned number.
int Cercle_BuildArc(Layer* layer, float start, float sweep, int count, float radius, float radius2, float orientation,
                    float cx, float cy, float cz, float dx, float dy, float dz, int ellipse, int* indices)
{
    const int plane = Draw_ViewPlane();
    if (!layer || count < 1 || plane < 0 || plane > 2) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    int u, v, w;
    // u and v are the two axes the figure is drawn along; w is the remaining one, where each
    // vertex simply takes the centre's coordinate.
    Draw_PlaneAxes(plane, &u, &v, &w);
    const bool full = sweep == 360.0f;
    // A full turn has as many steps as vertices, because the last one must not fall on the first:
    // 360 degrees with 4 vertices steps by 90 and stops at 270. An open arc has one step fewer, so
    // that both ends are reached: 90 degrees with 4 vertices gives 0, 30, 60 and 90. A single open
    // vertex would divide by zero, so its step is 0.
    const double step = count > 1 || full ? sweep * kDegToRad / (full ? count : count - 1) : 0.0;
    const double r2 = ellipse == 1 ? radius2 : radius;
    const double turn = orientation * kDegToRad;
    // Every vertex first, so that nothing is made of a figure that would
    // leave the range of the coordinates.
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<size_t>(count));
    double angle = start * kDegToRad;
    // Advanced by the delta after each vertex, so the first vertex uses the given centre and the
    // last one lies count - 1 deltas further on.
    double centre[3] = {cx, cy, cz};
    const double delta[3] = {dx, dy, dz};
    for (int i = 0; i < count; ++i) {
        const double cu = centre[u], cv = centre[v];
        double pu = cu + radius * std::cos(angle);
        double pv = cv + r2 * std::sin(angle);
        // Turns the point around the current centre by way of its polar form. With radii 2 and 1
        // and an orientation of 90, the point at angle 0 lies 2 along u; phi is 0 and rho 2, so it
        // ends up 2 along v.
        if (ellipse == 1 && orientation != 0.0f) {
            const double phi = Math_Angle2DDouble(cu, cv, pu, pv);
            const double rho = std::hypot(pu - cu, pv - cv);
            pu = cu + rho * std::cos(phi + turn);
            pv = cv + rho * std::sin(phi + turn);
        }
        Vertex q;
        q.p[u] = static_cast<float>(pu);
        q.p[v] = static_cast<float>(pv);
        q.p[w] = static_cast<float>(centre[w]);
        // The sums are doubles, and one too large for a float shows up as non-finite only after
        // the conversion. The layer is still untouched here, so returning leaves nothing to undo.
        for (float c : q.p)
            if (!std::isfinite(c)) {
                ErrorBeep(0, __FILE__, __LINE__);
                return 0;
            }
        vertices.push_back(q);
        angle += step;
        for (int k = 0; k < 3; ++k)
            centre[k] += delta[k];
    }

    // Without a draw window dc stays null and the figure is built all the same.
    HDC dc = hwndDraw ? GetDC(hwndDraw) : nullptr;
    HPALETTE old = nullptr;
    if (dc && hPalette) {
        old = SelectPalette(dc, hPalette, TRUE);
        RealizePalette(dc);
    }
    int made = 0;
    int first = -1;
    VectorReuse segments(layer);
    for (const Vertex& q : vertices) {
        // On a failure the nodes added so far stay, but made remains below count, which skips the
        // closing segment, the centre and the facet.
        if (!Node_AddInteractive(layer, q.p[0], q.p[1], q.p[2], dc))
            break;
        // Relies on a new node being the last of the layer. The previous vertex is then node - 1,
        // so nothing else may add a node inside this loop.
        const int node = layer->iNbNode - 1;
        if (made > 0)
            segments.Add(node - 1, node, 1, dc);
        else
            first = node;
        if (indices)
            indices[made] = node;
        made++;
    }
    if (made == count) {
        // A full turn with a moving centre is a helix and stays open. With 4 vertices and dz 1 it
        // ends at 270 degrees, 3 units from its start along z.
        const bool closed = dx == 0.0f && dy == 0.0f && dz == 0.0f && full;
        if (closed) {
            // A lone vertex would be joined to itself. This must run before the centre is added,
            // while the last node is still the last vertex.
            if (made > 1)
                segments.Add(layer->iNbNode - 1, first, 1, dc);
            // Made before the centre node exists, which keeps the centre out of the facet; the
            // open branch below uses the opposite order.
            if (!indices)
                Facet_AutoCreateFromSelection();
            Node_AddInteractive(layer, cx, cy, cz, dc);
        } else {
            // The facet of an open arc or a helix is the sector: its vertices and the centre.
            Node_AddInteractive(layer, cx, cy, cz, dc);
            if (!indices)
                Facet_AutoCreateFromSelection();
        }
    }
    if (dc) {
        // The palette must be out of the DC before the DC is released.
        if (old)
            SelectPalette(dc, old, TRUE);
        ReleaseDC(hwndDraw, dc);
    }
    return made;
}

// Keep these values in step with the initialisers at the top of the file.
void Cercle_ResetNumeric(void)
{
    flArcStart = 0.0f;
    flArcSweep = 360.0f;
    iArcCount = 0;
    flArcRadius = 1.0f;
    flArcRadius2 = 0.0f;
    flArcOrientation = 0.0f;
    for (int k = 0; k < 3; k++)
        flArcCentre[k] = flArcDelta[k] = 0.0f;
    bArcEllipse = 0;
}

// The dialog edits the static values directly, so what was accepted is shown next time even if the
// command then stops for lack of a layer, a plane or an undo record.
void Cercle_CreateNumeric(void)
{
    if (iArcCount == 0)
        iArcCount = iNbCircleSegment;
    if (Cercle_EditParameters(&flArcStart, &flArcSweep, &iArcCount, &flArcRadius, &flArcRadius2, &flArcOrientation,
                              &flArcCentre[0], &flArcCentre[1], &flArcCentre[2], &flArcDelta[0], &flArcDelta[1],
                              &flArcDelta[2], &bArcEllipse) != IDOK)
        return;
    if (!pLayerCur)
        return;
    const int plane = Draw_ViewPlane();
    if (plane < 0 || plane > 2) {
        // No plane to build in: nothing is registered either.
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    // Has to precede every change to the layer; a refusal ends the command with the model as it
    // was.
    if (Undo_AddToUndo(pLayerCur->iNum, 1, CMD_NUMERIC_ELLIPSE_ARC, 1,
                       UNDO_NODES | UNDO_VECTORS | UNDO_FACETS | UNDO_OBJECTS | UNDO_SELECTIONS, 1) == UNDO_REFUSED)
        return;
    // The facet and the object are both made from the selection, so whatever was selected before
    // must be dropped or it would become part of them.
    Selection_Draw(nullptr);
    Selection_Free(nullptr);
    Cercle_BuildArc(pLayerCur, flArcStart, flArcSweep, iArcCount, flArcRadius, flArcRadius2, flArcOrientation,
                    flArcCentre[0], flArcCentre[1], flArcCentre[2], flArcDelta[0], flArcDelta[1], flArcDelta[2],
                    bArcEllipse, nullptr);
    Model_CalculLayerExtrema(pLayerCur);
    Object_CreateFromSelection(pLayerCur, "ELP", 1, 1);
    Selection_Draw(nullptr);
    Layer_ShowNodeCount();
}

// ---- Dialog 329 -------------------------------------------------------------------
namespace {

constexpr int kDlgArc = 329;
// kFieldCentreX and kFieldDeltaX each start a run of three ids, x, y and z, reached by adding 0 to
// 2: 309 to 311 and 312 to 314.
enum {
    kStaticRadius = 300,
    kFieldStart = 301,
    kFieldSweep = 302,
    kFieldCount = 303,
    kFieldRadius = 304,
    kFieldRadius2 = 305,
    kFieldOrientation = 306,
    kCheckEllipse = 307,
    kButtonCentre = 308,
    kFieldCentreX = 309,
    kFieldDeltaX = 312
};

// Pointers to the caller's variables, which the dialog procedure reads and writes. There is one
// shared instance, so only one of these dialogs can be open at a time.
struct ArcValues {
    float *start, *sweep;
    int* count;
    float *radius, *radius2, *orientation;
    float* centre[3];
    float* delta[3];
    int* ellipse;
} values;

// Called at start-up and on each use of the check box. The two disabled fields keep their text and
// are still read on OK.
void ApplyEllipse(HWND dialog)
{
    const bool on = IsDlgButtonChecked(dialog, kCheckEllipse) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, kFieldRadius2), on);
    EnableWindow(GetDlgItem(dialog, kFieldOrientation), on);
    SetDlgItemText(dialog, kStaticRadius, LS(on ? STR_AXIS_HORIZONTAL : STR_RADIUS));
}

// Reads a field into *out; a value the figure cannot take is refused like a
// bad text.
bool ReadFloat(HWND dialog, int id, float* out, int isLength, bool nonZero)
{
    float v;
    if (!Edit_GetFloat(dialog, id, &v, isLength, 1))
        return false;
    if (nonZero && v == 0.0f) {
        CommonDialog_RejectField(GetDlgItem(dialog, id));
        return false;
    }
    *out = v;
    return true;
}

// Stops at the first refused field; values before it have already been stored through the
// pointers.
bool ReadAll(HWND dialog)
{
    const bool ellipse = IsDlgButtonChecked(dialog, kCheckEllipse) == BST_CHECKED;
    if (!ReadFloat(dialog, kFieldStart, values.start, 0, false) ||
        !ReadFloat(dialog, kFieldSweep, values.sweep, 0, true))
        return false;
    int count;
    // The parser gets the whole int range, so the limits are applied in one place, just below.
    if (!Edit_GetInt(dialog, kFieldCount, &count, INT32_MIN, INT32_MAX, 1))
        return false;
    if (count < kArcMinVertices || count > kArcMaxVertices) {
        CommonDialog_RejectField(GetDlgItem(dialog, kFieldCount));
        return false;
    }
    *values.count = count;
    // The second radius may be 0 unless the ellipse box is checked, since a circle does not use
    // it.
    if (!ReadFloat(dialog, kFieldRadius, values.radius, 1, true) ||
        !ReadFloat(dialog, kFieldRadius2, values.radius2, 1, ellipse) ||
        !ReadFloat(dialog, kFieldOrientation, values.orientation, 0, false))
        return false;
    for (int i = 0; i < 3; ++i)
        if (!ReadFloat(dialog, kFieldCentreX + i, values.centre[i], 1, false))
            return false;
    for (int i = 0; i < 3; ++i)
        if (!ReadFloat(dialog, kFieldDeltaX + i, values.delta[i], 1, false))
            return false;
    *values.ellipse = ellipse ? 1 : 0;
    return true;
}

void Cercle_OnInitDialog(HWND dialog)
{
    EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT | SUBCLASS_BUTTON);
    Edit_SetFloat(dialog, kFieldStart, *values.start, 0, 0);
    Edit_SetFloat(dialog, kFieldSweep, *values.sweep, 0, 0);
    Edit_SetInt(dialog, kFieldCount, *values.count);
    Edit_SetFloat(dialog, kFieldRadius, *values.radius, 1, 8);
    Edit_SetFloat(dialog, kFieldRadius2, *values.radius2, 1, 8);
    Edit_SetFloat(dialog, kFieldOrientation, *values.orientation, 0, 0);
    for (int i = 0; i < 3; ++i) {
        Edit_SetFloat(dialog, kFieldCentreX + i, *values.centre[i], 1, 8);
        Edit_SetFloat(dialog, kFieldDeltaX + i, *values.delta[i], 1, 8);
    }
    CheckDlgButton(dialog, kCheckEllipse, *values.ellipse == 1 ? BST_CHECKED : BST_UNCHECKED);
    // CheckDlgButton sends no click notification, so the dependent fields must be set up by hand.
    ApplyEllipse(dialog);
}

BOOL Cercle_OnCommand(HWND dialog, int id)
{
    switch (id) {
    case kCheckEllipse: ApplyEllipse(dialog); return TRUE;
    case kButtonCentre: {
        // Reads x, y and z as an array, which needs the three floats to lie next to each other in
        // that order. Only the fields change; the values are stored on OK.
        const float* p = &pickHistory[0].x;
        for (int i = 0; i < 3; ++i)
            Edit_SetFloat(dialog, kFieldCentreX + i, p[i], 1, 8);
        return TRUE;
    }
    case IDOK:
        // A refused field leaves the dialog open for correction.
        if (ReadAll(dialog))
            EndDialog(dialog, IDOK);
        return TRUE;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
    }
}

INT_PTR CALLBACK Cercle_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_HELP: PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0); return TRUE;
    case WM_INITDIALOG: Cercle_OnInitDialog(dialog); return TRUE;
    case WM_COMMAND: return Cercle_OnCommand(dialog, LOWORD(wParam));
    default: return FALSE;
    }
}

}  // namespace

int Cercle_EditParameters(float* start, float* sweep, int* count, float* radius, float* radius2, float* orientation,
                          float* cx, float* cy, float* cz, float* dx, float* dy, float* dz, int* ellipse)
{
    if (!start || !sweep || !count || !radius || !radius2 || !orientation || !cx || !cy || !cz || !dx || !dy || !dz ||
        !ellipse)
        return IDCANCEL;
    // Must be filled before the box opens, because WM_INITDIALOG already reads through these
    // pointers.
    values = ArcValues{start, sweep, count, radius, radius2, orientation, {cx, cy, cz}, {dx, dy, dz}, ellipse};
    HINSTANCE module = GetModuleHandle(nullptr);
    return CommonDialog_DialogBox(module, module, kDlgArc, Utils_GetBoxOwner(), Cercle_DlgProc);
}
