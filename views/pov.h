// Points of view: the camera and display state the drawing window paints
// through (povPers, and povWork while an orthographic view is emulated by a
// camera), the saved list pPov / iNbPov, camera arithmetic and moves, and the
// points-of-view file.
#pragma once

#include <stdint.h>

#include "platform/windows.h"
#include "sdk/velmora_views.h"

struct Layer;

#ifdef __cplusplus
extern "C" {
#endif


enum {
    POV_LIGHTING = 0x1,
    POV_LIGHT_IMMEDIATE = 0x2,
    POV_FLAG_515 = 0x4,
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
extern Pov* pCurPov;
extern Pov* pPov;
extern int iNbPov;
extern int iPovShowFlags;
extern float flViewPyramid[12];

extern float flMoveStepSlow, flMoveStepFast;
extern float flAngleStepSlow, flAngleStepFast;
extern int bCameraFast;
extern int iCameraMoveKind;
extern float flZoomInFactor, flZoomOutFactor;

// The 364-byte stored form; the layer-list slot is written as 0 and ignored
// when read (pLayerList comes back null, iNbLayer as stored).
void Pov_ToStored(const Pov* pov, uint8_t out[POV_STORED_SIZE]);
void Pov_FromStored(Pov* pov, const uint8_t in[POV_STORED_SIZE]);

void Pov_Calcul(Pov* pov, unsigned flags);
void Pov_SetDefaults(Pov* pov);
void Pov_DefaultCamera(Pov* pov, const RECT* rect);
void Pov_AutoPerspective(Pov* pov, const RECT* rect);
int Pov_StepCamera(Pov* pov, int command, int steps);
void Pov_MoveCamera(Pov* pov, int command, int steps);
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

int Pov_Add(int* count, Pov** list, const Pov* pov);
int Pov_AddCurrent(int* count, Pov** list);
void Pov_FreeList(int* count, Pov** list);
void Pov_FreeAll(void);
int Pov_ReadFile(const char* path, Pov** list, int* count);
int Pov_WriteFile(const char* path, const Pov* list, int count);

void Pov_PrefixViewTag(char* name);
int Pov_MakeUniqueName(const char* base, char* name, int count, const Pov* list);
void Pov_CopyParts(Pov* dest, const Pov* src, unsigned parts);
void Pov_Apply(Pov* pov);
int Pov_CreateCameraObject(struct Layer* layer, Pov* pov, float size);
// Display commands 515-518 and 658-661 on the current point of view.
void Pov_ToggleDisplayFlag(int command);

#ifdef __cplusplus
}
#endif
