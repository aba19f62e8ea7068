// Nodes of a layer. Everything else refers to nodes by index, so deleting a
// node renumbers segments, facets, objects, dimensions and selections through
// one table, in that order.
#include "model/hooks.h"
#include "model/objselect.h"
#include "model/node.h"

#include <cstdio>
#include <cstring>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/numfield.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"
#include "skarnel/skarnel.h"
#include "model/camera.h"

int iNodeStyle = NODE_STYLE_SQUARE;
int iNodeColour = 31;

namespace {

constexpr int kNodeBytes = static_cast<int>(sizeof(Node));

void FreeCameraCache(Layer* layer)
{
    if (layer->pCameraCache)
        ALLOCPTR(&layer->pCameraCache, 0, 0);
}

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
    if (style == NODE_STYLE_CROSS) {
        stroke(x + 2, y + 2, x - 3, y - 3);
        stroke(x - 2, y + 2, x + 3, y - 3);
    } else if (style == NODE_STYLE_SQUARE) {
        stroke(x - 1, y - 1, x + 1, y - 1);
        stroke(x + 1, y - 1, x + 1, y + 1);
        stroke(x + 1, y + 1, x - 1, y + 1);
        stroke(x - 1, y + 1, x - 1, y - 1);
    }
}

// The node style dialog's working values.
struct StyleWork {
    int style;
    int colour;
};

INT_PTR CALLBACK NodeStyleProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* work = reinterpret_cast<StyleWork*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        work = reinterpret_cast<StyleWork*>(lParam);
        CheckRadioButton(dlg, 1275, 1276, work->style == NODE_STYLE_CROSS ? 1275 : 1276);
        return TRUE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != 1277 || !work)
            return FALSE;
        HPALETTE oldPalette = nullptr;
        if (hPalette) {
            oldPalette = SelectPalette(item->hDC, hPalette, TRUE);
            RealizePalette(item->hDC);
        }
        HBRUSH fill = CreateSolidBrush(PALETTEINDEX(static_cast<WORD>(work->colour)));
        FillRect(item->hDC, &item->rcItem, fill);
        DeleteObject(fill);
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FrameRect(item->hDC, &item->rcItem, black);
        DeleteObject(black);
        if (oldPalette)
            SelectPalette(item->hDC, oldPalette, TRUE);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case 1280:  // the pictures check their radio buttons
        case 1281:
            if (HIWORD(wParam) == STN_CLICKED)
                CheckRadioButton(dlg, 1275, 1276, LOWORD(wParam) == 1280 ? 1275 : 1276);
            return TRUE;
        case 1277: {
            int chosen = Palette(dlg, 0, hPalette, work->colour);
            if (chosen >= 0) {
                work->colour = chosen;
                InvalidateRect(GetDlgItem(dlg, 1277), nullptr, TRUE);
            }
            return TRUE;
        }
        case IDOK:
            iNodeColour = work->colour;
            iNodeStyle = IsDlgButtonChecked(dlg, 1275) == BST_CHECKED ? NODE_STYLE_CROSS : NODE_STYLE_SQUARE;
            EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

bool ShowsNodes() { return pCurPov && (pCurPov->uFlags & POV_SHOW_NODES); }

}  // namespace

