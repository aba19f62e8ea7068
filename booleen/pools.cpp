// Engine pools: the records of one operation (nodes, edges, facets in a byte
// pool behind a handle table, planes, cut records, boxes), their
// growth, creation and look-up, and the result codes with the user's
// messages.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "booleen/engine.h"

// Nodes, edges, planes and cuts live in growable arrays indexed from 1, while facets are
// variable-length records reached through a handle table. Bool_ResetEngine sets the starting
// capacities, Bool_AllocPools allocates them, the creation functions grow them on demand and
// Bool_FreePools releases them. Growth can move an array, so indexes and handles stay valid while
// pointers and references do not. Creation returns 0 on failure and leaves the reason in
// iBoolResult, which callers must test. Planes and record-less handles also form union-find
// classes stored inside their own entries.
int iBoolAction = 0;
int iBoolResult = BOOL_OK;
// A warning does not stop the operation by itself; Bool_End reads it when it assembles the result,
// and code 6 empties that result.
int iBoolWarning = 0;
int bBoolSwapped = 0;
// Bool_OutFacet writes a facet in its stored order when its side equals this value, and backwards
// otherwise.
int bBoolReverseOut = 0;
int bOuvertA = 0, bOuvertB = 0;
// Bool_End resizes and fills this block; the caller of the operation frees it.
BoolObject* pBoolResult = nullptr;

BoolNode* pBoolNode = nullptr;
// Freed nodes are chained through outIndex, starting at iFreeBoolNode; -1 means none.
int iNbBoolNode = 0, iMaxBoolNode = 0, iFreeBoolNode = -1;
BoolEdge* pBoolEdge = nullptr;
// iFreeBoolEdge heads the reusable edges, chained through nextEdge.
int iNbBoolEdge = 0, iMaxBoolEdge = 0, iFreeBoolEdge = -1, iFreeBoolEdgeLater = -1;
// An entry of zero or more is the byte offset of a facet record; a negative entry means the handle
// has no record.
int32_t* pBoolFacetHandle = nullptr;
int iNbBoolFacet = 0, iMaxBoolFacet = 0, iFreeBoolHandle = 0;
uint8_t* pBoolFacetPool = nullptr;
int iBoolFacetPoolUsed = 0, iBoolFacetPoolSize = 0;
BoolPlane* pBoolPlane = nullptr;
int iNbBoolPlane = 0, iMaxBoolPlane = 0;
BoolCut* pBoolCut = nullptr;
int iNbBoolCut = 0, iMaxBoolCut = 0, iFreeBoolCut = -1;
BoolBox* pBoolBox = nullptr;
// Runs parallel to pBoolBox and is allocated with the same starting capacity.
BoxMergeEntry* pBoolBoxLink = nullptr;
int iNbBoolBox = 0, iMaxBoolBox = 0;

int16_t* pBoolNodeMap = nullptr;
int16_t* pBoolFacetListA = nullptr;
int iNbBoolFacetA = 0;
int16_t* pBoolFacetListB = nullptr;
int iNbBoolFacetB = 0;
int iLastFacetA = 0;
RamBTree* pBoolTreeA = nullptr;
RamBTree* pBoolTreeB = nullptr;
float flBoolMin[3], flBoolMax[3];

// Head of a facet list linked through the self field; Bool_OutRemoved restores self as it takes
// each facet off. 0 ends the list.
int iBoolRemoved = 0;
int iNbClosedEdge = 0, iNbOpenEdge = 0, iOpenEdgeList = -1;
int iFirstEdgeOfObject = 0, iFirstFacetOfObject = 0, iNbLiveEdge = 0;
// List of handles that BoolHandle_Union has placed under another, newest at the head.
int iUnitedHead = 0, iUnitedTail = 0;
int bBoolNodesMerged = 0;

double flBoolVolume = 0, flBoolCubeSide = 0;
float flBoolCentre[3];

