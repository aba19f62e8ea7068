#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "sdk/commandids.h"

#include "views/render/peintre.h"

#include "tests/views/facet_scene.h"

namespace {

using vtest::Canvas;
using vtest::SceneView;

class PeintreTest : public vtest::FacetSceneTest {
  protected:
    // A crowd of tilted facets in perspective, mostly quads, some triangles and
    // some pentagons (which keep their own node lists).
    static void AddCrowd(Layer* layer, uint64_t seed, int count, float side)
    {
        Random_Seed(seed);
        for (int i = 0; i < count; i++) {
            const float x = Random_Float() * 12 - 6, y = Random_Float() * 12 - 6, z = Random_Float() * 12 - 6;
            const float h = side, t = (Random_Float() * 2 - 1) * side;
            switch (i % 7) {
            case 3: AddFacet(layer, {{x - h, y - h, z - t}, {x + h, y, z + t}, {x - h, y + h, z}}, 2 + i % 9); break;
            case 5:
                AddFacet(layer,
                         {{x - h, y - h, z - t},
                          {x + h, y - h, z},
                          {x + h, y + h, z + t},
                          {x, y + 1.5f * h, z + t},
                          {x - h, y + h, z}},
                         2 + i % 9);
                break;
            default:
                AddFacet(layer,
                         {{x - h, y - h, z - t}, {x + h, y - h, z + t}, {x + h, y + h, z + t}, {x - h, y + h, z - t}},
                         2 + i % 9);
            }
        }
    }
};

TEST_F(PeintreTest, SortByKeyPutsTheGreatestKeyFirst)
{
    const std::vector<std::vector<float>> cases = {
        {1, 2}, {2, 1}, {3, 3}, {5, 1, 4, 2, 3}, {1, 2, 3, 4, 5, 6, 7}, {2, 2, 1, 1, 3, 3, 0, 9, 9}};
    VisibleFacet* saved = pRenderFacet;
    for (auto keys : cases) {
        std::vector<VisibleFacet> list(keys.size());
        for (size_t i = 0; i < keys.size(); i++)
            list[i].iFacet = static_cast<int32_t>(i);
        const std::vector<float> original = keys;
        pRenderFacet = list.data();
        pDepthKeys = keys.data();
        Peintre_SortByKey(0, static_cast<int>(keys.size()) - 1);
        pDepthKeys = nullptr;
        EXPECT_TRUE(std::is_sorted(keys.rbegin(), keys.rend()));
        for (size_t i = 0; i < keys.size(); i++)  // entries travel with their keys
            EXPECT_EQ(original[static_cast<size_t>(list[i].iFacet)], keys[i]);
    }
    pRenderFacet = saved;
}

TEST_F(PeintreTest, PointInPolygonAndProjectionOverlap)
{
    Layer layer{};
    // Screen squares: A 0..10, B 10..20 sharing A's right edge, C 5..15, D 2..4 inside A.
    Node nodes[16] = {};
    const float sq[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const float off[4][3] = {{0, 0, 10}, {10, 0, 10}, {5, 5, 10}, {2, 2, 2}};
    for (int s = 0; s < 4; s++)
        for (int k = 0; k < 4; k++) {
            nodes[4 * s + k].sx = off[s][0] + sq[k][0] * off[s][2] / 10;
            nodes[4 * s + k].sy = off[s][1] + sq[k][1] * off[s][2] / 10;
        }
    layer.pNode = nodes;
    layer.iNbNode = 16;
    Facet f[4] = {};
    for (int s = 0; s < 4; s++)
        for (int k = 0; k < 4; k++)
            f[s].iNode[k] = 4 * s + k;
    flBoundaryTolerance = 0.05f;
    flOverlapTolerance = 0.004f;

    const struct {
        float x, y;
        int where;
    } points[] = {{5, 5, 1}, {15, 5, 2}, {0, 0, 0}, {10, 5, 0}, {0.01f, 5, 0}, {-1, 0, 2}, {5, 10.5f, 2}};
    for (const auto& p : points)
        EXPECT_EQ(Peintre_PointInPolygon(p.x, p.y, 4, &layer, f[0].iNode), p.where) << p.x << "," << p.y;

    const struct {
        int a, b;
        int overlap;
    } pairs[] = {{0, 1, 0}, {0, 2, 1}, {1, 2, 1}, {0, 3, 1}, {3, 0, 1}, {1, 3, 0}, {0, 0, 1}};
    for (const auto& p : pairs)
        EXPECT_EQ(Peintre_ProjectionsOverlap(&f[p.a], &f[p.b], &layer, &layer), p.overlap) << p.a << "/" << p.b;
}

TEST_F(PeintreTest, EmptyListsSucceedInBothModes)
{
    EXPECT_EQ(FastHide_Render(), 1);
    EXPECT_EQ(Peintre_Render(nullptr, &rectDrawWin), 1);
}

// Squares stacked in height, listed nearest first: both modes paint the
// nearest last.
TEST_F(PeintreTest, StackedFacetsArePaintedFarthestFirst)
{
    for (int mode : {1, 2}) {
        Open(SceneView::Top, mode);
        AddSquare(facets, 0, 0, 2, 2, 2);
        AddSquare(facets, 1, 1, 1, 2, 3);
        AddSquare(facets, 2, 2, 0, 2, 4);
        Project();
        Canvas canvas(kWidth, kHeight);
        Render(canvas);
        const auto list = List();
        ASSERT_EQ(list.size(), 3u) << "mode " << mode;
        EXPECT_EQ(list[0].iFacet, 2);
        EXPECT_EQ(list[1].iFacet, 1);
        EXPECT_EQ(list[2].iFacet, 0);
        const POINT c = Screen(1, 1, 0);
        EXPECT_EQ(canvas.px(c.x, c.y), Rgb(2)) << "mode " << mode;
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
    }
}

// Two facets crossing each other: each one is in front on one side of the
// crossing line. Sorting alone cannot get this right; the painter splits.
TEST_F(PeintreTest, InterpenetratingFacetsAreSplitAndPaintedRight)
{
    Open(SceneView::Top, 2);
    AddFacet(facets, {{-4, -2, -1}, {4, -2, 1}, {4, 2, 1}, {-4, 2, -1}}, 2);  // rises towards +x
    AddFacet(facets, {{-4, -2, 1}, {4, -2, -1}, {4, 2, -1}, {-4, 2, 1}}, 4);  // falls towards +x
    Project();
    Canvas canvas(kWidth, kHeight);
    Render(canvas);
    EXPECT_GT(iNbRenderFacet, 2);
    int fragments = 0;
    for (const auto& e : List())
        fragments += e.pLayer == pLayer[1];
    EXPECT_GT(fragments, 0);
    const POINT right = Screen(3, 0, 0), left = Screen(-3, 0, 0);
    EXPECT_EQ(canvas.px(right.x, right.y), Rgb(2));
    EXPECT_EQ(canvas.px(left.x, left.y), Rgb(4));
}

// Three facets hiding each other in a cycle, like three overlapping planks.
TEST_F(PeintreTest, CyclicOverlapIsResolvedBySplitting)
{
    Open(SceneView::Top, 2);
    // Each plank dips from height 2 at one end to 0 at the other and lies
    // on the next plank's low end.
    AddFacet(facets, {{-6, -1, 2}, {6, -1, 0}, {6, 1, 0}, {-6, 1, 2}}, 2);
    AddFacet(facets, {{3.5f, -6, 2}, {-1.5f, 5, 0}, {-3.3f, 4.2f, 0}, {1.7f, -6.8f, 2}}, 3);
    AddFacet(facets, {{-1.7f, 6.8f, 2}, {-3.5f, -6, 0}, {-1.7f, -6.8f, 0}, {0.0f, 6.0f, 2}}, 4);
    Project();
    const int before = facets->iNbFacet;
    Canvas canvas(kWidth, kHeight);
    Render(canvas);
    EXPECT_GT(iNbRenderFacet, before);
    EXPECT_GT(pLayer[1]->iNbFacet, 0);
}

// An abandoned ordering drops the list (and its fragments), so that the
// next paint starts over instead of painting a half-ordered list.
TEST_F(PeintreTest, AbandonedOrderingDropsTheList)
{
    vtest::MessageLog log;
    vtest::registerLoggingClasses(&log);
    HWND hwnd = CreateWindowEx(0, "VTestWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        Open(SceneView::Top, mode);
        // Fast solid looks for the abandon command once per thousand facets.
        const int count = mode == 1 ? 1001 : 2;
        for (int i = 0; i < count; i++)
            AddSquare(facets, (float)(i % 40) * 0.2f - 4, (float)(i / 40) * 0.2f - 4, (float)(i % 3), 0.5f, 2);
        Project();
        ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
        PostMessage(hwnd, WM_COMMAND, CMD_TOOL_ABANDON, 0);
        const int r = mode == 1   ? FastHide_Render()
                      : mode == 2 ? Peintre_Render(nullptr, &rectDrawWin)
                                  : Bsp_Render(nullptr, &rectDrawWin);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(iNbRenderFacet, 0);
        EXPECT_EQ(pRenderFacet, nullptr);
        EXPECT_EQ(pLayer[1]->iNbFacet, 0);
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
    }
    DestroyWindow(hwnd);
}

}  // namespace

#include "views/mydraw.h"
#include "views/paint.h"

#include "shell/main.h"

namespace {

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The drawing window's paint runs the ordering of its render mode and paints
// the list over the wireframe; a second paint reuses the ordered list.
TEST_F(PeintreTest, DrawingWindowPaintsHiddenSurfaces)
{
    Headless_SetScreenSize(640, 480);
    ASSERT_TRUE(MyDraw_CreateSurface());
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "VTestHiddenMain";
    RegisterClass(&wc);
    WNDCLASS existing;
    ASSERT_TRUE(Draw_RegisterClass() || GetClassInfo(nullptr, "VelmoraDrawClass", &existing));
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        Open(SceneView::Top, mode);
        AddSquare(facets, 0, 0, 0, 3, 2);
        AddSquare(facets, 1, 1, 1, 3, 4);  // above the first
        hwndMain = CreateWindowEx(0, "VTestHiddenMain", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(Draw_CreateWindow(hwndMain), nullptr);
        Headless_RunUntilIdle();
        Project();
        bPaintWithBitBlt = 0;
        for (int pass = 0; pass < 2; pass++) {
            InvalidateRect(hwndDraw, nullptr, FALSE);
            Headless_RunUntilIdle();
            HDC dc = GetDC(hwndDraw);
            vtest::Picture p = vtest::captureDC(dc, 0, 0, kWidth, kHeight);
            ReleaseDC(hwndDraw, dc);
            const POINT both = Screen(0.5f, 0.5f, 0), low = Screen(-2.5f, -2.5f, 0);
            EXPECT_EQ(p.at(both.x, both.y), Rgb(4));
            EXPECT_EQ(p.at(low.x, low.y), Rgb(2));
            EXPECT_EQ(iNbRenderFacet, 2);
        }
        DestroyWindow(hwndMain);
        hwndMain = hwndDraw = nullptr;
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
    }
    MyDraw_FreeSurface();
}

}  // namespace

#include "model/facet.h"

namespace {

// A digest of the ordered list: each entry's facet (for a fragment, the facet
// it was cut from), its corners' screen positions and view depths, bit for
// bit. Any change in the order, in the splits or in where the fragments were
// re-inserted changes it.
uint64_t ListDigest(const std::vector<VisibleFacet>& list, int* fragments)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* data, size_t size) {
        const unsigned char* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; i++)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    *fragments = 0;
    for (const VisibleFacet& e : list) {
        const Facet& f = e.pLayer->pFacet[e.iFacet];
        const bool fragment = e.pLayer == pLayer[1];
        *fragments += fragment;
        const int32_t source = fragment ? f.iSourceFacet : e.iFacet;
        mix(&source, sizeof source);
        const int n = Facet_GetNbNode(&f);
        mix(&n, sizeof n);
        const int32_t* refs = f.uFlags & FACET_OWN_LIST ? f.pNodeList : f.iNode;
        for (int i = 0; i < n; i++) {
            const int32_t node = refs[i] & static_cast<int32_t>(FACET_NODE_MASK);
            const Node& v = e.pLayer->pNode[node];
            mix(&v.sx, sizeof v.sx);
            mix(&v.sy, sizeof v.sy);
            mix(&e.pLayer->pCameraCache[3 * static_cast<size_t>(node) + 2], sizeof(float));
        }
    }
    return h;
}

