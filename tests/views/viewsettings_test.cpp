// The background, grid and axis settings: each control of their dialogs
// changes the drawing window as its reference picture shows, the grid sized to
// the model, and the checks the grid dialog makes before it stores a grid.
#include <functional>
#include <string>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/layer.h"
#include "model/node.h"
#include "model/toolstate.h"

#include "views/background.h"
#include "views/draw.h"
#include "views/grid.h"
#include "views/mydraw.h"
#include "views/numfield.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/viewsettings.h"

#include "dimensions/brush.h"

#include "shell/main.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/scene.h"

namespace {

using coretest::DialogScript;
using coretest::ItemText;

// One size serves the scene, the main window and the captured picture; the reference pictures
// depend on it.
constexpr int kWidth = 160, kHeight = 120;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A step that sends a control's notification the way a user's action does.
std::function<void(HWND)> Click(int id)
{
    return [id](HWND dlg) { PostMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(dlg, id))); };
}
// CB_SETCURSEL sends no notification, so the step posts CBN_SELCHANGE itself, as a user's choice
// in the list would.
std::function<void(HWND)> Choose(int combo, int index)
{
    return [=](HWND dlg) {
        SendDlgItemMessage(dlg, combo, CB_SETCURSEL, WPARAM(index), 0);
        PostMessage(dlg, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, combo)));
    };
}
// TBM_SETPOS moves the thumb silently, so WM_VSCROLL follows it. The position is not packed into
// the message, whose high word is 0: the dialog has to ask the slider for it.
std::function<void(HWND)> Slide(int slider, int position)
{
    return [=](HWND dlg) {
        SendDlgItemMessage(dlg, slider, TBM_SETPOS, TRUE, position);
        PostMessage(dlg, WM_VSCROLL, SB_THUMBPOSITION, LPARAM(GetDlgItem(dlg, slider)));
    };
}
// The closure keeps the pointer and not a copy of the text, so `text` must live until the step
// runs. String literals do.
std::function<void(HWND)> Type(int field, const char* text)
{
    return [=](HWND dlg) { SetDlgItemText(dlg, field, text); };
}
// CheckDlgButton changes the box without a BN_CLICKED, so what the dialog does on a click is not
// run; the state counts when it is read.
std::function<void(HWND)> Check(int box, bool on)
{
    return [=](HWND dlg) { CheckDlgButton(dlg, box, on ? BST_CHECKED : BST_UNCHECKED); };
}
// In the colour picker a swatch opened: releases the mouse over the cell of
// `target`. The picker puts the pointer on the current colour's cell; its
// cells are 11 pixels apart and the grid runs down columns of sixteen.
std::function<void(HWND)> Pick(int target)
{
    return [=](HWND) {
        // The move is the difference between two cells, added to the pointer's screen position.
        // From colour 24 (column 1, row 8) to colour 100 (column 6, row 4) it goes 5 * 11 = 55
        // pixels right and 44 up. The client position serves just to find the current cell, so the
        // pointer must already be inside the window that holds the mouse capture.
        const int pitch = 11;
        POINT p{};
        GetCursorPos(&p);
        POINT inside = p;
        ScreenToClient(GetCapture(), &inside);
        const int column = inside.x / pitch, row = inside.y / pitch;
        Headless_MouseDown(0);
        Headless_MouseMove(p.x + (target / 16 - column) * pitch, p.y + (target % 16 - row) * pitch);
        Headless_MouseUp(0);
    };
}
// Posted rather than sent: the step returns before the dialog closes, and messages posted earlier
// to the dialog are handled first.
std::function<void(HWND)> Ok()
{
    return [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); };
}

