// Skarnel, the user-interface library: dock areas, status bar, owner windows,
// bar tooltips, the palette and the colour picker. The host talks to it by
// these calls; it talks back only by window messages (XMSG_NOTIFY, WM_COMMAND,
// XMSG_ENDLOOP).
#pragma once

#include "platform/windows.h"

inline constexpr UINT XMSG_NOTIFY = 8869;
inline constexpr UINT XMSG_ENDLOOP = 0xD29;

// Status bar messages the host sends.
inline constexpr UINT XSB_SETTEXT = WM_USER + 1;
inline constexpr UINT XSB_SETGAUGE = WM_USER + 2;
inline constexpr UINT XSB_SETGAUGEPOS = WM_USER + 3;

// Dock sides given to XControl_Register.
inline constexpr int XDOCK_TOP = 1, XDOCK_BOTTOM = 2, XDOCK_LEFT = 4, XDOCK_RIGHT = 8;

// One item (button, separator, combo box...) of a toolbar; 68 bytes when stored.
struct XButtonInfo {
    int32_t category;
    uint32_t kind;  // 1 separator, 2/4 button, 8 combo, 16 pop-up opener, 34 swatch, 66 auto-repeat
    int32_t image;
    int32_t idPlain, idShift, idCtrl, idAlt, idRight;
    int32_t pattern;
    int32_t comboWidth;
    RECT rect;       // inclusive, toolbar client coordinates
    uint32_t state;  // 1 pressed, 2 checked, 4 release swallowed, 8 disabled
    int32_t attachedToolbar;
    HWND combo;
};

// A toolbar; 192 bytes when stored in an environment file.
struct XToolBarInfo {
    int32_t visible;
    int32_t id;
    uint32_t flags;
    char name[100];
    int32_t itemCount;
    XButtonInfo* items;
    HBITMAP bitmap;
    int32_t masked;
    RECT docked;    // inclusive, dock-area client coordinates
    RECT floating;  // inclusive, screen coordinates
    uint32_t lineBreaks;
    void* layouts;
    int32_t layoutCount;
    int32_t reserved;
    int32_t row;
    int32_t placed;
    int32_t buttonWidth;
    int32_t buttonHeight;
};

// Toolbar flag bits.
inline constexpr uint32_t XTB_SIDE_TOP = 0x10, XTB_SIDE_BOTTOM = 0x20, XTB_SIDE_LEFT = 0x40, XTB_SIDE_RIGHT = 0x80;
inline constexpr uint32_t XTB_FLOATING = 0x100, XTB_POPUP = 0x800, XTB_LOCKED = 0x4000;
inline constexpr uint32_t XTB_CAN_TOP = 0x1, XTB_CAN_BOTTOM = 0x2, XTB_CAN_LEFT = 0x4, XTB_CAN_RIGHT = 0x8;
inline constexpr uint32_t XTB_SIDES = XTB_SIDE_TOP | XTB_SIDE_BOTTOM | XTB_SIDE_LEFT | XTB_SIDE_RIGHT;
inline constexpr uint32_t XTB_HAS_FLOAT = 0x200, XTB_RESIZABLE = 0x400, XTB_PALETTE = 0x2000, XTB_PILOT = 0x8000;
inline constexpr uint32_t XTB_CAPTION_LEFT = 0x10000, XTB_CAPTION_TOP = 0x20000;

// Toolbar messages: set (wParam plain command, lParam state) and get a button's state.
inline constexpr UINT XTB_SETSTATE = WM_USER + 3;
inline constexpr UINT XTB_GETSTATE = WM_USER + 4;

// Per-command key binding of the host; 20 bytes, the same in memory and in files.
struct KeyBinding {
    int32_t key;
    int32_t modifiers;  // bit 0 Shift, bit 1 Ctrl, bit 2 Alt
    int32_t strokeCount;
    int32_t strokePoints;
    int32_t strokeCodes;
};
static_assert(sizeof(KeyBinding) == 20);

// Stored size of the host's command record: the default key and its Shift,
// Ctrl and Alt words sit at offsets 168, 172, 176 and 180.
inline constexpr int kFuncRecordSize = 184;

struct XControl {
    HWND host;
    WNDPROC hostProc;
    int32_t dockSides;
    HWND dock[4];          // top, bottom, left, right
    int32_t dockCount[4];  // visible docked toolbars per side
    HWND* toolbars;
    int32_t toolbarCount;
    HWND* dialogBars;
    int32_t dialogBarCount;
    HWND statusBar;
    int32_t classCount;
    void* classes;
    int32_t commandCount;
    void* commands;
    void* funcById;
    int32_t toolbarClassCount;
    void* toolbarClasses;
    int32_t buttonRowCount;
    XButtonInfo* buttonRows;
    HBITMAP buttonBitmap;
    int32_t masked;
    int32_t tooltipsOn;
    KeyBinding** keyBindings;
};

