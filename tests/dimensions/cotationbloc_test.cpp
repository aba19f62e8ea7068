// The dimension section of the Bloc: round trips with node offsets and flag
// bits, the selection-only writer, the refusal of damaged sections, the old
// form, and the undo copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/utils.h"

#include "dimensions/cotationbloc.h"

#include "tests/model/core_fixture.h"

namespace {

// Writes dimensions to bytes and reads them back along two paths. WriteLayers and Read go through
// the whole model Bloc, with the dimension codec taking part, while Section calls the codec alone,
// so that a test can damage or measure exact bytes. Dimensioned supplies a varied layer and
// ExpectSame compares a dimension with the one read back. Blocs are collected in a member and
// released in TearDown, so a test that stops early on an assertion still frees them.
class CotationBlocTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        Cotation_Init();
    }
    void TearDown() override
    {
        for (void* b : blocs)
            Model_FreeBloc(b);
        // The codec is registered globally, so it is taken out again before the base fixture
        // cleans up.
        Bloc_SetCotationCodec(nullptr);
        coretest::ModelTest::TearDown();
    }

    static int AddDim(Layer* l, int kind, std::vector<int32_t> nodes, const char* text = nullptr, int points = 0,
                      float shift = 0)
    {
        Cotation c{};
        c.iSize = COTATION_RECORD_SIZE;
        c.iKind = kind;
        // The view, the shift and one frame corner get values other than zero, so that a field
        // lost on the way shows up in ExpectSame.
        c.iView = 3;
        c.flDisplacement[0] = shift;
        c.ptFrame[2] = POINT{-7, 40};
        c.iNbNode = int(nodes.size());
        ALLOCPTR(&c.piNode, 0, c.iNbNode * 4);
        std::memcpy(c.piNode, nodes.data(), nodes.size() * 4);
        Cotation_NewExt(&c);
        c.pExt[8] = 0x5A;  // a style byte that must travel as it stands
        if (text) {
            ALLOCPTR(&c.pText, 0, int(std::strlen(text)) + 1);
            std::strcpy(c.pText, text);
        }
        if (points) {
            ALLOCPTR(&c.pPoint, 0, points * COTATION_POINT_SIZE);
            for (int k = 0; k < 3 * points; k++)
                c.pPoint[k] = 0.5f * float(k);
            Cotation_SetPointCount(&c, points);
        }
        int index = Cotation_Append(l, &c);
        Cotation_Free(&c);
        return index;
    }

    // One layer with every stored kind.
    static Layer* Dimensioned()
    {
        // Five nodes, so dimensions read back into the same layer must be offset by 5. The set
        // mixes dimensions with and without text, with and without points, and one with a flag
        // bit.
        Layer* l = LayerWithNodes(1, 5);
        AddDim(l, COTATION_HORIZONTAL, {0, 1}, "\\M \\U", 0, 123.5f);
        AddDim(l, COTATION_PROJECTED, {1, 2});
        AddDim(l, COTATION_HATCH, {0, 1, 2, 3});
        AddDim(l, COTATION_FILL, {0 | COTATION_NO_EDGE, 2, 3}, "S", 2);
        AddDim(l, COTATION_ANGLE, {0, 1, 2, 4}, "a");
        AddDim(l, COTATION_TEXT, {4}, nullptr, 1);
        return l;
    }

    // The section written by the codec alone.
    static std::vector<uint8_t> Section(Layer* l, int mode = 0, const int* position = nullptr)
    {
        // The buffer has exactly the size announced, so the size call and the write call must get
        // the same mode and positions, or the end check below fails.
        int size = Cotation_CalculBlocSize(l, mode, position, 0);
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        auto w = std::make_unique<BlocWriter>();
        w->p = bytes.data();
        w->end = bytes.data() + bytes.size();
        EXPECT_EQ(Cotation_LayerToBloc(l, w.get(), position, mode), 1);
        EXPECT_EQ(w->p, w->end);  // the size announced is the size written
        return bytes;
    }

    static void ExpectSame(const Cotation& a, const Cotation& b, int nodeOffset)
    {
        EXPECT_EQ(a.iKind, b.iKind);
        EXPECT_EQ(a.iView, b.iView);
        EXPECT_EQ(a.flDisplacement[0], b.flDisplacement[0]);
        EXPECT_EQ(a.ptFrame[2].x, b.ptFrame[2].x);
        ASSERT_EQ(a.iNbNode, b.iNbNode);
        // The offset is added to the raw entry, so the flag bit has to survive as well: 0 with the
        // bit plus 5 must equal 5 with the bit.
        for (int k = 0; k < a.iNbNode; k++)
            EXPECT_EQ(a.piNode[k] + nodeOffset, b.piNode[k]);
        CotationExtLayout lay = Cotation_ExtLayout(a.iKind);
        EXPECT_EQ(std::memcmp(a.pExt, b.pExt, size_t(lay.iSize)), 0);
        // A missing text has to come back as null, not as an empty string, so the pointers are
        // compared before the contents.
        EXPECT_EQ(a.pText == nullptr, b.pText == nullptr);
        if (a.pText && b.pText) {
            EXPECT_STREQ(a.pText, b.pText);
        }
        // Stops here on a mismatch, since the loop below indexes both point arrays by the count of
        // the first.
        ASSERT_EQ(Cotation_GetPointCount(&a), Cotation_GetPointCount(&b));
        for (int k = 0; k < 3 * Cotation_GetPointCount(&a); k++)
            EXPECT_EQ(a.pPoint[k], b.pPoint[k]);
    }

    void* WriteLayers(int mode = 0)
    {
        // Each layer is marked first, as the mark tells the writer which layers to put in the
        // Bloc.
        for (int s = iFirstLayer; s <= iLastLayer; s++)
            pLayer[s]->uFlags |= LAYER_BLOC_MARK;
        void* bloc = nullptr;
        // The size is kept in the member because the test with a damaged Bloc needs it to copy the
        // bytes.
        size = Model_LayerToBloc(&bloc, mode, INVALID_HANDLE_VALUE, nullptr, 0);
        if (bloc)
            blocs.push_back(bloc);
        return bloc;
    }

    static int Read(void* bloc)
    {
        BlocSource src;
        BlocSource_Init(&src);
        src.pMemory = bloc;
        return Model_BlocToLayer(&src, nullptr, 1);
    }

    std::vector<void*> blocs;
    int size = 0;
};

