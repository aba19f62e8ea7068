// Segment drawing: a layer's wireframe (GDI pens, batched polylines, or the
// off-screen surface's rasteriser), single segments, construction rays, wide
// printer lines and the dashed-line painter every styled line goes through;
// also the list of line styles.
#pragma once

#include <stdint.h>

#include "model/types.h"
#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

// A dash pattern: lengths in hundredths of a millimetre at scale 1, > 0 a
// dash, < 0 a gap. Line styles and hatch lines share this 80-byte form.
typedef struct LineStyle {
    float flLength[16];
    int32_t iNbLength;
    float flStartOffset;
    int32_t iReserved;
    float flOffsetStep;  // pattern shift per line index
} LineStyle;

extern LineStyle* pLineStyle;
extern int iNbLineStyle;

// One hundredth of a millimetre in inches (the inch taken as 2.5399168 cm).
#define HUNDREDTH_MM_INCH 0.00039371368f

void Vector_DrawLayer(HDC dc, Layer* layer, int drawFlags, const RECT* rect);
void Vector_DrawOne(Layer* layer, int index, HDC dc);
void Vector_DrawBetweenNodes(Layer* layer, int a, int b, int extra, int invert, HDC dc);
void Vector_DrawThickLine(HDC dc, int x1, int y1, int x2, int y2, int width);
int Vector_DrawStyledLine(HDC dc, float x1, float y1, float x2, float y2, const LineStyle* pattern, float factor,
                          int lineIndex, const RECT* clip, int clipState, float originX, float originY);
int Vector_ProjectRay(const Node* a, const Node* b, int* x1, int* y1, int* x2, int* y2, int drawFlags);
void Vector_DrawConstructionRays(HDC dc, Layer* layer, int drawFlags, const RECT* rect);

// 1 when the layer's segments go through the off-screen rasteriser into dc.
int Vector_DrawsOffScreen(HDC dc, const Layer* layer, int drawFlags);

#ifdef __cplusplus
}
#endif
