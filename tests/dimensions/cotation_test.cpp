// Dimensions of a layer: deep copies, deletion and renumbering after node
// deletion with the selection kept in step, outline upkeep of hatches and
// fills, the index text and the selection queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/selection.h"

#include "views/pov.h"

#include "dimensions/cotation.h"
#include "dimensions/cotationbloc.h"

#include "tests/model/core_fixture.h"

namespace {

// Exercises the dimension functions directly on small in-memory layers. AddDim builds a record and
// appends it, the test calls one operation, then Nodes and Selected read the layer's arrays back
// as vectors for an exact comparison. Both readers return raw content, so flag bits and selection
// order count in the expected values. Some tests also set globals such as pLayerCur, pCurPov,
// iLastShow and szCotationIndex, which the functions under test are expected to use in place of a
// parameter.
class CotationTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        // Node removal and selection carry the dimensions once they are connected.
        Cotation_Init();
    }

    // Appends a dimension of the kind over the node entries, with a text
    // and designator points where the kind has them; its index.
    static int AddDim(Layer* l, int kind, std::vector<int32_t> nodes, const char* text = nullptr, int points = 0)
    {
        // Zeroed first, so that the text and point pointers stay null for a dimension made without
        // them.
        Cotation c{};
        c.iSize = COTATION_RECORD_SIZE;
        c.iKind = kind;
        c.iNbNode = int(nodes.size());
        ALLOCPTR(&c.piNode, 0, c.iNbNode * 4);
        std::memcpy(c.piNode, nodes.data(), nodes.size() * 4);
        // The extension depends on the kind and also holds the point count, so this has to come
        // after iKind is set and before Cotation_SetPointCount.
        Cotation_NewExt(&c);
        if (text) {
            ALLOCPTR(&c.pText, 0, int(std::strlen(text)) + 1);
            std::strcpy(c.pText, text);
        }
        if (points) {
            ALLOCPTR(&c.pPoint, 0, points * COTATION_POINT_SIZE);
            // Three floats per point, numbered upward from 0, so two points hold 0 to 5. The copy
            // test relies on the first one being 0.
            for (int k = 0; k < 3 * points; k++)
                c.pPoint[k] = float(k);
            Cotation_SetPointCount(&c, points);
        }
        int index = Cotation_Append(l, &c);
        // The local record is released straight after the append, so each test that reads the
        // layer's entry relies on it having blocks of its own.
        Cotation_Free(&c);
        return index;
    }

    // Entries come back unmasked: a fill entry for node 0 with its bit set reads 0 |
    // COTATION_NO_EDGE, not 0.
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

// One deletion on a layer of four nodes. The nodes may carry flag bits, deleted is the index of
// the node removed, and after is compared only when kept is true.
struct RemapCase {
    const char* name;
    int kind;
    std::vector<int32_t> nodes;
    int deleted;
    bool kept;
    std::vector<int32_t> after;
};

// An entry for the deleted node is dropped and higher indices move down by one: {0, 1, 3} without
// node 1 becomes {0, 2}. A dimension goes when too little is left for its kind. The hatch {0, 1,
// 2, 0} would become {0, 1, 0}, three entries but only two distinct points. Fill bits are lost
// when an entry is dropped, yet stay when no entry named the deleted node.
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
        // Cleared beforehand, so that the check below shows the deletion itself raised the flag.
        l->uFlags &= ~uint32_t(LAYER_COTATIONS_STALE);
        ASSERT_EQ(Node_Delete(l, c.deleted), 1);
        ASSERT_EQ(l->iNbCotation, c.kept ? 1 : 0);
        if (c.kept) {
            EXPECT_EQ(Nodes(l, 0), c.after);
        }
        // Expected in every case, including the one where the deletion changes no entry of the
        // dimension.
        EXPECT_TRUE(l->uFlags & LAYER_COTATIONS_STALE);
        Layer_Delete(l);
    }
}

