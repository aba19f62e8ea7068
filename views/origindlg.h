// The dialog of the new origin of the model space (the move itself is
// model/optimize.h).
#pragma once

enum : int { DLG_ORIGIN = 333 };
enum : int { IDC_ORIGIN_X = 300, IDC_ORIGIN_Y = 301, IDC_ORIGIN_Z = 302, IDC_NEW_ORIGIN = 303, IDC_BARYCENTRE = 304 };

// Shows the point (x, y, z) and the choice between it and the centre of the
// shown geometry; OK stores the typed point and the choice (barycentre 1).
// IDOK or IDCANCEL.
int Origin_Dialog(float* x, float* y, float* z, int* barycentre);