// Codes of the notifications (XMSG_NOTIFY) bars send their host.
enum {
    XNOTIFY_BAR_CLOSED = 100,   // value: the bar's type or id
    XNOTIFY_STATUS_TEXT = 101,  // value: the text for the status bar
    XNOTIFY_POPUP_OPEN = 102,
    XNOTIFY_POPUP_CLOSED = 103,
    XNOTIFY_ITEM_REFRESH = 104,  // the item's state is asked for before it is drawn
    XNOTIFY_SWATCH = 105,        // extra: the memory DC to paint the swatch in
    XNOTIFY_LEFT_PRESS = 106,
    XNOTIFY_RIGHT_PRESS = 107,
    XNOTIFY_TOOLTIP = 108,
    XNOTIFY_COMBO_CHANGED = 109,
    XNOTIFY_COMBO_DROPDOWN = 110,
    XNOTIFY_COMBO_DRAWITEM = 111  // extra: the DRAWITEMSTRUCT
};

struct XNotify {
    int32_t code;
    LONG_PTR value;
    XButtonInfo* item;
    LONG_PTR extra;
};

// Stored dock-area record; 20 bytes.
struct XDockInfo {
    int32_t occupied;
    int32_t left, top, right, bottom;
};
static_assert(sizeof(XDockInfo) == 20);

struct XStatusPane {
    int32_t id;
    int32_t width;
    uint32_t flags;  // 1 sunken, 2 raised, 4 stretch, 8 width follows text, 16 gauge
    int32_t kind;    // 9 clock
    char text[256];
    int32_t gauge;
};

struct XStatusBarInfo {
    int32_t visible;
    int32_t id;
    int32_t paneCount;
    XStatusPane* panes;
};

// Interface modes: bFlag[XMODE_*] is 1 while the mode is on. A command record's
// bMode[] says, per mode, whether the command may run while that mode is on.
enum XMode {
    XMODE_CAMERA = 0,          // interactive camera
    XMODE_FOUR_VIEWS = 1,      // the four views are open
    XMODE_UNUSED_2 = 2,        // never set; the host may give its slot of bMode[] a meaning of its own
    XMODE_ZOOM_WINDOW = 3,     // window zoom armed
    XMODE_FRAMING = 4,         // image framing armed
    XMODE_MODAL = 5,           // a modal dialog, file dialog, printing or file reading is running
    XMODE_OBJECT_MANAGER = 6,  // object manager
    XMODE_WAIT_POINT = 7,      // the running tool waits for a point
    XMODE_WAIT_SEGMENT = 8,    // the running tool waits for a segment
    XMODE_JOINTS = 9,          // joint editing
    XMODE_COUNT = 10
};

// Host commands the library sends to the host window (WM_COMMAND): context
// help about a command (lParam), the toolbars dialog, the customize dialog.
// The host gives these numbers to the same commands of its own table.
enum { XCMD_TOOLBARS_DIALOG = 529, XCMD_CUSTOMIZE_DIALOG = 530, XCMD_HELP = 645 };

VEXTERN_C_BEGIN

extern VAPI XControl* pCtrl;
extern VAPI int32_t bFlag[XMODE_COUNT];
extern VAPI HPALETTE hPalette;
extern VAPI int32_t bOffice97Look;
extern VAPI int32_t bAdministrator;

// Load-time work (resources, brushes, fonts, window classes); 1 on success.
VAPI int Skarnel_Init(void);
VAPI void Skarnel_Exit(void);
VAPI HINSTANCE Skarnel_Instance(void);

VAPI int XControl_Register(HWND host, int dockSides);
VAPI int XControl_Unregister(void);
VAPI int XControl_CreateDockWindow(HWND host);
VAPI int XControl_DeleteDockWindow(void);
VAPI void XControl_GetTrueClientRect(RECT* rect);
VAPI int XControl_SetStock(int classCount, void* classes, int commandCount, void* commands, void* funcById,
                           int toolbarClassCount, void* toolbarClasses, int buttonRowCount, XButtonInfo* buttonRows,
                           HBITMAP buttonBitmap, int masked, int tooltipsOn, KeyBinding** keyBindings);
VAPI int XControl_DeleteStock(void);
VAPI int XControl_IsTooltipOn(void);
VAPI void XControl_AcceleratorKeyToString(const KeyBinding* binding, char* out);
VAPI int XControl_ChooseCommand(const XButtonInfo* button, int useModifiers, uint32_t* flagsOut);
VAPI void XControl_NotifyHost(int code, LONG_PTR value, XButtonInfo* item, LONG_PTR extra);
VAPI void XControl_DrawDragFrame(int left, int top, int right, int bottom, int thick);
VAPI void XRegister(void);
VAPI int Skarnel_FreePtr(void* block);
VAPI char* Skarnel_LoadString(int id);
VAPI int XDock_GetInfo(XDockInfo* out);
VAPI void XResize_Resize(void);
VAPI void XResize_PlaceInRowH(XToolBarInfo* record, HWND dock, int count, uint32_t side);
VAPI void XResize_PlaceInRowV(XToolBarInfo* record, HWND dock, int count, uint32_t side);

