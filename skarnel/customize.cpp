// The customize dialog: the host's button categories, the palette of the
// chosen category's stock buttons, the description of the button last
// pressed, and the drag and drop of buttons from the palette onto bars,
// between bars, within a bar and off every bar.
#include "skarnel/customize.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "skarnel/toolbar_dock.h"

using namespace skarnel;

namespace {

constexpr char kSource[] = "DorvikCUSTOMIZE";
constexpr int kCategoryList = 1000, kDescription = 1001, kBarsButton = 1004, kButtonsGroup = 1005,
              kMakeBarButton = 1006;
constexpr int kPaletteId = 1;
// Stored form of a toolbar class: an int32 number and a 32-byte name.
constexpr int kClassRecordSize = 36;

HWND gDialog = nullptr;
int gResult = 0;

// The button drag: one at a time, only while the dialog is open.
struct ButtonDrag {
    HWND source = nullptr;
    int index = -1;
    POINT press{};
    RECT itemScreen{};  // the item's rectangle on the screen at the press
    RECT outline{};
};
ButtonDrag gDrag;

void drawOutline(const RECT& r) { XControl_DrawDragFrame(r.left, r.top, r.right, r.bottom, 1); }

struct Category {
    int32_t number;
    char name[33];
};

Category categoryAt(int position)
{
    Category c{};
    if (!pCtrl || !pCtrl->toolbarClasses || position < 0 || position >= pCtrl->toolbarClassCount)
        return c;
    const auto* rec = static_cast<const unsigned char*>(pCtrl->toolbarClasses) + position * kClassRecordSize;
    std::memcpy(&c.number, rec, 4);
    std::memcpy(c.name, rec + 4, 32);
    c.name[32] = 0;
    return c;
}

bool isPalette(const XToolBarInfo* t) { return t && (t->flags & XTB_PALETTE); }

void renewTools(HWND bar, bool add)
{
    const XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || isPalette(t))
        return;
    if (add)
        XTooltip_AddTools(bar, 1);
    else
        XTooltip_RemoveTools(bar, 1);
}

HWND paletteWindow(HWND dialog) { return GetDlgItem(GetDlgItem(dialog, kButtonsGroup), kPaletteId); }

void fillCategories(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kCategoryList);
    for (int i = 0; pCtrl && i < pCtrl->toolbarClassCount; ++i) {
        const Category c = categoryAt(i);
        if (!bAdministrator && isPilotName(c.name))
            continue;
        const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(c.name));
        if (at >= 0)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), i);
    }
}

// The palette of the selected category, or nothing when none is selected.
void fillSelected(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kCategoryList);
    const LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (sel < 0)
        return;
    XCustomize_FillPalette(dialog, static_cast<int>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)));
}

void onMakeBar(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kCategoryList);
    const LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (sel < 0)
        return;
    XCustomize_MakeBar(dialog);
    // Bars are usually made category after category.
    if (sel + 1 < SendMessage(list, LB_GETCOUNT, 0, 0)) {
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(sel + 1), 0);
        fillSelected(dialog);
    }
    SetFocus(dialog);
}

void cancelDrag()
{
    if (!gDrag.source)
        return;
    const ButtonDrag d = gDrag;
    gDrag = ButtonDrag{};
    if (GetCapture() == d.source)
        ReleaseCapture();
    drawOutline(d.outline);
}

INT_PTR CALLBACK Customize_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        gDialog = dialog;
        placeSetupDialog(dialog);
        fillCategories(dialog);
        SendMessage(GetDlgItem(dialog, kCategoryList), LB_SETCURSEL, 0, 0);
        fillSelected(dialog);
        // Disabled buttons show as enabled while the bars are being edited.
        XToolBar_AllRedraw();
        gResult = 0;
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kBarsButton && code == BN_CLICKED) {
            gResult = 2;
            DestroyWindow(dialog);
        } else if (id == IDCANCEL && code == BN_CLICKED) {
            gResult = 1;
            DestroyWindow(dialog);
        } else if (id == kCategoryList && code == LBN_SELCHANGE) {
            fillSelected(dialog);
        } else if (id == kMakeBarButton && code == BN_CLICKED) {
            onMakeBar(dialog);
        }
        return TRUE;
    }
    case WM_HELP:
        if (pCtrl)
            PostMessage(pCtrl->host, WM_COMMAND, XCMD_HELP, XCMD_CUSTOMIZE_DIALOG);
        return TRUE;
    case WM_DESTROY:
        cancelDrag();
        PostMessage(GetWindow(dialog, GW_OWNER), XMSG_ENDLOOP, 0, 0);
        return TRUE;
    default: return FALSE;
    }
}

