// Facets: adding with the node limit, deletion with the selection kept
// consistent, reversing, renumbering after node deletion, edge insertion,
// node runs, cycles, normals and the stored record.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/headless.h"

#include "model/facet.h"
#include "model/utils.h"

#include "tests/model/core_fixture.h"
#include "tests/support/record_bytes.h"

namespace {

using FacetTest = coretest::ModelTest;
constexpr int N = NODE_NONE;

std::vector<int> Nodes(const Layer* l, int f)
{
    const int32_t* refs = Facet_GetNodesConst(&l->pFacet[f]);
    std::vector<int> out;
    for (int i = 0; i < Facet_GetNbNode(&l->pFacet[f]); ++i)
        out.push_back(static_cast<int>(static_cast<uint32_t>(refs[i]) & FACET_NODE_MASK));
    return out;
}

int32_t* List(std::initializer_list<int> nodes)
{
    int32_t* list = nullptr;
    AllocPtr2_(&list, 0, static_cast<int>(nodes.size()) * 4, __FILE__, __LINE__);
    int i = 0;
    for (int n : nodes)
        list[i++] = n;
    return list;
}

void SetFacetSelection(Layer* l, std::initializer_list<int> facets)
{
    ALLOCPTR(&l->pFacetSelection, 0, static_cast<int>(facets.size()) * 4);
    l->iNbFacetSelection = 0;
    for (int f : facets)
        l->pFacetSelection[l->iNbFacetSelection++] = f;
}

std::vector<int> FacetSelection(const Layer* l)
{
    return std::vector<int>(l->pFacetSelection, l->pFacetSelection + l->iNbFacetSelection);
}

TEST_F(FacetTest, AddStoresInlineOrTakesTheList)
{
    Layer* l = LayerWithNodes(0, 8);
    ASSERT_EQ(Facet_Add(l, 1, 45, 3, 0, 1, 2, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(l->pFacet[0].iColor, 45);
    EXPECT_EQ(l->pFacet[0].uFlags, FACET_TRIANGLE);
    ASSERT_EQ(Facet_Add(l, 0, 45, 4, 0, 1, 2, 3, nullptr, 0, 1), 1);
    EXPECT_EQ(Nodes(l, 1), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(l->pFacet[1].iColor, 0);
    ASSERT_EQ(Facet_Add(l, 0, 0, 6, 0, 0, 0, 0, List({0, 1, 2, 3, 4, 5}), 0, 1), 1);
    EXPECT_EQ(l->pFacet[2].uFlags, FACET_OWN_LIST);
    EXPECT_EQ(Nodes(l, 2), (std::vector<int>{5, 4, 3, 2, 1, 0}));
    EXPECT_TRUE(l->uFlags & LAYER_FACETS_CHANGED);

    // Refusals leave the layer and the caller's list alone.
    EXPECT_EQ(Facet_Add(l, 0, 0, 2, 0, 1, 0, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(Facet_Add(l, 0, 0, 3, 0, 1, 8, 0, nullptr, 0, 0), 0);  // no node 8
    int32_t* list = List({0, 1, 2, 3, 9});
    EXPECT_EQ(Facet_Add(l, 0, 0, 5, 0, 0, 0, 0, list, 0, 0), 0);
    EXPECT_EQ(Facet_Add(l, 0, 0, 3, 0, 1, 2, 0, nullptr, 1, 0), 0);  // nothing was grown
    EXPECT_EQ(l->iNbFacet, 3);
    ALLOCPTR(&list, 0, 0);
    EXPECT_EQ(Headless_MessageBoxCount(), 0);

    ASSERT_EQ(Facet_AddNbByNum(iFirstLayer, 2), 1);
    EXPECT_EQ(Facet_AddQuad(l, 0, 0, 4, 5, 6, 7, nullptr, 1, 0, 1), 1);
    EXPECT_EQ(Nodes(l, 3), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(Nodes(l, 4), (std::vector<int>{4, 6, 7}));
    EXPECT_EQ(Facet_AddNbByNum(-1, 1), 0);
}

TEST_F(FacetTest, NodeLimit)
{
    Layer* l = LayerWithNodes(0, 3);
    int32_t* big = nullptr;
    ASSERT_EQ(ALLOCPTR(&big, 0, (FACET_MAX_NODES + 1) * 4), 1);
    for (int i = 0; i <= FACET_MAX_NODES; ++i)
        big[i] = i % 3;
    EXPECT_EQ(Facet_Add(l, 0, 0, FACET_MAX_NODES + 1, 0, 0, 0, 0, big, 0, 0), 0);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_EQ(Headless_MessageBoxType(0) & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(l->iNbFacet, 0);
    // At the limit the list is taken over (and freed with the layer).
    EXPECT_EQ(Facet_Add(l, 0, 0, FACET_MAX_NODES, 0, 0, 0, 0, big, 0, 0), 1);
    EXPECT_EQ(Facet_GetNbNode(&l->pFacet[0]), FACET_MAX_NODES);
}

TEST_F(FacetTest, DeleteMovesTheLastFacetAndFixesTheSelection)
{
    Layer* l = LayerWithNodes(0, 8);
    for (int f = 0; f < 5; ++f)
        Facet_Add(l, 1, f, 3, f, f + 1, f + 2, 0, nullptr, 0, 0);
    SetFacetSelection(l, {4, 2});
    ASSERT_EQ(Facet_Del(l, 2, 1), 1);
    ASSERT_EQ(l->iNbFacet, 4);
    const int colors[] = {0, 1, 4, 3};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(l->pFacet[f].iColor, colors[f]) << f;
    EXPECT_EQ(FacetSelection(l), (std::vector<int>{2}));

    EXPECT_EQ(Facet_Del(l, 4, 1), 0);
    EXPECT_EQ(Facet_Del(l, -1, 1), 0);

    const int gone[] = {0, 2, 3, 17};
    ASSERT_EQ(Facet_DeleteList(l, gone, 4), 1);
    ASSERT_EQ(l->iNbFacet, 1);
    EXPECT_EQ(l->pFacet[0].iColor, 1);
    EXPECT_EQ(l->iNbFacetSelection, 0);  // the selected facet went

    // An emptied but unshrunk array is grown again, not lost.
    ASSERT_EQ(Facet_Del(l, 0, 0), 1);
    EXPECT_EQ(l->iNbFacet, 0);
    ASSERT_EQ(Facet_Add(l, 1, 9, 3, 0, 1, 2, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(l->pFacet[0].iColor, 9);
}

TEST_F(FacetTest, Invert)
{
    Layer* l = LayerWithNodes(0, 6);
    Facet_Add(l, 0, 0, 4, 0, 1, 2, 3, nullptr, 0, 0);
    Facet_Add(l, 0, 0, 3, 0, 1, 2, 0, nullptr, 0, 0);
    Facet_Add(l, 0, 0, 5, 0, 0, 0, 0, List({0, 1, 2, 3, 4}), 0, 0);
    for (int f = 0; f < 3; ++f)
        ASSERT_EQ(Facet_Invert(l, f), 1);
    EXPECT_EQ(Nodes(l, 0), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(Nodes(l, 1), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(Nodes(l, 2), (std::vector<int>{4, 3, 2, 1, 0}));
    EXPECT_EQ(Facet_Invert(l, 3), 0);
}

TEST_F(FacetTest, RemapShrinksStorageAndDropsSmallFacets)
{
    Layer* l = LayerWithNodes(0, 10);
    Facet_Add(l, 0, 0, 3, 0, 1, 2, 0, nullptr, 0, 0);                   // 0: untouched
    Facet_Add(l, 0, 0, 4, 3, 4, 5, 7, nullptr, 0, 0);                   // 1: quad losing node 7
    Facet_Add(l, 0, 0, 3, 7, 1, 2, 0, nullptr, 0, 0);                   // 2: triangle losing node 7
    Facet_Add(l, 0, 0, 6, 0, 0, 0, 0, List({0, 1, 2, 3, 7, 9}), 0, 0);  // 3: own list losing 7 and 9
    Facet_Add(l, 0, 0, 3, 8, 1, 2, 0, nullptr, 0, 0);                   // 4: after the dropped one
    l->pFacet[0].iNode[0] |= static_cast<int32_t>(FACET_EDGE_VIRTUAL);
    SetFacetSelection(l, {4, 2, 0});

    int map[10] = {0, 1, 2, 3, 4, 5, 6, N, 7, N};
    ASSERT_EQ(Facet_RemapNodes(l, map, -1), 1);

    ASSERT_EQ(l->iNbFacet, 4);
    EXPECT_EQ(static_cast<uint32_t>(l->pFacet[0].iNode[0]), 0u | FACET_EDGE_VIRTUAL);  // kept as it was
    EXPECT_EQ(Nodes(l, 1), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(l->pFacet[1].uFlags & (FACET_TRIANGLE | FACET_OWN_LIST), FACET_TRIANGLE);
    EXPECT_EQ(Nodes(l, 2), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(l->pFacet[2].uFlags & (FACET_TRIANGLE | FACET_OWN_LIST), 0);  // the list went inline
    EXPECT_EQ(l->pFacet[2].pNodeList, nullptr);
    EXPECT_EQ(Nodes(l, 3), (std::vector<int>{7, 1, 2}));
    EXPECT_EQ(FacetSelection(l), (std::vector<int>{3, 0}));

    // A named facet spends its map: a repeated node survives once.
    Layer* m = LayerWithNodes(1, 5);
    Facet_Add(m, 0, 0, 5, 0, 0, 0, 0, List({0, 1, 2, 1, 3}), 0, 0);
    int shift[5] = {0, 1, 3, 2, N};
    ASSERT_EQ(Facet_RemapNodes(m, shift, 0), 1);
    EXPECT_EQ(Nodes(m, 0), (std::vector<int>{0, 1, 3, 2}));
}

TEST_F(FacetTest, InsertingNodesIntoEdges)
{
    Layer* l = LayerWithNodes(0, 12);
    Facet_Add(l, 0, 0, 3, 0, 1, 2, 0, nullptr, 0, 0);
    Facet_Add(l, 0, 0, 4, 0, 1, 2, 3, nullptr, 0, 0);
    Facet_Add(l, 0, 0, 3, 2, 1, 4, 0, nullptr, 0, 0);  // runs the edge the other way
    const int all[] = {0, 1, 2};
    Facet_InsertNodeInEdge(l, all, 3, 1, 2, 9);
    EXPECT_EQ(Nodes(l, 0), (std::vector<int>{0, 1, 9, 2}));
    EXPECT_EQ(Nodes(l, 1), (std::vector<int>{0, 1, 9, 2, 3}));
    EXPECT_TRUE(l->pFacet[1].uFlags & FACET_OWN_LIST);
    EXPECT_EQ(Nodes(l, 2), (std::vector<int>{2, 9, 1, 4}));

    const int nodes[] = {10, 11};
    const int second[] = {2};
    Facet_InsertNodesInEdge(l, second, 1, nodes, 2, 4, 2);  // the facet runs 2 -> 9 -> 1 -> 4 -> 2
    EXPECT_EQ(Nodes(l, 2), (std::vector<int>{2, 9, 1, 4, 10, 11}));
    EXPECT_EQ(Facet_EdgeStart(&l->pFacet[2], 11, 2), 11);
    EXPECT_EQ(Facet_EdgeStart(&l->pFacet[2], 2, 11), 11);
    EXPECT_EQ(Facet_EdgeStart(&l->pFacet[2], 2, 4), -1);
}

TEST_F(FacetTest, NodeRunsAndCycles)
{
    Layer* l = LayerWithNodes(0, 6);
    Facet_Add(l, 0, 0, 5, 0, 0, 0, 0, List({0, 1, 2, 3, 4}), 0, 0);
    Facet_Add(l, 0, 0, 5, 0, 0, 0, 0, List({2, 1, 0, 4, 3}), 0, 0);
    Facet_Add(l, 0, 0, 5, 0, 0, 0, 0, List({2, 3, 4, 0, 1}), 0, 0);
    Facet_Add(l, 0, 0, 5, 0, 0, 0, 0, List({0, 1, 2, 4, 3}), 0, 0);
    int dir = 0;
    EXPECT_EQ(Facet_FindNodeRun(l, 0, 3, 3, 4, 0, 0, &dir), 3);  // wraps over the end
    EXPECT_EQ(dir, 1);
    EXPECT_EQ(Facet_FindNodeRun(l, 0, 2, 1, 0, 0, 0, &dir), 0);
    EXPECT_EQ(dir, 2);
    EXPECT_EQ(Facet_FindNodeRun(l, 0, 2, 0, 2, 0, 0, &dir), -1);
    EXPECT_EQ(dir, -1);

    EXPECT_EQ(Facet_IsSameNodeCycle(l, 0, 1), 1);  // backwards
    EXPECT_EQ(Facet_IsSameNodeCycle(l, 0, 2), 1);  // shifted
    EXPECT_EQ(Facet_IsSameNodeCycle(l, 0, 3), 0);
}

TEST_F(FacetTest, NormalAndCentroid)
{
    Layer* l = Layer_Create(0, 0);
    const float pts[5][3] = {{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}, {1, 1, 1}};
    for (const auto& p : pts)
        Node_Add(l, p[0], p[1], p[2], N, N, N, N, 0);
    Facet_Add(l, 0, 0, 4, 0, 1, 2, 3, nullptr, 0, 0);
    Facet_Add(l, 0, 0, 3, 2, 1, 0, 0, nullptr, 0, 0);
    Facet_Add(l, 0, 0, 3, 0, 4, 2, 0, nullptr, 0, 0);  // no area
    float x, y, z;
    ASSERT_EQ(Facet_GetNormal(l, 0, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(z, 1);
    ASSERT_EQ(Facet_GetNormal(l, 1, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(z, -1);
    x = 5;
    EXPECT_EQ(Facet_GetNormal(l, 2, &x, &y, &z), 0);
    EXPECT_EQ(x, 5);
    ASSERT_EQ(Facet_GetCentroid(l, 0, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(z, 1);
}

TEST_F(FacetTest, StoredForm)
{
    Layer* l = LayerWithNodes(0, 6);
    Facet_Add(l, 1, 12, 5, 0, 0, 0, 0, List({0, 1, 2, 3, 4}), 0, 0);
    Facet_Add(l, 1, 13, 4, 5, 4, 3, 2, nullptr, 0, 0);
    l->pFacet[1].sScreenBox[1] = -7;
    uint8_t own[FACET_STORED_SIZE], quad[FACET_STORED_SIZE];
    Facet_ToStored(&l->pFacet[0], own);
    Facet_ToStored(&l->pFacet[1], quad);
    EXPECT_EQ(own[0], FACET_OWN_LIST);
    EXPECT_EQ(LoadInt32(own + 4), 12);
    EXPECT_EQ(LoadInt32(own + 44), 5);
    EXPECT_EQ(LoadInt32(own + 48), 0);  // the list pointer does not leave memory
    EXPECT_EQ(LoadInt32(quad + 56), 2);
    EXPECT_EQ(LoadInt16(quad + 22), -7);

    Facet back;
    Facet_FromStored(&back, quad);
    EXPECT_EQ(back.iNode[0], 5);
    EXPECT_EQ(back.iColor, 13);
    EXPECT_EQ(back.sScreenBox[1], -7);
    Facet_FromStored(&back, own);
    EXPECT_EQ(back.iNode[0], 5);
    EXPECT_EQ(back.pNodeList, nullptr);

    // The whole 68 bytes against their layout, pointers zero, nothing past them.
    Facet f{};
    f.uFlags = 0x0208;
    f.uSpare = 0x1234;
    f.iColor = 77;
    f.iSpare = -9;
    f.flNear = 1.5f;
    f.flFar = 2.5f;
    const int16_t box[4] = {-3, 40, 5, -600};
    std::copy(box, box + 4, f.sScreenBox);
    f.flNormal[0] = 0.25f;
    f.flNormal[1] = -0.5f;
    f.flNormal[2] = 0.75f;
    f.flD = -12.0f;
    const int32_t refs[4] = {3, int32_t(4 | FACET_EDGE_VIRTUAL), 5, 0};
    std::copy(refs, refs + 4, f.iNode);
    f.pSourceLayer = l;
    f.iSourceFacet = 42;
    vtest::RecordBytes want(68);
    want.bytes[0] = 0x08;
    want.bytes[1] = 0x02;
    want.bytes[2] = 0x34;
    want.bytes[3] = 0x12;
    want.i32(4, 77).i32(8, -9).f32(12, 1.5f).f32(16, 2.5f);
    for (int k = 0; k < 4; ++k)
        want.i16(size_t(20 + 2 * k), box[k]);
    want.f32(28, 0.25f).f32(32, -0.5f).f32(36, 0.75f).f32(40, -12.0f);
    for (int k = 0; k < 4; ++k)
        want.i32(size_t(44 + 4 * k), refs[k]);
    want.i32(64, 42);
    std::vector<uint8_t> got = vtest::Serialised(68, [&](uint8_t* out) { Facet_ToStored(&f, out); });
    EXPECT_EQ(got, want.bytes) << ::testing::PrintToString(vtest::DifferingBytes(got, want.bytes));
}

}  // namespace
