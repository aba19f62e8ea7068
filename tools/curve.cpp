// Evaluation, drawing and picking of the curves of a layer. B-splines and
// Bezier curves are sampled on the nodes' screen positions, fitted splines
// in 3D and projected point by point; drawing and picking walk the same
// samples, so a curve is picked exactly where it shows.
#include "tools/curve.h"

#include <array>
#include <cmath>
#include <vector>

#include "model/extrema.h"
#include "model/layer.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/utils.h"
#include "model/vector.h"

#include "views/draw.h"
#include "views/drawservices.h"
#include "views/linestyle.h"
#include "views/paint.h"
#include "views/print.h"

#include "tools/spline.h"
#include "tools/splinesettings.h"

namespace {

using P3 = float[3];

// The comparisons also throw out NaN and infinity. The lower bound keeps the sampling loops
// finite: a zero step would never move t forward.
bool StepAccepted(float step) { return std::isfinite(step) && step >= CURVE_MIN_STEP && step <= 1.0f; }

void Mix(float* out, const float* a, float fa, const float* b, float fb)
{
    for (int k = 0; k < 3; ++k)
        out[k] = a[k] * fa + b[k] * fb;
}

// One quadratic segment from (S + M)/2 to (M + E)/2 with control point M.
void SampleQuadratic(const float* S, const float* M, const float* E, int index, float step,
                     std::vector<CurveSample>& out)
{
    // The segment is C + tB + t²A. At t = 0 it gives (S + M)/2 and at t = 1 the sum A + B + C
    // leaves (M + E)/2, so neighbouring segments join. With S = 0, M = 4, E = 4 on one axis, A =
    // -2, B = 4, C = 2: the curve runs from 2 to 4.
    float A[3], B[3], C[3];
    for (int k = 0; k < 3; ++k) {
        A[k] = (S[k] + E[k]) * 0.5f - M[k];
        B[k] = M[k] - S[k];
        C[k] = (S[k] + M[k]) * 0.5f;
    }
    // The half step of slack lets the sample at t = 1 survive the rounding that builds up in t.
    // The last sample lies within half a step of 1: a step of 0.25 ends on 1, a step of 0.3 ends
    // near 0.9.
    for (float t = 0.0f; t <= 1.0f + step * 0.5f; t += step) {
        CurveSample s{index, t, {}};
        for (int k = 0; k < 3; ++k)
            s.p[k] = C[k] + t * B[k] + t * t * A[k];
        out.push_back(s);
    }
}

// Each segment takes three consecutive points, and its index is that of the first. A closed curve
// has n segments, an open one n - 2; fewer than three points give no samples.
void SampleSpline(const P3* P, int n, int kind, float step, int keepEnd, std::vector<CurveSample>& out)
{
    if (n < 3)
        return;
    if (kind == OBJECT_TYPE_SPC) {
        // The indices wrap, so the last two segments reach back to the first points. With n = 4,
        // segment 3 uses points 3, 0 and 1.
        for (int i = 0; i < n; ++i)
            SampleQuadratic(P[i], P[(i + 1) % n], P[(i + 2) % n], i, step, out);
        return;
    }
    for (int i = 0; i <= n - 3; ++i) {
        float S[3], E[3];
        for (int k = 0; k < 3; ++k) {
            S[k] = P[i][k];
            E[k] = P[i + 2][k];
        }
        // The end extensions make the open curve start at P0 and end at Pn-1.
        if (i == 0)
            Mix(S, P[0], 2.0f, P[1], -1.0f);
        // With keepEnd the last segment is left alone and the curve stops midway between the last
        // two points. With three points, both extensions apply to the same single segment.
        if (i == n - 3 && !keepEnd)
            Mix(E, P[n - 1], 2.0f, P[n - 2], -1.0f);
        SampleQuadratic(S, P[i + 1], E, i, step, out);
    }
}

// Consecutive spans share an end point, so k spans need 3k + 1 points. Points past the last
// complete span are ignored: 8 points give 2 spans and the eighth is unused.
void SampleBezier(const P3* P, int n, float step, std::vector<CurveSample>& out)
{
    if (n < 4)
        return;
    const int spans = (n - 1) / 3;
    for (int k = 0; k < spans; ++k) {
        const float* Q0 = P[3 * k];
        const float* Q1 = P[3 * k + 1];
        const float* Q2 = P[3 * k + 2];
        const float* Q3 = P[3 * k + 3];
        float a[3], b[3], c[3];
        for (int j = 0; j < 3; ++j) {
            // Power form of the cubic: Q0 + ta + t²b + t³c. The three coefficients add up to Q3 -
            // Q0, so t = 1 lands on Q3. A joint is sampled twice, as the end of one span and the
            // start of the next.
            a[j] = 3.0f * (Q1[j] - Q0[j]);
            b[j] = 3.0f * (Q0[j] - 2.0f * Q1[j] + Q2[j]);
            c[j] = Q3[j] - Q0[j] + 3.0f * (Q1[j] - Q2[j]);
        }
        for (float t = 0.0f; t <= 1.0f + step * 0.5f; t += step) {
            CurveSample s{k, t, {}};
            for (int j = 0; j < 3; ++j)
                s.p[j] = Q0[j] + t * a[j] + t * t * b[j] + t * t * t * c[j];
            out.push_back(s);
        }
    }
}

// The fitted spline through the points without consecutive repeats (nor a
// closing repeat): 1-based arrays as the spline module takes them, and the
// control point each kept point came from.
struct FittedCurve {
    // Slot 0 of P and D is a filler; the points are P[1] to P[m]. D and W are filled by the spline
    // module when the curve is prepared.
    std::vector<std::array<float, 3>> P, D;
    std::vector<float> W;
    // This one is 0-based: entry[k] is the position in the caller's list of the point kept in P[k
    // + 1].
    std::vector<int> entry;
    int m = 0;
    float s = 0.0f, sigma = -1.0f;
    bool closed = false;
    // State of the walk, handed by address to the spline module at each evaluation. One object
    // therefore serves one walk at a time.
    int pos = 0;
    float acc = 0.0f;

