// Basic types of Velmora's platform layer: the Win32-shaped integers, handles,
// geometry records and the few macros that are macros by nature.
// Text is single-byte Windows-1252 everywhere inside the program.
#pragma once

#include <cstddef>
#include <cstdint>

// VEXTERN_C opens the definition of an API function. GCC gives a definition
// written inside a namespace the namespace's visibility, whatever the header
// declared, so the definition carries the export mark itself.
#ifdef __cplusplus
#define VEXTERN_C extern "C" VAPI
#define VEXTERN_C_BEGIN extern "C" {
#define VEXTERN_C_END }
#else
#define VEXTERN_C VAPI
#define VEXTERN_C_BEGIN
#define VEXTERN_C_END
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY
#define VAPI __attribute__((visibility("default")))
// VAPI_TEST marks the few internals that tests and fuzz targets reach. A build
// with them (VELMORA_TEST_INTERFACE) exports these too; a build without keeps
// them inside, so the shipped libraries export their API alone.
#ifdef VELMORA_TEST_INTERFACE
#define VAPI_TEST __attribute__((visibility("default")))
#else
#define VAPI_TEST
#endif

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef float FLOAT;
typedef uint64_t DWORDLONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef DWORD COLORREF;
typedef WORD ATOM;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef LONG* LPLONG;
typedef BOOL* LPBOOL;
typedef void* HANDLE;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define DECLARE_VHANDLE(name)                                                                                          \
    struct name##__;                                                                                                   \
    typedef struct name##__* name

DECLARE_VHANDLE(HWND);
DECLARE_VHANDLE(HINSTANCE);
DECLARE_VHANDLE(HMENU);
DECLARE_VHANDLE(HDC);
DECLARE_VHANDLE(HGLRC);
DECLARE_VHANDLE(HHOOK);
DECLARE_VHANDLE(HKEY);
DECLARE_VHANDLE(HRSRC);
DECLARE_VHANDLE(HACCEL);
DECLARE_VHANDLE(HMONITOR);
typedef void* HGDIOBJ;
DECLARE_VHANDLE(HBITMAP);
DECLARE_VHANDLE(HBRUSH);
DECLARE_VHANDLE(HPEN);
DECLARE_VHANDLE(HFONT);
DECLARE_VHANDLE(HRGN);
DECLARE_VHANDLE(HPALETTE);
DECLARE_VHANDLE(HICON);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;

typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL (*WNDENUMPROC)(HWND, LPARAM);
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
typedef INT_PTR (*FARPROC)();

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT, *PPOINT;

typedef struct tagPOINTS {
    SHORT x;
    SHORT y;
} POINTS;

typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE, *LPSIZE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT, *PRECT;
typedef const RECT* LPCRECT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *LPSYSTEMTIME;

#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKELRESULT(l, h) ((LRESULT)(DWORD)MAKELONG(l, h))
#define MAKEINTRESOURCE(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define PALETTEINDEX(i) ((COLORREF)(0x01000000 | (DWORD)(WORD)(i)))
#define PALETTERGB(r, g, b) (0x02000000 | RGB(r, g, b))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))

constexpr int MAX_PATH = 260;
constexpr DWORD INFINITE = 0xFFFFFFFF;
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
