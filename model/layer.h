// The layer table: the five internal layers and the user layers in creation
// order, the current layer, the display mode, locks, and the stored form of
// a layer record.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    LAYER_STORED_SIZE = 328,
    LAYER_MODE_GROUP = CMD_LAYER_MODE_GROUP,  // shown layers
    LAYER_MODE_ALL = CMD_LAYER_MODE_ALL,
    LAYER_MODE_CURRENT = CMD_LAYER_MODE_CURRENT,
    LAYER_CMD_NEXT = CMD_LAYER_NEXT,
    LAYER_CMD_PREV = CMD_LAYER_PREVIOUS,
    LAYER_CMD_MAKE_CURRENT = CMD_LAYER_MAKE_CURRENT  // lParam: the Layer pointer
};

#define LAYER_DEFAULT_SMOOTH_ANGLE 1.3089969f

extern int iLayerMode;
extern int iNbLayer;             // user layers: slots iFirstLayer..iLastLayer
extern int bAutoChangeCurLayer;  // picking a node of another layer makes it current

// Builds slots 0..4 with the internal layers 10000..10004 and an empty user
// range; a table that exists is left alone. 1 on success.
int Layer_InitTable(void);
// Frees every layer, internal ones included, and the table.
void Layer_FreeTable(void);

Layer* Layer_CreateLike(int num, int beep, const Layer* model);
void Layer_DeleteAll(void);
int Layer_GetIndex(const Layer* layer);
// Frees what a layer owns (the record itself stays).
void Layer_HandleDispose(Layer* layer);
// 1 when the layer is in the display mode (all, current, shown group).
int Layer_Ok(const Layer* layer);
// The most nodes any user layer has.
int Layer_GetLayersMaxNode(void);
void Layer_SelectNextPrev(int command);
void Layer_SetDisplayMode(int mode);
void Layer_LockTemporarily(void);
void Layer_LockForEver(void);
void Layer_Unlock(void);
void Layer_ClassifyScreenBoxes(const RECT* rect);
// Numbers of the shown layers, current first; the caller frees *numbers with
// AllocPtr2_. Returns the count (0 with *numbers null when none; -1 when
// memory runs out).
int Layer_GetShownList(int** numbers);
void Layer_ShowNodeCount(void);
void Layer_UpdateStatusBar(void);
void Layer_AutoChangeCur(Layer* layer);

// The stored form: fields little-endian, pointer slots written as 0.
void Layer_ToStored(const Layer* layer, uint8_t out[LAYER_STORED_SIZE]);
// Reads the scalar fields of a stored record; the result owns no arrays and
// has every count at 0.
void Layer_FromStored(Layer* layer, const uint8_t in[LAYER_STORED_SIZE]);

#ifdef __cplusplus
}
#endif
