// The queue of posted messages: a ring over one block that doubles when full,
// so a steady flow of posts and retrievals allocates nothing. Retrieval with a
// filter may take a message from the middle; that rare case moves the tail.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace vplat {

template <class T> class MsgRing {
  public:
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }

    T& operator[](size_t i) { return slots_[(head_ + i) & mask_]; }
    const T& operator[](size_t i) const { return slots_[(head_ + i) & mask_]; }
    T& front() { return (*this)[0]; }

    void push_back(const T& v) { emplace_back() = v; }
    // A new last slot, filled in place by the caller.
    T& emplace_back()
    {
        if (count_ == capacity_)
            grow();
        return (*this)[count_++];
    }
    void push_front(const T& v)
    {
        if (count_ == capacity_)
            grow();
        head_ = (head_ - 1) & mask_;
        slots_[head_] = v;
        ++count_;
    }
    void pop_front()
    {
        head_ = (head_ + 1) & mask_;
        --count_;
    }
    // Removes the element at position i, keeping the order of the others.
    void erase(size_t i)
    {
        for (size_t j = i; j + 1 < count_; ++j)
            (*this)[j] = std::move((*this)[j + 1]);
        --count_;
    }
    void clear() { head_ = count_ = 0; }

  private:
    void grow()
    {
        std::vector<T> bigger(capacity_ ? capacity_ * 2 : 16);
        for (size_t i = 0; i < count_; ++i)
            bigger[i] = std::move((*this)[i]);
        slots_.swap(bigger);
        capacity_ = slots_.size();
        mask_ = capacity_ - 1;
        head_ = 0;
    }

    std::vector<T> slots_;  // a power of two in size
    size_t capacity_ = 0;
    size_t mask_ = 0;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace vplat
