// Coplanar facet merge. The facets taken part are described by their
// undirected edges, each knowing the facet that runs it low to high and the
// one that runs it high to low; two coplanar facets meeting along one
// unbroken chain of edges become one polygon without the chain's inner nodes.
#include "model/facetmerge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <new>
#include <unordered_set>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/selcopy.h"
#include "model/seltransform.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/commandids.h"

extern "C" {
// Reorients the facets of the selected nodes through the Boolean library.

int bFacetMergeVirtualOnly = 1;
int bFacetMergeCommonToVirtual = 0;
double dFacetMergeTolerance = 1e-9;
}

namespace {

// Links are indices into edges_, not pointers, because the vector moves its elements as it grows.
// low is the smaller node number, so both running directions find the same record; -1 ends a list
// or marks a side no facet runs.
struct Edge {
    int next = -1;  // in the bucket of the low node
    int low = 0, high = 0;
    int nextLH = -1, nextHL = -1;  // in the lists of the facets running it each way
    // Number of times a facet ran the edge, in either direction; a third run makes the topology
    // bad.
    int use = 0;
    int facetLH = -1, facetHL = -1;
    uint32_t virt = 0;
};

// Indexed by facet number in the layer. The two heads start the lists of edges this facet runs low
// to high and high to low, linked through nextLH and nextHL.
struct FacetRec {
    int headLH = -1, headHL = -1;
    bool takesPart = false;
    bool bad = false;
    // Unit length, or zero for a degenerate facet.
    double normal[3] = {0, 0, 0};
};

void SetStatus(const char* text) { Model_Hooks().statusText(STATUS_PROMPT, text); }

// Keeps the selection order but drops stale indices and repeats: with 6 facets, 5 2 9 5 gives 5 2.
// A repeated facet would be recorded twice, and its edges would then look like two facets running
// the same way.
std::vector<int> SelectedFacets(const Layer* layer)
{
    std::vector<int> out;
    for (int i = 0; i < layer->iNbFacetSelection && layer->pFacetSelection; ++i) {
        int f = layer->pFacetSelection[i];
        if (f >= 0 && f < layer->iNbFacet && std::find(out.begin(), out.end(), f) == out.end())
            out.push_back(f);
    }
    return out;
}

// Order of the two nodes does not matter: 7,3 and 3,7 both give 3 in the high half and 7 in the
// low half. The casts to 32 unsigned bits keep a sign from spreading into the other half.
uint64_t Key(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
}

// Virtual bit of every reference of the listed facets from the segments.
void MarkVirtualEdges(Layer* layer, const std::vector<int>& facets)
{
    // One hashed set of all segments spares a search through the segment list for each edge.
    std::unordered_set<uint64_t> segments;
    for (int i = 0; i < layer->iNbVector; ++i)
        segments.insert(Key(layer->pVector[i].a, layer->pVector[i].b));
    for (int f : facets) {
        int n;
        int32_t* refs = Facet_UsableRefs(layer, f, &n);
        if (!refs)
            continue;
        for (int i = 0; i < n; ++i) {
            uint32_t u = static_cast<uint32_t>(refs[i]);
            // The modulo closes the outline: the last reference starts the edge back to the first
            // node.
            bool none = !segments.count(Key(Facet_RefNode(refs[i]), Facet_RefNode(refs[(i + 1) % n])));
            refs[i] = static_cast<int32_t>(none ? (u | FACET_EDGE_VIRTUAL) : (u & ~FACET_EDGE_VIRTUAL));
        }
    }
}

// Record must come first, as Merge and VirtualEdges read the tables it builds. Facet numbers index
// recs_ and are kept in the edges, so no facet may be deleted from the layer until Merge is done.
class Merger {
  public:
    Merger(Layer* layer, bool virtualOnly, bool commonToVirtual, double tolerance)
        : layer_(layer), virtualOnly_(virtualOnly), commonToVirtual_(commonToVirtual), tolerance_(tolerance)
    {
    }

