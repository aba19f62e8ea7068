// Curves made of the node selection, and curves turned into nodes joined by
// segments (the transfers), with the fixed-step and the regular densities.
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/drawservices.h"
#include "views/linestyle.h"
#include "views/selectiondraw.h"
#include "views/windowdc.h"

#include "tools/bezierfit.h"
#include "tools/curve.h"
#include "tools/curvestrings.h"
#include "tools/spline.h"
#include "tools/splinesettings.h"
#include "tools/toolstrings.h"

namespace {

// More nodes than this from one regular transfer are refused: a piece
// length that is tiny beside the curve would never finish.
constexpr double kMaxRegularPieces = 1e6;

// The null test comes first, so the loops can pass in the slots of pLayer unchecked. A layer with
// nothing selected does not qualify either.
bool Editable(const Layer* layer) { return layer && layer->iNbSelection > 0 && Layer_IsLocked(layer) != 1; }

void DrawCurveObject(Layer* layer, int index)
{
    DrawWindowDc dc;
    if (!dc.get() || index < 0 || index >= layer->iNbObject)
        return;
    HPEN pen = Layer_CreatePen(layer, 0, 0);
    // Without a pen the curve is drawn with whatever the DC holds. With one, the old pen has to go
    // back before DeleteObject, because GDI does not delete a pen that is still selected into a
    // DC.
    HGDIOBJ old = pen ? SelectObject(dc.get(), pen) : nullptr;
    const Object& o = layer->pObject[index];
    // Each kind needs its own evaluator, and both B-spline types share the last branch. The fitted
    // call asks for the 3D fit (screen mode 0) drawn whole (erase pass -1), since no tool feedback
    // is running here.
    if (o.iType == OBJECT_TYPE_BEZ)
        Curve_DrawBezier(dc.get(), layer, o.pNode, o.iNbNode, o.iType);
    else if (o.iType == OBJECT_TYPE_SPF || o.iType == OBJECT_TYPE_SCF)
        Curve_DrawFitted(dc.get(), layer, o.pNode, o.iNbNode, o.iType, 0, -1, 0, &rectDrawWin);
    else
        Curve_DrawSpline(dc.get(), layer, o.pNode, o.iNbNode, o.iType, 0);
    if (pen) {
        SelectObject(dc.get(), old);
        DeleteObject(pen);
    }
}

void ResetObjectManager()
{
    // The service is a callback that may not be set, hence the test before the call.
    if (drawServices.objectManagerReset)
        drawServices.objectManagerReset(4);
}

// The selection becomes a curve of the type: an object with exactly the
// selected nodes takes the type and keeps its order, else a new object.
void CreateFromSelection(int type, int tag, int draw)
{
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        if (!Editable(layer))
            continue;
        int index = -1;
        // The search compares node sets, not order, so a curve that already exists changes its
        // type in place instead of getting a twin over the same nodes.
        if (Object_FindByNodeSet(layer->pSelection, layer->iNbSelection, layer->pObject, layer->iNbObject, &index)) {
            layer->pObject[index].iType = type;
            ResetObjectManager();
        } else if (Object_CreateFromSelection(layer, LS(tag), 0, 0)) {
            // A created object is the last of the list, which gives the index to draw.
            index = layer->iNbObject - 1;
        } else {
            continue;
        }
        if (draw == 1)
            DrawCurveObject(layer, index);
    }
}

std::array<float, 3> PositionOf(const Layer* layer, int node)
{
    const Node& n = layer->pNode[node];
    return {n.x, n.y, n.z};
}

// The differences are taken in double before the length is formed. Coincident points, an infinite
// length and NaN all return false with out untouched; the negated comparison is what catches NaN.
bool UnitVector(const std::array<float, 3>& from, const std::array<float, 3>& to, float* out)
{
    const double d[3] = {double(to[0]) - from[0], double(to[1]) - from[1], double(to[2]) - from[2]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0.0) || !std::isfinite(len))
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = float(d[k] / len);
    return true;
}

