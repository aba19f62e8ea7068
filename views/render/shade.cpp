// Shade levels of the visible facets from the four lights of the current
// point of view. Planes and levels are computed in the view frame, where the
// eye sits at the origin, so the plane constant tells which side it is on.
#include "views/render/shade.h"

#include <cmath>

#include "model/extrema.h"
#include "sdk/velmora_model.h"

#include "views/pov.h"

namespace {

constexpr float kDegToRad = 0.017453292f;

// Material code (facet flag bits 6-7) to its factor slot in the point of view.
constexpr int kMaterialSlot[4] = {0, 3, 2, 1};

}  // namespace

// Returns 1 with a unit normal and the constant d of normal·p + d = 0, or 0 when no direction can
// be derived. normal and d are written on both paths, so neither may be null. At the origin the
// plane expression equals d, so its sign gives the eye's side: normal (0,0,1) through (0,0,-5)
// gives d = 5, eye on the normal's side.
int Shade_FacetPlane(const float* points, const int32_t* refs, int count, float* normal, float* d)
{
    if (!points || !refs || count < 1) {
        normal[0] = normal[1] = normal[2] = 0.0f;
        *d = 0.0f;
        return 0;
    }
    // Refs carry flag bits beside the node index, so they must be masked before indexing.
    auto P = [&](int i) { return points + 3 * (size_t)(refs[i] & FACET_NODE_MASK); };
    double nx = 0, ny = 0, nz = 0;
    if (count == 3) {
        const float *p0 = P(0), *p1 = P(1), *p2 = P(2);
        const double ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
        const double bx = p2[0] - p1[0], by = p2[1] - p1[1], bz = p2[2] - p1[2];
        nx = ay * bz - az * by;
        ny = az * bx - ax * bz;
        nz = ax * by - ay * bx;
    } else {
        // Summing over every edge tolerates collinear corners and slightly warped polygons, where
        // one cross product could fail. The unit square (0,0),(1,0),(1,1),(0,1) gives nz = 2,
        // twice its area, the same scale as the triangle branch. One or two nodes sum to zero.
        const float* prev = P(count - 1);
        for (int i = 0; i < count; i++) {
            const float* cur = P(i);
            const float* next = P(i + 1 < count ? i + 1 : 0);
            nx += (double)cur[1] * (next[2] - prev[2]);
            ny += (double)cur[2] * (next[0] - prev[0]);
            nz += (double)cur[0] * (next[1] - prev[1]);
            prev = cur;
        }
    }
    const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // The limit applies to twice the area; below it the normal becomes zero instead of being
    // divided by a tiny length.
    const int ok = len >= 0.00001 ? 1 : 0;
    const double inv = ok ? 1.0 / len : 0.0;
    normal[0] = (float)(nx * inv);
    normal[1] = (float)(ny * inv);
    normal[2] = (float)(nz * inv);
    const float* p0 = P(0);
    *d = -(normal[0] * p0[0] + normal[1] * p0[1] + normal[2] * p0[2]);
    return ok;
}

// Builds a unit vector from angles in whole degrees, then permutes or rotates its axes into the
// frame of the view selected by iLastShow. Elevation 30 gives b = 120 and z = -0.5, so positive
// elevations yield negative z.
void Shade_LightDirection(int azimuth, int elevation, float* out)
{
    const int a = azimuth == 0 ? 0 : 360 - azimuth;
    int b = elevation + 90;
    if (b >= 360)
        b -= 360;
    const float A = (float)a * kDegToRad, B = (float)b * kDegToRad;
    const float x = std::sin(B) * std::cos(A), y = std::sin(B) * std::sin(A), z = std::cos(B);
    const Pov* pov = pCurPov;
    switch (iLastShow) {
    case 1:
        // Views 1 and 6, 2 and 7, 3 and 8 are opposite pairs: the second component matches while
        // the first and third change sign. Keep each pair in step.
        out[0] = x;
        out[1] = y;
        out[2] = -z;
        break;
    case 2:
        out[0] = y;
        out[1] = z;
        out[2] = -x;
        break;
    case 3:
        out[0] = x;
        out[1] = z;
        out[2] = y;
        break;
    case 4:
        // The only case that reads pov, so a current point of view must exist and its sines and
        // cosines must already match the view.
        out[0] = y * pov->flCosAz - x * pov->flSinAz;
        out[1] = z * pov->flSinEl - x * pov->flCosAzCosEl - y * pov->flSinAzCosEl;
        out[2] = -x * pov->flCosAzSinEl - y * pov->flSinAzSinEl - z * pov->flCosEl;
        break;
    case 6:
        out[0] = -x;
        out[1] = y;
        out[2] = z;
        break;
    case 7:
        out[0] = -y;
        out[1] = z;
        out[2] = x;
        break;
    case 8:
        out[0] = -x;
        out[1] = z;
        out[2] = -y;
        break;
    default:
        out[0] = x;
        out[1] = y;
        out[2] = z;
        break;
    }
}

