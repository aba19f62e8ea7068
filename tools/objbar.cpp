// The object bar; see objbar.h.
#include "tools/objbar.h"

#include <cstdio>

#include "skarnel/dialogbar.h"

#include "model/objselect.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/commondialog.h"

#include "tools/joints.h"
#include "tools/objlibpanel.h"
#include "tools/objmanager.h"

// Runs a bar whose tab control shows one page at a time, created when its tab is chosen and
// destroyed when another replaces it. The hook builds the tabs when the bar is initialised, and
// clicks, the hook itself and outside callers all change page through ObjectBar_SelectTab. The
// window handles here are the shared state: Tabs() looks the control up through the bar's handle,
// so page changes do nothing before the bar exists or after it is destroyed.
HWND hwndObjectBar = nullptr;
HWND hwndObjectBarPage = nullptr;
int bLinkOnLibrary = 0;

namespace {

constexpr int kTabTexts[3] = {26240, 26250, 26260};  // "Objets", "Biblio.", "Liaison"
constexpr int kTabWidth = 230, kTabHeight = 280;

// Indexed by tab number, so the order must follow the OBJBAR_TAB_ constants and the tab texts.
ObjectBarPage pages[3] = {{OBJMANAGER_DIALOG, ObjectManager_DlgProc},
                          {OBJLIB_DIALOG, ObjectBib_DlgProc},
                          {JOINTS_DIALOG, ObjectLink_DlgProc}};

HWND Tabs() { return hwndObjectBar ? GetDlgItem(hwndObjectBar, OBJBAR_TAB_CONTROL) : nullptr; }

void CreateTabs(HWND bar)
{
    POINT origin = {0, 0};
    XDialog_GetClientOrg(bar, &origin);
    HWND tabs = CreateWindowEx(0, WC_TABCONTROL, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, origin.x, origin.y,
                               kTabWidth, kTabHeight, bar,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(OBJBAR_TAB_CONTROL)), nullptr, nullptr);
    if (!tabs) {
        InvariantBox(__FILE__, __LINE__);
        return;
    }
    for (int t = 0; t < 3; t++) {
        char text[21];
        // Texts are cut to 20 characters. The tab control keeps its own copy, so the local buffer
        // may be reused for the next tab.
        std::snprintf(text, sizeof text, "%s", LS(kTabTexts[t]));
        TCITEM item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        SendMessage(tabs, TCM_INSERTITEM, WPARAM(t), reinterpret_cast<LPARAM>(&item));
    }
    EnumChildWindows(bar, CommonDialog_SubClassControl, SUBCLASS_BUTTON);
    XDialog_ChangeSize(bar, 0, 0, kTabWidth, kTabHeight, 2);
}

void DestroyPage()
{
    if (hwndObjectBarPage && IsWindow(hwndObjectBarPage))
        DestroyWindow(hwndObjectBarPage);
    hwndObjectBarPage = nullptr;
}

// The manager's refresh requests are posted only while it can show them.
void PostReset(int flags) { ObjectManager_Post(flags); }

}  // namespace

LRESULT CALLBACK ObjectManager_BarHook(HWND bar, UINT msg, WPARAM, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        // Must come first: CreateTabs makes a child of the bar, and ObjectBar_SelectTab finds it
        // only through this handle.
        hwndObjectBar = bar;
        ObjectManager_SetPoster(PostReset);
        CreateTabs(bar);
        ObjectBar_SelectTab(OBJBAR_TAB_OBJECTS);
        break;
    case WM_NOTIFY: {
        const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
        // TCN_SELCHANGE comes after the selection has moved, so TCM_GETCURSEL gives the new tab.
        if (nm->idFrom == OBJBAR_TAB_CONTROL && nm->code == TCN_SELCHANGE)
            ObjectBar_SelectTab(int(SendMessage(nm->hwndFrom, TCM_GETCURSEL, 0, 0)));
        break;
    }
    case WM_DESTROY:
        DestroyPage();
        if (bar == hwndObjectBar)
            hwndObjectBar = nullptr;
        break;
    default: break;
    }
    return 0;
}

void ObjectBar_SelectTab(int tab)
{
    if (tab < OBJBAR_TAB_OBJECTS || tab > OBJBAR_TAB_JOINTS || !Tabs())
        return;
    // The old page is destroyed before the new one is created, so its closing work is finished
    // when the next page initialises.
    DestroyPage();
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not call the function again.
    if (SendMessage(Tabs(), TCM_GETCURSEL, 0, 0) != tab)
        SendMessage(Tabs(), TCM_SETCURSEL, WPARAM(tab), 0);
    const ObjectBarPage& page = pages[tab];
    if (page.proc)
        hwndObjectBarPage = CreateDialog(GetModuleHandle(nullptr), MAKEINTRESOURCE(page.dialog), Tabs(), page.proc);
    if (hwndObjectBarPage) {
        SetWindowPos(hwndObjectBarPage, nullptr, 2, 22, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ShowWindow(hwndObjectBarPage, SW_SHOW);
    }
    // The joints tab leaves bLinkOnLibrary alone, so it still tells which of the other two tabs
    // was shown last.
    if (tab == OBJBAR_TAB_OBJECTS) {
        bLinkOnLibrary = 0;
        ObjectManager_ResetNeeded(OBJMANAGER_REBUILD);
    } else if (tab == OBJBAR_TAB_LIBRARY) {
        bLinkOnLibrary = 1;
    }
}

// A corner control ending at (200, 150) in the page gives a page of 205 by 155, and a tab control
// and bar of 209 by 179.
void ObjectBar_FitPage(HWND page, int corner)
{
    RECT r{};
    GetWindowRect(GetDlgItem(page, corner), &r);
    // GetWindowRect gives screen coordinates; both corners are converted to the page's own before
    // the size is taken from them.
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
    const int width = r.right + 5, height = r.bottom + 5;
    SetWindowPos(page, nullptr, 2, 22, width, height, SWP_NOZORDER);
    if (HWND tabs = GetParent(page))
        SetWindowPos(tabs, nullptr, 0, 0, width + 4, height + 24, SWP_NOZORDER | SWP_NOMOVE);
    if (hwndObjectBar)
        XDialog_ChangeSize(hwndObjectBar, 0, 0, width + 4, height + 24, 2);
}

void ObjectBar_LeaveJointTab(void)
{
    if (hwndObjectBar && XDialog_IsVisible(hwndObjectBar) && Tabs() &&
        SendMessage(Tabs(), TCM_GETCURSEL, 0, 0) == OBJBAR_TAB_JOINTS)
        ObjectBar_SelectTab(OBJBAR_TAB_OBJECTS);
}

void ObjectBar_EnableTabs(int enable)
{
    if (Tabs())
        EnableWindow(Tabs(), enable ? TRUE : FALSE);
}

void ObjectBar_Toggle(int tab, int show)
{
    if (!hwndObjectBar)
        return;
    // Hiding changes visibility only: the page stays alive, and `tab` is used only when showing.
    XDialog_SetVisible(hwndObjectBar, show);
    if (show) {
        ObjectBar_SelectTab(tab);
        if (tab == OBJBAR_TAB_OBJECTS)
            ObjectManager_ResetNeeded(OBJMANAGER_REBUILD);
    }
}
