// Helpers shared by the controls and the dialog manager.
#include "platform/controls/common.h"

#include <cstring>

namespace vctl {

// Gives the controls common ways to measure text, notify their parent, pick colours and register
// window classes. Font measuring goes through FontDc, which holds a window DC with the font
// selected and falls back to defaultFont when given null. The notify and colour helpers send to
// GetParent synchronously, so the parent's handler has finished by the time they return.
HFONT defaultFont()
{
    // Created once, on the first call, and shared from then on, so callers must not delete it. The
    // height works out as -11.
    static HFONT font = CreateFont(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0,
                                   0, "MS Sans Serif");
    return font;
}

FontDc::FontDc(HWND window, HFONT font) : window_(window), hdc_(GetDC(window))
{
    old_ = SelectObject(hdc_, font ? font : defaultFont());
}

// The old font must go back before the DC is released.
FontDc::~FontDc()
{
    SelectObject(hdc_, old_);
    ReleaseDC(window_, hdc_);
}

int FontDc::height() const
{
    TEXTMETRIC tm{};
    GetTextMetrics(hdc_, &tm);
    return tm.tmHeight;
}

int fontHeight(HWND window, HFONT font) { return FontDc(window, font).height(); }

SIZE fontBaseUnits(HFONT font)
{
    FontDc dc(nullptr, font);
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE sz{};
    GetTextExtentPoint32(dc.get(), alphabet, 52, &sz);
    // Average letter width, rounded: 338 pixels for 52 letters gives 338 / 26 = 13, then (13 + 1)
    // / 2 = 7.
    SIZE units{(sz.cx / 26 + 1) / 2, dc.height()};
    if (units.cx <= 0)
        units.cx = 1;
    if (units.cy <= 0)
        units.cy = 1;
    return units;
}

void notifyCommand(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (!parent)
        return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

LRESULT notifyParent(HWND control, NMHDR* header, UINT code)
{
    HWND parent = GetParent(control);
    // Filled in even without a parent, so the caller's header is complete either way.
    header->hwndFrom = control;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    header->code = code;
    if (!parent)
        return 0;
    return SendMessage(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

HBRUSH controlColour(HWND control, HDC hdc, UINT ctlColorMsg)
{
    HWND parent = GetParent(control);
    bool window = ctlColorMsg == WM_CTLCOLOREDIT || ctlColorMsg == WM_CTLCOLORLISTBOX;
    // Defaults go in before the parent is asked, so colours it sets in its handler survive.
    SetTextColor(hdc, GetSysColor(window ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(hdc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
    HBRUSH brush = nullptr;
    if (parent)
        brush = reinterpret_cast<HBRUSH>(
            SendMessage(parent, ctlColorMsg, reinterpret_cast<WPARAM>(hdc), reinterpret_cast<LPARAM>(control)));
    if (!brush)
        brush = GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE);
    return brush;
}

void registerControlClass(const char* name, WNDPROC proc, UINT style, LPCSTR cursor, int extra)
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = extra;
    wc.hCursor = LoadCursor(nullptr, cursor);
    wc.lpszClassName = name;
    RegisterClassEx(&wc);
}

void drawDisabledText(HDC hdc, const char* text, RECT rc, UINT format)
{
    int mode = SetBkMode(hdc, TRANSPARENT);
    COLORREF old = SetTextColor(hdc, GetSysColor(COLOR_3DHILIGHT));
    RECT r = rc;
    OffsetRect(&r, 1, 1);
    // The light copy, one pixel down and right, is drawn first so the dark text lies on top.
    DrawText(hdc, text, -1, &r, format);
    SetTextColor(hdc, GetSysColor(COLOR_3DSHADOW));
    DrawText(hdc, text, -1, &rc, format);
    SetTextColor(hdc, old);
    SetBkMode(hdc, mode);
}

std::string windowText(HWND hwnd)
{
    int n = GetWindowTextLength(hwnd);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    // Uses the count really copied, which can be less than the length asked for.
    n = GetWindowText(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(n > 0 ? n : 0));
    return s;
}

char mnemonicOf(const std::string& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        // A doubled ampersand is a literal one, so both are skipped: "Save && E&xit" gives 'x'.
        // The result is 0 if there is no mnemonic.
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return text[i + 1];
    }
    return 0;
}

}  // namespace vctl
