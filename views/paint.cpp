// The paint pipeline of the drawing window and of every view that borrows
// it. One view is painted in a fixed order: background, grid and marks, the
// wireframe layer by layer in ascending layer number, the later steps of the
// other render modes, then the selection and interactive marks. Long steps
// can be abandoned; the next paint starts over from the background.
#include "views/paint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/bloc.h"
#include "model/extrema.h"
#include "model/facetedge.h"
#include "model/layer.h"
#include "model/modelprefs.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/background.h"
#include "views/draw.h"
#include "views/drawservices.h"
#include "views/grid.h"
#include "views/linestyle.h"
#include "views/mouse.h"
#include "views/mydraw.h"
#include "views/nodemarks.h"
#include "views/pick.h"
#include "views/pov.h"
#include "views/render/bsp.h"
#include "views/render/filaire.h"
#include "views/render/opengl.h"
#include "views/render/peintre.h"
#include "views/render/visiblefacet.h"
#include "views/selectiondraw.h"
#include "views/viewprefs.h"
#include "views/xor.h"

// Paints one view of the model, on the off-screen surface or directly on the paint DC.
// Draw_OnPaint answers WM_PAINT and calls Draw_Paint, which picks the target, has Draw_PaintModel
// draw on it and, for the off-screen surface, copies the picture to the window. Draw_PaintModel
// calls Draw_RenderHiddenSurfaces when a facet mode has no list ready. The steps share bPainting
// and bAborted: a step that finds the paint abandoned stops the steps after it, and
// Draw_PaintWasAborted can still tell so afterwards.
int bEraseDrawWin = 0;
int bShowDrawWinSize = 0;

namespace {

// The dimensions' painter, which their module sets at start-up.
Draw_LayerPainter pfnDimensionPainter = nullptr;

// Objects of this type mark where copies of the layer's first object show.
constexpr int OBJECT_TYPE_PLACEMENT = 9;
// The internal layer that holds those copies while they are painted.
constexpr int LAYER_SLOT_SCRATCH = 4;

int bPainting = 0;
// Stays set from the moment an abandon is seen until the next outermost paint begins.
int bAborted = 0;
// Segments a layer painter draws between two polls for the abandon command.
constexpr int kPollEvery = 16384;

int RenderMode() { return pCurPov ? pCurPov->iRenderMode : RENDER_WIREFRAME; }

uint32_t PovFlags() { return pCurPov ? pCurPov->uFlags : 0; }

bool Aborted()
{
    if (!bAborted && CheckUserAbort())
        bAborted = 1;
    return bAborted;
}

// Slots of the layer range ordered by layer number, not by table position.
std::vector<int> SlotsByNumber()
{
    std::vector<int> slots;
    if (!pLayer)
        return slots;
    for (int i = iFirstLayer; i <= iLastLayer; ++i)
        if (pLayer[i])
            slots.push_back(i);
    std::stable_sort(slots.begin(), slots.end(), [](int a, int b) { return pLayer[a]->iNum < pLayer[b]->iNum; });
    return slots;
}

void SelectPaletteInto(HDC dc)
{
    if (hPalette) {
        SelectPalette(dc, hPalette, FALSE);
        RealizePalette(dc);
    }
}

}  // namespace

// Cheap enough to call per segment: calls 1 to 16383 only return the flag, the 16384th asks
// CheckUserAbort and starts the count again. Outside a paint it returns 0 without counting,
// whatever the last paint left in the flag.
int Draw_PollAbort(void)
{
    static int count = 0;
    if (!bPainting)
        return 0;
    if (++count < kPollEvery)
        return bAborted;
    count = 0;
    return Aborted() ? 1 : 0;
}

void Draw_SetDimensionPainter(Draw_LayerPainter painter) { pfnDimensionPainter = painter; }

int Draw_PaintWasAborted(void) { return bAborted; }

