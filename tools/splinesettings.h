// Settings with which curves are drawn and turned into nodes, shared by the
// curve tools, their keys and the polyline split.
#pragma once

#include "platform/windows.h"

extern "C" {
extern float flSplineDrawStep;     // parameter step of curve drawing: 1 / points per span
extern float flSplineTo3DStep;     // the same for the transfer to nodes by curvature
extern int iPolySplitNbSegment;    // portions of a regular transfer or a polyline split
extern float flPolySplitLength;    // portion length of the same, model units
extern float flSplinePrecision;    // step fraction of the length sums of a regular transfer
extern int bSplineRegularDensity;  // 1 regular transfer, 0 by curvature
extern int bPolySplitByLength;     // 1 by portion length, 0 by number of portions
}

// Dialog 346 on the settings above; IDOK or IDCANCEL.
int Spline_EditSettings(void);

// The settings dialog takes 2 to 10000 points per span.
inline constexpr int kSplineMinPointsPerSpan = 2;
inline constexpr int kSplineMaxPointsPerSpan = 10000;

INT_PTR CALLBACK Spline_SettingsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
