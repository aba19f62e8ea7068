// The current camera and the saved points of view, and the arithmetic
// that turns a camera's angles into its axes and maps points between world
// and camera space.
#include "model/camera.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "model/extrema.h"
#include "model/hooks.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

// Keeps the shared camera state and does its trigonometry. Pov_Calcul is the step that refreshes a
// Pov's stored sines, cosines and their products. The axis and mapping functions only read them,
// so after an angle or position changes, call it with the matching flags first. The view pyramid
// is a single global, so the last POVCALC_PYRAMID call decides what clipping uses, whichever Pov
// it was given.
Pov povPers;
Pov povWork;
Pov* pCurPov = &povPers;
Pov* pPov = nullptr;
int iNbPov = 0;
int iPovShowFlags = 31;
float flViewPyramid[12];

int bShowNodesAllLayers = 0;
int bShowAxe2D = 1;
int bPaintWithBitBlt = 0;

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

float NormAngle(float a) { return NormalizeAngleDeg(a); }

}  // namespace

// With azimuth 0, elevation 90 and roll 0 this gives right (0,1,0), up (0,0,1) and forward
// (-1,0,0). Elevation is thus measured from the +z axis, not from the horizon.
void Pov_CameraAxes(const Pov* pov, float right[3], float up[3], float forward[3])
{
    const float r0[3] = {-pov->flSinAz, pov->flCosAz, 0.0f};
    const float u0[3] = {-pov->flCosAzCosEl, -pov->flSinAzCosEl, pov->flSinEl};
    for (int i = 0; i < 3; i++) {
        right[i] = pov->flCosRoll * r0[i] - pov->flSinRoll * u0[i];
        up[i] = pov->flSinRoll * r0[i] + pov->flCosRoll * u0[i];
    }
    forward[0] = -pov->flCosAzSinEl;
    forward[1] = -pov->flSinAzSinEl;
    forward[2] = -pov->flCosEl;
}

// The blocks run in dependency order: angles from positions, then sines and cosines, then
// products, then eye or target. One call can therefore combine flags. POVCALC_FROM_POSITIONS does
// not refresh the roll terms.
void Pov_Calcul(Pov* pov, unsigned flags)
{
    if (flags & POVCALC_FROM_POSITIONS) {
        double dx = (double)pov->flEye[0] - pov->flTarget[0];
        double dy = (double)pov->flEye[1] - pov->flTarget[1];
        double dz = (double)pov->flEye[2] - pov->flTarget[2];
        pov->flDistance = (float)std::sqrt(dx * dx + dy * dy + dz * dz);
        // Avoids dividing by zero. If dy is zero too, the eye is straight above or below the
        // target and the previous azimuth is kept.
        if (dx == 0.0) {
            if (dy > 0.0)
                pov->flAzimuth = 90.0f;
            else if (dy < 0.0)
                pov->flAzimuth = NormAngle(270.0f);
        } else {
            // atan covers only -90 to 90 degrees, so a negative dx needs a half turn: dx = -1, dy
            // = 1 gives -45, then 135.
            double az = std::atan(dy / dx) * kRadToDeg;
            if (dx < 0.0 && dy > 0.0)
                az += 180.0;
            else if (dx < 0.0 && dy <= 0.0)
                az -= 180.0;
            pov->flAzimuth = NormAngle((float)az);
        }
        if (dz == 0.0) {
            pov->flElevation = 90.0f;
        } else {
            // A negative dz makes the angle negative. Horizontal distance 1 with dz = -1 gives
            // -45, and adding 180 gives 135, below the horizon.
            double el = std::atan(std::sqrt(dx * dx + dy * dy) / dz) * kRadToDeg;
            if (dz < 0.0)
                el += 180.0;
            pov->flElevation = NormAngle((float)el);
        }
    }
    if (flags & (POVCALC_AZIMUTH | POVCALC_FROM_POSITIONS)) {
        pov->flSinAz = std::sin(pov->flAzimuth * kDegToRad);
        pov->flCosAz = std::cos(pov->flAzimuth * kDegToRad);
    }
    if (flags & (POVCALC_ELEVATION | POVCALC_FROM_POSITIONS)) {
        pov->flSinEl = std::sin(pov->flElevation * kDegToRad);
        pov->flCosEl = std::cos(pov->flElevation * kDegToRad);
    }
    if (flags & POVCALC_ROLL) {
        pov->flSinRoll = std::sin(pov->flRoll * kDegToRad);
        pov->flCosRoll = std::cos(pov->flRoll * kDegToRad);
    }
    // Each product mixes both angles, so changing one relies on the other's stored sine and cosine
    // being current.
    if (flags & (POVCALC_AZIMUTH | POVCALC_ELEVATION | POVCALC_FROM_POSITIONS)) {
        pov->flCosAzCosEl = pov->flCosAz * pov->flCosEl;
        pov->flCosAzSinEl = pov->flCosAz * pov->flSinEl;
        pov->flSinAzCosEl = pov->flSinAz * pov->flCosEl;
        pov->flSinAzSinEl = pov->flSinAz * pov->flSinEl;
    }
    // Unit vector from target to eye, the reverse of the forward axis.
    const float dir[3] = {pov->flCosAzSinEl, pov->flSinAzSinEl, pov->flCosEl};
    if (flags & POVCALC_EYE)
        for (int i = 0; i < 3; i++)
            pov->flEye[i] = pov->flTarget[i] + pov->flDistance * dir[i];
    if (flags & POVCALC_TARGET)
        for (int i = 0; i < 3; i++)
            pov->flTarget[i] = pov->flEye[i] - pov->flDistance * dir[i];
    if (flags & POVCALC_PYRAMID) {
        float h = pov->flHalfAngleH * kDegToRad;
        float v = pov->flHalfAngleV * kDegToRad;
        pov->flTanHalfH = std::tan(h);
        pov->flTanHalfV = std::tan(v);
        // Normals point outward, in the order top, bottom, left, right, which clipping indexes by
        // position. With a 45 degree horizontal half angle, (2,0,1) against the right plane gives
        // about 0.71, so it is outside.
        const float n[12] = {0.0f,         std::cos(v), -std::sin(v), 0.0f,        -std::cos(v), -std::sin(v),
                             -std::cos(h), 0.0f,        -std::sin(h), std::cos(h), 0.0f,         -std::sin(h)};
        memcpy(flViewPyramid, n, sizeof n);
    }
}

