// Numeric kernels and pseudo-angles of the intersection and result stages.
#pragma once

// Which half-plane the directions with a negative second coordinate go to
// (1: half 1); the split of a facet sets it from the facet's orientation.
extern int bAngleSense;
// Left by Numerics_IsInward: 1 when the direction was transverse to the facet.
extern int bIsInwardTransverse;

// The line of two planes: P its point nearest the origin, D its unit direction.
void Numerics_PlanesLine(int plane1, int plane2, double P[3], double D[3]);
// Entry and exit of the line P + tD in a box, ordered along axis k; 0 when it misses.
int Numerics_ClipLineToBox(int box, const double P[3], const double D[3], int k, double lo[3], double hi[3]);
// 1 when the direction from node b to node a runs against the facet's own
// normal (behind it), or grazes the facet within the tolerance (a cosine).
int Numerics_IsInward(int a, int b, int facet, double tolerance);
// The facet's own unit normal (its plane's, turned by its running order).
void Numerics_FacetNormal(int facet, double n[3]);
// 2D segments s and e as (x1, y1, x2, y2): 1 when s meets e at a point on e.
int Numerics_SegmentCut2D(const double s[4], const double e[4], double point[2]);
// 1 when the crossing point lies on both segments.
int Numerics_SegmentsCross2D(const double s[4], const double e[4]);
double Numerics_Dist2D2(const double p[2], const double q[2]);

int BoolAngle_New(double x, double y, int value);
void BoolAngle_Free(int record);
void Numerics_SetAngle(int record, double x, double y, int value);
void Numerics_ReverseAngle(int record);
// The signed turn from the reverse of r2 to r1, in [-4, 4) (8 per full turn).
double Numerics_AngleTurn(int r1, int r2);
// Half-plane and pseudo-angle as one ascending key.
double Numerics_AngleKey(int record);
