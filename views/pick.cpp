// The drawing window's point picker: what the cursor snaps to, in which
// order and within which aperture, the constraints applied afterwards, the
// current point marker and the typed points of the numeric palette.
#include "views/pick.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "skarnel/skarnel.h"

#include "model/depth.h"
#include "model/extrema.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/grid.h"
#include "views/nodemarks.h"
#include "views/pov.h"
#include "views/xor.h"

// Turns a cursor position into a model point by trying snaps in a fixed order: nodes, special
// points of a segment, whole segments, construction lines, then nearest node, angle steps, grid
// and the plain world point. Draw_PickPoint runs that chain, fits a snapped point to the click
// mode, projects it and lets the parallel and perpendicular steps have the last word. Helpers that
// can end the pick return 1 with a point, 0 to fail it and -1 to pass on to the next snap.
// Draw_PickOnGrids repeats a free pick on three grids and leaves iCurGrid on the chosen one. Typed
// points skip the snaps and go to the running tool.
ClickPoint pickCur;
// Window position of the last marker drawn by Draw_SetCurrentPointMarker; -1, -1 until there has
// been one.
POINT ptCurPointMarker = {-1, -1};
int iClickMode = CLICK_ORDINARY;
// At 1, a running tool gets the angle steps without Shift being held.
int bConstraint = 0;
// Degrees per step; ConstrainAngle leaves the point alone when this is zero, negative or not
// finite.
float flConstraintAngle = 90.0f;
int bSnapCursorToGrid = 0;
int bAutoSwitchGrid = 0;

