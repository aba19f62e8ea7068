// The library's frame: key texts, the stock handed by the host, the command a
// button sends for the keys held, strings, the host subclass and the drag outline.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/skarnel/host.h"
#include "tests/support/picture.h"

namespace {

using Frame = vtest::SkarnelHostTest;

TEST(SkarnelKeyText, NamesModifiersThenTheKey)
{
    // Modifier bits are 1 for Maj, 2 for Ctrl and 4 for Alt, though Ctrl is written first. Key 0
    // leaves the prefix with its trailing plus. Some literals are split because a hex escape
    // swallows any hex digits after it: the b of "but" would otherwise join \xE9.
    struct Case {
        int key, modifiers;
        const char* text;
    } cases[] = {{65, 3, "Ctrl+Maj+A"},
                 {112, 4, "Alt+F1"},
                 {0, 2, "Ctrl+"},
                 {36, 0,
                  "D\xE9"
                  "but"},
                 {97, 0, "Pav\xE9 num\xE9rique 1"},
                 {135, 1, "Maj+F24"},
                 {13, 6,
                  "Ctrl+Alt+Entr\xE9"
                  "e"}};
    for (const Case& c : cases) {
        KeyBinding b{c.key, c.modifiers, 0, 0, 0};
        char out[32];
        XControl_AcceleratorKeyToString(&b, out);
        EXPECT_STREQ(out, c.text) << "key " << c.key;
    }
}

// Passes a null table to have one built from the command records, then passes that table back to
// show that an existing one is left alone. The caller owns the built table and releases it with
// Skarnel_FreePtr.
TEST_F(Frame, StockBuildsDefaultBindingsOnlyWhenTheHostHasNone)
{
    std::vector<unsigned char> commands(384 * kFuncRecordSize, 0);
    // Records are raw bytes, so each 32-bit field is copied in at its byte offset within the row.
    auto put = [&](int row, int off, int32_t v) { memcpy(&commands[row * kFuncRecordSize + off], &v, 4); };
    put(0, 168, 'V');
    put(5, 168, VK_F1);
    // The words at 172 and 176 together give modifiers 3, and the one at 180 gives 4.
    put(5, 172, 1);
    put(5, 176, 1);
    put(7, 180, 3);  // only bit 0 of each word counts
    KeyBinding* table = nullptr;
    ASSERT_EQ(
        XControl_SetStock(25, nullptr, 384, commands.data(), nullptr, 29, nullptr, 0, nullptr, nullptr, 1, 1, &table),
        1);
    ASSERT_TRUE(table);
    EXPECT_EQ(table[0].key, 'V');
    EXPECT_EQ(table[0].modifiers, 0);
    EXPECT_EQ(table[5].key, VK_F1);
    EXPECT_EQ(table[5].modifiers, 3);
    EXPECT_EQ(table[7].modifiers, 4);
    EXPECT_EQ(table[383].key, 0);
    EXPECT_EQ(table[5].strokeCount, 0);
    EXPECT_EQ(XControl_IsTooltipOn(), 1);

    KeyBinding* kept = table;
    // Changing a key makes a rebuild visible: it would bring 'V' back.
    kept[0].key = 'W';
    XControl_SetStock(25, nullptr, 384, commands.data(), nullptr, 29, nullptr, 0, nullptr, nullptr, 1, 0, &kept);
    EXPECT_EQ(kept, table);
    EXPECT_EQ(kept[0].key, 'W');
    EXPECT_EQ(XControl_IsTooltipOn(), 0);
    EXPECT_EQ(Skarnel_FreePtr(table), 1);
}

// With the second argument 1, Shift wins over Ctrl when both are held, and flags reports the
// choice: 8 for no modifier, 1 Shift, 2 Ctrl, 4 Alt. An argument of 0 selects idRight with flag
// 16. flags is reset before the calls so that each value comes from that call alone.
TEST_F(Frame, ButtonCommandFollowsThePhysicalModifierKeys)
{
    XButtonInfo b{};
    b.kind = 2;
    b.idPlain = 395;
    b.idShift = 396;
    b.idCtrl = 397;
    b.idAlt = 398;
    b.idRight = 399;
    uint32_t flags = 0;
    EXPECT_EQ(XControl_ChooseCommand(&b, 1, &flags), 395);
    EXPECT_EQ(flags, 8u);
    Headless_KeyDown(VK_SHIFT);
    Headless_KeyDown(VK_CONTROL);
    flags = 0;
    EXPECT_EQ(XControl_ChooseCommand(&b, 1, &flags), 396);
    EXPECT_EQ(flags, 1u);
    Headless_KeyUp(VK_SHIFT);
    flags = 0;
    EXPECT_EQ(XControl_ChooseCommand(&b, 1, &flags), 397);
    EXPECT_EQ(flags, 2u);
    Headless_KeyUp(VK_CONTROL);
    Headless_KeyDown(VK_MENU);
    flags = 0;
    EXPECT_EQ(XControl_ChooseCommand(&b, 1, &flags), 398);
    EXPECT_EQ(flags, 4u);
    flags = 0;
    // Alt is still down here, yet idRight is returned.
    EXPECT_EQ(XControl_ChooseCommand(&b, 0, &flags), 399);
    EXPECT_EQ(flags, 16u);
    b.kind = 1;
    // Starts at 5 to prove that a button of kind 1 clears the flags as well as returning no
    // command.
    flags = 5;
    EXPECT_EQ(XControl_ChooseCommand(&b, 1, &flags), 0);
    EXPECT_EQ(flags, 0u);
}

TEST_F(Frame, StringsRotateThroughFiveBuffers)
{
    char* first = Skarnel_LoadString(300);
    EXPECT_STREQ(first, "Pilote de Visualisation");
    // These four loads use up the other buffers, so the sixth load overwrites the first. A
    // returned string therefore lasts through four further loads; copy it to keep it longer.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(Skarnel_LoadString(310), first);
    EXPECT_EQ(Skarnel_LoadString(321), first);
    EXPECT_STREQ(first, "Customize...");
}

TEST_F(Frame, NotificationsReachTheHostSynchronously)
{
    // Both are static because a lambda converted to a window procedure cannot capture locals.
    static XNotify seen{};
    static WNDPROC original;
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // The structure is copied while the message is being handled, and everything is passed
            // on to the previous procedure so the host keeps working.
            if (m == XMSG_NOTIFY)
                seen = *reinterpret_cast<XNotify*>(w);
            return CallWindowProc(original, h, m, w, l);
        })));
    XControl_NotifyHost(101, 1234, nullptr, 7);
    // Checked with no message loop in between, so a posted notification would not have arrived
    // yet.
    EXPECT_EQ(seen.code, 101);
    EXPECT_EQ(seen.value, 1234);
    EXPECT_EQ(seen.extra, 7);
}

