// Drawing of dimensions: a layer's dimensions per kind (extension lines,
// dimension lines, angle arcs, fills and hatches), the end marks, leaders
// and hatch lines they share with the pattern drawing and the palette's
// preview, and the texts with their field codes. Sizes are paper sizes in
// hundredths of a millimetre turned into pixels of the current medium.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#include "views/linestyle.h"

#include "dimensions/cds.h"

// Drawing flags beyond the paint flags they come with.
enum {
    COTDRAW_NOT_SURFACE = 0x2,  // lines always through GDI pens
    COTDRAW_PRINTING = 0x8,     // printer coordinates, print scale, no frames
    COTDRAW_PREVIEW = 0x10      // not the drawing window's surface either
};

// One hundredth of a millimetre in inches.
#define COTATION_INCH_PER_UNIT 0.00039371368f

#ifdef __cplusplus
extern "C" {
#endif

// Every dimension visible and the view-scale ratio 1 while the palette
// draws its preview.
extern int bCotationPreview;

float Cotation_CalculViewScaleRatio(int flags);
// Paper length (1/100 mm) in pixels along the medium's horizontal resolution.
float Cotation_PaperToPixels(float length, float ratio);

// The angle dimension's arc on screen from four projected nodes (two lines)
// and the placement point: centre, the two ray ends on the arc, the start
// and end angles (screen, a0 < a1) and the radius. 0 when the lines do not meet.
int Cotation_CalculAngleArc(const Node* n0, const Node* n1, const Node* n2, const Node* n3, const Node* place,
                            float centre[2], float ray0[2], float ray1[2], float* a0, float* a1, float* radius);

void Cotation_DrawLayer(HDC dc, Layer* layer, int flags, const RECT* update, const RECT* view);

// End mark with its tip at (x, y); angle (radians, y up) points from the tip
// into the line it ends.
void Cotation_DrawArrow(HDC dc, int x, int y, int kind, float angle, const CotationPen* pen, float arrowAngle,
                        float arrowLength, float circleRadius, float flagSize, int flags);
// Leader from the anchor (world point in *point) through the style's points
// (model units, relative to the anchor); *point ends as its last point.
void Cotation_DrawDesignator(HDC dc, const CotationDesignatorStyle* style, const float* points, Node* point, int flags,
                             const RECT* view);
// One family of parallel lines filling the outline of the node entries,
// only what crosses `clip` (the drawn rectangle) made and drawn when it is
// given. The record is a dash pattern with the family's origin and shift in
// its last fields (see Cotation_SetHatchRecord).
void Cotation_DrawHatchLines(HDC dc, Layer* layer, const int32_t* entries, int count, float angle, float spacing,
                             int colour, float width, const LineStyle* record, int flags, const RECT* clip,
                             float originX, float originY);
int Cotation_ClipSegment(const RECT* rect, float* x1, float* y1, float* x2, float* y2);
// A family's line record: the dashes (or none), the along-line origin x0,
// the across-line origin y0 and the shift dx of each next line.
void Cotation_SetHatchRecord(LineStyle* record, const float* dashes, int count, float x0, float y0, float dx);
float Cotation_GetHatchRecordY0(const LineStyle* record);
// The record of a pen's line type (0 solid, n the line style n - 1).
void Cotation_PenRecord(LineStyle* record, int lineType);

// The text of one dimension. first and second (null for fills and texts)
// hold world points including the dimension's displacement.
void Cotation_DrawText(HDC dc, Layer* layer, Cotation* c, const CDS* style, const Node* first, const Node* second,
                       float value, float angle, int flags, const RECT* view);

// Field codes of a text format expanded for a dimension of `kind`: value
// (length, area or radians), the first node (model units) for the
// coordinate codes. toleranceSpaces are put after the value of "\M";
// *valueLine and *valueEnd (byte offset in the result) tell where the value
// ends, -1 when the text has none. The result is allocated (AllocPtr2_).
char* Cotation_ExpandText(const char* format, const CDS* style, int kind, float value, const float firstNode[3],
                          int toleranceSpaces, int* valueLine, int* valueEnd);
// The value of "\M" in a unit, rounded and formatted as the style says.
void Cotation_FormatValue(char* out, int size, const CDS* style, int kind, float value, int unit);

#ifdef __cplusplus
}
#endif
