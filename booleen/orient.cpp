// Orientation, check and clean of the selected facets of a layer (commands
// CMD_ORIENT_NORMALS, CMD_OBJECT_CHECK, CMD_OBJECT_CLEAN): the edge adjacency of the facets whose nodes are all
// selected, their connected parts and one orientation per part found by
// propagation; then the facets that need it are turned, faults highlighted
// or removed, parts made into "CNX" objects, and the result reported in the
// status bar. Works on the model's layer directly, not on engine records.
#include "booleen/orient.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/commandids.h"
#include "sdk/plugin_entry.h"
#include "sdk/statusbar.h"

#include "booleen/engine.h"

namespace {

struct AdjFacet {
    int part = -1;  // union-find parent over facets, -1 at a root
    // Set when the facet has fewer than three nodes or one of them is not selected; it then enters
    // no edge.
    bool excluded = false;
    int next = -1;  // propagation stack
    // 1 when the facet must be turned to agree with the seed of its part.
    int invert = 0;
    // Set on excluded facets as well, so that FindParts does not start from them.
    bool visited = false;
    int partSize = 0;
    // In Build and FindParts, a facet on a doubtful edge; BoolOrient_Run sets it again for facets
    // to highlight or remove.
    bool conflict = false;
};

// An undirected edge, kept once under its lower node. Two facets that agree run along it in
// opposite directions and so fill one slot each.
struct AdjEdge {
    int chain = -1;  // next edge of the same lower node
    int low = 0, high = 0;
    // Counted in Build; later cut to what the slots hold, or set to 1 to show the edge as open.
    int useCount = 0;
    int fore = -1;  // runs low to high
    // Runs high to low, unless two facets run alike: the second then takes the free slot,
    // whichever way it runs.
    int back = -1;
};

struct Adjacency {
    Layer* layer = nullptr;
    std::vector<AdjFacet> facets;
    std::vector<AdjEdge> edges;
    std::vector<int> head;          // first edge per node
    std::vector<uint8_t> selected;  // bit set of the selected nodes
    // Number of facets with conflict set; MarkConflict and Unmark change flag and count together.
    int conflicts = 0;
    int overused = 0;
    int parts = 0;
};

// A facet with its own list holds the count in iNode[0] and the references in pNodeList; otherwise
// three or four references sit in iNode itself.
const int32_t* Refs(Layer* layer, int f, int* n)
{
    const Facet& facet = layer->pFacet[f];
    *n = (facet.uFlags & FACET_OWN_LIST) ? facet.iNode[0] : ((facet.uFlags & FACET_TRIANGLE) ? 3 : 4);
    return (facet.uFlags & FACET_OWN_LIST) ? facet.pNodeList : facet.iNode;
}

int NodeOf(int32_t ref) { return int(uint32_t(ref) & FACET_NODE_MASK); }

// Finds the pair in either order: 7 to 3 is searched in the chain of node 3 for an edge with high
// 7. Returns -1 when there is none.
int FindEdge(const Adjacency& adj, int a, int b)
{
    const int low = std::min(a, b), high = std::max(a, b);
    if (low < 0 || low >= int(adj.head.size()))
        return -1;
    for (int e = adj.head[size_t(low)]; e >= 0; e = adj.edges[size_t(e)].chain)
        if (adj.edges[size_t(e)].high == high)
            return e;
    return -1;
}

// Both nodes must lie within the layer, since head is indexed unchecked; Build tests them first.
// push_back may move the edges, so take a reference to an AdjEdge only after this call.
int GetEdge(Adjacency& adj, int a, int b)
{
    const int found = FindEdge(adj, a, b);
    if (found >= 0)
        return found;
    AdjEdge e;
    e.low = std::min(a, b);
    e.high = std::max(a, b);
    e.chain = adj.head[size_t(e.low)];
    adj.edges.push_back(e);
    adj.head[size_t(e.low)] = int(adj.edges.size()) - 1;
    return int(adj.edges.size()) - 1;
}

// Consecutive distinct node pairs of a facet, the closing pair included.
template <typename F> void ForEachEdge(Layer* layer, int f, F&& visit)
{
    int n;
    const int32_t* refs = Refs(layer, f, &n);
    for (int i = 0; i < n; i++) {
        // A repeated node gives no edge: 1, 2, 3, 3 yields 1-2, 2-3 and 3-1. A visitor that
        // returns false ends the walk.
        const int a = NodeOf(refs[i]), b = NodeOf(refs[(i + 1) % n]);
        if (a != b && visit(a, b) == false)
            return;
    }
}

bool MarkConflict(Adjacency& adj, int f)
{
    if (adj.facets[size_t(f)].conflict)
        return false;
    adj.facets[size_t(f)].conflict = true;
    adj.conflicts++;
    return true;
}

void Unmark(Adjacency& adj, int f)
{
    if (adj.facets[size_t(f)].conflict) {
        adj.facets[size_t(f)].conflict = false;
        adj.conflicts--;
    }
}

// The second loop hangs each facet it passes directly under the root, which shortens later
// lookups.
int PartOf(Adjacency& adj, int f)
{
    if (f < 0)
        return -1;
    int root = f;
    while (adj.facets[size_t(root)].part >= 0)
        root = adj.facets[size_t(root)].part;
    while (f != root) {
        const int next = adj.facets[size_t(f)].part;
        adj.facets[size_t(f)].part = root;
        f = next;
    }
    return root;
}

// The root of f stays root and that of g loses its place, so anything keyed by root holds only
// once joining has ended.
void Join(Adjacency& adj, int f, int g)
{
    const int rf = PartOf(adj, f), rg = PartOf(adj, g);
    if (rf != rg)
        adj.facets[size_t(rg)].part = rf;
}

// 1 when the facet runs from a straight to b.
bool RunsFrom(Layer* layer, int f, int a, int b)
{
    int n;
    const int32_t* refs = Refs(layer, f, &n);
    for (int i = 0; i < n; i++)
        if (NodeOf(refs[i]) == a && NodeOf(refs[(i + 1) % n]) == b)
            return true;
    return false;
}

// Marks the selected nodes, excludes facets not wholly selected and enters the edges of the
// others. A conflict set here means an edge shared with a facet running the same way, or with two
// or more others.
bool Build(Adjacency& adj, int slot)
{
    Layer* layer = adj.layer = pLayer[slot];
    const int nbNode = layer->iNbNode, nbFacet = layer->iNbFacet;
    adj.facets.assign(size_t(nbFacet), AdjFacet{});
    // A closed triangle mesh has three edges per two facets: the 12 triangles of a cube make 18
    // edges.
    adj.edges.reserve(size_t(nbFacet) * 3 / 2);
    adj.head.assign(size_t(nbNode), -1);
    adj.selected.assign(size_t(nbNode) / 8 + 1, 0);
    if (!layer->iNbSelection)
        return false;
    for (int i = 0; i < layer->iNbSelection; i++) {
        const int n = layer->pSelection[i];
        if (n >= 0 && n < nbNode)
            BitSet_Set(adj.selected.data(), n);
    }
    for (int f = nbFacet - 1; f >= 0; f--) {
        int n;
        const int32_t* refs = Refs(layer, f, &n);
        bool all = n >= 3;
        for (int i = 0; i < n && all; i++) {
            const int node = NodeOf(refs[i]);
            all = node < nbNode && BitSet_Test(adj.selected.data(), node);
        }
        if (!all) {
            adj.facets[size_t(f)].excluded = true;
            adj.facets[size_t(f)].visited = true;
            continue;
        }
        ForEachEdge(layer, f, [&](int a, int b) {
            const int e = GetEdge(adj, a, b);
            AdjEdge& edge = adj.edges[size_t(e)];
            edge.useCount++;
            if (edge.useCount < 3) {
                int& side = a < b ? edge.fore : edge.back;
                // Two facets running 3 to 7 both want fore. Both are marked, and the later one
                // goes into back, which is still free at the second use.
                if (side < 0) {
                    side = f;
                } else {
                    MarkConflict(adj, side);
                    MarkConflict(adj, f);
                    (a < b ? edge.back : edge.fore) = f;
                }
            } else {
                // From the third facet on, the slots keep the first two, and the edge is counted
                // as over-used once.
                if (edge.fore >= 0)
                    MarkConflict(adj, edge.fore);
                if (edge.back >= 0)
                    MarkConflict(adj, edge.back);
                MarkConflict(adj, f);
                if (edge.useCount == 3)
                    adj.overused++;
            }
            return true;
        });
    }
    return true;
}

// Takes the facet out of the slots of its edges, so that a walk from a neighbour no longer reaches
// it; useCount is left as it is.
void Withdraw(Adjacency& adj, int f)
{
    ForEachEdge(adj.layer, f, [&](int a, int b) {
        const int e = FindEdge(adj, a, b);
        if (e >= 0) {
            AdjEdge& edge = adj.edges[size_t(e)];
            if (edge.fore == f)
                edge.fore = -1;
            if (edge.back == f)
                edge.back = -1;
        }
        return true;
    });
}

bool AllEdgesOverused(Adjacency& adj, int f)
{
    bool all = true;
    ForEachEdge(adj.layer, f, [&](int a, int b) {
        const int e = FindEdge(adj, a, b);
        all = e >= 0 && adj.edges[size_t(e)].useCount > 2;
        return all;
    });
    return all;
}

// Grows the part of `seed` across its edges; an explicit stack keeps the
// depth flat however large the part.
void Propagate(Adjacency& adj, int seed)
{
    // The stack is a list threaded through the facets' next fields. visited is set before a facet
    // goes on it, so none is pushed twice; Seed does this for the first.
    int stack = seed;
    adj.facets[size_t(seed)].next = -1;
    while (stack >= 0) {
        const int f = stack;
        stack = adj.facets[size_t(f)].next;
        ForEachEdge(adj.layer, f, [&](int p, int q) {
            const int e = FindEdge(adj, p, q);
            if (e < 0)
                return true;
            AdjEdge& edge = adj.edges[size_t(e)];
            if (edge.useCount > 2) {
                // An over-used edge joins only facets already of one part.
                for (int g : {edge.fore, edge.back})
                    if (g >= 0 && g != f && PartOf(adj, g) == PartOf(adj, f)) {
                        // The pair takes the slots by the direction of f and the edge counts as
                        // normal from now on; a third facet is left without a slot.
                        const bool fForward = RunsFrom(adj.layer, f, edge.low, edge.high);
                        edge.fore = fForward ? f : g;
                        edge.back = fForward ? g : f;
                        edge.useCount = 2;
                        adj.overused--;
                        break;
                    }
                return true;
            }
            // The facet across the edge or, when f itself holds no slot, whichever facet does.
            const int g =
                edge.fore == f ? edge.back : (edge.back == f ? edge.fore : (edge.fore >= 0 ? edge.fore : edge.back));
            if (g < 0 || g == f || adj.facets[size_t(g)].excluded)
                return true;
            // Neighbours agree when they run the shared edge in opposite directions. If f is not
            // turned and runs 3 to 7, a g that also runs 3 to 7 gets 1, and one running 7 to 3
            // gets 0.
            const int expected =
                RunsFrom(adj.layer, g, q, p) ? adj.facets[size_t(f)].invert : 1 - adj.facets[size_t(f)].invert;
            AdjFacet& gf = adj.facets[size_t(g)];
            if (!gf.visited) {
                Join(adj, f, g);
                Unmark(adj, g);
                gf.visited = true;
                gf.invert = expected;
                gf.next = stack;
                stack = g;
            } else if (PartOf(adj, g) == PartOf(adj, f) && gf.invert != expected) {
                // No orientation of the part fits this edge: it keeps neither facet.
                if (edge.fore == f || edge.fore == g)
                    edge.fore = -1;
                if (edge.back == f || edge.back == g)
                    edge.back = -1;
                // With f and g in the two slots this gives 0, as where a band closes with a half
                // twist. BoolOrient_Run then finds the facets without a slot and sets the fault.
                edge.useCount = (edge.fore >= 0) + (edge.back >= 0);
            }
            return true;
        });
    }
}

// Starts a part at f, which keeps its running order; the rest of the part is fitted to it.
void Seed(Adjacency& adj, int f)
{
    AdjFacet& facet = adj.facets[size_t(f)];
    adj.parts++;
    facet.visited = true;
    facet.invert = 0;
    Propagate(adj, f);
}

// Works in up to three rounds: from facets without conflict, from those still in conflict, and
// once more if over-used edges remain.
void FindParts(Adjacency& adj)
{
    const int n = int(adj.facets.size());
    for (int f = n - 1; f >= 0; f--) {
        AdjFacet& facet = adj.facets[size_t(f)];
        if (facet.visited)
            continue;
        if (facet.conflict) {
            // Joined to others by over-used edges alone, the facet becomes a part by itself and
            // leaves its edges to the neighbours.
            if (AllEdgesOverused(adj, f)) {
                adj.parts++;
                facet.visited = true;
                Withdraw(adj, f);
            }
            continue;
        }
        Seed(adj, f);
    }
    // Each flagged facet is unmarked, whether or not it becomes a seed, so no conflict is left
    // after this loop. Remaining trouble shows in overused and in the edges' slots.
    while (adj.conflicts > 0) {
        const int before = adj.conflicts;
        for (int f = n - 1; f >= 0; f--) {
            AdjFacet& facet = adj.facets[size_t(f)];
            if (!facet.conflict)
                continue;
            Unmark(adj, f);
            if (!facet.visited)
                Seed(adj, f);
        }
        if (adj.conflicts >= before)
            break;
    }
    // An over-used edge may have been passed before its facets were joined into one part. With
    // those joins known, a second walk can cut it back to a pair. Seed counts the parts again,
    // hence the saved number.
    if (adj.overused > 0) {
        const int parts = adj.parts;
        for (int f = n - 2; f >= 0; f--)
            if (!adj.facets[size_t(f)].excluded)
                adj.facets[size_t(f)].visited = false;
        for (int f = n - 2; f >= 0; f--)
            if (!adj.facets[size_t(f)].excluded && !adj.facets[size_t(f)].visited)
                Seed(adj, f);
        adj.parts = parts;
    }
}

// The layer's node selection with a mark per listed node, so that adding a
// node not yet listed (as Selection_AddNode does with its duplicate check)
// needs no search of the list. Entries appended by others are marked when
// next seen; a list that shrank is marked again from the start.
class SelectedNodes {
  public:
    explicit SelectedNodes(Layer* layer) : layer_(layer) {}
    void Add(int node)
    {
        // The list may have been freed or extended elsewhere since the last call, so the marks are
        // brought up to date before use.
        Catch();
        if (node < 0 || node >= layer_->iNbNode) {
            Selection_AddNode(layer_, node, 0, 0, 1);  // refused there, as before
            return;
        }
        if (!mark_[size_t(node)] && Selection_AddNode(layer_, node, 0, 0, 0))
            Catch();
    }

