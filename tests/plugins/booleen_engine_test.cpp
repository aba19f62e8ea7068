// The Boolean engine's own pieces, reached directly: the float-key tree
// against std::multimap, the list cells, the pools and their limits, the
// conversion of model objects, entering and cleaning an operand, the
// measures, the result writer and the write-back into a layer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "booleen/booleen.h"
#include "booleen/engine.h"
#include "booleen/split.h"

#include "tests/model/core_fixture.h"
#include "tests/plugins/booleen_meshes.h"

using namespace booltest;

namespace {

// ---- the float-key tree ----------------------------------------------------------------------

TEST(BoolTree, AgreesWithMultimapOnRandomKeysWithTies)
{
    // The fixed seed makes each run draw the same keys and the same shuffle, so a failure can be
    // repeated.
    std::mt19937 random(1234);
    std::uniform_int_distribution<int> pick(0, 299);  // many equal keys
    RamBTree* tree = RamBTree_New();
    std::multimap<float, int32_t> expected;
    for (int i = 0; i < 1000; i++) {
        // Only 300 different keys exist for 1000 insertions, so ties are certain. Multiples of
        // 0.25 from -20 to 54.75 are exact in a float, which is why the keys can be compared with
        // plain equality below.
        const float key = float(pick(random)) * 0.25f - 20.0f;
        ASSERT_EQ(RamBTree_Insert(key, i, tree), 1);
        expected.emplace(key, i);  // a multimap keeps equal keys in insertion order
    }
    float key = 0;
    int32_t value = -1;
    auto it = expected.begin();
    ASSERT_EQ(RamBTree_First(&key, &value, tree), 1);
    // The tree is walked in step with the multimap. RamBTree_Next moves on from the key and value
    // it is handed and overwrites both. The iterator is advanced before that call, so when the
    // tree reports its end the iterator must stand at end() too; a tree that stops early or runs
    // on is caught either way.
    for (;;) {
        ASSERT_NE(it, expected.end());
        EXPECT_EQ(key, it->first);
        ASSERT_EQ(value, it->second) << "equal keys keep their insertion order";
        ++it;
        if (!RamBTree_Next(&key, &value, tree))
            break;
    }
    EXPECT_EQ(it, expected.end());

    // Deleting in random order keeps the rest in order.
    std::vector<std::pair<float, int32_t>> all(expected.begin(), expected.end());
    // The shuffle decides only which key is hit next. The entry removed is the oldest one left
    // under that key, not necessarily the pair all[i]. A key is drawn at most as often as it was
    // inserted, so the equal range is never empty.
    std::shuffle(all.begin(), all.end(), random);
    for (size_t i = 0; i < all.size() / 2; i++) {
        auto range = expected.equal_range(all[i].first);
        // Delete removes the first entry of that key.
        float k = all[i].first;
        // Filled by RamBTree_Find before it is compared. Delete receives the addresses of the
        // local copies k and v, so the list being walked stays as it is; the multimap entry is
        // erased through its iterator, independent of those copies.
        int32_t v;
        ASSERT_EQ(RamBTree_Find(k, &v, tree), 1);
        EXPECT_EQ(v, range.first->second);
        RamBTree_Delete(&k, &v, tree);
        expected.erase(range.first);
    }
    // The walk is repeated over the 500 entries left, to show that deletions broke neither the key
    // order nor the insertion order within a key.
    it = expected.begin();
    ASSERT_EQ(RamBTree_First(&key, &value, tree), 1);
    do {
        ASSERT_NE(it, expected.end());
        EXPECT_EQ(value, it->second);
        ++it;
    } while (RamBTree_Next(&key, &value, tree));
    EXPECT_EQ(it, expected.end());
    RamBTree_Free(&tree);
    EXPECT_EQ(tree, nullptr);
}

// Uses the tree as a priority queue: each round asks for the first entry again after deleting the
// previous one, instead of stepping with RamBTree_Next, so no position has to survive a deletion.
TEST(BoolTree, FirstThenDeleteDrainsInOrder)
{
    RamBTree* tree = RamBTree_New();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> keys(-5, 5);
    for (int i = 0; i < 500; i++)
        RamBTree_Insert(keys(random), i, tree);
    // Starts far below the key range of -5 to 5, so the first comparison passes. Later ones allow
    // equality, since two random keys may coincide.
    float previous = -1e30f, key;
    int32_t value;
    int count = 0;
    while (RamBTree_First(&key, &value, tree)) {
        EXPECT_GE(key, previous);
        previous = key;
        RamBTree_Delete(&key, &value, tree);
        count++;
    }
    EXPECT_EQ(count, 500);
    // The variables still hold whatever the last round left in them. Fresh values are set so that
    // an unchanged 42 proves the failed call wrote nothing; as a key, 42 also lies outside the
    // range inserted above.
    key = 42;
    value = 42;
    EXPECT_EQ(RamBTree_First(&key, &value, tree), 0);
    EXPECT_EQ(key, 42) << "an empty tree leaves the outputs alone";
    EXPECT_EQ(value, 42);
    RamBTree_Free(&tree);
}

TEST(BoolTree, FindAndDeleteOfSingleKeys)
{
    RamBTree* tree = RamBTree_New();
    RamBTree_Insert(+0.0f, 5, tree);
    int32_t value = 0;
    EXPECT_EQ(RamBTree_Find(1.0f, &value, tree), 0);
    EXPECT_EQ(RamBTree_Find(-0.0f, &value, tree), 1) << "-0 and +0 compare equal";
    EXPECT_EQ(value, 5);
    float key = 0.0f;
    // The return value tells whether an entry follows the deleted one, not whether the deletion
    // worked. That the entry is gone is shown by the check for an empty tree after it.
    EXPECT_EQ(RamBTree_Delete(&key, &value, tree), 0) << "the only entry had no follower";
    EXPECT_TRUE(RamBTree_IsEmpty(tree));
    RamBTree_Free(&tree);
}

// ---- list cells ------------------------------------------------------------------------------

TEST(BoolListCells, PoolGrowsByHundredAndAccessorsTakeTheEmptyList)
{
    ASSERT_EQ(ListPai_Init(), 1);
    EXPECT_EQ(ListPai_New(7, -1), 1) << "cell 0 is never handed out";
    for (int i = 2; i < 100; i++)
        ListPai_New(i, -1);
    // Cell 0 is reserved and cells 1 to 99 are now taken, so the first block of 100 is full but
    // has not yet grown. The next request must take cell 100 and raise the size to 200.
    EXPECT_EQ(iMaxListPai, 100);
    EXPECT_EQ(ListPai_New(0, -1), 100);
    EXPECT_EQ(iMaxListPai, 200);

    // The list has a single cell, so popping its value must also turn the head into -1, the mark
    // of the empty list.
    int list = ListPai_New(3, -1);
    EXPECT_EQ(ListPai_Pop(&list), 3);
    EXPECT_EQ(list, -1);
    const int reused = ListPai_New(9, -1);
    EXPECT_EQ(ListPai_New(1, reused), reused - 0 + 1) << "the popped cell came back first";

    // Built from the inside out: the second argument of ListPai_New is the cell that follows, so
    // the list reads 1, 2, 3. FindBefore returns the cell in front of the match, here the one
    // holding 2 when asked for 3. A match in the first cell has no cell in front of it and gives
    // -1.
    int abc = ListPai_New(1, ListPai_New(2, ListPai_New(3, -1)));
    EXPECT_EQ(ListPai_FindBefore(1, abc), -1) << "the first cell is not looked at";
    EXPECT_EQ(ListPai_Value(ListPai_Next(ListPai_FindBefore(3, abc))), 3);
    EXPECT_EQ(ListPai_Count(abc), 3);

    int empty = -1;
    struct Case {
        const char* what;
        int got;
    };
    // The calls run while the table is being built; the loop only compares what they returned.
    // Walk and Pop take the list head by address, so the variable is checked separately afterwards
    // to be still -1.
    const Case cases[] = {{"value", ListPai_Value(-1)},
                          {"next", ListPai_Next(-1)},
                          {"set value", ListPai_SetValue(-1, 1)},
                          {"set next", ListPai_SetNext(-1, 1)},
                          {"free", ListPai_FreeCell(-1)},
                          {"walk", ListPai_Walk(&empty)},
                          {"pop", ListPai_Pop(&empty)},
                          {"find", ListPai_Find(1, -1)},
                          {"find before", ListPai_FindBefore(1, -1)},
                          {"last", ListPai_Last(-1)}};
    for (const Case& c : cases)
        EXPECT_EQ(c.got, -1) << c.what;
    EXPECT_EQ(ListPai_Count(-1), 0);
    EXPECT_EQ(empty, -1);
    ListPai_FreeAll();
}

// Pushes until the pool refuses. The pool ends at 32700 cells and cell 0 is never given out, so
// 32699 pushes succeed.
TEST(BoolListCells, ExhaustedPoolStopsTheOperation)
{
    ASSERT_EQ(ListPai_Init(), 1);
    // The result code is a global that outlives a test. It is cleared here so that the code read
    // at the end can only come from the refused push.
    iBoolResult = BOOL_OK;
    int list = -1;
    int pushed = 0;
    while (ListPai_Push(&list, pushed))
        pushed++;
    EXPECT_EQ(pushed, 32700 - 1) << "the pool stops below the largest 16-bit index";
    EXPECT_EQ(iBoolResult, BOOL_ERR_TOO_COMPLEX) << "a lost value must not pass for a result";
    ListPai_FreeAll();
}

// ---- the engine on model objects ------------------------------------------------------------------

class BoolEngineTest : public coretest::ModelTest {
  protected:
    // The base fixture comes first because the layer is created in the model it sets up. The
    // recorded lines are static and outlive a test, so they are emptied here.
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        layer = Layer_Create(1, 0);
        BoolDebug_SetSink(&kSink);
        lines.clear();
    }
    // Undoes SetUp in reverse: the sink is detached and the list cells are released before the
    // model goes away, even if a test ended early on a failed assertion.
    void TearDown() override
    {
        BoolDebug_SetSink(nullptr);
        ListPai_FreeAll();
        coretest::ModelTest::TearDown();
    }

