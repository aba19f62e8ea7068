// Volume, side of the cube of that volume and centre of gravity of one
// entered, closed object: every facet is summed as prisms of its fan
// triangles standing on a reference plane across the object's thinnest axis.
#include <cmath>

#include "booleen/engine.h"

namespace {

// V adds up six times each prism's signed volume, S the same weight times the corner sums;
// Bool_Measure scales both once at the end.
double V, S[3];
int axisK, axisU, axisV;
double reference;

double Coord(const BoolNode& n, int axis) { return axis == 0 ? n.x : axis == 1 ? n.y : n.z; }

// Fans the facet from its first node by following the edges in running order, so n edges give n -
// 2 triangles. The done flag keeps a facet from being summed twice.
void Bool_MeasureFacet(int handle)
{
    BoolFacet* f = BoolFacet_Get(handle);
    if (f->done || f->nEdge < 3)
        return;
    const int p0 = BoolFacet_FirstNode(f);
    int pj = BoolFacet_OtherNode(f->edge[0], p0);
    const BoolNode& n0 = pBoolNode[p0];
    for (int j = 1; j <= f->nEdge - 2; j++) {
        const int pk = BoolFacet_OtherNode(f->edge[j], pj);
        const BoolNode &n1 = pBoolNode[pj], &n2 = pBoolNode[pk];
        const double a0 = Coord(n0, axisU), b0 = Coord(n0, axisV);
        const double a1 = Coord(n1, axisU), b1 = Coord(n1, axisV);
        const double a2 = Coord(n2, axisU), b2 = Coord(n2, axisV);
        const double area = (b1 - b2) * a0 + (b2 - b0) * a1 + (b0 - b1) * a2;
        const double sum[3] = {double(n0.x) + n1.x + n2.x, double(n0.y) + n1.y + n2.y, double(n0.z) + n1.z + n2.z};
        // area is twice the signed projected area and the first factor three times the mean height
        // above the plane.
        const double d = (sum[axisK] - reference) * area;
        V += d;
        for (int c = 0; c < 3; c++)
            S[c] += d * sum[c];
        pj = pk;
    }
    f->done = 1;
}

}  // namespace

void Bool_Measure(void)
{
    V = S[0] = S[1] = S[2] = 0;
    flBoolVolume = flBoolCubeSide = 0;
    iBoolRemoved = 0;
    axisK = 0;
    double smallest = double(flBoolMax[0]) - flBoolMin[0];
    for (int k = 1; k < 3; k++)
        if (double(flBoolMax[k]) - flBoolMin[k] < smallest) {
            smallest = double(flBoolMax[k]) - flBoolMin[k];
            axisK = k;
        }
    int w;
    Bool_OtherAxes(axisK, &axisU, &axisV, &w);
    reference = 3.0 * flBoolMin[axisK];
    for (int h = 1; h <= iNbBoolFacet; h++)
        Bool_MeasureFacet(h);
    // With V at 0 the centre could not be divided out, so it becomes the box minimum; volume and
    // side stay 0.
    if (V == 0) {
        for (int c = 0; c < 3; c++)
            flBoolCentre[c] = flBoolMin[c];
    } else {
        // A prism's middle lies halfway between plane and top: minimum 2 and a flat top at 4 give
        // (6 + 12) * 0.5 / 3 = 3.
        S[axisK] = (reference * V + S[axisK]) * 0.5;
        for (int c = 0; c < 3; c++)
            flBoolCentre[c] = static_cast<float>((S[c] / V) / 3.0);
        flBoolVolume = V * (-1.0 / 6.0);
    }
    const double a = std::fabs(flBoolVolume);
    flBoolCubeSide = a > 0 ? std::exp(std::log(a) / 3.0) : 0.0;
}
