// Dialog bars: floating tool windows that hold the host's own panels. The
// host hands a record in, the library keeps a private copy per bar window and
// hands the (possibly moved, resized or hidden) copies back as records.
#pragma once

#include "skarnel/skarnel.h"

// One panel of a dialog bar; 124 bytes when stored.
struct XDialogItemInfo {
    int32_t id;
    uint32_t style;
    int32_t x, y;  // relative to the content origin
    int32_t width, height;
    char className[100];  // class name or alias; empty makes no window
};
static_assert(sizeof(XDialogItemInfo) == 124);

// A dialog bar; 164 bytes when stored in an environment file.
struct XDialogInfo {
    int32_t visible;
    int32_t type;  // also the bar's control id and its caption's tooltip id
    uint32_t flags;
    char name[100];
    int32_t itemCount;
    XDialogItemInfo* items;
    RECT reserved;  // the host's, handed back unchanged
    RECT frame;     // inclusive, screen; left INT_MAX until placed
    WNDPROC proc;   // the host's procedure for the bar's messages
    unsigned char reserved2[8];
};

// Dialog-bar flag bits beyond the toolbar ones.
inline constexpr uint32_t XDB_FLOATING = 0x100, XDB_HAS_FLOAT = 0x200, XDB_RESIZABLE = 0x400;
inline constexpr uint32_t XDB_CAPTION_LEFT = 0x10000, XDB_CAPTION_TOP = 0x20000;
inline constexpr int32_t XDB_UNPLACED = 2147483647;

inline constexpr int kDialogRecordSize = 164;
inline constexpr int kDialogItemRecordSize = 124;

VEXTERN_C_BEGIN
VAPI HWND XDialog_Create(HWND host, XDialogInfo* record);
VAPI int XDialog_Delete(HWND bar);
VAPI int XDialog_DeleteAll(void);
VAPI int XDialog_GetInfo(XDialogInfo* out);
VAPI int XDialog_SetVisible(HWND bar, int visible);
VAPI BOOL XDialog_IsVisible(HWND bar);
VAPI void XDialog_AllEnable(int enable);
VAPI void XDialog_AllRedraw(void);
VAPI void XDialog_ChangeAllParentWindowOwner(HWND owner);
VAPI void XDialog_ChangeSize(HWND bar, int x, int y, int width, int height, int flags);
VAPI void XDialog_GetClientOrg(HWND bar, POINT* origin);
VAPI void XDialog_GetFrameSize(const XDialogInfo* record, SIZE* size);
VEXTERN_C_END

// Shifts floating dialog bars back inside the host's free client area.
void XDialog_KeepInside(void);
// The record copy a dialog bar window carries, or null.
VAPI XDialogInfo* XDialog_Record(HWND bar);

// Stored forms (environment files): 32-bit little-endian fields in declaration
// order; the pointer fields are stored as 0 and read back as null.
VAPI void XDialog_StoreRecord(const XDialogInfo& record, unsigned char* out);
VAPI void XDialog_LoadRecord(const unsigned char* in, XDialogInfo* record);
VAPI void XDialogItem_StoreRecord(const XDialogItemInfo& item, unsigned char* out);
VAPI void XDialogItem_LoadRecord(const unsigned char* in, XDialogItemInfo* item);
