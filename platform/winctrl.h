// Controls, dialogs, menus and resources: the standard and common control
// classes with their messages, styles and notifications, the dialog manager,
// menus and pop-up menus, message-box helpers and the per-module resources.
#pragma once

#include "platform/winuser.h"

// ---- resources -------------------------------------------------------------
#define RT_CURSOR MAKEINTRESOURCE(1)
// These type constants are small numbers carried in a pointer-typed value, so code that receives a
// type must tell numbers from real strings before it reads through the pointer or calls strcmp on
// it.
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
// The group types are the matching image type plus 11: RT_CURSOR 1 gives 12 and RT_ICON 3 gives
// 14. A group is a directory that lists the available sizes and depths, while the pixels sit in
// the separate RT_CURSOR and RT_ICON entries, so loading an icon by name starts from the group.
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
// The zero value means no special treatment and cannot be tested with a bitwise and; the other LR_
// values are single bits that may be combined.
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_LOADTRANSPARENT = 0x0020;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_LOADMAP3DCOLORS = 0x1000;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
// A shared image belongs to the system cache, so the caller must not destroy the handle it gets
// back.
constexpr UINT LR_SHARED = 0x8000;

// ---- dialogs ---------------------------------------------------------------
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_SYSMODAL = 0x0002;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_FIXEDSYS = 0x0008;
constexpr DWORD DS_NOFAILCREATE = 0x0010;
constexpr DWORD DS_LOCALEDIT = 0x0020;
// In a dialog template this bit changes the layout of the data: the font's size and face name
// follow the title only when it is set. A reader that ignores it would take the font fields for
// the first control.
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_NOIDLEMSG = 0x0100;
constexpr DWORD DS_SETFOREGROUND = 0x0200;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;
constexpr DWORD DS_CONTEXTHELP = 0x2000;
// Dialog messages start at WM_USER, as do those of the trackbar, tooltip and progress bar below,
// so the numbers overlap. WM_USER + 1 is DM_SETDEFID for a dialog, TBM_GETRANGEMIN for a trackbar,
// TTM_ACTIVATE for a tooltip and PBM_SETRANGE for a progress bar. Such a message has a meaning
// only together with the class of the window it is sent to.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr UINT DM_REPOSITION = WM_USER + 2;
// Found in the high word of the DM_GETDEFID result when the low word holds a real default button
// id. Without this marker a result of 0 could not be told from a dialog that has no default
// button.
constexpr WORD DC_HASDEFID = 0x534B;
// Extra window bytes of a dialog: message result, dialog procedure, user data.
constexpr int DWLP_MSGRESULT = 0;
// The slots are 8 bytes apart because the procedure and the user value are pointer-sized on a
// 64-bit build. They must be read and written with the pointer-sized window-long calls, as a
// 32-bit access would cut a pointer in half.
constexpr int DWLP_DLGPROC = 8;
constexpr int DWLP_USER = 16;
// The older DWL_ names use the same offsets as the DWLP_ ones here, so both spellings reach the
// same slots.
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_DLGPROC = 8;
constexpr int DWL_USER = 16;
// The three named slots end at byte 24 (16 + 8), and the remainder up to 48 is reserved for the
// dialog manager. A window class that uses DefDlgProc needs at least this many extra bytes, and
// its own data has to start at offset 48 or later.
constexpr int DLGWINDOWEXTRA = 48;
#define WC_DIALOG MAKEINTATOM(0x8002)

// WM_GETDLGCODE results
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTTAB = 0x0002;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// Same bit as DLGC_WANTALLKEYS. A control can answer with it for one particular message, since the
// WM_GETDLGCODE query may carry the pending MSG in lParam.
constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
constexpr LRESULT DLGC_HASSETSEL = 0x0008;
// The two push button codes let the dialog manager find which button currently has the default
// border, so that it can move the border as focus changes between buttons.
constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
constexpr LRESULT DLGC_WANTCHARS = 0x0080;
constexpr LRESULT DLGC_STATIC = 0x0100;
constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- owner drawing ---------------------------------------------------------
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;
// The ODA_ bits say why drawing was requested and the ODS_ bits say how the item should look
// afterwards. A handler that repaints the whole item can ignore the action and go by the state
// alone.
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
// Marks the selection field of a combo box as opposed to a row of its list, so one drawing routine
// can leave out list-only decoration there.
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

// Passed by pointer in lParam of WM_DRAWITEM to the owner of the control or menu. The owner draws
// into hDC within rcItem and should put back any object it selects, because the device context is
// not its own.
typedef struct tagDRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    // An index for list boxes and combo boxes, but a command id for menu items. An empty list box
    // that has the focus sends (UINT)-1, so check for that before using it as an index.
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    // For a menu item this carries the menu handle, not a window, so look at CtlType before using
    // it as an HWND.
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// Works in both directions: the sender fills the identifying fields and the owner writes the
// item's size back. There is no window handle in it, so the owner has to recognise the control by
// CtlID.
typedef struct tagMEASUREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemWidth;
    UINT itemHeight;
    ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;

