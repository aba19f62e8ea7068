// The benchmarks' camera: the default point of view looking at the origin
// from a given distance, projected into a given window rectangle.
#pragma once

#include "model/metrics.h"
#include "model/modelview.h"

#include "views/draw.h"
#include "views/pov.h"

inline void Bench_LookAtOrigin(float distance, float screenDistance, float halfAngle, const RECT& window)
{
    Metrics_Reset();
    Metrics_CalculGlobales();
    povPers = Pov{};
    Pov_SetDefaults(&povPers);
    pCurPov = &povPers;
    povPers.flTarget[0] = povPers.flTarget[1] = povPers.flTarget[2] = 0.0f;
    povPers.flDistance = distance;
    povPers.flAzimuth = -65.0f;
    povPers.flElevation = 55.0f;
    povPers.flScreenDistance = screenDistance;
    povPers.flHalfAngleH = povPers.flHalfAngleV = halfAngle;
    Pov_Calcul(&povPers, 0x2F);
    rectDrawWin = window;
}
