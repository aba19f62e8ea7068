// Removal of hidden facets from the visible-facet list. The list is walked
// from the nearest facet back: the screen area covered so far grows by each
// facet, and a facet that adds nothing to it cannot show.
#include "views/render/cull.h"

#include <cstdio>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/facet.h"
#include "model/utils.h"

#include "views/appwindow.h"
#include "views/render/visiblefacet.h"

namespace {

constexpr int kAbortCheckEvery = 1000;

HWND Status() { return hwndStatus; }

void Gauge(bool on)
{
    if (HWND s = Status())
        SendMessage(s, XSB_SETGAUGE, STATUS_PROMPT, on ? 1 : 0);
}

void GaugePos(int value)
{
    if (HWND s = Status())
        SendMessage(s, XSB_SETGAUGEPOS, STATUS_PROMPT, MAKELPARAM(value, 1));
}

}  // namespace

extern "C" {

int OptimizeView_FacetRegion(Layer* layer, int facet, HRGN* region, POINT* points, int skipTransparent)
{
    if (!region || !points || !layer)
        return 0;
    *region = nullptr;
    int n = 0;
    const int32_t* refs = Facet_UsableRefs(layer, facet, &n);
    if (!refs || n > CULL_POINT_BUFFER)
        return 0;
    if (skipTransparent == 1 && (layer->pFacet[facet].uFlags & FACET_TRANSPARENT))
        return 0;
    for (int k = 0; k < n; k++) {
        const Node& p = layer->pNode[Facet_RefNode(refs[k])];
        points[k] = POINT{static_cast<LONG>(p.sx), static_cast<LONG>(p.sy)};
    }
    *region = CreatePolygonRgn(points, n, WINDING);
    return *region ? 1 : 0;
}

void OptimizeView_RemoveHiddenFacets(void)
{
    if (!pRenderFacet || iNbRenderFacet < 2)
        return;
    const int before = iNbRenderFacet;
    Gauge(true);
    GaugePos(0);
    std::vector<POINT> points(CULL_POINT_BUFFER);

    HRGN covered = nullptr;
    int i = iNbRenderFacet - 1;
    // Looks for the nearest facet that gives a region, from the end of the list since the list is
    // farthest first. Transparent and unreadable ones are passed over and stay in the list. The
    // step down runs before the test on covered, so i already names the next entry when the loop
    // ends.
    for (; i >= 0 && !covered; i--) {
        const VisibleFacet& e = pRenderFacet[i];
        if (!OptimizeView_FacetRegion(e.pLayer, e.iFacet, &covered, points.data(), 1))
            covered = nullptr;
    }
    if (!covered) {
        Gauge(false);
        return;
    }

    // CombineRgn needs an existing region as its destination, so an empty one is made first.
    HRGN grown = CreateRectRgn(0, 0, 0, 0);
    int removed = 0, withRegion = 0, shown = 0;
    for (; i >= 0 && grown; i--) {
        // With 200 entries, i = 150 gives 100 - 75 = 25. The gauge is only sent a value at least
        // two points above the last one shown.
        const int g = 100 - MulDiv(i, 100, iNbRenderFacet);
        if (g > shown + 1) {
            shown = g;
            GaugePos(g);
        }
        HRGN r = nullptr;
        const VisibleFacet& e = pRenderFacet[i];
        if (!OptimizeView_FacetRegion(e.pLayer, e.iFacet, &r, points.data(), 1))
            continue;
        const int combined = CombineRgn(grown, covered, r, RGN_OR);
        DeleteObject(r);
        if (combined == ERROR)
            break;
        // The union equals what was covered before, so the facet adds no pixel and is taken out.
        // The shift only moves entries at i and above, all of them already examined, so the walk
        // down is not disturbed.
        if (EqualRgn(grown, covered)) {
            for (int k = i; k + 1 < iNbRenderFacet; k++)
                pRenderFacet[k] = pRenderFacet[k + 1];
            iNbRenderFacet--;
            removed++;
        } else {
            // Swapping the two handles lets the old region serve as the next destination, without
            // a new region for each facet.
            HRGN t = covered;
            covered = grown;
            grown = t;
        }
        // Stopping here leaves a valid, shorter list, because each removal is complete before the
        // test.
        if (++withRegion % kAbortCheckEvery == 0 && CheckUserAbort())
            break;
    }
    if (removed > 0)
        ALLOCPTR(&pRenderFacet, before * static_cast<int>(sizeof(VisibleFacet)),
                 iNbRenderFacet * static_cast<int>(sizeof(VisibleFacet)));
    if (grown)
        DeleteObject(grown);
    DeleteObject(covered);
    Gauge(false);
    char text[160];
    snprintf(text, sizeof text, "%s %i/%i", LS(26700), removed, before);
    if (HWND s = Status())
        SendMessage(s, XSB_SETTEXT, STATUS_PROMPT, reinterpret_cast<LPARAM>(text));
}

}  // extern "C"
