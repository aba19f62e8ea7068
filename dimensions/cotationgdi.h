// Small drawing helpers shared by the dimension painter and the end-mark
// and hatch painter: the rounding of screen coordinates and the palette
// colour of a style's colour index.
#pragma once

#include "platform/windows.h"

#include "model/extrema.h"

namespace cotgdi {

constexpr float kPi = 3.14159265358979f;

inline int Trunc(float v) { return Model_TruncToInt(v); }

inline COLORREF PaletteColour(int index) { return PALETTEINDEX(static_cast<WORD>(index < 0 ? 0 : index & 0xFF)); }

}  // namespace cotgdi
