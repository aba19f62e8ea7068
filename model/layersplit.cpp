// Document-wide layer rework: the renumbering of command 534 (with the layer
// numbers the points of view and combinations keep), and the spreading of a
// layer over new layers of bounded size, which copies through selection
// Blocs so that objects, facets and segments arrive whole.
#include "model/layersplit.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/camera.h"
#include "model/combinaison.h"
#include "model/facet.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/undo.h"
#include "model/utils.h"

namespace {

// Rewrites a list of layer numbers through the renumbering map: numbers past
// the map go, the others take their new number (-1 for a deleted layer).
// Returns the new count; the list is shrunk (freed when empty).
int RemapLayerList(int32_t** list, int count, const std::vector<int>& map)
{
    // A negative count is reported as 0 so that a caller storing the result never keeps it.
    if (!*list || count <= 0)
        return count < 0 ? 0 : count;
    // The list is compacted in place. The write index m never passes the read index i, so no entry
    // is overwritten before it is read. With map {0, -1, 1} the list {2, 7, 1} becomes {1, -1}: 7
    // lies past the map and is dropped, while the deleted layer 1 keeps its place as -1.
    int m = 0;
    for (int i = 0; i < count; ++i) {
        int32_t num = (*list)[i];
        if (num < 0 || num >= static_cast<int>(map.size()))
            continue;
        (*list)[m++] = map[static_cast<size_t>(num)];
    }
    if (m == count)
        return m;
    if (m == 0) {
        ALLOCPTR(list, count * 4, 0);
        *list = nullptr;
    } else {
        ALLOCPTR(list, -1, m * 4);
    }
    return m;
}

}  // namespace

// Works in a fixed order: empty layers go first, then the survivors are numbered, then every
// stored list is rewritten through the same old-to-new map. The map has to be complete before the
// first list is touched, and the hooks run last so that they see only final numbers.
extern "C" void Layer_OptimizeDocument(void)
{
    if (!pLayer)
        return;
    // Making layer 0 current first means that no layer deleted below is the current one, since
    // layer 0 itself is exempt from deletion.
    Layer* first = Layer_GetPtr(0);
    if (first && pLayerCur != first)
        Layer_ChangeCur(first, 1);
    // The scan starts again after each deletion, so no slot index or range bound read before
    // Layer_Delete is used after it.
    for (bool again = true; again;) {
        again = false;
        for (int s = iFirstLayer; s <= iLastLayer; ++s) {
            Layer* l = pLayer[s];
            if (l && l->iNum != 0 && l->iNbNode <= 0) {
                Layer_Delete(l);
                again = true;
                break;
            }
        }
    }
    std::vector<Layer*> order;
    // Starting at -1 gives an empty map when there are no user layers; every stored number then
    // counts as past the map.
    int highest = -1;
    for (int s = iFirstLayer; s <= iLastLayer; ++s)
        if (pLayer[s]) {
            order.push_back(pLayer[s]);
            highest = std::max(highest, pLayer[s]->iNum);
        }
    // Only the numbers change, not the slots, so the sort works on a copy of the pointers. Layers
    // numbered 0, 3 and 7 become 0, 1 and 2, and the map has eight entries with -1 at 1, 2, 4, 5
    // and 6.
    std::sort(order.begin(), order.end(), [](const Layer* a, const Layer* b) { return a->iNum < b->iNum; });
    std::vector<int> map(static_cast<size_t>(highest + 1), -1);
    int next = 0;
    for (Layer* l : order) {
        map[static_cast<size_t>(l->iNum)] = next;
        l->iNum = next++;
    }
    for (int i = 0; i < iNbPov && pPov; ++i)
        pPov[i].iNbLayer = RemapLayerList(&pPov[i].pLayerList, pPov[i].iNbLayer, map);
    for (int i = 0; i < iNbCombinaison && pCombinaison; ++i)
        pCombinaison[i].iNbLayer = RemapLayerList(&pCombinaison[i].pLayerNum, pCombinaison[i].iNbLayer, map);
    Model_Hooks().layersRenumbered();
    Undo_ClearAll();
    Model_Hooks().dropDisplayList();
}

