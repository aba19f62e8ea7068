// A fresh layer table on the headless platform for every test of the model
// core, with helpers to build small layers.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "model/alloc.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/vector.h"
#include "shell/prefs.h"
#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"

namespace coretest {

class ModelTest : public vtest::HeadlessTest {
protected:
    void SetUp() override
    {
        vtest::HeadlessTest::SetUp();
        Layer_FreeTable();
        ASSERT_EQ(Layer_InitTable(), 1);
        iLayerMode = LAYER_MODE_ALL;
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

}  // namespace coretest
