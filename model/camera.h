// Points of view as data: the camera record and its stored form, the
// current camera (povPers, and povWork while an orthographic view is emulated
// by a camera), the saved list pPov / iNbPov, and the camera arithmetic the
// projection and the model operations share.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_views.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    POV_LIGHTING = 0x1,
    POV_LIGHT_IMMEDIATE = 0x2,
    POV_SHOW_TEXTS = 0x4,
    POV_SHOW_NODES = 0x8,
    POV_SHOW_SEGMENTS = 0x10,
    POV_SHOW_CURVES = 0x20,
    POV_SHADE_BY_COLOR = 0x80,
    POV_SPECULAR = 0x100,
    POV_OUTLINES = 0x200,
    POV_OUTLINE_COLOR_MASK = 0xC00,
    POV_PARALLEL = 0x1000,
    POV_DIM_LINEAR = 0x2000,
    POV_DIM_FILL = 0x4000,
    POV_DIM_TEXT = 0x8000
};

// Pov_Calcul flags.
enum {
    POVCALC_AZIMUTH = 0x1,
    POVCALC_ELEVATION = 0x2,
    POVCALC_ROLL = 0x4,
    POVCALC_EYE = 0x8,
    POVCALC_TARGET = 0x10,
    POVCALC_PYRAMID = 0x20,
    POVCALC_FROM_POSITIONS = 0x40
};

// Pov_CopyParts parts.
enum {
    POVPART_PYRAMID = 0x1,
    POVPART_LAYERS = 0x2,
    POVPART_RENDER = 0x4,
    POVPART_LIGHTING = 0x8,
    POVPART_BACKGROUND = 0x10
};

extern Pov povPers;
extern Pov povWork;
VAPI extern Pov* pCurPov;
VAPI extern Pov* pPov;
VAPI extern int iNbPov;
extern int iPovShowFlags;
extern float flViewPyramid[12];

// Display switches beside the point of view, read by the layer operations too.
extern int bShowNodesAllLayers;  // node marks on every displayed layer, not only the current one
extern int bShowAxe2D;           // the origin mark is drawn
extern int bPaintWithBitBlt;     // the model is painted through the off-screen surface

void Pov_Calcul(Pov* pov, unsigned flags);
void Pov_PanCamera(Pov* pov, int dx, int dy);
// Camera right axis in world space (before the roll), from the azimuth: the
// fallback wherever the eye looks straight along z.
void Pov_RightAxis(const Pov* pov, float out[3]);
// World point to camera space (u right, v up, w depth from the eye) and back.
void Pov_WorldToCamera(const Pov* pov, const float* p, float* out);
void Pov_CameraToWorld(const Pov* pov, const float* c, float* out);
// Pixels per camera unit at depth w: F / w, or F / distance when parallel.
// A depth of exactly 0 (a point level with the eye) has no finite projection:
// it is taken a millionth of the distance ahead, far off any drawing rectangle.
float Pov_ProjectionScale(const Pov* pov, float w);
// The camera's axes in world space: right and up after the roll, and forward
// from the eye toward the target.
void Pov_CameraAxes(const Pov* pov, float right[3], float up[3], float forward[3]);

#ifdef __cplusplus
}
#endif
