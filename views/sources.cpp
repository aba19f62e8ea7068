// The light panel: its window class and children, the two-way exchange
// between its controls and the lighting of the current point of view, and
// the re-shading that follows a change.
#include "views/sources.h"

#include <cmath>
#include <cstdlib>

#include "platform/winctrl.h"

#include "skarnel/dialogbar.h"

#include "model/utils.h"

#include "views/appwindow.h"
#include "views/dialogbox.h"
#include "views/draw.h"
#include "views/pov.h"
#include "views/render/opengl.h"
#include "views/render/shade.h"

// Edits the lighting of the current point of view from a small panel in a bar and from a larger
// dialog, then re-shades the model. Both load their controls from pCurPov and store them back
// together, after which Sources_ApplyLighting carries the result to the facets and to OpenGL. The
// panel stores at each command or scroll, while the dialog stores on OK, or at once in immediate
// mode, and Cancel puts back the copy in lightsBackup. The panel's sources button hides it and
// asks for the dialog, and bReopenLightPanel makes the dialog bring it back on closing. The backup
// and the drag state are single variables, so one lights dialog can be open at a time.
HWND hwndLightPanel = nullptr;
// The bar that contains the panel. Showing and hiding act on this window, refreshing on
// hwndLightPanel inside it.
HWND hwndBarLight = nullptr;
int bReopenLightPanel = 0;

