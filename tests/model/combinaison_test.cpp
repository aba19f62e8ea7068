// Layer combinations: applying one, dropping vanished layers, rebuilding the
// table from a list of names, and the document chunk.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"

#include "model/combinaison.h"
#include "model/layer.h"
#include "model/utils.h"

#include "tests/model/combinaison_fixture.h"
#include "tests/support/headless_fixture.h"

namespace {

// Runs the combination calls against the global layer and combination tables, then compares the
// records, the layers shown, the current layer and the display mode with what is expected. Tests
// refer to a combination by its index, which shifts when a record before it is dropped or the
// table is rebuilt. The stored form is checked first as a single record in memory, then as a whole
// chunk written to a temporary file, read back and damaged on purpose. That file's path is made in
// SetUp, and TearDown removes the file.
class CombinaisonTest : public coretest::CombinaisonFixture {
  protected:
    void SetUp() override
    {
        CombinaisonFixture::SetUp();
        // Process id and test name together keep test runs going on at the same time from sharing
        // a file.
        path = ::testing::TempDir() + "combi_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override
    {
        unlink(path.c_str());
        CombinaisonFixture::TearDown();
    }

    std::string path;
};

TEST_F(CombinaisonTest, ApplyShowsExactlyItsLayers)
{
    Add("Facade", {4, 2}, LAYER_MODE_GROUP);
    Add("Tout", {1}, LAYER_MODE_ALL);
    ASSERT_EQ(Combinaison_Apply(0), 1);
    // The list was given as 4, 2, but Shown reads in table order. The order given still matters:
    // its first layer, 4, becomes the current one.
    EXPECT_EQ(Shown(), (std::vector<int>{2, 4}));
    EXPECT_EQ(pLayerCur, Layer_GetPtr(4));
    EXPECT_EQ(iLayerMode, LAYER_MODE_GROUP);

    ASSERT_EQ(Combinaison_Apply(1), 1);
    EXPECT_EQ(Shown(), (std::vector<int>{1}));
    EXPECT_EQ(pLayerCur, Layer_GetPtr(1));
    EXPECT_EQ(iLayerMode, LAYER_MODE_ALL);

    // Two records exist, so 2 is the first index past the end.
    EXPECT_EQ(Combinaison_Apply(2), 0);
    EXPECT_EQ(Combinaison_Apply(-1), 0);

    // The same through the dynamic command of each combination.
    EXPECT_EQ(Combinaison_Command(12000), 1);
    EXPECT_EQ(Shown(), (std::vector<int>{2, 4}));
    EXPECT_EQ(Combinaison_Command(12001), 1);
    EXPECT_EQ(Shown(), (std::vector<int>{1}));
    EXPECT_EQ(Combinaison_Command(12999), 1);  // none there: nothing changes
    EXPECT_EQ(Shown(), (std::vector<int>{1}));
    // The result tells whether the command lies in 12000 to 12999, not whether a record exists at
    // command - 12000: 12999 gave 1 above, and the neighbours of the range give 0.
    EXPECT_EQ(Combinaison_Command(11999), 0);
    EXPECT_EQ(Combinaison_Command(13000), 0);
}

TEST_F(CombinaisonTest, VanishedLayersAreDropped)
{
    // Layer 7 never existed and layer 3 is deleted after the record is made; both must go, and the
    // shortened list is kept in the record itself.
    Add("A", {1, 7, 3});
    Layer_Delete(Layer_GetPtr(3));
    ASSERT_EQ(Combinaison_Apply(0), 1);
    EXPECT_EQ(Layers(0), (std::vector<int32_t>{1}));
    EXPECT_EQ(Shown(), (std::vector<int>{1}));
}

TEST_F(CombinaisonTest, CombinationWithoutLayersDisappearsAndNothingElseChanges)
{
    Add("Vide", {2, 3, 4});
    Add("Reste", {1});
    for (int n : {2, 3, 4})
        Layer_Delete(Layer_GetPtr(n));
    // Layer 1 outlives the deletions, so the pointer saved below stays valid for the comparison.
    Layer_ChangeCur(Layer_GetPtr(1), 0);
    std::vector<int> shownBefore = Shown();
    Layer* currentBefore = pLayerCur;

    // All three layers of the record are gone, so applying it fails and removes it, which moves
    // "Reste" from index 1 to 0.
    EXPECT_EQ(Combinaison_Apply(0), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Reste"}));
    EXPECT_EQ(Shown(), shownBefore);
    EXPECT_EQ(pLayerCur, currentBefore);
    EXPECT_EQ(iLayerMode, LAYER_MODE_ALL);

    // Internal layer numbers are no user layers either.
    Add("Interne", {10001});
    EXPECT_EQ(Combinaison_Prune(1), 0);
    EXPECT_EQ(iNbCombinaison, 1);
    Layer_Delete(Layer_GetPtr(1));
    EXPECT_EQ(Combinaison_Prune(0), 0);
    EXPECT_EQ(iNbCombinaison, 0);
    // An emptied table is a null pointer, not just a count of zero.
    EXPECT_EQ(pCombinaison, nullptr);
}

TEST_F(CombinaisonTest, RebuildFollowsTheListAndKeepsRenamedRecords)
{
    Add("Plan", {3, 1}, LAYER_MODE_CURRENT);
    Add("Coupe", {2}, LAYER_MODE_GROUP);
    // Layers 0 and 4 shown now, 4 current, "group" mode.
    for (int i = LAYER_NB_INTERNAL; i <= iLastLayer; i++)
        pLayer[i]->uFlags &= ~static_cast<uint32_t>(LAYER_SHOWN);
    Layer_GetPtr(0)->uFlags |= LAYER_SHOWN;
    Layer_ChangeCur(Layer_GetPtr(4), 0);
    iLayerMode = LAYER_MODE_GROUP;

    // Sorted list: "Axe" (new), "Coupe" renamed "Elevation", "Plan".
    const CombinaisonItem items[] = {{"Axe", -1}, {"Elevation", 1}, {"Plan", 0}};
    int newIndex[3] = {};
    ASSERT_EQ(Combinaison_Rebuild(items, 3, newIndex), 1);
    // "Plan" was record 0; shown after the rebuild it is the third.
    EXPECT_EQ(newIndex[2], 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Axe", "Elevation", "Plan"}));
    // The current layer is listed first, ahead of table order, so applying the record would make 4
    // current again.
    EXPECT_EQ(Layers(0), (std::vector<int32_t>{4, 0}));
    EXPECT_EQ(pCombinaison[0].iLayerMode, LAYER_MODE_GROUP);
    EXPECT_EQ(Layers(1), (std::vector<int32_t>{2}));
    EXPECT_EQ(Layers(2), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(pCombinaison[2].iLayerMode, LAYER_MODE_CURRENT);

    // A removed line: its record goes.
    const CombinaisonItem fewer[] = {{"Plan", 2}};
    // Index 2 is the place "Plan" took in the first rebuild, no longer its original 0. The index
    // output may be null.
    ASSERT_EQ(Combinaison_Rebuild(fewer, 1, nullptr), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Plan"}));
    EXPECT_EQ(Layers(0), (std::vector<int32_t>{3, 1}));
}

TEST_F(CombinaisonTest, NamesCompareExactly)
{
    const CombinaisonItem items[] = {{"Plan", 0}, {"Coupe", 1}};
    EXPECT_FALSE(Combinaison_NameIsFree("Plan", items, 2));
    EXPECT_TRUE(Combinaison_NameIsFree("plan", items, 2));
    // An empty name counts as taken even though no item bears it.
    EXPECT_FALSE(Combinaison_NameIsFree("", items, 2));
    EXPECT_TRUE(Combinaison_NameIsFree("Plan", items, 0));
}

TEST_F(CombinaisonTest, StoredRecords)
{
    Add("Plan", {3, 1}, LAYER_MODE_CURRENT);
    uint8_t bytes[COMBINAISON_STORED_SIZE];
    Combinaison_ToStored(&pCombinaison[0], bytes);
    // The record starts with its own size: 4 bytes of size, 40 of name, then the layer count at
    // 44, a zero at 48 and the mode at 52, which makes 56.
    EXPECT_EQ(LoadInt32(bytes), 56);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 4), "Plan");
    EXPECT_EQ(LoadInt32(bytes + 44), 2);
    EXPECT_EQ(LoadInt32(bytes + 48), 0);
    EXPECT_EQ(LoadInt32(bytes + 52), LAYER_MODE_CURRENT);

    Combinaison c{};
    memset(bytes + 4, 'x', COMBINAISON_NAME_SIZE);  // no terminating zero
    // The bytes at 52 still hold LAYER_MODE_CURRENT from above, so getting the group mode below
    // shows that the old size keeps them from being read.
    ASSERT_TRUE(Combinaison_FromStored(bytes, COMBINAISON_OLD_STORED_SIZE, &c));
    EXPECT_EQ(std::string(c.szName), std::string(39, 'x'));
    EXPECT_EQ(c.iLayerMode, LAYER_MODE_GROUP);  // the old form has no mode
    // Only the count is in the record; the layer numbers follow it in the file and are read
    // separately.
    EXPECT_EQ(c.pLayerNum, nullptr);
    StoreInt32(bytes + 44, -4);
    EXPECT_FALSE(Combinaison_FromStored(bytes, COMBINAISON_STORED_SIZE, &c));
    EXPECT_FALSE(Combinaison_FromStored(bytes, 60, &c));
}

TEST_F(CombinaisonTest, DocumentChunkRoundTripAndDamage)
{
    Add("Plan", {3, 1}, LAYER_MODE_CURRENT);
    Add("Coupe", {2}, LAYER_MODE_GROUP);
    HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_EQ(Combinaison_WriteToFile(h), 1);
    CloseHandle(h);
    Combinaison_FreeAll();

    auto read = [&]() {
        HANDLE f = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns one.
        EXPECT_NE(f, INVALID_HANDLE_VALUE);
        int ok = Combinaison_ReadFromFile(f);
        CloseHandle(f);
        return ok;
    };
    ASSERT_EQ(read(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Plan", "Coupe"}));
    EXPECT_EQ(Layers(0), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(pCombinaison[1].iLayerMode, LAYER_MODE_GROUP);

    // Cut inside the second record's layer list: failure, what was read stays whole.
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // 4 leading bytes, then each record followed by its layer numbers at 4 bytes apiece: two for
    // "Plan", one for "Coupe", 128 in all.
    ASSERT_EQ(bytes.size(), 4u + 56 + 8 + 56 + 4);
    // Leaves 126 bytes, so the single layer number of "Coupe" is half there. The temporary stream
    // closes at the end of the statement, so the data is in the file before read opens it.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() - 2));
    Combinaison_FreeAll();
    EXPECT_EQ(read(), 0);
    ASSERT_EQ(iNbCombinaison, 2);
    // The second record stays in the table but with no layers, so its count never promises numbers
    // that were not read.
    EXPECT_EQ(pCombinaison[1].iNbLayer, 0);

    // A huge layer count is refused before anything is allocated for it.
    StoreInt32(reinterpret_cast<uint8_t*>(bytes.data()) + 4 + 44, 0x7FFFFFFF);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Combinaison_FreeAll();
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(iNbCombinaison, 0);
}

}  // namespace
