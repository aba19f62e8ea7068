// BSP ordering of the visible-facet list and the render work layer.
// Fragments of cut facets are real facets of the work layer; their nodes
// carry world, screen and view coordinates like any layer's, so the painter
// and the shading treat them as ordinary facets.
#include "views/render/bsp.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "platform/largeblock.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelprefs.h"
#include "model/random.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/pov.h"
#include "views/print.h"
#include "views/render/shade.h"

uint8_t* pNodeSide = nullptr;
int32_t* pFrontNodes = nullptr;
int32_t* pBackNodes = nullptr;
float flSideTolerance = 0.005f;

namespace {

constexpr int kWorkStep = 2048;
constexpr int kListStep = 1024;
// Room in the scratch lists: a fragment holds at most the facet's nodes and two crossings.
constexpr int kScratchNodes = FACET_MAX_NODES + 4;
constexpr float kDegToRad = 0.017453292f;

int iScratchUsers = 0;

struct BspNode {
    VisibleFacet entry;
    int32_t child[2];  // the subtrees in front of the plane and behind it, -1 for none
    // 1 when the eye is on the positive side of the node's plane: child[farSide]
    // is drawn first.
    uint8_t farSide;
};

Layer* WorkLayer() { return pLayer && iLastLayer >= 1 ? pLayer[1] : nullptr; }

const int32_t* Refs(const Facet* f) { return f->uFlags & FACET_OWN_LIST ? f->pNodeList : f->iNode; }

// Facet_GetNbNode, inline: the splitter evaluation asks it for every facet
// of a range, for every candidate.
inline int NbRefs(const Facet* f)
{
    if (f->uFlags & FACET_OWN_LIST)
        return f->pNodeList ? f->iNode[0] : 0;
    return f->uFlags & FACET_TRIANGLE ? 3 : 4;
}

// Resizes a block to newBytes keeping what fits; 0 bytes frees it.
bool Resize(void* pp, int oldBytes, int newBytes)
{
    void** p = static_cast<void**>(pp);
    if (newBytes <= 0) {
        if (*p)
            ALLOCPTR(p, 0, 0);
        *p = nullptr;
        return true;
    }
    if (!*p)
        return ALLOCPTR(p, 0, newBytes) != 0;
    return ALLOCGROW(p, std::min(oldBytes, newBytes), newBytes) != 0;
}

bool FacetUsable(const Layer* layer, int index)
{
    return layer && index >= 0 && index < layer->iNbFacet && layer->pFacet && layer->pCameraCache;
}

const float* View(const Layer* layer, int32_t ref)
{
    return layer->pCameraCache + 3 * (size_t)(ref & (int32_t)FACET_NODE_MASK);
}

bool ValidRefs(const Layer* layer, const Facet* f)
{
    const int n = NbRefs(f);
    const int32_t* r = Refs(f);
    if (n < 1 || n > FACET_MAX_NODES || !r)
        return false;
    for (int i = 0; i < n; i++)
        if ((r[i] & (int32_t)FACET_NODE_MASK) >= layer->iNbNode)
            return false;
    return true;
}

int16_t ToInt16(float v)
{
    if (!(v > -32768.0f))
        return -32768;
    if (!(v < 32767.0f))
        return 32767;
    return (int16_t)v;
}

}  // namespace

// --- scratch and work layer ---------------------------------------------------

int Bsp_AcquireScratch(void)
{
    if (iScratchUsers++ == 0) {
        pNodeSide = new uint8_t[kScratchNodes];
        pFrontNodes = new int32_t[kScratchNodes];
        pBackNodes = new int32_t[kScratchNodes];
    }
    return 1;
}

void Bsp_ReleaseScratch(void)
{
    if (iScratchUsers > 0 && --iScratchUsers == 0) {
        delete[] pNodeSide;
        delete[] pFrontNodes;
        delete[] pBackNodes;
        pNodeSide = nullptr;
        pFrontNodes = pBackNodes = nullptr;
    }
}

namespace {

// The orderings that cut facets fill the work layer again at once: its
// arrays are kept for them from one pass to the next, rather than freed and
// taken afresh, which has the system clear every page of them again.
bool KeepWorkArrays() { return pCurPov && (pCurPov->iRenderMode == 2 || pCurPov->iRenderMode == 3); }

// Room for `bytes` in a work-layer array at the start of a pass: a new array
// zeroed, a kept one grown if it must.
bool FirstRoom(void* pp, int bytes)
{
    void** p = static_cast<void**>(pp);
    if (!*p)
        return ALLOCPTR(p, 0, bytes) != 0;
    return AllocPtr_Capacity(*p) >= bytes || ALLOCRESERVE(p, bytes);
}

}  // namespace

void Bsp_ReleaseFragments(void)
{
    Layer* w = WorkLayer();
    if (!w)
        return;
    for (int i = 0; i < w->iNbFacet && w->pFacet; i++)
        if (w->pFacet[i].pNodeList) {
            ALLOCPTR(&w->pFacet[i].pNodeList, 0, 0);
            w->pFacet[i].pNodeList = nullptr;
        }
    w->iNbFacet = 0;
    if (w->pFacet && KeepWorkArrays())
        return;
    if (w->pFacet)
        ALLOCPTR(&w->pFacet, 0, 0);
    w->pFacet = nullptr;
    w->iMaxFacet = 0;
}

void Bsp_ResetRenderCache(void)
{
    Bsp_ReleaseFragments();
    Model_ResetRenderCache();
}

int Bsp_InitWorkLayer(void)
{
    Layer* w = WorkLayer();
    if (!w)
        return 0;
    Bsp_ReleaseFragments();
    // Arrays kept from the last pass, their slots unzeroed: they are written before they are counted.
    Node* nodes = nullptr;
    float* view = nullptr;
    Facet* facets = nullptr;
    if (KeepWorkArrays()) {
        std::swap(nodes, w->pNode);
        std::swap(view, w->pCameraCache);
        std::swap(facets, w->pFacet);
    }
    Layer_HandleDispose(w);
    w->iNbNode = w->iNbFacet = 0;
    w->pNode = nodes;
    w->pCameraCache = view;
    w->pFacet = facets;
    if (!FirstRoom(&w->pNode, kWorkStep * (int)sizeof(Node)) || !FirstRoom(&w->pCameraCache, kWorkStep * 12) ||
        !FirstRoom(&w->pFacet, kWorkStep * (int)sizeof(Facet))) {
        Layer_HandleDispose(w);
        return 0;
    }
    w->iMaxNode = std::min(AllocPtr_Capacity(w->pCameraCache) / 12, AllocPtr_Capacity(w->pNode) / (int)sizeof(Node));
    w->iMaxFacet = AllocPtr_Capacity(w->pFacet) / (int)sizeof(Facet);
    w->iColor = 0;
    w->iScreenWidth = 1;
    w->uFlags &= ~(uint32_t)LAYER_CLIP_MASK;
    return 1;
}

