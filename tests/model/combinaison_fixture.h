// User layers 0 to 4 (layer 0 current, display mode "all") and an empty
// table of layer combinations, with helpers to fill and read it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/combinaison.h"
#include "model/layer.h"

#include "tests/support/headless_fixture.h"

namespace coretest {

// Before each test, builds the layer table and the numbered layers, and afterwards frees the
// combinations ahead of the layers whose numbers they hold. Nothing is kept in the fixture itself:
// the helpers work on the program's global tables. Add fills them through Combinaison_Add, while
// the others copy the present state into vectors that a test can compare whole.
class CombinaisonFixture : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        vtest::HeadlessTest::SetUp();
        ASSERT_EQ(Layer_InitTable(), 1);
        for (int n = 0; n < 5; n++)
            ASSERT_NE(Layer_Create(n, 0), nullptr);
        Layer_ChangeCur(Layer_GetPtr(0), 0);
        iLayerMode = LAYER_MODE_ALL;
    }
    void TearDown() override
    {
        Combinaison_FreeAll();
        Layer_FreeTable();
        vtest::HeadlessTest::TearDown();
    }

    // A failed ASSERT here returns from this helper only; the calling test runs on.
    static void Add(const char* name, std::vector<int32_t> layers, int mode = LAYER_MODE_GROUP)
    {
        ASSERT_EQ(Combinaison_Add(name, layers.data(), static_cast<int>(layers.size()), mode), 1);
    }
    static std::vector<int> Shown()
    {
        std::vector<int> shown;
        // Starts past the internal layers; iLastLayer is itself a valid index. The result follows
        // table order.
        for (int i = LAYER_NB_INTERNAL; i <= iLastLayer; i++)
            if (pLayer[i]->uFlags & LAYER_SHOWN)
                shown.push_back(pLayer[i]->iNum);
        return shown;
    }
    static std::vector<int32_t> Layers(int n)
    {
        return std::vector<int32_t>(pCombinaison[n].pLayerNum, pCombinaison[n].pLayerNum + pCombinaison[n].iNbLayer);
    }
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < iNbCombinaison; i++)
            names.emplace_back(pCombinaison[i].szName);
        return names;
    }
};

}  // namespace coretest
