// Bringing the view up to date (Model_Calcul), projecting every node, fitting,
// zooming and panning, the orthographic view history, folding the model onto
// the working plane, and the nearest node to a screen point.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Model_Calcul flags.
enum {
    CALC_CHANGED = 0x01,
    CALC_FIT = 0x02,
    CALC_RESET_RENDER = 0x04,
    CALC_KEEP_IMAGE = 0x08,
    CALC_NO_CURSOR = 0x10,
    CALC_CLIP_SEGMENTS = 0x20,
    CALC_NO_OVERVIEW = 0x40,
    CALC_FIT_SELECTION = 0x80
};

typedef struct ZoomLevel {
    float flZoom;
    float flPanX, flPanY;
    int32_t iViewKind;
} ZoomLevel;

extern int bChangePovOrImage;  // 1 camera mode, 0 image mode
extern int bAutoScale;
extern ZoomLevel* pZoomLevel;
extern int iNbZoomLevel;
extern int iZoomLevelCur, iZoomLevelOldest, iZoomLevelNewest;
extern int bRabattement;
extern char szRabattementPlan[40];
extern float ptRabattementFrame[3][3];
extern RECT rectViewPyramid;

void Model_Calcul(int flags, const RECT* rect);
// Nodes the layer's camera cache has room for (0 when the block is not one
// the projection handed out).
int Model_CameraCacheCapacity(const Layer* layer);
void Model_ProjectAll(int flags, float cx, float cy, int camera, const RECT* rect);
void Model_Zoom(float factor, const RECT* rect);
// Commands 315 and 316: a zoom in image mode, recorded in the history.
void Model_ZoomCommand(float factor);
void Model_ZoomToRect(const RECT* selected, const RECT* rect);
int Model_Pan(int dx, int dy);
int Model_ZoomExtents(const RECT* rect, int mode);
int Model_ScaleProjectedImage(float factor, int dx, int dy, const RECT* rect);
int Model_GetWorldCoordAtModelCentre(float sx, float sy, float* out, int mode, const RECT* rect);

// Allocates the ring of n entries (n < 1 gives 1) and empties it.
int Model_InitViewHistory(int n);
void Model_ResetViewHistory(void);
void Model_PushViewHistory(void);
void Model_StepViewHistory(int direction);

void Model_Rabattement(void);
void Model_MoveSelectionToFrame(const float* o, const float* s1, const float* s2, const float* o2, const float* t1,
                                const float* t2, int mode);
int Model_IsValidNodeIndex(Layer* layer, int index);
int Model_FindNearestNode(int x, int y, int* slot, int* index);

#ifdef __cplusplus
}
#endif
