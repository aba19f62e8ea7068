// Creation of dimensions in a style, picking on screen with cycling through
// overlapping ones, and the commands on the selected dimensions of the
// layer range.
#include "dimensions/cotationops.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/utils.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/stddlg.h"

#include "dimensions/cotationdraw.h"
#include "dimensions/cotationpal.h"

// Creates dimensions from picked points and a style record, finds the dimension under a screen
// point, and edits the selected ones in the layers from iFirstLayer to iLastLayer. Several
// commands share one path: walk the layers, take a snapshot of the valid selection with
// SelectedOf, change the records, then mark the layer stale or redraw. Style edits go through a
// CDS record and back; commands that move nodes, align or split dimensions first pass their layers
// through Registration. The two variables here carry the last hit from one pick to the next, so
// that a repeated click moves on.
int iCotationLastPickLayer = -1;
int iCotationLastPickIndex = 0;

namespace {

constexpr int kStringAttention = 25190;
constexpr int kStringSameKind = 26620;
constexpr int kStringLinearOnly = 26630;
constexpr int kStringForceValue = 33700;
constexpr int kStringValue = 33710;

// The bits outside COTATION_NODE_MASK are dropped, so an entry of piNode must pass through here
// before it indexes pNode.
int NodeOf(int32_t entry) { return int(uint32_t(entry) & COTATION_NODE_MASK); }

void Invalidate()
{
    if (hwndDraw)
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE);
}

template <class F> void ForEachLayer(F f)
{
    // Both ends of the range are included, and empty slots are skipped, so `f` gets a non-null
    // layer. A `return` inside `f` ends that layer's turn, not the walk; commands that must stop
    // altogether write their own loop.
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++)
        if (pLayer[s])
            f(s, pLayer[s]);
}

// The selected dimensions of a layer as they stand now (the list may change
// under the caller).
std::vector<int> SelectedOf(const Layer* l)
{
    // Out-of-range entries are left out and the others keep their selection order: with 5
    // dimensions, the entries 3, 7, -1, 0 give 3, 0. Cotation_AlignSelected depends on that order
    // to find its reference.
    std::vector<int> out;
    for (int i = 0; i < l->iNbCotationSelection; i++)
        if (l->pCotationSelection[i] >= 0 && l->pCotationSelection[i] < l->iNbCotation)
            out.push_back(l->pCotationSelection[i]);
    return out;
}

// Here k is a place in the dimension's node list, not a node number. The result is null when the
// list is missing, k is outside it, or the node number is past the layer's nodes. It points into
// pNode, so it holds only while that array stays where it is.
const Node* NodePtr(const Layer* l, const Cotation& c, int k)
{
    if (!c.piNode || k < 0 || k >= c.iNbNode)
        return nullptr;
    int n = NodeOf(c.piNode[k]);
    return n < l->iNbNode ? &l->pNode[n] : nullptr;
}

// Reads every selected dimension of the range into a style record, lets
// `change` edit it, and writes it back; 1 when some change said so.
template <class F> int RestyleSelected(F change)
{
    int changed = 0;
    ForEachLayer([&](int, Layer* l) {
        for (int d : SelectedOf(l)) {
            Cotation& c = l->pCotation[d];
            CDS s;
            std::memset(&s, 0, sizeof s);
            Cotation_CotationToCDS(&c, &s, 0);
            // The answers are or-ed together, so one non-zero answer is enough; the record is
            // written back whatever the answer was.
            changed |= change(s);
            Cotation_CDSToCotation(&s, &c);
            Cotation_CDSFree(&s);
        }
        if (l->iNbCotationSelection > 0)
            l->uFlags |= LAYER_COTATIONS_STALE;
    });
    return changed;
}

// Undo registration that stops after the first answer other than "pushed";
// false when the user refused.
struct Registration {
    int command;
    int mask;
    // Goes to Undo_AddToUndo and rises by one with each call, so the first layer of a command is
    // registered with 1 and the second with 2.
    int group = 1;
    bool registering = true;
    bool refused = false;
    bool add(const Layer* l)
    {
        if (refused)
            return false;
        if (!registering)
            return true;
        int answer = Undo_AddToUndo(l->iNum, group++, command, 1, mask, 1);
        if (answer == UNDO_REFUSED) {
            refused = true;
            return false;
        }
        // Neither pushed nor refused: later layers are no longer registered, but add keeps
        // answering true and the command goes on.
        if (answer != UNDO_PUSHED)
            registering = false;
        return true;
    }
};

}  // namespace

