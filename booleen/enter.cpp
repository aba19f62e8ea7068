// Entering an object into the engine: one node per used input node, one edge
// per distinct pair of consecutive facet nodes, one facet per facet with its
// edges in running order, and on every edge the facet that runs it each way.
// Two facets running an edge the same way are both put aside on the
// conflict list for the clean-up. Entering reversed gives the complement.
#include "booleen/engine.h"

namespace {

// Reads low byte first, one byte at a time, so p needs no alignment: bytes 34 12 (hex) give
// 0x1234.
unsigned Load16(const uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

bool Failed() { return iBoolResult != BOOL_OK; }

}  // namespace

int EnterOb_Node(int index)
{
    if (pBoolNodeMap[index] > 0)
        return pBoolNodeMap[index];
    return -1;
}

// Creates the node at its first reference and returns the same handle afterwards, which is what
// lets neighbouring facets share edges. Returns 0 when no node could be made.
static int EnterNode(BoolObject* o, int index)
{
    const int known = EnterOb_Node(index);
    if (known > 0)
        return known;
    const float x = BoolObject_X(o)[index], y = BoolObject_Y(o)[index], z = BoolObject_Z(o)[index];
    const int n = BoolNode_New(x, y, z);
    if (!n)
        return 0;
    pBoolNodeMap[index] = static_cast<int16_t>(n);
    if (iBoolAction == BOOL_MEASURE || iBoolAction == BOOL_CLOSED_TEST) {
        const float p[3] = {x, y, z};
        for (int k = 0; k < 3; k++) {
            if (p[k] < flBoolMin[k])
                flBoolMin[k] = p[k];
            if (p[k] > flBoolMax[k])
                flBoolMax[k] = p[k];
        }
    }
    return n;
}

// Stores the edge running from a to b in the facet's slot and claims that running direction for
// the facet. The order of a and b therefore matters, although both orders name the same edge.
void BoolFacet_SetEdge(int a, int b, int flags, int slot, int facet)
{
    const int e = BoolEdge_Get(a, b);
    if (!e)
        return;
    BoolFacet_Get(facet)->edge[slot] = static_cast<int16_t>(e);
    BoolEdge& edge = pBoolEdge[e];
    // The first use sets the flags outright. Later uses can add the shared bit, while the virtual
    // bit survives only if every use has it: 0x4000 followed by 0x8000 leaves 0x8000.
    if (edge.useCount <= 0) {
        edge.flags = static_cast<uint16_t>(flags);
    } else {
        edge.flags = static_cast<uint16_t>(edge.flags | (flags & BOOL_EDGE_SHARED));
        if (!(flags & BOOL_EDGE_VIRTUAL))
            edge.flags = static_cast<uint16_t>(edge.flags & ~BOOL_EDGE_VIRTUAL);
    }
    // A negative count is a mark, the one EnterOb_ReportOpen looks for, so counting restarts at 1.
    edge.useCount = static_cast<int16_t>(edge.useCount < 0 ? 1 : edge.useCount + 1);
    // A facet put aside partway through its entry still gets its remaining edges recorded, but it
    // may no longer claim a side, since self now holds a conflict list link.
    if (BoolFacet_Get(facet)->self != facet)
        return;
    // Running from node 5 to node 9 claims facetFore, and from 9 to 5 facetBack. Two neighbours
    // with matching orientation thus fill different sides.
    int16_t& side = a < b ? edge.facetFore : edge.facetBack;
    if (side == 0) {
        side = static_cast<int16_t>(facet);
    } else {
        // Both run the edge the same way: neither can stay as it is.
        const int other = side;
        BoolFacet_Remove(other);
        if (Failed())
            return;
        BoolFacet_Remove(facet);
        if (Failed())
            return;
    }
    // Counts the edge once, when its second side is filled. After a conflict the side is 0, so
    // nothing is counted.
    if (pBoolEdge[e].facetBack && pBoolEdge[e].facetFore && side == facet)
        iNbClosedEdge++;
}

// Takes the facet off the sides of its edges and pushes it on the conflict list, which is chained
// through self and ends at 0. The record and its edge slots stay in place. A facet whose self is
// not its own handle is refused with code -1.
void BoolFacet_Remove(int facet)
{
    BoolFacet* f = BoolFacet_Get(facet);
    if (f->self != facet) {
        iBoolResult = -1;
        return;
    }
    for (int i = 0; i < f->nEdge; i++) {
        const int e = f->edge[i];
        // A facet can be removed while it is still being entered, when its unfilled slots hold -1.
        if (e <= 0)
            continue;
        BoolEdge& edge = pBoolEdge[e];
        bool held = false;
        if (edge.facetBack == facet) {
            edge.facetBack = 0;
            held = true;
        }
        if (edge.facetFore == facet) {
            edge.facetFore = 0;
            held = true;
        }
        // Only an edge that was closed with this facet on it stops being closed.
        if (held && (edge.facetBack || edge.facetFore))
            iNbClosedEdge--;
    }
    f->self = static_cast<int16_t>(iBoolRemoved);
    iBoolRemoved = facet;
}

void EnterOb_ReportOpen(void)
{
    const int first = iFirstEdgeOfObject + 1;
    if (iBoolAction != BOOL_CLOSED_TEST) {
        BoolDebug_SelectPen(BOOL_PEN_BLACK);
        for (int round = 0; round < 24; round++)
            for (int e = first; e <= iNbBoolEdge; e++)
                if (pBoolEdge[e].useCount < 0)
                    BoolDebug_DrawEdge(e);
    }
    if (pBoolResult) {
        if (!bBoolOutputOpen)
            Bool_OpenOutput();
        for (int e = first; e <= iNbBoolEdge && !Failed(); e++)
            if (pBoolEdge[e].useCount < 0)
                Bool_OutSegment(e);
        if (Failed())
            return;
    }
    const bool firstEntered = iFirstEdgeOfObject == 0;
    // The first object entered is A unless the operands were swapped; with a swap, the second one
    // entered is A.
    const bool isA = firstEntered != (bBoolSwapped != 0);
    iBoolResult = isA ? BOOL_ERR_OPEN_A : BOOL_ERR_OPEN_B;
}

// On success the input object is emptied, so the caller must not count on its contents afterwards.
// The facet list stays null with a count of 0 on failure, and also for the measure and the closed
// test, which need no box hierarchy.
void EnterOb_Enter(BoolObject** object, int16_t** facetList, int* facetCount, int reverse, int open)
{
    *facetList = nullptr;
    *facetCount = 0;
    BoolObject* o = *object;
    const int nbNode = o->nbNode;
    if (!AllocPtr2_(&pBoolNodeMap, 0, 2 * (nbNode > 0 ? nbNode : 1), __FILE__, __LINE__)) {
        iBoolResult = BOOL_ERR_MEMORY;
        return;
    }
    for (int i = 0; i < nbNode; i++)
        pBoolNodeMap[i] = -1;
    iBoolRemoved = 0;
    iNbClosedEdge = 0;
    iNbOpenEdge = 0;
    iOpenEdgeList = -1;
    iNbLiveEdge = 0;
    // Handles above these two marks belong to this object, which is how EnterOb_ReportOpen limits
    // its scan.
    iFirstEdgeOfObject = iNbBoolEdge;
    iFirstFacetOfObject = iNbBoolFacet;

    const uint8_t* p = BoolObject_Facets(o);
    for (int i = 0; i < o->nbFacet && !Failed(); i++) {
        const unsigned flags = Load16(p);
        const unsigned colour = Load16(p + 2), word3 = Load16(p + 4);
        const uint8_t* refs;
        int n;
        // A record with its own list holds the count at byte 6 and the references from byte 8.
        // Otherwise the references start at byte 6 and a flag chooses between 3 and 4.
        if (flags & BOOLOBJ_OWN_LIST) {
            n = int(Load16(p + 6));
            refs = p + 8;
        } else {
            n = (flags & BOOLOBJ_TRIANGLE) ? 3 : 4;
            refs = p + 6;
        }
        // Advances before the checks, so that a skipped record still leaves p on the next one.
        p += BoolObject_FacetRecordSize(p);
        // An index past the object's nodes names nothing: such a record
        // cannot be entered.
        bool usable = n >= 3;
        for (int k = 0; k < n && usable; k++)
            usable = int(Load16(refs + 2 * k) & BOOL_INDEX_MASK) < nbNode;
        if (!usable)
            continue;
        const int facet = BoolFacet_New(n, int(flags), int(colour), int(word3));
        if (!facet)
            break;
        for (int k = 0; k < n; k++)
            BoolFacet_Get(facet)->edge[k] = -1;
        const unsigned firstRef = Load16(refs);
        const int firstNode = EnterNode(o, int(firstRef & BOOL_INDEX_MASK));
        if (!firstNode)
            break;
        int previous = firstNode;
        unsigned previousFlags = firstRef & (BOOL_EDGE_VIRTUAL | BOOL_EDGE_SHARED);
        // Reversed edges fill the slots from the end to stay in running order. Nodes 1, 2, 3 give
        // 2-1 in slot 2, 3-2 in slot 1 and 1-3 in slot 0, which reads 1, 3, 2. The flags come from
        // the node the edge leaves in the input order, whichever way it is entered.
        int slot = reverse ? n - 1 : 0;
        for (int k = 1; k < n && !Failed(); k++) {
            const unsigned ref = Load16(refs + 2 * k);
            const int node = EnterNode(o, int(ref & BOOL_INDEX_MASK));
            if (!node)
                break;
            if (reverse)
                BoolFacet_SetEdge(node, previous, int(previousFlags), slot--, facet);
            else
                BoolFacet_SetEdge(previous, node, int(previousFlags), slot++, facet);
            previous = node;
            previousFlags = ref & (BOOL_EDGE_VIRTUAL | BOOL_EDGE_SHARED);
        }
        if (Failed())
            break;
        if (reverse)
            BoolFacet_SetEdge(firstNode, previous, int(previousFlags), slot, facet);
        else
            BoolFacet_SetEdge(previous, firstNode, int(previousFlags), slot, facet);
    }
    if (pBoolNodeMap)
        AllocPtr2_(&pBoolNodeMap, 0, 0, __FILE__, __LINE__);
    pBoolNodeMap = nullptr;
    if (Failed())
        return;

    Clean_CleanObject(open);
    if (Failed())
        return;
    // Facets still on the conflict list after the clean-up make the operation fail. A failure code
    // from writing them out takes precedence over the orientation code.
    if (iBoolRemoved) {
        Bool_OutRemoved();
        if (!Failed())
            iBoolResult = BOOL_ERR_ORIENTATION;
        return;
    }
    // Every live edge must be accounted for as closed or open: with 18 live and none counted open,
    // 18 closed pass and 15 fail. An object without a single closed edge fails too.
    if (!open && (iNbLiveEdge != iNbClosedEdge + iNbOpenEdge || iNbClosedEdge == 0)) {
        EnterOb_ReportOpen();
        return;
    }
    BoolObject_Empty(object);
    if (iBoolAction != BOOL_MEASURE && iBoolAction != BOOL_CLOSED_TEST)
        SetupBo_BuildHierarchy(nullptr, facetList, facetCount);
}
