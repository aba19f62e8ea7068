// The whole program started on the headless backend, with a registry and a
// data folder of its own per test, and quit again at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/undo.h"
#include "platform/windows.h"
#include "shell/command.h"
#include "shell/file.h"
#include "shell/init.h"
#include "shell/main.h"
#include "skarnel/skarnel.h"
#include "tests/support/headless_fixture.h"

namespace shelltest {

class ProgramTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // A fresh user per test: its registry and data folder start empty.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        home = std::filesystem::path(std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "/tmp") / "shell" /
               (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home / "config");
        std::filesystem::create_directories(home / "data");
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        iInitFailStep = 0;
        ASSERT_EQ(Skarnel_Init(), 1);
    }
    void TearDown() override
    {
        // What a test changed is not to be saved: quitting asks nothing.
        bDocumentModified = 0;
        if (hwndMain)
            File_Quit();
        Headless_RunUntilIdle();
        for (int& f : bFlag)
            f = 0;
        HeadlessTest::TearDown();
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
    std::filesystem::path home;
};

}  // namespace shelltest