// Prepares what the settings dialogs and the drawing window need. SetUp makes the surface and the
// window classes, and Open then builds a scene and its windows, once or several times per test. A
// test that opens again in a loop destroys the windows and frees the scene itself at the end of
// each pass.
class ViewSettingsTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        Headless_SetScreenSize(800, 600);
        ASSERT_EQ(Skarnel_Init(), 1);  // the colour picker's windows
        ASSERT_TRUE(MyDraw_CreateSurface());
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = "VTestSettingsMain";
        RegisterClass(&wc);
        WNDCLASS existing;
        // The tests share a process, so an earlier one may already have registered the drawing
        // class. Registering it again then fails, and finding the existing class is good enough.
        ASSERT_TRUE(Draw_RegisterClass() || GetClassInfo(nullptr, "VelmoraDrawClass", &existing));
    }
    void TearDown() override
    {
        // gtest runs TearDown even after a failed assertion in SetUp, and a test may have closed
        // its windows itself, so there may be no main window here.
        if (hwndMain)
            DestroyWindow(hwndMain);
        hwndMain = hwndDraw = nullptr;
        vtest::freeTestScene();
        MyDraw_FreeSurface();
        Skarnel_Exit();
        HeadlessTest::TearDown();
    }
    void Open(vtest::SceneView view)
    {
        vtest::buildTestScene(view, kWidth, kHeight);
        // Fixed palette indices for the grid and the axes, so the pictures do not depend on what
        // an earlier test chose.
        iGridColour = 24;
        iSubGridColour = 26;
        iAxisColour[0] = 2, iAxisColour[1] = 3, iAxisColour[2] = 4;
        hwndMain = CreateWindowEx(0, "VTestSettingsMain", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(Draw_CreateWindow(hwndMain), nullptr);
        Headless_RunUntilIdle();
        // Projected last, when the drawing window exists and the messages of its creation have
        // been handled.
        vtest::projectScene();
    }
    vtest::Picture Paint()
    {
        // Invalidates the whole window and lets the paint message run before the pixels are read;
        // otherwise the picture could show the state before the dialog.
        InvalidateRect(hwndDraw, nullptr, FALSE);
        Headless_RunUntilIdle();
        HDC dc = GetDC(hwndDraw);
        vtest::Picture p = vtest::captureDC(dc, 0, 0, kWidth, kHeight);
        ReleaseDC(hwndDraw, dc);
        return p;
    }
    // A small picture on the clipboard: a yellow block with a black bar.
    static void PictureOnClipboard()
    {
        HDC screen = GetDC(nullptr);
        // Made compatible with the screen and not with the memory DC, which starts out with a
        // monochrome bitmap and would give a monochrome one.
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 30);
        HDC dc = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 40, 30, WHITENESS);
        RECT all{0, 0, 40, 30}, bar{0, 12, 40, 18};
        HBRUSH yellow = CreateSolidBrush(RGB(255, 220, 0));
        FillRect(dc, &all, yellow);
        FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        DeleteObject(yellow);
        // The bitmap has to leave the memory DC before it goes to the clipboard.
        SelectObject(dc, old);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // From here on the system owns the bitmap, which is why it is not deleted.
        SetClipboardData(CF_BITMAP, bitmap);
        CloseClipboard();
    }
};

// ---- each control as the window shows it ---------------------------------------------

