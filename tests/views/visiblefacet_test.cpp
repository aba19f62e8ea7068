/*
 * Checks how the facets of a scene are gathered into a list and painted from it. A test opens a
 * view, adds facets and calls Project, which has to come before the list is built because the list
 * works from projected nodes. Facet_BuildVisibleList then fills pRenderFacet and iNbRenderFacet,
 * and Facet_RenderList paints them, returning 1 when done and 0 when abandoned. In perspective, a
 * facet cut by the view is listed as a fragment in the work layer pLayer[1], which names its
 * source layer and facet. Several tests change the view's flags or the entries' flDepth between
 * building and painting, to test the painting alone.
 */
#include <cmath>
#include <vector>

#include "model/facet.h"
#include "sdk/commandids.h"

#include "views/render/filaire.h"
#include "views/render/shade.h"
#include "views/render/visiblefacet.h"

#include "tests/views/facet_scene.h"

namespace {

using vtest::Canvas;
using vtest::SceneView;

class VisibleFacetTest : public vtest::FacetSceneTest {
  protected:
    // A point `t` along the camera's line of sight from the eye (negative:
    // behind it), moved `side` across it.
    static vtest::P3 Along(float t, float side)
    {
        const float* eye = povPers.flEye;
        float dir[3] = {povPers.flTarget[0] - eye[0], povPers.flTarget[1] - eye[1], povPers.flTarget[2] - eye[2]};
        // The eye and the target must differ, or the division below has no direction to work with.
        const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (float& c : dir)
            c /= len;
        // The sideways direction is the line of sight turned a quarter in the XY plane, (-dir[1],
        // dir[0], 0). Looking along +X, a `side` of 2 moves the point 2 in +Y. When the camera
        // looks up or down, this vector is shorter than 1, and the point moves less than `side`.
        return vtest::P3{eye[0] + t * dir[0] - side * dir[1], eye[1] + t * dir[1] + side * dir[0], eye[2] + t * dir[2]};
    }
};

TEST_F(VisibleFacetTest, OrthographicListHoldsEveryShownFacetInLayerOrder)
{
    Open(SceneView::Top, 1);
    Layer* second = vtest::addLayer(6, 2);
    AddSquare(facets, 0, 0, 0, 2, 1);
    AddSquare(facets, 30, 30, 0, 2, 1);  // far off screen: still listed in an orthographic view
    AddSquare(second, 1, 1, 1, 2, 2);
    Layer* hidden = vtest::addLayer(7, 3);
    AddSquare(hidden, 0, 0, 2, 2, 3);
    // The hidden layer has a facet right in view, so the cleared flag is what must keep it out of
    // the list.
    hidden->uFlags &= ~(uint32_t)LAYER_SHOWN;
    // In group mode other shown layers count besides the current one, so the facet of `second` is
    // expected too.
    iLayerMode = LAYER_MODE_GROUP;
    Project();

    ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
    const auto list = List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].pLayer, facets);
    EXPECT_EQ(list[0].iFacet, 0);
    EXPECT_EQ(list[1].pLayer, facets);
    EXPECT_EQ(list[1].iFacet, 1);
    EXPECT_EQ(list[2].pLayer, second);
    for (const auto& e : list) {
        // Without lighting, a view from above gives every entry the same level and depth; the
        // order is simply that of the layers and their facets.
        EXPECT_EQ(e.sLevel, 0);
        EXPECT_EQ(e.flDepth, 0.0f);
    }
}

TEST_F(VisibleFacetTest, NothingToShowGivesNoList)
{
    Open(SceneView::Perspective, 1);
    Project();
    // An empty result also has to leave the count at 0 and the list pointer null, since painting
    // may follow all the same.
    EXPECT_EQ(Facet_BuildVisibleList(&rectDrawWin), 0);  // the scene's layers hold no facets
    EXPECT_EQ(iNbRenderFacet, 0);
    EXPECT_EQ(pRenderFacet, nullptr);

    // Facets wholly behind the camera.
    const vtest::P3 a = Along(-8, -1), b = Along(-8, 1), c = Along(-12, 0);
    AddFacet(facets, {a, b, c}, 2);
    Project();
    // All three nodes lie behind the eye, so the layer as a whole is marked as outside.
    EXPECT_EQ(facets->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_OUTSIDE);
    EXPECT_EQ(Facet_BuildVisibleList(&rectDrawWin), 0);
    // With nothing listed, painting counts as done and returns 1, even with a null DC.
    EXPECT_EQ(Facet_RenderList(nullptr, &rectDrawWin, &rectDrawWin), 1);
}