// Starting tolerances, in force until Bool_SetScale replaces them with values fitted to the
// operands.
double flBoolEps = 1e-7;
double flBoolSlack = 0.0006;

namespace {

// Bytes before the edge list; each edge adds two more and the sum is rounded up, so 30 bytes would
// occupy 32.
constexpr int kFacetFixed = static_cast<int>(offsetof(BoolFacet, edge));

// Facet records are kept 4-byte aligned inside the byte pool.
int FacetRecordBytes(int n) { return (kFacetFixed + 2 * n + 3) & ~3; }

// Indexed by error code. Some literals are split because a hex escape swallows every hex digit
// after it: without the break, the "ca" of "cante" would become part of the character code.
const char* const kMessages[13] = {
    "",
    "facettes d'orientation non homog\xE8ne",
    "facette de surface nulle",
    "objet A non clos",
    "objet B non clos",
    "facette autos\xE9"
    "cante ou autotangente",
    "manque de m\xE9moire pour les calculs",
    "manque de m\xE9moire pour l'objet final",
    "objet interm\xE9"
    "diaire trop complexe",
    "plus de 4 vecteurs issus d'un point",
    "code action incorrect",
    "nb de noeuds d'un objet > max",
    "il faut s\xE9lectionner 2 objets",
};

// Skips null arrays, so it also works after an allocation that failed halfway.
template <typename T> void FreeArray(T** array)
{
    if (*array)
        AllocPtr2_(array, 0, 0, __FILE__, __LINE__);
    *array = nullptr;
}

}  // namespace

const char* Bool_ErrorText(int code)
{
    // The sign is ignored, so 9 and -9 give the same text; 0 and anything beyond 12 give null.
    const int a = code < 0 ? -code : code;
    return a >= 1 && a <= 12 ? kMessages[a] : nullptr;
}

void Bool_ErrorBox(void)
{
    if (iBoolResult == BOOL_OK)
        return;
    const char* text = Bool_ErrorText(iBoolResult);
    char internal[120];
    if (!text) {
        // A stage found its records inconsistent and stopped: the operation
        // wrote nothing, and the user must know it did not happen.
        std::snprintf(internal, sizeof internal,
                      "incoh\xE9rence interne (%d) : calcul abandonn\xE9, objets inchang\xE9s", iBoolResult);
        text = internal;
    }
    MessageBeep(0);
    MessageBox(GetFocus(), text,
               "Erreur sur op\xE9ration bool\xE9"
               "enne",
               MB_OK | MB_ICONEXCLAMATION);
}

void Bool_WarningBox(void)
{
    // The result was written, but some of its segments found no room in the
    // result's four-neighbour table: the user must know that the wire frame
    // is incomplete.
    MessageBeep(0);
    // Takes the text straight from the table because iBoolResult is still BOOL_OK here and
    // Bool_ErrorBox would show nothing.
    MessageBox(GetFocus(), kMessages[BOOL_ERR_FOUR_EDGES],
               "Erreur sur op\xE9ration bool\xE9"
               "enne",
               MB_OK | MB_ICONEXCLAMATION);
}