// The Bezier chain through the selected nodes of one layer: the selection
// becomes P0, C1, C2, P1, C1', C2', P2 ... with the new control nodes.
bool BezierThroughSelection(Layer* layer, HDC dc)
{
    // Consecutive coincident nodes would make spans of no length: one of
    // each run is kept.
    std::vector<int> run;
    // Only neighbours in selection order are compared, and exactly. A path that returns to an
    // earlier position later on keeps that node, so a loop through the same point survives.
    for (int i = 0; i < layer->iNbSelection; ++i) {
        const int k = layer->pSelection[i];
        if (k < 0 || k >= layer->iNbNode)
            continue;
        if (!run.empty() && PositionOf(layer, run.back()) == PositionOf(layer, k))
            continue;
        run.push_back(k);
    }
    if (run.size() < 3)
        return false;
    std::vector<std::array<float, 3>> pts;
    for (int k : run)
        pts.push_back(PositionOf(layer, k));
    float start[3], end[3];
    // Both tangents point into the curve, so the end one runs from the last point back to its
    // neighbour. For x values 0, 1, 3 on a line, start is +1 and end is -1.
    if (!UnitVector(pts[0], pts[1], start) || !UnitVector(pts.back(), pts[pts.size() - 2], end))
        return false;
    std::vector<SplinePoint> chain;
    const auto* raw = reinterpret_cast<const float(*)[3]>(pts.data());
    // The fit runs before the selection is touched, so a refusal up to this point leaves the
    // user's selection as it was.
    if (Spline_FitBezier(raw, int(pts.size()), start, end, 0.0, &chain) < 1)
        return false;

    // The selection is now rebuilt in chain order, because the caller makes the object from it and
    // the object's node order is the control polygon.
    Selection_Free(layer);
    if (!Selection_AddNode(layer, run[0], 0, 0, 0))
        return false;
    size_t next = 1;  // the run's node an accepted span may end on
    // chain[0] is the first node, already selected. Each span then takes three entries, two inner
    // control points and its end, so a chain of 7 points gives c = 1 and c = 4.
    for (size_t c = 1; c + 2 < chain.size(); c += 3) {
        for (int inner = 0; inner < 2; ++inner) {
            const SplinePoint& p = chain[c + size_t(inner)];
            if (!Node_AddInteractive(layer, p[0], p[1], p[2], dc))
                return true;
        }
        const SplinePoint& e = chain[c + 2];
        // A span may pass over several nodes of the run, so next moves on to the one standing at
        // the span's end. If the first span ends on pts[2], node 1 is skipped and node 2 is
        // selected. The existing node is reused there, so no duplicate is created at a junction.
        while (next + 1 < run.size() && pts[next] != std::array<float, 3>{e[0], e[1], e[2]})
            ++next;
        if (!Selection_AddNode(layer, run[next], 0, 0, 0))
            return true;
        ++next;
    }
    return true;
}