// Builds the visible facet list and runs the renderer for the mode. Returns 1 on success and also
// when nothing is visible, 0 when the renderer returns 0, which makes Draw_PaintModel stop.
int Draw_RenderHiddenSurfaces(HWND hwnd, HDC dc, int flags, const RECT* view)
{
    if (Facet_BuildVisibleList(view) == 0)
        return 1;
    const int mode = pCurPov ? pCurPov->iRenderMode : RENDER_WIREFRAME;
    const int wire = iWireFacetFlags;
    HDC target = (flags & PAINT_PRINTING) ? nullptr : dc;
    HDC windowDc = nullptr;
    HPALETTE oldPalette = nullptr;
    if (target && bPaintWithBitBlt == 1 && bShowFacetSplit && (mode == RENDER_PAINTER || mode == RENDER_BSP) && hwnd) {
        // Split outlines go straight to the window so that they show while the
        // ordering runs; the off-screen picture replaces them afterwards.
        windowDc = GetDC(hwnd);
        if (windowDc) {
            if (hPalette) {
                oldPalette = SelectPalette(windowDc, hPalette, FALSE);
                RealizePalette(windowDc);
            }
            RECT client;
            GetClientRect(hwnd, &client);
            HBRUSH b = CreateSolidBrush(PALETTEINDEX((WORD)(pCurPov ? pCurPov->iBackColor1 & 0xFF : 0)));
            if (b) {
                FillRect(windowDc, &client, b);
                DeleteObject(b);
            }
            target = windowDc;
        }
    }
    // R2_NOT inverts what is under a line, so it shows on light and dark grounds alike; the old
    // mode is put back once the renderer returns.
    const int oldRop = target ? SetROP2(target, R2_NOT) : 0;
    WaitCursor(1);
    int r = 1;
    // RENDER_WIRE_FACETS goes to Bsp_Render or to FastHide_Render depending on WIREFACET_BSP; a
    // mode matched by no branch leaves r at 1.
    if (mode == RENDER_FAST_SOLID || (mode == RENDER_WIRE_FACETS && !(wire & WIREFACET_BSP)))
        r = FastHide_Render();
    else if (mode == RENDER_PAINTER)
        r = Peintre_Render(target, view);
    else if (mode == RENDER_BSP || (mode == RENDER_WIRE_FACETS && (wire & WIREFACET_BSP)))
        r = Bsp_Render(target, view);
    WaitCursor(0);
    if (target)
        SetROP2(target, oldRop);
    if (windowDc) {
        // The borrowed DC is given back before r is tested, so a failed renderer takes the same
        // cleanup. Its palette goes first, while the DC is still held.
        if (oldPalette)
            SelectPalette(windowDc, oldPalette, FALSE);
        ReleaseDC(hwnd, windowDc);
    }
    if (!r)
        return 0;
    if (pLayer && iLastLayer >= 1 && pLayer[1] && pLayer[1]->iNbNode > 0)
        Model_CalculLayerExtrema(pLayer[1]);
    return 1;
}