    // False for a point that is not finite, for fewer than two points left after the repeats are
    // dropped, or when the spline module cannot prepare the curve. Eval and Interval may be used
    // only after true.
    bool Build(const P3* points, int n, bool isClosed)
    {
        closed = isClosed;
        P.assign(1, {0, 0, 0});
        entry.clear();
        for (int i = 0; i < n; ++i) {
            const std::array<float, 3> p{points[i][0], points[i][1], points[i][2]};
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2]))
                return false;
            // The size test keeps the first point from being compared with the filler in slot 0;
            // without it a curve starting at the origin would lose its first point.
            if (P.size() > 1 && P.back() == p)
                continue;
            P.push_back(p);
            entry.push_back(i);
        }
        m = int(P.size()) - 1;
        // Points A, B, C, A become A, B, C, and m falls from 4 to 3. The kind of curve is not
        // looked at, so an open one loses its closing point too. P and entry must shrink together.
        if (m > 1 && P[1] == P[m]) {
            P.pop_back();
            entry.pop_back();
            --m;
        }
        if (m < 2)
            return false;
        D.assign(size_t(m) + 1, {0, 0, 0});
        W.assign(2 * size_t(m) + 2, 0.0f);
        // Taken only now that P and D have their final sizes, because growing a vector can move
        // its data. The cast relies on std::array<float, 3> being laid out as three plain floats.
        auto* p = reinterpret_cast<float(*)[3]>(P.data());
        auto* d = reinterpret_cast<float(*)[3]>(D.data());
        sigma = -1.0f;
        if (closed)
            return Spline_ClosedPrepareData(m, p, d, W.data(), &s, &sigma) == 1;
        float slope0 = 0.0f, slope1 = 0.0f;
        return Spline_PrepareData(m, p, &slope0, &slope1, d, W.data(), &s, &sigma) == 1;
    }

    // t >= 0 restarts the walk, t < 0 continues it.
    void Eval(float t, float* out)
    {
        auto* p = reinterpret_cast<float(*)[3]>(P.data());
        auto* d = reinterpret_cast<float(*)[3]>(D.data());
        if (closed)
            Spline_ClosedGet3DNode(t, out, m, p, d, s, sigma, &pos, &acc);
        else
            Spline_Get3DNode(t, out, m, p, d, s, sigma, &pos, &acc);
    }

    // The control point the walk's current interval starts from.
    int Interval() const
    {
        // pos is read as the 1-based number of the point that ends the interval, so its start is
        // pos - 2 counted from 0. pos = 3 gives P[2], which is entry[1]. On a closed curve pos = 1
        // means the stretch from the last point back to the first, which starts at m - 1.
        int k = closed && pos == 1 ? m - 1 : pos - 2;
        // The two limits keep the lookup inside entry, also when pos is still 0.
        if (k < 0)
            k = 0;
        if (k > m - 1)
            k = m - 1;
        return entry[size_t(k)];
    }
};

