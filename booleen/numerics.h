// Numeric kernels of the intersection and result stages.
#pragma once

// Which half-plane the directions with a negative second coordinate go to
// (1: half 1); the split of a facet sets it from the facet's orientation.
extern int bAngleSense;

// The line of two planes: P its point nearest the origin, D its unit direction.
void Numerics_PlanesLine(int plane1, int plane2, double P[3], double D[3]);
// Entry and exit of the line P + tD in a box, ordered along axis k; 0 when it misses.
int Numerics_ClipLineToBox(int box, const double P[3], const double D[3], int k, double lo[3], double hi[3]);
// The facet's own unit normal (its plane's, turned by its running order).
void Numerics_FacetNormal(int facet, double n[3]);
