// Banded region arithmetic: every operation sweeps the y boundaries of both
// operands and combines the x spans of each slab.
#include "platform/core/region.h"

#include <algorithm>

namespace vplat {

// Keeps a set of pixels as bands sorted by y, each holding x spans sorted from left to right, and
// answers queries by walking them in that order. The four set operations share combine, which cuts
// both operands into slabs, has combineSpans work out each slab and lets normalize join what can
// be joined. Queries rely on that order and on there being no band without spans, which is also
// what lets empty() test the list alone.
Region::Region(const RECT& r) : Region(r.left, r.top, r.right, r.bottom) {}

Region::Region(int left, int top, int right, int bottom)
{
    if (left < right && top < bottom)
        bands_.push_back({top, bottom, {{left, right}}});
}

// Sorted bands give top and bottom directly, but left and right need every band: [0,10) with span
// [20,30) and [10,20) with spans [5,8) and [40,50) give (5,0,50,20). An empty region gives zeros.
RECT Region::box() const
{
    RECT r{0, 0, 0, 0};
    if (bands_.empty())
        return r;
    r.top = bands_.front().y1;
    r.bottom = bands_.back().y2;
    r.left = bands_.front().spans.front().x1;
    r.right = bands_.front().spans.back().x2;
    for (const Band& b : bands_) {
        r.left = std::min<LONG>(r.left, b.spans.front().x1);
        r.right = std::max<LONG>(r.right, b.spans.back().x2);
    }
    return r;
}

bool Region::contains(int x, int y) const
{
    for (const Band& b : bands_) {
        // Bands are sorted, so a band starting below y means y fell in a gap.
        if (y < b.y1)
            return false;
        if (y >= b.y2)
            continue;
        for (const Span& s : b.spans)
            if (x >= s.x1 && x < s.x2)
                return true;
        return false;
    }
    return false;
}

bool Region::intersects(const RECT& r) const
{
    if (r.left >= r.right || r.top >= r.bottom)
        return false;
    for (const Band& b : bands_) {
        if (b.y2 <= r.top)
            continue;
        if (b.y1 >= r.bottom)
            break;
        // Strict comparisons: a rectangle that only touches a span's edge shares no pixel with it.
        for (const Span& s : b.spans)
            if (s.x1 < r.right && s.x2 > r.left)
                return true;
    }
    return false;
}

bool Region::operator==(const Region& o) const
{
    if (bands_.size() != o.bands_.size())
        return false;
    for (size_t i = 0; i < bands_.size(); ++i) {
        const Band& a = bands_[i];
        const Band& b = o.bands_[i];
        if (a.y1 != b.y1 || a.y2 != b.y2 || a.spans != b.spans)
            return false;
    }
    return true;
}

std::vector<RECT> Region::rects() const
{
    std::vector<RECT> out;
    for (const Band& b : bands_)
        for (const Span& s : b.spans)
            out.push_back({s.x1, b.y1, s.x2, b.y2});
    return out;
}

// Moving everything by the same amount keeps the order and the gaps, so no normalize is needed.
void Region::offset(int dx, int dy)
{
    for (Band& b : bands_) {
        b.y1 += dy;
        b.y2 += dy;
        for (Span& s : b.spans) {
            s.x1 += dx;
            s.x2 += dx;
        }
    }
}

// combine builds a new region before the assignment, so o may be this same region.
void Region::unite(const Region& o) { *this = combine(*this, o, Op::Union); }
void Region::intersect(const Region& o) { *this = combine(*this, o, Op::Intersect); }
void Region::subtract(const Region& o) { *this = combine(*this, o, Op::Subtract); }
void Region::xorWith(const Region& o) { *this = combine(*this, o, Op::Xor); }

// normalize drops empty bands and joins equal neighbours but does not sort, so the order of bands
// and spans is up to the caller.
Region Region::fromBands(std::vector<Band> bands)
{
    Region r;
    r.bands_ = std::move(bands);
    r.normalize();
    return r;
}

namespace {

// Spans of the band of `bands` that covers [y, ...), or none.
const std::vector<Span>* spansAt(const std::vector<Band>& bands, size_t& cursor, int y)
{
    // The cursor only moves forward, so calls sharing one must pass rising y values; a whole sweep
    // then passes each band once.
    while (cursor < bands.size() && bands[cursor].y2 <= y)
        ++cursor;
    if (cursor < bands.size() && bands[cursor].y1 <= y)
        return &bands[cursor].spans;
    return nullptr;
}

bool inside(bool a, bool b, int op)
{
    // The numbers follow the order of Region::Op, which combine casts to int; reordering that enum
    // changes the results here.
    switch (op) {
    case 0: return a || b;
    case 1: return a && b;
    case 2: return a && !b;
    default: return a != b;
    }
}

std::vector<Span> combineSpans(const std::vector<Span>* a, const std::vector<Span>* b, int op)
{
    static const std::vector<Span> none;
    const std::vector<Span>& sa = a ? *a : none;
    const std::vector<Span>& sb = b ? *b : none;
    std::vector<int> xs;
    xs.reserve(2 * (sa.size() + sb.size()));
    for (const Span& s : sa) {
        xs.push_back(s.x1);
        xs.push_back(s.x2);
    }
    for (const Span& s : sb) {
        xs.push_back(s.x1);
        xs.push_back(s.x2);
    }
    // Between two neighbouring boundaries, membership in a and b cannot change, so testing the
    // left end decides the piece. For [0,10) minus [5,15) the cuts are 0, 5, 10, 15, and only
    // [0,5) is in a but not b.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<Span> out;
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        int x = xs[i];
        while (ia < sa.size() && sa[ia].x2 <= x)
            ++ia;
        while (ib < sb.size() && sb[ib].x2 <= x)
            ++ib;
        bool inA = ia < sa.size() && sa[ia].x1 <= x;
        bool inB = ib < sb.size() && sb[ib].x1 <= x;
        if (!inside(inA, inB, op))
            continue;
        // Pieces that touch are joined, so a union of [0,10) and [5,15) comes out as one span
        // [0,15).
        if (!out.empty() && out.back().x2 == x)
            out.back().x2 = xs[i + 1];
        else
            out.push_back({x, xs[i + 1]});
    }
    return out;
}

}  // namespace

