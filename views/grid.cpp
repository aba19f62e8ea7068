// The construction grid of the work plane, the reference marks of the origin
// and axes, snapping to the grid and the work-box placement. Grid lines are
// drawn with the DC's pen (off screen too: the surface's memory DC takes
// them); a step or ratio that could never end a loop is skipped here and
// refused by the setters.
#include "views/grid.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "skarnel/skarnel.h"

#include "model/clip.h"
#include "model/extrema.h"
#include "model/toolstate.h"
#include "model/utils.h"
#include "model/vector.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/linestyle.h"
#include "views/pov.h"
#include "views/viewprefs.h"
#include "views/windowdc.h"

// Builds points from the current plane's horizontal, vertical and depth axes, projects them and
// draws or inverts the lines between them with GDI. The plane code relies on iGridAxisH,
// iGridAxisV and iGridAxisDepth, so Model_SetWorkPlaneAxes has to run after a change of view or
// iCurGrid and before a plane point is built. A work-box drag is first calculated as a candidate
// rectangle that leaves the grid area as it was, then shown by inverting its edges. Inverted
// feedback is removed by repeating the same drawing, so the state it reads must stay the same
// between the two calls.
int iGridColour = 24;
int iSubGridColour = 26;
int iAxisColour[3] = {2, 3, 4};
POINT ptForcedPointerMark = {-1, -1};
int bOverWorkBox = 0;
int iWorkBoxDrag = 0;
float ptWorkBoxPress[3] = {0.0f, 0.0f, 0.0f};
CrossLinesPick pickCrossLines = {FLT_MAX, 0.0f, 0.0f, 0.0f, 0.0f, nullptr, -1, nullptr, 0};

namespace {

// Beyond this many lines in one direction the grid would be a solid fill;
// such a grid (a tiny step on a large area) is not drawn.
constexpr float kMaxLines = 100000.0f;

// Returns a reference, so the same call reads or writes a coordinate. An axis other than 0 or 1
// gives z, so callers have to pass 0 to 2.
float& Coord(Node& n, int axis) { return axis == 0 ? n.x : axis == 1 ? n.y : n.z; }

// The depth comes from the altitude of the plane the view shows. The axis indices must be current,
// or the values land on the axes of the plane used before. On the XY plane at altitude 5, (3, 4)
// becomes x 3, y 4, z 5.
Node PlanePoint(float h, float v)
{
    Node n{};
    Coord(n, iGridAxisH) = h;
    Coord(n, iGridAxisV) = v;
    Coord(n, iGridAxisDepth) = flGridAltitude[Model_ViewPlane(iLastShow) % 3];
    return n;
}

void Line(HDC dc, float h1, float v1, float h2, float v2, const RECT* view)
{
    Node a = PlanePoint(h1, v1), b = PlanePoint(h2, v2);
    Draw_Line3D(dc, &a, &b, view);
}

// A zero, negative, infinite or NaN step is refused along with one that gives too many lines. Size
// 1000 with step 1 means 1000 lines and passes; with step 0.001 it means a million and fails.
bool UsableStep(float step, float size)
{
    return std::isfinite(step) && step > 0.0f && std::isfinite(size) && size / step <= kMaxLines;
}

// Moves the lightness about four fifths of the way to 239, then takes the nearest colour the
// palette holds. Lightness 100 gives (239 - 100) / 5 = 27, so 108 is added and the result is 208.
// Without a palette or a readable entry the index comes back unchanged.
int LightenedIndex(int index)
{
    if (!hPalette)
        return index;
    PALETTEENTRY e{};
    if (GetPaletteEntries(hPalette, static_cast<UINT>(index & 0xFF), 1, &e) != 1)
        return index;
    int h, l, s;
    Palette_RGBtoHLS(RGB(e.peRed, e.peGreen, e.peBlue), &h, &l, &s);
    l += 4 * ((239 - l) / 5);
    return static_cast<int>(GetNearestPaletteIndex(hPalette, Palette_HLStoRGB(h, l, s)));
}

// The caller owns the returned pen and has to select *old back before deleting it, because GDI
// does not delete a pen that is still selected in a DC.
HPEN SelectIndexPen(HDC dc, int index, HPEN* old)
{
    HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(static_cast<WORD>(index & 0xFF)));
    *old = static_cast<HPEN>(SelectObject(dc, pen));
    return pen;
}

}  // namespace

// A missing palette or an index outside it counts as lightness 0, which makes Grid_TextColourOver
// answer white.
int Grid_PaletteLightness(int index)
{
    PALETTEENTRY e{};
    if (!hPalette || index < 0 || GetPaletteEntries(hPalette, static_cast<UINT>(index), 1, &e) != 1)
        return 0;
    int h, l, s;
    Palette_RGBtoHLS(RGB(e.peRed, e.peGreen, e.peBlue), &h, &l, &s);
    return l;
}

