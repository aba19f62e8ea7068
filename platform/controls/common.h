// Helpers shared by the control classes and the dialog manager: the default
// dialog font, notifications to the parent, colours asked of the parent, the
// per-window state pointer and class registration at start-up.
#pragma once

#include <string>

#include "platform/winctrl.h"
#include "platform/wingdi.h"

namespace vctl {

// "MS Sans Serif" 8 points: the dialog font and the controls' default font.
HFONT defaultFont();
// Average character width and height of a font (dialog base units).
SIZE fontBaseUnits(HFONT font);

// A device context of the window (of the screen for none) with the font (the
// default font for none) selected, for measuring text; the font is put back
// and the context released when it goes.
class FontDc {
  public:
    FontDc(HWND window, HFONT font);
    ~FontDc();
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
    HDC get() const { return hdc_; }
    // The selected font's height (TEXTMETRIC tmHeight).
    int height() const;

  private:
    HWND window_;
    HDC hdc_;
    HGDIOBJ old_;
};

// The height of a font's lines as measured on the window (the screen for none).
int fontHeight(HWND window, HFONT font);

// WM_COMMAND with a notification code to the control's parent.
void notifyCommand(HWND control, WORD code);
// WM_NOTIFY to the control's parent; returns the parent's answer.
LRESULT notifyParent(HWND control, NMHDR* header, UINT code);

// The brush a control paints its background with, asked of the parent
// through WM_CTLCOLOR*; the parent may also set the DC's colours.
HBRUSH controlColour(HWND control, HDC hdc, UINT ctlColorMsg);

// The state record a control keeps in its first extra window bytes.
template <class T> T* stateOf(HWND hwnd) { return reinterpret_cast<T*>(GetWindowLongPtr(hwnd, 0)); }
inline void setState(HWND hwnd, void* p) { SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(p)); }

// Registers a global class with room for the state pointer.
void registerControlClass(const char* name, WNDPROC proc, UINT style = CS_DBLCLKS, LPCSTR cursor = IDC_ARROW,
                          int extra = sizeof(void*));

// Text drawing helpers in the classic look.
void drawDisabledText(HDC hdc, const char* text, RECT rc, UINT format);
std::string windowText(HWND hwnd);
// Removes '&' prefixes ("&&" stays one '&'), returning the mnemonic (0 when none).
char mnemonicOf(const std::string& text);

// Called once by each control module from a static constructor.
struct ClassRegistrar {
    explicit ClassRegistrar(void (*fn)()) { fn(); }
};

}  // namespace vctl
