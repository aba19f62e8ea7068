// Undo and redo. An entry keeps copies of the parts of one layer that an
// operation is about to change, plus the layer record, whose counts say how
// long the copied arrays are. Sizes are counted in 64 bits: the budget is a
// share of the physical memory, which 32 bits no longer hold.
#include "model/undo.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "model/alloc.h"
#include "model/document.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/layerwin.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/utils.h"

// Keeps copies of a layer's state on two stacks, so that an operation can be taken back and played
// again. Undo_AddToUndo sizes the entry, makes room within the byte budget and lets CopyLayer fill
// a slot. Undo_UndoGroup first copies the present state to the redo stack, then RestoreEntry hands
// the stored arrays to the layer; Undo_RedoGroup goes the other way through Undo_AddToUndo. Both
// read the group number of the top entry to learn how many entries the operation has. A layer has
// to be registered before it changes.
UndoEntry* pUndo = nullptr;
UndoEntry* pRedo = nullptr;
// Index of the newest entry, -1 when the stack is empty; entry 0 is the oldest.
int iUndoTop = -1;
int iRedoTop = -1;
int iNbUndoMax = 100;
int iUndoMemoryPercent = 10;
int64_t iUndoMemoryMax = 0;

namespace {

int iAllocated = 0;  // entries each stack was allocated for

// The preference may change without the stacks being reallocated yet.
int Capacity() { return std::min(iNbUndoMax, iAllocated); }

// A budget of 0 switches undo off just as a capacity of 0 does. Both stacks must exist, because
// undoing reads one while writing the other.
bool UndoOff() { return Capacity() <= 0 || iUndoMemoryMax <= 0 || !pUndo || !pRedo; }

void SetModified()
{
    bDocumentModified = 1;
    Model_Hooks().dropDisplayList();
}

template <typename T> void FreeArray(T** p)
{
    if (*p)
        ALLOCPTR(p, 0, 0);
    *p = nullptr;
}

// An empty or null source counts as success and leaves *dst null, so callers tell "nothing to
// copy" from "out of memory" by the result, not by the pointer.
template <typename T> bool CopyArray(T** dst, const T* src, int64_t count)
{
    *dst = nullptr;
    if (count <= 0 || !src)
        return true;
    int64_t bytes = count * int64_t(sizeof(T));
    // ALLOCPTR takes its size as an int, so a larger product is refused here instead of being cut
    // by the cast.
    if (bytes > INT_MAX || !ALLOCPTR(dst, 0, int(bytes)))
        return false;
    std::memcpy(*dst, src, size_t(bytes));
    return true;
}

// The node lists hang from the facets, so they go before the array. The count must be the one the
// array was made with, since it bounds the walk.
void FreeFacets(Facet** facets, int count)
{
    if (!*facets)
        return;
    for (int i = 0; i < count; i++)
        if (((*facets)[i].uFlags & FACET_OWN_LIST) && (*facets)[i].pNodeList)
            ALLOCPTR(&(*facets)[i].pNodeList, 0, 0);
    FreeArray(facets);
}

bool CopyFacets(Facet** dst, const Facet* src, int count)
{
    if (!CopyArray(dst, src, count))
        return false;
    // CopyArray duplicated the records bit by bit, so a facet with its own list still points at
    // the source's list until this loop replaces it.
    for (int i = 0; i < count; i++) {
        Facet& f = (*dst)[i];
        if (!(f.uFlags & FACET_OWN_LIST) || !f.pNodeList)
            continue;
        int32_t* list = nullptr;
        // For a facet with FACET_OWN_LIST, iNode[0] holds the length of the list.
        if (!CopyArray(&list, src[i].pNodeList, src[i].iNode[0])) {
            // From facet i on, the pointers still belong to the source. They are cleared, and
            // FreeFacets is given i as the count, so that just the lists already duplicated are
            // released.
            for (int j = i; j < count; j++)
                if ((*dst)[j].uFlags & FACET_OWN_LIST)
                    (*dst)[j].pNodeList = nullptr;
            FreeFacets(dst, i);
            return false;
        }
        f.pNodeList = list;
    }
    return true;
}

int64_t FacetBytes(const Layer* l)
{
    int64_t size = int64_t(l->iNbFacet) * 68;
    for (int i = 0; i < l->iNbFacet; i++)
        if (l->pFacet[i].uFlags & FACET_OWN_LIST)
            size += 4 * int64_t(l->pFacet[i].iNode[0]);
    return size;
}

// Estimates the bytes with fixed sizes per element. A layer of 1000 nodes and 500 vectors, with
// both parts in the mask, adds 24000 + 6000 to LAYER_STORED_SIZE. A missing layer counts as 1.
int64_t EntrySize(Layer* l, uint32_t mask)
{
    if (!l)
        return 1;
    int64_t size = LAYER_STORED_SIZE;
    if (mask & UNDO_NODES)
        size += 24 * int64_t(l->iNbNode);
    if (mask & UNDO_VECTORS)
        size += 12 * int64_t(l->iNbVector);
    if (mask & UNDO_FACETS)
        size += FacetBytes(l);
    if (mask & UNDO_OBJECTS)
        size += Object_CalculBlocSize(l, 0, 1);
    if (mask & UNDO_COTATIONS)
        size += Model_Hooks().cotationBlocSize(l, 0, nullptr, 1);
    if (mask & UNDO_SELECTIONS)
        size += 4 * (int64_t(l->iNbSelection) + l->iNbFacetSelection + l->iNbCotationSelection);
    return size;
}

// Fills an entry's copies from the layer's current state; false when memory
// runs out (nothing is left allocated).
bool CopyLayer(UndoEntry* e)
{
    e->iCurLayerNum = pLayerCur ? pLayerCur->iNum : -1;
    Layer* l = Layer_GetPtr(e->iLayerNum);
    e->iSize = EntrySize(l, e->uMask);
    // A missing layer is a valid entry without copies: it is what undo stores for a layer about to
    // be created, and redo for one that was deleted.
    if (!l)
        return true;
    // The record is copied first because Undo_FreeEntry takes the array lengths from it, also when
    // a later copy fails. Each further step runs only while ok holds.
    bool ok = CopyArray(&e->pLayerCopy, l, 1);
    if (ok && (e->uMask & UNDO_NODES))
        ok = CopyArray(&e->pNode, l->pNode, l->iNbNode);
    if (ok && (e->uMask & UNDO_VECTORS))
        ok = CopyArray(&e->pVector, l->pVector, l->iNbVector);
    if (ok && (e->uMask & UNDO_FACETS))
        ok = CopyFacets(&e->pFacet, l->pFacet, l->iNbFacet);
    if (ok && (e->uMask & UNDO_OBJECTS))
        ok = Object_CopyAll(l, &e->pObject) != 0;
    if (ok && (e->uMask & UNDO_COTATIONS))
        ok = Model_Hooks().cotationCopyToUndo(l, e) != 0;
    if (ok && (e->uMask & UNDO_SELECTIONS)) {
        ok = CopyArray(&e->pSelection, l->pSelection, l->iNbSelection) &&
             CopyArray(&e->pFacetSelection, l->pFacetSelection, l->iNbFacetSelection) &&
             CopyArray(&e->pCotationSelection, l->pCotationSelection, l->iNbCotationSelection);
        e->bSelectInterLayer = bSelectInterLayer;
        e->iLayerMode = iLayerMode;
    }
    if (!ok)
        Undo_FreeEntry(e);
    return ok;
}

// With top at 3, entries 1 to 3 move down to 0 to 2 and top becomes 2. Slot 3 is zeroed because
// its pointers now belong to slot 2 as well.
void PopBottom(UndoEntry* stack, int* top)
{
    Undo_FreeEntry(&stack[0]);
    std::memmove(stack, stack + 1, size_t(*top) * sizeof(UndoEntry));
    std::memset(&stack[*top], 0, sizeof(UndoEntry));
    (*top)--;
}

void PopTop(UndoEntry* stack, int* top)
{
    Undo_FreeEntry(&stack[*top]);
    (*top)--;
}

// A free slot on top of a stack, dropping the bottom entry when it is full.
UndoEntry* PushSlot(UndoEntry* stack, int* top)
{
    // With a capacity of 100 and top at 99, one entry is dropped and the new one takes index 99. A
    // loop is needed because the preference may have been lowered, which leaves several entries
    // too many. Callers check UndoOff first, so the capacity is at least 1 here.
    while (*top >= Capacity() - 1 && *top >= 0)
        PopBottom(stack, top);
    (*top)++;
    // A popped slot can hold old values; CopyLayer and Undo_FreeEntry rely on null pointers for
    // the parts that are not copied.
    std::memset(&stack[*top], 0, sizeof(UndoEntry));
    return &stack[*top];
}

void ClearStack(UndoEntry* stack, int* top)
{
    while (*top >= 0)
        PopTop(stack, top);
}

// Adds up the undo stack alone; redo entries do not count against the budget.
int64_t StackBytes()
{
    int64_t sum = 0;
    for (int i = 0; i <= iUndoTop; i++)
        sum += pUndo[i].iSize;
    return sum;
}

// The question of a registration the budget cannot hold.
int AskWithoutUndo(int group)
{
    int answer = Utils_MessageBox(LS(25090), LS(25100), MB_ICONQUESTION | MB_YESNO);
    if (answer == IDYES) {
        Undo_ClearAll();
        return UNDO_WITHOUT_UNDO;
    }
    // The operation does not take place: what it registered already goes.
    for (int i = 1; i < group && iUndoTop >= 0; i++)
        PopTop(pUndo, &iUndoTop);
    return UNDO_REFUSED;
}

// Puts an entry's copies back into its layer; the copies then belong to the
// layer. An entry whose layer is gone is freed and skipped.
void RestoreEntry(UndoEntry* e, bool last)
{
    // The last entry handled is the first one the operation registered, so its iCurLayerNum is the
    // layer that was current when the operation began.
    if (last) {
        if (Layer* cur = Layer_GetPtr(e->iCurLayerNum))
            Layer_ChangeCur(cur, 0);
        if (hwndLayer)
            InvalidateRect(hwndLayer, nullptr, TRUE);
    }
    Layer* l = Layer_GetPtr(e->iLayerNum);
    const Layer* copy = e->pLayerCopy;
    if (!l || !copy) {
        Undo_FreeEntry(e);
        return;
    }
    uint32_t mask = e->uMask;
    if (mask & UNDO_SELECTIONS) {
        bSelectInterLayer = e->bSelectInterLayer;
        iLayerMode = e->iLayerMode;
        Selection_ClearIneligible(0);
        FreeArray(&l->pSelection);
        FreeArray(&l->pFacetSelection);
        FreeArray(&l->pCotationSelection);
        l->pSelection = e->pSelection;
        l->pFacetSelection = e->pFacetSelection;
        l->pCotationSelection = e->pCotationSelection;
        l->iNbSelection = e->pSelection ? copy->iNbSelection : 0;
        l->iNbFacetSelection = e->pFacetSelection ? copy->iNbFacetSelection : 0;
        l->iNbCotationSelection = e->pCotationSelection ? copy->iNbCotationSelection : 0;
        // Cleared because the arrays now belong to the layer; the Undo_FreeEntry at the end would
        // otherwise free them under it. The other parts do the same.
        e->pSelection = e->pFacetSelection = e->pCotationSelection = nullptr;
    }
    // A part's count comes back only with its array: a count restored over
    // an array the entry did not copy would name memory that is not there.
    if (mask & UNDO_NODES) {
        FreeArray(&l->pNode);
        FreeArray(&l->pCameraCache);
        l->pNode = e->pNode;
        l->iNbNode = e->pNode ? copy->iNbNode : 0;
        // The array put back was allocated for exactly iNbNode nodes, so no earlier capacity may
        // be kept. The facets below are treated alike.
        l->iMaxNode = 0;
        e->pNode = nullptr;
    }
    if (mask & UNDO_VECTORS) {
        FreeArray(&l->pVector);
        l->pVector = e->pVector;
        l->iNbVector = e->pVector ? copy->iNbVector : 0;
        e->pVector = nullptr;
    }
    if (mask & UNDO_FACETS) {
        // This frees the layer's live facets, so it needs the layer's present count and must run
        // before iNbFacet is overwritten.
        FreeFacets(&l->pFacet, l->iNbFacet);
        l->pFacet = e->pFacet;
        l->iNbFacet = e->pFacet ? copy->iNbFacet : 0;
        l->iMaxFacet = 0;
        e->pFacet = nullptr;
        ObjectManager_ResetNeeded(1);
    }
    if (mask & UNDO_OBJECTS) {
        Object_FreeAll(&l->pObject, &l->iNbObject);
        l->pObject = e->pObject;
        l->iNbObject = e->pObject ? copy->iNbObject : 0;
        e->pObject = nullptr;
        if (l == pLayerCur)
            ObjectManager_ResetNeeded(0xFFFF);
    }
    if (mask & UNDO_COTATIONS) {
        Model_Hooks().cotationFreeAll(l, 0);
        l->pCotation = e->pCotation;
        l->iNbCotation = e->pCotation ? copy->iNbCotation : 0;
        e->pCotation = nullptr;
    }
    std::memcpy(l->szName, copy->szName, sizeof l->szName);
    l->iColor = copy->iColor;
    l->iScreenWidth = copy->iScreenWidth;
    l->iPrintWidth = copy->iPrintWidth;
    l->iLineType = copy->iLineType;
    l->iPenNumber = copy->iPenNumber;
    std::memcpy(l->flMax, copy->flMax, sizeof l->flMax);
    std::memcpy(l->flMin, copy->flMin, sizeof l->flMin);
    std::memcpy(l->flSize, copy->flSize, sizeof l->flSize);
    std::memcpy(l->flCenter, copy->flCenter, sizeof l->flCenter);
    l->iTileX = copy->iTileX;
    l->iTileY = copy->iTileY;
    l->uFlags |= LAYER_SEGMENTS_CHANGED;
    Undo_FreeEntry(e);
}

// Narrows the global layer range to one slot, so that Model_Calcul works on the restored layer,
// then puts the range back. When the layer no longer exists, just the window is refreshed.
void RecalculLayer(int layerNum)
{
    Layer* l = Layer_GetPtr(layerNum);
    int slot = l ? Layer_GetIndex(l) : -1;
    if (slot >= 0) {
        int first = iFirstLayer, last = iLastLayer;
        iFirstLayer = iLastLayer = slot;
        Model_Calcul(5, Model_DrawRect());
        iFirstLayer = first;
        iLastLayer = last;
    }
    if (Model_DrawWindow())
        InvalidateRect(Model_DrawWindow(), nullptr, FALSE);
}

// After deleting the current layer another one must be current.
void DeleteLayer(Layer* l)
{
    // Compared before the deletion, because l must not be used after Layer_Delete.
    bool wasCurrent = l == pLayerCur;
    Layer_Delete(l);
    if (!wasCurrent)
        return;
    // Layer number 0 is preferred; without it, the layer in slot iFirstLayer becomes current.
    Layer* next = Layer_GetPtr(0);
    if (!next && iNbLayer > 0)
        next = pLayer[iFirstLayer];
    if (next)
        Layer_ChangeCur(next, 0);
    else
        pLayerCur = nullptr;
}

}  // namespace

