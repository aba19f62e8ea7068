// Tools that turn clicked points into view settings (grid origin, working
// planes, projection systems, sight line, camera objects) and the tools that
// work in true 3D: the node where a line meets a plane, the perpendicular
// dropped on a plane, and the length and angle measures.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "skarnel/skarnel.h"

#include "model/document.h"
#include "model/extrema.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/variable.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/grid.h"
#include "views/numfield.h"
#include "views/plan.h"
#include "views/pov.h"
#include "views/stddlg.h"
#include "views/xor.h"

#include "tools/catalogtools.h"
#include "tools/handlerframe.h"
#include "tools/polygon.h"
#include "tools/toolstrings.h"

namespace {

// Carries out point-picking commands once their clicks are in pPickPoint. Most handlers take the
// last picks they need, check that the geometry is usable, and then change the document, the
// current view or the measure variables. Those that build nodes go through a HandlerFrame on the
// current layer, and those whose tool drew dotted lines XOR them away at the end. Too few picks
// makes a handler return 1 without effect, while a failure to open the frame or add a node returns
// 0.
constexpr double kRadToDeg = 57.29578;

struct V {
    float x, y, z;
};

V Of(const ClickPoint& p) { return V{p.x, p.y, p.z}; }
V Sub(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; }
// The components are widened to double before squaring, which keeps large float coordinates from
// overflowing or losing digits.
double Length(const V& v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z); }

void Warn(int text, int caption)
{
    ErrorBeep(0, __FILE__, __LINE__);
    MessageBox(Utils_GetBoxOwner(), LS(text), LS(caption), MB_ICONEXCLAMATION | MB_OK);
}

// Three plane points that span no plane.
bool Collinear(const ClickPoint& a, const ClickPoint& b, const ClickPoint& c)
{
    // Both edges start from the same point, so if they are parallel the three points lie on one
    // line. The sign of the edges does not matter to the test.
    const V u = Sub(Of(a), Of(b)), v = Sub(Of(a), Of(c));
    return Math_IsParallel(u.x, u.y, u.z, v.x, v.y, v.z) != 0;
}

// The dotted lines the tool drew between its picks [first, first + count).
void EraseLines(int first, int count)
{
    // XOR drawing undoes itself when repeated, so the same polyline must be drawn over the same
    // picks. A range outside the current picks is ignored.
    if (first >= 0 && first + count <= iNbPickPoint)
        Interactive_XorPolyline(pPickPoint + first, 1, count);
}

bool SameName(const char* a, const char* b)
{
    // The comparison ignores case. The cast matters because tolower is undefined for negative
    // values, which accented characters give where char is signed.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Equal only if both strings ended together: "Plan" and "plan 1" agree on four letters, then
    // differ at the terminator.
    return *a == *b;
}

// Asks for a name that none of `count` names has yet; false on Cancel.
template <typename Record> bool AskNewName(int caption, const Record* records, int count, char name[40])
{
    name[0] = '\0';
    for (;;) {
        // The limit of 39 characters leaves room for the terminator in the 40-byte name.
        if (StdDlg_EditValue(-1, LS(caption), LS(STR_NAME_LABEL), STDDLG_TEXT, name, 39, 0.0f, 0.0f) != IDOK)
            return false;
        bool taken = false;
        for (int i = 0; i < count && !taken; ++i)
            taken = SameName(records[i].szName, name);
        if (!taken)
            return true;
        // A name already in use brings the dialog back, so the loop ends with a free name or a
        // cancel.
        Warn(STR_NAME_EXISTS, STR_ATTENTION);
    }
}

void Copy3(float out[3], const ClickPoint& p)
{
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// The orthographic view of the current grid plane, then the perspective.
void ToPerspective()
{
    Pov_Calcul(pCurPov, POVCALC_FROM_POSITIONS);
    // Records the orthographic view that matches the grid plane: 0 top, 1 right, 2 front. Any
    // other grid value leaves iLastShow as it was.
    if (iCurGrid >= 0 && iCurGrid <= 2)
        iLastShow = iCurGrid == 0 ? VIEW_TOP : iCurGrid == 1 ? VIEW_RIGHT : VIEW_FRONT;
    Model_SetViewType(VIEW_PERSPECTIVE);
}

void ShowStatus(const char* label, const char* value, const char* unit)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s : %s %s", label, value, unit);
    Main_SetStatusText(text);
}

