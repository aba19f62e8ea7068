// Session scripts: what a line types reaches the focused window as the
// program's own characters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "shell/session.h"

#include "tests/support/headless_fixture.h"

namespace {

class SessionTest : public vtest::HeadlessTest {};

// Script files are UTF-8: an accented letter typed by a script arrives as
// the one Windows-1252 character, not as its two UTF-8 bytes; a character
// the program cannot show makes the line fail instead of typing garbage.
TEST_F(SessionTest, TypedTextIsConvertedFromTheScriptsUtf8)
{
    HWND edit =
        CreateWindowEx(0, "EDIT", "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 24, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(edit);
    SetFocus(edit);
    Session session;
    session.out = std::tmpfile();
    EXPECT_TRUE(Session_RunLine(&session, "type \xC3\xA9t\xC3\xA9 \xC5\x93uvre"));
    Headless_RunUntilIdle();
    char text[64] = "";
    GetWindowText(edit, text, sizeof text);
    EXPECT_EQ(std::string(text), "\xE9t\xE9 \x9Cuvre");
    EXPECT_FALSE(Session_RunLine(&session, "type \xE2\x82\xAC\xE2\x86\x92"));  // the arrow has no Windows-1252 form
    Headless_RunUntilIdle();
    GetWindowText(edit, text, sizeof text);
    EXPECT_EQ(std::string(text), "\xE9t\xE9 \x9Cuvre");
    std::fclose(session.out);
    DestroyWindow(edit);
}

}  // namespace
