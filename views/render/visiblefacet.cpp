// The visible-facet list: built from the shown layers for every hidden-surface
// pass, ordered and shaded by the renderers, painted here with plain polygons
// farthest first so that nearer facets cover farther ones.
#include "views/render/visiblefacet.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/modelprefs.h"
#include "model/modelview.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/pov.h"
#include "views/render/bsp.h"
#include "views/render/filaire.h"

namespace {

// Upper bound on the node count that CheckedCount accepts, so a facet above it is neither
// classified, outlined nor painted.
constexpr int kMaxPolygon = FACET_MAX_NODES;

bool TrueColour() { return bTrueColour; }

// A facet keeps its node references either in a list of its own or in the inline array, and the
// flag tells which. Each reference also carries edge flags in its high bits, so it must be masked
// with FACET_NODE_MASK before it serves as a node index.
const int32_t* Refs(const Facet* f) { return f->uFlags & FACET_OWN_LIST ? f->pNodeList : f->iNode; }

// Node count of a facet whose references all name nodes of the layer, else 0.
int CheckedCount(const Layer* layer, const Facet* f)
{
    const int n = Facet_GetNbNode(f);
    const int32_t* r = Refs(f);
    if (!r || n < 1 || n > kMaxPolygon)
        return 0;
    // The mask strips the edge flags before the bound test. One reference past the layer's nodes
    // rejects the whole facet, so callers that got a nonzero count can index pNode without testing
    // again.
    for (int i = 0; i < n; i++)
        if ((r[i] & (int32_t)FACET_NODE_MASK) >= layer->iNbNode)
            return 0;
    return n;
}

// Kinds that look along a coordinate axis: 1 and 6 along z, 2 and 7 along x, 3 and 8 along y, as
// ReversedTest shows. Other kinds are treated as perspective.
bool OrthoKind(int kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 6 || kind == 7 || kind == 8; }

// Pointer and count are cleared together, because Facet_RenderList and the builder take either one
// as the sign of an empty list.
void FreeList()
{
    if (pRenderFacet)
        ALLOCPTR(&pRenderFacet, 0, 0);
    pRenderFacet = nullptr;
    iNbRenderFacet = 0;
}

bool ShownLayer(int slot)
{
    // The render work layer holds fragments of the last pass, never a source.
    if (slot == 1)
        return false;
    // The layer must have at least one facet and a facet array, so the loops over shown layers can
    // index pFacet directly.
    const Layer* layer = pLayer[slot];
    return layer && Layer_Ok(layer) && layer->iNbFacet > 0 && layer->pFacet;
}

}  // namespace

int Facet_BoxMeetsRect(const RECT* clip, const int* box)
{
    // The test is two overlapping intervals, one per axis. With clip->right at 100, a box whose
    // least x is 100 still meets it, and one starting at 101 does not.
    return box[2] >= clip->left && clip->right >= box[0] && box[3] >= clip->top && clip->bottom >= box[1] ? 1 : 0;
}

// Walks the nodes once with the current position of the DC. The flag of an edge sits on the
// reference of its start node, so the edge from node i-1 to node i is judged by r[i - 1].
void Facet_DrawOutline(HDC dc, const Facet* facet, const Layer* layer)
{
    if (!dc || !bShowFacetSplit || !facet || !layer)
        return;
    const int n = CheckedCount(layer, facet);
    if (n < 2)
        return;
    const int32_t* r = Refs(facet);
    auto at = [&](int i) { return &layer->pNode[r[i] & (int32_t)FACET_NODE_MASK]; };
    MoveToEx(dc, (int)at(0)->sx, (int)at(0)->sy, nullptr);
    for (int i = 1; i < n; i++) {
        const Node* p = at(i);
        if ((uint32_t)r[i - 1] & FACET_EDGE_VIRTUAL)
            MoveToEx(dc, (int)p->sx, (int)p->sy, nullptr);
        else
            LineTo(dc, (int)p->sx, (int)p->sy);
    }
    // The closing edge runs from the last node back to the first, so its flag is on the last
    // reference.
    if (!((uint32_t)r[n - 1] & FACET_EDGE_VIRTUAL))
        LineTo(dc, (int)at(0)->sx, (int)at(0)->sy);
}

