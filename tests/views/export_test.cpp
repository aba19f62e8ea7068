// The view saved as a BMP picture: framing at another size, the file's
// headers, the size dialog's proportions, and the refusals.
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/wingl.h"

#include "skarnel/skarnel.h"

#include "model/layer.h"
#include "model/modelview.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/export.h"
#include "views/grid.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/render/opengl.h"

#include "shell/main.h"
#include "shell/prefs.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/scene.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives an empty vector when the file cannot be opened, which the caller's size check then
// catches.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads without a bounds check: the caller makes sure first that the headers are there.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return LoadUInt32(b.data() + at); }

// Inclusive bounds that start inverted, so the first matching pixel sets all four. A colour that
// is not found leaves left at INT_MAX.
struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};

// Extent of the pixels of one colour.
Box BoxOf(const vtest::Picture& p, uint32_t colour)
{
    Box b;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if ((p.at(x, y) & 0xFFFFFF) == colour) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// Reads the file back through a memory device context. An unreadable file gives an empty picture,
// which fails the callers' size assertions.
vtest::Picture LoadBmp(const std::string& path)
{
    HBITMAP bmp = Bmp_ReadFile(path.c_str());
    vtest::Picture p;
    if (!bmp)
        return p;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    BITMAP bm{};
    GetObject(bmp, sizeof bm, &bm);
    p = vtest::captureDC(dc, 0, 0, bm.bmWidth, bm.bmHeight);
    // A bitmap cannot be deleted while it is selected in a device context, so the old one is put
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
    return p;
}

// Gives a test an output file of its own and, through Open, a scene shown in a drawing window
// inside a main window.
class ExportTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        Headless_SetScreenSize(640, 480);
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = "VTestExportMain";
        RegisterClass(&wc);
        WNDCLASS existing;
        // Registration fails if an earlier test already registered the class, and the existing
        // class serves as well.
        ASSERT_TRUE(Draw_RegisterClass() || GetClassInfo(nullptr, "VelmoraDrawClass", &existing));
        // The process id keeps test programs running side by side from writing the same file. A
        // leftover is removed so that finding the file means this test wrote it.
        path = ::testing::TempDir() + "export_" + std::to_string(getpid()) + ".bmp";
        std::remove(path.c_str());
    }
    void TearDown() override
    {
        std::remove(path.c_str());
        if (hwndMain)
            DestroyWindow(hwndMain);
        // Destroying the main window takes the drawing window with it, so both handles are cleared
        // together.
        hwndMain = hwndDraw = nullptr;
        vtest::freeTestScene();
        bPaintWithBitBlt = 0;
        HeadlessTest::TearDown();
    }
    // The scene comes first, then the windows that show it. The projection is last, once the
    // pending messages have been handled and the drawing window has its size.
    void Open(vtest::SceneView view)
    {
        vtest::buildTestScene(view, kWidth, kHeight);
        // A popup without a border, so the client area is exactly kWidth by kHeight.
        hwndMain = CreateWindowEx(0, "VTestExportMain", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(Draw_CreateWindow(hwndMain), nullptr);
        Headless_RunUntilIdle();
        vtest::projectScene();
    }
    vtest::Picture PaintWindow()
    {
        InvalidateRect(hwndDraw, nullptr, FALSE);
        // Invalidating only marks the window; the painting takes place while the queue is emptied,
        // so the capture has to come after it.
        Headless_RunUntilIdle();
        HDC dc = GetDC(hwndDraw);
        vtest::Picture p = vtest::captureDC(dc, 0, 0, kWidth, kHeight);
        ReleaseDC(hwndDraw, dc);
        return p;
    }
    // Packs a palette colour as 0xRRGGBB, the layout of the captured pixels. A COLORREF has red
    // and blue the other way round.
    static uint32_t Rgb(int index)
    {
        PALETTEENTRY e{};
        GetPaletteEntries(hPalette, static_cast<UINT>(index), 1, &e);
        return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    std::string path;
};

TEST_F(ExportTest, PictureAtAnotherSizeKeepsTheWindowsFraming)
{
    struct Case {
        vtest::SceneView view;
        int width, height;
        bool zoomedImage;  // perspective zoomed as an image: only the projected points know it
    };
    const Case cases[] = {
        {vtest::SceneView::Top, kWidth, kHeight, false},
        {vtest::SceneView::Top, kWidth / 2, kHeight / 2, false},
        {vtest::SceneView::Top, kWidth * 2, kHeight * 2, false},
        {vtest::SceneView::Perspective, kWidth / 2, kHeight / 2, false},
        {vtest::SceneView::Perspective, kWidth / 2, kHeight / 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Open(c.view);
        bGridVisible = 0;
        bShowAxe2D = 0;
        if (c.zoomedImage) {
            // With the flag at 0 the zoom changes the projected points and not the point of view,
            // so projecting again from the point of view would lose it. The flag is set back to 1
            // at the end of the round.
            bChangePovOrImage = 0;
            Model_Zoom(0.8f, &rectDrawWin);
        }
        const vtest::Picture window = PaintWindow();
        // Copies of the screen positions, to catch a save that leaves the nodes projected at the
        // picture's size.
        std::vector<float> before;
        for (int i = 0; i < pLayerCur->iNbNode; ++i)
            before.push_back(pLayerCur->pNode[i].sx);
        iBitmapWidth = c.width;
        iBitmapHeight = c.height;
        Bitmap_SaveView(path.c_str());
        const vtest::Picture picture = LoadBmp(path);
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        // Just the first case has the window's width, and there the pixels must match exactly. The
        // other cases compare extents.
        if (c.width == kWidth) {
            EXPECT_EQ(vtest::countDifferences(window, picture), 0) << "same size: the window's own pixels";
        }
        // The blue layer's extent scales with the picture about its centre.
        const double f = double(c.width) / kWidth;
        // One factor serves both directions because the sizes in the table keep the window's 4:3
        // shape. At half size f is 0.5, so an edge at x = 100 is expected at 50, give or take two
        // pixels for rounding.
        const Box w = BoxOf(window, Rgb(4)), p = BoxOf(picture, Rgb(4));
        // Without a blue pixel the bounds would still be the INT_MAX and INT_MIN start values, and
        // scaling them means nothing.
        ASSERT_NE(w.left, INT_MAX);
        EXPECT_NEAR(p.left, w.left * f, 2.0);
        EXPECT_NEAR(p.right, w.right * f, 2.0);
        EXPECT_NEAR(p.top, w.top * f, 2.0);
        EXPECT_NEAR(p.bottom, w.bottom * f, 2.0);
        // The view on screen is as it was.
        for (int i = 0; i < pLayerCur->iNbNode; ++i)
            EXPECT_FLOAT_EQ(pLayerCur->pNode[i].sx, before[static_cast<size_t>(i)]);
        EXPECT_EQ(vtest::countDifferences(window, PaintWindow()), 0);
        bChangePovOrImage = 1;
        DestroyWindow(hwndMain);
        // Cleared so that TearDown does not destroy the windows a second time after the last
        // round.
        hwndMain = hwndDraw = nullptr;
        vtest::freeTestScene();
    }
}

TEST_F(ExportTest, FileHeadersDescribeThePixelsExactly)
{
    Open(vtest::SceneView::Top);
    iBitmapWidth = 33;  // an odd width: rows are padded in the file, not in the header's sizes
    iBitmapHeight = 21;
    Bitmap_SaveView(path.c_str());
    const std::vector<uint8_t> b = ReadBytes(path);
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), b.size()) << "file size";
    EXPECT_EQ(U32(b, 6), 0u);
    // 14 bytes of file header and 40 of picture header put the first pixel at offset 54.
    EXPECT_EQ(U32(b, 10), 54u) << "no colour table at 32 bits per pixel";
    EXPECT_EQ(U32(b, 14), 40u);
    EXPECT_EQ(static_cast<int32_t>(U32(b, 18)), 33);
    EXPECT_EQ(static_cast<int32_t>(U32(b, 22)), 21) << "positive: rows bottom up";
    EXPECT_EQ(LoadInt16(b.data() + 26), 1);
    EXPECT_EQ(LoadInt16(b.data() + 28), 32);
    EXPECT_EQ(U32(b, 30), 0u) << "uncompressed";
    // A row takes 33 * 4 = 132 bytes and 21 rows take 2772; with the 54 bytes of headers the file
    // is 2826 bytes long.
    EXPECT_EQ(U32(b, 34), 33u * 4u * 21u);
    EXPECT_EQ(U32(b, 46), 0u);
    // The bottom-left pixel of the file is the picture's bottom-left.
    const vtest::Picture p = LoadBmp(path);
    ASSERT_EQ(p.height, 21);
    // Bytes 54, 55 and 56 are the first pixel's blue, green and red. Rows are stored bottom up, so
    // this is x = 0 on the last row, y = 20.
    EXPECT_EQ(p.at(0, 20) & 0xFFFFFF, (uint32_t(b[56]) << 16) | (uint32_t(b[55]) << 8) | b[54]);
}

