// Handlers of the construction tools on nodes and segments: each reads the
// running tool's picked points from the end, changes the current layer,
// draws the change at once and answers 1 to go on or 0 to abandon the tool.
#include <algorithm>
#include <cmath>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/linestyle.h"
#include "views/pick.h"
#include "views/vectordlg.h"

#include "dimensions/cotation.h"
#include "tools/handlerframe.h"
#include "tools/segtools.h"

// Most handlers follow one path: answer 1 when too few points are picked, work out the geometry,
// open a HandlerFrame on the layer, make the nodes, then join them. A refused frame or node
// answers 0. The picked points are shared with the script's other steps, and some handlers write
// the new node back into them. Handlers that open or divide a segment finish with FollowNewNodes,
// so that faces and hatches along it gain the same nodes. The angles and lengths below keep the
// last dialog entries between runs.
float flConstrainedSegAngle = 0.0f;
float flConstrainedSegLength = 0.0f;
float flConstrainedSegAltitude = 0.0f;
// The distances from the first and from the second picked point to the apexes, in that order.
float flTriangulationL1 = 0.0f;
float flTriangulationL2 = 0.0f;

namespace {

// Point k from the end of the picked points (1 the last).
ClickPoint& Back(int k) { return pPickPoint[iNbPickPoint - k]; }

// Must come before Back(k): with three points picked, Back(4) would read index -1. It also
// guarantees a current layer to the code after it.
bool Has(int n) { return iNbPickPoint >= n && pLayerCur; }

// Faces and hatches that ran along a->b take the new nodes, in their order
// from a to b whatever order they were made in.
void FollowNewNodes(Layer* layer, int a, int b, std::vector<int> nodes)
{
    if (!layer || nodes.empty() || !Model_IsValidNodeIndex(layer, a) || !Model_IsValidNodeIndex(layer, b))
        return;
    const Node& na = layer->pNode[a];
    const Node& nb = layer->pNode[b];
    const double d[3] = {double(nb.x) - na.x, double(nb.y) - na.y, double(nb.z) - na.z};
    auto along = [&](int k) {
        const Node& n = layer->pNode[k];
        return (n.x - na.x) * d[0] + (n.y - na.y) * d[1] + (n.z - na.z) * d[2];
    };
    // The dot product with a->b gives the order without normalising: with a at x = 0 and b at x =
    // 10, nodes at 7 and 3 score 70 and 30, so 3 comes first. Equal scores keep their creation
    // order, hence the stable sort.
    std::stable_sort(nodes.begin(), nodes.end(), [&](int p, int q) { return along(p) < along(q); });
    std::vector<int> facets;
    for (int f = 0; f < layer->iNbFacet; ++f) {
        int direction;
        // The direction found is not needed further on: the insertion gets a and b themselves, and
        // the nodes are already sorted from a to b.
        if (Facet_FindNodeRun(layer, f, 2, a, b, 0, 0, &direction) >= 0)
            facets.push_back(f);
    }
    if (!facets.empty())
        Facet_InsertNodesInEdge(layer, facets.data(), static_cast<int>(facets.size()), nodes.data(),
                                static_cast<int>(nodes.size()), a, b);
    std::vector<int> dims;
    for (int d = 0; d < layer->iNbCotation; ++d) {
        int direction;
        if (Cotation_FindPolygonEdge(layer, d, a, b, &direction).iFirst >= 0)
            dims.push_back(d);
    }
    if (!dims.empty())
        Cotation_InsertNodesInPolygons(layer, dims.data(), static_cast<int>(dims.size()), nodes.data(),
                                       static_cast<int>(nodes.size()), a, b);
}

// Gives -1 after a beep when the view shows none of the planes 0 to 2. The callers then answer 1,
// so the tool stays active and the layer is untouched.
int PlaneOrBeep()
{
    const int plane = Draw_ViewPlane();
    if (plane < 0 || plane > 2) {
        ErrorBeep(0, __FILE__, __LINE__);
        return -1;
    }
    return plane;
}

void PlaneAxes(int plane, int* h, int* v, int* d) { Draw_PlaneAxes(plane, h, v, d); }

bool IsCurrentNode(const ClickPoint& p)
{
    // A node number means something only inside its own layer, so the layer is compared first; the
    // same number could be valid here and name a different node.
    return p.pLayerIfCurrent == pLayerCur && Model_IsValidNodeIndex(pLayerCur, p.iNode);
}

// The layer of a picked node, registered for undo; null when refused.
Layer* NodeLayer(const ClickPoint& p)
{
    // A point that is not on a valid node falls back to the current layer, so the result is null
    // only when there is no current layer either.
    return p.pLayer && Model_IsValidNodeIndex(p.pLayer, p.iNode) ? p.pLayer : pLayerCur;
}

}  // namespace

