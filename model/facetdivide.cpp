// Facet division into convex pieces and the split of facets along plane-cut
// marks. A division works in the facet's own plane: the polygon is projected
// onto the two axes its normal leans on least, its most re-entrant corners
// are attacked first, and convex fans are cut off the ring one after another.
#include "model/facetdivide.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/utils.h"
#include "model/vector.h"

namespace {

// Turn values run from 0 to 4 with 2 for a straight corner, so the limit sits just above 2. The
// margin keeps rounding from passing a straight corner as convex.
constexpr float kConvex = 2.000001f;  // a straight corner is not convex
constexpr float kInactive = 1000.0f;  // sorts cut-off corners last
// Compared on each axis by itself. Neighbouring corners closer than this on all three have no
// dependable edge direction.
constexpr double kSameSpot = 0.0001;
// Compared with the components of unnormalised products, so it scales with the size of the facet.
constexpr double kNoPlane = 1e-7;
constexpr double kNudge = 1e-7;

// 0..4 over one turn, 0, 1, 2, 3 at 0, 90, 180 and 270 degrees.
double PseudoAngle(double u, double v)
{
    // A zero vector has no direction. The tiny diagonal stands in for it so that the division by
    // the length below stays defined.
    if (u == 0.0 && v == 0.0)
        u = v = 1e-7;
    double len = std::sqrt(u * u + v * v);
    u /= len;
    v /= len;
    // The value grows with the angle but not evenly: 45 degrees gives 1 - 0.707 = 0.293, not 0.5.
    // Opposite directions still differ by exactly 2, which is why the turn tests can compare
    // against 2 without trigonometry.
    return v >= 0.0 ? 1.0 - u : 3.0 + u;
}

// Holds one division. Run projects the facet and links its corners into a ring through prev and
// next; Walk proposes a fan from a corner, Covers rejects it while other corners lie inside, and
// Emit adds the accepted fan as a new facet. The ring then shrinks by the inner corners of the
// fan. Corners are named by their position in the original facet throughout, so refs, x, y and
// value never need reindexing.
struct Divider {
    Layer* layer = nullptr;
    int color = 0;
    int maxNodes = 3;
    int nb = 0;  // N
    // Full references as stored in the facet, edge bits included, so the pieces inherit them.
    std::vector<int32_t> refs;
    std::vector<double> x, y;
    // Turn at each corner on the present ring: above 2 convex, 2 straight, below 2 re-entrant.
    // Once the orientation is settled, this holds whichever way the projected outline runs.
    std::vector<float> value;
    std::vector<int> prev, next;
    // Zero once a corner has been cut off the ring. Covers scans all nb corners and relies on this
    // to skip those.
    std::vector<char> active;
    std::vector<int> order;
    int sorted = 0;  // length of the sorted range of `order`
    int remaining = 0;
    // Must be a corner still on the ring, since EmitRing and RemainingConvex begin their walk
    // here.
    int start = 0;
    // 1 when the projected outline runs counterclockwise, -1 when it runs clockwise.
    int orientation = 1;
    int pieces = 0;

    int Step(int v, int delta) const { return delta > 0 ? next[v] : prev[v]; }

    // Turn from the direction p->q to q->r, seen from the polygon's side for
    // a walk in direction delta.
    double ExactTurn(int p, int q, int r, int delta) const
    {
        // With b the incoming and a the outgoing direction, going straight on gives 2 and a left
        // turn more than 2. Heading along 0 and then along 1 gives 2 + 1 - 0 = 3. fmod keeps the
        // sign of its first argument, hence the correction for negative results.
        double b = PseudoAngle(x[q] - x[p], y[q] - y[p]);
        double a = PseudoAngle(x[r] - x[q], y[r] - y[q]);
        double t = std::fmod(2.0 + a - b, 4.0);
        if (t < 0.0)
            t += 4.0;
        // Walking a ring backwards, or one that runs clockwise, swaps left and right turns. When
        // both apply they cancel out, so only a mismatch mirrors the value about 2.
        if (orientation != delta)
            t = 4.0 - t;
        return t;
    }
    float Turn(int p, int q, int r, int delta) const { return static_cast<float>(ExactTurn(p, q, r, delta)); }

