// The snap options bar: dialog 347 inside its dialog bar, with a tooltip for
// every control. The settings themselves live in sMatchSystem, which the
// picker reads and the preferences store whole.
#include "tools/snap.h"

#include <climits>
#include <initializer_list>

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "model/toolstate.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/draw.h"
#include "views/numfield.h"

// Runs a modeless dialog inside a dialog bar and ties its boxes, radios, division count and
// aperture spin to sMatchSystem. MatchBox_DlgBarProc creates the dialog when the bar starts, and
// MatchBox_DlgProc then passes the dialog's messages to the handlers. A click on a box or radio
// writes the setting first and sets the marks from it afterwards, so the marks mirror
// sMatchSystem. A message hook feeds the tooltip window and shares hwndMatchDialog and
// hwndMatchTooltip with the dialog code, which sets them at WM_INITDIALOG and clears them at
// WM_DESTROY.
HWND hwndMatchDialog = nullptr;

namespace {

// Stays null if the tooltip window could not be made, since MatchBox_CreateTooltips returns before
// it installs the hook.
HHOOK hMatchHook = nullptr;
HWND hwndMatchTooltip = nullptr;

// Pairs a control id with the string-table id that LS turns into its tooltip.
struct Tip {
    int control;
    int text;
};
constexpr Tip kTips[] = {
    {MATCH_ID_APERTURE_SPIN, 24500}, {MATCH_ID_APERTURE_PICTURE, 24510},
    {MATCH_ID_NODE, 24520},          {MATCH_ID_FORCE, 24530},
    {MATCH_ID_DIVISION, 24540},      {MATCH_ID_DIVISIONS, 24550},
    {MATCH_ID_END, 24560},           {MATCH_ID_INTERSECTION, 24570},
    {MATCH_ID_PROJECTION, 24580},    {MATCH_ID_SEGMENT, 24590},
    {MATCH_ID_EPURE, 24600},         {MATCH_ID_STANDARD, 24610},
    {MATCH_ID_PARALLEL, 24620},      {MATCH_ID_EPURE_PROJECTION, 24630},
    {MATCH_ID_JOINT, 24640},
};

void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Must run after bMatchForce or bMatchEpure changes. Disabling a group leaves its stored mode
// alone, so the same radio is still marked when the box is ticked again.
void MatchBox_EnableControls(HWND dialog)
{
    // Relies on the four force modes having consecutive ids, 302 to 305.
    for (int id = MATCH_ID_DIVISION; id <= MATCH_ID_PROJECTION; ++id)
        EnableWindow(GetDlgItem(dialog, id), sMatchSystem.bMatchForce == 1);
    for (int id : {MATCH_ID_PARALLEL, MATCH_ID_EPURE_PROJECTION, MATCH_ID_STANDARD})
        EnableWindow(GetDlgItem(dialog, id), sMatchSystem.bMatchEpure == 1);
    // The division count stays editable whichever boxes are ticked.
    EnableWindow(GetDlgItem(dialog, MATCH_ID_DIVISIONS), TRUE);
}

// iMatchForceMode holds the control id itself, so one comparison marks the chosen radio and clears
// the other three. Renumbering these ids would change what an already stored mode means.
void CheckForceRadios(HWND dialog)
{
    for (int id = MATCH_ID_DIVISION; id <= MATCH_ID_PROJECTION; ++id)
        Check(dialog, id, sMatchSystem.iMatchForceMode == id);
}

// Two flags drive three radios: constrained 0 marks STANDARD whatever the parallel flag holds, 1
// with parallel 1 marks PARALLEL, and 1 with parallel 0 marks EPURE_PROJECTION.
void CheckEpureRadios(HWND dialog)
{
    const bool constrained = sMatchSystem.bMatchEpureConstrained == 1;
    Check(dialog, MATCH_ID_STANDARD, !constrained);
    Check(dialog, MATCH_ID_PARALLEL, constrained && sMatchSystem.bMatchEpureParallel == 1);
    Check(dialog, MATCH_ID_EPURE_PROJECTION, constrained && sMatchSystem.bMatchEpureParallel != 1);
}

// Mouse traffic for the dialog and its controls reaches the tooltip window
// while the user-interface library shows tooltips.
LRESULT CALLBACK MatchBox_TooltipHook(int code, WPARAM wParam, LPARAM lParam)
{
    MSG* msg = reinterpret_cast<MSG*>(lParam);
    // Windows requires a negative code to go straight to the next hook. IsChild is needed because
    // a mouse message carries the handle of the control under the cursor, not that of the dialog.
    if (code >= 0 && msg && hwndMatchDialog && hwndMatchTooltip &&
        (msg->hwnd == hwndMatchDialog || IsChild(hwndMatchDialog, msg->hwnd))) {
        switch (msg->message) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            if (XControl_IsTooltipOn()) {
                // The tooltip gets a copy, so the message about to be dispatched stays untouched.
                MSG copy = *msg;
                SendMessage(hwndMatchTooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&copy));
                return 0;
            }
            break;
        default: break;
        }
    }
    return CallNextHookEx(hMatchHook, code, wParam, lParam);
}

