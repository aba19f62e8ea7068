// Objects: unique names and the name cache, the hierarchy by node-set
// inclusion, deletion, renumbering and creation from the selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/object.h"
#include "model/objectdb.h"
#include "model/selection.h"
#include "model/undo.h"

#include "tests/model/core_fixture.h"

namespace {

// Gives every test a ten-node layer in slot 0, so node indices 0 to 9 are valid. The helpers look
// records up through the layer on each call, because adding or deleting objects may move them.
class ObjectTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        l = LayerWithNodes(0, 10);
    }

    // A new object is appended, so its index is the new count less one. An index is handed back
    // instead of a pointer, since the array can move when it grows. With noHierarchy set to 1 the
    // object is stored without being related to the others.
    int Add(const char* name, std::initializer_list<int> nodes, int noHierarchy = 0)
    {
        EXPECT_NE(Object_Add(l, name, NodeList(nodes), int(nodes.size()), 0, noHierarchy), nullptr);
        return l->iNbObject - 1;
    }

    // Copies the child list, so the result stays usable for a comparison after later changes to
    // the object.
    std::vector<int> Children(int i) const
    {
        const Object& o = l->pObject[i];
        return std::vector<int>(o.pChild, o.pChild + o.iNbChild);
    }
    bool Root(int i) const { return l->pObject[i].uFlags & OBJECT_ROOT; }
    std::string Name(int i) const { return l->pObject[i].szName; }

    Layer* l = nullptr;
};

TEST_F(ObjectTest, NamesGetTheNextFreeNumber)
{
    Add("OBJ", {0});
    Add("OBJ", {1});
    Add("OBJ", {2});
    EXPECT_EQ(Name(0), "OBJ");
    EXPECT_EQ(Name(1), "OBJ#001");
    EXPECT_EQ(Name(2), "OBJ#002");
    // The wanted name is taken, so its number is set aside and the base OBJ gets the next one:
    // #002 is the highest so far, which gives #003 and not a second suffix behind #001.
    Add("OBJ#001", {3});
    EXPECT_EQ(Name(3), "OBJ#003");
    Add("OBJ#009", {4});  // free: kept as given
    EXPECT_EQ(Name(4), "OBJ#009");
    // Numbering goes on after the highest number in use, here 9, and leaves the gap from #004 to
    // #008 alone.
    Add("OBJ", {5});
    EXPECT_EQ(Name(5), "OBJ#010");
}

TEST_F(ObjectTest, LongNamesAreCutButKeepTheirNumber)
{
    // A name holds at most 39 characters. The suffix takes four of them, so a numbered name keeps
    // 35 letters of its base. The third add shows that the shortened base is still recognised as
    // belonging to the same long name, as it gets #002.
    const std::string longName(45, 'L');
    Add(longName.c_str(), {0});
    Add(longName.c_str(), {1});
    Add(longName.c_str(), {2});
    EXPECT_EQ(Name(0), std::string(39, 'L'));
    EXPECT_EQ(Name(1), std::string(35, 'L') + "#001");
    EXPECT_EQ(Name(2), std::string(35, 'L') + "#002");
}

TEST_F(ObjectTest, OpenNameCacheNumbersWithoutLookingAtTheModel)
{
    Add("EXT", {0});
    // From here until the scope is closed with 0, numbers come from the cache and not from a look
    // at the objects.
    Object_NameCacheScope(1);
    Add("EXT", {1});
    EXPECT_EQ(Name(1), "EXT#001");
    // The model no longer holds any EXT, yet the cache goes on counting.
    Object_Delete(l, 1);
    // The higher index went first. Deleting moves the last record into the freed slot, so going
    // downwards keeps index 0 pointing at the object meant here.
    Object_Delete(l, 0);
    Add("EXT", {2});
    EXPECT_EQ(Name(0), "EXT#002");
    Object_NameCacheScope(0);
    // Once the scope is closed and the last EXT is deleted, the plain name is free again and the
    // count starts afresh.
    Object_Delete(l, 0);
    Add("EXT", {3});
    EXPECT_EQ(Name(0), "EXT");
}

