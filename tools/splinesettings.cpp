// Curve drawing and transfer settings; see splinesettings.h.
#include "tools/splinesettings.h"

float flSplineDrawStep = 0.05f;
float flSplineTo3DStep = 0.05f;
int iPolySplitNbSegment = 2;
float flPolySplitLength = 1.0f;
float flSplinePrecision = 0.001f;
int bSplineRegularDensity = 0;
int bPolySplitByLength = 0;
