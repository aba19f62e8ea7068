// Segment drawing: a layer's wireframe (GDI pens, batched polylines, or the
// off-screen surface's rasteriser), single segments, construction rays, wide
// printer lines and the dashed-line painter every styled line goes through;
// also the list of line styles.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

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

enum { LINESTYLE_STORED_SIZE = 80, LINESTYLE_MAX_LENGTHS = 16 };

// The 80-byte stored form, little-endian; reading keeps the count of lengths
// within 0..16.
void LineStyle_ToStored(const LineStyle* style, uint8_t out[LINESTYLE_STORED_SIZE]);
void LineStyle_FromStored(LineStyle* style, const uint8_t in[LINESTYLE_STORED_SIZE]);
// Replaces every style with a copy of `styles` (count 0 leaves none). 1 done,
// 0 when memory ran out (the table is then empty).
int LineStyle_SetAll(const LineStyle* styles, int count);

// The five line attributes of a layer; -1 in a field leaves it unchanged
// when a whole group or every layer is edited at once.
typedef struct LineAttrs {
    int32_t iColor;
    int32_t iScreenWidth;
    int32_t iPrintWidth;
    int32_t iLineType;
    int32_t iPenNumber;
} LineAttrs;

// Layer choices of the line-attribute editor besides a layer number.
#define LINEATTRS_GROUP (-1)
#define LINEATTRS_ALL (-2)

// One hundredth of a millimetre in inches (the inch taken as 2.5399168 cm).
#define HUNDREDTH_MM_INCH 0.00039371368f

// The pen of a layer's segments: its screen width plus `extra`, or its print
// width on the current medium when drawFlags has 0x8; its drawing colour.
HPEN Layer_CreatePen(const Layer* layer, int extra, int drawFlags);
// The palette index a layer is drawn in: its colour, or black or white when
// the colour looks the same as the background of the point of view.
int Layer_GetDrawColorIndex(const Layer* layer);
void Vector_DrawLayer(HDC dc, Layer* layer, int drawFlags, const RECT* rect);
void Vector_DrawOne(Layer* layer, int index, HDC dc);
void Vector_DrawBetweenNodes(Layer* layer, int a, int b, int extra, int invert, HDC dc);
void Vector_DrawThickLine(HDC dc, int x1, int y1, int x2, int y2, int width);
int Vector_DrawStyledLine(HDC dc, float x1, float y1, float x2, float y2, const LineStyle* pattern, float factor,
                          int lineIndex, const RECT* clip, int clipState, float originX, float originY);
int Vector_ProjectRay(const Node* a, const Node* b, int* x1, int* y1, int* x2, int* y2, int drawFlags);
void Vector_DrawConstructionRays(HDC dc, Layer* layer, int drawFlags, const RECT* rect);

// The ten styles every new document starts with.
void EditLine_InitDefaultStyles(void);
// Style editor on a copy of style n; IDOK (the copy written back) or IDCANCEL.
int LineStyle_Edit(HWND owner, int n);
// Line attributes of the layers; IDOK or IDCANCEL.
int Graphism_EditLayerLines(void);

// The style editor's reading of its six fields (null or non-numeric text
// for an empty field): the lengths typed replace the style's, and the first
// field without a number ends the pattern.
void LineStyle_ReadFields(LineStyle* style, const char* const fields[6]);
// Applies the editor's result to the layers of the range: with `choice` a
// group or all choice, the fields of `shared` that are not -1; with a layer
// number, every layer whose snapshot (one per slot from iFirstLayer) differs
// from it. Undo registered as the answers allow. Layers changed.
int LineAttrs_Apply(int choice, const LineAttrs* shared, const LineAttrs* snapshot);

// 1 when the layer's segments go through the off-screen rasteriser into dc.
int Vector_DrawsOffScreen(HDC dc, const Layer* layer, int drawFlags);

#ifdef __cplusplus
}
#endif
