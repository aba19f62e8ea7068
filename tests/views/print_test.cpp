// Printing the view into the PDF printer: the grid of pages and the page
// range, the scales, one layer per page set, the failures, the layout
// preview with its drag, and the paper format dialog.
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/print.h"

#include "shell/main.h"
#include "shell/prefs.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/needs.h"
#include "tests/support/picture.h"
#include "tests/support/scene.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
constexpr int kRenderDpi = 40;  // pages are read back at this resolution

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

struct Page {
    int width = 0, height = 0;
    std::vector<unsigned char> grey;
    std::vector<unsigned char> rgb;
    bool ink(int x, int y) const { return grey[static_cast<size_t>(y) * width + x] < 200; }
};

bool ReadPpm(const std::string& path, Page& out)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out.width >> out.height >> maxValue;
    in.get();
    if (!in || magic != "P6" || maxValue != 255 || out.width <= 0 || out.height <= 0)
        return false;
    std::vector<unsigned char>& rgb = out.rgb;
    rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    out.grey.resize(rgb.size() / 3);
    for (size_t i = 0; i < out.grey.size(); ++i)
        out.grey[i] = static_cast<unsigned char>((rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) / 3);
    return static_cast<bool>(in);
}

// Every page of the PDF as a grey picture, in order.
std::vector<Page> RenderPdf(const std::string& pdf)
{
    std::vector<Page> pages;
    const std::string prefix = pdf + ".page";
    const std::string command =
        "/usr/bin/pdftoppm -r " + std::to_string(kRenderDpi) + " '" + pdf + "' '" + prefix + "'";
    if (std::system(command.c_str()) != 0)
        return pages;
    for (int n = 1;; ++n) {
        const std::string file = prefix + "-" + std::to_string(n) + ".ppm";
        Page p;
        if (!ReadPpm(file, p))
            break;
        std::remove(file.c_str());
        pages.push_back(std::move(p));
    }
    return pages;
}

struct Extent {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};

class PrintTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        VTEST_NEED(access("/usr/bin/pdftoppm", X_OK) == 0, "pdftoppm (poppler-utils) is not installed");
        Headless_SetScreenSize(640, 480);
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = "VTestPrintMain";
        RegisterClass(&wc);
        WNDCLASS existing;
        ASSERT_TRUE(Draw_RegisterClass() || GetClassInfo(nullptr, "VelmoraDrawClass", &existing));
        pdf = ::testing::TempDir() + "print_view_" + std::to_string(getpid()) + ".pdf";
        std::remove(pdf.c_str());
        vtest::buildTestScene(vtest::SceneView::Top, kWidth, kHeight);
        hwndMain = CreateWindowEx(0, "VTestPrintMain", "Essai", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(Draw_CreateWindow(hwndMain), nullptr);
        Headless_RunUntilIdle();
        // Lines of a millimetre, so that they still show at the reading resolution.
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            if (pLayer[i])
                pLayer[i]->iPrintWidth = 100;
        vtest::projectScene();
        iPrintPagesX = iPrintPagesY = 1;
        bPrintAutoScale = bPrintCentre = bPrintByGroup = 1;
        flPrintScale = 1.0f;
        flPrintPreviewRatio = 1.0f;
        printLayout.flPreviewFrameH = printLayout.flPreviewFrameV = 0.0f;
        ChoosePdf(pdf);
    }
    void TearDown() override
    {
        std::remove(pdf.c_str());
        GlobalFree(printLayout.hDevMode);
        GlobalFree(printLayout.hDevNames);
        printLayout = PrintLayout{};
        if (hwndMain)
            DestroyWindow(hwndMain);
        hwndMain = hwndDraw = nullptr;
        vtest::freeTestScene();
        HeadlessTest::TearDown();
    }
    static void ChoosePdf(const std::string& file)
    {
        COMMDLGANSWER answer{};
        answer.printer = "PDF";
        answer.outputFile = file.c_str();
        CommDlg_QueueAnswer(&answer);
        ASSERT_EQ(Print_ChoosePrinter(1), 1);
    }
    // Pages across x down put side by side; the extent of their ink.
    static Extent InkOfMosaic(const std::vector<Page>& pages, int across)
    {
        Extent e;
        for (size_t n = 0; n < pages.size(); ++n) {
            const Page& p = pages[n];
            const int ox = static_cast<int>(n % across) * p.width, oy = static_cast<int>(n / across) * p.height;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < p.width; ++x)
                    if (p.ink(x, y)) {
                        e.left = std::min(e.left, ox + x);
                        e.right = std::max(e.right, ox + x);
                        e.top = std::min(e.top, oy + y);
                        e.bottom = std::max(e.bottom, oy + y);
                    }
        }
        return e;
    }
    static long Differences(const Page& a, const Page& b)
    {
        if (a.width != b.width || a.height != b.height)
            return -1;
        long n = 0;
        for (size_t i = 0; i < a.rgb.size(); ++i)
            n += std::abs(a.rgb[i] - b.rgb[i]) > 40;
        return n;
    }
    std::string pdf;
};

