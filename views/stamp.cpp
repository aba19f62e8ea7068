// The overview window: paints the model fitted into its client area by
// scaling the drawing window's projection for the length of one paint, and
// turns clicks and Shift+Ctrl rectangles into pans and zooms of the main view.
#include "views/stamp.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "skarnel/dialogbar.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/utils.h"

#include "views/draw.h"
#include "views/mouse.h"
#include "views/paint.h"
#include "views/pov.h"

HWND hwndStamp = nullptr;
HWND hwndBarStamp = nullptr;
RECT rectStampModel = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
int bStampDragging = 0;
int iStampBandState = 0;
POINT ptStampAnchor = {0, 0};
POINT ptStampCurrent = {INT_MIN, 0};
int iStampMode = 0;

namespace {

const char kClassName[] = "VelmoraStampClass";
const int kMargin = 20;  // pixels kept free around the model in the overview

struct Fit {
    float s;
    int dx, dy, cx, cy;
};

// Scale from drawing-window pixels to w x h, keeping the model's proportions.
// A model flat along one screen axis (a single point, a line seen edge on)
// gives no ratio on that axis: the other one decides, and a point keeps 1.
float FitScale(int w, int h, const RECT& b)
{
    int bw = b.right - b.left, bh = b.bottom - b.top;
    float s = INFINITY;
    if (bw > 0)
        s = std::min(s, (float)w / (float)bw);
    if (bh > 0)
        s = std::min(s, (float)h / (float)bh);
    if (!std::isfinite(s) || s <= 0.0f)
        s = 1.0f;
    return s;
}

bool Shown(const Layer* layer)
{
    return layer && Layer_Ok(layer) && layer->iNbNode > 0 && layer->pNode &&
           (layer->uFlags & LAYER_CLIP_MASK) != LAYER_CLIP_OUTSIDE;
}

void Transform(float* x, float* y, const Fit& f)
{
    *x = (float)f.cx + ((float)f.dx + *x - (float)f.cx) * f.s;
    *y = (float)f.cy + ((float)f.dy + *y - (float)f.cy) * f.s;
}

void Untransform(float* x, float* y, const Fit& f)
{
    *x = (*x - (float)f.cx) / f.s - (float)f.dx + (float)f.cx;
    *y = (*y - (float)f.cy) / f.s - (float)f.dy + (float)f.cy;
}

template <typename Fn> void ForEachShownPoint(Fn fn)
{
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        if (!Shown(layer))
            continue;
        for (int k = 0; k < layer->iNbNode; k++)
            if (!(layer->pNode[k].uFlags & NODE_HIDDEN))
                fn(&layer->pNode[k].sx, &layer->pNode[k].sy);
        for (int k = 0; k < layer->iNbExtraPoint && layer->pExtraPoint; k++)
            fn(&layer->pExtraPoint[2 * k], &layer->pExtraPoint[2 * k + 1]);
        Model_CalculLayerScreenExtrema(layer);
    }
}

Fit ComputeFit(int w, int h, const RECT& b)
{
    Fit f;
    f.s = FitScale(w - kMargin, h - kMargin, b);
    f.dx = (w - kMargin) / 2 - (b.left + b.right) / 2;
    f.dy = (h - kMargin) / 2 - (b.top + b.bottom) / 2;
    f.cx = w / 2;
    f.cy = h / 2;
    return f;
}

void PaintOverview(HWND hwnd, const RECT& client)
{
    PAINTSTRUCT ps;
    if (!BeginPaint(hwnd, &ps))
        return;
    Draw_Paint(hwnd, &ps, PAINT_OVERVIEW, &client);
    EndPaint(hwnd, &ps);
}

HCURSOR* CursorPair(int which)
{
    static HCURSOR pairs[3][2];
    static LPCSTR const ids[3] = {IDC_ARROW, IDC_SIZEALL, IDC_CROSS};  // normal, drag, zoom
    if (!pairs[which][0])
        pairs[which][0] = pairs[which][1] = LoadCursor(nullptr, ids[which]);
    return pairs[which];
}

void UpdateCursor()
{
    bool zoomKeys = (GetKeyState(VK_SHIFT) & 0x8000) && (GetKeyState(VK_CONTROL) & 0x8000);
    if (bStampDragging) {
        SetCursorForBackground(CursorPair(1));
    } else if (zoomKeys || iStampBandState == STAMP_BAND) {
        iStampMode = STAMP_MODE_ZOOM;
        SetCursorForBackground(CursorPair(2));
    } else {
        iStampMode = 0;
        SetCursorForBackground(CursorPair(0));
    }
}

void RedrawMainView()
{
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
}

