// The Boolean engine's records, pools and operation state. One operation at
// a time lives in these module-wide pools of small records addressed by
// 16-bit handles (element 0 of every pool is never used); every stage
// reports through iBoolResult and stops at the first code other than 1000.
#pragma once

#include <stdint.h>

#include "sdk/velmora.h"

#include "booleen/booleen.h"

// ---- result codes --------------------------------------------------------------
enum {
    BOOL_OK = 1000,
    BOOL_ERR_ORIENTATION = 1,      // "facettes d'orientation non homogène"
    BOOL_ERR_NULL_FACET = 2,       // "facette de surface nulle"
    BOOL_ERR_OPEN_A = 3,           // "objet A non clos"
    BOOL_ERR_OPEN_B = 4,           // "objet B non clos"
    BOOL_ERR_SELF_CROSSING = 5,    // "facette autosécante ou autotangente"
    BOOL_ERR_MEMORY = 6,           // "manque de mémoire pour les calculs"
    BOOL_ERR_RESULT_MEMORY = 7,    // "manque de mémoire pour l'objet final"
    BOOL_ERR_TOO_COMPLEX = 8,      // "objet intermédiaire trop complexe"
    BOOL_ERR_FOUR_EDGES = 9,       // "plus de 4 vecteurs issus d'un point"
    BOOL_ERR_ACTION = 10,          // "code action incorrect"
    BOOL_ERR_TOO_MANY_NODES = 11,  // "nb de noeuds d'un objet > max"
    BOOL_ERR_TWO_OBJECTS = 12,     // "il faut sélectionner 2 objets"
};

// ---- action codes (iBoolAction) --------------------------------------------------
enum {
    BOOL_UNION = 1,
    BOOL_INTERSECTION = 2,
    BOOL_A_MINUS_B = 3,
    BOOL_B_MINUS_A = 4,
    BOOL_SYM_DIFFERENCE = 5,
    BOOL_ENVELOPE = 6,
    BOOL_ENVELOPE_SWAPPED = 7,
    BOOL_INV_ENVELOPE = 8,
    BOOL_INV_ENVELOPE_SWAPPED = 9,
    BOOL_PROFILE = 10,
    BOOL_MEASURE = 11,
    BOOL_CLOSED_TEST = 12,
    BOOL_NO_OPERATION = 13,
};

// ---- limits -------------------------------------------------------------------------
enum {
    BOOL_POOL_MAX = 32766,        // records of any pool
    BOOL_NODE_INDEX_MAX = 16383,  // largest node index a facet record can name (14 bits)
    BOOL_OUT_NODE_MAX = 16382,    // result nodes
    BOOL_INDEX_MASK = 0x3FFF,
    BOOL_EDGE_VIRTUAL = 0x4000,  // the edge leaving this node has no segment
    BOOL_EDGE_SHARED = 0x8000,
};

// BoolObject facet flags (the model facet's bits moved up).
enum {
    BOOLOBJ_TRANSPARENT = 0x8000,
    BOOLOBJ_FLAG_2 = 0x4000,
    BOOLOBJ_OWN_LIST = 0x2000,
    BOOLOBJ_TRIANGLE = 0x1000,
    BOOLOBJ_FLAG_20 = 0x0400,
    BOOLOBJ_MATERIAL = 0x0300,
};

// ---- records -------------------------------------------------------------------------
// A node. outIndex is, by stage: the free chain, the clean-up's union parent
// (negative at a root: minus the set size), the node's cut record (`cut`)
// during the intersection and result stages, its result index once the
// result tables are open.
struct BoolNode {
    float x, y, z;
    int16_t firstEdge;  // chain of the edges whose low node this is
    int16_t outIndex;
};

// An edge between two nodes, low < high. mergeLink is the clean-up's merged
// edge and later the list of cut points on the edge (`cutPoints`).
struct BoolEdge {
    int16_t nextEdge;
    int16_t nodeLow, nodeHigh;
    uint16_t flags;     // 0x8000 shared, 0x4000 virtual
    int16_t facetBack;  // runs high to low
    int16_t facetFore;  // runs low to high
    int16_t mergeLink;
    int16_t useCount;
    int32_t cutKind;  // 0 plain, 1 cut edge, 2 cut edge of a coplanar contact
    int32_t workMark;
};

// The fixed part of a facet record of the byte pool; nEdge edge handles follow.
struct BoolFacet {
    uint16_t flags, colour, word3, spare;
    int32_t done;
    int32_t planeDone;
    int32_t planeSide;
    int32_t side;
    int16_t self;
    int16_t box;
    int16_t plane;
    int16_t cutEdges;
    int16_t donePairs;
    int16_t pendingCommon;
    int16_t nEdge;
    int16_t edge[1];  // nEdge entries (the record is sized for them)
};

struct BoolPlane {
    double a, b, c, d;
    int16_t coplanar;  // union-find parents, minus the class size at a root
    int16_t parallel;
};

