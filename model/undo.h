// Undo and redo: snapshots of layers (copies of their arrays, not Blocs) on
// two bounded stacks, grouped per operation, within a share of the
// machine's memory; the history popup and dialog.
#pragma once

#include <stdint.h>

#include "sdk/commandids.h"
#include "platform/windows.h"
#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Parts of a layer an entry copies.
enum {
    UNDO_NODES = 0x1,
    UNDO_VECTORS = 0x2,
    UNDO_FACETS = 0x4,
    UNDO_OBJECTS = 0x8,
    UNDO_COTATIONS = 0x10,
    UNDO_SELECTIONS = 0x20,
    UNDO_LAYER_ONLY = 0,  // the layer record alone: a layer being created
    UNDO_ALL_BUT_COTATIONS = ~UNDO_COTATIONS,
    UNDO_ALL = -1
};

// Commands undo treats apart, and the ids of the history items.
enum {
    UNDO_CMD_LAYER_CREATE = CMD_LAYER_NEW,
    UNDO_CMD_LAYER_TRASH = CMD_LAYER_TRASH,
    UNDO_HISTORY_UNDO_BASE = CMD_UNDO_SERIES,
    UNDO_HISTORY_REDO_BASE = CMD_REDO_SERIES
};

// Results of Undo_AddToUndo.
enum {
    UNDO_PUSHED = 0,        // or undo is off
    UNDO_WITHOUT_UNDO = 1,  // the user goes on unrecorded; both stacks were cleared
    UNDO_REFUSED = 2        // the user refused: change nothing
};

typedef struct UndoEntry {
    int32_t iLayerNum;
    Layer* pLayerCopy;  // the record at registration; null when the layer did not exist
    int32_t iCommand;
    int32_t iGroup;  // 1, 2 ... within an operation; the newest entry holds the group's size
    uint32_t uMask;  // UNDO_* parts copied
    Node* pNode;
    Vector* pVector;
    Facet* pFacet;    // own node lists copied too
    Object* pObject;  // deep copy
    struct Cotation* pCotation;
    int32_t* pSelection;
    int32_t* pFacetSelection;
    int32_t* pCotationSelection;
    int32_t bSelectInterLayer;
    int32_t iLayerMode;
    int32_t iCurLayerNum;  // the current layer at registration
    int64_t iSize;         // bytes of the copies
} UndoEntry;

extern UndoEntry* pUndo;
extern UndoEntry* pRedo;
extern int iUndoTop;
extern int iRedoTop;
extern int iNbUndoMax;          // capacity of each stack
extern int iUndoMemoryPercent;  // share of the physical memory
extern int64_t iUndoMemoryMax;  // byte budget of the undo stack

// Allocates both stacks for iNbUndoMax and computes the budget from the
// physical memory; frees what was there.
int Undo_Init(void);
void Undo_Free(void);
// The capacity changed: both stacks are cleared and reallocated.
int Undo_SetCapacity(int entries);
// The percentage changed: the budget is computed again.
void Undo_SetMemoryPercent(int percent);

// Registers one layer before an operation changes it. See UNDO_PUSHED...
VAPI int Undo_AddToUndo(int layerNum, int group, int command, int clearRedo, int mask, int checkBudget);
void Undo_UndoGroup(int saveForRedo);
void Undo_RedoGroup(void);
void Undo_ClearAll(void);
int Undo_HasCommand(int command);

// Bytes an entry of the layer would take for the mask (1 when the layer is missing).
int64_t Undo_CalculSize(int layerNum, int mask);
void Undo_FreeEntry(UndoEntry* entry);

// History: one line per group, newest first, "(%03i) %s" with the layer number
// and the command's name. The popup breaks into columns by the screen's
// text lines; 1 when item k starts a column.
int Undo_HistoryColumnBreak(int item, int screenTextLines);
int Undo_HistoryLabel(int which, int item, char* text, int size);
int Undo_HistoryCount(int which);

#ifdef __cplusplus
}
#endif
