// A fresh layer table on the headless platform for every test of the model
// core, with helpers to build small layers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/alloc.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/vector.h"
#include "shell/prefs.h"
#include "tests/support/headless_fixture.h"

namespace coretest {

class ModelTest : public vtest::HeadlessTest {
protected:
    void SetUp() override
    {
        vtest::HeadlessTest::SetUp();
        Layer_FreeTable();
        ASSERT_EQ(Layer_InitTable(), 1);
        iLayerMode = LAYER_MODE_ALL;
        bBeep = 1;
    }
    void TearDown() override
    {
        Layer_FreeTable();
        vtest::HeadlessTest::TearDown();
    }

    // A user layer with nodes at (i, 0, 0).
    static Layer* LayerWithNodes(int num, int nbNode)
    {
        Layer* layer = Layer_Create(num, 0);
        for (int i = 0; i < nbNode; ++i)
            Node_Add(layer, static_cast<float>(i), 0.0f, 0.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        return layer;
    }

    static void Select(Layer* layer, std::initializer_list<int> nodes)
    {
        for (int node : nodes) {
            ASSERT_EQ(ALLOCPTR(&layer->pSelection, layer->pSelection ? layer->iNbSelection * 4 : 0,
                               (layer->iNbSelection + 1) * 4),
                      1);
            layer->pSelection[layer->iNbSelection++] = node;
        }
    }

    static std::vector<int> Selection(const Layer* layer)
    {
        return std::vector<int>(layer->pSelection, layer->pSelection + layer->iNbSelection);
    }
};

// Steps run one per idle turn of a modal dialog on the active window; past
// the last step the dialog is cancelled.
struct DialogScript {
    std::vector<std::function<void(HWND)>> steps;
    size_t next = 0;
    static void Hook(void* context)
    {
        auto* script = static_cast<DialogScript*>(context);
        HWND dlg = GetActiveWindow();
        if (script->next < script->steps.size())
            script->steps[script->next++](dlg);
        else if (dlg)
            PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }
    template <typename Open>
    int Run(Open open)
    {
        Headless_SetIdleHook(Hook, this);
        int result = open();
        Headless_SetIdleHook(nullptr, nullptr);
        return result;
    }
};

inline std::string ItemText(HWND dlg, int id)
{
    char text[128] = "";
    GetDlgItemText(dlg, id, text, sizeof text);
    return text;
}

inline void Click(HWND dlg, int id) { SendMessage(GetDlgItem(dlg, id), BM_CLICK, 0, 0); }

}  // namespace coretest
