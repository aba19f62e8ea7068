// Extrusion, revolution, covering and tubing of the node selection. Every
// copy goes through a memory Bloc of the selection, so that the segments,
// facets and (when wanted) objects among the selected nodes come along; the
// sorted selection gives the index of every copy of every node.
#include "model/sweep.h"

#include <cmath>
#include <vector>

#include "model/bloc.h"
#include "model/extrema.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/selcopy.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"

namespace {
// The revolution's settings dialog, set at start-up by the tools.
RevolutionDialogProc pfnRevolutionDialog = nullptr;
}  // namespace

void Selection_SetRevolutionDialog(RevolutionDialogProc dialog) { pfnRevolutionDialog = dialog; }

int iElevationNbStorey = 1;
float flElevationStep[3] = {0, 0, 0};
int bElevationLinks = 1;
// Exactly 3 asks for triangles on the sides; other values do not. Whether there are sides at all
// is decided by the facets argument of Selection_Elevation.
int iElevation_Facette = 3;
float flRevolutionArc = 360;
int iRevolutionNbStep = 4;
int bRevolutionLinks = 1;
// 0 or less makes no side facets, 3 makes triangles, and other positive values make sides that are
// not split into triangles.
int iRevolutionFacet = 4;
float flCouvrageAltitude = 0;
int bCouvrageLinks = 1, bCouvrageFacets = 1;
int bTubeScaleProfile = 0, bTubeScaleLinear = 1;
float flTubeScaleCoef[3] = {1, 1, 1};
int bTubeRotateProfile = 0, bTubeRotateLinear = 1;
float flTubeRotateAngle = 0;
int bTubeOnNode = 0, bTubeAlignProfile = 0;
int bTubeLinks = 1, bTubeFacets = 1, bTubeFacet3Sides = 1;

