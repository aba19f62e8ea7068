// Working planes and projection systems as data: the two named lists of
// construction references (a plane by three points, a projection by a plane
// and a direction), their current entries and their stored forms.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Plan {
    int32_t iSize;  // always 80
    char szName[40];
    float flPoint[3][3];
} Plan;

typedef struct Proj {
    int32_t iSize;  // always 104
    char szName[40];
    float flPoint[3][3];  // the projection plane
    float flDirStart[3];  // the direction segment
    float flDirEnd[3];
} Proj;

enum { PLAN_STORED_SIZE = 80, PROJ_STORED_SIZE = 104 };

extern Plan* pPlan;
extern int iNbPlan;
extern int iCurPlan;
extern Proj* pProj;
extern int iNbProj;
extern int iCurProj;

void Plan_ToStored(const Plan* plan, uint8_t out[PLAN_STORED_SIZE]);
void Plan_FromStored(Plan* plan, const uint8_t in[PLAN_STORED_SIZE]);
void Proj_ToStored(const Proj* proj, uint8_t out[PROJ_STORED_SIZE]);
void Proj_FromStored(Proj* proj, const uint8_t in[PROJ_STORED_SIZE]);

// Appends an entry (the size field is set); 1 on success.
int Plan_Add(const Plan* plan);
int Proj_Add(const Proj* proj);
void Plan_FreeAll(void);
void Proj_FreeAll(void);
// Commands 609 and 611: removes the current entry; the first becomes current.
void Plan_DeleteCurrent(void);
void Proj_DeleteCurrent(void);

#ifdef __cplusplus
}
#endif