// Whether a bar's items run across (left to right) rather than down.
bool runsAcross(const XToolBarInfo* t)
{
    const RECT& r = (t->flags & XTB_FLOATING) ? t->floating : t->docked;
    return (r.right - r.left) >= (r.bottom - r.top);
}

// Index at which a drop with the outline's top-left corner (target client
// coordinates) goes: along the bar's longer side, before the first item that
// starts beyond the corner.
int insertionIndex(const XToolBarInfo* t, POINT corner)
{
    const bool across = runsAcross(t);
    for (int i = 0; i < t->itemCount; ++i)
        if (across ? t->items[i].rect.left > corner.x : t->items[i].rect.top > corner.y)
            return i;
    return t->itemCount;
}

// How far v lies outside [low, high): negative below, positive above, 0 within.
long outside(long v, long low, long high) { return v < low ? v - low : (v >= high ? v - high + 1 : 0); }

// Where a dropped button goes: a bar, and the index of its place there, or
// -1 when the outline's corner gives it.
struct Drop {
    HWND bar = nullptr;
    int index = -1;
};

// The bar under the pointer, or one whose thickness holds the pointer and
// whose end lies less than a button away from it along the bar: that end
// takes the button. Rows are stacked without a gap, so the outline of a drop
// just past a short row reaches into its longer neighbour; the pointer's row
// is the one the user meant. Failing that, the bar nearest the pointer among
// those the outline meets or lies beside, less than a button away from its
// edge. Only a drop away from all bars finds none. Palettes are not in the
// list; hidden bars take nothing.
Drop dropTarget(const RECT& outline, POINT pointer)
{
    const RECT o{outline.left, outline.top, outline.right + 1, outline.bottom + 1};
    const long nearX = outline.right - outline.left, nearY = outline.bottom - outline.top;
    Drop inRow, beside;
    long bestAlong = 0, bestDistance = 0;
    for (int i = 0; pCtrl && i < pCtrl->toolbarCount; ++i) {
        HWND bar = pCtrl->toolbars[i];
        const XToolBarInfo* t = XToolBar_Record(bar);
        if (!t || !t->visible || isPalette(t) || !IsWindowVisible(bar))
            continue;
        RECT w{}, meet{};
        GetWindowRect(bar, &w);
        const long dx = outside(pointer.x, w.left, w.right), dy = outside(pointer.y, w.top, w.bottom);
        const bool across = runsAcross(t);
        const long along = across ? dx : dy, thickness = across ? dy : dx;
        if (thickness == 0 && std::abs(along) < (across ? nearX : nearY) &&
            (!inRow.bar || std::abs(along) < bestAlong)) {
            inRow = {bar, along < 0 ? 0 : (along > 0 ? t->itemCount : -1)};
            bestAlong = std::abs(along);
        }
        RECT reach = w;
        InflateRect(&reach, nearX, nearY);
        const long distance = dx * dx + dy * dy;
        if (IntersectRect(&meet, &o, &reach) && (!beside.bar || distance < bestDistance)) {
            beside = {bar, -1};
            bestDistance = distance;
        }
    }
    return inRow.bar ? inRow : beside;
}

void finishEdit(HWND bar)
{
    XCustomize_CleanSeparators(bar);
    XCustomize_Relayout(bar);
}

}  // namespace