// Directions are cached in the point of view, so rerun this after a change of light angles or view
// and before computing levels.
void Shade_UpdateLightDirections(void)
{
    Pov* pov = pCurPov;
    if (!pov)
        return;
    for (int i = 0; i < 4; i++)
        Shade_LightDirection(pov->iLightAngle[i][0], pov->iLightAngle[i][1], pov->flLightDir[i]);
}

int Shade_FacetLevel(VisibleFacet* entry)
{
    const Pov* pov = pCurPov;
    const Layer* layer = entry->pLayer;
    // An entry rejected here keeps its previous flDepth and sLevel.
    if (!pov || !layer || entry->iFacet < 0 || entry->iFacet >= layer->iNbFacet)
        return 0;
    const Facet* facet = &layer->pFacet[entry->iFacet];
    const float* n = facet->flNormal;
    const float d = facet->flD;
    const float f = pov->flMaterial[kMaterialSlot[(facet->uFlags & FACET_MATERIAL_MASK) >> FACET_MATERIAL_SHIFT]];
    // With the eye at the origin, the first node's camera position is also the sight line to the
    // facet. If it can't be fetched, V stays zero, which turns the highlight off below.
    float V[3] = {0, 0, 0};
    const int32_t* refs = facet->uFlags & FACET_OWN_LIST ? facet->pNodeList : facet->iNode;
    if (refs && layer->pCameraCache) {
        const int32_t k = refs[0] & (int32_t)FACET_NODE_MASK;
        if (k < layer->iNbNode) {
            const float* c = layer->pCameraCache + 3 * (size_t)k;
            V[0] = c[0];
            V[1] = c[1];
            V[2] = c[2];
        }
    }
    const float vv = V[0] * V[0] + V[1] * V[1] + V[2] * V[2];
    float level = (float)pov->iAmbient * 0.5f;
    for (int i = 0; i < 4; i++) {
        const int intensity = pov->iLightIntensity[i];
        if (intensity == 0)
            continue;
        const float* L = pov->flLightDir[i];
        float m = L[0] * n[0] + L[1] * n[1] + L[2] * n[2];
        // Reversing a facet's winding negates both m and d, so this test doesn't depend on node
        // order. A plane through the eye (d = 0) gets no directed light.
        if (!(m * d > 0.0f))
            m = 0.0f;
        float t = std::fabs(m) * f;
        if ((pov->uFlags & POV_SPECULAR) && m != 0.0f && vv > 0.0f) {
            // R is L mirrored in the facet plane. Dividing rv squared by vv gives the squared
            // cosine to the sight line without a square root; squaring again gives a fourth power,
            // adding at most about 0.5, unscaled by the material factor.
            const float R[3] = {L[0] - 2 * m * n[0], L[1] - 2 * m * n[1], L[2] - 2 * m * n[2]};
            const float rv = R[0] * V[0] + R[1] * V[1] + R[2] * V[2];
            const float s = rv * rv / vv;
            t += 0.5f * s * s;
        }
        level += (float)intensity * t;
    }
    // Makes the integer conversions below round to nearest: ambient 4 and one light of intensity
    // 10 with t = 0.82 give 2 + 8.2 + 0.5 = 10.7, stored as level 10.
    level += 0.5f;
    if (level > 15.0f)
        level = 15.0f;
    // Only settings outside their ranges get here (negative lights, a
    // corrupt normal); keep the stored level a number the painter can use.
    if (!(level >= -32768.0f))
        level = 0.0f;
    // This replaces whatever flDepth held, so any depth kept there must be used beforehand or
    // recomputed afterwards.
    entry->flDepth = level;
    entry->sLevel = (int16_t)level;
    return (int)level;
}

void Shade_AllFacets(void)
{
    for (int i = 0; i < iNbRenderFacet; i++)
        Shade_FacetLevel(&pRenderFacet[i]);
}