TEST_F(ExportTest, ImpossibleSizesAndPathsLeaveNoFile)
{
    Open(vtest::SceneView::Top);
    struct Case {
        int width, height;
        const char* file;
        int messages;
    };
    const std::string missingFolder = "/nonexistent/folder/x.bmp";
    const Case cases[] = {
        {100000, 100000, nullptr, 1},        // would need 40 GB: refused with a message
        {INT_MAX, INT_MAX, nullptr, 1},      // would overflow any size computation
        {64, 48, missingFolder.c_str(), 0},  // cannot be created: silently nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The count is kept from before the save because it runs on through the cases.
        const int boxes = Headless_MessageBoxCount();
        iBitmapWidth = c.width;
        iBitmapHeight = c.height;
        // A null file name stands for the fixture's own path, where no file may appear either.
        const std::string target = c.file ? c.file : path;
        Bitmap_SaveView(target.c_str());
        EXPECT_NE(access(target.c_str(), F_OK), 0);
        EXPECT_EQ(Headless_MessageBoxCount() - boxes, c.messages);
    }
}

TEST_F(ExportTest, SizeDialogKeepsTheWindowsProportions)
{
    Open(vtest::SceneView::Top);  // 320 x 240
    // Sizes unlike the window's, to show that the dialog opens with 320 x 240 and not with the
    // values left from before.
    iBitmapWidth = 5;
    iBitmapHeight = 7;
    std::string shownWidth, shownHeight, afterWidth, afterHeight;
    coretest::DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            shownWidth = coretest::ItemText(dlg, 1435);
            shownHeight = coretest::ItemText(dlg, 1436);
            // 640 wide gives 640 * 240 / 320 = 480 high. The next step then types a height of 60,
            // which gives a width of 60 * 320 / 240 = 80.
            SetDlgItemText(dlg, 1435, "640");
        },
        [&](HWND dlg) {
            // Read one step later, when the dialog has had time to follow the typed value.
            afterHeight = coretest::ItemText(dlg, 1436);
            SetDlgItemText(dlg, 1436, "60");
        },
        [&](HWND dlg) {
            afterWidth = coretest::ItemText(dlg, 1435);
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    EXPECT_EQ(script.Run([] { return Bitmap_AskSize(); }), 1);
    EXPECT_EQ(shownWidth, "320");
    EXPECT_EQ(shownHeight, "240");
    EXPECT_EQ(afterHeight, "480");
    EXPECT_EQ(afterWidth, "80");
    EXPECT_EQ(iBitmapWidth, 80);
    EXPECT_EQ(iBitmapHeight, 60);
}