    void SortOrder()
    {
        // Smallest turn first, which puts the most re-entrant corners at the front. Corners with
        // equal values keep their earlier relative order.
        std::stable_sort(order.begin(), order.begin() + sorted, [&](int a, int b) { return value[a] < value[b]; });
    }

    // Walks from s in direction delta while the fan stays convex.
    // -1: the walk went round the whole ring.
    int Walk(int s, int delta, std::vector<int>& cand) const
    {
        // cand receives s and the corners after it, at most maxNodes of them. Fewer than three
        // means that no fan starts here in this direction; the caller checks for that.
        cand.clear();
        int v = s;
        for (int k = 0; static_cast<int>(cand.size()) < maxNodes;) {
            // The second corner becomes an inner corner of the fan, so it has to be convex
            // already. The start itself may be re-entrant, because the cut divides its angle.
            if (k == 1 && value[v] < kConvex)
                break;
            if (k >= 3) {
                // Adding v would turn the last candidate from an end into an inner corner, so that
                // one must be convex first.
                if (value[cand.back()] < kConvex)
                    break;
                // The closing edge from v back to s creates new angles at both ends. Each must be
                // convex, or the piece would not be.
                if (Turn(v, s, cand[1], delta) < kConvex || Turn(cand.back(), v, s, delta) < kConvex)
                    break;
            }
            cand.push_back(v);
            // A third corner that is not convex may still end a triangle, but the fan can't go on
            // beyond it.
            if (k == 2 && value[v] < kConvex)
                break;
            v = Step(v, delta);
            if (++k > remaining)
                return -1;
        }
        return 1;
    }