// Works in two modes: with a null pool it allocates the capacity already in *capacity, otherwise
// it enlarges the array. *capacity changes only after a successful allocation, so a failed growth
// leaves the old pool and its size in agreement.
int Bool_GrowPool(void** pool, int* capacity, int recordSize)
{
    int cap = *capacity;
    if (*pool && cap >= BOOL_POOL_MAX) {
        iBoolResult = BOOL_ERR_TOO_COMPLEX;
        return 0;
    }
    int grown;
    if (!*pool) {
        grown = cap < 1 ? 1 : cap;
        if (grown > BOOL_POOL_MAX)
            grown = BOOL_POOL_MAX;
        // One record more than the capacity is allocated because indexes start at 1 and the last
        // one equals the capacity.
        if (!AllocPtr2_(pool, 0, (grown + 1) * recordSize, __FILE__, __LINE__)) {
            iBoolResult = BOOL_ERR_MEMORY;
            return 0;
        }
    } else {
        // Grows by a twentieth plus 3, so 100 becomes 108 and even a tiny pool makes progress.
        const int step = cap / 20 + 3;
        grown = cap + step;
        // When another step of the same size would pass the 16-bit index range, go straight to the
        // limit. From 30000 the step is 1503, and 31503 exceeds 31263, so the pool takes
        // BOOL_POOL_MAX.
        if (grown > 32767 - (step + 1))
            grown = BOOL_POOL_MAX;
        if (!AllocPtr2_(pool, (cap + 1) * recordSize, (grown + 1) * recordSize, __FILE__, __LINE__)) {
            iBoolResult = BOOL_ERR_MEMORY;
            return 0;
        }
    }
    *capacity = grown;
    return 1;
}

// Room for one more record of a pool whose count is *count; 0 with the code.
static int PoolRoom(void** pool, int count, int* capacity, int recordSize)
{
    // A count below the capacity is enough: with capacity 4 and 3 records, the next index is 4,
    // which the extra slot covers.
    if (*pool && count < *capacity)
        return 1;
    if (count >= BOOL_POOL_MAX) {
        iBoolResult = BOOL_ERR_TOO_COMPLEX;
        return 0;
    }
    return Bool_GrowPool(pool, capacity, recordSize);
}

void Bool_ResetEngine(int nodeCapacity)
{
    // Pointers are cleared below without being freed, so the pools of the previous operation must
    // already have been released.
    iNbBoolNode = iNbBoolEdge = iNbBoolFacet = iNbBoolPlane = iNbBoolCut = iNbBoolBox = 0;
    if (nodeCapacity < 4)
        nodeCapacity = 4;
    if (nodeCapacity > BOOL_POOL_MAX)
        nodeCapacity = BOOL_POOL_MAX;
    iMaxBoolNode = nodeCapacity;
    iMaxBoolEdge = nodeCapacity;
    // Expects about four nodes per facet: 100 nodes give 25 facets and, at 48 bytes each, a
    // 1200-byte facet pool.
    iMaxBoolFacet = nodeCapacity / 4 < 4 ? 4 : nodeCapacity / 4;
    iBoolFacetPoolSize = 48 * iMaxBoolFacet;
    iBoolFacetPoolUsed = 0;
    // Planes and cuts start small and depend on growth.
    iMaxBoolPlane = 4;
    iMaxBoolCut = 1;
    iMaxBoolBox = iMaxBoolFacet;
    pBoolNode = nullptr;
    pBoolEdge = nullptr;
    pBoolFacetHandle = nullptr;
    pBoolFacetPool = nullptr;
    pBoolPlane = nullptr;
    pBoolCut = nullptr;
    pBoolBox = nullptr;
    pBoolBoxLink = nullptr;
    pBoolNodeMap = nullptr;
    pBoolFacetListA = pBoolFacetListB = nullptr;
    iNbBoolFacetA = iNbBoolFacetB = 0;
    // Node, edge and cut free lists end at -1 while the handle list ends at 0; the creation
    // functions test for a value above 0, which suits both.
    iFreeBoolNode = iFreeBoolEdge = iFreeBoolEdgeLater = iFreeBoolCut = -1;
    iFreeBoolHandle = 0;
    iUnitedHead = iUnitedTail = 0;
    iBoolRemoved = 0;
    iLastFacetA = 0;
    pBoolTreeA = pBoolTreeB = nullptr;
    flBoolEps = 1e-7;
    flBoolSlack = 0.0006;
    ListPai_Init();
}

