// The BUTTON class: push and default push buttons, check boxes (two and three
// states, automatic or not), radio buttons, group boxes and owner-drawn
// buttons, drawn in the classic look.
#include "platform/controls/common.h"

namespace {

// One window procedure serves every kind of button; the kind is read from the style bits whenever
// it is needed, and the rest lives in a heap block attached at WM_NCCREATE and freed at
// WM_NCDESTROY. Mouse and Space input move the pushed flag, and a completed press runs click,
// which updates the check state by message and then reports BN_CLICKED. State changes only
// invalidate the window, and paintButton draws the current state at the next WM_PAINT.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool tracking = false;
    bool spaceDown = false;
    HFONT font = nullptr;
    HANDLE image = nullptr;
};

// The type is a number in the low style bits, not a set of flags, so it is compared with == and
// never tested with &. BM_SETSTYLE can change it during the window's life.
UINT kind(HWND hwnd) { return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

// Owner-drawn buttons and group boxes belong to none of these three groups.
bool isPush(UINT k) { return k == BS_PUSHBUTTON || k == BS_DEFPUSHBUTTON || k == BS_USERBUTTON; }
bool isCheck(UINT k) { return k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE; }
bool isRadio(UINT k) { return k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON; }

void drawCheckMark(HDC hdc, int x, int y, COLORREF colour)
{
    // The classic 7 x 7 tick, three pixels thick.
    static const int ys[7] = {2, 3, 4, 3, 2, 1, 0};
    // Column i fills rows ys[i] to ys[i] + 2: the low point is column 2 with rows 4 to 6, the tip
    // is column 6 with rows 0 to 2.
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 3; ++k)
            SetPixelV(hdc, x + i, y + ys[i] + k, colour);
}

