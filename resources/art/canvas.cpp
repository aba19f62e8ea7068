/*
 * Draws pictures pixel by pixel into a row-by-row colour buffer and saves them as a BMP file.
 * Shapes and text are broken down into lines, filled rectangles or single pixels, which go through
 * px(): it adds the current origin and hands the result to set(), where clipping happens. A caller
 * sets the origin first, then draws, and later strokes overwrite earlier ones. get(), set() and
 * blit() take absolute positions and ignore the origin. writeBmp() reads the finished buffer and
 * leaves it unchanged.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace art {

namespace {

// 3 x 5 glyphs, one string of 15 characters per glyph, row by row.
const std::map<char, const char*>& smallFont()
{
    // Built on the first call and kept, so each call returns the same map. text() relies on this
    // when it compares an iterator from one call with end() from another. The adjacent literals of
    // a glyph join into one string, and a row that is too short would shift all the rows below it
    // and could make text() read past the end.
    static const std::map<char, const char*> f = {
        {'0', "###"
              "#.#"
              "#.#"
              "#.#"
              "###"},
        {'1', ".#."
              "##."
              ".#."
              ".#."
              "###"},
        {'2', "###"
              "..#"
              "###"
              "#.."
              "###"},
        {'3', "###"
              "..#"
              ".##"
              "..#"
              "###"},
        {'4', "#.#"
              "#.#"
              "###"
              "..#"
              "..#"},
        {'5', "###"
              "#.."
              "###"
              "..#"
              "###"},
        {'6', "###"
              "#.."
              "###"
              "#.#"
              "###"},
        {'7', "###"
              "..#"
              ".#."
              ".#."
              ".#."},
        {'8', "###"
              "#.#"
              "###"
              "#.#"
              "###"},
        {'9', "###"
              "#.#"
              "###"
              "..#"
              "###"},
        {'A', ".#."
              "#.#"
              "###"
              "#.#"
              "#.#"},
        {'B', "##."
              "#.#"
              "##."
              "#.#"
              "##."},
        {'C', ".##"
              "#.."
              "#.."
              "#.."
              ".##"},
        {'D', "##."
              "#.#"
              "#.#"
              "#.#"
              "##."},
        {'E', "###"
              "#.."
              "##."
              "#.."
              "###"},
        {'F', "###"
              "#.."
              "##."
              "#.."
              "#.."},
        {'G', ".##"
              "#.."
              "#.#"
              "#.#"
              ".##"},
        {'H', "#.#"
              "#.#"
              "###"
              "#.#"
              "#.#"},
        {'I', "###"
              ".#."
              ".#."
              ".#."
              "###"},
        {'J', "..#"
              "..#"
              "..#"
              "#.#"
              ".#."},
        {'K', "#.#"
              "#.#"
              "##."
              "#.#"
              "#.#"},
        {'L', "#.."
              "#.."
              "#.."
              "#.."
              "###"},
        {'M', "#.#"
              "###"
              "###"
              "#.#"
              "#.#"},
        {'N', "##."
              "#.#"
              "#.#"
              "#.#"
              "#.#"},
        {'O', ".#."
              "#.#"
              "#.#"
              "#.#"
              ".#."},
        {'P', "##."
              "#.#"
              "##."
              "#.."
              "#.."},
        {'Q', ".#."
              "#.#"
              "#.#"
              "##."
              ".##"},
        {'R', "##."
              "#.#"
              "##."
              "#.#"
              "#.#"},
        {'S', ".##"
              "#.."
              ".#."
              "..#"
              "##."},
        {'T', "###"
              ".#."
              ".#."
              ".#."
              ".#."},
        {'U', "#.#"
              "#.#"
              "#.#"
              "#.#"
              "###"},
        {'V', "#.#"
              "#.#"
              "#.#"
              "#.#"
              ".#."},
        {'W', "#.#"
              "#.#"
              "###"
              "###"
              "#.#"},
        {'X', "#.#"
              "#.#"
              ".#."
              "#.#"
              "#.#"},
        {'Y', "#.#"
              "#.#"
              ".#."
              ".#."
              ".#."},
        {'Z', "###"
              "..#"
              ".#."
              "#.."
              "###"},
        {'+', "..."
              ".#."
              "###"
              ".#."
              "..."},
        {'-', "..."
              "..."
              "###"
              "..."
              "..."},
        {'=', "..."
              "###"
              "..."
              "###"
              "..."},
        {'?', "##."
              "..#"
              ".#."
              "..."
              ".#."},
        {'.', "..."
              "..."
              "..."
              "..."
              ".#."},
        {'/', "..#"
              "..#"
              ".#."
              "#.."
              "#.."},
        {'%', "#.#"
              "..#"
              ".#."
              "#.."
              "#.#"},
        {'x', "..."
              "#.#"
              ".#."
              "#.#"
              "..."},
        {'a', "..."
              ".##"
              "#.#"
              "#.#"
              ".##"},
        {'#', "#.#"
              "###"
              "#.#"
              "###"
              "#.#"},
        {' ', "..."
              "..."
              "..."
              "..."
              "..."},
        {'>', "#.."
              ".#."
              "..#"
              ".#."
              "#.."},
        {'<', "..#"
              ".#."
              "#.."
              ".#."
              "..#"},
        {'(', ".#."
              "#.."
              "#.."
              "#.."
              ".#."},
        {')', ".#."
              "..#"
              "..#"
              "..#"
              ".#."},
    };
    return f;
}

// 5 x 7 glyphs for titles.
const std::map<char, const char*>& bigFont()
{
    // Each glyph needs exactly 35 characters, since bigText() reads index r * 5 + k up to 6 * 5 +
    // 4 = 34. Only some letters and digits are present, so check a new title against this map: a
    // character without an entry comes out as a gap.
    static const std::map<char, const char*> f = {
        {'A', ".###."
              "#...#"
              "#...#"
              "#####"
              "#...#"
              "#...#"
              "#...#"},
        {'B', "####."
              "#...#"
              "#...#"
              "####."
              "#...#"
              "#...#"
              "####."},
        {'C', ".###."
              "#...#"
              "#...."
              "#...."
              "#...."
              "#...#"
              ".###."},
        {'D', "####."
              "#...#"
              "#...#"
              "#...#"
              "#...#"
              "#...#"
              "####."},
        {'E', "#####"
              "#...."
              "#...."
              "####."
              "#...."
              "#...."
              "#####"},
        {'F', "#####"
              "#...."
              "#...."
              "####."
              "#...."
              "#...."
              "#...."},
        {'G', ".###."
              "#...#"
              "#...."
              "#.###"
              "#...#"
              "#...#"
              ".####"},
        {'H', "#...#"
              "#...#"
              "#...#"
              "#####"
              "#...#"
              "#...#"
              "#...#"},
        {'I', ".###."
              "..#.."
              "..#.."
              "..#.."
              "..#.."
              "..#.."
              ".###."},
        {'L', "#...."
              "#...."
              "#...."
              "#...."
              "#...."
              "#...."
              "#####"},
        {'M', "#...#"
              "##.##"
              "#.#.#"
              "#.#.#"
              "#...#"
              "#...#"
              "#...#"},
        {'N', "#...#"
              "##..#"
              "#.#.#"
              "#..##"
              "#...#"
              "#...#"
              "#...#"},
        {'O', ".###."
              "#...#"
              "#...#"
              "#...#"
              "#...#"
              "#...#"
              ".###."},
        {'P', "####."
              "#...#"
              "#...#"
              "####."
              "#...."
              "#...."
              "#...."},
        {'R', "####."
              "#...#"
              "#...#"
              "####."
              "#.#.."
              "#..#."
              "#...#"},
        {'S', ".####"
              "#...."
              "#...."
              ".###."
              "....#"
              "....#"
              "####."},
        {'T', "#####"
              "..#.."
              "..#.."
              "..#.."
              "..#.."
              "..#.."
              "..#.."},
        {'U', "#...#"
              "#...#"
              "#...#"
              "#...#"
              "#...#"
              "#...#"
              ".###."},
        {'V', "#...#"
              "#...#"
              "#...#"
              "#...#"
              "#...#"
              ".#.#."
              "..#.."},
        {'a', "....."
              "....."
              ".###."
              "....#"
              ".####"
              "#...#"
              ".####"},
        {'d', "....#"
              "....#"
              ".####"
              "#...#"
              "#...#"
              "#...#"
              ".####"},
        {'e', "....."
              "....."
              ".###."
              "#...#"
              "#####"
              "#...."
              ".###."},
        {'i', "..#.."
              "....."
              ".##.."
              "..#.."
              "..#.."
              "..#.."
              ".###."},
        {'l', ".##.."
              "..#.."
              "..#.."
              "..#.."
              "..#.."
              "..#.."
              ".###."},
        {'m', "....."
              "....."
              "##.#."
              "#.#.#"
              "#.#.#"
              "#.#.#"
              "#.#.#"},
        {'n', "....."
              "....."
              "#.##."
              "##..#"
              "#...#"
              "#...#"
              "#...#"},
        {'o', "....."
              "....."
              ".###."
              "#...#"
              "#...#"
              "#...#"
              ".###."},
        {'r', "....."
              "....."
              "#.##."
              "##..#"
              "#...."
              "#...."
              "#...."},
        {'s', "....."
              "....."
              ".####"
              "#...."
              ".###."
              "....#"
              "####."},
        {'t', "..#.."
              "..#.."
              "#####"
              "..#.."
              "..#.."
              "..#.#"
              "...#."},
        {'u', "....."
              "....."
              "#...#"
              "#...#"
              "#...#"
              "#..##"
              ".##.#"},
        {'v', "....."
              "....."
              "#...#"
              "#...#"
              "#...#"
              ".#.#."
              "..#.."},
        {'3', "####."
              "....#"
              "....#"
              ".###."
              "....#"
              "....#"
              "####."},
        {'5', "#####"
              "#...."
              "####."
              "....#"
              "....#"
              "#...#"
              ".###."},
        {'2', ".###."
              "#...#"
              "....#"
              "...#."
              "..#.."
              ".#..."
              "#####"},
        {'.', "....."
              "....."
              "....."
              "....."
              "....."
              ".##.."
              ".##.."},
        {'-', "....."
              "....."
              "....."
              "#####"
              "....."
              "....."
              "....."},
        {' ', "....."
              "....."
              "....."
              "....."
              "....."
              "....."
              "....."},
    };
    return f;
}

}  // namespace

// Width and height must not be negative, because the product is taken in size_t and a negative
// value would turn into a huge size. Taking it in size_t also keeps a large canvas from
// overflowing int.
Canvas::Canvas(int width, int height, Colour fill) : w_(width), h_(height), p_(size_t(width) * height, fill) {}

// A position outside the canvas reads as kClear, so a caller can't tell it from a pixel nothing
// was drawn on.
Colour Canvas::get(int x, int y) const
{
    // Both axes need their own test. On a canvas 23 wide, (-1, 1) would give index 1 * 23 - 1 =
    // 22, a valid slot that belongs to the end of row 0.
    if (x < 0 || y < 0 || x >= w_ || y >= h_)
        return kClear;
    return p_[size_t(y) * w_ + x];
}

// Silently drops pixels outside the canvas. The shape methods do no clipping of their own and
// depend on this, so a figure may hang over the edge.
void Canvas::set(int x, int y, Colour c)
{
    if (x < 0 || y < 0 || x >= w_ || y >= h_)
        return;
    p_[size_t(y) * w_ + x] = c;
}

// With on = 1 and off = 0 the dash test is k % 1 < 1, which holds for each step, so the line is
// solid.
void Canvas::line(int x0, int y0, int x1, int y1, Colour c) { dashed(x0, y0, x1, y1, c, 1, 0); }

// Bresenham's line in whole numbers, for all directions, with both end points included. The
// pattern counts steps rather than length and restarts with each call: on = 2, off = 2 from (0, 0)
// to (7, 0) colours x = 0, 1, 4 and 5. on + off must not be zero, as it is used as a divisor.
void Canvas::dashed(int x0, int y0, int x1, int y1, Colour c, int on, int off)
{
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // err holds how far the walk has strayed from the true line. From (0, 0) to (4, 2), dx = 4, dy
    // = -2 and err starts at 2; the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
    int err = dx + dy, k = 0;
    for (;;) {
        if (k % (on + off) < on)
            px(x0, y0, c);
        ++k;
        // Tested after plotting, so the end point is drawn too and a line of zero length still
        // gives one pixel.
        if (x0 == x1 && y0 == y1)
            break;
        // Taken once before either update, so both tests judge the same error. When both pass, the
        // step is diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Both corners belong to the frame: rect(0, 0, 4, 4) is 5 pixels wide and 5 high.
void Canvas::rect(int x0, int y0, int x1, int y1, Colour c)
{
    line(x0, y0, x1, y0, c);
    line(x1, y0, x1, y1, c);
    line(x1, y1, x0, y1, c);
    line(x0, y1, x0, y0, c);
}

// Accepts the two corners in either order and includes both, so equal corners colour one pixel.
// Callers that want a width of n must pass x0 + n - 1.
void Canvas::fill(int x0, int y0, int x1, int y1, Colour c)
{
    for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            px(x, y, c);
}

void Canvas::circle(int cx, int cy, int r, Colour c) { ellipse(cx, cy, r, r, c); }

// The limit r * r + r stands for (r + 0.5) squared without fractions, which gives a rounder edge
// than r * r. For r = 2 the limit is 6: (2, 1) gives 5 and is in, (2, 2) gives 8 and is out,
// leaving a 5 x 5 square without its corners. r = 0 colours just the centre.
void Canvas::disc(int cx, int cy, int r, Colour c)
{
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r + r)
                px(cx + x, cy + y, c);
}

// Joins points on the outline with short lines, starting at the right-hand end and going
// counter-clockwise.
void Canvas::ellipse(int cx, int cy, int rx, int ry, Colour c)
{
    // Enough steps to keep neighbouring points less than one pixel apart before rounding. A radius
    // of 5 gives 48 steps of 7.5 degrees, and the extra 8 keeps the count above zero when both
    // radii are 0.
    const int steps = 8 * std::max(rx, ry) + 8;
    int lx = cx + rx, ly = cy;
    for (int i = 1; i <= steps; ++i) {
        const double a = 2 * M_PI * i / steps;
        // The sine is subtracted because y grows downwards in the canvas. At i == steps the angle
        // is a full turn, which rounds back to the starting point and closes the outline.
        const int x = cx + int(std::lround(rx * std::cos(a))), y = cy - int(std::lround(ry * std::sin(a)));
        line(lx, ly, x, y, c);
        lx = x;
        ly = y;
    }
}

void Canvas::arc(int cx, int cy, int r, int a0, int a1, Colour c)
{
    // Lets an arc run through 0 degrees: 300 to 30 becomes 300 to 390. Only one turn is added, so
    // a1 should be less than 360 below a0.
    if (a1 < a0)
        a1 += 360;
    int lx = cx + int(std::lround(r * std::cos(a0 * M_PI / 180))),
        ly = cy - int(std::lround(r * std::sin(a0 * M_PI / 180)));
    // Chords of 5 degrees, so a sweep that is a multiple of 5 ends exactly on a1. Equal angles
    // draw nothing.
    for (int a = a0 + 5; a <= a1; a += 5) {
        const int x = cx + int(std::lround(r * std::cos(a * M_PI / 180)));
        const int y = cy - int(std::lround(r * std::sin(a * M_PI / 180)));
        line(lx, ly, x, y, c);
        lx = x;
        ly = y;
    }
}

// Takes x and y values in turn and joins each point to the next. A leftover odd value is ignored,
// and a single point draws nothing.
void Canvas::poly(std::initializer_list<int> xy, Colour c, bool closed)
{
    std::vector<int> v(xy);
    const size_t n = v.size() / 2;
    // Written as i + 1 < n because n is unsigned: n - 1 would wrap round to a huge number for an
    // empty list.
    for (size_t i = 0; i + 1 < n; ++i)
        line(v[2 * i], v[2 * i + 1], v[2 * i + 2], v[2 * i + 3], c);
    // With two points the closing line would only retrace the first one, so it needs at least
    // three.
    if (closed && n > 2)
        line(v[2 * n - 2], v[2 * n - 1], v[0], v[1], c);
}

// Scanline fill by the even-odd rule: for each row, find where the edges cross it, sort the
// crossings, and colour between the first and second, third and fourth, and so on. Where an
// outline crosses itself, areas enclosed twice stay empty.
void Canvas::fillPoly(std::initializer_list<int> xy, Colour c)
{
    std::vector<int> v(xy);
    const size_t n = v.size() / 2;
    // Start values beyond any sensible coordinate. With no points they stay as they are, ymin
    // exceeds ymax, and the row loop doesn't run.
    int ymin = 1 << 30, ymax = -(1 << 30);
    for (size_t i = 0; i < n; ++i) {
        ymin = std::min(ymin, v[2 * i + 1]);
        ymax = std::max(ymax, v[2 * i + 1]);
    }
    for (int y = ymin; y <= ymax; ++y) {
        std::vector<double> xs;
        for (size_t i = 0; i < n; ++i) {
            const int x0 = v[2 * i], y0 = v[2 * i + 1], x1 = v[2 * ((i + 1) % n)], y1 = v[2 * ((i + 1) % n) + 1];
            // An edge counts its upper end but not its lower one, so a corner shared by two edges
            // isn't counted twice on the way down and crossings come in pairs. Horizontal edges
            // fail both halves, which also keeps y1 - y0 below from being zero.
            if ((y0 <= y && y1 > y) || (y1 <= y && y0 > y))
                xs.push_back(x0 + double(y - y0) * (x1 - x0) / (y1 - y0));
        }
        std::sort(xs.begin(), xs.end());
        // Rounds inwards, so only pixels between the crossings are coloured. For the points (0,
        // 3), (7, 0), (14, 3), (7, 6), row 1 is crossed at about 4.67 and 9.33, which colours x =
        // 5 to 9.
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = int(std::ceil(xs[i])); x <= int(std::floor(xs[i + 1])); ++x)
                px(x, y, c);
    }
    // The outline is needed to complete the shape: the lowest row has no crossings under the
    // half-open test, and thin slivers may fall between pixels.
    poly(xy, c);
}

// Turns each '#' of a glyph into a square of scale x scale pixels; the '.' cells are left
// untouched, so the background shows through. Small letters other than 'x' and 'a' have no glyph.
void Canvas::text(int x, int y, const std::string& s, Colour c, int scale)
{
    for (char ch : s) {
        auto it = smallFont().find(ch);
        if (it != smallFont().end())
            for (int r = 0; r < 5; ++r)
                for (int k = 0; k < 3; ++k)
                    if (it->second[r * 3 + k] == '#')
                        fill(x + k * scale, y + r * scale, x + k * scale + scale - 1, y + r * scale + scale - 1, c);
        // Three columns plus one blank, also for a character without a glyph, which therefore
        // leaves a space. At scale 2 the next character starts 8 pixels on.
        x += 4 * scale;
    }
}

// Works like text() with the 5 x 7 glyphs.
void Canvas::bigText(int x, int y, const std::string& s, Colour c, int scale)
{
    for (char ch : s) {
        auto it = bigFont().find(ch);
        if (it != bigFont().end())
            for (int r = 0; r < 7; ++r)
                for (int k = 0; k < 5; ++k)
                    if (it->second[r * 5 + k] == '#')
                        fill(x + k * scale, y + r * scale, x + k * scale + scale - 1, y + r * scale + scale - 1, c);
        // Five columns plus one blank, so this must change together with the glyph width.
        x += 6 * scale;
    }
}

// Copies kClear pixels like any others, so they erase what was there, and so do source positions
// outside the other canvas. Pixels are copied one at a time without a buffer, so overlapping areas
// of the same canvas can read pixels already replaced.
void Canvas::blit(const Canvas& from, int sx, int sy, int w, int h, int dx, int dy)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            set(dx + x, dy + y, from.get(sx + x, sy + y));
}

// Builds the whole file in memory, then writes it in one go. Returns false if the file can't be
// opened, written in full or closed; a partly written file is not removed.
bool Canvas::writeBmp(const std::string& path, Colour clear) const
{
    // BMP rows are padded to a multiple of 4 bytes. A width of 23 needs 69 bytes and gets 72; the
    // padding keeps the zeros the buffer starts with.
    const int row = (w_ * 3 + 3) & ~3;
    // 54 is the 14-byte file header plus the 40-byte info header. A 23 x 23 picture takes 72 * 23
    // = 1656 bytes of pixels, 1710 in total.
    const uint32_t image = uint32_t(row) * h_, total = 54 + image;
    std::vector<uint8_t> b(total, 0);
    // Writes the lowest byte first, as the format requires, whatever the byte order of the
    // machine.
    auto u32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    u32(2, total);
    u32(10, 54);
    u32(14, 40);
    u32(18, uint32_t(w_));
    u32(22, uint32_t(h_));
    // One colour plane, then 24 bits per pixel. Both are 16-bit fields whose high byte stays zero,
    // as does the compression field, which means uncompressed.
    b[26] = 1;
    b[28] = 24;
    u32(34, image);
    for (int y = 0; y < h_; ++y) {
        // A positive height in the header means the bottom row comes first, so y = 0 goes into the
        // last row of the file.
        uint8_t* out = &b[54 + size_t(h_ - 1 - y) * row];
        for (int x = 0; x < w_; ++x) {
            Colour c = p_[size_t(y) * w_ + x];
            // Compares by colour alone, so a pixel deliberately drawn in kClear's colour is
            // replaced as well.
            if (c == kClear)
                c = clear;
            // The format stores blue, green, red, in that order.
            out[3 * x] = c.b;
            out[3 * x + 1] = c.g;
            out[3 * x + 2] = c.r;
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose() comes first so that the file is closed even after a short write. Its result counts
    // because buffered data may only reach the disk here.
    return std::fclose(f) == 0 && ok;
}

}  // namespace art