extern "C" void Cotation_InsertIndex(CDS* cds)
{
    if (cds)
        Cotation_InsertIndexText(&cds->text.pText);
}

extern "C" int Cotation_Add(Layer* layer, int a, int select, int n, const ClickPoint* points, const CDS* style)
{
    if (!layer || !points)
        return 0;
    CDS cds;
    if (style) {
        // Working on a local copy lets the code below free cds in the same way for both sources,
        // without touching the caller's style.
        Cotation_CDSCopy(&cds, style);
    } else {
        std::memset(&cds, 0, sizeof cds);
        // A field the kind needs is undefined, or no kind is chosen.
        if (Cotation_DialogToCDS(&cds) || cds.iKind < 0 || cds.iKind >= COTATION_NB_KIND) {
            Cotation_CDSFree(&cds);
            return 0;
        }
        // The index goes into the text before szCotationIndex is stepped on. With a caller's style
        // this branch is not taken, so the samples of the palette's preview use up no numbers.
        Cotation_InsertIndex(&cds);
        Cotation_IncrementIndex(szCotationIndex);
        if (HWND text = Cotation_GetPanel(DLG_COTATION_TEXT))
            SetDlgItemText(text, IDC_COT_INDEX, szCotationIndex);
    }
    Cotation model;
    std::memset(&model, 0, sizeof model);
    // Ties the dimension to the view now shown; Cotation_PickAtPoint passes over dimensions whose
    // iView differs from iLastShow.
    model.iView = iLastShow;
    Cotation_CDSToCotation(&cds, &model);
    Cotation_CDSFree(&cds);
    int result = Cotation_AddWithStyle(layer, a, select, n, points, &model);
    Cotation_Free(&model);
    layer->uFlags |= LAYER_COTATIONS_STALE;
    return result;
}

extern "C" int Cotation_HitTest(int x, int y, Layer* layer, int index)
{
    if (!Cotation_IsVisible(layer, index))
        return 0;
    const POINT* f = layer->pCotation[index].ptFrame;
    // The upright box around the frame is a cheap first test that spares making a region for
    // distant points. Its right and bottom edges are outside.
    LONG left = f[0].x, right = f[0].x, top = f[0].y, bottom = f[0].y;
    for (int i = 1; i < 4; i++) {
        left = std::min(left, f[i].x), right = std::max(right, f[i].x);
        top = std::min(top, f[i].y), bottom = std::max(bottom, f[i].y);
    }
    if (x < left || x >= right || y < top || y >= bottom)
        return 0;
    // The frame can be slanted, so the box is not enough: with corners (10,0), (20,10), (10,20),
    // (0,10) the point (1,1) lies in the box but outside the polygon.
    HRGN region = CreatePolygonRgn(f, 4, WINDING);
    if (!region)
        return 0;
    int inside = PtInRegion(region, x, y) ? 1 : 0;
    // The region is a GDI object made for this one test; without this, each test that gets past
    // the box would leak one.
    DeleteObject(region);
    return inside;
}