// The selection is {2, 0, 3} before the deletion. Dimensions 1 and 3 use node 1 and go, so old 0
// stays 0 and old 2 becomes 1. The selection must then read {1, 0}: the removed entry is gone, the
// others are renumbered, and the order of picking is kept rather than sorted.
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

// The last argument of Cotation_Delete decides whether the selection is corrected. With {0, 2}
// selected, deleting 0 with the argument set drops that entry and turns 2 into 1.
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
    // Without the correction the selection still reads {1} although one dimension is left, whose
    // index is 0. A caller passing 0 has to put the selection right itself.
    ASSERT_NE(Cotation_Delete(l, 0, 0), 0);
    EXPECT_EQ(Selected(l), (std::vector<int32_t>{1}));
    EXPECT_EQ(l->iNbCotation, 1);
    // An index past the end is refused with 0 and leaves the array alone.
    EXPECT_EQ(Cotation_Delete(l, 5, 1), 0);
    Cotation_AddToSelection(l, 0, 0, 0);
    ASSERT_NE(Cotation_Delete(l, 0, 1), 0);
    EXPECT_EQ(l->iNbCotation, 0);
}

// Changes one element in each of the original's node, text and point blocks after copying. A copy
// that shared a pointer would show the change.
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
    // Covers bytes 4 to 255 of the fill's 256-byte extension; the first four are left out of the
    // comparison.
    EXPECT_EQ(std::memcmp(copy.pExt + 4, l->pCotation[0].pExt + 4, 252), 0);
    Cotation_Free(&copy);
    EXPECT_EQ(copy.pExt, nullptr);
    Cotation_FreeAll(l, 1);
    EXPECT_EQ(l->iNbCotation, 0);
}

// The direction comes back as 1 when the outline goes from a to b, 2 when it goes from b to a, and
// -1 when there is no such outline edge, be it for a kind that is not an outline or an index past
// the last dimension. The edge itself gives positions in the node list, not node numbers.
TEST_F(CotationTest, NodesInsertedIntoAnOutlineEdgeKeepTheWalkOrder)
{
    Layer* l = LayerWithNodes(1, 8);
    const int a = 0, b = 1, p = 5, q = 6;
    AddDim(l, COTATION_HATCH, {b, a, 2});                    // runs b -> a
    AddDim(l, COTATION_FILL, {2, a | COTATION_NO_EDGE, b});  // runs a -> b
    AddDim(l, COTATION_FILL, {a, 2, 3});                     // no edge a-b
    AddDim(l, COTATION_REAL, {a, b});                        // not an outline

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
    // The new nodes are given in order from a to b. Dimension 0 walks from b to a, so it must take
    // them as q, p, or its outline would cross itself. In dimension 1 the bit on a does not hide
    // the edge; it stays on a and is not passed to p or q. Dimension 2 is listed but lacks the
    // edge, so it is left as it was.
    Cotation_InsertNodesInPolygons(l, dims, 3, nodes, 2, a, b);
    EXPECT_EQ(Nodes(l, 0), (std::vector<int32_t>{b, q, p, a, 2}));
    EXPECT_EQ(Nodes(l, 1), (std::vector<int32_t>{2, a | COTATION_NO_EDGE, p, q, b}));
    EXPECT_EQ(Nodes(l, 2), (std::vector<int32_t>{a, 2, 3}));
}

// A bit on an entry speaks of the edge from that entry to the next one. Entry 0 loses its bit
// because 0-1 is joined, and entry 2 gains one because 2-3 is not. The segment 1-2 is added as 2
// to 1, so its direction must not matter. The hatch has edges without segments too, yet gets no
// bits.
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

// A number goes up by one and loses any letters after it, while a lone letter moves to the next
// letter. Seven nines fill the eight-byte buffer with their terminator, so the next number would
// not fit, and the text restarts at 0.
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