// The transfers' frame: the selection cleared, each new node drawn,
// selected and joined to the one before, then the "PGN" object of them.
class Transfer {
  public:
    // The old selection has to be gone before the first Add: the destructor builds its object from
    // whatever is selected then, and leftover nodes would end up in it.
    explicit Transfer(Layer* layer) : layer_(layer), segments_(layer)
    {
        Selection_Draw(dc_.get());
        Selection_Free(nullptr);
    }
    // This runs however the transfer ends, so nodes made before a failed Add still become an
    // object. With no node made, no object is created.
    ~Transfer()
    {
        Selection_Draw(dc_.get());
        if (count_ > 0)
            Object_CreateFromSelection(layer_, LS(STR_TAG_PGN), 1, 0);
        Layer_ShowNodeCount();
        Model_CalculLayerExtrema(layer_);
    }
    // A copy would run the destructor a second time and create a second object from the same
    // nodes.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // The first failure is remembered and every later call is refused, so the chain cannot go on
    // past a gap. Each node after the first is joined to the one before it.
    bool Add(double x, double y, double z)
    {
        if (failed_ || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            return !(failed_ = true);
        if (!Node_AddInteractive(layer_, float(x), float(y), float(z), dc_.get()))
            return !(failed_ = true);
        if (count_++ > 0)
            segments_.Add(-1, -2, 1, dc_.get());
        return true;
    }
    // A segment from the last new node back to the first.
    void Close()
    {
        // With two nodes the closing segment would repeat the one already there. The new nodes are
        // the last count_ of the layer: with 10 nodes before and 4 added, node 13 is joined to
        // node 10. No other node may be added to the layer in between.
        if (count_ > 2)
            segments_.Add(layer_->iNbNode - 1, layer_->iNbNode - count_, 1, dc_.get());
    }
    int count() const { return count_; }

  private:
    Layer* layer_;
    DrawWindowDc dc_;
    VectorReuse segments_;
    int count_ = 0;
    bool failed_ = false;
};

bool ValidObject(const Layer* layer, int object) { return layer && object >= 0 && object < layer->iNbObject; }

// Indices outside the node array are dropped, so the result can be shorter than the object's list.
// Callers test the size of the result, not iNbNode.
std::vector<std::array<float, 3>> ObjectPoints(const Layer* layer, int object)
{
    std::vector<std::array<float, 3>> pts;
    const Object& o = layer->pObject[object];
    for (int i = 0; i < o.iNbNode; ++i)
        if (o.pNode[i] >= 0 && o.pNode[i] < layer->iNbNode)
            pts.push_back(PositionOf(layer, o.pNode[i]));
    return pts;
}

bool StepOk(float step) { return std::isfinite(step) && step >= CURVE_MIN_STEP && step <= 1.0f; }

// B-spline and Bezier transfers: the junction samples (t = 0 of every
// segment after the first) are created once.
int TransferPiecewise(Layer* layer, int object, int kind, int minimum)
{
    if (!ValidObject(layer, object))
        return 0;
    const auto pts = ObjectPoints(layer, object);
    if (int(pts.size()) < minimum)
        return 0;
    // The step is tested before the Transfer exists, so a refused step leaves the selection alone.
    if (!StepOk(flSplineTo3DStep)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    const auto samples =
        Curve_Sample(reinterpret_cast<const float(*)[3]>(pts.data()), int(pts.size()), kind, flSplineTo3DStep, 0);
    Transfer transfer(layer);
    for (size_t i = 0; i < samples.size(); ++i) {
        // A segment starts where the one before it ended, so its t = 0 sample would double that
        // node. Samples at t = 0, 0.5, 1, 0, 0.5, 1 give five nodes.
        if (i > 0 && samples[i].t == 0.0f)
            continue;
        if (!transfer.Add(samples[i].p[0], samples[i].p[1], samples[i].p[2]))
            break;
    }
    return transfer.count() > 0;
}

void StatusText(const char* text)
{
    // SendMessage returns only after the message was handled, so callers can pass a local buffer.
    if (hwndStatus)
        SendMessage(hwndStatus, XSB_SETTEXT, STATUS_PROMPT, reinterpret_cast<LPARAM>(text));
}

// A fitted spline in double precision, for arc lengths.
struct FittedDbl {
    // Points count from 1 in these arrays and element 0 is filler, which is why they are sized one
    // larger than the number of points.
    std::vector<std::array<double, 3>> P, D;
    // Work space for the preparing routines; nothing reads it after Build.
    std::vector<double> W;
    int m = 0;
    // Build sets these together with P and D, and both the length and the point evaluation need
    // them unchanged afterwards.
    double s = 0, sigma = -1;
    bool closed = false;

    bool Build(const std::vector<std::array<float, 3>>& pts, bool isClosed)
    {
        closed = isClosed;
        P.assign(pts.size() + 1, {0, 0, 0});
        for (size_t i = 0; i < pts.size(); ++i)
            P[i + 1] = {pts[i][0], pts[i][1], pts[i][2]};
        m = int(pts.size());
        // This lowers m when points are dropped, so after it an index into P no longer matches one
        // into pts. Everything below is sized by the new m.
        Spline_RemoveDoublePointsDbl(reinterpret_cast<double(*)[3]>(P.data()), &m);
        if (m < 2)
            return false;
        D.assign(size_t(m) + 1, {0, 0, 0});
        W.assign(2 * size_t(m) + 2, 0.0);
        sigma = -1;
        auto* p = reinterpret_cast<double(*)[3]>(P.data());
        auto* d = reinterpret_cast<double(*)[3]>(D.data());
        // A closed curve has no ends and passes no slopes; an open one passes two zero slopes by
        // address.
        if (closed)
            return Spline_ClosedPrepareDataDbl(m, p, nullptr, nullptr, d, W.data(), &s, &sigma) == 1;
        double slope0 = 0, slope1 = 0;
        return Spline_PrepareDataDbl(m, p, &slope0, &slope1, d, W.data(), &s, &sigma) == 1;
    }

    // Arc length at tEnd, integrating forward from tStart whose length is known.
    double Length(double tEnd, double tStart, double lengthSoFar, double fraction, double* out)
    {
        // pos and acc start afresh on each call, so calls do not depend on one another and t may
        // go back and forth, as the bisection needs. Besides returning the length, the call stores
        // the point at tEnd in out.
        int pos = 0;
        double acc = 0;
        auto* p = reinterpret_cast<double(*)[3]>(P.data());
        auto* d = reinterpret_cast<double(*)[3]>(D.data());
        if (closed)
            return Spline_ClosedGetCurveLengthAtT(tEnd, out, m, p, d, s, sigma, &pos, &acc, tStart, lengthSoFar,
                                                  fraction);
        return Spline_GetCurveLengthAtT(tEnd, out, m, p, d, s, sigma, &pos, &acc, tStart, lengthSoFar, fraction);
    }

    void Point(double t, double* out)
    {
        int pos = 0;
        double acc = 0;
        auto* p = reinterpret_cast<double(*)[3]>(P.data());
        auto* d = reinterpret_cast<double(*)[3]>(D.data());
        if (closed)
            Spline_ClosedEval3DNodeDbl(t, out, m, p, d, s, sigma, &pos, &acc);
        else
            Spline_Eval3DNodeDbl(t, out, m, p, d, s, sigma, &pos, &acc);
    }
};

}  // namespace

void Curve_SplineCreateFromSelection(int draw) { CreateFromSelection(OBJECT_TYPE_SPN, STR_TAG_SPN, draw); }

void Curve_FittedCreateFromSelection(int draw) { CreateFromSelection(OBJECT_TYPE_SPF, STR_TAG_SPF, draw); }

void Curve_BezierCreateFromSelection(void)
{
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        // This only saves work on short selections; the limit of three is tested again once
        // coincident neighbours are dropped.
        if (!Editable(layer) || layer->iNbSelection < 3)
            continue;
        DrawWindowDc dc;
        if (!BezierThroughSelection(layer, dc.get()))
            continue;
        Selection_Draw(dc.get());
        // No existing object is looked up here, unlike the other curve kinds: the chain contains
        // control nodes created a moment ago.
        if (Object_CreateFromSelection(layer, LS(STR_TAG_BEZ), 0, 0))
            DrawCurveObject(layer, layer->iNbObject - 1);
        Layer_ShowNodeCount();
    }
}

