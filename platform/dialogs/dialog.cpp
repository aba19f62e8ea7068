// The dialog manager: dialogs built from compiled templates in dialog units of
// their font, the "#32770" class and its default procedure, modal dialogs with
// their own loop, modeless dialogs, keyboard navigation (IsDialogMessage) and
// the helpers that address controls by id.
#include "platform/dialogs/dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/controls/common.h"
#include "platform/resources/formats.h"
#include "platform/resources/resources.h"

namespace {

using vdlg::DialogTemplate;
using vdlg::ItemTemplate;

// Reads the header fields, then the items, in the fixed order of the stored template. Individual
// reads are not checked; r.bad is tested before each item and once at the end, so on false t may
// be partly filled and must be dropped, as loadTemplate's callers do.
bool parseTemplate(const BYTE* data, DWORD size, DialogTemplate& t)
{
    vres::Reader r(data, size);
    t.style = r.u32();
    t.exStyle = r.u32();
    t.x = r.i16();
    t.y = r.i16();
    t.cx = r.i16();
    t.cy = r.i16();
    t.pointSize = static_cast<int>(r.u16());
    t.weight = static_cast<int>(r.u16());
    t.italic = static_cast<int>(r.u8());
    // Skips one byte after the italic flag; without this read the strings that follow would start
    // one byte early.
    r.u8();
    t.face = r.str();
    t.caption = r.str();
    t.menuOrdinal = r.nameOrOrd(t.menuName);
    t.cls = r.str();
    unsigned n = r.u16();
    // The count comes from the data itself, so the loop also stops once the reader goes bad
    // instead of pushing empty items up to a damaged count.
    for (unsigned i = 0; i < n && !r.bad; ++i) {
        ItemTemplate it;
        it.style = r.u32();
        it.exStyle = r.u32();
        it.x = r.i16();
        it.y = r.i16();
        it.cx = r.i16();
        it.cy = r.i16();
        it.id = r.i32();
        it.cls = r.str();
        it.textOrdinal = r.nameOrOrd(it.text);
        t.items.push_back(std::move(it));
    }
    return !r.bad;
}

// State kept beside the window for a dialog made by createFromTemplate. It is entered right after
// the window is created and erased in WM_NCDESTROY, so a pointer to it must not be held across
// calls that can destroy the dialog.
struct DialogInfo {
    HFONT font = nullptr;
    // True only when createFromTemplate made the font for this dialog. WM_NCDESTROY then deletes
    // it; the shared default font has to outlive the dialog.
    bool ownFont = false;
    // Base units of the dialog font in pixels: a horizontal dialog unit is a quarter of cx, a
    // vertical one an eighth of cy.
    SIZE units{6, 13};
    bool modal = false;
    // Set by EndDialog. runModal's loop tests it between messages, so the window still exists
    // while the handler that called EndDialog finishes.
    bool ended = false;
    bool ownerDisabled = false;  // the dialog disabled its owner and gives it back
    INT_PTR result = 0;
    int defId = IDOK;
    // The child that had the focus when the dialog was deactivated. It may have been destroyed
    // since, so it is tested with IsWindow before use.
    HWND savedFocus = nullptr;
};

// A function-local static is built on first use. Because it is a std::map, the reference
// createFromTemplate holds stays valid when further dialogs are added while the controls are being
// created.
std::map<HWND, DialogInfo>& dialogs()
{
    static std::map<HWND, DialogInfo> m;
    return m;
}
// Returns null for a window that was not built from a template here, and for a dialog already past
// WM_NCDESTROY. Callers use that null to tell that a dialog is gone.
DialogInfo* infoOf(HWND hwnd)
{
    auto it = dialogs().find(hwnd);
    return it == dialogs().end() ? nullptr : &it->second;
}

// Asks a control which input it wants. With a message the control can answer for that very key;
// with null it describes its kind in general, which is how the button, radio and static tests here
// use it.
LRESULT dlgCode(HWND control, MSG* msg)
{
    return SendMessage(control, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

bool isPushButton(HWND hwnd, LRESULT code) { return hwnd && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)); }

// The dialog's children in tab order (creation order), descending into
// children that hold controls of their own (WS_EX_CONTROLPARENT).
void tabOrder(HWND parent, std::vector<HWND>& out)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        out.push_back(c);
        if (GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            tabOrder(c, out);
    }
}

