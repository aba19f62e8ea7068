// Patches on three or four picked corners: a lattice of nodes, with segments
// along its lines and facets in its cells on request. The sides laid on
// existing facet edges are made conforming, so the facets take the new nodes.
#include <vector>

#include "model/facet.h"
#include "model/facetselect.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selcopy.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/velmora_model.h"

#include "tools/polygon.h"

namespace {

// Builds into one layer; every add that fails stops the patch where it is.
class Lattice {
  public:
    Lattice(Layer* layer, int segments, int facetKind, int select)
        : l_(layer), segments_(segments != 0), facetKind_(facetKind), select_(select == 1), reuse_(layer),
          selection_(layer)
    {
    }

    // The node of a corner: a node of this layer when the pick was one.
    int Corner(const ClickPoint& p)
    {
        if (p.pLayer == l_ && Model_IsValidNodeIndex(l_, p.iNode)) {
            Select(p.iNode);
            return p.iNode;
        }
        return Node(p.x, p.y, p.z);
    }

    int Node(float x, float y, float z)
    {
        if (failed_ || !Node_Add(l_, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0)) {
            failed_ = true;
            return -1;
        }
        Select(l_->iNbNode - 1);
        return l_->iNbNode - 1;
    }

    // a + t (b - a), as a new node.
    int Between(int a, int b, double t)
    {
        if (failed_)
            return -1;
        const ::Node na = l_->pNode[a], nb = l_->pNode[b];
        return Node(float(na.x + t * (nb.x - na.x)), float(na.y + t * (nb.y - na.y)), float(na.z + t * (nb.z - na.z)));
    }

    void Segment(int a, int b)
    {
        if (segments_ && !failed_ && a >= 0 && b >= 0)
            reuse_.Add(a, b);
    }

    // A cell given counter-clockwise; split in two with facet kind 3.
    void Cell(int a, int b, int c, int d)
    {
        if (failed_ || facetKind_ == -1 || a < 0 || b < 0 || c < 0)
            return;
        bool ok;
        if (d < 0)
            ok = Facet_Add(l_, 1, SelCopy_FrontColor(), 3, a, b, c, NODE_NONE, nullptr, 0, 0);
        else if (facetKind_ == 3)
            ok = Facet_Add(l_, 1, SelCopy_FrontColor(), 3, a, b, c, NODE_NONE, nullptr, 0, 0) &&
                 Facet_Add(l_, 1, SelCopy_FrontColor(), 3, a, c, d, NODE_NONE, nullptr, 0, 0);
        else
            ok = Facet_Add(l_, 1, SelCopy_FrontColor(), 4, a, b, c, d, nullptr, 0, 0);
        failed_ = !ok;
    }

    // The side from a to b divided in n: its inner nodes, chained with
    // segments, and taken by every facet that had a and b next to each other.
    std::vector<int> Side(int a, int b, int n)
    {
        std::vector<int> facets;
        for (int f = 0; f < l_->iNbFacet; ++f) {
            int direction;
            if (Facet_FindNodeRun(l_, f, 2, a, b, 0, 0, &direction) >= 0)
                facets.push_back(f);
        }
        std::vector<int> nodes{a};
        for (int i = 1; i < n; ++i)
            nodes.push_back(Between(a, b, double(i) / n));
        nodes.push_back(b);
        for (size_t i = 1; i < nodes.size(); ++i)
            Segment(nodes[i - 1], nodes[i]);
        if (!failed_ && n > 1 && !facets.empty())
            Facet_InsertNodesInEdge(l_, facets.data(), int(facets.size()), nodes.data() + 1, n - 1, a, b);
        return nodes;
    }

    void Finish()
    {
        selection_.Flush();
        if (select_ && iSelectMode == SELECT_FACETS)
            Facet_CreateSelectionWithNodeSelection();
    }

    bool failed() const { return failed_; }

  private:
    void Select(int node)
    {
        if (select_)
            selection_.Add(node, 0, 0, 1);
    }

    Layer* l_;
    bool segments_;
    int facetKind_;
    bool select_;
    VectorReuse reuse_;
    SelectionRun selection_;
    bool failed_ = false;
};

bool Refused(Layer* layer, int corners, int divisions)
{
    if (layer && iNbPickPoint >= corners && divisions >= 2)
        return false;
    ErrorBeep(0, __FILE__, __LINE__);
    return true;
}

}  // namespace

