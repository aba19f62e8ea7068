// The built-in defaults of the interface's preferences.
#include "views/viewprefs.h"

int bEditAutoSelect = 1;
int bCrosshairOnGrids = 0;
int bInteractiveBoxes = 0;