    // Turns one object of the layer into the engine's form. The caller owns the result and gives
    // it back with Free. A failed conversion is recorded but does not stop the test, so the
    // returned pointer can be null.
    BoolObject* Convert(Layer* l, int object)
    {
        BoolObject* o = nullptr;
        EXPECT_EQ(Boolean_ObjectToBoolObject(SlotOf(l), object, &o), 1);
        return o;
    }
    // Takes the pointer by reference so that the caller's variable ends up null and a second call
    // does nothing. A size of 0 makes the allocator release the block.
    static void Free(BoolObject*& o)
    {
        if (o)
            AllocPtr2_(&o, 0, 0, __FILE__, __LINE__);
        o = nullptr;
    }

    // The engine set up as the driver does before entering operands.
    static void Begin(int action, int nodes, bool withResult)
    {
        // The engine keeps its state in globals, so everything a former operation may have left is
        // set again before the pools are allocated. An assertion failing in here leaves only this
        // helper, not the test that called it.
        iBoolAction = action;
        iBoolResult = BOOL_OK;
        iBoolWarning = 0;
        bBoolSwapped = 0;
        bOuvertA = bOuvertB = 0;
        pBoolResult = nullptr;
        if (withResult)
            AllocPtr2_(&pBoolResult, 0, int(sizeof(BoolObject)), __FILE__, __LINE__);
        Bool_ResetEngine(nodes);
        bBoolReverseOut = action == BOOL_UNION || action == BOOL_SYM_DIFFERENCE;
        ASSERT_EQ(Bool_AllocPools(action != BOOL_MEASURE && action != BOOL_CLOSED_TEST), 1);
        // Takes facet handle 1 with an empty facet already marked done. Real facets therefore
        // start at handle 2, which LiveFacetSizes and the tests that write a single facet rely on.
        BoolFacet_Get(BoolFacet_New(0, 0, 0, 0))->done = 1;
        // An inside-out box: the minimum starts huge and the maximum hugely negative, so the first
        // coordinate entered replaces both.
        for (int k = 0; k < 3; k++) {
            flBoolMin[k] = 1e30f;
            flBoolMax[k] = -1e30f;
        }
    }
    // Closes the engine with the current result code and then drops the result object. A test that
    // wants to read the result after closing must call Bool_End itself and release pBoolResult on
    // its own.
    static void End()
    {
        Bool_End(iBoolResult == BOOL_OK ? 0 : iBoolResult);
        if (pBoolResult)
            AllocPtr2_(&pBoolResult, 0, 0, __FILE__, __LINE__);
        pBoolResult = nullptr;
    }
    // Enters one object of a layer as the measure does; the result code.
    int EnterAlone(const Mesh& m, int open = 0)
    {
        // The engine is left open on return so that the test can look into its pools; the test
        // must call End before it begins another operation. The converted object is freed at once,
        // since the inspection afterwards uses only the engine's own records.
        const int object = AddSolid(layer, m);
        BoolObject* o = Convert(layer, object);
        Begin(BOOL_MEASURE, o->nbNode, false);
        int16_t* list = nullptr;
        int count = 0;
        EnterOb_Enter(&o, &list, &count, 0, open);
        Free(o);
        return iBoolResult;
    }
    // Live facets of the engine and their edge counts.
    static std::vector<int> LiveFacetSizes()
    {
        std::vector<int> sizes;
        // Starts behind the placeholder facet of Begin. A handle may lack a record, so that is
        // asked before the record is fetched, and facets marked done no longer count as live.
        for (int h = 2; h <= iNbBoolFacet; h++)
            if (BoolFacet_HasRecord(h) && !BoolFacet_Get(h)->done)
                sizes.push_back(BoolFacet_Get(h)->nEdge);
        return sizes;
    }