TEST_F(PrintTest, GridOfPagesHoldsTheCentredDrawingAndARangePrintsOnlyItsPages)
{
    iPrintPagesX = iPrintPagesY = 2;
    std::vector<float> before;
    for (int i = 0; i < pLayerCur->iNbNode; ++i) {
        before.push_back(pLayerCur->pNode[i].sx);
        before.push_back(pLayerCur->pNode[i].sy);
    }
    const float mediaH = flCurMediaHRes;
    ASSERT_EQ(Print_PrintView(0), 1);
    const std::vector<Page> all = RenderPdf(pdf);
    ASSERT_EQ(all.size(), 4u);
    // The drawing spreads over the four pages as one picture: 95 % of the
    // tighter axis (the width here), its middle at the middle of all pages.
    const Extent e = InkOfMosaic(all, 2);
    const int totalW = 2 * all[0].width, totalH = 2 * all[0].height;
    EXPECT_NEAR(e.right - e.left, 0.95 * totalW, 4.0);
    EXPECT_LT(e.bottom - e.top, 0.95 * totalH);
    EXPECT_NEAR((e.left + e.right) / 2.0, totalW / 2.0, 3.0);
    EXPECT_NEAR((e.top + e.bottom) / 2.0, totalH / 2.0, 3.0);
    // The view on screen is untouched.
    for (int i = 0; i < pLayerCur->iNbNode; ++i) {
        EXPECT_EQ(pLayerCur->pNode[i].sx, before[2 * static_cast<size_t>(i)]);
        EXPECT_EQ(pLayerCur->pNode[i].sy, before[2 * static_cast<size_t>(i) + 1]);
    }
    EXPECT_EQ(flCurMediaHRes, mediaH);
    EXPECT_EQ(printLayout.iPageOffsetH, 0);
    EXPECT_EQ(printLayout.iPageOffsetV, 0);

    // Pages 2 to 3: the top right and the bottom left.
    std::remove(pdf.c_str());
    COMMDLGANSWER answer{};
    answer.fromPage = 2;
    answer.toPage = 3;
    CommDlg_QueueAnswer(&answer);
    ASSERT_EQ(Print_PrintView(1), 1);
    const std::vector<Page> range = RenderPdf(pdf);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(Differences(range[0], all[1]), 0);
    EXPECT_EQ(Differences(range[1], all[2]), 0);
    EXPECT_GT(Differences(all[1], all[2]), 0) << "the two pages differ at all";

    // A cancelled dialog prints nothing.
    std::remove(pdf.c_str());
    COMMDLGANSWER cancel{};
    cancel.cancel = TRUE;
    CommDlg_QueueAnswer(&cancel);
    EXPECT_EQ(Print_PrintView(1), 0);
    EXPECT_NE(access(pdf.c_str(), F_OK), 0);
}