// Outside a scope names and ids come from what the layers of the range hold
// now: a rename its writer reports, a deletion, an undone add and another
// layer's objects all count.
TEST_F(ObjectTest, NamesFollowRenamesDeletionsAndUndoOutsideAScope)
{
    Add("OBJ", {0});
    Add("OBJ", {1});
    Add("OBJ", {2});
    std::snprintf(l->pObject[2].szName, sizeof l->pObject[2].szName, "PART");  // as the object manager renames
    // The name was written straight into the record, so the index still knows the old one. Without
    // dropping it the next add would count OBJ#002 as taken and PART as free.
    Object_IndexDrop(l);
    EXPECT_EQ(Name(Add("OBJ", {3})), "OBJ#002");
    EXPECT_EQ(Name(Add("PART", {4})), "PART#001");
    // OBJ#001 and OBJ#002 are still there, but the plain name is free now. A free name is kept as
    // given, so the next add gets no number.
    Object_Delete(l, 0);  // the first "OBJ" goes
    EXPECT_EQ(Name(Add("OBJ", {5})), "OBJ");

    Layer* other = LayerWithNodes(1, 2);
    ASSERT_NE(Object_Add(other, "OBJ#007", NodeList({0}), 1, 0, 0), nullptr);
    EXPECT_STREQ(other->pObject[0].szName, "OBJ#007");
    // The highest OBJ number is 7 and sits in the other layer, which shows that names are unique
    // across layers and not just within one.
    EXPECT_EQ(Name(Add("OBJ", {6})), "OBJ#008");
    // Ids run across layers as well: the first three objects took 1 to 3, the next two 4 and 5,
    // the second OBJ 6, the one in the other layer 7, and this one 8.
    EXPECT_EQ(l->pObject[l->iNbObject - 1].iId, 8);

    iNbUndoMax = 10;
    ASSERT_EQ(Undo_Init(), 1);
    iUndoMemoryMax = int64_t(1) << 30;
    // The state of the objects is pushed before the add, so undoing the group takes the new object
    // away again.
    ASSERT_EQ(Undo_AddToUndo(l->iNum, 1, 373, 1, UNDO_OBJECTS, 1), UNDO_PUSHED);
    EXPECT_EQ(Name(Add("UNDONE", {7})), "UNDONE");
    Undo_UndoGroup(0);
    // The undone object must not linger in the index, otherwise this name would come out as
    // UNDONE#001.
    EXPECT_EQ(Name(Add("UNDONE", {8})), "UNDONE");
    Undo_Free();
}

TEST_F(ObjectTest, IdsFollowTheLargestIdOfTheModel)
{
    Add("A", {0});
    Add("B", {1});
    EXPECT_EQ(l->pObject[0].iId, 1);
    EXPECT_EQ(l->pObject[1].iId, 2);
    // With ids 40 and 2 in the layer the next id is 41. Taking the object count plus one would
    // give 3.
    l->pObject[0].iId = 40;
    Object_IndexDrop(l);  // a change in place, reported as the program's own writers report theirs
    Add("C", {2});
    EXPECT_EQ(l->pObject[2].iId, 41);
}

TEST_F(ObjectTest, HierarchyFollowsStrictInclusion)
{
    int a = Add("A", {0, 1, 2, 3, 4});
    int c = Add("C", {0, 1});
    // C was hung on A when it was added. B fits between them, so A must give up C and take B, and
    // C moves below B.
    int b = Add("B", {0, 1, 2});  // placed between A and C
    EXPECT_EQ(Children(a), std::vector<int>{b});
    EXPECT_EQ(Children(b), std::vector<int>{c});
    EXPECT_TRUE(Root(a));
    EXPECT_FALSE(Root(b));
    EXPECT_FALSE(Root(c));
    // Inclusion has to be strict, so two equal node sets do not become parent and child of each
    // other. B lies strictly inside both and is therefore listed by both.
    int same = Add("A2", {0, 1, 2, 3, 4});  // same node set as A: unrelated to A
    EXPECT_TRUE(Root(same));
    EXPECT_TRUE(Root(a));
    EXPECT_EQ(Children(same), std::vector<int>{b});
    EXPECT_EQ(Children(a), std::vector<int>{b});
}

