// Dropping the render cache empties the render work layer, whose facets in
// turn drop the cache: the two must not chase each other.
#include <gtest/gtest.h>

#include "model/extrema.h"
#include "model/facet.h"
#include "model/node.h"

#include "tests/model/core_fixture.h"

namespace {

using RenderCache = coretest::ModelTest;

TEST_F(RenderCache, DroppingItWithFragmentsInTheWorkLayerEnds)
{
    Layer* work = pLayer[1];
    ASSERT_TRUE(work);
    auto addFragment = [work] {
        for (int i = 0; i < 3; ++i)
            Node_Add(work, static_cast<float>(i), static_cast<float>(i % 2), 0.0f, NODE_NONE, NODE_NONE, NODE_NONE,
                     NODE_NONE, 0);
        // Adding to the work layer keeps it: it is the cache being built.
        ASSERT_EQ(Facet_Add(work, 1, 45, 3, 0, 1, 2, 0, nullptr, 0, 0), 1);
        EXPECT_EQ(work->iNbFacet, 1);
    };
    addFragment();
    Model_ResetRenderCache();
    EXPECT_EQ(work->iNbFacet, 0);
    EXPECT_EQ(work->iNbNode, 0);
    // An edit of a user layer drops the cache the same way.
    addFragment();
    Layer* user = LayerWithNodes(1, 3);
    ASSERT_EQ(Facet_Add(user, 1, 45, 3, 0, 1, 2, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(work->iNbFacet, 0);
    addFragment();
    Facet_FreeAll(user);
    EXPECT_EQ(user->iNbFacet, 0);
    EXPECT_EQ(work->iNbFacet, 0);
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
}

}  // namespace
