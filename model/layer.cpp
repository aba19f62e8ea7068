// The layer table pLayer: five internal layers in slots 0..4, then the user
// layers in creation order. Creation, lookup, deletion, the current layer,
// the display mode, locks, screen classification and the stored record.
#include "model/layer.h"

#include <cstdio>
#include <cstring>

#include "model/alloc.h"
#include "model/camera.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/hooks.h"
#include "model/layerwin.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/utils.h"

// Keeps the array of layer pointers and answers which layers exist, which is current, and which
// are shown or locked. The array, its slot counters and the current pointer are shared state that
// creation and deletion must update together. New layers are built in one helper, then announced
// by a second once their fields are final. Deletion empties a layer through the shared disposal
// routine before closing its slot. The next/previous, lock and automatic-change commands do not
// switch layers themselves: they post a command to the main window.
Layer** pLayer = nullptr;
Layer* pLayerCur = nullptr;
int iFirstLayer = LAYER_NB_INTERNAL;
// With no user layers the last index (4) is below the first (5), so loops over user layers run
// zero times while loops from slot 0 still cover the internal ones.
int iLastLayer = LAYER_NB_INTERNAL - 1;
int iNbLayer = 0;
int iLayerMode = LAYER_MODE_ALL;
int bAutoChangeCurLayer = 0;

namespace {

// The color is picked with num % 7, so the divisor in NewUserLayer must follow the length of this
// table.
constexpr int kColorTable[7] = {39, 52, 167, 87, 103, 119, 21};
constexpr int kPtr = static_cast<int>(sizeof(Layer*));

void InvalidateTile(const Layer* layer, BOOL erase)
{
    if (!hwndLayer || !layer)
        return;
    RECT rect;
    Layer_GetTileRect(layer, &rect);
    InvalidateRect(hwndLayer, &rect, erase);
}

void ResetObjectManager(int flags) { ObjectManager_ResetNeeded(flags); }

bool IsUserNumber(int num) { return num >= 0 && num <= LAYER_MAX_USER_NUM; }

// In group mode this looks at the flag alone, whereas Layer_Ok also accepts the current layer
// without it.
bool IsDisplayedByMode(const Layer* layer)
{
    switch (iLayerMode) {
    case LAYER_MODE_CURRENT: return layer == pLayerCur;
    case LAYER_MODE_GROUP: return (layer->uFlags & LAYER_SHOWN) != 0;
    default: return true;
    }
}

// Takes the address of a pointer of whatever type, passed as void*, and skips the call when that
// pointer is already null.
void FreeBlock(void* pp)
{
    if (*static_cast<void**>(pp))
        ALLOCPTR(pp, 0, 0);
}

// Adds a layer to the table but neither makes it current nor repaints its tile; that is left to
// FinishCreate, so that Layer_CreateLike can change the fields in between.
Layer* NewUserLayer(int num, int beep)
{
    if (!pLayer && !Layer_InitTable())
        return nullptr;
    // A negative number asks for the lowest free one. If none is left the search returns -1, which
    // the range test below rejects.
    if (num < 0)
        num = Layer_FindNewNum(-1);
    if (!IsUserNumber(num) || Layer_GetPtr(num)) {
        // A number in use would break the one-layer-per-number rule the whole
        // program looks layers up by.
        if (beep == 1)
            ErrorBeep(0, __FILE__, __LINE__);
        return nullptr;
    }
    // The layer is allocated before the table grows, so a failure at either step leaves the table
    // and its counters as they were. Pointers and counts are not set below, so the code depends on
    // the block arriving zeroed.
    Layer* layer = nullptr;
    if (!ALLOCPTR(&layer, 0, static_cast<int>(sizeof(Layer))))
        return nullptr;
    // Index of the first free slot and also the current table length: with two user layers it is 5
    // + 2 = 7, the table grows from 7 to 8 pointers and iLastLayer becomes 7.
    int slots = iFirstLayer + iNbLayer;
    if (!ALLOCPTR(&pLayer, slots * kPtr, (slots + 1) * kPtr)) {
        ALLOCPTR(&layer, 0, 0);
        return nullptr;
    }
    pLayer[slots] = layer;
    ++iNbLayer;
    iLastLayer = iFirstLayer + iNbLayer - 1;

    // This is the size of the stored record, not sizeof(Layer), which is what was allocated.
    layer->iSize = LAYER_STORED_SIZE;
    layer->iNum = num;
    std::snprintf(layer->szName, sizeof layer->szName, "%s %03i", LS(25980), num);
    layer->uFlags = LAYER_SHOWN;
    // Guards the division and the remainder below against a zero or negative tile count.
    int perRow = iLayerTilesPerRow > 0 ? iLayerTilesPerRow : 1;
    // Tiles are placed by number, not by slot. With 4 per row, number 6 goes to column 2 of row 1,
    // so its y is -20; rows run toward negative y.
    layer->iTileX = (num % perRow) * (iLayerTileGap + LAYER_TILE_WIDTH);
    layer->iTileY = (num / perRow) * -20;
    layer->iColor = kColorTable[num % 7];
    layer->iScreenWidth = 1;
    layer->iPrintWidth = 1;
    layer->flSmoothAngle = LAYER_DEFAULT_SMOOTH_ANGLE;
    // NODE_NONE in the first entry marks a screen box that is not known yet;
    // Layer_ClassifyScreenBoxes then gives state 1 instead of comparing coordinates.
    layer->iScreenBox[0] = NODE_NONE;
    return layer;
}

// The count already includes the new layer, so 1 means it is the only user layer and must become
// current.
void FinishCreate(Layer* layer)
{
    if (iNbLayer == 1) {
        pLayerCur = layer;
        Layer_ShowNodeCount();
    }
    InvalidateTile(layer, TRUE);
}

}  // namespace

