// Saving the view as a BMP picture: the size dialog that keeps the drawing
// window's proportions, the off-screen paint at the chosen size and the
// file writer with its information header.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int iBitmapWidth;  // pixels, kept between uses
extern int iBitmapHeight;

// Dialog 416; 1 on OK (sizes stored), 2 on Cancel.
int Bitmap_AskSize(void);
// Paints the view at iBitmapWidth x iBitmapHeight and writes it to path.
void Bitmap_SaveView(const char* path);
// Fills the information header of `bitmap` (and its colour table when it has
// one) into `info`, which has room for 256 colours; returns the colour count,
// or -1 when the bitmap is unusable or its image would not fit in 32 bits.
int Bitmap_MakeInfoHeader(HBITMAP bitmap, BITMAPINFO* info);

#ifdef __cplusplus
}
#endif

// Largest picture the export accepts, in bytes of pixel data: beyond it the
// paint surface and the file buffer would exhaust memory.
constexpr uint64_t BITMAP_MAX_IMAGE_BYTES = 512ull << 20;

// Bytes of one padded row and of the whole image; 0 when out of range.
uint64_t Bitmap_ImageSize(int width, int height, int bitsPerPixel);
