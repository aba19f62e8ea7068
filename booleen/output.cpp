// The result writer: facets and segments written by the engine go into two
// result tables (four link slots per result node, packed facet records), and
// the end of every operation assembles them with the written nodes into the
// result BoolObject, then frees every pool of the engine.
#include <cstring>

#include "booleen/engine.h"

int iNbBoolOutNode = 0, iNbBoolOutSeg = 0, iNbBoolOutFacet = 0, iBoolOutFacetUsed = 0;
int bBoolOutputOpen = 0;

namespace {

uint16_t* pBoolOutLinks = nullptr;  // four slots per result node, 0xFFFF free
int iMaxBoolOutNode = 6;
uint8_t* pBoolOutFacets = nullptr;
int iBoolOutFacetSize = 0;

void Store16(uint8_t* p, unsigned v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

bool Failed() { return iBoolResult != BOOL_OK; }

// The slot a neighbour can free by taking n into its own row: that slot's index, -1 for none.
int Bool_OutMoveLink(int n)
{
    uint16_t* row = pBoolOutLinks + 4 * n;
    for (int i = 0; i < 4; i++) {
        const int m = row[i];
        if (m == 0xFFFF)
            continue;
        uint16_t* other = pBoolOutLinks + 4 * m;
        for (int j = 0; j < 4; j++)
            if (other[j] == 0xFFFF) {
                other[j] = static_cast<uint16_t>(n);
                return i;
            }
    }
    return -1;
}

}  // namespace

void Bool_OpenOutput(void)
{
    iNbBoolOutNode = iNbBoolOutSeg = iNbBoolOutFacet = iBoolOutFacetUsed = 0;
    if (!AllocPtr2_(&pBoolOutLinks, 0, 8 * iMaxBoolOutNode, __FILE__, __LINE__)) {
        iBoolWarning = 7;
        return;
    }
    if (iBoolOutFacetSize > 0 && !AllocPtr2_(&pBoolOutFacets, 0, iBoolOutFacetSize, __FILE__, __LINE__)) {
        iBoolWarning = 7;
        return;
    }
    for (int i = 1; i <= iNbBoolNode; i++)
        pBoolNode[i].outIndex = -1;
    bBoolOutputOpen = 1;
}

int Bool_OutNode(int node)
{
    if (node == -1)
        return -1;
    BoolNode& n = pBoolNode[node];
    if (n.outIndex >= 0)
        return n.outIndex;
    const int index = iNbBoolOutNode;
    if (index + 1 > iMaxBoolOutNode) {
        if (iMaxBoolOutNode >= BOOL_OUT_NODE_MAX) {
            iBoolResult = BOOL_ERR_TOO_COMPLEX;
            return 0;
        }
        int grown = iMaxBoolOutNode + iMaxBoolOutNode / 20 + 3;
        if (grown > BOOL_OUT_NODE_MAX)
            grown = BOOL_OUT_NODE_MAX;
        if (!AllocPtr2_(&pBoolOutLinks, 8 * iMaxBoolOutNode, 8 * grown, __FILE__, __LINE__)) {
            iBoolResult = BOOL_ERR_RESULT_MEMORY;
            return 0;
        }
        iMaxBoolOutNode = grown;
    }
    iNbBoolOutNode++;
    n.outIndex = static_cast<int16_t>(index);
    for (int k = 0; k < 4; k++)
        pBoolOutLinks[4 * index + k] = 0xFFFF;
    return index;
}

void Bool_OutSegment(int edge)
{
    const int a = Bool_OutNode(pBoolEdge[edge].nodeLow);
    if (Failed())
        return;
    const int b = Bool_OutNode(pBoolEdge[edge].nodeHigh);
    if (Failed() || a == b)
        return;
    uint16_t* ra = pBoolOutLinks + 4 * a;
    uint16_t* rb = pBoolOutLinks + 4 * b;
    int freeA = -1, freeB = -1;
    for (int k = 0; k < 4; k++) {
        if (ra[k] == b || rb[k] == a)
            return;
        if (ra[k] == 0xFFFF)
            freeA = k;
        if (rb[k] == 0xFFFF)
            freeB = k;
    }
    if (freeA >= 0) {
        ra[freeA] = static_cast<uint16_t>(b);
    } else if (freeB >= 0) {
        rb[freeB] = static_cast<uint16_t>(a);
    } else {
        int slot = Bool_OutMoveLink(a);
        if (slot >= 0) {
            ra[slot] = static_cast<uint16_t>(b);
        } else if ((slot = Bool_OutMoveLink(b)) >= 0) {
            rb[slot] = static_cast<uint16_t>(a);
        } else {
            iBoolWarning = 9;  // dropped; the operation tells the user at the end
            return;
        }
    }
    iNbBoolOutSeg++;
}

void Bool_OutEdgeNodes(int edge)
{
    Bool_OutNode(pBoolEdge[edge].nodeLow);
    if (!Failed())
        Bool_OutNode(pBoolEdge[edge].nodeHigh);
}

void Bool_OutFacet(int handle)
{
    const BoolFacet* f = BoolFacet_Get(handle);
    if (f->done)
        return;
    const int n = f->nEdge;
    if (n < 3)
        return;  // the record form has no room for fewer than three nodes
    const int size = (n == 3 || n == 4) ? 14 : 8 + 2 * n;
    if (iBoolOutFacetUsed + size > iBoolOutFacetSize) {
        const int grown = iBoolOutFacetSize + iBoolOutFacetSize / 20 + size;
        const bool ok = pBoolOutFacets ? AllocPtr2_(&pBoolOutFacets, iBoolOutFacetSize, grown, __FILE__, __LINE__)
                                       : AllocPtr2_(&pBoolOutFacets, 0, grown, __FILE__, __LINE__);
        if (!ok) {
            iBoolResult = BOOL_ERR_RESULT_MEMORY;
            return;
        }
        iBoolOutFacetSize = grown;
    }
    iNbBoolOutFacet++;
    // The writes below may not move the facet pool, but read the record again
    // before each access all the same: it lives in a growable byte pool.
    const bool forward = BoolFacet_Get(handle)->side == bBoolReverseOut;
    unsigned flags = f->flags;
    uint8_t* rec = pBoolOutFacets + iBoolOutFacetUsed;
    Store16(rec + 2, f->colour);
    Store16(rec + 4, f->word3);
    uint8_t* slots;
    if (n > 4) {
        flags |= BOOLOBJ_OWN_LIST;
        flags &= ~unsigned(BOOLOBJ_TRIANGLE);
        Store16(rec + 6, unsigned(n));
        slots = rec + 8;
    } else {
        flags &= ~unsigned(BOOLOBJ_OWN_LIST);
        if (n < 4) {
            flags |= BOOLOBJ_TRIANGLE;
            Store16(rec + 12, 0xFFFF);
        } else {
            flags &= ~unsigned(BOOLOBJ_TRIANGLE);
        }
        slots = rec + 6;
    }
    Store16(rec, flags);
    // Node j of the facet's order starts edge j; written reversed, the node
    // that starts edge j in the written order is the far end of edge j and it
    // carries the flags of edge j too.
    int c = BoolFacet_FirstNode(f);
    for (int j = 0; j < n; j++) {
        const int e = BoolFacet_Get(handle)->edge[j];
        const BoolEdge& edge = pBoolEdge[e];
        const int next = edge.nodeLow == c ? edge.nodeHigh : edge.nodeLow;
        if (edge.flags & BOOL_EDGE_VIRTUAL)
            Bool_OutEdgeNodes(e);
        else
            Bool_OutSegment(e);
        if (Failed())
            return;
        const unsigned edgeFlags = pBoolEdge[e].flags & (BOOL_EDGE_VIRTUAL | BOOL_EDGE_SHARED);
        if (forward) {
            Store16(slots + 2 * j, edgeFlags | unsigned(Bool_OutNode(c)));
        } else {
            // Written backwards: position n-1-j holds `next`, leaving along edge j.
            Store16(slots + 2 * (n - 1 - j), edgeFlags | unsigned(Bool_OutNode(next)));
        }
        if (Failed())
            return;
        c = next;
    }
    iBoolOutFacetUsed += size;
}

void Bool_OutRemoved(void)
{
    if (!pBoolResult)
        return;
    if (!bBoolOutputOpen)
        Bool_OpenOutput();
    while (iBoolRemoved > 0) {
        const int f = iBoolRemoved;
        iBoolRemoved = BoolFacet_Get(f)->self;
        BoolFacet_Get(f)->self = static_cast<int16_t>(f);
        Bool_OutFacet(f);
        if (Failed())
            return;
    }
}

void Bool_End(int code)
{
    if (code)
        iBoolWarning = code;
    if (pBoolResult) {
        if (iBoolWarning == 6) {
            BoolObject_Empty(&pBoolResult);
        } else {
            if (!bBoolOutputOpen) {
                const int saved = iBoolResult;
                Bool_OpenOutput();
                iBoolResult = saved;
                if (!bBoolOutputOpen && iBoolWarning == 0)
                    iBoolWarning = 7;
            }
            const int m = bBoolOutputOpen ? iNbBoolOutNode : 0;
            const int bytes = 8 + 20 * m + (bBoolOutputOpen ? iBoolOutFacetUsed : 0);
            if (!AllocPtr2_(&pBoolResult, -1, bytes, __FILE__, __LINE__) || !bBoolOutputOpen) {
                BoolObject_Empty(&pBoolResult);
            } else {
                BoolObject* r = pBoolResult;
                r->nbNode = static_cast<uint16_t>(m);
                r->nbSegment = static_cast<uint16_t>(iNbBoolOutSeg);
                r->zero = 0;
                r->nbFacet = static_cast<uint16_t>(iNbBoolOutFacet);
                float *xs = BoolObject_X(r), *ys = BoolObject_Y(r), *zs = BoolObject_Z(r);
                for (int i = 1; i <= iNbBoolNode; i++) {
                    const int k = pBoolNode[i].outIndex;
                    if (k >= 0 && k < m) {
                        xs[k] = pBoolNode[i].x;
                        ys[k] = pBoolNode[i].y;
                        zs[k] = pBoolNode[i].z;
                    }
                }
                if (m)
                    std::memcpy(BoolObject_Segments(r), pBoolOutLinks, size_t(8) * size_t(m));
                if (iBoolOutFacetUsed)
                    std::memcpy(BoolObject_Facets(r), pBoolOutFacets, size_t(iBoolOutFacetUsed));
            }
        }
    }
    ListPai_FreeAll();
    RamBTree_Free(&pBoolTreeA);
    RamBTree_Free(&pBoolTreeB);
    Bool_FreePools();
    if (pBoolOutLinks)
        AllocPtr2_(&pBoolOutLinks, 0, 0, __FILE__, __LINE__);
    if (pBoolOutFacets)
        AllocPtr2_(&pBoolOutFacets, 0, 0, __FILE__, __LINE__);
    pBoolOutLinks = nullptr;
    pBoolOutFacets = nullptr;
    iMaxBoolOutNode = 6;
    iBoolOutFacetSize = 0;
    bBoolOutputOpen = 0;
}
