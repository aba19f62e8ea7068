// Windows, messages, timers and input of the platform layer: the subset of the
// classic windowing interface that Velmora calls, with the classic names,
// numbers and behaviour.
#pragma once

#include "platform/wintypes.h"

// ---- window messages -------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
// Marks the middle of teardown: the window still exists here and its children are still alive.
// WM_NCDESTROY follows as the last message, so per-window data that later messages may use is
// better freed there.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
// wParam FALSE stops the window from redrawing while many changes are made, and TRUE turns drawing
// on again. Turning it on doesn't repaint what changed meanwhile, so callers follow it with an
// invalidation.
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
// Generated on demand while the window has an update region and delivered behind other queued
// messages. A handler that neither calls BeginPaint nor validates the area gets the message again
// and again.
inline constexpr UINT WM_PAINT = 0x000F;
// A request to close, not the closing itself. DefWindowProc answers it by destroying the window,
// so a procedure that wants to ask the user first handles it and returns without passing it on.
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
// Ends the message loop: GetMessage returns 0 when it retrieves this one. It belongs to the thread
// and not to a window, so it is not seen by window procedures through normal dispatch.
inline constexpr UINT WM_QUIT = 0x0012;
// wParam carries the device context to erase with. A nonzero result says the background is done;
// zero leaves fErase set in the PAINTSTRUCT that the next BeginPaint fills in.
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
// lParam points to a WINDOWPOS that the procedure may edit before the change takes effect.
// SWP_NOSENDCHANGING suppresses this message.
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
// DefWindowProc derives WM_SIZE and WM_MOVE from this message, so a procedure that handles it
// without passing it on stops receiving those two.
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
// Arrives before WM_CREATE with the same CREATESTRUCT in lParam. Returning FALSE aborts the
// creation, which makes it the usual place to attach an object pointer passed through
// lpCreateParams.
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
// lParam holds screen coordinates, not client ones. The HT* result decides whether the following
// mouse input arrives as client messages or as WM_NC* messages.
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_NCMBUTTONUP = 0x00A8;
inline constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// Range marker that shares its value with WM_KEYDOWN. Together with WM_KEYLAST it gives the bounds
// for a GetMessage or PeekMessage filter on keyboard input; it is not a message of its own.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
// Produced by TranslateMessage from a WM_KEYDOWN, so wParam holds a character code here and a
// virtual key there. A loop that skips TranslateMessage gets no characters.
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_INITDIALOG = 0x0110;
// The low word of wParam is the control or menu identifier and the high word the notification
// code. lParam is the control's handle, or 0 when a menu or accelerator sent it.
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
// The WM_CTLCOLOR* messages pass a device context in wParam and the control's handle in lParam.
// The result is the brush for the background, and the receiver keeps ownership of it, so the brush
// has to outlive the painting.
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// Lower bound of the mouse range and equal to WM_MOUSEMOVE. A switch can't list both names as
// cases, because the duplicate value doesn't compile; the same holds for WM_MOUSEWHEEL and
// WM_MOUSELAST.
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
// Replaces the second button-down for classes with CS_DBLCLKS. The sequence is down, up,
// double-click, up, so code that pairs each press with a release must count this as a press.
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// The high word of wParam is a signed distance in units of WHEEL_DELTA and the low word holds the
// MK_* flags. lParam is in screen coordinates, unlike the button messages, and needs
// ScreenToClient before a client hit test.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
// Tells a window that it lost the mouse capture, also when its own ReleaseCapture call caused it.
// Drag state is best cleared here, since capture can be taken away without a button-up.
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTEISCHANGING = 0x0310;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_PRINT = 0x0317;
inline constexpr UINT WM_PRINTCLIENT = 0x0318;
// Start of the range private to a window class, 0x0400 to 0x7FFF. Controls use numbers from here
// for their own messages, so the same value can mean different things to different classes.
inline constexpr UINT WM_USER = 0x0400;
// Start of the range for application-wide private messages, which stays clear of the numbers that
// control classes take from WM_USER upwards.
inline constexpr UINT WM_APP = 0x8000;