// ---- spreading a layer ------------------------------------------------------------

namespace {

constexpr int kMostProposed = 16384;
// A node's mark is 0 while untouched, 0x81 while in the batch and 0x80 once that batch is flushed.
// The two masks let a node that was copied earlier enter a later batch again.
constexpr uint8_t kGiven = 0x80;    // already copied to some new layer
constexpr uint8_t kInBatch = 0x7F;  // taken into the current batch

// Spreads one source layer in four stages: root objects, remaining facets, remaining segments,
// then nodes nothing else took. Each stage reserves room with MakeRoom, gathers node indices with
// Take, and Flush copies the gathered batch into cur_. The source's nodes are not removed, so node
// indices hold for the whole run. A node shared by items in different batches is copied into each,
// which is what lets every item arrive with all its nodes.
class Spreader {
  public:
    Spreader(Layer* source, int maxNodes) : src_(source), max_(maxNodes) {}

    bool Run()
    {
        try {
            // One spare element keeps each mark array non-empty even when the source has none of
            // that item.
            nodeMark_.assign(static_cast<size_t>(src_->iNbNode) + 1, 0);
            facetMoved_.assign(static_cast<size_t>(std::max(src_->iNbFacet, 0)) + 1, 0);
            vectorMoved_.assign(static_cast<size_t>(std::max(src_->iNbVector, 0)) + 1, 0);
            if (!NewLayer())
                return false;
            // The order matters: each stage handles only what the earlier ones left. The chain
            // stops at the first failure, and Trace returns true just so that it can close the
            // chain.
            return Objects() && Facets() && Segments() && LoneNodes() &&
                   Trace("------------------- END -----------------------");
        } catch (const std::bad_alloc&) {
            return false;
        }
    }

  private:
    static bool Trace(const char* text)
    {
        std::printf("%s\n", text);
        return true;
    }

    // Makes cur_ a fresh hidden layer modelled on the source. Flush copies into cur_, so a pending
    // batch must be flushed before this is called.
    bool NewLayer()
    {
        Trace("Creation New Layer");
        Layer* l = Layer_CreateLike(-1, 0, src_);
        if (!l)
            return false;
        char name[64];
        // The number is padded to two places: a source named Roof gives "Roof- 1", and the tenth
        // layer "Roof-10". A name longer than szName is cut, and the memset supplies its
        // terminator.
        std::snprintf(name, sizeof name, "%s-%2i", src_->szName, ++counter_);
        std::memset(l->szName, 0, sizeof l->szName);
        std::memcpy(l->szName, name, std::min(std::strlen(name), sizeof l->szName - 1));
        l->uFlags &= ~static_cast<uint32_t>(LAYER_BLOC_MARK | LAYER_SHOWN);
        cur_ = l;
        return true;
    }

    void Take(int node)
    {
        // The batch bits are tested rather than kGiven, so a node enters one batch only once
        // however many items share it, yet may enter again after a flush.
        uint8_t& m = nodeMark_[static_cast<size_t>(node)];
        if (!(m & kInBatch)) {
            batch_.push_back(node);
            m = kGiven | 1;
        }
    }

    // An item of `count` nodes: the batch goes first when it would overflow
    // the current new layer. An item larger than a whole layer still gets
    // one of its own rather than making layers for ever.
    bool Fits(int count) const
    {
        // The sum is an upper bound, because nodes the item shares with the batch are counted
        // twice. With max_ 100, 40 nodes in cur_ and 50 in the batch, an item of 10 fits and one
        // of 11 does not.
        return count + static_cast<int>(batch_.size()) + cur_->iNbNode <= max_ ||
               (batch_.empty() && cur_->iNbNode == 0);
    }
    // Must be called before the item's first Take, so that all its nodes land in one batch. After
    // NewLayer both the batch and the layer are empty, so an item of any size is accepted without
    // a second test.
    bool MakeRoom(int count)
    {
        if (Fits(count))
            return true;
        if (!batch_.empty() && !Flush())
            return false;
        return NewLayer();
    }