extern "C" {

// Builds the table in a local pointer and publishes it only once all the internal layers exist, so
// a failure leaves pLayer null and a later call can try again. Calling it with a table in place
// changes nothing.
int Layer_InitTable(void)
{
    if (pLayer)
        return 1;
    Layer** table = nullptr;
    if (!ALLOCPTR(&table, 0, LAYER_NB_INTERNAL * kPtr))
        return 0;
    for (int i = 0; i < LAYER_NB_INTERNAL; ++i) {
        if (!ALLOCPTR(&table[i], 0, static_cast<int>(sizeof(Layer)))) {
            // Undo only the layers allocated before this one, then the table itself.
            for (int j = 0; j < i; ++j)
                ALLOCPTR(&table[j], 0, 0);
            ALLOCPTR(&table, 0, 0);
            return 0;
        }
        table[i]->iSize = LAYER_STORED_SIZE;
        table[i]->iNum = LAYER_FIRST_INTERNAL_NUM + i;
        table[i]->iScreenBox[0] = NODE_NONE;
    }
    pLayer = table;
    iFirstLayer = LAYER_NB_INTERNAL;
    iLastLayer = LAYER_NB_INTERNAL - 1;
    iNbLayer = 0;
    pLayerCur = nullptr;
    return 1;
}

// Frees each layer's contents before its block, then puts the counters back to the empty state so
// that Layer_InitTable can start again.
void Layer_FreeTable(void)
{
    if (!pLayer)
        return;
    int slots = LAYER_NB_INTERNAL + iNbLayer;
    for (int i = 0; i < slots; ++i) {
        if (pLayer[i]) {
            Layer_HandleDispose(pLayer[i]);
            ALLOCPTR(&pLayer[i], 0, 0);
        }
    }
    ALLOCPTR(&pLayer, 0, 0);
    iFirstLayer = LAYER_NB_INTERNAL;
    iLastLayer = LAYER_NB_INTERNAL - 1;
    iNbLayer = 0;
    pLayerCur = nullptr;
}

Layer* Layer_Create(int num, int beep)
{
    Layer* layer = NewUserLayer(num, beep);
    if (layer)
        FinishCreate(layer);
    return layer;
}

Layer* Layer_CreateLike(int num, int beep, const Layer* model)
{
    Layer* layer = NewUserLayer(num, beep);
    if (!layer)
        return nullptr;
    if (model) {
        // The new layer takes over the model's lock bits but not its shown bit, so in group mode
        // it stays hidden unless it is or becomes current.
        layer->uFlags = (layer->uFlags & ~(LAYER_SHOWN | LAYER_LOCKED_FOREVER | LAYER_LOCKED_TEMP)) |
                        (model->uFlags & (LAYER_LOCKED_FOREVER | LAYER_LOCKED_TEMP));
        layer->iColor = model->iColor;
        layer->iScreenWidth = model->iScreenWidth;
        layer->iPrintWidth = model->iPrintWidth;
        layer->flSmoothAngle = model->flSmoothAngle;
    }
    FinishCreate(layer);
    return layer;
}

// Accepts only a pointer found in the user slots, so internal layers cannot be removed this way.
// The layer's block is freed here, and the caller's pointer is dead afterwards.
void Layer_Delete(Layer* layer)
{
    if (!layer || !pLayer)
        return;
    int slot = -1;
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        if (pLayer[i] == layer) {
            slot = i;
            break;
        }
    }
    if (slot < 0)
        return;  // not a user layer of the table: nothing of it may be touched
    // Repainting is requested first because it reads the tile position, node count and flags,
    // which are gone or reset after disposal.
    InvalidateTile(layer, TRUE);
    if (layer->iNbNode > 0 && IsDisplayedByMode(layer) && Model_DrawWindow())
        InvalidateRect(Model_DrawWindow(), nullptr, TRUE);

    // Disposal must come before pLayerCur is cleared: it compares the two to decide whether the
    // object manager needs a reset.
    Layer_HandleDispose(layer);
    if (pLayerCur == layer)
        pLayerCur = nullptr;  // the caller makes another layer current
    ALLOCPTR(&layer, 0, 0);
    // Still the old length, as the count drops below. With 8 slots and slot 6 deleted, one pointer
    // moves down from slot 7 and the table shrinks to 7; deleting the last slot moves nothing.
    int slots = iFirstLayer + iNbLayer;
    std::memmove(&pLayer[slot], &pLayer[slot + 1], static_cast<size_t>(slots - slot - 1) * sizeof(Layer*));
    --iNbLayer;
    iLastLayer = iFirstLayer + iNbLayer - 1;
    ALLOCPTR(&pLayer, -1, (slots - 1) * kPtr);
}