// Works on full, partly filled and already emptied entries, which matters because RestoreEntry
// frees an entry and PopTop then frees it again. The slot itself and its other fields, such as
// iLayerNum and iCommand, stay readable.
extern "C" void Undo_FreeEntry(UndoEntry* e)
{
    if (!e)
        return;
    const Layer* copy = e->pLayerCopy;
    FreeArray(&e->pNode);
    FreeArray(&e->pVector);
    FreeFacets(&e->pFacet, copy ? copy->iNbFacet : 0);
    int32_t nbObject = copy ? copy->iNbObject : 0;
    if (e->pObject)
        Object_FreeAll(&e->pObject, &nbObject);
    if (e->pCotation) {
        Model_Hooks().cotationFreeArray(&e->pCotation, copy ? copy->iNbCotation : 0);
        e->pCotation = nullptr;
    }
    FreeArray(&e->pSelection);
    FreeArray(&e->pFacetSelection);
    FreeArray(&e->pCotationSelection);
    // The record goes last: its counts are needed above to free the facets, objects and cotations.
    FreeArray(&e->pLayerCopy);
    e->iSize = 0;
}

extern "C" int Undo_Init(void)
{
    Undo_Free();
    Undo_SetMemoryPercent(iUndoMemoryPercent);
    // A capacity of 0 is a valid setting and counts as success; the stacks stay null and UndoOff
    // reports it.
    if (iNbUndoMax <= 0)
        return 1;
    int64_t bytes = int64_t(iNbUndoMax) * int64_t(sizeof(UndoEntry));
    if (bytes > INT_MAX || !ALLOCPTR(&pUndo, 0, int(bytes)))
        return 0;
    if (!ALLOCPTR(&pRedo, 0, int(bytes))) {
        FreeArray(&pUndo);
        return 0;
    }
    // Set only once both stacks exist, so Capacity() stays 0 after a failed allocation.
    iAllocated = iNbUndoMax;
    return 1;
}

