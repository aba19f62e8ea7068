// The layer table: creation order and numbers, lookups, deletion, display
// modes, next/previous, locks, screen classes and the stored record.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless.h"

#include "model/layer.h"
#include "model/utils.h"

#include "tests/model/core_fixture.h"
#include "tests/support/record_bytes.h"

namespace {

using LayerTest = coretest::ModelTest;

// The command 566 posted to the main window, or null.
Layer* TakePostedLayer()
{
    MSG msg;
    Layer* found = nullptr;
    // Takes every waiting WM_COMMAND off the queue, drops the other commands and keeps the last
    // match. Calling it and ignoring the result therefore clears old messages.
    while (PeekMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE))
        if (LOWORD(msg.wParam) == LAYER_CMD_MAKE_CURRENT)
            found = reinterpret_cast<Layer*>(msg.lParam);
    return found;
}

TEST_F(LayerTest, CreationFillsSlotsInOrderAndNumbersStayUnique)
{
    Layer* l0 = Layer_Create(0, 0);
    Layer* l5 = Layer_Create(5, 0);
    Layer* l2 = Layer_Create(2, 0);
    ASSERT_TRUE(l0 && l5 && l2);
    // The user layers start at slot 5 and follow the order of creation, not their numbers.
    // Internal layers sit below them and are not counted in iNbLayer, which is 3 here while the
    // last slot is 7.
    EXPECT_EQ(pLayer[5], l0);
    EXPECT_EQ(pLayer[6], l5);
    EXPECT_EQ(pLayer[7], l2);
    EXPECT_EQ(iLastLayer, 7);
    EXPECT_EQ(iNbLayer, 3);
    EXPECT_EQ(Layer_GetPtr(2), l2);
    EXPECT_EQ(Layer_GetPtr(10001), pLayer[1]);
    EXPECT_EQ(Layer_GetPtr(3), nullptr);
    EXPECT_EQ(pLayerCur, l0);  // the first user layer becomes current

    // -1 asks for the lowest free number, which is 1 since 0 is taken. Any other number asks for a
    // free one above it. When there is none, or the number is out of range, the answer is -1.
    EXPECT_EQ(Layer_FindNewNum(-1), 1);
    EXPECT_EQ(Layer_FindNewNum(5), 6);
    EXPECT_EQ(Layer_FindNewNum(999), -1);
    EXPECT_EQ(Layer_FindNewNum(-2), -1);
    EXPECT_EQ(Layer_Create(-1, 0)->iNum, 1);

    // Refused numbers: outside the user range, or already taken.
    for (int bad : {1000, 10000, 5}) {
        // The second argument is 1 here and each refusal beeps. The test of the full table passes
        // 0 and expects no sound.
        int beeps = Headless_BeepCount();
        EXPECT_EQ(Layer_Create(bad, 1), nullptr) << bad;
        EXPECT_EQ(Headless_BeepCount(), beeps + 1) << bad;
    }
    EXPECT_EQ(iNbLayer, 4);
}

TEST_F(LayerTest, FullNumberSpaceRefusesSilently)
{
    // User numbers run from 0 to 999, so this uses up all of them and a request for any free
    // number must fail.
    for (int n = 0; n <= 999; ++n)
        ASSERT_NE(Layer_Create(n, 0), nullptr) << n;
    EXPECT_EQ(Layer_Create(-1, 0), nullptr);
    EXPECT_EQ(Headless_BeepCount(), 0);
    EXPECT_EQ(Layer_FindNewNum(-1), -1);
}

TEST_F(LayerTest, NewLayerAttributes)
{
    const struct {
        int num, color;
    } cases[] = {{0, 39}, {1, 52}, {7, 39}, {9, 167}, {13, 21}};
    for (const auto& c : cases)
        EXPECT_EQ(Layer_Create(c.num, 0)->iColor, c.color) << c.num;

    Layer* l7 = Layer_GetPtr(7);
    EXPECT_STREQ(l7->szName, "Calque 007");
    EXPECT_EQ(l7->iSize, 328);
    EXPECT_EQ(l7->uFlags, static_cast<uint32_t>(LAYER_SHOWN));
    EXPECT_EQ(l7->iScreenWidth, 1);
    EXPECT_EQ(l7->iPrintWidth, 1);
    // 75 degrees in radians.
    EXPECT_FLOAT_EQ(l7->flSmoothAngle, 1.3089969f);
    EXPECT_EQ(l7->iTileX, 7 * 23);
    EXPECT_EQ(Layer_GetPtr(13)->iTileY, 0);

    // A separate copy serves as the pattern, so changing its flags and colour leaves layer 7 as it
    // was.
    Layer model = *l7;
    model.uFlags = LAYER_LOCKED_TEMP | LAYER_SHOWN;
    model.iColor = 200;
    Layer* like = Layer_CreateLike(-1, 0, &model);
    EXPECT_EQ(like->iColor, 200);
    EXPECT_EQ(like->uFlags, static_cast<uint32_t>(LAYER_LOCKED_TEMP));  // created hidden
}