// Used to sort owner-drawn items that keep no strings. The owner compares the two items and
// returns a negative value, zero or a positive value for item 1 sorting before, equal to or after
// item 2.
typedef struct tagCOMPAREITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    HWND hwndItem;
    UINT itemID1;
    ULONG_PTR itemData1;
    UINT itemID2;
    ULONG_PTR itemData2;
    DWORD dwLocaleId;
} COMPAREITEMSTRUCT, *LPCOMPAREITEMSTRUCT;

// Tells the owner that an item is going away, which is the moment to free whatever itemData points
// to if the owner allocated it.
typedef struct tagDELETEITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    HWND hwndItem;
    ULONG_PTR itemData;
} DELETEITEMSTRUCT, *LPDELETEITEMSTRUCT;

// Common notification codes of WM_NOTIFY.
constexpr UINT NM_FIRST = 0;
// Notification codes are negative numbers stored as unsigned values: -1 becomes 0xFFFFFFFF and -2
// becomes 0xFFFFFFFE. Compare them as UINT; tests such as code < 0 can never be true.
constexpr UINT NM_OUTOFMEMORY = (UINT)-1;
constexpr UINT NM_CLICK = (UINT)-2;
constexpr UINT NM_DBLCLK = (UINT)-3;
constexpr UINT NM_RETURN = (UINT)-4;
constexpr UINT NM_RCLICK = (UINT)-5;
constexpr UINT NM_RDBLCLK = (UINT)-6;
constexpr UINT NM_SETFOCUS = (UINT)-7;
constexpr UINT NM_KILLFOCUS = (UINT)-8;

// ---- BUTTON ----------------------------------------------------------------
#define WC_BUTTON "BUTTON"
// The button kinds up to BS_TYPEMASK are consecutive values, not flags. BS_AUTOCHECKBOX (3)
// contains the bit of BS_DEFPUSHBUTTON (1), so test a kind with (style & BS_TYPEMASK) ==
// BS_AUTOCHECKBOX. From BS_LEFTTEXT upward the bits can be combined.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_USERBUTTON = 0x0008;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_OWNERDRAW = 0x000B;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD BS_LEFTTEXT = 0x0020;
constexpr DWORD BS_TEXT = 0x0000;
constexpr DWORD BS_ICON = 0x0040;
constexpr DWORD BS_BITMAP = 0x0080;
constexpr DWORD BS_LEFT = 0x0100;
constexpr DWORD BS_RIGHT = 0x0200;
// Centering is both side bits together: 0x0100 | 0x0200 = 0x0300, and BS_VCENTER is likewise
// 0x0400 | 0x0800 = 0x0C00. Testing BS_LEFT alone would therefore also match a centered button;
// mask with BS_CENTER and compare.
constexpr DWORD BS_CENTER = 0x0300;
constexpr DWORD BS_TOP = 0x0400;
constexpr DWORD BS_BOTTOM = 0x0800;
constexpr DWORD BS_VCENTER = 0x0C00;
constexpr DWORD BS_PUSHLIKE = 0x1000;
constexpr DWORD BS_MULTILINE = 0x2000;
constexpr DWORD BS_NOTIFY = 0x4000;
constexpr DWORD BS_FLAT = 0x8000;
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_SETSTYLE = 0x00F4;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_GETIMAGE = 0x00F6;
constexpr UINT BM_SETIMAGE = 0x00F7;
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;
// The check state takes the two low bits and BST_PUSHED and BST_FOCUS are separate flags above
// them. A BM_GETSTATE result of 9 means checked (1) with focus (8), so mask with 3 before
// comparing to a check state.
constexpr UINT BST_PUSHED = 4;
constexpr UINT BST_FOCUS = 8;
// The BN_ codes arrive in the high word of wParam of WM_COMMAND. A menu choice also has 0 there,
// so the control handle in lParam is what tells a click from a menu command.
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_PAINT = 1;
constexpr WORD BN_HILITE = 2;
constexpr WORD BN_UNHILITE = 3;
constexpr WORD BN_DISABLE = 4;
constexpr WORD BN_DOUBLECLICKED = 5;
constexpr WORD BN_SETFOCUS = 6;
constexpr WORD BN_KILLFOCUS = 7;

// ---- STATIC ----------------------------------------------------------------
#define WC_STATIC "STATIC"
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BLACKRECT = 0x0004;
constexpr DWORD SS_GRAYRECT = 0x0005;
constexpr DWORD SS_WHITERECT = 0x0006;
constexpr DWORD SS_BLACKFRAME = 0x0007;
constexpr DWORD SS_GRAYFRAME = 0x0008;
constexpr DWORD SS_WHITEFRAME = 0x0009;
constexpr DWORD SS_SIMPLE = 0x000B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x000C;
constexpr DWORD SS_OWNERDRAW = 0x000D;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_ETCHEDHORZ = 0x0010;
constexpr DWORD SS_ETCHEDVERT = 0x0011;
constexpr DWORD SS_ETCHEDFRAME = 0x0012;
// Static kinds are numbers under a five-bit mask, not flags. SS_BITMAP (0x0E) shares bits with
// SS_ICON (3) and SS_RIGHT (2), so mask first and then compare for equality.
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_NOTIFY = 0x0100;
constexpr DWORD SS_CENTERIMAGE = 0x0200;
constexpr DWORD SS_RIGHTJUST = 0x0400;
constexpr DWORD SS_REALSIZEIMAGE = 0x0800;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_GETICON = 0x0171;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;
constexpr WORD STN_CLICKED = 0;
constexpr WORD STN_DBLCLK = 1;
constexpr WORD STN_ENABLE = 2;
constexpr WORD STN_DISABLE = 3;

