// The built-in defaults of the interface's preferences.
#include "views/viewprefs.h"

#include "skarnel/skarnel.h"

int bEditAutoSelect = 1;
int bCrosshairOnGrids = 0;
int bInteractiveBoxes = 0;

int ViewPrefs_InteractiveBoxes(void) { return bFlag[XMODE_CAMERA] && bInteractiveBoxes == 1; }