namespace {

const float kRadPerDeg = 0.017453292f;

// Node indices stay within what a facet reference can hold.
bool RoomFor(const Layer* l, int copies, int n)
{
    // Two limits apply: the node total must fit the facet mask, and the node array must stay
    // within INT32_MAX bytes. The sums are widened to 64 bits first, since copies * n could
    // overflow an int.
    return int64_t(l->iNbNode) + int64_t(copies) * n <= int64_t(FACET_NODE_MASK) &&
           (int64_t(l->iNbNode) + int64_t(copies) * n) * int64_t(sizeof(Node)) <= INT32_MAX;
}

// The axis normal to the view plane: 0 X, 1 Y, 2 Z, -1 none.
int ViewNormalAxis()
{
    switch (Math_GetWorkPlane()) {
    case 0: return 2;
    case 1: return 0;
    case 2: return 1;
    default: return -1;
    }
}

// Turns p about X by ax, then about Y by ay.
void Turn(double* p, double ax, double ay)
{
    // Both results are computed before either is stored, because each needs the old y and z. The
    // second turn then has to start from the z left by the first.
    double y = p[1] * std::cos(ax) - p[2] * std::sin(ax), z = p[1] * std::sin(ax) + p[2] * std::cos(ax);
    p[1] = y;
    p[2] = z;
    double x = p[0] * std::cos(ay) + p[2] * std::sin(ay);
    z = -p[0] * std::sin(ay) + p[2] * std::cos(ay);
    p[0] = x;
    p[2] = z;
}

// The inverse of Turn.
void TurnBack(double* p, double ax, double ay)
{
    // The two turns are undone in reverse order, Y first and then X; the same order as in Turn
    // would not give the point back.
    double x = p[0] * std::cos(ay) - p[2] * std::sin(ay), z = p[0] * std::sin(ay) + p[2] * std::cos(ay);
    p[0] = x;
    p[2] = z;
    double y = p[1] * std::cos(ax) + p[2] * std::sin(ax);
    z = -p[1] * std::sin(ax) + p[2] * std::cos(ax);
    p[1] = y;
    p[2] = z;
}

// The two angles of Turn that bring direction d onto +Z.
void AnglesToZ(const double* d, double* ax, double* ay)
{
    *ax = std::atan2(d[1], d[2]);
    // After the turn about X, d lies in the XZ plane with x unchanged and this length along +Z;
    // the second angle then removes x. For d = (1, 0, 0) the angles are 0 and -90 degrees, and
    // Turn gives (0, 0, 1).
    double zz = std::hypot(d[1], d[2]);
    *ay = std::atan2(-d[0], zz);
}

void ReadNode(const Node& n, double* p)
{
    p[0] = n.x;
    p[1] = n.y;
    p[2] = n.z;
}

void WriteNode(Node& n, const double* p)
{
    n.x = float(p[0]);
    n.y = float(p[1]);
    n.z = float(p[2]);
}

bool Normalize(double* v)
{
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negated comparison so that a NaN length is refused too. On failure v is left
    // unscaled, and callers must replace it or give up.
    if (!(len > 1e-12) || !std::isfinite(len))
        return false;
    for (int a = 0; a < 3; a++)
        v[a] /= len;
    return true;
}

// One copy of the layer's selection read back with the options; on success
// the copy is the layer's selection when source.bSelect is set.
bool CopySelection(Layer* l, const BlocSource& source, void* bloc = nullptr)
{
    // Without a Bloc from the caller, the selection is written afresh at each call, so a series of
    // calls with bSelect set copies the previous copy. A Bloc passed in is read as it is and stays
    // the caller's to free.
    void* own = bloc ? nullptr : SelCopy_Write(l);
    void* b = bloc ? bloc : own;
    if (!b)
        return false;
    int ok = SelCopy_Read(l, b, source);
    if (own)
        Model_FreeBloc(own);
    return ok != 0;
}

// The mean position of the saved selection.
void Centroid(const Layer* l, const SelCopyState& state, double* c)
{
    c[0] = c[1] = c[2] = 0;
    // Reads the saved indices and not the current selection, so it must run while they still name
    // the originals. The division needs a non-empty saved selection.
    for (int k : state.saved) {
        c[0] += l->pNode[k].x;
        c[1] += l->pNode[k].y;
        c[2] += l->pNode[k].z;
    }
    for (int a = 0; a < 3; a++)
        c[a] /= state.Count();
}

// Makes `copies` copies of the selection of every concerned layer through
// copy(layer), then selects them and joins them to the originals by links
// and side facets. 0 when a layer had no room or a copy failed; the layers
// after it are left alone.
template <typename Copy> int CopyOnEveryLayer(int copies, bool links, bool facets, bool triangles, Copy&& copy)
{
    int ok = 1;
    WaitCursor(1);
    Object_NameCacheScope(1);
    for (int s = iFirstLayer; s <= iLastLayer && ok; s++) {
        Layer* l = pLayer[s];
        if (!SelCopy_Concerned(l))
            continue;
        SelCopyState state;
        if (!SelCopy_Begin(l, &state))
            continue;
        // Tested before the first copy, so a refused layer receives none of its copies rather than
        // some of them.
        if (!RoomFor(l, copies, state.Count())) {
            ErrorBeep(0, __FILE__, __LINE__);
            ok = 0;
            break;
        }
        // Counted before the copies bring in segments of their own, because SelCopy_AddSideFacets
        // is given the number the layer had at the start.
        const int nbVector = l->iNbVector;
        if (!(ok = copy(l)))
            break;
        // Takes the copies to be one unbroken block behind the original nodes: with 100 nodes, 8
        // selected and 3 copies, nodes 100 to 123. The callback must therefore append exactly
        // Count() nodes per copy and no others.
        SelCopy_SelectRange(l, state.oldCount, copies * state.Count());
        Model_CalculLayerWorldExtrema(l);
        if (links)
            SelCopy_AddLinks(l, state, copies, 0);
        if (facets)
            SelCopy_AddSideFacets(l, state, nbVector, copies, triangles, SelCopy_FrontColor());
    }
    Object_NameCacheScope(0);
    WaitCursor(0);
    // Done after a failure as well, since earlier layers may already have received their copies
    // and side facets.
    if (iSelectMode == SELECT_FACETS)
        SelCopy_RebuildFacetSelection();
    return ok;
}

}  // namespace

int Selection_Elevation(int storeys, float dx, float dy, float dz, int links, int facets)
{
    if (storeys < 1)
        return 0;
    return CopyOnEveryLayer(storeys, links, facets, iElevation_Facette == 3, [&](Layer* l) {
        BlocSource src;
        BlocSource_Init(&src);
        src.dX = dx;
        src.dY = dy;
        src.dZ = dz;
        src.bSelect = 1;
        src.bSkipObjects = links;
        // Each copy is taken from the one before, so storey k lies k steps away.
        bool ok = true;
        // This depends on bSelect: each copy becomes the selection that the next call writes out.
        // With dz = 3 and three storeys the copies lie at 3, 6 and 9; without the reselection they
        // would all lie at 3.
        for (int k = 0; k < storeys && ok; k++)
            ok = CopySelection(l, src);
        return ok;
    });
}