// Calls f(interval, t, point) for each sample of a fitted spline: t = 0
// first, then steps along the normalised chord length of step / m (m the
// points kept) or, for a step over the whole curve, of step.
template <typename F> bool WalkFitted(const P3* points, int n, int kind, float step, bool perStretch, F f)
{
    // False means that no walk took place. A callback that returns false ends the walk early,
    // which still counts as success.
    if (n < 2 || !StepAccepted(step))
        return false;
    FittedCurve c;
    if (!c.Build(points, n, kind == OBJECT_TYPE_SCF))
        return false;
    float p[3];
    // This call must come first: it restarts the walk that the negative parameters below continue.
    c.Eval(0.0f, p);
    if (!f(c.Interval(), 0.0f, p))
        return true;
    // The step is divided by the points kept, not by those passed in. With m = 5 and a step of 0.1
    // the parameter advances by 0.02, which makes 51 samples; over the whole curve the same step
    // makes 11.
    const float inc = perStretch ? step / float(c.m) : step;
    for (float t = inc; t <= 1.0f + inc * 0.5f; t += inc) {
        // The minus sign only asks for the walk to continue; its size is the parameter. The
        // callback gets the positive t, which runs over the whole curve and not over one interval.
        c.Eval(-t, p);
        if (!f(c.Interval(), t, p))
            break;
    }
    return true;
}

bool ValidNode(const Layer* layer, int32_t k) { return k >= 0 && k < layer->iNbNode; }

// Control points from the nodes of a list: screen positions or 3D positions.
// Entries naming no node of the layer are left out.
std::vector<std::array<float, 3>> ControlPoints(const Layer* layer, const int32_t* nodes, int count, bool screen)
{
    // The result can be shorter than count, so callers must go on with its size and not with
    // count.
    std::vector<std::array<float, 3>> out;
    if (!layer || !nodes)
        return out;
    // A negative count would turn into a huge size here, hence the test.
    out.reserve(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        if (!ValidNode(layer, nodes[i]))
            continue;
        const Node& n = layer->pNode[nodes[i]];
        if (screen)
            out.push_back({n.sx, n.sy, 0.0f});
        else
            out.push_back({n.x, n.y, n.z});
    }
    return out;
}

// The pointer looks into the vector, which must outlive its use and must not grow meanwhile.
const P3* Raw(const std::vector<std::array<float, 3>>& v) { return reinterpret_cast<const P3*>(v.data()); }

// Chords with the pen of the DC, plain or in the layer's line style.
class ChordPen {
  public:
    ChordPen(HDC dc, const Layer* layer) : dc_(dc)
    {
        // Line types count from 1: type 1 is pLineStyle[0]. Type 0, a type past the table, or no
        // layer gives plain lines.
        const int type = layer ? layer->iLineType : 0;
        if (type > 0 && pLineStyle && type - 1 < iNbLineStyle)
            style_ = &pLineStyle[type - 1];
    }
    // Must be called before the first To. Plain lines go on from the current position of the DC,
    // while styled ones get both ends passed and rely on px_ and py_ alone.
    void Start(float x, float y)
    {
        px_ = Trunc(x);
        py_ = Trunc(y);
        if (!style_)
            MoveToEx(dc_, px_, py_, nullptr);
    }
    void To(float x, float y)
    {
        // Both ends are cut to whole pixels, so each chord starts exactly where the previous one
        // stopped. HitSamples cuts the same way, which keeps picking in step with drawing.
        const int cx = Trunc(x), cy = Trunc(y);
        if (style_)
            Vector_DrawStyledLine(dc_, float(px_), float(py_), float(cx), float(cy), style_, 1.0f, 0, nullptr, 0, 0.0f,
                                  0.0f);
        else
            LineTo(dc_, cx, cy);
        px_ = cx;
        py_ = cy;
    }

