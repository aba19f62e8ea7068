// The settings dialogs of the drawing window: its background (kept in the
// point of view), the construction grid and the colours of the axes, and the
// grid sized to the model without a dialog.
#pragma once

#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

// Dialog 357 on a copy of the current point of view's background; OK writes
// it back. IDOK or IDCANCEL.
int Fond_EditBackground(void);
// Dialog 306 on the grid settings; IDOK or IDCANCEL.
int Grid_EditSettings(void);
// The grid area, steps and plane positions from the shown layers' extents.
void Grid_FitToModel(void);
// Dialog 351 on the three axis colours; IDOK or IDCANCEL.
int Axes_EditColours(void);

// The pattern picker of the background's pattern kind: owner, current
// pattern; the chosen pattern or -1. The hatching module sets it at start-up.
typedef int (*Fond_PatternChooser)(HWND owner, int current);
void Fond_SetPatternChooser(Fond_PatternChooser chooser);

#ifdef __cplusplus
}
#endif
