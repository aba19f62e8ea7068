// Undo and redo: snapshots of layers (copies of their arrays, not Blocs) on
// two bounded stacks, grouped per operation, within a share of the
// machine's memory; the history popup and dialog.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// The parts of an entry (UNDO_NODES...), the commands undo treats apart and
// the results of Undo_AddToUndo are in sdk/velmora_model.h.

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