int Bool_AllocPools(int withIntersection)
{
    // Grow from an empty pointer allocates the starting capacity.
    if (!Bool_GrowPool(reinterpret_cast<void**>(&pBoolNode), &iMaxBoolNode, sizeof(BoolNode)) ||
        !Bool_GrowPool(reinterpret_cast<void**>(&pBoolEdge), &iMaxBoolEdge, sizeof(BoolEdge)) ||
        !Bool_GrowPool(reinterpret_cast<void**>(&pBoolFacetHandle), &iMaxBoolFacet, sizeof(int32_t)) ||
        !Bool_GrowPool(reinterpret_cast<void**>(&pBoolPlane), &iMaxBoolPlane, sizeof(BoolPlane)))
        return 0;
    // Sized in bytes rather than records, so it bypasses Bool_GrowPool and its record limit.
    if (!AllocPtr2_(&pBoolFacetPool, 0, iBoolFacetPoolSize, __FILE__, __LINE__)) {
        iBoolResult = BOOL_ERR_MEMORY;
        return 0;
    }
    if (withIntersection) {
        // Copied first because Bool_GrowPool writes the capacity back; both box arrays must start
        // from the same value.
        int boxes = iMaxBoolBox;
        if (!Bool_GrowPool(reinterpret_cast<void**>(&pBoolBox), &iMaxBoolBox, sizeof(BoolBox)) ||
            !Bool_GrowPool(reinterpret_cast<void**>(&pBoolBoxLink), &boxes, sizeof(BoxMergeEntry)) ||
            !Bool_GrowPool(reinterpret_cast<void**>(&pBoolCut), &iMaxBoolCut, sizeof(BoolCut)))
            return 0;
    }
    return 1;
}

void Bool_FreePools(void)
{
    // Counts are cleared together with the arrays, so look-ups such as BoolFacet_HasRecord answer
    // no afterwards.
    FreeArray(&pBoolNodeMap);
    FreeArray(&pBoolNode);
    FreeArray(&pBoolCut);
    FreeArray(&pBoolEdge);
    FreeArray(&pBoolFacetHandle);
    FreeArray(&pBoolPlane);
    FreeArray(&pBoolFacetPool);
    FreeArray(&pBoolBox);
    FreeArray(&pBoolBoxLink);
    FreeArray(&pBoolFacetListA);
    FreeArray(&pBoolFacetListB);
    iNbBoolFacetA = iNbBoolFacetB = 0;
    iNbBoolNode = iNbBoolEdge = iNbBoolFacet = iNbBoolPlane = iNbBoolCut = iNbBoolBox = 0;
}

void Bool_SetScale(void)
{
    // The stages compare positions with tolerances sized for models of a few
    // units; scale them with the operands so that large and small models are
    // cut with the same relative care.
    double s = 0;
    // Inverted infinite bounds let the first node set both ends. With no nodes the differences are
    // negative infinity and size stays 0.
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (int i = 1; i <= iNbBoolNode; i++) {
        const BoolNode& n = pBoolNode[i];
        const double c[3] = {n.x, n.y, n.z};
        for (int k = 0; k < 3; k++) {
            s = std::fmax(s, std::fabs(c[k]));
            lo[k] = std::fmin(lo[k], c[k]);
            hi[k] = std::fmax(hi[k], c[k]);
        }
    }
    double size = 0;
    for (int k = 0; k < 3; k++)
        size = std::fmax(size, hi[k] - lo[k]);
    // Keeps the tolerance above zero even when every node sits at the origin.
    if (!(s > 1e-6))
        s = 1e-6;
    // Positions coincide within the rounding of their coordinates, which
    // grows with the distance from the origin. Boxes widen and crossings
    // merge within a fraction of the operands' own size: scaled by the
    // distance instead, a small solid far out would have its crossings
    // merged across its whole width. Never below what coincides.
    flBoolEps = 2e-7 * s;
    // Near the origin, s = 2 and size 2 give eps 4e-7 and slack 1.2e-3. With s = 10000 and the
    // same size, eps is 2e-3 and becomes the slack too.
    flBoolSlack = std::fmax(6e-4 * size, flBoolEps);
}

// ---- nodes -------------------------------------------------------------------------------

