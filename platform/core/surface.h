// A 32-bit pixel surface (0x00RRGGBB per pixel, rows top to bottom): the
// backing store of every top-level window and of the virtual screen.
#pragma once

#include <cstdint>
#include <vector>

namespace vplat {

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, row-major, top row first

    Surface() = default;
    Surface(int w, int h, uint32_t fill = 0) { resize(w, h, fill); }

    void resize(int w, int h, uint32_t fill = 0)
    {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        pixels.assign(static_cast<size_t>(width) * height, fill);
    }
    uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
    uint32_t at(int x, int y) const { return row(y)[x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

}  // namespace vplat