namespace {

// Room the work layer's arrays really hold. The projection may have swapped
// the view cache for one sized to the node count: trust only the blocks.
int NodeRoom(const Layer* w)
{
    return std::min(
        {AllocPtr_Capacity(w->pCameraCache) / 12, w->iMaxNode, AllocPtr_Capacity(w->pNode) / (int)sizeof(Node)});
}

int FacetRoom(const Layer* w) { return std::min(w->iMaxFacet, AllocPtr_Capacity(w->pFacet) / (int)sizeof(Facet)); }

// Slots are written before they are counted: the arrays grow unzeroed.
bool GrowNodes(Layer* w, long cap)
{
    if (cap > INT32_MAX / 24)
        return false;
    if (!ALLOCRESERVE(&w->pNode, (int)cap * (int)sizeof(Node)) || !ALLOCRESERVE(&w->pCameraCache, (int)cap * 12))
        return false;
    w->iMaxNode = (int)cap;
    return true;
}

bool GrowFacets(Layer* w, long cap)
{
    if (cap * (long)sizeof(Facet) > INT32_MAX)
        return false;
    if (!ALLOCRESERVE(&w->pFacet, (int)cap * (int)sizeof(Facet)))
        return false;
    w->iMaxFacet = (int)cap;
    return true;
}

long WholeSteps(long n) { return (n + kWorkStep - 1) / kWorkStep * kWorkStep; }

}  // namespace

int Bsp_ReserveWorkLayer(int n)
{
    Layer* w = WorkLayer();
    if (!w || n < 0)
        return 0;
    const int room = NodeRoom(w);
    // Whole steps, and at least the room again: long passes cut many facets,
    // and a small step would copy the arrays over and over.
    if (room - w->iNbNode < n &&
        !GrowNodes(w, room + std::max({(long)kWorkStep, WholeSteps(room), WholeSteps(n - (room - w->iNbNode))})))
        return 0;
    const int facetRoom = FacetRoom(w);
    if (facetRoom - w->iNbFacet < 2 && !GrowFacets(w, facetRoom + std::max<long>(kWorkStep, WholeSteps(facetRoom))))
        return 0;
    return 1;
}

void Bsp_TrimWorkLayer(void)
{
    Layer* w = WorkLayer();
    if (!w)
        return;
    // A step of room stays past what the pass made: the next pass over the
    // same scene makes as much again, and needs not move the arrays to add
    // its last fragments.
    const int nodes = w->iNbNode > 0 ? w->iNbNode + kWorkStep : 0;
    if (w->iMaxNode > nodes || w->iNbNode == 0) {
        Resize(&w->pNode, w->iNbNode * (int)sizeof(Node), nodes * (int)sizeof(Node));
        Resize(&w->pCameraCache, w->iNbNode * 12, nodes * 12);
        w->iMaxNode = nodes;
    }
    const int facets = w->iNbFacet > 0 ? w->iNbFacet + kWorkStep : 0;
    if (w->iMaxFacet > facets || w->iNbFacet == 0) {
        Resize(&w->pFacet, w->iNbFacet * (int)sizeof(Facet), facets * (int)sizeof(Facet));
        w->iMaxFacet = facets;
    }
}

int Bsp_ReserveList(int n)
{
    const int have = AllocPtr_Capacity(pRenderFacet) / (int)sizeof(VisibleFacet);
    if (n <= have)
        return 1;
    const int cap = std::max(n, have + std::max(kListStep, have / 2));
    if ((long)cap * (long)sizeof(VisibleFacet) > INT32_MAX)
        return 0;
    return Resize(&pRenderFacet, iNbRenderFacet * (int)sizeof(VisibleFacet), cap * (int)sizeof(VisibleFacet)) ? 1 : 0;
}

// --- per-facet values -----------------------------------------------------------

void Bsp_FacetRadius(VisibleFacet* e)
{
    if (!FacetUsable(e->pLayer, e->iFacet))
        return;
    Facet* f = &e->pLayer->pFacet[e->iFacet];
    const int n = NbRefs(f);
    const int32_t* r = Refs(f);
    float best = 0.0f;
    if (r && n > 0) {
        const float* p0 = View(e->pLayer, r[0]);
        for (int i = 1; i < n; i++) {
            const float* p = View(e->pLayer, r[i]);
            const float dx = p[0] - p0[0], dy = p[1] - p0[1], dz = p[2] - p0[2];
            best = std::max(best, dx * dx + dy * dy + dz * dz);
        }
    }
    f->flNear = std::sqrt(best);
}

void Bsp_FacetRadii(int first, int count)
{
    for (int i = first; i < first + count && i < iNbRenderFacet; i++)
        Bsp_FacetRadius(&pRenderFacet[i]);
}

int Bsp_ComputePlanes(void)
{
    int i = 0;
    while (i < iNbRenderFacet) {
        VisibleFacet* e = &pRenderFacet[i];
        bool ok = false;
        if (FacetUsable(e->pLayer, e->iFacet)) {
            Facet* f = &e->pLayer->pFacet[e->iFacet];
            ok = ValidRefs(e->pLayer, f) &&
                 Shade_FacetPlane(e->pLayer->pCameraCache, Refs(f), NbRefs(f), f->flNormal, &f->flD) != 0;
        }
        if (ok) {
            i++;
        } else {
            pRenderFacet[i] = pRenderFacet[iNbRenderFacet - 1];
            iNbRenderFacet--;
        }
    }
    return 1;
}

float Bsp_FacetDepthAndBox(VisibleFacet* e)
{
    if (!FacetUsable(e->pLayer, e->iFacet))
        return 0.0f;
    Facet* f = &e->pLayer->pFacet[e->iFacet];
    const int n = NbRefs(f);
    const int32_t* r = Refs(f);
    float zn = FLT_MAX, zf = -FLT_MAX, xa = FLT_MAX, xb = -FLT_MAX, ya = FLT_MAX, yb = -FLT_MAX;
    for (int i = 0; r && i < n; i++) {
        const int k = r[i] & (int32_t)FACET_NODE_MASK;
        const float z = View(e->pLayer, k)[2];
        const Node& nd = e->pLayer->pNode[k];
        zn = std::min(zn, z);
        zf = std::max(zf, z);
        xa = std::min(xa, nd.sx);
        xb = std::max(xb, nd.sx);
        ya = std::min(ya, nd.sy);
        yb = std::max(yb, nd.sy);
    }
    if (!r || n < 1)
        zn = zf = xa = xb = ya = yb = 0.0f;
    f->flNear = zn;
    f->flFar = zf;
    f->sScreenBox[0] = ToInt16(xa);
    f->sScreenBox[1] = ToInt16(xb);
    f->sScreenBox[2] = ToInt16(ya);
    f->sScreenBox[3] = ToInt16(yb);
    return zf;
}