    // Records the edges of the facets; false when the topology is bad.
    bool Record(const std::vector<int>& facets)
    {
        edges_.clear();
        // In a closed mesh of triangles each edge serves two facets, so 100 facets give 150 edges.
        // This is only a reservation; the table grows past it when needed.
        edges_.reserve(facets.size() * 3 / 2 + 1);
        bucket_.assign(layer_->iNbNode, -1);
        recs_.assign(layer_->iNbFacet, FacetRec());
        nbBad_ = 0;
        for (int f : facets) {
            int n;
            if (!Facet_UsableRefs(layer_, f, &n))
                continue;
            recs_[f].takesPart = true;
            FacetMerge_CalculDNormale(layer_, f, &recs_[f].normal[0], &recs_[f].normal[1], &recs_[f].normal[2]);
        }
        // Facets go in from last to first, so the edges of the last ones head edges_ and Merge
        // tries those pairs first.
        for (auto it = facets.rbegin(); it != facets.rend(); ++it)
            if (recs_[*it].takesPart)
                RecordFacet(*it);
        return nbBad_ == 0;
    }

    // One pass over the edges is enough to chain merges, because Absorb rewrites the facet numbers
    // in the table: an edge further on already names the merged facet. Each merge keeps one of the
    // two facets and lists the other for deletion.
    int Merge()
    {
        int merges = 0;
        for (size_t e = 0; e < edges_.size(); ++e) {
            int a = edges_[e].facetLH, b = edges_[e].facetHL;
            // An edge needs a facet on each side. Equal sides mean that earlier merges have
            // already brought both into the same polygon.
            if (a < 0 || b < 0 || a == b)
                continue;
            const double* na = recs_[a].normal;
            const double* nb = recs_[b].normal;
            // The absolute value of the dot product lets opposite normals pass too; MergePair
            // judges orientation. With a tolerance of 1e-9, normals may differ by about 4.5e-5
            // radians. A zero normal gives 1 and fails any tolerance below 1, and the negated test
            // also rejects NaN.
            if (!(std::fabs(1.0 - std::fabs(na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2])) <= tolerance_))
                continue;
            std::vector<int> chain;
            if (!CommonChain(a, b, chain))
                continue;
            int kept, gone;
            if (!MergePair(a, b, chain, &kept, &gone))
                continue;
            // Has to follow at once, before the next edge is read, or later edges would still name
            // the facet that is gone.
            Absorb(kept, gone);
            mergedAway_.push_back(gone);
            ++merges;
        }
        return merges;
    }

    const std::vector<int>& MergedAway() const { return mergedAway_; }

    // Edges recorded with the virtual bit, for the segment pass.
    std::vector<std::pair<int, int>> VirtualEdges() const
    {
        std::vector<std::pair<int, int>> out;
        for (const Edge& e : edges_)
            if (e.virt)
                out.emplace_back(e.low, e.high);
        return out;
    }

  private:
    // Accepts -1, for an edge side without a facet, and counts a facet once however many of its
    // edges are bad.
    void MarkBad(int f)
    {
        if (f >= 0 && !recs_[f].bad) {
            recs_[f].bad = true;
            ++nbBad_;
        }
    }

    // Searches the bucket of the low node, so the caller must pass low < high. An index is
    // returned because push_back can move the edges; a reference taken before this call would
    // dangle.
    int FindOrCreate(int low, int high)
    {
        for (int e = bucket_[low]; e >= 0; e = edges_[e].next)
            if (edges_[e].high == high)
                return e;
        Edge edge;
        edge.low = low;
        edge.high = high;
        edge.next = bucket_[low];
        edges_.push_back(edge);
        bucket_[low] = static_cast<int>(edges_.size()) - 1;
        return bucket_[low];
    }

