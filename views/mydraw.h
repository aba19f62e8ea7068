// The off-screen drawing surface: a screen-sized 16-bit 5-5-5 bottom-up DIB
// section in a memory DC, the current drawing colour as a surface pixel, and
// the line rasteriser the layer painters use to write pixels directly.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MyDrawSurface {
    int32_t iHeight;         // rows
    int32_t iStride;         // bytes per row
    int32_t iBitsPerPixel;   // 16
    int32_t iBytesPerPixel;  // 2
    uint8_t* pBits;          // row 0 of memory is the bottom row of the picture
    int32_t iWidth;          // pixels per row: the rasteriser never writes beyond it
} MyDrawSurface;

// Draws from the pen position (iMyDrawPenX, iMyDrawPenY) to (x2, y2), the end
// pixel excluded; clip 1 cuts the line to `rect` first. The pen always moves
// to the end point. Returns 1.
typedef int (*MyDrawLineProc)(int x2, int y2, const RECT* rect, int clip);

extern MyDrawSurface sMyDrawSurface;
extern HDC hdcMyDraw;
extern MyDrawLineProc pfnMyDrawLine;
extern uint32_t dwMyDrawPixel;
extern int iMyDrawPenX, iMyDrawPenY;

int MyDraw_CreateSurface(void);
void MyDraw_RecreateSurface(void);
void MyDraw_FreeSurface(void);
uint32_t MyDraw_SetColor(int index);
// 5-5-5 pixel of an RGB colour.
uint32_t MyDraw_PackRGB(COLORREF colour);
// Pixel (x, y) of the picture, y downward; 0 outside the surface.
uint16_t MyDraw_GetPixel(int x, int y);
// Node marks of a layer straight into the surface, clipped by the layer's
// screen class (1 crossing the rectangle: clipped; 2 inside: not).
struct Layer;
void MyDraw_NodeLayer(struct Layer* layer, const RECT* clip);
// Fills the whole surface with one pixel value.
void MyDraw_Fill(uint32_t pixel);

#ifdef __cplusplus
}
#endif
