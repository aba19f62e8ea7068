// The OpenGL renderer drawing into memory bitmaps through Mesa: the picture,
// the cached list, lights, edges, smoothing, normalisation, the clip plane,
// and the settings dialog.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/wingl.h"

#include "model/facet.h"
#include "sdk/commandids.h"

#include "views/plan.h"
#include "views/render/opengl.h"

#include "tests/model/dialog_script.h"
#include "tests/views/facet_scene.h"

namespace {

using vtest::Canvas;
using vtest::P3;
using vtest::SceneView;

// Mesa's software rasteriser draws the references; shading may differ in
// the last bits between processors, coverage does not.
[[maybe_unused]] const bool kSoftwareRendering = setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1) == 0;
// Largest difference per colour channel that still counts as the same colour, for single pixels
// and for the reference picture.
constexpr int kTolerance = 6;

// Returns the largest difference over the three low bytes and ignores the top byte: 0x102030
// against 0x142038 differs by 4, 0 and 8, so the result is 8.
int ChannelDelta(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = std::max(worst, d);
    }
    return worst;
}

// Fixture for one scene at a time: OpenView sets up the view, the test adds facets and changes
// settings, Frame draws, and At reads the result back. A test that loops over cases has to release
// the context, the canvas, the render cache and the scene itself before it calls OpenView again.
class OpenGLTest : public vtest::FacetSceneTest {
  protected:
    void SetUp() override
    {
        FacetSceneTest::SetUp();
        // Zero means that no list is compiled, so the first frame has to build one.
        iOpenGLList = 0;
        bOpenGLNormalize = bOpenGLClipPlane = bOpenGLInteractiveWire = 0;
        bFlag[XMODE_FOUR_VIEWS] = 0;
    }
    void TearDown() override
    {
        // The context is bound to the canvas's DC, so it goes before the canvas that owns the DC.
        // The base fixture is torn down last.
        OpenGL_ReleaseContext();
        canvas.reset();
        Plan_FreeAll();
        bOpenGLNormalize = bOpenGLClipPlane = 0;
        FacetSceneTest::TearDown();
    }
    void OpenView(SceneView view)
    {
        Open(view, 11);
        // Full ambient light and four dark lamps make a facet appear in its plain palette colour,
        // which lets tests compare pixels with Rgb(index). Tests about shading change these values
        // after this call.
        pCurPov->iAmbient = 15;
        for (int i = 0; i < 4; i++)
            pCurPov->iLightIntensity[i] = 0;
    }
    // Projects the model and draws one frame into a fresh canvas through a
    // bitmap context.
    const Canvas& Frame()
    {
        Project();
        // The canvas and its context are made once and kept for later frames, so a second call
        // shows what the renderer reuses. Resetting the canvas makes the next call build both
        // again.
        if (!canvas) {
            canvas = std::make_unique<Canvas>(kWidth, kHeight);
            SelectPalette(canvas->dc, hPalette, FALSE);
            RealizePalette(canvas->dc);
            // This is EXPECT and not ASSERT because an ASSERT can only be used in a function
            // returning void.
            EXPECT_EQ(OpenGL_CreateContext(canvas->dc, OPENGL_KIND_BITMAP), 1);
        }
        // Lights are set again for every frame, so changes to pCurPov made before the call take
        // effect.
        OpenGL_SetLights();
        OpenGL_Render(&rectDrawWin, &rectDrawWin);
        return *canvas;
    }
    uint32_t At(P3 p) const
    {
        // Reads the last frame drawn, so Frame must have run first; until then canvas is null.
        const POINT s = Screen(p.x, p.y, p.z);
        return canvas->px(s.x, s.y);
    }
    // Facets sharing their nodes; with `edges` every facet edge carries a
    // segment (else every edge is virtual).
    void AddMesh(std::initializer_list<P3> points, std::initializer_list<std::vector<int>> faces, int colour,
                 bool edges)
    {
        // Face indices count from the first point of this call, so the nodes already in the layer
        // have to be added to them.
        const int base = facets->iNbNode;
        for (const P3& p : points)
            Node_Add(facets, p.x, p.y, p.z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        for (const std::vector<int>& f : faces) {
            // Facet_Add takes four corners; a triangle passes 0 for the one it lacks, and the
            // corner count says how many are real.
            auto at = [&](size_t k) { return k < f.size() ? base + f[k] : 0; };
            Facet_Add(facets, 1, colour, static_cast<int>(f.size()), at(0), at(1), at(2), at(3), nullptr, 0, 0);
            // The modulo closes the outline: a face {0, 1, 2, 3} gets the segments 0-1, 1-2, 2-3
            // and 3-0.
            for (size_t k = 0; edges && k < f.size(); k++)
                Vector_Add(facets, base + f[k], base + f[(k + 1) % f.size()], 0, nullptr, 1, 0);
        }
        // Marks the layer because its facets were added here directly.
        facets->uFlags |= LAYER_FACETS_CHANGED;
    }
    // The roof of two facets meeting at x = 0 along y, rising to the ridge.
    void AddRoof(int colour)
    {
        // Both facets use nodes 1 and 2, the ridge. Each slope rises 3 over a run of 4, about 36.9
        // degrees, so their normals are about 73.7 degrees or 1.29 radians apart.
        AddMesh({{-4, -3, 0}, {0, -3, 3}, {0, 3, 3}, {-4, 3, 0}, {4, -3, 0}, {4, 3, 0}}, {{0, 1, 2, 3}, {1, 4, 5, 2}},
                colour, false);
    }

    // Null until the first frame and after a reset; it owns the DC that the bitmap context draws
    // on.
    std::unique_ptr<Canvas> canvas;
};

TEST_F(OpenGLTest, LitCubeWithEdgesMatchesTheReference)
{
    OpenView(SceneView::Perspective);
    const float h = 3;
    // The cube stands on z = 0 and reaches z = 6. Every face lists its corners counterclockwise as
    // seen from outside, so all normals point outwards; a new face should keep that turn.
    AddMesh({{-h, -h, 0},
             {h, -h, 0},
             {h, h, 0},
             {-h, h, 0},
             {-h, -h, 2 * h},
             {h, -h, 2 * h},
             {h, h, 2 * h},
             {-h, h, 2 * h}},
            {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}, 20, true);
    // The six faces get the colours 20, 50, 80, 110, 140 and 170, so a wrong or missing face shows
    // in the picture.
    for (int f = 0; f < 6; f++)
        facets->pFacet[f].iColor = 20 + 30 * f;
    // A lone facet beside the cube, without segments: no edges.
    AddFacet(facets, {{5, -2, 0}, {9, -2, 0}, {9, -2, 3}}, 120);
    pCurPov->uFlags |= POV_LIGHTING | POV_SPECULAR | POV_OUTLINES;
    // Weak ambient light and two lamps of different strength and direction give the faces
    // different shades.
    pCurPov->iAmbient = 4;
    pCurPov->iLightIntensity[0] = 12;
    pCurPov->iLightAngle[0][0] = 30;
    pCurPov->iLightAngle[0][1] = -50;
    pCurPov->iLightIntensity[1] = 6;
    pCurPov->iLightAngle[1][0] = 200;
    pCurPov->iLightAngle[1][1] = -20;
    EXPECT_TRUE(vtest::matchesReference(Frame().picture(), "views/opengl_cube.png", kTolerance));
}

TEST_F(OpenGLTest, FramesReuseTheListUntilItIsDropped)
{
    OpenView(SceneView::Top);
    const int f = AddSquare(facets, 0, 0, 1, 3, 10);
    const uint32_t first = Rgb(10), second = Rgb(200);
    // The two colours must lie much further apart than kTolerance, or the checks below could not
    // tell an old frame from a new one.
    ASSERT_GT(ChannelDelta(first, second), 40);
    EXPECT_LE(ChannelDelta(Frame().px(Screen(0, 0, 1).x, Screen(0, 0, 1).y), first), kTolerance);
    EXPECT_NE(iOpenGLList, 0);

    facets->pFacet[f].iColor = 200;  // a change nobody reported
    EXPECT_LE(ChannelDelta(At({0, 0, 1}), first), kTolerance);
    // The check above only reads the old bitmap again. This frame really draws, and still shows
    // the first colour because the list was compiled before the change.
    Frame();
    EXPECT_LE(ChannelDelta(At({0, 0, 1}), first), kTolerance);

    // Dropping the list clears its handle, so the next frame compiles the facets again and picks
    // up the new colour.
    OpenGL_DeleteList();
    EXPECT_EQ(iOpenGLList, 0);
    Frame();
    EXPECT_LE(ChannelDelta(At({0, 0, 1}), second), kTolerance);
}

TEST_F(OpenGLTest, AnAbandonedCompilationIsNotKept)
{
    OpenView(SceneView::Top);
    AddSquare(facets, 0, 0, 1, 3, 10);
    // The message has to be queued before the frame, so that it is already waiting when
    // compilation starts.
    ASSERT_TRUE(PostMessage(nullptr, WM_COMMAND, CMD_TOOL_ABANDON, 0));  // "abandon", waiting in the queue
    Frame();
    // The half-built list is thrown away and its handle stays zero, so the square's place shows
    // only the background.
    EXPECT_EQ(iOpenGLList, 0);
    EXPECT_LE(ChannelDelta(At({0, 0, 1}), Rgb(pCurPov->iBackColor1)), kTolerance);
    // The next paint starts over and draws the whole model.
    Frame();
    // The abandon message no longer interferes, so this frame completes its list and keeps it.
    EXPECT_NE(iOpenGLList, 0);
    EXPECT_LE(ChannelDelta(At({0, 0, 1}), Rgb(10)), kTolerance);
}

TEST_F(OpenGLTest, WindowContextShowsFramesAfterItsDCWasGivenBack)
{
    OpenView(SceneView::Top);
    AddSquare(facets, 0, 0, 1, 3, 10);
    // Frame would create a bitmap context, so this test projects the model and renders by itself.
    Project();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "OpenGLTestView";
    RegisterClass(&wc);
    HWND view = CreateWindow("OpenGLTestView", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    // Messages from creating the window are handled before the DC is taken.
    Headless_RunUntilIdle();
    HDC dc = GetDC(view);
    ASSERT_EQ(OpenGL_CreateContext(dc, OPENGL_KIND_WINDOW), 1);
    ReleaseDC(view, dc);  // as the drawing window does after a resize
    // Rendering must reach the window although the DC that the context was created with is gone.
    OpenGL_Render(&rectDrawWin, &rectDrawWin);
    // A newly fetched DC is used to read back what the window shows.
    dc = GetDC(view);
    const vtest::Picture shown = vtest::captureDC(dc);
    ReleaseDC(view, dc);
    const POINT s = Screen(0, 0, 1);
    // Stops the test if the captured picture is too narrow for the pixel read next.
    ASSERT_GT(shown.width, s.x);
    EXPECT_LE(ChannelDelta(shown.at(s.x, s.y), Rgb(10)), kTolerance);
    // The context goes before the window it draws into.
    OpenGL_ReleaseContext();
    DestroyWindow(view);
}

TEST_F(OpenGLTest, NoPixelFormatWarnsAndLeavesNoContext)
{
    // A null DC makes both kinds fail; each one reports its own caption.
    const struct {
        int kind;
        const char* caption;
    } cases[] = {{OPENGL_KIND_WINDOW, "112"}, {OPENGL_KIND_BITMAP, "106"}};
    for (const auto& c : cases) {
        // The count before the call is also the index of the new message box: with 0 boxes before,
        // the new one is number 0 and the count becomes 1.
        const int boxes = Headless_MessageBoxCount();
        EXPECT_EQ(OpenGL_CreateContext(nullptr, c.kind), 0);
        ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
        EXPECT_STREQ(Headless_MessageBoxText(boxes), "opengl");
        EXPECT_STREQ(Headless_MessageBoxCaption(boxes), c.caption);
        EXPECT_EQ(wglGetCurrentContext(), nullptr);
    }
    OpenGL_Render(&rectDrawWin, &rectDrawWin);  // nothing current: nothing to do
}

TEST_F(OpenGLTest, AmbientLightAndTheLightingSwitch)
{
    // Without the lighting flag the ambient value does not matter and the facet keeps its colour.
    // With the flag, and all lamps dark, ambient 15 gives the full colour and 0 gives black.
    const struct {
        bool lighting;
        int ambient;
        bool black;
    } cases[] = {{false, 0, false}, {true, 15, false}, {true, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "lighting " << c.lighting << " ambient " << c.ambient);
        // Each row starts from scratch, the context going before the canvas it is bound to.
        // Otherwise a row would be drawn with the scene of the one before.
        OpenGL_ReleaseContext();
        canvas.reset();
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
        OpenView(SceneView::Top);
        AddSquare(facets, 0, 0, 1, 3, 10);
        if (c.lighting)
            pCurPov->uFlags |= POV_LIGHTING;
        pCurPov->iAmbient = c.ambient;
        Frame();
        EXPECT_LE(ChannelDelta(At({0, 0, 1}), c.black ? 0 : Rgb(10)), kTolerance);
    }
}

TEST_F(OpenGLTest, EdgeColourFollowsTheOutlineFlags)
{
    // Outlines are black by default; either of the two extra bits makes them white.
    const struct {
        uint32_t flags;
        uint32_t edge;  // 0xFFFFFFFF: no edge, the facet's colour
    } cases[] = {
        {0, 0xFFFFFFFF}, {POV_OUTLINES, 0x000000}, {POV_OUTLINES | 0x400, 0xFFFFFF}, {POV_OUTLINES | 0x800, 0xFFFFFF}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        OpenGL_ReleaseContext();
        canvas.reset();
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
        OpenView(SceneView::Top);
        // The segments exist in every row, so the flags alone decide whether the edges are drawn.
        AddMesh({{-3, -3, 1}, {3, -3, 1}, {3, 3, 1}, {-3, 3, 1}}, {{0, 1, 2, 3}}, 10, true);
        pCurPov->uFlags |= c.flags;
        Frame();
        // The edge lands on the left border, give or take a pixel.
        const POINT s = Screen(-3, 0, 1);
        const uint32_t want = c.edge == 0xFFFFFFFF ? Rgb(10) : c.edge;
        bool found = false;
        for (int dx = -1; dx <= 1; dx++)
            found = found || ChannelDelta(canvas->px(s.x + dx, s.y), want) <= kTolerance;
        EXPECT_TRUE(found);
        // The middle of the facet keeps its colour whatever the edges do.
        EXPECT_LE(ChannelDelta(At({0, 0, 1}), Rgb(10)), kTolerance);
    }
}

TEST_F(OpenGLTest, SmoothingAngleJoinsOrSeparatesTheShades)
{
    // Angles are in radians. The roof's normals are about 1.29 apart, so 0 keeps the slopes
    // separate and 1.5 is enough to join them.
    const struct {
        float angle;
        bool smooth;
    } cases[] = {{0.0f, false}, {1.5f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        OpenGL_ReleaseContext();
        canvas.reset();
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
        OpenView(SceneView::Top);
        AddRoof(255);
        facets->flSmoothAngle = c.angle;
        pCurPov->uFlags |= POV_LIGHTING;
        // With no ambient light and a single lamp, the shade depends only on how a surface is
        // turned.
        pCurPov->iAmbient = 0;
        pCurPov->iLightIntensity[0] = 15;
        pCurPov->iLightAngle[0][0] = 0;    // towards +x ...
        pCurPov->iLightAngle[0][1] = -40;  // ... and up: the two slopes differ
        Frame();
        const POINT ridge = Screen(0, 0, 3);
        // Three pixels keep both samples off the ridge itself, yet close enough that joined shades
        // have hardly drifted apart.
        const int step = 3;
        const int delta = ChannelDelta(canvas->px(ridge.x - step, ridge.y), canvas->px(ridge.x + step, ridge.y));
        // Joined normals make the shade run on across the ridge, while separate ones leave a jump.
        // The gap between the limits 25 and 40 keeps the two results distinct.
        if (c.smooth)
            EXPECT_LT(delta, 25);
        else
            EXPECT_GT(delta, 40);
    }
}

TEST_F(OpenGLTest, NormalisedCoordinatesDrawTheSamePicture)
{
    for (SceneView view : {SceneView::Top, SceneView::Perspective}) {
        SCOPED_TRACE(view == SceneView::Top ? "top" : "perspective");
        vtest::Picture pictures[2];
        // The same scene is built twice, first with raw and then with normalised coordinates, and
        // both pictures are kept for the comparison.
        for (int normalise = 0; normalise < 2; normalise++) {
            OpenGL_ReleaseContext();
            canvas.reset();
            Bsp_ResetRenderCache();
            vtest::freeTestScene();
            OpenView(view);
            bOpenGLNormalize = normalise;
            AddSquare(facets, 0, 0, 1, 3, 10);
            AddSquare(facets, 2, 2, 2, 2, 40);
            // Far out of sight: the model spans -500..500.
            AddFacet(facets, {{-500, -500, -500}, {-499, -500, -500}, {-499, -499, -500}}, 60);
            // Together with the facet at the opposite corner this stretches the model to 1000
            // units a side, so normalising really changes the coordinates of the small squares.
            AddFacet(facets, {{500, 500, 500}, {499, 500, 500}, {499, 499, 500}}, 60);
            pictures[normalise] = Frame().picture();
        }
        // Reads the second, normalised frame: the origin must show the lower square and not the
        // one at z = 2.
        EXPECT_EQ(At({0, 0, 1}) != Rgb(40) && ChannelDelta(At({0, 0, 1}), Rgb(10)) <= kTolerance, true);
        // A few pixels may differ, as scaled coordinates can round differently at a border.
        EXPECT_LE(vtest::countDifferences(pictures[0], pictures[1], kTolerance), 4);
    }
}

TEST_F(OpenGLTest, WorkingPlaneClipsWhenSwitchedOn)
{
    // Two squares seen from above, z = 0 below and z = 2 on top; the plane z = 1.
    const struct {
        int clip;
        bool reversed;  // the plane's points in the other turn keep the other side
        int normalise;
        int seen;
    } cases[] = {{0, false, 0, 40}, {1, false, 0, 40}, {1, true, 0, 10}, {1, true, 1, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip << c.reversed << c.normalise);
        OpenGL_ReleaseContext();
        canvas.reset();
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
        // Planes of the previous row are removed, so the one added below is the only one.
        Plan_FreeAll();
        OpenView(SceneView::Top);
        AddSquare(facets, 0, 0, 0, 3, 10);
        AddSquare(facets, 0, 0, 2, 3, 40);
        Plan plan{};
        const float pts[3][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
        // In the given order the three points turn counterclockwise seen from above and the normal
        // is +z. Taken as 2 - k the order is reversed and the normal becomes -z.
        for (int k = 0; k < 3; k++)
            for (int a = 0; a < 3; a++)
                plan.flPoint[c.reversed ? 2 - k : k][a] = pts[k][a];
        ASSERT_EQ(Plan_Add(&plan), 1);
        // Clipping uses the current plane, so the one just added is selected.
        iCurPlan = iNbPlan - 1;
        bOpenGLClipPlane = c.clip;
        bOpenGLNormalize = c.normalise;
        Frame();
        EXPECT_LE(ChannelDelta(At({0, 0, 1}), Rgb(c.seen)), kTolerance);
    }
}

TEST_F(OpenGLTest, OrthographicViewsShowTheFaceTowardsTheViewer)
{
    // A box off the centre whose six faces differ in colour, and its middle
    // point on each face.
    const struct {
        // The face number is the position in the AddMesh list below: 0 bottom, 1 top, 2 at y = 0,
        // 3 at x = 3, 4 at y = 2, 5 at x = 1. The box spans x 1 to 3 and y 0 to 2, away from the
        // origin, so a mirrored axis would put it elsewhere.
        int kind;
        int face;
        P3 at;
    } cases[] = {{VIEW_TOP, 1, {2, 1, 2}},  {VIEW_BOTTOM, 0, {2, 1, 0}}, {VIEW_FRONT, 2, {2, 0, 1}},
                 {VIEW_REAR, 4, {2, 2, 1}}, {VIEW_RIGHT, 3, {3, 1, 1}},  {VIEW_LEFT, 5, {1, 1, 1}}};
    const int colours[6] = {20, 60, 100, 140, 180, 220};
    for (int fourViews = 0; fourViews < 2; fourViews++)
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << " four views " << fourViews);
            OpenGL_ReleaseContext();
            canvas.reset();
            Bsp_ResetRenderCache();
            vtest::freeTestScene();
            OpenView(SceneView::Top);
            AddMesh({{1, 0, 0}, {3, 0, 0}, {3, 2, 0}, {1, 2, 0}, {1, 0, 2}, {3, 0, 2}, {3, 2, 2}, {1, 2, 2}},
                    {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}, 0, false);
            for (int f = 0; f < 6; f++)
                facets->pFacet[f].iColor = colours[f];
            Model_SetViewType(c.kind);
            // The flag is on for the frame alone. The expected point is worked out afterwards from
            // the position in a single view.
            bFlag[XMODE_FOUR_VIEWS] = fourViews;
            Frame();
            bFlag[XMODE_FOUR_VIEWS] = 0;
            const POINT s = Screen(c.at.x, c.at.y, c.at.z);
            // The picture's centre stays fixed when the view shrinks: a point 110 pixels to its
            // right is expected at 100.
            const POINT centre{kWidth / 2, kHeight / 2};
            // The four-view panes leave 5% of the width on each side: the
            // point moves towards the centre by 1 / 1.1.
            const POINT want = fourViews ? POINT{centre.x + static_cast<LONG>(std::lround((s.x - centre.x) / 1.1)),
                                                 centre.y + static_cast<LONG>(std::lround((s.y - centre.y) / 1.1))}
                                         : s;
            EXPECT_LE(ChannelDelta(canvas->px(want.x, want.y), Rgb(colours[c.face])), kTolerance);
        }
}

TEST_F(OpenGLTest, SettingsDialogAppliesAnglesLiveAndCancelRestoresThem)
{
    OpenView(SceneView::Top);
    Layer* second = vtest::addLayer(6, 5);
    ASSERT_NE(second, nullptr);
    // The two layers start with different angles, so Cancel has to restore each one's own value.
    facets->flSmoothAngle = 0.5f;
    second->flSmoothAngle = 0.25f;
    // Setting a combo box's selection by message sends no notification, so the helper sends
    // CBN_SELCHANGE itself, as a user's choice would. The search from -1 covers the whole list.
    auto chooseItem = [](HWND dlg, const std::string& text) {
        HWND combo = GetDlgItem(dlg, 1438);
        const LRESULT at =
            SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
        ASSERT_NE(at, CB_ERR) << text;
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(1438, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    };
    // The same holds for the slider: a position set by message does not notify the dialog, so
    // WM_HSCROLL is sent with the slider's handle.
    auto moveBar = [](HWND dlg, int pos) {
        SendDlgItemMessage(dlg, 1439, TBM_SETPOS, TRUE, pos);
        SendMessage(dlg, WM_HSCROLL, 0, reinterpret_cast<LPARAM>(GetDlgItem(dlg, 1439)));
    };

    // Filled while the dialog is open and checked after it has closed, because Cancel puts the
    // angles back.
    float liveFacets = 0, liveOther = 0, liveScene = 0;
    std::string shownForSecond;
    coretest::DialogScript cancel;
    cancel.steps = {[&](HWND dlg) {
                        chooseItem(dlg, "006 " + std::string(second->szName));
                        shownForSecond = coretest::ItemText(dlg, 1440);
                        chooseItem(dlg, LS(26670));  // every layer
                        moveBar(dlg, 90);
                        liveFacets = facets->flSmoothAngle;
                        liveOther = second->flSmoothAngle;
                        // Without a current layer this stays 0, which fails the check below
                        // instead of crashing here.
                        liveScene = pLayerCur ? pLayerCur->flSmoothAngle : 0;
                    },
                    [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); }};
    EXPECT_EQ(cancel.Run(OpenGLSetup_EditSettings), IDCANCEL);
    EXPECT_EQ(shownForSecond, "14");  // 0.25 rad, truncated
    // The slider counts degrees and the layers store radians: 90 becomes 1.5707963, in all layers
    // at once.
    EXPECT_NEAR(liveFacets, 1.5707963f, 1e-4f);
    EXPECT_NEAR(liveOther, 1.5707963f, 1e-4f);
    EXPECT_NEAR(liveScene, 1.5707963f, 1e-4f);
    EXPECT_FLOAT_EQ(facets->flSmoothAngle, 0.5f);
    EXPECT_FLOAT_EQ(second->flSmoothAngle, 0.25f);

    // One layer changed, the switches stored on OK.
    coretest::DialogScript ok;
    ok.steps = {[&](HWND dlg) {
        chooseItem(dlg, "006 " + std::string(second->szName));
        moveBar(dlg, 30);
        // All three switches start at 0 from SetUp, so one click each must leave them at 1 after
        // OK.
        coretest::Click(dlg, 1441);
        coretest::Click(dlg, 1475);
        coretest::Click(dlg, 1476);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(ok.Run(OpenGLSetup_EditSettings), IDOK);
    // Only the chosen layer takes the 30 degrees, about 0.5236 radians; the other keeps the 0.5
    // that Cancel restored.
    EXPECT_NEAR(second->flSmoothAngle, 30 * 0.017453292f, 1e-6f);
    EXPECT_FLOAT_EQ(facets->flSmoothAngle, 0.5f);
    EXPECT_EQ(bOpenGLInteractiveWire, 1);
    EXPECT_EQ(bOpenGLClipPlane, 1);
    EXPECT_EQ(bOpenGLNormalize, 1);
}

}  // namespace
