// A small model for drawing tests, built through the model's own calls: a
// wire cube split over two layers and a dashed construction line on a third,
// each layer in its own colour, with a grid of size 20, step 1, sub-ratio 2.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

namespace vtest {

enum class SceneView { Top, Perspective };

struct Scene {
    Layer* bottom = nullptr;  // red: the lower square of the cube
    Layer* top = nullptr;     // blue: the upper square and the four edges between
    Layer* dashed = nullptr;  // green: a construction line with a line style
};

// Fresh layer table, default palette, units, grid and point of view, the
// view set up on a width x height drawing rectangle (rectDrawWin) and the
// model projected. Call from a test fixture after the platform is reset.
Scene buildTestScene(SceneView view, int width, int height);
// Frees what buildTestScene made.
void freeTestScene();

// Adds a layer with the given number and colour; nullptr on failure.
Layer* addLayer(int number, int colour);
// Appends the segment a-b, adding the end nodes.
void addSegment(Layer* layer, float x1, float y1, float z1, float x2, float y2, float z2);
// Re-projects after the test changed the view or the model.
void projectScene();

}  // namespace vtest