TEST_F(VisibleFacetTest, PerspectiveDropsFacetsBehindTheEyeAndClipsThoseAcrossIt)
{
    Open(SceneView::Perspective, 1);
    auto at = [](float t, float side) { return Along(t, side); };
    AddSquare(facets, 0, 0, 0, 1, 1);                         // in view
    AddFacet(facets, {at(-5, -1), at(-5, 1), at(-6, 0)}, 2);  // behind the eye
    // One corner 20 in front of the eye and two 5 behind it: the near plane cuts this triangle,
    // and what remains in front becomes a fragment.
    AddFacet(facets, {at(20, 0), at(-5, -1), at(-5, 1)}, 3);  // one node in front
    Project();
    ASSERT_EQ(facets->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_CROSSING);

    ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
    const auto list = List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].pLayer, facets);
    EXPECT_EQ(list[0].iFacet, 0);
    Layer* work = pLayer[1];
    ASSERT_EQ(list[1].pLayer, work);
    const Facet& fragment = work->pFacet[list[1].iFacet];
    // The fragment comes from facet 2; facet 1, wholly behind the eye, has no entry at all.
    EXPECT_EQ(fragment.pSourceLayer, facets);
    EXPECT_EQ(fragment.iSourceFacet, 2);
    // A near distance of 0 means that none is set, and 0.001 takes its place.
    const float nearZ = povPers.flNear != 0.0f ? povPers.flNear : 0.001f;
    // A facet keeps its node references inside itself or in a list of its own, and the flag tells
    // which. A clipped facet can have more corners than the original, so both forms must be
    // handled.
    const int32_t* refs = fragment.uFlags & FACET_OWN_LIST ? fragment.pNodeList : fragment.iNode;
    // The camera cache holds three floats per node with the depth third, hence 3 * node + 2. The
    // mask strips the flag bits that share the reference with the node number. The small tolerance
    // allows for rounding at the cut.
    for (int i = 0; i < Facet_GetNbNode(&fragment); i++)
        EXPECT_GE(work->pCameraCache[3 * (refs[i] & FACET_NODE_MASK) + 2], nearZ - 1e-4f);
}

// Facets whose nodes all lie outside the view: one that spans the view is
// clipped to it, one beside the view is dropped.
TEST_F(VisibleFacetTest, FacetsAroundTheViewAreClippedOrDropped)
{
    Open(SceneView::Perspective, 1);
    auto shift = [](vtest::P3 p, float dz) { return vtest::P3{p.x, p.y, p.z + dz}; };
    const vtest::P3 l = Along(30, -100), r = Along(30, 100);
    // The wall stands 30 in front of the eye and reaches 100 to either side and 10 up and down, so
    // its corners fall outside while its middle fills the view.
    AddFacet(facets, {shift(l, -10), shift(r, -10), shift(r, 10), shift(l, 10)}, 4);  // a wall across the view
    const vtest::P3 side = Along(30, 200);
    AddFacet(facets, {shift(side, -1), Along(31, 201), shift(side, 1)}, 2);
    AddSquare(facets, 0, 0, 0, 1, 3);  // keeps the layer crossing the view's borders
    Project();
    ASSERT_EQ(facets->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_CROSSING);
    // Makes sure of the premise: the wall's corners are hidden, so a test of the nodes alone would
    // drop it.
    for (int i = 0; i < 3; i++)
        EXPECT_NE(facets->pNode[i].uFlags & NODE_HIDDEN, 0u);

    ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
    const auto list = List();
    ASSERT_EQ(list.size(), 2u);
    // The facet that needs no cutting comes first although it was added last; the wall's fragment
    // follows it. Facet 1, beside the view, is missing.
    EXPECT_EQ(list[0].iFacet, 2);
    ASSERT_EQ(list[1].pLayer, pLayer[1]);
    EXPECT_EQ(pLayer[1]->pFacet[list[1].iFacet].iSourceFacet, 0);
    // The fragment stays within the view: no screen coordinate far outside it.
    const Facet& f = pLayer[1]->pFacet[list[1].iFacet];
    const int32_t* refs = f.uFlags & FACET_OWN_LIST ? f.pNodeList : f.iNode;
    for (int i = 0; i < Facet_GetNbNode(&f); i++) {
        const Node& n = pLayer[1]->pNode[refs[i] & FACET_NODE_MASK];
        EXPECT_GT(n.sx, rectViewPyramid.left - 2.0f);
        EXPECT_LT(n.sx, rectViewPyramid.right + 2.0f);
    }
}