void Revolution_GetDefaults(RevolutionSettings* r)
{
    *r = RevolutionSettings{};
    r->bOrthogonal = 1;
    int normal = ViewNormalAxis();
    // iAxis has its own numbering, 0 for Z, 1 for X and 2 for Y, unlike ViewNormalAxis. The
    // default turns about the view normal, or about Z when there is none.
    r->iAxis = normal == 0 ? 1 : normal == 1 ? 2 : 0;
    SelCopy_PickedPoint(0, r->flPoint1);
    SelCopy_PickedPoint(1, r->flPoint2);
    r->flArc = flRevolutionArc;
    r->iNbStep = iRevolutionNbStep;
    r->bLinks = bRevolutionLinks;
    r->iFacet = iRevolutionFacet;
}

void Selection_Revolution(void)
{
    RevolutionSettings r;
    Revolution_GetDefaults(&r);
    if (pfnRevolutionDialog) {
        // The dialog handles the axis as a float, so it travels in a local. Arc, step count, links
        // and facet kind are edited directly in their globals, which keeps them for next time, and
        // are copied into r after IDOK.
        float axis = float(r.iAxis);
        if (pfnRevolutionDialog(&r.bOrthogonal, &axis, &r.flCentre[0], &r.flCentre[1], &r.flPoint1[0], &r.flPoint1[1],
                                &r.flPoint1[2], &r.flPoint2[0], &r.flPoint2[1], &r.flPoint2[2], &flRevolutionArc,
                                &iRevolutionNbStep, &r.flShift[0], &r.flShift[1], &r.flShift[2], &bRevolutionLinks,
                                &iRevolutionFacet) != IDOK)
            return;
        // The fraction is dropped, so 1.9 becomes axis 1, and a value that is not finite becomes
        // 0. Whether the axis is in range is left to Selection_Revolve.
        r.iAxis = std::isfinite(axis) ? int(axis) : 0;
        r.flArc = flRevolutionArc;
        r.iNbStep = iRevolutionNbStep;
        r.bLinks = bRevolutionLinks;
        r.iFacet = iRevolutionFacet;
    }
    Selection_Revolve(&r);
}

