// Layer combinations. A combination never keeps an empty list: applying one
// whose layers have all gone removes it.
#include "model/combinaison.h"

#include <climits>
#include <cstring>

#include "model/alloc.h"
#include "model/document.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/layerwin.h"
#include "model/modelview.h"
#include "model/selection.h"
#include "model/utils.h"

// Keeps a table of named layer lists, shows one of them on request, swaps in the table edited by a
// dialog, and moves the records to and from a document file. A record owns its heap list, so the
// helpers that add, copy and remove records keep pointer, count and table size in step. Applying a
// record first prunes layers that are gone, then sets shown flags, current layer and display mode
// before the picture is recomputed. Callers refer to records by position, so removing one shifts
// the index of those after it.
Combinaison* pCombinaison = nullptr;
int iNbCombinaison = 0;

namespace {

constexpr int kRecord = static_cast<int>(sizeof(Combinaison));
// More layer numbers than this in one stored record is a damaged document.
constexpr int32_t kMaxStoredLayers = 1 << 20;

// Numbers above LAYER_MAX_USER_NUM are refused even when a layer exists there, so a pruned list
// holds only existing layers of the user range.
bool IsUserLayer(int32_t num) { return num >= 0 && num <= LAYER_MAX_USER_NUM && Layer_GetPtr(num) != nullptr; }

bool IsLayerMode(int32_t mode)
{
    return mode == LAYER_MODE_GROUP || mode == LAYER_MODE_ALL || mode == LAYER_MODE_CURRENT;
}

void FreeList(Combinaison* c)
{
    if (c->pLayerNum)
        ALLOCPTR(&c->pLayerNum, c->iNbLayer * 4, 0);
    c->pLayerNum = nullptr;
    c->iNbLayer = 0;
}

void FreeTable(Combinaison*& table, int& count)
{
    for (int i = 0; i < count; i++)
        FreeList(&table[i]);
    if (table)
        ALLOCPTR(&table, count * kRecord, 0);
    table = nullptr;
    count = 0;
}

// Appends a zeroed record to a table; null when memory ran out.
Combinaison* Append(Combinaison*& table, int& count)
{
    // Keeps (count + 1) * kRecord within an int, since the sizes below are computed as int.
    if (count >= INT_MAX / kRecord - 1)
        return nullptr;
    // Growing takes the address of the table pointer because the block may move; record pointers
    // obtained before an Append to the same table must not be used after it.
    if (!ALLOCPTR(&table, table ? count * kRecord : 0, (count + 1) * kRecord))
        return nullptr;
    Combinaison* c = &table[count++];
    memset(c, 0, sizeof *c);
    // This is the size of the file record, not sizeof(Combinaison), which varies with the width of
    // a pointer.
    c->iSize = COMBINAISON_STORED_SIZE;
    return c;
}

bool CopyList(Combinaison* c, const int32_t* layers, int count)
{
    // Emptied first, so a failed copy leaves a null list with count 0 that FreeList can still
    // handle.
    c->pLayerNum = nullptr;
    c->iNbLayer = 0;
    if (count <= 0)
        return true;
    // The product count * 4 must fit an int: 536870911 * 4 gives 2147483644, and one more layer
    // would overflow.
    if (count > INT_MAX / 4 || !ALLOCPTR(&c->pLayerNum, 0, count * 4))
        return false;
    memcpy(c->pLayerNum, layers, static_cast<size_t>(count) * 4);
    c->iNbLayer = count;
    return true;
}

void SetName(Combinaison* c, const char* name)
{
    // Clearing the whole field supplies the terminator that strncpy omits when it cuts a long
    // name, and leaves no stale bytes after a short one.
    memset(c->szName, 0, sizeof c->szName);
    if (name)
        strncpy(c->szName, name, COMBINAISON_NAME_SIZE - 1);
}

void RemoveRecord(int n)
{
    FreeList(&pCombinaison[n]);
    // The list must be freed before this move overwrites its pointer. With 5 records and n = 1,
    // three records slide down, taking ownership of their lists along; the leftover copy in the
    // last slot drops out with the count.
    memmove(&pCombinaison[n], &pCombinaison[n + 1], static_cast<size_t>(iNbCombinaison - n - 1) * sizeof(Combinaison));
    iNbCombinaison--;
    if (iNbCombinaison == 0)
        ALLOCPTR(&pCombinaison, kRecord, 0);
    else
        ALLOCPTR(&pCombinaison, -1, iNbCombinaison * kRecord);
}

bool ReadExactly(HANDLE file, void* buffer, DWORD size)
{
    DWORD got = 0;
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

bool WriteExactly(HANDLE file, const void* buffer, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, buffer, size, &written, nullptr) && written == size;
}

}  // namespace

