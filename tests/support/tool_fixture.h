// A drawing window in a top view over layer 0, a main window that hands its
// commands to the command dispatcher, and the mouse and key helpers the
// tool tests drive it with.
#pragma once

#include <vector>

#include "model/toolstate.h"

#include "tests/support/headless_fixture.h"

namespace vtest {

class ToolTest : public HeadlessTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Screen position (client of the drawing window) of a model point.
    POINT ScreenOf(float x, float y, float z = 0.0f) const;
    // Mouse input at a client position of the drawing window.
    void MoveTo(POINT client);
    void ClickAt(POINT client);
    void Click(float x, float y, float z = 0.0f) { ClickAt(ScreenOf(x, y, z)); }
    void DragFrom(POINT from, POINT to);
    // Posts a command to the main window and runs the queue.
    void Command(int id);
    void Key(int vk);

    Layer* layer0 = nullptr;
    std::vector<int> commands;  // commands the main window received, in order
};

// The main window of the tool tests: every command goes to the dispatcher.
LRESULT CALLBACK ToolTestMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace vtest
