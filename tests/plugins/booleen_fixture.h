// A fixture that runs a Boolean operation on two solids as the plug-in does
// after its dialog, and reads the result back from the layer it is written
// into. The diagnostic drawing goes nowhere.
#pragma once

#include <gtest/gtest.h>

#include "booleen/booleen.h"
#include "booleen/engine.h"

#include "tests/model/core_fixture.h"
#include "tests/plugins/booleen_meshes.h"

namespace booltest {

// The host's operation numbers (command - 492).
enum {
    OP_UNION = 0,
    OP_INTERSECTION = 1,
    OP_A_MINUS_B = 2,
    OP_ENVELOPE = 3,
    OP_INV_ENVELOPE = 4,
    OP_PROFILE = 5,
    OP_SYM_DIFFERENCE = 6
};
inline constexpr int kActionOfOp[7] = {BOOL_UNION,        BOOL_INTERSECTION, BOOL_A_MINUS_B,     BOOL_ENVELOPE,
                                       BOOL_INV_ENVELOPE, BOOL_PROFILE,      BOOL_SYM_DIFFERENCE};

inline void QuietDraw(int, const float*, const float*) {}
inline constexpr BoolDrawSink kQuietDraw = {QuietDraw};

class BoolResultTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        BoolDebug_SetSink(&kQuietDraw);
    }
    void TearDown() override
    {
        BoolDebug_SetSink(nullptr);
        coretest::ModelTest::TearDown();
    }

    struct Result {
        int code = 0;
        Mesh mesh;
    };
    // Operation `op` on A and B; the result goes into a layer of its own.
    Result Run(int op, const Mesh& a, const Mesh& b)
    {
        Layer_DeleteAll();
        Layer* layer = Layer_Create(1, 0);
        const int oa = AddSolid(layer, a, "A");
        const int ob = AddSolid(layer, b, "B");
        BoolObject *A = nullptr, *B = nullptr;
        EXPECT_EQ(Boolean_ObjectToBoolObject(SlotOf(layer), oa, &A), 1);
        EXPECT_EQ(Boolean_ObjectToBoolObject(SlotOf(layer), ob, &B), 1);
        bOuvertA = bOuvertB = 0;
        iBoolAction = kActionOfOp[op];
        Boolean_Compute(A, B);
        Result r;
        r.code = iBoolResult;
        if (iBoolResult == BOOL_OK && pBoolResult && pBoolResult->nbNode)
            Boolean_BoolObjectToObject(50, pBoolResult, 492 + op);
        if (Layer* out = Layer_GetPtr(50))
            r.mesh = FromLayer(out);
        for (BoolObject** o : {&A, &B, &pBoolResult})
            if (*o)
                AllocPtr2_(o, 0, 0, __FILE__, __LINE__);
        return r;
    }
};

}  // namespace booltest