TEST_F(ExportTest, SizeDialogRefusesNonPositiveSizesAndCancelKeepsThem)
{
    Open(vtest::SceneView::Top);
    iBitmapWidth = 11;
    iBitmapHeight = 13;
    const int keepBeep = bBeep;
    // Refusals are counted by their beeps, so the sound has to be on whatever the preference was;
    // the old value is put back after the run.
    bBeep = 1;
    const int beeps = Headless_BeepCount();
    bool stillOpen = false;
    coretest::DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            SetDlgItemText(dlg, 1435, "0");
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        [&](HWND dlg) {
            // Shows that OK with a width of 0 did not end the dialog. The refusal of -4 shows in
            // the second beep and in the result, which comes from the cancel in the last step.
            stillOpen = IsWindow(dlg) && GetDlgItem(dlg, 1435) != nullptr;
            SetDlgItemText(dlg, 1436, "-4");
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        [&](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); },
    };
    // 2 is IDCANCEL; the stored 11 and 13 must survive both refused entries and the cancel.
    EXPECT_EQ(script.Run([] { return Bitmap_AskSize(); }), 2);
    bBeep = keepBeep;
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Headless_BeepCount() - beeps, 2);
    EXPECT_EQ(iBitmapWidth, 11);
    EXPECT_EQ(iBitmapHeight, 13);
}

TEST_F(ExportTest, OpenGlModeRendersIntoThePictureAndGivesTheWindowItsContextBack)
{
    Open(vtest::SceneView::Perspective);
    pCurPov->iRenderMode = 11;
    iBitmapWidth = kWidth / 2;
    iBitmapHeight = kHeight / 2;
    Bitmap_SaveView(path.c_str());
    const vtest::Picture picture = LoadBmp(path);
    ASSERT_EQ(picture.width, kWidth / 2);
    ASSERT_EQ(picture.height, kHeight / 2);
    // The scene has no facets: OpenGL clears the whole picture to the
    // background, which an unrendered bitmap would not show.
    const uint32_t back = Rgb(pCurPov->iBackColor1);
    long others = 0;
    // The top byte is masked off because it is not part of the colour.
    for (uint32_t v : picture.pixels)
        others += (v & 0xFFFFFF) != back;
    EXPECT_EQ(others, 0);
    EXPECT_NE(wglGetCurrentContext(), nullptr) << "the drawing window's context is made again";
    // Released here while the drawing window still exists, since TearDown destroys it.
    OpenGL_ReleaseContext();
    pCurPov->iRenderMode = 0;
}

}  // namespace