// Returns the first curve that contains the whole selection, which may be just part of its nodes:
// a selection of nodes 4 and 5 finds a curve over 3, 4, 5, 6. The result is -1 when no curve
// qualifies.
int Curve_FindBySelection(Layer* layer)
{
    if (!layer || layer->iNbObject <= 0 || layer->iNbSelection <= 0)
        return -1;
    // One mark per node of the layer, reset for each curve, so a selected node is tested by one
    // lookup instead of a search through the object's list.
    std::vector<char> marks(size_t(layer->iNbNode > 0 ? layer->iNbNode : 0));
    for (int o = 0; o < layer->iNbObject; ++o) {
        const Object& obj = layer->pObject[o];
        if (!Curve_IsCurveType(obj.iType))
            continue;
        std::fill(marks.begin(), marks.end(), 0);
        for (int k = 0; k < obj.iNbNode; ++k)
            if (obj.pNode[k] >= 0 && obj.pNode[k] < layer->iNbNode)
                marks[size_t(obj.pNode[k])] = 1;
        bool all = true;
        for (int s = 0; s < layer->iNbSelection && all; ++s) {
            const int k = layer->pSelection[s];
            // A selected index out of range fails here for each curve, so the function then
            // returns -1.
            all = k >= 0 && k < layer->iNbNode && marks[size_t(k)];
        }
        if (all)
            return o;
    }
    return -1;
}

int Curve_SplineTransfertTo3D(Layer* layer, int object)
{
    if (!ValidObject(layer, object))
        return 0;
    // Any type other than the closed B-spline is evaluated as an open one.
    const int kind = layer->pObject[object].iType == OBJECT_TYPE_SPC ? OBJECT_TYPE_SPC : OBJECT_TYPE_SPN;
    return TransferPiecewise(layer, object, kind, 3);
}

// Four points are the least that make one span: two ends and two inner control points.
int Curve_BezierTransfertTo3D(Layer* layer, int object) { return TransferPiecewise(layer, object, OBJECT_TYPE_BEZ, 4); }

