// World and screen extents of layers, of the displayed group and of the node
// selection, and the one projection between model coordinates and drawing
// window pixels for every view kind; also the view kind and work-plane axes.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"  // the records and the view kinds VIEW_*

#ifdef __cplusplus
extern "C" {
#endif

// An extents box: max xyz, min xyz, size xyz, centre xyz.
enum { BOX_MAX = 0, BOX_MIN = 3, BOX_SIZE = 6, BOX_CENTER = 9, BOX_FLOATS = 12 };

VAPI extern int iLastShow;
extern int iCurGrid;
extern int iPersGrid;
extern int iGridAxisH, iGridAxisV, iGridAxisDepth;

// 1 for the six orthographic kinds.
int Model_IsOrthoView(int kind);
// Plane of a kind: 0 XY, 1 YZ, 2 XZ; iCurGrid for the camera kinds.
int Model_ViewPlane(int kind);
// Name of a view kind as the title shows it.
const char* Model_ViewName(int kind);

// point: x, y, z in, screen x, y out (a Node or the first five floats of one).
// cam, when given, receives u, v, w (camera kinds only).
VAPI void Model_GetScreenCoord(Node* point, float* cam, const RECT* rect);
int Model_GetWorldCoord(float sx, float sy, float* out, const RECT* rect);
// The point of the current grid plane seen at (X, Y) pixels from the centre of
// the drawing rectangle (Y downwards) in a camera view; 0 without a plane or
// when the viewing ray runs along it.
int Draw_ScreenToWorldPerspective(float X, float Y, float* out);
void Model_GetNodeScreenCoord(Layer* layer, int index);

VAPI void Model_CalculLayerExtrema(Layer* layer);
void Model_CalculLayerWorldExtrema(Layer* layer);
void Model_CalculLayerScreenExtrema(Layer* layer);
void Model_CalculLayersScreenExtrema(void);
int Model_CalculScreenExtrema(RECT* out, const RECT* rect);
int Model_CalculSelectionScreenExtrema(RECT* out);
int Model_CalculGroupExtrema(float* box);
int Model_CalculSelectionWorldExtrema(float* box);

// The box of screen points as floats, kept while the points are made (x and
// y of the points a layer shows). probe turns to no number once a point has
// no number or an infinite coordinate.
typedef struct ScreenFloatBox {
    float minX, maxX, minY, maxY, probe;
    int any;
} ScreenFloatBox;
void ScreenFloatBox_Init(ScreenFloatBox* box);
// Gives a layer the screen box Model_CalculLayerScreenExtrema would find for
// points whose float box is box; 0, leaving the layer as it is, when the probe
// says the points must be taken one by one.
int Model_SetLayerScreenBox(Layer* layer, const ScreenFloatBox* box);

int Model_IsInViewPyramid(const float* cam);
int Model_ClassifyLayerInViewPyramid(Layer* layer, const RECT* pyramid, float cx, float cy);

void Model_SetWorkPlaneAxes(void);
// The document path the title shows; the File menu points it at its own.
extern const char* pszTitleDocument;
void Model_SetWindowTitle(void);
void Model_SetViewType(int kind);
void Model_ResetRenderCache(void);

// Pixel truncation toward zero that stays defined for any float (NaN gives 0,
// values beyond the int range saturate).
int Model_TruncToInt(float v);

#ifdef __cplusplus
}
#endif