  private:
    void Catch()
    {
        if (layer_->iNbSelection < seen_ || mark_.size() != size_t(std::max(layer_->iNbNode, 0))) {
            mark_.assign(size_t(std::max(layer_->iNbNode, 0)), 0);
            seen_ = 0;
        }
        for (; seen_ < layer_->iNbSelection; seen_++) {
            const int n = layer_->pSelection[seen_];
            if (n >= 0 && n < layer_->iNbNode)
                mark_[size_t(n)] = 1;
        }
    }

    Layer* layer_;
    std::vector<uint8_t> mark_;
    int seen_ = 0;
};

void SelectFacetNodes(SelectedNodes& selected, Layer* layer, int f)
{
    int n;
    const int32_t* refs = Refs(layer, f, &n);
    for (int i = 0; i < n; i++)
        selected.Add(NodeOf(refs[i]));
}

// ---- the contact record of the clean -------------------------------------------------------

struct Contacts {
    // A square bit table over part indices, kept symmetric by Touch. Bit q of row p says that the
    // two parts touch; the diagonal bit says that p waits on the stack of ResolveParts.
    int n = 0;
    int rowBytes = 0;
    std::vector<uint8_t> bits;
    bool Made() const { return n > 0; }
    void Make(int parts)
    {
        n = parts;
        rowBytes = (parts + 7) / 8;
        bits.assign(size_t(rowBytes) * size_t(parts), 0);
    }
    uint8_t* Row(int p) { return bits.data() + size_t(rowBytes) * size_t(p); }
    bool Test(int p, int q) { return BitSet_Test(Row(p), q); }
    void Touch(int p, int q)
    {
        if (p == q || Test(p, p) || Test(q, q))
            return;
        BitSet_Set(Row(p), q);
        BitSet_Set(Row(q), p);
    }
    int Count(int p)
    {
        int c = 0;
        for (int q = 0; q < n; q++)
            c += q != p && Test(p, q);
        return c;
    }
};

struct OrientState {
    explicit OrientState(Layer* layer) : selected(layer) {}
    Adjacency adj;
    SelectedNodes selected;
    std::vector<int> partIndex;   // per facet root: index of its part, -1 none
    std::vector<int> partRoots;   // per index: the root facet
    std::vector<int> partFacets;  // per index: facets in it
    Contacts contacts;
    bool fault = false;
};

// Numbers the parts in the order of their lowest facet and counts their facets. It must follow
// FindParts, since a later Join would change the roots.
void ListParts(OrientState& st)
{
    const int n = int(st.adj.facets.size());
    st.partIndex.assign(size_t(n), -1);
    for (int f = 0; f < n; f++) {
        if (st.adj.facets[size_t(f)].excluded)
            continue;
        const int root = PartOf(st.adj, f);
        if (st.partIndex[size_t(root)] < 0) {
            st.partIndex[size_t(root)] = int(st.partRoots.size());
            st.partRoots.push_back(root);
            st.partFacets.push_back(0);
        }
        st.partFacets[size_t(st.partIndex[size_t(root)])]++;
        st.adj.facets[size_t(root)].partSize++;
    }
}

// Gives -1 for an empty slot, and for an excluded facet, whose entry in partIndex is not filled.
int PartIndexOf(OrientState& st, int f) { return f < 0 ? -1 : st.partIndex[size_t(PartOf(st.adj, f))]; }

// Notes which parts dispute an edge on which the walked facet has no slot; fore and back are the
// facets that hold it, or -1.
void EnterContacts(OrientState& st, int walked, int fore, int back)
{
    if (!st.contacts.Made())
        st.contacts.Make(int(st.partRoots.size()));
    const int p = PartIndexOf(st, walked), pf = PartIndexOf(st, fore), pb = PartIndexOf(st, back);
    if (p < 0)
        return;
    if (pf < 0 || pb < 0) {
        const int other = pf < 0 ? pb : pf;
        if (other >= 0)
            st.contacts.Touch(p, other);
        return;
    }
    // Two of the three parts are the same, which leaves one pair: the walked part and the one that
    // differs from it.
    if (p == pf || p == pb || pf == pb) {
        const int a = p, b = p == pf ? pb : pf;
        if (p == pf && p == pb)
            return;
        st.contacts.Touch(a, b == p ? pb : b);
        if (pf == pb && p != pf)
            st.contacts.Touch(p, pf);
        return;
    }
    // The smallest part touches the two others; ties: walked, then backward.
    int smallest = p;
    // With parts of 50, 200 and 3 facets, the one of 3 touches both others, while 50 and 200 do
    // not touch; removing the smallest clears both contacts.
    for (int q : {pb, pf})
        if (st.partFacets[size_t(q)] < st.partFacets[size_t(smallest)])
            smallest = q;
    for (int q : {p, pf, pb})
        if (q != smallest)
            st.contacts.Touch(smallest, q);
}

// Picks the smallest among x and those of its contacts that do not wait on the stack. On equal
// facets the part with more contacts wins, then the lower index. A result of x means that x itself
// is to go.
int ChoosePart(OrientState& st, int x)
{
    Contacts& c = st.contacts;
    int choice = -1;
    for (int q = 0; q < c.n; q++) {
        if (q != x && (!c.Test(x, q) || c.Test(q, q)))
            continue;
        if (choice < 0) {
            choice = q;
            continue;
        }
        const int fq = st.partFacets[size_t(q)], fc = st.partFacets[size_t(choice)];
        if (fq < fc || (fq == fc && c.Count(q) > c.Count(choice)))
            choice = q;
    }
    return choice;
}

// Ends the part's contacts and marks its facets; nothing is deleted yet. BoolOrient_Run turns the
// marks into deletions and spares nodes that kept facets use.
void RemovePart(OrientState& st, int x)
{
    Contacts& c = st.contacts;
    for (int q = 0; q < c.n; q++)
        if (q != x) {
            BitSet_Clear(c.Row(x), q);
            BitSet_Clear(c.Row(q), x);
        }
    Layer* layer = st.adj.layer;
    for (int f = 0; f < int(st.adj.facets.size()); f++)
        if (!st.adj.facets[size_t(f)].excluded && PartIndexOf(st, f) == x) {
            MarkConflict(st.adj, f);
            SelectFacetNodes(st.selected, layer, f);
        }
}

// Removes parts until no two touch. Say A has 100 facets, B 5 and C 2, and B touches both.
// Starting at A, the walk goes to B, then to C; C is removed, then B, and A stays.
void ResolveParts(OrientState& st)
{
    Contacts& c = st.contacts;
    for (int p = c.n - 1; p >= 0; p--) {
        if (c.Test(p, p))
            continue;
        std::vector<int> stack{p};
        while (!stack.empty()) {
            const int x = stack.back();
            // Only a part without contacts leaves the stack. One that was pushed still touches the
            // part below it, so it leaves only after its own removal; the part below may then be
            // chosen again.
            if (!c.Count(x)) {
                stack.pop_back();
                if (!stack.empty())
                    BitSet_Clear(c.Row(stack.back()), stack.back());
                continue;
            }
            const int choice = ChoosePart(st, x);
            if (choice == x || choice < 0) {
                RemovePart(st, x);
                continue;
            }
            // Keeps the parts stacked above from choosing x again, which would make the walk go
            // round in a circle.
            BitSet_Set(c.Row(x), x);
            stack.push_back(choice);
        }
    }
}

// BoolOrient_Run draws open edges and gives the short report only when this is true.
bool IsFreeView()
{
    switch (iLastShow) {
    case VIEW_TOP:
    case VIEW_BOTTOM:
    case VIEW_RIGHT:
    case VIEW_LEFT:
    case VIEW_FRONT:
    case VIEW_REAR: return false;
    default: return true;
    }
}

// Only names the command in the report; the work done follows from the check and clean arguments.
int iOrientCommand = CMD_ORIENT_NORMALS;

std::string PluginText(int id)
{
    char text[256] = "";
    PlugIn_EnsureAttached();
    LoadString(hModuleLib, id, text, sizeof text);
    return text;
}

// The command's name for the report.
std::string CommandName(int command)
{
    switch (command) {
    case CMD_OBJECT_CHECK: return PluginText(3060);
    case CMD_OBJECT_CLEAN: return PluginText(3070);
    default: return PluginText(3050);
    }
}

void Report(const char* text)
{
    // SendMessage returns after the window has handled the text, so a caller's local buffer will
    // do.
    if (hwndStatus)
        SendMessage(hwndStatus, STATUS_SETTEXT, STATUS_PROMPT, reinterpret_cast<LPARAM>(text));
}

}  // namespace

