// Node marks: a cross or a small square with a white centre in the node
// colour, drawn over the wireframe at paint time and on the spot when a tool
// adds a node.
#include "views/nodemarks.h"

#include <algorithm>
#include <cstdio>

#include "skarnel/skarnel.h"

#include "model/camera.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/utils.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/numfield.h"
#include "views/windowdc.h"

// Draws the marks of a layer's nodes and reports one node in the status bar. MarkStrokes turns a
// style and a centre into line segments and hands them to a callback, so batched, stroke-by-stroke
// and single-mark drawing share one geometry. Node_DrawLayer skips hidden nodes and sends the
// segments either singly or through a static StrokeBatch, while Node_DrawMark handles one node.
// Both take the centre from Node_MarkCentre and the look from the two globals here.
int iNodeStyle = NODE_STYLE_SQUARE;
int iNodeColour = 31;

namespace {

constexpr int kDarkColourThreshold = 128;
constexpr int kBatchPoints = 16384;
constexpr int kBatchLines = kBatchPoints / 2;

// Two-point polylines collected for one PolyPolyline call.
struct StrokeBatch {
    HDC dc;
    POINT points[kBatchPoints];
    DWORD counts[kBatchLines];
    int nbLine = 0;

    void Add(int x1, int y1, int x2, int y2)
    {
        // The room check comes before the write: the last line that fits has nbLine 8191 and fills
        // points 16382 and 16383, the end of the array. The next call flushes first and starts
        // again at point 0.
        if (nbLine == kBatchLines)
            Flush();
        points[2 * nbLine] = {x1, y1};
        points[2 * nbLine + 1] = {x2, y2};
        counts[nbLine++] = 2;
    }
    void Flush()
    {
        if (nbLine)
            PolyPolyline(dc, points, counts, static_cast<DWORD>(nbLine));
        nbLine = 0;
    }
};

// The strokes of one mark, as GDI draws them (the end point excluded).
template <typename Stroke> void MarkStrokes(int style, int x, int y, Stroke stroke)
{
    // The ends lie one pixel too far because the end pixel is not drawn: from x + 2 to x - 3 the
    // stroke covers x + 2 down to x - 2, five pixels, and the other diagonal does the same.
    if (style == NODE_STYLE_CROSS) {
        stroke(x + 2, y + 2, x - 3, y - 3);
        stroke(x - 2, y + 2, x + 3, y - 3);
    } else if (style == NODE_STYLE_SQUARE) {
        // Each side draws two pixels and leaves its far corner to the next side, so the four
        // strokes make the ring of eight pixels round (x, y) and leave the centre free.
        stroke(x - 1, y - 1, x + 1, y - 1);
        stroke(x + 1, y - 1, x + 1, y + 1);
        stroke(x + 1, y + 1, x - 1, y + 1);
        stroke(x - 1, y + 1, x - 1, y - 1);
    }
}

bool ShowsNodes() { return pCurPov && (pCurPov->uFlags & POV_SHOW_NODES); }

}  // namespace