void FocusRect(HWND hwnd, POINT a, POINT b)
{
    RECT r = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    HDC dc = GetDC(hwnd);
    if (!dc)
        return;
    DrawFocusRect(dc, &r);
    ReleaseDC(hwnd, dc);
}

// The zoom rectangle, from overview pixels to drawing-window pixels.
void ZoomTo(POINT anchor, POINT current, bool moved)
{
    RECT b;
    const RECT& m = rectStampModel;
    if (!Model_CalculScreenExtrema(&b, &rectDrawWin) || m.left == INT_MAX) {
        ErrorBeep(1, __FILE__, __LINE__);
        return;
    }
    // A model flat along one axis (a line seen edge on) maps by the other.
    float factor = INFINITY;
    if (m.right > m.left)
        factor = std::fmin(factor, (float)(b.right - b.left) / (float)(m.right - m.left));
    if (m.bottom > m.top)
        factor = std::fmin(factor, (float)(b.bottom - b.top) / (float)(m.bottom - m.top));
    if (!std::isfinite(factor) || factor <= 0.0f) {
        ErrorBeep(1, __FILE__, __LINE__);
        return;
    }
    auto mapX = [&](int x) { return b.left + Model_TruncToInt(factor * (float)(x - m.left)); };
    auto mapY = [&](int y) { return b.top + Model_TruncToInt(factor * (float)(y - m.top)); };
    RECT r;
    if (!moved || std::abs(current.x - anchor.x) < 3 || std::abs(current.y - anchor.y) < 3) {
        // A click zooms by the zoom-in factor around the pointed place: the
        // rectangle is the drawing window shrunk by that factor, so it is
        // sized in drawing-window pixels, not overview pixels.
        float in = flZoomInFactor > 0.0f ? flZoomInFactor : 2.0f;
        int hw = Model_TruncToInt((float)(rectDrawWin.right - rectDrawWin.left) / in / 2.0f);
        int hh = Model_TruncToInt((float)(rectDrawWin.bottom - rectDrawWin.top) / in / 2.0f);
        int x = mapX(anchor.x), y = mapY(anchor.y);
        r = RECT{x - hw, y - hh, x + hw, y + hh};
    } else {
        r = RECT{mapX(std::min(anchor.x, current.x)), mapY(std::min(anchor.y, current.y)),
                 mapX(std::max(anchor.x, current.x)), mapY(std::max(anchor.y, current.y))};
    }
    Model_ZoomToRect(&r, &rectDrawWin);
    RedrawMainView();
}

}  // namespace

void Stamp_PlaceInBar(int cx, int cy, RECT* out)
{
    if (cx >= cy)
        *out = RECT{14, 3, 14 + cx - 17, 3 + cy - 6};
    else
        *out = RECT{3, 14, 3 + cx - 6, 14 + cy - 17};
}

void Stamp_OnPaint(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    RECT b;
    if (!Model_CalculScreenExtrema(&b, &rectDrawWin)) {
        rectStampModel = RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        PaintOverview(hwnd, client);
        return;
    }
    const Fit f = ComputeFit(w, h, b);
    ForEachShownPoint([&](float* x, float* y) { Transform(x, y, f); });
    RECT m = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        const Layer* layer = pLayer[i];
        if (!Shown(layer) || layer->iScreenBox[0] == INT_MAX)
            continue;
        m.left = std::min(m.left, layer->iScreenBox[0]);
        m.right = std::max(m.right, layer->iScreenBox[1]);
        m.top = std::min(m.top, layer->iScreenBox[2]);
        m.bottom = std::max(m.bottom, layer->iScreenBox[3]);
    }
    rectStampModel = m;
    PaintOverview(hwnd, client);
    ForEachShownPoint([&](float* x, float* y) { Untransform(x, y, f); });
}

void Stamp_Recentre(HWND hwnd, int x, int y)
{
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    if (x < 0 || y < 0 || x >= w || y >= h || !pCurPov)
        return;
    RECT b;
    if (!Model_CalculScreenExtrema(&b, &rectDrawWin)) {
        ErrorBeep(1, __FILE__, __LINE__);
        return;
    }
    if (Model_IsOrthoView(iLastShow)) {
        // The clicked pixel goes back through the very mapping the overview
        // was painted with, so the place under the pointer is the place that
        // ends up in the middle of the main view.
        const Fit f = ComputeFit(w, h, b);
        float px = (float)x, py = (float)y;
        Untransform(&px, &py, f);
        const float midX = (float)((rectDrawWin.left + rectDrawWin.right) / 2);
        const float midY = (float)((rectDrawWin.top + rectDrawWin.bottom) / 2);
        pCurPov->flPanX -= px - midX;
        pCurPov->flPanY -= py - midY;
        Model_Calcul(16, &rectDrawWin);
        Model_PushViewHistory();
    } else {
        const RECT& r = rectStampModel;
        if (r.left == INT_MAX || r.right < r.left || r.bottom < r.top) {
            ErrorBeep(1, __FILE__, __LINE__);  // nothing painted yet to map the point through
            return;
        }
        long long px = (long long)b.left + (long long)(x - r.left) * (b.right - b.left) / (r.right - r.left + 1);
        long long py = (long long)b.top + (long long)(y - r.top) * (b.bottom - b.top) / (r.bottom - r.top + 1);
        float world[3];
        if (!Model_GetWorldCoordAtModelCentre((float)px, (float)py, world, 0, &rectDrawWin)) {
            ErrorBeep(1, __FILE__, __LINE__);
            return;
        }
        pCurPov->flTarget[0] = world[0];
        pCurPov->flTarget[1] = world[1];
        pCurPov->flTarget[2] = world[2];
        Pov_Calcul(pCurPov, POVCALC_FROM_POSITIONS);
        Model_Calcul(21, &rectDrawWin);
    }
    RedrawMainView();
}

