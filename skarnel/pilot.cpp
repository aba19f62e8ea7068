// Pilot toolbars: finding the two shapes, their candidate sizes, and swapping
// the active one when the user reshapes or drags it.
#include "skarnel/pilot.h"

#include <cstring>

#include "skarnel/toolbar_dock.h"

using namespace skarnel;

namespace {

constexpr char kSource[] = "DorvikTBSPECIAL";
constexpr const char* kShapeName[2] = {"pilot_h", "pilot_v"};

// Accepts null, so the result of XToolBar_Record can be passed straight in.
bool isLocked(const XToolBarInfo* t) { return t && (t->flags & XTB_LOCKED); }

// Buttons up to the first separator side by side; one row per separator more.
SIZE pilotSize(const XToolBarInfo* t)
{
    // The width comes from the first row alone. Three buttons, a separator and two buttons of 19
    // by 19 give 57 by 38.
    int width = 0, separators = 0;
    for (int i = 0; i < t->itemCount; ++i) {
        if (isSeparator(t->items[i]))
            ++separators;
        else if (separators == 0)
            width += t->buttonWidth;
    }
    return {width, t->buttonHeight * (1 + separators)};
}

// A square outline satisfies neither test: XToolBar_PilotResize then leaves the bar alone, and
// XToolBar_PilotSwap takes the horizontal one.
bool higherThanWide(const RECT& r) { return r.bottom - r.top > r.right - r.left; }
bool widerThanHigh(const RECT& r) { return r.right - r.left > r.bottom - r.top; }

}  // namespace

HWND XToolBar_FindPilot(int shape)
{
    // In administrator mode no pilot is found, which also stops the functions here that look one
    // up from swapping or showing bars.
    if (bAdministrator || !pCtrl || shape < 0 || shape > 1)
        return nullptr;
    for (int i = 0; i < pCtrl->toolbarCount; ++i) {
        const XToolBarInfo* t = XToolBar_Record(pCtrl->toolbars[i]);
        if (isLocked(t) && std::strncmp(t->name, kShapeName[shape], sizeof t->name) == 0)
            return pCtrl->toolbars[i];
    }
    return nullptr;
}

HWND XToolBar_ActivePilot(void)
{
    if (bAdministrator || !pCtrl)
        return nullptr;
    for (int i = 0; i < pCtrl->toolbarCount; ++i) {
        const XToolBarInfo* t = XToolBar_Record(pCtrl->toolbars[i]);
        if (isLocked(t) && (t->flags & XTB_PILOT))
            return pCtrl->toolbars[i];
    }
    return nullptr;
}

void XToolBar_SetPiloteVisible(int visible)
{
    if (HWND pilot = XToolBar_ActivePilot())
        XToolBar_Show(pilot, visible);
}

int XToolBar_IsPiloteVisible(void)
{
    HWND pilot = XToolBar_ActivePilot();
    // The record needs no null check: XToolBar_ActivePilot returns only bars whose record passed
    // isLocked.
    return pilot ? XToolBar_Record(pilot)->visible : 0;
}

int XToolBar_PilotLayouts(XToolBarInfo* t)
{
    if (!t)
        return 0;
    if (t->layouts)
        AllocPtr2_(&t->layouts, 0, 0, kSource, __LINE__);
    // Pointer and count are cleared before the new request, so they still agree if it fails.
    t->layouts = nullptr;
    t->layoutCount = 0;
    XLayout* l = nullptr;
    if (!AllocPtr2_(&l, 0, 2 * static_cast<int>(sizeof(XLayout)), kSource, __LINE__))
        return 0;
    t->layouts = l;
    t->layoutCount = 2;
    // The extra margin goes on the longer side. A 57 by 38 pilot becomes 63 by 44 when this bar is
    // docked and 74 by 44 when it floats.
    const int c = (t->flags & XTB_FLOATING) ? 14 : 3;
    // Until both shapes are found the bar's own size stands in, so the entries stay usable.
    const SIZE own = pilotSize(t);
    l[0] = l[1] = {own.cx + 6, own.cy + 6, 0};
    for (int shape = 0; shape < 2; ++shape) {
        HWND pilot = XToolBar_FindPilot(shape);
        if (!pilot)
            return errorBox(kSource, __LINE__);
        const SIZE s = pilotSize(XToolBar_Record(pilot));
        if (s.cx > s.cy)
            l[shape] = {s.cx + c + 3, s.cy + 6, 0};
        else
            l[shape] = {s.cx + 6, s.cy + c + 3, 0};
    }
    return 1;
}

// Returns 1 also when the outline still suits the bar's shape, or when the bar is neither pilot,
// and then changes nothing.
int XToolBar_PilotResize(HWND bar, const RECT* outline)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || !outline)
        return 0;
    const bool horizontal = std::strncmp(t->name, kShapeName[0], sizeof t->name) == 0;
    const bool vertical = std::strncmp(t->name, kShapeName[1], sizeof t->name) == 0;
    if (!(horizontal && higherThanWide(*outline)) && !(vertical && widerThanHigh(*outline)))
        return 1;
    // Looked up before anything is changed, so a missing partner leaves the present bar shown and
    // marked.
    HWND other = XToolBar_FindPilot(horizontal ? 1 : 0);
    if (!other)
        return errorBox(kSource, __LINE__);
    XToolBar_Show(bar, 0);
    t->flags &= ~XTB_PILOT;
    XToolBarInfo* o = XToolBar_Record(other);
    o->flags |= XTB_PILOT;
    // The outline is stored before the two cases part. A docked partner is made to float, while
    // one that already floats has its frame and then the bar moved to the new size.
    o->floating = *outline;
    if (!(o->flags & XTB_FLOATING)) {
        o->visible = 1;
        return XToolBar_Float(other, 1);
    }
    HWND frame = GetParent(other);
    MoveWindow(frame, outline->left, outline->top, rectWidth(*outline), rectHeight(*outline), TRUE);
    SetWindowPos(other, nullptr, 0, 0, rectWidth(*outline), rectHeight(*outline), SWP_NOZORDER | SWP_NOACTIVATE);
    XToolBar_Show(other, 1);
    return 1;
}

void XToolBar_PilotSwap(const RECT* outline, HWND* bar)
{
    if (!outline || !bar)
        return;
    XToolBarInfo* t = XToolBar_Record(*bar);
    HWND target = XToolBar_FindPilot(higherThanWide(*outline) ? 1 : 0);
    if (!t || !target)
        return;
    // Clearing before setting matters when the target is the dragged bar itself: it ends up with
    // the mark still on, and nothing is hidden.
    t->flags &= ~XTB_PILOT;
    XToolBar_Record(target)->flags |= XTB_PILOT;
    if (target == *bar)
        return;
    // The bar that was dragged makes way for the one that takes its place.
    XToolBar_Show(*bar, 0);
    // Only the record is marked visible; this function does not show or place the window.
    XToolBar_Record(target)->visible = 1;
    *bar = target;
}
