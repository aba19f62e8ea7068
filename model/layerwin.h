// The layer window: one tile per user layer in a dockable bar.
#pragma once

#include "platform/windows.h"
#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

extern HWND hwndLayer;
extern int iLayerOriginX, iLayerOriginY;  // pixel origin of the tile grid; tiles rise upward from it
extern int iLayerTilesPerRow;
extern int iLayerTileGap;                 // horizontal gap between tiles

enum { LAYER_TILE_WIDTH = 22, LAYER_TILE_HEIGHT = 16 };

// The rectangle of a layer's tile in the layer window.
void Layer_GetTileRect(const Layer* layer, RECT* rect);

#ifdef __cplusplus
}
#endif