extern "C" int Cotation_PickAtPoint(int x, int y, int* layerSlot, int* index)
{
    if (!pLayer)
        return 0;
    // A layer takes part when it has dimensions and is the current one, or when bSelectInterLayer
    // is 1 and Layer_Ok accepts it.
    auto candidate = [](int s) {
        Layer* l = pLayer[s];
        if (!l || l->iNbCotation <= 0)
            return false;
        return l == pLayerCur || (bSelectInterLayer == 1 && Layer_Ok(l));
    };
    long total = 0;
    int firstSlot = -1;
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (candidate(s)) {
            total += pLayer[s]->iNbCotation;
            if (firstSlot < 0)
                firstSlot = s;
        }
    if (total == 0)
        return 0;
    if (iCotationLastPickLayer < iFirstLayer || iCotationLastPickLayer > iLastLayer)
        iCotationLastPickLayer = -1;
    int slot = firstSlot, i = 0;
    // Starts just after the last hit if that place still exists; otherwise at the first candidate
    // layer's first dimension. The layer may have shrunk or dropped out since the last pick, hence
    // the new checks.
    if (iCotationLastPickLayer >= 0 && candidate(iCotationLastPickLayer) && iCotationLastPickIndex + 1 >= 0 &&
        iCotationLastPickIndex + 1 < pLayer[iCotationLastPickLayer]->iNbCotation) {
        slot = iCotationLastPickLayer;
        i = iCotationLastPickIndex + 1;
    }
    // One full turn at most, ending on the last hit itself. With 3 dimensions in slot 0, 2 in slot
    // 1 and a last hit at slot 0, index 1, the order is (0,2), (1,0), (1,1), (0,0), (0,1), so a
    // dimension with no rival under the point is found again.
    for (long examined = 0; examined < total;) {
        Layer* l = pLayer[slot];
        for (; i < l->iNbCotation && examined < total; i++, examined++) {
            if (l->pCotation[i].iView == iLastShow && Cotation_HitTest(x, y, l, i)) {
                iCotationLastPickLayer = slot;
                iCotationLastPickIndex = i;
                *layerSlot = slot;
                *index = i;
                return 1;
            }
        }
        // Ends because total is above zero, which means that at least one slot of the range is a
        // candidate.
        do {
            slot = slot >= iLastLayer ? iFirstLayer : slot + 1;
        } while (!candidate(slot));
        i = 0;
    }
    // On a miss the outputs and the remembered hit keep their values.
    return 0;
}

extern "C" void Cotation_DeleteSelected(void)
{
    ForEachLayer([](int, Layer* l) {
        // A locked layer is not registered for undo, so it is not changed either.
        if (l->iNbCotationSelection <= 0 || Layer_IsLocked(l))
            return;
        if (l->iNbCotationSelection >= l->iNbCotation) {
            Cotation_FreeAll(l, 1);
            l->uFlags |= LAYER_COTATIONS_STALE;
            return;
        }
        // Entry 0 is taken until none is left. The loop depends on each round shortening the list:
        // a successful Cotation_Delete must take its entry out, and a failed one has it shifted
        // out here.
        while (l->iNbCotationSelection > 0) {
            int index = l->pCotationSelection[0];
            if (index < 0 || index >= l->iNbCotation || !Cotation_Delete(l, index, 1)) {
                // An entry that names no dimension goes without one.
                std::memmove(l->pCotationSelection, l->pCotationSelection + 1, size_t(l->iNbCotationSelection - 1) * 4);
                l->iNbCotationSelection--;
            }
        }
    });
}

extern "C" void Cotation_ForceStandard(void)
{
    bool any = false;
    ForEachLayer([&](int, Layer* l) {
        for (int d : SelectedOf(l)) {
            // This is the displacement that Cotation_MoveSelectedBy adds to when `lines` is 0;
            // offsets and points stay as they are.
            std::memset(l->pCotation[d].flDisplacement, 0, sizeof l->pCotation[d].flDisplacement);
            any = true;
        }
    });
    if (any)
        Invalidate();
}

extern "C" void Cotation_ModifySelected(void)
{
    CDS palette;
    std::memset(&palette, 0, sizeof palette);
    // The answer is not tested: fields left undefined in the palette are acceptable here, unlike
    // in Cotation_Add, which needs a complete style.
    Cotation_DialogToCDS(&palette);
    const int changed = RestyleSelected([&](CDS& s) { return Cotation_CDSApplyDefined(&palette, &s); });
    if (changed)
        Invalidate();
    Cotation_CDSFree(&palette);
}

