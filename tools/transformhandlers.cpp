// Handlers of the transform and camera tools; see transformtools.h. The
// geometry is done by the selection operations of the model; these derive
// their vectors, angles, ratios and axes from the picked points and the view.
// A transform that would carry a node out of the range of the coordinates
// is refused with the error signal and changes nothing.
#include <cfloat>
#include <cmath>
#include <functional>

#include "model/bloc.h"
#include "model/extrema.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/seltransform.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/lens.h"
#include "views/pick.h"
#include "views/pov.h"
#include "views/xor.h"

#include "tools/handlerframe.h"
#include "tools/shapestrings.h"
#include "tools/transformtools.h"

namespace {

// Turns the points picked for a transform or camera tool into one change of the selection or of
// the current camera. Points are read from the end of the pick list, PickedFromEnd(1) being the
// newest. The selection handlers validate their input first, then register the undo, then change
// nodes, so a refused transform leaves neither a change nor a history entry. They return 0 when
// the undo is refused, and 1 both when done and when the input does not allow the operation.
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// The common test for layers that may change. The trial, the undo registration and the edits all
// use it, so they cover the same layers.
bool Editable(const Layer* layer)
{
    return layer && layer->iNbSelection > 0 && layer->pSelection && !Layer_IsLocked(layer);
}

// Every unlocked layer with a selection, in layer order, until the history
// is given up; false when the user refused.
bool RegisterSelectedLayers()
{
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; ++slot) {
        if (!Editable(pLayer[slot]))
            continue;
        const int answer = Interactive_AddToUndo(pLayer[slot]);
        if (answer == UNDO_REFUSED)
            return false;
        // The user chose to go on without undo: the remaining layers are not registered, yet the
        // transform still takes place.
        if (answer == UNDO_WITHOUT_UNDO)
            break;
    }
    return true;
}

// Where a node goes; false when it does not move.
using NodeMap = std::function<bool(const Node&, float*)>;

// Whether every selected node of the editable layers stays within the
// range of the coordinates.
bool StaysFinite(const NodeMap& map)
{
    // A trial run: the map writes only to out, so no node changes. A node the map does not move
    // counts as staying in range, and indices outside the layer are skipped.
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; ++slot) {
        const Layer* layer = pLayer[slot];
        if (!Editable(layer))
            continue;
        for (int i = 0; i < layer->iNbSelection; ++i) {
            const int k = layer->pSelection[i];
            float out[3];
            if (k >= 0 && k < layer->iNbNode && map(layer->pNode[k], out))
                for (float v : out)
                    if (!std::isfinite(v))
                        return false;
        }
    }
    return true;
}

// Reduces each value outside 0 to 2 to -1, so callers need only test for a negative plane.
int ViewPlane()
{
    const int plane = Draw_ViewPlane();
    return plane >= 0 && plane <= 2 ? plane : -1;
}

}  // namespace

// Moves the selection from the second newest point to the newest one or, when a matching joint is
// found, onto that joint's frame.
int Interactive_TranslateSelection(const Script*)
{
    if (iNbPickPoint < 2)
        return 1;
    const ClickPoint S = PickedFromEnd(2), T = PickedFromEnd(1);
    float so[3], s1[3], s2[3], to[3], t1[3], t2[3];
    const bool joint = Draw_FindMatchingJoint(&pickCur, 0, so, s1, s2, to, t1, t2) != 0;
    float d[3] = {T.x - S.x, T.y - S.y, T.z - S.z};
    // In perspective the full difference is used. In a plane view the component across the plane
    // is dropped: from (1, 2, 0) to (4, 6, 9) in XY, the move is (3, 4, 0).
    if (!joint && iLastShow != VIEW_PERSPECTIVE) {
        // Only the plane of the view moves the selection; without a plane nothing does.
        const int plane = ViewPlane();
        if (plane < 0)
            return 1;
        int u, v, w;
        Draw_PlaneAxes(plane, &u, &v, &w);
        d[w] = 0.0f;
    }
    if (!joint && !StaysFinite([&](const Node& n, float* out) {
            out[0] = n.x + d[0];
            out[1] = n.y + d[1];
            out[2] = n.z + d[2];
            return true;
        })) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    // The last step that can still refuse; the selection is changed only after it.
    if (!RegisterSelectedLayers())
        return 0;
    if (joint) {
        Model_MoveSelectionToFrame(so, s1, s2, to, t1, t2, 0);
        Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, &rectDrawWin);
        return 1;
    }
    Selection_Translate(d[0], d[1], d[2]);
    return 1;
}