int Combinaison_Add(const char* name, const int32_t* layers, int count, int layerMode)
{
    if (count <= 0 || !layers)
        return 0;
    Combinaison* c = Append(pCombinaison, iNbCombinaison);
    if (!c)
        return 0;
    SetName(c, name);
    c->iLayerMode = layerMode;
    if (!CopyList(c, layers, count)) {
        // The record was just appended, so it is the last one; taking it away restores the table
        // as it was.
        RemoveRecord(iNbCombinaison - 1);
        return 0;
    }
    return 1;
}

int Combinaison_Prune(int n)
{
    if (n < 0 || n >= iNbCombinaison)
        return 0;
    Combinaison* c = &pCombinaison[n];
    int kept = 0;
    // Compacts in place: kept never passes i, so no unread entry is overwritten. With layer 40
    // gone, {12, 40, 15} becomes {12, 15} and kept is 2.
    for (int i = 0; i < c->iNbLayer; i++)
        if (IsUserLayer(c->pLayerNum[i]))
            c->pLayerNum[kept++] = c->pLayerNum[i];
    if (kept == 0) {
        // From here on n designates the record that followed, or none, so a caller must not use it
        // after a result of 0.
        RemoveRecord(n);
        return 0;
    }
    if (kept < c->iNbLayer) {
        ALLOCPTR(&c->pLayerNum, -1, kept * 4);
        c->iNbLayer = kept;
    }
    return 1;
}

int Combinaison_Apply(int n)
{
    if (!Combinaison_Prune(n))
        return 0;
    // Taken after pruning, which guarantees at least one layer in the list and that those listed
    // exist; the use of entry 0 below depends on it.
    const Combinaison* c = &pCombinaison[n];
    // Starts past the internal layers, whose shown flags stay as they are.
    for (int i = LAYER_NB_INTERNAL; i <= iLastLayer; i++)
        if (pLayer[i])
            pLayer[i]->uFlags &= ~static_cast<uint32_t>(LAYER_SHOWN);
    for (int i = 0; i < c->iNbLayer; i++)
        if (Layer* layer = Layer_GetPtr(c->pLayerNum[i]))
            layer->uFlags |= LAYER_SHOWN;
    Layer* first = Layer_GetPtr(c->pLayerNum[0]);
    if (first != pLayerCur)
        Layer_ChangeCur(first, 0);
    // A stored mode that is none of the three known ones leaves the current display mode
    // unchanged.
    if (IsLayerMode(c->iLayerMode))
        iLayerMode = c->iLayerMode;
    Selection_ClearIneligible(0);
    Model_Hooks().dropDisplayList();
    Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, Model_DrawRect());
    if (Model_DrawWindow())
        InvalidateRect(Model_DrawWindow(), nullptr, TRUE);
    if (hwndLayer)
        InvalidateRect(hwndLayer, nullptr, FALSE);
    return 1;
}

int Combinaison_Command(UINT command)
{
    if (command < COMBINAISON_FIRST_COMMAND || command >= COMBINAISON_FIRST_COMMAND + 1000)
        return 0;
    // The result of applying is ignored on purpose of the return value: 12003 asks for index 3 and
    // counts as handled even if no such record exists.
    Combinaison_Apply(static_cast<int>(command - COMBINAISON_FIRST_COMMAND));
    return 1;
}

void Combinaison_FreeAll(void) { FreeTable(pCombinaison, iNbCombinaison); }

bool Combinaison_NameIsFree(const char* name, const CombinaisonItem* items, int count)
{
    // An empty name is never free; the comparison below is case-sensitive.
    if (!name || !*name)
        return false;
    for (int i = 0; i < count; i++)
        if (strncmp(items[i].szName, name, COMBINAISON_NAME_SIZE) == 0)
            return false;
    return true;
}

// Builds a second table beside the live one and swaps only at the end, so running out of memory
// midway leaves the live table as it was.
int Combinaison_Rebuild(const CombinaisonItem* items, int count, int* newIndex)
{
    Combinaison* table = nullptr;
    int n = 0;
    int* shown = nullptr;
    int nbShown = -2;  // asked for once, when a new line needs it
    bool ok = true;
    for (int i = 0; i < count && ok; i++) {
        const CombinaisonItem& item = items[i];
        const Combinaison* source =
            item.iSource >= 0 && item.iSource < iNbCombinaison ? &pCombinaison[item.iSource] : nullptr;
        if (!source && nbShown == -2)
            nbShown = Layer_GetShownList(&shown);
        if (newIndex)
            newIndex[i] = -1;
        if (!source && nbShown <= 0)
            continue;  // nothing shown: no empty combination
        Combinaison* c = Append(table, n);
        if (!c) {
            ok = false;
            break;
        }
        SetName(c, item.szName);
        // Append has already raised n, so the new record sits at n - 1. Skipped lines make this
        // differ from i.
        if (newIndex)
            newIndex[i] = n - 1;
        if (source) {
            c->iLayerMode = source->iLayerMode;
            // The list is duplicated rather than shared, because the old table and its lists are
            // freed before the new one takes over.
            ok = CopyList(c, source->pLayerNum, source->iNbLayer);
        } else {
            c->iLayerMode = iLayerMode;
            ok = CopyList(c, shown, nbShown);
        }
    }
    if (shown)
        ALLOCPTR(&shown, nbShown * 4, 0);
    if (!ok) {
        FreeTable(table, n);
        return 0;
    }
    // Comes after the last copy, since source pointed into this table until then.
    Combinaison_FreeAll();
    pCombinaison = table;
    iNbCombinaison = n;
    bDocumentModified = 1;
    return 1;
}