    bool InBatch(int node) const
    {
        // The range test comes first because node references read from the source may lie outside
        // the mark array.
        return node >= 0 && node < src_->iNbNode && (nodeMark_[static_cast<size_t>(node)] & kInBatch);
    }

    // Copies the batch's nodes, with every segment, facet and selected object
    // lying wholly among them, into the current new layer.
    bool Flush()
    {
        if (batch_.empty())
            return true;
        // The batch becomes the source's node selection, in ascending order; whatever selection
        // the source had is discarded.
        std::sort(batch_.begin(), batch_.end());
        int n = static_cast<int>(batch_.size());
        if (src_->pSelection)
            ALLOCPTR(&src_->pSelection, 0, 0);
        src_->pSelection = nullptr;
        src_->iNbSelection = 0;
        if (!ALLOCPTR(&src_->pSelection, 0, n * 4))
            return false;
        std::memcpy(src_->pSelection, batch_.data(), static_cast<size_t>(n) * 4);
        src_->iNbSelection = n;

        // Records which facets this batch carries, including ones no stage asked for by name but
        // whose nodes are all present. A facet without nodes is not marked. The marks delete
        // nothing yet: that waits until the whole stage has succeeded, so a failed copy leaves the
        // facets in the source.
        for (int f = 0; f < src_->iNbFacet; ++f) {
            const int32_t* refs = Facet_GetNodesConst(&src_->pFacet[f]);
            int count = Facet_GetNbNode(&src_->pFacet[f]);
            bool all = count > 0;
            for (int k = 0; k < count && all; ++k)
                all = InBatch(static_cast<int>(static_cast<uint32_t>(refs[k]) & FACET_NODE_MASK));
            if (all)
                facetMoved_[static_cast<size_t>(f)] = 1;
        }
        // Segments stay in the source at the same index, so these marks hold through all later
        // stages, unlike the facet marks.
        for (int v = 0; v < src_->iNbVector; ++v)
            if (InBatch(src_->pVector[v].a) && InBatch(src_->pVector[v].b))
                vectorMoved_[static_cast<size_t>(v)] = 1;

        // Only the source goes into the Bloc, and only the batch's objects.
        std::vector<uint32_t> layerFlags;
        // The flags of all user layers are saved in slot order and put back in the same order
        // after the Bloc is built, so marks set by others survive.
        for (int s = iFirstLayer; s <= iLastLayer; ++s) {
            layerFlags.push_back(pLayer[s]->uFlags);
            pLayer[s]->uFlags &= ~static_cast<uint32_t>(LAYER_BLOC_MARK);
        }
        src_->uFlags |= LAYER_BLOC_MARK;
        std::vector<uint32_t> objectFlags;
        for (int o = 0; o < src_->iNbObject; ++o) {
            objectFlags.push_back(src_->pObject[o].uFlags);
            src_->pObject[o].uFlags &= ~static_cast<uint32_t>(OBJECT_SELECTED);
        }
        // From the facet stage on no objects are gathered, so the Bloc then carries bare geometry.
        for (int o : batchObjects_)
            src_->pObject[o].uFlags |= OBJECT_SELECTED;

        void* bloc = nullptr;
        int size = Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, "", 0);
        for (int s = iFirstLayer, i = 0; s <= iLastLayer; ++s, ++i)
            pLayer[s]->uFlags = layerFlags[static_cast<size_t>(i)];
        for (int o = 0; o < src_->iNbObject; ++o)
            src_->pObject[o].uFlags = objectFlags[static_cast<size_t>(o)];
        bool done = false;
        if (size > 0 && bloc) {
            BlocSource source;
            BlocSource_Init(&source);
            source.pMemory = bloc;
            // The upper 16 bits hold the number of the destination layer, and the lower ones ask
            // for all of the content.
            BlocLayerMap map = static_cast<uint32_t>(cur_->iNum) << 16 | BLOC_MAP_ALL;
            done = Model_BlocToLayer(&source, &map, 1) == 1;
        }
        if (bloc)
            Model_FreeBloc(bloc);

