// Small drawing helpers shared by the dimension painter and the end-mark
// and hatch painter: the rounding of screen coordinates, the width of a
// pen and the palette colour of a style's colour index.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/windows.h"

#include "model/extrema.h"

namespace cotgdi {

constexpr float kPi = 3.14159265358979f;

inline int Trunc(float v) { return Model_TruncToInt(v); }

// A pen's width in pixels from its paper width in pixels: at least 1, and
// at most 2^20, wider than any medium. At a view scale far below the zoom a
// paper width comes out at trillions of pixels, past what an int holds.
inline int PenWidth(float pixels)
{
    return pixels >= 1.0f && std::isfinite(pixels) ? int(std::min(pixels, float(1 << 20))) : 1;
}

inline COLORREF PaletteColour(int index) { return PALETTEINDEX(static_cast<WORD>(index < 0 ? 0 : index & 0xFF)); }

}  // namespace cotgdi
