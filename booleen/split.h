// Splitting a cut facet into pieces, and the contour work it needs: holes
// joined to the contour around them by bridges, contours cut into convex
// regions by diagonals.
#pragma once

#include <vector>

// One closed contour of a piece: vertex i starts edge i; the region lies on
// the left seen along the facet's own normal.
struct Contour {
    int label = 0;
    std::vector<int> verts;
    std::vector<int> edges;
};

// Projection of a facet's plane: the two axes kept and the sign that makes
// counter-clockwise in (u, v) counter-clockwise about the facet's normal.
struct Projection {
    int u = 0, v = 1;
    int orientation = 1;
};

// Splits facet F along its cut edges into piece facets (each classified as
// it is made); F is left for the caller to mark done.
void Split_Facet(int facet);

// Joins every hole into the outer contour that holds it, by a bridge edge
// (virtual, both sides the same region). 0 with the code set on failure:
// -19 when no bridge is found within the bound of the search.
int Triangu_BridgeHoles(std::vector<Contour>& outer, std::vector<Contour>& holes, const Projection& pr);
// Cuts each contour into convex regions of at most `maximum` corners by
// virtual diagonals, appending the new regions. 0 with code 5 when a contour
// has no way to be cut (it crosses or touches itself), the facet then
// written alone as the report.
int Triangu_SplitContour(int maximum, std::vector<Contour>& contours, const Projection& pr, int facet);

// The facet's piece bookkeeping of the result stage (genere.cpp).
int Genere_ObjectOf(int facet);
void Genere_SetObject(int facet, int object);
void Genere_ClassifyPiece(int piece);