void MatchBox_CreateTooltips(HWND dialog)
{
    hwndMatchTooltip = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                                      hwndMain, nullptr, GetModuleHandle(nullptr), nullptr);
    if (!hwndMatchTooltip)
        return;
    // Times in milliseconds: a tip appears after 300, stays up for 3000, and follows after 200
    // when the pointer moves on to another control.
    SendMessage(hwndMatchTooltip, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
    SendMessage(hwndMatchTooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 3000);
    SendMessage(hwndMatchTooltip, TTM_SETDELAYTIME, TTDT_RESHOW, 200);
    for (const Tip& t : kTips) {
        HWND control = GetDlgItem(dialog, t.control);
        if (!control)
            continue;
        TOOLINFO info{};
        info.cbSize = sizeof info;
        // With this flag uId is the control's window handle, so the whole control is the tip's
        // area. TTF_SUBCLASS is not set, which is why the hook has to relay the mouse messages.
        info.uFlags = TTF_IDISHWND;
        info.hwnd = dialog;
        info.uId = reinterpret_cast<UINT_PTR>(control);
        info.lpszText = LS(t.text);
        SendMessage(hwndMatchTooltip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&info));
    }
    // Installed for this thread alone, and last, once the tooltip knows its controls.
    hMatchHook = SetWindowsHookEx(WH_GETMESSAGE, MatchBox_TooltipHook, nullptr, GetCurrentThreadId());
}

// The hook goes before the tooltip window, so no message is relayed to a destroyed window.
// Clearing the handles makes a second call harmless and lets a later dialog start afresh.
void MatchBox_Unhook()
{
    if (hMatchHook)
        UnhookWindowsHookEx(hMatchHook);
    hMatchHook = nullptr;
    if (hwndMatchTooltip && IsWindow(hwndMatchTooltip))
        DestroyWindow(hwndMatchTooltip);
    hwndMatchTooltip = nullptr;
    hwndMatchDialog = nullptr;
}

void MatchBox_OnInitDialog(HWND dialog)
{
    hwndMatchDialog = dialog;
    EnumChildWindows(dialog, CommonDialog_SubClassControl, 0xFFFF);
    // Brings a stored count of 1, 0 or less up to 2, the smallest the edit field accepts, before
    // it is shown.
    if (sMatchSystem.iMatchDivisions <= 2)
        sMatchSystem.iMatchDivisions = 2;
    Check(dialog, MATCH_ID_NODE, sMatchSystem.bMatchNode == 1);
    Check(dialog, MATCH_ID_FORCE, sMatchSystem.bMatchForce == 1);
    Check(dialog, MATCH_ID_SEGMENT, sMatchSystem.bMatchSegment == 1);
    Check(dialog, MATCH_ID_EPURE, sMatchSystem.bMatchEpure == 1);
    Check(dialog, MATCH_ID_JOINT, sMatchSystem.bMatchJoint == 1);
    CheckForceRadios(dialog);
    CheckEpureRadios(dialog);
    Edit_SetInt(dialog, MATCH_ID_DIVISIONS, sMatchSystem.iMatchDivisions);
    // MAKELPARAM takes the upper limit first: the aperture runs from 1 to 14. The range is set
    // before the position so that the position is judged against it.
    SendDlgItemMessage(dialog, MATCH_ID_APERTURE_SPIN, UDM_SETRANGE, 0, MAKELPARAM(14, 1));
    SendDlgItemMessage(dialog, MATCH_ID_APERTURE_SPIN, UDM_SETPOS, 0, MAKELPARAM(sMatchSystem.iMatchAperture, 0));
    MatchBox_EnableControls(dialog);
    MatchBox_CreateTooltips(dialog);
}

