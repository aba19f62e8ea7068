// Numeric kernels of the intersection and result stages: the line of two
// planes, the clip of a line to a box, the side of a point against a facet,
// 2D segment crossings, and the pseudo-angles by which edges are ordered
// around a point without trigonometry. All in double precision.
#include <cmath>
#include <cstdio>

#include "booleen/engine.h"
#include "booleen/numerics.h"

int bAngleSense = 1;
int bIsInwardTransverse = 0;

namespace {

void GuardBox(int line)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %d", "numerics", line);
    MessageBox(GetFocus(), text,
               "op\xE9ration non d\xE9"
               "finie",
               MB_OK);
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

void Numerics_PlanesLine(int plane1, int plane2, double P[3], double D[3])
{
    const BoolPlane &p1 = pBoolPlane[plane1], &p2 = pBoolPlane[plane2];
    const double m1[3] = {p1.a, p1.b, p1.c}, m2[3] = {p2.a, p2.b, p2.c};
    Cross(m1, m2, D);
    const double len2 = Dot(D, D);
    const double S = -len2;
    const double t[3] = {p2.d * m1[0] - p1.d * m2[0], p2.d * m1[1] - p1.d * m2[1], p2.d * m1[2] - p1.d * m2[2]};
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

int Numerics_ClipLineToBox(int box, const double P[3], const double D[3], int k, double lo[3], double hi[3])
{
    const BoolBox& b = pBoolBox[box];
    const double slack = flBoolSlack;
    int hits = 0;
    double first[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++) {
        if (!(std::fabs(D[i]) > 1e-7))
            continue;
        for (int face = 0; face < 2; face++) {
            const double plane = face == 0 ? b.max[i] : b.min[i];
            const double t = (plane - P[i]) / D[i];
            double q[3];
            for (int j = 0; j < 3; j++)
                q[j] = P[j] + t * D[j];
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

int Numerics_IsInward(int a, int b, int facet, double tolerance)
{
    const BoolNode &na = pBoolNode[a], &nb = pBoolNode[b];
    const double v[3] = {double(na.x) - nb.x, double(na.y) - nb.y, double(na.z) - nb.z};
    const double len = std::sqrt(Dot(v, v));
    double c = 0;
    const BoolPlane& p = pBoolPlane[BoolFacet_Get(facet)->plane];
    const double m[3] = {p.a, p.b, p.c};
    if (len == 0)
        GuardBox(279);
    else
        c = Dot(v, m) / len;
    if (std::fabs(c) >= tolerance) {
        bIsInwardTransverse = 1;
        const int planeSide = BoolFacet_Get(facet)->planeSide;
        return (c < 0 && planeSide == 1) || (c > 0 && planeSide == 0);
    }
    bIsInwardTransverse = 0;
    return 1;
}

int Numerics_SegmentCut2D(const double s[4], const double e[4], double point[2])
{
    const double slack = flBoolSlack;
    auto apart = [&](int c) {
        const double sLo = std::fmin(s[c], s[c + 2]), sHi = std::fmax(s[c], s[c + 2]);
        const double eLo = std::fmin(e[c], e[c + 2]), eHi = std::fmax(e[c], e[c + 2]);
        return sLo > eHi + slack || eLo > sHi + slack;
    };
    if (apart(1) || apart(0))
        return 0;
    const double ds[2] = {s[2] - s[0], s[3] - s[1]}, de[2] = {e[2] - e[0], e[3] - e[1]};
    const double den = de[0] * ds[1] - de[1] * ds[0];
    double t;
    if (std::fabs(den) < 1e-7 * (std::fabs(de[0]) + std::fabs(de[1])) * (std::fabs(ds[0]) + std::fabs(ds[1])) ||
        den == 0) {
        if (std::fabs(ds[0]) + std::fabs(ds[1]) >= slack)
            return 0;
        t = 1;
    } else {
        t = ((s[0] - e[0]) * de[1] - (s[1] - e[1]) * de[0]) / den;
    }
    point[0] = s[0] + t * ds[0];
    point[1] = s[1] + t * ds[1];
    const double eps = flBoolEps;
    for (int c = 0; c < 2; c++) {
        const double lo = std::fmin(e[c], e[c + 2]) - eps, hi = std::fmax(e[c], e[c + 2]) + eps;
        if (point[c] < lo || point[c] > hi)
            return 0;
    }
    return 1;
}

int Numerics_SegmentsCross2D(const double s[4], const double e[4])
{
    double point[2];
    if (!Numerics_SegmentCut2D(s, e, point))
        return 0;
    const double eps = flBoolEps;
    for (int c = 0; c < 2; c++) {
        const double lo = std::fmin(s[c], s[c + 2]) - eps, hi = std::fmax(s[c], s[c + 2]) + eps;
        if (point[c] < lo || point[c] > hi)
            return 0;
    }
    return 1;
}

double Numerics_Dist2D2(const double p[2], const double q[2])
{
    const double dx = p[0] - q[0], dy = p[1] - q[1];
    return dx * dx + dy * dy;
}

// ---- pseudo-angles -------------------------------------------------------------------------------

void Numerics_SetAngle(int record, double x, double y, int value)
{
    const double len = std::sqrt(x * x + y * y);
    if (len != 0) {
        x /= len;
        y /= len;
    }
    BoolAngle& r = pBoolAngle[record];
    const double q = x > 0 ? x + (1 - std::fabs(y)) : x + (std::fabs(y) - 1);
    r.half = (y < 0) == (bAngleSense != 0) ? 1 : 0;
    r.angle = r.half == 1 ? q : -q;
    r.mark = 0;
    r.value = static_cast<int16_t>(value);
}

void Numerics_ReverseAngle(int record) { pBoolAngle[record].half = 1 - pBoolAngle[record].half; }

double Numerics_AngleTurn(int r1, int r2)
{
    const BoolAngle &a = pBoolAngle[r1], &b = pBoolAngle[r2];
    const double d = a.angle - b.angle;
    if (a.half != b.half)
        return d;
    return d < 0 ? d + 4 : d - 4;
}

int BoolAngle_New(double x, double y, int value)
{
    int r;
    if (iFreeBoolAngle > 0) {
        r = iFreeBoolAngle;
        iFreeBoolAngle = pBoolAngle[r].value;
    } else {
        if (iNbBoolAngle >= iMaxBoolAngle &&
            !Bool_GrowPool(reinterpret_cast<void**>(&pBoolAngle), &iMaxBoolAngle, sizeof(BoolAngle)))
            return 0;
        r = ++iNbBoolAngle;
    }
    Numerics_SetAngle(r, x, y, value);
    return r;
}

void BoolAngle_Free(int record)
{
    if (record <= 0)
        return;
    pBoolAngle[record].value = static_cast<int16_t>(iFreeBoolAngle);
    iFreeBoolAngle = record;
}

// The key that orders angle records: half-plane first, then the pseudo-angle.
double Numerics_AngleKey(int record) { return pBoolAngle[record].half * 8.0 + pBoolAngle[record].angle; }