    static bool Inside(double px, double py, const std::vector<double>& cx, const std::vector<double>& cy)
    {
        size_t n = cx.size();
        for (size_t i = 0; i < n; ++i) {
            // Points strictly between the ends of a horizontal or vertical edge count as inside.
            // The crossing count below gives no dependable answer for them.
            size_t j = (i + 1) % n;
            if (cy[i] == py && cy[j] == py && px > std::min(cx[i], cx[j]) && px < std::max(cx[i], cx[j]))
                return true;
            if (cx[i] == px && cx[j] == px && py > std::min(cy[i], cy[j]) && py < std::max(cy[i], cy[j]))
                return true;
        }
        bool in = false;
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + 1) % n;
            // Even-odd count of the edges crossed by a ray towards larger x. The half-open test
            // counts a vertex at the height of the ray for one side only, and horizontal edges
            // drop out, so the division below never has a zero divisor.
            bool above1 = cy[i] > py, above2 = cy[j] > py;
            if (above1 == above2)
                continue;
            if (cx[i] > px && cx[j] > px)
                in = !in;
            else if (px < cx[i] + (py - cy[i]) * (cx[j] - cx[i]) / (cy[j] - cy[i]))
                in = !in;
        }
        return in;
    }

    // Some other corner of the remaining polygon lies inside the fan.
    bool Covers(const std::vector<int>& cand) const
    {
        std::vector<double> cx, cy;
        double lx = 1e300, hx = -1e300, ly = 1e300, hy = -1e300;
        for (int v : cand) {
            cx.push_back(x[v]);
            cy.push_back(y[v]);
            lx = std::min(lx, x[v]);
            hx = std::max(hx, x[v]);
            ly = std::min(ly, y[v]);
            hy = std::max(hy, y[v]);
        }
        for (int v = 0; v < nb; ++v) {
            if (!active[v] || std::find(cand.begin(), cand.end(), v) != cand.end())
                continue;
            // A cheap box test first: corners on or outside the bounding box of the fan can't be
            // strictly inside it.
            if (!(x[v] > lx && x[v] < hx && y[v] > ly && y[v] < hy))
                continue;
            // Four probes slightly off the corner instead of the corner itself. One that lies
            // exactly on a slanted edge of the fan has probes on both sides and therefore counts
            // as covering.
            if (Inside(x[v] + kNudge, y[v], cx, cy) || Inside(x[v] - kNudge, y[v], cx, cy) ||
                Inside(x[v], y[v] + kNudge, cx, cy) || Inside(x[v], y[v] - kNudge, cx, cy))
                return true;
        }
        return false;
    }

    bool Emit(const std::vector<int>& ringOrder)
    {
        // Up to four references go into the facet record; more need a list from the model's
        // allocator. Facet_Add takes that list over on success, so it is released here only when
        // the add fails.
        int n = static_cast<int>(ringOrder.size());
        if (n < 3)
            return false;
        int32_t inl[4] = {0, 0, 0, 0};
        int32_t* list = nullptr;
        if (n > 4) {
            if (!ALLOCPTR(&list, 0, n * 4))
                return false;
            for (int i = 0; i < n; ++i)
                list[i] = refs[ringOrder[i]];
        } else {
            for (int i = 0; i < n; ++i)
                inl[i] = refs[ringOrder[i]];
        }
        if (!Facet_Add(layer, 1, color, n, inl[0], inl[1], inl[2], inl[3], list, 0, 0)) {
            if (list)
                ALLOCPTR(&list, 0, 0);
            return false;
        }
        ++pieces;
        return true;
    }

    bool EmitRing()
    {
        std::vector<int> ring;
        for (int i = 0, v = start; i < remaining; ++i, v = next[v])
            ring.push_back(v);
        return Emit(ring);
    }

    bool EmitCandidate(std::vector<int> cand, int delta)
    {
        // A backward walk collected the corners against the ring. Reversing them gives the piece
        // the same winding as the original facet. The parameter is a copy because Run still needs
        // the walk order to relink the ring.
        if (delta < 0)
            std::reverse(cand.begin(), cand.end());
        return Emit(cand);
    }

    bool RemainingConvex() const
    {
        for (int i = 0, v = start; i < remaining; ++i, v = next[v])
            if (value[v] < kConvex)
                return false;
        return true;
    }

    // 1 covered, 0 rejected or stopped.
    int Run(int index)
    {
        const Facet* facet = &layer->pFacet[index];
        nb = Facet_GetNbNode(facet);
        const int32_t* src = Facet_GetNodesConst(facet);
        if (maxNodes < 3)
            maxNodes = 3;
        // A facet that already has no more than maxNodes corners is left alone: with 4 a quad
        // stays, with 3 it is cut.
        if (!src || nb < 3 || maxNodes >= nb)
            return 0;
        // Colour and references are copied out before any piece is added to the same facet array;
        // the facet pointer isn't used after this.
        color = facet->iColor;
        refs.assign(src, src + nb);
        std::vector<double> px(nb), py(nb), pz(nb);
        double cx = 0, cy = 0, cz = 0;
        for (int i = 0; i < nb; ++i) {
            int node = Facet_RefNode(refs[i]);
            if (node >= layer->iNbNode)
                return 0;
            const Node& p = layer->pNode[node];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return 0;
            px[i] = p.x;
            py[i] = p.y;
            pz[i] = p.z;
            cx += p.x;
            cy += p.y;
            cz += p.z;
        }
        for (int i = 0; i < nb; ++i) {
            int j = (i + 1) % nb;
            if (std::fabs(px[i] - px[j]) < kSameSpot && std::fabs(py[i] - py[j]) < kSameSpot &&
                std::fabs(pz[i] - pz[j]) < kSameSpot)
                return 0;
        }
        cx /= nb;
        cy /= nb;
        cz /= nb;
        // The cross product of the first two corners seen from the centre gives the normal. Only
        // the absolute sizes of its components are compared, so neither its length nor its sign
        // matters.
        double ax = px[0] - cx, ay = py[0] - cy, az = pz[0] - cz;
        double bx = px[1] - cx, by = py[1] - cy, bz = pz[1] - cz;
        double wx = ay * bz - az * by, wy = az * bx - ax * bz, wz = ax * by - ay * bx;
        if (std::fabs(wx) < kNoPlane && std::fabs(wy) < kNoPlane && std::fabs(wz) < kNoPlane) {
            // The first two corners line up with the centre: the area vector
            // still tells the plane of a polygon that has one.
            wx = wy = wz = 0;
            for (int i = 0; i < nb; ++i) {
                int j = (i + 1) % nb;
                wx += (py[i] - py[j]) * (pz[i] + pz[j]);
                wy += (pz[i] - pz[j]) * (px[i] + px[j]);
                wz += (px[i] - px[j]) * (py[i] + py[j]);
            }
            if (std::fabs(wx) < kNoPlane && std::fabs(wy) < kNoPlane && std::fabs(wz) < kNoPlane)
                return 0;
        }
        x.resize(nb);
        y.resize(nb);
        for (int i = 0; i < nb; ++i) {
            // Drops the axis with the largest normal component, which keeps the projected outline
            // as wide as possible. The projection may mirror the outline; the turn sum further
            // down finds out its direction.
            if (std::fabs(wx) >= std::fabs(wy) && std::fabs(wx) >= std::fabs(wz)) {
                x[i] = pz[i];
                y[i] = py[i];
            } else if (std::fabs(wy) >= std::fabs(wz)) {
                x[i] = px[i];
                y[i] = pz[i];
            } else {
                x[i] = px[i];
                y[i] = py[i];
            }
        }

        value.assign(nb, 0.0f);
        prev.resize(nb);
        next.resize(nb);
        active.assign(nb, 1);
        order.resize(nb);
        for (int i = 0; i < nb; ++i) {
            prev[i] = (i + nb - 1) % nb;
            next[i] = (i + 1) % nb;
            order[i] = i;
        }
        start = 0;
        remaining = sorted = nb;
        orientation = 1;

        double sum = 0;
        for (int i = 0; i < nb; ++i) {
            // A spike turns by nearly 0 or 4 whatever its direction: tested
            // before the value is rounded to a float, where 3.9999999 is 4.
            const double turn = ExactTurn(prev[i], i, next[i], 1);
            if (turn < 1e-7 || turn > 3.9999999)
                return 0;  // the outline doubles back on itself
            value[i] = static_cast<float>(turn);
            sum += value[i];
        }
        // For a simple outline the turns add up to 2N + 4 counterclockwise and 2N - 4 clockwise. A
        // square has four turns of 3, sum 12, or four of 1, sum 4. In the clockwise case the
        // values are mirrored so that above 2 means convex again. Rounding to a whole number
        // absorbs the float error.
        if (std::lround(sum) == 2L * nb - 4) {
            orientation = -1;
            for (float& v : value)
                v = 4.0f - v;
        }
        if (nb <= maxNodes && RemainingConvex())
            return EmitRing() ? 1 : 0;
        SortOrder();

        std::vector<int> cand;
        // Worked example with maxNodes 4 on the L shape (0,0) (2,0) (2,1) (1,1) (1,2) (0,2):
        // corner 3 has turn 1 and comes first. The forward walk collects 3, 4, 5, 0, and neither 1
        // nor 2 lies inside. After that cut 6 - 2 = 4 corners remain, 3 and 0 now turn by about
        // 2.29 and 3.71, and the convex rest 3, 0, 1, 2 becomes the second quad.
        for (int d = 0, counter = 0;;) {
            int s = order[d];
            bool cut = false;
            for (int delta : {1, -1}) {
                if (Walk(s, delta, cand) < 0)
                    return 0;
                // Shortens the fan from its far end until no other corner is inside. A corner
                // dropped here counts as another corner in the next test.
                while (cand.size() >= 3 && Covers(cand))
                    cand.pop_back();
                if (cand.size() < 3)
                    continue;
                int len = static_cast<int>(cand.size());
                if (len >= remaining)  // the fan is all that is left
                    return EmitRing() ? 1 : 0;
                if (!EmitCandidate(cand, delta))
                    return 0;
                // The two ends of the fan stay on the ring and become neighbours. In a backward
                // walk g comes before f in ring order, so the links are set the other way round.
                int f = cand.front(), g = cand.back();
                if (delta > 0) {
                    next[f] = g;
                    prev[g] = f;
                } else {
                    prev[f] = g;
                    next[g] = f;
                }
                // The old start may be among the corners just cut off, while f is still on the
                // ring.
                start = f;
                // The inner corners go and both ends stay. As len is below remaining here, at
                // least three corners are left.
                remaining -= len - 2;
                if (remaining == 3)
                    return EmitRing() ? 1 : 0;
                // Only the two ends have new neighbours, so the other remaining values still hold.
                value[f] = Turn(prev[f], f, next[f], 1);
                value[g] = Turn(prev[g], g, next[g], 1);
                for (int i = 1; i < len - 1; ++i) {
                    active[cand[i]] = 0;
                    value[cand[i]] = kInactive;
                }
                // The sort has to run over the old range first: it moves the cut-off corners with
                // their large value to its end, and only then can the range be shortened to drop
                // them.
                SortOrder();
                sorted -= len - 2;
                d = 0;
                counter = 0;
                cut = true;
                break;
            }
            // No fan in either direction: try the next corner, going back to the front after the
            // last.
            if (!cut && ++d >= remaining)
                d = 0;
            if (remaining <= maxNodes && RemainingConvex())
                return EmitRing() ? 1 : 0;
            // Counts the starts tried since the last cut. Once every remaining corner has failed,
            // the division gives up instead of circling forever.
            if (++counter > remaining)
                return 0;
        }
    }
};

