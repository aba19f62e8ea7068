// Delaunay triangulation of a point set in a plane and its emission as facets
// of a layer. Owns only working memory of one run; the layer gains facets and
// segments through the model's own calls.
#include "tools/delaunay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "model/facet.h"
#include "model/random.h"
#include "sdk/velmora_model.h"

namespace {

constexpr int kNone = -777777777;
constexpr int kAttempts = 7;

struct Tri {
    int v[3];   // counter-clockwise; side k runs from v[k] to v[k + 1]
    int nb[3];  // triangle across side k, or kNone
};

struct Pt {
    double x, y;
};

// One draw of the program's generator turned into a displacement below 0.001.
double Jitter()
{
    int r = Random_Int(32768);
    double d = r / 32768.0 * 0.001;
    return (r % 2 == 0) ? -d : d;
}

double Orient(const Pt& a, const Pt& b, const Pt& c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// InCircle in extended precision, for the cases too close for doubles.
int InCircleExtended(const Pt& A, const Pt& B, const Pt& P, const Pt& D)
{
    long double ax = (long double)A.x - D.x, ay = (long double)A.y - D.y;
    long double bx = (long double)B.x - D.x, by = (long double)B.y - D.y;
    long double px = (long double)P.x - D.x, py = (long double)P.y - D.y;
    long double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, p2 = px * px + py * py;
    long double det = a2 * (bx * py - by * px) - b2 * (ax * py - ay * px) + p2 * (ax * by - ay * bx);
    long double perm = a2 * (std::fabs(bx * py) + std::fabs(by * px)) + b2 * (std::fabs(ax * py) + std::fabs(ay * px)) +
                       p2 * (std::fabs(ax * by) + std::fabs(ay * bx));
    if (std::fabs(det) <= 1e-15L * perm)
        return 0;
    return det > 0 ? 1 : -1;
}

// Sign of D against the circle through the counter-clockwise A, B, P:
// positive inside, negative outside, 0 when too close to call. Doubles
// decide whenever the determinant stands far above their rounding (a few
// units of 1e-16 of the permanent), which always gives the extended answer.
int InCircle(const Pt& A, const Pt& B, const Pt& P, const Pt& D)
{
    const double ax = A.x - D.x, ay = A.y - D.y, bx = B.x - D.x, by = B.y - D.y, px = P.x - D.x, py = P.y - D.y;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, p2 = px * px + py * py;
    const double det = a2 * (bx * py - by * px) - b2 * (ax * py - ay * px) + p2 * (ax * by - ay * bx);
    const double perm = a2 * (std::fabs(bx * py) + std::fabs(by * px)) +
                        b2 * (std::fabs(ax * py) + std::fabs(ay * px)) + p2 * (std::fabs(ax * by) + std::fabs(ay * bx));
    if (det > 1e-12 * perm)
        return 1;
    if (det < -1e-12 * perm)
        return -1;
    return InCircleExtended(A, B, P, D);
}

struct Box {
    double minx, maxx, miny, maxy;
};

// The bounding box of the first n points.
Box Bounds(const std::vector<Pt>& p, int n)
{
    Box b{p[0].x, p[0].x, p[0].y, p[0].y};
    for (int i = 1; i < n; ++i) {
        b.minx = std::min(b.minx, p[size_t(i)].x);
        b.maxx = std::max(b.maxx, p[size_t(i)].x);
        b.miny = std::min(b.miny, p[size_t(i)].y);
        b.maxy = std::max(b.maxy, p[size_t(i)].y);
    }
    return b;
}

// Position of (x, y), both below 2^16, along a Hilbert curve over the square.
uint32_t HilbertIndex(uint32_t x, uint32_t y)
{
    uint32_t d = 0;
    for (uint32_t s = 1u << 15; s > 0; s >>= 1) {
        const uint32_t rx = (x & s) ? 1 : 0, ry = (y & s) ? 1 : 0;
        d += s * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = 0xFFFFu - x;
                y = 0xFFFFu - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

// The order of insertion: the shuffled points in rounds of doubling size,
// each round along a Hilbert curve. The rounds keep the randomness that bounds
// the work of the flips; the curve keeps each point near the one before, so
// that the walk from the last triangle is short.
std::vector<int> InsertionOrder(const std::vector<Pt>& p, int n)
{
    const auto [minx, maxx, miny, maxy] = Bounds(p, n);
    const double side = std::max(maxx - minx, maxy - miny);
    const double scale = side > 0 ? 65535.0 / side : 0.0;
    std::vector<uint64_t> keyed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto x = uint32_t(std::clamp((p[size_t(i)].x - minx) * scale, 0.0, 65535.0));
        const auto y = uint32_t(std::clamp((p[size_t(i)].y - miny) * scale, 0.0, 65535.0));
        keyed[size_t(i)] = (uint64_t(HilbertIndex(x, y)) << 32) | uint32_t(i);
    }
    constexpr int kFirstRound = 64;
    for (int end = n; end > 0;) {
        const int begin = end <= kFirstRound ? 0 : end / 2;
        std::sort(keyed.begin() + begin, keyed.begin() + end);
        end = begin;
    }
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = int(uint32_t(keyed[size_t(i)]));
    return order;
}

class Triangulation {
  public:
    Triangulation(std::vector<Pt>& pts, int n) : p(pts), n(n)
    {
        // Every point adds two triangles to the super-triangle's one.
        tris.reserve(2 * size_t(n) + 8);
    }

    void Run()
    {
        AddSuperTriangle();
        for (int i = 0; i < n; ++i) {
            Pt q = p[size_t(i)];
            bool done = false;
            for (int attempt = 0; attempt < kAttempts && !done; ++attempt) {
                if (attempt > 0) {
                    // Displaced from the point itself, never cumulatively.
                    double dx = Jitter();
                    double dy = Jitter();
                    q = Pt{p[size_t(i)].x + dx, p[size_t(i)].y + dy};
                }
                int t = Locate(q);
                // The displaced query only finds the triangle; the point itself
                // must lie strictly inside it or the split would fold over.
                if (t >= 0 && StrictlyInside(t, p[size_t(i)]))
                    done = Insert(i, t);
            }
            if (!done)
                leftovers.push_back(i);
        }
    }

    std::vector<Tri> tris;
    std::vector<int> leftovers;

  private:
    void AddSuperTriangle()
    {
        auto [minx, maxx, miny, maxy] = Bounds(p, n);
        // A margin of a few units only would let the super-triangle's corners
        // fall inside the circles of hull triangles of a wide cloud, which then
        // vanish with the corners; the margin grows with the cloud, far enough
        // for the flat triangles along the hull of a dense cloud.
        double margin = std::max(10.0, 10.0 * std::max(maxx - minx, maxy - miny));
        minx -= margin;
        maxx += margin;
        miny -= margin;
        maxy += margin;
        double cx = (minx + maxx) / 2, cy = (miny + maxy) / 2;
        double hx = (maxx - minx) / 2, hy = (maxy - miny) / 2;
        p[size_t(n)] = Pt{cx, cy - hy - hx};
        p[size_t(n) + 1] = Pt{cx + 2 * hy + hx, cy + hy};
        p[size_t(n) + 2] = Pt{cx - 2 * hy - hx, cy + hy};
        tris.push_back(Tri{{n, n + 1, n + 2}, {kNone, kNone, kNone}});
    }

    bool StrictlyInside(int t, const Pt& q) const
    {
        const Tri& tr = tris[size_t(t)];
        for (int k = 0; k < 3; ++k)
            if (!(Orient(p[size_t(tr.v[k])], p[size_t(tr.v[(k + 1) % 3])], q) > 0))
                return false;
        return true;
    }

    bool Holds(int t, const Pt& q) const
    {
        const Tri& tr = tris[size_t(t)];
        for (int k = 0; k < 3; ++k)
            if (Orient(p[size_t(tr.v[k])], p[size_t(tr.v[(k + 1) % 3])], q) < 0)
                return false;
        return true;
    }

    // Walks from the last triangle made towards q, crossing a side that has q
    // beyond it, to the triangle that holds q (on its sides included); -1
    // when q lies outside the super-triangle. A walk among nearly degenerate
    // triangles could circle, so a long one ends in a plain search.
    int Locate(const Pt& q) const
    {
        int t = last < int(tris.size()) ? last : 0;
        int from = kNone;
        const size_t limit = 64 + 4 * tris.size() / 3;
        for (size_t step = 0; step < limit; ++step) {
            const Tri& tr = tris[size_t(t)];
            int next = kNone;
            for (int j = 0; j < 3; ++j) {
                const int k = int((step + size_t(j)) % 3);
                if (tr.nb[k] == from && from != kNone)
                    continue;
                if (Orient(p[size_t(tr.v[k])], p[size_t(tr.v[(k + 1) % 3])], q) < 0) {
                    next = tr.nb[k];
                    if (next == kNone)
                        return -1;
                    break;
                }
            }
            if (next == kNone)
                return t;
            from = t;
            t = next;
        }
        for (int s = 0; s < int(tris.size()); ++s)
            if (Holds(s, q))
                return s;
        return -1;
    }

    int AddTri(int a, int b, int c, int n0, int n1, int n2)
    {
        tris.push_back(Tri{{a, b, c}, {n0, n1, n2}});
        return int(tris.size()) - 1;
    }

    void SetTri(int t, int a, int b, int c, int n0, int n1, int n2)
    {
        Log(t);
        tris[size_t(t)] = Tri{{a, b, c}, {n0, n1, n2}};
    }

    // Remembers a triangle older than the running insertion before a change,
    // so that a failed insertion can be undone: restored from the last entry
    // back, a triangle changed twice ends as it was first.
    void Log(int t)
    {
        if (t < startCount)
            log.push_back({t, tris[size_t(t)]});
    }

    void SetNeighbour(int t, int from, int to)
    {
        if (t == kNone)
            return;
        Log(t);
        for (int& nb : tris[size_t(t)].nb)
            if (nb == from) {
                nb = to;
                return;
            }
    }

    // Splits t in three around point pi, t itself becoming the first part.
    bool Insert(int pi, int t)
    {
        startCount = int(tris.size());
        log.clear();
        const Tri T = tris[size_t(t)];
        const int a = T.v[0], b = T.v[1], c = T.v[2];
        const int t1 = t, t2 = startCount, t3 = startCount + 1;
        SetTri(t1, a, b, pi, T.nb[0], t2, t3);
        AddTri(b, c, pi, T.nb[1], t3, t1);
        AddTri(c, a, pi, T.nb[2], t1, t2);
        SetNeighbour(T.nb[1], t, t2);
        SetNeighbour(T.nb[2], t, t3);
        last = t1;
        if (Legalize(t1, t2, t3))
            return true;
        // Cocircular: undo every change of this insertion.
        tris.resize(size_t(startCount));
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            tris[size_t(it->first)] = it->second;
        last = t;
        return false;
    }

    // Flips until every triangle around the new point has the far corner
    // across its outer side outside its circle. Each triangle on the stack is
    // (A, B, P) with the new point P opposite its first side.
    bool Legalize(int t1, int t2, int t3)
    {
        stack.clear();
        stack.push_back(t3);
        stack.push_back(t2);
        stack.push_back(t1);
        while (!stack.empty()) {
            const int x = stack.back();
            stack.pop_back();
            const Tri X = tris[size_t(x)];
            const int y = X.nb[0];
            if (y == kNone)
                continue;
            const Tri Y = tris[size_t(y)];
            int k = 0;
            while (k < 3 && Y.nb[k] != x)
                ++k;
            if (k == 3)
                return false;
            const int a = X.v[0], b = X.v[1], pp = X.v[2];
            const int d = Y.v[(k + 2) % 3];
            const int side = InCircle(p[size_t(a)], p[size_t(b)], p[size_t(pp)], p[size_t(d)]);
            if (side < 0)
                continue;
            if (side == 0)
                return false;
            // X becomes (A, D, P) and Y becomes (D, B, P).
            const int nAD = Y.nb[(k + 1) % 3], nDB = Y.nb[(k + 2) % 3];
            SetTri(x, a, d, pp, nAD, y, X.nb[2]);
            SetTri(y, d, b, pp, nDB, X.nb[1], x);
            SetNeighbour(nAD, y, x);
            SetNeighbour(X.nb[1], x, y);
            stack.push_back(y);
            stack.push_back(x);
        }
        return true;
    }

    std::vector<Pt>& p;
    int n;
    int startCount = 0;
    int last = 0;
    std::vector<std::pair<int, Tri>> log;
    std::vector<int> stack;
};

int CheckPoints(const double* xy, int n)
{
    if (n < 3)
        return DELAUNAY_TOO_FEW;
    for (int i = 0; i < 2 * n; ++i)
        if (!std::isfinite(xy[i]))
            return DELAUNAY_BAD_POINT;
    // Collinear when every point lies within a hair of the line from the
    // first point to the point farthest from it.
    Pt p0{xy[0], xy[1]};
    int far = 0;
    double best = 0;
    for (int i = 1; i < n; ++i) {
        double dx = xy[2 * i] - p0.x, dy = xy[2 * i + 1] - p0.y;
        if (dx * dx + dy * dy > best) {
            best = dx * dx + dy * dy;
            far = i;
        }
    }
    Pt pf{xy[2 * far], xy[2 * far + 1]};
    double len = std::sqrt(best);
    for (int i = 1; i < n; ++i)
        if (std::fabs(Orient(p0, pf, Pt{xy[2 * i], xy[2 * i + 1]})) > 1e-6 * len * len)
            return DELAUNAY_OK;
    return DELAUNAY_COLLINEAR;
}

// The super-triangle's corners stand at a finite distance: a triangle along
// a flat stretch of the hull can have a circle wide enough to hold one of
// them, and then goes with it. The pockets this leaves along the hull are
// filled (at the displaced positions the triangulation used), then edge
// flips at the true positions undo what the displacements decided among
// nearly cocircular points and what the filling left.
class HullRepair {
  public:
    // The triangles among the n points, linked across their sides; a side
    // along the boundary has no neighbour.
    // shuffled[i] is the place of point i in the shuffled input, which sets
    // the order the pockets are filled in.
    HullRepair(std::vector<Tri>& tris, int n, const std::vector<Pt>& displaced, const std::vector<Pt>& truePos,
               const std::vector<int>& shuffled)
        : t_(tris), n_(n), p_(displaced), q_(truePos), shuffled_(shuffled)
    {
    }

    void Run()
    {
        FillPockets();
        Flip();
    }

  private:
    void FillPockets()
    {
        // The boundary runs counter-clockwise along the sides without a
        // neighbour; owner_ holds the triangle side (3 t + k) along u -> next u.
        next_.assign(size_t(n_), -1);
        prev_.assign(size_t(n_), -1);
        owner_.assign(size_t(n_), -1);
        std::vector<int> boundary;
        for (int t = 0; t < int(t_.size()); ++t)
            for (int k = 0; k < 3; ++k) {
                if (t_[size_t(t)].nb[k] != kNone)
                    continue;
                const int u = t_[size_t(t)].v[k], v = t_[size_t(t)].v[(k + 1) % 3];
                if (next_[size_t(u)] >= 0 || prev_[size_t(v)] >= 0)
                    return;  // the boundary touches itself: leave it as it is
                next_[size_t(u)] = v;
                prev_[size_t(v)] = u;
                owner_[size_t(u)] = 3 * t + k;
                boundary.push_back(u);
            }
        std::sort(boundary.begin(), boundary.end(),
                  [this](int a, int b) { return shuffled_[size_t(a)] < shuffled_[size_t(b)]; });
        size_t count = boundary.size();
        std::vector<int> work;
        for (bool changed = true; changed && count > 3;) {
            changed = false;
            work.assign(boundary.rbegin(), boundary.rend());
            while (!work.empty() && count > 3) {
                const int b = work.back();
                work.pop_back();
                const int c = next_[size_t(b)], a = prev_[size_t(b)];
                if (c < 0 || !(Orient(p_[size_t(a)], p_[size_t(b)], p_[size_t(c)]) < 0) || !Empty(a, b, c, boundary))
                    continue;
                // A right turn of the boundary: the pocket's triangle (a, c, b).
                const int nt = int(t_.size());
                const int ab = owner_[size_t(a)], bc = owner_[size_t(b)];
                t_.push_back(Tri{{a, c, b}, {kNone, bc / 3, ab / 3}});
                t_[size_t(bc / 3)].nb[bc % 3] = nt;
                t_[size_t(ab / 3)].nb[ab % 3] = nt;
                next_[size_t(a)] = c;
                prev_[size_t(c)] = a;
                owner_[size_t(a)] = 3 * nt;
                next_[size_t(b)] = prev_[size_t(b)] = -1;
                --count;
                changed = true;
                work.push_back(c);
                work.push_back(a);
            }
        }
    }

    // No boundary node inside the triangle a, c, b.
    bool Empty(int a, int b, int c, const std::vector<int>& boundary) const
    {
        for (int q : boundary) {
            if (q == a || q == b || q == c || next_[size_t(q)] < 0)
                continue;
            const Pt& x = p_[size_t(q)];
            if (Orient(p_[size_t(a)], p_[size_t(c)], x) >= 0 && Orient(p_[size_t(c)], p_[size_t(b)], x) >= 0 &&
                Orient(p_[size_t(b)], p_[size_t(a)], x) >= 0)
                return false;
        }
        return true;
    }

    static void Relink(Tri& t, int from, int to)
    {
        for (int& nb : t.nb)
            if (nb == from) {
                nb = to;
                return;
            }
    }

    // Lawson's flips until no side has the far corner strictly inside the
    // circle of the triangle across it.
    void Flip()
    {
        struct Side {
            int t, k, u, v;  // side k of triangle t, from u to v when queued
        };
        std::vector<Side> queue;
        queue.reserve(3 * t_.size() / 2 + 16);
        for (int t = 0; t < int(t_.size()); ++t)
            for (int k = 0; k < 3; ++k)
                if (t_[size_t(t)].nb[k] != kNone && t < t_[size_t(t)].nb[k])
                    queue.push_back({t, k, t_[size_t(t)].v[k], t_[size_t(t)].v[(k + 1) % 3]});
        while (!queue.empty()) {
            const Side s = queue.back();
            queue.pop_back();
            Tri& T1 = t_[size_t(s.t)];
            // A side changed by a later flip was queued again where it went.
            if (T1.v[s.k] != s.u || T1.v[(s.k + 1) % 3] != s.v || T1.nb[s.k] == kNone)
                continue;
            const int t1 = s.t, t2 = T1.nb[s.k];
            Tri& T2 = t_[size_t(t2)];
            int k2 = 0;
            while (k2 < 3 && !(T2.v[k2] == s.v && T2.v[(k2 + 1) % 3] == s.u))
                ++k2;
            if (k2 == 3)
                continue;
            const int u = s.u, v = s.v, w = T1.v[(s.k + 2) % 3], x = T2.v[(k2 + 2) % 3];
            const Pt &pu = q_[size_t(u)], &pv = q_[size_t(v)], &pw = q_[size_t(w)], &px = q_[size_t(x)];
            // Only a flip that leaves two proper triangles.
            if (InCircle(pu, pv, pw, px) <= 0 || !(Orient(pu, px, pw) > 0) || !(Orient(px, pv, pw) > 0))
                continue;
            const int nVW = T1.nb[(s.k + 1) % 3], nWU = T1.nb[(s.k + 2) % 3];
            const int nUX = T2.nb[(k2 + 1) % 3], nXV = T2.nb[(k2 + 2) % 3];
            T1 = Tri{{u, x, w}, {nUX, t2, nWU}};
            T2 = Tri{{x, v, w}, {nXV, nVW, t1}};
            if (nUX != kNone)
                Relink(t_[size_t(nUX)], t2, t1);
            if (nVW != kNone)
                Relink(t_[size_t(nVW)], t1, t2);
            queue.push_back({t1, 0, u, x});
            queue.push_back({t2, 0, x, v});
            queue.push_back({t2, 1, v, w});
            queue.push_back({t1, 2, w, u});
        }
    }

    std::vector<Tri>& t_;
    const int n_;
    const std::vector<Pt>& p_;
    const std::vector<Pt>& q_;
    const std::vector<int>& shuffled_;
    std::vector<int> next_, prev_, owner_;
};

// The points with one of each group sharing a plane position, the first in
// input order: the others would only make zero-area facets.
struct Unique {
    std::vector<double> xy;
    std::vector<int> map;
};

// Bits of a coordinate with the two zeros made one, as == sees them.
uint64_t CoordinateBits(double v)
{
    v += 0.0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

Unique FirstOfEachPosition(const double* xy, int n, const int* nodeMap)
{
    // Open addressing over the positions seen so far, in input order, so
    // that the first of each position stays.
    size_t size = 16;
    while (size < 2 * size_t(n))
        size *= 2;
    std::vector<int> slot(size, -1);
    Unique u;
    u.xy.reserve(2 * size_t(n));
    u.map.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double x = xy[2 * i], y = xy[2 * i + 1];
        uint64_t h = CoordinateBits(x) ^ (CoordinateBits(y) * 0x9E3779B97F4A7C15ull);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        size_t at = size_t(h) & (size - 1);
        bool seen = false;
        for (; slot[at] >= 0; at = (at + 1) & (size - 1)) {
            const int k = slot[at];
            if (u.xy[2 * size_t(k)] == x && u.xy[2 * size_t(k) + 1] == y) {
                seen = true;
                break;
            }
        }
        if (seen)
            continue;
        slot[at] = int(u.map.size());
        u.xy.push_back(x);
        u.xy.push_back(y);
        u.map.push_back(nodeMap[i]);
    }
    return u;
}

// A triangle whose corners are collinear at their true positions: the
// displacements can make such a sliver along a straight side of the hull.
bool Flat(const Pt& a, const Pt& b, const Pt& c)
{
    double scale = (std::fabs(b.x - a.x) + std::fabs(b.y - a.y)) * (std::fabs(c.x - a.x) + std::fabs(c.y - a.y));
    return !(Orient(a, b, c) > 1e-12 * scale);
}

uint64_t SideKey(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}

// The sides of the emitted triangles become segments, in the order of the
// triangles and of their sides. A side shared with a triangle emitted before
// was made with it, and one the layer has already is not made again.
bool AddSides(Layer* layer, const std::vector<Tri>& tris, const std::vector<char>& emitted, const std::vector<int>& map)
{
    std::vector<uint64_t> had(size_t(std::max(layer->iNbVector, 0)));
    for (size_t i = 0; i < had.size(); ++i)
        had[i] = SideKey(layer->pVector[i].a, layer->pVector[i].b);
    std::sort(had.begin(), had.end());
    std::vector<uint64_t> fresh;
    fresh.reserve(3 * tris.size() / 2 + 3);
    for (size_t t = 0; t < tris.size(); ++t) {
        if (!emitted[t])
            continue;
        const Tri& tri = tris[t];
        for (int k = 0; k < 3; ++k) {
            const int nb = tri.nb[k];
            if (nb != kNone && size_t(nb) < t && emitted[size_t(nb)])
                continue;
            const uint64_t key = SideKey(map[size_t(tri.v[k])], map[size_t(tri.v[(k + 1) % 3])]);
            if (!std::binary_search(had.begin(), had.end(), key))
                fresh.push_back(key);
        }
    }
    if (fresh.size() > size_t(INT_MAX) || !Vector_AddNb(layer, int(fresh.size())))
        return false;
    for (uint64_t key : fresh)
        Vector_Add(layer, int(key >> 32), int(uint32_t(key)), 0, nullptr, 0, 1);
    return true;
}

// Triangulates n points of distinct positions, already checked.
int Build(Layer* layer, const double* xy, int n, const int* nodeMap, int makeSegments, int color)
{
    try {
        std::vector<Pt> pts(size_t(n) + 3);
        std::vector<Pt> truePos(static_cast<size_t>(n));
        std::vector<int> map(nodeMap, nodeMap + n);
        for (int i = 0; i < n; ++i)
            pts[size_t(i)] = truePos[size_t(i)] = Pt{xy[2 * i], xy[2 * i + 1]};
        // A random order keeps the flips few; the first point stays. Draws of
        // 15 bits, as the generator of old, order a model of up to 32,768
        // points as before; a larger one draws over all its points, or the
        // points past the first 32,768 would keep their order.
        const int range = n <= 32768 ? 32768 : n;
        for (int s = 0; s < n / 2; ++s) {
            int i, j;
            do
                i = Random_Int(range) % n;
            while (i == 0);
            do
                j = Random_Int(range) % n;
            while (j == 0);
            if (i != j) {
                std::swap(pts[size_t(i)], pts[size_t(j)]);
                std::swap(truePos[size_t(i)], truePos[size_t(j)]);
                std::swap(map[size_t(i)], map[size_t(j)]);
            }
        }
        // Small displacements break the ties of grids and cocircular sets.
        for (int i = 0; i < n; ++i) {
            pts[size_t(i)].x += Jitter();
            pts[size_t(i)].y += Jitter();
        }
        // The points are numbered again in the order of insertion, so that
        // the triangles made one after the other read neighbouring points.
        const std::vector<int> order = InsertionOrder(pts, n);
        {
            std::vector<Pt> byOrder(size_t(n) + 3), trueByOrder(static_cast<size_t>(n));
            std::vector<int> mapByOrder(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) {
                const size_t i = size_t(order[size_t(k)]);
                byOrder[size_t(k)] = pts[i];
                trueByOrder[size_t(k)] = truePos[i];
                mapByOrder[size_t(k)] = map[i];
            }
            pts.swap(byOrder);
            truePos.swap(trueByOrder);
            map.swap(mapByOrder);
        }
        Triangulation tr(pts, n);
        tr.Run();
        // The triangles among the points, without those of the super-triangle's
        // corners, linked as they were: packed in place, each moving down.
        std::vector<Tri>& found = tr.tris;
        std::vector<int> index(found.size(), kNone);
        size_t kept = 0;
        for (size_t t = 0; t < found.size(); ++t) {
            const Tri tri = found[t];
            if (tri.v[0] < n && tri.v[1] < n && tri.v[2] < n) {
                index[t] = int(kept);
                found[kept++] = tri;
            }
        }
        found.resize(kept);
        for (Tri& tri : found)
            for (int& nb : tri.nb)
                if (nb != kNone)
                    nb = index[size_t(nb)];
        HullRepair(found, n, pts, truePos, order).Run();
        std::vector<char> emitted(found.size());
        size_t count = 0;
        for (size_t t = 0; t < found.size(); ++t) {
            const Tri& tri = found[t];
            emitted[t] = !Flat(truePos[size_t(tri.v[0])], truePos[size_t(tri.v[1])], truePos[size_t(tri.v[2])]);
            count += size_t(emitted[t]);
        }
        // The layer grows once for all: one record at a time would copy the
        // whole array again for every triangle.
        if (count > size_t(INT_MAX) / 3 || !Facet_AddNb(layer, int(count)))
            return DELAUNAY_NO_MEMORY;
        if (makeSegments && !AddSides(layer, found, emitted, map))
            return DELAUNAY_NO_MEMORY;
        for (size_t t = 0; t < found.size(); ++t) {
            if (!emitted[t])
                continue;
            const Tri& tri = found[t];
            if (!Facet_Add(layer, 1, color, 3, map[size_t(tri.v[0])], map[size_t(tri.v[1])], map[size_t(tri.v[2])],
                           NODE_NONE, nullptr, 1, 0))
                return DELAUNAY_NO_MEMORY;
        }
    } catch (const std::bad_alloc&) {
        return DELAUNAY_NO_MEMORY;
    }
    return DELAUNAY_OK;
}

// The checks every input goes through before the layer changes: the
// coincident points are set aside and what remains must span a plane.
int Prepare(const Layer* layer, const double* xy, int n, const int* nodeMap, Unique* u)
{
    if (n < 3)
        return DELAUNAY_TOO_FEW;
    for (int i = 0; i < n; ++i)
        if (nodeMap[i] < 0 || nodeMap[i] >= layer->iNbNode)
            return DELAUNAY_BAD_POINT;
    for (int i = 0; i < 2 * n; ++i)
        if (!std::isfinite(xy[i]))
            return DELAUNAY_BAD_POINT;
    try {
        *u = FirstOfEachPosition(xy, n, nodeMap);
    } catch (const std::bad_alloc&) {
        return DELAUNAY_NO_MEMORY;
    }
    return CheckPoints(u->xy.data(), int(u->map.size()));
}

}  // namespace

int Delaunay_Build(Layer* layer, const double* xy, int n, const int* nodeMap, int makeSegments, int color, int* leftOut)
{
    if (leftOut)
        *leftOut = 0;
    if (!layer || (n > 0 && (!xy || !nodeMap)))
        return DELAUNAY_BAD_ARGUMENT;
    Unique u;
    const int check = Prepare(layer, xy, n, nodeMap, &u);
    if (check != DELAUNAY_OK)
        return check;
    const int kept = int(u.map.size());
    const int result = Build(layer, u.xy.data(), kept, u.map.data(), makeSegments, color);
    if (leftOut && result == DELAUNAY_OK)
        *leftOut = n - kept;
    return result;
}

int Delaunay_TriangulateLayer(Layer* layer, int u, int v, int makeSegments, int color, int* leftOut)
{
    if (leftOut)
        *leftOut = 0;
    if (!layer || u < 0 || u > 2 || v < 0 || v > 2 || u == v)
        return DELAUNAY_BAD_ARGUMENT;
    bool selected = layer->iNbSelection > 0 && layer->pSelection;
    int n = selected ? layer->iNbSelection : layer->iNbNode;
    if (n < 3)
        return DELAUNAY_TOO_FEW;
    std::vector<int> nodes(static_cast<size_t>(n));
    std::vector<double> xy(size_t(n) * 2);
    for (int i = 0; i < n; ++i) {
        int node = selected ? layer->pSelection[i] : i;
        if (node < 0 || node >= layer->iNbNode)
            return DELAUNAY_BAD_POINT;
        nodes[size_t(i)] = node;
        const Node& nd = layer->pNode[node];
        const float c[3] = {nd.x, nd.y, nd.z};
        xy[size_t(2 * i)] = c[u];
        xy[size_t(2 * i + 1)] = c[v];
    }
    Unique unique;
    const int check = Prepare(layer, xy.data(), n, nodes.data(), &unique);
    if (check != DELAUNAY_OK)
        return check;

    if (selected) {
        std::vector<int> remap(size_t(layer->iNbNode));
        for (int i = 0; i < layer->iNbNode; ++i)
            remap[size_t(i)] = i;
        for (int node : nodes)
            remap[size_t(node)] = NODE_NONE;
        Facet_RemapNodes(layer, remap.data(), -1);
    } else {
        Facet_FreeAll(layer);
    }
    const int kept = int(unique.map.size());
    const int result = Build(layer, unique.xy.data(), kept, unique.map.data(), makeSegments, color);
    if (leftOut && result == DELAUNAY_OK)
        *leftOut = n - kept;
    return result;
}