void Layer_DeleteAll(void)
{
    if (!pLayer && !Layer_InitTable())
        return;
    // Deleting from the end avoids shifting the table, and each pass lowers iNbLayer and
    // iLastLayer.
    while (iNbLayer > 0)
        Layer_Delete(pLayer[iLastLayer]);
    pLayerCur = nullptr;
    // As the only user layer, number 0 is made current by FinishCreate, so the table does not stay
    // without a current layer unless the allocation fails.
    Layer_Create(0, 0);
    ResetObjectManager(0xFFFF);
}

// Releases what the layer owns but not the Layer block itself, which the caller frees. Counts are
// zeroed along with their arrays so that no later loop walks freed data.
void Layer_HandleDispose(Layer* layer)
{
    if (!layer)
        return;
    FreeBlock(&layer->pNode);
    layer->iNbNode = 0;
    layer->iMaxNode = 0;
    FreeBlock(&layer->pVector);
    layer->iNbVector = 0;
    Facet_FreeAll(layer);
    if (layer->pObject || layer->iNbObject)
        Object_FreeAll(&layer->pObject, &layer->iNbObject);
    Object_IndexDrop(layer);
    Model_Hooks().cotationFreeAll(layer, 1);
    layer->iNbCotation = 0;
    layer->iNbCotationSelection = 0;
    FreeBlock(&layer->pExtraPoint);
    layer->iNbExtraPoint = 0;
    FreeBlock(&layer->pCameraCache);
    FreeBlock(&layer->pSelection);
    layer->iNbSelection = 0;
    FreeBlock(&layer->pSavedSelection);
    layer->iNbSavedSelection = 0;
    FreeBlock(&layer->pNodeMark);
    if (layer == pLayerCur)
        ResetObjectManager(0xFFFF);
}

