// OpenGL contexts on windows and memory bitmaps, in the classic pixel-format
// and rendering-context shape. Rendering goes to an off-screen framebuffer
// sized to the device context's target; SwapBuffers (and glFinish for a
// single-buffered format) copies the picture into the window or the bitmap.
#pragma once

// The platform types come first: they define APIENTRY as the GL headers expect.
// clang-format off
#include "platform/winuser.h"

#include <GL/gl.h>
#include <GL/glu.h>
// clang-format on

typedef struct tagPIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR, *LPPIXELFORMATDESCRIPTOR, *PPIXELFORMATDESCRIPTOR;

enum : DWORD {
    PFD_DOUBLEBUFFER = 0x00000001,
    PFD_STEREO = 0x00000002,
    PFD_DRAW_TO_WINDOW = 0x00000004,
    PFD_DRAW_TO_BITMAP = 0x00000008,
    PFD_SUPPORT_GDI = 0x00000010,
    PFD_SUPPORT_OPENGL = 0x00000020,
    PFD_GENERIC_FORMAT = 0x00000040,
    PFD_NEED_PALETTE = 0x00000080,
    PFD_NEED_SYSTEM_PALETTE = 0x00000100,
    PFD_SWAP_EXCHANGE = 0x00000200,
    PFD_SWAP_COPY = 0x00000400,
    PFD_SWAP_LAYER_BUFFERS = 0x00000800,
    PFD_GENERIC_ACCELERATED = 0x00001000,
    PFD_DEPTH_DONTCARE = 0x20000000,
    PFD_DOUBLEBUFFER_DONTCARE = 0x40000000,
    PFD_STEREO_DONTCARE = 0x80000000,
};
enum : BYTE { PFD_TYPE_RGBA = 0, PFD_TYPE_COLORINDEX = 1 };
enum : BYTE { PFD_MAIN_PLANE = 0 };

VEXTERN_C_BEGIN

// Index (1-based) of the offered format closest to the request; 0 when none fits.
VAPI int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd);
VAPI BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* pfd);
VAPI int GetPixelFormat(HDC hdc);

// TRUE starts making the OpenGL driver ready on a thread of its own, for a
// program that will create a context soon: the first context then waits only
// for what is left of it. Optional; the driver is made ready on first use
// anyway. A program that may end before its first context calls it with
// FALSE first, which waits for the thread: the driver's libraries must not
// be torn down at exit while they are still being loaded.
VAPI void Platform_PrepareOpenGL(BOOL start);
VAPI HGLRC wglCreateContext(HDC hdc);
VAPI BOOL wglDeleteContext(HGLRC context);
// Null context: the current context stops being current (its picture is first
// copied into its target when the format is single-buffered).
VAPI BOOL wglMakeCurrent(HDC hdc, HGLRC context);
VAPI HGLRC wglGetCurrentContext(void);
VAPI HDC wglGetCurrentDC(void);
VAPI BOOL SwapBuffers(HDC hdc);

VEXTERN_C_END