TEST_F(ViewSettingsTest, EachControlChangesTheWindowAsItsPictureShows)
{
    // The dialog matters for reading the ids too, since each numbers its own controls: 300 is the
    // grid's show box in the grid dialog, and a colour button in the axes dialog.
    enum Dialog { Background, Grid, Axes };
    struct Case {
        const char* reference;
        Dialog dialog;
        vtest::SceneView view;
        std::vector<std::function<void(HWND)>> steps;
    };
    // A Click on a colour button opens the picker, so a Pick comes right after it and ignores the
    // dialog's handle. In the background dialog, list 501 takes the kind as its index, and slider
    // 504 at 70 stands for a share of 100 - 70 = 30.
    const std::vector<Case> cases = {
        {"views/settings_background_colour.png", Background, vtest::SceneView::Top, {Click(502), Pick(40), Ok()}},
        {"views/settings_background_two_colours.png",
         Background,
         vtest::SceneView::Top,
         {Choose(501, 1), Click(503), Pick(70), Slide(504, 70), Ok()}},
        {"views/settings_background_horizon.png",
         Background,
         vtest::SceneView::Top,
         {Choose(501, 2), Click(502), Pick(130), Click(507), Click(508), Ok()}},
        {"views/settings_background_clipboard.png", Background, vtest::SceneView::Top, {Choose(501, 4), Ok()}},
        {"views/settings_background_clipboard_stretched.png",
         Background,
         vtest::SceneView::Top,
         {Choose(501, 5), Ok()}},
        {"views/settings_grid_steps.png", Grid, vtest::SceneView::Top, {Type(301, "2"), Type(302, "5"), Ok()}},
        {"views/settings_grid_secondary.png",
         Grid,
         vtest::SceneView::Top,
         {Check(318, true), Type(319, "4"), Click(323), Pick(56), Ok()}},
        {"views/settings_grid_area.png",
         Grid,
         vtest::SceneView::Top,
         {Type(311, "-4"), Type(314, "12"), Type(312, "-8"), Type(315, "-6"), Ok()}},
        {"views/settings_grid_hidden.png", Grid, vtest::SceneView::Top, {Check(300, false), Ok()}},
        {"views/settings_grid_colour.png", Grid, vtest::SceneView::Top, {Click(322), Pick(100), Ok()}},
        {"views/settings_grid_cube.png", Grid, vtest::SceneView::Perspective, {Check(324, true), Type(307, "3"), Ok()}},
        {"views/settings_axes_colours.png",
         Axes,
         vtest::SceneView::Top,
         {Click(300), Pick(6), Click(301), Pick(7), Ok()}},
    };
    // Filled once for the whole table: the two clipboard kinds, 4 and 5, both read this picture.
    PictureOnClipboard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        Open(c.view);
        DialogScript script;
        script.steps = c.steps;
        int result = script.Run([&] {
            switch (c.dialog) {
            case Background: return Fond_EditBackground();
            case Grid: return Grid_EditSettings();
            default: return Axes_EditColours();
            }
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(vtest::matchesReference(Paint(), c.reference));
        // Each case gets a new window and scene, so a view or window left by one does not carry
        // over into the next.
        DestroyWindow(hwndMain);
        hwndMain = hwndDraw = nullptr;
        vtest::freeTestScene();
    }
}

// ---- background ------------------------------------------------------------------------

TEST_F(ViewSettingsTest, ChoosingAKindSetsTheShareAndCancelKeepsThePointOfView)
{
    Open(vtest::SceneView::Top);
    // In these cases kinds 1 and 2 end with a share of 50 and kinds 0 and 3 with 0, whatever the
    // share was before. Kind 1 starts from 0 and kind 2 from 30 to show that the old value is not
    // kept.
    struct Case {
        int kind, shareBefore, shareAfter;
    } cases[] = {{2, 30, 50}, {1, 0, 50}, {0, 30, 0}, {3, 50, 0}};
    for (const Case& c : cases) {
        // Kind 4 is none of the kinds tested, so every choice is a real change.
        pCurPov->iBackgroundKind = 4;
        pCurPov->iHorizonShare = c.shareBefore;
        int slider = -1;
        bool rampsShown = false;
        DialogScript script;
        // The controls are read in a step of their own, after the posted choice has been handled
        // and before OK closes the dialog.
        script.steps = {Choose(501, c.kind), [&](HWND dlg) {
                            slider = int(SendDlgItemMessage(dlg, 504, TBM_GETPOS, 0, 0));
                            rampsShown = IsWindowVisible(GetDlgItem(dlg, 505));
                            PostMessage(dlg, WM_COMMAND, IDOK, 0);
                        }};
        EXPECT_EQ(script.Run(Fond_EditBackground), IDOK);
        EXPECT_EQ(pCurPov->iBackgroundKind, c.kind);
        EXPECT_EQ(pCurPov->iHorizonShare, c.shareAfter) << c.kind;
        // The slider runs against the share: a vertical trackbar has its lowest position at the
        // top. A share of 50 puts it at 50, a share of 0 at 100.
        EXPECT_EQ(slider, 100 - c.shareAfter);
        EXPECT_EQ(rampsShown, c.kind == 2);
    }
    // The loop left kind 3 and share 0. The cancelled run picks kind 2 and position 10, which
    // would mean a share of 90, so both fields would show a change that was kept.
    const Pov before = *pCurPov;
    DialogScript cancel;
    cancel.steps = {Choose(501, 2), Slide(504, 10), [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); }};
    EXPECT_EQ(cancel.Run(Fond_EditBackground), IDCANCEL);
    EXPECT_EQ(pCurPov->iBackgroundKind, before.iBackgroundKind);
    EXPECT_EQ(pCurPov->iHorizonShare, before.iHorizonShare);
}