// Reading appends to the layer that was written, so 5 nodes become 10 and the dimensions double.
// Copy i sits at count + i, and its nodes must point at the appended ones.
TEST_F(CotationBlocTest, BlocRoundTripAddsTheNodeOffsetAndKeepsFlagBits)
{
    Layer* l = Dimensioned();
    const int count = l->iNbCotation;
    void* bloc = WriteLayers();
    ASSERT_NE(bloc, nullptr);
    ASSERT_EQ(Read(bloc), 1);
    ASSERT_EQ(l->iNbNode, 10);
    ASSERT_EQ(l->iNbCotation, 2 * count);
    for (int i = 0; i < count; i++) {
        SCOPED_TRACE(i);
        ExpectSame(l->pCotation[i], l->pCotation[count + i], 5);
    }
    EXPECT_EQ(l->pCotation[count + 3].piNode[0], 5 | COTATION_NO_EDGE);
    EXPECT_EQ(l->pCotation[count + 5].pText, nullptr);
}

TEST_F(CotationBlocTest, EmptyLayerWritesOnlyTheCount)
{
    Layer* l = LayerWithNodes(1, 2);
    EXPECT_EQ(Section(l), (std::vector<uint8_t>{0, 0, 0, 0}));
    // With the last argument set, an empty layer asks for no bytes at all, not even the count.
    EXPECT_EQ(Cotation_CalculBlocSize(l, 0, nullptr, 1), 0);
    void* bloc = WriteLayers();
    ASSERT_EQ(Read(bloc), 1);
    EXPECT_EQ(l->iNbCotation, 0);
}