// Axis views take the facets of the shown layers as they are. Perspective views take unflagged
// layers whole, then sort the facets of crossing layers into those that go in directly, those that
// are dropped and those that must be cut by Bsp_ClipFacetsToFrustum.
int Facet_BuildVisibleList(const RECT* rect)
{
    if (!pLayer)
        return 0;
    const int first = std::max(iFirstLayer, 0), last = iLastLayer;
    // The fragments of the last pass go with the list they belonged to.
    Bsp_ReleaseFragments();
    // One layer without camera coordinates is enough to ask for the calculation, and one call is
    // enough, hence the break. The depth test further down reads these coordinates, and a crossing
    // layer still without them is left out.
    for (int i = first; i <= last; i++) {
        const Layer* layer = pLayer[i];
        if (i != 1 && layer && Layer_Ok(layer) && layer->iNbNode > 0 && layer->pNode && !layer->pCameraCache) {
            Model_Calcul(4, rect);
            break;
        }
    }
    // An upper bound for the list: a facet yields at most one entry before clipping, and layers
    // wholly outside are not counted.
    long total = 0;
    for (int i = first; i <= last; i++)
        if (ShownLayer(i) && (pLayer[i]->uFlags & LAYER_CLIP_MASK) != LAYER_CLIP_OUTSIDE)
            total += pLayer[i]->iNbFacet;
    FreeList();
    if (total == 0)
        return 0;
    if (total * (long)sizeof(VisibleFacet) > INT_MAX ||
        !ALLOCPTR(&pRenderFacet, 0, (int)total * (int)sizeof(VisibleFacet)))
        return 0;
    const int count = (int)total;
    iNbRenderFacet = count;
    const bool ortho = OrthoKind(iLastShow);
    // The two ends grow towards each other in one array, so direct and clip entries are kept apart
    // without a second allocation. The test direct < back in the loops stops them from overwriting
    // one another.
    int direct = 0, back = count;  // clip entries fill from the end backwards
    // The first three members start at zero. The layer and facet index are what identify the
    // entry, so the layer's facet array must stay in place as long as the list is used.
    auto put = [](int at, Layer* layer, int index) { pRenderFacet[at] = VisibleFacet{0, 0, 0.0f, layer, index}; };
    for (int i = first; i <= last; i++) {
        if (!ShownLayer(i))
            continue;
        Layer* layer = pLayer[i];
        const uint32_t clip = layer->uFlags & LAYER_CLIP_MASK;
        // In perspective a layer with any clip state set is passed over here; the crossing ones
        // come back in the facet by facet loop below.
        if (!ortho && clip != 0)
            continue;
        for (int k = 0; k < layer->iNbFacet && direct < back; k++)
            put(direct++, layer, k);
    }
    // Axis views are finished here, with no frustum clipping. Render modes 2 and 3 also need the
    // work layer, and if it cannot be set up the list is given up so that no half-prepared pass
    // goes on.
    if (ortho) {
        const int mode = pCurPov ? pCurPov->iRenderMode : 0;
        if ((mode == 2 || mode == 3) && !Bsp_InitWorkLayer()) {
            LineErrorBox(__FILE__, __LINE__);
            FreeList();
            return 0;
        }
        // The count is cut from the allocated size to the entries really written, since the rest
        // of the array holds nothing usable.
        iNbRenderFacet = direct;
        if (!direct)
            FreeList();
        return direct ? 1 : 0;
    }
    for (int i = first; i <= last; i++) {
        if (!ShownLayer(i))
            continue;
        Layer* layer = pLayer[i];
        if ((layer->uFlags & LAYER_CLIP_MASK) != LAYER_CLIP_CROSSING || !layer->pCameraCache)
            continue;
        for (int k = 0; k < layer->iNbFacet && direct < back; k++) {
            const Facet* f = &layer->pFacet[k];
            const int n = CheckedCount(layer, f);
            if (!n)
                continue;
            const int32_t* r = Refs(f);
            // The starting values are the reverse extremes, so the first node sets both the depth
            // maximum and the screen box.
            float wMax = -FLT_MAX;
            bool allIn = true, allOut = true, outOfDepth = false;
            float xa = FLT_MAX, xb = -FLT_MAX, ya = FLT_MAX, yb = -FLT_MAX;
            for (int j = 0; j < n; j++) {
                const int32_t idx = r[j] & (int32_t)FACET_NODE_MASK;
                const Node& nd = layer->pNode[idx];
                // The camera cache holds three floats per node, the third being the depth. Node 5
                // has its depth at index 17.
                wMax = std::max(wMax, layer->pCameraCache[3 * (size_t)idx + 2]);
                const bool out = nd.uFlags & NODE_HIDDEN;
                allIn = allIn && !out;
                allOut = allOut && out;
                outOfDepth = outOfDepth || (nd.uFlags & NODE_OUT_OF_DEPTH);
                xa = std::min(xa, nd.sx);
                xb = std::max(xb, nd.sx);
                ya = std::min(ya, nd.sy);
                yb = std::max(yb, nd.sy);
            }
            // Even the farthest node lies behind the viewer, so nothing of the facet can show.
            // With one node at zero or in front, the facet goes on to the tests below.
            if (wMax < 0.0f)
                continue;
            if (allIn) {
                put(direct++, layer, k);
                continue;
            }
            // All nodes being outside does not prove that the facet is: a big triangle can cover
            // the view with its three corners beyond it. Its screen box decides, but only when no
            // node is out of depth; otherwise the facet goes straight to clipping.
            if (allOut && !outOfDepth) {
                // Converting a float beyond the int range is undefined in C++, so values are first
                // held to half that range, about one thousand million either way.
                auto trunc = [](float v) { return (int)std::clamp(v, (float)INT_MIN / 2, (float)INT_MAX / 2); };
                const int box[4] = {trunc(xa), trunc(ya), trunc(xb), trunc(yb)};
                const RECT& p = rectViewPyramid;
                if (!Facet_BoxMeetsRect(&p, box))
                    continue;
                // The whole box fits in the pyramid's rectangle, so cutting would remove nothing
                // and the facet goes in directly.
                if (box[0] >= p.left && box[2] <= p.right && box[1] >= p.top && box[3] <= p.bottom) {
                    put(direct++, layer, k);
                    continue;
                }
            }
            // What remains crosses a border, or its screen position cannot settle the matter. It
            // joins the entries at the end, which thus stand in the reverse of the order they were
            // met.
            put(--back, layer, k);
        }
    }
    int nclip = count - back;
    if (direct + nclip == 0) {
        FreeList();
        return 0;
    }
    if (nclip) {
        // Closes the gap between the two groups. With count 10, direct 4 and back 7, entries 7 to
        // 9 move to 4 to 6 and the list holds 7. The ranges may overlap, which memmove allows and
        // memcpy does not.
        std::memmove(&pRenderFacet[direct], &pRenderFacet[back], (size_t)nclip * sizeof(VisibleFacet));
        iNbRenderFacet = direct + nclip;
        ALLOCPTR(&pRenderFacet, count * (int)sizeof(VisibleFacet), iNbRenderFacet * (int)sizeof(VisibleFacet));
        // Takes the index of the first entry to cut and the number of them; the entries before
        // that index need no cutting. Any result but 1 ends the build with an empty-handed return.
        if (Bsp_ClipFacetsToFrustum(direct, &nclip, rect) != 1) {
            Bsp_ResetRenderCache();
            return 0;
        }
    } else {
        iNbRenderFacet = direct;
        if (!Bsp_InitWorkLayer()) {
            LineErrorBox(__FILE__, __LINE__);
            FreeList();
            return 0;
        }
    }
    // Tested again after clipping, because the entries to cut may have been the whole list and may
    // have left no piece.
    if (iNbRenderFacet == 0) {
        FreeList();
        return 0;
    }
    return 1;
}