void Bsp_AllDepthsAndBoxes(void)
{
    for (int i = 0; i < iNbRenderFacet; i++)
        Bsp_FacetDepthAndBox(&pRenderFacet[i]);
}

int Bsp_ClassifyFacet(const Layer* layer, const Facet* f, const float* n, float d)
{
    const int count = NbRefs(f);
    const int32_t* r = Refs(f);
    int mask = 0;
    for (int i = 0; r && i < count && i < kScratchNodes; i++) {
        const float* p = View(layer, r[i]);
        const float dist = n[0] * p[0] + n[1] * p[1] + n[2] * p[2] + d;
        uint8_t s = BSP_SIDE_ON;
        if (std::fabs(dist) >= flSideTolerance)
            s = dist > 0 ? BSP_SIDE_FRONT : BSP_SIDE_BACK;
        if (pNodeSide)
            pNodeSide[i] = s;
        if (s == BSP_SIDE_FRONT)
            mask |= 1;
        else if (s == BSP_SIDE_BACK)
            mask |= 2;
    }
    return mask;
}

// --- splitting ------------------------------------------------------------------

int Bsp_MakeFragmentFacet(Facet* target, const Facet* source, const int32_t* refs, int count,
                          const VisibleFacet* sourceEntry)
{
    if (count < 3)
        return 0;
    Facet f{};
    f.uFlags = source->uFlags & (FACET_TRANSPARENT | FACET_FLAG_2 | FACET_FLAG_20 | FACET_MATERIAL_MASK);
    f.iColor = source->iColor;
    std::memcpy(f.flNormal, source->flNormal, sizeof f.flNormal);
    f.flD = source->flD;
    if (count == 3) {
        f.uFlags |= FACET_TRIANGLE;
        std::memcpy(f.iNode, refs, 3 * sizeof(int32_t));
    } else if (count == 4) {
        std::memcpy(f.iNode, refs, 4 * sizeof(int32_t));
    } else {
        f.uFlags |= FACET_OWN_LIST;
        if (!ALLOCPTR(&f.pNodeList, 0, count * (int)sizeof(int32_t)))
            return 0;
        std::memcpy(f.pNodeList, refs, (size_t)count * sizeof(int32_t));
        f.iNode[0] = count;
    }
    const Layer* w = WorkLayer();
    if (sourceEntry->pLayer == w) {
        f.pSourceLayer = source->pSourceLayer;
        f.iSourceFacet = source->iSourceFacet;
    } else {
        f.pSourceLayer = sourceEntry->pLayer;
        f.iSourceFacet = sourceEntry->iFacet;
    }
    *target = f;
    return 1;
}

namespace {

// Appends a work-layer node at view position c.
int AddWorkNode(Layer* w, const float* c, const RECT* rect)
{
    const Pov* pov = pCurPov;
    const int k = w->iNbNode++;
    float* v = w->pCameraCache + 3 * (size_t)k;
    v[0] = c[0];
    v[1] = c[1];
    v[2] = c[2];
    Node& nd = w->pNode[k];
    float world[3];
    Pov_CameraToWorld(pov, c, world);
    nd.x = world[0];
    nd.y = world[1];
    nd.z = world[2];
    const bool perspective = iLastShow == VIEW_PERSPECTIVE;
    const float s = Pov_ProjectionScale(pov, (pov->uFlags & POV_PARALLEL) || !perspective ? pov->flDistance : c[2]);
    const float vRatio = perspective ? 1.0f : (flScreenHRes != 0.0f ? flScreenVRes / flScreenHRes : 1.0f);
    const float sx = (float)(rect->left + rect->right) * 0.5f + s * c[0];
    const float sy = (float)(rect->top + rect->bottom) * 0.5f - s * vRatio * c[1];
    nd.sx = sx;
    nd.sy = sy;
    // On a page the pieces stand where the page has their facets' nodes.
    if (Print_IsMapping())
        Print_ScreenToPrinter(&nd);
    nd.sx = std::clamp(nd.sx, -32768.0f, 32767.0f);
    nd.sy = std::clamp(nd.sy, -32768.0f, 32767.0f);
    if (!(nd.sx == nd.sx))
        nd.sx = 0.0f;
    if (!(nd.sy == nd.sy))
        nd.sy = 0.0f;
    nd.uFlags = 0;
    return k;
}

// Where a fragment's node sits on the source outline: on edge `edge`, at its
// start or past it (a crossing). Lets the cut edges be told from the outline's.
struct Place {
    int edge;
    bool crossing;
};

// The node after i on an outline of n nodes (i in 0 .. n - 1).
inline int Next(int i, int n) { return i + 1 < n ? i + 1 : 0; }

int FinishList(int32_t* refs, Place* places, int n, int nbSource, const int32_t* sourceRefs)
{
    // Drop consecutive duplicates and a closing duplicate of the first node.
    int m = 0;
    for (int i = 0; i < n; i++) {
        if (m > 0 && refs[m - 1] == refs[i])
            continue;
        refs[m] = refs[i];
        places[m] = places[i];
        m++;
    }
    while (m > 1 && refs[m - 1] == refs[0])
        m--;
    // Edge bits: an edge that runs along the source outline keeps the
    // source edge's virtual bit; one along the cut is virtual.
    for (int i = 0; i < m; i++) {
        const Place& a = places[i];
        const Place& b = places[i + 1 < m ? i + 1 : 0];
        const bool along =
            (b.edge == a.edge && b.crossing && !a.crossing) || (b.edge == Next(a.edge, nbSource) && !b.crossing);
        const uint32_t bit = along ? ((uint32_t)sourceRefs[a.edge] & FACET_EDGE_VIRTUAL) : FACET_EDGE_VIRTUAL;
        refs[i] = (int32_t)(((uint32_t)refs[i] & FACET_NODE_MASK) | bit);
    }
    return m;
}

}  // namespace

