// Library entries: made of the selection, their stored object renamed,
// names made unique, and inserted with unit conversion, scale, rotation and
// on every selected node.
#include <cmath>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"

#include "views/draw.h"

#include "tools/objlib.h"

#include "tests/support/tool_fixture.h"

namespace {

// Builds library entries from selected geometry and inserts them back into the model. The tests
// work on the shared entry sLibEntry and on globals that steer the insertion: the world unit, the
// conversion and selection switches, the scale, the rotation and the last click. A typical test
// makes an entry, empties layer0, sets those globals, inserts, and then checks node positions by
// index.
class LibraryEntryTest : public vtest::ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // These globals outlive a test, so a scale of 2 or a rotation of 90 left by one would
        // otherwise distort the next.
        iWorldUnitCode = 1;
        bLibConvertUnits = 1;
        bLibOnSelection = 0;
        for (int a = 0; a < 3; a++)
            flLibScale[a] = 1.0f, flLibRotation[a] = 0.0f;
    }
    void TearDown() override
    {
        // The entry is shared too, so its memory is released here even when a test stops early.
        ObjectBib_FreeEntry(&sLibEntry);
        ToolTest::TearDown();
    }
    // The new node is the last of its layer, which gives both the index to select and the index to
    // return.
    static int Node(Layer* l, float x, float y, bool selected = true)
    {
        Node_Add(l, x, y, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        if (selected)
            Selection_AddNode(l, l->iNbNode - 1, 0, 0, 1);
        return l->iNbNode - 1;
    }
    // An entry of two nodes (0,0) and (100,0) joined by a segment, made in the current unit.
    void MakeBar(const char* name = "BARRE")
    {
        Node(layer0, 0, 0);
        Node(layer0, 100, 0);
        Vector_Add(layer0, 0, 1, 0, nullptr, 0, 0);
        ASSERT_EQ(ObjectBib_BuildEntry(&sLibEntry, name), 1);
        // Reading an entry from a file sets this mark. Here the entry is built in memory, so the
        // mark is set by hand.
        bLibEntryLoaded = 1;
        // With the source nodes gone, whatever the layer holds later came from an insertion, and
        // its indices start at 0.
        Layer_HandleDispose(layer0);
        Selection_Free(nullptr);
    }
    // The entry's stored layer, read back.
    static std::vector<std::string> StoredObjects(const LibraryEntry& e)
    {
        // The Bloc is unpacked into a scratch layer, so layer0 and its selection are not
        // disturbed.
        Layer* probe = Layer_Create(50, 0);
        BlocSource source;
        BlocSource_Init(&source);
        source.pMemory = e.pBloc;
        // The upper 16 bits carry the destination layer, 50, the number the probe was created
        // with.
        const BlocLayerMap map = BlocLayerMap(50u << 16 | BLOC_MAP_ALL);
        Model_BlocToLayer(&source, &map, 1);
        std::vector<std::string> names;
        // A star after the name means the object has as many nodes as the whole layer, so "TABLE*"
        // also says that no node was left out. The names are copied into strings before the layer
        // is deleted.
        for (int i = 0; i < probe->iNbObject; i++)
            names.push_back(probe->pObject[i].szName +
                            std::string(probe->pObject[i].iNbNode == probe->iNbNode ? "*" : ""));
        Layer_Delete(probe);
        return names;
    }
    // The small tolerance allows for rounding in the scaled and rotated coordinates.
    void ExpectNode(const Layer* l, int k, float x, float y)
    {
        EXPECT_NEAR(l->pNode[k].x, x, 1e-4) << k;
        EXPECT_NEAR(l->pNode[k].y, y, 1e-4) << k;
    }
};