void Draw_PaintModel(HWND hwnd, HDC dc, const RECT* update, int flags, const RECT* view)
{
    if (!dc || !update || !view)
        return;
    if (bScrollDrag == 1)
        return;
    // Allows for a paint started inside another. Only the outermost clears bAborted, so an inner
    // one cannot hide that the outer was abandoned, and the saved value goes back at the end.
    const int outerPainting = bPainting;
    bPainting = 1;
    if (!outerPainting)
        bAborted = 0;
    const int mode = RenderMode();
    const uint32_t povFlags = PovFlags();
    const bool showSegments = povFlags & POV_SHOW_SEGMENTS;
    const bool showNodes = povFlags & POV_SHOW_NODES;
    const bool showCurves = povFlags & POV_SHOW_CURVES;
    bool stop = false;

    if (flags & PAINT_FULL) {
        if (mode == RENDER_OPENGL) {
            OpenGL_Render(update, view);
        } else {
            Draw_Background(update, dc);
            // bEraseDrawWin leaves the background alone on show: the early return below skips the
            // later steps without setting bAborted.
            if (bEraseDrawWin == 1)
                stop = true;
            else {
                if (bGridVisible == 1)
                    Draw_Grid(dc, update, view);
                if (bShowAxe2D == 1)
                    Draw_OriginMark(dc, view);
            }
        }
    } else if (flags & PAINT_OVERVIEW) {
        if (pCurPov)
            Shade_FillBackground(dc, update, pCurPov->iBackColor1, 0);
    }
    if (stop) {
        bPainting = outerPainting;
        return;
    }

    // Comes before the loops below, which skip layers whose iClipState is 0.
    Layer_ClassifyScreenBoxes(update);
    const std::vector<int> slots = SlotsByNumber();

    if (mode == RENDER_WIREFRAME || mode == RENDER_WIRE_FACETS || (flags & PAINT_OVERVIEW)) {
        const bool epure = sMatchSystem.bMatchEpure == 1;
        for (int slot : slots) {
            Layer* layer = pLayer[slot];
            if (!Layer_Ok(layer))
                continue;
            const bool shown = layer->iClipState != 0;
            // Not tied to shown: the rays of a layer are drawn even when its iClipState is 0.
            if (showSegments && epure) {
                if ((stop = Aborted()))
                    break;
                Vector_DrawConstructionRays(dc, layer, flags, update);
            }
            if (shown && (showSegments || ViewPrefs_InteractiveBoxes())) {
                if ((stop = Aborted()))
                    break;
                Vector_DrawLayer(dc, layer, flags, update);
                // A painter that polls through Draw_PollAbort sets the flag itself, so reading it
                // is enough to see that the drawing was cut short.
                if ((stop = bAborted))
                    break;
            }
            if (shown && !(flags & PAINT_OVERVIEW) && showNodes && (bShowNodesAllLayers == 1 || layer == pLayerCur) &&
                !ViewPrefs_InteractiveBoxes()) {
                if ((stop = Aborted()))
                    break;
                // MyDraw_NodeLayer writes into the surface's pixels, so it serves only when that
                // surface is the target; other DCs, plotters and printers get GDI strokes.
                if (dc == hdcMyDraw && bPaintWithBitBlt && !(flags & (PAINT_PLOTTER | PAINT_PRINTING)))
                    MyDraw_NodeLayer(layer, update);
                else
                    Node_DrawLayer(dc, layer, flags, update);
            }
            if (shown && showCurves && drawServices.curveDrawLayer) {
                if ((stop = Aborted()))
                    break;
                drawServices.curveDrawLayer(dc, layer, flags, view);
            }
        }
    }

    if (!stop && mode != RENDER_WIREFRAME && mode != RENDER_OPENGL && !(flags & PAINT_OVERVIEW)) {
        for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i) {
            Layer* layer = pLayer[i];
            // Done before a list is built or painted: each changed layer gets its virtual and
            // shared flags worked out once, and clearing the bit keeps the next paint from
            // repeating it.
            if (layer && (layer->uFlags & LAYER_FACETS_CHANGED)) {
                layer->uFlags &= ~static_cast<uint32_t>(LAYER_FACETS_CHANGED);
                Facet_SetLayerVirtualFlag(layer);
                Facet_SetLayerSharedFlag(layer);
            }
        }
        // A list left from an earlier paint is drawn again as it is; only an empty one brings the
        // hidden-surface pass, after which the new list is drawn.
        if (!iNbRenderFacet) {
            if (!Draw_RenderHiddenSurfaces(hwnd, dc, flags, view))
                stop = true;
            else if (!Facet_RenderList(dc, update, view))
                stop = true;
        } else if (!Facet_RenderList(dc, update, view)) {
            stop = true;
        }
    }

    if (!stop && !(flags & PAINT_OVERVIEW) && pfnDimensionPainter) {
        for (int slot : slots) {
            Layer* layer = pLayer[slot];
            if (layer->iClipState == 0 || !Layer_Ok(layer))
                continue;
            if ((stop = Aborted()))
                break;
            pfnDimensionPainter(dc, layer, flags, update, view);
        }
    }

    if (!stop && (flags & PAINT_FULL)) {
        if (Selection_Draw(dc)) {
            // The figure this flag records was covered by the repaint, so it no longer counts as
            // drawn.
            if (bToolPickMode == 1 && bToolFeedbackDrawn == 1)
                bToolFeedbackDrawn = 0;
            if (bSnapCursorToGrid == 1)
                Draw_InvertForcedPointerMark(dc);
            if (iSelectTool == SELECT_TOOL_CROSS)
                Draw_XorCrossLines(dc, 0);
            // The repaint wiped these figures; they are shown again.
            Draw_XorSnapMarker(dc, 0, 0, 1, 0);
            Draw_XorPickedSegment(dc, 0, 0, 0, 0, 0, 1, 0);
            if (bToolPickMode == 1 && (iToolPickFlags & 0x800000))
                Draw_XorSelectionSpline(dc);
            Draw_InstancedObjects(dc, update, flags, view);
        }
    }
    bPainting = outerPainting;
}