extern "C" {

int Node_AddNb(Layer* layer, int n)
{
    if (!layer || n < 0 || layer->iNbNode < 0)
        return 0;
    if (!ALLOCGROWRECORDS(&layer->pNode, layer->iNbNode, n, kNodeBytes))
        return 0;
    FreeCameraCache(layer);
    return 1;
}

int Node_Add(Layer* layer, float x, float y, float z, int n1, int n2, int n3, int n4, int noGrow)
{
    if (!layer || layer->iNbNode < 0)
        return 0;
    if (noGrow) {
        // The caller promised room for one more node: hold it to that.
        if (AllocPtr_Capacity(layer->pNode) < (layer->iNbNode + 1) * kNodeBytes)
            return 0;
        FreeCameraCache(layer);
    } else {
        if (!ALLOCROOMFORONE(&layer->pNode, layer->iNbNode, kNodeBytes))
            return 0;
        FreeCameraCache(layer);
    }
    Node* node = &layer->pNode[layer->iNbNode];
    node->x = x;
    node->y = y;
    node->z = z;
    node->sx = node->sy = 0.0f;
    node->uFlags = 0;
    ++layer->iNbNode;
    int self = layer->iNbNode - 1;
    int ok = 1;
    const int neighbours[4] = {n1, n2, n3, n4};
    for (int neighbour : neighbours)
        if (neighbour != NODE_NONE && Vector_Add(layer, self, neighbour, 0, nullptr, 0, noGrow) < 0)
            ok = 0;
    return ok;
}

int Node_AddInteractive(Layer* layer, float x, float y, float z, HDC dc)
{
    if (!Node_Add(layer, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0))
        return 0;
    Model_GetScreenCoord(&layer->pNode[layer->iNbNode - 1], nullptr, Model_DrawRect());
    Node_DrawMark(layer, -1, dc);
    return Selection_AddNode(layer, -1, 0, 0, 0) ? 1 : 0;
}

int Node_RemapList(int32_t* list, int count, const int* newIndex, int nbOldNode)
{
    if (!list || count <= 0)
        return 0;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        int old = list[i];
        if (old < 0 || old >= nbOldNode || newIndex[old] == NODE_NONE)
            continue;
        list[kept++] = newIndex[old];
    }
    return kept;
}

int Node_Delete(Layer* layer, int k)
{
    if (!layer || k < 0 || k >= layer->iNbNode)
        return 0;
    if (Layer_Ok(layer) && Model_DrawWindow()) {
        int x = Model_TruncToInt(layer->pNode[k].sx), y = Model_TruncToInt(layer->pNode[k].sy);
        RECT around = {x - 3, y - 3, x + 3, y + 3};
        InvalidateRect(Model_DrawWindow(), &around, FALSE);
    }
    if (layer->iNbNode == 1) {
        Layer_HandleDispose(layer);
    } else {
        int nbOld = layer->iNbNode;
        int* table = nullptr;
        if (!ALLOCPTR(&table, 0, nbOld * 4))
            return 0;
        for (int i = 0; i < nbOld; ++i)
            table[i] = i < k ? i : i - 1;
        table[k] = NODE_NONE;

        std::memmove(&layer->pNode[k], &layer->pNode[k + 1], static_cast<size_t>(nbOld - k - 1) * sizeof(Node));
        --layer->iNbNode;
        ALLOCPTR(&layer->pNode, -1, layer->iNbNode * kNodeBytes);
        FreeCameraCache(layer);
        if (layer->pNodeMark)
            std::memmove(&layer->pNodeMark[k], &layer->pNodeMark[k + 1],
                         static_cast<size_t>(nbOld - k - 1) * sizeof(int32_t));

        Vector_RemapNodes(layer, table, -1);
        Facet_RemapNodes(layer, table, -1);
        Object_RemapNodesWithin(layer, table, nbOld, -1);
        Model_Hooks().cotationRemapNodes(layer, table, -1);
        Selection_RenumberNodes(layer, table);
        if (layer->pSavedSelection) {
            layer->iNbSavedSelection = Node_RemapList(layer->pSavedSelection, layer->iNbSavedSelection, table, nbOld);
            if (layer->iNbSavedSelection == 0)
                ALLOCPTR(&layer->pSavedSelection, 0, 0);
        }
        ALLOCPTR(&table, 0, 0);
    }
    Model_CalculLayerExtrema(layer);
    Layer_ShowNodeCount();
    return 1;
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
            MarkStrokes(iNodeStyle, Model_TruncToInt(n.sx), Model_TruncToInt(n.sy),
                        [dc](int x1, int y1, int x2, int y2) {
                            MoveToEx(dc, x1, y1, nullptr);
                            LineTo(dc, x2, y2);
                        });
            if (iNodeStyle == NODE_STYLE_SQUARE)
                SetPixel(dc, Model_TruncToInt(n.sx), Model_TruncToInt(n.sy), white);
        }
    } else {
        // Large layers: thousands of marks per call rather than one call per stroke.
        static StrokeBatch batch;
        batch.dc = dc;
        batch.nbLine = 0;
        for (int i = 0; i < layer->iNbNode; ++i) {
            const Node& n = layer->pNode[i];
            if (n.uFlags & NODE_HIDDEN)
                continue;
            int x = Model_TruncToInt(n.sx), y = Model_TruncToInt(n.sy);
            MarkStrokes(iNodeStyle, x, y, [](int x1, int y1, int x2, int y2) { batch.Add(x1, y1, x2, y2); });
            if (iNodeStyle == NODE_STYLE_SQUARE)
                SetPixel(dc, x, y, white);
        }
        batch.Flush();
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void Node_DrawMark(Layer* layer, int index, HDC dc)
{
    if (!layer || layer->iNbNode <= 0)
        return;
    if (index < 0)
        index = layer->iNbNode - 1;
    if (index >= layer->iNbNode)
        return;
    HDC own = nullptr;
    HPALETTE oldPalette = nullptr;
    if (!dc) {
        if (!Model_DrawWindow())
            return;
        own = dc = GetDC(Model_DrawWindow());
        if (!dc)
            return;
        if (hPalette) {
            oldPalette = SelectPalette(dc, hPalette, TRUE);
            RealizePalette(dc);
        }
    }
    const Node& n = layer->pNode[index];
    int x = Model_TruncToInt(n.sx), y = Model_TruncToInt(n.sy);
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
    if (own) {
        if (oldPalette)
            SelectPalette(own, oldPalette, TRUE);
        ReleaseDC(Model_DrawWindow(), own);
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
    for (int k = 0; k < 3; ++k) {
        std::snprintf(coords[k], sizeof coords[k], "%s", FloatToString(values[k], 1, iPrecision));
    }
    char layerWord[256], nodeWord[256];
    std::snprintf(layerWord, sizeof layerWord, "%s", LS(25980));
    std::snprintf(nodeWord, sizeof nodeWord, "%s", LS(26180));
    char text[1024];
    std::snprintf(text, sizeof text, "%s=%i %s=%i  X=%s  Y=%s  Z=%s", layerWord, layer->iNum, nodeWord, index,
                  coords[0], coords[1], coords[2]);
    if (Model_StatusBar())
        SendMessage(Model_StatusBar(), WM_USER + 1, 1, reinterpret_cast<LPARAM>(text));
    Layer_AutoChangeCur(layer);
}

int NodeStyle_Dialog(void)
{
    StyleWork work = {iNodeStyle, iNodeColour};
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Node_Add));
    return static_cast<int>(DialogBoxParam(module, MAKEINTRESOURCE(360), Utils_GetBoxOwner(), NodeStyleProc,
                                           reinterpret_cast<LPARAM>(&work)));
}

