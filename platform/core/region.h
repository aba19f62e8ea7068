// Regions as y-x banded lists of rectangles: the update regions of windows,
// the clip regions of device contexts and the HRGN objects all use this one
// representation. Bands never overlap and adjacent equal bands are merged, so
// two regions covering the same pixels compare equal.
#pragma once

#include <vector>

#include "platform/wintypes.h"

namespace vplat {

struct Span {
    int x1, x2;  // [x1, x2)
    bool operator==(const Span&) const = default;
};

struct Band {
    int y1, y2;  // [y1, y2)
    std::vector<Span> spans;
};

class VAPI_TEST Region {
  public:
    Region() = default;
    explicit Region(const RECT& r);
    Region(int left, int top, int right, int bottom);

    bool empty() const { return bands_.empty(); }
    RECT box() const;
    bool contains(int x, int y) const;
    bool intersects(const RECT& r) const;
    bool operator==(const Region& o) const;
    // Rectangles of the region, top to bottom, left to right.
    std::vector<RECT> rects() const;
    const std::vector<Band>& bands() const { return bands_; }

    void clear() { bands_.clear(); }
    void offset(int dx, int dy);
    void unite(const Region& o);
    void intersect(const Region& o);
    void subtract(const Region& o);
    void xorWith(const Region& o);
    void unite(const RECT& r) { unite(Region(r)); }
    void intersect(const RECT& r) { intersect(Region(r)); }
    void subtract(const RECT& r) { subtract(Region(r)); }

    // Builds a region from sorted, non-overlapping bands (used by polygon fills).
    static Region fromBands(std::vector<Band> bands);

  private:
    enum class Op { Union, Intersect, Subtract, Xor };
    static Region combine(const Region& a, const Region& b, Op op);
    void normalize();
    std::vector<Band> bands_;
};

}  // namespace vplat