int Interactive_CreateNode(const Script* step)
{
    if (!Has(1))
        return 1;
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    ClickPoint& last = Back(1);
    // With i64Param1 at 0, a click on a node of the current layer only selects it. With another
    // value a second node is made at the same place.
    if (IsCurrentNode(last) && step && step->i64Param1 == 0) {
        int position;
        // The node is added only when it is not yet selected, so a repeated click does not enter
        // it twice.
        if (!Node_FindInSelection(Layer_GetIndex(pLayerCur), last.iNode, &position))
            Selection_AddNode(pLayerCur, last.iNode, 0, 0, 1);
        return 1;
    }
    const int k = f.NewNode(last.x, last.y, last.z);
    if (k < 0)
        return 0;
    // The picked point now stands for the new node, so later steps that read it find a node of the
    // current layer and not a bare position.
    last.pLayerIfCurrent = last.pLayer = pLayerCur;
    last.iNode = k;
    return 1;
}

int Interactive_CreateSegment(const Script*)
{
    if (!Has(2))
        return 1;
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const int a = f.TakeOrCreate(Back(2));
    const int b = f.TakeOrCreate(Back(1));
    if (a < 0 || b < 0)
        return 0;
    const int s = Vector_Add(pLayerCur, a, b, 0, f.dc(), 1, 0);
    // When no segment is added the tool goes on, and nodes made just above stay in the layer.
    if (s < 0)
        return 1;
    Vector& v = pLayerCur->pVector[s];
    // The flag follows the node numbers, not the click order: nodes 5 then 12 set VECTOR_RAY_B, 12
    // then 5 set VECTOR_RAY_A. That is the second picked point as long as a segment keeps its
    // lower node number as end A.
    if (iToolCommand == CMD_CONSTRUCTION_HALF_LINE)
        v.uFlags |= a < b ? VECTOR_RAY_B : VECTOR_RAY_A;
    else if (iToolCommand == CMD_CONSTRUCTION_LINE)
        v.uFlags |= VECTOR_RAY_A | VECTOR_RAY_B;
    // Drawn only after the flags are set, so that the ray or line form is what appears.
    Vector_DrawOne(pLayerCur, s, f.dc());
    return 1;
}

int Interactive_DeleteSegment(const Script*)
{
    // Has is not used here, because the segment may lie in another layer and no current layer is
    // then needed.
    if (iNbPickPoint < 2)
        return 1;
    // The layer comes from the last point alone, and both node numbers are then read in it.
    Layer* layer = NodeLayer(Back(1));
    if (!layer)
        return 1;
    if (Interactive_AddToUndo(layer) == UNDO_REFUSED)
        return 0;
    Vector_Delete(layer, Back(2).iNode, Back(1).iNode, 1);
    return 1;
}

int Interactive_CreateParallelSegment(const Script*)
{
    if (!Has(3))
        return 1;
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const ClickPoint p1 = Back(3), p2 = Back(2);
    const int a = f.TakeOrCreate(Back(1));
    if (a < 0)
        return 0;
    const ClickPoint& p3 = Back(1);
    // The third point shifted by the reference segment, so the new one has its length too: (0,0)
    // to (4,2) and a third point (1,5) give (5,7).
    const int b = f.NewNode(p3.x + p2.x - p1.x, p3.y + p2.y - p1.y, p3.z + p2.z - p1.z);
    if (b < 0)
        return 0;
    Draw_PushNodePoint(pLayerCur, b);
    f.Segment(a, b);
    return 1;
}

