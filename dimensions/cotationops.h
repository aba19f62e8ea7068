// What the user does with dimensions: creating them from picked points in
// the palette's style, picking them on screen, and the commands on the
// selected dimensions (delete, restyle, reset, reorder, force a value, scale
// their texts, align, break, turn hatches into geometry).
#pragma once

#include "sdk/commandids.h"

#include "views/linestyle.h"

#include "dimensions/cds.h"
#include "dimensions/cotation.h"
#include "tools/clickpoint.h"

// Flag bit of a dimension marked by Cotation_MarkSelected.
enum { COTATION_FLAG_MARK = 0x2 };

#ifdef __cplusplus
extern "C" {
#endif

extern int iCotationLastPickLayer;
extern int iCotationLastPickIndex;

// Appends the dimensions made from the n picked points with the style
// (copied), or the palette's style when it is null; see the kinds for a.
int Cotation_Add(Layer* layer, int a, int select, int n, const ClickPoint* points, const CDS* style);
void Cotation_InsertIndex(CDS* cds);

int Cotation_HitTest(int x, int y, Layer* layer, int index);
int Cotation_PickAtPoint(int x, int y, int* layerSlot, int* index);

void Cotation_DeleteSelected(void);
void Cotation_ForceStandard(void);
void Cotation_ModifySelected(void);
void Cotation_ForceValue(void);
void Cotation_ShowStatus(Layer* layer, int index);
void Cotation_MarkSelected(Layer* layer);
int Cotation_ChangeOrder(int command);
void Cotation_ScaleSelectedText(int enlarge);
void Cotation_AlignSelected(void);
int Cotation_BreakMultiple(void);

// The last steps of the dimension tools, on the points the tool picked:
// creation (a = the measured node count) and the drags of the selected
// dimensions by the vector from the second last point to the last.
int Cotation_CreateFromPoints(Layer* layer, int a, int n, const ClickPoint* points);
void Cotation_MoveSelectedBy(const float v[3], int lines);

// 1 when some layer of the range has selected dimensions; with notAll,
// only a selection that leaves some of its layer's dimensions out counts.
int Cotation_AnySelected(int notAll);
// Registers for undo every layer of the range with selected dimensions
// (unlocked only, or leaving some out, as asked); 0 when the user refused.
int Cotation_RegisterSelected(int command, int mask, int unlockedOnly, int notAll);

// Turns the selected hatches and pattern fills into nodes and segments.
void Motif_TransferToModel(void);
void Motif_TransferHatch(const CDS* style, const Cotation* c, Layer* layer);
void Motif_TransferPattern(const CDS* style, const Cotation* c, Layer* layer);
void Motif_ClipLines(Layer* layer, const int32_t* nodes, int count, float angle, float spacing, int colour,
                     const LineStyle* record, int ratioFlags, float originX, float originY);
void Motif_AddDashedSegment(float x1, float y1, float x2, float y2, const LineStyle* record, float ratio, int line,
                            float originX, float originY, int colour, Layer* layer);

#ifdef __cplusplus
}
#endif
