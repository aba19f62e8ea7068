// Delaunay triangulation of a layer's nodes: a point set in a plane is
// triangulated by randomised incremental insertion (shuffled rounds each in
// space-filling-curve order, a walk from the last triangle for point location,
// edge flips for legality) and the triangles come back as facets, and on
// request segments, of the layer.
#pragma once

#include "sdk/velmora_model.h"

// Outcomes of a triangulation; only DELAUNAY_OK changes the layer.
enum DelaunayResult {
    DELAUNAY_OK = 1,
    DELAUNAY_NO_MEMORY = 0,      // a working array could not grow
    DELAUNAY_TOO_FEW = -1,       // fewer than three points
    DELAUNAY_BAD_POINT = -2,     // a coordinate is not finite, or a node index is out of range
    DELAUNAY_COLLINEAR = -4,     // every point lies on one line
    DELAUNAY_BAD_ARGUMENT = -5,  // no layer, or an unknown plane
};

// Triangulates the n points (x, y pairs) and appends to the layer one facet
// per triangle, counter-clockwise in the plane, naming nodeMap[i] for point i;
// with makeSegments the triangle sides also become segments (an existing one
// is reused). Points are checked first: a refusal leaves the layer as it was.
// Of points sharing one position only the first takes part; *leftOut (when
// given) counts the others. A point that cannot be inserted after repeated
// small displacements is left out of every facet. No facet is flat.
int Delaunay_Build(Layer* layer, const double* xy, int n, const int* nodeMap, int makeSegments, int color,
                   int* leftOut = nullptr);

// The layer's selected nodes (all nodes when none is selected) projected on the
// plane of axes u and v (0 x, 1 y, 2 z) are triangulated. The facets they
// replace go first: the selected nodes leave every facet, or with no selection
// every facet of the layer goes. Nothing changes when the input is refused;
// *leftOut counts the nodes set aside for sharing a position with another.
int Delaunay_TriangulateLayer(Layer* layer, int u, int v, int makeSegments, int color, int* leftOut = nullptr);
