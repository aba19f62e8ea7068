// Dimensions of a layer: deep copies, deletion and renumbering after node
// deletion with the selection kept in step, outline upkeep of hatches and
// fills, the index text and the selection queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dimensions/cotation.h"
#include "model/alloc.h"
#include "model/selection.h"
#include "tests/model/core_fixture.h"

namespace {

class CotationTest : public coretest::ModelTest {
protected:
    // Appends a dimension of the kind over the node entries, with a text
    // and designator points where the kind has them; its index.
    static int AddDim(Layer* l, int kind, std::vector<int32_t> nodes, const char* text = nullptr, int points = 0)
    {
        Cotation c{};
        c.iSize = COTATION_RECORD_SIZE;
        c.iKind = kind;
        c.iNbNode = int(nodes.size());
        ALLOCPTR(&c.piNode, 0, c.iNbNode * 4);
        std::memcpy(c.piNode, nodes.data(), nodes.size() * 4);
        Cotation_NewExt(&c);
        if (text) {
            ALLOCPTR(&c.pText, 0, int(std::strlen(text)) + 1);
            std::strcpy(c.pText, text);
        }
        if (points) {
            ALLOCPTR(&c.pPoint, 0, points * COTATION_POINT_SIZE);
            for (int k = 0; k < 3 * points; k++)
                c.pPoint[k] = float(k);
            Cotation_SetPointCount(&c, points);
        }
        int index = Cotation_Append(l, &c);
        Cotation_Free(&c);
        return index;
    }

    static std::vector<int32_t> Nodes(const Layer* l, int d)
    {
        const Cotation& c = l->pCotation[d];
        return std::vector<int32_t>(c.piNode, c.piNode + c.iNbNode);
    }

