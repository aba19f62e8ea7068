// Filled polygons against the polygon regions that define their pixels:
// random, degenerate, self-intersecting, off-surface and huge outlines in
// both fill modes, every pixel painted once, at every depth and through a
// clip of several rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"

using vtest::Canvas;

namespace {

// `pts` holds the vertices of all outlines end to end and `counts` says how many belong to each,
// so the counts must add up to `pts.size()`. "off surface", for example, has six points and counts
// {3, 3}: two triangles.
struct Outlines {
    std::string name;
    std::vector<POINT> pts;
    std::vector<INT> counts;
};

constexpr int kW = 100, kH = 80;

// Builds the same list on each call: fixed shapes first, then the comb, then 80 seeded random
// ones. The tests pick some entries by name, so renaming or dropping one changes what they cover.
std::vector<Outlines> cases()
{
    std::vector<Outlines> out = {
        {"point", {{5, 5}, {5, 5}, {5, 5}}, {3}},
        {"two points", {{10, 10}, {60, 40}}, {2}},
        {"horizontal line", {{0, 20}, {90, 20}, {40, 20}}, {3}},
        {"vertical line", {{30, 0}, {30, 70}, {30, 10}}, {3}},
        {"collinear", {{0, 0}, {50, 50}, {90, 90}}, {3}},
        {"sliver", {{0, 0}, {99, 1}, {0, 2}}, {3}},
        {"bow tie", {{10, 10}, {90, 70}, {90, 10}, {10, 70}}, {4}},
        {"pentagram", {{50, 5}, {76, 75}, {8, 30}, {92, 30}, {24, 75}}, {5}},
        {"looped twice",
         {{50, 5}, {76, 75}, {8, 30}, {92, 30}, {24, 75}, {50, 5}, {76, 75}, {8, 30}, {92, 30}, {24, 75}},
         {10}},
        {"off surface", {{200, 200}, {300, 210}, {250, 300}, {-90, -5}, {-10, -60}, {-50, -1}}, {3, 3}},
        {"across the left edge", {{-40, 10}, {30, 20}, {-5, 70}}, {3}},
        {"huge", {{-500000000, 5}, {500000000, 40}, {0, 75}}, {3}},
        {"taller than any surface", {{40, -400000000}, {60, 400000000}, {10, 30}}, {3}},
        // Row 59 meets the first edge 5e-9 right of pixel 25's centre: the
        // doubles that define the pixels round that onto the centre, so
        // pixel 25 is inside.
        {"rounded as doubles", {{227684466, -179090485}, {-262050591, 206122125}, {500000000, 40}}, {3}},
        {"huge bow tie", {{-3000000, -300000}, {3000000, 300000}, {-3000000, 300000}, {3000000, -300000}}, {4}},
        {"nearly flat and very wide", {{-300000000, 10}, {300000000, 11}, {300000000, 60}, {-300000000, 59}}, {4}},
        {"overlapping squares",
         {{10, 10}, {60, 10}, {60, 60}, {10, 60}, {30, 30}, {90, 30}, {90, 75}, {30, 75}},
         {4, 4}},
        {"square with reversed hole",
         {{5, 5}, {95, 5}, {95, 75}, {5, 75}, {20, 20}, {20, 60}, {80, 60}, {80, 20}},
         {4, 4}},
    };
    // A comb: many crossings on one row.
    Outlines comb{"comb", {}, {}};
    // Tooth i runs from (4 + 8i, 70) up to (8 + 8i, 3 + i % 3), so i = 0 gives (4, 70), (8, 3) and
    // i = 11 gives (92, 70), (96, 5). Row 40 crosses the 23 edges between these points and the one
    // down to (98, 78), 24 in all.
    for (int i = 0; i < 12; ++i) {
        comb.pts.push_back({4 + 8 * i, 70});
        comb.pts.push_back({8 + 8 * i, 3 + (i % 3)});
    }
    // These two points close the comb below its teeth; with them the single outline has 26 points.
    comb.pts.push_back({98, 78});
    comb.pts.push_back({1, 78});
    comb.counts.push_back(static_cast<INT>(comb.pts.size()));
    out.push_back(comb);

    // The seed is fixed so that a name such as "random 17" in a failure message means the same
    // shape on the next run.
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<int> near(-30, 130), far(-500000000, 500000000), count(2, 9), outlines(1, 3),
        pick(0, 9);
    for (int c = 0; c < 80; ++c) {
        Outlines o{"random " + std::to_string(c), {}, {}};
        // The number of outlines is drawn once, when the loop starts; `k` then counts down over
        // one to three of them.
        for (int k = outlines(rng); k > 0; --k) {
            // Two is the smallest count drawn, so outlines without area turn up here as well.
            int n = count(rng);
            for (int i = 0; i < n; ++i) {
                // Far-off points in x only: rows far off cost the reference dearly.
                const int x = pick(rng) == 0 ? far(rng) : near(rng);
                // The multiplication has to come first, as kH / kW alone is 0 in integers. It maps
                // -30..130 to -24..104, a little beyond the top and bottom of the 80 rows.
                o.pts.push_back({x, near(rng) * kH / kW});
            }
            o.counts.push_back(n);
        }
        out.push_back(o);
    }
    return out;
}

// The region of the outlines filled black on white: what Polygon must cover.
std::vector<uint32_t> reference(const Outlines& o, int mode, int w = kW, int h = kH)
{
    // The canvas starts out white, so in the snapshot 0 means inside the region and anything else
    // outside. The callers rely on that when they test for 0.
    Canvas c(w, h);
    HRGN rgn = CreatePolyPolygonRgn(o.pts.data(), o.counts.data(), static_cast<int>(o.counts.size()), mode);
    EXPECT_NE(rgn, nullptr);
    FillRgn(c.dc, rgn, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(rgn);
    return c.snapshot();
}

TEST(GdiPolygon, InvertsExactlyThePixelsOfItsRegionOnce)
{
    for (const Outlines& o : cases())
        for (int mode : {ALTERNATE, WINDING}) {
            Canvas c(kW, kH);
            // With a pen selected, the outline would be drawn too and touch pixels along the edge
            // that are not in the region.
            SelectObject(c.dc, GetStockObject(NULL_PEN));
            SetPolyFillMode(c.dc, mode);
            // Inverting: a pixel painted twice would come back white.
            SetROP2(c.dc, R2_NOT);
            // Success is required of the degenerate outlines too, even where no pixel is to be
            // painted.
            ASSERT_TRUE(PolyPolygon(c.dc, o.pts.data(), o.counts.data(), static_cast<int>(o.counts.size())));
            // One inversion turns white into the black of the reference. A missed pixel, a doubled
            // one and one painted outside the region all show up as a difference.
            EXPECT_EQ(c.snapshot(), reference(o, mode)) << o.name << (mode == WINDING ? ", winding" : ", alternate");
        }
}

// A top-down DIB section of `bpp` bits, background and brush colours exact at
// every depth; the 8-bit one gets a palette holding both.
struct DepthCanvas {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    // The bitmap that came with the DC, kept so that the destructor can select it back.
    HGDIOBJ old = nullptr;
    explicit DepthCanvas(int bpp)
    {
        // A BITMAPINFO declares only one colour entry, so the buffer is sized for the header and a
        // full table of 256. The vector zeroes it, which leaves palette entry 0 black.
        std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
        bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi->bmiHeader.biWidth = kW;
        bi->bmiHeader.biHeight = -kH;
        bi->bmiHeader.biPlanes = 1;
        bi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
        if (bpp == 8) {
            // Tells GDI that entries 0 to 2 of the table are in use.
            bi->bmiHeader.biClrUsed = 3;
            // An RGBQUAD is ordered blue, green, red, reserved, unlike the arguments of RGB().
            bi->bmiColors[1] = {0, 255, 0, 0};    // green
            bi->bmiColors[2] = {255, 0, 255, 0};  // magenta
        }
        void* bits = nullptr;
        bm = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bm);
        RECT all{0, 0, kW, kH};
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        FillRect(dc, &all, green);
        DeleteObject(green);
    }
    ~DepthCanvas()
    {
        // The order matters: a bitmap cannot be deleted while a DC has it selected.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
};

TEST(GdiPolygon, WholeSpansAtEveryDepthStayWithinAClipOfSeveralRectangles)
{
    const std::vector<Outlines> all = cases();
    // The clip is columns 0 to 39 over the full height plus columns 55 to 96 in rows 10 to 49. A
    // span across row 20 must break at the gap of columns 40 to 54, and one across row 5 must end
    // at column 39.
    HRGN clip = CreateRectRgn(0, 0, 40, kH);
    HRGN second = CreateRectRgn(55, 10, 97, 50);
    // The union is written back into `clip`, so `second` is no longer needed afterwards.
    CombineRgn(clip, clip, second, RGN_OR);
    DeleteObject(second);
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    for (int bpp : {8, 16, 24, 32}) {
        DepthCanvas c(bpp);
        ASSERT_NE(c.bm, nullptr) << bpp;
        // The DC takes a copy, which leaves `clip` free for the hit tests below and for the next
        // depth.
        SelectClipRgn(c.dc, clip);
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SelectObject(c.dc, magenta);
        SetPolyFillMode(c.dc, WINDING);
        // Outlines that cover much of the surface among them.
        std::vector<uint32_t> expected(static_cast<size_t>(kW) * kH, 0x00FF00);
        // The outlines go onto one canvas without clearing it in between, so `expected`
        // accumulates: a pixel turns magenta with the first outline that covers it and stays so.
        for (const char* name : {"pentagram", "comb", "random 3", "huge"}) {
            auto it = std::find_if(all.begin(), all.end(), [&](const Outlines& o) { return o.name == name; });
            ASSERT_NE(it, all.end());
            PolyPolygon(c.dc, it->pts.data(), it->counts.data(), static_cast<int>(it->counts.size()));
            const std::vector<uint32_t> ref = reference(*it, WINDING);
            // The reference is drawn without a clip and the clip applied here pixel by pixel. (50,
            // 20) lies inside the pentagram but in the gap between the rectangles, so it stays
            // green.
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (ref[static_cast<size_t>(y) * kW + x] == 0 && PtInRegion(clip, x, y))
                        expected[static_cast<size_t>(y) * kW + x] = 0xFF00FF;
        }
        // The comparison takes in the pixels outside the clip too, which must still be green, so
        // the clip comes off before the capture.
        SelectClipRgn(c.dc, nullptr);
        vtest::Picture got = vtest::captureDC(c.dc);
        ASSERT_EQ(got.pixels.size(), expected.size());
        EXPECT_EQ(got.pixels, expected) << bpp << " bits a pixel";
        // Takes the magenta brush out of the DC, as it is shared by all depths and deleted after
        // the loop.
        SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    }
    DeleteObject(magenta);
    DeleteObject(clip);
}

// The screen DC paints each window it spans at the window's place, clipped
// to what shows of it.
class GdiPolygonOnScreen : public vtest::HeadlessTest {};

TEST_F(GdiPolygonOnScreen, ReachesEveryWindowAtItsPlaceAndOnlyWhereItShows)
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "PolygonFace";
    RegisterClassEx(&wc);
    // The windows overlap in columns 60 to 89 and rows 40 to 59. There the inversion must reach
    // the screen once, not once for each window.
    const RECT places[] = {{20, 10, 90, 60}, {60, 40, 140, 100}};
    std::vector<HWND> windows;
    for (const RECT& r : places) {
        windows.push_back(CreateWindowEx(0, "PolygonFace", "", WS_POPUP | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                         r.bottom - r.top, nullptr, nullptr, nullptr, nullptr));
        // Paints the window now, so that the first capture already shows its finished background.
        UpdateWindow(windows.back());
    }
    // The compared area reaches beyond both windows, which end at column 140 and row 100, so
    // screen without a window is checked too.
    const int sw = 160, sh = 120;
    const std::vector<Outlines> all = cases();
    for (const Outlines& o : all) {
        // The prefix matches "random 1" and "random 10" to "random 19", which makes 13 outlines
        // with the comb and the bow tie.
        if (o.name.rfind("random 1", 0) != 0 && o.name != "comb" && o.name != "bow tie")
            continue;
        vtest::Picture before = vtest::captureScreen();
        HDC dc = GetDC(nullptr);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SetROP2(dc, R2_NOT);
        PolyPolygon(dc, o.pts.data(), o.counts.data(), static_cast<int>(o.counts.size()));
        vtest::Picture after = vtest::captureScreen();
        // Inverting the same pixels again undoes the first call. That is checked below, and it
        // also hands the next outline an unchanged screen.
        PolyPolygon(dc, o.pts.data(), o.counts.data(), static_cast<int>(o.counts.size()));
        ReleaseDC(nullptr, dc);
        EXPECT_EQ(vtest::countDifferences(before, vtest::captureScreen()), 0) << o.name;
        // No fill mode is set on the screen DC, so the default, ALTERNATE, applies. The canvas has
        // the size of the compared area, which makes its coordinates those of the screen.
        const std::vector<uint32_t> ref = reference(o, ALTERNATE, sw, sh);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                POINT p{x, y};
                const bool shown = PtInRect(&places[0], p) || PtInRect(&places[1], p);
                const bool inside = ref[static_cast<size_t>(y) * sw + x] == 0;
                // A pixel must change exactly when the polygon covers it and a window shows there.
                // PtInRect leaves out the right and bottom edges, so column 90 no longer belongs
                // to the first window.
                ASSERT_EQ(after.at(x, y) != before.at(x, y), inside && shown) << o.name << " at " << x << "," << y;
            }
    }
    for (HWND w : windows)
        DestroyWindow(w);
    UnregisterClass("PolygonFace", nullptr);
}

}  // namespace
