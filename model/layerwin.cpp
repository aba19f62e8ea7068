// Layer window state and tile geometry.
#include "model/layerwin.h"

HWND hwndLayer = nullptr;
int iLayerOriginX = 43;
int iLayerOriginY = 0;
int iLayerTilesPerRow = 20;
int iLayerTileGap = 1;

extern "C" void Layer_GetTileRect(const Layer* layer, RECT* rect)
{
    rect->left = layer->iTileX + iLayerOriginX;
    rect->top = layer->iTileY + iLayerOriginY;
    rect->right = rect->left + LAYER_TILE_WIDTH;
    rect->bottom = rect->top + LAYER_TILE_HEIGHT;
}