// Shows the first object of a layer again at each node of the layer's placement objects. The
// object is written to a memory bloc, read into the scratch layer once per marker node, and the
// scratch layer is then painted in the look of the current layer and disposed of.
void Draw_InstancedObjects(HDC dc, const RECT* update, int flags, const RECT* view)
{
    if (!pLayer || !pLayerCur || !dc)
        return;
    Layer* scratch = pLayer[LAYER_SLOT_SCRATCH];
    if (!scratch)
        return;
    scratch->iScreenWidth = pLayerCur->iScreenWidth;
    scratch->iPrintWidth = pLayerCur->iPrintWidth;
    scratch->iColor = pLayerCur->iColor;
    scratch->iLineType = pLayerCur->iLineType;
    scratch->uFlags |= LAYER_SHOWN;
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        if (!layer || !Layer_Ok(layer) || layer->iNbObject < 2 || !layer->pObject)
            continue;
        const Object& model = layer->pObject[0];
        // The first node of object 0 is the anchor of the copies, so its index is checked before
        // it is used below.
        if (model.iNbNode <= 0 || !model.pNode || model.pNode[0] < 0 || model.pNode[0] >= layer->iNbNode)
            continue;
        // The first object's nodes become the selection for the time of one Bloc write.
        // Facet and dimension selections are set aside too: freeing the
        // temporary selection frees all three lists.
        int32_t* kept[3] = {layer->pSelection, layer->pFacetSelection, layer->pCotationSelection};
        const int keptCount[3] = {layer->iNbSelection, layer->iNbFacetSelection, layer->iNbCotationSelection};
        layer->pSelection = layer->pFacetSelection = layer->pCotationSelection = nullptr;
        layer->iNbSelection = layer->iNbFacetSelection = layer->iNbCotationSelection = 0;
        Object_AddToSelection(layer, 0, 0);
        for (int j = iFirstLayer; j <= iLastLayer; ++j)
            if (pLayer[j])
                pLayer[j]->uFlags &= ~static_cast<uint32_t>(LAYER_BLOC_MARK);
        layer->uFlags |= LAYER_BLOC_MARK;
        void* bloc = nullptr;
        Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0);
        // The temporary selection is freed before the kept pointers return; in the other order
        // Selection_Free would free the user's own lists. All this precedes the bloc test, so a
        // failed write restores them too.
        Selection_Free(layer);
        layer->pSelection = kept[0];
        layer->pFacetSelection = kept[1];
        layer->pCotationSelection = kept[2];
        layer->iNbSelection = keptCount[0];
        layer->iNbFacetSelection = keptCount[1];
        layer->iNbCotationSelection = keptCount[2];
        if (!bloc)
            continue;
        const Node origin = layer->pNode[model.pNode[0]];
        int markers = 0;
        // An upper bound for the room needed: nodes with a bad index are counted here but skipped
        // when the copies are read.
        for (int k = 1; k < layer->iNbObject; ++k)
            if (layer->pObject[k].iType == OBJECT_TYPE_PLACEMENT)
                markers += layer->pObject[k].iNbNode;
        const BlocLayerMap map = (static_cast<uint32_t>(scratch->iNum) << 16) | BLOC_MAP_ALL;
        bool first = true;
        for (int k = 1; markers > 0 && k < layer->iNbObject; ++k) {
            const Object& marker = layer->pObject[k];
            if (marker.iType != OBJECT_TYPE_PLACEMENT || !marker.pNode)
                continue;
            for (int n = 0; n < marker.iNbNode; ++n) {
                const int index = marker.pNode[n];
                if (index < 0 || index >= layer->iNbNode)
                    continue;
                const Node& p = layer->pNode[index];
                BlocSource source;
                BlocSource_Init(&source);
                source.pMemory = bloc;
                // The offset carries the anchor onto the marker: anchor x 10 and marker x 25 give
                // dX 15.
                source.dX = p.x - origin.x;
                source.dY = p.y - origin.y;
                source.dZ = p.z - origin.z;
                source.bSkipObjects = 1;
                // The first read makes room for every copy at once.
                Model_BlocToLayer(&source, &map, first ? markers : 0);
                first = false;
            }
        }
        Model_FreeBloc(bloc);
    }
    // Runs only while the layer range starts just after the internal layers. Between the two swaps
    // the range is cut to the scratch slot, so that Model_Calcul and the painters deal with the
    // copies; nothing here resets the range by hand, so the second swap must be reached.
    if (scratch->iNbNode > 0 && iFirstLayer == LAYER_NB_INTERNAL) {
        SwapModelContext(0);
        iFirstLayer = iLastLayer = LAYER_SLOT_SCRATCH;
        Model_Calcul(CALC_CHANGED | CALC_NO_OVERVIEW, view);
        // Forced because the layers were classified before the copies existed; 1 is the class that
        // gets clipped to the rectangle.
        scratch->iClipState = 1;
        Vector_DrawLayer(dc, scratch, flags, update);
        if (pfnDimensionPainter)
            pfnDimensionPainter(dc, scratch, flags, update, view);
        SwapModelContext(1);
    }
    Layer_HandleDispose(scratch);
}

