// A small raster canvas for the program's pictures: pixels, lines, shapes, a
// tiny pixel font, and BMP output. Used only by the build's picture generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Colour {
    uint8_t r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Colour& o) const { return !(*this == o); }
};

inline constexpr Colour K{0, 0, 0}, W{255, 255, 255}, G{128, 128, 128}, L{192, 192, 192}, R{200, 0, 0}, B{0, 0, 200},
    N{0, 0, 128}, Gr{0, 140, 0}, Y{255, 230, 0}, C{0, 150, 160}, M{170, 0, 170}, O{240, 120, 0}, Br{128, 72, 24},
    Pk{255, 160, 160}, Sk{150, 200, 255}, Dk{64, 64, 64}, Lg{160, 220, 160};
// The colour that marks a pixel nothing was drawn on.
inline constexpr Colour kClear{255, 0, 255};

class Canvas {
  public:
    Canvas(int width, int height, Colour fill = kClear);
    int width() const { return w_; }
    int height() const { return h_; }
    Colour get(int x, int y) const;
    void set(int x, int y, Colour c);
    // Drawing happens relative to this origin (a button cell, a cursor...).
    void origin(int x, int y)
    {
        ox_ = x;
        oy_ = y;
    }
    void px(int x, int y, Colour c) { set(ox_ + x, oy_ + y, c); }
    void line(int x0, int y0, int x1, int y1, Colour c);
    void dashed(int x0, int y0, int x1, int y1, Colour c, int on = 2, int off = 2);
    void rect(int x0, int y0, int x1, int y1, Colour c);
    void fill(int x0, int y0, int x1, int y1, Colour c);
    void circle(int cx, int cy, int r, Colour c);
    void disc(int cx, int cy, int r, Colour c);
    void ellipse(int cx, int cy, int rx, int ry, Colour c);
    // Arc of a circle from angle a0 to a1 (degrees, counter-clockwise, y up).
    void arc(int cx, int cy, int r, int a0, int a1, Colour c);
    void poly(std::initializer_list<int> xy, Colour c, bool closed = true);
    void fillPoly(std::initializer_list<int> xy, Colour c);
    // Text in the 3 x 5 font (scale 1) or the 5 x 7 font, left top at (x, y).
    void text(int x, int y, const std::string& s, Colour c, int scale = 1);
    void bigText(int x, int y, const std::string& s, Colour c, int scale = 1);
    void blit(const Canvas& from, int sx, int sy, int w, int h, int dx, int dy);
    // 24-bit bottom-up BMP; the clear colour is written as `clear`.
    bool writeBmp(const std::string& path, Colour clear = kClear) const;

  private:
    int w_, h_, ox_ = 0, oy_ = 0;
    std::vector<Colour> p_;
};

}  // namespace art