void Node_ClearSelection(Layer* layer)
{
    auto clear = [](Layer* l) {
        if (l->pSelection)
            ALLOCPTR(&l->pSelection, 0, 0);
        l->iNbSelection = 0;
    };
    if (layer) {
        clear(layer);
    } else if (pLayer) {
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            clear(pLayer[i]);
    }
    ObjectManager_ResetNeeded(4);
}

int Node_FindInSelection(int slot, int node, int* position)
{
    if (!pLayer || slot < 0 || slot > iLastLayer)
        return 0;
    const Layer* layer = pLayer[slot];
    for (int i = 0; i < layer->iNbSelection; ++i) {
        if (layer->pSelection[i] == node) {
            if (position)
                *position = i;
            return 1;
        }
    }
    return 0;
}

void Node_ToStored(const Node* node, uint8_t out[NODE_STORED_SIZE])
{
    StoreFloat(out + 0, node->x);
    StoreFloat(out + 4, node->y);
    StoreFloat(out + 8, node->z);
    StoreFloat(out + 12, node->sx);
    StoreFloat(out + 16, node->sy);
    StoreUInt32(out + 20, node->uFlags);
}

void Node_FromStored(Node* node, const uint8_t in[NODE_STORED_SIZE])
{
    node->x = LoadFloat(in + 0);
    node->y = LoadFloat(in + 4);
    node->z = LoadFloat(in + 8);
    node->sx = LoadFloat(in + 12);
    node->sy = LoadFloat(in + 16);
    node->uFlags = LoadUInt32(in + 20);
}

}  // extern "C"

static_assert(sizeof(Node) == NODE_STORED_SIZE, "a node is stored as it lies in memory");
