// Four views: the panes over the drawing window, their painting in a view kind
// each, the hand-over of mouse input to the drawing window, and the dialog of
// the zoom factors used by the zoom commands.
#include "views/fourviews.h"

#include <cmath>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/modelview.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/mouse.h"
#include "views/numfield.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/render/opengl.h"

HWND hwndFourView[FOURVIEWS_PANES] = {nullptr, nullptr, nullptr, nullptr};
Pov povFourViewsSaved;

namespace {

ATOM paneClass = 0;
char paneClassName[32] = "";

// Pane order: top left, top right, bottom left, bottom right.
const int kPaneKinds[FOURVIEWS_PANES] = {VIEW_PERSPECTIVE, VIEW_TOP, VIEW_RIGHT, VIEW_FRONT};

enum { IDC_ZOOM_IN = 300, IDC_ZOOM_OUT = 301, DLG_ZOOM = 307 };

int RenderMode() { return pCurPov ? pCurPov->iRenderMode : RENDER_WIREFRAME; }

void RecreateGLContext(HDC dc)
{
    if (!dc)
        return;
    OpenGL_ReleaseContext();
    OpenGL_CreateContext(dc, 0);
}

void PaintPane(HWND hwnd)
{
    int kind = static_cast<int>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    int saved = iLastShow;
    iLastShow = kind;
    Model_SetWorkPlaneAxes();
    RECT r;
    GetClientRect(hwnd, &r);
    r.left += (r.right - r.left) / 20;
    r.right -= (r.right - r.left) / 20;
    r.top += (r.bottom - r.top) / 20;
    r.bottom -= (r.bottom - r.top) / 20;
    Model_Calcul(5, &r);
    Model_Calcul(7, &r);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) {
        const bool gl = RenderMode() == RENDER_OPENGL;
        if (gl)
            RecreateGLContext(dc);
        Draw_Paint(hwnd, &ps, PAINT_FULL, &r);
        // The drawing window owns the context between pane paints; the
        // context keeps the device context until it is released.
        if (gl && hwndDraw)
            RecreateGLContext(GetDC(hwndDraw));
        EndPaint(hwnd, &ps);
    }
    iLastShow = saved;
    Model_SetWorkPlaneAxes();
}

void ForwardMouse(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The panes pass on what a gesture needs; the rest is theirs.
    if (!hwndDraw || iCursorMode != CURSOR_MODE_GESTURE)
        return;
    POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    MapWindowPoints(hwnd, hwndDraw, &pt, 1);
    SendMessage(hwndDraw, msg, wParam, MAKELPARAM(pt.x, pt.y));
}

}  // namespace

void FourViews_PaneRect(int i, int width, int height, RECT* out)
{
    int w = width / 2, h = height / 2;
    int right = i & 1, bottom = i >> 1;
    out->left = right ? w - 1 : -1;
    out->top = bottom ? h - 1 : -1;
    out->right = out->left + (right ? w + 3 : w + 1);
    out->bottom = out->top + (bottom ? h + 3 : h + 1);
}

LRESULT CALLBACK FourViews_PaneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: PaintPane(hwnd); return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: ForwardMouse(hwnd, msg, wParam, lParam); return 0;
    case WM_RBUTTONDOWN:
        Draw_OnRButtonDown(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), static_cast<UINT>(wParam));
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

int FourViews_RegisterClass(void)
{
    if (paneClass)
        return 1;
    MakeUniqueClassName(paneClassName);
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = FourViews_PaneProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = paneClassName;
    paneClass = RegisterClass(&wc);
    return paneClass != 0;
}