// Facets that cross each other are cut into pieces by the painter and the
// BSP renderer. A page shows one drawing, every piece in its place and
// nothing at the page's corner, and the screen repaints as it was.
TEST_F(PrintTest, ARenderedViewPrintsOneDrawingWithItsCutPiecesInPlace)
{
    Layer* layer = vtest::addLayer(7, 2);
    ASSERT_NE(layer, nullptr);
    const float corners[2][4][3] = {{{-4, -2, -1}, {4, -2, 1}, {4, 2, 1}, {-4, 2, -1}},
                                    {{-4, -2, 1}, {4, -2, -1}, {4, 2, -1}, {-4, 2, 1}}};
    for (const auto& quad : corners) {
        const int first = layer->iNbNode;
        for (const auto& c : quad)
            Node_Add(layer, c[0], c[1], c[2], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        ASSERT_GE(Facet_Add(layer, 1, 2, 4, first, first + 1, first + 2, first + 3, nullptr, 0, 0), 0);
    }
    layer->iPrintWidth = 100;
    Model_CalculLayerExtrema(layer);
    for (int mode : {RENDER_PAINTER, RENDER_BSP}) {
        SCOPED_TRACE(mode);
        povPers.iRenderMode = mode;
        vtest::projectScene();
        // The screen is painted first: its pieces are cut at screen positions.
        InvalidateRect(hwndDraw, nullptr, FALSE);
        UpdateWindow(hwndDraw);
        ASSERT_GT(pLayer[1]->iNbFacet, 0) << "the crossing facets are cut";
        HDC screen = GetDC(hwndDraw);
        const vtest::Picture before = vtest::captureDC(screen);
        ReleaseDC(hwndDraw, screen);

        std::remove(pdf.c_str());
        ASSERT_EQ(Print_PrintView(0), 1);
        const std::vector<Page> pages = RenderPdf(pdf);
        ASSERT_EQ(pages.size(), 1u);
        // Only the facets are drawn in these modes: the ink is where the page
        // puts the facets' corners, and nowhere else.
        HDC printer = Print_GetPrinterDC();
        ASSERT_NE(printer, nullptr);
        const float toPage = float(kRenderDpi) / float(GetDeviceCaps(printer, LOGPIXELSX));
        DeleteDC(printer);
        const PrintLayout& l = printLayout;
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
        for (int k = 0; k < layer->iNbNode; ++k) {
            const Node& n = layer->pNode[k];
            left = std::min(left, (l.flScaleX * n.sx + l.flCentreH) * toPage);
            right = std::max(right, (l.flScaleX * n.sx + l.flCentreH) * toPage);
            top = std::min(top, (l.flScaleY * n.sy + l.flCentreV) * toPage);
            bottom = std::max(bottom, (l.flScaleY * n.sy + l.flCentreV) * toPage);
        }
        // Any colour but the paper's counts: a facet may be a pale one.
        Extent e;
        const Page& page = pages[0];
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x)
                if (page.grey[static_cast<size_t>(y) * page.width + x] < 250) {
                    e.left = std::min(e.left, x);
                    e.right = std::max(e.right, x);
                    e.top = std::min(e.top, y);
                    e.bottom = std::max(e.bottom, y);
                }
        EXPECT_NEAR(e.left, left, 2.0);
        EXPECT_NEAR(e.right, right, 2.0);
        EXPECT_NEAR(e.top, top, 2.0);
        EXPECT_NEAR(e.bottom, bottom, 2.0);

        InvalidateRect(hwndDraw, nullptr, FALSE);
        UpdateWindow(hwndDraw);
        screen = GetDC(hwndDraw);
        EXPECT_EQ(vtest::countDifferences(before, vtest::captureDC(screen)), 0);
        ReleaseDC(hwndDraw, screen);
    }
}