// ---- EDIT ------------------------------------------------------------------
#define WC_EDIT "EDIT"
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
// Several other styles depend on this one: ES_WANTRETURN and ES_AUTOVSCROLL have an effect only in
// a multiline control.
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_OEMCONVERT = 0x0400;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
constexpr UINT EM_GETSEL = 0x00B0;
// The pair is start and end, where end is one past the last selected character. Start 0 with end
// -1 selects all the text, and equal values only place the caret.
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_GETRECT = 0x00B2;
constexpr UINT EM_SETRECT = 0x00B3;
constexpr UINT EM_SCROLL = 0x00B5;
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LINEINDEX = 0x00BB;
constexpr UINT EM_LINELENGTH = 0x00C1;
constexpr UINT EM_REPLACESEL = 0x00C2;
// The caller must store the buffer's capacity in its first WORD before sending this, and the
// copied line is not null-terminated. Use the returned length to end the string.
constexpr UINT EM_GETLINE = 0x00C4;
constexpr UINT EM_LIMITTEXT = 0x00C5;
// Same number as EM_LIMITTEXT, so a switch statement can list only one of the two names.
constexpr UINT EM_SETLIMITTEXT = 0x00C5;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_LINEFROMCHAR = 0x00C9;
constexpr UINT EM_SETTABSTOPS = 0x00CB;
constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
// Comes after the changed text has been displayed, while EN_UPDATE comes before it is drawn.
// Setting the control's text from a handler raises the notification again, so such a handler needs
// a guard against recursion.
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;
constexpr WORD EN_HSCROLL = 0x0601;
constexpr WORD EN_VSCROLL = 0x0602;

// ---- LISTBOX ---------------------------------------------------------------
#define WC_LISTBOX "LISTBOX"
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
// Owner-drawn lists keep only the item data unless this is set. Without it, the value passed as
// the string to LB_ADDSTRING is stored as the item's data and the text messages have no string to
// return.
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_MULTICOLUMN = 0x0200;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x0400;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
constexpr DWORD LBS_NODATA = 0x2000;
constexpr DWORD LBS_NOSEL = 0x4000;
// Mixes list box bits from the low word with general window bits from the high word. With the
// Win32 values it is 0x0001 | 0x0002 | 0x00200000 | 0x00800000 = 0x00A00003, so it includes
// sorting: an added string may not land at the end, and the index returned by LB_ADDSTRING is the
// one to use.
constexpr DWORD LBS_STANDARD = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_SELITEMRANGEEX = 0x0183;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_GETSELCOUNT = 0x0190;
constexpr UINT LB_GETSELITEMS = 0x0191;
constexpr UINT LB_SETTABSTOPS = 0x0192;
constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SELITEMRANGE = 0x019B;
constexpr UINT LB_SETANCHORINDEX = 0x019C;
constexpr UINT LB_GETANCHORINDEX = 0x019D;
constexpr UINT LB_SETCARETINDEX = 0x019E;
constexpr UINT LB_GETCARETINDEX = 0x019F;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_INITSTORAGE = 0x01A8;
constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
constexpr LRESULT LB_OKAY = 0;
// Index 0 is a valid item, so a missing selection must be tested against LB_ERR and not against
// zero. A stored item value of -1 cannot be told from this error when it is read with
// LB_GETITEMDATA.
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD LBN_SELCANCEL = 3;
constexpr WORD LBN_SETFOCUS = 4;
constexpr WORD LBN_KILLFOCUS = 5;

// ---- COMBOBOX --------------------------------------------------------------
#define WC_COMBOBOX "COMBOBOX"
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
// The combo box kind is a two-bit value: 3 also contains the bits of CBS_SIMPLE (1) and
// CBS_DROPDOWN (2). Mask with 3 and compare, or a drop-down list will be taken for an editable
// one.
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_OEMCONVERT = 0x0080;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;
constexpr DWORD CBS_DISABLENOSCROLL = 0x0800;
constexpr DWORD CBS_UPPERCASE = 0x2000;
constexpr DWORD CBS_LOWERCASE = 0x4000;
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
constexpr UINT CB_SETITEMHEIGHT = 0x0153;
constexpr UINT CB_GETITEMHEIGHT = 0x0154;
constexpr UINT CB_SETEXTENDEDUI = 0x0155;
constexpr UINT CB_GETEXTENDEDUI = 0x0156;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETTOPINDEX = 0x015B;
constexpr UINT CB_SETTOPINDEX = 0x015C;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
// The codes do not line up with those of the list box beyond the first two: 4 is CBN_KILLFOCUS
// here but LBN_SETFOCUS there. A shared WM_COMMAND handler has to know which control sent the code
// before interpreting it.
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_EDITUPDATE = 6;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
// The user has accepted a choice, whereas CBN_SELCHANGE may also come while merely moving through
// the open list. CBN_SELENDCANCEL means the choice should be dropped.
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD CBN_SELENDCANCEL = 10;

