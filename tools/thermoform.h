// Thermoforming (a grid draped over the current layer's nodes) and
// altimetric mapping (another layer's nodes lifted onto them).
#pragma once

#include "platform/windows.h"
#include "sdk/velmora_model.h"

extern float flThermoformElasticity;  // tension: the exponent of the interpolation weights, above 0
extern int iThermoformStepX;          // grid cells along the plane's first axis
extern int iThermoformStepY;          // and along its second axis
extern int iThermoformLayer;          // the layer made or mapped

// 1 thermoforming, 0 mapping: 1 when done, 0 when refused or cancelled.
int Polygon_Thermoform(int thermoform);
// Dialogs 328 and 150 on the caller's variables; IDOK or IDCANCEL.
int Thermoform_EditSettings(float* width, float* height, int* stepsX, int* stepsY, float* tension, int* layer);
int Mapping_EditSettings(int* layer, float* tension);
// The height interpolated at the point from the terrain's nodes in the plane
// of the current view; work holds one double per terrain node.
double Polygon_InterpolateHeight(float x, float y, float z, float tension, const Layer* terrain, double* work);