// Makes a rotation axis from a single picked centre: the stored point is shifted one unit across
// the view plane, then the centre itself is added as a second point.
int Interactive_RotationCentre(const Script*)
{
    if (iNbPickPoint < 1)
        return 1;
    // A copy, while moved refers to the stored point, so the centre must be read before the shift.
    const ClickPoint centre = PickedFromEnd(1);
    ClickPoint& moved = PickedFromEnd(1);
    switch (ViewPlane()) {
    case 0: moved.z -= 1.0f; break;
    case 1: moved.x -= 1.0f; break;
    // The sign differs because X cross Z points along -Y, whereas X cross Y gives +Z and Y cross Z
    // gives +X. The step from the shifted point to the centre thus follows that product in all
    // three planes.
    case 2: moved.y += 1.0f; break;
    default: break;
    }
    if (!Interactive_AddPoint(&centre))
        return 0;
    Draw_PushPoint(&centre);
    return 1;
}

// Turns the selection about the axis through A and C by the angle between the directions from C to
// D1 and from C to D2.
int Interactive_RotateSelection(const Script*)
{
    if (iNbPickPoint < 4)
        return 1;
    const ClickPoint A = PickedFromEnd(4), D1 = PickedFromEnd(3), C = PickedFromEnd(2), D2 = PickedFromEnd(1);
    double angle;
    // FLT_MAX in y marks a typed angle, held in x. It is used as it stands, so it has to be in
    // radians like the difference computed below.
    if (D2.y == FLT_MAX) {
        // The numeric palette gave the angle itself.
        angle = D2.x;
    } else {
        const int plane = ViewPlane();
        // A plane is needed only to measure the angle from points; a typed angle works without
        // one.
        if (plane < 0) {
            ErrorBeep(0, __FILE__, __LINE__);
            return 1;
        }
        int u, v, w;
        Draw_PlaneAxes(plane, &u, &v, &w);
        const float *c = &C.x, *p1 = &D1.x, *p2 = &D2.x;
        // The result is signed, from D1 to D2: directions at 30 and 75 degrees give a quarter of
        // pi.
        angle = Math_Angle2DDouble(c[u], c[v], p2[u], p2[v]) - Math_Angle2DDouble(c[u], c[v], p1[u], p1[v]);
    }
    // An axis of one point turns nothing.
    if (!std::isfinite(angle) || (A.x == C.x && A.y == C.y && A.z == C.z)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    if (!RegisterSelectedLayers())
        return 0;
    Selection_Rotate(static_cast<float>(angle), A.x, A.y, A.z, C.x, C.y, C.z);
    return 1;
}

int Interactive_ScaleSelection(const Script*)
{
    if (iNbPickPoint < 1)
        return 1;
    // The newest point carries the three scale factors in its coordinates, not a position.
    const ClickPoint ratio = PickedFromEnd(1);
    // This flag selects scaling about the barycentre, which needs only the ratio; otherwise the
    // centre is the point picked before it.
    const bool barycentre = (iToolPickFlags & 0x400) != 0;
    if (!barycentre && iNbPickPoint < 2)
        return 1;
    const float f[3] = {ratio.x, ratio.y, ratio.z};
    double c[3] = {0.0, 0.0, 0.0};
    if (barycentre) {
        // The mean of the selected nodes over all editable layers together, each node counting
        // once per selection entry. It serves only the range check; without nodes it is set to 0.
        long count = 0;
        for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; ++slot) {
            const Layer* layer = pLayer[slot];
            if (!Editable(layer))
                continue;
            for (int i = 0; i < layer->iNbSelection; ++i) {
                const int k = layer->pSelection[i];
                if (k < 0 || k >= layer->iNbNode)
                    continue;
                c[0] += layer->pNode[k].x;
                c[1] += layer->pNode[k].y;
                c[2] += layer->pNode[k].z;
                count++;
            }
        }
        for (double& v : c)
            v = count ? v / double(count) : 0.0;
    } else {
        const ClickPoint centre = PickedFromEnd(2);
        c[0] = centre.x;
        c[1] = centre.y;
        c[2] = centre.z;
    }
    // Each coordinate goes to c + f * (p - c): with centre 10 and factor 2, a node at 13 goes to
    // 16. Doubles are used up to the cast, so only a result beyond the range of float becomes
    // infinite.
    const bool finite = StaysFinite([&](const Node& n, float* out) {
        const float* p = &n.x;
        for (int a = 0; a < 3; ++a)
            out[a] = static_cast<float>(c[a] + double(f[a]) * (double(p[a]) - c[a]));
        return true;
    });
    // The factors are tested too, because with nothing selected the trial has no node to reject.
    if (!finite || !std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2])) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    if (!RegisterSelectedLayers())
        return 0;
    // In barycentre mode zeros are passed as the centre, and the mean computed above is not handed
    // on.
    if (barycentre)
        Selection_Scale(1, f[0], f[1], f[2], 0.0f, 0.0f, 0.0f);
    else
        Selection_Scale(0, f[0], f[1], f[2], float(c[0]), float(c[1]), float(c[2]));
    return 1;
}