TEST_F(Frame, AMinimisedHostRunsNoLayoutAndGetsNoSize)
{
    // Drops sizes recorded during set-up, so the single entry expected below can only come from
    // the restore.
    hostSizes().clear();
    SendMessage(host, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_TRUE(hostSizes().empty());
    SendMessage(host, WM_SIZE, SIZE_RESTORED, MAKELPARAM(600, 400));
    ASSERT_EQ(hostSizes().size(), 1u);
    EXPECT_EQ(LOWORD(hostSizes()[0]), 600);
}

TEST_F(Frame, UnregisterGivesTheHostItsProcedureBack)
{
    // Taken while the library's procedure is still installed, to compare with the one left after
    // unregistering.
    WNDPROC sub = reinterpret_cast<WNDPROC>(GetWindowLongPtr(host, GWLP_WNDPROC));
    XControl_DeleteDockWindow();
    XControl_Unregister();
    EXPECT_EQ(pCtrl, nullptr);
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtr(host, GWLP_WNDPROC)), sub);
}

TEST_F(Frame, DragFrameDrawnTwiceLeavesTheScreenAsItWas)
{
    // Pending painting must finish before the first capture, or it would show up as a difference
    // made by the frame.
    UpdateWindow(host);
    Headless_RunUntilIdle();
    vtest::Picture before = vtest::captureScreen();
    for (int thick : {0, 1}) {
        XControl_DrawDragFrame(40, 60, 300, 250, thick);
        vtest::Picture during = vtest::captureScreen();
        EXPECT_GT(vtest::countDifferences(before, during), 0);
        // The second call must repeat the same rectangle and thickness, as it is what erases the
        // first drawing.
        XControl_DrawDragFrame(40, 60, 300, 250, thick);
        EXPECT_EQ(vtest::countDifferences(before, vtest::captureScreen()), 0);
    }
}

}  // namespace