// ---- SCROLLBAR and the scroll bars of windows --------------------------------
#define WC_SCROLLBAR "SCROLLBAR"
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD SBS_SIZEBOX = 0x0008;
constexpr DWORD SBS_SIZEGRIP = 0x0010;
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
// Here the hwnd passed to the scroll functions is itself a scroll bar control; with SB_HORZ and
// SB_VERT it is a window that owns standard scroll bars.
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr WORD SB_LINEUP = 0;
// Horizontal and vertical requests share their numbers, so WM_HSCROLL and WM_VSCROLL handlers can
// use the same switch. Listing both SB_LINEUP and SB_LINELEFT in one switch would give duplicate
// cases.
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
// Sent repeatedly while the thumb is dragged, with only 16 bits for the position in the message.
// For ranges beyond that, read nTrackPos through GetScrollInfo with SIF_TRACKPOS.
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
// Adds up to 0x01 | 0x02 | 0x04 | 0x10 = 0x17. SIF_DISABLENOSCROLL is left out because it does not
// select a field but asks for an unneeded bar to be disabled instead of hidden.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
constexpr UINT ESB_ENABLE_BOTH = 0;
constexpr UINT ESB_DISABLE_LTUP = 1;
constexpr UINT ESB_DISABLE_RTDN = 2;
constexpr UINT ESB_DISABLE_BOTH = 3;
// Set cbSize and fMask before each use; the mask decides which other fields are read or filled.
// The highest position the thumb can reach is nMax - nPage + 1 when nPage is above zero: range 0
// to 99 with a page of 10 stops at 90. nTrackPos is only meaningful when reading.
typedef struct tagSCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
} SCROLLINFO, *LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// ---- trackbar --------------------------------------------------------------
#define TRACKBAR_CLASS "msctls_trackbar32"
constexpr DWORD TBS_AUTOTICKS = 0x0001;
constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD TBS_HORZ = 0x0000;
constexpr DWORD TBS_TOP = 0x0004;
constexpr DWORD TBS_BOTTOM = 0x0000;
// Shares its bit with TBS_TOP, and TBS_RIGHT and TBS_BOTTOM are both 0. Whether the bit means top
// or left depends on TBS_VERT.
constexpr DWORD TBS_LEFT = 0x0004;
constexpr DWORD TBS_RIGHT = 0x0000;
constexpr DWORD TBS_BOTH = 0x0008;
constexpr DWORD TBS_NOTICKS = 0x0010;
constexpr DWORD TBS_ENABLESELRANGE = 0x0020;
constexpr DWORD TBS_FIXEDLENGTH = 0x0040;
constexpr DWORD TBS_NOTHUMB = 0x0080;
constexpr DWORD TBS_TOOLTIPS = 0x0100;
constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_GETTIC = WM_USER + 3;
constexpr UINT TBM_SETTIC = WM_USER + 4;
constexpr UINT TBM_SETPOS = WM_USER + 5;
// Packs minimum and maximum into the two 16-bit halves of lParam. Larger limits have to go through
// TBM_SETRANGEMIN and TBM_SETRANGEMAX, which take a full value each.
constexpr UINT TBM_SETRANGE = WM_USER + 6;
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;
constexpr UINT TBM_CLEARTICS = WM_USER + 9;
constexpr UINT TBM_SETSEL = WM_USER + 10;
constexpr UINT TBM_SETSELSTART = WM_USER + 11;
constexpr UINT TBM_SETSELEND = WM_USER + 12;
constexpr UINT TBM_GETNUMTICS = WM_USER + 16;
constexpr UINT TBM_GETSELSTART = WM_USER + 17;
constexpr UINT TBM_GETSELEND = WM_USER + 18;
constexpr UINT TBM_CLEARSEL = WM_USER + 19;
constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
constexpr UINT TBM_GETLINESIZE = WM_USER + 24;
constexpr UINT TBM_GETTHUMBRECT = WM_USER + 25;
constexpr UINT TBM_GETCHANNELRECT = WM_USER + 26;
// The TB_ codes 0 to 8 match the SB_ codes because a trackbar reports through WM_HSCROLL and
// WM_VSCROLL. The parent uses the window handle in lParam to tell it from a scroll bar.
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// ---- up-down ---------------------------------------------------------------
#define UPDOWN_CLASS "msctls_updown32"
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr DWORD UDS_HOTTRACK = 0x0100;
// The packed form holds the maximum in the low word and the minimum in the high word, the reverse
// of TBM_SETRANGE. UDM_SETRANGE32 takes them as separate parameters, minimum first. A minimum
// above the maximum is allowed and reverses the direction of the arrows.
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;
constexpr UINT UDM_SETBUDDY = WM_USER + 105;
constexpr UINT UDM_GETBUDDY = WM_USER + 106;
constexpr UINT UDM_SETACCEL = WM_USER + 107;
constexpr UINT UDM_GETACCEL = WM_USER + 108;
constexpr UINT UDM_SETBASE = WM_USER + 109;
constexpr UINT UDM_GETBASE = WM_USER + 110;
constexpr UINT UDM_SETRANGE32 = WM_USER + 111;
constexpr UINT UDM_GETRANGE32 = WM_USER + 112;
constexpr UINT UDM_SETPOS32 = WM_USER + 113;
constexpr UINT UDM_GETPOS32 = WM_USER + 114;
constexpr int UD_MAXVAL = 0x7fff;
// The range is symmetric, so the lower limit is -32767 and not the smallest 16-bit value, -32768.
constexpr int UD_MINVAL = -UD_MAXVAL;
constexpr UINT UDN_FIRST = (UINT)-721;
constexpr UINT UDN_DELTAPOS = (UINT)-722;
// Sent before the position changes: iPos is the current value and iDelta the proposed step, so
// position 5 with delta 1 would lead to 6. The parent may alter iDelta, or return nonzero to
// refuse the change. As hdr comes first, lParam can be read as an NMHDR until the code is known.
typedef struct tagNMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
} NMUPDOWN, *LPNMUPDOWN;