// A dimension is selected only if all its nodes are, with flag bits ignored: {0, 1} and {1, 2, 0}
// lie within the selected nodes 0 to 2, but {2, 3} needs node 3.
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
    // The position is optional, so null may be passed by a caller that only wants the answer.
    EXPECT_EQ(Cotation_IsSelected(Layer_GetIndex(l), 2, nullptr), 0);

    // Toggling takes a selected dimension out again.
    ASSERT_EQ(Cotation_AddToSelection(l, 0, 0, 1), 1);
    EXPECT_EQ(Selected(l), (std::vector<int32_t>{1}));
    Cotation_SelectNodesOfSelection();
    // The nodes follow the order of the outline, and the bit on its first entry is stripped before
    // node 1 is selected.
    EXPECT_EQ(Selection(l), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Cotation_IsSameNodes(l, 0, 2), 0);
    AddDim(l, COTATION_HATCH, {1, 2, 0 | COTATION_NO_EDGE});
    // Neither the kind nor the flag bits count here: a fill and a hatch over 1, 2, 0 match even
    // though their bits sit on different entries.
    EXPECT_EQ(Cotation_IsSameNodes(l, 1, 3), 1);

    Cotation_ClearSelection(nullptr);
    EXPECT_EQ(l->iNbCotationSelection, 0);
}

// Frame 0 spans y 10 to 30 and frame 1 lies 20 lower, from 30 to 50. The pixel at (30, 10) is on
// the top edge of the first, and (30, 50) on the bottom edge of the second, which must stay white
// because that dimension belongs to another view. Drawing a second time has to restore the white,
// which is how the frames are erased.
TEST_F(CotationTest, SelectionFramesOfTheCurrentViewDrawInXor)
{
    Layer* l = LayerWithNodes(1, 4);
    pLayerCur = l;
    Pov pov{};
    Pov_SetDefaults(&pov);  // shows every family of dimensions
    pCurPov = &pov;
    iLastShow = VIEW_TOP;  // the view the dimensions were made in
    AddDim(l, COTATION_REAL, {0, 1});
    AddDim(l, COTATION_REAL, {2, 3});
    const POINT frame[4] = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};
    for (int d = 0; d < 2; d++) {
        std::memcpy(l->pCotation[d].ptFrame, frame, sizeof frame);
        for (POINT& p : l->pCotation[d].ptFrame)
            p.y += 20 * d;
        Cotation_AddToSelection(l, d, 0, 0);
    }
    l->pCotation[0].iView = VIEW_TOP;
    l->pCotation[1].iView = VIEW_RIGHT;  // drawn in another view only

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 64, 64);
    HGDIOBJ old = SelectObject(dc, bmp);
    PatBlt(dc, 0, 0, 64, 64, WHITENESS);
    ASSERT_EQ(Cotation_DrawSelection(dc), 1);
    EXPECT_NE(GetPixel(dc, 30, 10), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 30, 20), RGB(255, 255, 255));  // inside stays
    EXPECT_EQ(GetPixel(dc, 30, 50), RGB(255, 255, 255));  // other view
    ASSERT_EQ(Cotation_DrawSelection(dc), 1);
    EXPECT_EQ(GetPixel(dc, 30, 10), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    // The view settings are a local of this test, so the global pointer must not outlive them.
    pCurPov = nullptr;
}

// Floats stored at a byte offset of the extension.
std::vector<float> ExtFloats(const Cotation& c, int offset, int count)
{
    std::vector<float> out(static_cast<size_t>(count));
    // Copied bytewise because the extension is a byte block; offset plus four bytes per float must
    // stay inside it.
    std::memcpy(out.data(), c.pExt + offset, size_t(count) * 4);
    return out;
}