struct BoolCut {
    int16_t nodeA, nodeB;
    int16_t onEdges, facets, links;
    int16_t parent;
    int32_t fromA;
    int32_t live;  // 0 provisional, 1 on a segment, 2 merged, 3 kept
};

struct BoolBox {
    float min[3], max[3];
    uint16_t parent, next, child, facet;
};

struct BoxMergeEntry {
    float cost;
    int16_t edge;
    int16_t stale;
};

// The object form exchanged with the model: header of four u16 counts, then
// x[n], y[n], z[n], the segment table u16[n][4] and the packed facets.
struct BoolObject {
    uint16_t nbNode, nbSegment, zero, nbFacet;
};

// ---- operation state ---------------------------------------------------------------------
extern int iBoolAction;
extern int iBoolResult;
extern int iBoolWarning;
extern int bBoolSwapped;
extern int bBoolReverseOut;
extern int bOuvertA, bOuvertB;
extern BoolObject* pBoolResult;

extern BoolNode* pBoolNode;
extern int iNbBoolNode, iMaxBoolNode, iFreeBoolNode;
extern BoolEdge* pBoolEdge;
extern int iNbBoolEdge, iMaxBoolEdge, iFreeBoolEdge, iFreeBoolEdgeLater;
extern int32_t* pBoolFacetHandle;
extern int iNbBoolFacet, iMaxBoolFacet, iFreeBoolHandle;
extern uint8_t* pBoolFacetPool;
extern int iBoolFacetPoolUsed, iBoolFacetPoolSize;
extern BoolPlane* pBoolPlane;
extern int iNbBoolPlane, iMaxBoolPlane;
extern BoolCut* pBoolCut;
extern int iNbBoolCut, iMaxBoolCut, iFreeBoolCut;
extern BoolBox* pBoolBox;
extern BoxMergeEntry* pBoolBoxLink;
extern int iNbBoolBox, iMaxBoolBox;

extern int16_t* pBoolNodeMap;
extern int16_t* pBoolFacetListA;
extern int iNbBoolFacetA;
extern int16_t* pBoolFacetListB;
extern int iNbBoolFacetB;
extern int iLastFacetA;
extern struct RamBTree* pBoolTreeA;
extern struct RamBTree* pBoolTreeB;
extern float flBoolMin[3], flBoolMax[3];

extern int iBoolRemoved;
extern int iNbClosedEdge, iNbOpenEdge, iOpenEdgeList;
extern int iFirstEdgeOfObject, iFirstFacetOfObject, iNbLiveEdge;
extern int iUnitedHead, iUnitedTail;
extern int bBoolNodesMerged;

extern double flBoolVolume, flBoolCubeSide;
extern float flBoolCentre[3];

// Tolerances of the intersection and result stages, in model units: set by
// the driver from the size of the operands (Bool_SetScale).
// Left by the last plane creation: 1 when the record kept the caller's sign.
extern int bPlaneSameSide;

extern double flBoolEps;    // points and planes that coincide (1e-7 at unit scale)
extern double flBoolSlack;  // boxes and merges (0.0006 for operands of unit size)

// ---- records and pools (pools.cpp) ----------------------------------------------------------
void Bool_ErrorBox(void);
// After a result was written with segments dropped (iBoolWarning 9).
void Bool_WarningBox(void);
const char* Bool_ErrorText(int code);
void Bool_ResetEngine(int nodeCapacity);
int Bool_AllocPools(int withIntersection);
void Bool_FreePools(void);
void Bool_SetScale(void);

int BoolNode_New(float x, float y, float z);
void BoolNode_Free(int node);
int BoolEdge_New(int low, int high);
int BoolEdge_Find(int low, int high);
int BoolEdge_Get(int a, int b);
int BoolFacet_NewHandle(void);
int BoolFacet_New(int n, int flags, int colour, int word3);
BoolFacet* BoolFacet_Get(int handle);
int BoolFacet_HasRecord(int handle);
int BoolFacet_FirstNode(const BoolFacet* facet);
int BoolFacet_EdgeSlot(int edge, const BoolFacet* facet);
int BoolFacet_OtherNode(int edge, int node);
int BoolHandle_NewSpare(void);
void BoolHandle_FreeSpare(int handle);
int BoolHandle_Find(int handle);
void BoolHandle_Union(int a, int b);
int BoolPlane_New(double* a, double* b, double* c, double* d);
int BoolPlane_FindCoplanar(int plane);
int BoolPlane_FindParallel(int plane);
void BoolPlane_UnionCoplanar(int p, int q);
void BoolPlane_UnionParallel(int p, int q);
void BoolObject_Empty(BoolObject** object);
// Grows a pool of fixed-size records by the engine's rule; 0 with code 8 at
// the limit.
int Bool_GrowPool(void** pool, int* capacity, int recordSize);