namespace {

enum { SYM_POINT3D, SYM_POINT2D, SYM_AXIS3D, SYM_PLANE2D };

// The kind of symmetry of a command and whether it makes copies.
bool SymmetryOf(int command, int* kind, bool* copies)
{
    // Each flip command shares its kind with a symmetry command and differs only in making no
    // copies.
    switch (command) {
    case CMD_SYMMETRY_POINT_3D:
        *kind = SYM_POINT3D;
        *copies = true;
        return true;
    case CMD_SYMMETRY_POINT_2D:
        *kind = SYM_POINT2D;
        *copies = true;
        return true;
    case CMD_SYMMETRY_AXIS_3D:
        *kind = SYM_AXIS3D;
        *copies = true;
        return true;
    case CMD_SYMMETRY_PLANE_2D:
        *kind = SYM_PLANE2D;
        *copies = true;
        return true;
    case CMD_FLIP_POINT_3D:
        *kind = SYM_POINT3D;
        *copies = false;
        return true;
    case CMD_FLIP_POINT_2D:
        *kind = SYM_POINT2D;
        *copies = false;
        return true;
    case CMD_FLIP_AXIS_3D:
        *kind = SYM_AXIS3D;
        *copies = false;
        return true;
    case CMD_FLIP_PLANE_2D:
        *kind = SYM_PLANE2D;
        *copies = false;
        return true;
    default: return false;
    }
}

// The mirror of one node; false when the mirror is not defined.
bool Mirror(int kind, int plane, const ClickPoint& A, const ClickPoint& P, const Node& n, float* out)
{
    const float p[3] = {P.x, P.y, P.z};
    const float a[3] = {A.x, A.y, A.z};
    const float* q = &n.x;
    int u = 0, v = 1, w = 2;
    // Without a plane the default axes stay. The two 2D kinds need a real plane, which
    // Interactive_Symmetry checks beforehand.
    if (plane >= 0)
        Draw_PlaneAxes(plane, &u, &v, &w);
    switch (kind) {
    case SYM_POINT3D:
        // Reflection through P: with p = 5, a coordinate of 3 goes to 7.
        for (int k = 0; k < 3; ++k)
            out[k] = 2 * p[k] - q[k];
        return true;
    case SYM_POINT2D:
        // The coordinate across the view plane is kept.
        for (int k = 0; k < 3; ++k)
            out[k] = k == w ? q[k] : 2 * p[k] - q[k];
        return true;
    default: {
        float a2[3] = {a[0], a[1], a[2]}, p2[3] = {p[0], p[1], p[2]};
        // Both points of the line are brought to the node's own depth, so its foot and its image
        // stay at that depth.
        if (kind == SYM_PLANE2D)
            a2[w] = p2[w] = q[w];
        float f[3];
        // f is the foot of the perpendicular from the node to the line AP, and the image lies as
        // far beyond it. If no foot can be found the node stays where it is.
        if (!Math_ProjectPointOnLine(q[0], q[1], q[2], a2[0], a2[1], a2[2], p2[0], p2[1], p2[2], &f[0], &f[1], &f[2]))
            return false;
        for (int k = 0; k < 3; ++k)
            out[k] = 2 * f[k] - q[k];
        return true;
    }
    }
}

// Mirrors the nodes from first up to but not including end. The image is built in out before the
// node is written, since the map still reads the old coordinates.
void MirrorNodes(Layer* layer, int first, int end, const std::function<bool(const Node&, float*)>& map)
{
    for (int k = first; k < end; ++k) {
        float out[3];
        if (map(layer->pNode[k], out)) {
            layer->pNode[k].x = out[0];
            layer->pNode[k].y = out[1];
            layer->pNode[k].z = out[2];
        }
    }
    layer->uFlags |= LAYER_SEGMENTS_CHANGED;
}

}  // namespace

