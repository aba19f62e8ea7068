// Brush patterns of fills: 256 tiles of 8 x 8 pixels cut from the pattern
// strip (bitmap 305, 32 tiles a row), the brush of one pattern, and the
// picker that shows all of them in a grid at the mouse pointer.
#pragma once

#include "platform/windows.h"

enum {
    BRUSH_NB_PATTERN = 256,
    BRUSH_STRIP_BITMAP = 305,
    BRUSH_PICKER_DONE = 2024,  // thread message that ends the picker's loop
    BRUSH_CELL = 21,           // grid cell, one pixel apart
    BRUSH_GRID = 16            // cells a row and a column
};

#ifdef __cplusplus
extern "C" {
#endif

// The pattern strip, loaded from the program's resources on first use.
HBITMAP Brush_GetPatternStrip(void);
// A new pattern brush of pattern n (the caller deletes it); null for a
// pattern outside 0..255.
HBRUSH Brush_MakePatternBrush(int n);
// The chosen pattern, or -1 when the user chose none.
int Brush_ChoosePattern(HWND owner, int current);
// Grid geometry of the picker: the pattern of cell (column, row) and the
// cell under a client point (-1 outside every cell).
int Brush_PatternOfCell(int column, int row);
int Brush_CellAt(int x, int y, int* column, int* row);
// Where the picker's window goes for a pointer position (x, y), kept inside the work area.
POINT Brush_PickerPosition(POINT pointer, const RECT* workArea);

#ifdef __cplusplus
}
#endif
