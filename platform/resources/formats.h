// Byte layouts of compiled resources, shared by the resource compiler (which
// writes them) and the layer (which reads them). All numbers little-endian.
//
//   str        u16 length, then that many Windows-1252 bytes (no terminator)
//   nameOrOrd  u8 kind: 0 then str, 1 then u16 ordinal
//
//   RT_STRING  one resource per string id: the bytes, then a terminating 0
//              that the size does not count.
//   RT_DIALOG  u32 style, u32 exStyle, i16 x, y, cx, cy, u16 pointSize,
//              u16 weight, u8 italic, u8 charset, str face, str caption,
//              nameOrOrd menu (empty string for none), str class,
//              u16 control count, then per control: u32 style, u32 exStyle,
//              i16 x, y, cx, cy, i32 id, str class, nameOrOrd text.
//   RT_MENU    item list: u16 count, then per item u16 flags (MF_*), u32 id,
//              str text, and for MF_POPUP the pop-up's own item list.
//   RT_BITMAP  a packed device-independent bitmap (a BMP file without its
//              14-byte file header).
//   RT_CURSOR, RT_ICON  u16 hot-spot x, u16 hot-spot y, then a whole BMP or
//              PNG file.
//   RT_VERSION u16 file version[4], u16 product version[4], u16 value count,
//              then per value: str key, str value.
//   others     the file's bytes as they stand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vres {

constexpr uint8_t kName = 0;
constexpr uint8_t kOrdinal = 1;

class Writer {
  public:
    std::vector<uint8_t> bytes;
    void u8(unsigned v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    }
    void u32(uint32_t v)
    {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    void str(const std::string& s)
    {
        u16(static_cast<unsigned>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

// Reads with bounds checks: a read past the end sets `bad` and yields zeros,
// so a damaged resource gives a clear failure instead of a wild read.
class Reader {
  public:
    Reader(const void* data, size_t size) : p_(static_cast<const uint8_t*>(data)), n_(size) {}
    bool bad = false;
    bool atEnd() const { return pos_ >= n_; }
    unsigned u8()
    {
        if (pos_ + 1 > n_) {
            bad = true;
            return 0;
        }
        return p_[pos_++];
    }
    unsigned u16()
    {
        unsigned lo = u8();
        return lo | (u8() << 8);
    }
    uint32_t u32()
    {
        uint32_t lo = u16();
        return lo | (static_cast<uint32_t>(u16()) << 16);
    }
    int i16() { return static_cast<int16_t>(u16()); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    std::string str()
    {
        size_t len = u16();
        if (pos_ + len > n_) {
            bad = true;
            pos_ = n_;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len;
        return s;
    }
    // nameOrOrd: returns the ordinal (>= 0) or -1 with the name in `name`.
    int nameOrOrd(std::string& name)
    {
        if (u8() == kOrdinal)
            return static_cast<int>(u16());
        name = str();
        return -1;
    }

  private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
};

}  // namespace vres