// Mirrors the selection in place for the flip commands, or adds mirrored copies of it to the
// current layer for the symmetry commands.
int Interactive_Symmetry(const Script*)
{
    int kind;
    bool copies;
    if (!SymmetryOf(iToolCommand, &kind, &copies) || iNbPickPoint < 1 || !pLayerCur)
        return 1;
    const ClickPoint P = PickedFromEnd(1);
    // Point symmetries need only one point; A then repeats P.
    const ClickPoint A = iNbPickPoint >= 2 ? PickedFromEnd(2) : P;
    const int plane = ViewPlane();
    bool possible = true;
    if (kind == SYM_POINT2D || kind == SYM_PLANE2D) {
        possible = plane >= 0;
        if (possible && kind == SYM_PLANE2D) {
            int u, v, w;
            Draw_PlaneAxes(plane, &u, &v, &w);
            // The two points must differ within the view plane. A difference in depth alone would
            // give no line.
            possible = (&A.x)[u] != (&P.x)[u] || (&A.x)[v] != (&P.x)[v];
        }
    } else if (kind == SYM_AXIS3D) {
        possible = iNbPickPoint >= 2 && (A.x != P.x || A.y != P.y || A.z != P.z);
    }
    auto map = [&](const Node& n, float* out) { return Mirror(kind, plane, A, P, n, out); };
    // The trial runs on the original nodes, whose images are also where the copies will go.
    if (!possible || !StaysFinite(map)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    if (!copies) {
        if (!RegisterSelectedLayers())
            return 0;
        for (int slot = iFirstLayer; slot <= iLastLayer; ++slot) {
            Layer* layer = pLayer[slot];
            if (!Editable(layer))
                continue;
            // The selection must list each node once, as mirroring one twice would bring it back.
            for (int i = 0; i < layer->iNbSelection; ++i) {
                const int k = layer->pSelection[i];
                if (k >= 0 && k < layer->iNbNode)
                    MirrorNodes(layer, k, k + 1, map);
            }
            Model_CalculLayerWorldExtrema(layer);
        }
        Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, &rectDrawWin);
        return 1;
    }
    // Copies: every selection is read into the current layer, and only what
    // was read there is mirrored.
    Layer* target = pLayerCur;
    if (Interactive_AddToUndo(target) == UNDO_REFUSED)
        return 0;
    // Nodes from this index on are the copies; only they are mirrored and selected afterwards.
    const int c0 = target->iNbNode;
    WaitCursor(1);
    for (int slot = iFirstLayer; slot <= iLastLayer; ++slot) {
        Layer* layer = pLayer[slot];
        if (!Editable(layer))
            continue;
        // All bloc marks are cleared before this layer gets its own, so that it is the only one
        // marked when the bloc is made.
        for (int other = iFirstLayer; other <= iLastLayer; ++other)
            if (pLayer[other])
                pLayer[other]->uFlags &= ~static_cast<uint32_t>(LAYER_BLOC_MARK);
        layer->uFlags |= LAYER_BLOC_MARK;
        void* bloc = nullptr;
        const int size = Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0);
        layer->uFlags &= ~static_cast<uint32_t>(LAYER_BLOC_MARK);
        Node_ClearSelection(layer);
        // A layer that gives no bloc is passed over and the others are still copied.
        if (size <= 0 || !bloc)
            continue;
        BlocSource source;
        BlocSource_Init(&source);
        source.pMemory = bloc;
        // The high 16 bits hold the number of the receiving layer: for layer 3 that part is
        // 0x00030000.
        const BlocLayerMap map = (static_cast<uint32_t>(target->iNum) << 16) | BLOC_MAP_ALL;
        Model_BlocToLayer(&source, &map, 1);
        Model_FreeBloc(bloc);
    }
    WaitCursor(0);
    MirrorNodes(target, c0, target->iNbNode, map);
    Model_CalculLayerExtrema(target);
    // The former selection is dropped and replaced by the copies, ready for a further transform.
    Selection_Free(nullptr);
    for (int k = c0; k < target->iNbNode; ++k)
        Selection_AddNode(target, k, 0, 0, 0);
    Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, &rectDrawWin);
    return 1;
}

