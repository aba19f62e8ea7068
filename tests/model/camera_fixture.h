// One empty user layer, every layer shown, and a default perspective camera
// as the current one: the start of the tests of what the camera sees.
#pragma once

#include <gtest/gtest.h>

#include "model/layer.h"
#include "model/modelview.h"

#include "views/pov.h"

#include "tests/support/headless_fixture.h"

namespace coretest {

class CameraTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        ASSERT_TRUE(Layer_InitTable());
        iLayerMode = LAYER_MODE_ALL;
        layer = Layer_Create(0, 0);
        ASSERT_NE(layer, nullptr);
        povPers = Pov{};
        Pov_SetDefaults(&povPers);
        pCurPov = &povPers;
        bAutoScale = 0;
    }
    void TearDown() override
    {
        Layer_FreeTable();
        HeadlessTest::TearDown();
    }

    Layer* layer = nullptr;
};

}  // namespace coretest