TEST_F(ViewSettingsTest, ThePatternKindAsksThePatternPickerAndPaintsThePattern)
{
    Open(vtest::SceneView::Top);
    // Static, because the chooser is a lambda without captures and could not write to an ordinary
    // local variable.
    static int asked = -1;
    Fond_SetPatternChooser([](HWND, int current) {
        asked = current;
        return 7;
    });
    Background_SetPatternBrushMaker(Brush_MakePatternBrush);
    pCurPov->iBackPattern = 3;
    DialogScript script;
    // With kind 3 chosen, button 502 asks the pattern chooser and not the colour picker, so no
    // Pick follows. The chooser is handed the current pattern, 3, and its answer, 7, is stored.
    script.steps = {Choose(501, 3), Click(502), Ok()};
    EXPECT_EQ(script.Run(Fond_EditBackground), IDOK);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(pCurPov->iBackPattern, 7);
    EXPECT_TRUE(vtest::matchesReference(Paint(), "views/settings_background_pattern.png"));
    // Both hooks are global and would still be in place for the next test.
    Fond_SetPatternChooser(nullptr);
    Background_SetPatternBrushMaker(nullptr);
}

// ---- grid ------------------------------------------------------------------------------

TEST_F(ViewSettingsTest, FittingTheGridToTheModel)
{
    // The values expected on the X axis. A model over 0..100 gets a tenth more on each side: -10
    // to 110, a size of 120, with a step of 120 / 20 = 6. With three grids the origin stays on the
    // model's corner, 0, and the size is the same. With nothing to fit, the grid is 20 wide from
    // -10.
    struct Case {
        const char* what;
        bool model, cube;
        float origin, size, step;
    } cases[] = {
        {"no shown layer", false, false, -10, 20, 1},
        {"a model over 0..100 in X", true, false, -10, 120, 6},
        {"the same with three grids", true, true, 0, 120, 6},
    };
    for (const Case& c : cases) {
        Open(vtest::SceneView::Top);
        // Only the current layer counts, and it holds the model or nothing.
        Layer* layer = vtest::addLayer(9, 1);
        Layer_ChangeCur(layer, 0);
        iLayerMode = LAYER_MODE_CURRENT;
        if (c.model)
            vtest::addSegment(layer, 0, 3, 5, 100, 3, 5);
        vtest::projectScene();
        bThreeGrids = c.cube;
        // Altitudes that no case expects, so a fit that leaves one untouched is seen.
        flGridAltitude[0] = flGridAltitude[1] = flGridAltitude[2] = 9.0f;
        Grid_FitToModel();
        EXPECT_FLOAT_EQ(flGridOrigin[0], c.origin) << c.what;
        EXPECT_FLOAT_EQ(flGridSize[0], c.size) << c.what;
        EXPECT_FLOAT_EQ(flGridStep[0], c.step) << c.what;
        if (!c.model) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_FLOAT_EQ(flGridOrigin[k], -10) << k;
                EXPECT_FLOAT_EQ(flGridSize[k], 20) << k;
                EXPECT_FLOAT_EQ(flGridAltitude[k], 0) << k;
            }
        } else {
            // The planes go through the model's lower corner: z, x and y.
            EXPECT_FLOAT_EQ(flGridAltitude[0], 5);
            EXPECT_FLOAT_EQ(flGridAltitude[1], 0);
            EXPECT_FLOAT_EQ(flGridAltitude[2], 3);
        }
        DestroyWindow(hwndMain);
        hwndMain = hwndDraw = nullptr;
        vtest::freeTestScene();
    }
}

TEST_F(ViewSettingsTest, TooManyCellsAreOfferedAStepOfATenth)
{
    Open(vtest::SceneView::Top);
    // The refusal comes first and leaves a step of 0.01 stored. The second pass types the same
    // values again, so it does not depend on that.
    for (int answer : {IDNO, IDYES}) {
        int stayedOpen = 0;
        DialogScript script;
        // A size of 20 at a step of 0.01 makes 2000 cells in X, enough for the question. After a
        // No the dialog is still there, and the last two steps note that and cancel it. After a
        // Yes it closes on OK, and the run ends with IDOK.
        script.steps = {Type(301, "0.01"), Type(314, "20"), Ok(), [&](HWND) { stayedOpen = 1; },
                        [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); }};
        Headless_QueueMessageBoxAnswer(answer);
        // Boxes are counted from 0, so the count taken before the run is the index of the box the
        // run shows.
        const int boxes = Headless_MessageBoxCount();
        const int result = script.Run(Grid_EditSettings);
        ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
        EXPECT_EQ(std::string(Headless_MessageBoxCaption(boxes)), "Attention");
        if (answer == IDNO) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_EQ(stayedOpen, 1);
            EXPECT_FLOAT_EQ(flGridStep[0], 0.01f);  // the values read stay stored
        } else {
            EXPECT_EQ(result, IDOK);
            // A tenth of the size: 20 / 10 = 2.
            EXPECT_FLOAT_EQ(flGridStep[0], 2.0f);
        }
    }
}