TEST_F(ObjectTest, AnObjectInsideTwoOverlappingObjectsIsAChildOfBoth)
{
    // P and Q share nodes 1 and 2, but neither contains the other, so they stay unrelated. The
    // hierarchy is thus not a tree: one object can have several parents.
    int p = Add("P", {0, 1, 2});
    int q = Add("Q", {1, 2, 3});
    int c = Add("C", {1, 2});
    EXPECT_EQ(Children(p), std::vector<int>{c});
    EXPECT_EQ(Children(q), std::vector<int>{c});
    EXPECT_FALSE(Root(c));
}

TEST_F(ObjectTest, DeletingAMiddleObjectHangsItsChildOnItsParent)
{
    int a = Add("A", {0, 1, 2, 3});
    Add("B", {0, 1, 2});
    Add("C", {0, 1});
    // B is at 1 and C at 2. C is handed to A and also moves into slot 1, so the entry in A's child
    // list has to read 1 and not 2.
    Object_Delete(l, 1);
    ASSERT_EQ(l->iNbObject, 2);
    EXPECT_EQ(Name(1), "C");  // the last record moved into the slot
    EXPECT_EQ(Children(a), std::vector<int>{1});
    EXPECT_FALSE(Root(1));
}

TEST_F(ObjectTest, DeletingARootFreesItsOnlyChild)
{
    Add("A", {0, 1, 2});
    Add("B", {0, 1});
    Add("D", {5, 6});
    // D moves from 2 into slot 0, while B stays at 1 and becomes a root because its only parent is
    // gone. D must not inherit the child list that slot 0 had under A.
    Object_Delete(l, 0);
    ASSERT_EQ(l->iNbObject, 2);
    EXPECT_EQ(Name(0), "D");
    EXPECT_TRUE(Root(1));
    EXPECT_TRUE(Children(0).empty());
}

TEST_F(ObjectTest, DeletionFollowsChildListsEvenWhenRootBitsAreStale)
{
    // As a Bloc may bring them: B listed by A although it claims to be a root,
    // and a cycle between C and D.
    Add("A", {0, 1, 2}, 1);
    Add("B", {0, 1}, 1);
    Add("C", {5}, 1);
    Add("D", {6}, 1);
    // The adds above skipped the relating, so the links are written by hand: A lists 1, C lists 3
    // and D lists 2. The root bits are left as they were.
    Object_ListInsertAfter(&l->pObject[0].iNbChild, &l->pObject[0].pChild, -1, 1);
    Object_ListInsertAfter(&l->pObject[2].iNbChild, &l->pObject[2].pChild, -1, 3);
    Object_ListInsertAfter(&l->pObject[3].iNbChild, &l->pObject[3].pChild, -1, 2);
    // D moves from 3 into slot 1, so C's entry 3 has to become 1, while A's entry for the deleted
    // B has to disappear.
    Object_Delete(l, 1);
    EXPECT_TRUE(Children(0).empty());  // no index left naming the freed slot
    // C is the last record now, so nothing moves. D, at index 1, still lists 2 and has to lose
    // that entry, or it would point past the end.
    Object_Delete(l, 2);               // C, inside the cycle
    ASSERT_EQ(l->iNbObject, 2);
    EXPECT_TRUE(Children(1).empty());
}

