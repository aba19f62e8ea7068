// Polygon measures. The area is half the length of the outline's Newell
// vector, which holds for a planar outline in any plane and either turn.
#include "tools/polygon.h"

#include <cmath>
#include <cstdio>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/utils.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/numfield.h"

namespace {

// Measures closed outlines of nodes and reports the results. Polygon_CalculSurface makes one pass
// over the entries, gathering screen points, cross products and edge lengths together, then shows
// or hands over what was asked for. Polygon_CalculSelectionSurface calls it silently for the
// selected facets and adds up the areas, and Polygon_UnitName supplies the unit for the displayed
// text.
constexpr uint32_t kNodeMask = 0x3FFFFFFF;

void InvertOutline(const int32_t* points, int count)
{
    if (!hwndDraw || count < 2)
        return;
    HDC dc = GetDC(hwndDraw);
    if (!dc)
        return;
    if (hPalette) {
        SelectPalette(dc, hPalette, FALSE);
        RealizePalette(dc);
    }
    // R2_NOT flips the pixels under the pen, so drawing the same outline a second time restores
    // them. The null brush leaves the interior untouched.
    int rop = SetROP2(dc, R2_NOT);
    HGDIOBJ brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Polygon(dc, reinterpret_cast<const POINT*>(points), count);
    SelectObject(dc, brush);
    SetROP2(dc, rop);
    ReleaseDC(hwndDraw, dc);
}

}  // namespace

const char* Polygon_UnitName(void)
{
    // The range test also guards the index into szWorldUnit.
    if (!bMetric || iWorldUnitCode < UNIT_MM || iWorldUnitCode > UNIT_KM)
        return "";
    return szWorldUnit[iWorldUnitCode];
}

float Polygon_CalculSurface(Layer* layer, int count, const int32_t* nodes, int show, int32_t** points)
{
    if (points)
        *points = nullptr;
    if (!layer || !nodes || count < 1)
        return 0.0f;
    int32_t* screen = nullptr;
    if (!ALLOCPTR(&screen, 0, count * 8))
        return 0.0f;
    double s[3] = {0.0, 0.0, 0.0};
    double perimeter = 0.0;
    auto node = [&](int i) -> const Node* {
        // The mask leaves 30 bits, so the index cannot be negative and only the upper bound needs
        // a test.
        int n = int(uint32_t(nodes[i]) & kNodeMask);
        return n < layer->iNbNode ? &layer->pNode[n] : nullptr;
    };
    for (int i = 0; i < count; i++) {
        const Node* p = node(i);
        // Entry 0 pairs with the last entry, which closes the outline without the caller repeating
        // its first node.
        const Node* q = node(i == 0 ? count - 1 : i - 1);
        if (p) {
            screen[2 * i] = RoundToInt(p->sx);
            screen[2 * i + 1] = RoundToInt(p->sy);
        }
        if (!p || !q)
            continue;
        // Adds the cross product of q and p. For (0,0), (2,0), (2,3), (0,3) at z = 0, s[2]
        // collects 0 + 0 + 6 + 6 = 12, which gives an area of 6.
        s[0] += double(q->y) * p->z - double(q->z) * p->y;
        s[1] += double(q->z) * p->x - double(q->x) * p->z;
        s[2] += double(q->x) * p->y - double(q->y) * p->x;
        perimeter += std::sqrt(double(p->x - q->x) * (p->x - q->x) + double(p->y - q->y) * (p->y - q->y) +
                               double(p->z - q->z) * (p->z - q->z));
    }
    float area = count < 3 ? 0.0f : float(std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]) / 2.0);
    if (show) {
        char per[64], surf[64], text[256];
        std::snprintf(per, sizeof per, "%s", FloatToString(float(perimeter), 1, iPrecision));
        std::snprintf(surf, sizeof surf, "%s", FloatToString(area, 1, iPrecision));
        const char* unit = Polygon_UnitName();
        std::snprintf(text, sizeof text, "%s : %s %s   %s : %s %s\xB2", LS(26010), per, unit, LS(26720), surf, unit);
        Main_SetStatusText(text);
        InvertOutline(screen, count);
    }
    if (points)
        *points = screen;
    else
        ALLOCPTR(&screen, 0, 0);
    return area;
}

float Polygon_CalculSelectionSurface(int show)
{
    double sum = 0.0;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l)
            continue;
        for (int i = 0; i < l->iNbFacetSelection; i++) {
            int f = l->pFacetSelection[i];
            if (f < 0 || f >= l->iNbFacet)
                continue;
            const Facet* facet = &l->pFacet[f];
            // With show 0 and no points pointer, the call leaves the status bar alone and gives
            // its screen buffer back itself.
            sum += Polygon_CalculSurface(l, Facet_GetNbNode(facet), Facet_GetNodesConst(facet), 0, nullptr);
        }
    }
    if (show) {
        char text[256];
        std::snprintf(text, sizeof text, "%s : %s", LS(26320), FloatToString(float(sum), 1, iPrecision));
        Main_SetStatusText(text);
    }
    return float(sum);
}
