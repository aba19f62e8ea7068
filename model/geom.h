// Stateless 3-D and 2-D computations on float triples: vector arithmetic,
// angles, projections onto lines and planes, intersections, rotation about
// an axis, and circles in the work plane of the current view.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Vector routines on 3-float triples; the destination may be a source.
float* Math_VectorSub(float* dst, const float* a, const float* b);
float* Math_VectorCross(float* dst, const float* a, const float* b);
// Null (v unchanged) for a zero vector.
float* Math_VectorNormalize(float* v);
// v itself (dst untouched) for a zero vector.
float* Math_VectorSetLength(float* dst, const float* v, float length);

float Math_Angle2D(float x1, float y1, float x2, float y2);
double Math_Angle2DDouble(double x1, double y1, double x2, double y2);
int Math_IsParallel(float ux, float uy, float uz, float vx, float vy, float vz);
// The angle between u and v in radians; 0 (nothing written) when either is a
// zero vector or not finite.
int Math_AngleBetweenVectors(float ux, float uy, float uz, float vx, float vy, float vz, double* angle);
int Math_ProjectPointOnLine(float px, float py, float pz, float ax, float ay, float az, float bx, float by, float bz,
                            float* x, float* y, float* z);
int Math_ProjectPointOnPlane(float px, float py, float pz, float ax, float ay, float az, float bx, float by, float bz,
                             float cx, float cy, float cz, float* x, float* y, float* z);
int Math_IntersectLinePlane(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz,
                            float dx, float dy, float dz, float ex, float ey, float ez, float* x, float* y, float* z);
int Math_IntersectLines(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                        float x4, float y4, float z4, int interactive, float squaredTolerance, float* x, float* y,
                        float* z);
// Work plane of the current view: 0 XY, 1 YZ, 2 XZ, 3 none.
int Math_GetWorkPlane(void);
// 0 (nothing written) without a work plane.
int Math_PointOnCircleInWorkPlane(float cx, float cy, float cz, float rx, float ry, float rz, float angleDeg,
                                  float radius, float normalCoord, float* x, float* y, float* z);
// The two meeting points of the circle of radius rA about A and the circle of
// radius rB about B; 0 (nothing written) when they do not meet, are
// concentric, a radius is not positive, or there is no work plane.
int Math_IntersectCirclesInWorkPlane(float ax, float ay, float az, float bx, float by, float bz, float rB, float rA,
                                     float* out1, float* out2);
int Math_RotatePointAroundAxis(float px, float py, float pz, float ax, float ay, float az, float bx, float by, float bz,
                               float angle, float* x, float* y, float* z);
void Math_PlaneFrom3Points(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2,
                           float* a, float* b, float* c, float* d);

#ifdef __cplusplus
}
#endif