  private:
    static int Trunc(float v) { return Model_TruncToInt(v); }
    HDC dc_;
    const LineStyle* style_ = nullptr;
    int px_ = 0, py_ = 0;
};

// All samples form one unbroken line. Where two segments meet, the repeated sample merely adds a
// chord of no or almost no length.
void DrawSamples(HDC dc, const Layer* layer, const std::vector<CurveSample>& samples)
{
    if (samples.empty() || !dc)
        return;
    ChordPen pen(dc, layer);
    pen.Start(samples[0].p[0], samples[0].p[1]);
    for (size_t i = 1; i < samples.size(); ++i)
        pen.To(samples[i].p[0], samples[i].p[1]);
}

// The first chord hit along the curve wins, even if a later one passes closer. The index and t
// reported are those of the chord's end sample, and on a miss both outputs are left untouched.
int HitSamples(const std::vector<CurveSample>& samples, int x, int y, int* index, float* t)
{
    for (size_t i = 1; i < samples.size(); ++i) {
        const CurveSample& a = samples[i - 1];
        const CurveSample& b = samples[i];
        if (Vector_HitTest(x, y, Model_TruncToInt(a.p[0]), Model_TruncToInt(a.p[1]), Model_TruncToInt(b.p[0]),
                           Model_TruncToInt(b.p[1]))) {
            if (index)
                *index = b.index;
            if (t)
                *t = b.t;
            return 1;
        }
    }
    return 0;
}

// Where a fitted spline's screen point comes from: the plane of the screen,
// or a 3D point projected into the view (and onto the page while printing).
struct Projector {
    // When set, the input already holds screen coordinates and is only copied; flags and view are
    // then not read, so view may be null.
    bool screen;
    int flags;
    const RECT* view;
    void operator()(const float* p, float* out) const
    {
        if (screen) {
            out[0] = p[0];
            out[1] = p[1];
            return;
        }
        Node n{};
        n.x = p[0];
        n.y = p[1];
        n.z = p[2];
        Model_GetScreenCoord(&n, nullptr, view);
        if (flags & PAINT_PRINTING)
            Print_ScreenToPrinter(&n);
        out[0] = n.sx;
        out[1] = n.sy;
    }
};

// The chords a normal feedback pass drew of each fitted curve, in drawing
// order, so that the erase pass that follows removes exactly those chords
// even when the normal pass was cut short by a mouse move.
struct FeedbackCounts {
    // One entry for each call of an interruptible normal pass. Two curves drawn with 12 and 5
    // chords leave {12, 5}, and the erase pass takes the limits 12 and then 5.
    std::vector<int> counts;
    size_t next = 0;
    // Marks the change between passes: the first erase call after a normal one rewinds next, and
    // the first normal call after an erase one empties counts.
    bool lastWasErase = false;
} feedback;