int Polygon_Patch4(Layer* layer, int a, int n, int segments, int facetKind, int select)
{
    if (Refused(layer, 4, a < n ? a : n))
        return 0;
    if (select == 1)
        Selection_Free(nullptr);
    Lattice lattice(layer, segments, facetKind, select);
    const ClickPoint* p = pPickPoint + (iNbPickPoint - 4);
    int corner[4];
    for (int k = 0; k < 4; ++k)
        corner[k] = lattice.Corner(p[k]);
    if (lattice.failed())
        return 0;
    const std::vector<int> e = lattice.Side(corner[0], corner[3], n);
    const std::vector<int> f = lattice.Side(corner[1], corner[2], n);
    // Columns from side P0P3 to side P1P2; N(k, 0) = E(k), N(k, a) = F(k).
    std::vector<int> previous;
    for (int k = 0; k <= n && !lattice.failed(); ++k) {
        std::vector<int> column{e[size_t(k)]};
        for (int j = 1; j < a; ++j) {
            column.push_back(lattice.Between(e[size_t(k)], f[size_t(k)], double(j) / a));
            lattice.Segment(column[size_t(j) - 1], column[size_t(j)]);
            if (k > 0)
                lattice.Segment(previous[size_t(j)], column[size_t(j)]);
        }
        column.push_back(f[size_t(k)]);
        lattice.Segment(column[size_t(a) - 1], column[size_t(a)]);
        if (k > 0)
            for (int j = 0; j < a; ++j)
                lattice.Cell(column[size_t(j)], column[size_t(j) + 1], previous[size_t(j) + 1], previous[size_t(j)]);
        previous = column;
    }
    lattice.Finish();
    return lattice.failed() ? 0 : 1;
}

int Polygon_Patch3(Layer* layer, int n, int segments, int facetKind, int select)
{
    if (Refused(layer, 3, n))
        return 0;
    if (select == 1)
        Selection_Free(nullptr);
    Lattice lattice(layer, segments, facetKind, select);
    const ClickPoint* p = pPickPoint + (iNbPickPoint - 3);
    const int p0 = lattice.Corner(p[0]), p1 = lattice.Corner(p[1]), p2 = lattice.Corner(p[2]);
    if (lattice.failed())
        return 0;
    // L(i, j) = P2 + i/n (P1 - P2) + j/n (P0 - P2), i + j <= n; row j holds
    // i = 0 .. n - j, from side P2P0 to side P1P0.
    const std::vector<int> left = lattice.Side(p2, p0, n);   // L(0, j)
    const std::vector<int> right = lattice.Side(p1, p0, n);  // L(n - j, j)
    std::vector<std::vector<int>> row(size_t(n) + 1);
    const ::Node n0 = layer->pNode[p0], n1 = layer->pNode[p1], n2 = layer->pNode[p2];
    for (int j = 0; j <= n && !lattice.failed(); ++j) {
        std::vector<int>& r = row[size_t(j)];
        r.push_back(left[size_t(j)]);
        for (int i = 1; i < n - j; ++i) {
            const double u = double(i) / n, v = double(j) / n;
            r.push_back(lattice.Node(float(n2.x + u * (n1.x - n2.x) + v * (n0.x - n2.x)),
                                     float(n2.y + u * (n1.y - n2.y) + v * (n0.y - n2.y)),
                                     float(n2.z + u * (n1.z - n2.z) + v * (n0.z - n2.z))));
        }
        if (j < n)
            r.push_back(right[size_t(j)]);
    }
    if (lattice.failed())
        return 0;
    // The lattice lines the two sides did not make: along the rows, up the
    // columns and along the diagonals parallel to P1P0.
    for (int j = 0; j <= n; ++j) {
        const std::vector<int>& r = row[size_t(j)];
        for (int i = 0; i + 1 < int(r.size()); ++i)
            lattice.Segment(r[size_t(i)], r[size_t(i) + 1]);
        if (j == n)
            break;
        const std::vector<int>& up = row[size_t(j) + 1];
        for (int i = 1; i < int(up.size()); ++i)
            lattice.Segment(r[size_t(i)], up[size_t(i)]);  // L(i, j) - L(i, j + 1)
        for (int i = 0; i + 2 < int(r.size()); ++i)
            lattice.Segment(r[size_t(i) + 1], up[size_t(i)]);  // L(i + 1, j) - L(i, j + 1)
    }
    // Each strip starts with a triangle on side P2P0 and goes on with
    // parallelograms of two small triangles; the last strip is the apex.
    for (int j = 0; j < n; ++j) {
        const std::vector<int>& r = row[size_t(j)];
        const std::vector<int>& up = row[size_t(j) + 1];
        lattice.Cell(r[0], r[1], up[0], -1);
        for (int i = 1; i + 1 < int(r.size()); ++i)
            lattice.Cell(r[size_t(i)], r[size_t(i) + 1], up[size_t(i)], up[size_t(i) - 1]);
    }
    lattice.Finish();
    return lattice.failed() ? 0 : 1;
}
