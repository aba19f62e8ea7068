// Inverting figures of the drawing window: the snap marker, the picked
// segment, and the rubber-band feedback of the running tool, whose figures
// the waiting step chooses bit by bit. Each is drawn again with the same
// geometry to take it off the screen, so the window is never repainted for
// them.
#include "views/xor.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/vectorops.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/drawservices.h"
#include "views/grid.h"
#include "views/linestyle.h"
#include "views/pick.h"
#include "views/pov.h"
#include "views/windowdc.h"

// Zero-initialised, so every hook is null until another module fills it in. The figures below test
// a hook before calling it and simply leave out the curves or dimension frames it would have
// drawn.
DrawServices drawServices = {};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// The DC a figure draws on: the caller's, or the drawing window's own with
// the palette selected; the mix mode is put back and the DC released.
class FigureDc {
  public:
    explicit FigureDc(HDC given) : window_(given)
    {
        // window_ is built before this body runs, so the DC can already be queried. It is null
        // when the caller gave none and there is no drawing window; callers test get() before
        // drawing.
        if (window_.get())
            oldRop_ = GetROP2(window_.get());
    }
    ~FigureDc()
    {
        // The body of a destructor runs before its members are destroyed, so the mix mode goes
        // back while window_ still holds the DC.
        if (window_.get())
            SetROP2(window_.get(), oldRop_);
    }
    FigureDc(const FigureDc&) = delete;
    FigureDc& operator=(const FigureDc&) = delete;
    HDC get() const { return window_.get(); }

  private:
    DrawWindowDc window_;
    int oldRop_ = R2_COPYPEN;
};

// A pen selected into a DC for the life of the object.
class ScopedPen {
  public:
    // Declare it after the FigureDc it draws on: locals die in reverse order, so the pen leaves
    // the DC before the DC is released.
    ScopedPen(HDC dc, int style, int width, COLORREF colour) : dc_(dc), pen_(CreatePen(style, width, colour))
    {
        old_ = SelectObject(dc_, pen_);
    }
    ~ScopedPen()
    {
        // The old pen goes back first because GDI does not delete a pen that is still selected
        // into a DC.
        SelectObject(dc_, old_);
        DeleteObject(pen_);
    }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

  private:
    HDC dc_;
    HPEN pen_;
    HGDIOBJ old_;
};

// A single-precision model point or vector, the common form to which click points, nodes and float
// triples are brought by Of. Dot widens to double before multiplying, so that the lengths taken
// from it keep their precision.
struct V3 {
    float x, y, z;
};

