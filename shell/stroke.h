// Mouse gestures: a free stroke drawn with a button held, coded as a chain of
// eight directions and matched against the gestures the user gave commands.
// The drawing window and the key-bindings editor record strokes through here.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

VEXTERN_C_BEGIN

// A stroke: client coordinates of the window it was drawn in, and once
// computed the direction code (0 up, 2 right, 4 down, 6 left, odd codes the
// diagonals) of each piece between two successive points.
struct Stroke {
    int32_t count;
    POINT* points;   // count points
    int32_t* codes;  // count - 1 codes, or null until computed
};

// Appends a point; from the second on, the new piece is drawn inverted on the
// window (drawn again, it is erased).
void Stroke_AddPoint(HWND window, struct Stroke* stroke, int x, int y);
// Draws the whole stroke inverted. With animate 1 it waits 100 ms after each
// piece while messages keep flowing, which plays the gesture back.
void Stroke_Draw(HWND window, const struct Stroke* stroke, int animate);
void Stroke_Free(struct Stroke* stroke);
// Codes the pieces; count - 1, or 0 with fewer than two points.
int Stroke_CalculDirections(struct Stroke* stroke);
// The direction code of one piece (screen y downwards).
int Stroke_DirectionCode(int dx, int dy);
// The command row whose gesture is nearest the coded stroke, or -1 when none
// is near enough or two are equally near.
int Stroke_Recognize(const struct Stroke* stroke);
// The gesture drawn in the drawing window: its points as the mouse moves,
// erasing it when the button is released, then the command it stands for
// (0 when none; the gesture is emptied either way).
void Stroke_GestureAddPoint(HWND window, int x, int y);
void Stroke_GestureErase(HWND window);
int Stroke_GestureRecognize(void);

// Closeness of two code chains: their edit distance over the sum of their
// lengths; 0 for identical chains.
float Stroke_Distance(const int32_t* stored, int storedCount, const int32_t* drawn, int drawnCount);

VEXTERN_C_END
