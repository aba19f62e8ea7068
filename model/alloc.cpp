// AllocPtr2_: allocate (old size 0), grow or shrink (zero-filling the new
// bytes unless the old size is -1) and free (new size 0) a heap block held
// in a pointer. Failures show a box naming the caller and return 0.
#include "model/alloc.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "model/hooks.h"
#include "platform/headless.h"
#include "platform/windows.h"

namespace {

char szAllocError[300];

// The size each live block was last given. The room a caller asked for is
// the room the model counts on: what the C library rounds up to differs
// between builds and allocators and is no part of the model.
std::unordered_map<const void*, int>& BlockSizes()
{
    static auto* sizes = new std::unordered_map<const void*, int>;  // outlives every static model array
    return *sizes;
}

int ReportFailure(int code, const char* file, int line)
{
    std::snprintf(szAllocError, sizeof szAllocError, "(%i) p==NULL - %s, line %i", code, file ? file : "?", line);
    Model_Hooks().messageBox(GetFocus(), szAllocError, "AllocPtr2_", MB_ICONWARNING | MB_OK);
    return 0;
}

}  // namespace

extern "C" int AllocPtr2_(void* ppBlock, int oldSize, int newSize, const char* file, int line)
{
    if (!ppBlock)
        return ReportFailure(1, file, line);
    void** pp = static_cast<void**>(ppBlock);

    if (newSize == 0) {
        if (!*pp)
            return ReportFailure(1, file, line);
        BlockSizes().erase(*pp);
        std::free(*pp);
        *pp = nullptr;
        return 1;
    }
    if (newSize < 0)  // a size computed by a caller that overflowed
        return ReportFailure(oldSize == 0 ? 2 : 4, file, line);

    if (oldSize == 0) {
        void* block = std::calloc(1, static_cast<size_t>(newSize));
        if (!block)
            return ReportFailure(2, file, line);
        Platform_AdviseLargeBlock(block, static_cast<size_t>(newSize));
        *pp = block;
        BlockSizes()[block] = newSize;
        return 1;
    }

    if (!*pp)
        return ReportFailure(5, file, line);
    void* old = *pp;
    void* block = std::realloc(old, static_cast<size_t>(newSize));
    if (!block)
        return ReportFailure(4, file, line);
    Platform_AdviseLargeBlock(block, static_cast<size_t>(newSize));
    BlockSizes().erase(old);
    BlockSizes()[block] = newSize;
    *pp = block;
    if (oldSize > 0 && newSize > oldSize)
        std::memset(static_cast<char*>(block) + oldSize, 0, static_cast<size_t>(newSize - oldSize));
    return 1;
}

extern "C" int AllocPtr_Reserve(void* ppBlock, int newBytes, const char* file, int line)
{
    if (!ppBlock || newBytes < 0)
        return AllocPtr2_(ppBlock, 0, newBytes, file, line);  // the failure box
    if (newBytes == 0)
        return 1;  // no room asked for
    void** pp = static_cast<void**>(ppBlock);
    if (*pp)
        return AllocPtr2_(ppBlock, -1, newBytes, file, line);
    void* block = std::malloc(static_cast<size_t>(newBytes));
    if (!block)
        return ReportFailure(2, file, line);
    Platform_AdviseLargeBlock(block, static_cast<size_t>(newBytes));
    *pp = block;
    BlockSizes()[block] = newBytes;
    return 1;
}

extern "C" int AllocPtr_Capacity(const void* block)
{
    if (!block)
        return 0;
    auto it = BlockSizes().find(block);
    return it == BlockSizes().end() ? 0 : it->second;
}

extern "C" int AllocPtr_Grow(void* ppBlock, int usedBytes, int newBytes, const char* file, int line)
{
    if (!ppBlock)
        return AllocPtr2_(ppBlock, 0, newBytes, file, line);
    void** pp = static_cast<void**>(ppBlock);
    // Nothing worth keeping: a fresh zeroed block, and the old one forgotten
    // with its recorded size, which would otherwise offer room at an address
    // the C library may hand to someone else.
    if (*pp && usedBytes <= 0 && !AllocPtr2_(ppBlock, usedBytes, 0, file, line))
        return 0;
    return AllocPtr2_(ppBlock, *pp ? usedBytes : 0, newBytes, file, line);
}

extern "C" int AllocPtr_GrowRecords(void* ppBlock, int count, int more, int recordBytes, const char* file, int line)
{
    long long bytes = (static_cast<long long>(count) + more) * recordBytes;
    if (bytes > INT_MAX)
        return 0;
    if (more == 0 || bytes == 0)
        return 1;
    return AllocPtr_Grow(ppBlock, count * recordBytes, static_cast<int>(bytes), file, line);
}

extern "C" int AllocPtr_RoomForOne(void* ppBlock, int count, int recordBytes, const char* file, int line)
{
    if (!ppBlock || count < 0 || recordBytes <= 0)
        return 0;
    void** pp = static_cast<void**>(ppBlock);
    const long long need = (static_cast<long long>(count) + 1) * recordBytes;
    if (need > INT_MAX)
        return 0;
    if (*pp && AllocPtr_Capacity(*pp) >= need)
        return 1;
    long long more = count / 2 > 0 ? count / 2 : 1;
    if ((static_cast<long long>(count) + more) * recordBytes > INT_MAX)
        more = INT_MAX / recordBytes - count;
    return AllocPtr_GrowRecords(ppBlock, count, static_cast<int>(more), recordBytes, file, line);
}
