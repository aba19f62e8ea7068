// A standard allocator for work arrays that may reach megabytes: large
// blocks are the platform's mappings of their own (their pages put in place
// at once, and reused by the next such array once freed), smaller ones come
// from the heap.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "platform/headless.h"

template <class T> struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() = default;
    template <class U> LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

    static bool Mapped(size_t n) { return Platform_IsLargeBlock(n * sizeof(T)) != 0; }
    T* allocate(size_t n)
    {
        if (!Mapped(n))
            return static_cast<T*>(::operator new(n * sizeof(T)));
        void* block = Platform_MapBlock(n * sizeof(T), FALSE);
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, size_t n)
    {
        if (Mapped(n))
            Platform_UnmapBlock(p, n * sizeof(T));
        else
            ::operator delete(p);
    }
    template <class U> bool operator==(const LargeBlockAllocator<U>&) const { return true; }
    template <class U> bool operator!=(const LargeBlockAllocator<U>&) const { return false; }
};

// The work arrays of a pass that may hold a whole model's worth of records.
template <class T> using WorkVector = std::vector<T, LargeBlockAllocator<T>>;
