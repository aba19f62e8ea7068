// The main window: the frame that hosts the menu, the user-interface
// library's dock areas, bars and status bar, and the drawing window. Every
// user request arrives here as WM_COMMAND and goes to the dispatcher; the
// library's notifications get their answers here.
#include "shell/main.h"

#include <cstdio>
#include <cstring>

#include "skarnel/skarnel.h"

#include "model/modelprefs.h"
#include "model/utils.h"

#include "views/draw.h"
#include "views/mydraw.h"
#include "views/plan.h"
#include "views/pov.h"

#include "tools/aidenum.h"
#include "tools/interactive.h"

#include "shell/command.h"
#include "shell/environment.h"
#include "shell/file.h"
#include "shell/init.h"
#include "shell/initmenu.h"
#include "shell/layerbar.h"

int bCaptionActivation = 1;
char szHelpContext[256] = "";

namespace {

constexpr char kModule[] = "main";

enum { ITEM_BUTTON = 2, ITEM_BUTTON2 = 4, ITEM_COMBO = 8 };

// The command that shows or hides the panel of a dialog bar type.
int BarCommand(LONG_PTR type)
{
    switch (type) {
    case BAR_LAYER: return CMD_LAYER_BAR;         // layers
    case BAR_AIDENUM: return CMD_NUMERIC_TOGGLE;  // numeric palette
    case BAR_STAMP: return CMD_OVERVIEW_PANEL;    // overview
    case BAR_COTATION: return CMD_COT_PALETTE;    // dimension palette
    case BAR_SNAP: return CMD_SNAP_BAR;           // snaps
    case BAR_LIGHT: return CMD_LIGHT_PANEL;       // lights
    case BAR_OBJECT: return CMD_OBJECT_MANAGER;   // objects
    default: return CMD_PILOT;                    // the viewing pilot
    }
}

int WindowMode() { return pCurPov ? pCurPov->iWindowMode : DRAW_MODE_SIZABLE; }

// The combo boxes of the toolbars belong to the module that owns their list.
void ComboNotify(XNotify* n)
{
    switch (n->item->idPlain) {
    case CMD_RENDER_MODES: InitMenu_RenderComboNotify(n); break;
    case CMD_PLANE_COMBO: Plan_ComboNotify(n); break;
    case CMD_PROJECTION_COMBO: Proj_ComboNotify(n); break;
    case CMD_VIEW_SCALES: AideNum_ScaleComboNotify(n); break;
    case CMD_ENVIRONMENT_COMBO: EnvironmentManager_OnComboNotify(n); break;
    case CMD_LAYER_COMBO: Layer_ToolbarComboProc(n); break;
    default: break;  // other lists are not the main window's to fill
    }
}

// A help text of a menu item or a tooltip in the status bar: while a tool
// runs, the tool's prompt stays, and the text only becomes the help context.
void ShowHelpText(const char* text, bool overPrompt)
{
    std::snprintf(szHelpContext, sizeof szHelpContext, "%s", text ? text : "");
    if (overPrompt || !Interactive_Prompt())
        Main_SetStatusText(szHelpContext);
}

void OnMenuSelect(WPARAM wParam)
{
    const UINT id = LOWORD(wParam), flags = HIWORD(wParam);
    // The menu closed: its help text goes, and the running tool's prompt
    // comes back (a tool the menu starts writes its own after this).
    if (flags == 0xFFFF) {
        const char* prompt = Interactive_Prompt();
        Main_SetStatusText(prompt ? prompt : LS(20000));
        return;
    }
    if ((flags & MF_POPUP) || id == 0 || id >= 1000)
        return;
    const Func* f = Command_FindRecord(int(id), nullptr);
    if (!f) {
        InvariantBox(kModule, 361);
        return;
    }
    Main_SetStatusText(f->szLabel);
    std::snprintf(szHelpContext, sizeof szHelpContext, "%s", f->szName);
}

}  // namespace