int Bsp_CutEntry(VisibleFacet* entry, VisibleFacet* back, int count, const float* normal, float d, const RECT* rect)
{
    Layer* w = WorkLayer();
    if (!w || !pNodeSide || !entry)
        return -1;
    const VisibleFacet src = *entry;
    if (!FacetUsable(src.pLayer, src.iFacet) || count < 3 || count > FACET_MAX_NODES)
        return -1;
    const bool fromWork = src.pLayer == w;
    if (!Bsp_ReserveWorkLayer(fromWork ? count : 3 * count))
        return -1;
    // Copy the source record: the facet array may move below.
    const Facet source = src.pLayer->pFacet[src.iFacet];
    const int32_t* srcRefs = Refs(&source);
    if (!srcRefs || NbRefs(&source) != count || !ValidRefs(src.pLayer, &source))
        return -1;
    // Scratch kept from one cut to the next: the orderings cut many facets.
    static std::vector<int32_t> sourceRefs, copied;
    static std::vector<Place> frontPlace, backPlace;
    sourceRefs.assign(srcRefs, srcRefs + count);
    if (frontPlace.size() < (size_t)count + 4) {
        frontPlace.resize((size_t)count + 4);
        backPlace.resize((size_t)count + 4);
    }
    copied.assign(fromWork ? 0 : (size_t)count, -1);
    const Layer* from = src.pLayer;
    auto workIndex = [&](int i) -> int32_t {
        const int32_t k = sourceRefs[i] & (int32_t)FACET_NODE_MASK;
        if (fromWork)
            return k;
        if (copied[i] < 0) {
            const int n = w->iNbNode++;
            w->pNode[n] = from->pNode[k];
            w->pNode[n].uFlags = 0;
            std::memcpy(w->pCameraCache + 3 * (size_t)n, View(from, k), 12);
            copied[i] = n;
        }
        return copied[i];
    };
    const bool two = back != nullptr;
    int nf = 0, nb = 0;
    for (int i = 0; i < count; i++) {
        const int j = Next(i, count);
        const int sa = pNodeSide[i], sb = pNodeSide[j];
        const int sp = pNodeSide[i > 0 ? i - 1 : count - 1];
        const int32_t a = workIndex(i);
        if (sa == BSP_SIDE_FRONT) {
            frontPlace[nf] = {i, false};
            pFrontNodes[nf++] = a;
        } else if (sa == BSP_SIDE_BACK) {
            if (two) {
                backPlace[nb] = {i, false};
                pBackNodes[nb++] = a;
            }
        } else {
            if (sp == BSP_SIDE_FRONT || sb == BSP_SIDE_FRONT) {
                frontPlace[nf] = {i, false};
                pFrontNodes[nf++] = a;
            }
            if (two) {
                backPlace[nb] = {i, false};
                pBackNodes[nb++] = a;
            }
        }
        if ((sa == BSP_SIDE_FRONT && sb == BSP_SIDE_BACK) || (sa == BSP_SIDE_BACK && sb == BSP_SIDE_FRONT)) {
            const float* pa = View(w, a);
            const float* pb = View(w, workIndex(j));
            const float ab[3] = {pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]};
            const float den = normal[0] * ab[0] + normal[1] * ab[1] + normal[2] * ab[2];
            float t = den != 0.0f ? -(normal[0] * pa[0] + normal[1] * pa[1] + normal[2] * pa[2] + d) / den : 0.5f;
            t = std::clamp(t, 0.0f, 1.0f);
            const float c[3] = {pa[0] + t * ab[0], pa[1] + t * ab[1], pa[2] + t * ab[2]};
            const int32_t k = AddWorkNode(w, c, rect);
            frontPlace[nf] = {i, true};
            pFrontNodes[nf++] = k;
            if (two) {
                backPlace[nb] = {i, true};
                pBackNodes[nb++] = k;
            }
        }
    }
    nf = FinishList(pFrontNodes, frontPlace.data(), nf, count, sourceRefs.data());
    if (two)
        nb = FinishList(pBackNodes, backPlace.data(), nb, count, sourceRefs.data());
    if (nf < 3 || (two && nb < 3)) {
        LineErrorBox(__FILE__, __LINE__);
        return -1;
    }
    w->uFlags |= LAYER_FACETS_CHANGED;
    auto place = [&](int slot, const int32_t* refs, int n) -> bool {
        if (slot < w->iNbFacet && w->pFacet[slot].pNodeList) {
            ALLOCPTR(&w->pFacet[slot].pNodeList, 0, 0);
            w->pFacet[slot].pNodeList = nullptr;
        }
        if (!Bsp_MakeFragmentFacet(&w->pFacet[slot], &source, refs, n, &src)) {
            LineErrorBox(__FILE__, __LINE__);
            return false;
        }
        if (slot >= w->iNbFacet)
            w->iNbFacet = slot + 1;
        return true;
    };
    if (!two) {
        const int slot = fromWork ? src.iFacet : w->iNbFacet;
        if (!place(slot, pFrontNodes, nf))
            return -1;
        entry->pLayer = w;
        entry->iFacet = slot;
        entry->sLevel = 0;
        Bsp_FacetRadius(entry);
        return 0;
    }
    const int backSlot = w->iNbFacet;
    const int frontSlot = fromWork ? src.iFacet : backSlot + 1;
    if (!place(backSlot, pBackNodes, nb) || !place(frontSlot, pFrontNodes, nf))
        return -1;
    VisibleFacet e = src;
    e.pLayer = w;
    e.iFacet = frontSlot;
    e.sLevel = 0;
    VisibleFacet b = e;
    b.iFacet = backSlot;
    b.sLevel = 1;
    *entry = e;
    *back = b;
    Bsp_FacetRadius(entry);
    Bsp_FacetRadius(back);
    return 0;
}

int Bsp_SplitFacet(int entry, int count, int* rangeEnd, const float* normal, float d, int mode, const RECT* rect)
{
    if (entry < 0 || entry >= iNbRenderFacet)
        return -1;
    VisibleFacet front = pRenderFacet[entry];
    if (mode != BSP_SPLIT_TWO) {
        if (Bsp_CutEntry(&front, nullptr, count, normal, d, rect) != 0)
            return -1;
        pRenderFacet[entry] = front;
        return 0;
    }
    VisibleFacet back{};
    if (Bsp_CutEntry(&front, &back, count, normal, d, rect) != 0)
        return -1;
    const int at = *rangeEnd + 1;
    if (!Bsp_ReserveList(at + 1))
        return -1;
    if (at >= iNbRenderFacet)
        iNbRenderFacet = at + 1;
    *rangeEnd = at;
    pRenderFacet[entry] = front;
    pRenderFacet[at] = back;
    return 0;
}

// --- clipping against the view pyramid ---------------------------------------------