namespace skarnel {

void placeSetupDialog(HWND dialog)
{
    RECT r{};
    GetWindowRect(dialog, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 3, 0,
                 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool runSetupLoop(HWND dialog)
{
    MSG msg{};
    for (;;) {
        const BOOL got = GetMessage(&msg, nullptr, 0, 0);
        if (got <= 0)
            break;
        if (msg.message == XMSG_ENDLOOP)
            return false;
        if (IsWindow(dialog) && IsDialogMessage(dialog, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // The program is quitting: the dialog goes, and the main loop must still
    // see the request. The end-of-loop message the dialog posts as it goes
    // would end the next loop at once: it is taken back.
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    MSG stale{};
    while (PeekMessage(&stale, owner, XMSG_ENDLOOP, XMSG_ENDLOOP, PM_REMOVE)) {
    }
    PostQuitMessage(static_cast<int>(msg.wParam));
    return true;
}

bool isPilotName(const char* name) { return std::strcmp(name, "pilot_h") == 0 || std::strcmp(name, "pilot_v") == 0; }

}  // namespace skarnel

HWND XCustomize_Dialog(void) { return gDialog; }

int CustomizeToolBar(void)
{
    if (!pCtrl || gDialog || XSetup_Dialog())
        return 0;
    bFlag[XMODE_MODAL] = 1;
    HWND dialog = CreateDialogParam(Skarnel_Instance(), MAKEINTRESOURCE(311), pCtrl->host, Customize_DlgProc, 0);
    if (!dialog) {
        bFlag[XMODE_MODAL] = 0;
        return errorBox(kSource, __LINE__);
    }
    gCustomizeOpen = 1;
    ShowWindow(dialog, SW_SHOW);
    const bool quitting = runSetupLoop(dialog);
    gDialog = nullptr;
    gCustomizeOpen = 0;
    bFlag[XMODE_MODAL] = 0;
    XToolBar_AllRedraw();
    if (gResult == 2 && !quitting) {
        SetupToolBar();
        return 2;
    }
    return gResult;
}

void XCustomize_SetLibelle(const char* text)
{
    if (gDialog)
        SetDlgItemText(gDialog, kDescription, text ? text : "");
}

void XCustomize_FillPalette(HWND dialog, int position)
{
    if (!pCtrl)
        return;
    HWND group = GetDlgItem(dialog, kButtonsGroup);
    if (HWND old = GetDlgItem(group, kPaletteId))
        DestroyWindow(old);
    RECT inside{};
    GetWindowRect(group, &inside);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&inside), 2);
    const int gw = inside.right - inside.left, gh = inside.bottom - inside.top;
    inside.left += 4, inside.right -= 4, inside.bottom -= 4, inside.top += 20;
    InvalidateRect(dialog, &inside, TRUE);

    const Category c = categoryAt(position);
    std::vector<XButtonInfo> items;
    for (int i = 0; pCtrl->buttonRows && i < pCtrl->buttonRowCount; ++i)
        if (pCtrl->buttonRows[i].category == c.number)
            items.push_back(pCtrl->buttonRows[i]);
    XToolBarInfo r{};
    std::snprintf(r.name, sizeof r.name, "%s", c.name);
    r.flags = XTB_FLOATING | XTB_PALETTE;
    r.itemCount = static_cast<int32_t>(items.size());
    r.items = items.empty() ? nullptr : items.data();
    r.bitmap = pCtrl->buttonBitmap;
    r.masked = pCtrl->masked;
    r.placed = -1;
    r.buttonWidth = r.buttonHeight = 24;
    r.floating = {0, 0, gw - 10, gh - 24};
    // The fewest rows that fit the group box: the widest layout that leaves room.
    XToolBar_ComputeLayouts(&r, 0);
    const auto* l = static_cast<const XLayout*>(r.layouts);
    int bestRoom = -1;
    for (int i = 0; l && i < r.layoutCount; ++i) {
        const int room = rectWidth(r.floating) - l[i].width;
        if (room >= 0 && (bestRoom < 0 || room < bestRoom)) {
            bestRoom = room;
            r.lineBreaks = l[i].lineBreaks;
        }
    }
    if (r.layouts)
        Skarnel_FreePtr(r.layouts);
    r.layouts = nullptr;
    r.layoutCount = 0;
    HWND palette = CreateWindowEx(0, kToolbarClass, "", WS_CHILD, 0, 0, 1, 1, group,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kPaletteId)), Skarnel_Instance(), &r);
    if (!palette) {
        errorBox(kSource, __LINE__);
        return;
    }
    SetWindowPos(palette, nullptr, 4, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(palette, SW_SHOWNA);
}

HWND XCustomize_MakeBar(HWND dialog)
{
    const XToolBarInfo* p = XToolBar_Record(paletteWindow(dialog));
    if (!p || !pCtrl)
        return nullptr;
    XToolBarInfo r = *p;
    std::vector<XButtonInfo> items(p->items, p->items + p->itemCount);
    for (XButtonInfo& item : items)
        item.state &= ~(1u | 4u);
    r.items = items.empty() ? nullptr : items.data();
    r.layouts = nullptr;
    r.layoutCount = 0;
    r.id = XToolBar_GetNewId();
    r.visible = 1;
    r.flags = XTB_FLOATING | XTB_HAS_FLOAT | XTB_RESIZABLE | XTB_SIDE_TOP | XTB_CAN_TOP | XTB_CAN_BOTTOM |
              XTB_CAN_LEFT | XTB_CAN_RIGHT;
    r.lineBreaks = 0;
    r.docked = r.floating = {-1, -1, -1, -1};
    r.buttonWidth = r.buttonHeight = 24;
    if (isPilotName(r.name)) {
        r.buttonWidth = r.buttonHeight = 19;
        r.flags |= XTB_LOCKED;
    }
    return XToolBar_Create(dialog, &r);
}

// ---- the button drag ---------------------------------------------------------------------

HWND XCustomize_DragSource(void) { return gDrag.source; }

void XCustomize_BeginButtonDrag(HWND source, int index, int x, int y)
{
    const XToolBarInfo* t = XToolBar_Record(source);
    if (!gDialog || !pCtrl || pCtrl->toolbarCount < 1 || !t || index < 0 || index >= t->itemCount)
        return;
    cancelDrag();
    gDrag.source = source;
    gDrag.index = index;
    gDrag.press = {x, y};
    RECT r = t->items[index].rect;
    MapWindowPoints(source, nullptr, reinterpret_cast<POINT*>(&r), 2);
    gDrag.itemScreen = gDrag.outline = r;
    drawOutline(gDrag.outline);
    SetCapture(source);
}

void XCustomize_MoveButtonDrag(int x, int y)
{
    if (!gDrag.source)
        return;
    drawOutline(gDrag.outline);
    gDrag.outline = gDrag.itemScreen;
    OffsetRect(&gDrag.outline, x - gDrag.press.x, y - gDrag.press.y);
    drawOutline(gDrag.outline);
}

void XCustomize_DropButton(int x, int y)
{
    if (!gDrag.source)
        return;
    const ButtonDrag d = gDrag;
    gDrag = ButtonDrag{};
    if (GetCapture() == d.source)
        ReleaseCapture();
    drawOutline(d.outline);
    if (x == d.press.x && y == d.press.y)
        return;
    RECT outline = d.itemScreen;
    OffsetRect(&outline, x - d.press.x, y - d.press.y);

    HWND source = d.source;
    const XToolBarInfo* s = XToolBar_Record(source);
    if (!s || d.index >= s->itemCount)
        return;
    POINT pointer{x, y};
    ClientToScreen(source, &pointer);
    const Drop drop = dropTarget(outline, pointer);
    HWND target = drop.bar;
    const XToolBarInfo* t = XToolBar_Record(target);
    const bool fromPalette = isPalette(s);
    if ((!target && fromPalette) || lockedBar(s) || lockedBar(t))
        return;
    int index = drop.index;
    if (target && index < 0) {
        POINT corner{outline.left, outline.top};
        ScreenToClient(target, &corner);
        index = insertionIndex(t, corner);
    }
    // The item is copied first: the edits below move the arrays.
    const XButtonInfo item = s->items[d.index];
    renewTools(source, false);
    if (target && target != source)
        renewTools(target, false);

    if (target != source) {
        if (!fromPalette) {
            XCustomize_RemoveItem(source, d.index);
            finishEdit(source);
        }
        if (target) {
            XCustomize_InsertItem(target, &item, index);
            finishEdit(target);
        }
    } else {
        const int from = d.index;
        if (index == from) {
            // Dropped just before itself: the separator before it goes.
            if (from > 0 && isSeparator(s->items[from - 1]))
                XCustomize_RemoveItem(source, from - 1);
        } else if (index == from + 1) {
            // Just after itself: a separator comes before it.
            XButtonInfo separator{};
            separator.kind = 1;
            XCustomize_InsertItem(source, &separator, from);
        } else {
            XCustomize_RemoveItem(source, from);
            XCustomize_InsertItem(source, &item, index > from ? index - 1 : index);
        }
        finishEdit(source);
    }
    renewTools(source, true);
    if (target && target != source)
        renewTools(target, true);
}

// ---- editing a bar's items ---------------------------------------------------------------

int XCustomize_InsertItem(HWND bar, const XButtonInfo* item, int index)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || !item)
        return 0;
    index = std::clamp(index, 0, t->itemCount);
    const int size = static_cast<int>(sizeof(XButtonInfo));
    if (!AllocPtr2_(&t->items, t->itemCount * size, (t->itemCount + 1) * size, kSource, __LINE__))
        return 0;
    std::memmove(&t->items[index + 1], &t->items[index],
                 sizeof(XButtonInfo) * static_cast<size_t>(t->itemCount - index));
    XButtonInfo& copy = t->items[index];
    copy = *item;
    copy.combo = nullptr;
    copy.state &= ~(1u | 4u);
    ++t->itemCount;
    if (isCombo(copy))
        XToolBar_CreateCombo(bar, index);
    return 1;
}