// The search starts at slot 0, so internal layers are found by their numbers too. Returns null
// when no layer has the number.
Layer* Layer_GetPtr(int num)
{
    if (!pLayer)
        return nullptr;
    for (int i = 0; i <= iLastLayer; ++i)
        if (pLayer[i] && pLayer[i]->iNum == num)
            return pLayer[i];
    return nullptr;
}

// Compares addresses without reading through the pointer, so it can also test whether a remembered
// layer is still in the table.
int Layer_GetIndex(const Layer* layer)
{
    if (!pLayer || !layer)
        return -1;
    for (int i = 0; i <= iLastLayer; ++i)
        if (pLayer[i] == layer)
            return i;
    return -1;
}

// Returns the lowest free number above num, or -1. With 0, 1 and 3 in use, -1 gives 2 and 2 gives
// 4.
int Layer_FindNewNum(int num)
{
    if (num >= LAYER_MAX_USER_NUM || num < -1)
        return -1;
    bool used[LAYER_MAX_USER_NUM + 1] = {};
    // Numbers outside the user range are skipped because they would index past the used array;
    // Layer_FromStored takes iNum as it finds it.
    if (pLayer)
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            if (IsUserNumber(pLayer[i]->iNum))
                used[pLayer[i]->iNum] = true;
    for (int n = num + 1; n <= LAYER_MAX_USER_NUM; ++n)
        if (!used[n])
            return n;
    return -1;
}

// Returns 1 only when the current layer really changed; null, the layer already current and one
// not in the table give 0.
int Layer_ChangeCur(Layer* layer, int redraw)
{
    if (!layer || layer == pLayerCur || Layer_GetIndex(layer) < 0)
        return 0;
    Layer* previous = pLayerCur;
    // Must be read before the shown bit is set below. The bit stays set afterwards, so in group
    // mode the layer remains visible once another becomes current.
    bool wasHidden = !(layer->uFlags & LAYER_SHOWN);
    pLayerCur = layer;
    layer->uFlags |= LAYER_SHOWN;
    if (previous && Layer_GetIndex(previous) >= 0)
        InvalidateTile(previous, FALSE);
    InvalidateTile(layer, FALSE);
    Layer_ShowNodeCount();

    Selection_ClearIneligible(redraw);
    // In all-layers mode the same layers stay visible. In group mode the picture changes only if
    // the new layer was hidden until now.
    bool viewChanges = iLayerMode == LAYER_MODE_CURRENT || (iLayerMode == LAYER_MODE_GROUP && wasHidden);
    if (viewChanges)
        Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, Model_DrawRect());
    // When nodes are drawn for the current layer only, the view needs repainting even though the
    // set of visible layers is the same.
    bool nodesOfCurrentOnly = pCurPov && (pCurPov->uFlags & POV_SHOW_NODES) && !bShowNodesAllLayers;
    if (redraw == 1 && (viewChanges || nodesOfCurrentOnly)) {
        Model_ResetRenderCache();
        Model_Hooks().dropDisplayList();
        if (Model_DrawWindow())
            InvalidateRect(Model_DrawWindow(), nullptr, TRUE);
    }
    ResetObjectManager(0xFFFF);
    return 1;
}

// Walks by layer number, not by slot. One pass keeps the nearest number in the wanted direction
// and the extreme to wrap to: with 0, 2 and 5 and the current layer 5, next finds nothing higher
// and takes 0.
void Layer_SelectNextPrev(int command)
{
    if (iNbLayer <= 1 || !pLayerCur)
        return;
    int cur = pLayerCur->iNum;
    Layer* best = nullptr;
    Layer* wrap = nullptr;
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        Layer* l = pLayer[i];
        // Locked layers are passed over, and outside all-layers mode so are those without the
        // shown bit.
        if (!(iLayerMode == LAYER_MODE_ALL || (l->uFlags & LAYER_SHOWN)) || Layer_IsLocked(l))
            continue;
        if (command == LAYER_CMD_NEXT) {
            if (l->iNum > cur && (!best || l->iNum < best->iNum))
                best = l;
            if (!wrap || l->iNum < wrap->iNum)
                wrap = l;
        } else if (command == LAYER_CMD_PREV) {
            if (l->iNum < cur && (!best || l->iNum > best->iNum))
                best = l;
            if (!wrap || l->iNum > wrap->iNum)
                wrap = l;
        }
    }
    Layer* found = best ? best : wrap;
    // The message is only queued, so pLayerCur is unchanged when this returns. The layer's address
    // travels in lParam.
    if (found)
        PostMessage(Model_MainWindow(), WM_COMMAND, LAYER_CMD_MAKE_CURRENT, reinterpret_cast<LPARAM>(found));
}