// A list entry as the viewer sees it: its polygon on screen and the view
// depth of its corners.
struct Seen {
    std::vector<float> x, y;                 // screen
    std::vector<std::array<float, 3>> view;  // view frame, the eye at the origin, depth along z
    float normal[3] = {0, 0, 0}, d = 0;      // the plane the ordering works with
    float left = 0, right = 0, top = 0, bottom = 0;
};

Seen SeenOf(const VisibleFacet& e)
{
    const Facet& f = e.pLayer->pFacet[e.iFacet];
    const int32_t* refs = Facet_GetNodesConst(&f);
    Seen s;
    for (int i = 0; i < Facet_GetNbNode(&f); i++) {
        const int node = Facet_RefNode(refs[i]);
        s.x.push_back(e.pLayer->pNode[node].sx);
        s.y.push_back(e.pLayer->pNode[node].sy);
        const float* v = &e.pLayer->pCameraCache[3 * static_cast<size_t>(node)];
        s.view.push_back({v[0], v[1], v[2]});
    }
    std::copy(f.flNormal, f.flNormal + 3, s.normal);
    s.d = f.flD;
    s.left = *std::min_element(s.x.begin(), s.x.end());
    s.right = *std::max_element(s.x.begin(), s.x.end());
    s.top = *std::min_element(s.y.begin(), s.y.end());
    s.bottom = *std::max_element(s.y.begin(), s.y.end());
    return s;
}

