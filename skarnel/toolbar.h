// What the toolbar modules share: the window class, the candidate sizes of a
// bar, item placement, frame and button drawing, and the mouse handling that
// the window procedure hands on.
#pragma once

#include "skarnel/internal.h"

namespace skarnel {

inline constexpr char kToolbarClass[] = "XToolBar#@@@09#";
inline constexpr char kToolbarSource[] = "DorvikTOOLBAR";

// One candidate size of a bar, frame allowance included; 12 bytes.
struct XLayout {
    int32_t width;
    int32_t height;
    uint32_t lineBreaks;
};
static_assert(sizeof(XLayout) == 12);

// Set while the customize or the toolbars dialog runs its loop.
extern VAPI_TEST int gCustomizeOpen;
extern int gSetupOpen;
// Whether bars may dock when dragged or double-clicked.
extern int gDockingAllowed;
// 1 after a left press or a move over a bar, 0 after a right press: the
// modifier choice for timer commands and tooltip texts.
extern int gMouseFlag;

inline bool isSeparator(const XButtonInfo& item) { return (item.kind & 1) != 0; }
inline bool isButton(const XButtonInfo& item) { return (item.kind & (2 | 4 | 16)) != 0 && !isSeparator(item); }
inline bool isCombo(const XButtonInfo& item) { return (item.kind & 8) != 0 && !isSeparator(item); }
// Width and height of an inclusive rectangle.
inline int rectWidth(const RECT& r) { return r.right - r.left + 1; }
inline int rectHeight(const RECT& r) { return r.bottom - r.top + 1; }

bool Toolbar_RegisterClass();
// The host's command record of an id and its position in the command array, or null.
const unsigned char* Toolbar_FindCommand(int id, int* position);

// Painting of a bar window (WM_PAINT).
void Toolbar_Paint(HWND bar);
// Mouse, timer, combo and tooltip traffic of a bar; true when handled, with
// the answer in *result.
bool Toolbar_OnButtonMessage(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Forgets the pop-up stack entry of a bar being destroyed.
void Toolbar_ForgetPopup(HWND bar);

}  // namespace skarnel

// Deleting one bar and allowing docking, for the views' full-screen bar;
// declared here rather than in skarnel.h.
VEXTERN_C_BEGIN
VAPI int XToolBar_Delete(HWND bar);
VAPI int XToolBar_DockingAllowed(int allowed);
VEXTERN_C_END

// Rebuilds the candidate sizes of a bar; basic: rows and column only.
VAPI_TEST void XToolBar_ComputeLayouts(XToolBarInfo* bar, int basicOnly);
// Places every item for the bar's current state and moves its combo boxes.
void XToolBar_LayoutItems(HWND bar);
// Size the items take, border included.
VAPI_TEST SIZE XToolBar_GetExtent(const XToolBarInfo* bar);
HWND XToolBar_CreateCombo(HWND bar, int index);
VAPI_TEST void XBar_DrawFrame(const RECT* rect, HDC dc, uint32_t flags);
HBRUSH XToolBar_PatternBrush(HDC dc, HDC bitmapDC, int cell);
VAPI_TEST int XToolBar_OpenPopup(HWND source, int index);
void XToolBar_ClosePopups(int all);
void XToolBar_ContextMenu(void);
LRESULT XToolBar_ComboProc(HWND combo, UINT msg, WPARAM wParam, LPARAM lParam);
// The narrowest line breaks of a bar for 1 .. separators breaks into
// entries[0 .. separators-1] (widths without the frame allowance; entries
// start at width INT_MAX): every mask tried, or the bounded search that gives
// the same masks for counts the full search cannot afford.
VAPI_TEST void XToolBar_BreaksExhaustive(const XToolBarInfo* bar, int separators, skarnel::XLayout* entries);
VAPI_TEST void XToolBar_BreaksBounded(const XToolBarInfo* bar, int separators, skarnel::XLayout* entries);
