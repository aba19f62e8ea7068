// The arc builder: a circle, arc, ellipse or helix of the current view
// plane as a chain of nodes joined by segments, with a node at its centre;
// and the command that builds one from typed values (dialog 329).
#pragma once

#include "sdk/velmora_model.h"

// Builds `count` vertices from `start` over `sweep` degrees (exactly 360: a
// closed figure), radius along the plane's first axis and radius2 along its
// second for an ellipse turned by `orientation` degrees, the centre moving
// by the delta at every vertex. With `indices` (count entries) the vertex
// nodes are written there and no facet is made. Returns the number of
// vertices made: 0 after a beep when there is no view plane or a value is
// not finite, fewer than count when memory ran out.
int Cercle_BuildArc(Layer* layer, float start, float sweep, int count, float radius, float radius2, float orientation,
                    float cx, float cy, float cz, float dx, float dy, float dz, int ellipse, int* indices);
// Command 425.
void Cercle_CreateNumeric(void);
// The values command 425 shows are those of a program just started: the
// next use takes the circle setting for its count again.
void Cercle_ResetNumeric(void);
// Dialog 329 on the caller's values; IDOK or IDCANCEL.
int Cercle_EditParameters(float* start, float* sweep, int* count, float* radius, float* radius2, float* orientation,
                          float* cx, float* cy, float* cz, float* dx, float* dy, float* dz, int* ellipse);

// Vertex counts the dialog takes.
inline constexpr int kArcMinVertices = 2;
inline constexpr int kArcMaxVertices = 100000;