// Inside the polygon and at least `margin` pixels from each of its edges.
bool WellInside(const Seen& s, float px, float py, float margin)
{
    bool inside = false;
    const size_t n = s.x.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float x0 = s.x[j], y0 = s.y[j], x1 = s.x[i], y1 = s.y[i];
        if ((y1 > py) != (y0 > py) && px < x0 + (py - y0) * (x1 - x0) / (y1 - y0))
            inside = !inside;
        const float dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
        const float t = length2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0f, 1.0f) : 0.0f;
        if (std::hypot(px - (x0 + t * dx), py - (y0 + t * dy)) < margin)
            return false;
    }
    return inside;
}

// View depth of the facet's plane under a screen point. The line of sight
// through the point is found on the fan of triangles from the first corner:
// seen in perspective, a corner's view position over its depth runs linearly
// across the screen. Negative when the point is outside the fan or the plane
// is not in front of the eye there.
float DepthAt(const Seen& s, float px, float py)
{
    for (size_t i = 1; i + 1 < s.x.size(); i++) {
        const float ax = s.x[0], ay = s.y[0], bx = s.x[i], by = s.y[i], cx = s.x[i + 1], cy = s.y[i + 1];
        const float area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
        if (area == 0)
            continue;
        const float wb = ((px - ax) * (cy - ay) - (cx - ax) * (py - ay)) / area;
        const float wc = ((bx - ax) * (py - ay) - (px - ax) * (by - ay)) / area;
        const float wa = 1 - wb - wc;
        if (wa < -1e-4f || wb < -1e-4f || wc < -1e-4f)
            continue;
        float sight[3];  // at depth 1
        for (int k = 0; k < 3; k++)
            sight[k] = wa * s.view[0][k] / s.view[0][2] + wb * s.view[i][k] / s.view[i][2] +
                       wc * s.view[i + 1][k] / s.view[i + 1][2];
        const float along = s.normal[0] * sight[0] + s.normal[1] * sight[1] + s.normal[2] * sight[2];
        return along != 0 ? -s.d / along : -1;
    }
    return -1;
}