// The measure written over the drawing at a screen point; it goes with the
// next repaint.
void DrawMeasure(const char* value, const char* unit, int x, int y)
{
    if (!hwndDraw)
        return;
    HDC dc = GetDC(hwndDraw);
    if (!dc)
        return;
    // On a palette display the colours must be realized in this DC before the text is drawn.
    if (hPalette) {
        SelectPalette(dc, hPalette, FALSE);
        RealizePalette(dc);
    }
    char text[160];
    std::snprintf(text, sizeof text, " %s %s ", value, unit);
    TextOut(dc, x, y, text, static_cast<int>(std::strlen(text)));
    ReleaseDC(hwndDraw, dc);
}

}  // namespace

int Interactive_SetGridOrigin(const Script*)
{
    if (iNbPickPoint < 1)
        return 1;
    const ClickPoint& p = pPickPoint[0];
    Draw_CentreWorkBox(p.x, p.y, p.z);
    Draw_RepostCursor();
    return 1;
}

int Interactive_CreatePlan(const Script*)
{
    if (iNbPickPoint < 3)
        return 1;
    // Works on the last three picks: with 7 picks, first is 4 and points 4, 5 and 6 define the
    // plane.
    const int first = iNbPickPoint - 3;
    const ClickPoint* p = pPickPoint + first;
    if (Collinear(p[0], p[1], p[2])) {
        Warn(STR_PLAN_COLLINEAR, STR_ATTENTION);
        EraseLines(first, 3);
        return 1;
    }
    Plan plan{};
    // A cancelled name or a failed Plan_Add leaves the document unmodified, and the dotted lines
    // are erased in either case.
    if (AskNewName(STR_PLAN_CAPTION, pPlan, iNbPlan, plan.szName)) {
        for (int k = 0; k < 3; ++k)
            Copy3(plan.flPoint[k], p[k]);
        if (Plan_Add(&plan)) {
            bDocumentModified = 1;
            // The new plane is taken to be the last in the table, so it becomes current by index.
            iCurPlan = iNbPlan - 1;
            Plan_Draw(iCurPlan);
        }
    }
    EraseLines(first, 3);
    return 1;
}

int Interactive_CreateProj(const Script*)
{
    if (iNbPickPoint < 5)
        return 1;
    const int first = iNbPickPoint - 5;
    const ClickPoint* p = pPickPoint + first;
    // The first three of the five picks span the plane and the last two give the projection
    // direction, from start to end.
    const ClickPoint &d1 = p[3], &d2 = p[4];
    float x, y, z;
    // The tests run from the plane to the direction to the pair of them, so the user is told the
    // first cause that applies.
    if (Collinear(p[0], p[1], p[2]))
        Warn(STR_PROJ_COLLINEAR, STR_ATTENTION);
    else if (d1.x == d2.x && d1.y == d2.y && d1.z == d2.z)
        Warn(STR_PROJ_NULL_DIRECTION, STR_ATTENTION);
    else if (!Math_IntersectLinePlane(p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z, d1.x,
                                      d1.y, d1.z, d2.x, d2.y, d2.z, &x, &y, &z))
        Warn(STR_PROJ_PARALLEL, STR_ATTENTION);
    else {
        Proj proj{};
        if (AskNewName(STR_PROJ_CAPTION, pProj, iNbProj, proj.szName)) {
            for (int k = 0; k < 3; ++k)
                Copy3(proj.flPoint[k], p[k]);
            Copy3(proj.flDirStart, d1);
            Copy3(proj.flDirEnd, d2);
            if (Proj_Add(&proj)) {
                bDocumentModified = 1;
                iCurProj = iNbProj - 1;
                Proj_Draw(iCurProj);
            }
        }
    }
    // The plane's three points and the direction's two are erased as separate polylines, so no
    // line between the third and fourth picks is XORed.
    EraseLines(first, 3);
    EraseLines(first + 3, 2);
    return 1;
}