int Interactive_CreatePerpendicularSegment(const Script*)
{
    if (!Has(3))
        return 1;
    const ClickPoint p1 = Back(3), p2 = Back(2), p3 = Back(1);
    float x, y, z;
    // The foot of the perpendicular dropped from the third point on the line through the first
    // two: (0,0), (10,0) and (4,3) give (4,0). Failure abandons the tool before the layer is
    // opened.
    if (!Math_ProjectPointOnLine(p3.x, p3.y, p3.z, p2.x, p2.y, p2.z, p1.x, p1.y, p1.z, &x, &y, &z))
        return 0;
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const int a = f.TakeOrCreate(Back(1));
    const int b = a < 0 ? -1 : f.NewNode(x, y, z);
    if (b < 0)
        return 0;
    Draw_PushNodePoint(pLayerCur, b);
    f.Segment(a, b);
    return 1;
}

int Interactive_CreateRectangleByDiagonal(const Script*)
{
    if (!Has(2))
        return 1;
    const int plane = PlaneOrBeep();
    if (plane < 0)
        return 1;
    const ClickPoint A = Back(2), B = Back(1);
    float c2[3], c4[3];
    // When A and B share this coordinate, c2 would fall on A and the rectangle would collapse, so
    // another axis is used for the first side. In plane 0, A (2,0,0) and B (2,3,1) then give c2
    // (2,3,0) and c4 (2,0,1).
    const bool first = plane == 1 ? A.y != B.y : A.x != B.x;
    if (plane == 0 && first) {
        // In each branch one side runs along a single axis and c2 + c4 equals A + B, so the
        // corners are square even if the depths differ: A (0,0,0) and B (4,3,2) give c2 (4,0,0)
        // and c4 (0,3,2).
        c2[0] = B.x, c2[1] = A.y, c2[2] = A.z;
        c4[0] = A.x, c4[1] = B.y, c4[2] = B.z;
    } else if (plane == 0) {
        c2[0] = A.x, c2[1] = B.y, c2[2] = A.z;
        c4[0] = B.x, c4[1] = A.y, c4[2] = B.z;
    } else if (plane == 1 && first) {
        c2[0] = A.x, c2[1] = B.y, c2[2] = A.z;
        c4[0] = B.x, c4[1] = A.y, c4[2] = B.z;
    } else if (plane == 2 && first) {
        c2[0] = B.x, c2[1] = A.y, c2[2] = A.z;
        c4[0] = A.x, c4[1] = B.y, c4[2] = B.z;
    } else {
        c2[0] = A.x, c2[1] = A.y, c2[2] = B.z;
        c4[0] = B.x, c4[1] = B.y, c4[2] = A.z;
    }
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    // A failure passes down the chain as -1, so no further node is made and the one test on n4
    // covers all four.
    const int a = f.TakeOrCreate(Back(2));
    const int b = a < 0 ? -1 : f.TakeOrCreate(Back(1));
    const int n2 = b < 0 ? -1 : f.NewNode(c2[0], c2[1], c2[2]);
    const int n4 = n2 < 0 ? -1 : f.NewNode(c4[0], c4[1], c4[2]);
    if (n4 < 0)
        return 0;
    // The corners go round the outline; with a and b next to each other the sides would cross.
    f.Quad(a, n2, b, n4);
    return 1;
}

int Interactive_CreateRectangleThreePoints(const Script*)
{
    // Four points are required although Back(2) is not read; the third corner is the last point.
    if (!Has(4))
        return 1;
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const int a = f.TakeOrCreate(Back(4));
    const int b = a < 0 ? -1 : f.TakeOrCreate(Back(3));
    if (b < 0)
        return 0;
    const ClickPoint A = Back(4), B = Back(3), C = Back(1);
    const int c = f.NewNode(C.x, C.y, C.z);
    // A - B + C closes the outline: (0,0), (4,0) and (4,3) give (0,3). The right angle has to come
    // from the picked points, since a skewed C gives a parallelogram.
    const int d = c < 0 ? -1 : f.NewNode(A.x - B.x + C.x, A.y - B.y + C.y, A.z - B.z + C.z);
    if (d < 0)
        return 0;
    f.Quad(a, b, c, d);
    return 1;
}