TEST_F(PrintTest, ScalesFollowTheModeTheResolutionsAndThePreviewShare)
{
    flScreenHRes = flScreenVRes = 65.0f;
    RECT box;
    ASSERT_TRUE(Model_CalculScreenExtrema(&box, &rectDrawWin));
    const float bw = float(box.right - box.left), bh = float(box.bottom - box.top);
    struct Case {
        int automatic;
        float scale, dpi, k;
        float expected;
    };
    const float fit = std::min(0.95f * 4000 / bw, 0.95f * 3000 / bh);
    const Case cases[] = {
        {0, 1.0f, 600, 1.0f, 600.0f / 65.0f},
        {0, 2.0f, 300, 1.0f, 2 * 300.0f / 65.0f},
        {0, 1.0f, 600, 0.1f, 0.1f * 600.0f / 65.0f},  // the preview is a tenth of the print
        {0, 0.0f, 600, 1.0f, fit},                    // no manual scale: automatic
        {1, 5.0f, 600, 1.0f, fit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.automatic << " " << c.scale << " " << c.k);
        bPrintAutoScale = c.automatic;
        flPrintScale = c.scale;
        ASSERT_EQ(Print_Place(4000, 3000, c.dpi, c.dpi, c.k, c.k), 1);
        EXPECT_FLOAT_EQ(printLayout.flScaleX, c.expected);
        EXPECT_FLOAT_EQ(printLayout.flScaleY, c.expected);
        // Centred: the middle of the drawing at the middle of the target.
        Node middle{};
        middle.sx = (box.left + box.right) / 2.0f;
        middle.sy = (box.top + box.bottom) / 2.0f;
        Print_ScreenToPrinter(&middle);
        EXPECT_NEAR(middle.sx, 2000.0f, 0.5f);
        EXPECT_NEAR(middle.sy, 1500.0f, 0.5f);
        Print_PrinterToScreen(&middle);
        EXPECT_NEAR(middle.sx, (box.left + box.right) / 2.0f, 1e-3f);
        if (c.automatic || c.scale <= 0.0f)
            EXPECT_FLOAT_EQ(Print_GetScaleRatio(), fit / (600.0f / 65.0f));
        else
            EXPECT_FLOAT_EQ(Print_GetScaleRatio(), c.scale);
    }
}

TEST_F(PrintTest, ByLayerPrintsEachLayerOnItsOwnPagesInWireframeOnly)
{
    bPrintByGroup = 0;
    struct Case {
        int renderMode;
        size_t pages;
    };
    const Case cases[] = {{0, 3}, {1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderMode);
        std::remove(pdf.c_str());
        pCurPov->iRenderMode = c.renderMode;
        ASSERT_EQ(Print_PrintView(0), 1);
        const std::vector<Page> pages = RenderPdf(pdf);
        EXPECT_EQ(pages.size(), c.pages);
        // The scene has no facets: only the wireframe shows ink, one layer a page.
        if (c.renderMode == 0 && pages.size() == 3) {
            for (const Page& p : pages)
                EXPECT_NE(InkOfMosaic({p}, 1).left, INT_MAX) << "every page shows its layer";
            EXPECT_GT(Differences(pages[0], pages[1]), 0);
            EXPECT_GT(Differences(pages[1], pages[2]), 0);
        }
    }
    pCurPov->iRenderMode = 0;
}

TEST_F(PrintTest, RefusedDocumentShowsTheErrorAndAnEmptyViewPrintsNothing)
{
    ChoosePdf("/nonexistent/folder/view.pdf");
    const int boxes = Headless_MessageBoxCount();
    EXPECT_EQ(Print_PrintView(0), 0);
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_EQ(std::string(Headless_MessageBoxText(boxes)).rfind("Erreur pendant l'impression\n\n", 0), 0u);
    EXPECT_STREQ(Headless_MessageBoxCaption(boxes), "Attention");

    ChoosePdf(pdf);
    Layer_DeleteAll();
    EXPECT_EQ(Print_PrintView(0), 0);
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_NE(access(pdf.c_str(), F_OK), 0);
}

