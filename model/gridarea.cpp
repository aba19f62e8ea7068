// The grid area and its steps, and the two pieces of arithmetic built on
// them that model operations need: snapping to the grid and cutting a screen
// segment to the drawing rectangle.
#include "model/gridarea.h"

#include <cmath>

#include "model/camera.h"
#include "model/extrema.h"
#include "model/hooks.h"
#include "model/utils.h"

// Holds the grid as plain globals, the arrays indexed by axis (0 x, 1 y, 2 z), and does two
// independent computations. The setters check a value before storing it, and Draw_SnapToGrid reads
// step, sub-ratio and origin afresh on each call, so a change counts from the next snap.
// Draw_ClipSegmentToRect uses none of this state and works in place on the caller's integers.
int bGridVisible = 1;
int bGridWasVisible = 1;  // the grid state an image frame put aside
float flGridStep[3] = {1.0f, 1.0f, 1.0f};
float flGridOrigin[3] = {-10.0f, -10.0f, -10.0f};
float flGridSize[3] = {20.0f, 20.0f, 20.0f};
float flGridAltitude[3] = {0.0f, 0.0f, 0.0f};
int iGridSubRatio[3] = {2, 2, 2};
int bSubGridVisible = 0;
int bThreeGrids = 0;

namespace {

float& Coord(Node& n, int axis) { return axis == 0 ? n.x : axis == 1 ? n.y : n.z; }

}  // namespace

int Grid_SetStep(int axis, float step)
{
    if (axis < 0 || axis > 2 || !std::isfinite(step) || step <= 0.0f)
        return 0;
    flGridStep[axis] = step;
    return 1;
}

int Grid_SetSubRatio(int axis, int ratio)
{
    if (axis < 0 || axis > 2 || ratio < 1)
        return 0;
    iGridSubRatio[axis] = ratio;
    return 1;
}

void Draw_SnapToGrid(Node* point)
{
    if (!point)
        return;
    const int axes[2] = {iGridAxisH, iGridAxisV};
    for (int axis : axes) {
        // An axis number outside 0 to 2 leaves the point alone; Coord would take it for z.
        if (axis < 0 || axis > 2)
            continue;
        float step = flGridStep[axis];
        if (bSubGridVisible && iGridSubRatio[axis] >= 1)
            step /= static_cast<float>(iGridSubRatio[axis]);
        // The globals can be written without the setters, so the step is tested again before it
        // divides.
        if (!std::isfinite(step) || step <= 0.0f)
            continue;
        float& c = Coord(*point, axis);
        // Steps are counted from the grid's origin, not from zero: with origin -10 and step 0.5,
        // 3.3 is 26.6 steps away, rounds to 27 and becomes 3.5.
        c = flGridOrigin[axis] + static_cast<float>(RoundToInt((c - flGridOrigin[axis]) / step)) * step;
    }
    if (pCurPov)
        Model_GetScreenCoord(point, nullptr, Model_DrawRect());
}

int Draw_ClipSegmentToRect(const RECT* r, int* x1, int* y1, int* x2, int* y2)
{
    auto rejected = [&] { return (*x1 < r->left && *x2 < r->left) || (*x1 > r->right && *x2 > r->right); };
    if (rejected() || (*y1 < r->top && *y2 < r->top) || (*y1 > r->bottom && *y2 > r->bottom))
        return 0;
    // Cut point on a horizontal side: x interpolated, truncated toward zero.
    auto cutY = [](int* xa, int* ya, int xb, int yb, int y) {
        *xa += static_cast<int>((static_cast<long long>(xb) - *xa) * (static_cast<long long>(y) - *ya) /
                                (static_cast<long long>(yb) - *ya));
        *ya = y;
    };
    // The divisor is not zero: a cut is made only when one end is beyond x and the other is not.
    auto cutX = [](int* xa, int* ya, int xb, int yb, int x) {
        *ya += static_cast<int>((static_cast<long long>(yb) - *ya) * (static_cast<long long>(x) - *xa) /
                                (static_cast<long long>(xb) - *xa));
        *xa = x;
    };
    if (*y1 < r->top)
        cutY(x1, y1, *x2, *y2, r->top);
    else if (*y2 < r->top)
        cutY(x2, y2, *x1, *y1, r->top);
    // The cut moved x as well, so both ends may now lie beside the rectangle: with left and top 0,
    // (-6, 4)-(4, -6) has become (-6, 4)-(-2, 0). The caller's coordinates stay changed even when
    // 0 is returned.
    if (rejected())
        return 0;
    if (*y1 > r->bottom)
        cutY(x1, y1, *x2, *y2, r->bottom);
    else if (*y2 > r->bottom)
        cutY(x2, y2, *x1, *y1, r->bottom);
    if (rejected())
        return 0;
    if (*x1 < r->left)
        cutX(x1, y1, *x2, *y2, r->left);
    else if (*x2 < r->left)
        cutX(x2, y2, *x1, *y1, r->left);
    if (rejected())
        return 0;
    if (*x1 > r->right)
        cutX(x1, y1, *x2, *y2, r->right);
    else if (*x2 > r->right)
        cutX(x2, y2, *x1, *y1, r->right);
    if (rejected())
        return 0;
    return 1;
}