int XCustomize_RemoveItem(HWND bar, int index)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || index < 0 || index >= t->itemCount)
        return 0;
    XButtonInfo& item = t->items[index];
    if (isCombo(item) && IsWindow(item.combo))
        DestroyWindow(item.combo);
    item.combo = nullptr;
    if (t->itemCount == 1) {
        // A bar never goes empty: its last item becomes a separator.
        item = XButtonInfo{};
        item.kind = 1;
        return 1;
    }
    std::memmove(&t->items[index], &t->items[index + 1],
                 sizeof(XButtonInfo) * static_cast<size_t>(t->itemCount - index - 1));
    --t->itemCount;
    return 1;
}

void XCustomize_CleanSeparators(HWND bar)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t)
        return;
    const int before = t->itemCount;
    int i = 0;
    while (t->itemCount >= 2 && i < t->itemCount) {
        const bool doubled = i + 1 < t->itemCount && isSeparator(t->items[i + 1]);
        if (isSeparator(t->items[i]) && (i == 0 || i == t->itemCount - 1 || doubled)) {
            std::memmove(&t->items[i], &t->items[i + 1],
                         sizeof(XButtonInfo) * static_cast<size_t>(t->itemCount - i - 1));
            --t->itemCount;
            continue;
        }
        ++i;
    }
    if (t->itemCount < before) {
        const int size = static_cast<int>(sizeof(XButtonInfo));
        AllocPtr2_(&t->items, before * size, t->itemCount * size, kSource, __LINE__);
    }
}

void XCustomize_Relayout(HWND bar)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t)
        return;
    XToolBar_ComputeLayouts(t, 1);
    const auto* l = static_cast<const XLayout*>(t->layouts);
    if (!l || t->layoutCount < 2)
        return;
    const XLayout& shape = rectWidth(t->floating) < rectHeight(t->floating) ? l[1] : l[0];
    t->floating.right = t->floating.left + shape.width - 1;
    t->floating.bottom = t->floating.top + shape.height - 1;
    if (!(t->flags & XTB_FLOATING)) {
        XToolBar_LayoutItems(bar);
        if (XToolBar_Float(bar, 0))
            XToolBar_Dock(bar);
        if (t->visible)
            ShowWindow(bar, SW_SHOWNA);
        return;
    }
    XToolBar_LayoutItems(bar);
    HWND frame = GetParent(bar);
    if (!IsWindow(frame)) {
        errorBox(kSource, __LINE__);
        return;
    }
    const RECT& f = t->floating;
    MoveWindow(frame, f.left, f.top, rectWidth(f), rectHeight(f), TRUE);
    MoveWindow(bar, 0, 0, rectWidth(f), rectHeight(f), TRUE);
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