    void RecordFacet(int f)
    {
        int n;
        const int32_t* refs = Facet_UsableRefs(layer_, f, &n);
        for (int i = 0; i < n; ++i) {
            int a = Facet_RefNode(refs[i]), b = Facet_RefNode(refs[(i + 1) % n]);
            // A node repeated in a row gives an edge of no length, which has no direction to
            // record.
            if (a == b)
                continue;
            int e = FindOrCreate(std::min(a, b), std::max(a, b));
            Edge& edge = edges_[e];
            // Set before the topology checks, so the bit is known even for an edge that turns out
            // bad.
            edge.virt = static_cast<uint32_t>(refs[i]) & FACET_EDGE_VIRTUAL;
            // More than two facets on one edge leave no single neighbour to merge with; the
            // newcomer and those already recorded are all marked.
            if (++edge.use > 2) {
                MarkBad(f);
                MarkBad(edge.facetLH);
                MarkBad(edge.facetHL);
                continue;
            }
            // A second facet running the edge the same way is bad topology;
            // the layer is then left alone, so its lists stay untouched.
            if (a < b) {
                if (edge.facetLH >= 0) {
                    MarkBad(f);
                    MarkBad(edge.facetLH);
                    continue;
                }
                edge.facetLH = f;
                edge.nextLH = recs_[f].headLH;
                recs_[f].headLH = e;
            } else {
                if (edge.facetHL >= 0) {
                    MarkBad(f);
                    MarkBad(edge.facetHL);
                    continue;
                }
                edge.facetHL = f;
                edge.nextHL = recs_[f].headHL;
                recs_[f].headHL = e;
            }
        }
    }

    // An edge already virtual has no segment to delete, so it returns early.
    void MakeVirtual(Edge& edge)
    {
        if (edge.virt)
            return;
        edge.virt = FACET_EDGE_VIRTUAL;
        Vector_Delete(layer_, edge.low, edge.high, 0);
    }

    // The nodes of the one unbroken run of edges A and B share, in order.
    bool CommonChain(int a, int b, std::vector<int>& nodes)
    {
        // A shared edge is run by A one way and by B the other, so A's two lists are searched for
        // B on the opposite side.
        std::vector<int> common;
        for (int e = recs_[a].headLH; e >= 0; e = edges_[e].nextLH)
            if (edges_[e].facetHL == b)
                common.push_back(e);
        for (int e = recs_[a].headHL; e >= 0; e = edges_[e].nextHL)
            if (edges_[e].facetLH == b)
                common.push_back(e);
        if (common.empty())
            return false;
        std::vector<char> used(common.size(), 0);
        // Grows a chain from the first common edge, at its back first and then at its front. With
        // common edges 5-9, 4-9 and 2-5 it goes 5 9, then 5 9 4, then 2 5 9 4.
        std::deque<int> run = {edges_[common[0]].low, edges_[common[0]].high};
        used[0] = 1;
        size_t nbUsed = 1;
        for (int side = 0; side < 2; ++side) {
            for (bool grown = true; grown;) {
                grown = false;
                int end = side == 0 ? run.back() : run.front();
                for (size_t i = 0; i < common.size(); ++i) {
                    const Edge& edge = edges_[common[i]];
                    if (used[i] || (edge.low != end && edge.high != end))
                        continue;
                    int other = edge.low == end ? edge.high : edge.low;
                    if (side == 0)
                        run.push_back(other);
                    else
                        run.push_front(other);
                    used[i] = 1;
                    ++nbUsed;
                    grown = true;
                    break;
                }
            }
        }
        // Edges left over mean the facets also meet somewhere else. Joining them along one run
        // would leave the other run inside the outline, so the pair is refused.
        if (nbUsed != common.size())
            return false;
        // Comes before the virtualOnly test, so with both options on the chain counts as virtual
        // and passes.
        if (commonToVirtual_)
            for (int e : common)
                MakeVirtual(edges_[e]);
        if (virtualOnly_) {
            bool real = false;
            for (int e : common)
                real = real || !edges_[e].virt;
            if (real) {
                // Every other edge of this chain would bring Merge back to the same refusal, so
                // all are detached from their facets and skipped from then on. A chain of one edge
                // has no others.
                if (common.size() > 1)
                    for (int e : common)
                        edges_[e].facetLH = edges_[e].facetHL = -1;
                return false;
            }
        }
        nodes.assign(run.begin(), run.end());
        return true;
    }

