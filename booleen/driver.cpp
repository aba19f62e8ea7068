// The operation driver: runs the engine's stages in order for one action
// on one or two operands, from the reset of the pools to the end routine that
// builds the result object and frees them, stopping at the first failing
// result code.
#include "booleen/engine.h"

namespace {

bool Failed() { return iBoolResult != BOOL_OK; }

// Both actions work on the first operand alone, so it has to keep its place.
bool IsSwappable(int action) { return action != BOOL_MEASURE && action != BOOL_CLOSED_TEST; }

// Keeps the meaning of the action once the operands have changed places. Actions that treat both
// operands alike come back unchanged.
int SwappedAction(int action)
{
    switch (action) {
    case BOOL_A_MINUS_B: return BOOL_B_MINUS_A;
    case BOOL_B_MINUS_A: return BOOL_A_MINUS_B;
    case BOOL_ENVELOPE: return BOOL_ENVELOPE_SWAPPED;
    case BOOL_ENVELOPE_SWAPPED: return BOOL_ENVELOPE;
    case BOOL_INV_ENVELOPE: return BOOL_INV_ENVELOPE_SWAPPED;
    case BOOL_INV_ENVELOPE_SWAPPED: return BOOL_INV_ENVELOPE;
    default: return action;
    }
}

}  // namespace

// The null second operand means that no result block is allocated and that the run stops after
// entering the object. The return is 1 just for BOOL_ERR_OPEN_A, so 0 also covers a run that
// failed with another code. iBoolAction stays at BOOL_CLOSED_TEST.
int Boolean_IsOpen(BoolObject* object)
{
    iBoolAction = BOOL_CLOSED_TEST;
    Boolean_Compute(object, nullptr);
    return iBoolResult == BOOL_ERR_OPEN_A;
}

void Boolean_Compute(BoolObject* first, BoolObject* second)
{
    pBoolResult = nullptr;
    if (second) {
        if (!AllocPtr2_(&pBoolResult, 0, int(sizeof(BoolObject)), __FILE__, __LINE__)) {
            iBoolResult = BOOL_ERR_RESULT_MEMORY;
            return;
        }
    }
    const bool drawing = iBoolAction != BOOL_CLOSED_TEST;
    if (drawing)
        BoolDebug_OpenPens();
    iBoolResult = BOOL_OK;
    iBoolWarning = 0;
    bBoolSwapped = 0;
    if (!IsSwappable(iBoolAction)) {
        // Cleared because a set flag would make EnterOb_Enter skip the closedness check.
        bOuvertA = 0;
    } else if (second && first->nbFacet < second->nbFacet) {
        // The operand with more facets goes first, and its open flag moves with it. With 12 facets
        // in A and 500 in B, action 3 (A minus B) becomes 4 with B in front, so B is still the one
        // entered reversed. bBoolSwapped lets EnterOb_ReportOpen name the caller's operand.
        BoolObject* t = first;
        first = second;
        second = t;
        const int o = bOuvertA;
        bOuvertA = bOuvertB;
        bOuvertB = o;
        iBoolAction = SwappedAction(iBoolAction);
        bBoolSwapped = 1;
    }
    Bool_ResetEngine(first->nbNode + (second ? second->nbNode : 0));
    const int action = iBoolAction;
    auto end = [&]() {
        Bool_End(Failed() ? iBoolResult : 0);
        if (drawing)
            BoolDebug_ClosePens();
    };
    if (action < 1 || action > 13) {
        iBoolResult = BOOL_ERR_ACTION;
        return end();
    }
    bBoolReverseOut = action == BOOL_UNION || action == BOOL_SYM_DIFFERENCE;
    if (!Bool_AllocPools(action != BOOL_MEASURE && action != BOOL_CLOSED_TEST))
        return end();
    // This edgeless facet takes a handle ahead of the operands' facets. Its done mark makes the
    // result stage pass over it.
    const int none = BoolFacet_New(0, 0, 0, 0);
    if (!none)
        return end();
    BoolFacet_Get(none)->done = 1;
    for (int k = 0; k < 3; k++) {
        flBoolMin[k] = 1e30f;
        flBoolMax[k] = -1e30f;
    }
    // A reversed operand stands for its complement: A minus B is A intersected with the complement
    // of B, and a union is the complement of the intersection of both complements.
    const bool reverseFirst = action == BOOL_UNION || action == BOOL_B_MINUS_A || action == BOOL_ENVELOPE_SWAPPED;
    const bool reverseSecond = action == BOOL_UNION || action == BOOL_A_MINUS_B || action == BOOL_ENVELOPE;
    bBoolReversedA = reverseFirst;
    bBoolReversedB = reverseSecond;
    EnterOb_Enter(&first, &pBoolFacetListA, &iNbBoolFacetA, reverseFirst, bOuvertA);
    if (Failed() || action == BOOL_CLOSED_TEST)
        return end();
    // Must be taken between the two entries: the result stage tells the operands apart by
    // comparing facet handles with this limit.
    iLastFacetA = iNbBoolFacet;
    if (action == BOOL_MEASURE) {
        Bool_Measure();
        return end();
    }
    EnterOb_Enter(&second, &pBoolFacetListB, &iNbBoolFacetB, reverseSecond, bOuvertB);
    if (Failed())
        return end();
    iFreeBoolEdge = iFreeBoolEdgeLater;
    iFreeBoolEdgeLater = -1;
    BoolDebug_SelectPen(BOOL_PEN_BLACK);
    Bool_SetScale();
    if (iNbBoolFacetA > 0 && iNbBoolFacetB > 0) {
        const int topA = SetupBo_TopBox(pBoolFacetListA, iNbBoolFacetA);
        const int topB = Failed() ? 0 : SetupBo_TopBox(pBoolFacetListB, iNbBoolFacetB);
        if (Failed())
            return end();
        Cross_IntersectSolids(topA, topB);
        if (Failed())
            return end();
        Genere_BuildResult();
        if (Failed())
            return end();
    }
    if (!bBoolOutputOpen)
        Bool_OpenOutput();
    // For a profile, Genere_BuildResult returns once the cut edges exist, before any facet is
    // split, so only those edges are written.
    if (action == BOOL_PROFILE) {
        for (int e = 1; e <= iNbBoolEdge && !Failed(); e++)
            if (pBoolEdge[e].cutKind)
                Bool_OutSegment(e);
    } else {
        for (int h = 1; h <= iNbBoolFacet && !Failed(); h++)
            if (BoolFacet_HasRecord(h))
                Bool_OutFacet(h);
    }
    end();
}