// ---- window styles ---------------------------------------------------------
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Equals WS_BORDER | WS_DLGFRAME (0x00800000 + 0x00400000). Testing for a caption therefore needs
// (style & WS_CAPTION) == WS_CAPTION; a nonzero test is also true for a window with a plain
// border.
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The box meaning applies to
// windows with a caption and system menu, the group and tab meaning to controls in a dialog.
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// An alias of WS_OVERLAPPED and so zero: masking a style with it gives 0 for every window. An
// overlapped window is recognised by the absence of WS_POPUP and WS_CHILD.
inline constexpr DWORD WS_TILED = WS_OVERLAPPED;
inline constexpr DWORD WS_ICONIC = WS_MINIMIZE;
inline constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
// Comes to 0x00CF0000: caption 0x00C00000, system menu 0x00080000, thick frame 0x00040000 and the
// two boxes 0x00030000. WS_VISIBLE is not part of it, so the window still needs ShowWindow.
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
inline constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
inline constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

// Extended styles live in a DWORD of their own, read with GWL_EXSTYLE. Their bits overlap those of
// the WS_* styles, so the two sets must not be mixed in one value.
inline constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;
inline constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_MDICHILD = 0x00000040;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
inline constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
inline constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
inline constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
// Comes to 0x00000188, from 0x100, 0x80 and 0x08.
inline constexpr DWORD WS_EX_PALETTEWINDOW = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// ---- class styles ----------------------------------------------------------
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
// Without this style a fast second click arrives as another button-down and no WM_*BUTTONDBLCLK
// message is produced.
inline constexpr UINT CS_DBLCLKS = 0x0008;
// Gives each window of the class a device context of its own, which keeps selected objects and
// settings between uses. Code that relies on a fresh context must reset them itself.
inline constexpr UINT CS_OWNDC = 0x0020;
inline constexpr UINT CS_CLASSDC = 0x0040;
inline constexpr UINT CS_PARENTDC = 0x0080;
inline constexpr UINT CS_NOCLOSE = 0x0200;
inline constexpr UINT CS_SAVEBITS = 0x0800;
inline constexpr UINT CS_GLOBALCLASS = 0x4000;

// The smallest 32-bit int, so it can't be confused with a real coordinate. It has a meaning for
// overlapped windows; in x it lets the system choose the position, in width the size.
#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_DESKTOP ((HWND)0)
// Zero like HWND_DESKTOP, so the argument position gives the meaning: top of the z-order as the
// insertAfter of SetWindowPos, the screen as a window in MapWindowPoints.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// These small and negative values are markers, not windows. They are compared or passed as
// insertAfter, and must not be kept as handles to real windows.
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_MESSAGE ((HWND)-3)
#define HWND_BROADCAST ((HWND)0xffff)

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_NORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_MAXIMIZE = 3;
// Shows the window at its last normal size without activating it; SW_SHOWNA does the same for the
// current size and state. Both suit popups that must not take the activation from the window in
// use.
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_SHOWDEFAULT = 10;

// The SWP_NO* flags switch parts of the call off, so flags of 0 means move, resize, restack and
// activate together. With SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER (0x0007) the coordinates, size
// and insertAfter are ignored.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
// Forces a WM_NCCALCSIZE even if the size stays the same. It is needed after a style change
// through SetWindowLong, because the frame is otherwise kept as last calculated.
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
inline constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;

// WM_SIZE wParam
inline constexpr WPARAM SIZE_RESTORED = 0;
// The client size reported with this value is 0 by 0, so layout code should skip it instead of
// dividing by the size or storing it.
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM SIZE_MAXSHOW = 3;
inline constexpr WPARAM SIZE_MAXHIDE = 4;
// WM_ACTIVATE wParam
inline constexpr WORD WA_INACTIVE = 0;
// The WA_* value sits in the low word of wParam. The high word tells whether the window is
// minimized, so comparing the whole wParam fails for a minimized window.
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WORD WA_CLICKACTIVE = 2;
// WM_MOUSEACTIVATE results
inline constexpr LRESULT MA_ACTIVATE = 1;
// The "eat" variants discard the mouse message that caused the activation, so the click doesn't
// also press whatever lies under the pointer.
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;
inline constexpr LRESULT MA_NOACTIVATE = 3;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;

