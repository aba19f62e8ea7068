// Facet scenes for the hidden-surface tests: the drawing-test scene (whose
// layers hold only segments) plus layers of coloured facets, projected for a
// given render mode, and a canvas with the scene's palette selected.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/random.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/render/bsp.h"
#include "views/render/peintre.h"
#include "views/render/visiblefacet.h"

#include "shell/prefs.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/scene.h"

namespace vtest {

struct P3 {
    float x, y, z;
};

class FacetSceneTest : public HeadlessTest {
  protected:
    static constexpr int kWidth = 200, kHeight = 200;

    void SetUp() override
    {
        HeadlessTest::SetUp();
        Random_Seed(12345);
        // The painters draw without showing their splitting unless a test asks.
        bShowFacetSplit = 0;
    }
    void TearDown() override
    {
        Bsp_ResetRenderCache();
        freeTestScene();
        HeadlessTest::TearDown();
    }
    // The scene in the given view; povPers renders in `mode`, unlit and
    // without outlines unless a test turns them on.
    void Open(SceneView view, int mode)
    {
        buildTestScene(view, kWidth, kHeight);
        povPers.iRenderMode = mode;
        povPers.uFlags &= ~(uint32_t)(POV_LIGHTING | POV_OUTLINES | POV_OUTLINE_COLOR_MASK);
        facets = addLayer(5, 1);
        ASSERT_NE(facets, nullptr);
    }
    // Appends a facet of the given corners and colour to `layer`; its index.
    static int AddFacet(Layer* layer, std::initializer_list<P3> corners, int colour)
    {
        std::vector<int> idx;
        for (const P3& p : corners) {
            Node_Add(layer, p.x, p.y, p.z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
            idx.push_back(layer->iNbNode - 1);
        }
        const int n = static_cast<int>(idx.size());
        int32_t* list = nullptr;
        if (n > 4) {
            AllocPtr2_(&list, 0, n * 4, __FILE__, __LINE__);
            for (int i = 0; i < n; i++)
                list[i] = idx[static_cast<size_t>(i)];
        }
        auto at = [&](int i) { return i < n ? idx[static_cast<size_t>(i)] : 0; };
        Facet_Add(layer, 1, colour, n, at(0), at(1), at(2), at(3), list, 0, 0);
        return layer->iNbFacet - 1;
    }
    // A square of side 2h centred on (x, y) at height z (top view: seen from above).
    static int AddSquare(Layer* layer, float x, float y, float z, float h, int colour)
    {
        return AddFacet(layer, {{x - h, y - h, z}, {x + h, y - h, z}, {x + h, y + h, z}, {x - h, y + h, z}}, colour);
    }
    static void Project()
    {
        Bsp_ResetRenderCache();
        projectScene();
    }
    // Builds, orders and paints the list into a fresh canvas.
    void Render(Canvas& canvas)
    {
        SelectPalette(canvas.dc, hPalette, FALSE);
        RealizePalette(canvas.dc);
        ASSERT_EQ(Draw_RenderHiddenSurfaces(nullptr, canvas.dc, 0, &rectDrawWin), 1);
        ASSERT_EQ(Facet_RenderList(canvas.dc, &rectDrawWin, &rectDrawWin), 1);
    }
    static uint32_t Rgb(int index)
    {
        PALETTEENTRY e{};
        GetPaletteEntries(hPalette, static_cast<UINT>(index), 1, &e);
        return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    // Screen position of a world point in the current view.
    static POINT Screen(float x, float y, float z)
    {
        Node n{x, y, z, 0, 0, 0};
        Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
        return POINT{static_cast<LONG>(n.sx), static_cast<LONG>(n.sy)};
    }
    std::vector<VisibleFacet> List() const
    {
        std::vector<VisibleFacet> list;
        for (int i = 0; pRenderFacet && i < iNbRenderFacet; i++)
            list.push_back(pRenderFacet[i]);
        return list;
    }

    Layer* facets = nullptr;
};

}  // namespace vtest
