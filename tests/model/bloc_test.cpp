// The Bloc: round trips through memory and files, the selection-only writer,
// layer maps and placement, and the reader's refusal of damaged Blocs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/bloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/metrics.h"
#include "model/object.h"
#include "model/objectdb.h"
#include "model/utils.h"

#include "tests/model/core_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Builds small layers, turns them into Blocs in memory, a file or the clipboard, reads those back
// and compares the model before and after. A typical test goes from Square through WriteMarked to
// a Bloc, then through Read back into the global layer table; damage tests insert Bytes and
// FromBytes between the two to patch or cut the raw bytes. The table is shared by writer and
// reader, so reading into a layer that still exists appends to it, and tests that want fresh
// layers empty the table or delete the layers first. Blocs recorded in the fixture are freed at
// teardown, while size describes the latest write.
class BlocTest : public coretest::ModelTest {
  protected:
    // The Blocs go first, while the model set up by the base fixture still stands.
    void TearDown() override
    {
        for (void* b : blocs)
            Model_FreeBloc(b);
        coretest::ModelTest::TearDown();
    }

    // A square: four nodes (0..10 in x and y), four segments, one facet, an
    // object over the square with a joint and a field, and a child object.
    static Layer* Square(int num, float size = 10)
    {
        Layer* l = Layer_Create(num, 0);
        // The layer number becomes the z of every node, so a test that merges several squares can
        // tell from z which section a node came from.
        const float xy[4][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}};
        for (auto& p : xy)
            Node_Add(l, p[0], p[1], float(num), NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        for (int i = 0; i < 4; i++)
            Vector_Add(l, i, (i + 1) % 4, 0, nullptr, 0, 0);
        Facet_Add(l, 1, 7, 4, 0, 1, 2, 3, nullptr, 0, 0);
        Object_Add(l, "SQ", NodeList({0, 1, 2, 3}), 4, 0, 0);
        // Its nodes are a subset of those of SQ, and this places it under SQ: the round-trip test
        // finds object 1 as the child of object 0.
        Object_Add(l, "EDGE", NodeList({0, 1}), 2, 0, 0);
        Object& sq = l->pObject[0];
        ALLOCPTR(&sq.pLiaison, 0, int(sizeof(Liaison)));
        sq.iNbLiaison = 1;
        sq.pLiaison[0] = Liaison{60, "J", {0, 1, 2}};
        int v = 42;
        ObjectDataBase_CreateField(&sq.pDataBase, "answer", OBJECTDB_INT, &v, 4);
        return l;
    }

    // Marks every layer in the table's current range and writes them as one memory Bloc. Layers
    // without nodes are left out, so empty ones in the range do no harm; if nothing remains, the
    // result is null and size is 0. Destination layers are usually created after this call.
    void* WriteMarked(int mode = 0)
    {
        for (int s = iFirstLayer; s <= iLastLayer; s++)
            pLayer[s]->uFlags |= LAYER_BLOC_MARK;
        void* bloc = nullptr;
        size = Model_LayerToBloc(&bloc, mode, INVALID_HANDLE_VALUE, nullptr, 0);
        if (bloc)
            blocs.push_back(bloc);
        return bloc;
    }

    // Copies as many bytes as the latest write produced. Call it before another write changes
    // size, and not on a Bloc made by FromBytes, whose length may differ.
    std::vector<uint8_t> Bytes(const void* bloc) const
    {
        const uint8_t* p = static_cast<const uint8_t*>(bloc);
        return std::vector<uint8_t>(p, p + size);
    }

    // The length goes along with the data, so a shortened vector gives a Bloc that really ends
    // there. The result joins blocs and is freed at teardown.
    void* FromBytes(const std::vector<uint8_t>& bytes)
    {
        void* b = Model_BlocFromBytes(bytes.data(), bytes.size());
        blocs.push_back(b);
        return b;
    }

    // The default reading of a Bloc in memory.
    static BlocSource FromMemory(void* bloc)
    {
        BlocSource src;
        BlocSource_Init(&src);
        src.pMemory = bloc;
        return src;
    }

    // Without a map, a section goes to the layer of its own number, which is created if missing.
    // The last argument asks for room for one copy.
    static int Read(void* bloc, const BlocLayerMap* map = nullptr)
    {
        BlocSource src = FromMemory(bloc);
        return Model_BlocToLayer(&src, map, 1);
    }

    // Everything a refused read must leave alone.
    static std::string Fingerprint()
    {
        // Holds layer numbers and element counts, not coordinates, names or extents. A section
        // that was appended and not taken back shows up as a larger count; a test that cares about
        // extents has to compare them itself.
        std::string f;
        for (int s = iFirstLayer; s <= iLastLayer; s++) {
            const Layer* l = pLayer[s];
            // Six ints of at most 11 characters and six separators need 72 characters, well within
            // the buffer.
            char line[160];
            std::snprintf(line, sizeof line, "%d:%d/%d/%d/%d/%d;", l->iNum, l->iNbNode, l->iNbVector, l->iNbFacet,
                          l->iNbObject, l->iNbSelection);
            f += line;
        }
        return f;
    }

    // Owned by the fixture. A Bloc handed to another owner must be taken out first, or it would be
    // freed twice.
    std::vector<void*> blocs;
    // Byte count of the latest write, which Bytes relies on.
    int size = 0;
};