int Bsp_ClipFacetToPlane(int entry, const float* normal, float d, int plane, const RECT* rect)
{
    VisibleFacet& e = pRenderFacet[entry];
    if (!FacetUsable(e.pLayer, e.iFacet))
        return 2;
    const Facet* f = &e.pLayer->pFacet[e.iFacet];
    const int n = NbRefs(f);
    const int32_t* r = Refs(f);
    if (!r || n < 3 || n > FACET_MAX_NODES)
        return 2;
    const Pov* pov = pCurPov;
    const float th = std::tan(pov->flHalfAngleH * kDegToRad), tv = std::tan(pov->flHalfAngleV * kDegToRad);
    const float nearZ = pov->flNear != 0.0f ? pov->flNear : 0.001f;
    int in = 0;
    for (int i = 0; i < n; i++) {
        const float* p = View(e.pLayer, r[i]);
        bool inside = true;
        switch (plane) {
        case 0: inside = p[0] <= p[2] * th; break;
        case 1: inside = p[0] >= -p[2] * th; break;
        case 2: inside = p[1] <= p[2] * tv; break;
        case 3: inside = p[1] >= -p[2] * tv; break;
        case 4: inside = p[2] >= nearZ; break;
        default: inside = p[2] <= pov->flFar; break;
        }
        pNodeSide[i] = inside ? BSP_SIDE_FRONT : BSP_SIDE_BACK;
        in += inside;
    }
    if (in == 0)
        return 2;
    if (in == n)
        return 1;
    int end = iNbRenderFacet - 1;
    return Bsp_SplitFacet(entry, n, &end, normal, d, BSP_SPLIT_KEEP_INSIDE, rect) == 0 ? 0 : -1;
}

int Bsp_ClipFacetsToFrustum(int first, int* count, const RECT* rect)
{
    Layer* w = WorkLayer();
    if (!w || !pCurPov || first < 0 || *count < 0 || first + *count > iNbRenderFacet)
        return -1;
    const bool ownScratch = iScratchUsers == 0;
    if (ownScratch) {
        Bsp_AcquireScratch();
        if (!Bsp_InitWorkLayer()) {
            Bsp_ReleaseScratch();
            return -1;
        }
        Bsp_FacetRadii(first, *count);
    }
    const Pov* pov = pCurPov;
    const float ch = std::cos(pov->flHalfAngleH * kDegToRad), sh = std::sin(pov->flHalfAngleH * kDegToRad);
    const float cv = std::cos(pov->flHalfAngleV * kDegToRad), sv = std::sin(pov->flHalfAngleV * kDegToRad);
    const float planes[6][4] = {{-ch, 0, sh, 0},
                                {ch, 0, sh, 0},
                                {0, -cv, sv, 0},
                                {0, cv, sv, 0},
                                {0, 0, 1, pov->flNear != 0.0f ? -pov->flNear : -0.001f},
                                {0, 0, -1, pov->flFar}};
    const int nbPlane = pov->flFar != 0.0f ? 6 : 5;
    const int firstPlane = (pov->uFlags & POV_PARALLEL) ? 4 : 0;
    int end = first + *count;  // one past the run
    int result = 1;
    int i = first;
    while (i < end) {
        const int nodesBefore = w->iNbNode, facetsBefore = w->iNbFacet;
        bool made = false, rejected = false;
        for (int p = firstPlane; p < nbPlane; p++) {
            const int r = Bsp_ClipFacetToPlane(i, planes[p], planes[p][3], p, rect);
            if (r == -1) {
                result = -1;
                break;
            }
            if (r == 0)
                made = true;
            if (r == 2) {
                rejected = true;
                break;
            }
        }
        if (result == -1)
            break;
        if (rejected) {
            if (made) {
                for (int k = facetsBefore; k < w->iNbFacet; k++)
                    if (w->pFacet[k].pNodeList) {
                        ALLOCPTR(&w->pFacet[k].pNodeList, 0, 0);
                        w->pFacet[k].pNodeList = nullptr;
                    }
                w->iNbNode = nodesBefore;
                w->iNbFacet = facetsBefore;
                w->uFlags |= LAYER_FACETS_CHANGED;
            }
            pRenderFacet[i] = pRenderFacet[end - 1];
            end--;
        } else {
            i++;
        }
    }
    if (result == 1) {
        *count = end - first;
        iNbRenderFacet = end;
    }
    if (ownScratch)
        Bsp_ReleaseScratch();
    return result;
}

// --- tree ---------------------------------------------------------------------------

int Bsp_RandomInt(int n)
{
    const int r = (int)(Random_Next() & 0x7FFF);
    const int v = (int)(((long long)n * r) >> 15);
    return v < 0 || v >= n ? 0 : v;
}

void Bsp_ShuffleList(void)
{
    const int size = iNbRenderFacet;
    for (int k = 0; k < size / 8; k++) {
        const int b = Bsp_RandomInt(size - 8);
        for (int j = 0; j < 8; j++)
            std::swap(pRenderFacet[b + j], pRenderFacet[Bsp_RandomInt(size)]);
    }
}

namespace {

// The entries being built, in three parallel arrays moved together. The side
// test runs for every entry of a range and every candidate plane: what it
// reads is packed apart, in order (the view positions of the facet's first
// four nodes, lane by lane, and its radius), rather than reached through the
// facets, their node lists and the layers' view coordinates, which lie all
// over memory. The side given by the last test has an array of its own.
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));

struct Probe {
    Float4 x, y, z;  // nodes 0..3; a triangle repeats its first node
    float radius;
    int32_t count;     // nodes of the facet when at most four, else 0: the others are read from the facet
    int32_t fragment;  // 1 when the facet is a fragment of the work layer
    int32_t unused;
};
static_assert(offsetof(Probe, radius) == 3 * sizeof(Float4) && sizeof(Probe) == 4 * sizeof(Float4),
              "the radius opens the probe's fourth lane group");

struct Items {
    WorkVector<Probe> probe;
    WorkVector<Float4> plane;  // the facet's normal and plane constant, for its turns as a candidate
    WorkVector<VisibleFacet> entry;
    WorkVector<uint8_t> side;  // 0 front, 1 back

    size_t size() const { return entry.size(); }
    void resize(size_t n)
    {
        probe.resize(n);
        plane.resize(n);
        entry.resize(n);
        side.resize(n);
    }
    void reserve(size_t n)
    {
        probe.reserve(n);
        plane.reserve(n);
        entry.reserve(n);
        side.reserve(n);
    }
    void release()
    {
        probe = {};
        plane = {};
        entry = {};
        side = {};
    }
    void move(size_t to, size_t from)
    {
        probe[to] = probe[from];
        plane[to] = plane[from];
        entry[to] = entry[from];
        side[to] = side[from];
    }
    void swap(size_t i, size_t j)
    {
        std::swap(probe[i], probe[j]);
        std::swap(plane[i], plane[j]);
        std::swap(entry[i], entry[j]);
        std::swap(side[i], side[j]);
    }
};

Items items;
WorkVector<BspNode> nodes;
int iBestDepth = 0;

// What the last pass made per facet it ordered: work-layer nodes, work-layer
// facets and list entries. A pass over the same scene, or one like it,
// reserves that much at once rather than growing its arrays step by step.
struct PassYield {
    float nodes = 0, facets = 0, entries = 1;
};
PassYield lastYield;