void DrawFittedPoints(HDC dc, const Layer* layer, const P3* pts, int n, int kind, const Projector& project,
                      int erasePass)
{
    // Such a curve leaves the feedback record alone in both passes, so the entries of the other
    // curves keep their order.
    if (!dc || n < 2)
        return;
    // A negative erasePass marks ordinary drawing, 0 the normal feedback pass and a positive value
    // the erase pass. Outside a running tool nothing is recorded or cut short.
    const bool interruptible = bToolRunning == 1 && erasePass >= 0;
    int limit = -1;
    POINT cursor0{};
    if (interruptible) {
        if (erasePass) {
            if (!feedback.lastWasErase)
                feedback.next = 0;
            feedback.lastWasErase = true;
            // The curves must be erased in the order they were drawn, since the entries are
            // matched by position alone. Without an entry the limit stays -1 and the whole curve
            // is drawn.
            limit = feedback.next < feedback.counts.size() ? feedback.counts[feedback.next++] : -1;
        } else {
            if (feedback.lastWasErase)
                feedback.counts.clear();
            feedback.lastWasErase = false;
            GetCursorPos(&cursor0);
        }
    }
    ChordPen pen(dc, layer);
    int chords = 0;
    bool first = true;
    WalkFitted(pts, n, kind, flSplineDrawStep, true, [&](int, float, const float* p) {
        float s[2];
        project(p, s);
        if (first) {
            pen.Start(s[0], s[1]);
            first = false;
            // A limit of 0 means the normal pass drew no chord of this curve, so the erase pass
            // must stop at the starting point.
            return limit != 0;
        }
        pen.To(s[0], s[1]);
        ++chords;
        if (limit >= 0)
            return chords < limit;
        // The mouse is checked after the chord is drawn and counted, so the chord at which the
        // pass stops is in the record as well. An erase pass does not look at the mouse, as it has
        // to remove the full count.
        if (interruptible && !erasePass) {
            POINT now{};
            GetCursorPos(&now);
            if (now.x != cursor0.x || now.y != cursor0.y)
                return false;
        }
        return true;
    });
    // Recorded even when the curve could not be built: the 0 holds its place, so later curves
    // still find their own counts.
    if (interruptible && !erasePass)
        feedback.counts.push_back(chords);
}

}  // namespace

// An unusable step, missing points or an unknown kind gives an empty result. For B-splines and
// Bezier curves t runs from 0 to 1 within each segment, for fitted splines once over the whole
// curve. keepEnd matters only to the open B-spline.
std::vector<CurveSample> Curve_Sample(const float (*points)[3], int count, int kind, float step, int keepEnd)
{
    std::vector<CurveSample> out;
    if (!points || count <= 0 || !StepAccepted(step))
        return out;
    switch (kind) {
    case OBJECT_TYPE_SPN:
    case OBJECT_TYPE_SPC: SampleSpline(points, count, kind, step, keepEnd, out); break;
    case OBJECT_TYPE_BEZ: SampleBezier(points, count, step, out); break;
    case OBJECT_TYPE_SPF:
    case OBJECT_TYPE_SCF:
        WalkFitted(points, count, kind, step, true, [&](int interval, float t, const float* p) {
            out.push_back(CurveSample{interval, t, {p[0], p[1], p[2]}});
            return true;
        });
        break;
    default: break;
    }
    return out;
}

// Here the step covers the whole curve, so the number of samples depends on the step and not on
// the number of points.
std::vector<CurveSample> Curve_SampleFitted(const float (*points)[3], int count, int kind, float step)
{
    std::vector<CurveSample> out;
    if (points && (kind == OBJECT_TYPE_SPF || kind == OBJECT_TYPE_SCF))
        WalkFitted(points, count, kind, step, false, [&](int interval, float t, const float* p) {
            out.push_back(CurveSample{interval, t, {p[0], p[1], p[2]}});
            return true;
        });
    return out;
}

bool Curve_FittedPointAt(const float (*points)[3], int count, int kind, float t, float* out)
{
    FittedCurve c;
    if (!points || count < 2 || !std::isfinite(t) || !c.Build(points, count, kind == OBJECT_TYPE_SCF))
        return false;
    // The walk has to be started at 0 before the negative parameter can continue it. A t of 0 or
    // less therefore yields the starting point.
    c.Eval(0.0f, out);
    if (t > 0.0f)
        c.Eval(-t, out);
    return true;
}

int Curve_IsCurveType(int type)
{
    return type == OBJECT_TYPE_SPN || type == OBJECT_TYPE_SPC || type == OBJECT_TYPE_BEZ || type == OBJECT_TYPE_SPF ||
           type == OBJECT_TYPE_SCF;
}