TEST(LibraryNames, AProposalTakenGetsTheNextNumberAfterItsBase)
{
    // OBJ with OBJ#4 listed gives OBJ#5, one past the highest number in use. OBJX#9 has another
    // base and does not count. A name of 39 characters loses two of them to make room for "#1", so
    // 37 + 2 is 39 again.
    struct Case {
        std::vector<std::string> listed;
        std::string proposal, expected;
    } cases[] = {
        {{"OBJ", "OBJ#4"}, "OBJ", "OBJ#5"},
        {{"OBJ"}, "OBJ", "OBJ#1"},
        {{}, "OBJ", "OBJ"},
        {{"OBJX#9", "OBJ#2"}, "OBJ#2", "OBJ#3"},
        {{"CHAISE"}, "OBJ", "OBJ"},
        {{std::string(39, 'N')}, std::string(39, 'N'), std::string(37, 'N') + "#1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposal);
        const std::string unique = ObjectBib_MakeUniqueName(c.listed, c.proposal);
        EXPECT_EQ(unique, c.expected) << "never longer than the field, never the taken name";
    }
}

TEST_F(LibraryEntryTest, AnEntryOfOneObjectKeepsItRenamedAndLooseGeometryGetsOne)
{
    Node(layer0, 0, 0);
    Node(layer0, 1, 0);
    // This node is left unselected, so the entry holds two nodes, both of them in PIED.
    Node(layer0, 5, 5, false);
    int32_t* nodes = nullptr;
    ALLOCPTR(&nodes, 0, 8);
    nodes[0] = 0, nodes[1] = 1;
    Object_Add(layer0, "PIED", nodes, 2, 0, 0);
    ASSERT_EQ(ObjectBib_BuildEntry(&sLibEntry, "TABLE"), 1);
    EXPECT_EQ(StoredObjects(sLibEntry), std::vector<std::string>{"TABLE*"});
    EXPECT_STREQ(layer0->pObject[0].szName, "PIED") << "the model's object is untouched";
    EXPECT_EQ(layer0->iNbNode, 3);
    EXPECT_EQ(sLibEntry.iUnitCode, 1);

    // Renaming has to reach the object packed inside the Bloc, not just the name in the entry's
    // header.
    ASSERT_EQ(ObjectBib_RenameEntry(&sLibEntry, "GUERIDON"), 1);
    EXPECT_EQ(StoredObjects(sLibEntry), std::vector<std::string>{"GUERIDON*"});

    Selection_Free(nullptr);
    // Node 2 belongs to no object, so the entry makes one for it and gives it the entry's name.
    Selection_AddNode(layer0, 2, 0, 0, 1);
    ASSERT_EQ(ObjectBib_BuildEntry(&sLibEntry, "POINT"), 1);
    EXPECT_EQ(StoredObjects(sLibEntry), std::vector<std::string>{"POINT*"});

    Selection_Free(nullptr);
    EXPECT_EQ(ObjectBib_BuildEntry(&sLibEntry, "RIEN"), 0) << "nothing selected";
}

TEST_F(LibraryEntryTest, AnEntryInCentimetresGoesIntoMetresScaledByAHundredth)
{
    MakeBar();
    iWorldUnitCode = 3;  // metres
    pickHistory[0].x = 5, pickHistory[0].y = 5, pickHistory[0].z = 0;
    ASSERT_EQ(ObjectBib_InsertEntry(), 1);
    ASSERT_EQ(layer0->iNbNode, 2);
    ExpectNode(layer0, 0, 5, 5);
    // The bar's 100 cm become 1 m, so its far end lands at 5 + 1 = 6.
    ExpectNode(layer0, 1, 6, 5);
    EXPECT_EQ(layer0->iNbSelection, 2) << "the copy is selected";
    EXPECT_EQ(layer0->iNbVector, 1);
    ASSERT_EQ(layer0->iNbObject, 1);
    EXPECT_STREQ(layer0->pObject[0].szName, "BARRE");

    // Without conversion the scale acts alone: 100 * 2 + 5 = 205. Index 3 is the far end of the
    // second copy.
    bLibConvertUnits = 0;
    flLibScale[0] = 2.0f;
    ASSERT_EQ(ObjectBib_InsertEntry(), 1);
    ExpectNode(layer0, 3, 205, 5);
    Undo_UndoGroup(0);
    EXPECT_EQ(layer0->iNbNode, 2) << "one undo per insertion";
}

TEST_F(LibraryEntryTest, ARotationOfNinetyDegreesTurnsAboutTheHotSpot)
{
    MakeBar();
    flLibRotation[2] = 90.0f;
    pickHistory[0].x = 1, pickHistory[0].y = 1, pickHistory[0].z = 0;
    ASSERT_EQ(ObjectBib_InsertEntry(), 1);
    ExpectNode(layer0, 0, 1, 1);
    // A quarter turn takes (100, 0) to (0, 100), and adding the click at (1, 1) gives (1, 101).
    ExpectNode(layer0, 1, 1, 101);
}

TEST_F(LibraryEntryTest, OnTheSelectionEachSelectedNodeGetsACopy)
{
    MakeBar();
    Layer* other = Layer_Create(4, 0);
    Node(layer0, 10, 0);
    Node(layer0, 20, 0);
    // A selected node on another layer gets its copy too, and that copy goes into layer0.
    Node(other, 30, 0);
    bLibOnSelection = 1;
    ASSERT_EQ(ObjectBib_InsertEntry(), 1);
    // Two nodes were there already, and three copies of two nodes follow, so the copies start at
    // indices 2, 4 and 6.
    ASSERT_EQ(layer0->iNbNode, 2 + 6);
    ExpectNode(layer0, 2, 10, 0);
    ExpectNode(layer0, 4, 20, 0);
    ExpectNode(layer0, 6, 30, 0);
    ExpectNode(layer0, 7, 130, 0);
    EXPECT_EQ(layer0->iNbSelection, 6) << "the copies are the selection";
    EXPECT_EQ(other->iNbSelection, 0) << "and the nodes they went on are not";
    EXPECT_EQ(bLibOnSelection, 1);

    // Nothing selected: one copy at the last click, and the setting goes off.
    Selection_Free(nullptr);
    pickHistory[0].x = -50, pickHistory[0].y = 0, pickHistory[0].z = 0;
    ASSERT_EQ(ObjectBib_InsertEntry(), 1);
    // Eight nodes plus one copy of two make ten, so the new copy starts at index 8.
    EXPECT_EQ(layer0->iNbNode, 10);
    ExpectNode(layer0, 8, -50, 0);
    EXPECT_EQ(bLibOnSelection, 0);
}

}  // namespace
