// Primitive bodies: the box, spheroid, hemispheroid, cylindroid, pyramid and
// conoid built inside an axis-aligned box, from three clicks or from typed
// sizes, with their settings; and the extent boxes of the layers that the
// interactive camera moves instead of the model.
#pragma once

#include "sdk/velmora_model.h"

#include "tools/interactive.h"

extern "C" {
extern int bPrimitiveInteractive;  // 1: the commands start their tool, 0: they ask the sizes
extern int iPrimitiveFacetSides;   // -1 no facets, 3 triangles, 4 quadrilaterals where possible
extern int bPrimitiveCreux;        // facets turned inwards
extern int iPrimitivePrecision;    // spheroids: 4 x precision nodes per ring
extern float flPrimitiveSize[3];   // the sizes last typed
}

// The precision a body may be asked for: past it the node count of a
// spheroid no longer fits a layer.
inline constexpr int kPrimitiveMaxPrecision = 1000;

// Builders, inside the box of two opposite corners (their order does not
// matter). 1, or 0 with nothing added when the box is flat or not finite or
// an array cannot grow. The new nodes end up selected.
int Biblio_Box(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1);
int Biblio_Pyramid(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1);
int Biblio_Spheroid(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1, int n);
int Biblio_Hemispheroid(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1, int n);
int Biblio_Cylindroid(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1, int n);
int Biblio_Conoid(Layer* layer, float x0, float y0, float z0, float x1, float y1, float z1, int n);

// Handlers of the primitive tools: the body in the box of the last three
// picked points.
int Interactive_CreateBox(const Script* step);
int Interactive_CreatePyramid(const Script* step);
int Interactive_CreateSpheroid(const Script* step);
int Interactive_CreateHemispheroid(const Script* step);
int Interactive_CreateCylindroid(const Script* step);
int Interactive_CreateConoid(const Script* step);

// Commands 483 to 488 without the tool: the sizes are asked and the body's
// low corner is the last clicked point.
void Biblio_CreateBodyNumeric(int command);
// Dialog 331 on three sizes, titled with the body's name. IDOK or IDCANCEL.
int Biblio_AskSizes(const char* bodyName, float* x, float* y, float* z);
// Dialog 352; without a precision its field is disabled. IDOK or IDCANCEL.
int Biblio_EditSettings(int* precision, int* facetSides, int* hollow, int* interactive, int command);
// Fills the working layer with the extent box of every displayed layer.
int Biblio_BuildExtentBoxes(void);
