// An empty document on the headless platform for the document, File menu and
// preferences tests, a scratch folder for their files, and a little-endian
// byte builder to write documents by hand from their layout.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <vector>

#include "model/combinaison.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/undo.h"
#include "model/variable.h"
#include "model/vector.h"

#include "views/draw.h"
#include "views/lens.h"
#include "views/linestyle.h"
#include "views/pal.h"
#include "views/plan.h"
#include "views/pov.h"

#include "shell/file.h"
#include "shell/prefs.h"

#include "tests/model/boxes_shown.h"
#include "tests/support/headless_fixture.h"

namespace doctest {

// Gives each test an empty document with default settings, one layer table, a current point of
// view and a scratch folder, and frees the model and view tables afterwards. The document state is
// global, so the set-up resets it step by step and the tear-down releases it before the headless
// platform goes. Static helpers read and write whole files, fill layers and make a window for the
// autosave timer. A separate byte builder chains its calls to lay out a document by hand, which
// lets a test check the reader without relying on the program's own writer.
class DocumentTest : public vtest::HeadlessTest {
  protected:
    coretest::ModelBoxesShown boxesShown;  // the error helpers' boxes are looked at
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The settings as a fresh process holds them.
        Prefs_SetDefaults();
        // The table is global and may still hold layers from an earlier test, so it is freed
        // before a new one is made.
        Layer_FreeTable();
        ASSERT_EQ(1, Layer_InitTable());
        Variable_Init();
        povPers = Pov{};
        Pov_SetDefaults(&povPers);
        pCurPov = &povPers;
        rectDrawWin = RECT{0, 0, 400, 300};
        File_New();
        ASSERT_EQ(1, File_AllocRecentList(5));
        // mkdtemp replaces the six X characters in place, so the string has to be writable and
        // holds the real folder name only after the call.
        dir_ = ::testing::TempDir() + "document_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir_.data()));
    }
    void TearDown() override
    {
        Layer_FreeTable();
        Pov_FreeAll();
        Pal_FreeAll();
        Combinaison_FreeAll();
        Plan_FreeAll();
        Proj_FreeAll();
        Variable_FreeAll();
        LineStyle_SetAll(nullptr, 0);
        ClicView_FreeAll();
        File_FreeRecentList();
        Undo_Free();
        std::system(("rm -rf '" + dir_ + "'").c_str());
        HeadlessTest::TearDown();
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    static std::vector<uint8_t> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened gives an empty vector, the same result as an empty file.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        // The stream is a temporary, so it is closed at the end of this statement and the file is
        // complete when the function returns. An existing file is overwritten.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Names in the scratch folder.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        // The -A option also lists names that begin with a dot, so a hidden temporary file left
        // behind would be seen.
        if (FILE* p = popen(("ls -A '" + dir_ + "'").c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, p)) {
                line[std::strcspn(line, "\n")] = 0;
                names.emplace_back(line);
            }
            pclose(p);
        }
        return names;
    }

    static Layer* AddLayer(int num, std::initializer_list<std::array<float, 3>> points)
    {
        // An existing layer is extended and not replaced, so a second call with the same number
        // adds its points after the first ones.
        Layer* l = Layer_GetPtr(num);
        if (!l)
            l = Layer_Create(num, 0);
        for (const auto& p : points)
            Node_Add(l, p[0], p[1], p[2], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        return l;
    }

    // A main window whose timer 1 runs the autosave, as the program's does.
    static HWND CreateAutoSaveMain()
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (msg == WM_TIMER && wParam == FILE_AUTOSAVE_TIMER) {
                File_OnAutoSaveTimer(hwnd);
                return 0;
            }
            return DefWindowProc(hwnd, msg, wParam, lParam);
        };
        wc.lpszClassName = "AutoSaveMain";
        // Under Win32 a second registration of the same class name fails and leaves the first in
        // force. The result is ignored for that reason, and the window is created either way.
        RegisterClass(&wc);
        return CreateWindowEx(0, "AutoSaveMain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }

    std::string dir_;
};

// Little-endian bytes of a document or a record, written field by field.
struct Bytes {
    std::vector<uint8_t> b;

    Bytes& i32(int32_t v)
    {
        // The shift works on the unsigned value, so negative numbers are well defined. 0x01020304
        // is stored as 04 03 02 01, whatever the byte order of the machine.
        for (int i = 0; i < 4; i++)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        return *this;
    }
    Bytes& f32(float v)
    {
        int32_t u;
        std::memcpy(&u, &v, 4);
        return i32(u);
    }
    Bytes& text(const char* s, size_t field)
    {
        // A short text is padded with zeros and a long one is cut at the field size. "abc" in a
        // field of 5 gets two zeros, while "abcdef" in a field of 4 becomes "abcd" with no
        // terminator.
        size_t n = std::min(std::strlen(s), field);
        b.insert(b.end(), s, s + n);
        b.insert(b.end(), field - n, 0);
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    Bytes& raw(const std::vector<uint8_t>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // A chunk: tag, payload length, payload.
    Bytes& chunk(const char* tag, const Bytes& payload)
    {
        b.insert(b.end(), tag, tag + 4);
        // The length counts the payload alone, without the eight bytes of tag and length. A
        // payload of 4 bytes therefore makes a chunk of 12.
        i32(int32_t(payload.b.size()));
        return raw(payload.b);
    }
    size_t size() const { return b.size(); }
};

}  // namespace doctest