TEST_F(LayerTest, DeleteMovesLaterSlotsDown)
{
    Layer* l0 = Layer_Create(0, 0);
    Layer* l1 = LayerWithNodes(1, 3);
    Layer* l2 = Layer_Create(2, 0);
    Layer_Delete(l1);
    // Layer 1 held slot 6, so layer 2 moves down from slot 7. Slot numbers change on deletion,
    // while pointers to the remaining layers stay good.
    EXPECT_EQ(pLayer[6], l2);
    EXPECT_EQ(iLastLayer, 6);
    EXPECT_EQ(iNbLayer, 2);

    Layer stranger{};
    Layer_Delete(&stranger);  // not in the table: nothing happens
    Layer_Delete(pLayer[1]);  // internal layers are never deleted
    EXPECT_EQ(iNbLayer, 2);

    // l0 is the current layer, so deleting it leaves no current layer until one is chosen.
    Layer_Delete(l0);
    EXPECT_EQ(pLayerCur, nullptr);  // never left pointing at a freed record
    EXPECT_EQ(Layer_ChangeCur(l2, 0), 1);
    EXPECT_EQ(pLayerCur, l2);

    Layer_DeleteAll();
    // Deleting everything does not leave the table empty: one user layer, number 0, is there
    // afterwards and is current.
    EXPECT_EQ(iNbLayer, 1);
    EXPECT_EQ(pLayerCur->iNum, 0);
}

TEST_F(LayerTest, LayerOkByDisplayMode)
{
    Layer* cur = Layer_Create(0, 0);
    Layer* shown = Layer_Create(1, 0);
    Layer* hidden = Layer_Create(2, 0);
    hidden->uFlags &= ~static_cast<uint32_t>(LAYER_SHOWN);
    // Each row gives the mode and then the expected answer for each layer. The work column is an
    // internal layer, which counts as displayed in every mode. The current layer does too, and
    // only the mode for all layers lets a hidden one through.
    const struct {
        int mode;
        int cur, shown, hidden, work;
    } cases[] = {{LAYER_MODE_ALL, 1, 1, 1, 1}, {LAYER_MODE_GROUP, 1, 1, 0, 1}, {LAYER_MODE_CURRENT, 1, 0, 0, 1}};
    for (const auto& c : cases) {
        iLayerMode = c.mode;
        EXPECT_EQ(Layer_Ok(cur), c.cur) << c.mode;
        EXPECT_EQ(Layer_Ok(shown), c.shown) << c.mode;
        EXPECT_EQ(Layer_Ok(hidden), c.hidden) << c.mode;
        EXPECT_EQ(Layer_Ok(pLayer[1]), c.work) << c.mode;
    }
    EXPECT_EQ(Layer_Ok(nullptr), 0);

    Layer_SetDisplayMode(LAYER_MODE_GROUP);
    EXPECT_EQ(iLayerMode, LAYER_MODE_GROUP);
    Layer_SetDisplayMode(600);  // not a mode: kept
    EXPECT_EQ(iLayerMode, LAYER_MODE_GROUP);
    EXPECT_EQ(Layer_ChangeCur(hidden, 1), 1);  // becoming current shows it
    EXPECT_TRUE(hidden->uFlags & LAYER_SHOWN);
    // It is already the current layer, so nothing changes and the result is 0.
    EXPECT_EQ(Layer_ChangeCur(hidden, 1), 0);
}

TEST_F(LayerTest, NextAndPreviousWrapAndSkipLocked)
{
    Layer* l0 = Layer_Create(0, 0);
    Layer* l4 = Layer_Create(4, 0);
    Layer* l2 = Layer_Create(2, 0);
    Layer* l9 = Layer_Create(9, 0);
    l4->uFlags |= LAYER_LOCKED_TEMP;
    // Clears whatever creating the layers may have posted, so the checks below see only the
    // commands of Layer_SelectNextPrev.
    TakePostedLayer();

    Layer_ChangeCur(l2, 0);
    // This only posts a command naming the layer. No message loop runs here, so the test makes
    // each layer current itself before the next step. The order is by number (0, 2, 4, 9) and not
    // by slot, where 4 comes before 2.
    Layer_SelectNextPrev(LAYER_CMD_NEXT);
    EXPECT_EQ(TakePostedLayer(), l9);  // 4 is locked
    Layer_ChangeCur(l9, 0);
    Layer_SelectNextPrev(LAYER_CMD_NEXT);
    EXPECT_EQ(TakePostedLayer(), l0);  // wraps to the lowest
    Layer_ChangeCur(l0, 0);
    Layer_SelectNextPrev(LAYER_CMD_PREV);
    EXPECT_EQ(TakePostedLayer(), l9);
}

