// Compiled resources: strings in Windows-1252 with the English twin at id + 1,
// bitmaps, custom data, module lookups, and the resource compiler's refusals.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/resources/resources.h"

#include "tests/support/headless_fixture.h"

// The tests read resources built into the running program and into the user-interface library, and
// compare them with known texts, bytes and pixels. For strings, bitmaps and custom data a null
// handle means the executable; another module's handle is found from an address inside it, which
// is all this function is used for. The last tests run the resource compiler as a separate process
// on faulty scripts and search its output.
extern "C" int VTest_SkarnelResourcesAnchor();

namespace {

class ResourcesTest : public vtest::HeadlessTest {};

std::string loadString(UINT id, int size = 256)
{
    // The buffer is filled with 0x7F and cut to the returned length, so a wrong count would show
    // up in the comparison.
    std::string buf(static_cast<size_t>(size), '\x7f');
    int n = LoadString(nullptr, id, buf.data(), size);
    return buf.substr(0, static_cast<size_t>(n));
}

TEST_F(ResourcesTest, StringsComeBackAsWindows1252WithTheEnglishTwinAtTheNextId)
{
    std::string fr = loadString(3950);
    // The literal is split because a hexadecimal escape takes every hex digit after it, and the
    // "e" of "er" is one.
    EXPECT_EQ(fr, "Cr\xE9"
                  "er un segment");
    ASSERT_GE(fr.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(fr[2]), 0xE9);
    EXPECT_EQ(loadString(3951), "Create a segment");
    // Characters of the code page's 0x80-0x9F range and named ids from a header.
    EXPECT_EQ(loadString(60010), "\xC9"
                                 "chantillon \xAB \x9C"
                                 "uvre \xBB \xE0 20 \x80");
    EXPECT_EQ(loadString(60011), "Sample");
}

TEST_F(ResourcesTest, LoadStringTruncatesMissesAndLendsThePointer)
{
    char small[4] = {'x', 'x', 'x', 'x'};
    // The size includes the terminating zero: four bytes hold "Cre" and the zero, and 3 is
    // returned.
    EXPECT_EQ(LoadString(nullptr, 3951, small, 4), 3);
    EXPECT_STREQ(small, "Cre");
    char missing[8] = "junk";
    // A missing id returns 0 and also empties the buffer, so old text such as "junk" is not taken
    // for a string.
    EXPECT_EQ(LoadString(nullptr, 3952, missing, 8), 0);
    EXPECT_STREQ(missing, "");
    const char* direct = nullptr;
    // With size 0 the buffer argument is taken as the address of a pointer, which is set to the
    // string itself. Nothing is copied, and 16 is the length of the whole text.
    EXPECT_EQ(LoadString(nullptr, 3951, reinterpret_cast<LPSTR>(&direct), 0), 16);
    ASSERT_NE(direct, nullptr);
    EXPECT_STREQ(direct, "Create a segment");
    // Another module's handle does not see the executable's strings.
    HMODULE platform = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&LoadString));
    // With both in one module the handles would be equal, and the lookup below would prove
    // nothing.
    ASSERT_NE(platform, Resources_ExecutableModule());
    EXPECT_EQ(LoadString(platform, 3950, missing, 8), 0);
}

TEST_F(ResourcesTest, FindResourceByNumberNameAndType)
{
    HRSRC blob = FindResource(nullptr, MAKEINTRESOURCE(60004), MAKEINTRESOURCE(256));
    ASSERT_NE(blob, nullptr);
    ASSERT_EQ(SizeofResource(nullptr, blob), 8u);
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, blob)));
    const std::array<BYTE, 8> expected{0, 1, 2, 3, 254, 255, 0x80, 0x41};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(bytes[i], expected[i]) << i;
    // A name of "#" and digits means the same as the number. The id counts only together with its
    // type, so the same number under RT_RCDATA is not found.
    EXPECT_NE(FindResource(nullptr, "#60004", MAKEINTRESOURCE(256)), nullptr);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(60004), RT_RCDATA), nullptr);
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(346), RT_DIALOG), nullptr);
    // The user-interface library's dialogs are its own, not the executable's.
    HMODULE skarnel = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&VTest_SkarnelResourcesAnchor));
    EXPECT_NE(FindResource(skarnel, MAKEINTRESOURCE(311), RT_DIALOG), nullptr);
    EXPECT_EQ(FindResource(skarnel, MAKEINTRESOURCE(346), RT_DIALOG), nullptr);
    EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(59998), RT_DIALOG), nullptr);
}