    // Position of `node` in the facet, or -1.
    static int Find(const int32_t* refs, int n, int node)
    {
        for (int i = 0; i < n; ++i)
            if (Facet_RefNode(refs[i]) == node)
                return i;
        return -1;
    }

    // Runs c0 -> c1 the other way round: c0 is not followed by c1.
    static int Backwards(const int32_t* refs, int n, const std::vector<int>& chain)
    {
        // Gives -1 when the facet lacks the node, 0 when it runs c0 -> c1 and 1 otherwise.
        // MergePair needs one facet of each kind.
        int p = Find(refs, n, chain[0]);
        if (p < 0)
            return -1;
        return Facet_RefNode(refs[(p + 1) % n]) != chain[1] ? 1 : 0;
    }

    // Example: A is 1 2 3 4, B is 4 3 5 6 and the chain is 3 4. B runs it backwards, so it gives 3
    // 5 6 (up to 4) and A gives 4 1 2 (up to 3), making 3 5 6 4 1 2. The layer changes only in
    // Store, after all checks, so a false return leaves both facets as they were.
    bool MergePair(int a, int b, const std::vector<int>& chain, int* kept, int* gone)
    {
        int na, nb;
        const int32_t* ra = Facet_UsableRefs(layer_, a, &na);
        const int32_t* rb = Facet_UsableRefs(layer_, b, &nb);
        if (!ra || !rb || chain.size() < 2)
            return false;
        int ba = Backwards(ra, na, chain), bb = Backwards(rb, nb, chain);
        if (ba < 0 || bb < 0 || ba == bb)
            return false;  // not consistently oriented
        // The facet that runs the chain backwards goes into the other one;
        // both keep their own turning sense, so its outline is read forwards
        // from c0 round to ck, then the kept facet's from ck round to c0.
        int r = ba ? a : b, k = ba ? b : a;
        const int32_t* rr = ba ? ra : rb;
        const int32_t* rk = ba ? rb : ra;
        int nr = ba ? na : nb, nk = ba ? nb : na;
        int c0 = chain.front(), ck = chain.back();
        std::vector<int32_t> merged;
        int p = Find(rr, nr, c0);
        // Stops before ck, which the kept facet's part supplies; likewise the second loop stops
        // before c0. Each chain end thus appears once and the inner nodes not at all.
        for (int i = 0; i < nr && Facet_RefNode(rr[(p + i) % nr]) != ck; ++i)
            merged.push_back(rr[(p + i) % nr]);
        int q = Find(rk, nk, ck);
        if (q < 0)
            return false;
        for (int i = 0; i < nk && Facet_RefNode(rk[(q + i) % nk]) != c0; ++i)
            merged.push_back(rk[(q + i) % nk]);
        int k1 = static_cast<int>(chain.size()) - 1;
        // Two quads sharing one edge must give 4 + 4 - 4 + 2 = 6 nodes, and sharing two edges 4 +
        // 4 - 6 + 2 = 4. Another count means the chain is not one run in both outlines. A chain
        // closed on itself yields no nodes and fails the minimum of 3.
        if (static_cast<int>(merged.size()) != na + nb - 2 * (k1 + 1) + 2 || merged.size() < 3)
            return false;
        // A node met twice means the facets also touch at a point off the chain, and the merged
        // outline would pass through that node twice.
        std::vector<int> sorted;
        for (int32_t ref : merged)
            sorted.push_back(Facet_RefNode(ref));
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return false;
        if (!Store(k, merged))
            return false;
        *kept = k;
        *gone = r;
        return true;
    }

