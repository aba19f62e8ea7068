// Services of the modules above the views (tools, dimensions, shell) that
// the drawing window's mouse handling and tool feedback call. Each module
// fills its entries when it starts; an entry left empty means that module
// is not part of the program, and what depends on it does nothing.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "model/toolstate.h"

#ifdef __cplusplus
extern "C" {
#endif

// Tools the drawing window starts itself.
enum {
    DRAWTOOL_POLYGON_SELECT = 1,  // selection by a polygon (select tool 5)
    DRAWTOOL_TRANSLATE = 2,       // directed translation of the selection by its node
    DRAWTOOL_DRAG_COTATION = 3,   // dragging the selected dimensions
    DRAWTOOL_DRAG_COTATION2 = 4   // the same with Ctrl
};

typedef struct DrawServices {
    // tools
    void (*startTool)(int which);
    int (*numericVisible)(void);
    void (*numericUpdate)(const ClickPoint* point, const float* reference, const float* previous);
    // curves: pick (slot and object index), and draw a curve of a kind (1
    // open and 2 closed spline, 3 Bezier, 6 open and 7 closed fitted) through
    // screen points (x, y pairs) with the DC's pen and mix mode; pass 0 shows
    // and 1 erases feedback that a mouse move may cut short, -1 draws whole
    int (*curvePickAtPoint)(int x, int y, int* slot, int* object);
    void (*curveDraw)(HDC dc, const float* xy, int count, int kind, int pass);
    // every curve of a layer with the layer's pen, while the model paints
    void (*curveDrawLayer)(HDC dc, Layer* layer, int flags, const RECT* view);
    void (*curveToggleSelection)(int slot, int object);
    void (*objectManagerReset)(int flags);
    // dimensions
    int (*cotationPickAtPoint)(int x, int y, int* slot, int* index);
    int (*cotationHitTest)(Layer* layer, int index, int x, int y);
    int (*cotationIsVisible)(Layer* layer, int index);
    int (*cotationScreenFrame)(Layer* layer, int index, POINT* frame);
    int (*cotationIsSelected)(int slot, int index, int* position);
    int (*cotationAddToSelection)(Layer* layer, int index, int selectNodes, int toggle);
    int (*cotationKind)(Layer* layer, int index);
    void (*cotationSelectionToDialog)(void);
    void (*cotationShowStatus)(Layer* layer, int index);
    // arc of an angle dimension through the tool's points and the cursor:
    // centre (2 floats, screen), radius, first and second angle, start point
    int (*cotationAngleArc)(const ClickPoint* points, int count, const ClickPoint* cursor, float* centre, float* radius,
                            float* angle1, float* angle2, POINT* start);
    // shell
    int (*commandIsAllowed)(int command);
    void (*strokeAddPoint)(HWND hwnd, int x, int y);
    void (*strokeErase)(HWND hwnd);
    int (*strokeRecognize)(void);  // command id, or 0 (the stroke is emptied)
} DrawServices;

extern DrawServices drawServices;

#ifdef __cplusplus
}
#endif