    // A copy of the engine's global measures, so that one run's figures stay readable after the
    // next run has overwritten the globals.
    struct Measure {
        int result;
        double volume, side;
        float centre[3];
    };
    // Runs the complete computation through Boolean_Compute instead of the single steps of Begin
    // and EnterAlone. All layers are deleted first, so the fixture's layer pointer must be set
    // anew; pointers or object numbers a test kept from before are void afterwards.
    Measure MeasureOf(const Mesh& m)
    {
        Layer_DeleteAll();
        layer = Layer_Create(1, 0);
        const int object = AddSolid(layer, m);
        BoolObject* o = Convert(layer, object);
        iBoolAction = BOOL_MEASURE;
        Boolean_Compute(o, nullptr);
        Free(o);
        Measure r{iBoolResult, flBoolVolume, flBoolCubeSide, {flBoolCentre[0], flBoolCentre[1], flBoolCentre[2]}};
        return r;
    }
    void ExpectVolume(const Mesh& m, double volume)
    {
        const Measure r = MeasureOf(m);
        ASSERT_EQ(r.result, BOOL_OK);
        EXPECT_NEAR(r.volume, volume, 1e-6);
    }

    // The coordinates are copied because the two arrays belong to the caller and are only lent for
    // the duration of the call.
    static void RecordLine(int pen, const float p[3], const float q[3])
    {
        lines.push_back({pen, {p[0], p[1], p[2]}, {q[0], q[1], q[2]}});
    }
    struct Line {
        int pen;
        std::array<float, 3> p, q;
    };
    // Static because the sink holds a plain function pointer, which has no fixture object to
    // reach.
    static inline std::vector<Line> lines;
    static constexpr BoolDrawSink kSink = {RecordLine};

    Layer* layer = nullptr;
};

// The 16 passed to Begin is no upper bound: far more nodes are made before the limit. Handle 0
// stands for no node, so a caller can tell the refusal from the return value as well as from the
// result code.
TEST_F(BoolEngineTest, PoolsStopAtTheirLimitWithCode8)
{
    Begin(BOOL_UNION, 16, false);
    int last = 0;
    for (int i = 0; i < 32766; i++)
        last = BoolNode_New(float(i), 0, 0);
    EXPECT_EQ(last, 32766) << "the 32766th node is made";
    EXPECT_EQ(iBoolResult, BOOL_OK);
    EXPECT_EQ(BoolNode_New(0, 0, 0), 0);
    EXPECT_EQ(iBoolResult, BOOL_ERR_TOO_COMPLEX) << "the 32767th is not";
    End();
}

TEST_F(BoolEngineTest, EdgesNodesAndPlanesOfThePools)
{
    Begin(BOOL_UNION, 16, false);
    for (int i = 0; i < 8; i++)
        BoolNode_New(float(i), 0, 0);
    // The two ends may be given in either order and name the same edge. It is chained at node 3,
    // the smaller number, so a search for the edges of node 7 cannot rely on that node's own
    // chain.
    const int e = BoolEdge_Get(7, 3);
    EXPECT_EQ(BoolEdge_Get(3, 7), e);
    EXPECT_EQ(pBoolNode[3].firstEdge, e);
    EXPECT_EQ(pBoolNode[7].firstEdge, -1) << "listed only in the low node's chain";

    // Eight nodes exist, so a new slot would have been number 9; getting 5 shows that the freed
    // slot is used first. Anything still holding the number 5 would now mean the new node.
    BoolNode_Free(5);
    EXPECT_EQ(BoolNode_New(1, 1, 1), 5) << "a freed node comes back before a new slot";

    // The plane -y + 5 = 0 is stored as y - 5 = 0: the same plane with all signs turned. As the
    // caller's variables are changed along with it, code that goes on using them agrees with the
    // stored plane.
    double a = 0, b = -1, c = 0, d = 5;
    const int p = BoolPlane_New(&a, &b, &c, &d);
    EXPECT_EQ(pBoolPlane[p].b, 1);
    EXPECT_EQ(pBoolPlane[p].d, -5);
    EXPECT_EQ(b, 1) << "the caller's values are negated too";
    EXPECT_EQ(d, -5);

    // Two facets with records are never merged into one group.
    const int f1 = BoolFacet_New(3, 0, 0, 0), f2 = BoolFacet_New(3, 0, 0, 0);
    BoolHandle_Union(f1, f2);
    EXPECT_EQ(BoolHandle_Find(f1), f1);
    EXPECT_EQ(BoolHandle_Find(f2), f2);
    End();
}