// The position table gives each node its new index, with INT_MAX for a node that is not written.
// Nodes 1, 2, 3 become 0, 1, 2, so {1, 3} is stored as {0, 2}, while {3, 4} is left out because
// node 4 is not kept.
TEST_F(CotationBlocTest, SelectionModeWritesOnlyDimensionsWithAllNodesKept)
{
    Layer* l = LayerWithNodes(1, 5);
    AddDim(l, COTATION_REAL, {1, 3});
    AddDim(l, COTATION_REAL, {3, 4});
    AddDim(l, COTATION_FILL, {1 | COTATION_NO_EDGE, 2, 3});
    const int position[5] = {INT_MAX, 0, 1, 2, INT_MAX};
    std::vector<uint8_t> bytes = Section(l, 1, position);
    EXPECT_EQ(l->pCotation[1].iFlags & COTATION_FLAG_BLOC, 0);
    // The size of all three in full mode: the count, three records of 76 bytes, extensions of 268
    // for each real length and 256 for the fill, and 2 + 2 + 3 node entries of 4 bytes, 1052 in
    // total.
    EXPECT_EQ(Cotation_CalculBlocSize(l, 0, nullptr, 0), 4 + 3 * 76 + 2 * 268 + 256 + 7 * 4);

    Layer* into = LayerWithNodes(2, 3);
    BlocReader in{bytes.data(), bytes.data() + bytes.size()};
    // The check consumes the reader, so a fresh one is made for the real read. The 3 is the node
    // count that the indices are checked against.
    ASSERT_EQ(Cotation_SkipBloc(&in, 3), 1);
    in = BlocReader{bytes.data(), bytes.data() + bytes.size()};
    ASSERT_EQ(Cotation_BlocToLayer(into, &in, 0), 1);
    ASSERT_EQ(into->iNbCotation, 2);
    EXPECT_EQ(into->pCotation[0].piNode[1], 2);
    // Positions replace the entries whole: the writer's flag bits go.
    EXPECT_EQ(into->pCotation[1].piNode[0], 0);
    EXPECT_EQ(into->pCotation[1].iFlags, 0);
}

// One change to a good section: either a value stored at the offset, or bytes cut from the end. In
// a row with a cut and offset 0 the value is not stored.
struct Damage {
    const char* name;
    size_t offset;  // into the section of one fill dimension
    int32_t value;
    size_t cut = 0;  // bytes removed from the end
};

// Each row breaks one rule of an otherwise good section of 362 bytes. Cutting 13 bytes leaves 349,
// which takes away the points and the terminator of the text; cutting 24 leaves 338, inside the
// extension that should reach 348. A point count of 2 needs 24 bytes where 12 remain.
TEST_F(CotationBlocTest, DamagedSectionsAreRefused)
{
    Layer* l = LayerWithNodes(1, 4);
    AddDim(l, COTATION_FILL, {0, 1, 2}, "S", 1);
    const std::vector<uint8_t> good = Section(l);
    // count 4, record 4..80, nodes 80..92, extension 92..348 (text mark at
    // 92 + 64, point count at 92 + 144), text 348..350, points 350..362.
    const Damage damages[] = {
        {"count beyond the bytes", 0, 1000},
        {"negative count", 0, -1},
        {"record size", 4, 75},
        {"kind that is never stored", 8, COTATION_REF_HORIZONTAL},
        {"unknown kind", 8, 42},
        {"too few outline nodes", 4 + 56, 2},
        {"node count beyond the bytes", 4 + 56, 1 << 28},
        {"node index past the layer", 84, 4},
        {"node index negative once masked", 84, int32_t(0x3FFFFFFF)},
        {"extension size", 92, 268},
        {"negative point count", 92 + 144, -1},
        {"points beyond the bytes", 92 + 144, 2},
        {"text without its end", 0, 1, 13},
        {"short extension", 0, 1, 14 + 10},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> bytes = good;
        if (d.offset || d.cut == 0)
            StoreInt32(bytes.data() + d.offset, d.value);
        bytes.resize(bytes.size() - d.cut);
        BlocReader in{bytes.data(), bytes.data() + bytes.size()};
        EXPECT_EQ(Cotation_SkipBloc(&in, 4), 0);
    }
    // The untouched section must pass and be consumed to its last byte, which shows that the
    // refusals above come from the damage.
    BlocReader in{good.data(), good.data() + good.size()};
    EXPECT_EQ(Cotation_SkipBloc(&in, 4), 1);
    EXPECT_EQ(in.Left(), 0u);
}

