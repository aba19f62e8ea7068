// Lists of working planes and projection systems. Both stored forms are all
// 32-bit fields; the serialisers write them one by one, little-endian.
#include "model/workplane.h"

#include <cstring>

#include "model/alloc.h"
#include "model/utils.h"

// Keeps two growing arrays, one of planes and one of projections, each with a count and a current
// index, and converts single entries to and from a fixed byte layout. The same three templates
// append, free and delete for both lists, so both entry types must have iSize and szName. The
// arrays hold exactly as many entries as the count says and are resized on each change.
Plan* pPlan = nullptr;
int iNbPlan = 0;
int iCurPlan = 0;
Proj* pProj = nullptr;
int iNbProj = 0;
int iCurProj = 0;

namespace {

void StorePoints(uint8_t* p, const float* v, int n)
{
    for (int i = 0; i < n; i++)
        StoreFloat(p + 4 * i, v[i]);
}

void LoadPoints(const uint8_t* p, float* v, int n)
{
    for (int i = 0; i < n; i++)
        v[i] = LoadFloat(p + 4 * i);
}

// Grows by one entry: two planes of 80 bytes go from 160 to 240. The count rises only after the
// allocation succeeds, so a failure returns 0 with the count unchanged. The item must not lie in
// the list itself, which may move before the copy.
template <typename T> int Append(T** list, int* count, const T* item, int32_t size)
{
    int n = *count;
    if (n <= 0 || !*list) {
        if (*list)
            ALLOCPTR(list, 0, 0);
        n = 0;
        if (!ALLOCPTR(list, 0, (int)sizeof(T)))
            return 0;
    } else if (!ALLOCPTR(list, n * (int)sizeof(T), (n + 1) * (int)sizeof(T))) {
        return 0;
    }
    (*list)[n] = *item;
    (*list)[n].iSize = size;
    (*list)[n].szName[sizeof(item->szName) - 1] = 0;
    *count = n + 1;
    return 1;
}

template <typename T> void FreeAll(T** list, int* count, int* current)
{
    if (*list)
        ALLOCPTR(list, 0, 0);
    *list = nullptr;
    *count = 0;
    *current = 0;
}

// Beeps on an empty list. With 3 entries and current 1, one entry moves down from place 2 to 1,
// the count becomes 2 and current 0.
template <typename T> void DeleteCurrent(T** list, int* count, int* current)
{
    if (*count <= 0 || !*list) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    // An index out of range falls back to the first entry.
    int k = (*current >= 0 && *current < *count) ? *current : 0;
    memmove(*list + k, *list + k + 1, (size_t)(*count - k - 1) * sizeof(T));
    (*count)--;
    if (*count == 0)
        ALLOCPTR(list, 0, 0);
    else
        ALLOCPTR(list, -1, *count * (int)sizeof(T));
    *current = 0;
}

}  // namespace

// Layout: size at 0, name at 4, nine floats at 44, ending at 44 + 36 = 80.
void Plan_ToStored(const Plan* plan, uint8_t out[PLAN_STORED_SIZE])
{
    StoreInt32(out, PLAN_STORED_SIZE);
    memcpy(out + 4, plan->szName, 40);
    StorePoints(out + 44, &plan->flPoint[0][0], 9);
}

void Plan_FromStored(Plan* plan, const uint8_t in[PLAN_STORED_SIZE])
{
    // The size in the stored bytes is ignored, and the name is cut to 39 characters so that it
    // always ends.
    plan->iSize = PLAN_STORED_SIZE;
    memcpy(plan->szName, in + 4, 40);
    plan->szName[39] = 0;
    LoadPoints(in + 44, &plan->flPoint[0][0], 9);
}

void Proj_ToStored(const Proj* proj, uint8_t out[PROJ_STORED_SIZE])
{
    StoreInt32(out, PROJ_STORED_SIZE);
    memcpy(out + 4, proj->szName, 40);
    StorePoints(out + 44, &proj->flPoint[0][0], 9);
    // The plane's floats end at 80; three more floats each bring the offsets to 92 and 104.
    StorePoints(out + 80, proj->flDirStart, 3);
    StorePoints(out + 92, proj->flDirEnd, 3);
}

void Proj_FromStored(Proj* proj, const uint8_t in[PROJ_STORED_SIZE])
{
    proj->iSize = PROJ_STORED_SIZE;
    memcpy(proj->szName, in + 4, 40);
    proj->szName[39] = 0;
    LoadPoints(in + 44, &proj->flPoint[0][0], 9);
    LoadPoints(in + 80, proj->flDirStart, 3);
    LoadPoints(in + 92, proj->flDirEnd, 3);
}

// The new entry goes last and does not become current.
int Plan_Add(const Plan* plan) { return Append(&pPlan, &iNbPlan, plan, PLAN_STORED_SIZE); }

int Proj_Add(const Proj* proj) { return Append(&pProj, &iNbProj, proj, PROJ_STORED_SIZE); }

void Plan_FreeAll(void) { FreeAll(&pPlan, &iNbPlan, &iCurPlan); }

void Proj_FreeAll(void) { FreeAll(&pProj, &iNbProj, &iCurProj); }

void Plan_DeleteCurrent(void) { DeleteCurrent(&pPlan, &iNbPlan, &iCurPlan); }

void Proj_DeleteCurrent(void) { DeleteCurrent(&pProj, &iNbProj, &iCurProj); }