// A WS_EX_CONTROLPARENT container is refused because tabOrder lists its children after it, and the
// focus belongs on one of those.
bool canFocus(HWND c)
{
    return IsWindowVisible(c) && IsWindowEnabled(c) && !(GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

// Walks the controls, nested ones included, so that one push button has the default frame.
// Example: with OK as default id, focus on Cancel moves the frame to Cancel; focus on an edit
// field then gives it back to OK.
void setDefaultButtonLook(HWND dialog, HWND focus)
{
    // The focused push button shows the default frame; otherwise the default id's button does.
    DialogInfo* info = infoOf(dialog);
    if (!info)
        return;
    HWND def = GetDlgItem(dialog, info->defId);
    LRESULT fcode = focus ? dlgCode(focus, nullptr) : 0;
    std::vector<HWND> all;
    tabOrder(dialog, all);
    for (HWND c : all) {
        LRESULT code = dlgCode(c, nullptr);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            continue;
        bool shouldBeDefault = isPushButton(focus, fcode) ? c == focus : c == def;
        bool isDefault = (code & DLGC_DEFPUSHBUTTON) != 0;
        // The style is sent only where the look changes, so buttons that already look right are
        // not redrawn on every focus move.
        if (shouldBeDefault != isDefault)
            SendMessage(c, BM_SETSTYLE, shouldBeDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

// Common path for focus moves made by the keyboard. A field that reports DLGC_HASSETSEL has its
// whole text selected first, so typing replaces it. A null control is ignored, and the button
// frames are updated after the focus has moved.
void focusControl(HWND dialog, HWND control)
{
    if (!control)
        return;
    if (dlgCode(control, nullptr) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, -1);
    SetFocus(control);
    setDefaultButtonLook(dialog, control);
}

HWND firstTabStop(HWND dialog)
{
    std::vector<HWND> all;
    tabOrder(dialog, all);
    for (HWND c : all)
        if (canFocus(c) && (GetWindowLong(c, GWL_STYLE) & WS_TABSTOP))
            return c;
    return nullptr;
}

// Fetches the procedure from the window slot on every call, so a replaced DWLP_DLGPROC takes
// effect at once. Without a procedure the result is 0, which DefDlgProc takes as not handled.
INT_PTR callDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC));
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// Messages whose dialog procedure result is itself the answer, such as a brush for the WM_CTLCOLOR
// group. For the others a nonzero result just means handled, and the answer is taken from
// DWLP_MSGRESULT.
bool returnsDirectly(UINT msg)
{
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_INITDIALOG: return true;
    default: return false;
    }
}

LRESULT defDialogHandling(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    DialogInfo* info = infoOf(hwnd);
    switch (msg) {
    case WM_ERASEBKGND: {
        HDC hdc = reinterpret_cast<HDC>(wParam);
        // The dialog asks itself for the brush by message, so its own procedure gets the first say
        // through DefDlgProc; the default case below answers otherwise.
        HBRUSH brush =
            reinterpret_cast<HBRUSH>(SendMessage(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_3DFACE);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(hdc, &rc, brush);
        return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_3DFACE));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    // Closing is turned into the Cancel command. It is posted, so the handler runs after WM_CLOSE
    // has returned. A disabled Cancel button blocks closing; with no such button the command still
    // goes out with a null control handle.
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SETFONT:
        if (info)
            info->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(info ? info->font : nullptr);
    // Packs the id in the low word and DC_HASDEFID in the high word. The Enter key handling in
    // IsDialogMessage checks that high word before it trusts the id.
    case DM_GETDEFID: return info ? MAKELRESULT(info->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (info) {
            info->defId = static_cast<int>(wParam);
            setDefaultButtonLook(hwnd, GetFocus());
        }
        return TRUE;
    case WM_ACTIVATE:
        if (!info)
            break;
        // On deactivation the focus is remembered if it lies inside the dialog; on activation it
        // goes back there, or to the first tab stop when nothing usable was saved.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hwnd, f))
                info->savedFocus = f;
        } else {
            HWND f = info->savedFocus && IsWindow(info->savedFocus) ? info->savedFocus : firstTabStop(hwnd);
            if (f)
                SetFocus(f);
        }
        return 0;
    // The dialog window passes the focus on instead of keeping it, so keys reach a control. It
    // keeps the focus only when there is neither a saved control nor a tab stop.
    case WM_SETFOCUS: {
        HWND f = info && info->savedFocus && IsWindow(info->savedFocus) ? info->savedFocus : firstTabStop(hwnd);
        if (f)
            SetFocus(f);
        return 0;
    }
    case WM_NCDESTROY: {
        auto it = dialogs().find(hwnd);
        if (it != dialogs().end()) {
            if (it->second.ownFont)
                DeleteObject(it->second.font);
            // Erasing the entry is what makes infoOf return null from now on; runModal relies on
            // this to see that the dialog was destroyed without EndDialog.
            dialogs().erase(it);
        }
        break;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// cbWndExtra reserves the window slots that hold DWLP_DLGPROC and DWLP_MSGRESULT; callDlgProc and
// DefDlgProc depend on them.
void registerDialogClass()
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = DefDlgProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32770";
    RegisterClassEx(&wc);
}
vctl::ClassRegistrar gRegisterDialog(registerDialogClass);

// Builds font, window and controls, then runs WM_INITDIALOG and finally shows the dialog. The
// order matters: the units come from the font, the state must exist before the controls, and the
// initial handler must find the controls in place. Returns null when the window cannot be created
// or the handler destroys it.
HWND createFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param, bool modal)
{
    HFONT font = nullptr;
    bool ownFont = false;
    // A plain 8 point dialog in one of the two standard faces uses the shared default font and
    // needs no font of its own. Other sizes, faces, weights or italics get one: 9 points at 96
    // dots per inch give MulDiv(9, 96, 72) = 12, negated to ask for character height.
    if (t.pointSize > 0 &&
        !(t.pointSize == 8 && (t.face == "MS Sans Serif" || t.face == "MS Shell Dlg") && !t.weight && !t.italic)) {
        font = CreateFont(-MulDiv(t.pointSize, 96, 72), 0, 0, 0, t.weight ? t.weight : FW_NORMAL, t.italic, FALSE,
                          FALSE, ANSI_CHARSET, 0, 0, 0, 0, t.face.c_str());
        ownFont = font != nullptr;
    }
    if (!font)
        font = vctl::defaultFont();
    SIZE units = vctl::fontBaseUnits(font);

    DWORD style = t.style;
    bool child = (style & WS_CHILD) != 0;
    // The template size is the client area. With base units of 6 by 13, a template of 200 by 104
    // units becomes 200*6/4 = 300 by 104*13/8 = 169 pixels, to which AdjustWindowRectEx adds the
    // frame.
    RECT rc{0, 0, MulDiv(t.cx, units.cx, 4), MulDiv(t.cy, units.cy, 8)};
    AdjustWindowRectEx(&rc, style & ~WS_VISIBLE, FALSE, t.exStyle);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    POINT pos{MulDiv(t.x, units.cx, 4), MulDiv(t.y, units.cy, 8)};
    if (child) {
        // a child dialog sits at its template position in the parent's client area
    } else if (style & DS_CENTER) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (owner)
            GetWindowRect(owner, &area);
        // Centres on the owner's window, or on the screen without an owner. An owner from 100 to
        // 900 and a width of 300 give 100 + (800 - 300) / 2 = 350.
        pos = {area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2};
    } else if (owner) {
        // Without DS_CENTER the template position counts from the owner's client origin, so it is
        // shifted into screen coordinates.
        POINT o{0, 0};
        ClientToScreen(owner, &o);
        pos.x += o.x;
        pos.y += o.y;
    }
    HMENU menu = nullptr;
    if (!child && (t.menuOrdinal >= 0 || !t.menuName.empty()))
        menu = LoadMenu(instance, t.menuOrdinal >= 0 ? MAKEINTRESOURCE(t.menuOrdinal) : t.menuName.c_str());
    const char* cls = t.cls.empty() ? "#32770" : t.cls.c_str();
    // WS_VISIBLE is held back until the end of this function, so the dialog appears with its
    // controls created and WM_INITDIALOG done.
    HWND dlg = CreateWindowEx(t.exStyle | (t.style & DS_CONTEXTHELP ? WS_EX_CONTEXTHELP : 0), cls, t.caption.c_str(),
                              style & ~WS_VISIBLE, pos.x, pos.y, w, h, owner, menu, instance, nullptr);
    if (!dlg) {
        if (ownFont)
            DeleteObject(font);
        return nullptr;
    }
    // operator[] creates the entry. Messages that arrived during CreateWindowEx ran without it,
    // which is why the default handling tests info for null.
    DialogInfo& info = dialogs()[dlg];
    info.font = font;
    info.ownFont = ownFont;
    info.units = units;
    info.modal = modal;
    // The procedure is set only now, so it sees no message from the creation of the window itself,
    // but does see those sent while the controls are created.
    SetWindowLongPtr(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));

    std::vector<HWND> created;
    for (const ItemTemplate& it : t.items) {
        RECT r{it.x, it.y, it.x + it.cx, it.y + it.cy};
        r.left = MulDiv(it.x, units.cx, 4);
        r.top = MulDiv(it.y, units.cy, 8);
        // The far edges are converted, not the size, so neighbours meet after rounding. With cx
        // units of 6, x = 3 and width 3 give edges 5 and 9; converting the width alone would give
        // 5 and overlap an item starting at unit 6, which is pixel 9.
        r.right = MulDiv(it.x + it.cx, units.cx, 4);
        r.bottom = MulDiv(it.y + it.cy, units.cy, 8);
        std::string text = it.text;
        char ordinalText[16];
        const char* textArg = text.c_str();
        if (it.textOrdinal >= 0) {  // an icon or bitmap by number: "#n"
            std::snprintf(ordinalText, sizeof ordinalText, "#%d", it.textOrdinal);
            textArg = ordinalText;
        }
        // Bordered fields and lists of a dialog take the sunken three-dimensional edge.
        DWORD itemStyle = it.style, itemEx = it.exStyle;
        if ((itemStyle & WS_BORDER) &&
            (strcasecmp(it.cls.c_str(), "EDIT") == 0 || strcasecmp(it.cls.c_str(), "LISTBOX") == 0)) {
            itemStyle &= ~WS_BORDER;
            itemEx |= WS_EX_CLIENTEDGE;
        }
        // The control id travels in the menu argument, as usual for child windows; GetDlgItem
        // finds the control by it later.
        HWND c = CreateWindowEx(itemEx | WS_EX_NOPARENTNOTIFY, it.cls.c_str(), textArg, itemStyle | WS_CHILD, r.left,
                                r.top, r.right - r.left, r.bottom - r.top, dlg,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(it.id)), instance, nullptr);
        // A control that cannot be created is left out and the dialog goes on without it.
        // DS_NOFAILCREATE just silences the message.
        if (!c) {
            if (t.style & DS_NOFAILCREATE)
                continue;
            std::fprintf(stderr, "velmora: dialog control of class \"%s\" (id %d) could not be created\n",
                         it.cls.c_str(), it.id);
            continue;
        }
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // Takes the default id from the template. If several buttons carry the default style, the
        // last one wins; if none does, IDOK stays.
        if ((it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && strcasecmp(it.cls.c_str(), "BUTTON") == 0)
            info.defId = it.id;
        created.push_back(c);
    }
    // Creation order is tab order: the first control on top of the z-order,
    // whatever showing the visible ones did to it.
    for (size_t i = 0; i < created.size(); ++i)
        SetWindowPos(created[i], i == 0 ? HWND_TOP : created[i - 1], 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    SendMessage(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    HWND first = firstTabStop(dlg);
    // A nonzero result asks for the focus to be placed here; zero leaves it where the procedure
    // put it. The first tab stop is looked up again because the handler may have hidden, disabled
    // or added controls.
    if (callDlgProc(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dlg)) {
        first = firstTabStop(dlg);
        if (first)
            focusControl(dlg, first);
    }
    // The handler may have destroyed the dialog, in which case its entry is gone as well and the
    // handle must not be returned.
    if (!IsWindow(dlg))
        return nullptr;
    setDefaultButtonLook(dlg, GetFocus());
    if (style & WS_VISIBLE) {
        ShowWindow(dlg, child ? SW_SHOWNA : SW_SHOW);
        UpdateWindow(dlg);
    }
    return dlg;
}

// Finds the resource and parses it. Both failures return false, but only damaged data is reported
// on stderr; a missing resource is left to the caller.
bool loadTemplate(HINSTANCE instance, LPCSTR name, DialogTemplate& t)
{
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!vplat::resourceBytes(instance, name, RT_DIALOG, &data, &size))
        return false;
    if (!parseTemplate(data, size, t)) {
        std::fprintf(stderr, "velmora: a dialog template is damaged\n");
        return false;
    }
    return true;
}

// The controls of `control`'s group, from a WS_GROUP control up to the next
// one, in order; returns the control's place in it (-1 when it has none).
int groupOf(HWND dialog, HWND control, std::vector<HWND>& group)
{
    std::vector<HWND> all;
    // Only siblings are collected, starting from the control's own parent, so a group inside a
    // nested container does not run into the outer dialog.
    for (HWND c = GetWindow(control ? GetParent(control) : dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        all.push_back(c);
    int at = -1;
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == control)
            at = static_cast<int>(i);
    if (at < 0)
        return -1;
    // Example: siblings A, B, C, D with WS_GROUP on A and D. For C, start walks back to A and end
    // stops at D, so the group is A, B, C and the result 2. Without a WS_GROUP mark before it, the
    // group begins at the first sibling.
    int start = at;
    while (start > 0 && !(GetWindowLong(all[static_cast<size_t>(start)], GWL_STYLE) & WS_GROUP))
        --start;
    int end = at + 1;
    while (end < static_cast<int>(all.size()) && !(GetWindowLong(all[static_cast<size_t>(end)], GWL_STYLE) & WS_GROUP))
        ++end;
    group.assign(all.begin() + start, all.begin() + end);
    return at - start;
}

bool isRadio(HWND c) { return (dlgCode(c, nullptr) & DLGC_RADIOBUTTON) != 0; }

// Tab into a group of radio buttons lands on its checked button, and Tab
// out of one leaves the whole group (its own tab stop included).
HWND tabTarget(HWND dialog, HWND from, bool previous)
{
    HWND next = GetNextDlgTabItem(dialog, from, previous);
    std::vector<HWND> fromGroup;
    if (from && isRadio(from))
        groupOf(dialog, from, fromGroup);
    // Steps on while the candidate is still in the radio group being left. The guard limits the
    // steps to the size of that group, so the search ends even if the tab order offers nothing
    // outside it.
    for (size_t guard = 0; next && next != from && guard < fromGroup.size(); ++guard) {
        if (std::find(fromGroup.begin(), fromGroup.end(), next) == fromGroup.end())
            break;
        next = GetNextDlgTabItem(dialog, next, previous);
    }
    if (!next || !isRadio(next))
        return next;
    std::vector<HWND> group;
    groupOf(dialog, next, group);
    // The checked button is taken even if it has no WS_TABSTOP of its own. With none checked, the
    // tab stop that was found is used.
    for (HWND c : group)
        if (isRadio(c) && canFocus(c) && SendMessage(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return c;
    return next;
}

}  // namespace

namespace vdlg {

HWND createIndirect(HINSTANCE instance, const DialogTemplate& t, HWND owner, DLGPROC proc, LPARAM param, bool modal)
{
    return createFromTemplate(instance, t, owner, proc, param, modal);
}

// Runs the dialog and returns the value given to EndDialog, or -1 when it could not be created or
// was destroyed without EndDialog. The template is taken by value, so the forced visible,
// non-child style stays local.
INT_PTR runModal(HINSTANCE instance, DialogTemplate t, HWND owner, DLGPROC proc, LPARAM param)
{
    // The owner of a modal dialog is always a top-level window, disabled while the dialog runs.
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    t.style |= WS_VISIBLE;
    t.style &= ~WS_CHILD;
    HWND dlg = createFromTemplate(instance, t, top, proc, param, true);
    if (!dlg)
        return -1;
    DialogInfo* info = infoOf(dlg);
    // An owner that is already disabled, for example by an outer modal dialog, is left so and not
    // enabled at the end. If WM_INITDIALOG has already called EndDialog, the owner is not disabled
    // and the loop below does not run.
    bool ownerWasEnabled = top && IsWindowEnabled(top);
    if (ownerWasEnabled && !info->ended) {
        info->ownerDisabled = true;
        EnableWindow(top, FALSE);
    }
    MSG msg;
    bool quit = false;
    int quitCode = 0;
    // The state is looked up afresh on each turn, since any dispatched message can destroy the
    // dialog and erase its entry.
    while (IsWindow(dlg) && !(info = infoOf(dlg))->ended) {
        // WM_QUIT ends this loop, but it is meant for the whole thread; the code is kept and
        // posted again below so that the outer loop sees it too.
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    INT_PTR result = -1;
    if ((info = infoOf(dlg)) != nullptr)
        result = info->result;
    // The owner is enabled before the dialog is destroyed, because a disabled window cannot take
    // the activation that the dialog gives up.
    if (ownerWasEnabled)
        EnableWindow(top, TRUE);
    if (IsWindow(dlg)) {
        // An owner another modal dialog still blocks gets nothing: the
        // activation goes back to that dialog as this one goes.
        if (top && IsWindowEnabled(top))
            SetActiveWindow(top);
        DestroyWindow(dlg);
    }
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

}  // namespace vdlg

VEXTERN_C_BEGIN

VAPI LRESULT DefDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Cleared before each message, so a procedure that reports a message as handled without
    // setting a result answers 0 and not the value left from an earlier message.
    SetWindowLongPtr(hwnd, DWLP_MSGRESULT, 0);
    INT_PTR handled = callDlgProc(hwnd, msg, wParam, lParam);
    // The procedure may have destroyed the window, after which its slots can no longer be read.
    if (!IsWindow(hwnd))
        return handled;
    if (handled)
        return returnsDirectly(msg) ? handled : GetWindowLongPtr(hwnd, DWLP_MSGRESULT);
    // For the colour messages excluded here, zero means no brush was given and the default colours
    // apply. For messages such as WM_INITDIALOG or WM_COMPAREITEM, zero is already the answer.
    if (returnsDirectly(msg) && msg != WM_CTLCOLORDLG && msg != WM_CTLCOLORSTATIC && msg != WM_CTLCOLORBTN &&
        msg != WM_CTLCOLOREDIT && msg != WM_CTLCOLORLISTBOX)
        return 0;
    return defDialogHandling(hwnd, msg, wParam, lParam);
}

VAPI HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    DialogTemplate t;
    if (!loadTemplate(instance, templateName, t))
        return nullptr;
    return createFromTemplate(instance, t, owner, proc, param, false);
}

VAPI HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc)
{
    return CreateDialogParam(instance, templateName, owner, proc, 0);
}

VAPI INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    DialogTemplate t;
    if (!loadTemplate(instance, templateName, t))
        return -1;
    return vdlg::runModal(instance, t, owner, proc, param);
}

// Records the result and marks the dialog as ended without destroying it. For a modal dialog,
// runModal destroys it once its loop regains control; for a modeless one only the two fields
// change. Returns FALSE for a window without dialog state.
VAPI BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogInfo* info = infoOf(dialog);
    if (!info)
        return FALSE;
    info->result = result;
    info->ended = true;
    if (info->modal) {
        // The owner is enabled before the dialog hides, so activation goes
        // back to it; one another modal dialog blocks stays disabled.
        HWND owner = GetWindow(dialog, GW_OWNER);
        if (owner && info->ownerDisabled)
            EnableWindow(owner, TRUE);
        ShowWindow(dialog, SW_HIDE);
    }
    return TRUE;
}

// Finds the neighbouring tab stop, wrapping at both ends. With no tab stop it returns the control
// it was given; a control that is not in the dialog, or null, yields the first or last stop
// depending on direction.
VAPI HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> all;
    tabOrder(dialog, all);
    std::vector<HWND> stops;
    for (HWND c : all)
        if (canFocus(c) && (GetWindowLong(c, GWL_STYLE) & WS_TABSTOP))
            stops.push_back(c);
    if (stops.empty())
        return control;
    int at = -1;
    for (size_t i = 0; i < stops.size(); ++i)
        if (stops[i] == control)
            at = static_cast<int>(i);
    int n = static_cast<int>(stops.size());
    if (at < 0) {
        // Not itself a tab stop: start from its place in the full order.
        int pos = -1;
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == control)
                pos = static_cast<int>(i);
        if (pos < 0)
            return previous ? stops.back() : stops.front();
        if (!previous) {
            for (size_t i = static_cast<size_t>(pos) + 1; i < all.size(); ++i)
                for (HWND s : stops)
                    if (s == all[i])
                        return s;
            return stops.front();
        }
        for (int i = pos - 1; i >= 0; --i)
            for (HWND s : stops)
                if (s == all[static_cast<size_t>(i)])
                    return s;
        return stops.back();
    }
    // Adding n - 1 is a step back without going negative: with 3 stops, going back from index 0
    // gives (0 + 2) % 3 = 2.
    return stops[static_cast<size_t>((at + (previous ? n - 1 : 1)) % n)];
}