namespace {

constexpr int kStrSecondSegmentNode = 25700;

// The high bit of GetKeyState means held down; the low bit is the toggle state, hence the mask.
bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// An axis other than 0 or 1 gives z. The reference is writable, which lets callers overwrite the
// coordinate along a plane's normal.
float& Coord(ClickPoint& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

void ToArray(const ClickPoint& p, float* out)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

void SetXYZ(ClickPoint& p, float x, float y, float z)
{
    p.x = x;
    p.y = y;
    p.z = z;
}

// Goes through a temporary node because the projection works on nodes. Without a current view sx
// and sy keep their old values.
void Project(ClickPoint& p)
{
    if (!pCurPov)
        return;
    Node n{};
    n.x = p.x;
    n.y = p.y;
    n.z = p.z;
    Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
    p.sx = n.sx;
    p.sy = n.sy;
}

// The index is not checked here, so callers must pass one that is valid in the layer.
void SetNode(ClickPoint& out, Layer* layer, int index, int kind)
{
    ClickPoint_FromNode(&out, layer, index);
    out.pLayerIfCurrent = nullptr;  // filled by the click mode
    out.iHitKind = kind;
}

// A node within the aperture a of (x, y), strictly, on its stored screen
// position and inside the depth filter.
bool NodeHits(Layer* layer, int k, int x, int y, int a, bool reproject)
{
    Node& n = layer->pNode[k];
    if (reproject)
        Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
    // Both bounds are open: with a = 4 a node at sx = 100 is hit for x from 97 to 103, and an
    // aperture of 0 hits nothing.
    return n.sx - a < x && x < n.sx + a && n.sy - a < y && y < n.sy + a && Depth_IsInFilter(&n) == 1;
}

// Draw_PickPoint calls Layer_ClassifyScreenBoxes on the aperture square before the snaps that read
// this state, and that order has to stay.
bool Searchable(const Layer* layer) { return layer && layer->iClipState != 0; }

bool OtherSearchable(const Layer* layer) { return layer != pLayerCur && Searchable(layer) && Layer_Ok(layer) == 1; }

// Node snap: the selected nodes first, the current layer before the others.
bool SnapToNode(int x, int y, int a, ClickPoint& out)
{
    const bool reproject = bToolPickMode == 1 && Draw_ToolMovesSelection(iToolPickFlags, iToolPickParam);
    Layer* cur = pLayerCur;
    // The first hit in selection order wins, not the nearest. Draw_SetCurrentPointMarker moves the
    // current point to the head of its selection, so that point is preferred where nodes overlap
    // on screen. Indices outside the node array are skipped.
    auto bySelection = [&](Layer* layer) {
        for (int i = 0; i < layer->iNbSelection; ++i) {
            const int k = layer->pSelection[i];
            if (k >= 0 && k < layer->iNbNode && NodeHits(layer, k, x, y, a, reproject)) {
                SetNode(out, layer, k, HIT_NODE);
                return true;
            }
        }
        return false;
    };
    // Among unselected nodes the lowest index within the aperture wins, even if a later node is
    // closer to the cursor.
    auto byIndex = [&](Layer* layer) {
        for (int k = 0; k < layer->iNbNode; ++k)
            if (NodeHits(layer, k, x, y, a, reproject)) {
                SetNode(out, layer, k, HIT_NODE);
                return true;
            }
        return false;
    };
    // The selection pass covers the other layers too before any search by index starts, so with
    // bSelectInterLayer on, a selected node of another layer beats an unselected one of the
    // current layer.
    if (Searchable(cur) && cur->iNbSelection > 0 && bySelection(cur))
        return true;
    if (bSelectInterLayer == 1)
        for (int i = iFirstLayer; i <= iLastLayer; ++i) {
            Layer* layer = pLayer[i];
            if (OtherSearchable(layer) && layer->iNbSelection > 0 && bySelection(layer))
                return true;
        }
    if (Searchable(cur) && byIndex(cur))
        return true;
    if (bSelectInterLayer == 1)
        for (int i = iFirstLayer; i <= iLastLayer; ++i) {
            Layer* layer = pLayer[i];
            if (OtherSearchable(layer) && byIndex(layer))
                return true;
        }
    return false;
}

// Left squared, which is enough for comparing two distances and saves the root.
float ScreenDistance2(const Node& n, int x, int y)
{
    const float dx = n.sx - static_cast<float>(x), dy = n.sy - static_cast<float>(y);
    return dx * dx + dy * dy;
}

// Special points of the segment under the cursor. 1 with a point, 0 when the
// pick fails, -1 to go on with the next snaps.
int SnapToSegmentPoint(int x, int y, const float* reference, ClickPoint& out)
{
    Layer* layer = nullptr;
    int n1 = -1, n2 = -1;
    if (!Vector_PickAtPoint(x, y, &layer, &n1, &n2, 0) || !layer)
        return -1;
    const Node& a = layer->pNode[n1];
    const Node& b = layer->pNode[n2];
    switch (sMatchSystem.iMatchForceMode) {
    case MATCH_DIVISION: {
        // Fewer than two parts would leave no inner point, so the least is the midpoint.
        const int parts = sMatchSystem.iMatchDivisions < 2 ? 2 : sMatchSystem.iMatchDivisions;
        float best = FLT_MAX;
        // The ends are left out: 4 parts give t = 0.25, 0.5 and 0.75. The steps are even in the
        // model but not necessarily on screen in perspective, so each candidate is projected
        // before its distance to the cursor is compared.
        for (int k = 1; k < parts; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(parts);
            ClickPoint p{};
            SetXYZ(p, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
            Project(p);
            const float dx = p.sx - static_cast<float>(x), dy = p.sy - static_cast<float>(y);
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                out = p;
            }
        }
        out.iHitKind = HIT_COMPUTED;
        return 1;
    }
    case MATCH_END: {
        // At equal distances the second end is taken.
        const int k = ScreenDistance2(a, x, y) < ScreenDistance2(b, x, y) ? n1 : n2;
        SetNode(out, layer, k, HIT_NODE);
        return 1;
    }
    case MATCH_INTERSECTION: {
        Layer* other = nullptr;
        int m1 = -1, m2 = -1;
        // Further segments given for the same cursor position are tried against the first until
        // one meets it. Running out returns -1, not 0, so the later snaps still get their turn.
        while (Vector_PickAtPoint(x, y, &other, &m1, &m2, 1)) {
            const Node& c = other->pNode[m1];
            const Node& d = other->pNode[m2];
            float px, py, pz;
            if (Math_IntersectLines(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, d.x, d.y, d.z, 0, 0.01f, &px, &py,
                                    &pz)) {
                out = ClickPoint{};
                SetXYZ(out, px, py, pz);
                out.iHitKind = HIT_COMPUTED;
                return 1;
            }
        }
        return -1;
    }
    case MATCH_PROJECTION: {
        float anchor[3];
        // The point projected onto the segment is the running tool's last picked point or, without
        // one, the head of the pick history. The cursor only selects the segment.
        if (bToolRunning && iNbPickPoint > 0)
            ToArray(pPickPoint[iNbPickPoint - 1], anchor);
        else
            ToArray(pickHistory[0], anchor);
        (void)reference;
        float px, py, pz;
        // A degenerate projection fails the whole pick instead of falling through to another snap.
        if (!Math_ProjectPointOnLine(anchor[0], anchor[1], anchor[2], a.x, a.y, a.z, b.x, b.y, b.z, &px, &py, &pz))
            return 0;
        out = ClickPoint{};
        SetXYZ(out, px, py, pz);
        out.iHitKind = HIT_COMPUTED;
        return 1;
    }
    default: return -1;
    }
}

// The first coordinate in which the three values all differ pairwise, or -1.
int DistinctAxis(const float* p, const float* s, const float* e)
{
    for (int i = 0; i < 3; ++i)
        if (p[i] != s[i] && p[i] != e[i] && s[i] != e[i])
            return i;
    return -1;
}

float Distance(const float* a, const float* b)
{
    // Squares are summed in double, where the square of a large float cannot overflow.
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The point of line ab nearest to line cd; false for parallel lines. The
// line of sight of an orthographic view stands square on the plane of the
// construction lines drawn in it, where projecting it onto that plane leaves
// a single point: the nearest point is then the one under the cursor.
bool ClosestOnLine(const float* a, const float* b, const float* c, const float* d, float* out)
{
    double d1[3], d2[3], r[3];
    for (int i = 0; i < 3; ++i) {
        d1[i] = static_cast<double>(b[i]) - a[i];
        d2[i] = static_cast<double>(d[i]) - c[i];
        r[i] = static_cast<double>(a[i]) - c[i];
    }
    auto dot = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    // Solves for the parameter t on ab at which the gap to cd is square to both lines. With a =
    // (0,0,0), b = (10,0,0), c = (3,5,1), d = (3,5,2): aa = 100, bb = 0, cc = 1, dd = -30, so t =
    // 30 / 100 and the point is (3,0,0). t is not limited to 0..1, so the point may lie beyond a
    // or b.
    const double aa = dot(d1, d1), bb = dot(d1, d2), cc = dot(d2, d2), dd = dot(d1, r), ee = dot(d2, r);
    const double denominator = aa * cc - bb * bb;
    // The denominator equals aa * cc times the squared sine of the angle between the lines, so
    // scaling the limit by aa * cc makes the parallel test independent of their lengths. The
    // negated comparisons also reject NaN.
    if (!(aa > 0.0) || !(cc > 0.0) || std::fabs(denominator) <= 1e-12 * aa * cc)
        return false;
    const double t = (bb * ee - cc * dd) / denominator;
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<float>(a[i] + t * d1[i]);
    return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

// Construction lines under the cursor. 1 with a point, 0 when the pick fails,
// -1 to go on.
int SnapToConstructionLine(int x, int y, int a, const float* c, const float* reference, int plane, ClickPoint& out)
{
    float side[3];
    // The world point a pixels to the right of the cursor turns the aperture into a world distance
    // d: if a pixel spans 2 units there, a = 4 gives d = 8.
    if (!Model_GetWorldCoord(static_cast<float>(x + a), static_cast<float>(y), side, &rectDrawWin))
        return -1;
    const float d = Distance(c, side);
    float l1[3], l2[3];
    // l1 and l2 are two points on the line of sight: through c along the view's normal in an
    // orthographic view, from the eye through c otherwise.
    if (Model_IsOrthoView(iLastShow)) {
        int u, v, normal;
        Draw_PlaneAxes(Model_ViewPlane(iLastShow), &u, &v, &normal);
        std::memcpy(l1, c, sizeof l1);
        std::memcpy(l2, c, sizeof l2);
        l2[normal] += 1000.0f;
    } else {
        std::memcpy(l1, pCurPov->flEye, sizeof l1);
        std::memcpy(l2, c, sizeof l2);
    }
    const int start = Layer_GetIndex(pLayerCur);
    // The loop below ends only when slot comes back to start. A start outside iFirstLayer ..
    // iLastLayer would never be met again, so this test also guards against an endless loop.
    if (start < iFirstLayer || start > iLastLayer)
        return -1;
    int slot = start;
    do {
        Layer* layer = pLayer[slot];
        for (int s = 0; layer && s < layer->iNbVector; ++s) {
            const Vector& vec = layer->pVector[s];
            const uint32_t kinds = vec.uFlags & (VECTOR_RAY_A | VECTOR_RAY_B);
            if (!kinds || vec.a < 0 || vec.b < 0 || vec.a >= layer->iNbNode || vec.b >= layer->iNbNode)
                continue;
            // For a ray flagged at A the ends are swapped, so that S is the fixed end and the ray
            // runs from S through E. With both flags set the order does not matter for the
            // acceptance test, as the side test is skipped.
            const Node& na = layer->pNode[(vec.uFlags & VECTOR_RAY_A) ? vec.b : vec.a];
            const Node& nb = layer->pNode[(vec.uFlags & VECTOR_RAY_A) ? vec.a : vec.b];
            const float S[3] = {na.x, na.y, na.z}, E[3] = {nb.x, nb.y, nb.z};
            float P[3], F[3];
            // Lines in space seldom meet exactly, so when the intersection fails, the point of the
            // construction line nearest to the line of sight stands in for it.
            if (!Math_IntersectLines(S[0], S[1], S[2], E[0], E[1], E[2], l1[0], l1[1], l1[2], l2[0], l2[1], l2[2], 0,
                                     0.0f, &P[0], &P[1], &P[2]) &&
                !ClosestOnLine(S, E, l1, l2, P))
                continue;
            if (!Math_ProjectPointOnLine(P[0], P[1], P[2], l1[0], l1[1], l1[2], l2[0], l2[1], l2[2], &F[0], &F[1],
                                         &F[2]))
                continue;
            // F is the foot of P on the line of sight, so this distance tells how far the
            // construction line passes from the cursor's ray; a distance equal to d is still
            // accepted.
            if (Distance(P, F) > d)
                continue;
            // A ray counts only on E's side of S. As the three points are in line, one coordinate
            // decides: with S = 2 and E = 5, P = 9 gives 7 * 3 > 0 and stays, while P = 0 gives -2
            // * 3 < 0 and is dropped. A P that coincides with S or E has no distinct axis and is
            // dropped too.
            if (kinds != (VECTOR_RAY_A | VECTOR_RAY_B)) {
                const int axis = DistinctAxis(P, S, E);
                if (axis < 0 || (P[axis] - S[axis]) * (E[axis] - S[axis]) < 0.0f)
                    continue;
            }
            float Q[3] = {P[0], P[1], P[2]};
            // Parallel mode moves P onto the line through the reference point that runs parallel
            // to the construction line. Otherwise the result is the foot of the reference point on
            // the construction line, and P has served only to find that line.
            if (sMatchSystem.bMatchEpureConstrained == 1) {
                int ok;
                if (sMatchSystem.bMatchEpureParallel == 1)
                    ok = Math_ProjectPointOnLine(P[0], P[1], P[2], reference[0], reference[1], reference[2],
                                                 reference[0] + E[0] - S[0], reference[1] + E[1] - S[1],
                                                 reference[2] + E[2] - S[2], &Q[0], &Q[1], &Q[2]);
                else
                    ok = Math_ProjectPointOnLine(reference[0], reference[1], reference[2], S[0], S[1], S[2], E[0], E[1],
                                                 E[2], &Q[0], &Q[1], &Q[2]);
                if (!ok)
                    return 0;
            }
            out = ClickPoint{};
            SetXYZ(out, Q[0], Q[1], Q[2]);
            // Putting the point on the grid altitude here makes the exact comparison in
            // Draw_PickPoint succeed for this click mode.
            if (iClickMode == CLICK_SHIFT && plane >= 0 && plane <= 2) {
                int u, v, normal;
                Draw_PlaneAxes(plane, &u, &v, &normal);
                Coord(out, normal) = flGridAltitude[plane];
            }
            out.iHitKind = HIT_COMPUTED;
            // The first construction line that passes is taken, current layer first, without
            // looking for a closer one.
            return 1;
        }
        slot = slot >= iLastLayer ? iFirstLayer : slot + 1;
    } while (slot != start);
    return -1;
}

// Angle steps around the reference point in the plane of the view. The next
// step is taken only above half a step; a cursor at half a step to within
// the precision of the coordinates stays on the lower one.
void ConstrainAngle(float* c, const float* r, int plane)
{
    if (plane < 0 || plane > 2)
        return;
    int u, v, normal;
    Draw_PlaneAxes(plane, &u, &v, &normal);
    const double step = static_cast<double>(flConstraintAngle) * (3.14159265358979323846 / 180.0);
    if (!(step > 0.0) || !std::isfinite(step))
        return;
    const double du = static_cast<double>(c[u]) - r[u], dv = static_cast<double>(c[v]) - r[v];
    double t = std::atan2(dv, du);
    // atan2 gives -pi .. pi; moving the angle to 0 .. 2 pi makes the cast below round down rather
    // than towards zero.
    if (t < 0.0)
        t += 2.0 * 3.14159265358979323846;
    // With 90 degree steps a cursor at 130 degrees has k = 1 and 40 left over, so it stays at 90;
    // at 140 the 50 left over lift k to 2, giving 180.
    int k = static_cast<int>(t / step);
    if (t - k * step > step / 2.0 + 1e-6)
        k++;
    // The distance from the reference within the plane is kept, and the coordinate along the
    // normal is not touched.
    const double dist = std::sqrt(du * du + dv * dv);
    c[u] = static_cast<float>(r[u] + dist * std::cos(k * step));
    c[v] = static_cast<float>(r[v] + dist * std::sin(k * step));
}

// Parallel and perpendicular steps: the point moves onto the line that keeps
// the new segment parallel or perpendicular to the one before. 0 when a
// projection is degenerate.
int ApplyStepConstraints(int r0, ClickPoint& out)
{
    if (bFlag[XMODE_WAIT_POINT] != 1 || !(iToolStepFlags & (STEP_PARALLEL | STEP_PERPENDICULAR)))
        return 1;
    // Without a world point under the cursor the constrained step fails, even if a snap has
    // already found a point.
    if (!r0)
        return 0;
    const int n = iNbPickPoint;
    // Three earlier points are needed: p3 to p2 gives the direction, and p1 is where the new
    // segment starts. With fewer the point passes unchanged.
    if (n < 3)
        return 1;
    const ClickPoint& p1 = pPickPoint[n - 1];
    const ClickPoint& p2 = pPickPoint[n - 2];
    const ClickPoint& p3 = pPickPoint[n - 3];
    const float dx = p2.x - p3.x, dy = p2.y - p3.y, dz = p2.z - p3.z;
    float q[3];
    // Perpendicular takes precedence when both flags are set. f is the foot of p1 on the line p2
    // p3, so the line from p1 to f is square to the earlier segment and the picked point is
    // projected onto it.
    if (iToolStepFlags & STEP_PERPENDICULAR) {
        float f[3];
        if (!Math_ProjectPointOnLine(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z, &f[0], &f[1], &f[2]))
            return 0;
        const float ex = p1.x - f[0], ey = p1.y - f[1], ez = p1.z - f[2];
        int ok;
        // When p1 lies practically on the line p2 p3, p1 and f give no direction. Then p1 is
        // projected onto the parallel through the picked point: with the earlier segment along x,
        // p1 = (12,0,0) and a pick at (15,7,0) give (12,7,0), straight above p1.
        if (ex * ex + ey * ey + ez * ez >= 0.00001f)
            ok = Math_ProjectPointOnLine(out.x, out.y, out.z, p1.x, p1.y, p1.z, f[0], f[1], f[2], &q[0], &q[1], &q[2]);
        else
            ok = Math_ProjectPointOnLine(p1.x, p1.y, p1.z, out.x, out.y, out.z, out.x + dx, out.y + dy, out.z + dz,
                                         &q[0], &q[1], &q[2]);
        if (!ok)
            return 0;
    } else if (!Math_ProjectPointOnLine(out.x, out.y, out.z, p1.x, p1.y, p1.z, p1.x + dx, p1.y + dy, p1.z + dz, &q[0],
                                        &q[1], &q[2])) {
        return 0;
    }
    // The point has moved off whatever it snapped to, so its node data is cleared and its screen
    // position is computed again.
    out = ClickPoint{};
    SetXYZ(out, q[0], q[1], q[2]);
    out.iHitKind = HIT_COMPUTED;
    Project(out);
    return 1;
}

}  // namespace

int Draw_ViewPlane(void) { return Model_ViewPlane(iLastShow); }

void Draw_PlaneAxes(int plane, int* u, int* v, int* normal)
{
    // Plane 1 is y-z and plane 2 is x-z; any other value gives x-y. Callers that must not treat an
    // invalid plane as x-y test for 0 .. 2 first.
    switch (plane) {
    case 1:
        *u = 1;
        *v = 2;
        *normal = 0;
        break;
    case 2:
        *u = 0;
        *v = 2;
        *normal = 1;
        break;
    default:
        *u = 0;
        *v = 1;
        *normal = 2;
        break;
    }
}

void Draw_StatusText(int part, const char* text)
{
    if (hwndStatus)
        SendMessage(hwndStatus, XSB_SETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
}

int Draw_PickPoint(int x, int y, const float* reference, ClickPoint* out)
{
    static const float kOrigin[3] = {0.0f, 0.0f, 0.0f};
    if (!reference)
        reference = kOrigin;
    if (!out || !pCurPov || !pLayer || !pLayerCur)
        return 0;
    const int plane = Draw_ViewPlane();
    const bool shift = KeyDown(VK_SHIFT);
    Draw_XorSnapMarker(nullptr, 0, 0, 1, 1);
    Draw_XorPickedSegment(nullptr, 0, 0, 0, 0, 0, 1, 1);

    *out = ClickPoint{};
    float c[3] = {0.0f, 0.0f, 0.0f};
    // A failure is only remembered here, since node and segment snaps work on screen positions.
    // Construction lines, the angle, grid and free fallbacks and the step constraints do need the
    // world point.
    const int r0 = Model_GetWorldCoord(static_cast<float>(x), static_cast<float>(y), c, &rectDrawWin);
    const int a = Match_Aperture();
    const RECT square = {x - a, y - a, x + a, y + a};
    Layer_ClassifyScreenBoxes(&square);

    // Cleared only for a free point, which then skips the click mode adjustment, the projection
    // and the snap marker.
    bool marker = true;
    bool found = false;
    if (iClickMode != CLICK_ON_PLANE) {
        if (sMatchSystem.bMatchNode == 1 && SnapToNode(x, y, a, *out))
            found = true;
        if (!found && sMatchSystem.bMatchForce == 1) {
            const int r = SnapToSegmentPoint(x, y, reference, *out);
            if (r == 0)
                return 0;
            found = r == 1;
        }
        // While a tool runs, whole segments are offered only if it waits for one. The hit returns
        // at once with the cursor's screen position and no model coordinates, so neither click
        // mode nor step constraints apply.
        if (!found && sMatchSystem.bMatchSegment == 1 && (!bToolRunning || bFlag[XMODE_WAIT_SEGMENT] == 1)) {
            Layer* layer = nullptr;
            int n1 = -1, n2 = -1;
            if (Vector_PickAtPoint(x, y, &layer, &n1, &n2, 0) && layer) {
                *out = ClickPoint{};
                out->sx = static_cast<float>(x);
                out->sy = static_cast<float>(y);
                out->iHitKind = HIT_SEGMENT;
                const Node& na = layer->pNode[n1];
                const Node& nb = layer->pNode[n2];
                Draw_XorPickedSegment(nullptr, Model_TruncToInt(na.sx), Model_TruncToInt(na.sy),
                                      Model_TruncToInt(nb.sx), Model_TruncToInt(nb.sy), layer->iScreenWidth, 0, 0);
                return 1;
            }
        }
        if (!found && sMatchSystem.bMatchEpure == 1 && r0) {
            const int r = SnapToConstructionLine(x, y, a, c, reference, plane, *out);
            if (r == 0)
                return 0;
            found = r == 1;
        }
    }
    if (!found) {
        int slot = -1, index = -1;
        if (KeyDown(VK_CONTROL) && KeyDown(VK_MENU) && Model_FindNearestNode(x, y, &slot, &index)) {
            SetNode(*out, pLayer[slot], index, HIT_NEAREST);
        } else if (!r0) {
            out->iHitKind = HIT_NONE;
            return 0;
        } else if (bToolRunning && (bConstraint == 1 || (shift && !(iToolPickFlags & 0x10000)))) {
            // Works on c in place, so c no longer holds the raw cursor point after this.
            ConstrainAngle(c, reference, plane);
            SetXYZ(*out, c[0], c[1], c[2]);
            out->iHitKind = HIT_COMPUTED;
        } else if (bSnapCursorToGrid == 1) {
            Node n{};
            n.x = c[0];
            n.y = c[1];
            n.z = c[2];
            Draw_SnapToGrid(&n);
            SetXYZ(*out, n.x, n.y, n.z);
            out->iHitKind = HIT_GRID;
        } else {
            SetXYZ(*out, c[0], c[1], c[2]);
            out->sx = static_cast<float>(x);
            out->sy = static_cast<float>(y);
            out->iHitKind = HIT_FREE;
            marker = false;
        }
    }
    if (marker) {
        // Ordinary clicks keep the snapped point. Shift clicks keep it only if its coordinate
        // along the normal equals the grid altitude exactly; the other modes always go to the else
        // branch. There a node at z = 5 over plane 0 with altitude 0 becomes a computed point at z
        // = 0.
        bool onPlane = iClickMode == CLICK_ORDINARY;
        if (iClickMode == CLICK_SHIFT && plane >= 0 && plane <= 2) {
            int u, v, normal;
            Draw_PlaneAxes(plane, &u, &v, &normal);
            onPlane = Coord(*out, normal) == flGridAltitude[plane];
        }
        if (onPlane) {
            out->pLayerIfCurrent = out->pLayer == pLayerCur ? out->pLayer : nullptr;
        } else {
            if (plane >= 0 && plane <= 2) {
                int u, v, normal;
                Draw_PlaneAxes(plane, &u, &v, &normal);
                Coord(*out, normal) = flGridAltitude[plane];
            }
            out->iHitKind = HIT_COMPUTED;
            out->pLayerIfCurrent = nullptr;
        }
        // Has to follow the altitude change, which can shift the point on screen.
        Project(*out);
        Draw_XorSnapMarker(nullptr, Model_TruncToInt(out->sx), Model_TruncToInt(out->sy), 0, 0);
    }
    return ApplyStepConstraints(r0, *out);
}

int Draw_PickOnGrids(int x, int y, const float* reference, ClickPoint* out)
{
    const int result = Draw_PickPoint(x, y, reference, out);
    // The first pick decides whether grids are compared at all: a snapped, constrained or failed
    // pick is returned as it is, and so is any pick in an orthographic view.
    if (Model_IsOrthoView(iLastShow) || bGridVisible != 1 || bThreeGrids != 1 || bAutoSwitchGrid != 1 ||
        out->iHitKind != HIT_FREE)
        return result;
    const int before = iCurGrid;
    ClickPoint pick[3];
    int r[3];
    float w[3] = {0.0f, 0.0f, 0.0f};
    // The work plane axes must be set again after each change of iCurGrid, before the pick that
    // depends on them.
    for (int g = 0; g < 3; ++g) {
        iCurGrid = g;
        Model_SetWorkPlaneAxes();
        r[g] = Draw_PickPoint(x, y, reference, &pick[g]);
        if (r[g] == 1) {
            Node n{};
            n.x = pick[g].x;
            n.y = pick[g].y;
            n.z = pick[g].z;
            float cam[3] = {0.0f, 0.0f, 0.0f};
            Model_GetScreenCoord(&n, cam, &rectDrawWin);
            w[g] = cam[2];
        }
    }
    int chosen = -1;
    // The smallest camera depth wins, and on a tie the lower grid. With depths 50, 30 and 40 grid
    // 0 loses to grid 1, which is not behind grid 2, so 1 is chosen; with 50, 30 and 20 the inner
    // test turns that into 2.
    if (r[0] == 1 && w[0] > 0.0f && !(r[1] == 1 && w[0] > w[1]) && !(r[2] == 1 && w[0] > w[2]))
        chosen = 0;
    else if (r[1] == 1 && w[1] > 0.0f && !(r[0] == 1 && w[1] > w[0]))
        chosen = (r[2] == 1 && w[1] > w[2]) ? 2 : 1;
    else if (r[2] == 1)
        chosen = 2;
    // No grid gave a usable point, so the grid and axes from before the trial picks are put back.
    if (chosen < 0) {
        iCurGrid = before;
        Model_SetWorkPlaneAxes();
        InvariantBox("draw", 4169);
        return 0;
    }
    *out = pick[chosen];
    iCurGrid = chosen;
    Model_SetWorkPlaneAxes();
    Model_SetWindowTitle();
    if (chosen != before && hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
    return 1;
}

void Draw_SetCurrentPointMarker(int x, int y)
{
    int mx, my;
    // A free pick has no point of its own to mark, so the nearest node is used instead; if there
    // is none, history and marker stay as they are.
    if (pickCur.iHitKind == HIT_FREE || pickCur.iHitKind == HIT_NONE) {
        int slot = -1, index = -1;
        if (!Model_FindNearestNode(x, y, &slot, &index))
            return;
        Layer* layer = pLayer[slot];
        Draw_PushNodePoint(layer, index);
        mx = Model_TruncToInt(layer->pNode[index].sx);
        my = Model_TruncToInt(layer->pNode[index].sy);
        Node_ShowStatus(layer, index);
    } else {
        Draw_PushPoint(&pickCur);
        mx = Model_TruncToInt(pickCur.sx);
        my = Model_TruncToInt(pickCur.sy);
    }
    if (hwndDraw) {
        HDC dc = GetDC(hwndDraw);
        // The tip sits one pixel below the point. It is listed twice because Polyline does not
        // close the figure.
        const POINT tri[4] = {{mx, my + 1}, {mx + 3, my + 4}, {mx - 3, my + 4}, {mx, my + 1}};
        Polyline(dc, tri, 4);
        ReleaseDC(hwndDraw, dc);
    }
    ptCurPointMarker = POINT{mx, my};
    // The current point heads its layer's selection.
    Layer* layer = pickHistory[0].pLayer;
    // The layer from the history is read only after it has been found in pLayer. The node trades
    // places with the head of the selection, so the rest keeps its order, and SnapToNode then
    // meets it first.
    for (int i = iFirstLayer; layer && i <= iLastLayer; ++i) {
        if (pLayer[i] != layer)
            continue;
        for (int s = 1; s < layer->iNbSelection; ++s)
            if (layer->pSelection[s] == pickHistory[0].iNode) {
                const int t = layer->pSelection[0];
                layer->pSelection[0] = layer->pSelection[s];
                layer->pSelection[s] = t;
                break;
            }
    }
}

void Draw_FeedNumericPoint(float x, float y, float z)
{
    if (bFlag[XMODE_WAIT_POINT] != 1 && bFlag[XMODE_WAIT_SEGMENT] != 1)
        return;
    Interactive_EraseFeedback();
    ClickPoint p{};
    SetXYZ(p, x, y, z);
    // FLT_MAX in y marks input that is not a position: the tool still receives it, but it is
    // neither projected nor put in the pick history.
    if (y != FLT_MAX)
        Project(p);
    // If the tool refuses the point, its wait flags stay set and it goes on waiting.
    if (!Interactive_AddPoint(&p))
        return;
    if (y != FLT_MAX)
        Draw_PushPoint(&p);
    // A tool waiting for a point is resumed by a posted command, which runs only after this call
    // has returned to the message loop. Otherwise the point was the first end of a segment and the
    // second is asked for.
    if (bFlag[XMODE_WAIT_POINT] == 1) {
        bFlag[XMODE_WAIT_POINT] = 0;
        PostMessage(hwndMain, WM_COMMAND, CMD_TOOL_RESUME, 0);
        return;
    }
    Draw_WaitForSecondSegmentEnd();
}

void Draw_WaitForSecondSegmentEnd(void)
{
    Draw_StatusText(STATUS_PROMPT, LS(kStrSecondSegmentNode));
    // Trading the segment wait for a point wait makes the next point, typed or clicked, the
    // segment's second end.
    bFlag[XMODE_WAIT_SEGMENT] = 0;
    bFlag[XMODE_WAIT_POINT] = 1;
    bToolPickMode = 1;
    bToolFeedbackDrawn = 0;
    iToolPickFlags = 1;
    iToolPickParam = 0;
    iToolCursor = TOOL_CURSOR_POINT;
    // Asks for the cursor to be set again, so its shape changes without waiting for the mouse to
    // move.
    if (hwndDraw)
        PostMessage(hwndDraw, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwndDraw), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

void Draw_ProjectClickPoint(ClickPoint* point)
{
    if (point)
        Project(*point);
}