int Interactive_SetSightLine(const Script*)
{
    if (iNbPickPoint < 2 || !pCurPov)
        return 1;
    // The earlier of the last two picks is the eye and the later one the target.
    Copy3(pCurPov->flEye, pPickPoint[iNbPickPoint - 2]);
    Copy3(pCurPov->flTarget, pPickPoint[iNbPickPoint - 1]);
    ToPerspective();
    return 1;
}

int Interactive_UseGeometricCamera(const Script*)
{
    if (iNbPickPoint < 1 || !pCurPov)
        return 1;
    const ClickPoint& pick = pPickPoint[iNbPickPoint - 1];
    int slot = -1, node = -1, index = -1;
    // The pick yields a layer slot and an object index, and both are checked before use.
    if (!Object_PickByNodeCycle(int(pick.sx), int(pick.sy), &slot, &node, &index) || !pLayer || slot < 0)
        return 1;
    Layer* l = pLayer[slot];
    const Object* o = l && index >= 0 && index < l->iNbObject ? &l->pObject[index] : nullptr;
    // Accepts objects of type 4 with at least 6 nodes, which covers the five read below.
    if (!o || o->iType != 4 || o->iNbNode < 6 || !o->pNode) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    // The eye, a point of the axis and three of the picture frame.
    V n[5];
    for (int k = 0; k < 5; ++k) {
        const int32_t* nodes = o->pNode;
        if (!Model_IsValidNodeIndex(l, nodes[k])) {
            ErrorBeep(0, __FILE__, __LINE__);
            return 1;
        }
        const Node& nd = l->pNode[nodes[k]];
        n[k] = V{nd.x, nd.y, nd.z};
    }
    const V axis = Sub(n[1], n[0]);
    const double length = Length(axis);
    const V s1 = Sub(n[3], n[0]), s2 = Sub(n[2], n[0]), s4 = Sub(n[4], n[0]);
    // The sum of two vectors from the eye points at the middle of the frame edge between their
    // ends; its double length does not affect the angle. For an axis along x and corners (10, 4,
    // 3) and (10, -4, 3), the sum is (20, 0, 6), about 16.7 degrees off the axis. Node 3 is the
    // corner shared by both edges.
    const V vertical{s1.x + s2.x, s1.y + s2.y, s1.z + s2.z};
    const V horizontal{s1.x + s4.x, s1.y + s4.y, s1.z + s4.z};
    double angleV, angleH;
    // Written as a negation so that a NaN length is refused along with zero.
    if (!(length > 0.0) ||
        !Math_AngleBetweenVectors(axis.x, axis.y, axis.z, vertical.x, vertical.y, vertical.z, &angleV) ||
        !Math_AngleBetweenVectors(axis.x, axis.y, axis.z, horizontal.x, horizontal.y, horizontal.z, &angleH)) {
        // A camera whose frame or axis collapsed gives no view.
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    pCurPov->flEye[0] = n[0].x, pCurPov->flEye[1] = n[0].y, pCurPov->flEye[2] = n[0].z;
    // The target is set at twice the axis length from the eye: eye x 1 and axis x 3 give 7. The
    // viewing direction is that of the axis.
    pCurPov->flTarget[0] = float(n[0].x + 2.0 * axis.x);
    pCurPov->flTarget[1] = float(n[0].y + 2.0 * axis.y);
    pCurPov->flTarget[2] = float(n[0].z + 2.0 * axis.z);
    // These are angles from the axis to the frame's edge, hence half of the full opening.
    pCurPov->flHalfAngleH = float(angleH * kRadToDeg);
    pCurPov->flHalfAngleV = float(angleV * kRadToDeg);
    Pov_Calcul(pCurPov, POVCALC_PYRAMID);
    ToPerspective();
    return 1;
}

int Interactive_IntersectLinePlane(const Script*)
{
    if (iNbPickPoint < 5)
        return 1;
    const int first = iNbPickPoint - 5;
    const ClickPoint* p = pPickPoint + first;
    float x, y, z;
    // The first three picks span the plane and the last two give the line. A refused intersection
    // warns and adds no node, and the dotted lines are still erased.
    if (!Math_IntersectLinePlane(p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z, p[3].x, p[3].y,
                                 p[3].z, p[4].x, p[4].y, p[4].z, &x, &y, &z)) {
        Warn(STR_IMPOSSIBLE, STR_ERROR);
    } else {
        HandlerFrame f(pLayerCur);
        if (!f.open())
            return 0;
        Selection_Free(nullptr);
        if (f.NewNode(x, y, z) < 0)
            return 0;
    }
    EraseLines(first, 3);
    EraseLines(first + 3, 2);
    return 1;
}

int Interactive_PerpendicularToPlane(const Script*)
{
    if (iNbPickPoint < 4)
        return 1;
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const ClickPoint* p = pPickPoint + (iNbPickPoint - 4);
    ClickPoint& q = pPickPoint[iNbPickPoint - 1];
    // The fourth pick supplies the starting end of the perpendicular, and the first three picks
    // span the plane.
    const int from = f.TakeOrCreate(q);
    if (from < 0)
        return 0;
    float x, y, z;
    if (!Math_ProjectPointOnPlane(q.x, q.y, q.z, p[0].x, p[0].y, p[0].z, p[1].x, p[1].y, p[1].z, p[2].x, p[2].y, p[2].z,
                                  &x, &y, &z)) {
        Warn(STR_IMPOSSIBLE, STR_ERROR);
        return 0;
    }
    // The foot is the projection of that pick on the plane, so the segment below runs at right
    // angles to it.
    const int foot = f.NewNode(x, y, z);
    if (foot < 0)
        return 0;
    f.Segment(from, foot);
    return 1;
}

int Interactive_MeasureLength(const Script*)
{
    // Needs exactly two picks, since the points are read from the start of the array.
    if (iNbPickPoint != 2)
        return 1;
    const ClickPoint &a = pPickPoint[0], &b = pPickPoint[1];
    const V d = Sub(Of(b), Of(a));
    const float length = float(Length(d));
    Variable_SetMesure(length);
    // The signed differences run from the first pick to the second: (1, 1, 0) to (4, 5, 0) stores
    // 3, 4, 0 beside a length of 5.
    flMeasureDelta[0] = d.x;
    flMeasureDelta[1] = d.y;
    flMeasureDelta[2] = d.z;
    char value[64];
    std::snprintf(value, sizeof value, "%s", FloatToString(length, 1, iPrecision));
    // The text starts at the midpoint of the two picks on screen.
    DrawMeasure(value, Polygon_UnitName(), (int(a.sx) + int(b.sx)) / 2, (int(a.sy) + int(b.sy)) / 2);
    ShowStatus(LS(STR_DISTANCE), value, Polygon_UnitName());
    return 1;
}

int Interactive_MeasureAngle(const Script*)
{
    if (iNbPickPoint != 4)
        return 1;
    const ClickPoint* p = pPickPoint;
    // Measures between the directions of picks 1 to 2 and 3 to 4, so the two segments need not
    // touch.
    const V u = Sub(Of(p[1]), Of(p[0])), v = Sub(Of(p[3]), Of(p[2]));
    double radians = 0.0;
    if (!Math_AngleBetweenVectors(u.x, u.y, u.z, v.x, v.y, v.z, &radians)) {
        // A segment of zero length has no direction to measure.
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    // The angle arrives in radians: 1.0472 becomes about 60 degrees.
    const float degrees = float(radians * kRadToDeg);
    char value[64];
    std::snprintf(value, sizeof value, "%s", FloatToString(degrees, 0, iPrecision));
    int sx = 0, sy = 0;
    for (int k = 0; k < 4; ++k) {
        sx += int(p[k].sx);
        sy += int(p[k].sy);
    }
    // The text goes at the average screen position of the four picks, which lies between the two
    // segments.
    DrawMeasure(value, LS(STR_DEGREES), sx / 4, sy / 4);
    Variable_SetAngle(degrees);
    ShowStatus(LS(STR_MEASURE_ANGLE), value, LS(STR_DEGREES));
    return 1;
}
