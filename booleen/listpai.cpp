// The list-cell pool: every short list of 16-bit values the engine hangs off
// its records is a chain of 4-byte cells taken from this one pool, grown by
// 100 cells at a time and never past the largest 16-bit index.
#include "booleen/engine.h"

namespace {

// Links are indices rather than pointers, so a list stays valid if growth moves the pool. Free
// cells are chained through the same field.
struct ListCell {
    uint16_t next;  // 0xFFFF ends the list
    int16_t value;
};

ListCell* pListPai = nullptr;
int iFreeListPai = -1;

constexpr int kGrowth = 100;
// Growth goes in whole steps: at 32700 cells another 100 would make 32800, so the pool stops there
// and no index can collide with the 0xFFFF end mark.
constexpr int kLimit = 32767;

// Chains cells [from, to) in index order; the last ends the chain.
void ChainCells(int from, int to)
{
    for (int i = from; i < to; i++) {
        pListPai[i].next = static_cast<uint16_t>(i + 1 < to ? i + 1 : 0xFFFF);
        pListPai[i].value = -1;
    }
}

int NextOf(int cell)
{
    const uint16_t n = pListPai[cell].next;
    return n == 0xFFFF ? -1 : n;
}

}  // namespace

int iMaxListPai = 0;

int ListPai_Init(void)
{
    // Every list index held from before this call becomes stale.
    ListPai_FreeAll();
    if (!AllocPtr2_(&pListPai, 0, kGrowth * int(sizeof(ListCell)), __FILE__, __LINE__))
        return 0;
    ChainCells(0, kGrowth);
    iFreeListPai = 1;  // cell 0 is never handed out
    iMaxListPai = kGrowth;
    return 1;
}

void ListPai_FreeAll(void)
{
    if (pListPai)
        AllocPtr2_(&pListPai, 0, 0, __FILE__, __LINE__);
    pListPai = nullptr;
    iMaxListPai = 0;
    iFreeListPai = -1;
}

// Takes the head of the free chain and links it in front of next; a negative next makes it the
// last cell. Returns -1 when the pool cannot grow.
int ListPai_New(int value, int next)
{
    if (iFreeListPai < 0) {
        if (iMaxListPai + kGrowth > kLimit)
            return -1;
        const int newBytes = (iMaxListPai + kGrowth) * int(sizeof(ListCell));
        if (!pListPai ? !AllocPtr2_(&pListPai, 0, newBytes, __FILE__, __LINE__)
                      : !AllocPtr2_(&pListPai, -1, newBytes, __FILE__, __LINE__))
            return -1;
        // Growth happens only when the free chain is empty, so the new block alone becomes the
        // chain: from 100 cells, 100 to 199 are linked and 100 is handed out first.
        ChainCells(iMaxListPai, iMaxListPai + kGrowth);
        iFreeListPai = iMaxListPai == 0 ? 1 : iMaxListPai;
        iMaxListPai += kGrowth;
    }
    const int cell = iFreeListPai;
    // The free link must be read before the cell's next field is overwritten below.
    iFreeListPai = NextOf(cell);
    pListPai[cell].value = static_cast<int16_t>(value);
    pListPai[cell].next = static_cast<uint16_t>(next < 0 ? 0xFFFF : next);
    return cell;
}

int ListPai_Value(int cell) { return cell < 0 ? -1 : pListPai[cell].value; }
int ListPai_Next(int cell) { return cell < 0 ? -1 : NextOf(cell); }

int ListPai_SetValue(int cell, int value)
{
    if (cell < 0)
        return -1;
    pListPai[cell].value = static_cast<int16_t>(value);
    return cell;
}

int ListPai_SetNext(int cell, int next)
{
    if (cell < 0)
        return -1;
    pListPai[cell].next = static_cast<uint16_t>(next < 0 ? 0xFFFF : next);
    return cell;
}

// Returns the old successor so callers can carry on along the list. The predecessor is not
// relinked; that is the caller's job.
int ListPai_FreeCell(int cell)
{
    if (cell < 0)
        return -1;
    const int next = NextOf(cell);
    pListPai[cell].next = static_cast<uint16_t>(iFreeListPai < 0 ? 0xFFFF : iFreeListPai);
    iFreeListPai = cell;
    return next;
}

// A stored -1 looks the same as the end of the list, so loops should test *list rather than the
// result.
int ListPai_Walk(int* list)
{
    if (*list < 0)
        return -1;
    const int v = pListPai[*list].value;
    *list = NextOf(*list);
    return v;
}

int ListPai_Pop(int* list)
{
    if (*list < 0)
        return -1;
    const int v = pListPai[*list].value;
    *list = ListPai_FreeCell(*list);
    return v;
}

int ListPai_Find(int value, int list)
{
    for (int c = list; c >= 0; c = NextOf(c))
        if (pListPai[c].value == value)
            return c;
    return -1;
}

// The head has no predecessor and is not tested, which is why ListPai_Remove checks it first.
int ListPai_FindBefore(int value, int list)
{
    for (int c = list; c >= 0; c = NextOf(c)) {
        const int n = NextOf(c);
        if (n >= 0 && pListPai[n].value == value)
            return c;
    }
    return -1;
}

int ListPai_Count(int list)
{
    int n = 0;
    for (int c = list; c >= 0; c = NextOf(c))
        n++;
    return n;
}

int ListPai_Last(int list)
{
    if (list < 0)
        return -1;
    int c = list;
    while (NextOf(c) >= 0)
        c = NextOf(c);
    return c;
}

// On failure *list is unchanged, and an error already recorded is kept.
int ListPai_Push(int* list, int value)
{
    const int cell = ListPai_New(value, *list);
    if (cell < 0) {
        // An exhausted pool would lose the value and leave a wrong result:
        // the operation stops instead.
        if (iBoolResult == BOOL_OK)
            iBoolResult = BOOL_ERR_TOO_COMPLEX;
        return 0;
    }
    *list = cell;
    return 1;
}

int ListPai_AddUnique(int* list, int value)
{
    if (ListPai_Find(value, *list) >= 0)
        return 1;
    return ListPai_Push(list, value);
}

// Removes the first match only and returns 0 if there is none.
int ListPai_Remove(int* list, int value)
{
    if (*list < 0)
        return 0;
    if (pListPai[*list].value == value) {
        *list = ListPai_FreeCell(*list);
        return 1;
    }
    const int before = ListPai_FindBefore(value, *list);
    if (before < 0)
        return 0;
    const int cell = NextOf(before);
    // The inner call runs first and yields the successor: removing cell 7 from 5, 7, 9 frees 7 and
    // links 5 to 9.
    ListPai_SetNext(before, ListPai_FreeCell(cell));
    return 1;
}

// Leaves *list at -1, ready for reuse as an empty list.
void ListPai_FreeList(int* list)
{
    while (*list >= 0)
        *list = ListPai_FreeCell(*list);
}