void paintButton(HWND hwnd, HDC hdc)
{
    auto* st = vctl::stateOf<ButtonState>(hwnd);
    UINT k = kind(hwnd);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool enabled = IsWindowEnabled(hwnd);
    bool focused = GetFocus() == hwnd;
    std::string text = vctl::windowText(hwnd);
    // The DC must get its old font back on both ways out, the early return for owner-drawn buttons
    // included.
    HGDIOBJ oldFont = SelectObject(hdc, st->font ? st->font : vctl::defaultFont());

    if (k == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (st->pushed ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = rc;
        // SendMessage returns only after the parent has drawn, so the structure can live on the
        // stack. The parent draws everything, focus mark included; nothing is added afterwards.
        SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        SelectObject(hdc, oldFont);
        return;
    }

    HBRUSH bg = vctl::controlColour(hwnd, hdc, isPush(k) ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
    SetBkMode(hdc, TRANSPARENT);
    UINT prefix = 0;

    if (isPush(k)) {
        FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DFACE));
        RECT r = rc;
        // The default button's dark frame takes the outermost pixel, and the edge moves in by one
        // to make room.
        if (k == BS_DEFPUSHBUTTON) {
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
        if (st->pushed || st->check == BST_CHECKED) {
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DSHADOW));
        } else {
            DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT);
        }
        // A pressed button's content moves one pixel right and down, while the frame and the focus
        // rectangle stay in place.
        RECT tr = rc;
        if (st->pushed)
            OffsetRect(&tr, 1, 1);
        UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE | prefix;
        if (style & BS_MULTILINE)
            fmt = DT_CENTER | DT_WORDBREAK;
        // Without an image a BS_BITMAP button falls back to its text. The bitmap is centred: 16
        // pixels in a width of 75 start at (75 - 16) / 2 = 29.
        if (style & BS_BITMAP && st->image) {
            BITMAP bm{};
            GetObject(st->image, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(mem, st->image);
            BitBlt(hdc, tr.left + (tr.right - tr.left - bm.bmWidth) / 2,
                   tr.top + (tr.bottom - tr.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The caller's bitmap must leave the memory DC before that is deleted, since a bitmap
            // can be selected into only one DC at a time.
            SelectObject(mem, old);
            DeleteDC(mem);
        } else if (enabled) {
            SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
            DrawText(hdc, text.c_str(), -1, &tr, fmt);
        } else {
            vctl::drawDisabledText(hdc, text.c_str(), tr, fmt);
        }
        if (focused) {
            RECT fr = rc;
            InflateRect(&fr, -4, -4);
            DrawFocusRect(hdc, &fr);
        }
    } else if (k == BS_GROUPBOX) {
        // Only the frame and the label: the controls inside show through, and
        // a control on the frame (a radio button as a title) stays whole.
        for (HWND sib = GetWindow(hwnd, GW_HWNDFIRST); sib; sib = GetWindow(sib, GW_HWNDNEXT)) {
            if (sib == hwnd)
                continue;
            // Other group boxes answer DLGC_STATIC, so they are not cut out and nested frames are
            // still drawn. Hidden siblings leave no hole either.
            if (!IsWindowVisible(sib) || (SendMessage(sib, WM_GETDLGCODE, 0, 0) & DLGC_STATIC))
                continue;
            RECT sr;
            GetWindowRect(sib, &sr);
            // Passing 2 points converts both corners of the rectangle from screen to client
            // coordinates.
            MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&sr), 2);
            ExcludeClipRect(hdc, sr.left, sr.top, sr.right, sr.bottom);
        }
        // Measured on a fixed letter, so a box without a label has its frame at the same height.
        // With a text height of 13 the top line lies 6 pixels down, through the middle of the
        // label.
        SIZE ts{};
        GetTextExtentPoint32(hdc, "X", 1, &ts);
        RECT frame = rc;
        frame.top += ts.cy / 2;
        DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            RECT tr{rc.left + 8, rc.top, rc.right - 8, rc.top + ts.cy};
            RECT calc = tr;
            DrawText(hdc, text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
            // Two pixels more on each side keep the frame line from touching the label; filling
            // this strip is what breaks the line.
            calc.left -= 2;
            calc.right += 2;
            calc.bottom = calc.top + ts.cy;
            FillRect(hdc, &calc, bg);
            if (enabled) {
                SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
                DrawText(hdc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_LEFT | DT_TOP);
            } else {
                vctl::drawDisabledText(hdc, text.c_str(), tr, DT_SINGLELINE | DT_LEFT | DT_TOP);
            }
        }
    } else {
        FillRect(hdc, &rc, bg);
        const int box = 13;
        bool leftText = (style & BS_LEFTTEXT) != 0;
        // Centres the box vertically: in a height of 24 it starts (24 - 13) / 2 = 5 pixels down.
        int by = rc.top + (rc.bottom - rc.top - box) / 2;
        int bx = leftText ? rc.right - box : rc.left;
        RECT b{bx, by, bx + box, by + box};
        bool pushed = st->pushed;
        if (isRadio(k)) {
            // A 12-pixel circle: shadow arcs at the top left, highlight at the bottom right.
            RECT c{bx, by, bx + 12, by + 12};
            HBRUSH fill = GetSysColorBrush(pushed || !enabled ? COLOR_3DFACE : COLOR_WINDOW);
            HGDIOBJ ob = SelectObject(hdc, fill);
            HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
            HGDIOBJ op = SelectObject(hdc, shadow);
            Ellipse(hdc, c.left, c.top, c.right, c.bottom);
            HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DHILIGHT));
            SelectObject(hdc, light);
            // Arcs run counter-clockwise by default, so from the bottom left corner to the top
            // right one this recolours only the lower right half of the circle.
            Arc(hdc, c.left, c.top, c.right, c.bottom, c.left, c.bottom, c.right, c.top);
            if (st->check == BST_CHECKED) {
                HBRUSH dot = GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_3DSHADOW);
                SelectObject(hdc, dot);
                // Without a pen the dot is filled only and gets no highlight-coloured outline.
                SelectObject(hdc, GetStockObject(NULL_PEN));
                Ellipse(hdc, c.left + 4, c.top + 4, c.left + 9, c.top + 9);
            }
            // The DC's own pen and brush go back first, because an object must not be deleted
            // while selected. The system brushes and the stock pen are not ours to delete.
            SelectObject(hdc, op);
            SelectObject(hdc, ob);
            DeleteObject(shadow);
            DeleteObject(light);
        } else {
            RECT inner = b;
            // BF_ADJUST shrinks inner by the two-pixel edge on each side, from 13 to 9, which
            // leaves one pixel around the 7-pixel tick.
            DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
            // While pressed the box turns grey but keeps its present tick; the check state changes
            // only on release.
            bool grey = pushed || !enabled || st->check == BST_INDETERMINATE;
            FillRect(hdc, &inner, GetSysColorBrush(grey ? COLOR_3DFACE : COLOR_WINDOW));
            if (st->check != BST_UNCHECKED)
                drawCheckMark(
                    hdc, inner.left + 1, inner.top + 1,
                    GetSysColor(st->check == BST_INDETERMINATE || !enabled ? COLOR_3DSHADOW : COLOR_WINDOWTEXT));
        }
        RECT tr = rc;
        if (leftText)
            tr.right = bx - 4;
        else
            tr.left = bx + box + 4;
        UINT fmt = (style & BS_MULTILINE) ? DT_WORDBREAK | DT_VCENTER : DT_SINGLELINE | DT_VCENTER;
        if (leftText)
            fmt |= DT_RIGHT;
        if (enabled) {
            SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
            DrawText(hdc, text.c_str(), -1, &tr, fmt);
        } else {
            vctl::drawDisabledText(hdc, text.c_str(), tr, fmt);
        }
        if (focused && !text.empty()) {
            RECT calc = tr;
            // Measures the text without vertical centring, as only its size is wanted; the focus
            // rectangle is centred by hand. With h = 13 in a height of 20 it starts 3 - 1 = 2
            // pixels down and is 15 high.
            DrawText(hdc, text.c_str(), -1, &calc, (fmt & ~DT_VCENTER) | DT_CALCRECT);
            int h = calc.bottom - calc.top;
            RECT fr{tr.left - 1, tr.top + (tr.bottom - tr.top - h) / 2 - 1, 0, 0};
            fr.right = fr.left + (calc.right - calc.left) + 2;
            fr.bottom = fr.top + h + 2;
            IntersectRect(&fr, &fr, &rc);
            DrawFocusRect(hdc, &fr);
        }
    }
    SelectObject(hdc, oldFont);
}

