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
// Dialog 328 "Thermoformage" and dialog 150 "Maping altimétrique".
enum {
    DLG_THERMOFORM = 328,
    IDC_THERMO_AXIS_U = 300,  // names of the plane's two axes beside the sizes
    IDC_THERMO_AXIS_V = 301,
    IDC_THERMO_WIDTH = 302,
    IDC_THERMO_HEIGHT = 303,
    IDC_THERMO_STEPS_X = 304,
    IDC_THERMO_STEPS_Y = 305,
    IDC_THERMO_TENSION = 306,
    IDC_THERMO_LAYER = 307,
    DLG_MAPPING = 150,
    IDC_MAPPING_LAYER = 1039,
    IDC_MAPPING_TENSION = 1273,
};

// The two dialogs on the caller's variables; IDOK or IDCANCEL.
int Thermoform_EditSettings(float* width, float* height, int* stepsX, int* stepsY, float* tension, int* layer);
int Mapping_EditSettings(int* layer, float* tension);
// The height interpolated at the point from the terrain's nodes in the plane
// of the current view; work holds one double per terrain node.
double Polygon_InterpolateHeight(float x, float y, float z, float tension, const Layer* terrain, double* work);