void FourViews_Open(void)
{
    bFlag[XMODE_FOUR_VIEWS] = 1;
    XToolBar_AllRedraw();
    if (pCurPov)
        povFourViewsSaved = *pCurPov;
    if (!paneClass && !FourViews_RegisterClass())
        return;
    for (int i = 0; i < FOURVIEWS_PANES; i++) {
        if (hwndFourView[i])
            continue;  // reopening while open keeps the panes there are
        RECT r;
        FourViews_PaneRect(i, rectDrawWin.right, rectDrawWin.bottom, &r);
        HWND pane = CreateWindowEx(0, paneClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, hwndDraw, nullptr, nullptr, nullptr);
        if (!pane)
            break;
        SetWindowLongPtr(pane, GWLP_USERDATA, kPaneKinds[i]);
        hwndFourView[i] = pane;
    }
}

void FourViews_Close(void)
{
    bool wasOpen = bFlag[XMODE_FOUR_VIEWS] == 1;
    for (HWND& pane : hwndFourView) {
        if (pane && IsWindow(pane))
            DestroyWindow(pane);
        pane = nullptr;
    }
    // The render mode chosen while the panes were open stays; every other
    // field returns to what it was before them. Without an open, there is
    // nothing set aside to restore.
    if (wasOpen && pCurPov) {
        povFourViewsSaved.iRenderMode = pCurPov->iRenderMode;
        *pCurPov = povFourViewsSaved;
    }
    Model_Calcul(5, &rectDrawWin);
    bFlag[XMODE_FOUR_VIEWS] = 0;
    XToolBar_AllRedraw();
}

void FourViews_Relayout(void)
{
    for (int i = 0; i < FOURVIEWS_PANES; i++) {
        if (!hwndFourView[i])
            continue;
        RECT r;
        FourViews_PaneRect(i, rectDrawWin.right, rectDrawWin.bottom, &r);
        SetWindowPos(hwndFourView[i], nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_SHOWWINDOW | SWP_NOZORDER);
    }
}

void FourViews_Redraw(void)
{
    for (HWND pane : hwndFourView)
        if (pane)
            RedrawWindow(pane, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

namespace {

// A factor of zero or less would make the zoom collapse or flip the view,
// and the zoom-out field is inverted: both must be positive and finite.
bool ReadFactor(HWND dlg, int id, float* out)
{
    float v = 0.0f;
    if (!Edit_GetFloat(dlg, id, &v, 0, 1))
        return false;
    if (!(v > 0.0f) || !std::isfinite(v) || !std::isfinite(1.0f / v)) {
        ErrorBeep(1, __FILE__, __LINE__);
        HWND edit = GetDlgItem(dlg, id);
        SetFocus(edit);
        SendMessage(edit, EM_SETSEL, 0, -1);
        return false;
    }
    *out = v;
    return true;
}

INT_PTR CALLBACK ZoomProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        const float* f = reinterpret_cast<const float*>(lParam);
        Edit_SetFloat(dlg, IDC_ZOOM_IN, f[0], 0, 8);
        Edit_SetFloat(dlg, IDC_ZOOM_OUT, f[1] != 0.0f ? 1.0f / f[1] : 0.0f, 0, 8);
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND: {
        float* f = reinterpret_cast<float*>(GetWindowLongPtr(dlg, DWLP_USER));
        switch (LOWORD(wParam)) {
        case IDOK: {
            float in = 0.0f, out = 0.0f;
            if (!f || !ReadFactor(dlg, IDC_ZOOM_IN, &in) || !ReadFactor(dlg, IDC_ZOOM_OUT, &out))
                return TRUE;
            f[0] = in;
            f[1] = 1.0f / out;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

}  // namespace

INT_PTR Zoom_EditFactors(float* factors)
{
    if (!factors)
        return IDCANCEL;
    return Utils_DialogBox(DLG_ZOOM, ZoomProc, reinterpret_cast<LPARAM>(factors));
}

void Zoom_OnCommand(void)
{
    float f[2] = {flZoomInFactor, flZoomOutFactor};
    if (Zoom_EditFactors(f) == IDOK) {
        flZoomInFactor = f[0];
        flZoomOutFactor = f[1];
    }
    XToolBar_AllRedraw();
}