int Selection_Revolve(const RevolutionSettings* r)
{
    // Bad settings are refused before any layer is touched. A negative arc passes and turns the
    // other way.
    if (!r || r->iNbStep < 1 || r->iAxis < 0 || r->iAxis > 2 || !std::isfinite(r->flArc)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    // The free axis is brought onto Z through the origin for the copies.
    double p1[3] = {r->flPoint1[0], r->flPoint1[1], r->flPoint1[2]};
    double dir[3] = {r->flPoint2[0] - p1[0], r->flPoint2[1] - p1[1], r->flPoint2[2] - p1[2]};
    double ax = 0, ay = 0;
    if (!r->bOrthogonal) {
        // Two points that coincide give no direction for the free axis, so the revolution is
        // refused while no node has moved yet.
        if (!Normalize(dir)) {
            ErrorBeep(0, __FILE__, __LINE__);
            return 0;
        }
        AnglesToZ(dir, &ax, &ay);
    }
    const int done = CopyOnEveryLayer(r->iNbStep, r->bLinks, r->iFacet > 0, r->iFacet == 3, [&](Layer* l) {
        // The whole layer is turned, not just its selection, since the return below runs over all
        // its nodes. This must come before SelCopy_Write, so that the Bloc holds the profile in
        // the turned frame.
        if (!r->bOrthogonal)
            for (int i = 0; i < l->iNbNode; i++) {
                double p[3];
                ReadNode(l->pNode[i], p);
                for (int a = 0; a < 3; a++)
                    p[a] -= p1[a];
                Turn(p, ax, ay);
                WriteNode(l->pNode[i], p);
            }
        void* bloc = SelCopy_Write(l);
        bool ok = bloc != nullptr;
        // In the turned frame the free axis is Z through the origin, hence a zero centre and axis
        // 0 whatever iAxis says.
        const float c1 = r->bOrthogonal ? r->flCentre[0] : 0, c2 = r->bOrthogonal ? r->flCentre[1] : 0;
        const int axis = r->bOrthogonal ? r->iAxis : 0;
        for (int k = 1; k <= r->iNbStep && ok; k++) {
            BlocSource src;
            BlocSource_Init(&src);
            src.bTransform = 1;
            // Each copy is read from the same Bloc of the originals, so shift and angle are totals
            // for step k and not increments. A shift along the axis gives a helix.
            src.dX = float(k) * r->flShift[0];
            src.dY = float(k) * r->flShift[1];
            src.dZ = float(k) * r->flShift[2];
            // Degrees become radians here. An arc of 360 in 4 steps gives 90, 180, 270 and 360
            // degrees, so with no shift the fourth copy falls back on the originals.
            const float angle = float(k) * r->flArc / float(r->iNbStep) * kRadPerDeg;
            // The two centre values are the coordinates across the axis, in X, Y, Z order: Y and Z
            // for axis 1, X and Z for axis 2, X and Y for axis 0.
            if (axis == 1) {
                src.flCenter[1] = c1;
                src.flCenter[2] = c2;
                src.flAngle[0] = angle;
            } else if (axis == 2) {
                src.flCenter[0] = c1;
                src.flCenter[2] = c2;
                src.flAngle[1] = angle;
            } else {
                src.flCenter[0] = c1;
                src.flCenter[1] = c2;
                src.flAngle[2] = angle;
            }
            src.bSkipObjects = r->bLinks;
            src.bSkipCotations = 1;
            ok = CopySelection(l, src, bloc);
        }
        if (bloc)
            Model_FreeBloc(bloc);
        // Runs after a failed copy too, otherwise the layer would stay in the turned frame.
        // iNbNode is read again here, so the new copies are brought back along with the originals.
        if (!r->bOrthogonal)
            for (int i = 0; i < l->iNbNode; i++) {
                double p[3];
                ReadNode(l->pNode[i], p);
                TurnBack(p, ax, ay);
                for (int a = 0; a < 3; a++)
                    p[a] += p1[a];
                WriteNode(l->pNode[i], p);
            }
        return ok;
    });
    SelCopy_Recalc();
    return done;
}

void Selection_Couvrage(void)
{
    const int axis = ViewNormalAxis();
    WaitCursor(1);
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!SelCopy_Concerned(l))
            continue;
        SelCopyState state;
        if (!SelCopy_Begin(l, &state))
            continue;
        double c[3];
        Centroid(l, state, c);
        // The apex is raised from the centroid along the view normal; when no work plane gives a
        // normal, it stays at the centroid.
        if (axis >= 0)
            c[axis] += flCouvrageAltitude;
        if (!Node_Add(l, float(c[0]), float(c[1]), float(c[2]), NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0))
            break;
        const int apex = l->iNbNode - 1;
        if (bCouvrageLinks) {
            VectorReuse segments(l);
            for (int k : state.saved)
                segments.Add(k, apex);
        }
        // Two nodes would give the same triangle twice, once each way round.
        if (bCouvrageFacets && state.Count() >= 3)
            for (int p = 0; p < state.Count(); p++) {
                // Neighbours are taken in saved order and the last joins the first: four nodes
                // give the pairs 0-1, 1-2, 2-3 and 3-0. A pair becomes a triangle with the apex
                // only if a segment already joins its two nodes.
                int a = state.saved[p], b = state.saved[(p + 1) % state.Count()];
                if (Vector_Find(l, a, b) >= 0)
                    Facet_Add(l, 1, SelCopy_FrontColor(), 3, a, b, apex, NODE_NONE, nullptr, 0, 0);
            }
        SelCopy_SelectRange(l, apex, 1);
        Model_CalculLayerWorldExtrema(l);
    }
    WaitCursor(0);
    Layer_ShowNodeCount();
}

namespace {

// The chain of segments from start: start, its first neighbour, then each
// time a neighbour other than the node just left. Empty when the chain runs
// longer than the layer has nodes (it loops back on itself).
std::vector<int> PathChain(const Layer* path, int start)
{
    std::vector<int> chain;
    if (start < 0 || start >= path->iNbNode)
        return chain;
    chain.push_back(start);
    int previous = -1, current = start;
    for (;;) {
        int restart = 1, next = -1;
        for (int m = Vector_NextNeighbour(path, current, &restart); m >= 0;
             m = Vector_NextNeighbour(path, current, &restart))
            if (m != previous) {
                next = m;
                break;
            }
        if (next < 0)
            break;
        // Tested before the push, so an open chain through every node of the layer is kept, having
        // already ended for want of a neighbour. In a layer that is just a ring of four nodes, the
        // fifth step finds the chain full and returns nothing.
        if (int(chain.size()) >= path->iNbNode)
            return {};
        chain.push_back(next);
        previous = current;
        current = next;
    }
    return chain;
}

double ScaleFactor(float coef, double r, int linear)
{
    // Both forms give 1 at r = 0 and coef at r = 1. Halfway with coef 3, the linear one gives 2
    // and the other 1 + 0.25 * 2 = 1.5; for coef 0.5 at r = 0.25, the square root gives 1 - 0.5 *
    // 0.5 = 0.75.
    if (linear)
        return 1 + (coef - 1) * r;
    return coef >= 1 ? 1 + r * r * (coef - 1) : 1 - std::sqrt(r) * (1 - coef);
}

}  // namespace

