// Drawing of a layer's dimensions, kind by kind: the geometry on screen
// (feet of the measured nodes, dimension lines, extension lines, the angle
// arc, fills and hatches), handed to the marks and text routines; each
// drawing leaves the dimension's screen frame for picking.
#include "dimensions/cotationdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/geom.h"
#include "model/metrics.h"
#include "model/utils.h"

#include "views/paint.h"
#include "views/pov.h"
#include "views/print.h"

#include "dimensions/brush.h"
#include "dimensions/cotationgdi.h"
#include "dimensions/cotationpal.h"
#include "dimensions/motif.h"
#include "tools/polygon.h"

// Paints the dimensions of a layer and answers questions about their visibility, scale and angle
// arcs. Cotation_DrawLayer lays a dimension's own style over a copy of the dialog's style and
// hands both to the routine of its kind, with a Ctx that carries device, rectangles and ratio.
// Those routines build world points from the nodes, project them and pass the results to the
// arrow, text, hatch and pattern routines. Straight dimensions meet in DrawPair, fills and texts
// in TextAnchor. While bCotationPreview is set, the view and clip tests are bypassed and the view
// scale is left out of the ratio.
int bCotationPreview = 0;

namespace {

using cotgdi::kPi;
using cotgdi::PaletteColour;
using cotgdi::PenWidth;
using cotgdi::Trunc;

int NodeOf(int32_t entry) { return int(uint32_t(entry) & COTATION_NODE_MASK); }

// Plane of the view the measuring directions belong to: 0 XY, 1 YZ, 2 XZ, 3 none.
int ViewPlane()
{
    switch (iLastShow) {
    case VIEW_TOP:
    case VIEW_BOTTOM: return 0;
    case VIEW_RIGHT:
    case VIEW_LEFT: return 1;
    case VIEW_FRONT:
    case VIEW_REAR: return 2;
    // Other views take the plane of the current work grid, and a grid number outside 0 to 2 means
    // no plane.
    default: return iCurGrid >= 0 && iCurGrid <= 2 ? iCurGrid : 3;
    }
}

// Borrowed pointers and settings for one call of Cotation_DrawLayer. LinePen keeps a reference to
// it, so it must outlive the pens.
struct Ctx {
    HDC dc;
    Layer* layer;
    int flags;
    const RECT* update;
    const RECT* view;
    float ratio;
    bool printing;
};

// Sets the world position only; the screen fields stay 0 until Project fills them.
Node World(float x, float y, float z)
{
    Node n{};
    n.x = x, n.y = y, n.z = z;
    return n;
}

// While printing, the screen position is converted once more, because the device then expects
// printer points.
void Project(const Ctx& k, Node* p)
{
    Model_GetScreenCoord(p, nullptr, k.view);
    if (k.printing)
        Print_ScreenToPrinter(p);
}

// Gives a copy of the position, so projecting it leaves the layer's node alone. Both the entry
// number and the node index are checked, and callers give up drawing on false.
bool NodeAt(const Ctx& k, const Cotation& c, int i, Node* out)
{
    if (i < 0 || i >= c.iNbNode || !c.piNode)
        return false;
    int n = NodeOf(c.piNode[i]);
    if (n >= k.layer->iNbNode)
        return false;
    const Node& src = k.layer->pNode[n];
    *out = World(src.x, src.y, src.z);
    return true;
}

// Types count from 1, so type 1 is pLineStyle[0]; null stands for a type without a style and is
// drawn solid.
const LineStyle* StyleOfType(int type)
{
    if (type < 1 || type > iNbLineStyle || !pLineStyle)
        return nullptr;
    return &pLineStyle[type - 1];
}

// A line of the dimension line, extension lines or arc: type 0 none, 1
// solid, n dashed with style n - 2.
class LinePen {
  public:
    // For type 0 no pen is made and line() does nothing. Type 3 asks StyleOfType for 2 and so gets
    // pLineStyle[1].
    LinePen(const Ctx& k, const CotationPen& pen) : k_(k), type_(pen.iLineType)
    {
        if (type_ <= 0)
            return;
        pen_ = CreatePen(PS_SOLID, PenWidth(Cotation_PaperToPixels(pen.flWidth, k.ratio)), PaletteColour(pen.iColor));
        old_ = SelectObject(k.dc, pen_);
        style_ = type_ >= 2 ? StyleOfType(type_ - 1) : nullptr;
    }
    // The former pen goes back first, since GDI must not delete a pen that is still selected.
    ~LinePen()
    {
        if (pen_) {
            SelectObject(k_.dc, old_);
            DeleteObject(pen_);
        }
    }
    bool drawn() const { return type_ > 0; }
    void line(float x1, float y1, float x2, float y2) const
    {
        if (!drawn())
            return;
        if (style_) {
            Vector_DrawStyledLine(k_.dc, x1, y1, x2, y2, style_, k_.ratio, 0, nullptr, 0, 0.0f, 0.0f);
            return;
        }
        MoveToEx(k_.dc, Trunc(x1), Trunc(y1), nullptr);
        LineTo(k_.dc, Trunc(x2), Trunc(y2));
    }

