// Global memory blocks: movable blocks are reached through a handle and
// locked to get their bytes; fixed blocks are their own pointer. Blocks go
// to the clipboard and to callers that keep a Bloc in memory.
#include "platform/services/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/headless.h"
#include "platform/services/services.h"

namespace vplat {
namespace {

struct Block {
    void* data = nullptr;
    SIZE_T size = 0;
    UINT flags = 0;
    UINT locks = 0;
    bool mapped = false;  // a large block, a mapping of its own
};

// Movable handles and fixed pointers alike lead to their block.
std::unordered_map<const void*, Block*>& blocks()
{
    // Never destroyed: blocks may be freed by other statics' destructors at exit.
    static auto* map = new std::unordered_map<const void*, Block*>;
    return *map;
}

Block* blockOf(HGLOBAL h)
{
    auto it = blocks().find(h);
    return it == blocks().end() ? nullptr : it->second;
}

void* allocBytes(SIZE_T bytes, bool zero, bool* mapped)
{
    *mapped = Platform_IsLargeBlock(bytes) != 0;
    if (*mapped)
        return Platform_MapBlock(bytes, zero ? TRUE : FALSE);
    // Never zero bytes: a block always has an address of its own.
    return zero ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
}

void freeBytes(const Block& b)
{
    if (b.mapped)
        Platform_UnmapBlock(b.data, b.size);
    else
        std::free(b.data);
}

}  // namespace

bool isGlobalBlock(HGLOBAL h) { return blockOf(h) != nullptr; }

}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    bool mapped = false;
    void* data = allocBytes(bytes, (flags & GMEM_ZEROINIT) != 0, &mapped);
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* b = new Block{data, bytes, flags, 0, mapped};
    if (flags & GMEM_MOVEABLE) {
        blocks()[b] = b;
        return b;
    }
    blocks()[data] = b;
    return data;
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags)
{
    Block* b = blockOf(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (flags & GMEM_MODIFY)
        return mem;
    const bool movable = blocks().count(b) != 0;
    if (!movable && bytes > b->size && !(flags & GMEM_MOVEABLE)) {
        // A fixed block may only move when the caller allows it.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    void* data = nullptr;
    bool mapped = b->mapped;
    if (b->mapped && bytes > 0) {
        data = Platform_RemapBlock(b->data, b->size, bytes);  // new bytes zero
    } else if (!b->mapped && Platform_IsLargeBlock(bytes)) {
        data = allocBytes(bytes, (flags & GMEM_ZEROINIT) != 0, &mapped);
        if (data) {
            std::memcpy(data, b->data, b->size < bytes ? b->size : bytes);
            std::free(b->data);
        }
    } else {
        if (b->mapped) {  // emptied: the heap's smallest block
            data = std::malloc(1);
            if (data)
                Platform_UnmapBlock(b->data, b->size);
        } else {
            data = std::realloc(b->data, bytes ? bytes : 1);
        }
        mapped = false;
        if (data && (flags & GMEM_ZEROINIT) && bytes > b->size)
            std::memset(static_cast<char*>(data) + b->size, 0, bytes - b->size);
    }
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->mapped = mapped;
    if (!movable) {
        blocks().erase(b->data);
        blocks()[data] = b;
    }
    b->data = data;
    b->size = bytes;
    return movable ? static_cast<HGLOBAL>(b) : data;
}

LPVOID GlobalLock(HGLOBAL mem)
{
    Block* b = blockOf(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (b->locks < 0xFF)
        ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL mem)
{
    Block* b = blockOf(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (b->locks == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);  // "not locked", classically
        return FALSE;
    }
    --b->locks;
    SetLastError(ERROR_SUCCESS);
    return b->locks != 0;
}

SIZE_T GlobalSize(HGLOBAL mem)
{
    Block* b = blockOf(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return b->size;
}

UINT GlobalFlags(HGLOBAL mem)
{
    Block* b = blockOf(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0x8000;  // GMEM_INVALID_HANDLE
    }
    return b->locks;
}

HGLOBAL GlobalHandle(LPCVOID pointer)
{
    for (const auto& [key, b] : blocks())
        if (b->data == pointer)
            return const_cast<void*>(key);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    if (!mem)
        return nullptr;
    Block* b = blockOf(mem);
    if (!b) {
        SetLastError(ERROR_INVALID_HANDLE);
        return mem;
    }
    blocks().erase(mem);
    freeBytes(*b);
    delete b;
    return nullptr;
}

VEXTERN_C_END