int BoolNode_New(float x, float y, float z)
{
    int n;
    // A freed record is reused before the pool grows, so a new node's index is not necessarily the
    // highest.
    if (iFreeBoolNode > 0) {
        n = iFreeBoolNode;
        iFreeBoolNode = pBoolNode[n].outIndex;
    } else {
        // May move pBoolNode; a reference taken before this call is no longer valid.
        if (!PoolRoom(reinterpret_cast<void**>(&pBoolNode), iNbBoolNode, &iMaxBoolNode, sizeof(BoolNode)))
            return 0;
        n = ++iNbBoolNode;
    }
    BoolNode& r = pBoolNode[n];
    r.x = x;
    r.y = y;
    r.z = z;
    // -1 marks an empty edge chain; BoolEdge_New links edges in from here.
    r.firstEdge = -1;
    r.outIndex = -1;
    return n;
}

void BoolNode_Free(int node)
{
    if (node <= 0)
        return;
    // The free link shares outIndex with the result numbering, so a freed node must no longer be
    // used for output.
    pBoolNode[node].outIndex = static_cast<int16_t>(iFreeBoolNode);
    iFreeBoolNode = node;
}

// ---- edges -------------------------------------------------------------------------------

int BoolEdge_New(int low, int high)
{
    int e;
    if (iFreeBoolEdge > 0) {
        e = iFreeBoolEdge;
        // The next free edge must be read now, because nextEdge is reused below for the node's
        // chain.
        iFreeBoolEdge = pBoolEdge[e].nextEdge;
    } else {
        if (!PoolRoom(reinterpret_cast<void**>(&pBoolEdge), iNbBoolEdge, &iMaxBoolEdge, sizeof(BoolEdge)))
            return 0;
        e = ++iNbBoolEdge;
    }
    // Counts reused records too, unlike iNbBoolEdge, which is the highest index handed out.
    iNbLiveEdge++;
    BoolEdge& r = pBoolEdge[e];
    // The edge is put at the front of the low node's chain only. The high node gets no link, so an
    // edge can be found only from its lower end.
    r.nextEdge = pBoolNode[low].firstEdge;
    pBoolNode[low].firstEdge = static_cast<int16_t>(e);
    r.nodeLow = static_cast<int16_t>(low);
    r.nodeHigh = static_cast<int16_t>(high);
    r.flags = 0;
    r.facetBack = r.facetFore = 0;
    r.mergeLink = -1;
    r.useCount = 0;
    r.cutKind = 0;
    r.workMark = 0;
    return e;
}

int BoolEdge_Find(int low, int high)
{
    // Expects the ends in the order they were stored; with the two swapped, an existing edge would
    // be missed.
    for (int e = pBoolNode[low].firstEdge; e > 0; e = pBoolEdge[e].nextEdge)
        if (pBoolEdge[e].nodeHigh == high)
            return e;
    return -1;
}

int BoolEdge_Get(int a, int b)
{
    // Sorting the ends gives each pair of nodes one edge whatever the direction: (7, 3) and (3, 7)
    // both search node 3's chain for 7.
    const int low = a < b ? a : b, high = a < b ? b : a;
    const int e = BoolEdge_Find(low, high);
    if (e > 0)
        return e;
    // A failed creation gives 0, not the -1 of a failed search.
    return BoolEdge_New(low, high);
}

int BoolFacet_OtherNode(int edge, int node)
{
    // The node must be an end of the edge; for any other node the answer is nodeLow.
    const BoolEdge& e = pBoolEdge[edge];
    return e.nodeLow == node ? e.nodeHigh : e.nodeLow;
}

// ---- facets ------------------------------------------------------------------------------

int BoolFacet_NewHandle(void)
{
    if (!PoolRoom(reinterpret_cast<void**>(&pBoolFacetHandle), iNbBoolFacet, &iMaxBoolFacet, sizeof(int32_t)))
        return 0;
    ++iNbBoolFacet;
    // The handle exists without a record until BoolFacet_New stores an offset.
    pBoolFacetHandle[iNbBoolFacet] = -1;
    return iNbBoolFacet;
}