extern "C" void Undo_Free(void)
{
    if (pUndo && pRedo)
        Undo_ClearAll();
    FreeArray(&pUndo);
    FreeArray(&pRedo);
    iAllocated = 0;
    iUndoTop = iRedoTop = -1;
}

extern "C" int Undo_SetCapacity(int entries)
{
    // The entries are freed before the limit changes, and Undo_Init then allocates for the new
    // one. Negative values become 0, which turns undo off.
    Undo_Free();
    iNbUndoMax = std::max(entries, 0);
    return Undo_Init();
}

// Existing entries are kept when the budget shrinks; the next checked registration drops what no
// longer fits. If the memory query fails, the budget is 0 and undo is off.
extern "C" void Undo_SetMemoryPercent(int percent)
{
    iUndoMemoryPercent = std::clamp(percent, 0, 100);
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    uint64_t total = GlobalMemoryStatusEx(&status) ? uint64_t(status.ullTotalPhys) : 0;
    // Hundreds and remainder are taken apart so that the product cannot overflow and little is
    // lost to rounding: 10 percent of 1050 is 10 * 10 + 50 * 10 / 100 = 105.
    iUndoMemoryMax =
        int64_t(total / 100 * uint64_t(iUndoMemoryPercent) + total % 100 * uint64_t(iUndoMemoryPercent) / 100);
}

