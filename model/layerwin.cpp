// Layer window state and tile geometry.
#include "model/layerwin.h"

// Turns a layer's stored tile position, or the trash position, into a window rectangle of fixed
// size by adding the grid origin.
HWND hwndLayer = nullptr;
int iLayerOriginX = 43;
int iLayerOriginY = 0;
int iLayerTilesPerRow = 20;
int iLayerTileGap = 1;
int iTrashPosX = -15;
int iTrashPosY = -1;

extern "C" void Layer_GetTileRect(const Layer* layer, RECT* rect)
{
    // LAYER_TRASH is not a real address, so it must be caught before layer is dereferenced.
    if (layer == LAYER_TRASH) {
        // The trash follows the vertical origin but not the horizontal one.
        rect->left = iTrashPosX + 19;
        rect->top = iLayerOriginY + iTrashPosY - 15;
        rect->right = rect->left + LAYER_TRASH_WIDTH;
        rect->bottom = rect->top + LAYER_TRASH_HEIGHT;
        return;
    }
    rect->left = layer->iTileX + iLayerOriginX;
    rect->top = layer->iTileY + iLayerOriginY;
    rect->right = rect->left + LAYER_TILE_WIDTH;
    rect->bottom = rect->top + LAYER_TILE_HEIGHT;
}
