// Drawing the selection. Every mark is an inversion, so drawing the same
// selection twice leaves the window as it was: callers erase the marks,
// change the selection, and draw them again.
#include "views/selectiondraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/facetselect.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/utils.h"
#include "model/vector.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/gesture.h"
#include "views/linestyle.h"

namespace {

// Shows the node and facet selections by inverting pixels, and draws normals and edges on request.
// Selection_Draw walks the layers for the node marks, then passes the same device context to the
// facet fill and to the cotation hook, stopping at the first of these two that returns 0. No
// record is kept of what is on screen, so an erasing call has to find the same selection,
// projection and layer flags as the call that drew. Functions that need the program's palette pair
// GetDrawDC with ReleaseDrawDC, which puts the old palette back before the context is released.
bool Outside(const Layer* layer) { return (layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE; }

// Far off screen (or not projected yet): nothing to invert.
bool OnScreen(const Node& node) { return std::fabs(node.sx) < 1e8f && std::fabs(node.sy) < 1e8f; }

// A node at (100.7, 50.2) inverts pixels 98 to 102 across and 48 to 52 down.
void InvertMark(HDC dc, const Node& node) { PatBlt(dc, int(node.sx) - 2, int(node.sy) - 2, 5, 5, DSTINVERT); }

// The drawing window's device context with the program's palette, or null
// when there is no drawing window.
HDC GetDrawDC(HPALETTE* oldPalette)
{
    *oldPalette = nullptr;
    if (!hwndDraw)
        return nullptr;
    HDC dc = GetDC(hwndDraw);
    // Stays null in *oldPalette when the program has no palette, which tells ReleaseDrawDC that
    // there is nothing to put back.
    if (dc && hPalette) {
        *oldPalette = SelectPalette(dc, hPalette, FALSE);
        RealizePalette(dc);
    }
    return dc;
}

void ReleaseDrawDC(HDC dc, HPALETTE oldPalette)
{
    if (oldPalette)
        SelectPalette(dc, oldPalette, FALSE);
    ReleaseDC(hwndDraw, dc);
}

// Lets the facet drawing leave before it takes a device context or creates a brush.
bool AnyFacetSelection()
{
    if (!pLayer)
        return false;
    for (int i = iFirstLayer; i <= iLastLayer; ++i)
        if (pLayer[i] && pLayer[i]->iNbFacetSelection > 0 && pLayer[i]->pFacetSelection)
            return true;
    return false;
}

}  // namespace

int Selection_DrawLayer(HDC dc, const Layer* layer, int first)
{
    // Nothing to draw still counts as success, since 0 is kept for an interrupted or failed
    // drawing.
    if (!dc || !layer || Outside(layer))
        return 1;
    for (int i = 0; i < layer->iNbSelection; i++) {
        int n = layer->pSelection[i];
        if (n < 0 || n >= layer->iNbNode)
            continue;
        const Node& node = layer->pNode[n];
        // OnScreen also rejects NaN, for which its comparisons are false, and keeps the casts to
        // int within range.
        if ((node.uFlags & NODE_HIDDEN) || !OnScreen(node))
            continue;
        // An index listed twice in the selection would be inverted twice and so show no mark.
        InvertMark(dc, node);
        // The frame belongs to entry 0 alone: if that node was skipped above, it does not pass to
        // the next one.
        if (i == 0 && first == 1) {
            // An 11 x 11 frame two pixels thick about the reference node.
            int x = int(node.sx), y = int(node.sy);
            // The four strips must not overlap, because a pixel inverted twice would look
            // untouched. The top covers rows y-5 and y-4, the bottom y+4 and y+5, and the sides
            // only rows y-3 to y+3 between them.
            PatBlt(dc, x - 5, y - 5, 11, 2, DSTINVERT);
            PatBlt(dc, x - 5, y + 4, 11, 2, DSTINVERT);
            PatBlt(dc, x - 5, y - 3, 2, 7, DSTINVERT);
            PatBlt(dc, x + 4, y - 3, 2, 7, DSTINVERT);
        }
    }
    return 1;
}

extern "C" int Selection_Draw(HDC dc)
{
    HDC own = nullptr;
    if (!dc) {
        if (!hwndDraw)
            return 1;
        dc = own = GetDC(hwndDraw);
        if (!dc)
            return 0;
    }
    int first = 1;
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        const Layer* layer = pLayer[i];
        if (!layer || layer->iNbSelection <= 0)
            continue;
        Selection_DrawLayer(dc, layer, first);
        // The first layer with a selection uses up the frame, even if Selection_DrawLayer drew
        // nothing because the layer is outside.
        first = 0;
    }
    int ok = 1;
    if (!Facet_DrawSelection(dc))
        ok = 0;
    if (ok && !Model_Hooks().cotationDrawSelection(dc))
        ok = 0;
    if (own)
        ReleaseDC(hwndDraw, own);
    return ok;
}