TEST_F(BlocTest, WholeLayersComeBackWithTheirNumbersAndASecondReadAppendsAShiftedCopy)
{
    Square(3);
    Square(7);
    void* bloc = WriteMarked();
    ASSERT_NE(bloc, nullptr);
    EXPECT_EQ(size_t(size), Model_GetBlocSize(bloc));
    // Emptying the table makes the first read create layers 3 and 7 from the section numbers
    // instead of appending to the originals, and it frees the names SQ and EDGE.
    Layer_FreeTable();
    ASSERT_EQ(Layer_InitTable(), 1);

    ASSERT_EQ(Read(bloc), 1);
    ASSERT_EQ(iNbLayer, 2);
    // This pointer is used again after the second read, so appending may move the layer's arrays
    // but not the Layer itself.
    Layer* l = Layer_GetPtr(7);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->iNbNode, 4);
    EXPECT_EQ(l->iNbVector, 4);
    EXPECT_EQ(l->iNbFacet, 1);
    EXPECT_EQ(l->pFacet[0].iColor, 7);
    EXPECT_FLOAT_EQ(l->pNode[2].x, 10);
    EXPECT_FLOAT_EQ(l->pNode[2].z, 7);
    ASSERT_EQ(l->iNbObject, 2);
    EXPECT_STREQ(Layer_GetPtr(3)->pObject[0].szName, "SQ");
    EXPECT_STREQ(l->pObject[0].szName, "SQ#001");  // names are unique in the model
    EXPECT_EQ(l->pObject[0].iNbLiaison, 1);
    EXPECT_EQ(ObjectDataBase_GetSize(l->pObject[0].pDataBase), 2 + 4 + 2 + 7 + 4);
    ASSERT_EQ(l->pObject[0].iNbChild, 1);
    EXPECT_EQ(l->pObject[0].pChild[0], 1);

    // Node references shift by the 4 nodes already there and child references by the 2 objects:
    // segment 0-1 becomes 4-5, child 1 becomes 3, joint node 2 becomes 6. The names SQ and SQ#001
    // are taken by now, so this read gives SQ#002 to layer 3 and SQ#003 to layer 7.
    ASSERT_EQ(Read(bloc), 1);
    EXPECT_EQ(iNbLayer, 2);
    EXPECT_EQ(l->iNbNode, 8);
    EXPECT_EQ(l->pVector[4].a, 4);
    EXPECT_EQ(l->pVector[4].b, 5);
    EXPECT_EQ(l->pFacet[1].iNode[3], 7);
    ASSERT_EQ(l->iNbObject, 4);
    EXPECT_EQ(l->pObject[2].pNode[0], 4);
    EXPECT_EQ(l->pObject[2].pChild[0], 3);
    EXPECT_EQ(l->pObject[2].pLiaison[0].iNode[2], 6);
    // A memory Bloc renames its objects uniquely and keeps their ids.
    EXPECT_STREQ(l->pObject[2].szName, "SQ#003");
    EXPECT_EQ(l->pObject[2].iId, l->pObject[0].iId);
}

TEST_F(BlocTest, SelectionModeWritesThreeCornersOfASquareWithTheirSegmentsAndNoFacet)
{
    Layer* l = Square(0);
    // The order of selection becomes the order of writing: node 2 is written as 0, node 1 as 1 and
    // node 0 as 2.
    Select(l, {2, 1, 0});
    void* bloc = WriteMarked(BLOC_MODE_SELECTION);
    ASSERT_NE(bloc, nullptr);
    Layer* dest = Layer_Create(9, 0);
    // A map entry holds the destination layer in its high 16 bits and the section it applies to in
    // the low 16; BLOC_MAP_ALL there matches whatever section comes.
    const BlocLayerMap map[] = {(9u << 16) | BLOC_MAP_ALL};
    ASSERT_EQ(Read(bloc, map), 1);
    ASSERT_EQ(dest->iNbNode, 3);
    EXPECT_FLOAT_EQ(dest->pNode[0].x, 10);  // selection order: node 2 first
    EXPECT_FLOAT_EQ(dest->pNode[0].y, 10);
    // Segments 0-1 and 1-2 have both ends selected; the other two need node 3. Renumbered they
    // read 2-1 and 1-0, so the check that a is below b holds only if the ends are put in order
    // again after renumbering.
    ASSERT_EQ(dest->iNbVector, 2);
    for (int i = 0; i < 2; i++) {
        EXPECT_LT(dest->pVector[i].a, dest->pVector[i].b);
        EXPECT_LE(dest->pVector[i].b, 2);
    }
    // The facet uses node 3, which is not selected, and a facet is not cut down to the corners
    // that remain.
    EXPECT_EQ(dest->iNbFacet, 0);
    // The edge object (0, 1) is wholly selected, the square is not.
    ASSERT_EQ(dest->iNbObject, 1);
    // The original EDGE is still in layer 0, hence the suffix. Its parent SQ was not written, so
    // the copy has to become a root of its own.
    EXPECT_STREQ(dest->pObject[0].szName, "EDGE#001");
    EXPECT_TRUE(dest->pObject[0].uFlags & OBJECT_ROOT);
}

