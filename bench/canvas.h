// A memory DC holding a bitmap to paint into, with a palette realised in it
// when one is given (the dimensions draw in palette indices).
#pragma once

#include "platform/headless.h"

struct BenchCanvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    BenchCanvas(int width, int height, HPALETTE palette = nullptr)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        if (palette) {
            SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
    }
    ~BenchCanvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    BenchCanvas(const BenchCanvas&) = delete;
    BenchCanvas& operator=(const BenchCanvas&) = delete;
};
