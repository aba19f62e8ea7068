// Least-squares fitting of a chain of cubic Bezier spans through a run of
// points: the chain passes through the run's first and last points, follows
// the others within a squared-distance tolerance, and splits where it cannot.
#pragma once

#include <array>
#include <vector>

struct SplineBezier {
    float V[4][3];  // V0 and V3 are the span's end points, V1 and V2 its inner points
};
static_assert(sizeof(SplineBezier) == 48);

using SplinePoint = std::array<float, 3>;

double Spline_Bernstein0(double u);
double Spline_Bernstein1(double u);
double Spline_Bernstein2(double u);
double Spline_Bernstein3(double u);

// Point at u of the curve of the given degree (1 to 3) over degree + 1 control points.
float* Spline_BezierEval(float* out, int degree, const float (*V)[3], double u);

// Functions over a run pts[first..last]; parameter arrays hold last - first + 1
// values, the one of point j at index j - first.
std::vector<double> Spline_ParamByChord(const float (*pts)[3], int first, int last);
SplineBezier Spline_BezierLeastSquares(const float (*pts)[3], int first, int last, const double* u,
                                       const float* startTangent, const float* endTangent);
double Spline_BezierMaxError(const float (*pts)[3], int first, int last, const SplineBezier& bez, const double* u,
                             int* pSplit);
double Spline_BezierNewtonStep(const SplineBezier& bez, const float* node, double u);
std::vector<double> Spline_BezierReparam(const float (*pts)[3], int first, int last, const double* u,
                                         const SplineBezier& bez);
// Unit tangent at an inner point k, pointing backwards along the run.
void Spline_CenterTangent(const float (*pts)[3], int k, float* out);

// Fits the whole run of count points and appends the chain's control points to
// out: first point, then V1, V2 and end point of every span in order. Returns
// the number of spans, or -1 (out untouched) for fewer than two points, a
// non-finite point or tangent, or a negative or non-finite tolerance.
int Spline_FitBezier(const float (*pts)[3], int count, const float* startTangent, const float* endTangent,
                     double tolerance, std::vector<SplinePoint>* out);