    bool Store(int index, const std::vector<int32_t>& refs)
    {
        int n = static_cast<int>(refs.size());
        int32_t* list = Facet_NewNodeList(refs.data(), n);
        // A null list is a failure only above four nodes; up to four the facet needs no separate
        // list.
        if (n > 4 && !list)
            return false;
        Facet_ReplaceNodes(&layer_->pFacet[index], refs.data(), n, list);
        layer_->uFlags |= LAYER_FACETS_CHANGED;
        Model_ResetRenderCache();
        return true;
    }

    // The edges of the merged-away facet now belong to the kept one.
    void Absorb(int kept, int gone)
    {
        // Both lists are relabelled before they are joined, while the gone facet's edges can still
        // be walked on their own.
        for (int e = recs_[gone].headLH; e >= 0; e = edges_[e].nextLH)
            if (edges_[e].facetLH == gone)
                edges_[e].facetLH = kept;
        for (int e = recs_[gone].headHL; e >= 0; e = edges_[e].nextHL)
            if (edges_[e].facetHL == gone)
                edges_[e].facetHL = kept;
        Append(&recs_[kept].headLH, recs_[gone].headLH, &Edge::nextLH);
        Append(&recs_[kept].headHL, recs_[gone].headHL, &Edge::nextHL);
        recs_[gone].headLH = recs_[kept].headLH;
        recs_[gone].headHL = recs_[kept].headHL;
    }

    // Joins the list starting at tail to the end of the one at head; the member pointer chooses
    // the low-high or the high-low links. Joining a list to itself would make it endless, hence
    // the test for equal heads.
    void Append(int* head, int tail, int Edge::*link)
    {
        if (tail < 0 || tail == *head)
            return;
        if (*head < 0) {
            *head = tail;
            return;
        }
        int e = *head;
        while (edges_[e].*link >= 0)
            e = edges_[e].*link;
        edges_[e].*link = tail;
    }

    Layer* layer_;
    bool virtualOnly_, commonToVirtual_;
    double tolerance_;
    std::vector<Edge> edges_;
    // For each node, the newest edge having it as low node, or -1; older ones follow through
    // Edge::next.
    std::vector<int> bucket_;
    std::vector<FacetRec> recs_;
    std::vector<int> mergedAway_;
    int nbBad_ = 0;
};

void ReportTopology(const Layer* layer)
{
    char text[512];
    std::snprintf(text, sizeof text, "%s %i :%s", LS(25980), layer->iNum, LS(26820));
    SetStatus(text);
}

// One layer; `retry` allows the one reorientation pass on bad topology.
// The merged layer's facet selection is left empty: indices have moved.
void MergeLayer(Layer* layer, bool selectionOnly, int virtualOnly, int commonToVirtual, double tolerance, int report,
                bool retry)
{
    std::vector<int> facets;
    if (selectionOnly) {
        facets = SelectedFacets(layer);
    } else {
        for (int f = 0; f < layer->iNbFacet; ++f)
            facets.push_back(f);
    }
    if (facets.empty())
        return;
    // The virtual bits decide something only under these two options, so without them the pass
    // over the segments is spared.
    if (virtualOnly || commonToVirtual)
        MarkVirtualEdges(layer, facets);

    Merger merger(layer, virtualOnly != 0, commonToVirtual != 0, tolerance);
    if (!merger.Record(facets)) {
        if (retry) {
            // The second call gathers the facets afresh after the reorientation and passes retry
            // as false, so a layer that stays bad is reported instead of looping.
            Selection_OrientMat(CMD_ORIENT_NORMALS);
            SelCopy_RebuildFacetSelection();
            MergeLayer(layer, selectionOnly, virtualOnly, commonToVirtual, tolerance, report, false);
        } else {
            ReportTopology(layer);
        }
        return;
    }
    int merges = merger.Merge();
    if (selectionOnly) {
        // Pointer and count are cleared together, before the deletion below renumbers the facets.
        if (layer->pFacetSelection)
            ALLOCPTR(&layer->pFacetSelection, 0, 0);
        layer->iNbFacetSelection = 0;
    }
    const std::vector<int>& gone = merger.MergedAway();
    // Deleted in one go after all merges, because the numbers in the merger's tables and in this
    // list are those from before any deletion.
    if (!gone.empty())
        Facet_DeleteList(layer, gone.data(), static_cast<int>(gone.size()));
    if (report) {
        char text[512];
        std::snprintf(text, sizeof text, "%s %i : %i %s", LS(25980), layer->iNum, merges, LS(26830));
        SetStatus(text);
    }
}

