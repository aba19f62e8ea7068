// Renumbering the layers of a document and spreading a layer over new
// layers of bounded size.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "model/combinaison.h"
#include "model/facet.h"
#include "model/layersplit.h"
#include "model/object.h"
#include "model/undo.h"

#include "views/pov.h"

#include "tests/model/core_fixture.h"

namespace {

class LayerSplitTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        iNbUndoMax = 20;
        ASSERT_EQ(Undo_Init(), 1);
        iUndoMemoryMax = int64_t(1) << 30;
    }
    void TearDown() override
    {
        for (int i = 0; i < iNbPov; ++i)
            if (pPov[i].pLayerList)
                ALLOCPTR(&pPov[i].pLayerList, 0, 0);
        if (pPov)
            ALLOCPTR(&pPov, 0, 0);
        pPov = nullptr;
        iNbPov = 0;
        Combinaison_FreeAll();
        Undo_Free();
        coretest::ModelTest::TearDown();
    }

    // The user layers made by a split: those after the source in table order.
    static std::vector<Layer*> NewLayers(const Layer* source)
    {
        std::vector<Layer*> out;
        bool after = false;
        for (int s = iFirstLayer; s <= iLastLayer; ++s) {
            if (after)
                out.push_back(pLayer[s]);
            after = after || pLayer[s] == source;
        }
        return out;
    }
    static std::vector<int> NodeCounts(const std::vector<Layer*>& layers)
    {
        std::vector<int> counts;
        for (const Layer* l : layers)
            counts.push_back(l->iNbNode);
        return counts;
    }
};

TEST_F(LayerSplitTest, OptimizeDocumentRenumbersLayersViewsAndCombinations)
{
    Layer* zero = Layer_GetPtr(0) ? Layer_GetPtr(0) : LayerWithNodes(0, 1);
    Layer_Create(4, 0);
    Layer* nine = LayerWithNodes(9, 2);
    Layer_ChangeCur(nine, 0);
    ASSERT_EQ(Undo_AddToUndo(9, 1, 500, 1, UNDO_ALL, 1), UNDO_PUSHED);

    ASSERT_EQ(ALLOCPTR(&pPov, 0, int(sizeof(Pov))), 1);
    iNbPov = 1;
    pPov[0].pLayerList = NodeList({4, 9});
    pPov[0].iNbLayer = 2;
    const int32_t combination[] = {9, 12};
    ASSERT_EQ(Combinaison_Add("C", combination, 2, LAYER_MODE_GROUP), 1);

    Layer_OptimizeDocument();
    EXPECT_EQ(pLayerCur, zero);
    ASSERT_EQ(iNbLayer, 2);
    EXPECT_EQ(Layer_GetPtr(1), nine);
    EXPECT_EQ(Layer_GetPtr(4), nullptr);
    EXPECT_EQ(std::vector<int>(pPov[0].pLayerList, pPov[0].pLayerList + pPov[0].iNbLayer), (std::vector<int>{-1, 1}));
    ASSERT_EQ(iNbCombinaison, 1);
    EXPECT_EQ(std::vector<int>(pCombinaison[0].pLayerNum, pCombinaison[0].pLayerNum + pCombinaison[0].iNbLayer),
              (std::vector<int>{1}));
    EXPECT_EQ(Undo_HistoryCount(0), 0);
}

struct LoneCase {
    int maxNodes;
    int result;
    std::vector<int> counts;
};