namespace {

// The palette's colours, read once for a painting rather than once a facet;
// indexes past its end read black, as a failed read leaves them.
struct PaletteCopy {
    // Zeroed at the start, so entries that GetPaletteEntries does not fill stay black.
    PALETTEENTRY entries[256] = {};

    void Load()
    {
        if (hPalette)
            GetPaletteEntries(hPalette, 0, 256, entries);
    }
};

// Level 0 gives black, 8 the palette colour itself and 16 white, with a straight line between
// them. A channel of 100 becomes 50 at level 4, and at level 12 it becomes 100 + 77 = 177.
COLORREF ShadeRgb(const PaletteCopy& palette, int index, float level)
{
    // Written as a negated comparison so that a NaN level, for which each comparison is false,
    // also becomes 0.
    if (!(level >= 0.0f))
        level = 0.0f;
    level = std::min(level, 16.0f);
    const PALETTEENTRY& pe = palette.entries[index & 0xFF];
    auto ch = [&](int c) {
        if (level <= 8.0f)
            return (int)(c * level * 0.125f);
        return c + (int)((255 - c) * (level - 8.0f) * 0.125f);
    };
    auto clampc = [](int v) { return (BYTE)std::clamp(v, 0, 255); };
    return RGB(clampc(ch(pe.peRed)), clampc(ch(pe.peGreen)), clampc(ch(pe.peBlue)));
}

// Whether a facet's normal points towards the viewer (drawn red in the
// wire-plus-facets mode).
struct ReversedTest {
    bool perspective = false;
    float base[3] = {0, 0, 0};
    float length = 0;
    float baseDepth = 0;