// Replaces the nodes of a facet; `list` (count >= 5) is taken over.
void ReplaceCycle(Layer* layer, int index, const std::vector<int32_t>& refs, int32_t* list)
{
    // Flagging the change is left to the caller by Facet_ReplaceNodes, so it happens here together
    // with the render cache reset.
    Facet_ReplaceNodes(&layer->pFacet[index], refs.data(), static_cast<int>(refs.size()), list);
    layer->uFlags |= LAYER_FACETS_CHANGED;
    Model_ResetRenderCache();
}

// Divides every marked facet and deletes those that were covered.
int DivideMarked(Layer* layer, int n)
{
    int replaced = 0;
    // The count is read again on each pass because Facet_Divide appends pieces and Facet_Del
    // removes the original.
    for (int i = 0; i < layer->iNbFacet;) {
        Facet& facet = layer->pFacet[i];
        if (!(facet.uFlags & FACET_WORK_MARK)) {
            ++i;
            continue;
        }
        // Cleared before dividing, so a facet that can't be divided does not keep the mark.
        facet.uFlags &= ~static_cast<uint16_t>(FACET_WORK_MARK);
        if (Facet_Divide(layer, i, n) == 1) {
            Facet_Del(layer, i, 0);  // the last facet moved here: look at this slot again
            ++replaced;
        } else {
            ++i;
        }
    }
    if (replaced)
        Facet_ShrinkArray(layer);
    return replaced;
}

