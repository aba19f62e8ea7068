// A fresh layer table on the headless platform for every test of the model
// core, with helpers to build small layers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "model/alloc.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/layerwin.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/vector.h"

#include "views/draw.h"
#include "views/pov.h"

#include "shell/modelwiring.h"
#include "shell/prefs.h"

#include "tests/model/boxes_shown.h"
#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/kept.h"

namespace coretest {

class ModelTest : public vtest::HeadlessTest {
  protected:
    // The layer window's layout, which renumbering through the connected
    // model changes.
    vtest::Kept<int, int> keptTiles{iLayerTilesPerRow, iLayerTileGap};
    void SetUp() override
    {
        vtest::HeadlessTest::SetUp();
        // Model operations reach the drawing window the tests create.
        Init_ConnectModel();
        Layer_FreeTable();
        ASSERT_EQ(Layer_InitTable(), 1);
        iLayerMode = LAYER_MODE_ALL;
        // The current view as a fresh process has it, whatever the test
        // before this one pointed it at.
        povPers = Pov{};
        pCurPov = &povPers;
        bBeep = 1;
    }
    void TearDown() override
    {
        Layer_FreeTable();
        vtest::HeadlessTest::TearDown();
    }

    // A user layer with nodes at (i, 0, 0).
    static Layer* LayerWithNodes(int num, int nbNode)
    {
        Layer* layer = Layer_Create(num, 0);
        for (int i = 0; i < nbNode; ++i)
            Node_Add(layer, static_cast<float>(i), 0.0f, 0.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        return layer;
    }

    // A user layer with a node at each point.
    static Layer* LayerWithPoints(int num, const std::vector<std::array<float, 3>>& points)
    {
        Layer* layer = Layer_Create(num, 0);
        for (const auto& p : points)
            Node_Add(layer, p[0], p[1], p[2], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        return layer;
    }

    // The nodes of facet f in order, without the edge bits.
    static std::vector<int> NodeCycle(const Layer* layer, int f)
    {
        const int32_t* refs = Facet_GetNodesConst(&layer->pFacet[f]);
        std::vector<int> out;
        for (int i = 0; i < Facet_GetNbNode(&layer->pFacet[f]); ++i)
            out.push_back(Facet_RefNode(refs[i]));
        return out;
    }

    static void Select(Layer* layer, std::initializer_list<int> nodes)
    {
        for (int node : nodes) {
            ASSERT_EQ(ALLOCPTR(&layer->pSelection, layer->pSelection ? layer->iNbSelection * 4 : 0,
                               (layer->iNbSelection + 1) * 4),
                      1);
            layer->pSelection[layer->iNbSelection++] = node;
        }
    }

    // Node numbers in a block of the model's allocator, for the calls that
    // take the list over; null for no nodes.
    static int32_t* NodeList(std::initializer_list<int> nodes)
    {
        int32_t* list = nullptr;
        if (nodes.size()) {
            ALLOCPTR(&list, 0, int(nodes.size() * 4));
            int i = 0;
            for (int n : nodes)
                list[i++] = n;
        }
        return list;
    }

    static std::vector<int> Selection(const Layer* layer)
    {
        return std::vector<int>(layer->pSelection, layer->pSelection + layer->iNbSelection);
    }
};

// The perspective view made current on a 400 x 300 window, with an empty
// user layer `l` to work in.
class ViewedLayerTest : public ModelTest {
  protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        povPers = Pov{};
        Pov_SetDefaults(&povPers);
        pCurPov = &povPers;
        bAutoScale = 0;
        rectDrawWin = RECT{0, 0, 400, 300};
        l = Layer_Create(1, 0);
    }

    // Adds a node; its index.
    static int Add(Layer* layer, float x, float y, float z)
    {
        Node_Add(layer, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        return layer->iNbNode - 1;
    }

    static void ExpectAt(const Layer* layer, int i, float x, float y, float z, float eps = 1e-4f)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(layer->pNode[i].x, x, eps);
        EXPECT_NEAR(layer->pNode[i].y, y, eps);
        EXPECT_NEAR(layer->pNode[i].z, z, eps);
    }

    Layer* l = nullptr;
};

}  // namespace coretest