// A bad dimension must stop the read before anything is added: the layer keeps its 4 nodes and
// single dimension, and receives neither nodes nor dimensions from the Bloc.
TEST_F(CotationBlocTest, ABadSectionRefusesTheWholeBloc)
{
    Layer* l = LayerWithNodes(1, 4);
    AddDim(l, COTATION_REAL, {0, 3}, nullptr, 0, 123.5f);
    void* bloc = WriteLayers();
    ASSERT_NE(bloc, nullptr);
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(bloc), static_cast<uint8_t*>(bloc) + size);
    // Find the record by its displacement and point its second node past the layer.
    const float shift = 123.5f;
    auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(&shift),
                          reinterpret_cast<const uint8_t*>(&shift) + 4);
    ASSERT_NE(at, bytes.end());
    // The displacement lies 12 bytes into the record, so stepping back finds its start. The nodes
    // follow the 76-byte record, and another 4 bytes lead to the second one, which gets 4 where 3
    // is the highest valid index.
    size_t record = size_t(at - bytes.begin()) - 12;
    StoreInt32(bytes.data() + record + 76 + 4, 4);
    void* bad = Model_BlocFromBytes(bytes.data(), bytes.size());
    blocs.push_back(bad);
    EXPECT_EQ(Read(bad), 0);
    EXPECT_EQ(l->iNbNode, 4);
    EXPECT_EQ(l->iNbCotation, 1);
}

// A count is followed by records of 264 bytes, each beginning with the number of 4-byte values
// that come after it. Here the first has two and the second none, so the skip must stop just
// before the last 4 bytes, which belong to whatever follows. A claim of 1000 values runs past the
// 544 bytes and is refused.
TEST_F(CotationBlocTest, OldFormIsSkippedWhole)
{
    std::vector<uint8_t> bytes(4 + 264 + 8 + 264 + 4, 0);
    StoreInt32(bytes.data(), 2);
    StoreInt32(bytes.data() + 4, 2);  // two values after the first record
    BlocReader in{bytes.data(), bytes.data() + bytes.size()};
    ASSERT_EQ(Cotation_SkipOldBloc(&in), 1);
    EXPECT_EQ(in.Left(), 4u);
    StoreInt32(bytes.data() + 4, 1000);
    in = BlocReader{bytes.data(), bytes.data() + bytes.size()};
    EXPECT_EQ(Cotation_SkipOldBloc(&in), 0);
}

TEST_F(CotationBlocTest, UndoBringsBackTheDimensionsANodeDeletionRemoved)
{
    iNbUndoMax = 10;
    ASSERT_EQ(Undo_Init(), 1);
    iUndoMemoryMax = int64_t(1) << 30;
    Layer* l = Dimensioned();
    Layer_ChangeCur(l, 0);
    // Deep copies, because the deletion renumbers and releases the layer's own dimensions and
    // would leave nothing to compare with.
    std::vector<Cotation> before(size_t(l->iNbCotation));
    for (size_t i = 0; i < before.size(); i++)
        Cotation_Copy(&before[i], &l->pCotation[i]);

    ASSERT_EQ(Undo_AddToUndo(l->iNum, 1, 500, 1, UNDO_ALL, 1), UNDO_PUSHED);
    ASSERT_EQ(Node_Delete(l, 0), 1);
    // The angle needs all four of its nodes, so losing node 0 removes at least that dimension, and
    // the undo has something to bring back.
    ASSERT_LT(l->iNbCotation, int(before.size()));
    Undo_UndoGroup(0);
    ASSERT_EQ(l->iNbCotation, int(before.size()));
    for (size_t i = 0; i < before.size(); i++) {
        SCOPED_TRACE(i);
        // An offset of 0 asks for the original node numbers and flag bits, so the renumbering done
        // by the deletion must be reversed too.
        ExpectSame(before[i], l->pCotation[i], 0);
        Cotation_Free(&before[i]);
    }
    // A second registration whose entry is dropped with the stack.
    ASSERT_EQ(Undo_AddToUndo(l->iNum, 1, 500, 1, UNDO_ALL, 1), UNDO_PUSHED);
    // The entry just pushed was never undone, so this covers releasing stored dimensions without
    // restoring them.
    Undo_Free();
}

}  // namespace