void Layer_SetDisplayMode(int mode)
{
    int old = iLayerMode;
    // An unknown mode leaves the old one in force, but the refresh below still runs.
    if (mode == LAYER_MODE_GROUP || mode == LAYER_MODE_ALL || mode == LAYER_MODE_CURRENT)
        iLayerMode = mode;
    Selection_ClearIneligible(0);
    // Switching to all layers or away from current-only can bring in layers that were not
    // displayed, so the view is recalculated. Narrowing from all layers only needs a repaint.
    if (iLayerMode == LAYER_MODE_ALL || old == LAYER_MODE_CURRENT)
        Model_Calcul(CALC_CHANGED, Model_DrawRect());
    if (Model_DrawWindow())
        InvalidateRect(Model_DrawWindow(), nullptr, TRUE);
    Model_Hooks().refreshOverview(TRUE);
}

int Layer_Ok(const Layer* layer)
{
    if (!layer)
        return 0;
    // The internal layer in slot 1 is accepted in every display mode.
    if (pLayer && pLayer[1] == layer)
        return 1;
    if (iLayerMode == LAYER_MODE_ALL || layer == pLayerCur)
        return 1;
    return iLayerMode == LAYER_MODE_GROUP && (layer->uFlags & LAYER_SHOWN) ? 1 : 0;
}

int Layer_IsLocked(const Layer* layer)
{
    return layer && (layer->uFlags & (LAYER_LOCKED_FOREVER | LAYER_LOCKED_TEMP)) ? 1 : 0;
}

