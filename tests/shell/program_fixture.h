// The whole program started on the headless backend, with a registry and a
// data folder of its own per test, and quit again at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/windows.h"

#include "skarnel/skarnel.h"

#include "model/toolstate.h"
#include "model/undo.h"

#include "shell/command.h"
#include "shell/file.h"
#include "shell/init.h"
#include "shell/main.h"
#include "shell/prefs.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"

namespace shelltest {

class ProgramTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // A fresh user per test: its registry and data folder start empty.
        user = std::make_unique<vtest::FreshUser>();
        ASSERT_FALSE(user->home().empty());
        home = user->home();
        // The settings as a fresh process holds them, whatever a test before
        // this one left; a test may still set one before starting.
        Prefs_SetDefaults();
        iInitFailStep = 0;
        ASSERT_EQ(Skarnel_Init(), 1);
    }
    void TearDown() override
    {
        // What a test changed is not to be saved: quitting asks nothing.
        bDocumentModified = 0;
        // A tool left running is abandoned, as Escape would, so that the next
        // test does not find it waiting for points.
        if (hwndMain && bToolRunning) {
            SendMessage(hwndMain, WM_COMMAND, CMD_TOOL_ABANDON, 0);
            Headless_RunUntilIdle();
        }
        if (hwndMain)
            File_Quit();
        Headless_RunUntilIdle();
        for (int& f : bFlag)
            f = 0;
        HeadlessTest::TearDown();
        user.reset();
    }
    // Init_InitInstance as WinMain calls it.
    bool Start(const char* commandLine = "")
    {
        std::string line = commandLine;
        const bool started = Init_InitInstance(GetModuleHandle(nullptr), nullptr, SW_SHOWNORMAL, line.data()) == 1;
        Headless_RunUntilIdle();
        return started;
    }
    // WM_COMMAND messages waiting for the main window, by command id.
    int PostedCommands(int id)
    {
        int n = 0;
        MSG msg;
        std::vector<MSG> kept;
        while (PeekMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            if (LOWORD(msg.wParam) == id)
                n++;
            kept.push_back(msg);
        }
        for (const MSG& m : kept)
            PostMessage(m.hwnd, m.message, m.wParam, m.lParam);
        return n;
    }
    std::unique_ptr<vtest::FreshUser> user;
    std::filesystem::path home;  // holds "config" and "data"
};

}  // namespace shelltest