// WM_NCHITTEST results
inline constexpr int HTERROR = -2;
// Passes the search on to the windows underneath that belong to the same thread, which lets the
// pointer reach a window below this one.
inline constexpr int HTTRANSPARENT = -1;
inline constexpr int HTNOWHERE = 0;
inline constexpr int HTCLIENT = 1;
inline constexpr int HTCAPTION = 2;
inline constexpr int HTSYSMENU = 3;
inline constexpr int HTGROWBOX = 4;
inline constexpr int HTSIZE = HTGROWBOX;
inline constexpr int HTMENU = 5;
inline constexpr int HTHSCROLL = 6;
inline constexpr int HTVSCROLL = 7;
inline constexpr int HTMINBUTTON = 8;
inline constexpr int HTMAXBUTTON = 9;
// HTLEFT to HTBOTTOMRIGHT run without gaps from 10 to 17, so a range test finds a sizing border.
// Returning one of them from WM_NCHITTEST lets DefWindowProc do the resizing.
inline constexpr int HTLEFT = 10;
inline constexpr int HTRIGHT = 11;
inline constexpr int HTTOP = 12;
inline constexpr int HTTOPLEFT = 13;
inline constexpr int HTTOPRIGHT = 14;
inline constexpr int HTBOTTOM = 15;
inline constexpr int HTBOTTOMLEFT = 16;
inline constexpr int HTBOTTOMRIGHT = 17;
inline constexpr int HTBORDER = 18;
inline constexpr int HTCLOSE = 20;
inline constexpr int HTHELP = 21;

// WM_SYSCOMMAND
inline constexpr WPARAM SC_SIZE = 0xF000;
// The system uses the low four bits of wParam for itself, so commands are compared after masking:
// 0xF012 & 0xFFF0 gives 0xF010, SC_MOVE.
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_CONTEXTHELP = 0xF180;

// mouse key state in wParam
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
// One wheel notch. Finer wheels send smaller amounts, so a handler adds them up and scrolls per
// full 120: three messages of 40 make one notch, while dividing each by 120 would give 0 three
// times.
constexpr int WHEEL_DELTA = 120;

// Get/SetWindowLong(Ptr) indices
inline constexpr int GWL_WNDPROC = -4;
// Negative indices name the system's own fields; zero and up are byte offsets into the cbWndExtra
// bytes. The GWL and GWLP names share their numbers, and values that hold a pointer go through the
// Ptr functions, whose LONG_PTR is wide enough.
inline constexpr int GWLP_WNDPROC = -4;
inline constexpr int GWL_HINSTANCE = -6;
inline constexpr int GWLP_HINSTANCE = -6;
inline constexpr int GWLP_HWNDPARENT = -8;
inline constexpr int GWL_HWNDPARENT = -8;
inline constexpr int GWL_ID = -12;
inline constexpr int GWLP_ID = -12;
inline constexpr int GWL_STYLE = -16;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_USERDATA = -21;
// One pointer-sized slot per window, often used to find the object behind a handle. It reads 0
// until set, so a procedure must cope with messages that arrive before that.
inline constexpr int GWLP_USERDATA = -21;
// GetClassLong(Ptr) indices
inline constexpr int GCL_MENUNAME = -8;
// Class indices are numbered separately from window indices: -12 is the cursor here but the
// control identifier for GetWindowLong, and -16 is the module here but the style there.
inline constexpr int GCLP_HBRBACKGROUND = -10;
inline constexpr int GCL_HBRBACKGROUND = -10;
inline constexpr int GCLP_HCURSOR = -12;
inline constexpr int GCL_HCURSOR = -12;
inline constexpr int GCLP_HICON = -14;
inline constexpr int GCLP_HMODULE = -16;
inline constexpr int GCL_CBWNDEXTRA = -18;
inline constexpr int GCL_CBCLSEXTRA = -20;
inline constexpr int GCLP_WNDPROC = -24;
inline constexpr int GCL_STYLE = -26;

// GetWindow
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
// Next means further down the z-order and previous means nearer the top. GW_HWNDFIRST is
// accordingly the topmost sibling.
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GW_ENABLEDPOPUP = 6;
// The GA_* values belong to GetAncestor, not GetWindow, and their numbers overlap the GW_* ones: 2
// is GA_ROOT here and GW_HWNDNEXT there.
inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;