// Sets the current camera from an eye and a target and, when iCurClicView is 0, a third point that
// gives the half angle of view. With two points the camera keeps its half angles.
int Interactive_SetClicView(const Script*)
{
    const bool withAngle = iCurClicView == 0;
    if (iNbPickPoint < (withAngle ? 3 : 2) || !pCurPov)
        return 1;
    const ClickPoint E = PickedFromEnd(withAngle ? 3 : 2);
    const ClickPoint T = PickedFromEnd(withAngle ? 2 : 1);
    double half = pCurPov->flHalfAngleH;
    if (withAngle) {
        const ClickPoint G = PickedFromEnd(1);
        half = std::fabs(Math_Angle2DDouble(E.x, E.y, T.x, T.y) - Math_Angle2DDouble(E.x, E.y, G.x, G.y)) * kRadToDeg;
        // Directions on either side of the zero angle give too large a difference: 10 and 350
        // degrees give 340, brought back to 20.
        if (half > 180.0)
            half = std::fabs(half - 360.0);
    }
    // The eye on the target, or a field of view that is flat or wider than a
    // half turn, makes no camera.
    if ((E.x == T.x && E.y == T.y) || !(half > 0.0) || !(half < 90.0)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    Pov* pov = pCurPov;
    const double width = rectDrawWin.right - rectDrawWin.left, height = rectDrawWin.bottom - rectDrawWin.top;
    // The distance at which half the window width spans the half angle: 800 pixels and 45 degrees
    // give 400. The vertical half angle then follows from the same distance, about 36.9 degrees
    // for a height of 600.
    const double distance = width / 2.0 / std::tan(half / kRadToDeg);
    pov->flHalfAngleH = static_cast<float>(half);
    pov->flScreenDistance = static_cast<float>(distance);
    if (withAngle)
        pov->flHalfAngleV = static_cast<float>(std::atan(height / 2.0 / distance) * kRadToDeg);
    float box[BOX_FLOATS];
    if (Model_CalculGroupExtrema(box)) {
        const float low = box[BOX_MIN + 2], high = box[BOX_MAX + 2];
        // The question appears only when the altitude lies outside the model's height range. Yes
        // moves it to the middle, 5 for a range of 0 to 10; any other answer keeps it.
        if ((flClicViewAltitude < low || flClicViewAltitude > high) &&
            MessageBox(Utils_GetBoxOwner(), LS(STR_ALTITUDE_OUTSIDE), LS(25190), MB_ICONQUESTION | MB_YESNO) == IDYES)
            flClicViewAltitude = low + (high - low) / 2.0f;
    }
    pov->flEye[0] = E.x;
    pov->flEye[1] = E.y;
    // Eye and target share one altitude, so the camera looks horizontally.
    pov->flEye[2] = flClicViewAltitude;
    pov->flTarget[0] = T.x;
    pov->flTarget[1] = T.y;
    pov->flTarget[2] = flClicViewAltitude;
    // Comes last because it works from the positions and angles set above.
    Pov_Calcul(pov, POVCALC_PYRAMID | POVCALC_FROM_POSITIONS);
    return 1;
}
