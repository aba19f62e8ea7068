// A main window registered with the user-interface library and stocked with
// a small command table, for the key bindings, gestures and environments.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/utils.h"
#include "shell/accelerator.h"
#include "shell/commandrows.h"
#include "shell/main.h"
#include "skarnel/skarnel.h"
#include "tests/support/headless_fixture.h"

namespace keystest {

inline CommandRow Row(int id, int cls, const char* name, int key = 0, int shift = 0, int ctrl = 0, int alt = 0)
{
    CommandRow r{};
    r.id = id;
    r.cls = cls;
    std::snprintf(r.name, sizeof r.name, "%s", name);
    std::snprintf(r.label, sizeof r.label, "%s", name);
    r.key = key;
    r.shift = shift;
    r.ctrl = ctrl;
    r.alt = alt;
    return r;
}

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
        ASSERT_EQ(Skarnel_Init(), 1);
        vtest::registerLoggingClasses(&log);
        host = CreateWindowEx(0, "VTestWindow", "Velmora NT", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 480,
                              nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(host);
        hwndMain = host;
        ASSERT_EQ(XControl_Register(host, 15), 1);
        rows = {
            Row(300, 1, "Nouveau document", 'N', 0, 1),
            Row(301, 1, "Ouvrir un document", 'O', 0, 1),
            Row(385, 100, "", 'O'),
            Row(310, 2, "Effacer la s\xE9lection", VK_DELETE),
            Row(311, 2, "Annuler une op\xE9ration", 'Z', 0, 1),
            Row(312, 2, "Refaire une op\xE9ration", 'Z', 1, 1),
            Row(395, 12, "Cr\xE9" "er un segment", 'V'),
            Row(396, 12, "Effacer un segment"),
            Row(397, 12, "Modifier la longueur d'un segment"),
            Row(577, 100, ""),
        };
        rows[2].label[0] = 0;
        rows[9].label[0] = 0;
        classes = {{1, "Fichier"}, {2, "Edition"}, {12, "Outils segment"}};
        // Stock buttons: a separator, the segment tool with its settings on
        // Ctrl and the right button, and the layer combo box.
        stock = {Button(12, 1, 0), Button(12, 2, 395, 0, 545, 0, 545), Button(11, 8, 387, 0, 0, 0, 508, 150, 16)};
        pKeyBindings = nullptr;
        Stock();
        ASSERT_TRUE(pKeyBindings);
        SetFocus(host);
        Headless_RunUntilIdle();
        log.clear();
    }
    // Hands the tables to the library; the library builds the default
    // bindings when there are none.
    void Stock()
    {
        ASSERT_EQ(XControl_SetStock(static_cast<int>(classes.size()), classes.data(), static_cast<int>(rows.size()),
                                    rows.data(), nullptr, 0, nullptr, static_cast<int>(stock.size()), stock.data(),
                                    nullptr, 1, 1, &pKeyBindings),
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
    int RowOf(int id) const { return cmdrows::find(id); }

    vtest::MessageLog log;
    HWND host = nullptr;
    std::vector<CommandRow> rows;
    std::vector<CommandClass> classes;
    std::vector<XButtonInfo> stock;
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