        // Clears the batch bits but keeps kGiven, which is how LoneNodes later knows that the node
        // has gone. This cleanup runs whether or not the copy worked.
        for (int node : batch_)
            nodeMark_[static_cast<size_t>(node)] &= kGiven;
        batch_.clear();
        batchObjects_.clear();
        ALLOCPTR(&src_->pSelection, 0, 0);
        src_->pSelection = nullptr;
        src_->iNbSelection = 0;
        if (src_->pFacetSelection)
            ALLOCPTR(&src_->pFacetSelection, 0, 0);
        src_->pFacetSelection = nullptr;
        src_->iNbFacetSelection = 0;
        return done;
    }

    // Removes the moved facets from the source, keeping the others in order.
    void DeleteMovedFacets()
    {
        // Stable compaction: with facets 1 and 3 of five moved, 0, 2 and 4 end up at 0, 1 and 2. A
        // kept facet is copied as a record, so its node list pointer moves with it; only a moved
        // facet that owns its list has the list freed.
        int j = 0;
        for (int f = 0; f < src_->iNbFacet; ++f) {
            Facet& facet = src_->pFacet[f];
            if (facetMoved_[static_cast<size_t>(f)]) {
                if ((facet.uFlags & FACET_OWN_LIST) && facet.pNodeList)
                    ALLOCPTR(&facet.pNodeList, 0, 0);
                continue;
            }
            src_->pFacet[j++] = facet;
        }
        // The marks are per index and the indices have just shifted, so they start afresh for the
        // next stage.
        std::fill(facetMoved_.begin(), facetMoved_.end(), 0);
        if (j == src_->iNbFacet)
            return;
        src_->iNbFacet = j;
        if (j == 0) {
            ALLOCPTR(&src_->pFacet, 0, 0);
            src_->pFacet = nullptr;
            src_->iMaxFacet = 0;
        } else {
            ALLOCPTR(&src_->pFacet, -1, j * static_cast<int>(sizeof(Facet)));
            // The block now holds exactly j records, so the capacity may not claim more.
            src_->iMaxFacet = std::min(src_->iMaxFacet, j);
        }
        src_->uFlags |= LAYER_FACETS_CHANGED;
    }

    bool Objects()
    {
        Trace("------- OBJETS -----");
        for (int o = 0; o < src_->iNbObject; ++o) {
            const Object& obj = src_->pObject[o];
            // Objects that are not roots, are empty or exceed max_ are not carried as objects.
            // Their facets, segments and nodes are left to the later stages.
            if (!(obj.uFlags & OBJECT_ROOT) || obj.iNbNode > max_ || obj.iNbNode <= 0)
                continue;
            if (!MakeRoom(obj.iNbNode))
                return false;
            for (int k = 0; k < obj.iNbNode; ++k)
                if (obj.pNode[k] >= 0 && obj.pNode[k] < src_->iNbNode)
                    Take(obj.pNode[k]);
            batchObjects_.push_back(o);
        }
        // The last batch has to go before the objects are freed, because Flush selects objects
        // through their indices in pObject.
        if (!Flush())
            return false;
        if (src_->iNbObject > 0)
            Object_FreeAll(&src_->pObject, &src_->iNbObject);
        DeleteMovedFacets();
        return true;
    }

    bool Facets()
    {
        Trace("------- FACETS -----");
        for (int f = 0; f < src_->iNbFacet; ++f) {
            // A facet already carried by an earlier batch of this stage stays
            // where it went.
            if (facetMoved_[static_cast<size_t>(f)])
                continue;
            int count = Facet_GetNbNode(&src_->pFacet[f]);
            if (!MakeRoom(count))
                return false;
            const int32_t* refs = Facet_GetNodesConst(&src_->pFacet[f]);
            for (int k = 0; k < count; ++k) {
                // The mask strips the bits that are not part of the index and leaves a
                // non-negative value, so only the upper bound needs a test.
                int node = static_cast<int>(static_cast<uint32_t>(refs[k]) & FACET_NODE_MASK);
                if (node < src_->iNbNode)
                    Take(node);
            }
        }
        if (!Flush())
            return false;
        std::printf("Objets: %i  Facettes: %i\n", src_->iNbObject, src_->iNbFacet);
        DeleteMovedFacets();
        return true;
    }