// ---- tab control -----------------------------------------------------------
#define WC_TABCONTROL "SysTabControl32"
constexpr DWORD TCS_TABS = 0x0000;
constexpr DWORD TCS_BOTTOM = 0x0002;
constexpr DWORD TCS_BUTTONS = 0x0100;
constexpr DWORD TCS_MULTILINE = 0x0200;
constexpr DWORD TCS_FIXEDWIDTH = 0x0400;
constexpr DWORD TCS_TOOLTIPS = 0x4000;
constexpr DWORD TCS_FOCUSNEVER = 0x8000;
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_GETITEM = TCM_FIRST + 5;
constexpr UINT TCM_SETITEM = TCM_FIRST + 6;
constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_HITTEST = TCM_FIRST + 13;
// Converts in the direction given by wParam: TRUE turns a wanted display area into the size of the
// whole control, FALSE turns the control's rectangle into the area left for page contents.
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_SETITEMSIZE = TCM_FIRST + 41;
constexpr UINT TCM_GETROWCOUNT = TCM_FIRST + 44;
constexpr UINT TCM_GETCURFOCUS = TCM_FIRST + 47;
constexpr UINT TCM_SETCURFOCUS = TCM_FIRST + 48;
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_IMAGE = 0x0002;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCIF_STATE = 0x0010;
// TCIS_DISABLED is this layer's own state: a disabled tab is drawn grey and cannot be selected.
constexpr DWORD TCIS_BUTTONPRESSED = 0x0001;
constexpr DWORD TCIS_HIGHLIGHTED = 0x0002;
constexpr DWORD TCIS_DISABLED = 0x0100;
constexpr UINT TCN_FIRST = (UINT)-550;
constexpr UINT TCN_KEYDOWN = (UINT)-550;
constexpr UINT TCN_SELCHANGE = (UINT)-551;
// Comes before the selection moves, and a nonzero answer keeps the old tab. TCN_SELCHANGE comes
// afterwards and cannot refuse it, so validation of a page belongs in this one.
constexpr UINT TCN_SELCHANGING = (UINT)-552;
constexpr UINT TCHT_NOWHERE = 1;
constexpr UINT TCHT_ONITEMICON = 2;
constexpr UINT TCHT_ONITEMLABEL = 4;
// The union of the icon and label bits, 2 | 4 = 6, so test it with a bitwise and: a hit normally
// reports just one of them.
constexpr UINT TCHT_ONITEM = 6;
// The TCIF_ bits in mask select which fields take part, and fields without their bit are ignored.
// When reading text, pszText must already point to a buffer of cchTextMax characters.
typedef struct tagTCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEM, *LPTCITEM, TC_ITEM;
typedef struct tagTCHITTESTINFO {
    POINT pt;
    UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;

// ---- image lists (a tab control keeps one for its items) --------------------
struct _IMAGELIST;
// The structure is left incomplete on purpose of the type system: callers can pass the handle
// around but cannot reach into it or copy the object.
typedef struct _IMAGELIST* HIMAGELIST;
#define CLR_NONE ((COLORREF)0xFFFFFFFF)
#define CLR_DEFAULT ((COLORREF)0xFF000000)

// ---- tree view -------------------------------------------------------------
#define WC_TREEVIEW "SysTreeView32"
struct _TREEITEM;
typedef struct _TREEITEM* HTREEITEM;
// These markers are negative numbers cast to handles, placed at the very top of the address range
// where no item lives. They may be passed as a parent or insertion position but must not be
// dereferenced.
#define TVI_ROOT ((HTREEITEM)(ULONG_PTR)-0x10000)
#define TVI_FIRST ((HTREEITEM)(ULONG_PTR)-0x0FFFF)
#define TVI_LAST ((HTREEITEM)(ULONG_PTR)-0x0FFFE)
#define TVI_SORT ((HTREEITEM)(ULONG_PTR)-0x0FFFD)
// A marker pointer, not text. The tree then asks its parent for the text with TVN_GETDISPINFO when
// it needs it, so code that walks items must check for -1 before treating the pointer as a string.
#define LPSTR_TEXTCALLBACK ((LPSTR)-1)
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_CHILDRENCALLBACK = -1;
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_TRACKSELECT = 0x0200;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;
constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_INSERTITEM = TV_FIRST + 0;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETITEM = TV_FIRST + 12;
constexpr UINT TVM_SETITEM = TV_FIRST + 13;
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_SORTCHILDREN = TV_FIRST + 19;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_SORTCHILDRENCB = TV_FIRST + 21;
constexpr UINT TVM_SETITEMHEIGHT = TV_FIRST + 27;
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
// Holds a state image index in bits 12 to 15, counted from 1, with 0 meaning no image. With
// TVS_CHECKBOXES, 0x1000 is an unchecked box and 0x2000 a checked one, so shift right by 12 to get
// the index.
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
// Equal to TVE_COLLAPSE | TVE_EXPAND, so compare the action for equality after masking; a plain
// bit test for expand would also match a toggle.
constexpr UINT TVE_TOGGLE = 0x0003;
// A modifier to be used with TVE_COLLAPSE: the child items are removed as well, so handles to them
// become invalid.
constexpr UINT TVE_COLLAPSERESET = 0x8000;
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
// The caret item is the selected one. With TVM_GETNEXTITEM this value reads the selection and with
// TVM_SELECTITEM it changes it.
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;
constexpr UINT TVSIL_NORMAL = 0;
constexpr UINT TVSIL_STATE = 2;
constexpr UINT TVN_FIRST = (UINT)-400;
constexpr UINT TVN_SELCHANGING = (UINT)-401;
constexpr UINT TVN_SELCHANGED = (UINT)-402;
constexpr UINT TVN_GETDISPINFO = (UINT)-403;
constexpr UINT TVN_SETDISPINFO = (UINT)-404;
constexpr UINT TVN_ITEMEXPANDING = (UINT)-405;
constexpr UINT TVN_ITEMEXPANDED = (UINT)-406;
constexpr UINT TVN_BEGINDRAG = (UINT)-407;
constexpr UINT TVN_BEGINRDRAG = (UINT)-408;
constexpr UINT TVN_DELETEITEM = (UINT)-409;
constexpr UINT TVN_KEYDOWN = (UINT)-412;
constexpr UINT TVC_UNKNOWN = 0;
constexpr UINT TVC_BYMOUSE = 1;
constexpr UINT TVC_BYKEYBOARD = 2;
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// Evaluates to 0x02 | 0x04 | 0x40 = 0x46. Indent, button and the space to the right are not
// included, so a click on the expand button does not count as a hit on the item.
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;
// The TVIF_ bits in mask choose the fields, and stateMask additionally chooses which bits of state
// are affected. To make an item bold, set TVIS_BOLD in both state and stateMask; otherwise the bit
// is not applied.
typedef struct tagTVITEM {
    UINT mask;
    HTREEITEM hItem;
    UINT state;
    UINT stateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
} TVITEM, *LPTVITEM, TV_ITEM;
typedef struct tagTVINSERTSTRUCT {
    HTREEITEM hParent;
    HTREEITEM hInsertAfter;
    TVITEM item;
} TVINSERTSTRUCT, *LPTVINSERTSTRUCT, TV_INSERTSTRUCT;
// Which half is filled depends on the notification: a selection change uses itemOld and itemNew, a
// deletion uses itemOld, and expanding or dragging uses itemNew. ptDrag is in client coordinates
// of the tree.
typedef struct tagNMTREEVIEW {
    NMHDR hdr;
    UINT action;
    TVITEM itemOld;
    TVITEM itemNew;
    POINT ptDrag;
} NMTREEVIEW, *LPNMTREEVIEW, NM_TREEVIEW;
typedef struct tagTVDISPINFO {
    NMHDR hdr;
    TVITEM item;
} NMTVDISPINFO, *LPNMTVDISPINFO, TV_DISPINFO;
// The caller sets pt in client coordinates; the tree writes flags and hItem back. hItem is null
// when the point is on no item.
typedef struct tagTVHITTESTINFO {
    POINT pt;
    UINT flags;
    HTREEITEM hItem;
} TVHITTESTINFO, *LPTVHITTESTINFO;
// Receives the lParam values stored with the two items, not their handles, plus the lParam of
// TVSORTCB. Items therefore need an lParam from which their order can be worked out.
typedef int (*PFNTVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
typedef struct tagTVSORTCB {
    HTREEITEM hParent;
    PFNTVCOMPARE lpfnCompare;
    LPARAM lParam;
} TVSORTCB, *LPTVSORTCB;

// ---- tooltips --------------------------------------------------------------
#define TOOLTIPS_CLASS "tooltips_class32"
constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
// Says that uId in TOOLINFO is a window handle and the whole window is the tool, in which case
// rect is not used.
constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
// Lets the tooltip watch the tool window's mouse messages by itself. Without it the program has to
// pass them on with TTM_RELAYEVENT or no tip will appear.
constexpr UINT TTF_SUBCLASS = 0x0010;
constexpr UINT TTF_TRACK = 0x0020;
constexpr UINT TTF_ABSOLUTE = 0x0080;
constexpr UINT TTF_TRANSPARENT = 0x0100;
constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;
constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_ADDTOOL = WM_USER + 4;
constexpr UINT TTM_DELTOOL = WM_USER + 5;
constexpr UINT TTM_NEWTOOLRECT = WM_USER + 6;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLINFO = WM_USER + 8;
constexpr UINT TTM_SETTOOLINFO = WM_USER + 9;
constexpr UINT TTM_HITTEST = WM_USER + 10;
constexpr UINT TTM_GETTEXT = WM_USER + 11;
constexpr UINT TTM_UPDATETIPTEXT = WM_USER + 12;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_GETCURRENTTOOL = WM_USER + 15;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_UPDATE = WM_USER + 29;
constexpr UINT TTN_FIRST = (UINT)-520;
constexpr UINT TTN_GETDISPINFO = (UINT)-520;
// Older name for TTN_GETDISPINFO with the same value, so only one of them can appear as a case in
// a switch.
constexpr UINT TTN_NEEDTEXT = (UINT)-520;
constexpr UINT TTN_SHOW = (UINT)-521;
constexpr UINT TTN_POP = (UINT)-522;
// hwnd and uId together identify a tool, so later updates and removal must give the same pair as
// TTM_ADDTOOL did. Set cbSize before sending.
typedef struct tagTOOLINFO {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
} TOOLINFO, *LPTOOLINFO, TTTOOLINFO;
typedef struct tagNMTTDISPINFO {
    NMHDR hdr;
    LPSTR lpszText;
    // Room for 79 characters and the terminating null. Longer text should be supplied by pointing
    // lpszText at a buffer that outlives the handler, not at a local array.
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFO, *LPNMTTDISPINFO, TOOLTIPTEXT, *LPTOOLTIPTEXT;

// ---- progress bar ----------------------------------------------------------
#define PROGRESS_CLASS "msctls_progress32"
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;
// Carries both limits as 16-bit halves of lParam, so a range such as 0 to 100000 needs
// PBM_SETRANGE32.
constexpr UINT PBM_SETRANGE = WM_USER + 1;
constexpr UINT PBM_SETPOS = WM_USER + 2;
constexpr UINT PBM_DELTAPOS = WM_USER + 3;
constexpr UINT PBM_SETSTEP = WM_USER + 4;
constexpr UINT PBM_STEPIT = WM_USER + 5;
constexpr UINT PBM_SETRANGE32 = WM_USER + 6;
constexpr UINT PBM_GETRANGE = WM_USER + 7;
constexpr UINT PBM_GETPOS = WM_USER + 8;
constexpr UINT PBM_SETBARCOLOR = WM_USER + 9;
constexpr UINT PBM_SETBKCOLOR = 0x2001;
typedef struct tagPBRANGE {
    int iLow;
    int iHigh;
} PBRANGE, *PPBRANGE;

// ---- menus -----------------------------------------------------------------
constexpr UINT MF_INSERT = 0x0000;
// The MF_ values overlap and depend on the call: 0x0080 is MF_CHANGE, MF_HILITE and MF_END, 0x0100
// is MF_APPEND and MF_OWNERDRAW, and 0x1000 is MF_REMOVE and MF_DEFAULT.
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
// Zero, so an item is looked up by command id unless MF_BYPOSITION is given. Forgetting that flag
// makes a position such as 2 be searched for as command id 2.
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_MOUSESELECT = 0x8000;
constexpr UINT MF_END = 0x0080;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
// Makes TrackPopupMenu return the chosen command id, or 0 if nothing was chosen, instead of a
// success flag. Command ids used this way must therefore not be 0.
constexpr UINT TPM_RETURNCMD = 0x0100;

VEXTERN_C_BEGIN

// ---- resources ---------------------------------------------------------------
// A module's handle is the base address its object is loaded at (the
// executable's for a null handle). Each module's resource scripts are compiled
// into it and registered with the layer when the module is loaded.
VAPI HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type);
// The sequence is FindResource, then LoadResource, then LockResource for the bytes. The size has
// to be asked for separately with SizeofResource, from the HRSRC and not from the loaded handle.
VAPI HGLOBAL LoadResource(HMODULE module, HRSRC res);
VAPI LPVOID LockResource(HGLOBAL data);
VAPI DWORD SizeofResource(HMODULE module, HRSRC res);
// Copies string `id` (Windows-1252) into buffer, truncated to size - 1 bytes;
// returns the length copied, 0 when there is no such string. With size 0 the
// buffer receives a pointer to the read-only string itself.
VAPI int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
// The caller owns the new menu: it must be destroyed with DestroyMenu unless it is attached to a
// window, which then destroys it along with itself.
VAPI HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
VAPI HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);

// One compiled resource, as the resource compiler emits them. Type and name
// are a number (nameIsString 0) or an upper-case string.
typedef struct tagVRESOURCE {
    // Type comes before name here, while FindResource takes the name first. Both are pointers, so
    // swapping them compiles without complaint.
    const char* type;  // MAKEINTRESOURCE(n) or a string
    const char* name;  // MAKEINTRESOURCE(n) or a string
    const BYTE* data;
    // The byte count of data, needed because the data is raw bytes and may contain zeros or lack a
    // terminator.
    DWORD size;
} VRESOURCE;
// Registers the resources of the module that contains `addressInModule`;
// called by the code the resource compiler generates, once per module.
VAPI void Resources_RegisterModule(const void* addressInModule, const VRESOURCE* table, int count);
VAPI void Resources_UnregisterModule(const void* addressInModule);
// The handle of the module containing an address (its load base), and the executable's.
VAPI HMODULE Resources_ModuleOfAddress(const void* address);
VAPI HMODULE Resources_ExecutableModule(void);

// ---- dialogs -----------------------------------------------------------------
VAPI INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
// Returns at once with a modeless dialog, whose messages the caller's own loop must route through
// IsDialogMessage for Tab and Enter to work. DialogBoxParam instead runs its own loop and returns
// the value given to EndDialog.
VAPI HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
VAPI HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc);
// For modal dialogs only: it records the result and lets the modal loop finish, so the window
// still exists when this returns. A modeless dialog is closed with DestroyWindow.
VAPI BOOL EndDialog(HWND dialog, INT_PTR result);
// Meant for window procedures of private dialog classes. It calls the dialog procedure itself, so
// calling it from a DLGPROC would recurse.
VAPI LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// TRUE means the message has already been handled, including dispatch; translating or dispatching
// it again would process it twice.
VAPI BOOL IsDialogMessage(HWND dialog, LPMSG msg);
VAPI UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
VAPI BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
// A return of 0 can be a real zero or unreadable text; only *translated tells them apart. With
// isSigned set, the result has to be cast to int to recover a negative number.
VAPI UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
VAPI BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
VAPI BOOL CheckDlgButton(HWND dialog, int id, UINT check);
VAPI UINT IsDlgButtonChecked(HWND dialog, int id);
// Clears the buttons whose ids lie from firstId to lastId and checks checkId, so the ids of a
// radio group need to be consecutive, with no unrelated control between them.
VAPI BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
VAPI LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);
VAPI HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
VAPI HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Converts dialog units to pixels using the dialog's font: x * baseX / 4 and y * baseY / 8. With
// base units of 8 by 16, a 50 by 14 button becomes 100 by 28 pixels.
VAPI BOOL MapDialogRect(HWND dialog, LPRECT rect);
VAPI LONG GetDialogBaseUnits(void);