TEST_F(BlocTest, SelectionModeLeavesOutJointsOnNodesItDoesNotWrite)
{
    Layer* l = Square(0);
    Object& edge = l->pObject[1];
    // Square gives EDGE no joints, so the array starts from size 0 here.
    ALLOCPTR(&edge.pLiaison, 0, int(2 * sizeof(Liaison)));
    edge.iNbLiaison = 2;
    edge.pLiaison[0] = Liaison{60, "OUT", {0, 1, 2}};  // node 2 is not copied
    edge.pLiaison[1] = Liaison{60, "IN", {1, 0, 1}};
    // Node 1 is written as 0 and node 0 as 1. Joint IN {1, 0, 1} therefore comes back as {0, 1,
    // 0}, while OUT refers to node 2 and has no number to map to.
    Select(l, {1, 0});
    void* bloc = WriteMarked(BLOC_MODE_SELECTION);
    ASSERT_NE(bloc, nullptr);
    Layer* dest = Layer_Create(9, 0);
    const BlocLayerMap map[] = {(9u << 16) | BLOC_MAP_ALL};
    ASSERT_EQ(Read(bloc, map), 1);
    ASSERT_EQ(dest->iNbObject, 1);
    ASSERT_EQ(dest->pObject[0].iNbLiaison, 1);
    EXPECT_STREQ(dest->pObject[0].pLiaison[0].szName, "IN");
    EXPECT_EQ(dest->pObject[0].pLiaison[0].iNode[0], 0);  // node 1 went first
}

TEST_F(BlocTest, ReadsWithoutReservedRoomStillGrowTheArrays)
{
    Square(0);
    void* bloc = WriteMarked();
    Layer* dest = Layer_Create(3, 0);
    const BlocLayerMap map[] = {(3u << 16) | BLOC_MAP_ALL};
    BlocSource src = FromMemory(bloc);
    // The room counts copies, this one included, so the next two reads fit into it and the fourth
    // has to grow the arrays by itself.
    ASSERT_EQ(Model_BlocToLayer(&src, map, 3), 1);  // room for three copies
    ASSERT_EQ(Model_BlocToLayer(&src, map, 0), 1);
    ASSERT_EQ(Model_BlocToLayer(&src, map, 0), 1);
    ASSERT_EQ(Model_BlocToLayer(&src, map, 0), 1);  // one more than reserved
    EXPECT_EQ(dest->iNbNode, 16);
    EXPECT_EQ(dest->iNbVector, 16);
    // The fourth copy starts at node 12, so its corner 3 is node 15.
    EXPECT_EQ(dest->pFacet[3].iNode[3], 15);
}

