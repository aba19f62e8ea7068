// Points of view in the program: camera defaults and moves, managing the
// saved list, applying a point of view to the display, and the stored form
// and points-of-view file. The camera record itself is model/camera.h.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "model/camera.h"
#include "sdk/velmora_views.h"

struct Layer;

#ifdef __cplusplus
extern "C" {
#endif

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

extern float flMoveStepSlow, flMoveStepFast;
extern float flAngleStepSlow, flAngleStepFast;
extern int bCameraFast;
extern int iCameraMoveKind;
extern float flZoomInFactor, flZoomOutFactor;

// The 364-byte stored form; the layer-list slot is written as 0 and ignored
// when read (pLayerList comes back null, iNbLayer as stored).
void Pov_ToStored(const Pov* pov, uint8_t out[POV_STORED_SIZE]);
VAPI void Pov_FromStored(Pov* pov, const uint8_t in[POV_STORED_SIZE]);

void Pov_SetDefaults(Pov* pov);
void Pov_DefaultCamera(Pov* pov, const RECT* rect);
void Pov_AutoPerspective(Pov* pov, const RECT* rect);
int Pov_StepCamera(Pov* pov, int command, int steps);
void Pov_MoveCamera(Pov* pov, int command, int steps);

VAPI int Pov_Add(int* count, Pov** list, const Pov* pov);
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