// Little accessors of the BoolObject block.
inline float* BoolObject_X(BoolObject* o) { return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(o) + 8); }
inline float* BoolObject_Y(BoolObject* o) { return BoolObject_X(o) + o->nbNode; }
inline float* BoolObject_Z(BoolObject* o) { return BoolObject_X(o) + 2 * o->nbNode; }
inline uint16_t* BoolObject_Segments(BoolObject* o)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(o) + 8 + 12 * o->nbNode);
}
inline uint8_t* BoolObject_Facets(BoolObject* o) { return reinterpret_cast<uint8_t*>(o) + 8 + 20 * o->nbNode; }
// Bytes of the facet record at p.
int BoolObject_FacetRecordSize(const uint8_t* p);

// ---- list cells (listpai.cpp) ------------------------------------------------------------------
int ListPai_Init(void);
void ListPai_FreeAll(void);
int ListPai_New(int value, int next);
int ListPai_Value(int cell);
int ListPai_Next(int cell);
int ListPai_SetValue(int cell, int value);
int ListPai_SetNext(int cell, int next);
int ListPai_FreeCell(int cell);
int ListPai_Walk(int* list);
int ListPai_Pop(int* list);
int ListPai_Find(int value, int list);
int ListPai_FindBefore(int value, int list);
int ListPai_Count(int list);
int ListPai_Last(int list);
// Pushes value in front of *list; 0 with code 8 when the pool is exhausted.
int ListPai_Push(int* list, int value);
// Pushes value unless the list already holds it; 0 only on exhaustion.
int ListPai_AddUnique(int* list, int value);
// Removes the first cell holding value; 1 when one was removed.
int ListPai_Remove(int* list, int value);
// Frees every cell of *list and empties it.
void ListPai_FreeList(int* list);
extern int iMaxListPai;

// ---- float-key tree (rambtree.cpp) ---------------------------------------------------------------
struct RamBTree* RamBTree_New(void);
void RamBTree_Free(struct RamBTree** tree);
int RamBTree_Insert(float key, int32_t value, struct RamBTree* tree);
int RamBTree_First(float* key, int32_t* value, struct RamBTree* tree);
int RamBTree_Next(float* key, int32_t* value, struct RamBTree* tree);
int RamBTree_Find(float key, int32_t* value, struct RamBTree* tree);
int RamBTree_Delete(float* key, int32_t* value, struct RamBTree* tree);
int RamBTree_IsEmpty(const struct RamBTree* tree);

// ---- axes, bit sets, diagnostic drawing (util.cpp) ----------------------------------------------------
int Bool_DominantAxis(const double n[3]);
void Bool_OtherAxes(int k, int* u, int* v, int* w);
double Bool_BoxVolume(const float min[3], const float max[3]);
int BitSet_Test(const uint8_t* set, int i);
void BitSet_Set(uint8_t* set, int i);
void BitSet_Clear(uint8_t* set, int i);

extern HDC hBoolDC;
extern HPEN hBoolOldPen;
extern HPEN hPenBlack, hPenDot, hPenGrey, hPenWhite, hPenGreen;
void BoolDebug_OpenPens(void);
void BoolDebug_ClosePens(void);
void BoolDebug_SelectPen(int pen);
void BoolDebug_LinePoints(const float p[3], const float q[3]);
void BoolDebug_Line(int p, int q);
void BoolDebug_DrawEdge(int edge);
void BoolDebug_DrawEdgeDotted(int edge);
void BoolDebug_DrawFacet(int facet);
void BoolDebug_DrawFacetChain(int facet);
void BoolDebug_ShowFacet(int facet, int n);

// ---- conversion, entry, clean-up, writer, measure ----------------------------------------------------
int Boolean_ObjectToBoolObject(int layer, int object, BoolObject** result);
void Boolean_BoolObjectToObject(int layerNumber, BoolObject* result, int command);

void EnterOb_Enter(BoolObject** object, int16_t** facetList, int* facetCount, int reverse, int open);
int EnterOb_Node(int index);
void BoolFacet_SetEdge(int a, int b, int flags, int slot, int facet);
void BoolFacet_Remove(int facet);
void EnterOb_ReportOpen(void);

void Clean_CleanObject(int open);

void Bool_OpenOutput(void);
int Bool_OutNode(int node);
void Bool_OutSegment(int edge);
void Bool_OutEdgeNodes(int edge);
void Bool_OutFacet(int facet);
void Bool_OutRemoved(void);
void Bool_End(int code);
extern int iNbBoolOutNode, iNbBoolOutSeg, iNbBoolOutFacet, iBoolOutFacetUsed;
extern int bBoolOutputOpen;

void Bool_Measure(void);

// ---- hierarchy, intersection, result -----------------------------------------------------------------
void SetupBo_BuildHierarchy(HANDLE trace, int16_t** rootList, int* rootCount);
int SetupBo_TopBox(const int16_t* roots, int count);
int SetupBo_NewBox(const float min[3], const float max[3]);
int SetupBo_BoxInside(int inner, int outer);

void Cross_IntersectSolids(int rootA, int rootB);
void Genere_BuildResult(void);
// Whether each operand was entered reversed (its complement), set by the driver.
extern int bBoolReversedA, bBoolReversedB;

// The driver (plugin.cpp).
void Boolean_Compute(BoolObject* first, BoolObject* second);
int Boolean_IsOpen(BoolObject* object);
