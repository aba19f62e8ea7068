// Working planes and projection systems on screen: drawing an entry, the
// toolbar combos, the new / delete popup and the projection settings dialog.
// The lists themselves are model/workplane.h.
#pragma once

#include <stdint.h>

#include "model/workplane.h"

#ifdef __cplusplus
extern "C" {
#endif

// Entry n drawn straight onto the drawing window (not XOR) until the next
// repaint: the plane's triangle, and a projection's direction segment.
void Plan_Draw(int n);
void Proj_Draw(int n);

// Toolbar combos 363 (planes) and 364 (projections): notifications 104
// (show closed), 109 (selection made) and 110 (fill the drop-down).
void Plan_ComboNotify(struct XNotify* n);
void Proj_ComboNotify(struct XNotify* n);

// Commands 592 and 559: the "new / delete" popup at the cursor.
void Plan_ShowMenu(void);
void Proj_ShowMenu(void);

// Dialog 338 over the projection settings (move 1 = projected copies, 0 =
// nodes moved; linked; facet 3, 4 or -1 for none); IDOK or IDCANCEL.
int Proj_EditSettings(int* move, int* linked, int* facet);

#ifdef __cplusplus
}
#endif
