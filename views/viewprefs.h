// The preferences that the interface layers read. The shell's preference
// store reads them at start-up over these defaults, edits them and writes
// them back at quit.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern int bEditAutoSelect;    // an edit field under the mouse takes the focus and selects its text
extern int bCrosshairOnGrids;  // the cross-hair is drawn out to the grids
extern int bInteractiveBoxes;  // moving views draw layer boxes only

// 1 while the interactive camera runs with bInteractiveBoxes on: views then
// draw layer boxes only.
int ViewPrefs_InteractiveBoxes(void);

#ifdef __cplusplus
}
#endif