    static std::vector<int32_t> Selected(const Layer* l)
    {
        return std::vector<int32_t>(l->pCotationSelection, l->pCotationSelection + l->iNbCotationSelection);
    }
};

struct RemapCase {
    const char* name;
    int kind;
    std::vector<int32_t> nodes;
    int deleted;
    bool kept;
    std::vector<int32_t> after;
};

TEST_F(CotationTest, NodeDeletionRenumbersOrRemovesEachKind)
{
    const int32_t bit = COTATION_NO_EDGE;
    const RemapCase cases[] = {
        {"two-node real length loses a node", COTATION_REAL, {0, 1}, 1, false, {}},
        {"angle needs four nodes", COTATION_ANGLE, {0, 1, 2, 3}, 2, false, {}},
        {"text keeps its single node", COTATION_TEXT, {2}, 0, true, {1}},
        {"closed hatch left with two points", COTATION_HATCH, {0, 1, 2, 0}, 1, false, {}},
        {"fill keeps three nodes, flag bits dropped", COTATION_FILL, {0 | bit, 1 | bit, 2, 3}, 3, true, {0, 1, 2}},
        {"chain of three shrinks to two", COTATION_HORIZONTAL, {0, 1, 3}, 1, true, {0, 2}},
        {"untouched dimension keeps its flag bits", COTATION_FILL, {0 | bit, 1, 2}, 3, true, {0 | bit, 1, 2}},
    };
    for (const RemapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* l = LayerWithNodes(1, 4);
        AddDim(l, c.kind, c.nodes);
        l->uFlags &= ~uint32_t(LAYER_COTATIONS_STALE);
        ASSERT_EQ(Node_Delete(l, c.deleted), 1);
        ASSERT_EQ(l->iNbCotation, c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(Nodes(l, 0), c.after);
        }
        EXPECT_TRUE(l->uFlags & LAYER_COTATIONS_STALE);
        Layer_Delete(l);
    }
}

TEST_F(CotationTest, SelectionFollowsTheDimensionsAfterRemoval)
{
    Layer* l = LayerWithNodes(1, 6);
    AddDim(l, COTATION_REAL, {4, 5});
    AddDim(l, COTATION_REAL, {0, 1});  // goes with node 1
    AddDim(l, COTATION_REAL, {2, 3});
    AddDim(l, COTATION_REAL, {1, 4});  // goes too, and was selected
    ASSERT_EQ(Cotation_AddToSelection(l, 2, 0, 0), 1);
    ASSERT_EQ(Cotation_AddToSelection(l, 0, 0, 0), 1);
    ASSERT_EQ(Cotation_AddToSelection(l, -1, 0, 0), 1);  // the last one
    ASSERT_EQ(Node_Delete(l, 1), 1);
    ASSERT_EQ(l->iNbCotation, 2);
    EXPECT_EQ(Selected(l), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(Nodes(l, 1), (std::vector<int32_t>{1, 2}));  // old {2, 3}
    EXPECT_EQ(Nodes(l, 0), (std::vector<int32_t>{3, 4}));
}

TEST_F(CotationTest, DeleteClosesTheGapAndOnlyFixesTheSelectionWhenAsked)
{
    Layer* l = LayerWithNodes(1, 4);
    for (int i = 0; i < 3; i++)
        AddDim(l, COTATION_TEXT, {i}, "t");
    Cotation_AddToSelection(l, 0, 0, 0);
    Cotation_AddToSelection(l, 2, 0, 0);
    ASSERT_NE(Cotation_Delete(l, 0, 1), 0);
    EXPECT_EQ(Selected(l), (std::vector<int32_t>{1}));
    EXPECT_EQ(Nodes(l, 0), (std::vector<int32_t>{1}));
    ASSERT_NE(Cotation_Delete(l, 0, 0), 0);
    EXPECT_EQ(Selected(l), (std::vector<int32_t>{1}));
    EXPECT_EQ(l->iNbCotation, 1);
    EXPECT_EQ(Cotation_Delete(l, 5, 1), 0);
    Cotation_AddToSelection(l, 0, 0, 0);
    ASSERT_NE(Cotation_Delete(l, 0, 1), 0);
    EXPECT_EQ(l->iNbCotation, 0);
}

TEST_F(CotationTest, CopyOwnsItsOwnMemory)
{
    Layer* l = LayerWithNodes(1, 4);
    AddDim(l, COTATION_FILL, {0, 1, 2}, "area \\M", 2);
    Cotation copy;
    ASSERT_EQ(Cotation_Copy(&copy, &l->pCotation[0]), 1);
    l->pCotation[0].piNode[0] = 3;
    l->pCotation[0].pText[0] = 'X';
    l->pCotation[0].pPoint[0] = 99;
    EXPECT_EQ(copy.piNode[0], 0);
    EXPECT_STREQ(copy.pText, "area \\M");
    EXPECT_EQ(copy.pPoint[0], 0.0f);
    EXPECT_EQ(Cotation_GetPointCount(&copy), 2);
    EXPECT_EQ(std::memcmp(copy.pExt + 4, l->pCotation[0].pExt + 4, 252), 0);
    Cotation_Free(&copy);
    EXPECT_EQ(copy.pExt, nullptr);
    Cotation_FreeAll(l, 1);
    EXPECT_EQ(l->iNbCotation, 0);
}

TEST_F(CotationTest, NodesInsertedIntoAnOutlineEdgeKeepTheWalkOrder)
{
    Layer* l = LayerWithNodes(1, 8);
    const int a = 0, b = 1, p = 5, q = 6;
    AddDim(l, COTATION_HATCH, {b, a, 2});         // runs b -> a
    AddDim(l, COTATION_FILL, {2, a | COTATION_NO_EDGE, b});  // runs a -> b
    AddDim(l, COTATION_FILL, {a, 2, 3});          // no edge a-b
    AddDim(l, COTATION_REAL, {a, b});             // not an outline

    int dir;
    CotationEdge e = Cotation_FindPolygonEdge(l, 0, a, b, &dir);
    EXPECT_EQ(dir, 2);
    EXPECT_EQ(e.iFirst, 0);
    EXPECT_EQ(e.iSecond, 1);
    Cotation_FindPolygonEdge(l, 1, a, b, &dir);
    EXPECT_EQ(dir, 1);
    Cotation_FindPolygonEdge(l, 3, a, b, &dir);
    EXPECT_EQ(dir, -1);
    Cotation_FindPolygonEdge(l, 9, a, b, &dir);
    EXPECT_EQ(dir, -1);
    // The closing edge (last to first) counts as well.
    EXPECT_EQ(Cotation_FindEdgeStart(&l->pCotation[2], 3, a), 3);

    const int dims[] = {0, 1, 2};
    const int nodes[] = {p, q};
    Cotation_InsertNodesInPolygons(l, dims, 3, nodes, 2, a, b);
    EXPECT_EQ(Nodes(l, 0), (std::vector<int32_t>{b, q, p, a, 2}));
    EXPECT_EQ(Nodes(l, 1), (std::vector<int32_t>{2, a | COTATION_NO_EDGE, p, q, b}));
    EXPECT_EQ(Nodes(l, 2), (std::vector<int32_t>{a, 2, 3}));
}

TEST_F(CotationTest, FillEdgeBitsFollowTheSegments)
{
    Layer* l = LayerWithNodes(1, 4);
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(l, 2, 1, 0, nullptr, 0, 0);
    AddDim(l, COTATION_FILL, {0 | COTATION_NO_EDGE, 1, 2, 3 | COTATION_NO_EDGE});
    AddDim(l, COTATION_HATCH, {0, 2, 3});
    ASSERT_EQ(Cotation_CheckFillEdges(l), 1);
    // 0-1 and 1-2 are joined, 2-3 is not; the closing entry is not examined.
    EXPECT_EQ(Nodes(l, 0), (std::vector<int32_t>{0, 1, 2 | COTATION_NO_EDGE, 3 | COTATION_NO_EDGE}));
    EXPECT_EQ(Nodes(l, 1), (std::vector<int32_t>{0, 2, 3}));
}

TEST_F(CotationTest, IndexTextAdvancesAndReplacesItsCode)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"9", "10"}, {"12b", "13"}, {"A", "B"}, {"", ""}, {"9999999", "0"}};
    for (const auto& c : cases) {
        char text[8];
        std::strcpy(text, c.in);
        Cotation_IncrementIndex(text);
        EXPECT_STREQ(text, c.out) << c.in;
    }

    std::strcpy(szCotationIndex, "A12");
    char* text = nullptr;
    ALLOCPTR(&text, 0, 8);
    std::strcpy(text, "P\\I-\\I");
    ASSERT_EQ(Cotation_InsertIndexText(&text), 1);
    EXPECT_STREQ(text, "PA12-\\I");
    szCotationIndex[0] = 0;
    EXPECT_EQ(Cotation_InsertIndexText(&text), 0);
    ALLOCPTR(&text, 0, 0);
    std::strcpy(szCotationIndex, "0");
}