extern "C" void Cotation_ForceValue(void)
{
    // The value is asked for once, starting from the first suitable dimension, and then serves for
    // the whole selection.
    bool asked = false;
    float w = 0.0f;
    Registration reg{CMD_COT_FORCE_VALUE, UNDO_NODES | UNDO_SELECTIONS};
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l)
            continue;
        bool registered = false;
        for (int d : SelectedOf(l)) {
            const Cotation& c = l->pCotation[d];
            if (c.iKind != COTATION_REAL || c.iNbNode != 2)
                continue;
            const Node* A = NodePtr(l, c, 0);
            const Node* B = NodePtr(l, c, 1);
            if (!A || !B)
                continue;
            CDS style;
            std::memset(&style, 0, sizeof style);
            Cotation_CotationToCDS(&c, &style, 0);
            const int unit = style.text.iUnit;
            Cotation_CDSFree(&style);
            const float dx = B->x - A->x, dy = B->y - A->y, dz = B->z - A->z;
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            // No length unit or no length: there is no shown value to scale.
            if (unit < UNIT_MM || unit > UNIT_FOOT || !(length > 0.0f)) {
                ErrorBeep(1, __FILE__, __LINE__);
                continue;
            }
            // The length in the dimension's own unit. If a model unit is 100 cm and the shown unit
            // 0.1 cm, a length of 2 gives 2 * (100 / 0.1) = 2000.
            const float v = length * (flCurrentModelUnitToCm / Metrics_CalculCurrentModelUnitToCm(unit));
            if (!asked) {
                w = v;
                if (StdDlg_EditValue(-1, LS(kStringForceValue), LS(kStringValue), STDDLG_FLOAT, &w, 0, -FLT_MAX,
                                     FLT_MAX) != IDOK)
                    return;
                asked = true;
            }
            // Registration waits until a dimension of this layer is about to change, so layers
            // without a suitable one leave no undo entry.
            if (!registered) {
                if (!reg.add(l))
                    return;
                registered = true;
            }
            Node* b = &l->pNode[NodeOf(c.piNode[1])];
            // A stays and B slides along the line through both: 2500 typed over a shown 2000 gives
            // k = 1.25, so a length of 2 becomes 2.5. A negative value puts B on the other side of
            // A.
            const float k = w / v;
            b->x = A->x + dx * k;
            b->y = A->y + dy * k;
            b->z = A->z + dz * k;
            // The node's screen position and the layer's extrema derive from its coordinates and
            // must follow the move.
            Model_GetScreenCoord(b, nullptr, &rectDrawWin);
            Model_CalculLayerExtrema(l);
            Invalidate();
        }
    }
}

extern "C" void Cotation_ShowStatus(Layer* layer, int index)
{
    if (!layer || index < 0 || index >= layer->iNbCotation)
        return;
    char text[256];
    std::snprintf(text, sizeof text, "%s=%i %s=%i %s=%i", LS(25980), layer->iNum, LS(26060), index, LS(26070),
                  layer->pCotation[index].iNbNode);
    Main_SetStatusText(text);
    Layer_AutoChangeCur(layer);
}

extern "C" void Cotation_MarkSelected(Layer* layer)
{
    // Marks from an earlier call are cleared first, since Cotation_ChangeOrder takes the mark as
    // proof of selection.
    for (int i = 0; i < layer->iNbCotation; i++)
        layer->pCotation[i].iFlags &= ~COTATION_FLAG_MARK;
    for (int d : SelectedOf(layer))
        layer->pCotation[d].iFlags |= COTATION_FLAG_MARK;
}