    // Takes the world point under the centre of the rectangle and the world length of 50 pixels to
    // its right. That length gives the normal a step suited to the scale of the view. Axis views
    // need none of this and return early.
    void Init(const RECT* rect)
    {
        perspective = !OrthoKind(iLastShow);
        if (!perspective || !pCurPov)
            return;
        const float cx = (float)(rect->left + rect->right) / 2, cy = (float)(rect->top + rect->bottom) / 2;
        float right[3];
        Model_GetWorldCoord(cx, cy, base, rect);
        Model_GetWorldCoord(cx + 50, cy, right, rect);
        length = std::sqrt((right[0] - base[0]) * (right[0] - base[0]) + (right[1] - base[1]) * (right[1] - base[1]) +
                           (right[2] - base[2]) * (right[2] - base[2]));
        float c[3];
        Pov_WorldToCamera(pCurPov, base, c);
        baseDepth = c[2];
    }
    bool operator()(const Layer* layer, int index) const
    {
        float n[3];
        if (!Facet_GetNormal(layer, index, &n[0], &n[1], &n[2]))
            return false;
        // Looking along an axis, the sign of one component settles the matter. In kind 1 a normal
        // of (0, 0, 1) points at the viewer, and in kind 6, the opposite side, it points away.
        switch (iLastShow) {
        case 1: return n[2] > 0;
        case 6: return n[2] < 0;
        case 2: return n[0] > 0;
        case 7: return n[0] < 0;
        case 3: return n[1] < 0;
        case 8: return n[1] > 0;
        default: break;
        }
        if (!pCurPov)
            return false;
        // In perspective the normal is laid off from the centre point, not from the facet. If its
        // tip has a smaller depth than the centre, the normal points towards the viewer.
        const float p[3] = {base[0] + length * n[0], base[1] + length * n[1], base[2] + length * n[2]};
        float c[3];
        Pov_WorldToCamera(pCurPov, p, c);
        return baseDepth > c[2];
    }
};

// Pens and brush of one painting, made again only when their colour changes.
struct Tools {
    COLORREF brushColour = 0;  // the brush selected; brushes are kept apart
    HPEN fillPen = nullptr;
    COLORREF fillPenColour = 0;
    HPEN outline = nullptr;
    COLORREF outlineColour = 0;
    HPEN realEdges = nullptr, virtualEdges = nullptr, openEdges = nullptr;

