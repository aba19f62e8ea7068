// The bar of the drawing window's full-screen mode. The drawing window covers
// the screen without a frame then, so this one button, floating above it, is
// the way back that the mouse always finds.
#include "shell/fullscreenbar.h"

#include <cstring>

#include "skarnel/skarnel.h"
#include "skarnel/toolbar.h"

#include "model/utils.h"

#include "views/draw.h"

#include "shell/command.h"

namespace {

constexpr char kModule[] = "FullScreenBar";
constexpr char kBarName[] = "Plein ecran";
constexpr int kButtonSize = 24;
// Where the bar's frame goes, in screen coordinates.
constexpr int kFrameLeft = 10, kFrameTop = 10;

// The bar made last and its toolbar id.
HWND madeBar;
int madeId;

}  // namespace

HWND Shell_CreateFullScreenBar(HWND owner)
{
    if (!pCtrl || !IsWindow(owner))
        return InvariantBox(kModule, __LINE__), nullptr;
    XButtonInfo button = aWindowSizeButton;
    XToolBarInfo record{};
    record.visible = 1;
    record.id = XToolBar_GetNewId();
    // Floating only and docking nowhere: the bar lives and dies with the mode.
    record.flags = XTB_FLOATING;
    std::memcpy(record.name, kBarName, sizeof kBarName);
    record.itemCount = 1;
    record.items = &button;
    record.bitmap = pCtrl->buttonBitmap;
    record.masked = pCtrl->masked;
    record.docked = record.floating = RECT{-1, -1, -1, -1};
    record.placed = -1;
    record.buttonWidth = record.buttonHeight = kButtonSize;
    HWND bar = XToolBar_Create(owner, &record);
    if (!bar)
        return nullptr;  // the library has said why
    // The library gives floating frames to its host; this one stays above the
    // drawing window, which is no longer inside the host.
    HWND frame = GetParent(bar);
    if (!frame || !IsWindow(frame)) {
        XToolBar_Delete(bar);
        return InvariantBox(kModule, __LINE__), nullptr;
    }
    SetWindowLongPtr(frame, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
    SetWindowPos(frame, nullptr, kFrameLeft, kFrameTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    madeBar = bar;
    madeId = record.id;
    return bar;
}

int Shell_FullScreenBarId(void) { return madeBar && madeBar == hwndFullScreenBar && IsWindow(madeBar) ? madeId : 0; }