// PeekMessage
inline constexpr UINT PM_NOREMOVE = 0x0000;
// Without this flag the message stays in the queue, so a loop that peeks and dispatches would
// handle the same one forever.
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// RedrawWindow
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
// Paints before RedrawWindow returns, where RDW_INVALIDATE alone only marks the area and leaves
// the painting to a later WM_PAINT.
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;

// GetSystemMetrics
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CXFIXEDFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CYFIXEDFRAME = 8;
inline constexpr int SM_CYVTHUMB = 9;
inline constexpr int SM_CXHTHUMB = 10;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CYMENU = 15;
inline constexpr int SM_CXFULLSCREEN = 16;
inline constexpr int SM_CYFULLSCREEN = 17;
inline constexpr int SM_CYVSCROLL = 20;
inline constexpr int SM_CXHSCROLL = 21;
inline constexpr int SM_SWAPBUTTON = 23;
inline constexpr int SM_CXMIN = 28;
inline constexpr int SM_CYMIN = 29;
inline constexpr int SM_CXSIZE = 30;
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CXSIZEFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CYSIZEFRAME = 33;
inline constexpr int SM_CXMINTRACK = 34;
inline constexpr int SM_CYMINTRACK = 35;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXICONSPACING = 38;
inline constexpr int SM_CYICONSPACING = 39;
inline constexpr int SM_MENUDROPALIGNMENT = 40;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CXSMICON = 49;
inline constexpr int SM_CYSMICON = 50;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXSMSIZE = 52;
inline constexpr int SM_CYSMSIZE = 53;
inline constexpr int SM_CXMENUSIZE = 54;
inline constexpr int SM_CYMENUSIZE = 55;
inline constexpr int SM_CXMAXIMIZED = 61;
inline constexpr int SM_CYMAXIMIZED = 62;
inline constexpr int SM_MOUSEWHEELPRESENT = 75;
// Size of the rectangle around all the monitors, whereas SM_CXSCREEN covers the primary one.
// Clamping a window to the primary size would pull it off a second monitor.
inline constexpr int SM_CXVIRTUALSCREEN = 78;
inline constexpr int SM_CYVIRTUALSCREEN = 79;
inline constexpr int SM_CMONITORS = 80;

// SystemParametersInfo
inline constexpr UINT SPI_GETWORKAREA = 0x0030;

// Virtual keys
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
// Reported for either Shift key, as VK_CONTROL and VK_MENU (Alt) are for theirs. The left and
// right codes from VK_LSHIFT on are for GetKeyState and GetAsyncKeyState; key messages carry the
// general code in wParam.
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SELECT = 0x29;
inline constexpr int VK_PRINT = 0x2A;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_HELP = 0x2F;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_APPS = 0x5D;
// The digit keys of the main block and the letters have no constants here: their codes are the
// ASCII values of '0' to '9' and 'A' to 'Z'. The numpad digits are separate codes, 0x60 to 0x69.
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_NUMPAD1 = VK_NUMPAD0 + 1;
inline constexpr int VK_NUMPAD2 = VK_NUMPAD0 + 2;
inline constexpr int VK_NUMPAD3 = VK_NUMPAD0 + 3;
inline constexpr int VK_NUMPAD4 = VK_NUMPAD0 + 4;
inline constexpr int VK_NUMPAD5 = VK_NUMPAD0 + 5;
inline constexpr int VK_NUMPAD6 = VK_NUMPAD0 + 6;
inline constexpr int VK_NUMPAD7 = VK_NUMPAD0 + 7;
inline constexpr int VK_NUMPAD8 = VK_NUMPAD0 + 8;
inline constexpr int VK_NUMPAD9 = VK_NUMPAD0 + 9;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SEPARATOR = 0x6C;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F2 = VK_F1 + 1;
inline constexpr int VK_F3 = VK_F1 + 2;
inline constexpr int VK_F4 = VK_F1 + 3;
inline constexpr int VK_F5 = VK_F1 + 4;
inline constexpr int VK_F6 = VK_F1 + 5;
inline constexpr int VK_F7 = VK_F1 + 6;
inline constexpr int VK_F8 = VK_F1 + 7;
inline constexpr int VK_F9 = VK_F1 + 8;
inline constexpr int VK_F10 = VK_F1 + 9;
inline constexpr int VK_F11 = VK_F1 + 10;
inline constexpr int VK_F12 = VK_F1 + 11;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;
// The punctuation keys depend on the keyboard layout, so the numbered OEM codes don't name a fixed
// character. Text input belongs in WM_CHAR, not in a comparison with these.
inline constexpr int VK_OEM_1 = 0xBA;
inline constexpr int VK_OEM_PLUS = 0xBB;
inline constexpr int VK_OEM_COMMA = 0xBC;
inline constexpr int VK_OEM_MINUS = 0xBD;
inline constexpr int VK_OEM_PERIOD = 0xBE;
inline constexpr int VK_OEM_2 = 0xBF;
inline constexpr int VK_OEM_3 = 0xC0;
inline constexpr int VK_OEM_4 = 0xDB;
inline constexpr int VK_OEM_5 = 0xDC;
inline constexpr int VK_OEM_6 = 0xDD;
inline constexpr int VK_OEM_7 = 0xDE;
inline constexpr int VK_OEM_102 = 0xE2;