// Moves within the control's group, wrapping round and passing over hidden, disabled and static
// members. Returns the control itself when no other member qualifies or when it has no group.
VAPI HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> group;
    const int at = groupOf(dialog, control, group);
    if (at < 0)
        return control;
    const int n = static_cast<int>(group.size());
    for (int k = 1; k < n; ++k) {
        // In C++ the remainder of a negative number is negative, hence the extra + n: at 0, k = 1
        // and n = 3 give (-1 + 3) % 3 = 2.
        int i = previous ? ((at - k) % n + n) % n : (at + k) % n;
        HWND c = group[static_cast<size_t>(i)];
        if (IsWindowVisible(c) && IsWindowEnabled(c) && !(dlgCode(c, nullptr) & DLGC_STATIC))
            return c;
    }
    return control;
}

// Returns TRUE when the message has been dealt with, which includes translating and dispatching it
// here. A caller must dispatch it only after FALSE, as runModal does, or the message would be
// handled twice.
VAPI BOOL IsDialogMessage(HWND dialog, LPMSG msg)
{
    if (!msg || !dialog || !IsWindow(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    if (CallMsgFilter(msg, MSGF_DIALOGBOX))
        return TRUE;
    HWND focus = GetFocus();
    if (msg->message == WM_KEYDOWN && focus && (focus == dialog || IsChild(dialog, focus))) {
        LRESULT code = focus != dialog ? dlgCode(focus, msg) : 0;
        // A control that wants this key, judged with the real message, gets it through the normal
        // dispatch at the end. Tab and the arrows have narrower flags, tested in their own cases.
        if (!(code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS))) {
            bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            switch (msg->wParam) {
            case VK_TAB:
                if (code & DLGC_WANTTAB)
                    break;
                focusControl(dialog, tabTarget(dialog, focus, shift));
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & DLGC_WANTARROWS)
                    break;
                bool prev = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                HWND next = GetNextDlgGroupItem(dialog, focus, prev);
                if (next && next != focus) {
                    focusControl(dialog, next);
                    LRESULT ncode = dlgCode(next, nullptr);
                    // Arrow keys click an automatic radio button so that the choice follows the
                    // focus; other controls only receive the focus.
                    if ((ncode & DLGC_RADIOBUTTON) &&
                        (GetWindowLong(next, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                        SendMessage(next, BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            case VK_RETURN: {
                int id = IDOK;
                HWND target = nullptr;
                // Enter presses the focused push button, otherwise the button with the default id.
                // A disabled target swallows the key; if no control has that id, the command is
                // still sent with a null handle.
                if (isPushButton(focus, code) && IsWindowEnabled(focus)) {
                    target = focus;
                    id = GetDlgCtrlID(focus);
                } else {
                    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                    if (HIWORD(def) == DC_HASDEFID)
                        id = LOWORD(def);
                    target = GetDlgItem(dialog, id);
                }
                if (!target || IsWindowEnabled(target))
                    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(target));
                return TRUE;
            }
            case VK_ESCAPE: {
                HWND cancel = GetDlgItem(dialog, IDCANCEL);
                if (!cancel || IsWindowEnabled(cancel))
                    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
                return TRUE;
            }
            default: break;
            }
        }
    } else if ((msg->message == WM_CHAR || msg->message == WM_SYSCHAR) && focus) {
        LRESULT code = focus != dialog && IsChild(dialog, focus) ? dlgCode(focus, msg) : 0;
        // With Alt held the mnemonics are tried whatever the control wants. A plain character
        // counts as a mnemonic only when the focused control does not take characters, so typing
        // in an edit field does not trigger buttons.
        if (msg->message == WM_SYSCHAR || !(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))) {
            // Mnemonics: the control whose text underlines the letter, or the
            // control after a static label that does.
            char want = static_cast<char>(std::tolower(static_cast<unsigned char>(msg->wParam)));
            std::vector<HWND> all;
            tabOrder(dialog, all);
            for (size_t i = 0; i < all.size(); ++i) {
                HWND c = all[i];
                if (!IsWindowVisible(c) || !IsWindowEnabled(c))
                    continue;
                char m = vctl::mnemonicOf(vctl::windowText(c));
                if (!m || std::tolower(static_cast<unsigned char>(m)) != want)
                    continue;
                LRESULT cc = dlgCode(c, nullptr);
                // A label cannot take the focus, so it goes to the next focusable control after it
                // in tab order. The key counts as used even if none follows.
                if (cc & DLGC_STATIC) {
                    for (size_t j = i + 1; j < all.size(); ++j)
                        if (canFocus(all[j]) && !(dlgCode(all[j], nullptr) & DLGC_STATIC)) {
                            focusControl(dialog, all[j]);
                            break;
                        }
                } else if (cc & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) {
                    focusControl(dialog, c);
                    SendMessage(c, BM_CLICK, 0, 0);
                } else {
                    focusControl(dialog, c);
                }
                return TRUE;
            }
            // A plain character that matched nothing is dropped when the focused control has
            // answered with some code but does not want characters.
            if (msg->message == WM_CHAR && !(code & DLGC_WANTCHARS) && focus != dialog && code)
                return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// The buffer is emptied before the lookup, so a missing control leaves an empty string and not old
// contents.
VAPI UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return 0;
    return static_cast<UINT>(SendMessage(c, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

VAPI BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    return SendMessage(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// Accepts a decimal number with blanks or tabs around it and nothing else. On failure it returns 0
// with *translated FALSE, the only way to tell failure from a real 0.
VAPI UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated)
        *translated = FALSE;
    char buf[64];
    if (!GetDlgItemText(dialog, id, buf, sizeof buf))
        return 0;
    const char* p = buf;
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    if (end == p)
        return 0;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end)
        return 0;
    // The number is parsed in 64 bits so that the 32-bit limits can be checked. Text too long for
    // 64 bits is clamped by strtoll and falls outside both ranges. A signed -5 passes and is
    // returned as 4294967291, which the caller casts back to int.
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(v);
}

VAPI BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    char buf[32];
    // The same bits are printed two ways: 4294967295 becomes "-1" when signed and "4294967295"
    // when not.
    if (isSigned)
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(value));
    else
        std::snprintf(buf, sizeof buf, "%u", value);
    return SetDlgItemText(dialog, id, buf);
}

VAPI BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND c = GetDlgItem(dialog, id);
    if (!c)
        return FALSE;
    SendMessage(c, BM_SETCHECK, check, 0);
    return TRUE;
}

VAPI UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

// Sets checkId and clears the other direct children whose id lies between firstId and lastId, both
// included. The class is not tested, so the id range should hold radio buttons only.
VAPI BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        int id = GetDlgCtrlID(c);
        if (id >= firstId && id <= lastId)
            SendMessage(c, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

VAPI LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND c = GetDlgItem(dialog, id);
    return c ? SendMessage(c, msg, wParam, lParam) : 0;
}

// Converts dialog units to pixels with this dialog's own font. With base units of 6 by 13 the
// rectangle 0, 0, 4, 8 becomes 0, 0, 6, 13. Fails for a window without dialog state.
VAPI BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    DialogInfo* info = infoOf(dialog);
    if (!info || !rect)
        return FALSE;
    rect->left = MulDiv(rect->left, info->units.cx, 4);
    rect->right = MulDiv(rect->right, info->units.cx, 4);
    rect->top = MulDiv(rect->top, info->units.cy, 8);
    rect->bottom = MulDiv(rect->bottom, info->units.cy, 8);
    return TRUE;
}

// These units belong to the default font and are computed once. A dialog with its own font can
// have different ones, for which MapDialogRect is the right call.
VAPI LONG GetDialogBaseUnits(void)
{
    static SIZE units = vctl::fontBaseUnits(vctl::defaultFont());
    return MAKELONG(units.cx, units.cy);
}

VEXTERN_C_END