  private:
    const Ctx& k_;
    int type_;
    HPEN pen_ = nullptr;
    HGDIOBJ old_ = nullptr;
    const LineStyle* style_ = nullptr;
};

// A zero or non-finite length gives a zero vector, so offsets multiplied by it vanish instead of
// dividing by zero.
void Unit(float dx, float dy, float* ux, float* uy)
{
    float l = std::hypot(dx, dy);
    if (l > 0.0f && std::isfinite(l)) {
        *ux = dx / l;
        *uy = dy / l;
    } else {
        *ux = *uy = 0.0f;
    }
}

// One measured pair of a linear dimension: nodes A, B and their feet on
// the dimension line, all world points.
void DrawPair(const Ctx& k, Cotation& c, const CDS& style, Node a, Node b, Node f1, Node f2, bool oneDirection)
{
    Project(k, &a);
    Project(k, &b);
    Project(k, &f1);
    Project(k, &f2);
    // F1 is the left end, or the lower one of an upright line.
    int x1 = Trunc(f1.sx), x2 = Trunc(f2.sx);
    // Nodes swap along with their feet, so an extension line keeps its own node: feet at x 120 and
    // 40 become 40 and 120. Screen y grows downward, hence the larger sy is the lower end.
    if (x2 < x1 || (x2 == x1 && Trunc(f1.sy) < Trunc(f2.sy))) {
        std::swap(f1, f2);
        std::swap(a, b);
    }
    // The y values are negated because the angle is wanted with y upward, while screen y runs
    // downward.
    const float D = Math_Angle2D(f1.sx, -f1.sy, f2.sx, -f2.sy);

    const CotationExtLineStyle& e = style.extLine;
    LinePen extPen(k, e.pen);
    if (extPen.drawn()) {
        float u1x, u1y, u2x, u2y;
        // Points from the foot to its node. With oneDirection both feet were shifted by the same
        // vector, so one direction serves both; otherwise the nodes may lie on opposite sides of
        // the line.
        Unit(a.sx - f1.sx, a.sy - f1.sy, &u1x, &u1y);
        if (oneDirection)
            u2x = u1x, u2y = u1y;
        else
            Unit(b.sx - f2.sx, b.sy - f2.sy, &u2x, &u2y);
        const float l = Cotation_PaperToPixels(e.flLength, k.ratio);
        const float o = Cotation_PaperToPixels(e.flOvershoot, k.ratio);
        // Take a node at y 0, its foot at y 100 and a length of 10, so that u is (0, -1).
        // EXTLINE_DISTANCE starts the line at y 10, leaving a gap at the node, and EXTLINE_FIXED
        // starts it at y 90, a short piece at the foot. An overshoot of 5 ends it at y 105, beyond
        // the dimension line.
        auto ext = [&](const Node& node, const Node& foot, float ux, float uy, uint32_t bit) {
            if (!(e.uFlags & bit))
                return;
            float sx = node.sx, sy = node.sy, ex = foot.sx, ey = foot.sy;
            if (e.flLength != 0.0f) {
                if ((e.uFlags & EXTLINE_MODE_MASK) == EXTLINE_DISTANCE) {
                    sx = node.sx - l * ux, sy = node.sy - l * uy;
                } else if ((e.uFlags & EXTLINE_MODE_MASK) == EXTLINE_FIXED) {
                    sx = foot.sx + l * ux, sy = foot.sy + l * uy;
                }
            }
            if (e.flOvershoot != 0.0f)
                ex = foot.sx - o * ux, ey = foot.sy - o * uy;
            extPen.line(sx, sy, ex, ey);
        };
        // Left and right mean the sides on screen, as they are applied after the swap above.
        ext(a, f1, u1x, u1y, EXTLINE_LEFT);
        ext(b, f2, u2x, u2y, EXTLINE_RIGHT);
    }

    const CotationLineStyle& l = style.line;
    {
        // The block ends the pen's life, so the former pen is selected again before the arrows are
        // drawn.
        LinePen pen(k, l.pen);
        float ux, uy;
        Unit(f2.sx - f1.sx, f2.sy - f1.sy, &ux, &uy);
        const float o = l.flOvershoot != 0.0f ? Cotation_PaperToPixels(l.flOvershoot, k.ratio) : 0.0f;
        pen.line(f1.sx - o * ux, f1.sy - o * uy, f2.sx + o * ux, f2.sy + o * uy);
    }
    Cotation_DrawArrow(k.dc, Trunc(f1.sx), Trunc(f1.sy), l.iLeftEnd, D, &l.pen, l.flArrowAngle, l.flArrowLength,
                       l.flCircleRadius, l.flFlagSize, k.flags);
    // The right end is turned by half a turn to point back along the line, except for end 13,
    // which keeps the line's direction.
    Cotation_DrawArrow(k.dc, Trunc(f2.sx), Trunc(f2.sy), l.iRightEnd, l.iRightEnd == 13 ? D : D + kPi, &l.pen,
                       l.flArrowAngle, l.flArrowLength, l.flCircleRadius, l.flFlagSize, k.flags);

    Node t1 = World(f1.x + c.flDisplacement[0], f1.y + c.flDisplacement[1], f1.z + c.flDisplacement[2]);
    Node t2 = World(f2.x + c.flDisplacement[0], f2.y + c.flDisplacement[1], f2.z + c.flDisplacement[2]);
    // The value is the distance between the feet in world units, so neither zoom nor printing
    // changes it: feet 3 and 4 apart on two axes give 5.
    const float dx = f2.x - f1.x, dy = f2.y - f1.y, dz = f2.z - f1.z;
    const float value = std::sqrt(dx * dx + dy * dy + dz * dz);
    Cotation_DrawText(k.dc, k.layer, &c, &style, &t1, &t2, value, D, k.flags, k.view);
}

// The dimension line runs through the first node plus the offset, in the measuring direction.
// Consecutive nodes are projected onto it, so a chain of 3 nodes gives 2 pairs on one common line.
void DrawLinear(const Ctx& k, Cotation& c, const CDS& style)
{
    Node first;
    if (c.iNbNode < 2 || !NodeAt(k, c, 0, &first))
        return;
    float off[3];
    Cotation_GetOffset(&c, off);
    const float P[3] = {first.x + off[0], first.y + off[1], first.z + off[2]};
    float dir[3] = {0.0f, 0.0f, 0.0f};
    const int plane = ViewPlane();
    if (c.iKind == COTATION_HORIZONTAL) {
        if (plane == 3)
            return;  // no measuring direction without a work plane
        // Horizontal is the X axis, except in the YZ plane, where it is Y.
        dir[plane == 1 ? 1 : 0] = 1.0f;
    } else if (c.iKind == COTATION_VERTICAL) {
        if (plane == 3)
            return;
        // Vertical is Y in the XY plane and Z in the two others.
        dir[plane == 0 ? 1 : 2] = 1.0f;
    } else {
        float a[3], b[3];
        Cotation_GetDirections(&c, a, b);
        Math_VectorSub(dir, a, b);
    }
    const float Q[3] = {P[0] + dir[0], P[1] + dir[1], P[2] + dir[2]};
    for (int i = 0; i + 1 < c.iNbNode; i++) {
        Node a, b;
        if (!NodeAt(k, c, i, &a) || !NodeAt(k, c, i + 1, &b))
            return;
        Node f1{}, f2{};
        // A failed projection ends the chain; pairs already drawn stay.
        if (!Math_ProjectPointOnLine(a.x, a.y, a.z, P[0], P[1], P[2], Q[0], Q[1], Q[2], &f1.x, &f1.y, &f1.z) ||
            !Math_ProjectPointOnLine(b.x, b.y, b.z, P[0], P[1], P[2], Q[0], Q[1], Q[2], &f2.x, &f2.y, &f2.z))
            return;
        DrawPair(k, c, style, a, b, f1, f2, false);
    }
}

// Measures along the nodes themselves. The offset point is projected onto the line of the last two
// nodes, and the step from that foot to the point shifts the nodes of the chain. For nodes (0,0)
// and (10,0) with offset (4,3), the foot is (4,0), the shift (0,3) and the measured value stays
// 10.
void DrawReal(const Ctx& k, Cotation& c, const CDS& style)
{
    Node first, A, B;
    if (c.iNbNode < 2 || !NodeAt(k, c, 0, &first) || !NodeAt(k, c, c.iNbNode - 2, &A) ||
        !NodeAt(k, c, c.iNbNode - 1, &B))
        return;
    float off[3];
    Cotation_GetOffset(&c, off);
    const float P[3] = {first.x + off[0], first.y + off[1], first.z + off[2]};
    float foot[3];
    if (!Math_ProjectPointOnLine(P[0], P[1], P[2], A.x, A.y, A.z, B.x, B.y, B.z, &foot[0], &foot[1], &foot[2]))
        return;
    const float d[3] = {P[0] - foot[0], P[1] - foot[1], P[2] - foot[2]};
    for (int i = 0; i + 1 < c.iNbNode; i++) {
        Node a, b;
        if (!NodeAt(k, c, i, &a) || !NodeAt(k, c, i + 1, &b))
            return;
        Node f1 = World(a.x + d[0], a.y + d[1], a.z + d[2]);
        Node f2 = World(b.x + d[0], b.y + d[1], b.z + d[2]);
        DrawPair(k, c, style, a, b, f1, f2, true);
    }
}

void DrawAngle(const Ctx& k, Cotation& c, const CDS& style)
{
    Node n[4];
    for (int i = 0; i < 4; i++)
        if (!NodeAt(k, c, i, &n[i]))
            return;
    float off[3];
    Cotation_GetOffset(&c, off);
    // The arc will pass through this point: its distance from the centre becomes the radius.
    Node P = World(n[0].x + off[0], n[0].y + off[1], n[0].z + off[2]);
    for (Node& p : n)
        Project(k, &p);
    Project(k, &P);
    float C[2], R0[2], R1[2], a0, a1, r;
    // Lines without a usable crossing leave the dimension undrawn.
    if (!Cotation_CalculAngleArc(&n[0], &n[1], &n[2], &n[3], &P, C, R0, R1, &a0, &a1, &r))
        return;
    const CotationLineStyle& l = style.line;
    {
        LinePen pen(k, l.pen);
        if (pen.drawn()) {
            // The arc is drawn as 36 chords, so a right angle is cut into steps of 2.5 degrees.
            for (int i = 0; i < 36; i++) {
                float s0 = a0 + (a1 - a0) * float(i) / 36.0f, s1 = a0 + (a1 - a0) * float(i + 1) / 36.0f;
                pen.line(C[0] + r * std::cos(s0), C[1] + r * std::sin(s0), C[0] + r * std::cos(s1),
                         C[1] + r * std::sin(s1));
            }
        }
    }
    // Arc angles are measured with y downward, so they are negated for the arrow routine, as in
    // DrawPair. At a0 the arrow follows the arc forward, at a1 backward, and so both point into
    // the arc.
    Cotation_DrawArrow(k.dc, Trunc(C[0] + r * std::cos(a0)), Trunc(C[1] + r * std::sin(a0)), l.iRightEnd,
                       -(a0 + kPi / 2), &l.pen, l.flArrowAngle, l.flArrowLength, l.flCircleRadius, l.flFlagSize,
                       k.flags);
    Cotation_DrawArrow(k.dc, Trunc(C[0] + r * std::cos(a1)), Trunc(C[1] + r * std::sin(a1)), l.iLeftEnd,
                       -(a1 - kPi / 2), &l.pen, l.flArrowAngle, l.flArrowLength, l.flCircleRadius, l.flFlagSize,
                       k.flags);

    const float mid = (a0 + a1) / 2;
    Node m{};
    // The text sits at the middle of the arc. While printing, the point is still in printer units
    // and must return to screen units before it can be turned into a world position.
    m.sx = C[0] + r * std::cos(mid);
    m.sy = C[1] + r * std::sin(mid);
    if (k.printing)
        Print_PrinterToScreen(&m);
    float world[3];
    if (Model_GetWorldCoord(m.sx, m.sy, world, k.view)) {
        Node t = World(world[0] + c.flDisplacement[0], world[1] + c.flDisplacement[1], world[2] + c.flDisplacement[2]);
        // Direction of the arc at its middle, folded by half turns into -90 to 90 degrees so that
        // the text is not upside down. For mid at -90 degrees the first value is 180, which
        // becomes 0, a level text.
        float angle = kPi / 2 - mid;
        while (angle > kPi / 2)
            angle -= kPi;
        while (angle < -kPi / 2)
            angle += kPi;
        Cotation_DrawText(k.dc, k.layer, &c, &style, &t, nullptr, a1 - a0, angle, k.flags, k.view);
    }

    LinePen ext(k, style.extLine.pen);
    // The two lines run from the centre out to the arc's ends.
    if (style.extLine.uFlags & EXTLINE_LEFT)
        ext.line(C[0], C[1], R0[0], R0[1]);
    if (style.extLine.uFlags & EXTLINE_RIGHT)
        ext.line(C[0], C[1], R1[0], R1[1]);
}

void DrawHatch(const Ctx& k, Cotation& c, const CDS& style)
{
    Node first;
    if (!NodeAt(k, c, 0, &first))
        return;
    const CotationHatchStyle& h = style.hatch;
    float ox = 0.0f, oy = 0.0f;
    // With HATCH_ORIGIN the pattern hangs on the first node and follows it on screen; otherwise it
    // starts from the device origin.
    if (h.uFlags & HATCH_ORIGIN) {
        Node o = first;
        Project(k, &o);
        ox = o.sx, oy = o.sy;
    }
    // The spacing test is written in the negative so that a spacing that is not a number is
    // skipped too.
    for (const MotifLine& f : h.family) {
        // Families below a millimetre on paper are not drawn.
        if (!(f.flDy >= 100.0f))
            continue;
        LineStyle record;
        Cotation_PenRecord(&record, h.pen.iLineType);
        Cotation_SetHatchRecord(&record, record.iNbLength ? record.flLength : nullptr, record.iNbLength, f.flX0, f.flY0,
                                f.flDx);
        Cotation_DrawHatchLines(k.dc, k.layer, c.piNode, c.iNbNode, f.flAngle + h.flAngle, f.flDy, h.pen.iColor,
                                h.pen.flWidth, &record, k.flags, k.update, ox, oy);
    }
    // A hatch has no text to pick, so a box 20 wide and 10 high, standing on the displaced first
    // node, becomes its screen frame.
    Node handle = World(first.x + c.flDisplacement[0], first.y + c.flDisplacement[1], first.z + c.flDisplacement[2]);
    Project(k, &handle);
    const int x = Trunc(handle.sx), y = Trunc(handle.sy);
    c.ptFrame[0] = {x, y};
    c.ptFrame[1] = {x + 20, y};
    c.ptFrame[2] = {x + 20, y - 10};
    c.ptFrame[3] = {x, y - 10};
}

// Anchor of a fill's or text's text: the first node, plus the single leader
// point, or the end of the leader drawn here when it has two or more.
bool TextAnchor(const Ctx& k, Cotation& c, const CDS& style, Node* anchor)
{
    if (!NodeAt(k, c, 0, anchor))
        return false;
    int points = c.pPoint ? Cotation_GetPointCount(&c) : 0;
    if (points == 1) {
        // A single point moves the anchor in world units and draws no leader.
        anchor->x += c.pPoint[0], anchor->y += c.pPoint[1], anchor->z += c.pPoint[2];
    } else if (points >= 2) {
        // Works on a copy because the point count is replaced by the one the dimension really
        // holds.
        CotationDesignatorStyle d = style.designator;
        d.iNbPoint = points;
        Cotation_DrawDesignator(k.dc, &d, c.pPoint, anchor, k.flags, k.view);
    }
    Node t = World(anchor->x + c.flDisplacement[0], anchor->y + c.flDisplacement[1], anchor->z + c.flDisplacement[2]);
    *anchor = t;
    return true;
}

// Paints from back to front: background, pattern, contour, then the text with the area as its
// value. A later step has to come after the earlier ones or it would be painted over.
void DrawFill(const Ctx& k, Cotation& c, const CDS& style)
{
    Layer* layer = k.layer;
    int32_t* screen = nullptr;
    // Also allocates the outline's screen points, which must be released on both ways out of this
    // part, here with ALLOCPTR and size 0.
    const float area = Polygon_CalculSurface(layer, c.iNbNode, c.piNode, 0, &screen);
    if (layer->iClipState == 0) {
        if (screen)
            ALLOCPTR(&screen, 0, 0);
        return;
    }
    const CotationFillStyle& f = style.fill;
    if (screen && c.iNbNode >= 3 && (f.uFlags & FILL_BACKGROUND)) {
        HBRUSH brush = nullptr;
        // For other fill kinds the brush stays null and the background is left out.
        if ((f.uFlags & FILL_KIND_MASK) == FILL_COLOUR)
            brush = CreateSolidBrush(PaletteColour(f.iFillColor));
        else if ((f.uFlags & FILL_KIND_MASK) == FILL_BRUSH)
            brush = Brush_MakePatternBrush(f.iBrush);
        if (brush) {
            // The outline's screen points (printer points while printing: the
            // layer's nodes hold them then).
            const POINT* pts = reinterpret_cast<const POINT*>(screen);
            HGDIOBJ oldBrush = SelectObject(k.dc, brush);
            // The null pen keeps Polygon from drawing an outline, since the contour has its own
            // step below.
            HGDIOBJ oldPen = SelectObject(k.dc, GetStockObject(NULL_PEN));
            // R2_MASKPEN combines the brush with what is already there by a bitwise AND: white
            // takes the fill colour and black lines stay black.
            int rop = (f.uFlags & FILL_TRANSPARENT) ? SetROP2(k.dc, R2_MASKPEN) : 0;
            // GDI paints a monochrome pattern brush with the text and background colours, so they
            // are set for the call and put back after it.
            COLORREF oldText = SetTextColor(k.dc, PaletteColour(f.iFillColor));
            COLORREF oldBk = SetBkColor(k.dc, RGB(255, 255, 255));
            Polygon(k.dc, pts, c.iNbNode);
            SetBkColor(k.dc, oldBk);
            SetTextColor(k.dc, oldText);
            if (f.uFlags & FILL_TRANSPARENT)
                SetROP2(k.dc, rop);
            SelectObject(k.dc, oldPen);
            SelectObject(k.dc, oldBrush);
            DeleteObject(brush);
        }
    }
    if (screen)
        ALLOCPTR(&screen, 0, 0);

    if ((f.uFlags & FILL_PATTERN) && pMotif && iNbMotif > 0) {
        float ox = 0.0f, oy = 0.0f;
        Node o;
        if ((f.uFlags & FILL_PATTERN_ORIGIN) && NodeAt(k, c, 0, &o)) {
            Project(k, &o);
            ox = o.sx, oy = o.sy;
        }
        const Motif* m = &pMotif[Motif_FindPosWithName(f.szPattern)];
        Motif_DrawPattern(k.dc, layer, c.piNode, c.iNbNode, m, f.flPatternAngle, f.flPatternScale, f.patternPen.iColor,
                          f.patternPen.flWidth, k.flags, k.update, ox, oy);
    }

    // A forced contour draws the segments even where entries carry COTATION_NO_EDGE. The ordinary
    // one skips those and needs a layer that has vectors.
    if ((f.uFlags & FILL_CONTOUR) && ((f.uFlags & FILL_FORCED_CONTOUR) || layer->iNbVector > 0)) {
        HPEN pen = CreatePen(PS_SOLID, PenWidth(Cotation_PaperToPixels(f.contour.flWidth, k.ratio)),
                             PaletteColour(f.contour.iColor));
        HGDIOBJ old = SelectObject(k.dc, pen);
        // The flag already says whether there is a contour, so here type 0 is solid and type 1 the
        // first style; LinePen numbers its styles one higher.
        const LineStyle* dash = StyleOfType(f.contour.iLineType);
        // Joins neighbouring entries only and adds no segment from the last back to the first.
        for (int i = 0; i + 1 < c.iNbNode; i++) {
            if (!(f.uFlags & FILL_FORCED_CONTOUR) && (uint32_t(c.piNode[i]) & COTATION_NO_EDGE))
                continue;
            int a = NodeOf(c.piNode[i]), b = NodeOf(c.piNode[i + 1]);
            if (a >= layer->iNbNode || b >= layer->iNbNode)
                continue;
            // Uses the screen positions stored in the layer's nodes instead of projecting copies.
            const Node &p = layer->pNode[a], &q = layer->pNode[b];
            if (dash) {
                Vector_DrawStyledLine(k.dc, p.sx, p.sy, q.sx, q.sy, dash, k.ratio, 0, nullptr, 0, 0.0f, 0.0f);
            } else {
                MoveToEx(k.dc, Trunc(p.sx), Trunc(p.sy), nullptr);
                LineTo(k.dc, Trunc(q.sx), Trunc(q.sy));
            }
        }
        SelectObject(k.dc, old);
        DeleteObject(pen);
    }

    Node anchor;
    if (TextAnchor(k, c, style, &anchor))
        Cotation_DrawText(k.dc, layer, &c, &style, &anchor, nullptr, area, 0.0f, k.flags, k.view);
}

// A text measures nothing, so value and angle are 0.
void DrawTextKind(const Ctx& k, Cotation& c, const CDS& style)
{
    Node anchor;
    if (TextAnchor(k, c, style, &anchor))
        Cotation_DrawText(k.dc, k.layer, &c, &style, &anchor, nullptr, 0.0f, 0.0f, k.flags, k.view);
}

// R2_NOT inverts the pixels below, which keeps the frame visible on both light and dark ground.
// The index modulo 4 brings the last line back to corner 0.
void DrawFrame(HDC dc, const Cotation& c)
{
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    int rop = SetROP2(dc, R2_NOT);
    MoveToEx(dc, c.ptFrame[0].x, c.ptFrame[0].y, nullptr);
    for (int i = 1; i <= 4; i++)
        LineTo(dc, c.ptFrame[i % 4].x, c.ptFrame[i % 4].y);
    SetROP2(dc, rop);
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace

// Factor from paper lengths to the current view. A zoom of 2 with a view scale of 0.5 gives 4. In
// perspective, in a preview, or with no usable scale it stays 1, and printing multiplies its own
// factor on top.
extern "C" float Cotation_CalculViewScaleRatio(int flags)
{
    float ratio = 1.0f;
    // A scale that is not a positive number follows the view like "Actuelle".
    if (iLastShow != VIEW_PERSPECTIVE && flCotationViewScale != FLT_MAX && flCotationViewScale > 0.0f &&
        std::isfinite(flCotationViewScale) && !bCotationPreview && pCurPov)
        ratio = pCurPov->flZoom / flCotationViewScale;
    if (flags & COTDRAW_PRINTING)
        ratio *= Print_GetScaleRatio();
    return ratio;
}

extern "C" float Cotation_PaperToPixels(float length, float ratio)
{
    // The horizontal resolution serves lengths in both directions.
    return ratio * flCurMediaHRes * COTATION_INCH_PER_UNIT * length;
}

extern "C" int Cotation_IsVisible(Layer* layer, int index)
{
    if (!layer || index < 0 || index >= layer->iNbCotation)
        return 0;
    // The preview skips the view, family and clip tests but not the index check above.
    if (bCotationPreview)
        return 1;
    const Cotation& c = layer->pCotation[index];
    if (c.iView != iLastShow)
        return 0;
    uint32_t family = 0;
    switch (c.iKind) {
    case COTATION_HATCH:
    case COTATION_FILL: family = POV_DIM_FILL; break;
    case COTATION_TEXT: family = POV_DIM_TEXT; break;
    default: family = POV_DIM_LINEAR; break;
    }
    if (!pCurPov || !(pCurPov->uFlags & family))
        return 0;
    // Under crossing clip one hidden node is enough to hide the whole dimension.
    if ((layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_CROSSING) {
        for (int k = 0; k < c.iNbNode; k++) {
            int n = NodeOf(c.piNode[k]);
            if (n < layer->iNbNode && (layer->pNode[n].uFlags & NODE_HIDDEN))
                return 0;
        }
    }
    return 1;
}

// Works on screen positions only. It crosses the two lines, takes the sector between neighbouring
// rays that contains the place point, and returns its ends with a0 not above a1.
extern "C" int Cotation_CalculAngleArc(const Node* n0, const Node* n1, const Node* n2, const Node* n3,
                                       const Node* place, float centre[2], float ray0[2], float ray1[2], float* a0,
                                       float* a1, float* radius)
{
    float cx, cy, cz;
    if (!Math_IntersectLines(n0->sx, n0->sy, 0.0f, n1->sx, n1->sy, 0.0f, n2->sx, n2->sy, 0.0f, n3->sx, n3->sy, 0.0f, 0,
                             0.01f, &cx, &cy, &cz))
        return 0;
    const float r = std::hypot(place->sx - cx, place->sy - cy);
    float u1x, u1y, u2x, u2y;
    Unit(n1->sx - n0->sx, n1->sy - n0->sy, &u1x, &u1y);
    Unit(n3->sx - n2->sx, n3->sy - n2->sy, &u2x, &u2y);
    // Each line gives two opposite rays, because the place point may lie in any of the four
    // sectors.
    const float rays[4][2] = {{cx + r * u1x, cy + r * u1y},
                              {cx - r * u1x, cy - r * u1y},
                              {cx + r * u2x, cy + r * u2y},
                              {cx - r * u2x, cy - r * u2y}};
    const float p = Math_Angle2D(cx, cy, place->sx, place->sy);
    float angle[4];
    for (int i = 0; i < 4; i++)
        angle[i] = Math_Angle2D(cx, cy, rays[i][0], rays[i][1]);
    int start = -1, end = -1, greatest = 0, smallest = 0;
    // Looks for the nearest ray below and above the place angle. With rays at 10, 100, 190 and 280
    // degrees and the place at 300, start is 280 and nothing lies above, so the smallest, 10,
    // becomes the end.
    for (int i = 0; i < 4; i++) {
        if (angle[i] > angle[greatest])
            greatest = i;
        if (angle[i] < angle[smallest])
            smallest = i;
        if (angle[i] < p && (start < 0 || angle[i] > angle[start]))
            start = i;
        if (angle[i] > p && (end < 0 || angle[i] < angle[end]))
            end = i;
    }
    if (start < 0)
        start = greatest;
    if (end < 0)
        end = smallest;
    float s = angle[start], e = angle[end];
    // Undoes the jump at a full turn: 280 and 10 differ by 270, so 10 becomes 370 and the arc
    // spans 90 degrees.
    if (std::fabs(e - s) > kPi) {
        if (s < e)
            s += 2 * kPi;
        else
            e += 2 * kPi;
    }
    // The rays swap together with the angles, so ray0 stays the ray of a0.
    if (s > e) {
        std::swap(s, e);
        std::swap(start, end);
    }
    centre[0] = cx, centre[1] = cy;
    ray0[0] = rays[start][0], ray0[1] = rays[start][1];
    ray1[0] = rays[end][0], ray1[1] = rays[end][1];
    *a0 = s;
    *a1 = e;
    *radius = r;
    // The outputs are filled in even when the radius is not finite; callers must go by the return
    // value.
    return std::isfinite(r) ? 1 : 0;
}

// The dialog style is read once into base, and a dimension then works on its own copy, so settings
// of one do not leak into the next.
extern "C" void Cotation_DrawLayer(HDC dc, Layer* layer, int flags, const RECT* update, const RECT* view)
{
    if (!dc || !layer || layer->iNbCotation <= 0 || !layer->pCotation || !view)
        return;
    CDS base;
    std::memset(&base, 0, sizeof base);
    Cotation_DialogToCDS(&base);
    // Outlines are checked before anything is drawn, and only when a change has set the flag,
    // since the check would be wasted on an ordinary repaint.
    if (layer->uFlags & LAYER_COTATIONS_STALE) {
        layer->uFlags &= ~uint32_t(LAYER_COTATIONS_STALE);
        Cotation_CheckFillEdges(layer);
    }
    Ctx k{dc,
          layer,
          flags,
          update ? update : view,
          view,
          Cotation_CalculViewScaleRatio(flags),
          (flags & COTDRAW_PRINTING) != 0};
    for (int i = 0; i < layer->iNbCotation; i++) {
        if (!Cotation_IsVisible(layer, i))
            continue;
        // Leaves the loop instead of returning, so that base is still released below.
        if (i % 100 == 0 && CheckUserAbort())
            break;
        Cotation& c = layer->pCotation[i];
        CDS style;
        Cotation_CDSCopy(&style, &base);
        // Puts the dimension's own settings over the copied base, so it must follow the copy.
        Cotation_CotationToCDS(&c, &style, 1);
        switch (c.iKind) {
        case COTATION_HORIZONTAL:
        case COTATION_VERTICAL:
        case COTATION_PROJECTED: DrawLinear(k, c, style); break;
        case COTATION_REAL: DrawReal(k, c, style); break;
        case COTATION_ANGLE: DrawAngle(k, c, style); break;
        case COTATION_HATCH: DrawHatch(k, c, style); break;
        case COTATION_FILL: DrawFill(k, c, style); break;
        case COTATION_TEXT: DrawTextKind(k, c, style); break;
        default: break;
        }
        Cotation_CDSFree(&style);
        // Has to come after the kind's routine, which sets the frame, and is left off printed
        // pages.
        if (!k.printing && bCotationShowFrames)
            DrawFrame(dc, c);
    }
    Cotation_CDSFree(&base);
}