// System cursors (LoadCursor(NULL, IDC_*))
#define IDC_ARROW MAKEINTRESOURCE(32512)
// An integer packed into the name pointer, not the address of a string. It may be handed to
// LoadCursor but must not be read, copied or compared as text.
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
// Icon numbers overlap the cursor numbers (32513 is also IDC_IBEAM). The loading function,
// LoadIcon or LoadCursor, decides which of the two is meant.
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)

// MessageBox
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
inline constexpr UINT MB_YESNOCANCEL = 0x00000003;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_RETRYCANCEL = 0x00000005;
// The box type is a number in the low four bits, not a set of flags: MB_RETRYCANCEL (5) contains
// the bits of MB_YESNO (4). Mask first, then compare. The icon and default button work alike, so
// MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124 and splits into 4, 0x20 and 0x100.
inline constexpr UINT MB_TYPEMASK = 0x0000000F;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr UINT MB_ICONSTOP = 0x00000010;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = 0x00000030;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = 0x00000040;
inline constexpr UINT MB_ICONMASK = 0x000000F0;
inline constexpr UINT MB_DEFBUTTON1 = 0x00000000;
inline constexpr UINT MB_DEFBUTTON2 = 0x00000100;
inline constexpr UINT MB_DEFBUTTON3 = 0x00000200;
inline constexpr UINT MB_DEFMASK = 0x00000F00;
inline constexpr UINT MB_APPLMODAL = 0x00000000;
inline constexpr UINT MB_SYSTEMMODAL = 0x00001000;
inline constexpr UINT MB_TASKMODAL = 0x00002000;
inline constexpr UINT MB_SETFOREGROUND = 0x00010000;
inline constexpr UINT MB_TOPMOST = 0x00040000;
inline constexpr int IDOK = 1;
// Also the result when a box with a Cancel button is dismissed with Escape, so callers should
// treat it as "do nothing".
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
inline constexpr int IDCLOSE = 8;
inline constexpr int IDHELP = 9;