int BoolFacet_New(int n, int flags, int colour, int word3)
{
    const int bytes = FacetRecordBytes(n);
    if (iBoolFacetPoolUsed + bytes > iBoolFacetPoolSize) {
        // A twentieth extra plus this record, so one growth is enough: 1000 bytes needing 40 more
        // become 1090. The sum is 64-bit so that it cannot overflow before the check.
        const int64_t grown = int64_t(iBoolFacetPoolSize) + iBoolFacetPoolSize / 20 + bytes;
        if (grown > INT32_MAX / 2) {
            iBoolResult = BOOL_ERR_TOO_COMPLEX;
            return 0;
        }
        // May move every facet record; BoolFacet pointers must be fetched again with
        // BoolFacet_Get.
        if (!AllocPtr2_(&pBoolFacetPool, iBoolFacetPoolSize, int(grown), __FILE__, __LINE__)) {
            iBoolResult = BOOL_ERR_MEMORY;
            return 0;
        }
        iBoolFacetPoolSize = int(grown);
    }
    // Taken before the pool's used count advances, so a failure here leaves no half-made record
    // behind.
    const int h = BoolFacet_NewHandle();
    if (!h)
        return 0;
    pBoolFacetHandle[h] = iBoolFacetPoolUsed;
    BoolFacet* f = reinterpret_cast<BoolFacet*>(pBoolFacetPool + iBoolFacetPoolUsed);
    // The edge list starts as zeros; the caller fills in the n edges afterwards.
    std::memset(f, 0, size_t(bytes));
    f->flags = static_cast<uint16_t>(flags);
    f->colour = static_cast<uint16_t>(colour);
    f->word3 = static_cast<uint16_t>(word3);
    f->self = static_cast<int16_t>(h);
    f->box = 0;
    f->plane = f->cutEdges = f->donePairs = f->pendingCommon = -1;
    f->nEdge = static_cast<int16_t>(n);
    // Advances by the rounded size, which keeps the next record aligned.
    iBoolFacetPoolUsed += bytes;
    return h;
}

BoolFacet* BoolFacet_Get(int handle)
{
    // An invalid or record-less handle yields the start of the pool, not null. Callers that are
    // unsure must ask BoolFacet_HasRecord first.
    const int32_t at = handle > 0 && handle <= iNbBoolFacet ? pBoolFacetHandle[handle] : -1;
    return reinterpret_cast<BoolFacet*>(pBoolFacetPool + (at >= 0 ? at : 0));
}

int BoolFacet_HasRecord(int handle) { return handle > 0 && handle <= iNbBoolFacet && pBoolFacetHandle[handle] >= 0; }

int BoolFacet_FirstNode(const BoolFacet* f)
{
    // With fewer than two edges there is no neighbour to tell the direction: a single edge gives
    // its low node, an empty facet 0.
    if (f->nEdge < 2)
        return f->nEdge == 1 ? pBoolEdge[f->edge[0]].nodeLow : 0;
    const BoolEdge& e0 = pBoolEdge[f->edge[0]];
    const BoolEdge& e1 = pBoolEdge[f->edge[1]];
    // The walk starts at the end of edge 0 that edge 1 does not share. Edges (3,7) and (7,9) start
    // at 3; edges (3,7) and (3,9) start at 7.
    const bool highShared = e0.nodeHigh == e1.nodeLow || e0.nodeHigh == e1.nodeHigh;
    return highShared ? e0.nodeLow : e0.nodeHigh;
}

int BoolFacet_EdgeSlot(int edge, const BoolFacet* f)
{
    for (int i = 0; i < f->nEdge; i++)
        if (f->edge[i] == edge)
            return i;
    // The 0 returned here is also a valid slot, so only iBoolResult tells the caller that the edge
    // was missing.
    iBoolResult = -2;
    return 0;
}