TEST_F(BlocTest, WriterLeavesOutMarkedLayersWithoutNodes)
{
    Layer* empty = Layer_Create(1, 0);
    void* bloc = WriteMarked();
    // With no layer to write there is no Bloc at all, rather than one with a count of 0, which the
    // reader would refuse. The mark is cleared even on a layer that was skipped.
    EXPECT_EQ(bloc, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_FALSE(empty->uFlags & LAYER_BLOC_MARK);
}

TEST_F(BlocTest, MapWithAllSendsEverySectionIntoOneLayer)
{
    Square(1);
    Square(2);
    Square(3);
    void* bloc = WriteMarked();
    const BlocLayerMap map[] = {(5u << 16) | BLOC_MAP_ALL};
    // Layer 5 does not exist yet: the first section creates it, and the next two append to it in
    // the order they were written.
    ASSERT_EQ(Read(bloc, map), 1);
    Layer* five = Layer_GetPtr(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->iNbNode, 12);
    EXPECT_FLOAT_EQ(five->pNode[4].z, 2);
    EXPECT_FLOAT_EQ(five->pNode[8].z, 3);
    // The last segment of a square is added as 3 to 0 but kept with the lower node first, so its b
    // is 3, plus the 8 nodes of the two squares before it.
    EXPECT_EQ(five->pVector[11].b, 11);
}

TEST_F(BlocTest, MapEntriesChooseTheDestinationOfEachSection)
{
    Square(1);
    Square(2);
    void* bloc = WriteMarked();
    Layer* a = Layer_Create(20, 0);
    Layer* b = Layer_Create(21, 0);
    // The entries cross over: section 1 goes to layer 21 and section 2 to layer 20. Handing out
    // destinations in ascending order would swap the two z values checked below.
    const BlocLayerMap map[] = {(21u << 16) | 1, (20u << 16) | 2};
    ASSERT_EQ(Read(bloc, map), 1);
    EXPECT_FLOAT_EQ(a->pNode[0].z, 2);
    EXPECT_FLOAT_EQ(b->pNode[0].z, 1);
}

TEST_F(BlocTest, PlacementFitsScalesAndConvertsUnits)
{
    Square(0, 10);
    void* bloc = WriteMarked();
    Layer* dest = Layer_Create(4, 0);
    const BlocLayerMap map[] = {(4u << 16) | BLOC_MAP_ALL};

    BlocSource src = FromMemory(bloc);
    src.bTransform = 1;
    // Fitting brings the square's side of 10 down to 1 before the scale applies, so a scale of 2
    // yields a side of 2 and not 20.
    src.bFit = 1;
    src.flScale[0] = src.flScale[1] = src.flScale[2] = 2;
    ASSERT_EQ(Model_BlocToLayer(&src, map, 1), 1);
    EXPECT_NEAR(dest->pNode[1].x - dest->pNode[0].x, 2, 1e-5);

    iWorldUnitCode = UNIT_MM;
    // Starting again from the defaults drops the fit and the scales of the first read.
    src = FromMemory(bloc);
    src.bTransform = 1;
    src.iUnit = UNIT_CM;
    // The offset is already in world units: the 10 cm side becomes 100 mm, but node 0 lands at 100
    // and not at 1000.
    src.dX = 100;
    ASSERT_EQ(Model_BlocToLayer(&src, map, 1), 1);
    EXPECT_NEAR(dest->pNode[5].x - dest->pNode[4].x, 100, 1e-3);
    EXPECT_NEAR(dest->pNode[4].x, 100, 1e-3);
    // The unit is global to the model, so it is set back to centimetres for what runs next.
    iWorldUnitCode = UNIT_CM;
}

TEST_F(BlocTest, RotationTurnsAboutThePlacedReferenceNode)
{
    Square(0, 10);
    void* bloc = WriteMarked();
    Layer* dest = Layer_Create(4, 0);
    const BlocLayerMap map[] = {(4u << 16) | BLOC_MAP_ALL};
    BlocSource src = FromMemory(bloc);
    src.bTransform = 1;
    // The reference node is the pivot, and it is the pivot at its placed position. Node 1 lies 10
    // along x from it and ends 10 along y, at (5, 10). Moving first and then turning about the
    // origin would send it to (0, 15).
    src.iRefNode = 0;
    src.dX = 5;
    src.flAngle[2] = float(M_PI / 2);
    ASSERT_EQ(Model_BlocToLayer(&src, map, 1), 1);
    EXPECT_NEAR(dest->pNode[0].x, 5, 1e-5);
    EXPECT_NEAR(dest->pNode[1].x, 5, 1e-4);  // (10, 0) turned a quarter about (5, 0)
    EXPECT_NEAR(dest->pNode[1].y, 10, 1e-4);
}

TEST_F(BlocTest, RotationFollowsTheRightHandAboutEachAxis)
{
    Square(0, 10);
    void* bloc = WriteMarked();
    Layer* dest = Layer_Create(4, 0);
    const BlocLayerMap map[] = {(4u << 16) | BLOC_MAP_ALL};
    // Where the corner (10, 10, 0) goes in a quarter turn about the reference
    // node at the origin.
    const float corner[3][3] = {{10, 0, 10}, {0, 10, -10}, {-10, 10, 0}};
    // A turn by the other hand would flip one sign in each row of the table: about x the corner
    // would end at z = -10, about y at z = 10, about z at (10, -10, 0).
    for (int axis = 0; axis < 3; axis++) {
        BlocSource src = FromMemory(bloc);
        src.bTransform = 1;
        src.iRefNode = 0;
        src.flAngle[axis] = float(M_PI / 2);
        ASSERT_EQ(Model_BlocToLayer(&src, map, 1), 1);
        // Each pass appends another four nodes, so the turned corner is node 2, 6 and then 10.
        const Node& n = dest->pNode[4 * axis + 2];
        EXPECT_NEAR(n.x, corner[axis][0], 1e-4) << axis;
        EXPECT_NEAR(n.y, corner[axis][1], 1e-4) << axis;
        EXPECT_NEAR(n.z, corner[axis][2], 1e-4) << axis;
    }
}

TEST_F(BlocTest, SelectFlagSelectsThePastedNodes)
{
    Square(0);
    void* bloc = WriteMarked();
    BlocSource src = FromMemory(bloc);
    src.bSelect = 1;
    // The destination is the layer the square came from, so its own nodes 0 to 3 must stay
    // unselected.
    ASSERT_EQ(Model_BlocToLayer(&src, nullptr, 1), 1);
    EXPECT_EQ(Selection(Layer_GetPtr(0)), (std::vector<int>{4, 5, 6, 7}));
}

TEST_F(BlocTest, FileFormRoundTripKeepsNamesAndLeavesTheFileAfterTheBloc)
{
    Layer* l = Square(2);
    vtest::TempFolder folder("bloc");
    const std::string path = folder.file("bloc_test.blc");
    // An existing file is emptied, so no old bytes can follow what is written here.
    HANDLE f = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    l->uFlags |= LAYER_BLOC_MARK;
    // With no place for a memory Bloc, the output goes to the file alone, starting at the current
    // file position.
    int written = Model_LayerToBloc(nullptr, 0, f, nullptr, 0);
    ASSERT_GT(written, 0);
    DWORD done = 0;
    // Four bytes right behind the Bloc. They can be read back afterwards only if the reader takes
    // exactly the Bloc's bytes and leaves the file position at its end.
    WriteFile(f, "TAIL", 4, &done, nullptr);

    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    BlocSource src;
    BlocSource_Init(&src);
    src.hFile = f;
    src.bSelect = 1;
    ASSERT_EQ(Model_BlocToLayer(&src, nullptr, 1), 1);
    EXPECT_EQ(l->iNbNode, 8);
    EXPECT_EQ(l->iNbSelection, 0);  // selecting is for memory reads
    // Unlike a memory read, a file read keeps the name even though object 0 of this layer is
    // already called SQ.
    EXPECT_STREQ(l->pObject[2].szName, "SQ");
    char tail[4] = {};
    ReadFile(f, tail, 4, &done, nullptr);
    EXPECT_EQ(std::string(tail, 4), "TAIL");
    CloseHandle(f);
    DeleteFile(path.c_str());
}

// Own lists take room past the facet records: the size, the bytes of the
// memory and file forms and the read-back agree, whichever facet of which
// layer has one.
TEST_F(BlocTest, OwnListsOfWholeLayersAreSizedWrittenAndReadBack)
{
    // Layer 2 gets its pentagon before the triangle and layer 3 after it, so an own list is met
    // once between two records and once after the last.
    for (int num : {2, 3}) {
        Layer* l = Layer_Create(num, 0);
        for (int i = 0; i < 5; i++)
            Node_Add(l, float(i), float(i * i), float(num), NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        if (num == 3)
            Facet_Add(l, 1, 9, 3, 0, 1, 2, 0, nullptr, 0, 0);
        Facet_Add(l, 1, 9, 5, 0, 0, 0, 0, NodeList({0, 1, 2, 3, 4}), 0, 0);
        if (num == 2)
            Facet_Add(l, 1, 9, 3, 0, 1, 2, 0, nullptr, 0, 0);
        l->uFlags |= LAYER_BLOC_MARK;
    }
    vtest::TempFolder folder("bloc");
    const std::string path = folder.file("bloc_lists.blc");
    HANDLE f = CreateFile(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    void* bloc = nullptr;
    // One call fills both the memory and the file form. The result is stored in size because Bytes
    // depends on it.
    size = Model_LayerToBloc(&bloc, 0, f, nullptr, 0);
    ASSERT_NE(bloc, nullptr);
    blocs.push_back(bloc);
    // Per layer: number, 5 nodes, no segment, two facets (one with five
    // references after it), no object, no dimension.
    const int section = 4 + 4 + 60 + 4 + 4 + (68 + 20) + 68 + 4 + 4;
    // A section comes to 240 bytes: 76 up to the first facet, 88 for the pentagon with its list,
    // 68 for the triangle and 8 for the two empty counts. With the 12-byte header the total is
    // 492.
    ASSERT_EQ(size, 4 + 2 * 4 + 2 * section);
    EXPECT_EQ(Model_GetBlocSize(bloc), size_t(size));
    const std::vector<uint8_t> bytes = Bytes(bloc);
    // The first list starts at 156. The second starts at 464, one 68-byte record further into its
    // section because the triangle comes first there.
    const size_t lists[2] = {12 + 76 + 68, 12 + section + 76 + 68 + 68};  // after the pentagon's record
    for (size_t at : lists) {
        // Offset 44 of a facet record is the first node reference; a facet with an own list keeps
        // the length of that list there.
        EXPECT_EQ(LoadInt32(&bytes[at - 68 + 44]), 5) << at;
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(LoadInt32(&bytes[at + 4 * size_t(k)]), k) << at;
    }
    std::vector<uint8_t> file(static_cast<size_t>(size));
    DWORD done = 0;
    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    ASSERT_TRUE(ReadFile(f, file.data(), DWORD(size), &done, nullptr));
    ASSERT_EQ(done, DWORD(size));
    CloseHandle(f);
    DeleteFile(path.c_str());
    // The header lists slots in the file and numbers in memory; the rest is alike.
    EXPECT_TRUE(std::equal(bytes.begin() + 12, bytes.end(), file.begin() + 12));

    // With the originals gone, the read has to create both layers, so the facets checked below can
    // only come from the Bloc.
    Layer_Delete(Layer_GetPtr(2));
    Layer_Delete(Layer_GetPtr(3));
    ASSERT_EQ(Read(bloc), 1);
    for (int num : {2, 3}) {
        Layer* l = Layer_GetPtr(num);
        ASSERT_NE(l, nullptr);
        ASSERT_EQ(l->iNbFacet, 2);
        const Facet& pentagon = l->pFacet[num == 2 ? 0 : 1];
        ASSERT_EQ(Facet_GetNbNode(&pentagon), 5);
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(Facet_GetNodesConst(&pentagon)[k], k);
    }
}

TEST_F(BlocTest, LayerCountOutsideOneTo999IsRefusedWithABeep)
{
    for (int32_t count : {0, 1000, -1}) {
        std::vector<uint8_t> bytes(64, 0);
        // The values lie just outside the range on both sides, plus a negative one. The remaining
        // bytes are zero, so the count is what the read trips over first.
        StoreInt32(bytes.data(), count);
        int beeps = Headless_BeepCount();
        std::string before = Fingerprint();
        EXPECT_EQ(Read(FromBytes(bytes)), 0) << count;
        EXPECT_EQ(Headless_BeepCount(), beeps + 1) << count;
        EXPECT_EQ(Fingerprint(), before);
    }
}

// Offsets in a one-layer Bloc of the square: header 8, number 8, node count 12,
// nodes 16..63, segment count 64, segments 68..115, facet count 116, facet
// 120..187, object count 188, first object record 192.
struct Damage {
    const char* what;
    // SIZE_MAX stands for a cut instead of a patch.
    size_t offset;
    // The int32 to store at the offset, or for a cut the number of bytes to keep, header included.
    int32_t value;
};

// GoogleTest finds this by argument-dependent lookup and prints the description when a case fails,
// instead of the raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class BlocDamageTest : public BlocTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(BlocDamageTest, DamagedBlocIsRefusedWholeWithAMessage)
{
    Square(0);
    std::vector<uint8_t> bytes = Bytes(WriteMarked());
    Layer* existing = Layer_GetPtr(0);
    // A selection of one node puts a non-zero count into the fingerprint, so a refused read that
    // dropped the selection would be noticed.
    Select(existing, {1});
    const Damage& d = GetParam();
    if (d.offset == SIZE_MAX)
        bytes.resize(size_t(d.value));
    else
        StoreInt32(bytes.data() + d.offset, d.value);
    // A second, sound section first, so that a reader that stops half way
    // would leave something behind.
    std::vector<uint8_t> two;
    // Room for the count and two header numbers. The numbers stay 0; the sections carry their own.
    two.resize(4 + 8);
    StoreInt32(two.data(), 2);
    std::vector<uint8_t> sound = Bytes(blocs[0]);
    // The first 8 bytes are the header of a one-layer Bloc, so both sections are taken from behind
    // it.
    two.insert(two.end(), sound.begin() + 8, sound.end());
    // The bound keeps the start iterator inside the vector if a cut leaves fewer than 8 bytes.
    two.insert(two.end(), bytes.begin() + std::min<size_t>(8, bytes.size()), bytes.end());

    std::string before = Fingerprint();
    int boxes = Headless_MessageBoxCount();
    EXPECT_EQ(Read(FromBytes(two)), 0);
    EXPECT_EQ(Fingerprint(), before);
    // Both sections aim at layer 0 unless the damage changes the number, and a refused number must
    // not leave a new layer behind.
    EXPECT_EQ(iNbLayer, 1);
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
}

// The values sit at the edge of what is valid: node 4 where 0 to 3 exist, child 2 where objects 0
// and 1 exist. The huge counts test the arithmetic: 0x7FFFFFFF nodes of 12 bytes come to -12 in 32
// bits, which would pass a plain upper limit. An object record is 84 bytes, followed by 16 of node
// references, 4 for the child and then the database size.
INSTANTIATE_TEST_SUITE_P(
    Faults, BlocDamageTest,
    ::testing::Values(Damage{"truncated in the nodes", SIZE_MAX, 40}, Damage{"truncated in the objects", SIZE_MAX, 200},
                      Damage{"no nodes", 12, 0}, Damage{"huge node count", 12, 0x7FFFFFFF},
                      Damage{"negative segment count", 64, -1}, Damage{"segment end past the nodes", 68, 4},
                      Damage{"segment from a node to itself", 72, 0}, Damage{"huge facet count", 116, 1 << 28},
                      Damage{"facet node past the nodes", 120 + 52, 9}, Damage{"own list too long", 120, 4},
                      Damage{"object record size", 192, 80}, Damage{"object node past the nodes", 192 + 84, 4},
                      Damage{"object child past the objects", 192 + 84 + 16, 2},
                      Damage{"database size beyond the Bloc", 192 + 84 + 16 + 4, 1 << 20},
                      Damage{"layer number above 999", 8, 1000},
                      Damage{"section numbered as the library preview layer", 8, 10002}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // distinct, so descriptions must still differ once other characters are replaced: "no
        // nodes" becomes no_nodes.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// A fault is seen while the section is read, after a sound one went in:
// the layer the section made goes again, and the one before it keeps its
// extents.
TEST_F(BlocTest, AFaultInASectionForANewLayerTakesTheLayerBack)
{
    Layer* existing = Square(0);
    const std::vector<uint8_t> sound = Bytes(WriteMarked());
    // Extents that a recomputation would not give back.
    existing->flMax[0] = 123;
    existing->flMin[1] = -45;
    existing->flCenter[2] = 6;
    const Damage damages[] = {{"segment end past the nodes", 68, 4},
                              {"facet node past the nodes", 120 + 52, 9},
                              {"own list too long", 120, 4},
                              {"object node past the nodes", 192 + 84, 4},
                              {"object record size", 192, 80}};
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Section one appends to layer 0, section two would make layer 5.
        std::vector<uint8_t> two(12);
        StoreInt32(two.data(), 2);
        two.insert(two.end(), sound.begin() + 8, sound.end());
        // Where section two starts, counted in the combined Bloc.
        const size_t second = two.size();
        two.insert(two.end(), sound.begin() + 8, sound.end());
        StoreInt32(two.data() + second, 5);
        // The damage offsets include the 8-byte header of a one-layer Bloc, which section two does
        // not have. Offset 68, the first segment's a, is therefore 60 bytes into the section.
        StoreInt32(two.data() + second + d.offset - 8, d.value);
        std::string before = Fingerprint();
        int boxes = Headless_MessageBoxCount();
        EXPECT_EQ(Read(FromBytes(two)), 0);
        // Layer 5 was absent before the read, so it has to be gone and not merely emptied.
        EXPECT_EQ(Layer_GetPtr(5), nullptr);
        EXPECT_EQ(iNbLayer, 1);
        EXPECT_EQ(Fingerprint(), before);
        EXPECT_EQ(existing->flMax[0], 123);
        EXPECT_EQ(existing->flMin[1], -45);
        EXPECT_EQ(existing->flCenter[2], 6);
        EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
    }
}

// The extents a read gives a layer are those of all its nodes, bit for
// bit: of equal values (0 and -0) the first stays, and a coordinate that is
// no number is passed over.
TEST_F(BlocTest, ReadLayersGetTheExtentsOfAllTheirNodes)
{
    const float nan = std::nanf("");
    // In x the maximum is -0, met before the equal 0. In y the minimum is 0, met before -0. In z
    // the second value is no number, which leaves 5 and -0 as the extents.
    const float nodes[][3] = {{-0.0f, 0.0f, 5}, {0.0f, -0.0f, nan}, {-3, 2, -0.0f}};
    std::vector<uint8_t> b(16);
    StoreInt32(&b[0], 1);
    StoreInt32(&b[4], 4);
    StoreInt32(&b[8], 4);
    StoreInt32(&b[12], 3);
    for (const auto& n : nodes)
        for (float c : n) {
            b.resize(b.size() + 4);
            StoreFloat(&b[b.size() - 4], c);
        }
    // Four empty counts of 4 bytes each complete the section.
    b.resize(b.size() + 16, 0);  // no segment, facet, object or dimension
    const struct {
        const char* what;
        bool nodesBefore;
        float dx;
    } cases[] = {// Moved by -0, which keeps the sign of every zero.
                 {"into an empty layer", false, -0.0f},
                 {"after nodes", true, -0.0f},
                 {"moved", false, 2.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layer_FreeTable();
        ASSERT_EQ(Layer_InitTable(), 1);
        // This node lies outside the new ones in y and z, so the read has to extend the extents
        // already there instead of starting over from its own nodes.
        if (c.nodesBefore)
            Node_Add(Layer_Create(4, 0), 1, -20, 9, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        BlocSource src = FromMemory(FromBytes(b));
        src.dX = c.dx;
        ASSERT_EQ(Model_BlocToLayer(&src, nullptr, 1), 1);
        Layer* l = Layer_GetPtr(4);
        // The values left by the read are saved first, because the full recomputation below
        // overwrites them and serves as the reference.
        float read[4][3];
        std::memcpy(read[0], l->flMax, sizeof read[0]);
        std::memcpy(read[1], l->flMin, sizeof read[1]);
        std::memcpy(read[2], l->flSize, sizeof read[2]);
        std::memcpy(read[3], l->flCenter, sizeof read[3]);
        Model_CalculLayerWorldExtrema(l);
        // Comparing bytes tells 0 from -0, which compare equal as floats.
        EXPECT_EQ(std::memcmp(read[0], l->flMax, sizeof read[0]), 0);
        EXPECT_EQ(std::memcmp(read[1], l->flMin, sizeof read[1]), 0);
        EXPECT_EQ(std::memcmp(read[2], l->flSize, sizeof read[2]), 0);
        EXPECT_EQ(std::memcmp(read[3], l->flCenter, sizeof read[3]), 0);
    }
}

TEST_F(BlocTest, EveryTruncationIsRefusedAndChangesNothing)
{
    Square(0);
    Layer* own = Layer_Create(2, 0);
    // A long own list before an inline facet: the facet count alone cannot
    // tell that the second record is missing.
    for (int i = 0; i < 16; i++)
        Node_Add(own, float(i), 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Facet_Add(own, 0, 0, 16, 0, 0, 0, 0, NodeList({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), 0, 0);
    Facet_Add(own, 0, 0, 3, 0, 2, 4, 0, nullptr, 0, 0);
    Facet_Add(own, 0, 0, 3, 1, 2, 4, 0, nullptr, 0, 0);
    std::vector<uint8_t> bytes = Bytes(WriteMarked());
    std::string before = Fingerprint();
    // Covers every length from an empty Bloc to one byte short, with cuts inside the header, in
    // either section and within the own list.
    for (size_t cut = 0; cut < bytes.size(); cut++) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
        EXPECT_EQ(Read(FromBytes(part)), 0) << cut;
        // Stops at the first change, since later comparisons against the same starting state would
        // fail as well.
        ASSERT_EQ(Fingerprint(), before) << cut;
    }
}

TEST_F(BlocTest, AFacetCountThatOnlyFitsWithoutTheOwnListsIsRefused)
{
    // One section: 3 nodes, no segment, 2 facets announced; the first has an
    // own list of 3, the second is cut short. 136 bytes remain after the
    // count, so whole records seem to fit.
    std::vector<uint8_t> b(4 + 4 + 4 + 4 + 36 + 4 + 4);
    // The facet count sits at offset 56, after 16 bytes up to the node count, 36 of nodes and 4
    // for the segment count.
    StoreInt32(&b[0], 1);
    StoreInt32(&b[12], 3);
    StoreInt32(&b[56], 2);
    std::vector<uint8_t> facet(68, 0);
    facet[0] = FACET_OWN_LIST;
    StoreInt32(&facet[44], 3);
    b.insert(b.end(), facet.begin(), facet.end());
    const uint8_t list[12] = {0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    b.insert(b.end(), list, list + 12);
    // After the count come 68 + 12 + 60 = 140 bytes, enough for two bare records of 68. Once the
    // list of the first is taken off, the second has 60 bytes left and is 8 short.
    b.resize(b.size() + 60, 0);
    Layer_Create(0, 0);
    std::string before = Fingerprint();
    EXPECT_EQ(Read(FromBytes(b)), 0);
    EXPECT_EQ(Fingerprint(), before);
}

TEST_F(BlocTest, ASectionNumberedAsAnInternalLayerGoesWhereTheMapSendsIt)
{
    Square(1);
    std::vector<uint8_t> bytes = Bytes(WriteMarked());
    // Offset 8 is the section's own number. The header list at offset 4 still says 1, so the map
    // entry for 10002 matches only if the lookup goes by the section.
    StoreInt32(bytes.data() + 8, 10002);
    const BlocLayerMap map[] = {(5u << 16) | 10002};
    ASSERT_EQ(Read(FromBytes(bytes), map), 1);
    ASSERT_NE(Layer_GetPtr(5), nullptr);
    EXPECT_EQ(Layer_GetPtr(5)->iNbNode, 4);
    // The internal layer exists all along and must not receive the nodes on the way to layer 5.
    EXPECT_EQ(Layer_GetPtr(10002)->iNbNode, 0);
}

TEST_F(BlocTest, ReaderRefusesAMapWithoutAnEntryForASection)
{
    Square(1);
    void* bloc = WriteMarked();
    // The single entry is for section 2, while the Bloc holds section 1. A map that names no
    // destination is a refusal, not a fallback to the layer of the section's number.
    const BlocLayerMap map[] = {(3u << 16) | 2};
    std::string before = Fingerprint();
    EXPECT_EQ(Read(bloc, map), 0);
    EXPECT_EQ(Fingerprint(), before);
}

TEST_F(BlocTest, ClipboardCarriesACopyOfTheBloc)
{
    Model_RegisterClipboardFormat();
    char name[64] = "";
    GetClipboardFormatName(uClipboardFormat, name, sizeof name);
    EXPECT_STREQ(name, "Velmora NT");
    Square(0);
    void* bloc = WriteMarked();
    // The bytes are copied out beforehand because the Bloc changes owner below.
    std::vector<uint8_t> bytes = Bytes(bloc);
    // Left in the list, the Bloc would be freed at teardown as well as by the clipboard.
    blocs.clear();  // the clipboard owns it now
    ASSERT_EQ(Model_BlocToClipboard(bloc), 1);
    BlocSource src;
    BlocSource_Init(&src);
    ASSERT_EQ(Model_ClipboardToBloc(&src), 1);
    // What comes back is a separate copy that belongs to the caller, so the fixture takes charge
    // of it.
    blocs.push_back(src.pMemory);
    ASSERT_EQ(Model_GetBlocSize(src.pMemory), bytes.size());
    EXPECT_EQ(std::memcmp(src.pMemory, bytes.data(), bytes.size()), 0);
    float x, y, z;
    ASSERT_EQ(Model_GetBlocFirstNode(src.pMemory, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(x, 0);
    // Twenty bytes hold the 8-byte header, the layer number, the node count and just the x of the
    // first node, so a complete position cannot be read.
    EXPECT_EQ(Model_GetBlocFirstNode(FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20)), &x, &y, &z),
              0);
}

}  // namespace

namespace {

// A one-layer Bloc written byte by byte from its layout (little-endian int32
// and floats): layer 7 holding a triangle of three nodes, two segments, one
// triangular facet of colour 5 when asked, then empty object and dimension
// sections.
std::vector<uint8_t> HandBuiltBloc(bool withFacet)
{
    std::vector<uint8_t> b;
    auto i32 = [&](uint32_t v) {
        // Lowest byte first whatever the machine's own order: 7 gives 07 00 00 00.
        for (int k = 0; k < 4; k++)
            b.push_back(uint8_t(v >> (8 * k)));
    };
    auto f32 = [&](float f) {
        uint32_t v;
        // Copies the bit pattern; a conversion would turn 4.0 into the integer 4.
        std::memcpy(&v, &f, 4);
        i32(v);
    };
    i32(1);  // layer count
    i32(7);  // header list: the layer's number
    i32(7);  // section: layer number
    i32(3);  // nodes
    f32(0), f32(0), f32(2);
    f32(4), f32(0), f32(2);
    f32(0), f32(3), f32(2);
    i32(2);  // segments: a, b, flags
    i32(0), i32(1), i32(0);
    i32(1), i32(2), i32(0);
    i32(withFacet ? 1 : 0);  // facets
    if (withFacet) {
        // The flags take two bytes, the low one first, and two more fill the record up to the
        // colour at offset 4.
        b.push_back(0x08), b.push_back(0);  // flags: triangle
        b.push_back(0), b.push_back(0);
        i32(5);  // colour
        for (int k = 0; k < 20; k++)
            b.push_back(0);
        // The normal points along z, and the constant satisfies 1 * 2 - 2 = 0 for nodes that all
        // lie at z = 2.
        f32(0), f32(0), f32(1), f32(-2);  // normal and plane constant
        // A record has room for four references; a triangle leaves the last one 0.
        i32(0), i32(1), i32(2), i32(0);   // node references
        for (int k = 0; k < 8; k++)
            b.push_back(0);
    }
    i32(0);  // objects
    i32(0);  // dimensions
    return b;
}

TEST_F(BlocTest, HandBuiltBlocReadsIntoTheLayerOfItsNumber)
{
    const std::vector<uint8_t> bytes = HandBuiltBloc(true);
    // The terms are the count, the header number, the section number with the node count, three
    // nodes, the segment count, two segments, the facet count, one facet record and the two empty
    // counts, 160 bytes together.
    ASSERT_EQ(bytes.size(), 4u + 4 + 8 + 36 + 4 + 24 + 4 + 68 + 8);
    ASSERT_EQ(Read(FromBytes(bytes)), 1);
    Layer* l = Layer_GetPtr(7);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->iNbNode, 3);
    // Small whole numbers are exact as floats, so the comparison below needs no tolerance.
    const float expected[3][3] = {{0, 0, 2}, {4, 0, 2}, {0, 3, 2}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(l->pNode[i].x, expected[i][0]) << i;
        EXPECT_EQ(l->pNode[i].y, expected[i][1]) << i;
        EXPECT_EQ(l->pNode[i].z, expected[i][2]) << i;
    }
    ASSERT_EQ(l->iNbVector, 2);
    EXPECT_EQ(l->pVector[0].a, 0);
    EXPECT_EQ(l->pVector[0].b, 1);
    EXPECT_EQ(l->pVector[1].a, 1);
    EXPECT_EQ(l->pVector[1].b, 2);
    ASSERT_EQ(l->iNbFacet, 1);
    EXPECT_EQ(l->pFacet[0].iColor, 5);
    EXPECT_TRUE(l->pFacet[0].uFlags & FACET_TRIANGLE);
    // The two top bits of a reference are masked off, so just the node number is compared.
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(l->pFacet[0].iNode[k] & 0x3FFFFFFF, k);
    EXPECT_EQ(l->iNbObject, 0);
}

TEST_F(BlocTest, WriterMakesTheHandBuiltBytes)
{
    Layer* l = Layer_Create(7, 0);
    ASSERT_NE(l, nullptr);
    // Nodes and segments are added in the order of the hand-built bytes, since the writer puts
    // them out in array order.
    Node_Add(l, 0, 0, 2, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(l, 4, 0, 2, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(l, 0, 3, 2, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(l, 1, 2, 0, nullptr, 0, 0);
    void* bloc = WriteMarked();
    ASSERT_NE(bloc, nullptr);
    // Comparing whole vectors covers length, header, byte order and the empty counts at once. No
    // facet was added, so the expected bytes are built without one.
    EXPECT_EQ(Bytes(bloc), HandBuiltBloc(false));
}

}  // namespace