extern "C" {

POINT Node_MarkCentre(const Node* node)
{
    constexpr int kFar = 1 << 30;
    return POINT{std::clamp(Model_TruncToInt(node->sx), -kFar, kFar),
                 std::clamp(Model_TruncToInt(node->sy), -kFar, kFar)};
}

void Node_DrawLayer(HDC dc, Layer* layer, int drawFlags, const RECT*)
{
    if (!dc || !layer || !layer->pNode || (layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE)
        return;
    if (iNodeStyle != NODE_STYLE_CROSS && iNodeStyle != NODE_STYLE_SQUARE)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(static_cast<WORD>(iNodeColour)));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const COLORREF white = RGB(255, 255, 255);
    if (drawFlags & 0x2) {
        // Plotters take the strokes one by one.
        for (int i = 0; i < layer->iNbNode; ++i) {
            const Node& n = layer->pNode[i];
            if (n.uFlags & NODE_HIDDEN)
                continue;
            const POINT c = Node_MarkCentre(&n);
            MarkStrokes(iNodeStyle, c.x, c.y, [dc](int x1, int y1, int x2, int y2) {
                MoveToEx(dc, x1, y1, nullptr);
                LineTo(dc, x2, y2);
            });
            if (iNodeStyle == NODE_STYLE_SQUARE)
                SetPixel(dc, c.x, c.y, white);
        }
    } else {
        // Large layers: thousands of marks per call rather than one call per stroke.
        static StrokeBatch batch;
        // The batch is static, about 160 KB with its two arrays, and outlives the call, so its DC
        // and count must be set afresh before the first Add.
        batch.dc = dc;
        batch.nbLine = 0;
        for (int i = 0; i < layer->iNbNode; ++i) {
            const Node& n = layer->pNode[i];
            if (n.uFlags & NODE_HIDDEN)
                continue;
            const POINT c = Node_MarkCentre(&n);
            MarkStrokes(iNodeStyle, c.x, c.y, [](int x1, int y1, int x2, int y2) { batch.Add(x1, y1, x2, y2); });
            if (iNodeStyle == NODE_STYLE_SQUARE)
                SetPixel(dc, c.x, c.y, white);
        }
        // Sends the lines still waiting. It must run while the pen is selected, since GDI strokes
        // with the pen selected at the time of the call.
        batch.Flush();
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void Node_DrawMark(Layer* layer, int index, HDC dc)
{
    if (!layer || layer->iNbNode <= 0)
        return;
    // Resolved after the empty-layer test, so a negative index gives an existing last node: -1
    // with 12 nodes becomes 11.
    if (index < 0)
        index = layer->iNbNode - 1;
    if (index >= layer->iNbNode)
        return;
    DrawWindowDc window(dc);
    dc = window.get();
    if (!dc)
        return;
    const POINT c = Node_MarkCentre(&layer->pNode[index]);
    const int x = c.x, y = c.y;
    if (ShowsNodes()) {
        HPEN pen = CreatePen(PS_SOLID, 1, PALETTEINDEX(static_cast<WORD>(iNodeColour)));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MarkStrokes(iNodeStyle, x, y, [dc](int x1, int y1, int x2, int y2) {
            MoveToEx(dc, x1, y1, nullptr);
            LineTo(dc, x2, y2);
        });
        if (iNodeStyle == NODE_STYLE_SQUARE)
            SetPixel(dc, x, y, RGB(255, 255, 255));
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    } else {
        bool dark = pCurPov && Palette_ColorUnderLevel(PALETTEINDEX(static_cast<WORD>(pCurPov->iBackColor1)),
                                                       kDarkColourThreshold);
        SetPixel(dc, x, y, dark ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
}

void Node_ShowStatus(Layer* layer, int index)
{
    if (!layer) {
        InvariantBox(__FILE__, __LINE__);
        return;
    }
    if (index < 0 || index >= layer->iNbNode)
        return;
    const Node& n = layer->pNode[index];
    char coords[3][64];
    const float values[3] = {n.x, n.y, n.z};
    // FloatToString returns the same static buffer each time, so each coordinate is copied out
    // before the next call; otherwise all three would show Z.
    for (int k = 0; k < 3; ++k) {
        std::snprintf(coords[k], sizeof coords[k], "%s", FloatToString(values[k], 1, iPrecision));
    }
    char layerWord[256], nodeWord[256];
    std::snprintf(layerWord, sizeof layerWord, "%s", LS(25980));
    std::snprintf(nodeWord, sizeof nodeWord, "%s", LS(26180));
    char text[1024];
    std::snprintf(text, sizeof text, "%s=%i %s=%i  X=%s  Y=%s  Z=%s", layerWord, layer->iNum, nodeWord, index,
                  coords[0], coords[1], coords[2]);
    Main_SetStatusText(text);
    Layer_AutoChangeCur(layer);
}

}  // extern "C"