void Main_OnSize(HWND, int width, int height)
{
    if (!hwndDraw)
        return;
    const int mode = WindowMode();
    if (mode != DRAW_MODE_DOCKED && mode != DRAW_MODE_SIZABLE)
        return;
    if (mode == DRAW_MODE_SIZABLE) {
        Draw_FitSizableWindow();
        return;
    }
    RECT r{0, 0, width - 1, height - 1};
    XControl_GetTrueClientRect(&r);
    SetWindowPos(hwndDraw, nullptr, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void Main_OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (HBRUSH brush = hbmpMainBack ? CreatePatternBrush(hbmpMainBack) : nullptr) {
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
    }
    EndPaint(hwnd, &ps);
}

void Main_OnClose(HWND)
{
    if (Command_IsAllowed(CMD_FILE_QUIT))
        File_Quit();
}

void Main_OnActivateApp(HWND hwnd, BOOL active)
{
    if (active)
        SetActiveWindow(hwnd);
    else if (WindowMode() == DRAW_MODE_FULL_SCREEN)
        SendMessage(hwnd, WM_COMMAND, CMD_SIZABLE_WINDOW, 0);
}

LRESULT Main_OnUINotify(HWND hwnd, XNotify* n)
{
    if (!n)
        return 0;
    switch (n->code) {
    case XNOTIFY_BAR_CLOSED:
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(BarCommand(n->value), CMD_CODE_PANEL_CLOSED), 0);
        break;
    case XNOTIFY_STATUS_TEXT: ShowHelpText(reinterpret_cast<const char*>(n->value), false); break;
    case XNOTIFY_POPUP_OPEN: bCaptionActivation = 0; break;
    case XNOTIFY_POPUP_CLOSED: bCaptionActivation = 1; break;
    case XNOTIFY_SWATCH:
        if (n->item && n->item->idPlain == CMD_CURRENT_COLOUR && n->extra) {
            HDC dc = reinterpret_cast<HDC>(n->extra);
            HPALETTE old = hPalette ? SelectPalette(dc, hPalette, FALSE) : nullptr;
            if (hPalette)
                RealizePalette(dc);
            RECT r = n->item->rect;
            InflateRect(&r, -5, -5);
            if (HBRUSH brush = CreateSolidBrush(PALETTEINDEX(iFrontColor))) {
                FillRect(dc, &r, brush);
                DeleteObject(brush);
            }
            if (old)
                SelectPalette(dc, old, FALSE);
        }
        break;
    case XNOTIFY_LEFT_PRESS:
    case XNOTIFY_RIGHT_PRESS:
    case XNOTIFY_TOOLTIP:
        // A press runs the button's command; a tooltip only describes it.
        ShowHelpText(n->item ? XCustomize_GetToolTip(n->item, n->code == XNOTIFY_RIGHT_PRESS ? 0 : 1) : "",
                     n->code != XNOTIFY_TOOLTIP);
        break;
    case XNOTIFY_ITEM_REFRESH:
    case XNOTIFY_COMBO_CHANGED:
    case XNOTIFY_COMBO_DROPDOWN:
    case XNOTIFY_COMBO_DRAWITEM: {
        XButtonInfo* item = n->item;
        if (!item)
            break;
        const bool combo = (item->kind & ITEM_COMBO) != 0;
        if (combo)
            ComboNotify(n);
        if (n->code == XNOTIFY_ITEM_REFRESH || (!combo && (item->kind & (ITEM_BUTTON | ITEM_BUTTON2)))) {
            int state = Command_Dispatch(nullptr, item->idPlain, 0, 0, 0, 0);
            XToolBar_ItemSetState(item->idPlain, uint32_t(state));
        }
        break;
    }
    default: break;
    }
    return 0;
}

LRESULT Main_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCACTIVATE:
        if (!bCaptionActivation)
            return TRUE;
        break;
    case WM_CREATE: return 0;
    case WM_DESTROY: Main_OnDestroy(hwnd); return 0;
    case WM_SIZE: Main_OnSize(hwnd, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_MOVE:
        // The drawing window went along: its remembered place is in screen terms.
        Draw_KeepWindowRect();
        return 0;
    case WM_SETFOCUS:
        if (WindowMode() == DRAW_MODE_FULL_SCREEN) {
            if (hwndDraw)
                SetWindowPos(hwndDraw, hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            else
                InvariantBox(kModule, 410);
        }
        return 0;
    case WM_PAINT: Main_OnPaint(hwnd); return 0;
    case WM_CLOSE: Main_OnClose(hwnd); return 0;
    case WM_TIMER:
        if (wParam == FILE_AUTOSAVE_TIMER)
            File_OnAutoSaveTimer(hwnd);
        return 0;
    case WM_ENDSESSION:
        if (wParam)
            File_Quit();
        return 0;
    case WM_ACTIVATEAPP: Main_OnActivateApp(hwnd, BOOL(wParam)); return 0;
    case WM_HELP: PostMessage(hwnd, WM_COMMAND, CMD_HELP, 0); return 1;
    case WM_DISPLAYCHANGE: {
        MyDraw_RecreateSurface();
        HDC screen = GetDC(nullptr);
        bTrueColour = GetDeviceCaps(screen, BITSPIXEL) >= 16;
        ReleaseDC(nullptr, screen);
        return 0;
    }
    case WM_COMMAND: Command_Execute(hwnd, LOWORD(wParam), lParam, HIWORD(wParam)); return 0;
    case WM_INITMENUPOPUP:
        InitMenu_OnInitMenuPopup(hwnd, reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MENUSELECT: OnMenuSelect(wParam); return 0;
    case XMSG_NOTIFY: return Main_OnUINotify(hwnd, reinterpret_cast<XNotify*>(wParam));
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}
