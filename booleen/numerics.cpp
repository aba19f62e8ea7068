// Numeric kernels of the intersection and result stages: the line of two
// planes, the clip of a line to a box and a facet's own normal. All in double
// precision.
#include "booleen/numerics.h"

#include <cmath>
#include <cstdio>

#include "booleen/engine.h"

int bAngleSense = 1;

namespace {

void GuardBox(int line)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %d", "numerics", line);
    // The literal is split because a hex escape takes in each hex digit after it, and the f of
    // "finie" is one.
    MessageBox(GetFocus(), text,
               "op\xE9ration non d\xE9"
               "finie",
               MB_OK);
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// out is written while a and b are still being read, so it must be a different array from both.
void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// Planes are a*x + b*y + c*z + d = 0. For x = 1 and y = 2, t is (-2, 1, 0) and D is (0, 0, 1),
// which gives P = (1, 2, 0).
void Numerics_PlanesLine(int plane1, int plane2, double P[3], double D[3])
{
    const BoolPlane &p1 = pBoolPlane[plane1], &p2 = pBoolPlane[plane2];
    const double m1[3] = {p1.a, p1.b, p1.c}, m2[3] = {p2.a, p2.b, p2.c};
    Cross(m1, m2, D);
    const double len2 = Dot(D, D);
    const double S = -len2;
    const double t[3] = {p2.d * m1[0] - p1.d * m2[0], p2.d * m1[1] - p1.d * m2[1], p2.d * m1[2] - p1.d * m2[2]};
    // Parallel planes give a zero D: the message comes up here and again below, P keeps what the
    // caller passed in and D stays zero.
    if (S == 0) {
        GuardBox(101);
    } else {
        double c[3];
        Cross(t, D, c);
        for (int i = 0; i < 3; i++)
            P[i] = c[i] / len2;
    }
    if (S < 0) {
        const double len = std::sqrt(len2);
        for (int i = 0; i < 3; i++)
            D[i] /= len;
    } else {
        GuardBox(106);
        for (int i = 0; i < 3; i++)
            D[i] = S != 0 ? D[i] / S : D[i];
    }
}

// Tries the line against the six face planes and keeps the extreme hits along k. In a box from 0
// to 10, a line along x through (0, 5, 5) gives lo = (0, 5, 5) and hi = (10, 5, 5). Below two hits
// lo and hi are not written.
int Numerics_ClipLineToBox(int box, const double P[3], const double D[3], int k, double lo[3], double hi[3])
{
    const BoolBox& b = pBoolBox[box];
    const double slack = flBoolSlack;
    int hits = 0;
    double first[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++) {
        // A direction almost parallel to the faces would give a huge or infinite t; the negated
        // test also skips a NaN.
        if (!(std::fabs(D[i]) > 1e-7))
            continue;
        for (int face = 0; face < 2; face++) {
            const double plane = face == 0 ? b.max[i] : b.min[i];
            const double t = (plane - P[i]) / D[i];
            double q[3];
            for (int j = 0; j < 3; j++)
                q[j] = P[j] + t * D[j];
            // Put exactly on the face, without the rounding of P + tD.
            q[i] = plane;
            bool inside = true;
            for (int j = 0; j < 3 && inside; j++)
                if (j != i)
                    inside = b.min[j] <= q[j] + slack && q[j] - slack <= b.max[j];
            if (!inside)
                continue;
            if (hits == 0) {
                for (int j = 0; j < 3; j++)
                    first[j] = q[j];
            } else if (hits == 1) {
                // The second is sorted against the first; a tie puts it low.
                if (q[k] <= first[k]) {
                    for (int j = 0; j < 3; j++) {
                        lo[j] = q[j];
                        hi[j] = first[j];
                    }
                } else {
                    for (int j = 0; j < 3; j++) {
                        lo[j] = first[j];
                        hi[j] = q[j];
                    }
                }
            } else if (q[k] < lo[k]) {
                for (int j = 0; j < 3; j++)
                    lo[j] = q[j];
            } else if (q[k] > hi[k]) {
                for (int j = 0; j < 3; j++)
                    hi[j] = q[j];
            }
            hits++;
        }
    }
    return hits >= 2;
}

// The facet's own unit normal: its plane's, turned when the facet runs the
// other way round.
void Numerics_FacetNormal(int facet, double n[3])
{
    const BoolFacet* f = BoolFacet_Get(facet);
    const BoolPlane& p = pBoolPlane[f->plane];
    const double s = f->planeSide ? 1.0 : -1.0;
    n[0] = s * p.a;
    n[1] = s * p.b;
    n[2] = s * p.c;
}