TEST_F(LayerTest, Locks)
{
    Layer* l0 = Layer_Create(0, 0);
    Layer* l3 = Layer_Create(3, 0);
    Layer_LockTemporarily();  // layer 0 cannot be locked
    EXPECT_EQ(Headless_BeepCount(), 1);
    EXPECT_EQ(Layer_IsLocked(l0), 0);

    Layer_ChangeCur(l3, 0);
    // The box is answered from a queue, so the answer must be in place before the call that opens
    // it.
    Headless_QueueMessageBoxAnswer(IDNO);
    Layer_LockForEver();
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "Attention");
    EXPECT_EQ(Layer_IsLocked(l3), 0);

    Headless_QueueMessageBoxAnswer(IDYES);
    Layer_LockForEver();
    EXPECT_EQ(Layer_IsLocked(l3), 1);
    // Locking the current layer for good also asks, by a posted command, for layer 0 to become
    // current.
    EXPECT_EQ(TakePostedLayer(), l0);
    Layer_Unlock();  // only the temporary lock goes
    EXPECT_EQ(Layer_IsLocked(l3), 1);

    // Replacing all the flags also removes the permanent lock, which leaves only the temporary one
    // for Layer_Unlock to clear.
    l3->uFlags = LAYER_SHOWN | LAYER_LOCKED_TEMP;
    Layer_Unlock();
    EXPECT_EQ(Layer_IsLocked(l3), 0);
}

