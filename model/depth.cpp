// The depth filter of the selection; see depth.h.
#include "model/depth.h"

#include <cstring>

int bDepthFilter = 0;
float flDepthFilterMinX = 0.0f, flDepthFilterMaxX = 0.0f;
float flDepthFilterMinY = 0.0f, flDepthFilterMaxY = 0.0f;
float flDepthFilterMinZ = 0.0f, flDepthFilterMaxZ = 0.0f;
int bDepthFilterX = 0, bDepthFilterY = 0, bDepthFilterZ = 0;

int Depth_IsInFilter(const void* point)
{
    if (!bDepthFilter)
        return 1;
    float xyz[3];
    std::memcpy(xyz, point, sizeof xyz);
    const struct {
        int on;
        float min, max;
    } axes[3] = {{bDepthFilterX, flDepthFilterMinX, flDepthFilterMaxX},
                 {bDepthFilterY, flDepthFilterMinY, flDepthFilterMaxY},
                 {bDepthFilterZ, flDepthFilterMinZ, flDepthFilterMaxZ}};
    for (int i = 0; i < 3; ++i) {
        if (axes[i].on != 1)
            continue;
        // Written so that a coordinate that is not a number fails too.
        if (!(xyz[i] >= axes[i].min) || xyz[i] > axes[i].max)
            return 0;
    }
    return 1;
}