// Where the corners of a polygon lie against another's plane: -1 on the
// eye's side (or on the plane), 1 beyond it, 0 on both sides or all on it.
int SideOf(const Seen& of, const Seen& plane)
{
    const float eye = plane.d >= 0 ? -1.0f : 1.0f;  // the eye on the negative side
    bool before = false, beyond = false;
    for (const auto& v : of.view) {
        const float distance =
            eye * (plane.normal[0] * v[0] + plane.normal[1] * v[1] + plane.normal[2] * v[2] + plane.d);
        before = before || distance < -0.01f;
        beyond = beyond || distance > 0.01f;
    }
    return before == beyond ? 0 : before ? -1 : 1;
}

// One plane keeps the two apart with `front` on the eye's side.
bool InFront(const Seen& front, const Seen& back) { return SideOf(front, back) == -1 || SideOf(back, front) == 1; }

// The painter's promise: where two entries overlap on screen and one lies
// wholly in front of the other there, the one in front is painted later.
// The pairs held to it are those a plane keeps apart one way only and which
// overlap well inside both polygons, with the one in front nearer at every
// point of a grid over the overlap. Facets through each other, pairs each
// in front of the other's plane (a ridge seen from its crest) and polygons
// that are not flat enough to say promise nothing. The first few broken
// pairs are told; the result is their count.
int CheckPaintingOrder(const std::vector<VisibleFacet>& list)
{
    std::vector<Seen> seen;
    for (const VisibleFacet& e : list)
        seen.push_back(SeenOf(e));
    auto name = [&](size_t i) {
        const VisibleFacet& e = list[i];
        const bool fragment = e.pLayer == pLayer[1];
        return "entry " + std::to_string(i) + " (" + (fragment ? "a fragment of facet " : "facet ") +
               std::to_string(fragment ? e.pLayer->pFacet[e.iFacet].iSourceFacet : e.iFacet) + ")";
    };
    constexpr int kGrid = 6;
    int broken = 0;
    for (size_t a = 0; a < seen.size(); a++) {
        for (size_t b = a + 1; b < seen.size(); b++) {
            const Seen &p = seen[a], &q = seen[b];
            const float left = std::max(p.left, q.left), right = std::min(p.right, q.right);
            const float top = std::max(p.top, q.top), bottom = std::min(p.bottom, q.bottom);
            if (left >= right || top >= bottom)
                continue;
            int earlierInFront = 0, laterInFront = 0;
            float atX = 0, atY = 0, nearer = 0, farther = 0;
            for (int i = 0; i < kGrid; i++) {
                for (int j = 0; j < kGrid; j++) {
                    const float x = left + (right - left) * (i + 0.5f) / kGrid;
                    const float y = top + (bottom - top) * (j + 0.5f) / kGrid;
                    if (!WellInside(p, x, y, 0.5f) || !WellInside(q, x, y, 0.5f))
                        continue;
                    const float dp = DepthAt(p, x, y), dq = DepthAt(q, x, y);
                    if (dp <= 0 || dq <= 0)
                        continue;
                    if (dp < dq * (1 - 1e-4f)) {
                        earlierInFront++;
                        atX = x, atY = y, nearer = dp, farther = dq;
                    } else if (dq < dp * (1 - 1e-4f)) {
                        laterInFront++;
                    }
                }
            }
            if (earlierInFront > 0 && laterInFront == 0 && InFront(p, q) && !InFront(q, p)) {
                if (++broken <= 5)
                    ADD_FAILURE() << name(a) << " is painted before " << name(b) << ", which it hides at (" << atX
                                  << ", " << atY << "): depth " << nearer << " against " << farther;
            }
        }
    }
    return broken;
}

