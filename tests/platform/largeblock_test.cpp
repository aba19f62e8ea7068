// Large blocks: the large-page advice leaves every byte as it was, inside the
// block and on the pages it shares with its neighbours, large global blocks
// are zeroed and keep their bytes when they grow, and blocks that are
// mappings of their own keep their bytes and read zero where they are new.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/winsvc.h"

namespace {

TEST(LargeBlock, AdviceKeepsEveryByteAroundAndInsideTheBlock)
{
    // A block that starts and ends in the middle of pages, inside a buffer
    // whose every byte is known.
    const size_t total = size_t(12) << 20;
    std::vector<uint8_t> buffer(total);
    for (size_t i = 0; i < total; i++)
        buffer[i] = uint8_t(i * 7 + 3);
    for (size_t size : {size_t(1000), size_t(8) << 20}) {
        Platform_AdviseLargeBlock(buffer.data() + 1234, size);
        for (size_t i = 0; i < total; i += 511)
            ASSERT_EQ(buffer[i], uint8_t(i * 7 + 3)) << "byte " << i << " after advising " << size << " bytes";
    }
    Platform_AdviseLargeBlock(nullptr, size_t(8) << 20);
}

// A block's bytes stay through growth and shrinking, and what is new reads
// zero: the pages added, and the bytes an earlier shrink left in the last
// page. A freed block's pages taken again read zero when zeros are asked for.
TEST(LargeBlock, MappedBlocksKeepTheirBytesAndReadZeroWhereNew)
{
    auto filled = [](const uint8_t* p, size_t from, size_t to, uint8_t value) {
        for (size_t i = from; i < to; i += (i - from < 5000 || to - i < 5000) ? 1 : 4093)
            if (p[i] != value)
                return i;
        return to;
    };
    const size_t first = (size_t(3) << 20) + 123, grown = size_t(9) << 20, shrunk = (size_t(1) << 20) + 5,
                 again = size_t(2) << 20;
    auto* p = static_cast<uint8_t*>(Platform_MapBlock(first, TRUE));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(filled(p, 0, first, 0), first);
    std::memset(p, 0x3C, first);
    p = static_cast<uint8_t*>(Platform_RemapBlock(p, first, grown));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(filled(p, 0, first, 0x3C), first);
    EXPECT_EQ(filled(p, first, grown, 0), grown);
    std::memset(p, 0x77, grown);
    p = static_cast<uint8_t*>(Platform_RemapBlock(p, grown, shrunk));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(filled(p, 0, shrunk, 0x77), shrunk);
    p = static_cast<uint8_t*>(Platform_RemapBlock(p, shrunk, again));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(filled(p, 0, shrunk, 0x77), shrunk);
    EXPECT_EQ(filled(p, shrunk, again, 0), again) << "bytes past the shrunk size";
    std::memset(p, 0x11, again);
    Platform_UnmapBlock(p, again);

    auto* q = static_cast<uint8_t*>(Platform_MapBlock(again, TRUE));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(filled(q, 0, again, 0), again);
    std::memset(q, 0x22, again);
    Platform_UnmapBlock(q, again);
    auto* r = static_cast<uint8_t*>(Platform_MapBlock(again + 4096, FALSE));
    ASSERT_NE(r, nullptr);
    r[again + 4095] = 1;  // all of it writable, whatever it holds
    Platform_UnmapBlock(r, again + 4096);
    EXPECT_EQ(Platform_MapBlock(0, TRUE), nullptr);
}

TEST(LargeBlock, GlobalBlocksAreZeroedAndKeepTheirBytesWhenGrown)
{
    const SIZE_T first = SIZE_T(6) << 20, second = SIZE_T(40) << 20;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, first);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<uint8_t*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (SIZE_T i = 0; i < first; i += 4093)
        ASSERT_EQ(p[i], 0) << i;
    for (SIZE_T i = 0; i < first; i++)
        p[i] = uint8_t(i);
    GlobalUnlock(h);
    h = GlobalReAlloc(h, second, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(h, nullptr);
    p = static_cast<uint8_t*>(GlobalLock(h));
    for (SIZE_T i = 0; i < first; i += 4093)
        ASSERT_EQ(p[i], uint8_t(i)) << i;
    for (SIZE_T i = first; i < second; i += 4093)
        ASSERT_EQ(p[i], 0) << i;
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

}  // namespace