// The marks 3, 7, 8 and 1, 2, 6 form two disjoint groups, one per side of the split. The cut test
// takes 7 and 8 from the first and 1 and 6 from the second; 3 and 2 belong to a side without being
// on the cut.
bool IsPlusMark(int32_t m) { return m == 3 || m == 7 || m == 8; }
bool IsMinusMark(int32_t m) { return m == 1 || m == 2 || m == 6; }
bool IsCutMark(int32_t m) { return m == 1 || m == 6 || m == 7 || m == 8; }

// The segments of a cut outline between two nodes on the cut, each once.
void AddCutSegments(Layer* layer, VectorReuse& segments, const int32_t* list, int count)
{
    if (!layer || !list || count < 2 || !layer->pNodeMark)
        return;
    for (int i = 0; i < count; ++i) {
        // The outline is closed, so the last node pairs with the first. The list must hold bare
        // node numbers, as pairs outside the layer's node range are skipped.
        int a = list[i], b = list[(i + 1) % count];
        if (a < 0 || b < 0 || a >= layer->iNbNode || b >= layer->iNbNode)
            continue;
        if (IsCutMark(layer->pNodeMark[a]) && IsCutMark(layer->pNodeMark[b]))
            segments.Add(a, b);
    }
}

}  // namespace

extern "C" {

// Returns 1 when the pieces cover the facet. The facet itself is still in the layer then, beside
// its pieces, and the caller has to delete it. On 0 the layer keeps its former facet count.
int Facet_Divide(Layer* layer, int facet, int n)
{
    if (!layer || !layer->pFacet || facet < 0 || facet >= layer->iNbFacet)
        return 0;
    // Pieces are appended, so everything from this index on belongs to this division and can be
    // taken back from the end.
    int before = layer->iNbFacet;
    int result = 0;
    try {
        Divider divider;
        divider.layer = layer;
        divider.maxNodes = n;
        result = divider.Run(facet);
    } catch (const std::bad_alloc&) {
        // Caught here so that no exception leaves a function with C linkage; the pieces added so
        // far are removed below like those of any other failure.
        result = 0;
    }
    if (result != 1) {
        // Pieces of a division that could not finish would overlap the
        // facet the caller keeps: take them back.
        while (layer->iNbFacet > before)
            Facet_Del(layer, layer->iNbFacet - 1, 0);
    }
    return result;
}

int Facet_LayerDivide(Layer* layer, int n, int waitCursor)
{
    if (!layer || layer->iNbFacet <= 0)
        return 0;
    if (waitCursor == 1)
        WaitCursor(1);
    // Marks rather than indices tell the originals apart, because pieces are appended and
    // deletions move the last facet into the freed slot.
    for (int i = 0; i < layer->iNbFacet; ++i)
        layer->pFacet[i].uFlags |= FACET_WORK_MARK;
    int replaced = DivideMarked(layer, n);
    if (waitCursor == 1)
        WaitCursor(0);
    return replaced;
}

int Facet_DivideSelected(int n)
{
    int replaced = 0;
    WaitCursor(1);
    for (int l = iFirstLayer; pLayer && l <= iLastLayer; ++l) {
        Layer* layer = pLayer[l];
        if (!layer || layer->iNbFacetSelection <= 0 || !layer->pFacetSelection || Layer_IsLocked(layer))
            continue;
        // Clears marks left by earlier work, so that exactly the selected facets are divided. An
        // index selected twice just sets the same mark again.
        for (int i = 0; i < layer->iNbFacet; ++i)
            layer->pFacet[i].uFlags &= ~static_cast<uint16_t>(FACET_WORK_MARK);
        for (int i = 0; i < layer->iNbFacetSelection; ++i) {
            int f = layer->pFacetSelection[i];
            if (f >= 0 && f < layer->iNbFacet)
                layer->pFacet[f].uFlags |= FACET_WORK_MARK;
        }
        // The selection goes before the division, because deleting facets moves others and its
        // indices would then name the wrong ones. The marks carry the choice from here on.
        ALLOCPTR(&layer->pFacetSelection, 0, 0);
        layer->iNbFacetSelection = 0;
        replaced += DivideMarked(layer, n);
    }
    WaitCursor(0);
    return replaced;
}

// Cleans the cycle in place and stores the new length in count. The result can have fewer than
// three nodes, which the caller must check before making a facet of it.
void Facet_CleanNodeCycle(int32_t* list, int* count)
{
    if (!list || !count || *count <= 0)
        return;
    int n = 0;
    for (int i = 0; i < *count; ++i)
        if (n == 0 || list[n - 1] != list[i])
            list[n++] = list[i];
    // The list is a cycle, so a tail equal to its head is a repeat as well.
    while (n > 1 && list[n - 1] == list[0])
        --n;
    // x, y, x again: the outline runs out to y and straight back.
    for (bool changed = true; changed && n >= 3;) {
        changed = false;
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n, k = (i + 2) % n;
            if (list[i] != list[k] || list[i] == list[j])
                continue;
            // Removes one x and the y, the higher position first so that the lower one stays
            // valid. From 1, 2, 3, 2, 4 the second 3 goes first, giving 1, 2, 2, 4, and then the
            // first 2, giving 1, 2, 4. When the spike wraps round the end, j is 0 and the two swap
            // roles.
            int first = std::min(i, j), second = std::max(i, j);
            std::memmove(&list[second], &list[second + 1], static_cast<size_t>(n - second - 1) * 4);
            std::memmove(&list[first], &list[first + 1], static_cast<size_t>(n - first - 2) * 4);
            n -= 2;
            changed = true;
            break;
        }
    }
    *count = n;
}

