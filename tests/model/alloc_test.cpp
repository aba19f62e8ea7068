// The allocator: zero-filling growth, frees, and the failure boxes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/headless.h"

#include "model/alloc.h"

#include "tests/model/boxes_shown.h"
#include "tests/support/headless_fixture.h"

namespace {

class AllocTest : public vtest::HeadlessTest {
    coretest::ModelBoxesShown boxesShown;
};

TEST_F(AllocTest, GrowingZeroesOnlyTheNewBytes)
{
    unsigned char* block = nullptr;
    ASSERT_EQ(AllocPtr2_(&block, 0, 12, "t.cpp", 1), 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(block[i], 0) << i;
    std::memset(block, 0xAB, 12);

    ASSERT_EQ(AllocPtr2_(&block, 12, 24, "t.cpp", 2), 1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(block[i], 0xAB) << i;
    for (int i = 12; i < 24; ++i)
        EXPECT_EQ(block[i], 0) << i;

    // Shrinking keeps the prefix and writes nothing.
    ASSERT_EQ(AllocPtr2_(&block, -1, 6, "t.cpp", 3), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(block[i], 0xAB) << i;

    ASSERT_EQ(AllocPtr2_(&block, 6, 0, "t.cpp", 4), 1);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
}

// The same promises on both sides of the size from which blocks are
// mappings of their own: the prefix kept and the new bytes zero, when a
// block grows or shrinks, moves from the heap into a mapping or back; and a
// freed mapping whose pages a new block takes over still reads zero.
TEST_F(AllocTest, GrowingZeroesOnlyTheNewBytesAtEverySize)
{
    const int sizes[] = {1000, 300 << 10, (5 << 20) + 7, (700 << 10) + 13, 3 << 20, 50 << 10, 6 << 20};
    unsigned char* block = nullptr;
    ASSERT_EQ(AllocPtr2_(&block, 0, sizes[0], "t.cpp", 1), 1);
    for (size_t k = 0; k + 1 < sizeof sizes / sizeof sizes[0]; ++k) {
        const int had = sizes[k], want = sizes[k + 1];
        std::memset(block, int(0xA0 + k), size_t(had));
        ASSERT_EQ(AllocPtr2_(&block, had, want, "t.cpp", 2), 1) << want;
        ASSERT_EQ(AllocPtr_Capacity(block), want);
        for (int i = 0; i < want; i += i < 8192 || want - i < 8192 ? 1 : 4093)
            ASSERT_EQ(block[i], i < had ? 0xA0 + k : 0) << "byte " << i << " of " << had << " -> " << want;
    }
    const int last = sizes[sizeof sizes / sizeof sizes[0] - 1];
    std::memset(block, 0x5A, size_t(last));
    ASSERT_EQ(AllocPtr2_(&block, last, 0, "t.cpp", 3), 1);
    ASSERT_EQ(AllocPtr2_(&block, 0, last, "t.cpp", 4), 1);
    for (int i = 0; i < last; i += 997)
        ASSERT_EQ(block[i], 0) << i;
    AllocPtr2_(&block, last, 0, "t.cpp", 5);
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
}

TEST_F(AllocTest, FailuresShowTheBoxAndLeaveThePointer)
{
    struct Case {
        int oldSize, newSize;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "(1) p==NULL - model.cpp, line 77"},    // freeing nothing
        {16, 32, "(5) p==NULL - model.cpp, line 77"},  // resizing nothing
        {0, -8, "(2) p==NULL - model.cpp, line 77"},   // an overflowed size
    };
    int n = 0;
    for (const Case& c : cases) {
        void* block = nullptr;
        EXPECT_EQ(AllocPtr2_(&block, c.oldSize, c.newSize, "model.cpp", 77), 0) << c.text;
        EXPECT_EQ(block, nullptr);
        ASSERT_EQ(Headless_MessageBoxCount(), n + 1);
        EXPECT_STREQ(Headless_MessageBoxText(n), c.text);
        EXPECT_STREQ(Headless_MessageBoxCaption(n), "AllocPtr2_");
        EXPECT_EQ(Headless_MessageBoxType(n) & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        ++n;
    }

    // A failed resize of a live block leaves it in place.
    char* live = nullptr;
    ASSERT_EQ(AllocPtr2_(&live, 0, 8, "model.cpp", 80), 1);
    char* before = live;
    EXPECT_EQ(AllocPtr2_(&live, 8, -4, "model.cpp", 81), 0);
    EXPECT_EQ(live, before);
    AllocPtr2_(&live, 8, 0, "model.cpp", 82);
}

TEST_F(AllocTest, RecordArraysGrowWithinOneBlock)
{
    int32_t* records = nullptr;
    ASSERT_EQ(ALLOCGROWRECORDS(&records, 0, 2, 4), 1);
    records[0] = records[1] = -1;
    ASSERT_EQ(ALLOCGROWRECORDS(&records, 2, 1, 4), 1);
    EXPECT_EQ(records[1], -1);
    EXPECT_EQ(records[2], 0);

    // Past what one block can hold: refused quietly, the array left alone.
    int32_t* before = records;
    EXPECT_EQ(ALLOCGROWRECORDS(&records, 3, INT_MAX / 4, 4), 0);
    EXPECT_EQ(records, before);
    EXPECT_EQ(ALLOCGROWRECORDS(&records, 3, 0, 4), 1);  // nothing asked
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
    AllocPtr2_(&records, 12, 0, "t.cpp", 1);
}

// The room the model counts on is the room asked for, the same in every
// build: the C library rounds sizes up, and a sanitizer's allocator does not.
TEST_F(AllocTest, CapacityIsWhatWasAskedForNotTheAllocatorsRounding)
{
    char* block = nullptr;
    EXPECT_EQ(AllocPtr_Capacity(block), 0);
    ASSERT_EQ(AllocPtr2_(&block, 0, 100, "t.cpp", 1), 1);
    EXPECT_EQ(AllocPtr_Capacity(block), 100);
    ASSERT_EQ(AllocPtr2_(&block, 100, 1, "t.cpp", 2), 1);
    EXPECT_EQ(AllocPtr_Capacity(block), 1);
    ASSERT_EQ(AllocPtr2_(&block, -1, 4097, "t.cpp", 3), 1);
    EXPECT_EQ(AllocPtr_Capacity(block), 4097);
    AllocPtr2_(&block, 4097, 0, "t.cpp", 4);
    // A block the model did not allocate offers no room.
    void* foreign = std::malloc(64);
    EXPECT_EQ(AllocPtr_Capacity(foreign), 0);
    std::free(foreign);
}

// Room reserved unzeroed and partly used, then grown: every byte past what
// the caller used reads zero, the stale ones before the old room's end as
// well as the new ones, also when the block is a mapping grown in place.
TEST_F(AllocTest, GrowingAfterAReserveZeroesEverythingPastTheUsedBytes)
{
    const int sizes[][3] = {{(8 << 20) + 5, 1 << 20, 16 << 20}, {2000, 300, 9000}, {(8 << 20) + 5, 8 << 20, 9 << 20}};
    for (const auto& c : sizes) {
        const int room = c[0], used = c[1], grown = c[2];
        unsigned char* block = nullptr;
        ASSERT_EQ(ALLOCRESERVE(&block, room), 1);
        std::memset(block, 0xCD, size_t(room));
        ASSERT_EQ(ALLOCGROW(&block, used, grown), 1);
        for (int i = 0; i < grown; i += i < 8192 || (i > room - 8192 && i < room + 8192) ? 1 : 4093)
            ASSERT_EQ(block[i], i < used ? 0xCD : 0) << "byte " << i << ", " << used << " used of " << room;
        AllocPtr2_(&block, grown, 0, "t.cpp", 1);
    }
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
}

// Growing with nothing used starts a fresh block; the old one must not keep
// offering its room to whatever the C library puts at that address next.
TEST_F(AllocTest, GrowingFromNothingUsedForgetsTheOldBlock)
{
    char* block = nullptr;
    ASSERT_EQ(AllocPtr2_(&block, 0, 64, "t.cpp", 1), 1);
    block[0] = 7;
    const void* old = block;
    ASSERT_EQ(ALLOCGROW(&block, 0, 16), 1);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(AllocPtr_Capacity(block), 16);
    if (old != block) {
        EXPECT_EQ(AllocPtr_Capacity(old), 0);
    }
    AllocPtr2_(&block, 16, 0, "t.cpp", 2);
}

}  // namespace
