// AllocPtr2_: allocate (old size 0), grow or shrink (zero-filling the new
// bytes unless the old size is -1) and free (new size 0) a heap block held
// in a pointer. Failures show a box naming the caller and return 0. Large
// blocks are the platform's mappings of their own: put in place at once,
// resized without copying, and their pages reused once freed.
#include "model/alloc.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/headless.h"
#include "platform/windows.h"

#include "model/hooks.h"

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

std::unordered_set<const void*>& Mapped()
{
    static auto* mapped = new std::unordered_set<const void*>;  // outlives every static model array
    return *mapped;
}

bool IsMapped(const void* block) { return !Mapped().empty() && Mapped().count(block) != 0; }

// A new block of `bytes`, zeroed, from the heap or as a mapping.
void* NewBlock(size_t bytes, bool zeroed)
{
    if (Platform_IsLargeBlock(bytes)) {
        void* block = Platform_MapBlock(bytes, zeroed);
        if (block)
            Mapped().insert(block);
        return block;
    }
    void* block = zeroed ? std::calloc(1, bytes) : std::malloc(bytes);
    if (block)
        Platform_AdviseLargeBlock(block, bytes);
    return block;
}

void FreeBlock(void* block)
{
    if (IsMapped(block)) {
        Mapped().erase(block);
        Platform_UnmapBlock(block, size_t(AllocPtr_Capacity(block)));
    } else {
        std::free(block);
    }
}

// The block resized to `bytes` (its first bytes kept), or null with the
// old block left as it was. New bytes past the recorded size are zero.
void* ResizeBlock(void* old, size_t bytes)
{
    const size_t had = size_t(AllocPtr_Capacity(old));
    if (IsMapped(old)) {
        void* block = Platform_RemapBlock(old, had, bytes);
        if (block && block != old) {
            Mapped().erase(old);
            Mapped().insert(block);
        }
        return block;
    }
    if (Platform_IsLargeBlock(bytes)) {
        // Into a mapping: the old bytes copied once, and no more copies as it grows.
        void* block = NewBlock(bytes, false);
        if (!block)
            return nullptr;
        std::memcpy(block, old, std::min(had, bytes));
        std::free(old);
        return block;
    }
    void* block = std::realloc(old, bytes);
    if (block)
        Platform_AdviseLargeBlock(block, bytes);
    return block;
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
        FreeBlock(*pp);
        BlockSizes().erase(*pp);
        *pp = nullptr;
        return 1;
    }
    if (newSize < 0)  // a size computed by a caller that overflowed
        return ReportFailure(oldSize == 0 ? 2 : 4, file, line);

    if (oldSize == 0) {
        void* block = NewBlock(static_cast<size_t>(newSize), true);
        if (!block)
            return ReportFailure(2, file, line);
        *pp = block;
        BlockSizes()[block] = newSize;
        return 1;
    }

    if (!*pp)
        return ReportFailure(5, file, line);
    void* old = *pp;
    // A mapping grown in place of its own reads zero past its old room (the
    // pages added come from the system cleared): only the bytes between what
    // the caller used and that room are cleared here, so the pages of room a
    // growing array has not reached yet are not written before they are used.
    const bool wasMapped = IsMapped(old);
    const int hadRoom = AllocPtr_Capacity(old);
    void* block = ResizeBlock(old, static_cast<size_t>(newSize));
    if (!block)
        return ReportFailure(4, file, line);
    BlockSizes().erase(old);
    BlockSizes()[block] = newSize;
    *pp = block;
    const int clearTo = wasMapped && IsMapped(block) ? std::min(newSize, std::max(oldSize, hadRoom)) : newSize;
    if (oldSize > 0 && clearTo > oldSize)
        std::memset(static_cast<char*>(block) + oldSize, 0, static_cast<size_t>(clearTo - oldSize));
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
    void* block = NewBlock(static_cast<size_t>(newBytes), false);
    if (!block)
        return ReportFailure(2, file, line);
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
