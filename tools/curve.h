// Curves of a layer: objects whose ordered node list is the control polygon
// of a quadratic B-spline, a composite cubic Bezier curve or a fitted
// tension spline. They are evaluated whenever they are drawn or picked;
// only the transfers turn them into nodes and segments.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#include "tools/interactive.h"

#ifdef __cplusplus
extern "C" {
#endif

// A parameter step of the sampling outside [CURVE_MIN_STEP, 1] (or not a
// number) is refused, never looped on.
#define CURVE_MIN_STEP 1e-6f

// Drawing with the pen already in dc. keepEnd 1 stops an open B-spline at the
// middle of its last two control points.
void Curve_DrawSpline(HDC dc, Layer* layer, const int32_t* nodes, int count, int kind, int keepEnd);
void Curve_DrawBezier(HDC dc, Layer* layer, const int32_t* nodes, int count, int kind);
// screenMode 1 fits the curve in the screen plane through the nodes' screen
// positions; 0 fits it in 3D and projects it into view. While a tool runs,
// erasePass 0 (a feedback pass, stopped by a mouse move) and 1 (the XOR pass
// that erases it, stopped at the same chord) may draw part of the curve; -1
// always draws it whole. flags: painting flags.
void Curve_DrawFitted(HDC dc, Layer* layer, const int32_t* nodes, int count, int kind, int screenMode, int erasePass,
                      int flags, const RECT* view);
// Every curve object of the layer with the layer's pen.
void Curve_DrawLayer(HDC dc, Layer* layer, int flags, const RECT* view);
// A curve through screen points (x, y pairs) with the DC's pen and mix mode;
// the tools' rubber band draws with it.
void Curve_DrawScreenPoints(HDC dc, const float* xy, int count, int kind, int erasePass);

// 1 when the screen point lies within the pick tolerance of the drawn curve,
// with the segment, span or interval hit and the t ending the hit chord.
int Curve_HitTestSpline(Layer* layer, const int32_t* nodes, int count, int kind, int x, int y, int* segment, float* t);
int Curve_HitTestBezier(Layer* layer, const int32_t* nodes, int count, int kind, int x, int y, int* span, float* t);
int Curve_HitTestFitted(Layer* layer, const int32_t* nodes, int count, int kind, int x, int y, int* interval, float* t);
// The hit test of the object's curve kind; 0 for an object that is no curve.
int Curve_HitTestObject(Layer* layer, int object, int x, int y, int* index, float* t);
// The first curve under the screen point: its layer slot and object index.
int Curve_PickAtPoint(int x, int y, int* slot, int* object);
// Curve kinds are object types 1, 2, 3, 6 and 7.
int Curve_IsCurveType(int type);

// Curves from the selection and curves into nodes.
void Curve_SplineCreateFromSelection(int draw);
void Curve_BezierCreateFromSelection(void);
void Curve_FittedCreateFromSelection(int draw);
int Curve_FindBySelection(Layer* layer);
int Curve_SplineTransfertTo3D(Layer* layer, int object);
int Curve_BezierTransfertTo3D(Layer* layer, int object);
int Curve_FittedTransfertTo3D(Layer* layer, int object);
// Nodes at equal arc lengths, by piece count or piece length (the spline
// settings); precision is the step fraction of the length sums.
int Curve_FittedTransfertTo3DRegular(Layer* layer, int object, float precision);

// The refinement tool.
int Curve_RefineAtPick(const Script* step);
int Curve_RefineSpline(Layer* layer, int object, int segment);
int Curve_SplitBezier(Layer* layer, int object, int span, float t);
int Curve_InsertFittedNode(Layer* layer, int object, int interval, float t);

// Fills the drawing window's curve services; called at start-up.
void Curve_Connect(void);

#ifdef __cplusplus
}

#include <vector>

// One sample of a curve in drawing order: the segment, span or interval it
// lies on, its parameter and its position (3D, or screen x, y with z 0).
struct CurveSample {
    int index;
    float t;
    float p[3];
};

// The samples of a curve through control points (x, y, z each) of a kind,
// with the parameter step; empty for too few points or a refused step.
// A fitted curve's interval indices name control points before duplicates
// were dropped (the point the interval starts from).
std::vector<CurveSample> Curve_Sample(const float (*points)[3], int count, int kind, float step, int keepEnd);
// The point at t of a fitted spline of a kind through the points; false
// when fewer than two distinct points remain.
bool Curve_FittedPointAt(const float (*points)[3], int count, int kind, float t, float* out);
// A fitted spline sampled with one step over its whole length.
std::vector<CurveSample> Curve_SampleFitted(const float (*points)[3], int count, int kind, float step);
#endif