// Any value other than 1 counts as off: 1 becomes 0, while 0 or a stray 5 becomes 1.
void Toggle(HWND dialog, int id, int32_t* value)
{
    *value = *value == 1 ? 0 : 1;
    Check(dialog, id, *value == 1);
}

void MatchBox_OnCommand(HWND dialog, int id, int notification)
{
    switch (id) {
    case MATCH_ID_NODE: Toggle(dialog, id, &sMatchSystem.bMatchNode); break;
    case MATCH_ID_DIVISION:
    case MATCH_ID_END:
    case MATCH_ID_INTERSECTION:
    case MATCH_ID_PROJECTION:
        sMatchSystem.iMatchForceMode = id;
        CheckForceRadios(dialog);
        break;
    case MATCH_ID_FORCE:
        Toggle(dialog, id, &sMatchSystem.bMatchForce);
        MatchBox_EnableControls(dialog);
        break;
    case MATCH_ID_SEGMENT: Toggle(dialog, id, &sMatchSystem.bMatchSegment); break;
    case MATCH_ID_PARALLEL:
        sMatchSystem.bMatchEpureConstrained = 1;
        sMatchSystem.bMatchEpureParallel = 1;
        CheckEpureRadios(dialog);
        break;
    case MATCH_ID_EPURE_PROJECTION:
        sMatchSystem.bMatchEpureConstrained = 1;
        sMatchSystem.bMatchEpureParallel = 0;
        CheckEpureRadios(dialog);
        break;
    // The parallel flag keeps its value here, as it has no effect while the constraint is off.
    case MATCH_ID_STANDARD:
        sMatchSystem.bMatchEpureConstrained = 0;
        CheckEpureRadios(dialog);
        break;
    case MATCH_ID_EPURE:
        Toggle(dialog, id, &sMatchSystem.bMatchEpure);
        MatchBox_EnableControls(dialog);
        // The drawing is repainted because this box changes what it shows; hwndDraw may still be
        // null.
        if (hwndDraw)
            RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
        break;
    case MATCH_ID_DIVISIONS:
        if (notification == EN_CHANGE) {
            // A count below 2 is refused, not raised to 2: the last good one stays.
            int value;
            // The value is tested only after a successful read, as it is unset otherwise. Typing
            // 12 over an empty field first gives 1, which is refused, then 12, which is stored.
            if (Edit_GetInt(dialog, MATCH_ID_DIVISIONS, &value, INT_MIN, INT_MAX, 0) == 1 && value >= 2)
                sMatchSystem.iMatchDivisions = value;
        }
        break;
    case MATCH_ID_JOINT: Toggle(dialog, id, &sMatchSystem.bMatchJoint); break;
    default: break;
    }
}