extern "C" int64_t Undo_CalculSize(int layerNum, int mask) { return EntrySize(Layer_GetPtr(layerNum), uint32_t(mask)); }

extern "C" void Undo_ClearAll(void)
{
    if (!pUndo || !pRedo)
        return;
    ClearStack(pUndo, &iUndoTop);
    ClearStack(pRedo, &iRedoTop);
}

// Callers number the entries of one operation from 1. With checkBudget other than 1 no question is
// asked and the budget is ignored, which is how redo registers.
extern "C" int Undo_AddToUndo(int layerNum, int group, int command, int clearRedo, int mask, int checkBudget)
{
    SetModified();
    // Reported as pushed, so that operations simply go ahead when undo is switched off.
    if (UndoOff())
        return UNDO_PUSHED;
    int64_t size = Undo_CalculSize(layerNum, mask);
    if (checkBudget == 1) {
        if (size > iUndoMemoryMax)
            return AskWithoutUndo(group);
        // With a budget of 100, 90 bytes stored and a new entry of 30, old groups go until at most
        // 70 bytes remain.
        while (iUndoTop >= 0 && size + StackBytes() > iUndoMemoryMax) {
            // Later entries of an operation do not drop old groups, since the oldest one left
            // could be the operation's own.
            if (group > 1)
                return AskWithoutUndo(group);
            // A new operation makes room by dropping whole old groups.
            do
                PopBottom(pUndo, &iUndoTop);
            while (iUndoTop >= 0 && pUndo[0].iGroup != 1);
        }
    }
    if (clearRedo == 1)
        ClearStack(pRedo, &iRedoTop);
    UndoEntry* e = PushSlot(pUndo, &iUndoTop);
    e->iGroup = group;
    e->iCommand = command;
    e->uMask = uint32_t(mask);
    e->iLayerNum = layerNum;
    if (!CopyLayer(e)) {
        // Out of memory: the user has been told; the operation goes on unrecorded.
        iUndoTop--;
        return UNDO_WITHOUT_UNDO;
    }
    Model_Hooks().redrawToolbars();
    return UNDO_PUSHED;
}

