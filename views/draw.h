// The drawing window: its class, creation, window procedure, size handling
// and its three window modes (docked, sizable, full screen). Its handle and
// client rectangle are the ones every projection of the model uses unless it
// draws for another surface.
#pragma once

#include "platform/windows.h"

#include "sdk/commandids.h"

#ifdef __cplusplus
extern "C" {
#endif

VAPI extern HWND hwndDraw;
VAPI extern RECT rectDrawWin;
extern HWND hwndFullScreenBar;
// Set by start-up from the drawing window's creation until it leaves the
// window's OpenGL context to the first OpenGL frame: meanwhile a resize makes
// no context at every size the window passes through.
extern int bDrawContextLeftToStartUp;

// Window modes, as the command ids that ask for them.
enum {
    DRAW_MODE_FULL_SCREEN = CMD_FULL_SCREEN,
    DRAW_MODE_DOCKED = CMD_DRAWING_FULL_WINDOW,
    DRAW_MODE_SIZABLE = CMD_SIZABLE_WINDOW
};

int Draw_RegisterClass(void);
HWND Draw_CreateWindow(HWND parent);
LRESULT CALLBACK Draw_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void Draw_OnSize(HWND hwnd, UINT sizeType, int width, int height);
void Draw_OnSizing(WPARAM edge, RECT* rect);
// Places the sizable window after the main window changed size: a window on
// its first place (between the docked bars, the layer window and the snaps
// bar) takes that place anew; one the user sized keeps its rectangle, each
// edge clamped into the free client area.
void Draw_FitSizableWindow(void);
int Draw_SetWindowMode(int mode);
// The bar of the full-screen mode belongs to whoever owns the toolbar buttons:
// it is made, owned by the drawing window and placed, by this maker, which
// gives the bar or null after showing why it could not.
typedef HWND (*DrawFullScreenBarMaker)(HWND owner);
void Draw_SetFullScreenBarMaker(DrawFullScreenBarMaker make);
// The sizable window's place is remembered in screen terms, so it is taken
// again whenever the window or the main window moves.
void Draw_KeepWindowRect(void);
void Draw_RepostCursor(void);

#ifdef __cplusplus
}
#endif