// A printer chosen earlier and gone since printed nothing, without a word.
TEST_F(PrintTest, APrinterThatIsGoneIsToldAndPrintsNothing)
{
    COMMDLGANSWER gone{};
    gone.printer = "Imprimante disparue";
    CommDlg_QueueAnswer(&gone);
    ASSERT_EQ(Print_ChoosePrinter(1), 1);
    const int boxes = Headless_MessageBoxCount();
    EXPECT_EQ(Print_PrintView(0), 0);
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_EQ(std::string(Headless_MessageBoxText(boxes))
                  .rfind("Erreur pendant l'impression\n\nThe printer cannot be found.", 0),
              0u);
    EXPECT_NE(access(pdf.c_str(), F_OK), 0);
}

// A print that could not be written (a full disk) was abandoned without a
// word, or at the end of the document shown as a broken invariant.
TEST_F(PrintTest, APrintThatCannotBeWrittenSaysWhyAndLeavesNoFile)
{
    // Writes past the first kilobytes of a file fail, as on a full disk.
    struct sigaction ignore {
    }, keptAction{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &keptAction), 0);
    rlimit kept{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
    rlimit small = kept;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int boxes = Headless_MessageBoxCount();
    const int printed = Print_PrintView(0);
    setrlimit(RLIMIT_FSIZE, &kept);
    sigaction(SIGXFSZ, &keptAction, nullptr);

    EXPECT_EQ(printed, 0);
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_EQ(std::string(Headless_MessageBoxText(boxes)).rfind("Erreur pendant l'impression\n\n", 0), 0u);
    EXPECT_NE(access(pdf.c_str(), F_OK), 0);
}

TEST_F(PrintTest, PreviewFramesNumberedPagesAndADragMovesThePrintedDrawing)
{
    iPrintPagesX = iPrintPagesY = 2;
    vtest::Picture preview;
    RECT button{};
    std::string shownH, caption;
    coretest::DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            HWND b = GetDlgItem(dlg, 1224);
            UpdateWindow(b);
            GetClientRect(b, &button);
            HDC dc = GetDC(b);
            preview = vtest::captureDC(dc, 0, 0, button.right, button.bottom);
            ReleaseDC(b, dc);
            char text[256] = "";
            GetWindowText(dlg, text, sizeof text);
            caption = text;
            // Drag the preview 10 pixels to the right.
            POINT p = {button.right / 2, button.bottom / 2};
            ClientToScreen(b, &p);
            Headless_MouseMove(p.x, p.y);
            Headless_MouseDown(0);
            Headless_MouseMove(p.x + 10, p.y);
            Headless_MouseUp(0);
        },
        [&](HWND dlg) {
            shownH = coretest::ItemText(dlg, 318);
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    EXPECT_EQ(script.Run([] { return Print_PageSetup(); }), 1);
    // 2480 pixels at 300 dots per inch, truncated to whole millimetres.
    EXPECT_EQ(caption, "Mise en Page avant Impression (209mm X 297mm)");
    ASSERT_GT(preview.width, 0);
    // Four pages side by side: black frame lines cross in the middle of the
    // preview, which keeps the printed proportions (two A4 pages by two).
    int pw = std::min(static_cast<int>(2.0 * 2480 / flPrintPreviewRatio), static_cast<int>(button.right) - 1);
    int ph = std::min(static_cast<int>(2.0 * 3508 / flPrintPreviewRatio), static_cast<int>(button.bottom) - 1);
    pw -= pw % 2;
    ph -= ph % 2;
    EXPECT_EQ(preview.at(pw / 2, ph / 4) & 0xFFFFFF, 0u) << "frame between the columns";
    EXPECT_EQ(preview.at(pw / 4, ph / 2) & 0xFFFFFF, 0u) << "frame between the rows";
    // Each page carries its number in black at its top left corner.
    for (int page = 0; page < 4; ++page) {
        const int x0 = (page % 2) * (pw / 2) + 3, y0 = (page / 2) * (ph / 2) + 3;
        int black = 0;
        for (int y = y0; y < y0 + 10; ++y)
            for (int x = x0; x < x0 + 8; ++x)
                black += (preview.at(x, y) & 0xFFFFFF) == 0;
        EXPECT_GT(black, 3) << "number of page " << page + 1;
    }
    EXPECT_EQ(preview.at(button.right - 2, button.bottom - 2) & 0xFFFFFF, 0xC0C0C0u) << "grey outside the pages";
    // The drawing shows: some pixels are neither white, grey nor black.
    long drawn = 0;
    for (uint32_t v : preview.pixels) {
        v &= 0xFFFFFF;
        drawn += v != 0xFFFFFF && v != 0xC0C0C0 && v != 0;
    }
    EXPECT_GT(drawn, 50);

    EXPECT_EQ(shownH, "10");
    EXPECT_FLOAT_EQ(printLayout.flPreviewFrameH, 10.0f);
    // Printing moves the drawing by 10 preview pixels in printer pixels.
    iPrintPagesX = iPrintPagesY = 1;
    const float ratio = flPrintPreviewRatio;
    ASSERT_EQ(Print_PrintView(0), 1);
    EXPECT_FLOAT_EQ(printLayout.flFrameH, 10.0f * ratio);
}