int Interactive_MoveSegmentEnd(const Script*)
{
    if (!Has(3))
        return 1;
    const ClickPoint& end = Back(3);
    const ClickPoint& to = Back(1);
    if (!Model_IsValidNodeIndex(pLayerCur, end.iNode))
        return 1;
    // The layer is registered before the coordinates are overwritten, because the old position is
    // kept nowhere else here.
    if (Interactive_AddToUndo(pLayerCur) == UNDO_REFUSED)
        return 0;
    // The node is moved in place and keeps its number, so whatever refers to it by number follows
    // without being changed.
    Node& n = pLayerCur->pNode[end.iNode];
    n.x = to.x;
    n.y = to.y;
    n.z = to.z;
    pLayerCur->uFlags |= LAYER_SEGMENTS_CHANGED;
    Model_Calcul(5, &rectDrawWin);
    Model_CalculLayerExtrema(pLayerCur);
    return 1;
}

int Interactive_CreateSegmentByAngle(const Script*)
{
    if (!Has(2))
        return 1;
    if (Vector_ConstraintDialog(&flConstrainedSegAngle, &flConstrainedSegLength, &flConstrainedSegAltitude) != IDOK)
        return 1;
    const ClickPoint R = Back(2), S = Back(1);
    float x, y, z;
    // The last point is the centre and the one before it gives the reference direction. The new
    // segment therefore starts at the last point, not at the first.
    if (!Math_PointOnCircleInWorkPlane(S.x, S.y, S.z, R.x, R.y, R.z, flConstrainedSegAngle, flConstrainedSegLength,
                                       flConstrainedSegAltitude, &x, &y, &z)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    // Opened only after the dialog and the geometry have succeeded, so a cancel or an impossible
    // entry leaves the layer alone.
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const int b = f.NewNode(x, y, z);
    const int a = b < 0 ? -1 : f.TakeOrCreate(Back(1));
    if (a < 0)
        return 0;
    f.Segment(a, b);
    return 1;
}

int Interactive_CreateSegmentByTriangulation(const Script*)
{
    if (!Has(2))
        return 1;
    const ClickPoint A = Back(2), B = Back(1);
    const float d = std::sqrt((B.x - A.x) * (B.x - A.x) + (B.y - A.y) * (B.y - A.y) + (B.z - A.z) * (B.z - A.z));
    // Two circles about the same centre have no definite crossings, so coincident points end here,
    // before the dialog.
    if (d == 0.0f)
        return 1;
    if (Triangulation_EditLengths(d, &flTriangulationL1, &flTriangulationL2) != IDOK)
        return 1;
    float p1[3], p2[3];
    // Circles of the two lengths about A and B, with an apex on each side of AB. For a distance of
    // 5 and lengths 3 and 4, the apexes lie 1.8 along AB from A and 2.4 to either side.
    if (!Math_IntersectCirclesInWorkPlane(A.x, A.y, A.z, B.x, B.y, B.z, flTriangulationL1, flTriangulationL2, p1, p2)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const int n1 = f.NewNode(p1[0], p1[1], p1[2]);
    const int n2 = n1 < 0 ? -1 : f.NewNode(p2[0], p2[1], p2[2]);
    if (n2 < 0)
        return 0;
    // Only A is joined to the apexes, and only if it is a node of the current layer; otherwise the
    // two new nodes stay unconnected.
    if (IsCurrentNode(A)) {
        f.Segment(A.iNode, n1);
        f.Segment(A.iNode, n2);
    }
    return 1;
}

namespace {

// X: where the second segment's line meets the first's, taken on the second.
bool Crossing(float* x)
{
    const ClickPoint &p1 = Back(4), &p2 = Back(3), &p3 = Back(2), &p4 = Back(1);
    // The lines are unbounded, so the crossing may lie beyond the ends of either segment;
    // Interactive_IntersectSegments checks that itself before it splits one.
    return Math_IntersectLines(p4.x, p4.y, p4.z, p3.x, p3.y, p3.z, p2.x, p2.y, p2.z, p1.x, p1.y, p1.z, 1, 0.01f, &x[0],
                               &x[1], &x[2]) != 0;
}

double Distance2(const float* x, const Node& n)
{
    const double dx = x[0] - n.x, dy = x[1] - n.y, dz = x[2] - n.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

int Interactive_IntersectSegments(const Script*)
{
    if (!Has(4))
        return 1;
    float x[3];
    if (!Crossing(x))
        return 1;
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const int node = f.NewNode(x[0], x[1], x[2]);
    if (node < 0)
        return 0;
    // The second segment is handled first, then the first one. Each is judged alone, so one may be
    // split at the crossing while the other is left whole.
    for (int which = 0; which < 2; ++which) {
        const ClickPoint& a = which == 0 ? Back(2) : Back(4);
        const ClickPoint& b = which == 0 ? Back(1) : Back(3);
        if (!IsCurrentNode(a) || !IsCurrentNode(b) || Vector_Find(pLayerCur, a.iNode, b.iNode) < 0)
            continue;
        const Node& na = pLayerCur->pNode[a.iNode];
        const Node& nb = pLayerCur->pNode[b.iNode];
        const double len2 = (double(na.x) - nb.x) * (double(na.x) - nb.x) +
                            (double(na.y) - nb.y) * (double(na.y) - nb.y) +
                            (double(na.z) - nb.z) * (double(na.z) - nb.z);
        // On the line, the crossing is inside when it is nearer to both ends than the length. For
        // ends at 0 and 10, 4 passes with 16 and 36 against 100; 12 fails with 144, and an end
        // itself fails with 100. Squares avoid the roots.
        if (!(Distance2(x, na) < len2 && Distance2(x, nb) < len2))
            continue;
        Vector_Delete(pLayerCur, a.iNode, b.iNode, 0);
        f.Segment(node, a.iNode);
        f.Segment(node, b.iNode);
    }
    return 1;
}

int Interactive_IntersectSegmentsClean(const Script*)
{
    if (!Has(4))
        return 1;
    float x[3];
    if (!Crossing(x))
        return 1;
    HandlerFrame f(NodeLayer(Back(1)));
    if (!f.open())
        return 0;
    Layer* layer = f.layer();
    const int node = f.NewNode(x[0], x[1], x[2]);
    if (node < 0)
        return 0;
    const int p3 = Back(2).iNode, p4 = Back(1).iNode;
    // Only the second segment is trimmed: the part from p3 to the crossing stays and the part
    // towards p4 goes, so the order of its two clicks decides which side survives.
    if (Model_IsValidNodeIndex(layer, p3) && Model_IsValidNodeIndex(layer, p4) && Vector_Find(layer, p3, p4) >= 0) {
        Vector_Delete(layer, p3, p4, 0);
        f.Segment(p3, node);
        bool joined = false;
        // The search runs after the deletion, so the removed segment no longer counts. The end
        // node goes only when no other segment uses it.
        for (int i = 0; i < layer->iNbVector && !joined; ++i)
            joined = layer->pVector[i].a == p4 || layer->pVector[i].b == p4;
        // The node is deleted last, after the final use of the other node numbers.
        if (!joined)
            Node_Delete(layer, p4);
    }
    return 1;
}

int Interactive_OpenSegmentNodes(const Script*)
{
    if (!Has(4))
        return 1;
    const ClickPoint P1 = Back(4), P2 = Back(3), Q = Back(1);
    HandlerFrame f(NodeLayer(P1));
    if (!f.open())
        return 0;
    const int n1 = f.NewNode(Q.x, Q.y, Q.z);
    // Q mirrored through the middle of the segment: ends at 0 and 10 with Q at 7 give 3. Q is then
    // joined to P2 and its mirror to P1, leaving the gap from 3 to 7.
    const int n2 = n1 < 0 ? -1 : f.NewNode(P1.x + P2.x - Q.x, P1.y + P2.y - Q.y, P1.z + P2.z - Q.z);
    if (n2 < 0)
        return 0;
    f.Segment(n1, P2.iNode);
    f.Segment(n2, P1.iNode);
    FollowNewNodes(f.layer(), P1.iNode, P2.iNode, f.created());
    return 1;
}

int Interactive_OpenSegmentEnds(const Script*)
{
    if (!Has(6))
        return 1;
    const ClickPoint P1 = Back(6), P2 = Back(5);
    HandlerFrame f(NodeLayer(P1));
    if (!f.open())
        return 0;
    // References, not copies, because the picked points themselves are rewritten below.
    ClickPoint& q1 = Back(2);
    ClickPoint& q2 = Back(1);
    const int n1 = f.NewNode(q2.x, q2.y, q2.z);
    const int n2 = n1 < 0 ? -1 : f.NewNode(q1.x, q1.y, q1.z);
    if (n2 < 0)
        return 0;
    // The current-layer pointer is set only if the nodes went into that layer; otherwise
    // IsCurrentNode would accept their numbers in the wrong layer.
    q2.pLayerIfCurrent = q1.pLayerIfCurrent = f.layer() == pLayerCur ? f.layer() : nullptr;
    q2.pLayer = q1.pLayer = f.layer();
    q2.iNode = n1;
    q1.iNode = n2;
    // The last picked point goes to P1 and the one before it to P2, so the two picks must run from
    // the P2 side to the P1 side to leave a gap.
    f.Segment(n1, P1.iNode);
    f.Segment(n2, P2.iNode);
    FollowNewNodes(f.layer(), P1.iNode, P2.iNode, f.created());
    return 1;
}

int Interactive_CutSegmentFirst(const Script*)
{
    if (!Has(4))
        return 1;
    const ClickPoint P1 = Back(4), P2 = Back(3), Q = Back(1);
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const int n1 = f.NewNode(Q.x, Q.y, Q.z);
    const int n2 = n1 < 0 ? -1 : f.NewNode(P1.x + P2.x - Q.x, P1.y + P2.y - Q.y, P1.z + P2.z - Q.z);
    if (n2 < 0)
        return 0;
    // The new nodes are joined to each other and not to the ends: for a segment from 0 to 10 and Q
    // at 2, the piece runs from 2 to 8.
    f.Segment(n1, n2);
    FollowNewNodes(pLayerCur, P1.iNode, P2.iNode, f.created());
    return 1;
}

int Interactive_CutSegmentSecond(const Script*)
{
    if (!Has(6))
        return 1;
    const ClickPoint P1 = Back(6), P2 = Back(5), Q1 = Back(2), Q2 = Back(1);
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const int n1 = f.NewNode(Q2.x, Q2.y, Q2.z);
    const int n2 = n1 < 0 ? -1 : f.NewNode(Q1.x, Q1.y, Q1.z);
    if (n2 < 0)
        return 0;
    // Both ends of the piece are picked freely here, without the mirroring of
    // Interactive_CutSegmentFirst.
    f.Segment(n1, n2);
    FollowNewNodes(pLayerCur, P1.iNode, P2.iNode, f.created());
    return 1;
}

int Interactive_DivideSegment(const Script*)
{
    const int N = iTronconNbPart;
    if (!Has(2) || N < 2)
        return 1;
    const ClickPoint P1 = Back(2), P2 = Back(1);
    const int mode = iTronconMode;
    int plane = 0;
    // Even division along the line needs no work plane, so mode 1 works in any view and the plane
    // is not even asked for.
    if (mode != 1 && (plane = PlaneOrBeep()) < 0)
        return 1;
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    Layer* layer = pLayerCur;
    // The segment is replaced by a chain only if it really exists between two nodes of the current
    // layer and insertion is switched on.
    const bool linked = bTronconInsertNodes == 1 && IsCurrentNode(P1) && IsCurrentNode(P2) &&
                        Vector_Find(layer, P1.iNode, P2.iNode) >= 0;
    if (linked)
        Vector_Delete(layer, P1.iNode, P2.iNode, 0);
    const float start[3] = {P1.x, P1.y, P1.z};
    const float delta[3] = {P2.x - P1.x, P2.y - P1.y, P2.z - P1.z};
    std::vector<int> chain;  // the new nodes in creation order
    bool ok = true;
    auto add = [&](const float* p) {
        const int k = f.NewNode(p[0], p[1], p[2]);
        // One failure keeps ok false, which stops the loops; the nodes already made are not
        // joined.
        ok = ok && k >= 0;
        if (k >= 0)
            chain.push_back(k);
    };
    int first = linked ? P1.iNode : -1;
    int lastEnd = linked ? P2.iNode : -1;
    if (mode == 1) {
        for (int k = 1; k < N && ok; ++k) {
            // Each node is computed from the start, so rounding does not build up. N parts need N
            // - 1 nodes: 4 parts give t = 0.25, 0.5 and 0.75.
            const float t = static_cast<float>(k) / static_cast<float>(N);
            const float p[3] = {start[0] + t * delta[0], start[1] + t * delta[1], start[2] + t * delta[2]};
            add(p);
        }
    } else if (mode == 0 || mode == 2) {
        // The axis each stair step moves along first; the other two axes move together afterwards,
        // so a difference in depth is spread over the steps as well.
        int leading;
        if (mode == 2)
            leading = plane == 1 ? 1 : 0;
        else
            leading = plane == 0 ? 1 : 2;
        float p[3] = {start[0], start[1], start[2]};
        for (int k = 0; k < N && ok; ++k) {
            p[leading] += delta[leading] / static_cast<float>(N);
            add(p);
            // The last second move would land on P2, so it is left out. With N = 2, a delta of
            // (4,2) and x leading, the nodes are (2,0), (2,1) and (4,1), that is 2N - 1 of them.
            if (k == N - 1)
                break;
            for (int axis = 0; axis < 3; ++axis)
                if (axis != leading)
                    p[axis] += delta[axis] / static_cast<float>(N);
            add(p);
        }
    } else {
        int h, v, d;
        PlaneAxes(plane, &h, &v, &d);
        // Without a segment to replace, the chain gets end nodes of its own at P1 and P2, even
        // where these points already lie on nodes.
        if (!linked) {
            first = f.NewNode(P1.x, P1.y, P1.z);
            lastEnd = first < 0 ? -1 : f.NewNode(P2.x, P2.y, P2.z);
            ok = lastEnd >= 0;
        }
        float p[3] = {start[0], start[1], start[2]};
        for (int k = 0; k < N && ok; ++k) {
            // The v axis is split in N + 1 parts and h in N, so a last rise remains to reach P2.
            // With N = 2, 4 along h and 3 along v, the nodes are (0,1), (2,1), (2,2) and (4,2),
            // and the closing segment goes to (4,3).
            p[v] += delta[v] / static_cast<float>(N + 1);
            add(p);
            p[h] += delta[h] / static_cast<float>(N);
            p[d] += delta[d] / static_cast<float>(N);
            add(p);
        }
    }
    if (!ok)
        return 0;
    // In modes 0 to 2 without a replaced segment the new nodes stay loose; mode 3 is joined in
    // either case.
    if (linked || mode == 3) {
        int previous = first;
        for (int k : chain) {
            if (previous >= 0)
                f.Segment(previous, k);
            previous = k;
        }
        if (previous >= 0 && lastEnd >= 0)
            f.Segment(previous, lastEnd);
    }
    // The chain is passed rather than f.created(), which would also bring in the extra end nodes
    // of mode 3 and insert them on top of P1 and P2.
    if (IsCurrentNode(P1) && IsCurrentNode(P2))
        FollowNewNodes(layer, P1.iNode, P2.iNode, chain);
    return 1;
}
