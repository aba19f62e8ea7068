// Stored records built by hand from their byte layout, to hold a serialiser's
// output against: a writer and a reader that drift together still differ from
// these. Values are written little-endian byte by byte, without the model's
// own store helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vtest {

struct RecordBytes {
    explicit RecordBytes(size_t size) : bytes(size, 0) {}

    RecordBytes& u32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.at(at + size_t(i)) = uint8_t(v >> (8 * i));
        return *this;
    }
    RecordBytes& i32(size_t at, int32_t v) { return u32(at, uint32_t(v)); }
    RecordBytes& i16(size_t at, int16_t v)
    {
        bytes.at(at) = uint8_t(uint16_t(v));
        bytes.at(at + 1) = uint8_t(uint16_t(v) >> 8);
        return *this;
    }
    RecordBytes& f32(size_t at, float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(at, bits);
    }
    RecordBytes& text(size_t at, const char* s)
    {
        for (size_t i = 0; s[i]; ++i)
            bytes.at(at + i) = uint8_t(s[i]);
        return *this;
    }

    std::vector<uint8_t> bytes;
};

// Runs a serialiser into a buffer that goes on past `size` and returns the
// record's bytes. Every byte of the record starts non-zero, so bytes the
// serialiser should clear and does not show; a byte written past the record
// fails the test.
template <class Write> std::vector<uint8_t> Serialised(size_t size, Write write)
{
    constexpr uint8_t kUntouched = 0xA5;
    std::vector<uint8_t> buffer(size + 32, kUntouched);
    write(buffer.data());
    for (size_t i = size; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], kUntouched) << "written past the record, at byte " << i;
    buffer.resize(size);
    return buffer;
}

// Offsets of the first bytes that differ, for a readable failure.
inline std::vector<size_t> DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<size_t> at;
    for (size_t i = 0; i < a.size() && i < b.size() && at.size() < 8; ++i)
        if (a[i] != b[i])
            at.push_back(i);
    if (a.size() != b.size())
        at.push_back(SIZE_MAX);
    return at;
}

}  // namespace vtest