void Selection_InvertNodeMarks(const Layer* layer, const int* nodes, int count)
{
    if (!layer || !nodes || count <= 0)
        return;
    HPALETTE oldPalette;
    HDC dc = GetDrawDC(&oldPalette);
    if (!dc)
        return;
    // Draws the plain mark without the reference frame, whatever the position of the node in the
    // selection.
    for (int i = 0; i < count; ++i)
        if (nodes[i] >= 0 && nodes[i] < layer->iNbNode)
            InvertMark(dc, layer->pNode[nodes[i]]);
    ReleaseDrawDC(dc, oldPalette);
}

int Selection_ChooseRingDirection(Layer* layer, const int32_t* ring, int count)
{
    if (!hwndDraw || !layer || !ring || count <= 0)
        return 0;
    // Sends the mouse input to the drawing window, whose handle the click test below compares.
    SetCapture(hwndDraw);
    bool reversed = false, running = true;
    long pos = 0;
    // Set back by one full period so that the first node shows on the first pass instead of after
    // 151 ms.
    DWORD last = GetTickCount() - 151;
    while (running) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Only paint messages are dispatched. The others taken from the queue are dropped, so
            // no posted command can run while the selection is being changed here.
            if (msg.message == WM_PAINT)
                DispatchMessage(&msg);
            else if (msg.message == WM_KEYDOWN)
                reversed = !reversed;
            else if (msg.message == WM_LBUTTONDOWN && msg.hwnd == hwndDraw)
                running = false;
            else if (msg.message == WM_QUIT) {
                // The quit message has been removed from the queue, so it is posted again for the
                // outer message loop.
                PostQuitMessage(int(msg.wParam));
                running = false;
            }
        }
        if (!running)
            break;
        if (GetTickCount() - last >= 151) {
            last = GetTickCount();
            // Erases, changes, then redraws. This relies on the selection's marks being on screen
            // when the function is called, and leaves the last node's mark on screen at return.
            Selection_Draw(nullptr);
            Selection_SetNodes(layer, &ring[pos], 1);
            Selection_Draw(nullptr);
            // Adding count keeps the index positive when stepping back: with 5 nodes and pos 0, -1
            // % 5 is -1, and (-1 + 5) % 5 gives 4.
            pos = ((pos + (reversed ? -1 : 1)) % count + count) % count;
        }
        Sleep(10);
    }
    ReleaseCapture();
    return reversed ? 1 : 0;
}

extern "C" int Facet_DrawSelectionInRect(HDC dc, const RECT* rect)
{
    if (!AnyFacetSelection())
        return 1;
    HPALETTE oldPalette = nullptr;
    HDC own = nullptr;
    if (!dc) {
        dc = own = GetDrawDC(&oldPalette);
        if (!dc)
            return 1;
    }
    RECT clip{};
    if (rect)
        clip = *rect;
    else if (hwndDraw)
        GetClientRect(hwndDraw, &clip);
    else
        clip = rectDrawWin;

    int oldFill = SetPolyFillMode(dc, WINDING);
    // XOR makes the second fill undo the first: with this grey, a black pixel turns to 0xC0C0C0
    // and a white one to 0x3F3F3F, and the same fill brings both back.
    int oldRop = SetROP2(dc, R2_XORPEN);
    HBRUSH brush = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
    HGDIOBJ oldBrush = SelectObject(dc, brush);

    int ok = 1;
    int counter = 0;
    std::vector<POINT> points;
    for (int s = iFirstLayer; ok && s <= iLastLayer; ++s) {
        const Layer* layer = pLayer[s];
        if (!layer || layer->iNbFacetSelection <= 0 || !layer->pFacetSelection || Outside(layer))
            continue;
        for (int i = 0; i < layer->iNbFacetSelection; ++i) {
            // The count runs on across layers, so many small selections are polled as well as one
            // large one. The first poll comes at the 1001st facet.
            if (counter++ >= 1000) {
                counter = 0;
                if (CheckUserAbort()) {
                    ok = 0;
                    // Leaves this layer's loop; ok ends the outer one, and the GDI state is still
                    // restored below.
                    break;
                }
            }
            if (!Facet_ScreenPolygon(layer, layer->pFacetSelection[i], points))
                continue;
            RECT box = Facet_PolygonBounds(points);
            // Polygons that merely touch the rectangle are kept, and a kept one is drawn whole,
            // not cut to the rectangle.
            if (box.right < clip.left || box.left > clip.right || box.bottom < clip.top || box.top > clip.bottom)
                continue;
            Polygon(dc, points.data(), int(points.size()));
        }
    }

    // The brush has to be out of the device context before it is deleted.
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    SetROP2(dc, oldRop);
    SetPolyFillMode(dc, oldFill);
    if (own)
        ReleaseDrawDC(own, oldPalette);
    return ok;
}