// A group runs in sibling order from a control with WS_GROUP up to the next one that has it. For A
// (WS_GROUP), B, C, D (WS_GROUP), a click on C walks back to A, clears A and B, and stops at D.
// Without any WS_GROUP, all siblings form one group.
void uncheckGroupSiblings(HWND hwnd)
{
    HWND first = hwnd;
    // back to the start of the group
    for (HWND c = hwnd; c; c = GetWindow(c, GW_HWNDPREV)) {
        first = c;
        if (GetWindowLong(c, GWL_STYLE) & WS_GROUP)
            break;
    }
    for (HWND c = first; c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c != first && (GetWindowLong(c, GWL_STYLE) & WS_GROUP))
            break;
        // Only automatic radio buttons are cleared; those of the plain kind are left to the
        // program.
        if (c != hwnd && kind(c) == BS_AUTORADIOBUTTON)
            SendMessage(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void click(HWND hwnd)
{
    auto* st = vctl::stateOf<ButtonState>(hwnd);
    switch (kind(hwnd)) {
    case BS_AUTOCHECKBOX:
        // Sent as a message, so that the repaint and the value checks of BM_SETCHECK apply here
        // too.
        SendMessage(hwnd, BM_SETCHECK, st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    // Steps through unchecked (0), checked (1), indeterminate (2) and back to 0.
    case BS_AUTO3STATE: SendMessage(hwnd, BM_SETCHECK, (st->check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
        SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        uncheckGroupSiblings(hwnd);
        break;
    default: break;
    }
    // Comes after the state change so that the handler reads the new check state. Nothing uses st
    // afterwards, which matters when the handler destroys the button.
    vctl::notifyCommand(hwnd, BN_CLICKED);
}

void setPushed(HWND hwnd, bool pushed)
{
    auto* st = vctl::stateOf<ButtonState>(hwnd);
    // Mouse moves and repeated key-downs call this again and again; only a real change causes a
    // repaint.
    if (st->pushed == pushed)
        return;
    st->pushed = pushed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT CALLBACK buttonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<ButtonState>(hwnd);
    switch (msg) {
    case WM_NCCREATE: vctl::setState(hwnd, new ButtonState); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        delete st;
        // Clearing the pointer keeps a later message from finding the freed state.
        vctl::setState(hwnd, nullptr);
        return 0;
    case WM_GETDLGCODE: {
        UINT k = kind(hwnd);
        if (k == BS_GROUPBOX)
            return DLGC_STATIC;
        // Telling default from ordinary push buttons lets the dialog code move the default mark
        // between them.
        if (k == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (isPush(k))
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (isRadio(k))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    }
    case WM_NCHITTEST:
        if (kind(hwnd) == BS_GROUPBOX)
            return HTTRANSPARENT;
        break;
    case WM_SETFONT:
        // The font stays the caller's and is never deleted here; a null one makes paintButton use
        // the default font.
        if (st)
            st->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st ? st->font : nullptr);
    // Claims the background as erased to avoid flicker: paintButton fills the area itself, except
    // inside a group box, where what lies behind must stay.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintButton(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // The second press of a quick pair arrives as a double click, and treating it as a press too
    // makes each of the two count as a click.
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONDOWN:
        if (kind(hwnd) == BS_GROUPBOX)
            return 0;
        if (msg == WM_LBUTTONDBLCLK && (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY))
            vctl::notifyCommand(hwnd, BN_DOUBLECLICKED);
        SetFocus(hwnd);
        SetCapture(hwnd);
        // Set only after the focus and capture calls, so that messages they send find no press
        // under way.
        st->tracking = true;
        setPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (st->tracking) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            // With the mouse captured, moves outside arrive as well: dragging off the button lifts
            // it, and dragging back presses it again.
            setPushed(hwnd, PtInRect(&rc, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != 0);
        }
        return 0;
    case WM_LBUTTONUP:
        if (st->tracking) {
            // Tracking must end before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise be
            // taken for a cancelled press. The pushed flag is saved first because the next call
            // clears it; a release outside gives no click.
            st->tracking = false;
            bool inside = st->pushed;
            setPushed(hwnd, false);
            ReleaseCapture();
            if (inside)
                click(hwnd);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Capture lost in mid-press cancels it without a click.
        if (st->tracking) {
            st->tracking = false;
            setPushed(hwnd, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && kind(hwnd) != BS_GROUPBOX) {
            st->spaceDown = true;
            setPushed(hwnd, true);
            return 0;
        }
        break;
    case WM_KEYUP:
        // A release counts only if the press was seen here, so Space held down while the focus
        // moves in from another control does not click.
        if (wParam == VK_SPACE && st->spaceDown) {
            st->spaceDown = false;
            setPushed(hwnd, false);
            click(hwnd);
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The key-up will go to another window, so the press is given up here and the button does
        // not stay down.
        if (msg == WM_KILLFOCUS && st->spaceDown) {
            st->spaceDown = false;
            setPushed(hwnd, false);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        if (GetWindowLong(hwnd, GWL_STYLE) & BS_NOTIFY)
            vctl::notifyCommand(hwnd, msg == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case BM_GETCHECK: return st->check;
    case BM_SETCHECK: {
        UINT k = kind(hwnd);
        UINT v = static_cast<UINT>(wParam);
        // An unknown value, or the third state on a kind that lacks it, becomes checked: 2 sent to
        // a BS_AUTOCHECKBOX is stored as 1.
        if (v > BST_INDETERMINATE || (v == BST_INDETERMINATE && k != BS_3STATE && k != BS_AUTO3STATE))
            v = BST_CHECKED;
        if (!isCheck(k) && !isRadio(k) && !(GetWindowLong(hwnd, GWL_STYLE) & BS_PUSHLIKE))
            return 0;
        // Sends no notification, so a program that sets the state is not called back for it.
        if (st->check != v) {
            st->check = v;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    // The parts are separate bits: checked (1), pushed (4) and focused (8) together give 13.
    case BM_GETSTATE: return st->check | (st->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE: setPushed(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE: {
        LONG s = GetWindowLong(hwnd, GWL_STYLE);
        // Only the low 16 bits, the button's own, are replaced; window styles such as WS_VISIBLE
        // and WS_GROUP lie above them and stay.
        SetWindowLong(hwnd, GWL_STYLE, (s & ~0xFFFF) | static_cast<LONG>(wParam & 0xFFFF));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    // Acts as a finished click, without the pressed look and without taking the focus.
    case BM_CLICK: click(hwnd); return 0;
    case BM_GETIMAGE: return reinterpret_cast<LRESULT>(st->image);
    case BM_SETIMAGE: {
        HANDLE old = st->image;
        st->image = reinterpret_cast<HANDLE>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        // The old image goes back to the caller, who has to free it; the button deletes none, not
        // even when destroyed.
        return reinterpret_cast<LRESULT>(old);
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Without CS_DBLCLKS the WM_LBUTTONDBLCLK case would never run.
void registerButton() { vctl::registerControlClass("BUTTON", buttonProc, CS_DBLCLKS); }
// Its constructor runs during static initialisation. Nothing here has a name visible outside, so a
// linker taking objects from a static library on demand would leave this one out.
vctl::ClassRegistrar gRegister(registerButton);

}  // namespace
