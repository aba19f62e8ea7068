// Points of view: the camera and display state the drawing window paints
// through (povPers, and povWork while an orthographic view is emulated by a
// camera), the saved list pPov / iNbPov, camera arithmetic and moves, and the
// points-of-view file.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

struct Layer;

#ifdef __cplusplus
extern "C" {
#endif

// In memory the layer-list slot is a real pointer, so the record is wider
// than its 364-byte stored form; Pov_ToStored / Pov_FromStored convert.
typedef struct Pov {
    int32_t iSize;              // always 364
    char szName[40];
    float flTarget[3];
    float flScreenDistance;     // focal factor in pixels
    float flDistance;           // eye to target
    float flAzimuth;            // degrees, -180..180, 0 = +X, 90 = +Y
    float flElevation;          // degrees, 0 eye above, 90 level, 180 below
    float flRoll;               // degrees
    float flEye[3];
    float flSinAz, flCosAz;
    float flSinEl, flCosEl;
    float flSinRoll, flCosRoll;
    float flCosAzCosEl, flCosAzSinEl, flSinAzCosEl, flSinAzSinEl;
    float flTanHalfH, flTanHalfV;
    float flHalfAngleH, flHalfAngleV;  // degrees
    float flFar;                // 0 = no limit
    float flNear;               // 0 = no limit
    int32_t iLightIntensity[4]; // 0..15, 0 = off
    int32_t iAmbient;
    int32_t iLightAngle[4][2];  // azimuth, elevation in degrees
    int32_t iOutlineWidth;
    int32_t iThresholdLevel;
    int32_t iBackgroundKind;
    int32_t iHorizonShare;
    int32_t iBackColor1;
    int32_t iBackColor2;
    int32_t iUpperRamp;
    int32_t iLowerRamp;
    int32_t iBackPattern;
    float flZoom;               // orthographic zoom
    float flPanX, flPanY;       // orthographic pan, pixels
    int32_t iNbLayer;           // entries of pLayerList
    int32_t* pLayerList;        // layer numbers, current first; owned (saved records only)
    int32_t iLayerMode;         // 505, 506, 507
    int32_t iViewKind;          // iLastShow, 9 = four views
    uint32_t uFlags;            // POV_* bits
    float flLightDir[4][3];
    float flMaterial[4];
    int32_t iWindowMode;        // 322 full screen, 323 docked, 324 sizable
    RECT rectWindow;
    int32_t iRenderMode;        // RENDER_*
    int32_t iPalette;
} Pov;

// Render modes: how the drawing window paints the model (stored in points of
// view and documents, so the values are fixed).
enum {
    RENDER_WIREFRAME = 0,
    RENDER_FAST_SOLID = 1,
    RENDER_PAINTER = 2,
    RENDER_BSP = 3,
    RENDER_WIRE_FACETS = 10,  // wireframe drawn over the hidden-surface facets
    RENDER_OPENGL = 11,
};

enum {
    POV_STORED_SIZE = 364,
    POV_NAME_LEN = 40
};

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