void BoolOrient_SetCommand(int command) { iOrientCommand = command; }

// Returns 0 and changes nothing when the layer is missing or has no nodes or no facets; otherwise
// 1, also when faults were found.
int BoolOrient_Run(int slot, int check, int clean)
{
    if (!pLayer || slot < iFirstLayer || slot > iLastLayer || !pLayer[slot])
        return 0;
    Layer* layer = pLayer[slot];
    if (layer->iNbNode <= 0 || layer->iNbFacet <= 0)
        return 0;
    OrientState st(layer);
    Adjacency& adj = st.adj;
    Build(adj, slot);
    FindParts(adj);
    ListParts(st);
    const bool freeView = IsFreeView();
    // Each part costs a pass over the facets and an object search further down; beyond 40 parts no
    // objects are made.
    if (adj.parts > 40)
        check = 0;
    const int nbFacet = layer->iNbFacet;
    const bool faultBefore = adj.conflicts > 0 || adj.overused > 0;
    int turned = 0;
    std::vector<uint8_t> toDelete(size_t(nbFacet), 0);

    // Over-used edges remain and nothing is to be removed: the facets on them are selected and
    // none is turned.
    if (!clean && faultBefore) {
        Selection_Free(nullptr);
        for (int f = nbFacet - 1; f >= 0; f--) {
            AdjFacet& facet = adj.facets[size_t(f)];
            if (facet.excluded)
                continue;
            facet.visited = false;
            bool bad = facet.conflict;
            ForEachEdge(layer, f, [&](int a, int b) {
                const int e = FindEdge(adj, a, b);
                bad = bad || e < 0 || adj.edges[size_t(e)].useCount > 2;
                return !bad;
            });
            if (bad) {
                MarkConflict(adj, f);
                SelectFacetNodes(st.selected, layer, f);
            }
        }
    } else if (clean || adj.parts >= 1) {
        if (clean && faultBefore)
            Selection_Free(nullptr);
        for (int f = nbFacet - 1; f >= 0; f--) {
            AdjFacet& facet = adj.facets[size_t(f)];
            if (facet.excluded)
                continue;
            facet.visited = false;
            // With one part and neither drawing nor cleaning to do, the walk only has to learn
            // whether there is a fault.
            const bool skipWalk = !freeView && adj.parts == 1 && !clean && st.fault;
            if (!skipWalk)
                ForEachEdge(layer, f, [&](int a, int b) {
                    const int e = FindEdge(adj, a, b);
                    if (e < 0) {
                        adj.overused++;
                        st.selected.Add(a);
                        st.selected.Add(b);
                        st.fault = true;
                        return true;
                    }
                    AdjEdge& edge = adj.edges[size_t(e)];
                    // f has no slot here, as when an over-used edge went to another pair or no
                    // orientation fitted. The count of 1 makes the edge be drawn as open later.
                    if (edge.fore != f && edge.back != f) {
                        edge.useCount = 1;
                        st.fault = true;
                        if (clean) {
                            EnterContacts(st, f, edge.fore, edge.back);
                            return false;
                        }
                        MarkConflict(adj, f);
                        return true;
                    }
                    if (edge.useCount == 1) {
                        st.fault = true;
                        if (!freeView && adj.parts == 1 && !clean)
                            return false;
                    }
                    return true;
                });
            if (adj.facets[size_t(f)].conflict)
                SelectFacetNodes(st.selected, layer, f);
        }
        // From here on fore and back no longer tell the running direction, only which facets hold
        // the edge.
        for (int f = 0; f < nbFacet; f++)
            if (!adj.facets[size_t(f)].excluded && adj.facets[size_t(f)].invert) {
                Facet_Invert(layer, f);
                turned++;
            }
    }

    // Whether the short report will do is decided by the state after the walk.
    const bool shortReport =
        freeView && (clean || (turned == 0 && adj.parts == 1 && adj.conflicts == 0 && adj.overused == 0));

    std::vector<int32_t> deletion;
    if (!clean) {
        if (freeView && st.fault) {
            BoolDebug_SelectPen(BOOL_PEN_WIDE);
            for (const AdjEdge& e : adj.edges)
                if (e.useCount == 1) {
                    const Node &p = layer->pNode[e.low], &q = layer->pNode[e.high];
                    const float a[3] = {p.x, p.y, p.z}, b[3] = {q.x, q.y, q.z};
                    BoolDebug_LinePoints(a, b);
                }
        }
        if (adj.parts > 1) {
            // True when this run has already selected faults, which must stay. Otherwise the old
            // selection is freed once, at the first facet found here.
            bool cleared = adj.conflicts > 0 || adj.overused > 0;
            for (const AdjEdge& e : adj.edges) {
                if (e.fore < 0 || e.back < 0 || PartOf(adj, e.fore) == PartOf(adj, e.back))
                    continue;
                for (int f : {e.fore, e.back}) {
                    if (!MarkConflict(adj, f))
                        continue;
                    if (!cleared) {
                        Selection_Free(nullptr);
                        cleared = true;
                    }
                    SelectFacetNodes(st.selected, layer, f);
                }
            }
        }
    } else {
        if (st.contacts.Made())
            ResolveParts(st);
        if (layer->iNbSelection > 0) {
            // Nodes of kept facets stay; the rest of the selection goes.
            std::vector<uint8_t> keep(size_t(layer->iNbNode), 0);
            for (int f = 0; f < nbFacet; f++) {
                const AdjFacet& facet = adj.facets[size_t(f)];
                // Beside a kept facet 3, 4, 5, a marked facet 1, 2, 3 gives up nodes 1 and 2; node
                // 3 stays.
                if (facet.excluded || !facet.conflict) {
                    int n;
                    const int32_t* refs = Refs(layer, f, &n);
                    for (int i = 0; i < n; i++)
                        keep[size_t(NodeOf(refs[i]))] = 1;
                } else {
                    toDelete[size_t(f)] = 1;
                }
            }
            for (int i = 0; i < layer->iNbSelection; i++) {
                const int n = layer->pSelection[i];
                if (n >= 0 && n < layer->iNbNode && !keep[size_t(n)])
                    deletion.push_back(n);
            }
        }
    }

    // Parts that are no objects yet become objects "CNX".
    if (check) {
        // Done before the deletions, while facet and node numbers still match the adjacency. The
        // nodes to delete are already copied out, since this replaces the layer's selection.
        for (size_t p = 0; p < st.partRoots.size(); p++) {
            std::vector<uint8_t> in(size_t(layer->iNbNode), 0);
            std::vector<int32_t> nodes;
            for (int f = 0; f < nbFacet; f++) {
                if (adj.facets[size_t(f)].excluded || toDelete[size_t(f)] || PartIndexOf(st, f) != int(p))
                    continue;
                int n;
                const int32_t* refs = Refs(layer, f, &n);
                for (int i = 0; i < n; i++) {
                    const int node = NodeOf(refs[i]);
                    if (!in[size_t(node)]) {
                        in[size_t(node)] = 1;
                        nodes.push_back(node);
                    }
                }
            }
            // A part whose facets all go has no nodes, and one whose node set is already an object
            // is not made again.
            if (nodes.empty() ||
                Object_FindByNodeSet(nodes.data(), int(nodes.size()), layer->pObject, layer->iNbObject, nullptr))
                continue;
            Selection_Free(layer);
            Selection_AddNodeNb(layer, int(nodes.size()));
            for (int32_t node : nodes)
                Selection_AddNode(layer, node, 1, 0, 0);
            Object_CreateFromSelection(layer, "CNX", 0, 0);
        }
    }

    if (clean) {
        // From the last facet down, so that closing up the list cannot shift the numbers of those
        // still to go.
        for (int f = nbFacet - 1; f >= 0; f--)
            if (toDelete[size_t(f)])
                Facet_Del(layer, f, 0);
        if (!deletion.empty()) {
            // Only this layer's nodes go: the other layers' selections wait
            // for their own turn and must not be deleted with these.
            std::vector<std::pair<int32_t*, int32_t>> others;
            for (int s = iFirstLayer; s <= iLastLayer; s++) {
                Layer* l = pLayer[s];
                if (!l || l == layer)
                    continue;
                // Saved in slot order, as the loop after Selection_Del reads them back by
                // position; both loops must skip the same layers.
                others.emplace_back(l->pSelection, l->iNbSelection);
                l->pSelection = nullptr;
                l->iNbSelection = 0;
            }
            Selection_Free(layer);
            Selection_AddNodeNb(layer, int(deletion.size()));
            for (int32_t node : deletion)
                Selection_AddNode(layer, node, 1, 0, 0);
            Selection_Del();
            size_t k = 0;
            for (int s = iFirstLayer; s <= iLastLayer; s++) {
                Layer* l = pLayer[s];
                if (!l || l == layer)
                    continue;
                l->pSelection = others[k].first;
                l->iNbSelection = others[k].second;
                k++;
            }
        }
    }

    // The report.
    const std::string name = CommandName(iOrientCommand);
    // Marks of removed facets still count, so after a clean the long report tells what was found,
    // not what is left.
    const bool badOrientation = adj.conflicts > 0 || adj.overused > 0;
    char text[512];
    if (shortReport) {
        std::snprintf(text, sizeof text, "%s : OK", name.c_str());
    } else {
        std::snprintf(text, sizeof text, "%s : %s  /  %s  /  %d parties  /  %d %s", name.c_str(),
                      PluginText(badOrientation ? 3000 : 3010).c_str(), PluginText(st.fault ? 3020 : 3030).c_str(),
                      adj.parts, turned, PluginText(3040).c_str());
    }
    Report(text);
    return 1;
}