void Curve_DrawSpline(HDC dc, Layer* layer, const int32_t* nodes, int count, int kind, int keepEnd)
{
    const auto pts = ControlPoints(layer, nodes, count, true);
    DrawSamples(dc, layer,
                Curve_Sample(Raw(pts), int(pts.size()), kind == OBJECT_TYPE_SPC ? kind : OBJECT_TYPE_SPN,
                             flSplineDrawStep, keepEnd));
}

void Curve_DrawBezier(HDC dc, Layer* layer, const int32_t* nodes, int count, int)
{
    const auto pts = ControlPoints(layer, nodes, count, true);
    DrawSamples(dc, layer, Curve_Sample(Raw(pts), int(pts.size()), OBJECT_TYPE_BEZ, flSplineDrawStep, 0));
}

// Only a screenMode of 1 fits the spline on the screen positions. Otherwise it is fitted in 3D and
// each sample is projected, which needs the view; a null view stands for the drawing window.
void Curve_DrawFitted(HDC dc, Layer* layer, const int32_t* nodes, int count, int kind, int screenMode, int erasePass,
                      int flags, const RECT* view)
{
    const auto pts = ControlPoints(layer, nodes, count, screenMode == 1);
    DrawFittedPoints(dc, layer, Raw(pts), int(pts.size()), kind == OBJECT_TYPE_SCF ? kind : OBJECT_TYPE_SPF,
                     Projector{screenMode == 1, flags, view ? view : &rectDrawWin}, erasePass);
}

