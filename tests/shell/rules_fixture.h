// The program started with the splash gone, and a small model built by hand
// for the tests of the command rules: layers of nodes joined by segments,
// objects over some of them.
#pragma once

#include <initializer_list>

#include "model/alloc.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/vector.h"

#include "shell/command.h"

#include "tests/shell/program_fixture.h"

namespace shelltest {

class RulesTest : public ProgramTest {
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start());
        Headless_RunFor(3010);  // the splash has gone
    }
    int Query(int id) { return Command_Dispatch(nullptr, id, 0, 0, 0, 0); }
    int Execute(int id) { return Command_Dispatch(hwndMain, id, 0, 0, 1, 0); }
    // A layer of `nodes` nodes along x, joined by segments, `selected` of them selected.
    static Layer* MakeLayer(int number, int nodes, int selected)
    {
        Layer* layer = Layer_Create(number, 0);
        for (int i = 0; i < nodes; i++)
            Node_Add(layer, float(i), float(i % 2), 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        for (int i = 0; i + 1 < nodes; i++)
            Vector_Add(layer, i, i + 1, 0, nullptr, 0, 0);
        for (int i = 0; i < selected; i++)
            Selection_AddNode(layer, i, 0, 0, 1);
        if (!pLayerCur)
            Layer_ChangeCur(layer, 0);
        return layer;
    }
    // An object of the given nodes, which the layer takes over.
    static void AddObject(Layer* layer, std::initializer_list<int> nodes)
    {
        int32_t* list = nullptr;
        AllocPtr2_(&list, 0, int(nodes.size() * sizeof(int32_t)), __FILE__, __LINE__);
        int k = 0;
        for (int n : nodes)
            list[k++] = n;
        Object_Add(layer, "OBJ", list, int(nodes.size()), 0, 1);
    }
};

}  // namespace shelltest