void Draw_Paint(HWND hwnd, const PAINTSTRUCT* paint, int flags, const RECT* view)
{
    if (!paint || !paint->hdc || iLastShow == VIEW_FOUR)
        return;
    // The off-screen path needs bPaintWithBitBlt, a DC and its pixels, and is not used for OpenGL
    // or interactive boxes; in those cases the model is drawn straight on the paint DC.
    const bool direct = (!(flags & PAINT_OVERVIEW) && RenderMode() == RENDER_OPENGL) || bPaintWithBitBlt != 1 ||
                        ViewPrefs_InteractiveBoxes() || !hdcMyDraw || !sMyDrawSurface.pBits;
    if (direct) {
        SelectPaletteInto(paint->hdc);
        Draw_PaintModel(hwnd, paint->hdc, &paint->rcPaint, flags, view);
        return;
    }
    SelectPaletteInto(hdcMyDraw);
    Draw_PaintModel(hwnd, hdcMyDraw, &paint->rcPaint, flags, view);
    RECT screen = {0, 0, 0, 0};
    GetWindowRect(hwnd, &screen);
    // The window rectangle includes any frame and can exceed the surface, so each side is capped:
    // a window 2000 wide over a surface of 1920 copies 1920. The paint DC clips the copy to the
    // region being repainted.
    int w = std::min<int>(screen.right - screen.left, sMyDrawSurface.iWidth);
    int h = std::min<int>(screen.bottom - screen.top, sMyDrawSurface.iHeight);
    BitBlt(paint->hdc, 0, 0, w, h, hdcMyDraw, 0, 0, SRCCOPY);
}

LRESULT Draw_OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return 0;
    // BeginPaint and EndPaint still run as a pair: without BeginPaint the region would stay
    // invalid and WM_PAINT would keep coming.
    if (bFlag[XMODE_FOUR_VIEWS] == 1) {
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (RenderMode() == RENDER_OPENGL &&
        (ps.rcPaint.right != rectDrawWin.right || ps.rcPaint.bottom != rectDrawWin.bottom)) {
        // OpenGL frames are always painted whole.
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    Draw_Paint(hwnd, &ps, PAINT_FULL, &rectDrawWin);
    // The captions go on the window's DC after the picture is in place, so they are not part of
    // the off-screen surface.
    SetTextColor(dc, RGB(255, 0, 0));
    if (bRabattement == 1) {
        char text[256];
        std::snprintf(text, sizeof text, "%s %s", LS(26270), szRabattementPlan);
        int old = SetBkMode(dc, TRANSPARENT);
        TextOut(dc, 2, 1, text, static_cast<int>(std::strlen(text)));
        SetBkMode(dc, old);
    }
    if (bShowDrawWinSize == 1) {
        char text[64];
        std::snprintf(text, sizeof text, "%i x %i", static_cast<int>(rectDrawWin.right - rectDrawWin.left),
                      static_cast<int>(rectDrawWin.bottom - rectDrawWin.top));
        int old = SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, Grid_TextColourOver(pCurPov ? pCurPov->iBackColor1 : 0));
        HGDIOBJ oldFont =
            SelectObject(dc, hfontSmall ? static_cast<HGDIOBJ>(hfontSmall) : GetStockObject(ANSI_VAR_FONT));
        RECT corner = {0, 0, rectDrawWin.right - 3, rectDrawWin.bottom - 2};
        DrawText(dc, text, -1, &corner, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE);
        SelectObject(dc, oldFont);
        SetBkMode(dc, old);
    }
    EndPaint(hwnd, &ps);
    return 0;
}