// ---- records ---------------------------------------------------------------
typedef struct tagWNDCLASSEX {
    // Set to sizeof(WNDCLASSEX) before the record is passed on; it tells the callee which layout
    // it has been given.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Extra bytes reserved per window, zeroed at creation and reached with indices from 0 in
    // Get/SetWindowLongPtr. An index must leave room for the whole value within this size.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    // Used by DefWindowProc on WM_SETCURSOR. A procedure that chooses its own cursor handles that
    // message, or the class cursor comes back with the next mouse move.
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEX, *LPWNDCLASSEX;

typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS, *LPWNDCLASS;

typedef struct tagCREATESTRUCT {
    // The last argument of CreateWindowEx, handed through unchanged. It is the way to give a new
    // window its object before the creating call has returned a handle.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, the reverse of the CreateWindowEx arguments. Fill
    // or read these by name, since a positional initialiser swaps them silently.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT, *LPCREATESTRUCT;

typedef struct tagWINDOWPOS {
    HWND hwnd;
    // A sibling's handle or one of the HWND_* markers, and meaningful only if flags lacks
    // SWP_NOZORDER. In the same way x and y depend on SWP_NOMOVE, and cx and cy on SWP_NOSIZE.
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
} WINDOWPOS, *LPWINDOWPOS;

typedef struct tagNCCALCSIZE_PARAMS {
    // On entry [0] is the proposed window rectangle, [1] the old window rectangle and [2] the old
    // client rectangle. On return [0] must hold the new client rectangle. This record comes with
    // wParam TRUE; with FALSE lParam points to a single RECT.
    RECT rgrc[3];
    WINDOWPOS* lppos;
} NCCALCSIZE_PARAMS, *LPNCCALCSIZE_PARAMS;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    // Limits for dragging the border, in window size including the frame. The record arrives
    // filled with defaults, so a handler changes just the fields it cares about.
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    // Nonzero when the background still has to be erased, that is when WM_ERASEBKGND returned
    // zero; the painting code then does it.
    BOOL fErase;
    // The area to repaint in client coordinates, as one rectangle around the update region.
    // Painting may be limited to it, as drawing is clipped to the update region.
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagSTYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
} STYLESTRUCT, *LPSTYLESTRUCT;

typedef struct tagHELPINFO {
    UINT cbSize;
    int iContextType;
    int iCtrlId;
    HANDLE hItemHandle;
    DWORD_PTR dwContextId;
    POINT MousePos;
} HELPINFO, *LPHELPINFO;
inline constexpr int HELPINFO_WINDOW = 1;
inline constexpr int HELPINFO_MENUITEM = 2;

typedef struct tagNMHDR {
    // Stands at the start of larger notification records, so the lParam of WM_NOTIFY is read as
    // NMHDR first and cast to the full type once code is known.
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;

typedef struct tagTRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;
inline constexpr DWORD TME_HOVER = 1;
// Asks for one WM_MOUSELEAVE. The request ends when the message is sent, so it has to be renewed
// on the next WM_MOUSEMOVE.
inline constexpr DWORD TME_LEAVE = 2;
// Combined with the request to withdraw: TME_CANCEL | TME_LEAVE cancels leave tracking.
inline constexpr DWORD TME_CANCEL = 0x80000000;

// Hooks
inline constexpr int WH_MSGFILTER = -1;
inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int WH_CALLWNDPROC = 4;
inline constexpr int WH_CBT = 5;
inline constexpr int WH_KEYBOARD = 2;
inline constexpr int WH_MOUSE = 7;
// Codes from 0 up may be processed by a hook procedure. With a negative code it must go straight
// to CallNextHookEx and return that result.
inline constexpr int HC_ACTION = 0;
inline constexpr int MSGF_DIALOGBOX = 0;
inline constexpr int MSGF_MENU = 2;

typedef struct tagCWPSTRUCT {
    // The fields run in the reverse order of the SendMessage arguments, so fill and read them by
    // name.
    LPARAM lParam;
    WPARAM wParam;
    UINT message;
    HWND hwnd;
} CWPSTRUCT, *LPCWPSTRUCT;

typedef struct tagMOUSEHOOKSTRUCT {
    POINT pt;
    HWND hwnd;
    UINT wHitTestCode;
    ULONG_PTR dwExtraInfo;
} MOUSEHOOKSTRUCT, *LPMOUSEHOOKSTRUCT;

VEXTERN_C_BEGIN

// ---- classes and windows ---------------------------------------------------
VAPI ATOM RegisterClassEx(const WNDCLASSEX* wc);
VAPI ATOM RegisterClass(const WNDCLASS* wc);
// Fails while windows of the class still exist, so destroy those first.
VAPI BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
VAPI BOOL GetClassInfoEx(HINSTANCE instance, LPCSTR className, WNDCLASSEX* out);
VAPI BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out);
VAPI int GetClassName(HWND hwnd, LPSTR buffer, int size);

// Sends WM_NCCREATE and WM_CREATE before it returns, so the procedure runs while the caller has no
// handle yet. For a child window menuOrId is the control identifier cast to HMENU, which
// GetDlgItem later searches for.
VAPI HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
VAPI HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                       HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
VAPI BOOL DestroyWindow(HWND hwnd);
VAPI BOOL IsWindow(HWND hwnd);
VAPI BOOL IsWindowVisible(HWND hwnd);
VAPI BOOL IsWindowEnabled(HWND hwnd);
VAPI BOOL IsZoomed(HWND hwnd);
VAPI BOOL IsIconic(HWND hwnd);
VAPI BOOL IsChild(HWND parent, HWND hwnd);
// Returns whether the window was visible before, not whether the call worked. EnableWindow is
// similar: nonzero means that the window was disabled before.
VAPI BOOL ShowWindow(HWND hwnd, int cmd);
VAPI BOOL EnableWindow(HWND hwnd, BOOL enable);
VAPI BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
VAPI BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// Screen coordinates, while GetClientRect gives client ones with left and top at 0. To place a
// child, map this rectangle into its parent with MapWindowPoints.
VAPI BOOL GetWindowRect(HWND hwnd, LPRECT rect);
VAPI BOOL GetClientRect(HWND hwnd, LPRECT rect);
// Turns a wanted client rectangle into the window rectangle around it, so left and top usually
// move below zero. The size to create with is right - left by bottom - top. Scroll bars are not
// counted.
VAPI BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
VAPI BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
VAPI BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
VAPI BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
// Converts between two windows in one step. A RECT can be passed as two points with a count of 2.
VAPI int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Gives the owner for an owned popup, not just a parent. GetAncestor with GA_PARENT leaves owners
// out.
VAPI HWND GetParent(HWND hwnd);
VAPI HWND SetParent(HWND hwnd, HWND newParent);
VAPI HWND GetAncestor(HWND hwnd, UINT flags);
VAPI HWND GetWindow(HWND hwnd, UINT cmd);
VAPI HWND GetDesktopWindow(void);
// Visits nested descendants as well as direct children and stops as soon as the callback returns
// FALSE.
VAPI BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
VAPI BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
VAPI HWND FindWindow(LPCSTR className, LPCSTR windowName);
VAPI HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
VAPI HWND GetDlgItem(HWND dialog, int id);
VAPI int GetDlgCtrlID(HWND hwnd);
VAPI int GetWindowText(HWND hwnd, LPSTR buffer, int size);
VAPI int GetWindowTextLength(HWND hwnd);
VAPI BOOL SetWindowText(HWND hwnd, LPCSTR text);
VAPI LONG GetWindowLong(HWND hwnd, int index);
VAPI LONG SetWindowLong(HWND hwnd, int index, LONG value);
VAPI LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
// Returns the previous value, which a subclass keeps so that it can forward messages with
// CallWindowProc. A result of 0 may simply mean that the old value was 0.
VAPI LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
VAPI BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data);
VAPI HANDLE GetProp(HWND hwnd, LPCSTR name);
// Returns the stored handle without freeing what it refers to. Properties are to be removed before
// the window is gone, at the latest in WM_NCDESTROY.
VAPI HANDLE RemoveProp(HWND hwnd, LPCSTR name);
VAPI DWORD GetCurrentThreadId(void);