// ---- colour and transparency of the selected facets ---------------------------------

template <typename Visit> void ForEachSelectedFacet(Visit visit)
{
    for (int l = iFirstLayer; pLayer && l <= iLastLayer; ++l) {
        Layer* layer = pLayer[l];
        if (!layer || Layer_IsLocked(layer) || !layer->pFacetSelection)
            continue;
        for (int i = 0; i < layer->iNbFacetSelection; ++i) {
            int f = layer->pFacetSelection[i];
            // A facet listed twice is visited twice; this is harmless to both callers, since
            // neither result depends on how often a facet comes up.
            if (f >= 0 && f < layer->iNbFacet)
                visit(layer, layer->pFacet[f]);
        }
    }
}

}  // namespace

extern "C" {

void FacetAttr_GetOfSelection(int* colour, int* transparent)
{
    // -2 means no facet seen yet and -1 mixed colours. Colours 3 3 5 go 3, 3, -1; colours 3 5 5 go
    // 3, -1, -1, as -1 matches no real colour afterwards.
    int shared = -2, nb = 0, seen = 0;
    ForEachSelectedFacet([&](Layer*, const Facet& facet) {
        shared = shared == -2 || shared == facet.iColor ? facet.iColor : -1;
        ++nb;
        seen += (facet.uFlags & FACET_TRANSPARENT) ? 1 : 0;
    });
    if (colour)
        *colour = shared < 0 ? -1 : shared;
    // 1 when all are transparent, 0 when none is, FACETATTR_KEEP when they differ or nothing is
    // selected.
    if (transparent)
        *transparent = nb && seen == nb ? 1 : nb && seen == 0 ? 0 : FACETATTR_KEEP;
}

// A negative colour, or a transparency other than 0 and 1, leaves that attribute alone, so the -1
// that FacetAttr_GetOfSelection gives for mixed colours changes nothing here.
void FacetAttr_SetOfSelection(int colour, int transparent)
{
    ForEachSelectedFacet([&](Layer* layer, Facet& facet) {
        if (colour >= 0)
            facet.iColor = colour;
        if (transparent == 1)
            facet.uFlags |= FACET_TRANSPARENT;
        else if (transparent == 0)
            facet.uFlags &= ~static_cast<uint16_t>(FACET_TRANSPARENT);
        layer->uFlags |= LAYER_FACETS_CHANGED;
    });
    Model_ResetRenderCache();
}

void FacetMerge_CalculDNormale(Layer* layer, int facet, double* x, double* y, double* z)
{
    double nx = 0, ny = 0, nz = 0;
    int n = 0;
    const int32_t* refs = Facet_UsableRefs(layer, facet, &n);
    if (refs && n == 3) {
        const Node& p0 = layer->pNode[Facet_RefNode(refs[0])];
        const Node& p1 = layer->pNode[Facet_RefNode(refs[1])];
        const Node& p2 = layer->pNode[Facet_RefNode(refs[2])];
        // Widened before subtracting, so the differences are taken in double precision.
        double ux = static_cast<double>(p1.x) - p0.x, uy = static_cast<double>(p1.y) - p0.y,
               uz = static_cast<double>(p1.z) - p0.z;
        double vx = static_cast<double>(p2.x) - p1.x, vy = static_cast<double>(p2.y) - p1.y,
               vz = static_cast<double>(p2.z) - p1.z;
        nx = uy * vz - uz * vy;
        ny = uz * vx - ux * vz;
        nz = ux * vy - uy * vx;
    } else if (refs) {
        // Sums over the whole outline, so concave or slightly warped polygons get a sound mean
        // direction, where a single corner could point the wrong way. The unit square 0,0 1,0 1,1
        // 0,1 gives nz = 0 + 1 + 1 + 0 = 2, twice its area.
        for (int i = 0; i < n; ++i) {
            const Node& p = layer->pNode[Facet_RefNode(refs[i])];
            const Node& prev = layer->pNode[Facet_RefNode(refs[(i + n - 1) % n])];
            const Node& next = layer->pNode[Facet_RefNode(refs[(i + 1) % n])];
            nx += static_cast<double>(p.y) * (static_cast<double>(next.z) - prev.z);
            ny += static_cast<double>(p.z) * (static_cast<double>(next.x) - prev.x);
            nz += static_cast<double>(p.x) * (static_cast<double>(next.y) - prev.y);
        }
    }
    double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A flat or broken facet gets a zero normal: never coplanar with anything.
    if (!(len > 0) || !std::isfinite(len))
        nx = ny = nz = len = 0;
    else {
        nx /= len;
        ny /= len;
        nz /= len;
    }
    if (x)
        *x = nx;
    if (y)
        *y = ny;
    if (z)
        *z = nz;
}

void FacetMerge_MergeFacetsOfSelection(int virtualOnly, int commonToVirtual, double tolerance, int report)
{
    WaitCursor(1);
    // Set per finished layer and read after the catch, so running out of memory on a later layer
    // still gets the selection rebuilt for those already merged.
    bool merged = false;
    try {
        // The selections are rebuilt from the nodes once all layers are
        // done: rebuilding after the first would drop the facet selections
        // of the layers still waiting.
        for (int l = iFirstLayer; pLayer && l <= iLastLayer; ++l) {
            Layer* layer = pLayer[l];
            if (!layer || layer->iNbFacetSelection <= 0 || Layer_IsLocked(layer))
                continue;
            MergeLayer(layer, true, virtualOnly, commonToVirtual, tolerance, report, true);
            merged = true;
        }
    } catch (const std::bad_alloc&) {
    }
    if (merged)
        SelCopy_RebuildFacetSelection();
    WaitCursor(0);
}

void FacetMerge_MergeFacetsOfLayer(Layer* layer, int virtualOnly, int commonToVirtual, double tolerance, int report)
{
    if (!layer || layer->iNbFacet <= 0 || Layer_IsLocked(layer))
        return;
    WaitCursor(1);
    try {
        // No retry here: the reorientation works on the selection and is not told which layer to
        // treat, so bad topology is only reported.
        MergeLayer(layer, false, virtualOnly, commonToVirtual, tolerance, report, false);
    } catch (const std::bad_alloc&) {
    }
    WaitCursor(0);
}

// Turns the edges of the selected facets that have no segment into real segments. The merger
// serves only as an edge table, which lists an edge shared by two facets once.
void FacetMerge_VectorizeEdges(void)
{
    WaitCursor(1);
    try {
        for (int l = iFirstLayer; pLayer && l <= iLastLayer; ++l) {
            Layer* layer = pLayer[l];
            if (!layer || layer->iNbFacetSelection <= 0 || Layer_IsLocked(layer))
                continue;
            std::vector<int> facets = SelectedFacets(layer);
            MarkVirtualEdges(layer, facets);
            Merger merger(layer, false, false, 0.0);
            // The result does not matter: an edge enters the table with its virtual bit before the
            // topology checks, so bad topology loses none. Merge is not called, so the options and
            // the zero tolerance have no effect.
            merger.Record(facets);
            std::vector<std::pair<int, int>> edges = merger.VirtualEdges();
            // Room is made for the whole batch first; if that fails, this layer is skipped and the
            // next one still gets its turn.
            if (edges.empty() || !Vector_AddNb(layer, static_cast<int>(edges.size())))
                continue;
            VectorReuse segments(layer);
            for (auto [a, b] : edges)
                segments.Add(a, b, 0, nullptr, 1);
        }
    } catch (const std::bad_alloc&) {
    }
    WaitCursor(0);
}

}  // extern "C"