TEST_F(BoolEngineTest, ConvertsACubeToTheEngineForm)
{
    AddSolid(layer, UnitCube());
    // A triangle keeps its flag, and its fourth slot means nothing.
    Mesh tri;
    tri.points = {{5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
    tri.facets = {{0, 1, 2}};
    const int triObject = AddSolid(layer, tri);
    BoolObject* o = Convert(layer, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nbNode, 8);
    EXPECT_EQ(o->nbSegment, 12);
    EXPECT_EQ(o->nbFacet, 6);
    int links = 0;
    // Eight nodes with four slots each make 32 entries, and 0xFFFF marks a free one. A segment is
    // stored at one of its two ends only, so a cube fills 12 slots and leaves 20 free.
    for (int i = 0; i < 32; i++)
        links += BoolObject_Segments(o)[i] != 0xFFFF;
    EXPECT_EQ(links, 12) << "every segment once in the four-slot table";
    const uint8_t* f = BoolObject_Facets(o);
    // Facet records vary in length and must be walked by their size. The fixed step of 14 works
    // only because all six facets have four nodes, which is what this check confirms.
    for (int i = 0; i < 6; i++, f += 14)
        EXPECT_EQ(BoolObject_FacetRecordSize(f), 14);
    EXPECT_EQ(layer->iNbSelection, 8) << "the object's nodes are the layer's selection";
    Free(o);

    o = Convert(layer, triObject);
    const uint8_t* t = BoolObject_Facets(o);
    // The flags are a 16-bit word with the low byte first, put together from single bytes because
    // the facet records are a byte stream.
    EXPECT_TRUE((t[0] | t[1] << 8) & BOOLOBJ_TRIANGLE);
    Free(o);
}

TEST_F(BoolEngineTest, SegmentTableMovesALinkOrRefusesWhenNoRowHasRoom)
{
    // A node with five neighbours: one segment goes into a neighbour's row.
    Mesh star;
    star.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 1, 0}};
    AddSolid(layer, star);
    // Node 0 is an end of all five segments but has only four slots, so the fifth must be stored
    // at its other end. The count of 5 shows that it was moved and not lost.
    for (int i = 1; i <= 5; i++)
        Vector_Add(layer, 0, i, 0, nullptr, 1, 0);
    BoolObject* o = Convert(layer, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->nbSegment, 5);
    Free(o);

    // Ten nodes all joined: 45 segments cannot fit 40 slots.
    Layer* dense = Layer_Create(2, 0);
    Mesh points;
    // The angles run from 0 to 5.4, less than a full turn, so the ten points are all different.
    for (int i = 0; i < 10; i++)
        points.points.push_back({std::cos(i * 0.6), std::sin(i * 0.6), 0});
    AddSolid(dense, points);
    for (int i = 0; i < 10; i++)
        for (int j = i + 1; j < 10; j++)
            Vector_Add(dense, i, j, 0, nullptr, 1, 0);
    // Message boxes are recorded instead of shown. The count taken before the call is also the
    // index of the next box, which is how its text and caption are read afterwards.
    const int before = Headless_MessageBoxCount();
    BoolObject* none = nullptr;
    EXPECT_EQ(Boolean_ObjectToBoolObject(SlotOf(dense), 0, &none), 0);
    EXPECT_EQ(none, nullptr);
    ASSERT_EQ(Headless_MessageBoxCount(), before + 1);
    EXPECT_STREQ(Headless_MessageBoxText(before), "Not enought place");
    EXPECT_STREQ(Headless_MessageBoxCaption(before), "Warning (3)");
}

// The refusal must leave three traces: a null object, the result code for the caller and exactly
// one message for the user.
TEST_F(BoolEngineTest, ObjectPastTheNodeLimitIsRefusedWithItsCode)
{
    Mesh many;
    for (int i = 0; i < 16384; i++)
        many.points.push_back({double(i), 0, 0});
    AddSolid(layer, many);
    BoolObject* o = nullptr;
    const int before = Headless_MessageBoxCount();
    EXPECT_EQ(Boolean_ObjectToBoolObject(SlotOf(layer), 0, &o), 0);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(iBoolResult, BOOL_ERR_TOO_MANY_NODES);
    ASSERT_EQ(Headless_MessageBoxCount(), before + 1);
    EXPECT_STREQ(Headless_MessageBoxText(before), "nb de noeuds d'un objet > max");
}

// The messages are the program's Windows-1252 texts, and a stage that stops
// on an inconsistency of its own says so instead of nothing.
TEST_F(BoolEngineTest, FailuresAreReportedInWindows1252AndNeverSilently)
{
    // Two of the texts are split into adjacent literals because a hex escape swallows every hex
    // digit after it: the c of \"cante\" and the e of \"enne\" would otherwise become part of
    // \\xE9. Keep the split when editing them.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {BOOL_ERR_ORIENTATION, "facettes d'orientation non homog\xE8ne"},
        {BOOL_ERR_SELF_CROSSING, "facette autos\xE9"
                                 "cante ou autotangente"},
        {-15, "incoh\xE9rence interne (-15) : calcul abandonn\xE9, objets inchang\xE9s"},
    };
    for (const auto& c : cases) {
        const int before = Headless_MessageBoxCount();
        // The code is set by hand, as only the choice of text is tested. The -15 stands for a code
        // without a text of its own, which must appear as a number in the general message.
        iBoolResult = c.code;
        Bool_ErrorBox();
        ASSERT_EQ(Headless_MessageBoxCount(), before + 1) << c.code;
        EXPECT_STREQ(Headless_MessageBoxText(before), c.text);
        EXPECT_STREQ(Headless_MessageBoxCaption(before), "Erreur sur op\xE9ration bool\xE9"
                                                         "enne");
    }
    iBoolResult = BOOL_OK;
}