// Entries are taken newest first, which puts layers back in the reverse order of registration.
// With saveForRedo at 0 the present state is lost.
extern "C" void Undo_UndoGroup(int saveForRedo)
{
    if (UndoOff() || iUndoTop < 0) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    SetModified();
    int n = pUndo[iUndoTop].iGroup;
    for (int i = 1; i <= n && iUndoTop >= 0; i++) {
        UndoEntry* e = &pUndo[iUndoTop];
        if (saveForRedo) {
            // The present state must be copied before anything below changes the layer. The
            // renumbering turns entries 3, 2, 1 into 1, 2, 3, so the redo stack also has the
            // group's size on top and replays in the original order.
            UndoEntry* r = PushSlot(pRedo, &iRedoTop);
            r->iLayerNum = e->iLayerNum;
            r->iCommand = e->iCommand;
            r->uMask = e->uMask;
            r->iGroup = i;
            if (!CopyLayer(r))
                iRedoTop--;
        }
        // Undoing a creation deletes the layer, after which RestoreEntry finds no layer and frees
        // the entry. Undoing a deletion makes an empty layer under the old number for RestoreEntry
        // to fill.
        if (e->iCommand == UNDO_CMD_LAYER_CREATE) {
            if (Layer* l = Layer_GetPtr(e->iLayerNum))
                DeleteLayer(l);
        } else if (e->iCommand == UNDO_CMD_LAYER_TRASH && !Layer_GetPtr(e->iLayerNum)) {
            Layer_Create(e->iLayerNum, 0);
        }
        int layerNum = e->iLayerNum;
        RestoreEntry(e, i == n);
        RecalculLayer(layerNum);
        PopTop(pUndo, &iUndoTop);
    }
    Layer_ShowNodeCount();
}