// Draws in the picture's own coordinates. The centre c comes from the width and serves both axes,
// so the picture is taken to be square with its origin at 0, 0. With a width of 40 and an aperture
// of 5, c is 20 and the square runs from 15 to 25.
void MatchBox_DrawAperture(const DRAWITEMSTRUCT* item)
{
    HDC dc = item->hDC;
    HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &item->rcItem, grey);
    DeleteObject(grey);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, pen);
    const int c = (item->rcItem.right - item->rcItem.left) / 2;
    const int a = Match_Aperture();
    // The node mark at the centre, the aperture square and its depth strokes.
    MoveToEx(dc, c - 1, c, nullptr);
    // LineTo leaves out its end point, so c + 2 gives a mark of three pixels, c - 1 to c + 1.
    LineTo(dc, c + 2, c);
    MoveToEx(dc, c, c - 1, nullptr);
    LineTo(dc, c, c + 2);
    const POINT square[5] = {{c - a, c - a}, {c + a, c - a}, {c + a, c + a}, {c - a, c + a}, {c - a, c - a}};
    Polyline(dc, square, 5);
    // Repeats the top and left edges, shifted up and left by 2 and then 4 pixels. With c 20, a 5
    // and d 2 the stroke runs (23,13), (13,13), (13,23).
    for (int d : {2, 4}) {
        const POINT stroke[3] = {{c + a - d, c - a - d}, {c - a - d, c - a - d}, {c - a - d, c + a - d}};
        Polyline(dc, stroke, 3);
    }
    // A pen still selected into a device context cannot be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Draws the separators between groups: a grey line with a white one just below looks engraved. The
// rows are fixed pixel positions, so they must move with the dialog's layout.
void MatchBox_OnPaint(HWND dialog)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, grey);
    for (int row : {44, 71, 165, 193, 272}) {
        SelectObject(dc, grey);
        MoveToEx(dc, ps.rcPaint.left, row, nullptr);
        LineTo(dc, ps.rcPaint.right, row);
        SelectObject(dc, white);
        MoveToEx(dc, ps.rcPaint.left, row + 1, nullptr);
        LineTo(dc, ps.rcPaint.right, row + 1);
    }
    SelectObject(dc, old);
    DeleteObject(grey);
    DeleteObject(white);
    EndPaint(dialog, &ps);
}

}  // namespace

LRESULT CALLBACK MatchBox_DlgBarProc(HWND bar, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        hwndBarSnap = bar;
        MatchBox_CreateDialog(bar);
    }
    return 0;
}

HWND MatchBox_CreateDialog(HWND bar)
{
    HWND dialog = CreateDialog(GetModuleHandle(nullptr), MAKEINTRESOURCE(MATCH_DIALOG), bar, MatchBox_DlgProc);
    if (!dialog) {
        InvariantBox(__FILE__, __LINE__);
        return nullptr;
    }
    // The dialog goes to the origin of the bar's client area, then the bar takes the dialog's
    // outer size, so the template alone decides how large the bar is.
    POINT origin = {0, 0};
    XDialog_GetClientOrg(bar, &origin);
    SetWindowPos(dialog, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(dialog, &r);
    XDialog_ChangeSize(bar, 0, 0, r.right - r.left, r.bottom - r.top, 2);
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

namespace {

// The aperture's spin: the new aperture, and its picture redrawn.
void MatchBox_OnSpin(HWND dialog, HWND spin)
{
    // WM_VSCROLL can come from another control; lParam carries the handle of its sender.
    if (spin != GetDlgItem(dialog, MATCH_ID_APERTURE_SPIN))
        return;
    const LRESULT pos = SendDlgItemMessage(dialog, MATCH_ID_APERTURE_SPIN, UDM_GETPOS, 0, 0);
    // UDM_GETPOS returns the position in the low word and an error flag in the high word, so the
    // high word must be dropped.
    sMatchSystem.iMatchAperture = static_cast<int16_t>(LOWORD(pos));
    InvalidateRect(GetDlgItem(dialog, MATCH_ID_APERTURE_PICTURE), nullptr, TRUE);
}

}  // namespace

INT_PTR CALLBACK MatchBox_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: MatchBox_OnInitDialog(dialog); return TRUE;
    case WM_COMMAND: MatchBox_OnCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_VSCROLL: MatchBox_OnSpin(dialog, reinterpret_cast<HWND>(lParam)); return TRUE;
    case WM_DRAWITEM:
        if (wParam == MATCH_ID_APERTURE_PICTURE) {
            MatchBox_DrawAperture(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        }
        return FALSE;
    case WM_PAINT: MatchBox_OnPaint(dialog); return TRUE;
    case WM_DESTROY: MatchBox_Unhook(); return TRUE;
    default: return FALSE;
    }
}