    // The pens must be out of the DC first, since GDI does not delete a selected pen. The reset to
    // a fresh Tools leaves null handles, so a second call deletes nothing.
    void Release()
    {
        for (HGDIOBJ o :
             {(HGDIOBJ)fillPen, (HGDIOBJ)outline, (HGDIOBJ)realEdges, (HGDIOBJ)virtualEdges, (HGDIOBJ)openEdges})
            if (o)
                DeleteObject(o);
        *this = Tools{};
    }
};

// The brush of each colour met in a painting, made at its first use: an
// open-addressed table, as the colour changes from almost every facet to
// the next.
class BrushTable {
  public:
    // Covers paths that leave without an explicit Release; after one, the table is empty and this
    // does nothing.
    ~BrushTable() { Release(); }
    // Deletes the brushes: none may be selected any more.
    void Release()
    {
        for (const Slot& s : slots_)
            if (s.brush)
                DeleteObject(s.brush);
        slots_.clear();
        used_ = 0;
    }
    // Null when the brush cannot be made.
    HBRUSH Get(COLORREF colour)
    {
        // Keeps the table at most half full: 256 slots take 128 brushes, and the next request
        // doubles them. An empty table also satisfies the test and gets its first slots. Growing
        // must come before Find, whose reference would not survive it.
        if ((used_ + 1) * 2 > slots_.size())
            Grow();
        Slot& s = Find(colour);
        if (!s.brush) {
            // On failure the slot still has a null brush, so it counts as free, and the same
            // colour is tried again at the next request.
            s.brush = CreateSolidBrush(colour);
            if (!s.brush)
                return nullptr;
            s.colour = colour;
            used_++;
        }
        return s.brush;
    }

