// Draws the executable's pictures at build time: the toolbar button bitmap
// (pictures, masks and disabled forms), the splash and About pictures, the
// layer window's tiles and trash, the light sprites, the fill patterns, the
// main window's background and the program icon; and writes the resource
// script that names them. The tool cursors are pictures of their own
// (resources/cursors, drawn by scripts/make_cursors.py).
//   art OUTPUT_FOLDER
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "shell/buttonimages.h"

#include "motifs.h"

namespace art {
using Draw = std::function<void(Pen&, Canvas&)>;
const std::map<int, Draw>& ButtonPictures();
}  // namespace art

using namespace art;

namespace {

constexpr int kCell = 23, kPerRow = 30, kRows = 12, kBand = kCell * kRows;

bool Dark(Colour c) { return c != kClear && (c.r * 30 + c.g * 59 + c.b * 11) / 100 < 200; }

// Puts one picture into the three bands of the button bitmap: the picture on
// white, the mask (white where it is drawn), the disabled form (black where it
// is dark).
void PlaceButton(Canvas& sheet, int image, const Canvas& cell)
{
    const int x0 = ((image - 1) % kPerRow) * kCell, y0 = ((image - 1) / kPerRow) * kCell;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            const Colour c = cell.get(x, y);
            sheet.set(x0 + x, y0 + y, c == kClear ? W : c);
            sheet.set(x0 + x, y0 + kBand + y, c == kClear ? K : W);
            sheet.set(x0 + x, y0 + 2 * kBand + y, Dark(c) ? K : W);
        }
}

// A background cell: its top-left 8 x 8 pixels tile a face; it is opaque.
void PlacePattern(Canvas& sheet, int image, const std::function<Colour(int, int)>& at)
{
    Canvas cell(kCell, kCell);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
            cell.set(x, y, at(x % 8, y % 8));
    PlaceButton(sheet, image, cell);
}

