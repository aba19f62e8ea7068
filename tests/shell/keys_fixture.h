// A main window registered with the user-interface library and stocked with
// the program's command table, for the key bindings, gestures and environments.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/utils.h"

#include "shell/accelerator.h"
#include "shell/commandrows.h"
#include "shell/main.h"
#include "shell/modelwiring.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"

namespace keystest {

inline XButtonInfo Button(int category, int kind, int plain, int shift = 0, int ctrl = 0, int alt = 0, int right = 0,
                          int comboWidth = 0, int image = 0)
{
    XButtonInfo b{};
    b.category = category;
    b.kind = static_cast<uint32_t>(kind);
    b.image = image;
    b.idPlain = plain;
    b.idShift = shift;
    b.idCtrl = ctrl;
    b.idAlt = alt;
    b.idRight = right;
    b.comboWidth = comboWidth;
    return b;
}

class KeysTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The message pumps of long operations apply the key bindings.
        Init_ConnectModel();
        // A data folder of this test's own: the user's environment file and
        // the files the tests write stay out of every other test's way.
        user = std::make_unique<vtest::FreshUser>();
        ASSERT_FALSE(user->home().empty());
        ASSERT_EQ(Skarnel_Init(), 1);
        vtest::registerLoggingClasses(&log);
        host = CreateWindowEx(0, "VTestWindow", "Velmora NT", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 480,
                              nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host);
        hwndMain = host;
        ASSERT_EQ(XControl_Register(host, 15), 1);
        pKeyBindings = nullptr;
        Stock();
        ASSERT_TRUE(pKeyBindings);
        SetFocus(host);
        Headless_RunUntilIdle();
        log.clear();
    }
    // Hands the program's tables to the library, as start-up does; the
    // library builds the default bindings when there are none.
    static void Stock()
    {
        ASSERT_EQ(XControl_SetStock(NB_FUNC_CLASS, aFuncClass, NB_FUNC, aFunc, nullptr, NB_TOOLBAR_CLASS, aToolbarClass,
                                    NB_TOOL_BUTTON, aToolButton, nullptr, 1, 1, &pKeyBindings),
                  1);
    }
    void TearDown() override
    {
        Accelerator_FreeAll();
        XControl_Unregister();
        hwndMain = nullptr;
        bShiftDown = bCtrlDown = bAltDown = 0;
        if (IsWindow(host))
            DestroyWindow(host);
        Skarnel_Exit();
        HeadlessTest::TearDown();
        user.reset();
    }

    // Runs the program's own pump over everything queued (keys included).
    static void Pump()
    {
        for (int i = 0; i < 4; ++i)
            KillTime();
    }
    // Command ids that reached the main window, in order (controls' notices aside).
    std::vector<int> Commands() const
    {
        std::vector<int> ids;
        for (const auto& e : log.entries)
            if (e.hwnd == host && e.msg == WM_COMMAND && e.lParam == 0)
                ids.push_back(LOWORD(e.wParam));
        return ids;
    }
    static int RowOf(int id) { return cmdrows::find(id); }

    vtest::MessageLog log;
    HWND host = nullptr;
    std::unique_ptr<vtest::FreshUser> user;
};

// A file of the program's data folder.
inline std::string DataPath(const char* name)
{
    char folder[MAX_PATH] = "";
    Platform_DataFolder(folder, sizeof folder);
    return std::string(folder) + "/" + name;
}

inline std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian words of a stored form.
inline void Put(std::vector<uint8_t>* out, std::initializer_list<int32_t> words)
{
    for (int32_t w : words)
        for (int i = 0; i < 4; ++i)
            out->push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
}

}  // namespace keystest