long Expected(int size, float perFacet) { return (long)std::min((double)size * perFacet, (double)INT32_MAX / 128); }

const Facet& FacetOf(const VisibleFacet& e) { return e.pLayer->pFacet[e.iFacet]; }

inline float PlaneDistance(const float* n, const float* p, float d)
{
    return n[0] * p[0] + n[1] * p[1] + n[2] * p[2] + d;
}

// Takes the nodes and the radius from entry i's facet (after a cut
// re-pointed it, or when the entry is added).
void Load(size_t i)
{
    Probe& pr = items.probe[i];
    const VisibleFacet& e = items.entry[i];
    const Facet& f = FacetOf(e);
    const int32_t* r = Refs(&f);
    const int n = r ? NbRefs(&f) : 0;
    pr.count = n <= 4 ? n : 0;
    for (int k = 0; k < 4; k++) {
        if (n > 0) {
            const float* v = View(e.pLayer, r[k < n ? k : 0]);
            pr.x[k] = v[0];
            pr.y[k] = v[1];
            pr.z[k] = v[2];
        } else {
            // Never off the plane.
            pr.x[k] = pr.y[k] = pr.z[k] = NAN;
        }
    }
    pr.radius = f.flNear;
    pr.fragment = e.pLayer == WorkLayer();
    items.plane[i] = Float4{f.flNormal[0], f.flNormal[1], f.flNormal[2], f.flD};
}

// The side test node by node, past a first node that did not decide: for
// the first node off the plane only, or for a facet of more than four nodes.
// `mask` holds the first node's side, if it is off the plane.
__attribute__((noinline)) int FacetSideRest(size_t index, const float* n, float d, bool firstOnly, int mask)
{
    const Probe& pr = items.probe[index];
    const Layer* layer = nullptr;
    const int32_t* r = nullptr;
    int count = pr.count;
    if (count == 0) {
        const VisibleFacet& e = items.entry[index];
        const Facet& f = FacetOf(e);
        layer = e.pLayer;
        r = Refs(&f);
        count = NbRefs(&f);
    }
    for (int i = 1; i < count; i++) {
        float here[3];
        if (!r) {
            here[0] = pr.x[i];
            here[1] = pr.y[i];
            here[2] = pr.z[i];
        }
        const float dist = PlaneDistance(n, r ? View(layer, r[i]) : here, d);
        if (std::fabs(dist) < flSideTolerance)
            continue;
        mask |= dist > 0 ? 1 : 2;
        if (firstOnly || mask == 3)
            break;
    }
    return mask;
}

// Side of one facet against a plane: bit 1 front, bit 2 back. `firstOnly`
// stops at the first node off the plane. A first node farther from the plane
// than the facet's radius decides for the whole facet; otherwise the sides of
// a facet's four nodes are taken at once. `tolerance` is flSideTolerance,
// held by the caller.
inline int FacetSide(size_t index, const float* n, float d, bool firstOnly, float tolerance)
{
    const Probe& pr = items.probe[index];
    // Lane by lane, the same operations in the same order as PlaneDistance.
    const Float4 dist = n[0] * pr.x + n[1] * pr.y + n[2] * pr.z + d;
    const float d0 = dist[0];
    const float a = std::fabs(d0);
    const int mask = a >= tolerance ? 2 - (d0 > 0) : 0;
    if (mask != 0 && (a >= pr.radius || firstOnly))
        return mask;
    if (firstOnly || pr.count == 0)
        return FacetSideRest(index, n, d, firstOnly, mask);
    // 1 front, 2 back, 0 on the plane, for each node.
    const Int4 off = (dist >= tolerance) | (dist <= -tolerance);
    const Int4 bits = off & (2 + (dist > 0));
    return bits[0] | bits[1] | bits[2] | bits[3];
}

// Lane i's sign bit as bit i.
inline int LaneBits(Int4 v)
{
#ifdef __SSE2__
    return _mm_movemask_ps((__m128)v);
#else
    return (v[0] & 1) | (v[1] & 2) | (v[2] & 4) | (v[3] & 8);
#endif
}

// FacetSide without `firstOnly`, for the splitter evaluation, with a
// tolerance above zero: a node is in front when its distance is at least the
// tolerance, behind when at most minus the tolerance. The lanes in front,
// the lanes behind and whether the first node is as far from the plane as
// the radius make nine bits, which the table turns into the facet's side
// without a jump the processor could guess wrong.
struct SideTable {
    uint8_t side[512];
    constexpr SideTable() : side()
    {
        for (int i = 0; i < 512; i++) {
            const int front = i & 15, back = (i >> 4) & 15, far = i >> 8;
            const int first = (front & 1) | (back & 1) << 1;
            side[i] = (uint8_t)(first != 0 && far ? first : (front != 0) | (back != 0) << 1);
        }
    }
};
constexpr SideTable kSideTable;

inline int FacetSideWhole(size_t index, const float* n, float d, float tolerance)
{
    const Probe& pr = items.probe[index];
    const Float4 dist = n[0] * pr.x + n[1] * pr.y + n[2] * pr.z + d;
    Float4 tail;  // radius in lane 0
    std::memcpy(&tail, &pr.radius, sizeof tail);
    const Int4 magnitude = (Int4)dist & 0x7FFFFFFF;  // std::fabs, lane by lane
    const int front = LaneBits(dist >= tolerance), back = LaneBits(dist <= -tolerance);
    const int far = LaneBits((Float4)magnitude >= tail) & 1;
    if (__builtin_expect(pr.count == 0, 0)) {
        const int first = (front & 1) | (back & 1) << 1;
        return first != 0 && far ? first : FacetSideRest(index, n, d, false, first);
    }
    return kSideTable.side[front | back << 4 | far << 8];
}

// One side of the candidate's scan (the candidate itself left out). Quick:
// the first facet cut rejects the candidate. Otherwise cut facets are
// counted, and more than `limit` of them reject it. Whether a facet is cut,
// in front or behind follows no pattern: the counts are kept without jumps.
// `kTable`: the tolerance is above zero and FacetSideWhole applies.
template <bool kQuick, bool kTable>
bool ScanSides(int from, int to, const float* n, float d, float tolerance, int limit, int& splits, int& frag,
               int& front, int& back)
{
    uint8_t* sides = items.side.data();
    const Probe* probe = items.probe.data();
    for (int i = from; i < to; i++) {
        const int m =
            kTable ? FacetSideWhole((size_t)i, n, d, tolerance) : FacetSide((size_t)i, n, d, false, tolerance);
        if (kQuick && m == 3)
            return false;
        // Front 0, back 1. A cut facet's side is written too: no one reads it.
        int side;
        if (__builtin_expect(m == 0, 0)) {
            // A facet with no side joins the smaller side, the front on a tie.
            side = front < back;
            back += side;
            front += 1 - side;
        } else {
            side = m == 2;
            front += m == 1;
            back += m == 2;
            if (!kQuick) {
                const int cut = m == 3;
                splits += cut;
                if (splits > limit)
                    return false;
                frag += cut & probe[i].fragment;
            }
        }
        sides[i] = (uint8_t)side;
    }
    return true;
}