TEST_F(LayerSplitTest, LoneNodesFillLayersOfAtMostNMinusOne)
{
    const LoneCase cases[] = {
        {4, 1, {3, 3, 3, 1}},
        {3, 1, {2, 2, 2, 2, 2}},
        {10, 0, {}},
        {11, 0, {}},
        // Two nodes never fit in one: each layer still takes one node.
        {1, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const LoneCase& c : cases) {
        SCOPED_TRACE(c.maxNodes);
        Layer_FreeTable();
        ASSERT_EQ(Layer_InitTable(), 1);
        Layer* source = LayerWithNodes(3, 10);
        std::snprintf(source->szName, sizeof source->szName, "Calque 003");
        EXPECT_EQ(Layer_Ventiler(source, c.maxNodes), c.result);
        std::vector<Layer*> made = NewLayers(source);
        if (c.result == 0) {
            EXPECT_EQ(made.size(), 0u);
            EXPECT_EQ(source->iNbNode, 10);
            continue;
        }
        EXPECT_EQ(NodeCounts(made), c.counts);
        EXPECT_STREQ(made[0]->szName, "Calque 003- 1");
        EXPECT_STREQ(made[1]->szName, "Calque 003- 2");
        EXPECT_FALSE(made[0]->uFlags & (LAYER_SHOWN | LAYER_BLOC_MARK));
        // Every node went exactly once, in order.
        std::vector<float> xs;
        for (const Layer* l : made)
            for (int k = 0; k < l->iNbNode; ++k)
                xs.push_back(l->pNode[k].x);
        EXPECT_EQ(xs, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }
}

TEST_F(LayerSplitTest, ObjectsFacetsAndSegmentsArriveWhole)
{
    // Two root objects of five nodes, each with a pentagon facet and a ring
    // of segments; one more segment between them and two lone nodes.
    Layer* source = LayerWithNodes(2, 12);
    for (int base : {0, 5}) {
        ASSERT_NE(Object_Add(source, "OBJ", NodeList({base, base + 1, base + 2, base + 3, base + 4}), 5, 0, 1),
                  nullptr);
        ASSERT_EQ(
            Facet_Add(source, 1, 7, 5, 0, 0, 0, 0, NodeList({base, base + 1, base + 2, base + 3, base + 4}), 0, 0), 1);
        for (int k = 0; k < 5; ++k)
            Vector_Add(source, base + k, base + (k + 1) % 5, 0, nullptr, 0, 0);
    }
    Vector_Add(source, 4, 5, 0, nullptr, 0, 0);

    ASSERT_EQ(Layer_Ventiler(source, 8), 1);
    std::vector<Layer*> made = NewLayers(source);
    ASSERT_EQ(made.size(), 3u);
    // Each object with its facet and ring in its own layer.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[size_t(i)]->iNbObject, 1);
        EXPECT_EQ(made[size_t(i)]->iNbFacet, 1);
        EXPECT_EQ(made[size_t(i)]->pNode[0].x, float(5 * i));
    }
    // The joining segment still fits beside the second object, with copies
    // of its two ends; the lone nodes need a layer of their own.
    EXPECT_EQ(NodeCounts(made), (std::vector<int>{5, 7, 2}));
    EXPECT_EQ(made[0]->iNbVector, 5);
    EXPECT_EQ(made[1]->iNbVector, 6);
    EXPECT_EQ(made[2]->iNbVector, 0);
    // What went is gone from the source.
    EXPECT_EQ(source->iNbObject + source->iNbFacet, 0);
}

TEST_F(LayerSplitTest, OversizedItemsTravelInLaterStages)
{
    // A root object of nine nodes with a nine-node facet: the object is not
    // moved as such; its facet, bigger than a layer, gets a layer of its own.
    Layer* source = LayerWithNodes(2, 9);
    ASSERT_NE(Object_Add(source, "BIG", NodeList({0, 1, 2, 3, 4, 5, 6, 7, 8}), 9, 0, 1), nullptr);
    ASSERT_EQ(Facet_Add(source, 1, 7, 9, 0, 0, 0, 0, NodeList({0, 1, 2, 3, 4, 5, 6, 7, 8}), 0, 0), 1);
    ASSERT_EQ(Layer_Ventiler(source, 8), 1);
    std::vector<Layer*> made = NewLayers(source);
    int facets = 0, objects = 0;
    for (const Layer* l : made) {
        facets += l->iNbFacet;
        objects += l->iNbObject;
    }
    EXPECT_EQ(facets, 1);
    EXPECT_EQ(objects, 0);
}

TEST_F(LayerSplitTest, SpreadingShownLayersDeletesTheSources)
{
    Layer* big = LayerWithNodes(5, 6);
    Layer* small = LayerWithNodes(6, 2);
    Layer_ChangeCur(big, 0);
    EXPECT_EQ(Layer_VentilerProposal(), 1);
    Layer_VentilerShown(3);
    EXPECT_EQ(Layer_GetPtr(5), nullptr);
    EXPECT_EQ(Layer_GetPtr(6), small);  // three covers it: kept
    ASSERT_NE(Layer_GetPtr(0), nullptr);
    EXPECT_NE(pLayerCur, nullptr);
    int total = 0;
    for (int s = iFirstLayer; s <= iLastLayer; ++s)
        total += pLayer[s]->iNbNode;
    EXPECT_EQ(total, 6 + 2);
}

}  // namespace
