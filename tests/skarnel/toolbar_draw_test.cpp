// How toolbars look: buttons in their states, frames with close boxes and
// grips in both looks, and a painted bar.
#include <gtest/gtest.h>

#include <vector>

#include "skarnel/toolbar.h"

#include "tests/skarnel/host.h"
#include "tests/support/picture.h"

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kDark = 0x7F7F7F, kFace = 0xC0C0C0;

// A button bitmap in the host's layout: every image a 6 x 6 black square at
// (5, 5) of its cell on the light grey face, its mask white around the square,
// its disabled form the same square on white; the background cell is plain.
struct ButtonBitmap {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    ButtonBitmap()
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, 690, 828);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        fill(0, 0, 690, 276, RGB(192, 192, 192));
        fill(0, 276, 690, 828, RGB(255, 255, 255));
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 30; ++col)
                for (int band = 0; band < 3; ++band) {
                    const int x = col * 23 + 5, y = band * 276 + row * 23 + 5;
                    fill(x, y, x + 6, y + 6, RGB(0, 0, 0));
                }
        // Cell 357, the bars' background, stays plain.
        fill(598, 253, 621, 276, RGB(192, 192, 192));
    }
    ~ButtonBitmap()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void fill(int l, int t, int r, int b, COLORREF c)
    {
        HBRUSH brush = CreateSolidBrush(c);
        RECT rc{l, t, r, b};
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    }
};

class ToolbarDraw : public vtest::SkarnelHostTest {
  protected:
    void TearDown() override
    {
        skarnel::gCustomizeOpen = 0;
        bOffice97Look = 0;
        bAdministrator = 0;
        XToolBar_DeleteAll();
        SkarnelHostTest::TearDown();
    }
    // Draws one 24 x 24 button at (10, 10) of a fresh canvas.
    void drawButton(vtest::Canvas& c, uint32_t state, uint32_t kind = 2, int idCtrl = 0, int masked = 1)
    {
        XToolBarInfo bar{};
        bar.flags = XTB_SIDE_TOP;
        bar.masked = masked;
        bar.buttonWidth = bar.buttonHeight = 24;
        const RECT r{10, 10, 33, 33};
        XToolBar_DrawButton(c.dc, &r, bits.dc, 1, state, kind, 0, idCtrl, &bar);
    }
    ButtonBitmap bits;
};

TEST_F(ToolbarDraw, CheckedAndPressedMakeAButtonSunkenUnlessBoth)
{
    struct Case {
        uint32_t state;
        bool sunken;
    } cases[] = {{0, false}, {1, true}, {2, true}, {1 | 2, false}, {1 | 4, false}, {1 | 2 | 4, true}};
    for (const Case& k : cases) {
        vtest::Canvas c(50, 50);
        drawButton(c, k.state, 2, 0, 0);
        // Sunken: black top-left edge and the image one pixel right and down.
        EXPECT_EQ(c.px(10, 20), k.sunken ? kBlack : kWhite) << k.state;
        EXPECT_EQ(c.px(15, 15), k.sunken ? kFace : kBlack) << k.state;
        EXPECT_EQ(c.px(21, 21), k.sunken ? kBlack : kFace) << k.state;
    }
}

TEST_F(ToolbarDraw, DisabledButtonsAreEmbossedInvertedOrNormalWhileADialogRuns)
{
    vtest::Canvas enabled(50, 50);
    drawButton(enabled, 0);
    EXPECT_EQ(enabled.px(15, 15), kBlack);

    skarnel::gCustomizeOpen = 1;
    vtest::Canvas duringDialog(50, 50);
    drawButton(duringDialog, 8);
    EXPECT_EQ(duringDialog.snapshot(), enabled.snapshot());
    skarnel::gCustomizeOpen = 0;

    vtest::Canvas embossed(50, 50);
    drawButton(embossed, 8);
    EXPECT_EQ(embossed.px(15, 15), 0x808080u);
    EXPECT_EQ(embossed.px(21, 21), kWhite);  // highlight one pixel right and down
    EXPECT_EQ(embossed.px(13, 13), kFace);

    bAdministrator = 1;
    vtest::Canvas inverted(50, 50);
    drawButton(inverted, 8);
    EXPECT_EQ(inverted.px(15, 15), kWhite);
    EXPECT_EQ(inverted.px(13, 13), 0x3F3F3Fu);
}

TEST_F(ToolbarDraw, CtrlMarkAndOpenerTriangleSitInTheCorner)
{
    vtest::Canvas mark(50, 50);
    drawButton(mark, 0, 2, 777);
    for (POINT p : {POINT{30, 30}, POINT{31, 30}, POINT{30, 31}, POINT{31, 31}})
        EXPECT_EQ(mark.px(p.x, p.y), kBlack);
    vtest::Canvas greyMark(50, 50);
    drawButton(greyMark, 8, 2, 777);
    EXPECT_EQ(greyMark.px(28, 30), kDark);
    EXPECT_EQ(greyMark.px(30, 32), kWhite);
    EXPECT_NE(greyMark.px(31, 31), kBlack);

    bOffice97Look = 1;  // no edges to hide the triangle
    vtest::Canvas opener(50, 50);
    drawButton(opener, 0, 16);
    for (int x = 28; x <= 32; ++x)
        EXPECT_EQ(opener.px(x, 31), kDark) << x;
    EXPECT_EQ(opener.px(27, 31), kFace);
    EXPECT_EQ(opener.px(32, 27), kDark);
    EXPECT_EQ(opener.px(31, 27), kFace);
    EXPECT_EQ(opener.px(33, 31), kFace);
}