// ---- scroll bars -------------------------------------------------------------
VAPI int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
VAPI BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
VAPI int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
VAPI int GetScrollPos(HWND hwnd, int bar);
VAPI BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
VAPI BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
VAPI BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
VAPI BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// ---- menus -------------------------------------------------------------------
VAPI HMENU CreateMenu(void);
VAPI HMENU CreatePopupMenu(void);
VAPI BOOL DestroyMenu(HMENU menu);
// With MF_POPUP, idOrPopup holds a submenu handle, which is why it is pointer-sized. The submenu
// then belongs to this menu and is destroyed with it, so it must not be destroyed separately.
VAPI BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
VAPI BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text);
VAPI BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
VAPI HMENU GetSubMenu(HMENU menu, int position);
VAPI int GetMenuItemCount(HMENU menu);
// Gives (UINT)-1 for an item that opens a submenu, as such an item has no command id; use
// GetSubMenu for it.
VAPI UINT GetMenuItemID(HMENU menu, int position);
VAPI int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
// Returns (UINT)-1 for a missing item, which has all bits set, so check for it before testing
// flags such as MF_CHECKED. For a submenu the low byte holds the flags and the next byte its item
// count.
VAPI UINT GetMenuState(HMENU menu, UINT item, UINT flags);
VAPI BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
VAPI DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// The menu that was attached before is not destroyed, so fetch it with GetMenu first if it is no
// longer needed. A null menu removes the bar.
VAPI BOOL SetMenu(HWND hwnd, HMENU menu);
VAPI HMENU GetMenu(HWND hwnd);
// x and y are screen coordinates, so a client position from a mouse message must be converted
// first.
VAPI BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* reserved2);
VAPI BOOL EndMenu(void);

VEXTERN_C_END