TEST_F(BoolEngineTest, MeasuresOfClosedObjects)
{
    struct Case {
        const char* name;
        Mesh mesh;
        int result;
        double volume, side;
        std::array<float, 3> centre;
    };
    // Turning every facet keeps the object consistent, so nothing is corrected and the volume
    // comes out as -1. The cube side is still 1, as it is taken from the size of the volume and
    // not its sign.
    Mesh reversed = UnitCube();
    reversed.Reverse();
    // Two copies of a square, back to back: closed, encloses nothing.
    Mesh sheet;
    sheet.points = {{1, 2, 3}, {2, 2, 3}, {2, 3, 3}, {1, 3, 3}};
    sheet.facets = {{0, 1, 2, 3}, {3, 2, 1, 0}};
    // The cube side is the edge of a cube of equal volume, about 2.884 for 24. A volume of 0 gives
    // no weighted centre; for the flat sheet the expected centre is its first point (1, 2, 3), not
    // its middle (1.5, 2.5, 3).
    const Case cases[] = {
        {"unit cube", UnitCube(), BOOL_OK, 1, 1, {0.5f, 0.5f, 0.5f}},
        {"reversed", reversed, BOOL_OK, -1, 1, {0.5f, 0.5f, 0.5f}},
        {"box 2x3x4", Box({1, 1, 1}, {3, 4, 5}), BOOL_OK, 24, std::cbrt(24.0), {2, 2.5f, 3}},
        {"flat sheet", sheet, BOOL_OK, 0, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Measure m = MeasureOf(c.mesh);
        ASSERT_EQ(m.result, c.result);
        EXPECT_NEAR(m.volume, c.volume, 1e-6);
        EXPECT_NEAR(m.side, c.side, 1e-6);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(m.centre[k], c.centre[size_t(k)], 1e-6);
    }
}

TEST_F(BoolEngineTest, OneReversedFacetIsTurnedBack)
{
    // Each facet takes its turn, so the outcome may not depend on whether the odd one is entered
    // first or last. A volume of +1 rather than -1 shows that the single facet follows the other
    // five and not the reverse.
    for (int which = 0; which < 6; which++) {
        SCOPED_TRACE(which);
        Mesh cube = UnitCube();
        std::reverse(cube.facets[size_t(which)].begin(), cube.facets[size_t(which)].end());
        const Measure m = MeasureOf(cube);
        ASSERT_EQ(m.result, BOOL_OK);
        EXPECT_NEAR(m.volume, 1, 1e-6);
    }
}

TEST_F(BoolEngineTest, StripWithoutOneOrientationFailsWithCode1)
{
    // A Moebius strip: every quad agrees with its neighbours but one seam,
    // and no choice of orientation settles it.
    Mesh strip;
    // Station i holds nodes 2i and 2i+1, one on each border of the band, and the band turns by
    // half the angle it has travelled.
    const int n = 12;
    for (int i = 0; i < n; i++) {
        const double t = 2 * M_PI * i / n;
        for (int side : {-1, 1}) {
            const double w = 0.3 * side;
            strip.points.push_back({(2 + w * std::cos(t / 2)) * std::cos(t), (2 + w * std::cos(t / 2)) * std::sin(t),
                                    w * std::sin(t / 2)});
        }
    }
    for (int i = 0; i + 1 < n; i++)
        strip.facets.push_back({2 * i, 2 * i + 1, 2 * i + 3, 2 * i + 2});
    // After a full turn the band has made half a twist, so node 23 meets node 0 instead of node 1.
    // This quad therefore runs the edge 0-1 in the same direction as the first quad does, where
    // properly joined neighbours run it in opposite directions.
    strip.facets.push_back({2 * (n - 1), 2 * (n - 1) + 1, 0, 1});
    // Entered as allowed open because the band has a border; the failure looked for is that of
    // orientation, not that of an open object.
    EXPECT_EQ(EnterAlone(strip, 1), BOOL_ERR_ORIENTATION);
    End();
}

TEST_F(BoolEngineTest, MissingFacetLeavesTheObjectOpen)
{
    Mesh open = UnitCube();
    open.facets.pop_back();
    // With one facet gone, its four edges have a single facet left. Erosion starts there and the
    // object ends as open, reported for A because it is the first operand.
    EXPECT_EQ(EnterAlone(open), BOOL_ERR_OPEN_A);
    End();

    // Allowed open, nothing is eroded and the facets stay.
    EXPECT_EQ(EnterAlone(open, 1), BOOL_OK);
    EXPECT_EQ(LiveFacetSizes().size(), 5u);
    End();

    // As the second operand the message names object B, and every edge that
    // was open is shown 24 times.
    Layer_DeleteAll();
    layer = Layer_Create(1, 0);
    const int a = AddSolid(layer, Box({5, 5, 5}, {6, 6, 6}));
    const int b = AddSolid(layer, open);
    BoolObject* oa = Convert(layer, a);
    BoolObject* ob = Convert(layer, b);
    Begin(BOOL_UNION, oa->nbNode + ob->nbNode, true);
    int16_t* listA = nullptr;
    int16_t* listB = nullptr;
    int countA = 0, countB = 0;
    EnterOb_Enter(&oa, &listA, &countA, 0, 0);
    ASSERT_EQ(iBoolResult, BOOL_OK);
    EXPECT_EQ(countA, 1) << "a closed cube is one part";
    // The parts of A are put into the globals between the two entries, so the second call finds a
    // first operand in place and reports its failure for object B.
    pBoolFacetListA = listA;
    iNbBoolFacetA = countA;
    // Drops anything drawn for A, so that the count below covers only B's edges.
    lines.clear();
    EnterOb_Enter(&ob, &listB, &countB, 0, 0);
    EXPECT_EQ(iBoolResult, BOOL_ERR_OPEN_B);
    // A negative use count marks an edge that was found open. Requiring at least one keeps the
    // next check from passing as 0 lines for 0 edges.
    size_t wasOpen = 0;
    for (int e = 1; e <= iNbBoolEdge; e++)
        wasOpen += pBoolEdge[e].useCount < 0;
    EXPECT_GT(wasOpen, 0u);
    EXPECT_EQ(lines.size(), 24 * wasOpen);
    End();
    Free(oa);
    Free(ob);
}

TEST_F(BoolEngineTest, TinyEdgeCollapsesOnlyOnConflictingFacets)
{
    // The cube's edge 4-5 (top, front) gets a node 1/2000 of its length from
    // corner 4, in both facets along it.
    Mesh cube = UnitCube();
    cube.points.push_back({0.0005, 0, 1});
    for (auto& f : cube.facets)
        for (size_t k = 0; k < f.size(); k++) {
            // Neighbouring facets run a shared edge in opposite directions, so both 4-5 and 5-4
            // are looked for. The modulo covers an edge that closes the facet.
            const int a = f[k], b = f[(k + 1) % f.size()];
            if ((a == 4 && b == 5) || (a == 5 && b == 4)) {
                f.insert(f.begin() + long(k) + 1, 8);
                // The insertion has changed the list being walked, and a facet holds this edge
                // only once, so the loop stops here.
                break;
            }
        }
    ASSERT_EQ(EnterAlone(cube), BOOL_OK);
    std::vector<int> sizes = LiveFacetSizes();
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{4, 4, 4, 4, 5, 5})) << "no conflict: every edge stays";
    End();

    // Corner 6 picks the top facet out of the two that contain node 8. Turned round, it runs the
    // tiny edge 4-8 in the same direction as the front facet, which is the conflict that makes
    // node 8 fall together with corner 4. The two pentagons become quads again.
    Mesh conflicting = cube;
    for (auto& f : conflicting.facets)
        if (std::find(f.begin(), f.end(), 8) != f.end() && std::find(f.begin(), f.end(), 6) != f.end())
            std::reverse(f.begin(), f.end());
    Layer_DeleteAll();
    layer = Layer_Create(1, 0);
    ASSERT_EQ(EnterAlone(conflicting), BOOL_OK);
    sizes = LiveFacetSizes();
    EXPECT_EQ(sizes, (std::vector<int>(6, 4))) << "in conflict, the tiny edge is one point";
    End();
    ExpectVolume(conflicting, 1);
}