// Inside a name scope a new object is compared only with the objects that
// share a node with it: the hierarchy must come out as without the scope,
// also after a deletion, a renumbering and records moved by growth.
TEST_F(ObjectTest, AScopeRelatesObjectsAsWithoutIt)
{
    struct Step {
        std::vector<int> nodes;  // {-1}: delete object 1; {-2}: renumber nodes 9 -> 8
        int noHierarchy;
    };
    // The list mixes what could upset an index by node: empty node sets, a repeated set, an object
    // stored without relations, an object that encloses many earlier ones, and sets added after
    // the deletion and the renumbering. The marks -1 and -2 cannot be mistaken for nodes.
    const std::vector<Step> steps = {
        {{0, 1, 2, 3, 4}, 0},
        {{0, 1}, 0},
        {{0, 1, 2}, 0},
        {{5, 6}, 0},
        {{}, 0},
        {{0, 1, 2, 3, 4}, 0},
        {{2, 3}, 1},
        {{1, 2, 3}, 0},
        {{6, 7}, 0},
        {{5, 6, 7}, 0},
        {{-1}, 0},
        {{3}, 0},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 0},
        {{}, 0},
        {{9}, 0},
        {{-2}, 0},
        {{8, 7}, 0},
        {{4, 3}, 0},
        {{2, 3, 4}, 0},
        {{1}, 0},
    };
    // fresh: the index of the layer's objects is made again before each step.
    auto run = [&](Layer* layer, bool scope, bool fresh = false) {
        if (scope)
            Object_NameCacheScope(1);
        for (const Step& s : steps) {
            if (fresh)
                Object_IndexDrop(layer);
            if (s.nodes == std::vector<int>{-1}) {
                Object_Delete(layer, 1);
            } else if (s.nodes == std::vector<int>{-2}) {
                std::vector<int> table(10);
                for (int i = 0; i < 10; i++)
                    table[size_t(i)] = i == 9 ? 8 : i;
                // Nodes 8 and 9 fall together, so the object made from {9} now holds 8. The step
                // {8, 7} that follows must find it as a child, which fails if nodes are still
                // looked up under their old numbers.
                Object_RenumberNodes(layer, table.data());
            } else {
                // An empty step passes a null list with a count of 0, which makes an object
                // without nodes.
                int32_t* list = nullptr;
                if (!s.nodes.empty()) {
                    ALLOCPTR(&list, 0, int(s.nodes.size()) * 4);
                    std::copy(s.nodes.begin(), s.nodes.end(), list);
                }
                ASSERT_NE(Object_Add(layer, "H", list, int(s.nodes.size()), 0, s.noHierarchy), nullptr);
            }
        }
        if (scope)
            Object_NameCacheScope(0);
    };
    // The same steps run on three layers: without a scope, within one, and with the index dropped
    // before each step. Names are not compared, because numbering spans layers and differs between
    // the runs.
    Layer* plain = LayerWithNodes(1, 10);
    Layer* fresh = LayerWithNodes(2, 10);
    run(plain, false);
    run(l, true);
    run(fresh, false, true);
    // Equal counts come first, since the loop below uses one index for all three layers.
    ASSERT_EQ(l->iNbObject, plain->iNbObject);
    ASSERT_EQ(fresh->iNbObject, plain->iNbObject);
    for (int i = 0; i < l->iNbObject; i++) {
        const Object& a = plain->pObject[i];
        const Object& f = fresh->pObject[i];
        // Comparing the vectors checks the order of the children as well as which ones there are.
        EXPECT_EQ(Children(i), std::vector<int>(a.pChild, a.pChild + a.iNbChild)) << "object " << i;
        EXPECT_EQ(Root(i), (a.uFlags & OBJECT_ROOT) != 0) << "object " << i;
        EXPECT_EQ(std::vector<int>(f.pChild, f.pChild + f.iNbChild), std::vector<int>(a.pChild, a.pChild + a.iNbChild))
            << "object " << i;
        EXPECT_EQ(f.uFlags & OBJECT_ROOT, a.uFlags & OBJECT_ROOT) << "object " << i;
    }
}

TEST_F(ObjectTest, RebuildingRelatesEveryObjectAgain)
{
    Add("A", {0, 1, 2, 3}, 1);
    Add("B", {0, 1}, 1);
    Add("C", {2, 3}, 1);
    EXPECT_TRUE(Children(0).empty());
    // The old relations are cleared first, then built anew from the node sets. B {0,1} and C {2,3}
    // both lie in A and do not touch each other, so they end up as siblings.
    Object_DeleteHierarchy(l);
    Object_RebuildHierarchy(l, 1);
    EXPECT_EQ(Children(0), (std::vector<int>{1, 2}));
    EXPECT_FALSE(Root(1));
    EXPECT_FALSE(Root(2));
}

