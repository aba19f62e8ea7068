// Handlers that hand the running tool's picks to operations living in the
// model: the lasso and contour selections, the patch on three or four
// corners, the outline of the thick wall and the tubing along a path.
#include <vector>

#include "model/extrema.h"
#include "model/facetselect.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/sweep.h"
#include "model/undo.h"
#include "model/utils.h"
#include "model/vectorops.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/gesture.h"
#include "views/pick.h"
#include "views/selectiondraw.h"
#include "views/xor.h"

#include "dimensions/cotation.h"
#include "dimensions/cotationpal.h"
#include "tools/catalogtools.h"
#include "tools/handlerframe.h"
#include "tools/polygon.h"
#include "tools/polysubdiv.h"
#include "tools/splinesettings.h"

// Turns the picks in pPickPoint, counted by iNbPickPoint, into selections, patches, tubing and
// split polylines. The handlers share no state among themselves beyond these picks and the global
// model, and leave the geometry to model and polygon functions. The patch and the tubing register
// their layers for undo before changing them and return 0 if that is refused. The polyline split
// also returns 0 for a pick it cannot use, whereas the others return 1 when there is nothing to
// do.
int iPatchStepX = 10;
// Used for four corners only; the three-corner patch takes iPatchStepX alone.
int iPatchStepY = 10;
int bPatchLinks = 1;
int iPatchFacetSides = 3;

namespace {

int Trunc(float v) { return Model_TruncToInt(v); }

void InvalidateDrawing()
{
    // Without the test a null window would make RedrawWindow act on the desktop. The call only
    // invalidates; painting comes later.
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

}  // namespace

int Interactive_SelectInPolygon(const Script*)
{
    // Reads the key as it is when the lasso closes, not during the picks.
    const bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
    if (iNbPickPoint < 3)
        ErrorBeep(0, __FILE__, __LINE__);
    std::vector<POINT> corners;
    for (int i = 0; i < iNbPickPoint; ++i)
        corners.push_back(POINT{Trunc(pPickPoint[i].sx), Trunc(pPickPoint[i].sy)});
    Selection_Draw(nullptr);
    if (!shift)
        Selection_Free(nullptr);
    // WINDING keeps areas that a self-crossing lasso circles twice inside the region.
    HRGN region = corners.empty() ? nullptr : CreatePolygonRgn(corners.data(), int(corners.size()), WINDING);
    bool hit = region && Selection_SelectInRegion(region, nullptr, GESTURE_TOGGLE);
    if (!hit && iNbPickPoint > 0) {
        const POINT last = corners.back();
        if (iSelectMode != SELECT_NODES && (iAutoSelectFlags & AUTOSELECT_ON) &&
            (iAutoSelectFlags & AUTOSELECT_NODES)) {
            // The automatic selection looks again for nodes.
            const int kind = iSelectMode;
            for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; ++slot)
                if (pLayer[slot]) {
                    Facet_ClearSelection(pLayer[slot]);
                    Cotation_ClearSelection(pLayer[slot]);
                }
            // Set before the second search, which is not passed a mode. Node mode stays on after a
            // hit; only a miss restores the former kind.
            iSelectMode = SELECT_NODES;
            hit = region && Selection_SelectInRegion(region, nullptr, GESTURE_TOGGLE);
            if (!hit) {
                iSelectMode = kind;
                Draw_SetCurrentPointMarker(last.x, last.y);
            }
        } else {
            Draw_SetCurrentPointMarker(last.x, last.y);
        }
    }
    // The region selection itself tells the object manager that states changed.
    if (iSelectMode == SELECT_COTATIONS)
        Cotation_SelectionToDialog();
    // The region is still needed by the second search, so it is freed only here.
    if (region)
        DeleteObject(region);
    Selection_Draw(nullptr);
    Interactive_XorPolyline(pPickPoint, 1, iNbPickPoint);
    return 1;
}

