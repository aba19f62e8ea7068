// Painting settings with their start-up values (the preferences overwrite them).
#include "views/paint.h"

int bShowNodesAllLayers = 0;
int bShowAxe2D = 1;
int bPaintWithBitBlt = 0;