TEST_F(CotationTest, SelectionFromNodesAndBack)
{
    Layer* l = LayerWithNodes(1, 4);
    pLayerCur = l;
    AddDim(l, COTATION_REAL, {0, 1});
    AddDim(l, COTATION_FILL, {1 | COTATION_NO_EDGE, 2, 0});
    AddDim(l, COTATION_REAL, {2, 3});
    Select(l, {0, 1, 2});
    ASSERT_EQ(Cotation_CreateSelectionWithNodeSelection(), 1);
    EXPECT_EQ(Selected(l), (std::vector<int32_t>{0, 1}));
    int at = -1;
    EXPECT_EQ(Cotation_IsSelected(Layer_GetIndex(l), 1, &at), 1);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(Cotation_IsSelected(Layer_GetIndex(l), 2, nullptr), 0);

    // Toggling takes a selected dimension out again.
    ASSERT_EQ(Cotation_AddToSelection(l, 0, 0, 1), 1);
    EXPECT_EQ(Selected(l), (std::vector<int32_t>{1}));
    Cotation_SelectNodesOfSelection();
    EXPECT_EQ(Selection(l), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Cotation_IsSameNodes(l, 0, 2), 0);
    AddDim(l, COTATION_HATCH, {1, 2, 0 | COTATION_NO_EDGE});
    EXPECT_EQ(Cotation_IsSameNodes(l, 1, 3), 1);

    Cotation_ClearSelection(nullptr);
    EXPECT_EQ(l->iNbCotationSelection, 0);
}

}  // namespace