int Curve_FittedTransfertTo3D(Layer* layer, int object)
{
    if (!ValidObject(layer, object))
        return 0;
    const auto pts = ObjectPoints(layer, object);
    if (pts.size() < 2)
        return 0;
    if (!StepOk(flSplineTo3DStep)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    const int kind = layer->pObject[object].iType == OBJECT_TYPE_SCF ? OBJECT_TYPE_SCF : OBJECT_TYPE_SPF;
    // One step over the whole curve, not per stretch between control points.
    const auto samples =
        Curve_SampleFitted(reinterpret_cast<const float(*)[3]>(pts.data()), int(pts.size()), kind, flSplineTo3DStep);
    // Tested before the Transfer is built, so a curve that gives no samples does not cost the user
    // the selection.
    if (samples.empty())
        return 0;
    Transfer transfer(layer);
    // No sample is skipped here: the parameter runs once over the whole curve, so there are no
    // junctions to appear twice.
    for (const CurveSample& s : samples)
        if (!transfer.Add(s.p[0], s.p[1], s.p[2]))
            break;
    return transfer.count() > 0;
}

int Curve_FittedTransfertTo3DRegular(Layer* layer, int object, float precision)
{
    if (!ValidObject(layer, object))
        return 0;
    const auto pts = ObjectPoints(layer, object);
    if (pts.size() < 2)
        return 0;
    const bool closed = layer->pObject[object].iType == OBJECT_TYPE_SCF;
    FittedDbl c;
    const bool byLength = bPolySplitByLength == 1;
    const double piece = flPolySplitLength;
    const int count = iPolySplitNbSegment;
    // Build stands last so that the spline is prepared only for usable settings. The negated
    // comparisons also refuse NaN.
    if (!(precision > 0.0f && precision <= 1.0f) || (byLength && !(piece > 0.0 && std::isfinite(piece))) ||
        (!byLength && count < 1) || !c.Build(pts, closed)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    double end[3];
    // The full length is summed with a fine fixed fraction, independent of precision. The same
    // call leaves the curve's end point in end, which is used again below.
    const double total = c.Length(1.0, 0.0, 0.0, 0.0001, end);
    char text[512];
    if (!std::isfinite(total) || (byLength && total / piece > kMaxRegularPieces)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }

    std::vector<double> targets;
    if (byLength) {
        // A piece as long as the curve or longer would give no division point. No Transfer is
        // built on this path, so the selection is cleared by hand before the message.
        if (piece >= total) {
            DrawWindowDc dc;
            Selection_Draw(dc.get());
            Selection_Free(nullptr);
            std::snprintf(text, sizeof text, "%s %.3f > %.3f", LS(STR_CURVE_PIECE_TOO_LONG), piece, total);
            StatusText(text);
            ErrorBeep(0, __FILE__, __LINE__);
            return 0;
        }
        // The remainder after the last full piece gets no node: a length of 10 with a piece of 3
        // gives targets 3, 6 and 9.
        for (double a = piece; a < total; a += piece)
            targets.push_back(a);
    } else {
        // Only the inner division points are listed. A length of 10 in 4 pieces gives 2.5, 5 and
        // 7.5; the start is added before the search and the end after it.
        for (int j = 1; j < count; ++j)
            targets.push_back(total * j / count);
    }

    Transfer transfer(layer);
    double p[3];
    c.Point(0.0, p);
    transfer.Add(p[0], p[1], p[2]);
    // loLength is the arc length at lo, so each probe integrates only from lo and not from the
    // start of the curve.
    double lo = 0.0, loLength = 0.0;
    for (double target : targets) {
        double hi = 1.0, t = 1.0, length = 0.0;
        double at[3] = {end[0], end[1], end[2]};
        // Bisection for the t whose arc length is the target, starting at t = 1. On a curve of
        // length 10 with even speed and target 4, the probes are 1, 0.5, 0.25, 0.375 and so on,
        // closing in on 0.4.
        for (int guard = 0; guard < 200; ++guard) {
            length = c.Length(t, lo, loLength, precision, at);
            if (std::fabs(length - target) < 1e-6)
                break;
            if (length > target) {
                hi = t;
            } else {
                // lo and loLength have to move together, or the next length would be summed from
                // the wrong start.
                lo = t;
                loLength = length;
            }
            // For a length that never comes within 1e-6 of the target, the width of the interval
            // ends the search, after at most 34 halvings of [0, 1]. It is tested before t moves,
            // so at and length still belong to t.
            if (hi - lo <= 1e-10)
                break;
            t = (lo + hi) / 2;
        }
        if (!transfer.Add(at[0], at[1], at[2]))
            break;
        // The accepted place is where the next search starts.
        lo = t;
        // The targets rise, so no later one lies before this t, and length was measured at exactly
        // this t.
        loLength = length;
    }
    // By count, 4 pieces of an open curve need 5 nodes, so the end is added; a closed curve has 4
    // nodes and a segment back to the first. By length, the nodes stop at the last full piece.
    if (!byLength) {
        if (closed)
            transfer.Close();
        else
            transfer.Add(end[0], end[1], end[2]);
    }
    // snprintf cuts the line at the buffer's size if the object's name is long.
    std::snprintf(text, sizeof text, "%s %s : %.5f", LS(STR_CURVE_LENGTH), layer->pObject[object].szName, total);
    StatusText(text);
    return transfer.count() > 0;
}