void Facet_AddCutSegments(Layer* layer, const int32_t* list, int count)
{
    VectorReuse segments(layer);
    AddCutSegments(layer, segments, list, count);
}

void Facet_SplitFacetsInSelection(Layer* layer, const int* facets, int count)
{
    if (!layer || !layer->pNodeMark || layer->iNbFacet <= 0 || !facets || count <= 0)
        return;
    VectorReuse segments(layer);
    // The slots in facets stay valid throughout: a split reuses the facet's own slot and adds at
    // most one new facet, deleting none.
    for (int c = 0; c < count; ++c) {
        int index = facets[c];
        if (index < 0 || index >= layer->iNbFacet)
            continue;
        const Facet* facet = &layer->pFacet[index];
        int n = Facet_GetNbNode(facet);
        const int32_t* refs = Facet_GetNodesConst(facet);
        std::vector<int32_t> plus, minus;
        for (int i = 0; i < n; ++i) {
            // Edge bits are stripped here, so the cycles of both halves consist of bare node
            // numbers, as AddCutSegments needs. The nodes keep their order, and with it the
            // winding.
            int node = Facet_RefNode(refs[i]);
            int32_t mark = node < layer->iNbNode ? layer->pNodeMark[node] : -1;
            if (IsPlusMark(mark))
                plus.push_back(node);
            else if (IsMinusMark(mark))
                minus.push_back(node);
            else
                Utils_MessageBox("Bad Node Mark - Facet_SplitFacetsList", "Facet_SplitFacetsInSelection",
                                 MB_ICONEXCLAMATION | MB_OK);
        }
        // All nodes on one side: the plane does not divide this facet and it stays as it is.
        if (plus.empty() || minus.empty())
            continue;
        int np = static_cast<int>(plus.size()), nm = static_cast<int>(minus.size());
        // Only the lengths change inside the call, so the vectors are cut down to them afterwards.
        Facet_CleanNodeCycle(plus.data(), &np);
        Facet_CleanNodeCycle(minus.data(), &nm);
        plus.resize(np);
        minus.resize(nm);
        AddCutSegments(layer, segments, plus.data(), np);
        AddCutSegments(layer, segments, minus.data(), nm);
        int color = layer->pFacet[index].iColor;
        bool replaced = false;
        if (np >= 3) {
            int32_t* list = Facet_NewNodeList(plus.data(), np);
            // A null list is normal for up to four nodes and means out of memory only above that.
            if (np <= 4 || list) {
                ReplaceCycle(layer, index, plus, list);
                replaced = true;
            }
        }
        if (nm >= 3) {
            int32_t* list = Facet_NewNodeList(minus.data(), nm);
            if (nm > 4 && !list)
                continue;
            // The first usable half takes over the original slot; the minus half becomes a new
            // facet only when the plus half is already there.
            if (!replaced) {
                ReplaceCycle(layer, index, minus, list);
            } else {
                int32_t inl[4] = {0, 0, 0, 0};
                for (int i = 0; i < nm && i < 4; ++i)
                    inl[i] = minus[i];
                if (!Facet_Add(layer, 1, color, nm, inl[0], inl[1], inl[2], inl[3], list, 0, 0) && list)
                    ALLOCPTR(&list, 0, 0);
            }
        }
    }
}

}  // extern "C"