// Point i lies at (i, 2i, 3i), so a mixed-up axis shows. Of six points, the first four give the
// node pairs {0, 1}, {0, 2}, {0, 3} and the last two place the lines. P4 is (4, 8, 12) and the
// step (1, 2, 3), so the third line passes through (6, 12, 0), with the depth zeroed. The
// reference kind of the style is stored as a plain horizontal one.
TEST_F(CotationTest, CreationFromPickedPointsPerKind)
{
    Layer* l = LayerWithNodes(1, 6);
    iLastShow = 1;  // top view: depth along z
    std::vector<ClickPoint> p(6);
    for (int i = 0; i < 6; i++)
        p[size_t(i)] = ClickPoint{float(i), float(2 * i), float(3 * i), 0, 0, l, i, l, 0};

    Cotation style{};
    style.iKind = COTATION_REF_HORIZONTAL;
    style.flDisplacement[1] = 4;
    ALLOCPTR(&style.pExt, 0, 268);
    ALLOCPTR(&style.pText, 0, 3);
    std::strcpy(style.pText, "\\M");
    // Six points: three dimensions from node 0, lines placed by P4 and
    // stepped by P5 - P4, nothing along the depth axis.
    ASSERT_EQ(Cotation_AddWithStyle(l, 0, 1, 6, p.data(), &style), 1);
    ASSERT_EQ(l->iNbCotation, 3);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const Cotation& c = l->pCotation[i];
        EXPECT_EQ(c.iKind, COTATION_HORIZONTAL);
        EXPECT_EQ(c.iView, 1);
        EXPECT_EQ(Nodes(l, i), (std::vector<int32_t>{0, i + 1}));
        EXPECT_EQ(ExtFloats(c, 4, 3), (std::vector<float>{4.0f + i, 8.0f + 2 * i, 0}));
        EXPECT_STREQ(c.pText, "\\M");
        EXPECT_EQ(c.flDisplacement[1], 4.0f);
    }
    EXPECT_EQ(Selected(l), (std::vector<int32_t>{0, 1, 2}));
    // Node 0 belongs to all three dimensions but is selected once, which gives four nodes rather
    // than six.
    EXPECT_EQ(l->iNbSelection, 4);  // the nodes of the selected dimensions
    // Too few points for a chain make nothing, and that is no refusal.
    EXPECT_EQ(Cotation_AddWithStyle(l, 0, 0, 3, p.data(), &style), 1);
    EXPECT_EQ(l->iNbCotation, 3);
    Cotation_Free(&style);

    style = Cotation{};
    style.iKind = COTATION_FILL;
    ALLOCPTR(&style.pExt, 0, 256);
    // The 3 is the number of outline nodes: the first three picks form the outline, and the other
    // two become the fill's points.
    ASSERT_EQ(Cotation_AddWithStyle(l, 3, 0, 5, p.data(), &style), 1);
    const Cotation& fill = l->pCotation[3];
    EXPECT_EQ(Nodes(l, 3), (std::vector<int32_t>{0, 1, 2}));
    ASSERT_EQ(Cotation_GetPointCount(&fill), 2);
    EXPECT_EQ(std::vector<float>(fill.pPoint, fill.pPoint + 6), (std::vector<float>{3, 6, 9, 4, 8, 12}));
    // Refusals: a fill outline of two nodes, a style without a whole
    // extension, a picked point that is no node of the layer.
    EXPECT_EQ(Cotation_AddWithStyle(l, 2, 0, 5, p.data(), &style), 0);
    style.iKind = COTATION_ANGLE;
    EXPECT_EQ(Cotation_AddWithStyle(l, 0, 0, 5, p.data(), &style), 0);
    style.iKind = COTATION_HATCH;
    // The layer has six nodes, so 6 is the first index out of range.
    p[1].iNode = 6;
    EXPECT_EQ(Cotation_AddWithStyle(l, 0, 0, 3, p.data(), &style), 0);
    // Three from the chain and one fill: none of the refused calls may leave a dimension behind.
    EXPECT_EQ(l->iNbCotation, 4);
    Cotation_Free(&style);
}

}  // namespace
