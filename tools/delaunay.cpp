// Delaunay triangulation of a point set in a plane and its emission as facets
// of a layer. Owns only working memory of one run; the layer gains facets and
// segments through the model's own calls.
#include "tools/delaunay.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <cmath>
#include <new>
#include <set>
#include <vector>

#include "model/facet.h"
#include "model/random.h"
#include "sdk/velmora_model.h"

namespace {

constexpr int kNone = -777777777;
constexpr int kAttempts = 7;

struct Tri {
    int v[3];      // counter-clockwise; side k runs from v[k] to v[k + 1]
    int nb[3];     // triangle across side k, or kNone
    int child[3];  // history, kNone when absent
    bool live;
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

double Orient(const Pt& a, const Pt& b, const Pt& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Sign of D against the circle through the counter-clockwise A, B, P:
// positive inside, negative outside, 0 when too close to call.
int InCircle(const Pt& A, const Pt& B, const Pt& P, const Pt& D)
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

enum class Where { Inside, Outside, Undecided };

class Triangulation {
public:
    Triangulation(std::vector<Pt>& pts, int n) : p(pts), n(n) {}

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
        double minx = p[0].x, maxx = p[0].x, miny = p[0].y, maxy = p[0].y;
        for (int i = 1; i < n; ++i) {
            minx = std::min(minx, p[size_t(i)].x);
            maxx = std::max(maxx, p[size_t(i)].x);
            miny = std::min(miny, p[size_t(i)].y);
            maxy = std::max(maxy, p[size_t(i)].y);
        }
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
        tris.push_back(Tri{{n, n + 1, n + 2}, {kNone, kNone, kNone}, {kNone, kNone, kNone}, true});
    }

    Where PointInTriangle(int t, const Pt& q) const
    {
        const Tri& tr = tris[size_t(t)];
        Where result = Where::Inside;
        for (int k = 0; k < 3; ++k) {
            const Pt& a = p[size_t(tr.v[k])];
            const Pt& b = p[size_t(tr.v[(k + 1) % 3])];
            double o = Orient(a, b, q);
            double scale = std::fabs(b.x - a.x) + std::fabs(b.y - a.y);
            double len = scale * (std::fabs(q.x - a.x) + std::fabs(q.y - a.y));
            if (std::fabs(o) <= 1e-12 * len)
                result = Where::Undecided;
            else if (o < 0)
                return Where::Outside;
        }
        return result;
    }

    bool StrictlyInside(int t, const Pt& q) const
    {
        const Tri& tr = tris[size_t(t)];
        for (int k = 0; k < 3; ++k)
            if (!(Orient(p[size_t(tr.v[k])], p[size_t(tr.v[(k + 1) % 3])], q) > 0))
                return false;
        return true;
    }

    // Walks the history from the first triangle down to a live leaf; -1 when
    // the query sits on a side or no child holds it.
    int Locate(const Pt& q) const
    {
        int t = 0;
        if (PointInTriangle(0, q) != Where::Inside)
            return -1;
        for (;;) {
            const Tri& tr = tris[size_t(t)];
            if (tr.child[0] == kNone)
                return t;
            int next = -1;
            for (int c : tr.child) {
                if (c == kNone)
                    continue;
                Where w = PointInTriangle(c, q);
                if (w == Where::Undecided)
                    return -1;
                if (w == Where::Inside) {
                    next = c;
                    break;
                }
            }
            // Children are always newer than their parent, so a walk that
            // does not move forward is broken history.
            if (next <= t)
                return -1;
            t = next;
        }
    }

    int AddTri(int a, int b, int c, int n0, int n1, int n2)
    {
        tris.push_back(Tri{{a, b, c}, {n0, n1, n2}, {kNone, kNone, kNone}, true});
        return int(tris.size()) - 1;
    }

    // Remembers a triangle older than the running insertion before its first
    // change, so that a failed insertion can be undone.
    void Log(int t)
    {
        if (t >= startCount)
            return;
        if (loggedBy.size() <= size_t(t))
            loggedBy.resize(size_t(t) + 1, -1);
        if (loggedBy[size_t(t)] == insertion)
            return;
        loggedBy[size_t(t)] = insertion;
        log.emplace_back(t, tris[size_t(t)]);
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

    void Kill(int t, int c0, int c1, int c2)
    {
        Log(t);
        Tri& tr = tris[size_t(t)];
        tr.child[0] = c0;
        tr.child[1] = c1;
        tr.child[2] = c2;
        tr.live = false;
    }

    bool Insert(int pi, int t)
    {
        ++insertion;
        startCount = int(tris.size());
        log.clear();
        Tri T = tris[size_t(t)];
        int a = T.v[0], b = T.v[1], c = T.v[2];
        int t1 = startCount, t2 = startCount + 1, t3 = startCount + 2;
        AddTri(a, b, pi, T.nb[0], t2, t3);
        AddTri(b, c, pi, T.nb[1], t3, t1);
        AddTri(c, a, pi, T.nb[2], t1, t2);
        SetNeighbour(T.nb[0], t, t1);
        SetNeighbour(T.nb[1], t, t2);
        SetNeighbour(T.nb[2], t, t3);
        Kill(t, t1, t2, t3);
        if (Legalize(t1) && Legalize(t2) && Legalize(t3))
            return true;
        // Cocircular: undo every change of this insertion.
        tris.resize(size_t(startCount));
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            tris[size_t(it->first)] = it->second;
        return false;
    }

    // X = (A, B, P) with the new point P opposite its first side.
    bool Legalize(int x)
    {
        Tri X = tris[size_t(x)];
        int y = X.nb[0];
        if (y == kNone)
            return true;
        Tri Y = tris[size_t(y)];
        int k = 0;
        while (k < 3 && Y.nb[k] != x)
            ++k;
        if (k == 3)
            return false;
        int a = X.v[0], b = X.v[1], pp = X.v[2];
        int d = Y.v[(k + 2) % 3];
        int side = InCircle(p[size_t(a)], p[size_t(b)], p[size_t(pp)], p[size_t(d)]);
        if (side < 0)
            return true;
        if (side == 0)
            return false;
        int nAD = Y.nb[(k + 1) % 3], nDB = Y.nb[(k + 2) % 3];
        int x1 = int(tris.size()), x2 = x1 + 1;
        AddTri(a, d, pp, nAD, x2, X.nb[2]);
        AddTri(d, b, pp, nDB, X.nb[1], x1);
        SetNeighbour(nAD, y, x1);
        SetNeighbour(X.nb[2], x, x1);
        SetNeighbour(nDB, y, x2);
        SetNeighbour(X.nb[1], x, x2);
        Kill(x, x1, x2, kNone);
        Kill(y, x1, x2, kNone);
        return Legalize(x1) && Legalize(x2);
    }

    std::vector<Pt>& p;
    int n;
    int insertion = 0;
    int startCount = 0;
    std::vector<int> loggedBy;
    std::vector<std::pair<int, Tri>> log;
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
    HullRepair(std::vector<std::array<int, 3>>& tris, const std::vector<Pt>& displaced, const std::vector<Pt>& truePos)
        : t_(tris), p_(displaced), q_(truePos)
    {
    }

    void Run()
    {
        FillPockets();
        Flip();
    }

  private:
    static uint64_t Key(int u, int v) { return (uint64_t(uint32_t(u)) << 32) | uint32_t(v); }

    void FillPockets()
    {
        std::unordered_map<uint64_t, int> edges;
        for (const auto& t : t_)
            for (int k = 0; k < 3; ++k)
                edges[Key(t[size_t(k)], t[size_t((k + 1) % 3)])] = 1;
        // The boundary runs counter-clockwise along the edges without a twin.
        std::unordered_map<int, int> next, prev;
        for (const auto& t : t_)
            for (int k = 0; k < 3; ++k) {
                const int u = t[size_t(k)], v = t[size_t((k + 1) % 3)];
                if (edges.count(Key(v, u)))
                    continue;
                if (next.count(u) || prev.count(v))
                    return;  // the boundary touches itself: leave it as it is
                next[u] = v;
                prev[v] = u;
            }
        for (bool changed = true; changed && next.size() > 3;) {
            changed = false;
            for (auto it = next.begin(); it != next.end() && next.size() > 3; ++it) {
                const int b = it->first, c = it->second, a = prev[b];
                if (!(Orient(p_[size_t(a)], p_[size_t(b)], p_[size_t(c)]) < 0) || !Empty(a, b, c, next))
                    continue;
                // A right turn of the boundary: the pocket's triangle (a, c, b).
                t_.push_back({a, c, b});
                next.erase(it);
                prev.erase(b);
                next[a] = c;
                prev[c] = a;
                changed = true;
                break;
            }
        }
    }

    // No boundary node inside the triangle a, c, b.
    bool Empty(int a, int b, int c, const std::unordered_map<int, int>& boundary) const
    {
        for (const auto& [q, unused] : boundary) {
            (void)unused;
            if (q == a || q == b || q == c)
                continue;
            const Pt& x = p_[size_t(q)];
            if (Orient(p_[size_t(a)], p_[size_t(c)], x) >= 0 && Orient(p_[size_t(c)], p_[size_t(b)], x) >= 0 &&
                Orient(p_[size_t(b)], p_[size_t(a)], x) >= 0)
                return false;
        }
        return true;
    }

    // Lawson's flips until no edge has the far corner strictly inside the
    // circle of the triangle across it.
    void Flip()
    {
        std::unordered_map<uint64_t, std::pair<int, int>> owner;  // directed edge -> triangle, corner after it
        auto enter = [&](int t) {
            for (int k = 0; k < 3; ++k)
                owner[Key(t_[size_t(t)][size_t(k)], t_[size_t(t)][size_t((k + 1) % 3)])] = {t, (k + 2) % 3};
        };
        for (int t = 0; t < int(t_.size()); ++t)
            enter(t);
        std::vector<uint64_t> queue;
        for (const auto& [key, unused] : owner) {
            (void)unused;
            queue.push_back(key);
        }
        while (!queue.empty()) {
            const uint64_t key = queue.back();
            queue.pop_back();
            const int u = int(key >> 32), v = int(uint32_t(key));
            auto e1 = owner.find(Key(u, v)), e2 = owner.find(Key(v, u));
            if (e1 == owner.end() || e2 == owner.end())
                continue;
            const int t1 = e1->second.first, t2 = e2->second.first;
            const int w = t_[size_t(t1)][size_t(e1->second.second)], x = t_[size_t(t2)][size_t(e2->second.second)];
            const Pt &pu = q_[size_t(u)], &pv = q_[size_t(v)], &pw = q_[size_t(w)], &px = q_[size_t(x)];
            // Only a flip that leaves two proper triangles.
            if (InCircle(pu, pv, pw, px) <= 0 || !(Orient(pu, px, pw) > 0) || !(Orient(px, pv, pw) > 0))
                continue;
            owner.erase(Key(u, v));
            owner.erase(Key(v, u));
            t_[size_t(t1)] = {u, x, w};
            t_[size_t(t2)] = {x, v, w};
            enter(t1);
            enter(t2);
            for (uint64_t k : {Key(u, x), Key(x, v), Key(v, w), Key(w, u)})
                queue.push_back(k);
        }
    }

    std::vector<std::array<int, 3>>& t_;
    const std::vector<Pt>& p_;
    const std::vector<Pt>& q_;
};

// The points with one of each group sharing a plane position, the first in
// input order: the others would only make zero-area facets.
struct Unique {
    std::vector<double> xy;
    std::vector<int> map;
};

Unique FirstOfEachPosition(const double* xy, int n, const int* nodeMap)
{
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = i;
    auto at = [xy](int i) { return std::make_pair(xy[2 * i], xy[2 * i + 1]); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return at(a) < at(b); });
    std::vector<char> keep(size_t(n), 0);
    for (size_t k = 0; k < order.size(); ++k)
        if (k == 0 || at(order[k]) != at(order[k - 1]))
            keep[size_t(order[k])] = 1;
    Unique u;
    for (int i = 0; i < n; ++i)
        if (keep[size_t(i)]) {
            u.xy.push_back(xy[2 * i]);
            u.xy.push_back(xy[2 * i + 1]);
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

// Triangulates n points of distinct positions, already checked.
int Build(Layer* layer, const double* xy, int n, const int* nodeMap, int makeSegments, int color)
{
    try {
        std::vector<Pt> pts(size_t(n) + 3);
        std::vector<Pt> truePos(static_cast<size_t>(n));
        std::vector<int> map(nodeMap, nodeMap + n);
        for (int i = 0; i < n; ++i)
            pts[size_t(i)] = truePos[size_t(i)] = Pt{xy[2 * i], xy[2 * i + 1]};
        // A random order keeps the history shallow; the first point stays.
        for (int s = 0; s < n / 2; ++s) {
            int i, j;
            do
                i = Random_Int(32768) % n;
            while (i == 0);
            do
                j = Random_Int(32768) % n;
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
        Triangulation tr(pts, n);
        tr.Run();
        std::vector<std::array<int, 3>> found;
        for (const Tri& t : tr.tris)
            if (t.live && t.v[0] < n && t.v[1] < n && t.v[2] < n)
                found.push_back({t.v[0], t.v[1], t.v[2]});
        HullRepair(found, pts, truePos).Run();
        std::vector<int> refs;
        for (const auto& t : found) {
            if (Flat(truePos[size_t(t[0])], truePos[size_t(t[1])], truePos[size_t(t[2])]))
                continue;
            for (int v : t)
                refs.push_back(map[size_t(v)]);
        }
        // The layer grows once for all: one record at a time would copy the
        // whole array again for every triangle.
        const int count = int(refs.size() / 3);
        if (!Facet_AddNb(layer, count))
            return DELAUNAY_NO_MEMORY;
        if (makeSegments) {
            // A side shared by two triangles, or one the layer has already,
            // is made once.
            std::set<std::pair<int, int>> sides;
            for (int i = 0; i < layer->iNbVector; ++i)
                sides.insert(std::minmax(layer->pVector[i].a, layer->pVector[i].b));
            std::vector<std::pair<int, int>> fresh;
            for (size_t k = 0; k < refs.size(); k += 3)
                for (auto [a, b] : {std::minmax(refs[k], refs[k + 1]), std::minmax(refs[k + 2], refs[k + 1]),
                                    std::minmax(refs[k], refs[k + 2])})
                    if (sides.insert({a, b}).second)
                        fresh.emplace_back(a, b);
            if (!Vector_AddNb(layer, int(fresh.size())))
                return DELAUNAY_NO_MEMORY;
            for (auto [a, b] : fresh)
                Vector_Add(layer, a, b, 0, nullptr, 0, 1);
        }
        for (size_t k = 0; k < refs.size(); k += 3)
            if (!Facet_Add(layer, 1, color, 3, refs[k], refs[k + 1], refs[k + 2], NODE_NONE, nullptr, 1, 0))
                return DELAUNAY_NO_MEMORY;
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

int Delaunay_Build(Layer* layer, const double* xy, int n, const int* nodeMap, int makeSegments, int color,
                   int* leftOut)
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
