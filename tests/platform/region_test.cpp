// Banded region arithmetic.
#include <gtest/gtest.h>

#include "platform/core/region.h"

using vplat::Region;

// The tests combine regions in place and probe the result with contains, box and rects. Left and
// top edges belong to a rectangle, right and bottom edges do not, so (14, 14) is the last point of
// one that ends at 15.
TEST(Region, UnionOfOverlappingRectanglesCoversBothAndNothingElse)
{
    Region r(0, 0, 10, 10);
    r.unite(Region(5, 5, 15, 15));
    EXPECT_TRUE(r.contains(0, 0));
    EXPECT_TRUE(r.contains(14, 14));
    EXPECT_FALSE(r.contains(14, 0));
    EXPECT_FALSE(r.contains(0, 14));
    RECT box = r.box();
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 15);
    EXPECT_EQ(box.bottom, 15);
}

TEST(Region, DifferenceHitTestsAtItsCorners)
{
    Region r(0, 0, 100, 100);
    // What remains is an L: (99, 49) lies above the removed part, (49, 99) left of it.
    r.subtract(Region(50, 50, 150, 150));
    EXPECT_TRUE(r.contains(0, 0));
    EXPECT_TRUE(r.contains(49, 99));
    EXPECT_TRUE(r.contains(99, 49));
    EXPECT_FALSE(r.contains(50, 50));
    EXPECT_FALSE(r.contains(99, 99));
    EXPECT_FALSE(r.contains(100, 0));
}

TEST(Region, SameCoverageComparesEqualWhateverTheConstruction)
{
    Region a(0, 0, 10, 20);
    Region b(0, 0, 10, 10);
    // Two stacked 10 x 10 pieces must equal the single 10 x 20 rectangle.
    b.unite(Region(0, 10, 10, 20));
    EXPECT_TRUE(a == b);
    Region x(0, 0, 10, 10);
    x.xorWith(Region(0, 0, 10, 10));
    EXPECT_TRUE(x.empty());
    Region y(0, 0, 10, 10);
    y.intersect(Region(20, 20, 30, 30));
    EXPECT_TRUE(y.empty());
}

TEST(Region, OffsetAndRectangleTests)
{
    Region r(0, 0, 10, 10);
    r.offset(5, -5);
    EXPECT_TRUE(r.contains(5, -5));
    EXPECT_FALSE(r.contains(4, 0));
    // The region now spans 5 to 15 across and -5 to 5 down. This rectangle shares only the point
    // (14, 4) with it; the next one merely touches the edge at 15.
    EXPECT_TRUE(r.intersects(RECT{14, 4, 20, 20}));
    EXPECT_FALSE(r.intersects(RECT{15, 0, 20, 20}));
    EXPECT_EQ(r.rects().size(), 1u);
}