extern "C" int Facet_DrawSelection(HDC dc) { return Facet_DrawSelectionInRect(dc, nullptr); }

extern "C" void Facet_ShowNormal(Layer* layer, int index)
{
    if (!layer || index < 0 || index >= layer->iNbFacet || !hwndDraw)
        return;
    float w0[3] = {}, w1[3] = {};
    // The world distance between the points under pixels 0 and 50 of the top row gives the arrow's
    // length at the current zoom.
    Model_GetWorldCoord(0.0f, 0.0f, w0, &rectDrawWin);
    Model_GetWorldCoord(50.0f, 0.0f, w1, &rectDrawWin);
    float length = std::sqrt((w1[0] - w0[0]) * (w1[0] - w0[0]) + (w1[1] - w0[1]) * (w1[1] - w0[1]) +
                             (w1[2] - w0[2]) * (w1[2] - w0[2]));
    Node c{}, tip{};
    float n[3];
    if (!Facet_GetCentroid(layer, index, &c.x, &c.y, &c.z) || !Facet_GetNormal(layer, index, &n[0], &n[1], &n[2]))
        return;
    tip.x = c.x + length * n[0];
    tip.y = c.y + length * n[1];
    tip.z = c.z + length * n[2];
    Model_GetScreenCoord(&c, nullptr, &rectDrawWin);
    Model_GetScreenCoord(&tip, nullptr, &rectDrawWin);
    // The tip need only be finite, since it is clamped below, whereas the centroid must be within
    // the drawable range.
    if (!(OnScreen(c) && std::isfinite(tip.sx) && std::isfinite(tip.sy)))
        return;
    int cx = int(c.sx), cy = int(c.sy);
    // A tip far away (normal along the line of sight in perspective) is
    // brought back near the centroid so that the arrow stays readable.
    int tx = int(std::clamp(tip.sx, float(cx - 50), float(cx + 50)));
    // Each axis is clamped alone, so a far tip may also change direction: an offset of (500, 20)
    // becomes (50, 20).
    int ty = int(std::clamp(tip.sy, float(cy - 50), float(cy + 50)));

    HPALETTE oldPalette;
    HDC dc = GetDrawDC(&oldPalette);
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    MoveToEx(dc, cx, cy, nullptr);
    LineTo(dc, tx, ty);
    // Right and bottom edges are exclusive, hence +3 for a dot centred on the tip.
    Ellipse(dc, tx - 2, ty - 2, tx + 3, ty + 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    ReleaseDrawDC(dc, oldPalette);
}

extern "C" void Facet_ShowSelectedNormals(void)
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        for (int i = 0; layer && i < layer->iNbFacetSelection; ++i)
            Facet_ShowNormal(layer, layer->pFacetSelection[i]);
    }
}

extern "C" void Facet_ShowSelectedEdges(void)
{
    HPALETTE oldPalette;
    HDC dc = GetDrawDC(&oldPalette);
    if (!dc)
        return;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        Layer* layer = pLayer[s];
        for (int i = 0; layer && i < layer->iNbFacetSelection; ++i) {
            int n = 0;
            const int32_t* refs = Facet_UsableRefs(layer, layer->pFacetSelection[i], &n);
            for (int k = 0; refs && k < n; ++k) {
                // The modulo closes the outline: with 4 nodes, k = 3 pairs the last node with the
                // first.
                int a = Facet_RefNode(refs[k]), b = Facet_RefNode(refs[(k + 1) % n]);
                Vector_DrawBetweenNodes(layer, a, b, Vector_Find(layer, a, b) >= 0 ? 2 : 0, 0, dc);
            }
        }
    }
    ReleaseDrawDC(dc, oldPalette);
}

extern "C" void Facet_ShowStatus(Layer* layer, int index)
{
    if (!layer || index < 0 || index >= layer->iNbFacet)
        return;
    if (hwndStatus) {
        char text[256];
        std::snprintf(text, sizeof text, "%s=%i %s=%i %s=%i", LS(25980), layer->iNum, LS(26100), index, LS(26070),
                      Facet_GetNbNode(&layer->pFacet[index]));
        Main_SetStatusText(text);
    }
    // Runs even without a status bar, so the current layer can follow the pick either way.
    Layer_AutoChangeCur(layer);
}