extern "C" void Undo_RedoGroup(void)
{
    if (UndoOff() || iRedoTop < 0) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    SetModified();
    int n = pRedo[iRedoTop].iGroup;
    for (int i = 1; i <= n && iRedoTop >= 0; i++) {
        UndoEntry* e = &pRedo[iRedoTop];
        // Registered before the layer is created, deleted or overwritten, so that this step can be
        // undone again. The redo stack must survive the call, hence clearRedo 0.
        Undo_AddToUndo(e->iLayerNum, i, e->iCommand, 0, int(e->uMask), 0);
        if (e->iCommand == UNDO_CMD_LAYER_CREATE && !Layer_GetPtr(e->iLayerNum)) {
            Layer_Create(e->iLayerNum, 0);
        } else if (e->iCommand == UNDO_CMD_LAYER_TRASH) {
            if (Layer* l = Layer_GetPtr(e->iLayerNum))
                DeleteLayer(l);
            // The layer goes again: what the entry holds has no layer to go to.
            Undo_FreeEntry(e);
            e->uMask = 0;
        }
        int layerNum = e->iLayerNum;
        RestoreEntry(e, i == n);
        RecalculLayer(layerNum);
        PopTop(pRedo, &iRedoTop);
    }
    Layer_ShowNodeCount();
}

extern "C" int Undo_HasCommand(int command)
{
    if (UndoOff())
        return 0;
    for (int i = 0; i <= iUndoTop; i++)
        if (pUndo[i].iCommand == command)
            return 1;
    return 0;
}

// ---- history ----------------------------------------------------------------------------

extern "C" int Undo_HistoryColumnBreak(int item, int screenTextLines)
{
    if (item == 0)
        return 1;
    // A screen too small for the margin keeps one column rather than dividing by nothing.
    int perColumn = screenTextLines - 10;
    // With 60 text lines a column holds 50 items, so items 0, 50 and 100 start one.
    if (perColumn <= 0)
        return 0;
    return item % perColumn == 0;
}

// A nonzero which selects the undo stack, 0 the redo stack. Entry 1 occurs once per group, so
// counting those counts operations.
extern "C" int Undo_HistoryCount(int which)
{
    const UndoEntry* stack = which ? pUndo : pRedo;
    int top = which ? iUndoTop : iRedoTop;
    int n = 0;
    for (int i = top; stack && i >= 0; i--)
        if (stack[i].iGroup == 1)
            n++;
    return n;
}

// Item 0 is the newest operation. For group numbers 1, 2, 1, 1, 2 from the bottom, items 0, 1 and
// 2 are found at indices 3, 2 and 0. The result is that stack index, or -1 with text left
// untouched when there are fewer operations.
extern "C" int Undo_HistoryLabel(int which, int item, char* text, int size)
{
    const UndoEntry* stack = which ? pUndo : pRedo;
    int top = which ? iUndoTop : iRedoTop;
    int k = 0;
    for (int i = top; stack && i >= 0; i--) {
        if (stack[i].iGroup != 1)
            continue;
        if (k++ != item)
            continue;
        const char* name = Model_Hooks().commandName(stack[i].iCommand);
        char number[16];
        // A command without a name is shown by its number; the buffer is declared outside this
        // block because name still points to it below.
        if (!name) {
            std::snprintf(number, sizeof number, "%i", stack[i].iCommand);
            name = number;
        }
        std::snprintf(text, size_t(size), "(%03i) %s", stack[i].iLayerNum, name);
        return i;
    }
    return -1;
}