void Combinaison_ToStored(const Combinaison* c, uint8_t out[COMBINAISON_STORED_SIZE])
{
    // Fixed offsets keep the file layout independent of the record in memory, where the list
    // pointer may be wider than 4 bytes.
    StoreInt32(out, COMBINAISON_STORED_SIZE);
    StoreName(out + 4, c->szName, COMBINAISON_NAME_SIZE);
    StoreInt32(out + 44, c->iNbLayer);
    StoreInt32(out + 48, 0);  // the list pointer has no meaning in a file
    StoreInt32(out + 52, c->iLayerMode);
}

bool Combinaison_FromStored(const uint8_t* in, int size, Combinaison* c)
{
    if (size != COMBINAISON_STORED_SIZE && size != COMBINAISON_OLD_STORED_SIZE)
        return false;
    // Leaves the list pointer null while the count below is already set; the caller has to
    // allocate and read that many numbers.
    memset(c, 0, sizeof *c);
    c->iSize = COMBINAISON_STORED_SIZE;
    LoadName(c->szName, in + 4, COMBINAISON_NAME_SIZE);
    c->iNbLayer = LoadInt32(in + 44);
    // The mode sits at offset 52, just past the end of the 52-byte form, so older records get the
    // group mode.
    c->iLayerMode = size == COMBINAISON_STORED_SIZE ? LoadInt32(in + 52) : LAYER_MODE_GROUP;
    return c->iNbLayer >= 0 && c->iNbLayer <= kMaxStoredLayers;
}

int Combinaison_WriteToFile(HANDLE file)
{
    uint8_t word[4];
    StoreInt32(word, iNbCombinaison);
    if (!WriteExactly(file, word, 4))
        return 0;
    for (int i = 0; i < iNbCombinaison; i++) {
        uint8_t record[COMBINAISON_STORED_SIZE];
        Combinaison_ToStored(&pCombinaison[i], record);
        if (!WriteExactly(file, record, sizeof record))
            return 0;
        for (int k = 0; k < pCombinaison[i].iNbLayer; k++) {
            StoreInt32(word, pCombinaison[i].pLayerNum[k]);
            if (!WriteExactly(file, word, 4))
                return 0;
        }
    }
    return 1;
}

int Combinaison_ReadFromFile(HANDLE file)
{
    uint8_t word[4];
    if (!ReadExactly(file, word, 4))
        return 0;
    int32_t count = LoadInt32(word);
    if (count <= 0)
        return 1;
    // The size word of the first record tells the record form of the chunk.
    uint8_t record[COMBINAISON_STORED_SIZE];
    // Only the size word is read here; the loop reads the rest of the first record from offset 4
    // and later records from offset 0.
    if (!ReadExactly(file, record, 4))
        return 0;
    int32_t size = LoadInt32(record);
    // A size word of 0 is also taken as the older form. The choice made here applies to the whole
    // chunk.
    int recordSize = size == COMBINAISON_STORED_SIZE                    ? COMBINAISON_STORED_SIZE
                     : size == 0 || size == COMBINAISON_OLD_STORED_SIZE ? COMBINAISON_OLD_STORED_SIZE
                                                                        : 0;
    if (!recordSize)
        return 0;
    for (int32_t i = 0; i < count; i++) {
        int offset = i == 0 ? 4 : 0;
        if (!ReadExactly(file, record + offset, recordSize - offset))
            return 0;
        Combinaison stored;
        if (!Combinaison_FromStored(record, recordSize, &stored))
            return 0;
        Combinaison* c = Append(pCombinaison, iNbCombinaison);
        if (!c)
            return 0;
        *c = stored;
        if (stored.iNbLayer > 0) {
            if (!ALLOCPTR(&c->pLayerNum, 0, stored.iNbLayer * 4)) {
                // Without its list the record must not claim any layers. Records read earlier stay
                // in the table on this and the other failures.
                c->iNbLayer = 0;
                return 0;
            }
            for (int32_t k = 0; k < stored.iNbLayer; k++) {
                if (!ReadExactly(file, word, 4)) {
                    // Keep what was read: the list stays consistent with its count.
                    c->iNbLayer = k;
                    return 0;
                }
                c->pLayerNum[k] = LoadInt32(word);
            }
        }
    }
    return 1;
}
