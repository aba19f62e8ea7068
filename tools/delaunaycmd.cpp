// Command 446 "Triangulation Delaunay-terrain": the nodes of the current
// layer, seen in the plane of the view, covered with triangular facets whose
// heights are the nodes' own.
#include "tools/delaunaycmd.h"

#include <cstdio>

#include "model/extrema.h"
#include "model/facetselect.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/selcopy.h"
#include "model/selection.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/selectiondraw.h"

#include "tools/catalogtools.h"
#include "tools/delaunay.h"
#include "tools/toolstrings.h"

// Covers the current layer's nodes with triangles in the plane being viewed. Delaunay_Triangulate
// gets two axes from Delaunay_ViewPlane, asks about segments, hands the work to
// Delaunay_TriangulateLayer and then refreshes the model, the window and the facet selection. An
// orthographic view gives its own plane; another view falls back on the current grid, and a plane
// outside 0 to 2 leaves u and v unset.
int Delaunay_ViewPlane(int* u, int* v)
{
    const int plane = Model_IsOrthoView(iLastShow) ? Model_ViewPlane(iLastShow) : iCurGrid;
    switch (plane) {
    case 0: *u = 0, *v = 1; return 1;
    case 1: *u = 1, *v = 2; return 1;
    case 2: *u = 0, *v = 2; return 1;
    default: return 0;
    }
}

int Delaunay_Triangulate(void)
{
    Layer* l = pLayerCur;
    int u, v;
    if (!l || !Delaunay_ViewPlane(&u, &v)) {
        // A camera view without a grid plane gives no plane to project on.
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    const int answer = MessageBox(Utils_GetBoxOwner(), LS(STR_DELAUNAY_QUESTION), LS(STR_DELAUNAY_CAPTION),
                                  MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return 0;
    WaitCursor(1);
    // Read before the triangulation, because afterwards the facets are selected again only if the
    // user had chosen nodes beforehand.
    const bool hadSelection = l->iNbSelection > 0;
    int leftOut = 0;
    // Yes passes 1 and makes the sides segments; No passes 0 and makes facets alone, so only
    // Cancel stops the command.
    const int result = Delaunay_TriangulateLayer(l, u, v, answer == IDYES ? 1 : 0, SelCopy_FrontColor(), &leftOut);
    if (result == DELAUNAY_OK) {
        Model_Calcul(5, &rectDrawWin);
        if (hwndDraw)
            InvalidateRect(hwndDraw, nullptr, FALSE);
        if (iSelectMode == SELECT_FACETS && hadSelection) {
            Selection_Draw(nullptr);
            Facet_CreateSelectionWithNodeSelection();
            Selection_Draw(nullptr);
        }
    }
    WaitCursor(0);
    if (result != DELAUNAY_OK) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    if (leftOut > 0) {
        char text[256];
        std::snprintf(text, sizeof text, LS(STR_DELAUNAY_LEFT_OUT), leftOut);
        MessageBox(Utils_GetBoxOwner(), text, LS(STR_DELAUNAY_CAPTION), MB_ICONEXCLAMATION | MB_OK);
    }
    return 1;
}
