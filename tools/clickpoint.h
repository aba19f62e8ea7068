// A picked point, shared by the drawing window's picker and the tool engine:
// world and screen position, and the node it fell on, if any.
#pragma once

#include <cstdint>

#include "model/types.h"

struct ClickPoint {
    float x, y, z;
    float sx, sy;
    Layer* pLayerIfCurrent;  // the current layer when the point is one of its nodes
    int32_t iNode;
    Layer* pLayer;  // the node's layer
    int32_t iHitKind;
};

// The five newest picks, newest first. The drawing window's picker defines it;
// until it is part of the program, readers see it as absent.
extern "C" ClickPoint pickHistory[5] __attribute__((weak));
