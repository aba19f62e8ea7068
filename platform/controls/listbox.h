// The list of a combo box is a list box in a pop-up window that reports to
// its combo box instead of a parent.
#pragma once

#include "platform/wintypes.h"

namespace vctl {

// Private messages between a combo box and its drop-down list.
constexpr UINT LBCB_CHOSEN = 0x7E01;     // list -> combo: wParam item chosen by the user
constexpr UINT LBCB_CANCEL = 0x7E02;     // list -> combo: a press outside the list
constexpr UINT LBCB_TRACK = 0x7E03;      // combo -> list: track the mouse (capture) from now on
constexpr UINT LBCB_HIGHLIGHT = 0x7E04;  // combo -> list: wParam item to show highlighted (-1 none)
constexpr UINT LBCB_GETHIGHLIGHT = 0x7E05;

// Creates the drop-down list of a combo box (hidden, a pop-up owned by the combo's top window).
HWND createComboList(HWND combo, DWORD listStyles);

}  // namespace vctl