TEST_F(BoolEngineTest, SeamOfANodeEnteredTwiceIsZipped)
{
    // Corner 7 of the cube is a node of its own (8) for the top facet.
    Mesh cube = UnitCube();
    // The same position under another number. The top facet then shares no edge at that corner
    // with its neighbours: 6-7 and 7-4 exist there as 6-8 and 8-4, each with a single facet. The
    // engine has to join them by position, or the cube would count as open.
    cube.points.push_back(cube.points[7]);
    for (auto& f : cube.facets)
        if (std::find(f.begin(), f.end(), 4) != f.end() && std::find(f.begin(), f.end(), 6) != f.end())
            std::replace(f.begin(), f.end(), 7, 8);
    ASSERT_EQ(EnterAlone(cube), BOOL_OK);
    EXPECT_EQ(LiveFacetSizes().size(), 6u) << "no facet lost";
    End();
    ExpectVolume(cube, 1);
}

TEST_F(BoolEngineTest, HangingFacetIsErodedAndTheBodyStays)
{
    Mesh cube = UnitCube();
    cube.points.push_back({0.5, -2, -2});
    cube.facets.push_back({0, 1, 8});  // a fin on the edge 0-1
    // The fin makes edge 0-1 belong to three facets, while its own other two edges have only the
    // fin. Those open edges let erosion take it away, after which the cube is closed again.
    ASSERT_EQ(EnterAlone(cube), BOOL_OK);
    EXPECT_EQ(LiveFacetSizes().size(), 6u);
    End();
    ExpectVolume(cube, 1);
}

TEST_F(BoolEngineTest, FacetRunningAnEdgeTwiceIsRemovedTwice)
{
    Mesh twice;
    twice.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // All four sides of this facet are the one edge 0-1, run back and forth, so it has no area.
    // Entering it must end with the code -1 even though open objects are allowed here.
    twice.facets = {{0, 1, 0, 1}};
    EXPECT_EQ(EnterAlone(twice, 1), -1);
    End();
}

TEST_F(BoolEngineTest, HierarchyRootsArePartsUnderOneTopBox)
{
    // One closed cube: one root, its box the cube's.
    const int one = AddSolid(layer, Box({-3, -2, -5}, {-1, -1, -4}));
    BoolObject* o = Convert(layer, one);
    Begin(BOOL_UNION, 64, false);
    int16_t* roots = nullptr;
    int count = 0;
    EnterOb_Enter(&o, &roots, &count, 0, 0);
    ASSERT_EQ(iBoolResult, BOOL_OK);
    ASSERT_EQ(count, 1);
    // All coordinates are negative on purpose: a maximum that started from 0 would stay at 0
    // instead of reaching -4.
    const BoolBox& root = pBoolBox[roots[0]];
    EXPECT_EQ(root.min[0], -3);
    EXPECT_EQ(root.max[2], -4) << "boxes of negative coordinates";
    // Every facet has one leaf, and every box holds its children.
    int leaves = 0;
    // The boxes form a tree: child leads to the first box inside, next to its sibling, and 0 ends
    // a chain. Only leaves name a facet, so six leaves mean that each cube facet appears once.
    for (int x = 1; x <= iNbBoolBox; x++) {
        const BoolBox& box = pBoolBox[x];
        leaves += box.facet != 0;
        for (int c = box.child; c; c = pBoolBox[c].next)
            EXPECT_TRUE(SetupBo_BoxInside(c, x));
    }
    EXPECT_EQ(leaves, 6);
    pBoolFacetListA = roots;
    iNbBoolFacetA = count;
    End();
    Free(o);

    // Two cubes in one object: two roots; the top box's first child is the
    // root found last.
    const int two = AddSolid(layer, Merge(UnitCube(), UnitCube().Translate(3, 0, 0)));
    o = Convert(layer, two);
    Begin(BOOL_UNION, 64, false);
    roots = nullptr;
    count = 0;
    EnterOb_Enter(&o, &roots, &count, 0, 0);
    ASSERT_EQ(iBoolResult, BOOL_OK);
    ASSERT_EQ(count, 2);
    const int top = SetupBo_TopBox(roots, count);
    EXPECT_EQ(pBoolBox[top].child, roots[1]);
    EXPECT_EQ(pBoolBox[roots[1]].next, roots[0]);
    EXPECT_EQ(pBoolBox[top].min[0], 0);
    EXPECT_EQ(pBoolBox[top].max[0], 4);
    pBoolFacetListA = roots;
    iNbBoolFacetA = count;
    End();
    Free(o);
}

// ---- the result writer -------------------------------------------------------------------------