int Interactive_SelectByContour(const Script*)
{
    // Only the first pick counts; later ones are ignored.
    if (iNbPickPoint > 0)
        Selection_SelectContour(Trunc(pPickPoint[0].sx), Trunc(pPickPoint[0].sy));
    return 1;
}

int Interactive_CreatePatch(const Script*)
{
    Layer* l = pLayerCur;
    if (iNbPickPoint <= 2 || !l)
        return 1;
    if (Interactive_AddToUndo(l) == UNDO_REFUSED)
        return 0;
    // Exactly three picks give the triangular patch; four or more go to the four-corner one.
    if (iNbPickPoint == 3)
        Polygon_Patch3(l, iPatchStepX, bPatchLinks, iPatchFacetSides, 1);
    else
        Polygon_Patch4(l, iPatchStepX, iPatchStepY, bPatchLinks, iPatchFacetSides, 1);
    // Relies on the patch builder leaving its new nodes selected.
    Object_CreateFromSelection(l, "DEC", 0, 1);
    Model_CalculLayerWorldExtrema(l);
    Layer_ShowNodeCount();
    Model_Calcul(5, &rectDrawWin);
    InvalidateDrawing();
    return 1;
}

int Interactive_EndThickPolygon(const Script*)
{
    HDC dc = hwndDraw ? GetDC(hwndDraw) : nullptr;
    Vector_DoubleSelection();
    Layer_ShowNodeCount();
    // Extents are recomputed after the doubling, which changes what the layer holds.
    if (pLayerCur)
        Model_CalculLayerExtrema(pLayerCur);
    Selection_Draw(dc);
    if (dc)
        ReleaseDC(hwndDraw, dc);
    return 1;
}

int Interactive_Tube(const Script*)
{
    if (iNbPickPoint < 1)
        return 1;
    // The last pick is the path. With bTubeOnNode at 1 and two picks, the first gives the profile
    // node.
    const ClickPoint& path = pPickPoint[iNbPickPoint - 1];
    Layer* profileLayer = nullptr;
    int profileNode = NODE_NONE;
    if (bTubeOnNode == 1 && iNbPickPoint >= 2) {
        profileLayer = pPickPoint[iNbPickPoint - 2].pLayer;
        profileNode = pPickPoint[iNbPickPoint - 2].iNode;
    }
    if (!path.pLayer || !Model_IsValidNodeIndex(path.pLayer, path.iNode)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    // Collected once, so that undo and sweep work on the same layers.
    std::vector<Layer*> swept;
    for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; ++slot) {
        Layer* l = pLayer[slot];
        if (l && !Layer_IsLocked(l) && l->iNbSelection > 0)
            swept.push_back(l);
    }
    bool registering = true;
    for (Layer* l : swept) {
        if (!registering)
            break;
        const int answer = Interactive_AddToUndo(l);
        if (answer == UNDO_REFUSED)
            return 0;
        // An answer of 1 ends the registration but not the sweep: if the first of three layers
        // gives it, the other two are swept without another undo call.
        registering = answer != 1;
    }
    for (Layer* l : swept)
        Selection_Tubage(l, path.pLayer, path.iNode, profileLayer, profileNode);
    return 1;
}

int Interactive_SplitPolyline(const Script*)
{
    if (iNbPickPoint < 1)
        return 0;
    const ClickPoint& p = PickedFromEnd(1);
    // PickedFromEnd(1) is the last pick; it must have hit a node, directly or as the nearest one.
    if (!p.pLayer || (p.iHitKind != HIT_NODE && p.iHitKind != HIT_NEAREST))
        return 0;
    HandlerFrame frame(p.pLayer);
    if (!frame.open())
        return 0;
    if (bPolySplitByLength)
        PolySplit_ByLength(p.pLayer, p.iNode, flPolySplitLength);
    else
        PolySplit_ByCount(p.pLayer, p.iNode, iPolySplitNbSegment);
    InvalidateDrawing();
    return 1;
}