template <bool kQuick, bool kTable>
bool ScanAround(int start, int end, int cand, const float* n, float d, float tolerance, int limit, int& splits,
                int& frag, int& front, int& back)
{
    return ScanSides<kQuick, kTable>(start, cand, n, d, tolerance, limit, splits, frag, front, back) &&
           ScanSides<kQuick, kTable>(cand + 1, end + 1, n, d, tolerance, limit, splits, frag, front, back);
}

// Cuts entry i in two by the plane (node sides in pNodeSide): the entry keeps
// the front fragment (side 0), the back fragment is appended after *end as a
// new entry (side 1).
int SplitItem(int i, int count, int* end, const float* n, float d, const RECT* rect)
{
    VisibleFacet back{};
    if (Bsp_CutEntry(&items.entry[(size_t)i], &back, count, n, d, rect) != 0)
        return -1;
    Load((size_t)i);
    items.side[(size_t)i] = 0;
    const size_t at = (size_t)*end + 1;
    if (at >= items.size())
        items.resize(at + 1);
    items.entry[at] = back;
    items.side[at] = 1;
    Load(at);
    *end = (int)at;
    return 0;
}

}  // namespace

// Split count of a candidate splitter over start..end, or -1 when rejected.
static int Bsp_EvaluateSplitter(int start, int end, int cand, int* imbalance, int* fragSplits, int quick, int limit)
{
    const Float4 plane = items.plane[(size_t)cand];
    const float n[3] = {plane[0], plane[1], plane[2]};
    const float d = plane[3];
    const float tolerance = flSideTolerance;
    int splits = 0, frag = 0, front = 0, back = 0;
    bool whole;
    if (tolerance > 0.0f)
        whole = quick ? ScanAround<true, true>(start, end, cand, n, d, tolerance, limit, splits, frag, front, back)
                      : ScanAround<false, true>(start, end, cand, n, d, tolerance, limit, splits, frag, front, back);
    else
        whole = quick ? ScanAround<true, false>(start, end, cand, n, d, tolerance, limit, splits, frag, front, back)
                      : ScanAround<false, false>(start, end, cand, n, d, tolerance, limit, splits, frag, front, back);
    if (!whole)
        return -1;
    *imbalance = std::abs(back - front);
    *fragSplits = frag;
    return splits;
}

// Partitions start..*end by the node's plane: front entries first. Returns
// the first back index, or -1 when a split failed.
static int Bsp_PartitionRange(int start, int* end, const Float4& plane, bool sidesValid, int winnerSplits,
                              const RECT* rect)
{
    const float n[3] = {plane[0], plane[1], plane[2]};
    const float d = plane[3];
    if (winnerSplits > 0 || !sidesValid) {
        const float tolerance = flSideTolerance;
        int front = 0, back = 0;
        // Back fragments appended by the splits below already know their side.
        const int scanEnd = *end;
        // By runs: the sides of a run first, held in the side array, while
        // the facets to cut are fetched; then the cuts and the sides proper.
        constexpr int kRun = 32;
        for (int run = start; run <= scanEnd; run += kRun) {
            const int runEnd = std::min(scanEnd, run + kRun - 1);
            bool cuts = false;
            for (int i = run; i <= runEnd; i++) {
                const int m = FacetSide((size_t)i, n, d, winnerSplits == 0, tolerance);
                items.side[(size_t)i] = (uint8_t)m;
                if (m == 3) {
                    __builtin_prefetch(&FacetOf(items.entry[(size_t)i]));
                    cuts = true;
                }
            }
            // Then the nodes of those facets, which the cuts read and copy.
            for (int i = run; cuts && i <= runEnd; i++) {
                if (items.side[(size_t)i] != 3)
                    continue;
                const VisibleFacet& e = items.entry[(size_t)i];
                const Facet& f = FacetOf(e);
                const int32_t* r = Refs(&f);
                for (int k = 0, count = r ? std::min(NbRefs(&f), 4) : 0; k < count; k++) {
                    __builtin_prefetch(View(e.pLayer, r[k]));
                    __builtin_prefetch(&e.pLayer->pNode[r[k] & (int32_t)FACET_NODE_MASK]);
                }
            }
            for (int i = run; i <= runEnd; i++) {
                const int m = items.side[(size_t)i];
                if (m == 3) {
                    const VisibleFacet e = items.entry[(size_t)i];
                    const Facet& f = FacetOf(e);
                    const int count = NbRefs(&f);
                    Bsp_ClassifyFacet(e.pLayer, &f, n, d);
                    if (SplitItem(i, count, end, n, d, rect) != 0) {
                        LineErrorBox("BSP", __LINE__);
                        return -1;
                    }
                    front++;
                    back++;
                    continue;
                }
                // A facet with no side joins the smaller side, the front on a tie.
                const int side = (m == 2) | ((m == 0) & (front > back));
                items.side[(size_t)i] = (uint8_t)side;
                back += side;
                front += 1 - side;
            }
        }
    }
    const uint8_t* sides = items.side.data();
    int i = start, j = *end;
    while (true) {
        while (i <= j && sides[i] == 0)
            i++;
        while (j >= i && sides[j] != 0)
            j--;
        if (i >= j)
            break;
        items.swap((size_t)i, (size_t)j);
    }
    return i;
}