extern "C" int Cotation_ChangeOrder(int command)
{
    ForEachLayer([&](int, Layer* l) {
        const int n = l->iNbCotation;
        if (l->iNbCotationSelection <= 0 || l->iNbCotationSelection >= n)
            return;
        Cotation_MarkSelected(l);
        auto marked = [&](int j) { return (l->pCotation[j].iFlags & COTATION_FLAG_MARK) != 0; };
        if (command == CMD_COT_FRONT) {
            // Moves the marked records to the end, and the unmarked ones keep their order. With
            // capitals marked, A b C d becomes b A C d, then b d C A; the next step finds no
            // unmarked record further on and stops.
            for (int j = 0; j <= n - 2; j++) {
                if (!marked(j))
                    continue;
                int k = j + 1;
                while (k < n && marked(k))
                    k++;
                if (k >= n)
                    break;
                std::swap(l->pCotation[j], l->pCotation[k]);
            }
        } else {
            // The mirror case, from the end towards the start: A b C d becomes A C b d.
            for (int j = n - 1; j >= 1; j--) {
                if (!marked(j))
                    continue;
                int k = j - 1;
                while (k >= 0 && marked(k))
                    k--;
                if (k < 0)
                    break;
                std::swap(l->pCotation[j], l->pCotation[k]);
            }
        }
        // The swaps moved records, so the old indices name other dimensions; the selection is
        // rebuilt from the marks, in rising order.
        int count = 0;
        for (int j = 0; j < n && count < l->iNbCotationSelection; j++)
            if (marked(j))
                l->pCotationSelection[count++] = j;
        l->uFlags |= LAYER_COTATIONS_STALE;
    });
    return 1;
}

extern "C" void Cotation_ScaleSelectedText(int enlarge)
{
    // The second factor is 1/1.1, so enlarging and then reducing brings a height of 10 back from
    // 11 to about 10.
    const float factor = enlarge ? 1.1f : 0.9090909f;
    RestyleSelected([&](CDS& s) {
        s.text.font.flHeight *= factor;
        s.tolerance.font.flHeight *= factor;
        return 1;
    });
    Invalidate();
    Cotation_SelectionToDialog();
}

extern "C" void Cotation_AlignSelected(void)
{
    // Three passes: check the layers, register them, then change them. A wrong kind or a refused
    // undo thus leaves every layer as it was.
    std::vector<Layer*> layers;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l || l->iNbCotationSelection <= 1)
            continue;
        std::vector<int> sel = SelectedOf(l);
        int kind = sel.empty() ? -1 : l->pCotation[sel[0]].iKind;
        int message = 0;
        for (int d : sel)
            if (l->pCotation[d].iKind != kind)
                message = kStringSameKind;
        if (!message && kind != COTATION_HORIZONTAL && kind != COTATION_VERTICAL)
            message = kStringLinearOnly;
        if (message) {
            MessageBox(Utils_GetBoxOwner(), LS(message), LS(kStringAttention), MB_OK | MB_ICONWARNING);
            return;
        }
        layers.push_back(l);
    }
    Registration reg{CMD_COT_ALIGN, UNDO_COTATIONS | UNDO_SELECTIONS};
    for (Layer* l : layers)
        if (!reg.add(l))
            return;
    for (Layer* l : layers) {
        std::vector<int> sel = SelectedOf(l);
        const Node* first = NodePtr(l, l->pCotation[sel[0]], 0);
        if (!first)
            continue;
        float off[3];
        Cotation_GetOffset(&l->pCotation[sel[0]], off);
        const float A[3] = {first->x + off[0], first->y + off[1], first->z + off[2]};
        for (size_t i = 1; i < sel.size(); i++) {
            Cotation& c = l->pCotation[sel[i]];
            const Node* n = NodePtr(l, c, 0);
            if (!n)
                continue;
            // Each further dimension gets the offset that leads from its own first node to A. With
            // the first node at (0,0) and offset (0,5), A is (0,5), and a dimension whose node is
            // (10,2) is given (-10,3).
            const float v[3] = {A[0] - n->x, A[1] - n->y, A[2] - n->z};
            Cotation_SetOffset(&c, v);
        }
        l->uFlags |= LAYER_COTATIONS_STALE;
    }
    Invalidate();
}