// ---- spare handles ----------------------------------------------------------------------------
// A record-less handle's table entry holds a chain link in its low word and
// its group parent, minus 32768, in its high word (-1 at a root).

static int LowWord(int h) { return static_cast<int16_t>(static_cast<uint32_t>(pBoolFacetHandle[h]) & 0xFFFF); }
// The cast to 16 bits restores the sign, which ParentOf relies on.
static int HighWord(int h) { return static_cast<int16_t>(static_cast<uint32_t>(pBoolFacetHandle[h]) >> 16); }
static void SetWords(int h, int low, int high)
{
    // Callers pass a negative high word, so the whole entry stays negative and cannot be mistaken
    // for a record offset.
    pBoolFacetHandle[h] =
        static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16) | static_cast<uint16_t>(low));
}

int BoolHandle_NewSpare(void)
{
    int h;
    if (iFreeBoolHandle > 0) {
        h = iFreeBoolHandle;
        // The next spare must be read before the entry is reset to -1 below.
        iFreeBoolHandle = LowWord(h);
    } else {
        h = BoolFacet_NewHandle();
        if (!h)
            return 0;
    }
    pBoolFacetHandle[h] = -1;
    return h;
}

void BoolHandle_FreeSpare(int handle)
{
    // A high word of -1 makes the freed handle a root again, out of any group it belonged to.
    SetWords(handle, iFreeBoolHandle, -1);
    iFreeBoolHandle = handle;
}

// The parent of a record-less handle, 0 at a root (or for a handle with a record).
static int ParentOf(int h)
{
    // A handle with a record uses its entry for the offset and has no room for a parent, so it can
    // only be a root.
    if (pBoolFacetHandle[h] >= 0)
        return 0;
    const int high = HighWord(h);
    // Parent 5 is stored as -32763 and comes back as 5; -1 is reserved for a root.
    return high < -1 ? high + 32768 : 0;
}

int BoolHandle_Find(int handle)
{
    int root = handle;
    for (int p; (p = ParentOf(root)) != 0;)
        root = p;
    // Second pass: point every handle on the path straight at the root to shorten later searches.
    // The low word is kept because it carries the list link.
    while (handle != root) {
        const int next = ParentOf(handle);
        SetWords(handle, LowWord(handle), root - 32768);
        handle = next;
    }
    return root;
}

void BoolHandle_Union(int a, int b)
{
    const int ra = BoolHandle_Find(a), rb = BoolHandle_Find(b);
    if (ra == rb)
        return;
    const bool recA = pBoolFacetHandle[ra] >= 0, recB = pBoolFacetHandle[rb] >= 0;
    // Two groups that each have a facet record stay separate; the call then changes nothing.
    if (recA && recB)
        return;
    int child, parent;
    // The root with a record must be the parent, since writing a parent into its entry would
    // destroy its offset. If neither has one, a's root goes under b's.
    if (recA) {
        child = rb;
        parent = ra;
    } else {
        child = ra;
        parent = rb;
    }
    // The low word links the child into the united list. After uniting 4 and then 6, the head is
    // 6, which leads to 4, and the tail remains 4.
    SetWords(child, iUnitedHead, parent - 32768);
    if (!iUnitedHead)
        iUnitedTail = child;
    iUnitedHead = child;
}

// ---- planes ------------------------------------------------------------------------------------

int bPlaneSameSide = 0;

