// Test scene for the drawing tests; see scene.h.
#include "tests/support/scene.h"

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/linestyle.h"
#include "views/paint.h"
#include "views/pov.h"

#include "shell/modelwiring.h"

namespace vtest {

namespace {
// pLineStyle is pointed at this array, so it needs static storage: the style has to outlive
// buildTestScene. freeTestScene clears the pointer and the count but has nothing to free here.
LineStyle sceneStyles[1];
HPALETTE scenePalette = nullptr;
}  // namespace

Layer* addLayer(int number, int colour)
{
    Layer* layer = Layer_Create(number, 0);
    if (!layer)
        return nullptr;
    layer->iColor = colour;
    layer->uFlags |= LAYER_SHOWN;
    return layer;
}

// Each call adds its own pair of end nodes, so a corner is requested again for every segment that
// meets there. The two calls must keep their order: the first passes no links, the second passes
// -2 in the first link slot.
void addSegment(Layer* layer, float x1, float y1, float z1, float x2, float y2, float z2)
{
    Node_Add(layer, x1, y1, z1, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(layer, x2, y2, z2, -2, NODE_NONE, NODE_NONE, NODE_NONE, 0);
}

// The extrema of each existing layer are refreshed before Model_Calcul projects. The range
// includes iLastLayer; empty slots and a missing table are skipped.
void projectScene()
{
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i)
        if (pLayer[i])
            Model_CalculLayerExtrema(pLayer[i]);
    Model_Calcul(5, &rectDrawWin);
}

Scene buildTestScene(SceneView view, int width, int height)
{
    // The model's operations see the scene's drawing window as the program's.
    Init_ConnectModel();
    Layer_FreeTable();  // a model a test before this one left
    Layer_InitTable();
    iLayerMode = LAYER_MODE_ALL;
    // One palette serves repeated builds; it is made again only after freeTestScene has deleted it
    // and cleared the handle.
    if (!scenePalette)
        scenePalette = Palette_DefaultPalette();
    hPalette = scenePalette;
    Metrics_Reset();
    Metrics_CalculGlobales();
    flCurrentModelUnitToCm = 1.0f;
    flScreenHPixPerCm = flScreenVPixPerCm = 12.0f;
    flCurMediaHRes = flCurMediaVRes = 96.0f;

    for (int axis = 0; axis < 3; ++axis) {
        flGridOrigin[axis] = -10.0f;
        flGridSize[axis] = 20.0f;
        flGridStep[axis] = 1.0f;
        iGridSubRatio[axis] = 2;
        flGridAltitude[axis] = 0.0f;
    }
    bGridVisible = 1;
    bSubGridVisible = 0;
    bThreeGrids = 0;
    bShowAxe2D = 1;
    bShowNodesAllLayers = 0;
    bEraseDrawWin = 0;
    bShowDrawWinSize = 0;

    sceneStyles[0] = LineStyle{};
    sceneStyles[0].flLength[0] = 250.0f;
    sceneStyles[0].flLength[1] = -250.0f;
    sceneStyles[0].iNbLength = 2;
    pLineStyle = sceneStyles;
    iNbLineStyle = 1;

    Scene scene;
    scene.bottom = addLayer(1, 2);  // red
    scene.top = addLayer(2, 4);     // blue
    scene.dashed = addLayer(3, 3);  // green
    const float s = 4.0f;
    // The corners run round the square, so each joins its successor and index 3 wraps to 0: (-4,
    // 4) back to (-4, -4). With s = 4 the sides are 8 long and the upper square lies at z = 8,
    // which makes a cube of twelve segments, four in the bottom layer and eight in the top one.
    const float c[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
    for (int i = 0; i < 4; ++i) {
        const float* a = c[i];
        const float* b = c[(i + 1) % 4];
        addSegment(scene.bottom, a[0], a[1], 0.0f, b[0], b[1], 0.0f);
        addSegment(scene.top, a[0], a[1], 2 * s, b[0], b[1], 2 * s);
        addSegment(scene.top, a[0], a[1], 0.0f, a[0], a[1], 2 * s);
    }
    addSegment(scene.dashed, -9.0f, -6.0f, 0.0f, 9.0f, 7.0f, 0.0f);
    scene.dashed->pVector[0].uFlags |= VECTOR_RAY_A | VECTOR_RAY_B;
    scene.dashed->iLineType = 1;
    Layer_ChangeCur(scene.bottom, 0);

    povPers = Pov{};
    Pov_SetDefaults(&povPers);
    pCurPov = &povPers;
    // Set before the view is chosen, since Pov_DefaultCamera takes this rectangle.
    rectDrawWin = RECT{0, 0, width, height};
    if (view == SceneView::Top) {
        iLastShow = VIEW_TOP;
        iCurGrid = 0;
    } else {
        iLastShow = VIEW_PERSPECTIVE;
        iCurGrid = iPersGrid = 0;
        Pov_DefaultCamera(&povPers, &rectDrawWin);
        povPers.flTarget[0] = povPers.flTarget[1] = povPers.flTarget[2] = 0.0f;
        povPers.flDistance = 40.0f;
        // Twice the smaller side: a 400 x 300 window gives 600. Pov_Calcul follows these overrides
        // so that it works from them.
        povPers.flScreenDistance = 2.0f * static_cast<float>(width < height ? width : height);
        Pov_Calcul(&povPers, 0x2F);
    }
    bAutoScale = 0;
    bChangePovOrImage = 1;
    Model_SetWorkPlaneAxes();
    projectScene();
    return scene;
}

void freeTestScene()
{
    Layer_FreeTable();
    pLineStyle = nullptr;
    iNbLineStyle = 0;
    hPalette = nullptr;
    if (scenePalette) {
        DeleteObject(scenePalette);
        scenePalette = nullptr;
    }
}

}  // namespace vtest