Region Region::combine(const Region& a, const Region& b, Op op)
{
    std::vector<int> ys;
    ys.reserve(2 * (a.bands_.size() + b.bands_.size()));
    for (const Band& band : a.bands_) {
        ys.push_back(band.y1);
        ys.push_back(band.y2);
    }
    for (const Band& band : b.bands_) {
        ys.push_back(band.y1);
        ys.push_back(band.y2);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    Region out;
    size_t ca = 0, cb = 0;
    // The union of (0,0,10,10) and (5,5,15,15) has slabs [0,5) with span [0,10), [5,10) with
    // [0,15) and [10,15) with [5,15).
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        int y = ys[i];
        const std::vector<Span>* sa = spansAt(a.bands_, ca, y);
        const std::vector<Span>* sb = spansAt(b.bands_, cb, y);
        if (!sa && !sb)
            continue;
        std::vector<Span> spans = combineSpans(sa, sb, static_cast<int>(op));
        if (spans.empty())
            continue;
        out.bands_.push_back({y, ys[i + 1], std::move(spans)});
    }
    out.normalize();
    return out;
}

void Region::normalize()
{
    std::vector<Band> merged;
    merged.reserve(bands_.size());
    for (Band& b : bands_) {
        if (b.spans.empty() || b.y1 >= b.y2)
            continue;
        // Only bands that touch and have equal spans are joined: [0,5) and [5,10), both with span
        // [0,10), become [0,10). operator== needs this, since it compares band by band.
        if (!merged.empty() && merged.back().y2 == b.y1 && merged.back().spans == b.spans)
            merged.back().y2 = b.y2;
        else
            merged.push_back(std::move(b));
    }
    bands_ = std::move(merged);
}

}  // namespace vplat