void Curve_DrawScreenPoints(HDC dc, const float* xy, int count, int kind, int erasePass)
{
    if (!xy || count <= 0)
        return;
    // xy holds count pairs, so 2 * count floats are read. No layer goes along with them, so the
    // chords are plain, in the pen already selected in the DC.
    std::vector<std::array<float, 3>> pts(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        pts[size_t(i)] = {xy[2 * i], xy[2 * i + 1], 0.0f};
    if (kind == OBJECT_TYPE_SPF || kind == OBJECT_TYPE_SCF)
        DrawFittedPoints(dc, nullptr, Raw(pts), count, kind, Projector{true, 0, nullptr}, erasePass);
    else if (Curve_IsCurveType(kind))
        DrawSamples(dc, nullptr, Curve_Sample(Raw(pts), count, kind, flSplineDrawStep, 0));
}

void Curve_DrawLayer(HDC dc, Layer* layer, int flags, const RECT* view)
{
    if (!dc || !layer || layer->iNbObject <= 0 || !layer->pObject)
        return;
    // If no pen could be made, the curves are drawn with the one the DC already holds.
    HPEN pen = Layer_CreatePen(layer, 0, flags);
    HGDIOBJ old = pen ? SelectObject(dc, pen) : nullptr;
    for (int o = 0; o < layer->iNbObject; ++o) {
        const Object& obj = layer->pObject[o];
        switch (obj.iType) {
        case OBJECT_TYPE_SPN:
        case OBJECT_TYPE_SPC: Curve_DrawSpline(dc, layer, obj.pNode, obj.iNbNode, obj.iType, 0); break;
        case OBJECT_TYPE_BEZ: Curve_DrawBezier(dc, layer, obj.pNode, obj.iNbNode, obj.iType); break;
        case OBJECT_TYPE_SPF:
        // The -1 keeps this drawing out of the feedback record: a mouse move cannot cut it short,
        // even while a tool runs.
        case OBJECT_TYPE_SCF: Curve_DrawFitted(dc, layer, obj.pNode, obj.iNbNode, obj.iType, 0, -1, flags, view); break;
        default: break;
        }
    }
    if (pen) {
        // The old pen goes back first, because GDI does not delete a pen that is still selected
        // into a DC.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
}

int Curve_HitTestSpline(Layer* layer, const int32_t* nodes, int count, int kind, int x, int y, int* segment, float* t)
{
    const auto pts = ControlPoints(layer, nodes, count, true);
    return HitSamples(
        Curve_Sample(Raw(pts), int(pts.size()), kind == OBJECT_TYPE_SPC ? kind : OBJECT_TYPE_SPN, flSplineDrawStep, 0),
        x, y, segment, t);
}

int Curve_HitTestBezier(Layer* layer, const int32_t* nodes, int count, int, int x, int y, int* span, float* t)
{
    const auto pts = ControlPoints(layer, nodes, count, true);
    return HitSamples(Curve_Sample(Raw(pts), int(pts.size()), OBJECT_TYPE_BEZ, flSplineDrawStep, 0), x, y, span, t);
}

int Curve_HitTestFitted(Layer* layer, const int32_t* nodes, int count, int kind, int x, int y, int* interval, float* t)
{
    // Control points only from valid entries, but intervals must name list
    // entries: keep the list position of each point.
    std::vector<std::array<float, 3>> pts;
    // For nodes {7, -1, 9, 4}, with only -1 invalid, at is {0, 2, 3}: an interval starting at the
    // second kept point is reported as list entry 2.
    std::vector<int> at;
    for (int i = 0; layer && nodes && i < count; ++i) {
        if (!ValidNode(layer, nodes[i]))
            continue;
        const Node& n = layer->pNode[nodes[i]];
        pts.push_back({n.x, n.y, n.z});
        at.push_back(i);
    }
    // Sampled in 3D and projected afterwards, like the drawing of the layer. Fitting the projected
    // points instead would give another curve than the one shown.
    std::vector<CurveSample> samples =
        Curve_Sample(Raw(pts), int(pts.size()), kind == OBJECT_TYPE_SCF ? kind : OBJECT_TYPE_SPF, flSplineDrawStep, 0);
    const Projector project{false, 0, &rectDrawWin};
    for (CurveSample& s : samples) {
        float xy[2];
        project(s.p, xy);
        s.p[0] = xy[0];
        s.p[1] = xy[1];
        s.p[2] = 0.0f;
        // s.index already allows for the repeats dropped in the fit; this second lookup allows for
        // the invalid nodes left out above.
        s.index = at[size_t(s.index)];
    }
    return HitSamples(samples, x, y, interval, t);
}

// Gives 0 for an object that is not a curve, so callers can pass any object of the layer.
int Curve_HitTestObject(Layer* layer, int object, int x, int y, int* index, float* t)
{
    if (!layer || object < 0 || object >= layer->iNbObject)
        return 0;
    const Object& o = layer->pObject[object];
    switch (o.iType) {
    case OBJECT_TYPE_SPN:
    case OBJECT_TYPE_SPC: return Curve_HitTestSpline(layer, o.pNode, o.iNbNode, o.iType, x, y, index, t);
    case OBJECT_TYPE_BEZ: return Curve_HitTestBezier(layer, o.pNode, o.iNbNode, o.iType, x, y, index, t);
    case OBJECT_TYPE_SPF:
    case OBJECT_TYPE_SCF: return Curve_HitTestFitted(layer, o.pNode, o.iNbNode, o.iType, x, y, index, t);
    default: return 0;
    }
}

int Curve_PickAtPoint(int x, int y, int* slot, int* object)
{
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        // The current layer can always be picked; others only when selecting across layers is on
        // and Layer_Ok accepts them.
        if (!layer || !(layer == pLayerCur || (bSelectInterLayer == 1 && Layer_Ok(layer))))
            continue;
        for (int o = 0; o < layer->iNbObject; ++o) {
            int index;
            float t;
            // Layers and objects are tried in ascending order and the first hit ends the search,
            // so the current layer gets no priority over a lower slot.
            if (Curve_HitTestObject(layer, o, x, y, &index, &t)) {
                if (slot)
                    *slot = i;
                if (object)
                    *object = o;
                return 1;
            }
        }
    }
    return 0;
}

namespace {

void DrawServiceCurve(HDC dc, const float* xy, int count, int kind, int erasePass)
{
    Curve_DrawScreenPoints(dc, xy, count, kind, erasePass);
}

}  // namespace

// The drawing code reaches the curves through these entries. Only function pointers are stored, so
// calling this again changes nothing.
void Curve_Connect(void)
{
    drawServices.curvePickAtPoint = Curve_PickAtPoint;
    drawServices.curveDraw = DrawServiceCurve;
    drawServices.curveDrawLayer = Curve_DrawLayer;
}
