// The dialogs where the parameters of a rotation, a scaling and a
// translation of the selection are typed instead of dragged. Each works on
// the caller's variables and returns IDOK or IDCANCEL; the caller
// registers the layers and applies the transform.
#pragma once

// Dialog 447 "Translation Numérique": the three steps, with the distance
// along the last measured vector.
int Numeric_EditTranslation(float* dx, float* dy, float* dz);
// Dialog 448 "Rotation Numérique": the angle in degrees; with `orthogonal`
// 1, the axis code (0 Z, 1 X, 2 Y) and its position (a, b) in the two other
// coordinates; with 0, the axis through the two points.
int Numeric_EditRotation(float* angle, int* orthogonal, float* a, float* b, float* axis, float* x1, float* y1,
                         float* z1, float* x2, float* y2, float* z2);
// Dialog 449 "Homothétie Numérique": the three factors, about the
// barycentre (flag 1) or about the node (x, y, z).
int Numeric_EditHomothetie(int* barycentre, float* fx, float* fy, float* fz, float* x, float* y, float* z);