LRESULT CALLBACK Stamp_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: return 0;
    case WM_PAINT: Stamp_OnPaint(hwnd); return 0;
    case WM_SETCURSOR: UpdateCursor(); return 1;
    case WM_LBUTTONDOWN: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The press carries the key state; a mode left over from a cursor
        // update before the keys were released must not start a rectangle.
        bool zoomKeys = (wParam & (MK_SHIFT | MK_CONTROL)) == (MK_SHIFT | MK_CONTROL);
        iStampMode = zoomKeys ? STAMP_MODE_ZOOM : 0;
        if (zoomKeys) {
            iStampBandState = STAMP_BAND;
            ptStampAnchor = pt;
            ptStampCurrent = POINT{INT_MIN, 0};
            SetCapture(hwnd);
        } else {
            Stamp_Recentre(hwnd, pt.x, pt.y);
            bStampDragging = 1;
            SetCapture(hwnd);
            UpdateCursor();
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (iStampBandState == STAMP_BAND) {
            if (ptStampCurrent.x != INT_MIN)
                FocusRect(hwnd, ptStampAnchor, ptStampCurrent);
            ptStampCurrent = pt;
            FocusRect(hwnd, ptStampAnchor, ptStampCurrent);
        } else if (bStampDragging) {
            Stamp_Recentre(hwnd, pt.x, pt.y);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (iStampBandState != STAMP_BAND) {
            bStampDragging = 0;
            ReleaseCapture();
            return 0;
        }
        iStampBandState = 0;
        ReleaseCapture();
        {
            const POINT current = ptStampCurrent;
            const bool moved = current.x != INT_MIN;
            if (moved)
                FocusRect(hwnd, ptStampAnchor, current);
            ptStampCurrent = POINT{INT_MIN, 0};
            iStampMode = 0;
            ZoomTo(ptStampAnchor, moved ? current : ptStampAnchor, moved);
        }
        return 0;
    case WM_DESTROY:
        if (hwnd == hwndStamp)
            hwndStamp = nullptr;
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

int Stamp_RegisterClass(void)
{
    WNDCLASS existing;
    if (GetClassInfo(nullptr, kClassName, &existing))
        return 1;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Stamp_WndProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}

INT_PTR CALLBACK Stamp_BarHook(HWND dlg, UINT msg, WPARAM, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        hwndStamp = GetDlgItem(dlg, STAMP_CONTROL_ID);
        if (!hwndBarStamp)
            hwndBarStamp = dlg;
        return TRUE;
    case WM_SIZE: {
        HWND stamp = GetDlgItem(dlg, STAMP_CONTROL_ID);
        if (!stamp)
            return FALSE;
        RECT r;
        Stamp_PlaceInBar(LOWORD(lParam), HIWORD(lParam), &r);
        MoveWindow(stamp, r.left, r.top, std::max(0, (int)(r.right - r.left)), std::max(0, (int)(r.bottom - r.top)),
                   TRUE);
        return TRUE;
    }
    case WM_DESTROY:
        if (dlg == hwndBarStamp)
            hwndBarStamp = nullptr;
        hwndStamp = nullptr;
        return FALSE;
    }
    return FALSE;
}

void Stamp_ShowPanel(void)
{
    if (!hwndBarStamp)
        return;
    // A bar made from a template rather than by the bar library is shown directly.
    if (!XDialog_SetVisible(hwndBarStamp, 1))
        ShowWindow(hwndBarStamp, SW_SHOW);
}

void Stamp_HidePanel(void)
{
    if (!hwndBarStamp)
        return;
    // A bar made from a template rather than by the bar library is shown directly.
    if (!XDialog_SetVisible(hwndBarStamp, 0))
        ShowWindow(hwndBarStamp, SW_HIDE);
}