TEST_F(PrintTest, PaperFormatDialogSwapsLandscapeAndTurnsCustomWhenTyped)
{
    const int keepBeep = bBeep;
    bBeep = 1;
    struct Case {
        PaperFormat start;
        std::vector<std::function<void(HWND)>> steps;
        PaperFormat expected;
        int beeps;
    };
    auto ok = [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); };
    const Case cases[] = {
        // "A3" then "Paysage".
        {{156, 267, 0},
         {[](HWND d) { coretest::Click(d, 301); }, [](HWND d) { coretest::Click(d, 316); }, ok},
         {366, 267, PAPER_LANDSCAPE},
         0},
        // A landscape A4 is recognised; typing a width makes it custom.
        {{267, 156, PAPER_LANDSCAPE},
         {[](HWND d) { SetDlgItemText(d, 312, "100"); }, ok},
         {100, 156, PAPER_CUSTOM | PAPER_LANDSCAPE},
         0},
        // Sizes of no standard format open as custom; a bad height beeps first.
        {{123, 456, 0},
         {[](HWND d) { SetDlgItemText(d, 313, "x"); }, ok, [](HWND d) { SetDlgItemText(d, 313, "457"); }, ok},
         {123, 457, PAPER_CUSTOM},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.iWidth);
        PaperFormat f = c.start;
        const int beeps = Headless_BeepCount();
        coretest::DialogScript script;
        script.steps = c.steps;
        EXPECT_EQ(script.Run([&] { return Size_EditImageFormat(&f); }), 1);
        EXPECT_EQ(f.iWidth, c.expected.iWidth);
        EXPECT_EQ(f.iHeight, c.expected.iHeight);
        EXPECT_EQ(f.iFlags, c.expected.iFlags);
        EXPECT_EQ(Headless_BeepCount() - beeps, c.beeps);
    }
    // Cancel keeps the record.
    PaperFormat f = {156, 267, 0};
    coretest::DialogScript cancel;
    cancel.steps = {[](HWND d) { coretest::Click(d, 304); }, [](HWND d) { PostMessage(d, WM_COMMAND, IDCANCEL, 0); }};
    EXPECT_EQ(cancel.Run([&] { return Size_EditImageFormat(&f); }), 2);
    EXPECT_EQ(f.iWidth, 156);
    bBeep = keepBeep;
}

}  // namespace