TEST_F(VisibleFacetTest, BoxMeetsRectCountsTouchingEdges)
{
    // Boxes are left, top, right, bottom, and both ends count on each side, unlike the usual RECT
    // whose right and bottom lie outside. A box ending at 10 meets this rectangle and one ending
    // at 9 does not; a box starting at 20 meets it and one starting at 21 does not.
    const RECT r{10, 10, 20, 20};
    const struct {
        int box[4];
        int meets;
    } cases[] = {
        {{0, 0, 9, 9}, 0},     {{0, 0, 10, 10}, 1},  {{20, 20, 30, 30}, 1}, {{21, 10, 30, 20}, 0},
        {{12, 12, 14, 14}, 1}, {{0, 15, 30, 16}, 1}, {{15, 21, 16, 30}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Facet_BoxMeetsRect(&r, c.box), c.meets) << c.box[0] << "," << c.box[1];
}

// Shade levels turn the palette colour towards black (0) or white (16).
TEST_F(VisibleFacetTest, LitFacetColourFollowsItsLevel)
{
    Open(SceneView::Top, 1);
    AddSquare(facets, 0, 0, 0, 3, 1);
    Project();
    ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
    // Lighting is switched on after the list was built, so no level is computed, and flDepth,
    // which holds the level here, can be set by hand below.
    povPers.uFlags |= POV_LIGHTING;
    const uint32_t base = Rgb(1);
    const POINT c = Screen(0, 0, 0);
    for (float level : {0.0f, 4.0f, 8.0f, 12.0f, 16.0f}) {
        pRenderFacet[0].flDepth = level;
        Canvas canvas(kWidth, kHeight, RGB(1, 2, 3));
        SelectPalette(canvas.dc, hPalette, FALSE);
        ASSERT_EQ(Facet_RenderList(canvas.dc, &rectDrawWin, &rectDrawWin), 1);
        // One colour channel at the given level, cut down to a whole number as the painting does.
        // For a channel of 200, level 4 gives 200 * 4 / 8 = 100, and level 12 gives 200 + 55 * 4 /
        // 8 = 227. Level 8 gives the channel unchanged, so both formulas meet there.
        auto ch = [&](int shift) {
            const int v = (base >> shift) & 0xFF;
            return level <= 8 ? (int)(v * level * 0.125f) : v + (int)((255 - v) * (level - 8) * 0.125f);
        };
        const uint32_t want = (uint32_t)(ch(16) << 16 | ch(8) << 8 | ch(0));
        EXPECT_EQ(canvas.px(c.x, c.y), want) << "level " << level;
    }
}

TEST_F(VisibleFacetTest, PaintsFarthestFirstAndTransparentFacetsMix)
{
    Open(SceneView::Top, 1);
    AddSquare(facets, -2, 0, 0, 3, 1);  // low, left
    AddSquare(facets, 2, 0, 1, 3, 4);   // high, right, overlaps the first in the middle
    AddSquare(facets, 0, 5, 1, 2, 2);   // transparent, over the background and the first square
    facets->pFacet[2].uFlags |= FACET_TRANSPARENT;
    // Added last but lying lowest, under the transparent square: it has to be painted before it,
    // so the order must come from the height and not from the index.
    AddSquare(facets, 0, 5, 0, 1, 1);
    Project();
    Canvas canvas(kWidth, kHeight, RGB(255, 255, 255));
    Render(canvas);
    const POINT middle = Screen(0, 0, 0);
    EXPECT_EQ(canvas.px(middle.x, middle.y), Rgb(4));  // the higher square covers
    const POINT left = Screen(-4, 0, 0);
    EXPECT_EQ(canvas.px(left.x, left.y), Rgb(1));
    const POINT over = Screen(0, 5, 0);
    // Transparent facets are combined with the pixels below by a bitwise AND, so the colour
    // depends on what has already been painted there.
    EXPECT_EQ(canvas.px(over.x, over.y), Rgb(1) & Rgb(2));  // masked with what lies below
    // At x = -1.6 the point is inside the transparent square (-2 to 2) but outside the small one
    // (-1 to 1), so just the white background lies below.
    const POINT edge = Screen(-1.6f, 5, 0);
    EXPECT_EQ(canvas.px(edge.x, edge.y), 0xFFFFFFu & Rgb(2));
}

TEST_F(VisibleFacetTest, AbandonedPaintingReleasesItsTools)
{
    Open(SceneView::Top, 1);
    // Ten columns by fifteen rows of separate squares, enough for the painting to notice the
    // waiting command somewhere between the first and the last.
    for (int i = 0; i < 150; i++)
        AddSquare(facets, (float)(i % 10) - 5, (float)(i / 10) - 7, 0, 0.4f, 2 + i % 5);
    Project();
    ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
    vtest::MessageLog log;
    vtest::registerLoggingClasses(&log);
    HWND hwnd = CreateWindowEx(0, "VTestWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Canvas canvas(kWidth, kHeight, RGB(255, 255, 255));
    SelectPalette(canvas.dc, hPalette, FALSE);
    // Recorded before painting, to check that an abandoned run also puts the DC's own pen and
    // brush back.
    HGDIOBJ pen = GetCurrentObject(canvas.dc, OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(canvas.dc, OBJ_BRUSH);
    // Posted before the painting starts, so the command is already in the thread's queue when the
    // painting looks for it.
    PostMessage(hwnd, WM_COMMAND, CMD_TOOL_ABANDON, 0);
    EXPECT_EQ(Facet_RenderList(canvas.dc, &rectDrawWin, &rectDrawWin), 0);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(canvas.dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetPolyFillMode(canvas.dc), ALTERNATE);
    // Drawn before the abandon stays; what comes after is not painted.
    const POINT firstSquare = Screen(-5, -7, 0);
    EXPECT_EQ(canvas.px(firstSquare.x, firstSquare.y), Rgb(2));
    // The last square, i = 149, is in column 9 and row 14, thus at (4, 7).
    const POINT lastSquare = Screen(4, 7, 0);
    EXPECT_EQ(canvas.px(lastSquare.x, lastSquare.y), 0xFFFFFFu);
    DestroyWindow(hwnd);
}

// Outlines: black, white, or by the threshold (white on dark fills).
TEST_F(VisibleFacetTest, OutlinesFollowTheirColourSetting)
{
    Open(SceneView::Top, 1);
    AddSquare(facets, -3, 0, 0, 2, 1);  // white fill
    AddSquare(facets, 3, 0, 0, 2, 0);   // black fill
    Project();
    ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
    povPers.uFlags |= POV_OUTLINES;
    // A wide line, so the sampled pixel falls on the outline even if an edge is rounded by one.
    povPers.iOutlineWidth = 3;
    povPers.iThresholdLevel = 128;
    // Kind 2 compares the fill with the threshold: the white square gets a black outline, the
    // black square a white one. Kinds 0 and 1 ignore the fill.
    const struct {
        uint32_t kind;
        uint32_t onWhite, onBlack;
    } cases[] = {{0, 0x000000, 0x000000}, {1, 0xFFFFFF, 0xFFFFFF}, {2, 0x000000, 0xFFFFFF}};
    // The middles of the left edges: -3 - 2 = -5 and 3 - 2 = 1.
    const POINT whiteEdge = Screen(-5, 0, 0), blackEdge = Screen(1, 0, 0);
    for (const auto& c : cases) {
        // The old kind is cleared first; otherwise the bits of successive kinds would add up.
        povPers.uFlags = (povPers.uFlags & ~(uint32_t)POV_OUTLINE_COLOR_MASK) | (c.kind << 10);
        Canvas canvas(kWidth, kHeight, RGB(128, 128, 128));
        SelectPalette(canvas.dc, hPalette, FALSE);
        ASSERT_EQ(Facet_RenderList(canvas.dc, &rectDrawWin, &rectDrawWin), 1);
        EXPECT_EQ(canvas.px(whiteEdge.x, whiteEdge.y), c.onWhite) << "kind " << c.kind;
        EXPECT_EQ(canvas.px(blackEdge.x, blackEdge.y), c.onBlack) << "kind " << c.kind;
        const POINT inside = Screen(-3, 0, 0);
        EXPECT_EQ(canvas.px(inside.x, inside.y), Rgb(1));
    }
    povPers.uFlags &= ~(uint32_t)POV_OUTLINES;
    Canvas plain(kWidth, kHeight, RGB(128, 128, 128));
    SelectPalette(plain.dc, hPalette, FALSE);
    Facet_RenderList(plain.dc, &rectDrawWin, &rectDrawWin);
    EXPECT_EQ(plain.px(whiteEdge.x, whiteEdge.y), Rgb(1));  // fills only
}

// Thin outlines over opaque fills, whole or partly virtual, and over a
// transparent facet: the picture of each fill followed by its real edges
// drawn one by one, whichever way the painting combines them.
TEST_F(VisibleFacetTest, ThinOutlinesAreTheRealEdgesOverEachFill)
{
    Open(SceneView::Top, 1);
    AddSquare(facets, -2, -1, 0, 3, 1);
    AddFacet(facets, {{-1, -4, 1}, {4, -3, 1}, {5, 3, 1}, {0, 4, 1}}, 2);  // tilted, over the first
    const int cut = AddFacet(facets, {{-5, 1, 2}, {2, 2, 2}, {-3, 6, 2}}, 3);
    // The flag sits in the reference to the corner where the edge starts, next to the node number.
    // Code that reads the node must strip it, as Facet_RefNode does below.
    facets->pFacet[cut].iNode[1] |= (int32_t)FACET_EDGE_VIRTUAL;  // the edge from the second corner
    const int glass = AddSquare(facets, 2, 2, 3, 2, 4);
    facets->pFacet[glass].uFlags |= FACET_TRANSPARENT;
    Project();
    ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
    ASSERT_EQ(iNbRenderFacet, 4);
    povPers.uFlags |= POV_OUTLINES;
    povPers.iOutlineWidth = 1;
    for (uint32_t kind : {0u, 1u}) {
        povPers.uFlags = (povPers.uFlags & ~(uint32_t)POV_OUTLINE_COLOR_MASK) | (kind << 10);
        Canvas painted(kWidth, kHeight, RGB(128, 128, 128));
        SelectPalette(painted.dc, hPalette, FALSE);
        ASSERT_EQ(Facet_RenderList(painted.dc, &rectDrawWin, &rectDrawWin), 1);

        // The expected picture is painted facet by facet in the list's order, the fill first and
        // then its edges, so that a later facet covers the outlines of an earlier one.
        Canvas expected(kWidth, kHeight, RGB(128, 128, 128));
        SelectPalette(expected.dc, hPalette, FALSE);
        SetPolyFillMode(expected.dc, WINDING);
        HPEN outline = CreatePen(PS_SOLID, 1, kind ? RGB(255, 255, 255) : RGB(0, 0, 0));
        for (const VisibleFacet& v : List()) {
            const Facet& f = v.pLayer->pFacet[v.iFacet];
            const int n = Facet_GetNbNode(&f);
            std::vector<POINT> pts;
            for (int i = 0; i < n; i++) {
                // The nodes are read straight from iNode, which is enough here: these facets have
                // three or four corners and none is clipped. Screen positions are cut to whole
                // pixels, and the comparison allows no difference.
                const Node& nd = v.pLayer->pNode[Facet_RefNode(f.iNode[i])];
                pts.push_back({(LONG)nd.sx, (LONG)nd.sy});
            }
            HBRUSH brush = CreateSolidBrush(PALETTEINDEX((WORD)(f.iColor & 0xFF)));
            HGDIOBJ oldBrush = SelectObject(expected.dc, brush);
            // The fill is drawn without a pen, since Polygon would otherwise outline virtual edges
            // too.
            HGDIOBJ oldPen = SelectObject(expected.dc, GetStockObject(NULL_PEN));
            SetROP2(expected.dc, f.uFlags & FACET_TRANSPARENT ? R2_MASKPEN : R2_COPYPEN);
            Polygon(expected.dc, pts.data(), n);
            // Back to plain copying before the edges: the outline of a transparent facet is not
            // mixed with what lies below.
            SetROP2(expected.dc, R2_COPYPEN);
            SelectObject(expected.dc, outline);
            for (int i = 0; i < n; i++) {
                if ((uint32_t)f.iNode[i] & FACET_EDGE_VIRTUAL)
                    continue;
                MoveToEx(expected.dc, pts[(size_t)i].x, pts[(size_t)i].y, nullptr);
                // LineTo leaves out its end pixel, which the next edge then draws as its start.
                // Before a virtual edge nothing draws it, so the painting has to leave that pixel
                // out as well. The modulo closes the outline from the last corner to the first.
                LineTo(expected.dc, pts[(size_t)(i + 1) % n].x, pts[(size_t)(i + 1) % n].y);
            }
            // The outline pen is deselected after each facet, so it is free when it is deleted
            // after the loop.
            SelectObject(expected.dc, oldPen);
            SelectObject(expected.dc, oldBrush);
            DeleteObject(brush);
        }
        DeleteObject(outline);
        EXPECT_EQ(vtest::countDifferences(painted.picture(), expected.picture()), 0) << "kind " << kind;
    }
}

// Wireframe plus facets: facets whose normal faces the viewer are red, the
// others white (grey when lit); edges are drawn by the switches.
TEST_F(VisibleFacetTest, WireframePlusFacetsShowsReversedFacetsAndEdges)
{
    Open(SceneView::Top, 10);
    AddSquare(facets, -3, 0, 0, 2, 3);                                    // faces up, to the viewer
    AddFacet(facets, {{1, -2, 0}, {1, 2, 0}, {5, 2, 0}, {5, -2, 0}}, 3);  // faces down
    Project();
    ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
    // The flags are global and outlive the test, so they are put back at the end.
    const int savedFlags = iWireFacetFlags;
    const uint32_t c = Rgb(3);
    // The mean of the three channels, copied into each by the multiplication: a mean of 0x60 gives
    // 0x606060.
    const uint32_t grey = (((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3) * 0x010101u;
    // Flag 16 turns on the marking of reversed facets; without it both keep their own colour.
    // Flags 4 and 1 each draw the edges in palette colour 0, while with 0 the edge pixel shows the
    // fill. Lighting changes just the unmarked facet, from white to grey.
    const struct {
        int flags;
        bool lit;
        uint32_t up, down, edge;
    } cases[] = {
        {16, false, 0xFF0000, 0xFFFFFF, 0xFFFFFF},
        {16, true, 0xFF0000, grey, grey},
        {0, false, c, c, c},
        {4, false, c, c, Rgb(0)},
        {1, false, c, c, Rgb(0)},
    };
    const POINT up = Screen(-3, 0, 0), down = Screen(3, 0, 0), edge = Screen(5, 0, 0);
    for (const auto& k : cases) {
        iWireFacetFlags = k.flags;
        povPers.uFlags = k.lit ? povPers.uFlags | POV_LIGHTING : povPers.uFlags & ~(uint32_t)POV_LIGHTING;
        // The list was built without lighting and holds 0 here, which the lit case would take as
        // the darkest level.
        for (int i = 0; i < iNbRenderFacet; i++)
            pRenderFacet[i].flDepth = 8.0f;  // the palette colour itself
        Canvas canvas(kWidth, kHeight, RGB(1, 2, 3));
        SelectPalette(canvas.dc, hPalette, FALSE);
        ASSERT_EQ(Facet_RenderList(canvas.dc, &rectDrawWin, &rectDrawWin), 1);
        EXPECT_EQ(canvas.px(up.x, up.y), k.up) << "flags " << k.flags << (k.lit ? " lit" : "");
        EXPECT_EQ(canvas.px(down.x, down.y), k.down) << "flags " << k.flags << (k.lit ? " lit" : "");
        EXPECT_EQ(canvas.px(edge.x, edge.y), k.edge) << "flags " << k.flags << (k.lit ? " lit" : "");
    }
    iWireFacetFlags = savedFlags;
}

}  // namespace