TEST_F(ObjectTest, RenumberingDeletesEmptyObjectsAndBrokenJoints)
{
    int a = Add("A", {0, 1});
    int b = Add("B", {2, 3, 4});
    Object& ob = l->pObject[b];
    ALLOCPTR(&ob.pLiaison, 0, int(2 * sizeof(Liaison)));
    ob.iNbLiaison = 2;
    ob.pLiaison[0] = Liaison{60, "KEEP", {2, 3, 4}};
    ob.pLiaison[1] = Liaison{60, "LOSE", {2, 3, 1}};
    std::vector<int> table(10);
    // INT_MAX marks a node that is gone. Nodes 0 and 1 go and the rest move down by two, so B's
    // 2,3,4 become 0,1,2.
    for (int i = 0; i < 10; i++)
        table[size_t(i)] = i < 2 ? INT_MAX : i - 2;
    table[3] = 1;
    Object_RenumberNodes(l, table.data());
    (void)a;
    // A consisted of nodes 0 and 1 and is deleted once it is empty, so B moves to index 0. Joint
    // LOSE used node 1 and goes, while KEEP has its three nodes left.
    ASSERT_EQ(l->iNbObject, 1);
    EXPECT_EQ(Name(0), "B");
    EXPECT_EQ(std::vector<int>(l->pObject[0].pNode, l->pObject[0].pNode + 3), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(l->pObject[0].iNbLiaison, 1);
    EXPECT_STREQ(l->pObject[0].pLiaison[0].szName, "KEEP");

    // The last joint goes too when it loses a node.
    std::vector<int> drop = {INT_MAX, 0, 1};
    // B holds 0,1,2 by now, so three entries cover it: 0 goes, and 1 and 2 become 0 and 1. B
    // survives with two nodes, but a joint needs all three of its own.
    Object_RenumberNodes(l, drop.data());
    EXPECT_EQ(l->pObject[0].iNbLiaison, 0);
    EXPECT_EQ(l->pObject[0].iNbNode, 2);
}

TEST_F(ObjectTest, AddRefusesNodesOutsideTheLayer)
{
    // Valid nodes are 0 to 9. The last two lists begin with a valid node, so one bad entry is
    // enough to refuse the whole list, and 10 is just one past the end.
    const std::vector<std::vector<int>> bad = {{100000}, {-1}, {0, 10}, {3, INT_MIN}};
    for (const auto& nodes : bad) {
        int32_t* list = nullptr;
        ALLOCPTR(&list, 0, int(nodes.size() * 4));
        std::copy(nodes.begin(), nodes.end(), list);
        EXPECT_EQ(Object_Add(l, "BAD", list, int(nodes.size()), 0, 0), nullptr) << nodes[0];
    }
    EXPECT_EQ(l->iNbObject, 0);
    // The lowest and the highest valid index are accepted.
    Add("GOOD", {0, 9});
    EXPECT_EQ(l->iNbObject, 1);
}

// Joints and node lists that a plug-in filled in by hand are not looked up
// past the renumbering table when a node goes: they lose what isn't there.
TEST_F(ObjectTest, NodesOutsideTheLayerInJointsAndListsGoWhenANodeIsDeleted)
{
    int a = Add("A", {2, 3, 4});
    Object& o = l->pObject[a];
    // Written after Object_Add has checked the list, so the deletion below meets an index that is
    // no node of the layer.
    o.pNode[1] = 100000;
    ALLOCPTR(&o.pLiaison, 0, int(2 * sizeof(Liaison)));
    o.iNbLiaison = 2;
    o.pLiaison[0] = Liaison{60, "FAR", {2, 100000, 4}};
    o.pLiaison[1] = Liaison{60, "NEAR", {2, 3, 4}};
    // Deleting node 0 moves the others down by one. A's list 2,100000,4 becomes 1,3, and joint FAR
    // goes because of its middle node.
    ASSERT_EQ(Node_Delete(l, 0), 1);
    const Object& after = l->pObject[a];
    EXPECT_EQ(std::vector<int>(after.pNode, after.pNode + after.iNbNode), (std::vector<int>{1, 3}));
    // NEAR stays although A no longer lists node 3: a joint's nodes are judged by whether the
    // layer has them, not by whether the object does.
    ASSERT_EQ(after.iNbLiaison, 1);
    EXPECT_STREQ(after.pLiaison[0].szName, "NEAR");
    EXPECT_EQ(after.pLiaison[0].iNode[0], 1);
}

TEST_F(ObjectTest, CountOfTypeMatchesTheTypeBits)
{
    // The type is a set of bits, and every combination of the three lowest is added once. An
    // object counts for a name when that name's bit is set, so type 5 counts as both SPN (1) and
    // CAM (4).
    for (int type = 0; type <= 7; type++) {
        int32_t* list = nullptr;
        ALLOCPTR(&list, 0, 4);
        list[0] = type;
        Object_Add(l, "X", list, 1, type, 1);
    }
    EXPECT_EQ(Object_CountOfType(l, "CAM"), 4);  // 4, 5, 6, 7
    EXPECT_EQ(Object_CountOfType(l, "SPN"), 4);  // 1, 3, 5, 7
    EXPECT_EQ(Object_CountOfType(l, "BOX"), 0);
    EXPECT_EQ(Object_TypeFromName("SPC"), 2);
    // Names are matched with their case, and an unknown one gives type 0, which is why BOX counts
    // nothing.
    EXPECT_EQ(Object_TypeFromName("spc"), 0);
}

TEST_F(ObjectTest, CreationFromTheSelectionRefusesEmptyAndKnownSetsAndAsks)
{
    // Beeps and message boxes are compared with the count taken beforehand, so earlier ones do not
    // matter.
    int beeps = Headless_BeepCount();
    EXPECT_EQ(Object_CreateFromSelection(l, "OBJ", 0, 0), nullptr);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);

    Select(l, {3, 1});
    Object* o = Object_CreateFromSelection(l, "SPN", 0, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->iType, 1);
    EXPECT_EQ(Object_CreateFromSelection(l, "OBJ", 0, 0), nullptr);  // {1, 3} is an object already

    Select(l, {5});
    bAutoObject = 2;
    // The answer has to be queued before the call, because the question is put while the object is
    // being created. With bAutoObject at 2 and the last argument 1, No leaves the layer as it was
    // and Yes creates the object.
    Headless_QueueMessageBoxAnswer(IDNO);
    int boxes = Headless_MessageBoxCount();
    EXPECT_EQ(Object_CreateFromSelection(l, "OBJ", 0, 1), nullptr);
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_STREQ(Headless_MessageBoxCaption(boxes), "Attention");
    EXPECT_NE(std::string(Headless_MessageBoxText(boxes)).find("un objet ?"), std::string::npos);
    Headless_QueueMessageBoxAnswer(IDYES);
    EXPECT_NE(Object_CreateFromSelection(l, "OBJ", 0, 1), nullptr);
    // A global setting, put back so that later tests do not get the question. The two objects
    // counted next are the SPN one and the one answered with Yes.
    bAutoObject = 1;
    EXPECT_EQ(l->iNbObject, 2);
}