// Layer 0 can never be locked, because it is the one the program falls back to after a lock. The
// request to make it current is posted once the flag is set.
void Layer_LockTemporarily(void)
{
    if (!pLayerCur || pLayerCur->iNum == 0 || Layer_IsLocked(pLayerCur)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    pLayerCur->uFlags |= LAYER_LOCKED_TEMP;
    PostMessage(Model_MainWindow(), WM_COMMAND, LAYER_CMD_MAKE_CURRENT, reinterpret_cast<LPARAM>(Layer_GetPtr(0)));
}

void Layer_LockForEver(void)
{
    if (!pLayerCur || pLayerCur->iNum == 0 || Layer_IsLocked(pLayerCur)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    // Held across the message box so that the flag goes to the layer the question was about, even
    // if pLayerCur changes while the box is open.
    Layer* layer = pLayerCur;
    char text[256];
    std::snprintf(text, sizeof text, "%s", LS(26280));
    if (Model_Hooks().messageBox(hwndLayer, text, LS(25190), MB_ICONQUESTION | MB_YESNO) == IDNO)
        return;
    layer->uFlags |= LAYER_LOCKED_FOREVER;
    PostMessage(Model_MainWindow(), WM_COMMAND, LAYER_CMD_MAKE_CURRENT, reinterpret_cast<LPARAM>(Layer_GetPtr(0)));
}

// Clears only the temporary lock; a layer locked for ever stays locked. Layer 0 is asked to become
// current in either case.
void Layer_Unlock(void)
{
    if (!pLayerCur || pLayerCur->iNum == 0) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    pLayerCur->uFlags &= ~static_cast<uint32_t>(LAYER_LOCKED_TEMP);
    PostMessage(Model_MainWindow(), WM_COMMAND, LAYER_CMD_MAKE_CURRENT, reinterpret_cast<LPARAM>(Layer_GetPtr(0)));
}

// Sets iClipState for each user layer: 0 when there is nothing to draw or the box lies outside, 2
// when it is wholly inside, 1 when it crosses the edge or is unknown.
void Layer_ClassifyScreenBoxes(const RECT* rect)
{
    if (!pLayer || !rect)
        return;
    RECT r = *rect;
    // Shrinks the rectangle by 3 pixels on each side, so a box close to the edge no longer counts
    // as wholly inside: 0..100 becomes 3..97, and a box starting at 2 gets state 1.
    if (bPaintWithBitBlt && pCurPov && (pCurPov->uFlags & POV_SHOW_NODES))
        InflateRect(&r, -3, -3);
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        Layer* l = pLayer[i];
        const int* box = l->iScreenBox;  // least x, greatest x, least y, greatest y
        // For a rectangle of 0..100 both ways and a box that fits vertically, x 10..50 gives 2,
        // -5..50 gives 1 and 120..150 gives 0. The inside test is strict, so a box touching the
        // edge at 0 gives 1.
        int state;
        if (!Layer_Ok(l) || l->iNbNode <= 0 || (l->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE)
            state = 0;
        else if (box[0] == NODE_NONE)
            state = 1;
        else if ((box[0] < r.left && box[1] < r.left) || (box[0] > r.right && box[1] > r.right) ||
                 (box[2] < r.top && box[3] < r.top) || (box[2] > r.bottom && box[3] > r.bottom))
            state = 0;
        else if (box[0] > r.left && box[0] < r.right && box[1] > r.left && box[1] < r.right && box[2] > r.top &&
                 box[2] < r.bottom && box[3] > r.top && box[3] < r.bottom)
            state = 2;
        else
            state = 1;
        l->iClipState = state;
    }
}

int Layer_GetLayersMaxNode(void)
{
    int most = 0;
    if (!pLayer)
        return 0;
    for (int i = iFirstLayer; i <= iLastLayer; ++i)
        if (pLayer[i]->iNbNode > most)
            most = pLayer[i]->iNbNode;
    return most;
}

// Returns the number of entries, or -1 for a null argument or failed allocation. The caller owns
// the array, which stays null when the count is 0. The current layer comes first, the rest in slot
// order: 0, 1 and 3 with 3 current give 3, 0, 1.
int Layer_GetShownList(int** numbers)
{
    if (!numbers)
        return -1;
    *numbers = nullptr;
    if (!pLayer)
        return 0;
    int count = 0;
    // This condition must select the same layers as the filling below, since it fixes the size of
    // the array.
    for (int i = iFirstLayer; i <= iLastLayer; ++i)
        if (pLayer[i] == pLayerCur || (pLayer[i]->uFlags & LAYER_SHOWN))
            ++count;
    if (!count)
        return 0;
    if (!ALLOCPTR(numbers, 0, count * 4))
        return -1;
    int n = 0;
    if (pLayerCur && Layer_GetIndex(pLayerCur) >= iFirstLayer)
        (*numbers)[n++] = pLayerCur->iNum;
    for (int i = iFirstLayer; i <= iLastLayer && n < count; ++i)
        if (pLayer[i] != pLayerCur && (pLayer[i]->uFlags & LAYER_SHOWN))
            (*numbers)[n++] = pLayer[i]->iNum;
    return n;
}

void Layer_ShowNodeCount(void)
{
    char text[32];
    std::snprintf(text, sizeof text, "%6i", pLayerCur ? pLayerCur->iNbNode : 0);
    Model_Hooks().statusText(STATUS_NODES, text);
}

void Layer_UpdateStatusBar(void) { Layer_ShowNodeCount(); }

// Does nothing while a tool is running, so the current layer is not switched in the middle of an
// operation.
void Layer_AutoChangeCur(Layer* layer)
{
    if (bAutoChangeCurLayer == 1 && layer && layer != pLayerCur && !bToolRunning)
        PostMessage(Model_MainWindow(), WM_COMMAND, LAYER_CMD_MAKE_CURRENT, reinterpret_cast<LPARAM>(layer));
}

void Layer_ToStored(const Layer* l, uint8_t out[LAYER_STORED_SIZE])
{
    // Clearing the record first gives the pointer slots and the gaps between fields a fixed value
    // of 0.
    std::memset(out, 0, LAYER_STORED_SIZE);
    StoreInt32(out + 0, LAYER_STORED_SIZE);
    StoreInt32(out + 4, l->iNum);
    std::memcpy(out + 8, l->szName, LAYER_NAME_LEN);
    // Ends the name even when it fills the whole field.
    out[8 + LAYER_NAME_LEN - 1] = 0;
    // Pointer slots (48, 60, 68, 80, 88, 96, 104, 108, 116, 124, 132, 284) stay 0.
    StoreInt32(out + 52, l->iNbNode);
    StoreInt32(out + 56, l->iMaxNode);
    StoreInt32(out + 64, l->iNbVector);
    StoreInt32(out + 72, l->iNbFacet);
    StoreInt32(out + 76, l->iMaxFacet);
    StoreInt32(out + 84, l->iNbObject);
    StoreInt32(out + 92, l->iNbCotation);
    StoreInt32(out + 100, l->iNbExtraPoint);
    StoreInt32(out + 112, l->iNbSelection);
    StoreInt32(out + 120, l->iNbSavedSelection);
    StoreInt32(out + 128, l->iNbFacetSelection);
    StoreInt32(out + 136, l->iNbCotationSelection);
    StoreInt32(out + 160, l->iColor);
    StoreInt32(out + 164, l->iScreenWidth);
    StoreInt32(out + 168, l->iPrintWidth);
    StoreInt32(out + 172, l->iLineType);
    StoreInt32(out + 176, l->iPenNumber);
    // The order of the boxes is part of the record format and must match Layer_FromStored. Each
    // takes 12 bytes: flCenter[1] lands at 180 + 3 * 12 + 1 * 4 = 220, and the six end at 252,
    // where the screen box begins.
    const float* boxes[6] = {l->flMax, l->flMin, l->flSize, l->flCenter, l->flCamMax, l->flCamMin};
    for (int b = 0; b < 6; ++b)
        for (int k = 0; k < 3; ++k)
            StoreFloat(out + 180 + b * 12 + k * 4, boxes[b][k]);
    for (int k = 0; k < 4; ++k)
        StoreInt32(out + 252 + k * 4, l->iScreenBox[k]);
    StoreUInt32(out + 268, l->uFlags);
    StoreInt32(out + 272, l->iClipState);
    StoreInt32(out + 276, l->iTileX);
    StoreInt32(out + 280, l->iTileY);
    StoreFloat(out + 296, l->flSmoothAngle);
}

void Layer_FromStored(Layer* l, const uint8_t in[LAYER_STORED_SIZE])
{
    // Overwrites the pointers without freeing them, so the layer must own nothing on entry. The
    // counts in the record are not loaded and stay 0, in step with the null pointers.
    std::memset(l, 0, sizeof *l);
    l->iSize = LAYER_STORED_SIZE;
    l->iNum = LoadInt32(in + 4);
    LoadName(l->szName, in + 8, LAYER_NAME_LEN);
    l->iColor = LoadInt32(in + 160);
    l->iScreenWidth = LoadInt32(in + 164);
    l->iPrintWidth = LoadInt32(in + 168);
    l->iLineType = LoadInt32(in + 172);
    l->iPenNumber = LoadInt32(in + 176);
    float* boxes[6] = {l->flMax, l->flMin, l->flSize, l->flCenter, l->flCamMax, l->flCamMin};
    for (int b = 0; b < 6; ++b)
        for (int k = 0; k < 3; ++k)
            boxes[b][k] = LoadFloat(in + 180 + b * 12 + k * 4);
    for (int k = 0; k < 4; ++k)
        l->iScreenBox[k] = LoadInt32(in + 252 + k * 4);
    l->uFlags = LoadUInt32(in + 268);
    l->iClipState = LoadInt32(in + 272);
    l->iTileX = LoadInt32(in + 276);
    l->iTileY = LoadInt32(in + 280);
    l->flSmoothAngle = LoadFloat(in + 296);
}

}  // extern "C"