TEST_F(ViewSettingsTest, DimensionsArePositiveAndAtLeastAStepAndABadStepKeepsTheDialog)
{
    Open(vtest::SceneView::Top);
    DialogScript script;
    // A negative size loses its sign, -15 becoming 15. The 0.5 in Y is smaller than the step of 1
    // and is raised to it. That leaves 1 / 1 = one cell, so the dialog asks, and the Yes gives a
    // step of 1 / 10 = 0.1.
    script.steps = {Type(314, "-15"), Type(315, "0.5"), Ok()};
    Headless_QueueMessageBoxAnswer(IDYES);  // one cell in Y: a finer step
    EXPECT_EQ(script.Run(Grid_EditSettings), IDOK);
    EXPECT_FLOAT_EQ(flGridSize[0], 15);
    EXPECT_FLOAT_EQ(flGridSize[1], 1);  // raised to the step
    EXPECT_FLOAT_EQ(flGridStep[1], 0.1f);

    // A step that does not parse, or one the grid cannot use: the dialog
    // stays, the steps read before it are in effect.
    for (const char* bad : {"abc", "0", "-2"}) {
        int beeps = Headless_BeepCount();
        bool stayed = false;
        DialogScript refused;
        // Field 301 is read before 302: the 3 in X is stored even though the bad step in Y keeps
        // the dialog open. The step in Y stays at the 0.1 stored above.
        refused.steps = {Type(301, "3"), Type(302, bad), Ok(), [&](HWND dlg) {
                             stayed = true;
                             PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
                         }};
        EXPECT_EQ(refused.Run(Grid_EditSettings), IDCANCEL) << bad;
        EXPECT_TRUE(stayed) << bad;
        EXPECT_FLOAT_EQ(flGridStep[0], 3) << bad;
        EXPECT_FLOAT_EQ(flGridStep[1], 0.1f) << bad;
        EXPECT_GT(Headless_BeepCount(), beeps) << bad;
    }
}

TEST_F(ViewSettingsTest, AutomaticAndClickButtonsFillTheFieldsOnly)
{
    Open(vtest::SceneView::Top);
    // The point of the last click, with three different coordinates so that a mix-up shows. The
    // three altitudes take z, x and y in that order: 3.5, 1.5 and 2.5.
    pickHistory[0].x = 1.5f;
    pickHistory[0].y = 2.5f;
    pickHistory[0].z = 3.5f;
    std::string origin, size, step, altitudes[3];
    DialogScript script;
    script.steps = {Click(317), Click(304), Click(305), Click(306), [&](HWND dlg) {
                        origin = ItemText(dlg, 311);
                        size = ItemText(dlg, 314);
                        step = ItemText(dlg, 301);
                        for (int k = 0; k < 3; ++k)
                            altitudes[k] = ItemText(dlg, 307 + k);
                        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
                    }};
    EXPECT_EQ(script.Run(Grid_EditSettings), IDCANCEL);
    // The scene spans -9..9 in X: a tenth more on each side.
    EXPECT_EQ(origin, FloatToString(-10.8f, 1, 8));
    // 18 across plus 1.8 on each side. A twentieth of 21.6 would be 1.08, but the step expected in
    // the field is a round 1.
    EXPECT_EQ(size, FloatToString(21.6f, 1, 8));
    EXPECT_EQ(step, FloatToString(1.0f, 1, 8));
    EXPECT_EQ(altitudes[0], FloatToString(3.5f, 1, 8));
    EXPECT_EQ(altitudes[1], FloatToString(1.5f, 1, 8));
    EXPECT_EQ(altitudes[2], FloatToString(2.5f, 1, 8));
    EXPECT_FLOAT_EQ(flGridOrigin[0], -10);  // nothing stored
}

}  // namespace