    bool Segments()
    {
        std::printf("------- VECTORS ----- (%i)\n", src_->iNbVector);
        for (int v = 0; v < src_->iNbVector; ++v) {
            if (vectorMoved_[static_cast<size_t>(v)])
                continue;
            const Vector& seg = src_->pVector[v];
            // A segment with an end outside the node array is passed over.
            if (seg.a < 0 || seg.b < 0 || seg.a >= src_->iNbNode || seg.b >= src_->iNbNode)
                continue;
            if (!MakeRoom(2))
                return false;
            // Both ends are taken even if they were copied before: a segment joining two objects
            // in different batches needs its own copies of both nodes.
            Take(seg.a);
            Take(seg.b);
        }
        return Flush();
    }

    bool LoneNodes()
    {
        for (int k = 0; k < src_->iNbNode; ++k) {
            // Take sets kGiven at once, so this also skips nodes still waiting in the batch.
            if (nodeMark_[static_cast<size_t>(k)] & kGiven)
                continue;
            if (!MakeRoom(2))
                return false;
            Take(k);
        }
        return Flush();
    }

    // Not owned; the caller deletes the source after a successful run.
    Layer* src_;
    int max_;
    Layer* cur_ = nullptr;
    int counter_ = 0;
    std::vector<uint8_t> nodeMark_;
    std::vector<uint8_t> facetMoved_;
    std::vector<uint8_t> vectorMoved_;
    std::vector<int> batch_;
    std::vector<int> batchObjects_;
};

}  // namespace

extern "C" int Layer_Ventiler(Layer* layer, int maxNodes)
{
    // A limit of at least the node count means that the layer already fits: 100 nodes with a limit
    // of 100 gives 0, and the layer stays as it is.
    if (!layer || maxNodes < 1 || maxNodes >= layer->iNbNode)
        return 0;
    Spreader spreader(layer, maxNodes);
    return spreader.Run() ? 1 : 0;
}

extern "C" int Layer_VentilerProposal(void)
{
    int most = 0;
    for (int s = iFirstLayer; pLayer && s <= iLastLayer; ++s) {
        const Layer* l = pLayer[s];
        if (!l || !Layer_Ok(l) || l->iNbNode <= 1)
            continue;
        for (int o = 0; o < l->iNbObject; ++o)
            most = std::max(most, l->pObject[o].iNbNode);
    }
    // One above the biggest object lets every object stay whole: 500 nodes propose 501. Above the
    // cap this no longer holds, as 20000 nodes propose 16384. Without objects the result is 1.
    return std::min(most + 1, kMostProposed);
}

extern "C" void Layer_VentilerShown(int maxNodes)
{
    if (!pLayer)
        return;
    // The sources are collected before any spreading, because spreading adds layers to the table
    // and a scan by slot could reach the new ones.
    std::vector<Layer*> marked;
    for (int s = iFirstLayer; s <= iLastLayer; ++s) {
        Layer* l = pLayer[s];
        if (l && Layer_Ok(l) && l->iNbNode > 1) {
            l->uFlags |= LAYER_TOOL_MARK;
            marked.push_back(l);
        }
    }
    WaitCursor(1);
    // The mark now means that the source may be deleted; a layer that was not spread loses it and
    // is kept.
    for (Layer* l : marked)
        if (!Layer_Ventiler(l, maxNodes))
            l->uFlags &= ~static_cast<uint32_t>(LAYER_TOOL_MARK);
    WaitCursor(0);
    // Walks the collected list rather than every flagged layer, so only sources can be deleted.
    for (Layer* l : marked)
        if (l->uFlags & LAYER_TOOL_MARK)
            Layer_Delete(l);
    if (!Layer_GetPtr(0))
        Layer_Create(0, 0);
    if (!pLayerCur)
        Layer_ChangeCur(Layer_GetPtr(0), 1);
}