TEST_F(ObjectTest, InstantObjectNeedsExactlyOneLayerWithASelectionAndIsUndoable)
{
    iNbUndoMax = 10;
    ASSERT_EQ(Undo_Init(), 1);
    iUndoMemoryMax = int64_t(1) << 30;
    Layer* other = LayerWithNodes(1, 2);
    Select(l, {0, 1});
    Select(other, {0});
    int beeps = Headless_BeepCount();
    // Two layers have a selection, so it is unclear which one should get the object: it beeps and
    // creates nothing. Freeing the second selection leaves exactly one candidate.
    EXPECT_EQ(Object_CreateInstant(373), nullptr);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    Selection_Free(other);
    ASSERT_NE(Object_CreateInstant(373), nullptr);
    EXPECT_EQ(Name(0), "OBJ");
    // Nothing was pushed by hand here, so the undo works only because the creation recorded its
    // own step.
    Undo_UndoGroup(0);
    EXPECT_EQ(l->iNbObject, 0);
    Undo_Free();
}

TEST_F(ObjectTest, DeepCopyOwnsEverything)
{
    int a = Add("A", {0, 1, 2});
    Add("B", {0, 1});
    int v = 7;
    ObjectDataBase_CreateField(&l->pObject[a].pDataBase, "v", 3, &v, 4);
    Object* copy = nullptr;
    ASSERT_EQ(Object_CopyAll(l, &copy), 1);
    // Node lists and field databases must be separate blocks, or freeing the copy would take them
    // away from the layer. Child entries are indices, so they carry over unchanged and refer to
    // the copied array.
    EXPECT_NE(copy[0].pNode, l->pObject[0].pNode);
    EXPECT_NE(copy[0].pDataBase, l->pObject[0].pDataBase);
    EXPECT_EQ(copy[0].pChild[0], 1);
    int32_t n = 2;
    // Takes the address of both the pointer and the count, and resets them to null and 0, so the
    // caller keeps nothing stale.
    Object_FreeAll(&copy, &n);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(n, 0);
}

}  // namespace
