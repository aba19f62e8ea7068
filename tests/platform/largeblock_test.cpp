// Large blocks: the large-page advice leaves every byte as it was, inside the
// block and on the pages it shares with its neighbours, and large global
// blocks are zeroed and keep their bytes when they grow.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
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