COLORREF Grid_TextColourOver(int index)
{
    return Grid_PaletteLightness(index) <= 120 ? RGB(255, 255, 255) : RGB(0, 0, 0);
}

void Draw_Grid(HDC dc, const RECT* update, const RECT* view)
{
    if (!dc || !pCurPov)
        return;
    if (Model_IsOrthoView(iLastShow) || !bThreeGrids) {
        Model_SetWorkPlaneAxes();
        Draw_GridPlane(dc, update, 1, view);
        return;
    }
    int saved = iCurGrid;
    // The axes are set from iCurGrid, so it is switched for each pass and put back with its axes
    // after the loop. A return from inside the loop would leave another plane current. The planes
    // other than the saved one are drawn in lightened colours.
    for (int plane = 0; plane < 3; ++plane) {
        iCurGrid = plane;
        Model_SetWorkPlaneAxes();
        Draw_GridPlane(dc, update, plane == saved, view);
    }
    iCurGrid = saved;
    Model_SetWorkPlaneAxes();
}

void Draw_GridPlane(HDC dc, const RECT*, int current, const RECT* view)
{
    const int h = iGridAxisH, v = iGridAxisV;
    if (h < 0 || h > 2 || v < 0 || v > 2)
        return;
    const float oh = flGridOrigin[h], ov = flGridOrigin[v];
    const float sh = flGridSize[h], sv = flGridSize[v];
    const float dh = flGridStep[h], dv = flGridStep[v];
    const int rh = iGridSubRatio[h], rv = iGridSubRatio[v];
    const bool mainH = UsableStep(dh, sh), mainV = UsableStep(dv, sv);
    // The sub-grid needs its own check because its step is smaller. Size 1000, step 0.1 and ratio
    // 20 give 10000 main lines, but the sub step 0.005 would give 200000, so only the sub-grid is
    // dropped. The ratio is tested first, so a zero never divides.
    const bool subH = mainH && rh >= 1 && UsableStep(dh / static_cast<float>(rh), sh);
    const bool subV = mainV && rv >= 1 && UsableStep(dv / static_cast<float>(rv), sv);
    int mainColour = iGridColour, subColour = iSubGridColour;
    if (!current) {
        mainColour = LightenedIndex(mainColour);
        subColour = LightenedIndex(subColour);
    }

    HPEN old;
    HPEN pen = SelectIndexPen(dc, subColour, &old);
    // Sub positions o + j d / r, every r-th one lying on a main line.
    if (subV && subH) {
        // Ticks half a main step long run inwards from both borders. With step 10 and ratio 5, q
        // is 2: ticks stand at 2, 4, 6 and 8, and j = 5 falls on the main line at 10 and is
        // skipped. Each position is multiplied out from j, not summed, so rounding errors do not
        // build up.
        const float q = dv / static_cast<float>(rv);
        for (int j = 1;; ++j) {
            float pos = ov + static_cast<float>(j) * q;
            if (!(pos < ov + sv - 0.00001f))
                break;
            if (j % rv == 0)
                continue;
            Line(dc, oh, pos, oh + dh / 2, pos, view);
            Line(dc, oh + sh, pos, oh + sh - dh / 2, pos, view);
        }
    }
    if (subH && subV) {
        const float q = dh / static_cast<float>(rh);
        for (int j = 1;; ++j) {
            float pos = oh + static_cast<float>(j) * q;
            if (pos > oh + sh)
                break;
            if (j % rh == 0)
                continue;
            Line(dc, pos, ov, pos, ov + dv / 2, view);
            Line(dc, pos, ov + sv, pos, ov + sv - dv / 2, view);
        }
    }
    // Full sub lines keep one main step away from the border, where the ticks already are. With
    // origin 0, size 100, step 10 and ratio 5 they stand at 12, 14, 16, 18, 22 and so on up to 88,
    // and run from 10 to 90.
    if (bSubGridVisible && subV && subH) {
        const float qv = dv / static_cast<float>(rv);
        for (int j = 1;; ++j) {
            float pos = ov + dv + static_cast<float>(j) * qv;
            if (!(pos < ov + sv - (dv + 0.00001f)))
                break;
            if (j % rv == 0)
                continue;
            Line(dc, oh + dh, pos, oh + sh - dh, pos, view);
        }
        const float qh = dh / static_cast<float>(rh);
        for (int j = 1;; ++j) {
            float pos = oh + dh + static_cast<float>(j) * qh;
            if (pos > oh + sh - (dh + 0.00001f))
                break;
            if (j % rh == 0)
                continue;
            Line(dc, pos, ov + dv, pos, ov + sv - dv, view);
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);

    // Main lines come after the sub lines so that they stay on top where the two cross.
    pen = SelectIndexPen(dc, mainColour, &old);
    // Both directions have to be usable: a bad step on one axis hides the main lines of both.
    if (mainV && mainH) {
        for (int k = 0;; ++k) {
            float pos = ov + static_cast<float>(k) * dv;
            if (!(pos < ov + sv + 0.00001f))
                break;
            Line(dc, oh, pos, oh + sh, pos, view);
        }
        for (int k = 0;; ++k) {
            float pos = oh + static_cast<float>(k) * dh;
            if (!(pos < oh + sh + 0.00001f))
                break;
            Line(dc, pos, ov, pos, ov + sv, view);
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Leaves the screen ends in a->sx, a->sy, b->sx and b->sy, so a null dc can be passed to get the
// projection without drawing. When the segment lies wholly outside the view, the function returns
// before writing them and they keep their old values.
void Draw_Line3D(HDC dc, Node* a, Node* b, const RECT* view)
{
    if (!pCurPov || !view)
        return;
    if (Model_IsOrthoView(iLastShow)) {
        Model_GetScreenCoord(a, nullptr, view);
        Model_GetScreenCoord(b, nullptr, view);
    } else {
        float pa[3] = {a->x, a->y, a->z}, pb[3] = {b->x, b->y, b->z};
        float ca[3], cb[3];
        Pov_WorldToCamera(pCurPov, pa, ca);
        Pov_WorldToCamera(pCurPov, pb, cb);
        // The cut comes before the projection because the scale depends on depth, and an end
        // behind the eye would project to a meaningless place. The clipped ends replace ca and cb;
        // the world coordinates of the nodes stay as they were.
        if (Model_ClipSegmentToView(&ca[0], &ca[1], &ca[2], &cb[0], &cb[1], &cb[2]) < 0)
            return;
        // The centre of the view rectangle, as every projection of it uses.
        const float cx = static_cast<float>((view->left + view->right) / 2);
        const float cy = static_cast<float>((view->top + view->bottom) / 2);
        float s = Pov_ProjectionScale(pCurPov, ca[2]);
        // Screen y grows downwards, hence the minus for the vertical. With the centre at (400,
        // 300) and a scale of 2, the camera point (50, 20) lands on (500, 260).
        a->sx = cx + s * ca[0];
        a->sy = cy - s * ca[1];
        s = Pov_ProjectionScale(pCurPov, cb[2]);
        b->sx = cx + s * cb[0];
        b->sy = cy - s * cb[1];
    }
    if (!dc)
        return;
    MoveToEx(dc, Model_TruncToInt(a->sx), Model_TruncToInt(a->sy), nullptr);
    LineTo(dc, Model_TruncToInt(b->sx), Model_TruncToInt(b->sy));
}

namespace {

// Screen position of a world point and whether the view shows it.
bool VisiblePoint(Node* p, const RECT* view)
{
    Model_GetScreenCoord(p, nullptr, view);
    if (Model_IsOrthoView(iLastShow)) {
        // The orthographic views keep no pyramid of their own: the window is it.
        return p->sx >= view->left && p->sx < view->right && p->sy >= view->top && p->sy < view->bottom;
    }
    // A projected position alone does not prove visibility in a camera view, so the point is also
    // tested against the pyramid in camera space.
    float w[3] = {p->x, p->y, p->z}, cam[3];
    Pov_WorldToCamera(pCurPov, w, cam);
    return Model_IsInViewPyramid(cam) != 0;
}

void Circle(HDC dc, const Node& p, COLORREF fill)
{
    int x = Model_TruncToInt(p.sx), y = Model_TruncToInt(p.sy);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    // GDI leaves out the right and bottom bounds, so -3 and +4 give a circle 7 pixels wide centred
    // on the point.
    Ellipse(dc, x - 3, y - 3, x + 4, y + 4);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Draws the axis through the plane origin (or the centre of the window when
// the origin is far from it); true with the tag position when found.
bool Axis(HDC dc, const RECT* view, int axis, const RECT& central, POINT* tag)
{
    Node p = PlanePoint(0.0f, 0.0f);
    Model_GetScreenCoord(&p, nullptr, view);
    // An origin near or beyond the window's edge is a poor anchor, so the world point under the
    // window's centre replaces it. The axis drawn then shows a direction, not the true place of
    // the axis.
    if (p.sx < central.left || p.sx > central.right || p.sy < central.top || p.sy > central.bottom) {
        float w[3];
        if (!Model_GetWorldCoord(static_cast<float>(view->right) * 0.5f, static_cast<float>(view->bottom) * 0.5f, w,
                                 view))
            return false;
        p.x = w[0];
        p.y = w[1];
        p.z = w[2];
        Model_GetScreenCoord(&p, nullptr, view);
    }
    Node q = p;
    // A second point 1000 units along the axis gives the direction on screen. If both land on the
    // same pixel, as when the axis points at the viewer, Draw_ExtendLineToWindow returns 0 and no
    // axis is drawn.
    Coord(q, axis) += 1000.0f;
    Model_GetScreenCoord(&q, nullptr, view);
    int x1, y1, x2, y2;
    if (!Draw_ExtendLineToWindow(Model_TruncToInt(p.sx), Model_TruncToInt(p.sy), Model_TruncToInt(q.sx),
                                 Model_TruncToInt(q.sy), &x1, &y1, &x2, &y2))
        return false;
    HPEN old;
    HPEN pen = SelectIndexPen(dc, iAxisColour[axis], &old);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
    // The tag belongs at the positive end, so both screen ends are taken back to the world and the
    // one with the larger coordinate on this axis wins. The line is already drawn if this fails;
    // only the tag is lost.
    float w1[3], w2[3];
    if (!Model_GetWorldCoord(static_cast<float>(x1), static_cast<float>(y1), w1, view) ||
        !Model_GetWorldCoord(static_cast<float>(x2), static_cast<float>(y2), w2, view))
        return false;
    *tag = w1[axis] >= w2[axis] ? POINT{x1, y1} : POINT{x2, y2};
    return true;
}

}  // namespace

void Draw_OriginMark(HDC dc, const RECT* view)
{
    if (!dc || !view || !pCurPov)
        return;
    Model_SetWorkPlaneAxes();
    const int plane = Model_ViewPlane(iLastShow) % 3;
    Node o = PlanePoint(0.0f, 0.0f);
    if (VisiblePoint(&o, view))
        Circle(dc, o, RGB(255, 255, 255));
    Node w{};
    if (VisiblePoint(&w, view))
        Circle(dc, w, RGB(255, 0, 0));

    const int right = view->right, bottom = view->bottom;
    // In an 800 by 600 view this is 80, 60, 720, 540. It serves twice: as the area where the
    // origin may anchor the axes, and as the hole in the clip region.
    RECT central = {right / 10, bottom / 10, right * 9 / 10, bottom * 9 / 10};
    HRGN band = CreateRectRgn(1, 1, right - 1, bottom - 1);
    HRGN inner = CreateRectRgnIndirect(&central);
    CombineRgn(band, band, inner, RGN_DIFF);
    // From here on drawing reaches only the band between the central area and the window's edge,
    // so the axes appear as short marks at the border. The circles are drawn earlier because this
    // clip would cut them away.
    SelectClipRgn(dc, band);
    POINT t1, t2;
    bool has1 = Axis(dc, view, iGridAxisH, central, &t1);
    bool has2 = has1 && Axis(dc, view, iGridAxisV, central, &t2);
    if (has1 && has2) {
        static const char* const kLetters[3][2] = {{"X", "Y"}, {"Y", "Z"}, {"X", "Z"}};
        const int back = pCurPov->iBackColor1;
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(back & 0xFF)));
        HGDIOBJ oldFont =
            SelectObject(dc, hfontSmall ? static_cast<HGDIOBJ>(hfontSmall) : GetStockObject(ANSI_VAR_FONT));
        int oldMode = SetBkMode(dc, TRANSPARENT);
        COLORREF oldColour = SetTextColor(dc, Grid_TextColourOver(back));
        POINT tags[2] = {t1, t2};
        for (int i = 0; i < 2; ++i) {
            // Line ends lie on the window's edge, so the tag is pulled inwards until its 12-pixel
            // square fits. In a view 800 wide, x = 800 becomes 792 and the square runs from 786 to
            // 798.
            int x = tags[i].x, y = tags[i].y;
            x = x < 7 ? 7 : x > right - 8 ? right - 8 : x;
            y = y < 7 ? 7 : y > bottom - 8 ? bottom - 8 : y;
            RECT square = {x - 6, y - 6, x + 6, y + 6};
            FillRect(dc, &square, brush);
            TextOut(dc, x - 3, y - 5, kLetters[plane][i], 1);
        }
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
        SelectObject(dc, oldFont);
        DeleteObject(brush);
    }
    // SelectClipRgn works on a copy, so the regions still belong to this function and are deleted
    // here. The null call lifts the clip for whatever the caller draws next.
    SelectClipRgn(dc, nullptr);
    DeleteObject(band);
    DeleteObject(inner);
}

// Inverting twice restores the pixels, so one call shows the mark and the next removes it, as long
// as ptForcedPointerMark has not moved in between. A null dc borrows the drawing window's own and
// releases it again.
void Draw_InvertForcedPointerMark(HDC dc)
{
    if (ptForcedPointerMark.x == -1)
        return;
    HDC own = nullptr;
    if (!dc) {
        if (!hwndDraw)
            return;
        dc = own = GetDC(hwndDraw);
    }
    RECT r = {ptForcedPointerMark.x - 2, ptForcedPointerMark.y - 2, ptForcedPointerMark.x + 3,
              ptForcedPointerMark.y + 3};
    InvertRect(dc, &r);
    if (own)
        ReleaseDC(hwndDraw, own);
}

// Takes the line's height at the left and right borders, and slides an end that is too high or too
// low along the line to the top or bottom. In an 800 by 600 window, (100, 100)-(200, 300) has
// slope 2 and height -100 at x = 0, so it becomes (50, 0)-(350, 600). A line that misses the
// window still returns 1, with ends outside it.
int Draw_ExtendLineToWindow(int x1, int y1, int x2, int y2, int* ox1, int* oy1, int* ox2, int* oy2)
{
    if (x1 == x2 && y1 == y2)
        return 0;
    const int w = rectDrawWin.right, h = rectDrawWin.bottom;
    // A vertical line has no slope to divide by and gets its ends directly.
    if (x1 == x2) {
        *ox1 = x1;
        *oy1 = 0;
        *ox2 = x1;
        *oy2 = h;
        return 1;
    }
    const double m = (static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1);
    const double q = y1 - x1 * m;
    auto end = [&](double x, double y, int* ox, int* oy) {
        // A horizontal line never leaves through the top or the bottom.
        if (y < 0 && m != 0) {
            x = -q / m;
            y = 0;
        } else if (y > h && m != 0) {
            x = (h - q) / m;
            y = h;
        }
        // Nearly horizontal lines through far-off points stay in the int range.
        auto clamp = [](double v) { return v < -1e9 ? -1000000000 : v > 1e9 ? 1000000000 : static_cast<int>(v); };
        *ox = clamp(x);
        *oy = clamp(y);
    };
    end(0, q, ox1, oy1);
    end(w, q + m * w, ox2, oy2);
    return 1;
}

void Draw_CentreWorkBox(float x, float y, float z)
{
    const float p[3] = {x, y, z};
    // Plane normals: XY plane along z (2), YZ plane along x (0), XZ plane along y (1).
    static const int kNormal[3] = {2, 0, 1};
    if (Model_IsOrthoView(iLastShow) || !bThreeGrids) {
        // With one grid in use, all three altitudes pass through the point and the area is centred
        // on it, so a later change of plane still meets the point.
        for (int plane = 0; plane < 3; ++plane)
            flGridAltitude[plane] = p[kNormal[plane]];
        for (int axis = 0; axis < 3; ++axis)
            flGridOrigin[axis] = p[axis] - flGridSize[axis] / 2;
        return;
    }
    for (int plane = 0; plane < 3; ++plane) {
        // With three grids the area moves along with its planes and keeps its place relative to
        // them. Altitude 10, origin -50 and a new coordinate of 30 give origin -30 and altitude
        // 30. The origin has to be shifted first, since the shift is measured from the old
        // altitude.
        int axis = kNormal[plane];
        flGridOrigin[axis] += p[axis] - flGridAltitude[plane];
        flGridAltitude[plane] = p[axis];
    }
}

// ---- the work box -------------------------------------------------------------------------

namespace {

// Plane normals: XY plane along z, YZ plane along x, XZ plane along y.
constexpr int kNormal[3] = {2, 0, 1};

// Screen ends of a world segment, cut to the view pyramid in the camera
// views; false when nothing of it shows.
bool ProjectSegment(Node* a, Node* b, const RECT* view)
{
    if (Model_IsOrthoView(iLastShow)) {
        Model_GetScreenCoord(a, nullptr, view);
        Model_GetScreenCoord(b, nullptr, view);
        return true;
    }
    float pa[3] = {a->x, a->y, a->z}, pb[3] = {b->x, b->y, b->z};
    float ca[3], cb[3];
    Pov_WorldToCamera(pCurPov, pa, ca);
    Pov_WorldToCamera(pCurPov, pb, cb);
    // On false the screen coordinates have not been written, so callers have to skip the segment.
    if (Model_ClipSegmentToView(&ca[0], &ca[1], &ca[2], &cb[0], &cb[1], &cb[2]) < 0)
        return false;
    const float cx = static_cast<float>((view->left + view->right) / 2);
    const float cy = static_cast<float>((view->top + view->bottom) / 2);
    float s = Pov_ProjectionScale(pCurPov, ca[2]);
    a->sx = cx + s * ca[0];
    a->sy = cy - s * ca[1];
    s = Pov_ProjectionScale(pCurPov, cb[2]);
    b->sx = cx + s * cb[0];
    b->sy = cy - s * cb[1];
    return true;
}

// Takes the depth as an argument, unlike PlanePoint, because a lifted box does not lie at the
// stored altitude.
Node BoxPoint(float h, float v, float depth)
{
    Node n{};
    Coord(n, iGridAxisH) = h;
    Coord(n, iGridAxisV) = v;
    Coord(n, iGridAxisDepth) = depth;
    return n;
}

WorkBoxRect CurrentBox()
{
    const int h = iGridAxisH, v = iGridAxisV;
    return WorkBoxRect{flGridOrigin[h], flGridOrigin[h] + flGridSize[h], flGridOrigin[v],
                       flGridOrigin[v] + flGridSize[v], flGridAltitude[Model_ViewPlane(iLastShow) % 3]};
}

// Edge e of a box as a world segment: left, bottom, right, top.
void Edge(const WorkBoxRect& b, int e, Node* p, Node* q)
{
    // The edge number is also the bit number of the WORKBOX flags: edge 0 is WORKBOX_LEFT (1),
    // edge 2 is WORKBOX_RIGHT (4). Draw_HitTestWorkBox builds its flags as 1 << e, so the order
    // must not change.
    switch (e) {
    case 0:
        *p = BoxPoint(b.flH0, b.flV0, b.flDepth);
        *q = BoxPoint(b.flH0, b.flV1, b.flDepth);
        break;
    case 1:
        *p = BoxPoint(b.flH0, b.flV0, b.flDepth);
        *q = BoxPoint(b.flH1, b.flV0, b.flDepth);
        break;
    case 2:
        *p = BoxPoint(b.flH1, b.flV0, b.flDepth);
        *q = BoxPoint(b.flH1, b.flV1, b.flDepth);
        break;
    default:
        *p = BoxPoint(b.flH0, b.flV1, b.flDepth);
        *q = BoxPoint(b.flH1, b.flV1, b.flDepth);
        break;
    }
}

// The high bit tells that the key is held; the low bit is only its toggle state.
bool KeyDown(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The world point under a screen point on the current plane.
bool PointUnder(int x, int y, float out[3])
{
    return Model_GetWorldCoord(static_cast<float>(x), static_cast<float>(y), out, &rectDrawWin) != 0;
}

POINT ptWorkBoxLast[3] = {{-1, -1}, {-1, -1}, {-1, -1}};

// The frame shared by the three drag feedbacks: inverted, so that drawing
// the same box again removes it.
void XorWorkBox(int kind, int x, int y)
{
    if (!hwndDraw || !pCurPov)
        return;
    iWorkBoxDrag |= WORKBOX_SHOWN;
    // The point (-1, -1) asks for the same frame again at the place it was last drawn for this
    // kind of drag, which removes it.
    if (x == -1 && y == -1) {
        x = ptWorkBoxLast[kind].x;
        y = ptWorkBoxLast[kind].y;
    }
    const int drag = kind == 0   ? (iWorkBoxDrag & WORKBOX_EDGES)
                     : kind == 1 ? ((iWorkBoxDrag & WORKBOX_EDGES) | WORKBOX_MOVE)
                                 : ((iWorkBoxDrag & WORKBOX_EDGES) | WORKBOX_LIFT);
    WorkBoxRect box;
    if (!Draw_WorkBoxAt(drag, x, y, &box))
        return;
    HDC dc = GetDC(hwndDraw);
    if (!dc)
        return;
    HPALETTE oldPalette = hPalette ? SelectPalette(dc, hPalette, TRUE) : nullptr;
    if (hPalette)
        RealizePalette(dc);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // R2_NOT inverts the screen whatever the pen's colour, so the frame shows on any background
    // and a second pass restores it.
    int oldRop = SetROP2(dc, R2_NOT);
    for (int e = 0; e < 4; ++e) {
        Node p, q;
        Edge(box, e, &p, &q);
        Draw_Line3D(dc, &p, &q, &rectDrawWin);
    }
    SetROP2(dc, oldRop);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (oldPalette)
        SelectPalette(dc, oldPalette, TRUE);
    ReleaseDC(hwndDraw, dc);
    ptWorkBoxLast[kind] = POINT{x, y};
}

}  // namespace

int Draw_WorkBoxAt(int drag, int x, int y, WorkBoxRect* out)
{
    if (!out || !pCurPov)
        return 0;
    // The cases below change only the local box, and *out is written on success alone, so a failed
    // call leaves the caller's previous box intact.
    Model_SetWorkPlaneAxes();
    WorkBoxRect box = CurrentBox();
    const int h = iGridAxisH, v = iGridAxisV;
    if (drag & WORKBOX_LIFT) {
        // The pointer is read on the next plane, placed through the press point.
        const int saved = iCurGrid;
        // A point on the current plane says nothing about height, but the next plane contains this
        // one's normal. For XY (0), with normal z, the next is YZ (1), where z can be read; XZ (2)
        // wraps to XY, which holds its normal y.
        const int next = (Model_ViewPlane(iLastShow) % 3 + 1) % 3;
        const float savedAltitude = flGridAltitude[next];
        // Kept before the switch, because setting the axes for the next plane overwrites
        // iGridAxisDepth.
        const int depthAxis = iGridAxisDepth;
        iCurGrid = next;
        flGridAltitude[next] = ptWorkBoxPress[kNormal[next]];
        Model_SetWorkPlaneAxes();
        float w[3];
        const bool found = PointUnder(x, y, w);
        // The borrowed state is put back before the result is tested, so a pointer that misses the
        // plane does not leave another grid current.
        iCurGrid = saved;
        flGridAltitude[next] = savedAltitude;
        Model_SetWorkPlaneAxes();
        if (!found)
            return 0;
        box.flDepth = w[depthAxis];
    } else if (drag & WORKBOX_MOVE) {
        float w[3];
        if (!PointUnder(x, y, w))
            return 0;
        // The grabbed edge follows the pointer and its opposite gets the same shift, so the size
        // stays. A box from 0 to 100 held by its left edge at 30 becomes 30 to 130. Without an
        // edge bit on an axis there is no shift along it.
        float dh = 0.0f, dv = 0.0f;
        if (drag & WORKBOX_LEFT)
            dh = w[h] - box.flH0;
        else if (drag & WORKBOX_RIGHT)
            dh = w[h] - box.flH1;
        if (drag & WORKBOX_BOTTOM)
            dv = w[v] - box.flV0;
        else if (drag & WORKBOX_TOP)
            dv = w[v] - box.flV1;
        box.flH0 += dh;
        box.flH1 += dh;
        box.flV0 += dv;
        box.flV1 += dv;
    } else {
        float w[3];
        if (!PointUnder(x, y, w))
            return 0;
        Node p{};
        p.x = w[0];
        p.y = w[1];
        p.z = w[2];
        // Only resizing snaps to the grid; moving and lifting use the pointer's point as it is.
        Draw_SnapToGrid(&p);
        // A dragged edge moves to the point; a dragged corner is the point,
        // the opposite corner stays.
        if (drag & WORKBOX_LEFT)
            box.flH0 = Coord(p, h);
        if (drag & WORKBOX_RIGHT)
            box.flH1 = Coord(p, h);
        if (drag & WORKBOX_BOTTOM)
            box.flV0 = Coord(p, v);
        if (drag & WORKBOX_TOP)
            box.flV1 = Coord(p, v);
    }
    *out = box;
    return 1;
}

int Draw_HitTestWorkBox(int x, int y)
{
    bOverWorkBox = 0;
    if (!pCurPov)
        return 0;
    // In this automatic mode, once a point has been picked, the edges do not react to the pointer.
    if (bFlag[XMODE_WAIT_POINT] == 1 && (iToolStepFlags & STEP_POLY_AUTO) && iPolyAutoMode != -1 && iNbPickPoint > 0)
        return 0;
    Model_SetWorkPlaneAxes();
    const WorkBoxRect box = CurrentBox();
    for (int e = 0; e < 4; ++e) {
        Node p, q;
        Edge(box, e, &p, &q);
        if (!ProjectSegment(&p, &q, &rectDrawWin))
            continue;
        int x1 = Model_TruncToInt(p.sx), y1 = Model_TruncToInt(p.sy);
        int x2 = Model_TruncToInt(q.sx), y2 = Model_TruncToInt(q.sy);
        // The edge is cut to the window first, so the hit test works on the part that shows. An
        // edge outside it is passed over.
        if (!Draw_ClipSegmentToRect(&rectDrawWin, &x1, &y1, &x2, &y2))
            continue;
        if (Vector_HitTest(x, y, x1, y1, x2, y2))
            bOverWorkBox |= 1 << e;
    }
    if (bOverWorkBox) {
        // Modifiers count only over an edge. Shift+Alt or framing mode means a move, and Alt alone
        // a lift; framing is tested before Alt alone and therefore wins over it.
        const bool shift = KeyDown(VK_SHIFT), alt = KeyDown(VK_MENU), ctrl = KeyDown(VK_CONTROL);
        if (shift && alt && !ctrl)
            bOverWorkBox |= WORKBOX_MOVE;
        else if (bFlag[XMODE_FRAMING] == 1)
            bOverWorkBox |= WORKBOX_MOVE;
        else if (alt && !shift && !ctrl)
            bOverWorkBox |= WORKBOX_LIFT;
    }
    return bOverWorkBox ? 1 : 0;
}

void Draw_XorWorkBoxResize(int x, int y) { XorWorkBox(0, x, y); }

void Draw_XorWorkBoxMove(int x, int y) { XorWorkBox(1, x, y); }

void Draw_XorWorkBoxLift(int x, int y) { XorWorkBox(2, x, y); }

int Draw_FitWorkBoxToModel(int edges)
{
    float box[BOX_FLOATS];
    // This range of -9 to 9 stands in when no extrema are found, so the edges still have something
    // to fit.
    float mn[3] = {-9.0f, -9.0f, -9.0f}, mx[3] = {9.0f, 9.0f, 9.0f};
    if (Model_CalculGroupExtrema(box)) {
        for (int k = 0; k < 3; ++k) {
            mn[k] = box[BOX_MIN + k];
            mx[k] = box[BOX_MAX + k];
        }
    }
    Model_SetWorkPlaneAxes();
    bool changed = false;
    auto fitLow = [&](int axis) {
        float& o = flGridOrigin[axis];
        float& s = flGridSize[axis];
        const float d = flGridStep[axis], m = mn[axis];
        // A step too small for the distance would take forever and change nothing visible.
        if (!(d > 0.0f) || !std::isfinite(m) || std::fabs(m - o) / d > 1e6f)
            return;
        // Whole steps keep the origin on the same grid positions, and the size changes the
        // opposite way so that the far edge stays. Origin -50, step 10 and a minimum of -12 stop
        // at -20, with the size 30 smaller.
        if (m > o) {
            while (o < m - d) {
                o += d;
                s -= d;
                changed = true;
            }
        } else {
            // The edge must lie strictly outside the model, so equality also costs one step:
            // origin 0 and minimum 0 give -10 with step 10.
            while (!(o < m)) {
                o -= d;
                s += d;
                changed = true;
            }
        }
    };
    auto fitHigh = [&](int axis) {
        const float o = flGridOrigin[axis];
        float& s = flGridSize[axis];
        const float d = flGridStep[axis], m = mx[axis];
        if (!(d > 0.0f) || !std::isfinite(m) || std::fabs(m - (o + s)) / d > 1e6f)
            return;
        // The high edge exists only as origin plus size, so the size alone changes. Origin -50,
        // size 100, step 10 and a maximum of 12 bring the edge from 50 down to 20.
        if (o + s > m) {
            while (o + s > m + d) {
                s -= d;
                changed = true;
            }
        } else {
            while (!(o + s > m)) {
                s += d;
                changed = true;
            }
        }
    };
    if (edges & WORKBOX_LEFT)
        fitLow(iGridAxisH);
    if (edges & WORKBOX_BOTTOM)
        fitLow(iGridAxisV);
    if (edges & WORKBOX_RIGHT)
        fitHigh(iGridAxisH);
    if (edges & WORKBOX_TOP)
        fitHigh(iGridAxisV);
    if (!changed)
        return 0;
    if (hwndDraw)
        InvalidateRect(hwndDraw, nullptr, FALSE);
    Draw_RepostCursor();
    return 1;
}

// ---- cross-hair guide lines ---------------------------------------------------------------

namespace {

// Dash patterns that tell the direction of a guide line: x, y, z.
LineStyle GuidePattern(int axis)
{
    static const float kLengths[3][6] = {{250, -100}, {250, -100, 50, -100}, {250, -100, 50, -100, 50, -100}};
    LineStyle s{};
    // Row x uses 2 lengths, y 4 and z 6, so the long dash is followed by no, one or two short
    // ones. The count has to match the row, whose remaining places are zero.
    s.iNbLength = 2 + 2 * axis;
    for (int i = 0; i < s.iNbLength; ++i)
        s.flLength[i] = kLengths[axis][i];
    return s;
}

// The nodes are taken by value because the projection writes into them, while the caller uses its
// points again for the next guide.
void Guide(HDC dc, Node a, Node b, int axis)
{
    if (!ProjectSegment(&a, &b, &rectDrawWin))
        return;
    const LineStyle pattern = GuidePattern(axis);
    Vector_DrawStyledLine(dc, a.sx, a.sy, b.sx, b.sy, &pattern, 1.0f, 0, nullptr, 0, 0.0f, 0.0f);
}

}  // namespace

void Draw_XorCrossLines(HDC dc, int erase)
{
    const int plane = iCurGrid;
    if (pickCrossLines.x == FLT_MAX || plane < 0 || plane > 2 || !pCurPov)
        return;
    DrawWindowDc window(dc);
    dc = window.get();
    if (!dc)
        return;
    Model_SetWorkPlaneAxes();
    const int h = iGridAxisH, v = iGridAxisV, depth = iGridAxisDepth;
    Node p{};
    p.x = pickCrossLines.x;
    p.y = pickCrossLines.y;
    p.z = pickCrossLines.z;
    int oldRop = SetROP2(dc, R2_NOT);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Node a = p, b = p;
    // Each guide runs from the point until one plane coordinate is zero. On the XY plane, (30, 20,
    // 0) gives lines to (30, 0, 0) and (0, 20, 0).
    Coord(a, v) = 0.0f;
    Coord(b, h) = 0.0f;
    Guide(dc, p, a, v);
    Guide(dc, p, b, h);
    const float g = bCrosshairOnGrids == 1 ? flGridAltitude[plane] : 0.0f;
    if (pickCrossLines.iHitKind == 1 && Coord(p, depth) != g) {
        // The node is tied to the grid plane by its foot.
        Node c = p;
        Coord(c, depth) = g;
        Node a2 = c, b2 = c;
        Coord(a2, v) = 0.0f;
        Coord(b2, h) = 0.0f;
        Guide(dc, p, c, depth);
        Guide(dc, c, a2, v);
        Guide(dc, c, b2, h);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetROP2(dc, oldRop);
    // Forgetting the point makes the next call do nothing; otherwise it would invert the lines
    // back onto the screen.
    if (erase)
        pickCrossLines.x = FLT_MAX;
}
