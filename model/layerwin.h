// Layer window state and tile geometry: where each layer's tile and the
// trash icon sit in the layer window.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

VAPI extern HWND hwndLayer;
extern int iLayerOriginX, iLayerOriginY;  // pixel origin of the tile grid; tiles rise upward from it
extern int iLayerTilesPerRow;
extern int iLayerTileGap;           // horizontal gap between tiles
extern int iTrashPosX, iTrashPosY;  // (-100, -100) while the trash is hidden

enum { LAYER_TILE_WIDTH = 22, LAYER_TILE_HEIGHT = 16, LAYER_TRASH_WIDTH = 38, LAYER_TRASH_HEIGHT = 35 };

// Stands for the trash icon where a layer is expected.
#define LAYER_TRASH ((const Layer*)1)

// The rectangle of a layer's tile, or of the trash icon for LAYER_TRASH.
void Layer_GetTileRect(const Layer* layer, RECT* rect);

#ifdef __cplusplus
}
#endif