  private:
    // A null brush marks a free slot. The colour cannot do that, because 0 is black, a valid
    // colour.
    struct Slot {
        COLORREF colour = 0;
        HBRUSH brush = nullptr;
    };
    // Returns the slot of the colour, or the free slot where it belongs. The loop has no other
    // end, so it relies on the free slots that Get keeps.
    Slot& Find(COLORREF colour)
    {
        // The mask works as a remainder because the size is a power of two: 256 at first, then
        // doubled.
        const size_t mask = slots_.size() - 1;
        for (size_t i = ((colour * 0x9E3779B1u) >> 7) & mask;; i = (i + 1) & mask)
            if (!slots_[i].brush || slots_[i].colour == colour)
                return slots_[i];
    }
    void Grow()
    {
        // After the swap `old` holds the former slots. Each brush has to be placed anew because
        // the wider mask changes where its colour belongs. Handles move over as they are, so used_
        // stays right.
        std::vector<Slot> old(slots_.empty() ? 256 : slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& s : old)
            if (s.brush)
                Find(s.colour) = s;
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// The list runs in depth order, all over the facet and node arrays: the
// facet `ahead` entries on is asked for now, the nodes of the one half as far
// (its facet asked for already). A facet spans two cache lines more often than
// not, its node references mostly in the second: both are asked for. Inlined:
// as a function of its own it would look free of effects to the compiler and
// be dropped.
[[gnu::always_inline]] inline void PrefetchAhead(int e)
{
    constexpr int ahead = 16;
    // At entry 0 this asks for the facet of entry 16 and the nodes of entry 8. Near the end of the
    // list the two tests stop the look-ahead from running past it.
    if (e + ahead < iNbRenderFacet) {
        const VisibleFacet& v = pRenderFacet[e + ahead];
        if (v.pLayer && v.pLayer->pFacet && v.iFacet >= 0 && v.iFacet < v.pLayer->iNbFacet) {
            const Facet& f = v.pLayer->pFacet[v.iFacet];
            __builtin_prefetch(&f.uFlags);
            __builtin_prefetch(&f.iNode[3]);
        }
    }
    if (e + ahead / 2 < iNbRenderFacet) {
        const VisibleFacet& v = pRenderFacet[e + ahead / 2];
        const Layer* l = v.pLayer;
        if (!l || !l->pFacet || !l->pNode || v.iFacet < 0 || v.iFacet >= l->iNbFacet)
            return;
        const Facet& f = l->pFacet[v.iFacet];
        // Such a facet has its references elsewhere, so iNode says nothing about its nodes.
        if (f.uFlags & FACET_OWN_LIST)
            return;
        // Looks at the first four inline references whatever the node count. A slot the facet does
        // not use costs at most a useless prefetch, as the hint does not change what is drawn.
        for (int k = 0; k < 4; k++) {
            const int32_t node = f.iNode[k] & (int32_t)FACET_NODE_MASK;
            if (node < l->iNbNode)
                __builtin_prefetch(&l->pNode[node]);
        }
    }
}

}  // namespace

// For each entry this gathers the screen polygon and its edges, picks the fill colour, fills, then
// draws the edges before going on. As the edges come straight after their own facet, a nearer
// facet covers the edges of farther ones too.
int Facet_RenderList(HDC given, const RECT* clip, const RECT* rect)
{
    if (!pRenderFacet || iNbRenderFacet <= 0)
        return 1;
    const Pov* pov = pCurPov;
    if (!pov)
        return 1;
    // Without a DC from the caller, the drawing window lends one, with the palette realized in it.
    // Only that DC is released at the end.
    HDC dc = given;
    HPALETTE oldPalette = nullptr;
    bool ownDc = false;
    if (!dc) {
        if (!hwndDraw || !(dc = GetDC(hwndDraw)))
            return 1;
        ownDc = true;
        if (hPalette) {
            oldPalette = SelectPalette(dc, hPalette, FALSE);
            RealizePalette(dc);
        }
    }
    const bool mode10 = pov->iRenderMode == 10;
    const int wire = mode10 ? iWireFacetFlags : 0;
    const bool lighting = pov->uFlags & POV_LIGHTING;
    const bool trueColour = TrueColour();
    const bool outlines = !mode10 && (pov->uFlags & POV_OUTLINES);
    // Outline kind 0 is black, 1 is white, and 2 chooses black or white for each facet from its
    // fill colour.
    const int outlineKind = (int)((pov->uFlags & POV_OUTLINE_COLOR_MASK) >> 10);
    const bool batchEdges = mode10 || outlines;
    const bool thinOutline = pov->iOutlineWidth <= 1;

    const int oldFill = SetPolyFillMode(dc, WINDING);
    const HGDIOBJ nullPen = GetStockObject(NULL_PEN);
    HGDIOBJ oldPen = SelectObject(dc, nullPen);
    // Facets and their edges take turns with the pen: it is selected only
    // when another is wanted.
    HGDIOBJ penIn = nullPen;
    // penIn mirrors the pen selected in the DC. Pen changes inside the loop must go through here,
    // or the shortcut would keep a wrong pen.
    auto usePen = [&](HGDIOBJ pen) {
        if (pen != penIn) {
            SelectObject(dc, pen);
            penIn = pen;
        }
    };
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const COLORREF oldBk = mode10 ? SetBkColor(dc, RGB(255, 255, 255)) : 0;

    Tools tools;
    if (mode10) {
        tools.realEdges = CreatePen(PS_SOLID, 1, PALETTEINDEX(0));
        tools.virtualEdges = CreatePen(PS_DOT, 1, PALETTEINDEX(0));
        tools.openEdges = CreatePen(PS_SOLID, 3, PALETTEINDEX(0));
    } else if (outlines && outlineKind != 2) {
        tools.outline =
            CreatePen(PS_SOLID, std::max(1, pov->iOutlineWidth), outlineKind == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    PaletteCopy palette;
    if (lighting)
        palette.Load();
    ReversedTest reversed;
    if (mode10 && (wire & WIREFACET_REVERSED))
        reversed.Init(rect);

    BrushTable brushes;
    std::vector<POINT> poly;
    std::vector<POINT> realPts, virtualPts, openPts;
    std::vector<DWORD> realCounts, virtualCounts, openCounts;
    // These flags tell "no tool yet" from "tool of colour 0", as black is a colour that a facet or
    // an outline may really have.
    bool haveBrush = false, haveFillPen = false, haveOutline = false;
    int counter = 0;
    int result = 1;
    for (int e = 0; e < iNbRenderFacet; e++) {
        // The user is asked at entries 100, 201, 302 and so on. An abort leaves the loop but still
        // passes through the restoring and deleting below.
        if (++counter >= 100 + 1) {
            counter = 0;
            if (CheckUserAbort()) {
                result = 0;
                break;
            }
            // What ran meanwhile may have drawn with this DC: its pen and
            // brush are selected again before they are relied on.
            penIn = nullptr;
            haveBrush = false;
        }
        PrefetchAhead(e);
        const VisibleFacet& entry = pRenderFacet[e];
        const Layer* layer = entry.pLayer;
        if (!layer || entry.iFacet < 0 || entry.iFacet >= layer->iNbFacet || !layer->pFacet || !layer->pNode)
            continue;
        const Facet* f = &layer->pFacet[entry.iFacet];
        const int n = CheckedCount(layer, f);
        if (n < 1)
            continue;
        const int32_t* r = Refs(f);
        poly.resize((size_t)n);
        realPts.clear();
        virtualPts.clear();
        openPts.clear();
        realCounts.clear();
        virtualCounts.clear();
        openCounts.clear();
        int box[4] = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
        for (int i = 0; i < n; i++) {
            const Node& nd = layer->pNode[r[i] & (int32_t)FACET_NODE_MASK];
            // The limits keep the float within what a LONG can hold.
            POINT p{(LONG)std::clamp(nd.sx, -1e9f, 1e9f), (LONG)std::clamp(nd.sy, -1e9f, 1e9f)};
            poly[(size_t)i] = p;
            box[0] = std::min(box[0], (int)p.x);
            box[1] = std::min(box[1], (int)p.y);
            box[2] = std::max(box[2], (int)p.x);
            box[3] = std::max(box[3], (int)p.y);
        }
        if (batchEdges) {
            // Each edge goes in as a line of two points, so edges with gaps between them can still
            // be drawn by one PolyPolyline call. A triangle with one virtual edge gives four
            // points and the counts 2, 2 in the real set.
            for (int i = 0; i < n; i++) {
                const POINT a = poly[(size_t)i], b = poly[(size_t)(i + 1 < n ? i + 1 : 0)];
                const uint32_t ref = (uint32_t)r[i];
                if (ref & FACET_EDGE_VIRTUAL) {
                    if (mode10) {
                        virtualPts.push_back(a);
                        virtualPts.push_back(b);
                        virtualCounts.push_back(2);
                    }
                } else {
                    realPts.push_back(a);
                    realPts.push_back(b);
                    realCounts.push_back(2);
                }
                // Tested apart from the virtual flag, so an edge can stand in the open set as well
                // as in the real or virtual one.
                if (mode10 && !(ref & FACET_EDGE_SHARED)) {
                    openPts.push_back(a);
                    openPts.push_back(b);
                    openCounts.push_back(2);
                }
            }
        }
        if (clip && !Facet_BoxMeetsRect(clip, box))
            continue;

        // Fill colour.
        const int c = f->iColor;
        COLORREF F;
        // Despite the field's name, it is taken here as the fractional shade level that ShadeRgb
        // expects; sLevel is the whole-number one used for palette indexes.
        const float L = entry.flDepth;
        if (mode10 && (wire & WIREFACET_REVERSED)) {
            if (reversed(layer, entry.iFacet)) {
                F = RGB(255, 0, 0);
            } else if (lighting) {
                const COLORREF s = ShadeRgb(palette, c, L);
                // The mean of the three channels keeps the shading but drops the hue, so that red
                // stands out. A shade of (90, 120, 150) becomes grey 120.
                const int g = (GetRValue(s) + GetGValue(s) + GetBValue(s)) / 3;
                F = RGB(g, g, g);
            } else {
                F = RGB(255, 255, 255);
            }
        } else if (lighting && (trueColour || mode10)) {
            F = ShadeRgb(palette, c, L);
        } else if (lighting) {
            // Palette display with lighting uses sixteen consecutive entries per colour, one for
            // each level. Colour 3 at level 5 is entry 3 * 16 + 5 = 53.
            F = PALETTEINDEX((WORD)((c & 0xFF) * 16 + std::clamp((int)entry.sLevel, 0, 15)));
        } else {
            F = PALETTEINDEX((WORD)(c & 0xFF));
        }
        // The bit 0x01000000 marks a value made by PALETTEINDEX. Plain RGB values are turned into
        // the nearest palette entry, so that brush, pen and background use the same colour.
        if (mode10 && !trueColour && !(F & 0x01000000) && hPalette)
            F = PALETTEINDEX((WORD)GetNearestPaletteIndex(hPalette, F));

        if (!haveBrush || F != tools.brushColour) {
            // Neighbouring facets seldom share a colour, but a list holds few
            // colours: each brush is made once per painting.
            if (HBRUSH b = brushes.Get(F)) {
                SelectObject(dc, b);
                tools.brushColour = F;
                haveBrush = true;
            }
        }
        if (mode10) {
            // The gaps of the dotted pen take the background colour when the DC's background mode
            // is opaque, so they match the fill.
            SetBkColor(dc, F);
            if (!haveFillPen || F != tools.fillPenColour) {
                HPEN p = CreatePen(PS_SOLID, 1, F);
                if (p) {
                    // The new pen goes in before the old one is deleted, because the old one may
                    // be selected. If no pen can be made, the former one stays in use and the next
                    // facet tries again.
                    usePen(p);
                    if (tools.fillPen)
                        DeleteObject(tools.fillPen);
                    tools.fillPen = p;
                    tools.fillPenColour = F;
                    haveFillPen = true;
                }
            } else {
                usePen(tools.fillPen);
            }
        }
        // An opaque facet outlined all round by a thin pen of one colour is
        // one polygon drawn with that pen: its outline is the very same
        // segments, walked the same way, as the separate edges would be.
        const bool transparent = f->uFlags & FACET_TRANSPARENT;
        // The count of real edges equals n only if no edge is virtual. Kind 2 is left out because
        // its pen is chosen after the fill, and transparent facets because the mask drawing mode
        // would affect the outline too.
        const bool outlineWithFill = !mode10 && outlines && outlineKind != 2 && thinOutline && tools.outline &&
                                     !transparent && n >= 2 && realCounts.size() == (size_t)n;
        if (!mode10)
            usePen(outlineWithFill ? tools.outline : nullPen);
        // R2_MASKPEN combines the colour with what is already there by a bitwise AND, so farther
        // facets show through: yellow over cyan gives green. The mode is put back at once, which
        // keeps the edges opaque.
        const int oldRop = transparent ? SetROP2(dc, R2_MASKPEN) : 0;
        Polygon(dc, poly.data(), n);
        if (transparent)
            SetROP2(dc, oldRop);

        if (mode10) {
            if ((wire & WIREFACET_REAL_EDGES) && !realCounts.empty() && tools.realEdges) {
                usePen(tools.realEdges);
                PolyPolyline(dc, realPts.data(), realCounts.data(), (DWORD)realCounts.size());
            }
            if ((wire & WIREFACET_VIRTUAL_EDGES) && !virtualCounts.empty() && tools.virtualEdges) {
                usePen(tools.virtualEdges);
                PolyPolyline(dc, virtualPts.data(), virtualCounts.data(), (DWORD)virtualCounts.size());
            }
            if ((wire & WIREFACET_OPEN_CONTOURS) && !openCounts.empty() && tools.openEdges) {
                usePen(tools.openEdges);
                PolyPolyline(dc, openPts.data(), openCounts.data(), (DWORD)openCounts.size());
            }
        } else if (outlines && !realCounts.empty() && !outlineWithFill) {
            if (outlineKind == 2) {
                const COLORREF want =
                    Palette_ColorUnderLevel(F, pov->iThresholdLevel) == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
                // The outline pen is made again only when the choice flips between black and
                // white. If that fails, the previous pen is kept and still used below.
                if (!haveOutline || want != tools.outlineColour) {
                    HPEN p = CreatePen(PS_SOLID, std::max(1, pov->iOutlineWidth), want);
                    if (p) {
                        usePen(nullPen);
                        if (tools.outline)
                            DeleteObject(tools.outline);
                        tools.outline = p;
                        tools.outlineColour = want;
                        haveOutline = true;
                    }
                }
            }
            if (tools.outline) {
                usePen(tools.outline);
                PolyPolyline(dc, realPts.data(), realCounts.data(), (DWORD)realCounts.size());
            }
        }
    }

    // The DC's own pen and brush go back first, so that none of the tools deleted next is still
    // selected.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    tools.Release();
    brushes.Release();
    SetPolyFillMode(dc, oldFill);
    if (mode10)
        SetBkColor(dc, oldBk);
    if (ownDc) {
        if (oldPalette)
            SelectPalette(dc, oldPalette, FALSE);
        ReleaseDC(hwndDraw, dc);
    }
    return result;
}