V3 Of(const ClickPoint& p) { return V3{p.x, p.y, p.z}; }
V3 Of(const Node& n) { return V3{n.x, n.y, n.z}; }
V3 Of(const float* p) { return V3{p[0], p[1], p[2]}; }
V3 Add(V3 a, V3 b) { return V3{a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Sub(V3 a, V3 b) { return V3{a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Scale(V3 a, float s) { return V3{a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b)
{
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}
// Reads or writes a coordinate by axis number, which lets one formula serve each view plane
// through PlaneAxes. 0 is x and 1 is y; any other number falls through to z.
float& At(V3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
float At(const V3& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Screen position of a model point.
POINT Screen(V3 p)
{
    // The projection works on a Node, so the point goes through a temporary one. With no current
    // point of view nothing is projected and the result is (0, 0).
    Node n{};
    n.x = p.x;
    n.y = p.y;
    n.z = p.z;
    if (pCurPov)
        Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
    return POINT{Model_TruncToInt(n.sx), Model_TruncToInt(n.sy)};
}

// Takes the screen position already stored in the click point instead of projecting again.
// Screen(c) and Screen(Of(c)) therefore agree only while sx and sy match the current view.
POINT Screen(const ClickPoint& p) { return POINT{Model_TruncToInt(p.sx), Model_TruncToInt(p.sy)}; }

void Line(HDC dc, POINT a, POINT b)
{
    MoveToEx(dc, a.x, a.y, nullptr);
    LineTo(dc, b.x, b.y);
}

void Poly(HDC dc, const std::vector<POINT>& points)
{
    if (points.size() >= 2)
        Polyline(dc, points.data(), static_cast<int>(points.size()));
}

// The guard for figures that exist only in a view along an axis; it must also pass before a plane
// number indexes flGridAltitude.
bool HasPlane(int plane) { return plane >= 0 && plane <= 2; }

struct PlaneAxes {
    int u, v, n;
};

PlaneAxes AxesOf(int plane)
{
    // Zeroed first because DrawFigures asks for the axes before it has tested the plane number.
    PlaneAxes a{};
    Draw_PlaneAxes(plane, &a.u, &a.v, &a.n);
    return a;
}

double Angle(V3 from, V3 to, const PlaneAxes& ax)
{
    return Math_Angle2D(At(from, ax.u), At(from, ax.v), At(to, ax.u), At(to, ax.v));
}

// Brings an angle in radians into [0, 2 pi), so -pi/2 becomes 3 pi/2 and 2 pi becomes 0. The
// second loop must follow the first: a tiny negative angle plus 2 pi can round to exactly 2 pi and
// is then brought back to 0.
double Angle01(double a)
{
    while (a < 0.0)
        a += kTwoPi;
    while (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

// A point of the circle of radius r about k in the plane of the view.
V3 OnCircle(V3 k, double r, double angle, const PlaneAxes& ax)
{
    // Starting from a copy of the centre keeps its coordinate along the view normal, so the circle
    // lies at the centre's depth.
    V3 p = k;
    At(p, ax.u) = static_cast<float>(At(k, ax.u) + r * std::cos(angle));
    At(p, ax.v) = static_cast<float>(At(k, ax.v) + r * std::sin(angle));
    return p;
}

double InPlaneDistance(V3 a, V3 b, const PlaneAxes& ax)
{
    const double du = At(b, ax.u) - At(a, ax.u), dv = At(b, ax.v) - At(a, ax.v);
    return std::sqrt(du * du + dv * dv);
}

// ---- snap marker and picked segment --------------------------------------------

struct MarkerState {
    // Remembers whether the marker is on the screen. An erase without a marker would draw one,
    // since both are the same inversion.
    bool shown = false;
    int x = 0, y = 0, clickMode = CLICK_ORDINARY;
} marker;

// Holds the pixel ends and the width of the segment as drawn, so that an erase repeats exactly
// these pixels whatever arguments it is given.
struct SegmentState {
    bool shown = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 1;
} picked;

void DrawMarker(HDC dc)
{
    // The aperture is read afresh on each call and not kept in marker, so it must stay the same
    // while the marker is shown. With a = 5 at (100, 100) the square spans 95 to 105, and an
    // ordinary click adds two angles 2 and 4 pixels outside its left and top sides.
    const int a = Match_Aperture(), x = marker.x, y = marker.y;
    const POINT square[5] = {{x - a, y - a}, {x - a, y + a}, {x + a, y + a}, {x + a, y - a}, {x - a, y - a}};
    Polyline(dc, square, 5);
    if (marker.clickMode == CLICK_ORDINARY) {
        const POINT l1[3] = {{x + a - 2, y - a - 2}, {x - a - 2, y - a - 2}, {x - a - 2, y + a - 1}};
        const POINT l2[3] = {{x + a - 4, y - a - 4}, {x - a - 4, y - a - 4}, {x - a - 4, y + a - 3}};
        Polyline(dc, l1, 3);
        Polyline(dc, l2, 3);
    }
}

// ---- the tool's feedback -----------------------------------------------------

ClickPoint pickFeedbackLast;
POINT ptFeedbackMouse = {0, 0};  // the mouse for the parallel step's foot line
bool bArcShift = false;          // Shift state of the last arc drawing

// The feedback's usual pen, or the solid one of the curve figures.
bool SolidFeedbackPen(int flags, int param)
{
    return (flags & 0x800000) || (flags & 0x8000000) || (param & 0x4) || (param & 0x10);
}

// Sets up the DC for the feedback and undoes its pen and background on leaving. The mix mode it
// changes is put back by the enclosing FigureDc, so it has to be created after one.
struct FeedbackPen {
    FeedbackPen(HDC dc, bool solid) : dc_(dc)
    {
        // The opaque background is what makes the dotted pen visible: XOR with black changes
        // nothing, and only the white painted in the gaps inverts the pixels. In transparent mode
        // the dotted lines would not show.
        oldBkMode_ = SetBkMode(dc, OPAQUE);
        oldBk_ = SetBkColor(dc, RGB(255, 255, 255));
        select(solid);
    }
    ~FeedbackPen()
    {
        release();
        SetBkMode(dc_, oldBkMode_);
        SetBkColor(dc_, oldBk_);
    }
    FeedbackPen(const FeedbackPen&) = delete;
    FeedbackPen& operator=(const FeedbackPen&) = delete;
    // Solid black with R2_NOT, or dotted black with R2_XORPEN, which inverts
    // the gaps painted in the white background colour.
    void select(bool solid)
    {
        // Dropping the current pen first means old_ receives the DC's own pen again and not one of
        // ours, which would be deleted by the time it is selected back.
        release();
        pen_ = CreatePen(solid ? PS_SOLID : PS_DOT, 1, RGB(0, 0, 0));
        old_ = SelectObject(dc_, pen_);
        SetROP2(dc_, solid ? R2_NOT : R2_XORPEN);
    }

  private:
    void release()
    {
        // On the first select no pen has been made yet, and there is nothing to put back.
        if (!pen_)
            return;
        SelectObject(dc_, old_);
        DeleteObject(pen_);
        pen_ = nullptr;
    }
    HDC dc_;
    HPEN pen_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int oldBkMode_;
    COLORREF oldBk_;
};

// pass: 0 showing and 1 erasing feedback that may be cut short, -1 drawn whole.
void DrawCurve(HDC dc, const std::vector<POINT>& points, int kind, int pass = -1)
{
    // Without the hook, or with fewer than two points, no curve is drawn, and the same holds for
    // the erase, so the two passes still match.
    if (!drawServices.curveDraw || points.size() < 2)
        return;
    // The hook takes a flat array of x, y pairs: points (3, 4) and (5, 6) become 3, 4, 5, 6 with a
    // count of 2, not 4.
    std::vector<float> xy;
    xy.reserve(points.size() * 2);
    for (POINT p : points) {
        xy.push_back(static_cast<float>(p.x));
        xy.push_back(static_cast<float>(p.y));
    }
    drawServices.curveDraw(dc, xy.data(), static_cast<int>(points.size()), kind, pass);
}

std::vector<POINT> SelectionScreenPoints(const Layer* layer)
{
    // Gives the stored screen positions in the order of selection. Entries outside the node table
    // are dropped, so the result can be shorter than iNbSelection, and a null layer gives an empty
    // list.
    std::vector<POINT> out;
    for (int i = 0; layer && i < layer->iNbSelection; ++i) {
        const int k = layer->pSelection[i];
        if (k >= 0 && k < layer->iNbNode)
            out.push_back(POINT{Model_TruncToInt(layer->pNode[k].sx), Model_TruncToInt(layer->pNode[k].sy)});
    }
    return out;
}

// The closing option of the curve tools, an int the step designates.
int CurveClosingOption() { return piToolStepVariable ? *piToolStepVariable : 0; }

bool LiveMoveLayer(const Layer* layer)
{
    // Tells which layers take part in a drag: those with a selection that are not locked.
    // MoveSelectionScreen and DrawMovingParts both go by it, so the nodes that are moved and the
    // lines that are drawn belong to the same layers.
    return layer && layer->iNbSelection > 0 && layer->pSelection && Layer_IsLocked(layer) == 0;
}

// Marks of the nodes that move, one int per node, made on first use.
int32_t* MoveMarks(Layer* layer)
{
    // An existing block is reused as it stands if it has room for every node, 4000 bytes for 1000
    // nodes. Its marks are not compared with the selection, so they hold for one drag only;
    // Interactive_EraseFeedback frees them at its end.
    const int count = layer->iNbNode;
    if (layer->pNodeMark && AllocPtr_Capacity(layer->pNodeMark) >= count * static_cast<int>(sizeof(int32_t)))
        return layer->pNodeMark;
    if (layer->pNodeMark)
        ALLOCPTR(&layer->pNodeMark, 0, 0);
    layer->pNodeMark = nullptr;
    if (count <= 0 || !ALLOCPTR(&layer->pNodeMark, 0, count * static_cast<int>(sizeof(int32_t))))
        return nullptr;
    // Only selected nodes within the table are set to 1; DrawMovingParts takes any non-zero mark
    // as moving.
    for (int i = 0; i < layer->iNbSelection; ++i) {
        const int k = layer->pSelection[i];
        if (k >= 0 && k < count)
            layer->pNodeMark[k] = 1;
    }
    return layer->pNodeMark;
}

void SetScreen(Layer* layer, Node& node, V3 place)
{
    // Projects a copy, so the node keeps its model coordinates and only sx and sy change. Each
    // mouse move thus starts again from the unmoved node, and displacements do not add up over a
    // drag.
    Node moved = node;
    moved.x = place.x;
    moved.y = place.y;
    moved.z = place.z;
    Model_GetScreenCoord(&moved, nullptr, &rectDrawWin);
    node.sx = moved.sx;
    node.sy = moved.sy;
    Draw_ExtendScreenBox(layer, &node);
}

template <typename F> void ForSelectedNodes(F f)
{
    // Calls f for each valid selected node of the layers that can move, across the whole layer
    // range and not just the current layer.
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        if (!LiveMoveLayer(layer))
            continue;
        for (int s = 0; s < layer->iNbSelection; ++s) {
            const int k = layer->pSelection[s];
            if (k >= 0 && k < layer->iNbNode)
                f(layer, layer->pNode[k]);
        }
    }
}

// Moves the selected nodes' screen positions to where the tool would put them.
void MoveSelectionScreen(int flags, const ClickPoint& c, int n)
{
    // Plain displacement. If a matching joint is found, the selection is carried from the frame
    // so, s1, s2 to the frame to, t1, t2; otherwise it shifts by cursor minus last pick. A last
    // pick at (10, 0, 0) and a cursor at (13, 5, 0) show the node at (1, 1, 0) as if at (4, 6, 0).
    if (flags & 0x8) {
        float so[3], s1[3], s2[3], to[3], t1[3], t2[3];
        if (n >= 1 && Draw_FindMatchingJoint(&pickCur, iJointCycleCommand, so, s1, s2, to, t1, t2)) {
            Model_MoveSelectionToFrame(so, s1, s2, to, t1, t2, 1);
            ForSelectedNodes([](Layer* layer, Node& node) { Draw_ExtendScreenBox(layer, &node); });
        } else if (n >= 1) {
            const V3 d = Sub(Of(c), Of(pPickPoint[n - 1]));
            ForSelectedNodes([&](Layer* layer, Node& node) { SetScreen(layer, node, Add(Of(node), d)); });
        }
        // A cycling command counts for one move only; left set, it would be handed to the joint
        // search again at the next mouse move.
        iJointCycleCommand = 0;
    }
    // Rotation about the axis through the third last and the last pick. The angle is measured in
    // the view plane around the last pick, from the second last pick to the cursor: a reference at
    // 30 degrees and a cursor at 75 turn the nodes by 45. Whole turns need no removal, as they do
    // not change the result.
    if ((flags & 0x200) && n >= 3) {
        const PlaneAxes ax = AxesOf(Draw_ViewPlane());
        const V3 k = Of(pPickPoint[n - 1]);
        const double angle = Angle(k, Of(c), ax) - Angle(k, Of(pPickPoint[n - 2]), ax);
        const V3 a = Of(pPickPoint[n - 3]);
        ForSelectedNodes([&](Layer* layer, Node& node) {
            V3 r;
            if (Math_RotatePointAroundAxis(node.x, node.y, node.z, a.x, a.y, a.z, k.x, k.y, k.z,
                                           static_cast<float>(angle), &r.x, &r.y, &r.z))
                SetScreen(layer, node, r);
        });
    }
    // Scaling, about the mean position of the selected nodes for 0x400 or about the last pick for
    // 0x800. If both bits are set, 0x400 decides.
    if (flags & (0x400 | 0x800)) {
        V3 centre{0, 0, 0};
        bool haveCentre = false;
        if (flags & 0x400) {
            double sum[3] = {0, 0, 0};
            int count = 0;
            ForSelectedNodes([&](Layer*, Node& node) {
                sum[0] += node.x;
                sum[1] += node.y;
                sum[2] += node.z;
                count++;
            });
            // An empty selection has no mean; haveCentre then stays false and no node is touched.
            if (count) {
                centre = V3{static_cast<float>(sum[0] / count), static_cast<float>(sum[1] / count),
                            static_cast<float>(sum[2] / count)};
                haveCentre = true;
            }
        } else if (n >= 1) {
            centre = Of(pPickPoint[n - 1]);
            haveCentre = true;
        }
        if (haveCentre) {
            // The factor depends only on how far across the window the mouse is, not on its
            // distance from the centre of scaling.
            const float f = Draw_ScaleFactorFromDistance(Model_TruncToInt(pickCur.sx));
            ForSelectedNodes([&](Layer* layer, Node& node) {
                SetScreen(layer, node, Add(centre, Scale(Sub(Of(node), centre), f)));
            });
        }
    }
}

// Segments and curves touching the moving nodes, at their current screen places.
void DrawMovingParts(HDC dc, FeedbackPen& pen)
{
    // Draws from the stored sx and sy, which MoveSelectionScreen has set beforehand. An end that
    // does not move keeps its old place, so segments joining moving and resting nodes stretch. A
    // layer whose marks cannot be allocated is left out.
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        if (!LiveMoveLayer(layer))
            continue;
        const int32_t* marks = MoveMarks(layer);
        if (!marks)
            continue;
        for (int s = 0; s < layer->iNbVector; ++s) {
            const Vector& v = layer->pVector[s];
            // The range tests must come before the marks are read, since both ends serve as
            // indexes. A segment with both ends moving is still drawn once; drawn twice it would
            // cancel itself.
            if (v.a < 0 || v.b < 0 || v.a >= layer->iNbNode || v.b >= layer->iNbNode || !(marks[v.a] || marks[v.b]))
                continue;
            const Node& a = layer->pNode[v.a];
            const Node& b = layer->pNode[v.b];
            Line(dc, POINT{Model_TruncToInt(a.sx), Model_TruncToInt(a.sy)},
                 POINT{Model_TruncToInt(b.sx), Model_TruncToInt(b.sy)});
        }
        bool solid = false;
        for (int o = 0; o < layer->iNbObject && drawServices.curveDraw; ++o) {
            const Object& obj = layer->pObject[o];
            const int kind = obj.iType;
            if (kind != OBJECT_TYPE_SPN && kind != OBJECT_TYPE_SPC && kind != OBJECT_TYPE_BEZ &&
                kind != OBJECT_TYPE_SPF && kind != OBJECT_TYPE_SCF)
                continue;
            // All valid nodes of the curve are collected, the resting ones too, because the hook
            // needs the whole curve even when a single node moves.
            std::vector<POINT> pts;
            bool touched = false;
            for (int k = 0; k < obj.iNbNode; ++k) {
                const int node = obj.pNode[k];
                if (node < 0 || node >= layer->iNbNode)
                    continue;
                touched = touched || marks[node];
                pts.push_back(POINT{Model_TruncToInt(layer->pNode[node].sx), Model_TruncToInt(layer->pNode[node].sy)});
            }
            if (!touched)
                continue;
            // Curves need the solid pen. It is selected at the first touched curve of the layer
            // and changed back after the last one, so the segments of the next layer are dotted
            // again.
            if (!solid)
                pen.select(true);
            solid = true;
            DrawCurve(dc, pts, kind);
        }
        if (solid)
            pen.select(false);
    }
}

// Window edges of the line through c with the direction (dx, dy) on screen.
void LineAcrossWindow(HDC dc, POINT c, int dx, int dy)
{
    const RECT& r = rectDrawWin;
    // Two picks on the same pixel give no direction, and no line is drawn.
    if (dx == 0 && dy == 0)
        return;
    if (dy == 0) {
        Line(dc, POINT{r.left, c.y}, POINT{r.right, c.y});
        return;
    }
    if (dx == 0) {
        Line(dc, POINT{c.x, r.top}, POINT{c.x, r.bottom});
        return;
    }
    // Steep lines are cut at the top and bottom edges, the others at the left and right, which
    // keeps the ends from running far outside. In a window of 800 by 600 with c at (400, 300), a
    // direction (100, 50) has slope 0.5 and runs from (0, 100) to (800, 500); (50, 100) runs from
    // (550, 600) to (250, 0).
    const double m = static_cast<double>(dy) / static_cast<double>(dx);
    if (std::fabs(m) > 1.0) {
        const double xb = c.x + (r.bottom - c.y) / m, xt = c.x + (r.top - c.y) / m;
        Line(dc, POINT{static_cast<int>(xb), r.bottom}, POINT{static_cast<int>(xt), r.top});
    } else {
        const double yl = c.y + m * (r.left - c.x), yr = c.y + m * (r.right - c.x);
        Line(dc, POINT{r.left, static_cast<int>(yl)}, POINT{r.right, static_cast<int>(yr)});
    }
}

// The figures of the feedback, in the order of their bits. False when a
// degenerate construction stops the remaining figures.
bool DrawFigures(HDC dc, FeedbackPen& pen, int flags, int param, const ClickPoint& c, bool erase)
{
    // Each bit is tested on its own, so one step can combine several figures. The erase pass must
    // take the same branches with the same points as the drawing pass, and whatever can change in
    // between is therefore saved when drawing and reused when erasing.
    const int n = iNbPickPoint;
    const ClickPoint* P = pPickPoint;
    const POINT cs = Screen(c);
    const int plane = Draw_ViewPlane();
    const PlaneAxes ax = AxesOf(plane);
    // last(1) is the newest pick and last(2) the one before. It is valid only for back <= n, which
    // is why the blocks that use it test n first.
    auto last = [&](int back) -> const ClickPoint& { return P[n - back]; };

    if ((flags & 0x1) && n >= 1) {
        // The cursor's foot on the grid plane is found by replacing its coordinate along the view
        // normal with the plane's altitude: with normal z and altitude 0, (3, 4, 7) has its foot
        // at (3, 4, 0). Lines run from the foot to the cursor and to the mouse.
        if ((iToolStepFlags & STEP_PARALLEL) && HasPlane(plane)) {
            {
                // White under R2_XORPEN inverts every pixel, which gives a solid line. The inner
                // block ends the pen's life, so the lines that follow use the feedback pen again.
                ScopedPen white(dc, PS_SOLID, 1, RGB(255, 255, 255));
                Line(dc, cs, Screen(last(1)));
            }
            V3 f = Of(c);
            At(f, ax.n) = flGridAltitude[plane];
            const POINT fs = Screen(f);
            Line(dc, fs, cs);
            // The mouse is read only when drawing. An erase reuses the stored position, as the
            // mouse may have moved since and the old line would otherwise stay on the screen.
            if (!erase && hwndDraw) {
                POINT m;
                if (GetCursorPos(&m) && ScreenToClient(hwndDraw, &m))
                    ptFeedbackMouse = m;
            }
            Line(dc, fs, ptFeedbackMouse);
        } else {
            Line(dc, cs, Screen(last(1)));
        }
    }
    // Prolongs the line through the last pick and the cursor. Either bit gives the first ray; 0x2
    // adds the opposite one by swapping the two points. A ray that cannot be projected is skipped.
    if ((param & 0x3) && n >= 1) {
        Node a{}, b{};
        a.x = last(1).x, a.y = last(1).y, a.z = last(1).z;
        b.x = c.x, b.y = c.y, b.z = c.z;
        int x1, y1, x2, y2;
        if (Vector_ProjectRay(&a, &b, &x1, &y1, &x2, &y2, 0))
            Line(dc, Screen(last(1)), POINT{x2, y2});
        if ((param & 0x2) && Vector_ProjectRay(&b, &a, &x1, &y1, &x2, &y2, 0))
            Line(dc, cs, POINT{x2, y2});
    }
    if ((flags & 0x20000000) && n >= 1) {
        Line(dc, cs, Screen(last(1)));
        const float cursor[3] = {c.x, c.y, c.z};
        Draw_XorOffsetPolyline(dc, cursor, flDoublageRightThickness, 1);
        if (bDoublageLeftThickness == 1)
            Draw_XorOffsetPolyline(dc, cursor, flDoublageThickness, 0);
    }
    // Copies the last picked segment to the cursor in screen space: picks at (100, 100) and (160,
    // 120) with the cursor at (300, 200) give a line to (360, 220).
    if ((flags & 0x2) && n >= 2) {
        const POINT a = Screen(last(2)), b = Screen(last(1));
        Line(dc, cs, POINT{cs.x + (b.x - a.x), cs.y + (b.y - a.y)});
    }
    if ((flags & 0x10000000) && n >= 2)
        Line(dc, cs, Screen(P[0]));
    // A rectangle with the last pick and the cursor as opposite corners. The two others come from
    // exchanging the iGridAxisH coordinate between them: (0, 0) and (4, 3) give (0, 3) and (4, 0)
    // when that axis is x.
    if ((flags & 0x4) && n >= 1) {
        const V3 p = Of(last(1));
        V3 c1 = Of(c), c2 = p;  // (P.h, C.v) and (C.h, P.v)
        At(c1, iGridAxisH) = At(p, iGridAxisH);
        At(c2, iGridAxisH) = At(Of(c), iGridAxisH);
        Poly(dc, {cs, Screen(c1), Screen(last(1)), Screen(c2), cs});
    }
    // A sector centred on the last pick, with the radius and the first side given by the pick
    // before it. The sweep is brought within half a turn so that it takes the short way: from 170
    // to -170 degrees the raw difference is -340, which becomes +20.
    if ((flags & 0x8000) && n >= 2 && HasPlane(plane)) {
        const V3 k = Of(last(1));
        const double r = InPlaneDistance(k, Of(last(2)), ax);
        const double a0 = Angle(k, Of(last(2)), ax);
        double sweep = Angle(k, Of(c), ax) - a0;
        while (sweep > kPi)
            sweep -= kTwoPi;
        while (sweep < -kPi)
            sweep += kTwoPi;
        std::vector<POINT> pts{Screen(k)};
        for (int i = 0; i <= 20; ++i)
            pts.push_back(Screen(OnCircle(k, r, a0 + i * sweep / 20.0, ax)));
        pts.push_back(Screen(k));
        Poly(dc, pts);
    }
    if (flags & (0x8 | 0x200 | 0x400 | 0x800)) {
        // Node positions are recomputed only when drawing. The erase finds them as the last
        // drawing left them and so inverts the same lines; moving them first would leave the old
        // ones behind.
        if (!erase)
            MoveSelectionScreen(flags, c, n);
        DrawMovingParts(dc, pen);
    }
    const float cursor[3] = {c.x, c.y, c.z};
    if ((flags & (0x10 | 0x20 | 0x40)) && n >= 1)
        Draw_XorCircleInPlane(dc, flags, param, cursor);
    if ((flags & (0x80 | 0x100)) && n >= 2)
        Draw_XorCircleThroughPoints(dc, flags, param, cursor);
    // A triangle symmetric about the line of the last two picks, worked out at z = 0. The cursor
    // is mirrored through its foot on that line: for a line along x and a cursor at (4, 3), the
    // foot is (4, 0) and the third corner (4, -3).
    if ((flags & 0x1000) && n >= 2) {
        const V3 a = {last(2).x, last(2).y, 0.0f}, b = {last(1).x, last(1).y, 0.0f};
        V3 foot;
        // No foot means no line to mirror about. The erase has the same points, so it stops at the
        // same place and the figures already drawn still cancel.
        if (!Math_ProjectPointOnLine(c.x, c.y, 0.0f, a.x, a.y, a.z, b.x, b.y, b.z, &foot.x, &foot.y, &foot.z))
            return false;
        const V3 m = {2 * foot.x - c.x, 2 * foot.y - c.y, 0.0f};
        Poly(dc, {Screen(last(2)), cs, Screen(m), Screen(last(2))});
    }
    // The horizontal view angle as a triangle from the last pick, opening at right angles to the
    // line towards the cursor. Half its width is the distance times the tangent of the half angle:
    // 100 pixels to the right with 30 degrees opens 57 pixels above and below the cursor.
    if ((flags & 0x2000) && n >= 1) {
        const POINT p = Screen(last(1));
        const double dx = c.sx - p.x, dy = c.sy - p.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        // Within one pixel of the pick there is no usable direction.
        if (static_cast<int>(len) != 0 && pCurPov) {
            const double a = dx != 0.0 ? kPi / 2 - std::atan(dy / dx) : 0.0;
            const double h = std::tan(pCurPov->flHalfAngleH * kPi / 180.0);
            const int ex = static_cast<int>(len * std::cos(a) * h), ey = static_cast<int>(len * std::sin(a) * h);
            const POINT first{cs.x + ex, cs.y - ey};
            Poly(dc, {first, POINT{cs.x - ex, cs.y + ey}, p, first});
        }
    }
    // The box along the model axes that encloses the last two picks and the cursor. Bits 0, 1 and
    // 2 of a corner's number choose the high or low side in x, y and z.
    if ((flags & 0x4000) && n >= 2) {
        const V3 pts[3] = {Of(last(2)), Of(last(1)), Of(c)};
        V3 lo = pts[0], hi = pts[0];
        for (const V3& p : pts)
            for (int i = 0; i < 3; ++i) {
                At(lo, i) = std::fmin(At(lo, i), At(p, i));
                At(hi, i) = std::fmax(At(hi, i), At(p, i));
            }
        POINT corner[8];
        for (int i = 0; i < 8; ++i)
            corner[i] = Screen(V3{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
        // Joins each corner to those differing from it in one bit, starting only from the end
        // where that bit is clear. This yields the 12 edges once each; a second pass over an edge
        // would take it off again.
        for (int i = 0; i < 8; ++i)
            for (int bit = 1; bit < 8; bit <<= 1)
                if (!(i & bit))
                    Line(dc, corner[i], corner[i | bit]);
    }
    if ((flags & 0x10000) && n >= 2 && HasPlane(plane))
        Draw_XorArcAroundCentre(dc, cursor, erase ? 1 : 0);
    if ((flags & 0x20000) && n >= 2) {
        V3 f;
        const ClickPoint &a = last(1), &b = last(2);
        if (!Math_ProjectPointOnLine(c.x, c.y, c.z, a.x, a.y, a.z, b.x, b.y, b.z, &f.x, &f.y, &f.z))
            return false;
        Line(dc, cs, Screen(f));
    }
    if ((flags & 0x40000000) && n >= 3) {
        V3 f;
        const ClickPoint &a = last(1), &b = last(2), &d = last(3);
        if (!Math_ProjectPointOnPlane(c.x, c.y, c.z, a.x, a.y, a.z, b.x, b.y, b.z, d.x, d.y, d.z, &f.x, &f.y, &f.z))
            return false;
        Line(dc, cs, Screen(f));
    }
    // A parallelogram on the last three picks' first side: with the third last pick at (0, 0), the
    // second last at (4, 0) and the cursor at (5, 3), the fourth corner d is (1, 3).
    if ((flags & 0x40000) && n >= 3) {
        const V3 d = Add(Of(c), Sub(Of(last(3)), Of(last(2))));
        Poly(dc, {Screen(last(3)), Screen(last(2)), cs, Screen(d), Screen(last(3))});
    }
    // d is the cursor mirrored through the midpoint of the third last and second last picks. With
    // these at (0, 0) and (4, 0) and the cursor at (5, 3), d is (-1, -3), and the two lines drawn
    // are parallel and equally long.
    if ((flags & 0x80000) && n >= 3) {
        const V3 d = Sub(Add(Of(last(3)), Of(last(2))), Of(c));
        Line(dc, cs, Screen(last(2)));
        Line(dc, Screen(d), Screen(last(3)));
    }
    if ((flags & 0x100000) && n >= 5) {
        Line(dc, cs, Screen(last(5)));
        Line(dc, Screen(last(1)), Screen(last(3)));
    }
    if ((flags & 0x200000) && n >= 3)
        Line(dc, cs, Screen(Sub(Add(Of(last(3)), Of(last(2))), Of(c))));
    if ((flags & 0x400000) && n >= 1)
        Line(dc, cs, Screen(last(1)));
    // Previews the curve with the cursor as its next point after the selected nodes. With at most
    // one node there is no curve yet, and a straight line from the last pick stands in for it.
    if ((param & 0x4) && n >= 1) {
        std::vector<POINT> pts = SelectionScreenPoints(pLayerCur);
        if (pts.size() <= 1) {
            Line(dc, cs, Screen(last(1)));
        } else {
            pts.push_back(cs);
            DrawCurve(dc, pts, CurveClosingOption() == 1 ? 6 : 7, erase ? 1 : 0);
        }
    }
    // Draws two curves that share their first two points and differ in the last, one ending at the
    // cursor and one twice as far from the last node: node (100, 100) and cursor (130, 110) give
    // (160, 120). With a pick count other than 2, the first point is the middle of the last two
    // nodes.
    if ((flags & 0x800000) && n >= 1) {
        const std::vector<POINT> s = SelectionScreenPoints(pLayerCur);
        const size_t k = s.size();
        if (k <= 1) {
            Line(dc, cs, Screen(last(1)));
        } else {
            const POINT h = n == 2 ? s[k - 2] : POINT{(s[k - 1].x + s[k - 2].x) / 2, (s[k - 1].y + s[k - 2].y) / 2};
            const int kind = CurveClosingOption() == 1 ? 1 : 2;
            DrawCurve(dc, {h, s[k - 1], cs}, kind);
            DrawCurve(dc, {h, s[k - 1], POINT{2 * cs.x - s[k - 1].x, 2 * cs.y - s[k - 1].y}}, kind);
        }
    }
    if ((flags & 0x8000000) && pLayerCur && pLayerCur->iNbSelection >= 2) {
        Layer* layer = pLayerCur;
        const int k = layer->iNbSelection;
        const int a = layer->pSelection[k - 2], b = layer->pSelection[k - 1];
        if (a >= 0 && b >= 0 && a < layer->iNbNode && b < layer->iNbNode) {
            if (iToolStepFlags & STEP_SYMMETRIC_HANDLE) {
                Node& handle = layer->pNode[a];
                const Node& through = layer->pNode[b];
                // The handle is the cursor mirrored through the node: node (5, 5, 0) and cursor
                // (8, 6, 0) give (2, 4, 0). Unlike in SetScreen, the model coordinates themselves
                // are changed. An erase leaves the handle alone and so repeats the line last
                // drawn.
                if (!erase) {
                    handle.x = 2 * through.x - c.x;
                    handle.y = 2 * through.y - c.y;
                    handle.z = 2 * through.z - c.z;
                    Model_GetScreenCoord(&handle, nullptr, &rectDrawWin);
                }
                Line(dc, POINT{Model_TruncToInt(handle.sx), Model_TruncToInt(handle.sy)},
                     POINT{Model_TruncToInt(through.sx), Model_TruncToInt(through.sy)});
                if (k >= 4) {
                    const std::vector<POINT> s = SelectionScreenPoints(layer);
                    DrawCurve(dc, {s[k - 4], s[k - 3], s[k - 2], s[k - 1]}, 3);
                }
            } else {
                const std::vector<POINT> s = SelectionScreenPoints(layer);
                DrawCurve(dc, {s[s.size() - 2], s[s.size() - 1], cs, cs}, 3);
            }
        }
    }
    if (flags & 0x1000000)
        Line(dc, POINT{rectDrawWin.left, cs.y}, POINT{rectDrawWin.right, cs.y});
    if (flags & 0x2000000)
        Line(dc, POINT{cs.x, rectDrawWin.top}, POINT{cs.x, rectDrawWin.bottom});
    if ((flags & 0x4000000) && n >= 2) {
        const POINT a = Screen(last(2)), b = Screen(last(1));
        LineAcrossWindow(dc, cs, b.x - a.x, b.y - a.y);
    }
    // Shows the selected dimensions at their new place by shifting their frames by the pixels
    // between the last pick and the cursor; the dimensions themselves are not changed here.
    if ((param & 0x8) && n >= 1 && drawServices.cotationScreenFrame && drawServices.cotationIsVisible) {
        const POINT p = Screen(last(1));
        const int dx = cs.x - p.x, dy = cs.y - p.y;
        // Polygon fills with the current brush. Black under R2_XORPEN leaves the inside as it is,
        // so only the outline shows.
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
        for (int i = iFirstLayer; i <= iLastLayer; ++i) {
            Layer* layer = pLayer[i];
            for (int s = 0; layer && s < layer->iNbCotationSelection; ++s) {
                const int index = layer->pCotationSelection[s];
                POINT frame[4];
                if (!drawServices.cotationIsVisible(layer, index) ||
                    !drawServices.cotationScreenFrame(layer, index, frame))
                    continue;
                for (POINT& f : frame) {
                    f.x += dx;
                    f.y += dy;
                }
                Polygon(dc, frame, 4);
            }
        }
        SelectObject(dc, oldBrush);
    }
    if ((param & 0x10) && drawServices.cotationAngleArc) {
        float centre[2], radius, a1, a2;
        POINT start;
        if (drawServices.cotationAngleArc(P, n, &c, centre, &radius, &a1, &a2, &start)) {
            // Takes the short way round by adding a full turn to the smaller angle. Ends at 350
            // and 10 degrees become 350 and 370, an arc of 20 degrees and not 340.
            if (std::fabs(a1 - a2) > kPi) {
                if (a1 < a2)
                    a1 += static_cast<float>(kTwoPi);
                else
                    a2 += static_cast<float>(kTwoPi);
            }
            std::vector<POINT> pts{start};
            for (int i = 0; i <= 36; ++i) {
                const double t = a1 + (a2 - a1) * i / 36.0;
                pts.push_back(POINT{static_cast<int>(centre[0] + radius * std::cos(t)),
                                    static_cast<int>(centre[1] + radius * std::sin(t))});
            }
            Poly(dc, pts);
        }
    }
    return true;
}

}  // namespace

float Draw_ScaleFactorFromDistance(int sx)
{
    // Maps the mouse's x to a factor that is linear in the left half and exponential in the right,
    // meeting at 1 in the middle. In a window 800 wide, 200 gives 0.5, 400 gives 1 and 800 gives e
    // cubed, about 20. An empty window leaves the size unchanged.
    const int width = rectDrawWin.right - rectDrawWin.left;
    if (width <= 0)
        return 1.0f;
    const float t = static_cast<float>(sx) / (static_cast<float>(width) / 2.0f);
    return t <= 1.0f ? t : std::exp(3.0f * (t - 1.0f));
}

void Draw_ExtendScreenBox(Layer* layer, const Node* node)
{
    if (!layer || !node)
        return;
    // The box is kept as least x, greatest x, least y, greatest y, and NODE_NONE in its first
    // entry means that it is empty. It only grows here, so after a drag it covers each place the
    // nodes have passed through.
    const int x = Model_TruncToInt(node->sx), y = Model_TruncToInt(node->sy);
    int* box = layer->iScreenBox;
    if (box[0] == NODE_NONE) {
        box[0] = box[1] = x;
        box[2] = box[3] = y;
        return;
    }
    if (x < box[0])
        box[0] = x;
    if (x > box[1])
        box[1] = x;
    if (y < box[2])
        box[2] = y;
    if (y > box[3])
        box[3] = y;
}

void Draw_XorSnapMarker(HDC dc, int x, int y, int erase, int forget)
{
    // An erase ignores x and y and inverts the stored marker, or does nothing if none is shown.
    // Without forget the marker stays recorded as shown, so a caller can take it off and put it
    // back with two such calls.
    if (erase) {
        if (!marker.shown)
            return;
        if (forget)
            marker.shown = false;
    } else {
        marker.x = x;
        marker.y = y;
        marker.clickMode = iClickMode;
        marker.shown = true;
    }
    FigureDc fd(dc);
    if (!fd.get())
        return;
    SetROP2(fd.get(), R2_NOT);
    DrawMarker(fd.get());
}

void Draw_XorPickedSegment(HDC dc, int x1, int y1, int x2, int y2, int width, int erase, int forget)
{
    // Works like the snap marker: the stored segment is what gets inverted on an erase, and forget
    // decides whether it still counts as shown afterwards.
    if (erase) {
        if (!picked.shown)
            return;
        if (forget)
            picked.shown = false;
    } else {
        picked = SegmentState{true, x1, y1, x2, y2, width};
    }
    FigureDc fd(dc);
    if (!fd.get())
        return;
    SetROP2(fd.get(), R2_NOT);
    ScopedPen pen(fd.get(), PS_SOLID, picked.width + 1, RGB(0, 0, 0));
    Line(fd.get(), POINT{picked.x1, picked.y1}, POINT{picked.x2, picked.y2});
}

void Draw_ForgetFigures(void)
{
    // Resets the records without drawing. It suits a window from which the figures are already
    // gone, where one more inversion would bring them back.
    marker = MarkerState{};
    picked = SegmentState{};
    ptForcedPointerMark = POINT{-1, -1};
    ptCurPointMarker = POINT{-1, -1};
    pickCrossLines.x = FLT_MAX;
}

void Draw_XorCircleInPlane(HDC dc, int flags, int, const float* cursor)
{
    const int plane = Draw_ViewPlane();
    if (iNbPickPoint < 1 || !HasPlane(plane) || !dc)
        return;
    const PlaneAxes ax = AxesOf(plane);
    const V3 last = Of(pPickPoint[iNbPickPoint - 1]), c = Of(cursor);
    V3 k, q;
    // The bits choose the centre k and a point q on the circle: 0x10 puts the centre at the last
    // pick, 0x20 at the cursor, and otherwise the two are ends of a diameter. Ends (0, 0) and (6,
    // 8) give centre (3, 4) and radius 5.
    if (flags & 0x10) {
        k = last;
        q = c;
    } else if (flags & 0x20) {
        k = c;
        q = last;
    } else {
        q = last;
        k = Scale(Add(last, c), 0.5f);
    }
    const double r = InPlaneDistance(k, q, ax);
    const int sides = iNbCircleSegment > 0 ? iNbCircleSegment : 36;
    std::vector<POINT> pts;
    for (int i = 0; i < sides; ++i)
        pts.push_back(Screen(OnCircle(k, r, kTwoPi * i / sides, ax)));
    // Repeating the first point closes the outline exactly, with no rounding gap.
    pts.push_back(pts[0]);
    Poly(dc, pts);
}

void Draw_XorCircleThroughPoints(HDC dc, int flags, int, const float* cursor)
{
    if (iNbPickPoint < 2 || !dc)
        return;
    const V3 a = Of(pPickPoint[iNbPickPoint - 2]), b = Of(pPickPoint[iNbPickPoint - 1]), c = Of(cursor);
    auto same = [](V3 p, V3 q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    // Two equal points, or three on one line, have no circle through them, and the divisions
    // further down rely on these cases being gone.
    if (same(a, b) || same(c, a) || same(c, b))
        return;
    const V3 ab = Sub(b, a), ac = Sub(c, a);
    if (Math_IsParallel(ab.x, ab.y, ab.z, ac.x, ac.y, ac.z))
        return;
    // An orthonormal frame of the plane through the three points, origin at a.
    const double lab = std::sqrt(Dot(ab, ab));
    const V3 e1 = Scale(ab, static_cast<float>(1.0 / lab));
    const double cx = Dot(ac, e1);
    V3 w = Sub(ac, Scale(e1, static_cast<float>(cx)));
    const double lw = std::sqrt(Dot(w, w));
    if (!(lw > 0.0))
        return;
    const V3 e2 = Scale(w, static_cast<float>(1.0 / lw));
    const double bx = lab, cy = lw;
    // The centre is as far from a as from b, which puts ux at half of bx, and as far from a as
    // from c, which gives uy. With b at (4, 0) and c at (1, 3) in this frame, the centre is (2, 1)
    // and the radius the root of 5.
    const double ux = bx / 2.0, uy = (cx * cx + cy * cy - bx * cx) / (2.0 * cy);
    const double radius = std::sqrt(ux * ux + uy * uy);
    auto at = [&](double angle) {
        const double px = ux + radius * std::cos(angle), py = uy + radius * std::sin(angle);
        return Screen(Add(a, Add(Scale(e1, static_cast<float>(px)), Scale(e2, static_cast<float>(py)))));
    };
    const int sides = iNbCircleSegment > 0 ? iNbCircleSegment : 36;
    std::vector<POINT> pts;
    if (flags & 0x80) {
        for (int i = 0; i < sides; ++i)
            pts.push_back(at(kTwoPi * i / sides));
        pts.push_back(pts[0]);
    } else if (flags & 0x100) {
        // The arc runs from a through b to c. It goes counter-clockwise if the angles follow each
        // other in that order around the circle, whichever comes first after 0. For the points
        // above they are about 207, 333 and 117 degrees, so the sweep is +270.
        const double ta = Angle01(std::atan2(0.0 - uy, 0.0 - ux));
        const double tb = Angle01(std::atan2(0.0 - uy, bx - ux));
        const double tc = Angle01(std::atan2(cy - uy, cx - ux));
        const bool ccw = (ta < tb && tb < tc) || (tb < tc && tc < ta) || (tc < ta && ta < tb);
        const double sweep = ccw ? Angle01(tc - ta) : -Angle01(ta - tc);
        // Keeps the steps about as fine as on a full circle. The added 1 also rules out a division
        // by zero for a very short arc.
        const int k = 1 + static_cast<int>(std::fabs(sweep) * sides / kTwoPi);
        for (int i = 0; i <= k; ++i)
            pts.push_back(at(ta + sweep * i / k));
    }
    Poly(dc, pts);
}

void Draw_XorArcAroundCentre(HDC dc, const float* cursor, int retrace)
{
    const int plane = Draw_ViewPlane();
    if (iNbPickPoint < 2 || !HasPlane(plane) || !dc)
        return;
    const PlaneAxes ax = AxesOf(plane);
    // Here the centre is the second last pick and the last one gives the radius and the start, the
    // reverse of the sector in DrawFigures.
    const V3 k = Of(pPickPoint[iNbPickPoint - 2]);
    const double r = InPlaneDistance(k, Of(pPickPoint[iNbPickPoint - 1]), ax);
    double start = Angle01(Angle(k, Of(pPickPoint[iNbPickPoint - 1]), ax));
    double end = Angle01(Angle(k, Of(cursor), ax));
    // Shift is sampled when drawing and kept for the erase. If it were read again, letting the key
    // go in between would trace the other arc and leave the first on the screen.
    if (!retrace)
        bArcShift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // Exchanging the ends gives the rest of the circle instead, as the arc is drawn
    // counter-clockwise from start to end.
    if (bArcShift) {
        const double t = start;
        start = end;
        end = t;
    }
    // Carries the arc across angle 0: from 300 to 40 degrees the end becomes 400 and the sweep
    // 100.
    if (end < start)
        end += kTwoPi;
    const double sweep = end - start;
    const int sides = iNbCircleSegment > 0 ? iNbCircleSegment : 36;
    const int steps = 1 + static_cast<int>(sweep * sides / kTwoPi);
    std::vector<POINT> pts{Screen(k)};
    for (int i = 0; i <= steps; ++i)
        pts.push_back(Screen(OnCircle(k, r, start + sweep * i / steps, ax)));
    pts.push_back(Screen(k));
    Poly(dc, pts);
}

int Draw_OffsetVertex(int side, float distance, const float* previous, const float* vertex, const float* next, float* u,
                      float* v)
{
    // Gives the corner of a parallel line in view plane coordinates. A null previous or next marks
    // an end of the line, where the vertex moves straight out along the one normal there is. On a
    // return of 0, u and v are not written.
    const int plane = Draw_ViewPlane();
    if (!HasPlane(plane) || !vertex || (!previous && !next))
        return 0;
    const PlaneAxes ax = AxesOf(plane);
    struct P2 {
        double u, v;
    };
    auto in = [&](const float* p) { return P2{p[ax.u], p[ax.v]}; };
    // The unit normal of the segment p -> q, turned +90 degrees (side 0) or -90.
    auto normal = [&](P2 p, P2 q, P2* out) {
        // A segment of no length has no normal and is treated like a missing neighbour. For a
        // segment along +u, side 0 gives (0, 1) and side 1 gives (0, -1).
        const double du = q.u - p.u, dv = q.v - p.v, len = std::sqrt(du * du + dv * dv);
        if (!(len > 0.0))
            return false;
        *out = side == 1 ? P2{dv / len, -du / len} : P2{-dv / len, du / len};
        return true;
    };
    const P2 cur = in(vertex);
    P2 result = cur;
    P2 n1{}, n2{};
    const bool hasPrev = previous && normal(in(previous), cur, &n1);
    const bool hasNext = next && normal(cur, in(next), &n2);
    if (hasPrev && hasNext) {
        const P2 p = in(previous), q = in(next);
        float x, y, z;
        // Both adjoining segments are shifted along their normals, and the corner is where they
        // meet. For (0, 0), (10, 0), (10, 10) with distance 1 on side 0, the lines v = 1 and u = 9
        // meet at (9, 1). Where no meeting point is found, as on a straight run, the vertex moves
        // along the second normal.
        if (Math_IntersectLines(
                static_cast<float>(p.u + distance * n1.u), static_cast<float>(p.v + distance * n1.v), 0.0f,
                static_cast<float>(cur.u + distance * n1.u), static_cast<float>(cur.v + distance * n1.v), 0.0f,
                static_cast<float>(cur.u + distance * n2.u), static_cast<float>(cur.v + distance * n2.v), 0.0f,
                static_cast<float>(q.u + distance * n2.u), static_cast<float>(q.v + distance * n2.v), 0.0f, 0, 0.01f,
                &x, &y, &z))
            result = P2{x, y};
        else
            result = P2{cur.u + distance * n2.u, cur.v + distance * n2.v};
    } else if (hasNext) {
        result = P2{cur.u + distance * n2.u, cur.v + distance * n2.v};
    } else if (hasPrev) {
        result = P2{cur.u + distance * n1.u, cur.v + distance * n1.v};
    } else {
        return 0;
    }
    *u = static_cast<float>(result.u);
    *v = static_cast<float>(result.v);
    return 1;
}

void Draw_XorOffsetPolyline(HDC dc, const float* cursor, float distance, int side)
{
    const int plane = Draw_ViewPlane();
    if (iNbPickPoint < 1 || !HasPlane(plane) || !dc)
        return;
    const PlaneAxes ax = AxesOf(plane);
    // The line consists of all picks so far with the cursor as its last vertex, so its final
    // corner follows the mouse.
    std::vector<V3> poly;
    for (int i = 0; i < iNbPickPoint; ++i)
        poly.push_back(Of(pPickPoint[i]));
    poly.push_back(Of(cursor));
    const int count = static_cast<int>(poly.size());
    auto offset = [&](int i, V3* out) {
        const float p[3] = {poly[i].x, poly[i].y, poly[i].z};
        float prev[3], next[3];
        if (i > 0) {
            prev[0] = poly[i - 1].x, prev[1] = poly[i - 1].y, prev[2] = poly[i - 1].z;
        }
        if (i + 1 < count) {
            next[0] = poly[i + 1].x, next[1] = poly[i + 1].y, next[2] = poly[i + 1].z;
        }
        float u, v;
        // prev and next are filled only where a neighbour exists; passing null at the two ends
        // keeps the unfilled arrays from being read.
        if (!Draw_OffsetVertex(side, distance, i > 0 ? prev : nullptr, p, i + 1 < count ? next : nullptr, &u, &v))
            return false;
        *out = poly[i];
        At(*out, ax.u) = u;
        At(*out, ax.v) = v;
        // The offset line lies at the height flDoublageOffset along the view normal, whatever the
        // height of the picks.
        At(*out, ax.n) = flDoublageOffset;
        return true;
    };
    for (int i = 0; i + 1 < count; ++i) {
        V3 a, b;
        // Segments that meet in a vertex compute it from the same data, so their ends coincide. A
        // vertex that cannot be offset takes the segments on both its sides with it.
        if (offset(i, &a) && offset(i + 1, &b))
            Line(dc, Screen(a), Screen(b));
    }
}

void Draw_XorSelectionSpline(HDC dc)
{
    // No record is kept here: a second call with the same selection and view takes the curve off
    // again, so callers have to make the calls in pairs.
    if (!pLayerCur || pLayerCur->iNbSelection < 2)
        return;
    FigureDc fd(dc);
    if (!fd.get())
        return;
    SetROP2(fd.get(), R2_NOT);
    ScopedPen pen(fd.get(), PS_SOLID, 1, RGB(0, 0, 0));
    DrawCurve(fd.get(), SelectionScreenPoints(pLayerCur), 1);
}

void Draw_XorToolFeedback(HDC dc, int erase, int flags, int param)
{
    // A cleared flag uses up one call: it is set and nothing is drawn. An erase that comes when no
    // feedback is on the screen then does not leave a stray figure.
    if (!bToolFeedbackDrawn) {
        bToolFeedbackDrawn = 1;
        return;
    }
    const int savedFlags = iToolPickFlags, savedParam = iToolPickParam;
    // -1 for both means the bits now in force. If either differs, both are replaced, so a caller
    // overriding one must supply the other as well. The former values return at the end.
    if (flags != -1 || param != -1) {
        iToolPickFlags = flags;
        iToolPickParam = param;
    }
    // Drawing uses the current cursor and erasing the one recorded at the last drawing, which is
    // what makes the second pass cancel the first.
    const ClickPoint c = erase ? pickFeedbackLast : pickCur;
    {
        // The pen is declared after the DC so that it is released first.
        FigureDc fd(dc);
        if (fd.get()) {
            FeedbackPen pen(fd.get(), SolidFeedbackPen(iToolPickFlags, iToolPickParam));
            DrawFigures(fd.get(), pen, iToolPickFlags, iToolPickParam, c, erase != 0);
        }
    }
    pickFeedbackLast = c;
    iToolPickFlags = savedFlags;
    iToolPickParam = savedParam;
}

void Interactive_EraseFeedback(void)
{
    if (bToolPickMode == 1) {
        if (iToolStepFlags & STEP_FEEDBACK_PARAM) {
            // The step parameter packs both bit sets: the figure flags in the low 32 bits and the
            // parameter bits in the high 32. 0x0000000400000010 gives flags 0x10 and parameter
            // 0x4. The cast to unsigned keeps the shift from copying a sign bit.
            const int low = static_cast<int>(static_cast<uint64_t>(i64ToolStepParam1) & 0xFFFFFFFFu);
            const int high = static_cast<int>(static_cast<uint64_t>(i64ToolStepParam1) >> 32);
            if (!bToolPolishCapable && i64ToolStepParam1 != 0)
                Draw_XorToolFeedback(nullptr, 1, low, high);
        } else {
            Draw_XorToolFeedback(nullptr, 1, -1, -1);
        }
    }
    // With the mode cleared, a second call erases nothing more but still runs through the marks.
    bToolPickMode = 0;
    // The marks go only after the erase, because DrawMovingParts needs them to find the lines to
    // take off. Freeing them makes the next drag build new ones from its own selection.
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        if (layer && layer->pNodeMark) {
            ALLOCPTR(&layer->pNodeMark, 0, 0);
            layer->pNodeMark = nullptr;
        }
    }
}

void Interactive_XorPolyline(const ClickPoint* points, int s, int e)
{
    if (!points)
        return;
    FigureDc fd(nullptr);
    if (!fd.get())
        return;
    FeedbackPen pen(fd.get(), (iToolPickFlags & 0x800000) || (iToolPickFlags & 0x8000000));
    // Point i is joined to the one before it, so s is raised to at least 1 and e is excluded: s =
    // 0 and e = 4 draw the three segments between points 0 and 3. A second call with the same
    // points removes them.
    for (int i = s < 1 ? 1 : s; i < e; ++i)
        Line(fd.get(), Screen(points[i]), Screen(points[i - 1]));
}