int Selection_Tubage(Layer* l, Layer* path, int start, Layer* pickedLayer, int pickedNode)
{
    if (!l || !path || !SelCopy_Concerned(l)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    const std::vector<int> chain = PathChain(path, start);
    if (chain.size() < 3) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    // A factor reaching 0 on the way would make the next ratio infinite.
    if (bTubeScaleProfile)
        for (float coef : flTubeScaleCoef)
            if (!(coef > 0) || !std::isfinite(coef)) {
                ErrorBeep(0, __FILE__, __LINE__);
                return 0;
            }
    // The path is copied out before anything is added: it may be in the same layer as the profile,
    // whose node array grows and whose nodes may be moved below.
    std::vector<double> pts(chain.size() * 3);
    for (size_t i = 0; i < chain.size(); i++)
        ReadNode(path->pNode[chain[i]], &pts[i * 3]);
    std::vector<double> covered(chain.size(), 0);
    for (size_t i = 1; i < chain.size(); i++) {
        const double* a = &pts[(i - 1) * 3];
        const double* b = &pts[i * 3];
        covered[i] = covered[i - 1] + std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                                (b[2] - a[2]) * (b[2] - a[2]));
    }
    const double total = covered.back();
    if (!(total > 0)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }

    SelCopyState state;
    if (!SelCopy_Begin(l, &state))
        return 0;
    // The picked node serves as the profile's reference point, so it must belong to this layer and
    // be among its selected nodes.
    if (bTubeOnNode == 1 && (pickedLayer != l || !state.Selected(pickedNode))) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    const int copies = int(chain.size()) - 1;
    if (!RoomFor(l, copies, state.Count())) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    const int nbVector = l->iNbVector;
    double ref[3] = {0, 0, 0};
    if (bTubeOnNode == 1) {
        ReadNode(l->pNode[pickedNode], ref);
    } else {
        Centroid(l, state, ref);
    }
    WaitCursor(1);
    // The originals themselves are moved, so that the reference point sits on the first path node;
    // ref has to follow them, as the cutting planes below pass through it.
    if (bTubeAlignProfile) {
        double shift[3] = {pts[0] - ref[0], pts[1] - ref[1], pts[2] - ref[2]};
        for (int k : state.saved) {
            double p[3];
            ReadNode(l->pNode[k], p);
            for (int a = 0; a < 3; a++)
                p[a] += shift[a];
            WriteNode(l->pNode[k], p);
        }
        for (int a = 0; a < 3; a++)
            ref[a] = pts[a];
    }

    Object_NameCacheScope(1);
    // Each copy is made from the one before, already scaled and twisted. What has been applied so
    // far is remembered, so that only the difference is added at each step.
    double previousScale[3] = {1, 1, 1}, previousTwist = 0;
    int ok = 1;
    for (int i = 1; i <= copies && ok; i++) {
        const double* P = &pts[(i - 1) * 3];
        const double* C = &pts[i * 3];
        double step[3] = {C[0] - P[0], C[1] - P[1], C[2] - P[2]};
        double d1[3] = {step[0], step[1], step[2]}, d2[3];
        if (!Normalize(d1))
            continue;  // a repeated path node adds no copy
        if (i < copies) {
            const double* N = &pts[(i + 1) * 3];
            for (int a = 0; a < 3; a++)
                d2[a] = N[a] - C[a];
            if (!Normalize(d2))
                std::copy(d1, d1 + 3, d2);
        } else {
            std::copy(d1, d1 + 3, d2);
        }
        // The sum of two unit directions is the normal of the plane that halves the bend, so the
        // tubes on both sides meet in a mitre.
        double n[3] = {d1[0] + d2[0], d1[1] + d2[1], d1[2] + d2[2]};
        // A U-turn has no bisecting plane: cut square to the incoming segment.
        if (!Normalize(n))
            std::copy(d1, d1 + 3, n);

        BlocSource src;
        BlocSource_Init(&src);
        src.bSelect = 1;
        src.bSkipObjects = bTubeLinks;
        src.bSkipCotations = 1;
        if (!(ok = CopySelection(l, src)))
            break;
        // The copy just read is the last Count() nodes of the layer, still in the place of the
        // previous section; the loops below work on this block alone.
        const int first = l->iNbNode - state.Count();
        for (int a = 0; a < 3; a++)
            ref[a] += step[a];
        // Each node slides along the segment until it meets the plane through ref with normal n.
        // For a step of (10, 0, 0) turning towards +Y, with ref at (10, 0, 0), a node at (0, 2, 0)
        // has t = 0.8 and lands on (8, 2, 0), in the plane x + y = 10. When the segment is almost
        // parallel to the plane, t = 1 simply applies the whole step.
        const double along = n[0] * step[0] + n[1] * step[1] + n[2] * step[2];
        const double nRef = n[0] * ref[0] + n[1] * ref[1] + n[2] * ref[2];
        for (int k = first; k < l->iNbNode; k++) {
            double q[3];
            ReadNode(l->pNode[k], q);
            double t = std::fabs(along) > 1e-12 ? (nRef - (n[0] * q[0] + n[1] * q[1] + n[2] * q[2])) / along : 1;
            for (int a = 0; a < 3; a++)
                q[a] += t * step[a];
            WriteNode(l->pNode[k], q);
        }
        const double r = covered[i] / total;
        if (bTubeScaleProfile) {
            // With a linear coefficient of 3 and two equal segments, the factors are 2 and 3, so
            // the ratios are 2 and 1.5. The division holds because the coefficients were checked
            // above 0 and a factor stays between 1 and its coefficient.
            double ratio[3];
            for (int a = 0; a < 3; a++) {
                double f = ScaleFactor(flTubeScaleCoef[a], r, bTubeScaleLinear);
                ratio[a] = f / previousScale[a];
                previousScale[a] = f;
            }
            for (int k = first; k < l->iNbNode; k++) {
                double q[3];
                ReadNode(l->pNode[k], q);
                for (int a = 0; a < 3; a++)
                    q[a] = ref[a] + ratio[a] * (q[a] - ref[a]);
                WriteNode(l->pNode[k], q);
            }
        }
        if (bTubeRotateProfile) {
            const double angle = double(flTubeRotateAngle) * kRadPerDeg;
            // This is the total twist due at this path node. For 90 degrees over two equal
            // segments, the linear form turns 45 and 45; the other reaches 22.5 and then 90, so it
            // turns 22.5 and 67.5.
            const double f = bTubeRotateLinear ? angle * r : angle * r * r;
            const double turn = f - previousTwist;
            previousTwist = f;
            double ax, ay;
            // The twist is about n through ref: the node is taken relative to ref, n is brought
            // onto Z, the turn is made in XY, and both changes are undone.
            AnglesToZ(n, &ax, &ay);
            for (int k = first; k < l->iNbNode; k++) {
                double q[3];
                ReadNode(l->pNode[k], q);
                for (int a = 0; a < 3; a++)
                    q[a] -= ref[a];
                Turn(q, ax, ay);
                const double x = q[0] * std::cos(turn) - q[1] * std::sin(turn);
                q[1] = q[0] * std::sin(turn) + q[1] * std::cos(turn);
                q[0] = x;
                TurnBack(q, ax, ay);
                for (int a = 0; a < 3; a++)
                    q[a] += ref[a];
                WriteNode(l->pNode[k], q);
            }
        }
    }
    Object_NameCacheScope(0);
    // Counted from the nodes really added, since repeated path nodes make no copy and a failure
    // stops early. With 100 nodes at the start, 124 now and 8 in the profile, 3 copies were made.
    const int made = (l->iNbNode - state.oldCount) / state.Count();
    if (ok) {
        if (bTubeLinks)
            SelCopy_AddLinks(l, state, made, 1);
        if (bTubeFacets)
            SelCopy_AddSideFacets(l, state, nbVector, made, bTubeFacet3Sides, SelCopy_FrontColor());
    }
    // The copies made before a failure stay and become the selection, but they get no links or
    // side facets.
    SelCopy_SelectRange(l, state.oldCount, made * state.Count());
    Model_CalculLayerWorldExtrema(l);
    WaitCursor(0);
    SelCopy_Recalc();
    return ok;
}