// Chooses the splitter of start..*end into `node`, takes it out of the range
// and partitions the rest. Returns the first back index, or -1.
static int Bsp_ChooseSplitter(int start, int* end, BspNode* node, const RECT* rect)
{
    const int n = *end - start + 1;
    const int candidates = std::min(n, 50);
    int t = std::max(1, (int)(n > 5000 ? n * 0.02 : n * 0.1));
    int q = (int)(candidates * 0.9);
    if (candidates - q < 7)
        q = std::max(0, candidates - 7);
    int bestSplits = n, bestImb = n, bestFrag = 0, best = -1, last = -1;
    for (int i = 0; i < candidates; i++) {
        const int cand = n > 100 ? start + Bsp_RandomInt(n) : start + i;
        if (bestSplits == 0) {
            t = std::min(n, t * 2);
            if (bestImb <= t)
                break;
        }
        int imb = 0, frag = 0;
        const int s = Bsp_EvaluateSplitter(start, *end, cand, &imb, &frag, i < q, bestSplits);
        last = cand;
        if (s < 0)
            continue;
        if (best < 0 || s < bestSplits || (s == bestSplits && imb < bestImb) ||
            (s == bestSplits && imb == bestImb && frag > bestFrag)) {
            best = cand;
            bestSplits = s;
            bestImb = imb;
            bestFrag = frag;
            if (s == 0 && imb <= t)
                break;
        }
    }
    if (best < 0) {
        // Every candidate was rejected: take the first and split what it must.
        best = start;
        bestSplits = 1;
        last = -1;
    }
    node->entry = items.entry[(size_t)best];
    node->entry.sLevel = 0;
    node->child[0] = node->child[1] = -1;
    const Float4 plane = items.plane[(size_t)best];
    node->farSide = plane[3] >= 0.0f;
    const bool sidesValid = last == best;
    items.move((size_t)best, (size_t)*end);
    (*end)--;
    if (*end == start && bestSplits == 0 && sidesValid) {
        return items.side[(size_t)start] == 1 ? start : start + 1;
    }
    return Bsp_PartitionRange(start, end, plane, sidesValid, bestSplits, rect);
}

namespace {

// A range still to build and where its subtree hangs.
struct Task {
    int start, end;
    int parent;  // -1 for the root
    bool front;
};

void DrawOutline(HDC dc, const VisibleFacet& e)
{
    if (dc && bShowFacetSplit)
        Facet_DrawOutline(dc, &FacetOf(e), e.pLayer);
}

}  // namespace

// Builds the tree over `items`. 0 done, 254 abandoned, 255 failure.
static int Bsp_BuildTree(HDC dc, const RECT* rect)
{
    std::vector<Task> stack;
    stack.reserve(200);
    stack.push_back({0, (int)items.size() - 1, -1, false});
    int depth = 0;
    Bsp_AbortPacer pacer;
    while (!stack.empty()) {
        const Task task = stack.back();
        stack.pop_back();
        if (task.end < task.start)
            continue;
        if (pacer.Due() && CheckUserAbort())
            return 254;
        depth = std::max(depth, (int)stack.size() + 1);
        const int index = (int)nodes.size();
        nodes.push_back({});
        BspNode node{};
        int end = task.end;
        int firstBack = end + 1;
        if (task.start == task.end) {
            node.entry = items.entry[(size_t)task.start];
            node.entry.sLevel = 0;
            node.child[0] = node.child[1] = -1;
            end = task.start - 1;
            firstBack = task.start;
        } else {
            firstBack = Bsp_ChooseSplitter(task.start, &end, &node, rect);
            if (firstBack < 0)
                return 255;
            DrawOutline(dc, node.entry);
        }
        nodes[(size_t)index] = node;
        if (task.parent >= 0)
            nodes[(size_t)task.parent].child[task.front ? 0 : 1] = index;
        if (task.start == task.end)
            continue;
        // The back range sits at the end of the list, where splits append:
        // it is built first, then the front range below it.
        stack.push_back({task.start, firstBack - 1, index, true});
        stack.push_back({firstBack, end, index, false});
    }
    iBestDepth = depth;
    return 0;
}

// Rewrites the list from the tree, far side of every plane first.
static int Bsp_TraverseTree(void)
{
    if (nodes.empty())
        return 1;
    if (!Bsp_ReserveList((int)nodes.size()))
        return 0;
    int out = 0;
    // Nodes whose far side is done, the node itself and its near side due.
    std::vector<int> stack;
    stack.reserve((size_t)iBestDepth + 2);
    int k = 0;
    while (true) {
        // Down the far sides; each node waits on the stack.
        while (k >= 0) {
            stack.push_back(k);
            const BspNode& n = nodes[(size_t)k];
            k = n.child[n.farSide];
        }
        if (stack.empty())
            break;
        const BspNode& n = nodes[(size_t)stack.back()];
        stack.pop_back();
        pRenderFacet[out++] = n.entry;
        k = n.child[1 - n.farSide];
    }
    iNbRenderFacet = out;
    return 1;
}

int Bsp_Render(HDC dc, const RECT* rect)
{
    flSideTolerance = 0.005f;
    Bsp_AcquireScratch();
    Bsp_ComputePlanes();
    // Nothing left to order is not a failure: the paint goes on.
    int success = 1;
    if (iNbRenderFacet > 0) {
        success = 0;
        Bsp_FacetRadii(0, iNbRenderFacet);
        Bsp_ShuffleList();
        const int size = iNbRenderFacet;
        Layer* w = WorkLayer();
        // Half a step over the expected: the last cuts must find room too.
        const long needNodes = w ? w->iNbNode + Expected(size, lastYield.nodes) + kWorkStep / 2 : 0;
        const long needFacets = w ? w->iNbFacet + Expected(size, lastYield.facets) + kWorkStep / 2 : 0;
        if (w && NodeRoom(w) < needNodes)
            GrowNodes(w, WholeSteps(needNodes));
        if (w && FacetRoom(w) < needFacets)
            GrowFacets(w, WholeSteps(needFacets));
        items.reserve((size_t)std::max((long)size, Expected(size, lastYield.entries)));
        items.resize((size_t)size);
        for (int i = 0; i < iNbRenderFacet; i++) {
            items.entry[(size_t)i] = pRenderFacet[i];
            Load((size_t)i);
        }
        nodes.clear();
        nodes.reserve((size_t)std::max((long)(size * 1.2), Expected(size, lastYield.entries)));
        const int nodesBefore = w ? w->iNbNode : 0, facetsBefore = w ? w->iNbFacet : 0;
        const bool ortho = Model_IsOrthoView(iLastShow) != 0;
        if (ortho)
            pCurPov = &povWork;
        const int r = Bsp_BuildTree(dc, rect);
        if (ortho)
            pCurPov = &povPers;
        if (r != 0) {
            // A list cut short by the build would be painted as it stands by
            // the next paint; dropping it makes that paint start over.
            Bsp_ResetRenderCache();
        } else {
            success = Bsp_TraverseTree();
            if (w) {
                lastYield.nodes = (float)(w->iNbNode - nodesBefore) / (float)size;
                lastYield.facets = (float)(w->iNbFacet - facetsBefore) / (float)size;
            }
            lastYield.entries = (float)iNbRenderFacet / (float)size;
            if (success && pCurPov && (pCurPov->uFlags & POV_LIGHTING)) {
                Shade_UpdateLightDirections();
                Shade_AllFacets();
            }
        }
        items.release();
        nodes.clear();
        nodes.shrink_to_fit();
    }
    Bsp_ReleaseScratch();
    Bsp_TrimWorkLayer();
    return success;
}