int BoolPlane_New(double* a, double* b, double* c, double* d)
{
    if (!PoolRoom(reinterpret_cast<void**>(&pBoolPlane), iNbBoolPlane, &iMaxBoolPlane, sizeof(BoolPlane)))
        return 0;
    const int p = ++iNbBoolPlane;
    BoolPlane& r = pBoolPlane[p];
    // -1 makes the new plane the root of a class of one, both for coplanar and for parallel.
    r.coplanar = r.parallel = -1;
    const double n[3] = {*a, *b, *c};
    const int k = Bool_DominantAxis(n);
    // Gives a plane one form whichever way its normal pointed. If z is the chosen axis, (0, 0, -1,
    // 5) becomes (0, 0, 1, -5). The caller's coefficients are changed too.
    const bool negate = !(n[k] > 0);
    if (negate) {
        *a = -*a;
        *b = -*b;
        *c = -*c;
        *d = -*d;
    }
    r.a = *a;
    r.b = *b;
    r.c = *c;
    r.d = *d;
    // Tells whether the caller's normal kept its direction; the next plane created overwrites it,
    // so read it at once.
    bPlaneSameSide = negate ? 0 : 1;
    return p;
}

// A field of zero or more is the parent's index; a negative one marks a root and holds its class
// size. The member pointer lets the same code serve both kinds of class.
static int FindClass(int p, int16_t BoolPlane::*field)
{
    int root = p;
    while (pBoolPlane[root].*field >= 0)
        root = pBoolPlane[root].*field;
    // Shortens the path by linking each plane passed directly to the root.
    while (p != root) {
        const int next = pBoolPlane[p].*field;
        pBoolPlane[p].*field = static_cast<int16_t>(root);
        p = next;
    }
    return root;
}

static void UnionClass(int p, int q, int16_t BoolPlane::*field)
{
    // Both arguments must be real plane indexes, because FindClass reads the entry without a range
    // check.
    int rp = FindClass(p, field), rq = FindClass(q, field);
    if (rp == rq)
        return;
    // Sizes are stored negated: the smaller value is the larger class.
    if (pBoolPlane[rp].*field < pBoolPlane[rq].*field) {
        // Sizes add before the smaller class is linked: -3 and -2 leave -5 at the root, and the
        // other root then holds its index.
        pBoolPlane[rp].*field = static_cast<int16_t>(pBoolPlane[rp].*field + pBoolPlane[rq].*field);
        pBoolPlane[rq].*field = static_cast<int16_t>(rp);
    } else {
        // Also taken when the sizes are equal, so q's root wins a tie.
        pBoolPlane[rq].*field = static_cast<int16_t>(pBoolPlane[rq].*field + pBoolPlane[rp].*field);
        pBoolPlane[rp].*field = static_cast<int16_t>(rq);
    }
}

// A facet without a plane carries -1, which passes through as -1 instead of indexing the table.
int BoolPlane_FindCoplanar(int plane) { return plane > 0 ? FindClass(plane, &BoolPlane::coplanar) : -1; }
int BoolPlane_FindParallel(int plane) { return plane > 0 ? FindClass(plane, &BoolPlane::parallel) : -1; }
void BoolPlane_UnionParallel(int p, int q) { UnionClass(p, q, &BoolPlane::parallel); }

void BoolPlane_UnionCoplanar(int p, int q)
{
    // Coplanar planes are parallel too, so both classes are joined; joining parallel classes alone
    // leaves the coplanar ones untouched.
    const int rp = BoolPlane_FindCoplanar(p), rq = BoolPlane_FindCoplanar(q);
    BoolPlane_UnionParallel(rp, rq);
    UnionClass(rp, rq, &BoolPlane::coplanar);
}

// ---- the object block --------------------------------------------------------------------------

void BoolObject_Empty(BoolObject** object)
{
    // The block stays where it is: callers still hold its address.
    if (!*object)
        return;
    (*object)->nbNode = (*object)->nbSegment = (*object)->zero = (*object)->nbFacet = 0;
}

int BoolObject_FacetRecordSize(const uint8_t* p)
{
    // Words are assembled low byte first, matching the order in which Bool_OutFacet stores them.
    const int flags = p[0] | p[1] << 8;
    if (flags & BOOLOBJ_OWN_LIST)
        return 8 + 2 * (p[6] | p[7] << 8);
    return 14;
}
