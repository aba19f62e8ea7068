// What the Boolean plug-in "booleen.dll" exports: its three operations (451
// orient/check/clean, 452 measures, 453 Boolean operation), found by the
// host through MainEntryPoint's records, and the diagnostic-drawing sink.
#pragma once

#include "sdk/plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// Boolean operation `op` (0 union ... 6 symmetric difference) of object A
// and object B (layer slots and object indices); `command` is the undo
// command id. 1 once the engine succeeded and the result was written.
VAPI int Booleen_Do(int op, int layerA, int objectA, int layerB, int objectB, int command);
// Volume, side of the cube of that volume and centre of gravity of a closed object.
VAPI int Booleen_Contenance(int layer, int object, float* volume, float* cubeSide, float* centre);
// Orients (check 0, clean 0), checks (1, 0) or cleans (1, 1) the selected
// facets of the layer in that slot; reports in the status bar.
VAPI void Booleen_OrientMat(int layer, int check, int clean, int command);

// Pens of the diagnostic drawing: solid black, dotted black, grey, white,
// green, and the wide black pen of the orientation's open edges.
enum { BOOL_PEN_BLACK, BOOL_PEN_DOT, BOOL_PEN_GREY, BOOL_PEN_WHITE, BOOL_PEN_GREEN, BOOL_PEN_WIDE };

// Where the engine's diagnostic lines go (open edges, cut lines, faulty
// facets). By default onto the drawing window in the current view; a sink
// receives the world points and the pen.
typedef struct BoolDrawSink {
    void (*line)(int pen, const float p[3], const float q[3]);
} BoolDrawSink;
// Null puts back the drawing window.
VAPI void BoolDebug_SetSink(const BoolDrawSink* sink);

#ifdef __cplusplus
}
#endif