// ---- procedures and messages -----------------------------------------------
VAPI LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VAPI LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Runs the receiving procedure and waits for its result, so lParam may point to the caller's
// locals. PostMessage returns at once, and data it points to must live until the message is
// handled.
VAPI LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VAPI BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VAPI void PostQuitMessage(int exitCode);
// Waits for a message and returns 0 for WM_QUIT. The BOOL can also be -1 on an error, so a loop
// should test for more than "not zero".
VAPI BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
VAPI BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
VAPI BOOL TranslateMessage(const MSG* msg);
VAPI LRESULT DispatchMessage(const MSG* msg);
VAPI DWORD GetMessageTime(void);
VAPI HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
VAPI BOOL UnhookWindowsHookEx(HHOOK hook);
VAPI LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Offers a message to the WH_MSGFILTER hooks, for modal loops that fetch their own messages.
// Nonzero means that a hook has dealt with it and it must not be dispatched.
VAPI BOOL CallMsgFilter(LPMSG msg, int code);

// ---- timers and time -------------------------------------------------------
VAPI UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
VAPI BOOL KillTimer(HWND hwnd, UINT_PTR id);
// Wraps to 0 after about 49.7 days of milliseconds. Unsigned subtraction stays right across that:
// 0x00000010 - 0xFFFFFFF0 gives 0x20, 32 ms. Comparing two readings with < does not.
VAPI DWORD GetTickCount(void);
VAPI ULONGLONG GetTickCount64(void);
VAPI void GetLocalTime(LPSYSTEMTIME time);
// Blocks the calling thread, so its windows neither paint nor react meanwhile.
VAPI void Sleep(DWORD ms);
VAPI UINT GetDoubleClickTime(void);