TEST_F(LayerTest, ClassifyScreenBoxes)
{
    const RECT view = {0, 0, 100, 100};
    // The state is 2 when the box lies wholly inside the view, 1 when it is partly inside or
    // unknown, and 0 when it is outside or the layer has no nodes. NODE_NONE in the first place
    // marks an unknown box.
    const struct {
        int box[4];  // least x, greatest x, least y, greatest y
        int nodes;
        int state;
    } cases[] =
        {
            {{10, 90, 10, 90}, 1, 2},   {{-10, 90, 10, 90}, 1, 1},    {{-20, -5, 10, 90}, 1, 0},
            {{10, 90, 120, 130}, 1, 0}, {{NODE_NONE, 0, 0, 0}, 1, 1}, {{10, 90, 10, 90}, 0, 0},
            {{0, 50, 10, 90}, 1, 1},  // touching the edge is not inside
        };
    for (const auto& c : cases) {
        Layer* l = Layer_Create(-1, 0);
        std::memcpy(l->iScreenBox, c.box, sizeof c.box);
        if (c.nodes)
            Node_Add(l, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    }
    Layer_ClassifyScreenBoxes(&view);
    // Layers fill the slots in order of creation, so the layer of each case is found by counting
    // up from iFirstLayer.
    int i = 0;
    for (const auto& c : cases)
        EXPECT_EQ(pLayer[iFirstLayer + i++]->iClipState, c.state) << i;
}

TEST_F(LayerTest, StoredRecordLayout)
{
    Layer* l = LayerWithNodes(12, 2);
    l->iColor = 77;
    l->uFlags |= LAYER_LOCKED_TEMP;
    l->flMin[2] = -4.5f;
    l->iScreenBox[3] = 480;
    uint8_t stored[LAYER_STORED_SIZE];
    Layer_ToStored(l, stored);
    EXPECT_EQ(LoadInt32(stored + 0), 328);
    EXPECT_EQ(LoadInt32(stored + 4), 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(stored + 8), "Calque 012");
    EXPECT_EQ(LoadInt32(stored + 48), 0);  // the node array pointer is not stored
    EXPECT_EQ(LoadInt32(stored + 52), 2);
    EXPECT_EQ(LoadInt32(stored + 160), 77);
    // The boxes start at offset 180 with 12 bytes each, flMax first, so the third value of flMin
    // is at 180 + 12 + 8 = 200.
    EXPECT_FLOAT_EQ(LoadFloat(stored + 200), -4.5f);
    EXPECT_EQ(LoadInt32(stored + 264), 480);
    EXPECT_EQ(LoadUInt32(stored + 268), static_cast<uint32_t>(LAYER_SHOWN | LAYER_LOCKED_TEMP));
    EXPECT_FLOAT_EQ(LoadFloat(stored + 296), 1.3089969f);

    Layer back;
    Layer_FromStored(&back, stored);
    EXPECT_EQ(back.iNum, 12);
    EXPECT_EQ(back.iColor, 77);
    EXPECT_EQ(back.uFlags, l->uFlags);
    // The record holds no node array, so the pointer comes back null and the count of 2 is dropped
    // with it. A count kept without its array would lead later loops to read through null.
    EXPECT_EQ(back.pNode, nullptr);
    EXPECT_EQ(back.iNbNode, 0);  // no counts without their arrays
    EXPECT_EQ(back.iScreenBox[3], 480);
}

// Every field at its place, pointers and reserved bytes zero, and nothing
// written past the 328 bytes.
TEST_F(LayerTest, StoredRecordMatchesTheLayoutBuiltByHand)
{
    Layer l{};
    l.iNum = 731;
    std::strcpy(l.szName, "Fondations");
    // Not a real address. It only has to differ from null, to show that the pointer is written as
    // zero.
    l.pNode = reinterpret_cast<Node*>(0x10);
    l.iNbNode = 11;
    l.iMaxNode = 2048;
    l.iNbVector = 12;
    l.iNbFacet = 13;
    l.iMaxFacet = 4096;
    l.iNbObject = 14;
    l.iNbCotation = 15;
    l.iNbExtraPoint = 16;
    l.iNbSelection = 17;
    l.iNbSavedSelection = 18;
    l.iNbFacetSelection = 19;
    l.iNbCotationSelection = 20;
    l.iColor = 201;
    l.iScreenWidth = 3;
    l.iPrintWidth = 35;
    l.iLineType = 4;
    l.iPenNumber = 7;
    // In the order of the stored record, which the loops that build the expected bytes rely on.
    // Each value is different and exact in a float, so two swapped fields cannot go unnoticed.
    float* boxes[6] = {l.flMax, l.flMin, l.flSize, l.flCenter, l.flCamMax, l.flCamMin};
    for (int b = 0; b < 6; ++b)
        for (int k = 0; k < 3; ++k)
            boxes[b][k] = float(b * 10 + k) + 0.5f;
    for (int k = 0; k < 4; ++k)
        l.iScreenBox[k] = 100 + k;
    l.uFlags = 0x381;
    l.iClipState = 2;
    l.iTileX = 5;
    l.iTileY = -6;
    l.flSmoothAngle = 0.75f;

    vtest::RecordBytes want(328);
    want.i32(0, 328).i32(4, 731).text(8, "Fondations");
    // Pairs of offset and value. The gaps, such as 48 for the node array and 60 after its maximum,
    // are the places that must hold zero.
    const int32_t counts[][2] = {{52, 11},  {56, 2048}, {64, 12},  {72, 13},     {76, 4096}, {84, 14},   {92, 15},
                                 {100, 16}, {112, 17},  {120, 18}, {128, 19},    {136, 20},  {160, 201}, {164, 3},
                                 {168, 35}, {172, 4},   {176, 7},  {268, 0x381}, {272, 2},   {276, 5},   {280, -6}};
    for (const auto& c : counts)
        want.i32(size_t(c[0]), c[1]);
    for (int b = 0; b < 6; ++b)
        for (int k = 0; k < 3; ++k)
            want.f32(size_t(180 + 12 * b + 4 * k), float(b * 10 + k) + 0.5f);
    // Follows directly after the six boxes: 180 + 6 * 12 = 252.
    for (int k = 0; k < 4; ++k)
        want.i32(size_t(252 + 4 * k), 100 + k);
    want.f32(296, 0.75f);

    std::vector<uint8_t> got = vtest::Serialised(328, [&](uint8_t* out) { Layer_ToStored(&l, out); });
    EXPECT_EQ(got, want.bytes) << "first differing bytes at "
                               << ::testing::PrintToString(vtest::DifferingBytes(got, want.bytes));
}

TEST_F(LayerTest, ShownListPutsTheCurrentLayerFirst)
{
    Layer_Create(0, 0);
    Layer* l1 = Layer_Create(1, 0);
    Layer* l2 = Layer_Create(2, 0);
    Layer_Create(3, 0)->uFlags = 0;
    Layer_ChangeCur(l2, 0);
    l1->uFlags |= LAYER_SHOWN;
    // The function allocates the list and the caller frees it, as done below with ALLOCPTR.
    int* numbers = nullptr;
    ASSERT_EQ(Layer_GetShownList(&numbers), 3);
    // The current layer 2 moves to the front, and the others follow as 0 and 1. Layer 3 is missing
    // because its flags were cleared.
    EXPECT_EQ(numbers[0], 2);
    EXPECT_EQ(numbers[1], 0);
    EXPECT_EQ(numbers[2], 1);
    ALLOCPTR(&numbers, 0, 0);
    EXPECT_EQ(Layer_GetLayersMaxNode(), 0);
}

}  // namespace