void Pov_RightAxis(const Pov* pov, float out[3])
{
    out[0] = -pov->flSinAz;
    out[1] = pov->flCosAz;
    out[2] = 0.0f;
}

void Pov_WorldToCamera(const Pov* pov, const float* p, float* out)
{
    float dx = p[0] - pov->flTarget[0], dy = p[1] - pov->flTarget[1], dz = p[2] - pov->flTarget[2];
    float c0 = dy * pov->flCosAz - dx * pov->flSinAz;
    float c1 = dz * pov->flSinEl - (dy * pov->flSinAzCosEl + dx * pov->flCosAzCosEl);
    // Depth relative to the target; adding flDistance below puts the target itself at (0, 0,
    // flDistance).
    float c2 = -dx * pov->flCosAzSinEl - dy * pov->flSinAzSinEl - dz * pov->flCosEl;
    out[0] = pov->flCosRoll * c0 - pov->flSinRoll * c1;
    out[1] = pov->flSinRoll * c0 + pov->flCosRoll * c1;
    out[2] = pov->flDistance + c2;
}

void Pov_CameraToWorld(const Pov* pov, const float* c, float* out)
{
    float right[3], up[3], forward[3];
    Pov_CameraAxes(pov, right, up, forward);
    // Undoes that offset. The axes are orthonormal, so summing them weighted by the coordinates
    // inverts Pov_WorldToCamera.
    float depth = c[2] - pov->flDistance;
    for (int i = 0; i < 3; i++)
        out[i] = pov->flTarget[i] + c[0] * right[i] + c[1] * up[i] + depth * forward[i];
}

float Pov_ProjectionScale(const Pov* pov, float w)
{
    float depth = (pov->uFlags & POV_PARALLEL) ? pov->flDistance : w;
    // The floor of 1 keeps the divisor nonzero even when the distance is 0.
    if (depth == 0.0f)
        depth = 1e-6f * std::fmax(std::fabs(pov->flDistance), 1.0f);
    float s = pov->flScreenDistance / depth;
    if (!std::isfinite(s))
        s = s > 0.0f ? FLT_MAX : -FLT_MAX;
    return s;
}

void Pov_PanCamera(Pov* pov, int dx, int dy)
{
    // Screen offsets of two points at the target's depth, 1000 units apart on
    // both camera axes, give the model length of one pixel there.
    Node t{};
    t.x = pov->flTarget[0];
    t.y = pov->flTarget[1];
    t.z = pov->flTarget[2];
    Model_GetScreenCoord(&t, nullptr, Model_DrawRect());
    float right[3], up[3], forward[3];
    Pov_CameraAxes(pCurPov, right, up, forward);
    Node q = t;
    // Moving along both axes at once lets one projection measure both: right shows in sx, up in
    // sy.
    q.x += 1000.0f * (right[0] + up[0]);
    q.y += 1000.0f * (right[1] + up[1]);
    q.z += 1000.0f * (right[2] + up[2]);
    Model_GetScreenCoord(&q, nullptr, Model_DrawRect());
    float ox = 0.0f, oy = 0.0f;
    // A degenerate projection (no scale at all) moves nothing on that axis.
    if (q.sx != t.sx)
        ox = (float)dx / (q.sx - t.sx) * 1000.0f;
    // If 1000 units shift the point by -200 pixels, dy = 10 gives oy = -50.
    if (q.sy != t.sy)
        oy = (float)dy / (q.sy - t.sy) * 1000.0f;
    if (!std::isfinite(ox))
        ox = 0.0f;
    if (!std::isfinite(oy))
        oy = 0.0f;
    // Eye and target take the same step, so distance, angles and stored products stay valid.
    for (int i = 0; i < 3; i++) {
        float move = -ox * right[i] - oy * up[i];
        pov->flTarget[i] += move;
        pov->flEye[i] += move;
    }
}