bool Buttons(const std::string& dir)
{
    Canvas sheet(kCell * kPerRow, 3 * kBand, W);
    for (int y = kBand; y < 2 * kBand; ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.set(x, y, K);
    for (const auto& [image, draw] : ButtonPictures()) {
        Canvas cell(kCell, kCell);
        Pen pen{cell};
        draw(pen, cell);
        PlaceButton(sheet, image, cell);
    }
    PlacePattern(sheet, BI_BACKGROUND, [](int, int) { return L; });
    // The pilot bars' faces: a light weave for the side moves, dots for depth and zoom.
    PlacePattern(sheet, BI_PATTERN_SIDE, [](int x, int y) { return (x + y) % 4 == 0 ? Colour{168, 176, 200} : L; });
    PlacePattern(sheet, BI_PATTERN_DEPTH, [](int x, int y) {
        return (x % 4 == 1 && y % 4 == 1) ? Colour{150, 150, 176} : L;
    });
    return sheet.writeBmp(dir + "/buttons.bmp");
}

void Wireframe(Canvas& c, int cx, int cy, int s, Colour col)
{
    Pen p{c};
    p.cube(cx - s / 2, cy - s / 4, s, s / 2, col);
    c.line(cx - s / 2, cy + 3 * s / 4, cx + s / 2 + s / 2, cy - s / 4 - s / 2, col);
    p.node(cx - s / 2, cy - s / 4, R);
    p.node(cx + s, cy - 3 * s / 4, R);
}

bool Splash(const std::string& dir)
{
    const int w = 480, h = 300;
    Canvas c(w, h);
    for (int y = 0; y < h; ++y) {
        const Colour row{uint8_t(10 + y / 12), uint8_t(20 + y / 8), uint8_t(60 + y / 3)};
        c.line(0, y, w - 1, y, row);
    }
    for (int x = 20; x < w; x += 40)
        c.line(x, 200, x - 60 + (x - 240) / 2, h - 1, Colour{60, 80, 140});
    for (int y = 210; y < h; y += 20)
        c.line(0, y, w - 1, y, Colour{60, 80, 140});
    Wireframe(c, 350, 140, 90, Colour{230, 240, 255});
    c.bigText(40, 70, "Velmora", W, 6);
    c.bigText(44, 130, "NT", Colour{255, 200, 60}, 4);
    c.bigText(44, 180, "Modeleur 3D", Colour{200, 210, 240}, 2);
    return c.writeBmp(dir + "/splash.bmp");
}

bool About(const std::string& dir)
{
    const int w = 440, h = 120;
    Canvas c(w, h, W);
    for (int y = 0; y < h; ++y)
        c.line(0, y, 250, y, Colour{uint8_t(20 + y / 3), uint8_t(40 + y / 3), uint8_t(110 + y)});
    Wireframe(c, 120, 60, 44, Colour{230, 240, 255});
    c.bigText(14, 12, "Velmora NT", W, 2);
    c.rect(0, 0, w - 1, h - 1, K);
    c.line(251, 0, 251, h - 1, G);
    return c.writeBmp(dir + "/about.bmp");
}

bool Backgrounds(const std::string& dir)
{
    Canvas main(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            main.set(x, y, (x + 2 * y) % 8 == 0 ? Colour{112, 112, 120} : Colour{128, 128, 136});
    Canvas layer(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            layer.set(x, y, (x == 0 || y == 0) ? Colour{208, 208, 216} : Colour{224, 224, 232});
    Canvas none(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            none.set(x, y, (x + y) % 4 == 0 ? R : W);
    return main.writeBmp(dir + "/mainback.bmp") && layer.writeBmp(dir + "/layerback.bmp") &&
           none.writeBmp(dir + "/nocolour.bmp");
}

// The layer tiles: shown, its mask, current, hidden, locked for ever and
// locked for a while overlays, 22 x 16 each. The layer window lays the mask
// on with OR (white where the tile is) and the face over it with AND, then
// writes the number in black on the white face and in white on the black
// (current) and grey (hidden) ones; the overlays are ANDed on last, their
// padlocks in the lower left corner, clear of the colour swatch and the number.
bool LayerTiles(const std::string& dir)
{
    Canvas c(154, 16, W);
    auto tile = [&](int x0, Colour face) {
        c.fill(x0, 0, x0 + 21, 15, face);
        c.rect(x0, 0, x0 + 21, 15, K);
    };
    tile(0, W);
    c.fill(22, 0, 43, 15, W);
    tile(44, K);
    tile(66, G);
    tile(88, Sk);
    // Padlocks: shut for ever in red, for a while in blue.
    for (int k = 0; k < 2; ++k) {
        const int x0 = 110 + 22 * k;
        const Colour col = k ? B : R;
        c.fill(x0 + 1, 10, x0 + 7, 14, col);
        c.rect(x0 + 2, 6, x0 + 6, 10, col);
    }
    return c.writeBmp(dir + "/layertiles.bmp", W);
}

// The trash: the picture on white at x 0 and its mask (white where drawn) at x 38.
bool Trash(const std::string& dir, bool full, const char* name)
{
    Canvas pic(38, 35);
    pic.fillPoly({9, 8, 29, 8, 27, 33, 11, 33}, Colour{170, 170, 180});
    pic.poly({9, 8, 29, 8, 27, 33, 11, 33}, K);
    for (int x = 14; x <= 24; x += 5)
        pic.line(x, 12, x, 30, G);
    pic.fill(6, 5, 32, 7, Dk);
    pic.fill(16, 2, 22, 4, Dk);
    if (full) {
        pic.fillPoly({10, 8, 14, 1, 20, 5, 27, 0, 30, 8}, W);
        pic.poly({10, 8, 14, 1, 20, 5, 27, 0, 30, 8}, K);
        pic.line(15, 4, 24, 4, G);
    }
    Canvas c(76, 35, W);
    for (int y = 0; y < 35; ++y)
        for (int x = 0; x < 38; ++x) {
            const Colour v = pic.get(x, y);
            c.set(x, y, v == kClear ? W : v);
            c.set(38 + x, y, v == kClear ? K : W);
        }
    return c.writeBmp(dir + "/" + name);
}

// Light wheel hubs: AND block at x 0, OR block beside it (white where drawn).
bool LightSprites(const std::string& dir)
{
    Canvas c(68, 84, W);
    auto sprite = [&](int x0, int y0, int w, int h, const std::function<void(Canvas&)>& draw) {
        Canvas s(w, h);
        draw(s);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Colour v = s.get(x, y);
                c.set(x0 + x, y0 + y, v == kClear ? W : v);
                c.set(x0 + w + x, y0 + y, v == kClear ? K : W);
            }
    };
    sprite(0, 0, 34, 60, [](Canvas& s) {
        s.fillPoly({16, 2, 32, 30, 16, 58}, Colour{200, 200, 210});
        s.poly({16, 2, 32, 30, 16, 58}, K);
        s.disc(16, 30, 5, Y);
        s.circle(16, 30, 5, K);
    });
    sprite(0, 60, 24, 24, [](Canvas& s) {
        s.disc(11, 11, 10, Colour{200, 200, 210});
        s.circle(11, 11, 10, K);
        s.disc(11, 11, 4, Y);
        s.circle(11, 11, 4, K);
    });
    // Ambient levels: sixteen 12 x 16 gauges (level 15 first) and the common OR block.
    Canvas a(12, 272, W);
    for (int k = 0; k < 16; ++k) {
        const int level = 15 - k, y0 = 16 * k;
        a.rect(0, y0, 11, y0 + 15, K);
        const int top = y0 + 14 - level * 13 / 15;
        a.fill(1, y0 + 1, 10, y0 + 14, W);
        if (level > 0)
            a.fill(1, top, 10, y0 + 14, Colour{uint8_t(100 + 10 * level), uint8_t(100 + 10 * level), 40});
    }
    a.fill(0, 256, 11, 271, W);
    return c.writeBmp(dir + "/lightsprites.bmp") && a.writeBmp(dir + "/ambient.bmp");
}

// 256 fill patterns of 8 x 8, 32 a row: line hatches of every direction and
// spacing, crossings, dots, bricks, checks and grey levels.
bool FillPatterns(const std::string& dir)
{
    Canvas c(256, 64, W);
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int n = 0; n < 256; ++n) {
        const int x0 = (n % 32) * 8, y0 = (n / 32) * 8, family = n / 32, v = n % 32;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool on = false;
                const int gap = 2 + v % 7;
                switch (family) {
                case 0: on = y % gap == 0; break;
                case 1: on = x % gap == 0; break;
                case 2: on = (x + y) % gap == 0; break;
                case 3: on = (x - y + 8) % gap == 0; break;
                case 4: on = (x % gap == 0) || (y % gap == 0); break;
                case 5: on = ((x + y) % gap == 0) || ((x - y + 8) % gap == 0); break;
                case 6:
                    on = v < 16 ? (x % (2 + v % 4) == 0 && y % (2 + v / 4) == 0)
                                : (y % 4 == 0 || (x + (y / 4) * 4) % 8 == 0);
                    break;
                case 7: on = bayer[y % 4][x % 4] < v / 2; break;
                }
                if (n == 0)
                    on = false;
                c.set(x0 + x, y0 + y, on ? K : W);
            }
    }
    return c.writeBmp(dir + "/fillpatterns.bmp");
}

bool Icon(const std::string& dir)
{
    Canvas c(32, 32);
    c.fill(1, 1, 30, 30, Colour{30, 50, 130});
    c.rect(1, 1, 30, 30, K);
    Pen p{c};
    p.cube(6, 13, 13, 6, W);
    p.node(6, 13, R);
    p.node(25, 7, R);
    return c.writeBmp(dir + "/icon.bmp");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: art OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::string rc = "// Generated by the build: the program's pictures, drawn by resources/art.\n"
                     "312 BITMAP \"buttons.bmp\"\n"
                     "300 BITMAP \"splash.bmp\"\n"
                     "1434 BITMAP \"about.bmp\"\n"
                     "317 BITMAP \"mainback.bmp\"\n"
                     "146 BITMAP \"layerback.bmp\"\n"
                     "310 BITMAP \"nocolour.bmp\"\n"
                     "301 BITMAP \"layertiles.bmp\"\n"
                     "302 BITMAP \"trash.bmp\"\n"
                     "1436 BITMAP \"trashfull.bmp\"\n"
                     "303 BITMAP \"lightsprites.bmp\"\n"
                     "1435 BITMAP \"ambient.bmp\"\n"
                     "305 BITMAP \"fillpatterns.bmp\"\n"
                     "301 ICON \"icon.bmp\"\n";
    bool ok = Buttons(dir) && Splash(dir) && About(dir) && Backgrounds(dir) && LayerTiles(dir) &&
              Trash(dir, false, "trash.bmp") && Trash(dir, true, "trashfull.bmp") && LightSprites(dir) &&
              FillPatterns(dir) && Icon(dir);
    if (!ok) {
        std::fprintf(stderr, "art: cannot write the pictures into %s\n", dir.c_str());
        return 1;
    }
    FILE* f = std::fopen((dir + "/art.rc").c_str(), "wb");
    if (!f || std::fwrite(rc.data(), 1, rc.size(), f) != rc.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "art: cannot write %s/art.rc\n", dir.c_str());
        return 1;
    }
    return 0;
}