VAPI HWND XToolBar_Create(HWND host, const XToolBarInfo* record);
VAPI int XToolBar_DeleteAll(void);
VAPI int XToolBar_GetInfo(XToolBarInfo* out);
VAPI void XToolBar_ItemSetState(int id, uint32_t state);
VAPI void XToolBar_ButtonSetCheck(int id, int checked);
VAPI void XToolBar_AllRedraw(void);
VAPI void XToolBar_AllEnable(int enable);
VAPI int XToolBar_GetNewId(void);
VAPI int XToolBar_GetIdmByPosition(int x, int y, int useModifiers);
VAPI void XToolBar_ChangeAllParentWindowOwner(HWND owner);
VAPI void XToolBar_DrawButton(HDC dc, const RECT* rect, HDC bitmapDC, int image, uint32_t state, uint32_t kind,
                              int pattern, int idCtrl, const XToolBarInfo* bar);
VAPI const char* XCustomize_GetLibelle(const XButtonInfo* item, int useModifiers);
VAPI const char* XCustomize_GetToolTip(const XButtonInfo* item, int useModifiers);

VAPI HWND XStatusBar_Create(const XStatusBarInfo* info);

VAPI HWND CreateOwnerwin(HWND owner, DWORD style, int options, int childId, int x, int y, int width, int height,
                         WNDPROC proc);
VAPI BOOL DestroyOwnerwin(HWND inner);
VAPI BOOL ShowOwnerwin(HWND inner, int cmd);
VAPI BOOL SetOwnerwinPos(HWND inner, HWND insertAfter, int x, int y, int width, int height, UINT flags);
VAPI BOOL GetOwnerwinWindowRect(HWND inner, RECT* rect);
VAPI void Window3D_DrawBorder(HWND hwnd, HDC hdc);
VAPI void Window3D_DrawCaption(HWND hwnd, HDC hdc);
VAPI void Window3D_DrawCloseBox(HWND hwnd, HDC hdc);
VAPI LRESULT Window3D_OnNCHitTest(HWND hwnd, int x, int y);
VAPI LRESULT Window3D_OnSetFocus(HWND hwnd, HWND other);
VAPI LRESULT Window3D_OnKillFocus(HWND hwnd, HWND other);
VAPI int Window3D_OnLButtonDown(HWND hwnd, int x, int y);
VAPI int Window3D_OnLButtonUp(HWND hwnd, int x, int y);
VAPI int Window3D_OnMouseMove(HWND hwnd, int x, int y);
VAPI void Window3D_GetOffsets(HWND hwnd, int* dx, int* dy);

VAPI HWND XTooltip_Create(void);
VAPI HWND XTooltip_Window(void);
VAPI void XTooltip_AddTools(HWND bar, int isToolbar);
VAPI void XTooltip_RemoveTools(HWND bar, int isToolbar);
VAPI void XTooltip_Relay(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

VAPI int Palette_RGBtoHLS(COLORREF colour, int* hue, int* lightness, int* saturation);
VAPI COLORREF Palette_HLStoRGB(int hue, int lightness, int saturation);
VAPI int Palette_ColorUnderLevel(COLORREF colour, int level);
VAPI int Palette(HWND owner, int large, HPALETTE palette, int current);
VAPI HPALETTE Palette_DefaultPalette(void);
VAPI HPALETTE Palette_EmptyPalette(void);

// The host's allocator, shared so either side frees what the other allocated.
int AllocPtr2_(void* address, int oldSize, int newSize, const char* file, int line);

VEXTERN_C_END

// Shifts floating toolbars back inside the host's free client area.
void XToolBar_KeepInside(void);

// The toolbar record a toolbar window carries (window slot 0), or null.
VAPI_TEST XToolBarInfo* XToolBar_Record(HWND toolbar);

// Stored forms of the toolbar and button records (environment files, the
// stock button rows): 32-bit little-endian fields in declaration order.
// Pointer and handle fields are stored as 0 and read back as null.
inline constexpr int kToolBarRecordSize = 192;
inline constexpr int kButtonRecordSize = 68;
VAPI void XToolBar_StoreRecord(const XToolBarInfo& record, unsigned char* out);
VAPI void XToolBar_LoadRecord(const unsigned char* in, XToolBarInfo* record);
VAPI void XButton_StoreRecord(const XButtonInfo& item, unsigned char* out);
VAPI void XButton_LoadRecord(const unsigned char* in, XButtonInfo* item);
