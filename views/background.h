// View backgrounds: solid and vertically graded fills from a palette colour,
// the 15-band ramp between two colours, and the background of the point of
// view (ramps, gradients, pattern, clipboard picture).
#pragma once

#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

// kind 0 solid, 1 dark at the top, 2 light at the top; other kinds draw nothing.
void Shade_FillBackground(HDC dc, const RECT* rect, int index, int kind);
void Shade_FillRamp(HDC dc, const RECT* rect, int hue1, int lightness1, int saturation1, int hue2, int lightness2,
                    int saturation2);
void Draw_Background(const RECT* rect, HDC dc);
// The background of `pov` painted over `rect` as the drawing window would
// show it there; a clipboard picture drawn at its size is scaled by `rect`
// against `window` when given (a miniature of the window).
struct Pov;
void Draw_BackgroundIn(HDC dc, const RECT* rect, const struct Pov* pov, const SIZE* window);

#ifdef __cplusplus
}
#endif