// Crowds close enough that many facets hide each other in cycles: the
// ordering rotates, splits and re-inserts fragments, and grows its
// tolerances. The order it gives, and its fragments, are pinned; and every
// pair of which one hides the other is painted the one in front last.
TEST_F(PeintreTest, CrowdedScenesKeepTheirOrder)
{
    const struct {
        uint64_t seed;
        int count;
        float side;
        int entries, fragments;
        uint64_t digest;
    } scenes[] = {
        {1, 150, 1.5f, 428, 392, 0xd399b502abb8bb69ull},
        {2, 400, 1.0f, 965, 847, 0x8e25ab52937224f1ull},
        {3, 900, 0.4f, 1103, 380, 0xbfd42d0e9a273b87ull},
    };
    for (const auto& s : scenes) {
        SCOPED_TRACE(s.seed);
        Open(SceneView::Perspective, 2);
        AddCrowd(facets, s.seed, s.count, s.side);
        Project();
        ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
        ASSERT_EQ(Peintre_Render(nullptr, &rectDrawWin), 1);
        int fragments = 0;
        const uint64_t digest = ListDigest(List(), &fragments);
        EXPECT_EQ(iNbRenderFacet, s.entries);
        EXPECT_EQ(fragments, s.fragments);
        EXPECT_EQ(digest, s.digest);
        EXPECT_EQ(CheckPaintingOrder(List()), 0);
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
    }
}

// Entries past the range given to the ordering are not sorted with it, yet
// are ordered against it all the same: here the deepest facet of the crowd
// waits at the end of the list.
TEST_F(PeintreTest, EntriesPastTheSortedRangeKeepTheirOrder)
{
    Open(SceneView::Perspective, 2);
    AddCrowd(facets, 2, 400, 1.0f);
    Project();
    ASSERT_NE(Facet_BuildVisibleList(&rectDrawWin), 0);
    Bsp_AcquireScratch();
    flSideTolerance = 0.005f;
    Bsp_ComputePlanes();
    Bsp_AllDepthsAndBoxes();
    ASSERT_GT(iNbRenderFacet, 2);
    VisibleFacet* deepest = std::max_element(pRenderFacet, pRenderFacet + iNbRenderFacet, [](auto& a, auto& b) {
        return a.pLayer->pFacet[a.iFacet].flFar < b.pLayer->pFacet[b.iFacet].flFar;
    });
    std::swap(*deepest, pRenderFacet[iNbRenderFacet - 1]);
    EXPECT_EQ(Peintre_OrderFacets(nullptr, 0, iNbRenderFacet - 2, &rectDrawWin), 0);
    Bsp_ReleaseScratch();
    int fragments = 0;
    const uint64_t digest = ListDigest(List(), &fragments);
    EXPECT_EQ(iNbRenderFacet, 965);
    EXPECT_EQ(fragments, 847);
    EXPECT_EQ(digest, 0x90aff1e3341c7fc1ull);
}

}  // namespace
