// Message boxes drawn by the layer: icon, text and the buttons of the box's
// type, laid out as a dialog; every box is recorded for the tests, and an
// answer a test queued ends it at once.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/common.h"
#include "platform/core/internal.h"
#include "platform/dialogs/dialog.h"
#include "platform/headless.h"

namespace {

// Turns a message box request into an in-memory dialog template, runs it modally and returns the
// ID of the button that ended it. gRegister installs drawnMessageBox through registerBox. A
// request is recorded first, and a queued answer or the headless backend returns before any layout
// is done. Otherwise drawnMessageBox measures the text, builds the template and passes the address
// of a BoxParams to boxProc, which paints the icon and ends the dialog. Both sides take their
// buttons from buttonsOf, so the IDs shown and the IDs accepted agree.
constexpr int kIconId = 0x7F00;
constexpr int kTextId = 0xFFFF;

// IDs run from left to right; slots past count hold 0 and must not be read as buttons.
struct BoxButtons {
    int ids[3];
    int count;
};

// Looks at the MB_TYPEMASK bits alone, so icon and default-button flags may stay in type. A type
// not listed gets a single OK.
BoxButtons buttonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL, 0}, 2};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, 3};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, 3};
    case MB_YESNO: return {{IDYES, IDNO, 0}, 2};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL, 0}, 2};
    default: return {{IDOK, 0, 0}, 1};
    }
}

// The ampersand marks the access key letter; OK and Annuler have none.
const char* buttonText(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Annuler";
    case IDABORT: return "&Abandonner";
    case IDRETRY: return "&Recommencer";
    case IDIGNORE: return "&Ignorer";
    case IDYES: return "&Oui";
    case IDNO: return "&Non";
    default: return "";
    }
}

// The four classic icons, drawn in 32 x 32.
void drawIcon(HDC hdc, RECT r, UINT icon)
{
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush;
    HBRUSH fill = nullptr;
    const char* glyph = "";
    COLORREF glyphColour = RGB(255, 255, 255);
    int x = r.left, y = r.top;
    switch (icon) {
    case MB_ICONHAND:
        fill = CreateSolidBrush(RGB(255, 0, 0));
        oldBrush = SelectObject(hdc, fill);
        Ellipse(hdc, x + 1, y + 1, x + 31, y + 31);
        glyph = "X";
        break;
    case MB_ICONEXCLAMATION: {
        fill = CreateSolidBrush(RGB(255, 255, 0));
        oldBrush = SelectObject(hdc, fill);
        POINT tri[3] = {{x + 16, y + 1}, {x + 31, y + 30}, {x + 1, y + 30}};
        Polygon(hdc, tri, 3);
        glyph = "!";
        glyphColour = RGB(0, 0, 0);
        break;
    }
    // An icon value without a case of its own is drawn like MB_ICONASTERISK, as a blue "i" in a
    // white circle.
    case MB_ICONQUESTION:
    case MB_ICONASTERISK:
    default:
        fill = CreateSolidBrush(RGB(255, 255, 255));
        oldBrush = SelectObject(hdc, fill);
        Ellipse(hdc, x + 1, y + 1, x + 31, y + 31);
        glyph = icon == MB_ICONQUESTION ? "?" : "i";
        glyphColour = icon == MB_ICONQUESTION ? RGB(0, 0, 0) : RGB(0, 0, 255);
        break;
    }
    // Created at the first icon drawn and kept for later ones, so it is deselected below but not
    // deleted.
    static HFONT big =
        CreateFont(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
    HGDIOBJ oldFont = SelectObject(hdc, big);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, glyphColour);
    // Starting 4 pixels down moves the centre of the glyph from y + 16 to y + 18.
    RECT g{x, y + 4, x + 32, y + 32};
    DrawText(hdc, glyph, 1, &g, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SelectObject(hdc, oldFont);
    // The brush has to leave the DC before DeleteObject, since a selected brush can't be deleted
    // properly.
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    if (fill)
        DeleteObject(fill);
}

// Lives on the stack of drawnMessageBox, which is enough because runModal returns only after the
// dialog is over.
struct BoxParams {
    UINT type;
};

INT_PTR CALLBACK boxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        // Until this is stored, DWLP_USER gives null, which is why the other messages test p.
        SetWindowLongPtr(hwnd, DWLP_USER, lParam);
        // centre on the screen
        RECT r;
        GetWindowRect(hwnd, &r);
        int w = r.right - r.left, h = r.bottom - r.top;
        SetWindowPos(hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0,
                     0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        auto* p = reinterpret_cast<BoxParams*>(GetWindowLongPtr(hwnd, DWLP_USER));
        if (dis->CtlID == static_cast<UINT>(kIconId) && p)
            drawIcon(dis->hDC, dis->rcItem, p->type & MB_ICONMASK);
        return TRUE;
    }
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        auto* p = reinterpret_cast<BoxParams*>(GetWindowLongPtr(hwnd, DWLP_USER));
        BoxButtons b = buttonsOf(p ? p->type : MB_OK);
        // Only a button of this type may end the box. On a Yes/No box Escape sends IDCANCEL, which
        // is not among the IDs, and count is 2, so the box stays open.
        bool known = false;
        for (int i = 0; i < b.count; ++i)
            known = known || b.ids[i] == id;
        // Escape (IDCANCEL) closes a box without Cancel only when it has a single OK.
        if (id == IDCANCEL && !known && b.count == 1) {
            id = IDOK;
            known = true;
        }
        if (known)
            EndDialog(hwnd, id);
        return TRUE;
    }
    default: return FALSE;
    }
}

int drawnMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    bool queued = false;
    // The answer is kept even when nothing was queued: it is also the result if the dialog can't
    // run.
    int answer = vplat::recordMessageBox(text, caption, type, &queued);
    if (queued)
        return answer;
    // Without a display nobody could answer: the box takes its default button.
    if (std::strcmp(Platform_BackendName(), "headless") == 0)
        return answer;

    SIZE units = vctl::fontBaseUnits(vctl::defaultFont());
    std::string body = text ? text : "";
    // The text wraps at five eighths of the screen, 800 pixels on a 1280-pixel one; DT_CALCRECT
    // then sets tr to the size really used.
    RECT tr{0, 0, GetSystemMetrics(SM_CXSCREEN) * 5 / 8, 0};
    DrawText(vctl::FontDc(nullptr, vctl::defaultFont()).get(), body.c_str(), -1, &tr,
             DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS);
    // Pixels become dialog units, rounded up so nothing is cut off. With a base width of 6, 32
    // pixels give (128 + 5) / 6 = 22 units.
    auto toDuX = [&](int px) { return (px * 4 + units.cx - 1) / units.cx; };
    auto toDuY = [&](int px) { return (px * 8 + units.cy - 1) / units.cy; };

    vdlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.caption = caption ? caption : "Erreur";
    bool hasIcon = (type & MB_ICONMASK) != 0;
    int textX = hasIcon ? 7 + toDuX(32) + 7 : 7;
    int textW = toDuX(tr.right - tr.left) + 1;
    int textH = std::max(toDuY(tr.bottom - tr.top), hasIcon ? toDuY(32) : 8);
    BoxButtons b = buttonsOf(type);
    const int bw = 50, bh = 14, gap = 4;
    // Three buttons take 3 * 50 + 2 * 4 = 158 units, so the box is at least 172 wide however short
    // the text.
    int buttonsW = b.count * bw + (b.count - 1) * gap;
    t.cx = std::max(textX + textW + 7, buttonsW + 14);
    t.cy = 7 + textH + 8 + bh + 7;
    if (hasIcon)
        t.items.push_back({SS_OWNERDRAW | WS_VISIBLE, 0, 7, 7, toDuX(32), toDuY(32), kIconId, "STATIC", "", -1});
    // A text shorter than the icon is centred against it; a taller one starts at the top margin.
    t.items.push_back({SS_LEFT | SS_NOPREFIX | WS_VISIBLE | WS_GROUP, 0, textX,
                       7 + (textH - toDuY(tr.bottom - tr.top)) / 2, textW, toDuY(tr.bottom - tr.top), kTextId, "STATIC",
                       body, -1});
    // MB_DEFBUTTON2 is 0x100 and gives index 1. An index past the last button falls back to the
    // first.
    int def = static_cast<int>((type & MB_DEFMASK) >> 8);
    if (def >= b.count)
        def = 0;
    int x = (t.cx - buttonsW) / 2;
    for (int i = 0; i < b.count; ++i) {
        DWORD style = WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        t.items.push_back({style, 0, x, t.cy - 7 - bh, bw, bh, b.ids[i], "BUTTON", buttonText(b.ids[i]), -1});
        x += bw + gap;
    }
    // The default button comes first in the tab order so it starts with the focus.
    if (def > 0) {
        // Skips the text and, if present, the icon. With Oui, Non, Annuler and def 1 the order
        // becomes Non, Annuler, Oui; each keeps its x, so the picture doesn't change.
        size_t first = hasIcon ? 2 : 1;
        std::rotate(t.items.begin() + static_cast<long>(first), t.items.begin() + static_cast<long>(first + def),
                    t.items.end());
    }
    MessageBeep(type & MB_ICONMASK);
    BoxParams params{type};
    INT_PTR r = vdlg::runModal(nullptr, t, owner, boxProc, reinterpret_cast<LPARAM>(&params));
    // A negative result means the dialog gave no button, so the recorded answer stands in.
    return r < 0 ? answer : static_cast<int>(r);
}

void registerBox() { vplat::setMessageBoxImpl(drawnMessageBox); }
vctl::ClassRegistrar gRegister(registerBox);

}  // namespace
