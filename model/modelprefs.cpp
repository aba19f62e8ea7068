// The built-in defaults of the model's preferences.
#include "model/modelprefs.h"

int bBeep = 1;
int bShowFacetSplit = 1;
int iFrontColor = 2;
int bAutoFacet = 1;
int bTriangulatedFacets = 1;