TEST_F(ToolbarDraw, CloseBoxAndGripsFollowTheLookAndTheShape)
{
    struct Case {
        int look;
        uint32_t flags;
        int w, h;
        int x0;
    } cases[] = {
        {0, XTB_FLOATING, 100, 40, 0},
        {0, XTB_FLOATING, 40, 100, 28},
        {0, XTB_FLOATING | XTB_CAPTION_TOP, 100, 40, 88},
        {0, XTB_FLOATING | XTB_CAPTION_TOP | XTB_CAPTION_LEFT, 100, 40, 0},
        {1, XTB_FLOATING, 100, 40, 0},
        {1, XTB_FLOATING, 40, 100, 25},
        {1, XTB_FLOATING | XTB_CAPTION_LEFT, 40, 100, 0},
    };
    for (const Case& k : cases) {
        bOffice97Look = k.look;
        vtest::Canvas c(k.w, k.h, RGB(192, 192, 192));
        const RECT r{0, 0, k.w - 1, k.h - 1};
        XBar_DrawFrame(&r, c.dc, k.flags);
        if (k.look == 0) {
            EXPECT_EQ(c.px(k.x0 + 5, 6), kBlack) << k.x0;  // the cross
            EXPECT_EQ(c.px(k.x0 + 1, 5), kWhite) << k.x0;  // the raised square
            EXPECT_EQ(c.px(k.x0 + 3, 11), kBlack) << k.x0;
        } else {
            EXPECT_EQ(c.px(k.x0 + 6, 7), kBlack) << k.x0;
            EXPECT_EQ(c.px(k.x0 + 5, 10), kWhite) << k.x0;  // the cross's white copy
            EXPECT_EQ(c.px(k.x0 + 3, 11), kFace) << k.x0;   // no square
        }
    }
    // Grips only in the flat look: vertical along a wide docked bar, horizontal on a tall one.
    for (int look : {0, 1}) {
        bOffice97Look = look;
        vtest::Canvas wide(100, 30, RGB(192, 192, 192)), tall(30, 100, RGB(192, 192, 192));
        const RECT rw{0, 0, 99, 29}, rt{0, 0, 29, 99};
        XBar_DrawFrame(&rw, wide.dc, XTB_SIDE_TOP);
        XBar_DrawFrame(&rt, tall.dc, XTB_SIDE_LEFT);
        EXPECT_EQ(wide.px(5, 10), look ? kWhite : kFace);
        EXPECT_EQ(wide.px(9, 10), look ? kDark : kFace);
        EXPECT_EQ(tall.px(10, 8), look ? kWhite : kFace);
        EXPECT_EQ(tall.px(10, 9), look ? kDark : kFace);
    }
}

struct Painted {
    std::vector<int> codes;
};
Painted* painted = nullptr;

LRESULT paintHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == XMSG_NOTIFY && painted)
        painted->codes.push_back(reinterpret_cast<XNotify*>(w)->code);
    return DefWindowProc(h, m, w, l);
}

TEST_F(ToolbarDraw, AFloatingBarPaintsItsRowsAndAsksForStates)
{
    Painted log;
    painted = &log;
    pCtrl->hostProc = paintHost;
    bOffice97Look = 1;
    XButtonInfo items[6] = {};
    const uint32_t kinds[6] = {2, 1, 2 | 32, 1, 2, 16};
    for (int i = 0; i < 6; ++i) {
        items[i].kind = kinds[i];
        items[i].image = i + 1;
        items[i].idPlain = 400 + i;
    }
    items[2].state = 2;
    items[4].state = 8;
    items[4].idCtrl = 9;
    XToolBarInfo t{};
    t.visible = 1;
    t.id = 1000;
    t.flags = XTB_FLOATING | XTB_SIDE_TOP;
    t.itemCount = 6;
    t.items = items;
    t.bitmap = bits.bitmap;
    t.masked = 1;
    t.docked = {-1, -1, -1, -1};
    t.floating = {100, 100, 100 + 92, 100 + 57};
    t.lineBreaks = 2;  // the second separator starts a row
    t.buttonWidth = t.buttonHeight = 24;
    SelectObject(bits.dc, bits.old);  // the bar selects the bitmap itself
    HWND bar = XToolBar_Create(host, &t);
    ASSERT_TRUE(bar);
    Headless_RunUntilIdle();
    HDC dc = GetDC(bar);
    const vtest::Picture p = vtest::captureDC(dc);
    ReleaseDC(bar, dc);
    bits.old = SelectObject(bits.dc, bits.bitmap);
    painted = nullptr;

    // One state request per non-separator item and the swatch after its button.
    const std::vector<int> expected{104, 104, 105, 104, 104};
    EXPECT_EQ(log.codes, expected);
    // The separator inside the first row is etched; the one breaking the row is not drawn.
    const RECT& inRow = XToolBar_Record(bar)->items[1].rect;
    EXPECT_EQ(p.at(inRow.left, 10), kDark);
    EXPECT_EQ(p.at(inRow.left + 1, 10), kWhite);
    EXPECT_EQ(p.at(14, 30), kFace);
    EXPECT_TRUE(vtest::matchesReference(p, "skarnel/toolbar_floating.png"));
}

}  // namespace
