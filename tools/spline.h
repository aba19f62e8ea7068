// Splines under tension through a run of 3D points, open and closed: a prepare
// step solves for per-point coefficients once, an evaluator walks the spans by
// fraction of the polygonal length, and a length routine sums sampled chords.
// Arrays are 1-based (element 0 unused), as the curve module lays them out.
#pragma once

extern "C" {

// Drops exact repeats of the previous kept point and a repeated closing point.
void Spline_RemoveDoublePoints(float (*P)[3], int* n);
void Spline_RemoveDoublePointsDbl(double (*P)[3], int* n);

// Fill D (n + 1 points) and *s. W needs n + 1 values (open) or 2n + 2 (closed).
// Return 1, or 0 when the input is refused (fewer than two points, a zero-length
// chord, a non-finite coordinate, slope or tension); D is then zeroed and *s is 0,
// so the evaluators give the first point.
int Spline_PrepareData(int n, float (*P)[3], float* pStartSlope, float* pEndSlope, float (*D)[3], float* W, float* s,
                       float* sigma);
int Spline_PrepareDataDbl(int n, double (*P)[3], double* pStartSlope, double* pEndSlope, double (*D)[3], double* W,
                          double* s, double* sigma);
int Spline_ClosedPrepareData(int n, float (*P)[3], float (*D)[3], float* W, float* s, float* sigma);
int Spline_ClosedPrepareDataDbl(int n, double (*P)[3], double* unused1, double* unused2, double (*D)[3], double* W,
                                double* s, double* sigma);

// t >= 0 restarts the walk; negative t continues it from *pos / *acc, with |t|
// never decreasing between calls.
float* Spline_Get3DNode(float t, float* out, int n, float (*P)[3], float (*D)[3], float s, float sigma, int* pos,
                        float* acc);
double* Spline_Eval3DNodeDbl(double t, double* out, int n, double (*P)[3], double (*D)[3], double s, double sigma,
                             int* pos, double* acc);
float* Spline_ClosedGet3DNode(float t, float* out, int n, float (*P)[3], float (*D)[3], float s, float sigma, int* pos,
                              float* acc);
double* Spline_ClosedEval3DNodeDbl(double t, double* out, int n, double (*P)[3], double (*D)[3], double s, double sigma,
                                   int* pos, double* acc);

// Length of the curve between tStart and tEnd, added to lengthSoFar, sampled at
// steps of (tEnd - tStart) * stepFraction; out receives the point at tEnd.
double Spline_GetCurveLengthAtT(double tEnd, double* out, int n, double (*P)[3], double (*D)[3], double s, double sigma,
                                int* pos, double* acc, double tStart, double lengthSoFar, double stepFraction);
double Spline_ClosedGetCurveLengthAtT(double tEnd, double* out, int n, double (*P)[3], double (*D)[3], double s,
                                      double sigma, int* pos, double* acc, double tStart, double lengthSoFar,
                                      double stepFraction);
}