// ---- painting bookkeeping (the drawing itself lives in wingdi.h) -----------
VAPI BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Adds to the update region and returns without painting. Several calls therefore collapse into
// one WM_PAINT; UpdateWindow forces it at once if something is pending.
VAPI BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
VAPI BOOL ValidateRect(HWND hwnd, const RECT* rect);
VAPI BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
VAPI BOOL UpdateWindow(HWND hwnd);
VAPI BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
// Clears the update region and supplies the clipped device context, so it belongs in WM_PAINT and
// needs one matching EndPaint with the same record.
VAPI HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
VAPI BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);

// ---- focus, activation, capture --------------------------------------------
VAPI HWND SetFocus(HWND hwnd);
VAPI HWND GetFocus(void);
VAPI HWND SetActiveWindow(HWND hwnd);
VAPI HWND GetActiveWindow(void);
// Sends mouse input to this window even when the pointer is outside it, so client coordinates can
// be negative and must be read as signed. Pair it with ReleaseCapture.
VAPI HWND SetCapture(HWND hwnd);
VAPI BOOL ReleaseCapture(void);
VAPI HWND GetCapture(void);

// ---- mouse, keyboard, cursors ----------------------------------------------
VAPI BOOL GetCursorPos(LPPOINT pt);
VAPI BOOL SetCursorPos(int x, int y);
VAPI HCURSOR SetCursor(HCURSOR cursor);
VAPI HCURSOR GetCursor(void);
VAPI HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
VAPI HICON LoadIcon(HINSTANCE instance, LPCSTR name);
VAPI BOOL DestroyCursor(HCURSOR cursor);
// Draws an icon of the modules' resources with its top-left corner at (x, y);
// transparent pixels leave the surface as it is. FALSE for an unknown icon.
VAPI BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
// Down is the high bit, which makes the SHORT negative; the low bit is the toggle state of keys
// such as VK_CAPITAL. The state matches the messages read so far, while GetAsyncKeyState reports
// the key at this moment.
VAPI SHORT GetKeyState(int vk);
VAPI SHORT GetAsyncKeyState(int vk);
VAPI UINT MapVirtualKey(UINT code, UINT mapType);
VAPI SHORT VkKeyScan(char ch);

// ---- system ----------------------------------------------------------------
VAPI int GetSystemMetrics(int index);
// For SPI_GETWORKAREA out points to a RECT, which receives the primary screen without the taskbar.
// The pointer is untyped, so the compiler can't catch a wrong one.
VAPI BOOL SystemParametersInfo(UINT action, UINT param, LPVOID out, UINT winIni);
VAPI BOOL MessageBeep(UINT type);
VAPI int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- rectangles ------------------------------------------------------------
VAPI BOOL InflateRect(LPRECT rect, int dx, int dy);
// Moves both edges and keeps the size, where InflateRect moves opposite edges apart: (10,10,20,20)
// inflated by 2 and 3 becomes (8,7,22,23). Negative amounts shrink it.
VAPI BOOL OffsetRect(LPRECT rect, int dx, int dy);
VAPI BOOL IsRectEmpty(const RECT* rect);
VAPI BOOL EqualRect(const RECT* a, const RECT* b);
// Left and top are inside, right and bottom are not: (0,0,10,10) contains (9,9) but not (10,10).
// Adjacent rectangles thus don't both claim a point on the shared edge.
VAPI BOOL PtInRect(const RECT* rect, POINT pt);
// Returns FALSE and empties dst if the two don't overlap; rectangles that merely touch count as
// not overlapping.
VAPI BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
// The result has to be one rectangle, so b is cut off only where it spans a fully in one
// direction. (0,0,100,100) minus (50,0,100,100) gives (0,0,50,100), but minus (50,50,100,100) it
// stays whole.
VAPI BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);

VEXTERN_C_END