TEST_F(ResourcesTest, BitmapFromTheModule)
{
    HBITMAP bmp = LoadBitmap(nullptr, MAKEINTRESOURCE(60003));
    ASSERT_NE(bmp, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObject(bmp, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Pixels are read through a memory context. Three corners with different colours would show
    // swapped rows, mirrored columns or exchanged red and blue.
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(mem, 2, 1), RGB(128, 128, 128));
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    // 60004 exists, but as custom data and not as a bitmap.
    EXPECT_EQ(LoadBitmap(nullptr, MAKEINTRESOURCE(60004)), nullptr);
}

TEST_F(ResourcesTest, CursorFromTheModuleKeepsItsPictureAndHotSpot)
{
    HCURSOR c = LoadCursor(nullptr, MAKEINTRESOURCE(60005));
    // LoadCursor with no module means the system's cursors; the module's own go by its handle.
    HCURSOR mine = LoadCursor(Resources_ExecutableModule(), MAKEINTRESOURCE(60005));
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(c, mine);
    EXPECT_EQ(LoadCursor(Resources_ExecutableModule(), MAKEINTRESOURCE(60005)), mine);  // loaded once
    int w = 0, h = 0;
    POINT hot{};
    std::vector<uint32_t> argb;
    ASSERT_TRUE(vplat::cursorPicture(mine, &w, &h, &hot, &argb));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(hot.x, 1);
    EXPECT_EQ(hot.y, 0);
    // Pixels hold alpha in the top byte, then red, green and blue: 0xFFFF0000 is opaque red.
    EXPECT_EQ(argb[0], 0xFFFF0000u);
    EXPECT_EQ(LoadCursor(Resources_ExecutableModule(), MAKEINTRESOURCE(60003)), nullptr);  // a bitmap, not a cursor
}

// The resource compiler run on scripts it must refuse, with what the message names.
struct BadScript {
    std::vector<const char*> files;
    const char* message;
};

class ResourceCompilerTest : public ::testing::TestWithParam<BadScript> {};

TEST_P(ResourceCompilerTest, RefusesWithAClearMessage)
{
    const BadScript& c = GetParam();
    std::string cmd = std::string(VELMORA_PROGRAM_DIR) + "/../tools/vrc -o /dev/null";
    for (const char* f : c.files)
        cmd += std::string(" ") + VELMORA_FIXTURES_DIR + "/platform/controls/bad/" + f;
    // popen reads standard output only, so the error messages are sent there too.
    cmd += " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    // Everything is read before pclose, so the compiler can write all its messages and end by
    // itself, and its exit status is its own.
    while (fgets(buf, sizeof buf, p))
        out += buf;
    int status = pclose(p);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
}

// The duplicate needs two scripts. Its expected text stops after "first defined at", which leaves
// open the path that follows.
INSTANTIATE_TEST_SUITE_P(Scripts, ResourceCompilerTest,
                         ::testing::Values(BadScript{{"duplicate.rc", "duplicate2.rc"},
                                                     "duplicate2.rc:3: duplicate STRING id 100 (first defined at"},
                                           BadScript{{"notcp1252.rc"}, "U+2192 has no Windows-1252 form"},
                                           BadScript{{"unknown_constant.rc"}, "unknown constant WS_NOSUCHSTYLE"},
                                           BadScript{{"unterminated.rc"}, "unterminated string"},
                                           BadScript{{"missing.rc"}, "cannot read"}),
                         [](const ::testing::TestParamInfo<BadScript>& i) {
                             // Test names may not contain a dot, so "duplicate.rc" becomes
                             // "duplicate". The first script's name must differ from case to case.
                             std::string name = i.param.files.front();
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