extern "C" int Cotation_BreakMultiple(void)
{
    Registration reg{CMD_COT_BREAK, UNDO_COTATIONS | UNDO_SELECTIONS};
    bool broken = false;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l)
            continue;
        bool registered = false;
        for (int d : SelectedOf(l)) {
            if (l->pCotation[d].iKind > COTATION_PROJECTED || l->pCotation[d].iNbNode < 3)
                continue;
            if (!registered) {
                if (!reg.add(l))
                    return broken ? 1 : 0;
                registered = true;
            }
            const Node* first = NodePtr(l, l->pCotation[d], 0);
            if (!first)
                continue;
            float off[3];
            Cotation_GetOffset(&l->pCotation[d], off);
            const float A[3] = {first->x + off[0], first->y + off[1], first->z + off[2]};
            const int n = l->pCotation[d].iNbNode;
            // With 4 nodes, k = 1 and 2 make pieces over nodes 1-2 and 2-3, while the original
            // keeps 0-1.
            for (int k = 1; k <= n - 2; k++) {
                // The array may move as it grows: the copy is made from a record
                // outside it, whose owned memory stays the broken dimension's.
                const Cotation source = l->pCotation[d];
                int index = Cotation_Append(l, &source);
                if (index < 0)
                    break;
                Cotation& piece = l->pCotation[index];
                const Cotation& whole = l->pCotation[d];
                piece.piNode[0] = whole.piNode[k];
                piece.piNode[1] = whole.piNode[k + 1];
                piece.iNbNode = 2;
                ALLOCPTR(&piece.piNode, -1, 2 * 4);
                const Node* nk = NodePtr(l, piece, 0);
                if (nk) {
                    // The piece's offset leads from its own first node to the same point A, which
                    // keeps it in line with the original.
                    const float v[3] = {A[0] - nk->x, A[1] - nk->y, A[2] - nk->z};
                    Cotation_SetOffset(&piece, v);
                }
                // The selection grows here, but the loop over d walks the earlier snapshot, so new
                // pieces are not broken again.
                Cotation_AddToSelection(l, -1, 1, 0);
            }
            Cotation& whole = l->pCotation[d];
            // Shortened last, because the pieces above read its nodes up to the last one.
            whole.iNbNode = 2;
            ALLOCPTR(&whole.piNode, -1, 2 * 4);
            l->uFlags |= LAYER_COTATIONS_STALE;
            broken = true;
        }
    }
    if (broken)
        Invalidate();
    return broken ? 1 : 0;
}

extern "C" int Cotation_CreateFromPoints(Layer* layer, int a, int n, const ClickPoint* points)
{
    int result = Cotation_Add(layer, a, iSelectMode == SELECT_COTATIONS ? 1 : 0, n, points, nullptr);
    if (result == 1)
        Cotation_SelectionToDialog();
    return result;
}

extern "C" void Cotation_MoveSelectedBy(const float v[3], int lines)
{
    ForEachLayer([&](int, Layer* l) {
        if (Layer_IsLocked(l))
            return;
        for (int d : SelectedOf(l)) {
            Cotation& c = l->pCotation[d];
            // With `lines` at 0 the displacement moves. Otherwise fills and texts move their
            // points, the other kinds their offset, and hatches stay put.
            if (!lines) {
                for (int k = 0; k < 3; k++)
                    c.flDisplacement[k] += v[k];
            } else if (c.iKind == COTATION_FILL || c.iKind == COTATION_TEXT) {
                const int points = c.pPoint ? Cotation_GetPointCount(&c) : 0;
                for (int p = 0; p < points; p++)
                    for (int k = 0; k < 3; k++)
                        c.pPoint[3 * p + k] += v[k];
            } else if (c.iKind != COTATION_HATCH) {
                float off[3];
                Cotation_GetOffset(&c, off);
                for (int k = 0; k < 3; k++)
                    off[k] += v[k];
                Cotation_SetOffset(&c, off);
            }
        }
        l->uFlags |= LAYER_COTATIONS_STALE;
    });
}

extern "C" int Cotation_AnySelected(int notAll)
{
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        if (l && l->iNbCotationSelection > 0 && (!notAll || l->iNbCotationSelection < l->iNbCotation))
            return 1;
    }
    return 0;
}

extern "C" int Cotation_RegisterSelected(int command, int mask, int unlockedOnly, int notAll)
{
    Registration reg{command, mask};
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; s++) {
        const Layer* l = pLayer[s];
        if (!l || l->iNbCotationSelection <= 0)
            continue;
        if ((unlockedOnly && Layer_IsLocked(l)) || (notAll && l->iNbCotationSelection >= l->iNbCotation))
            continue;
        if (!reg.add(l))
            return 0;
    }
    return 1;
}