TEST_F(BoolEngineTest, WritingACube)
{
    const int object = AddSolid(layer, UnitCube());
    BoolObject* o = Convert(layer, object);
    // The measuring action does not reverse the output, so the facets are written as they were
    // entered; the result object is requested explicitly.
    Begin(BOOL_MEASURE, 8, true);
    int16_t* list = nullptr;
    int count = 0;
    EnterOb_Enter(&o, &list, &count, 0, 0);
    ASSERT_EQ(iBoolResult, BOOL_OK);
    Bool_OpenOutput();
    // Handle 1 is the placeholder marked done. The count of six facets afterwards shows that it
    // adds nothing to the result.
    for (int h = 1; h <= iNbBoolFacet; h++)
        Bool_OutFacet(h);
    // Bool_End is called directly because End would also release the result that is examined from
    // here on.
    Bool_End(0);
    BoolObject* r = pBoolResult;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nbNode, 8);
    EXPECT_EQ(r->nbSegment, 12);
    EXPECT_EQ(r->nbFacet, 6);
    const uint8_t* f = BoolObject_Facets(r);
    for (int i = 0; i < 6; i++, f += 14)
        EXPECT_EQ(BoolObject_FacetRecordSize(f), 14);

    // Written back into a layer that holds nodes already: numbered after them.
    Layer* dest = Layer_Create(5, 0);
    dest->iNum = 5;
    // Three loose nodes take the numbers 0 to 2, so the eight new ones must become 3 to 10. Node
    // numbers copied without that offset would point at these loose nodes.
    for (int i = 0; i < 3; i++)
        Node_Add(dest, 0, 0, float(i), NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Boolean_BoolObjectToObject(5, r, 492);
    EXPECT_EQ(dest->iNbNode, 11);
    EXPECT_EQ(dest->iNbFacet, 6);
    EXPECT_EQ(dest->iNbVector, 12);
    ASSERT_EQ(dest->iNbObject, 1);
    // Only the first four letters are compared; whatever follows them in the name is left open.
    EXPECT_EQ(std::string(dest->pObject[0].szName).substr(0, 4), "BOOL");
    EXPECT_EQ(std::vector<int>(dest->pObject[0].pNode, dest->pObject[0].pNode + dest->pObject[0].iNbNode),
              (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(std::vector<int>(dest->pSelection, dest->pSelection + dest->iNbSelection),
              (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10}));
    // The conversion at the start had selected the cube's eight nodes in this layer, so 0 shows
    // that writing the result cleared an older selection in another layer.
    EXPECT_EQ(layer->iNbSelection, 0) << "only the new nodes are selected";
    // Reads the written layer back as a mesh. A volume of +1 rather than -1 also proves that the
    // facets kept their orientation on the way through.
    Mesh back = FromLayer(dest);
    EXPECT_NEAR(Volume(back), 1, 1e-6);
    EXPECT_EQ(ManifoldFault(back), "");

    // An empty result leaves the destination alone and says so.
    r->nbNode = 0;
    // The result is made empty by setting its node count to 0 in place; its memory is still owned
    // by pBoolResult and is released below.
    const int boxes = Headless_MessageBoxCount();
    Boolean_BoolObjectToObject(5, r, 492);
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_STREQ(Headless_MessageBoxText(boxes), "Erreur (239)");
    EXPECT_STREQ(Headless_MessageBoxCaption(boxes), "Boolean_BoolObjectToObject");
    EXPECT_EQ(dest->iNbNode, 11);
    AllocPtr2_(&pBoolResult, 0, 0, __FILE__, __LINE__);
    Free(o);
}

TEST_F(BoolEngineTest, FacetWrittenReversedKeepsItsVirtualEdge)
{
    // A pentagon whose edge 2-3 has no segment.
    Mesh penta;
    for (int i = 0; i < 5; i++)
        penta.points.push_back({std::cos(i * 1.2566), std::sin(i * 1.2566), 0});
    penta.facets = {{0, 1, 2, 3, 4}};
    const int object = AddSolid(layer, penta);
    // The mark belongs to the edge that starts at this entry, here 2 to 3. It is added to the node
    // number by OR, so the number itself is kept.
    layer->pFacet[0].pNodeList[2] |= int32_t(FACET_EDGE_VIRTUAL);
    for (int reversed = 0; reversed < 2; reversed++) {
        SCOPED_TRACE(reversed);
        BoolObject* o = Convert(layer, object);
        Begin(BOOL_MEASURE, 8, true);
        int16_t* list = nullptr;
        int count = 0;
        // A single facet has nothing but open edges, so it can only be entered as allowed open.
        EnterOb_Enter(&o, &list, &count, 0, 1);
        ASSERT_EQ(iBoolResult, BOOL_OK);
        // Set after Begin, which derives this switch from the action and would overwrite it.
        bBoolReverseOut = reversed;
        Bool_OpenOutput();
        Bool_OutFacet(2);
        Bool_End(0);
        const uint8_t* rec = BoolObject_Facets(pBoolResult);
        // Eight bytes come before the nodes and each node takes two: 8 + 5 * 2 = 18.
        EXPECT_EQ(BoolObject_FacetRecordSize(rec), 18) << "five nodes: bit 13 and the count";
        const int n = rec[6];
        ASSERT_EQ(n, 5);
        // Reads the 16-bit word of node k, low byte first; node 2, for example, lies in bytes 12
        // and 13. The word carries both the node number and the edge mark, hence the masks below.
        auto at = [&](int k) { return unsigned(rec[8 + 2 * k] | rec[9 + 2 * k] << 8); };
        // The virtual mark sits on the node that starts the edge 2-3 in the
        // written order, whichever way it was written.
        int marked = 0;
        for (int k = 0; k < n; k++) {
            if (!(at(k) & BOOL_EDGE_VIRTUAL))
                continue;
            marked++;
            const float* xs = BoolObject_X(pBoolResult);
            // Written forwards, the edge starts at point 2; written backwards it starts at point
            // 3, so the mark has to change its node. The modulo closes the ring after the last
            // node.
            const int from = int(at(k) & BOOL_INDEX_MASK), to = int(at((k + 1) % n) & BOOL_INDEX_MASK);
            const float fx = xs[from], tx = xs[to];
            // The ends are recognised by their x coordinate, so the check does not depend on how
            // the writer numbers the nodes.
            const float x2 = float(penta.points[2][0]), x3 = float(penta.points[3][0]);
            EXPECT_TRUE((fx == x2 && tx == x3) || (fx == x3 && tx == x2));
        }
        EXPECT_EQ(marked, 1);
        EXPECT_EQ(pBoolResult->nbSegment, 4) << "no segment along the virtual edge";
        AllocPtr2_(&pBoolResult, 0, 0, __FILE__, __LINE__);
        Free(o);
    }
}

TEST_F(BoolEngineTest, SegmentsBeyondFourPerNodeMoveOrAreDropped)
{
    struct Case {
        int nodes;  // all joined to all
        int stored;
        int warning;
    };
    // Six nodes have 15 pairs and 24 slots, so everything fits once links are moved. Ten nodes
    // have 45 pairs but only 40 slots, so five segments are dropped and warning 9 is left.
    const Case cases[] = {{6, 15, 0}, {10, 40, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nodes);
        Begin(BOOL_UNION, 16, true);
        for (int i = 0; i < c.nodes; i++)
            BoolNode_New(float(i), 0, 0);
        Bool_OpenOutput();
        for (int i = 1; i <= c.nodes; i++)
            for (int j = i + 1; j <= c.nodes; j++)
                Bool_OutSegment(BoolEdge_Get(i, j));
        EXPECT_EQ(iNbBoolOutSeg, c.stored);
        EXPECT_EQ(iBoolWarning, c.warning);
        EXPECT_EQ(iBoolResult, BOOL_OK) << "a dropped segment does not stop the operation";
        End();
    }
    // What the plug-in shows once such a result is written.
    const int boxes = Headless_MessageBoxCount();
    // Shows the warning still standing from the last case of the loop, so the case with ten nodes
    // has to stay last.
    Bool_WarningBox();
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_STREQ(Headless_MessageBoxText(boxes), "plus de 4 vecteurs issus d'un point");
}

// ---- contours of split facets ------------------------------------------------------------------

class BoolContourTest : public BoolEngineTest {
  protected:
    // Each contour test starts with the engine open and an output ready, because contours are made
    // of engine nodes and edges. TearDown closes the engine before the model is taken down.
    void SetUp() override
    {
        BoolEngineTest::SetUp();
        Begin(BOOL_UNION, 64, true);
        Bool_OpenOutput();
    }
    void TearDown() override
    {
        End();
        BoolEngineTest::TearDown();
    }
    // A contour through new nodes at the (x, y) points, z = 0, in order.
    static Contour Polygon2D(std::initializer_list<std::array<double, 2>> points)
    {
        Contour c;
        for (const auto& p : points)
            c.verts.push_back(BoolNode_New(float(p[0]), float(p[1]), 0));
        // Edge i joins vertex i to the next one and the last edge returns to the first vertex, so
        // both lists have the same length and can be read side by side.
        for (size_t i = 0; i < c.verts.size(); i++)
            c.edges.push_back(BoolEdge_Get(c.verts[i], c.verts[(i + 1) % c.verts.size()]));
        return c;
    }
    static int Virtual(const std::vector<Contour>& regions)
    {
        // A diagonal appears in the contours on both of its sides; the set counts it once. Only
        // the regions passed in are looked at, so edges of other contours in the pools do not
        // disturb the count.
        std::set<int> diagonals;
        for (const Contour& c : regions)
            for (int e : c.edges)
                if (pBoolEdge[e].flags == 0xC000)
                    diagonals.insert(e);
        return int(diagonals.size());
    }
    const Projection plane{0, 1, 1};  // the xy plane seen from +z
};

TEST_F(BoolContourTest, ConvexSplitOfContours)
{
    struct Case {
        const char* name;
        Contour contour;
        int maximum, regions;
    };
    // The L has one inward corner, at (1, 1), and one diagonal from it is enough. A pentagon
    // limited to three corners falls into 5 - 2 = 3 triangles. All three contours are built before
    // the first one is split, each with its own nodes.
    const Case cases[] = {
        {"convex stays whole", Polygon2D({{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}}), 32767, 1},
        {"an L takes one diagonal", Polygon2D({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}), 32767, 2},
        {"at most three corners: triangles", Polygon2D({{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}}), 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Contour> regions{c.contour};
        ASSERT_EQ(Triangu_SplitContour(c.maximum, regions, plane, 0), 1);
        EXPECT_EQ(int(regions.size()), c.regions);
        // Each cut adds one region and one diagonal, so there is always one diagonal fewer than
        // there are regions.
        EXPECT_EQ(Virtual(regions), c.regions - 1);
        for (const Contour& r : regions)
            EXPECT_LE(int(r.verts.size()), c.maximum);
    }
}

TEST_F(BoolContourTest, ContourCrossingItselfIsReportedNotWritten)
{
    // A bow tie: no corner can be cut off.
    std::vector<Contour> regions{Polygon2D({{0, 0}, {2, 2}, {2, 0}, {0, 2}})};
    // The first and third sides of the contour cross at (1, 1).
    EXPECT_EQ(Triangu_SplitContour(32767, regions, plane, 0), 0);
    EXPECT_EQ(iBoolResult, BOOL_ERR_SELF_CROSSING);
    // The failure was expected. The code is cleared so that TearDown closes the engine as after a
    // successful operation.
    iBoolResult = BOOL_OK;
}

TEST_F(BoolContourTest, HoleIsBridgedOrTheSearchGivesUp)
{
    std::vector<Contour> outer{Polygon2D({{0, 0}, {4, 0}, {4, 4}, {0, 4}})};
    // A hole runs the other way round.
    std::vector<Contour> holes{Polygon2D({{1, 1}, {1, 2}, {2, 2}, {2, 1}})};
    ASSERT_EQ(Triangu_BridgeHoles(outer, holes, plane), 1);
    ASSERT_EQ(outer.size(), 1u);
    // The contour goes along the bridge to the hole, round it and back again, so both ends of the
    // bridge appear twice: 4 + 4 + 2 = 10 vertices.
    EXPECT_EQ(outer[0].verts.size(), 4u + 4u + 2u) << "the hole's edges plus the bridge twice";
    EXPECT_TRUE(holes.empty());
    // The merged contour visits two vertices twice and must still be accepted by the split. How
    // many regions come out depends on where the bridge was laid, so only their least size is
    // checked.
    ASSERT_EQ(Triangu_SplitContour(32767, outer, plane, 0), 1);
    for (const Contour& r : outer)
        EXPECT_GE(r.verts.size(), 3u);

    // A "hole" outside the outer contour has no vertex to reach from inside
    // it: the search ends with its code instead of looking on.
    std::vector<Contour> outer2{Polygon2D({{0, 0}, {4, 0}, {4, 4}, {0, 4}})};
    std::vector<Contour> outside{Polygon2D({{10, 10}, {10, 11}, {11, 11}, {11, 10}})};
    EXPECT_EQ(Triangu_BridgeHoles(outer2, outside, plane), 0);
    EXPECT_EQ(iBoolResult, -19);
    iBoolResult = BOOL_OK;
}

}  // namespace
