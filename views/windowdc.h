// A device context to draw on the spot: the caller's when it gives one, else
// the drawing window's own with the program's palette realised, put back and
// released when it goes out of scope.
#pragma once

#include "platform/windows.h"

#include "skarnel/skarnel.h"

#include "views/draw.h"

class DrawWindowDc {
  public:
    explicit DrawWindowDc(HDC given = nullptr) : dc_(given)
    {
        if (dc_ || !hwndDraw)
            return;
        dc_ = own_ = GetDC(hwndDraw);
        if (own_ && hPalette) {
            oldPalette_ = SelectPalette(own_, hPalette, TRUE);
            RealizePalette(own_);
        }
    }
    ~DrawWindowDc()
    {
        if (!own_)
            return;
        if (oldPalette_)
            SelectPalette(own_, oldPalette_, TRUE);
        ReleaseDC(hwndDraw, own_);
    }
    DrawWindowDc(const DrawWindowDc&) = delete;
    DrawWindowDc& operator=(const DrawWindowDc&) = delete;
    HDC get() const { return dc_; }

  private:
    HDC dc_ = nullptr;
    HDC own_ = nullptr;
    HPALETTE oldPalette_ = nullptr;
};