namespace {

const char kClassName[] = "VelmoraSources2Class";
const int kLevels = 15;  // light intensities and ambient run 0..15

// Tells whether facet shades matter in the current rendering mode. In the modes not listed, or
// without a point of view, a lighting change is stored but nothing is recomputed.
bool ShadedMode()
{
    if (!pCurPov)
        return false;
    switch (pCurPov->iRenderMode) {
    case RENDER_FAST_SOLID:
    case RENDER_PAINTER:
    case RENDER_BSP:
    case RENDER_WIRE_FACETS:
    case RENDER_OPENGL: return true;
    default: return false;
    }
}

// Guards both directions of the exchange, so a stored value of -3 loads as 0 and one of 22 as 15.
int Clamp(int v) { return v < 0 ? 0 : (v > kLevels ? kLevels : v); }

HWND MakeChild(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id,
               HFONT font)
{
    // For a child window the menu argument carries the control's id, which the SendDlgItemMessage
    // calls later rely on.
    HWND child = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (child && font)
        SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

HWND MakeTrackbar(HWND parent, DWORD style, int x, int y, int w, int h, int id)
{
    HWND bar = MakeChild(parent, TRACKBAR_CLASS, "", style | TBS_AUTOTICKS, x, y, w, h, id, nullptr);
    if (bar) {
        SendMessage(bar, TBM_SETRANGE, FALSE, MAKELPARAM(0, kLevels));
        // 15 / 4 is 3 in integers, so the ticks fall at 0, 3, 6, 9, 12 and 15.
        SendMessage(bar, TBM_SETTICFREQ, kLevels / 4, 0);
    }
    return bar;
}

bool CreateChildren(HWND hwnd)
{
    // Both fonts are made once and shared by later panels. A control does not own the font it is
    // given, so they must outlive the windows that use them.
    static HFONT dialogFont = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    static HFONT smallFont = CreateFont(-9, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Small Fonts");
    // The four vertical trackbars take consecutive ids from LIGHTPANEL_LIGHT1, which LoadControls
    // and StoreControls count through in the same way.
    for (int i = 0; i < 4; i++)
        if (!MakeTrackbar(hwnd, TBS_VERT, 20 * i, 0, 15, 150, LIGHTPANEL_LIGHT1 + i))
            return false;
    // The chain stops at the first control that cannot be made, and the false result makes
    // WM_CREATE refuse the window.
    return MakeTrackbar(hwnd, TBS_HORZ, 0, 160, 75, 18, LIGHTPANEL_AMBIENT) &&
           MakeChild(hwnd, "Button", "On ", BS_AUTOCHECKBOX, 0, 185, 75, 15, LIGHTPANEL_ON, dialogFont) &&
           MakeChild(hwnd, "Button", LS(25930), BS_AUTOCHECKBOX, 0, 205, 75, 15, LIGHTPANEL_IMMEDIATE, dialogFont) &&
           MakeChild(hwnd, "Button", LS(25940), BS_PUSHBUTTON, 0, 230, 75, 20, LIGHTPANEL_SHADE, smallFont) &&
           MakeChild(hwnd, "Button", LS(25950), BS_PUSHBUTTON, 0, 255, 75, 20, LIGHTPANEL_SOURCES, smallFont);
}

void SetCheck(HWND hwnd, int id, bool on)
{
    SendDlgItemMessage(hwnd, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool Checked(HWND hwnd, int id) { return SendDlgItemMessage(hwnd, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

int Position(HWND hwnd, int id) { return Clamp((int)SendDlgItemMessage(hwnd, id, TBM_GETPOS, 0, 0)); }

// Full light shows with the thumb at the top of the vertical trackbars.
void LoadControls(HWND hwnd)
{
    if (!pCurPov)
        return;
    // Vertical trackbars have position 0 at the top, so the value is turned round: intensity 12
    // goes to position 3. StoreControls applies the same subtraction to get 12 back.
    for (int i = 0; i < 4; i++)
        SendDlgItemMessage(hwnd, LIGHTPANEL_LIGHT1 + i, TBM_SETPOS, TRUE, kLevels - Clamp(pCurPov->iLightIntensity[i]));
    SendDlgItemMessage(hwnd, LIGHTPANEL_AMBIENT, TBM_SETPOS, TRUE, Clamp(pCurPov->iAmbient));
    // Setting a check or a trackbar position by message sends no command or scroll notice to the
    // parent, so loading does not lead back into StoreControls.
    SetCheck(hwnd, LIGHTPANEL_ON, pCurPov->uFlags & POV_LIGHTING);
    SetCheck(hwnd, LIGHTPANEL_IMMEDIATE, pCurPov->uFlags & POV_LIGHT_IMMEDIATE);
}

void StoreControls(HWND hwnd)
{
    if (!pCurPov)
        return;
    for (int i = 0; i < 4; i++)
        pCurPov->iLightIntensity[i] = kLevels - Position(hwnd, LIGHTPANEL_LIGHT1 + i);
    pCurPov->iAmbient = Position(hwnd, LIGHTPANEL_AMBIENT);
    // Clears just the two bits shown on the panel; the other flags of the point of view pass
    // through unchanged.
    uint32_t flags = pCurPov->uFlags & ~static_cast<uint32_t>(POV_LIGHTING | POV_LIGHT_IMMEDIATE);
    if (Checked(hwnd, LIGHTPANEL_ON))
        flags |= POV_LIGHTING;
    if (Checked(hwnd, LIGHTPANEL_IMMEDIATE))
        flags |= POV_LIGHT_IMMEDIATE;
    pCurPov->uFlags = flags;
}

}  // namespace

// Works from the values already in pCurPov, so the controls have to be stored before it is called.
void Sources_ApplyLighting(void)
{
    if (!ShadedMode())
        return;
    Shade_UpdateLightDirections();
    Shade_AllFacets();
    OpenGL_SetLights();
    // The repaint is only queued here, and leaving out the background erase avoids a flash between
    // two shadings.
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

LRESULT CALLBACK Sources2_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        // Returning -1 makes the window's creation fail, and the children made so far go with it.
        if (!CreateChildren(hwnd))
            return -1;
        LoadControls(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The panel draws nothing itself, but the begin and end pair must stay: it validates the
        // window, and without it WM_PAINT would keep coming.
        BeginPaint(hwnd, &ps);
        LoadControls(hwnd);  // the panel follows the point of view
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        // Stored ahead of the switch so that the re-shading below sees the new state. The
        // immediate box has no case of its own, as storing its flag is enough.
        StoreControls(hwnd);
        switch (LOWORD(wParam)) {
        case LIGHTPANEL_ON:
        case LIGHTPANEL_SHADE: Sources_ApplyLighting(); break;
        case LIGHTPANEL_SOURCES:
            bReopenLightPanel = 1;
            // Posted rather than sent, so the dialog opens after this handler has returned and the
            // panel is hidden.
            if (hwndMain)
                PostMessage(hwndMain, WM_COMMAND, CMD_LIGHTS_DIALOG, 0);
            Sources2_HidePanel();
            break;
        }
        return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // Trackbars report through scroll messages to their parent, not through WM_COMMAND. The
        // value is kept in either case, and immediate mode decides whether the model follows while
        // the thumb moves.
        StoreControls(hwnd);
        if (pCurPov && (pCurPov->uFlags & POV_LIGHT_IMMEDIATE))
            Sources_ApplyLighting();
        return 0;
    case WM_DESTROY:
        // The destruction of another window of this class must not clear the handle of the one in
        // use.
        if (hwnd == hwndLightPanel)
            hwndLightPanel = nullptr;
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

int Sources2_RegisterClass(void)
{
    WNDCLASS existing;
    if (GetClassInfo(nullptr, kClassName, &existing))
        return 1;
    WNDCLASS wc{};
    // A global class can be named by a dialog template regardless of the module that creates the
    // dialog.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = Sources2_WndProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour used as a class brush is given as its index plus one, so that index 0 is not
    // taken for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) != 0;
}

INT_PTR CALLBACK Sources2_BarHook(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        // Dialog controls exist before WM_INITDIALOG arrives, so the panel can be found here. Its
        // class has to be registered before the bar is created.
        hwndLightPanel = GetDlgItem(dlg, LIGHTPANEL_CONTROL_ID);
        // The first bar keeps the role; a later one does not replace it while it exists.
        if (!hwndBarLight)
            hwndBarLight = dlg;
        return TRUE;
    case WM_DESTROY:
        if (dlg == hwndBarLight)
            hwndBarLight = nullptr;
        hwndLightPanel = nullptr;
        return FALSE;
    }
    return FALSE;
}

void Sources2_ShowPanel(void)
{
    if (!hwndBarLight)
        return;
    // A bar made from a template rather than by the bar library is shown directly.
    if (!XDialog_SetVisible(hwndBarLight, 1))
        ShowWindow(hwndBarLight, SW_SHOW);
    // The point of view may have changed while the bar was hidden.
    Sources2_RefreshPanel();
}

void Sources2_HidePanel(void)
{
    if (!hwndBarLight)
        return;
    // A bar made from a template rather than by the bar library is shown directly.
    if (!XDialog_SetVisible(hwndBarLight, 0))
        ShowWindow(hwndBarLight, SW_HIDE);
}

void Sources2_RefreshPanel(void)
{
    // IsWindow covers a handle left over from a panel that has since been destroyed.
    if (hwndLightPanel && IsWindow(hwndLightPanel)) {
        LoadControls(hwndLightPanel);
        InvalidateRect(hwndLightPanel, nullptr, FALSE);
    }
}

void LightPanel_Refresh(void) { Sources2_RefreshPanel(); }

// --- the lights dialog --------------------------------------------------------

namespace {

// Several loops compute ids from these values, so the spacing is part of the code: angle controls
// step by two, each slider's value field is the next id, and IDC_BLACK to IDC_WIDTH form one
// unbroken run. Markers 0 to 3 are the azimuths of the four lights, 4 to 7 their elevations.
enum {
    DLG_LIGHTS = 300,
    IDC_AZ1 = 301,  // 301, 303, 305, 307; buddies 300..306
    IDC_EL1 = 309,  // 309, 311, 313, 315; buddies 308..314
    IDC_BLACK = 316,
    IDC_WHITE = 317,
    IDC_THRESHOLD_EDGE = 318,
    IDC_THRESHOLD_LABEL = 319,
    IDC_THRESHOLD = 320,
    IDC_WIDTH_LABEL = 321,
    IDC_WIDTH = 322,
    IDC_EDGES = 323,
    IDC_INTENSITY1 = 324,  // 324, 326, 328, 330; values in the next id
    IDC_AMBIENT = 332,
    IDC_AMBIENT_VALUE = 333,
    IDC_SPECULAR = 334,
    IDC_LIGHTING = 347,
    IDC_IMMEDIATE = 1172,
    MARKERS = 8,
    NO_MARKER = -1
};

const POINT kAzCentre = {80, 85};
const POINT kElCentre = {80, 196};
// The part of the dialog that holds both wheels, in client pixels; it is used both to invalidate
// and to copy.
const RECT kWheels = {25, 25, 135, 250};
const RECT kAzHub = {69, 62, 91, 108};
const RECT kElHub = {64, 137, 96, 255};
const RECT kAmbientBox = {195, 132, 207, 148};
// Angles given back by a click on a hub, one for each light in order.
const int kResetAzimuth[4] = {0, 90, 180, 270};
const int kResetElevation[4] = {330, 290, 250, 210};
const double kDegToRad = 3.14159265358979323846 / 180.0;

Pov lightsBackup;
int iDragMarker = NO_MARKER;

// Marker 2 gives 301 + 4 = 305, and marker 5 gives 309 + 2 = 311.
int AngleId(int marker) { return marker < 4 ? IDC_AZ1 + 2 * marker : IDC_EL1 + 2 * (marker - 4); }

// The high word of the reply is an error flag, so only the low word is the angle.
int Angle(HWND dlg, int marker) { return LOWORD(SendDlgItemMessage(dlg, AngleId(marker), UDM_GETPOS, 0, 0)); }

void SetAngle(HWND dlg, int marker, int angle)
{
    SendDlgItemMessage(dlg, AngleId(marker), UDM_SETPOS, 0, MAKELPARAM(angle, 0));
}

int TrackPos(HWND dlg, int id) { return Clamp((int)SendDlgItemMessage(dlg, id, TBM_GETPOS, 0, 0)); }

int UpDownPos(HWND dlg, int id) { return (short)LOWORD(SendDlgItemMessage(dlg, id, UDM_GETPOS, 0, 0)); }

// Places a marker 35 pixels from its wheel's centre. As y grows downwards, angles run clockwise on
// screen: azimuth 90 lands at (80, 120). Sources_WheelAngle reads the mouse in the same sense, so
// a dragged marker stays under the pointer.
POINT MarkerCentre(HWND dlg, int marker)
{
    POINT c = marker < 4 ? kAzCentre : kElCentre;
    double a = Angle(dlg, marker) * kDegToRad;
    return POINT{c.x + (LONG)(35.0 * std::cos(a)), c.y + (LONG)(35.0 * std::sin(a))};
}

void EnableEdgeControls(HWND dlg, bool on)
{
    for (int id = IDC_BLACK; id <= IDC_WIDTH; id++)
        EnableWindow(GetDlgItem(dlg, id), on);
}

void InitDialog(HWND dlg)
{
    const Pov* pov = pCurPov;
    const bool edges = pov->uFlags & POV_OUTLINES;
    EnableEdgeControls(dlg, edges);
    CheckDlgButton(dlg, IDC_EDGES, edges ? BST_CHECKED : BST_UNCHECKED);
    // The outline colour sits in bits 10 and 11: 0 is black, 0x400 shifts to 1 for white and 0x800
    // to 2 for the threshold. A value of 3 is shown as the threshold too.
    int colour = (int)((pov->uFlags & POV_OUTLINE_COLOR_MASK) >> 10);
    CheckRadioButton(dlg, IDC_BLACK, IDC_THRESHOLD_EDGE, IDC_BLACK + (colour > 2 ? 2 : colour));
    CheckDlgButton(dlg, IDC_SPECULAR, (pov->uFlags & POV_SPECULAR) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_LIGHTING, (pov->uFlags & POV_LIGHTING) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dlg, IDC_IMMEDIATE, (pov->uFlags & POV_LIGHT_IMMEDIATE) ? BST_CHECKED : BST_UNCHECKED);
    // Four light sliders and then the ambient one share this setup. Unlike the panel's vertical
    // trackbars, these hold the intensity as it is.
    for (int k = 0; k < 5; k++) {
        int id = k < 4 ? IDC_INTENSITY1 + 2 * k : IDC_AMBIENT;
        int value = Clamp(k < 4 ? pov->iLightIntensity[k] : pov->iAmbient);
        SendDlgItemMessage(dlg, id, TBM_SETRANGE, FALSE, MAKELPARAM(0, kLevels));
        SendDlgItemMessage(dlg, id, TBM_SETTICFREQ, kLevels / 4, 0);
        SendDlgItemMessage(dlg, id, TBM_SETPOS, TRUE, value);
        SetDlgItemInt(dlg, id + 1, (UINT)value, FALSE);
    }
    for (int m = 0; m < MARKERS; m++) {
        // An up-down range is packed with the upper limit first, the reverse of a trackbar's.
        SendDlgItemMessage(dlg, AngleId(m), UDM_SETRANGE, 0, MAKELPARAM(359, 0));
        // m % 4 picks the light and m / 4 the angle, 0 for azimuth and 1 for elevation: marker 6
        // is the elevation of the third light.
        int angle = pov->iLightAngle[m % 4][m / 4];
        angle %= 360;
        // The remainder of a negative angle is negative, so -390 becomes -30 and is shown as 330.
        SetAngle(dlg, m, angle < 0 ? angle + 360 : angle);
    }
    SendDlgItemMessage(dlg, IDC_WIDTH, UDM_SETRANGE, 0, MAKELPARAM(100, 1));
    SendDlgItemMessage(dlg, IDC_WIDTH, UDM_SETPOS, 0, MAKELPARAM(pov->iOutlineWidth, 0));
    SendDlgItemMessage(dlg, IDC_THRESHOLD, UDM_SETRANGE, 0, MAKELPARAM(255, 0));
    SendDlgItemMessage(dlg, IDC_THRESHOLD, UDM_SETPOS, 0, MAKELPARAM(pov->iThresholdLevel, 0));
}

// Copies the whole dialog into the point of view, the exact reverse of InitDialog. A setting added
// to one has to be added to the other, or OK would lose it.
void StoreDialog(HWND dlg)
{
    Pov* pov = pCurPov;
    pov->iOutlineWidth = UpDownPos(dlg, IDC_WIDTH);
    pov->iThresholdLevel = UpDownPos(dlg, IDC_THRESHOLD);
    uint32_t flags = pov->uFlags & ~static_cast<uint32_t>(POV_OUTLINES | POV_OUTLINE_COLOR_MASK | POV_SPECULAR |
                                                          POV_LIGHTING | POV_LIGHT_IMMEDIATE);
    if (IsDlgButtonChecked(dlg, IDC_EDGES) == BST_CHECKED)
        flags |= POV_OUTLINES;
    // Black is the absence of both bits, so it adds nothing; the two constants match the shift by
    // 10 in InitDialog.
    if (IsDlgButtonChecked(dlg, IDC_BLACK) != BST_CHECKED)
        flags |= IsDlgButtonChecked(dlg, IDC_WHITE) == BST_CHECKED ? 0x400u : 0x800u;
    if (IsDlgButtonChecked(dlg, IDC_SPECULAR) == BST_CHECKED)
        flags |= POV_SPECULAR;
    if (IsDlgButtonChecked(dlg, IDC_LIGHTING) == BST_CHECKED)
        flags |= POV_LIGHTING;
    if (IsDlgButtonChecked(dlg, IDC_IMMEDIATE) == BST_CHECKED)
        flags |= POV_LIGHT_IMMEDIATE;
    pov->uFlags = flags;
    for (int m = 0; m < MARKERS; m++)
        pov->iLightAngle[m % 4][m / 4] = Angle(dlg, m);
    for (int k = 0; k < 4; k++)
        pov->iLightIntensity[k] = TrackPos(dlg, IDC_INTENSITY1 + 2 * k);
    pov->iAmbient = TrackPos(dlg, IDC_AMBIENT);
}

// Tests the flag in pCurPov, not the check box. Outside immediate mode the edits stay in the
// controls until OK stores them.
void ApplyIfImmediate(HWND dlg)
{
    if (!(pCurPov->uFlags & POV_LIGHT_IMMEDIATE) || !ShadedMode())
        return;
    StoreDialog(dlg);
    Sources_ApplyLighting();
}

void DrawMarker(HDC dc, HWND dlg, int m)
{
    POINT c = MarkerCentre(dlg, m);
    // m % 4 gives both markers of a light the same fill, taken from that light's slider.
    HBRUSH brush = CreateSolidBrush(Sources_MarkerColor(TrackPos(dlg, IDC_INTENSITY1 + 2 * (m % 4))));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, c.x - 8, c.y - 8, c.x + 9, c.y + 9);
    // A half ring on the outer side, thicker for each further light, so
    // that the four lights can be told apart.
    HPEN pen = CreatePen(PS_SOLID, (m % 4) + 1, RGB(0x80, 0x80, 0x80));
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    double a = Angle(dlg, m) * kDegToRad;
    // A vector at right angles to the marker's radius, giving the two ends of the half ring. Arc
    // runs counterclockwise by default: at angle 0 it goes from below the marker, round the right,
    // to above it, which is the side away from the centre.
    int tx = (int)(12.0 * -std::sin(a)), ty = (int)(12.0 * std::cos(a));
    Arc(dc, c.x - 12, c.y - 12, c.x + 13, c.y + 13, c.x + tx, c.y + ty, c.x - tx, c.y - ty);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void PaintWheels(HWND dlg, HDC target)
{
    HDC mem = CreateCompatibleDC(target);
    // Drawn off screen and copied at once to avoid flicker. The bitmap uses the dialog's own
    // coordinates, so no offset is needed anywhere.
    HBITMAP bmp = CreateCompatibleBitmap(target, 180, 300);
    // Either object may have been created without the other, so each is freed on its own.
    if (!mem || !bmp) {
        if (bmp)
            DeleteObject(bmp);
        if (mem)
            DeleteDC(mem);
        return;
    }
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    RECT all = {0, 0, 180, 300};
    HBRUSH grey = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
    FillRect(mem, &all, grey);
    DeleteObject(grey);
    // The camera's own direction, for reference.
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(mem, white);
    MoveToEx(mem, kAzCentre.x, kAzCentre.y, nullptr);
    LineTo(mem, kAzCentre.x + (int)(50.0f * pCurPov->flCosAz), kAzCentre.y - (int)(50.0f * pCurPov->flSinAz));
    MoveToEx(mem, kElCentre.x, kElCentre.y, nullptr);
    LineTo(mem, kElCentre.x + (int)(50.0f * pCurPov->flSinEl), kElCentre.y - (int)(50.0f * pCurPov->flCosEl));
    SelectObject(mem, oldPen);
    DeleteObject(white);
    // Wheel hubs: clicking them puts the wheel's angles back.
    HBRUSH hub = CreateSolidBrush(RGB(0x60, 0x60, 0x60));
    HGDIOBJ oldBrush = SelectObject(mem, hub);
    Ellipse(mem, kAzCentre.x - 11, kAzCentre.y - 11, kAzCentre.x + 12, kAzCentre.y + 12);
    // Drawn smaller than kElHub, which also takes clicks a little around the visible block.
    Rectangle(mem, 64 + 8, 167, 64 + 26, 167 + 60);
    SelectObject(mem, oldBrush);
    DeleteObject(hub);
    for (int m = 0; m < MARKERS; m++)
        DrawMarker(mem, dlg, m);
    BitBlt(target, kWheels.left, kWheels.top, kWheels.right - kWheels.left, kWheels.bottom - kWheels.top, mem,
           kWheels.left, kWheels.top, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    // Ambient level as a gauge filled from the bottom.
    int ambient = TrackPos(dlg, IDC_AMBIENT);
    HBRUSH back = CreateSolidBrush(RGB(0x40, 0x40, 0x40));
    FillRect(target, &kAmbientBox, back);
    DeleteObject(back);
    // One row is always lit: level 0 fills 1 pixel, and level 15 starts at 148 - 16 = 132 and
    // fills the whole box.
    RECT level = {kAmbientBox.left, kAmbientBox.bottom - ambient - 1, kAmbientBox.right, kAmbientBox.bottom};
    HBRUSH lit = CreateSolidBrush(Sources_MarkerColor(ambient));
    FillRect(target, &level, lit);
    DeleteObject(lit);
}

void RepaintWheels(HWND dlg) { InvalidateRect(dlg, &kWheels, FALSE); }

void EndLights(HWND dlg, INT_PTR result)
{
    // Applied on Cancel as well, so that changes already shown in immediate mode are undone on
    // screen. pCurPov must hold the final values by now.
    if (ShadedMode())
        Sources_ApplyLighting();
    if (bReopenLightPanel) {
        // Cleared at once so that a later dialog not opened from the panel does not bring the
        // panel up.
        bReopenLightPanel = 0;
        if (hwndMain)
            PostMessage(hwndMain, WM_COMMAND, CMD_LIGHT_PANEL, 0);
    }
    iDragMarker = NO_MARKER;
    EndDialog(dlg, result);
}

void OnButtonDown(HWND dlg, int x, int y)
{
    for (int m = 0; m < MARKERS; m++) {
        POINT c = MarkerCentre(dlg, m);
        // Markers are tested before the hubs, and where two overlap the lower index wins. The
        // target is a square reaching 12 pixels each way, the size of the ring.
        if (std::abs(x - c.x) <= 12 && std::abs(y - c.y) <= 12) {
            iDragMarker = m;
            // Keeps the mouse moves coming when the pointer leaves the dialog during a drag.
            SetCapture(dlg);
            return;
        }
    }
    POINT p = {x, y};
    const int* reset = nullptr;
    int first = 0;
    if (PtInRect(&kAzHub, p)) {
        reset = kResetAzimuth;
        first = 0;
    } else if (PtInRect(&kElHub, p)) {
        reset = kResetElevation;
        first = 4;
    }
    if (!reset)
        return;
    // Resets just the wheel that was clicked, markers 0 to 3 or 4 to 7.
    for (int k = 0; k < 4; k++)
        SetAngle(dlg, first + k, reset[k]);
    RepaintWheels(dlg);
    ApplyIfImmediate(dlg);
}

void OnScroll(HWND dlg, WPARAM wParam, HWND control)
{
    int id = control ? GetDlgCtrlID(control) : 0;
    // Accepts 324, 326, 328 and 330; the odd ids between them are the value fields.
    if (id >= IDC_INTENSITY1 && id <= IDC_INTENSITY1 + 6 && (id - IDC_INTENSITY1) % 2 == 0) {
        SetDlgItemInt(dlg, id + 1, (UINT)TrackPos(dlg, id), FALSE);
        RepaintWheels(dlg);
    } else if (id == IDC_AMBIENT) {
        SetDlgItemInt(dlg, IDC_AMBIENT_VALUE, (UINT)TrackPos(dlg, id), FALSE);
        InvalidateRect(dlg, &kAmbientBox, FALSE);
    } else if (id == IDC_THRESHOLD) {
        // The list is dropped once, when the user lets go, instead of at each step of the scroll.
        if (LOWORD(wParam) == SB_ENDSCROLL)
            OpenGL_DeleteList();
    } else {
        // Up-down controls other than the threshold end here, among them the angles, whose markers
        // have to move.
        RepaintWheels(dlg);
    }
    ApplyIfImmediate(dlg);
}

INT_PTR CALLBACK LightsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        // Forgets a drag that an earlier dialog may have left unfinished.
        iDragMarker = NO_MARKER;
        InitDialog(dlg);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dlg, &ps);
        if (dc)
            PaintWheels(dlg, dc);
        EndPaint(dlg, &ps);
        return TRUE;
    }
    case WM_LBUTTONDOWN: OnButtonDown(dlg, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return TRUE;
    case WM_MOUSEMOVE:
        if (iDragMarker != NO_MARKER) {
            POINT c = iDragMarker < 4 ? kAzCentre : kElCentre;
            // The angle depends only on the direction from the wheel's centre, so the pointer need
            // not stay on the ring.
            SetAngle(dlg, iDragMarker, Sources_WheelAngle(GET_X_LPARAM(lParam) - c.x, GET_Y_LPARAM(lParam) - c.y));
            RepaintWheels(dlg);
            ApplyIfImmediate(dlg);
        }
        return TRUE;
    case WM_LBUTTONUP:
        if (iDragMarker != NO_MARKER) {
            iDragMarker = NO_MARKER;
            ReleaseCapture();
        }
        return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: OnScroll(dlg, wParam, reinterpret_cast<HWND>(lParam)); return TRUE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_IMMEDIATE:
            // Written straight to the point of view because ApplyIfImmediate tests it there.
            // Cancel still undoes it through the backup.
            if (IsDlgButtonChecked(dlg, IDC_IMMEDIATE) == BST_CHECKED)
                pCurPov->uFlags |= POV_LIGHT_IMMEDIATE;
            else
                pCurPov->uFlags &= ~static_cast<uint32_t>(POV_LIGHT_IMMEDIATE);
            ApplyIfImmediate(dlg);
            return TRUE;
        case IDC_SPECULAR:
        case IDC_LIGHTING: ApplyIfImmediate(dlg); return TRUE;
        case IDC_EDGES:
            EnableEdgeControls(dlg, IsDlgButtonChecked(dlg, IDC_EDGES) == BST_CHECKED);
            // Dropped even outside immediate mode, so that the next OpenGL drawing does not reuse
            // a list made with the former edge settings.
            OpenGL_DeleteList();
            ApplyIfImmediate(dlg);
            return TRUE;
        case IDC_BLACK:
        case IDC_WHITE:
        case IDC_THRESHOLD_EDGE:
            OpenGL_DeleteList();
            ApplyIfImmediate(dlg);
            return TRUE;
        case IDOK:
            // Has to come before EndLights, which shades from pCurPov and not from the controls.
            StoreDialog(dlg);
            EndLights(dlg, IDOK);
            return TRUE;
        // The backup goes back before EndLights, so the shading done there uses the old lighting.
        case IDCANCEL:
            *pCurPov = lightsBackup;
            EndLights(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

int Sources_WheelAngle(int dx, int dy)
{
    // The centre itself has no direction: it reads as 0 rather than NaN.
    int e = 0;
    // An acute angle from the absolute offsets, cut to whole degrees; the tests below unfold it
    // into the four quadrants. For 20 across and 10 down e is 26: (20, 10) gives 26, (-20, 10)
    // gives 154, (-20, -10) gives 206 and (20, -10) gives 334.
    if (dx != 0 || dy != 0)
        e = (int)std::fabs(std::atan2((double)std::abs(dy), (double)std::abs(dx)) / kDegToRad);
    if (dy >= 0 && dx >= 0)
        return e;
    if (dy >= 0)
        return 180 - e;
    if (dx <= 0)
        return e + 180;
    // Just above the positive x axis e is 0 and this yields 360, which the up-down control limits
    // to 359.
    return 360 - e;
}

// Goes from black through dark yellow to white as the level rises. Level 5 gives (155, 139, 0),
// level 8 gives (215, 193, 31) and level 15 gives (255, 255, 255).
COLORREF Sources_MarkerColor(int d)
{
    static const int red[10] = {0, 64, 95, 115, 135, 155, 175, 195, 215, 235};
    // Has to precede the table lookup, as it rules out a negative index.
    d = Clamp(d);
    int r = d < 10 ? red[d] : 255;
    int g = r == 255 ? 255 : (int)(r * 0.9);
    // Blue starts at level 8 with 32 * 8 - 225 = 31 and reaches exactly 255 at level 15.
    int b = d > 7 ? 32 * d - 225 : 0;
    return RGB(r, g, b);
}

INT_PTR Sources_EditLights(void)
{
    // The dialog's procedures use pCurPov without testing it, so this check has to stay in front
    // of them.
    if (!pCurPov)
        return IDCANCEL;
    // Taken before the dialog opens, since immediate mode writes to the point of view while it is
    // up.
    lightsBackup = *pCurPov;
    return Utils_DialogBox(DLG_LIGHTS, LightsProc, 0);
}
