// Menus: loading and editing, states, and the pop-up and menu-bar loops driven
// with injected mouse and keys.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/menu.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"

namespace {

// One message as it reached the owner window, in order of arrival.
struct Seen {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    // Has to be noted on arrival: once the menu loop has returned, the pop-up is gone and the
    // order can no longer be told.
    bool popupWindowShown;  // whether a pop-up window was on screen when it arrived
};
// Gives the plain window procedure a way to the fixture's vector. It is null outside a test, and
// then nothing is recorded.
std::vector<Seen>* gSeen = nullptr;

LRESULT CALLBACK ownerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Notes only the menu messages and passes every message on, so recording does not change how
    // the window behaves.
    if (gSeen && (msg == WM_INITMENU || msg == WM_INITMENUPOPUP || msg == WM_MENUSELECT || msg == WM_COMMAND)) {
        // "#32768" is the system's window class for pop-up menus. The search covers all top-level
        // windows, not just this owner's.
        HWND popup = FindWindow("#32768", nullptr);
        gSeen->push_back({msg, wParam, lParam, popup && IsWindowVisible(popup)});
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Feeds input to a menu while TrackPopupMenu or the menu bar runs its own loop and the test body
// is blocked. Each idle call runs one step, so the input of one step can be handled before the
// next begins.
struct Script {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    // Static because the hook is a plain function with a context pointer. Once the steps are used
    // up, further idle calls do nothing.
    static void run(void* ctx)
    {
        auto* s = static_cast<Script*>(ctx);
        if (s->next < s->steps.size())
            s->steps[s->next++]();
    }
    void install() { Headless_SetIdleHook(&Script::run, this); }
};

class MenuTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Set before the window is created, so that recording covers the owner's whole life up to
        // TearDown.
        gSeen = &seen;
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = ownerProc;
        wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        wc.lpszClassName = "VMenuTestOwner";
        RegisterClassEx(&wc);
        owner = CreateWindowEx(0, "VMenuTestOwner", "Propri\xE9taire", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400,
                               300, nullptr, nullptr, nullptr, nullptr);
        Headless_RunUntilIdle();
        // The menu is loaded but not attached to the owner. Tests of the bar call SetMenu
        // themselves; the others track its first pop-up directly.
        menu = LoadMenu(nullptr, MAKEINTRESOURCE(60002));
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so that messages sent while windows close are
        // not recorded.
        gSeen = nullptr;
        HeadlessTest::TearDown();  // a window's menu goes with the window
        DestroyMenu(menu);         // refused when it went with its window
    }
    // Level 0 is the first open pop-up and items count from 0, separators included. It works only
    // while that menu is open, so it is called from script steps. Being static, it can be used in
    // lambdas that capture nothing.
    static POINT centre(int level, int item)
    {
        RECT r{};
        EXPECT_TRUE(vctl::openMenuItemRect(level, item, &r)) << "level " << level << " item " << item;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static void clickAt(POINT p)
    {
        // The pointer moves to the item before the click, as a real mouse would, so the menu sees
        // the move first.
        Headless_MouseMove(p.x, p.y);
        Headless_Click(p.x, p.y, 0);
    }
    size_t count(UINT msg) const
    {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const Seen& s : seen)
            n += s.msg == msg;
        return n;
    }
    std::vector<Seen> seen;
    HWND owner = nullptr;
    HMENU menu = nullptr;
};

TEST_F(MenuTest, LoadedMenuKeepsItsItemsAndStates)
{
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    HMENU file = GetSubMenu(menu, 0);
    ASSERT_NE(file, nullptr);
    // An item that opens a pop-up has no command of its own, so its identifier reads as -1.
    EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemID(menu, 1), 2006u);
    ASSERT_EQ(GetMenuItemCount(file), 6);
    char buf[64];
    // The length counts the ampersand and the tab but not the final null: 8 for "&Nouveau", 1 for
    // the tab and 6 for "Ctrl+N" make 15.
    EXPECT_EQ(GetMenuString(file, 2001, buf, sizeof buf, MF_BYCOMMAND), 15);
    EXPECT_STREQ(buf, "&Nouveau\tCtrl+N");
    EXPECT_EQ(GetMenuString(menu, 2002, buf, sizeof buf, MF_BYCOMMAND), 6);  // found inside the pop-up
    EXPECT_STREQ(buf, "&Gris\xE9");
    // The state is tested bit by bit because GetMenuState returns several flags together.
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_TRUE(GetMenuState(file, 2002, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(file, 2003, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(GetMenuState(file, 5, MF_BYPOSITION) & MF_MENUBARBREAK);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(file, 4), 0), 2004u);
    // An unknown identifier gives -1, which has every bit set. A test of a single flag would
    // therefore pass for a missing item.
    EXPECT_EQ(GetMenuState(file, 4242, MF_BYCOMMAND), static_cast<UINT>(-1));
}

TEST_F(MenuTest, EditingItemsAndStates)
{
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    AppendMenu(m, MF_STRING, 10, "dix");
    AppendMenu(m, MF_STRING, 20, "vingt");
    AppendMenu(m, MF_STRING, 30, "trente");
    std::vector<UINT> ids;
    for (int i = 0; i < GetMenuItemCount(m); ++i)
        ids.push_back(GetMenuItemID(m, i));
    EXPECT_EQ(ids, (std::vector<UINT>{0, 10, 20, 30}));
    // EnableMenuItem returns the state before the call, so this line sees the item enabled and the
    // next sees it greyed. -1 means there is no such item.
    EXPECT_EQ(EnableMenuItem(m, 20, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(m, 20, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(m, 99, MF_BYCOMMAND | MF_ENABLED), -1);
    // Position 2 is the item with identifier 20, since the separator takes position 0. The next
    // line reaches the same item by identifier and gets back the check mark set here.
    EXPECT_EQ(CheckMenuItem(m, 2, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(m, 20, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    // Replaces the identifier along with the text, so the item is looked up as 11 from here on.
    ModifyMenu(m, 10, MF_BYCOMMAND | MF_STRING, 11, "onze");
    char buf[16];
    GetMenuString(m, 11, buf, sizeof buf, MF_BYCOMMAND);
    EXPECT_STREQ(buf, "onze");
    HMENU sub = CreatePopupMenu();
    AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sous");
    // The pop-up was appended after four items and so stands at position 4. DeleteMenu destroys
    // the attached menu as well, and a count of -1 shows the handle is dead.
    EXPECT_TRUE(DeleteMenu(m, 4, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(sub), -1);  // deleted with its pop-up
    EXPECT_FALSE(DeleteMenu(m, 4242, MF_BYCOMMAND));
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_EQ(GetMenuItemCount(m), -1);
}

TEST_F(MenuTest, InitMenuPopupComesBeforeThePopupShowsAndAGreyedItemCannotBeChosen)
{
    HMENU file = GetSubMenu(menu, 0);
    Script s;
    // The menu must still be open after this click, or the second step would find no item to
    // click.
    s.steps.push_back([] { clickAt(centre(0, 2)); });  // "&Grisé": nothing happens
    s.steps.push_back([] { clickAt(centre(0, 3)); });  // "Co&ché"
    s.install();
    // Blocks until the menu closes; both steps run inside this call. With TPM_RETURNCMD the result
    // is the chosen identifier, or 0 for none.
    UINT r = static_cast<UINT>(TrackPopupMenu(file, TPM_RETURNCMD | TPM_LEFTALIGN, 100, 100, 0, owner, nullptr));
    EXPECT_EQ(r, 2003u);
    ASSERT_FALSE(seen.empty());
    size_t init = 0;
    // Looks for the first such message, since others may arrive before it. Reaching the end means
    // it never came, and the assertion below stops before reading past the vector.
    while (init < seen.size() && seen[init].msg != WM_INITMENUPOPUP)
        ++init;
    ASSERT_LT(init, seen.size());
    EXPECT_EQ(reinterpret_cast<HMENU>(seen[init].wParam), file);
    EXPECT_FALSE(seen[init].popupWindowShown);
    EXPECT_EQ(count(WM_COMMAND), 0u);  // TPM_RETURNCMD returns the choice instead
    EXPECT_EQ(FindWindow("#32768", nullptr), nullptr);
    // The last WM_MENUSELECT says the menu closed.
    EXPECT_EQ(HIWORD(seen.back().wParam), 0xFFFF);
}

TEST_F(MenuTest, EscapeOnAGreyedItemEndsWithoutAChoice)
{
    HMENU file = GetSubMenu(menu, 0);
    Script s;
    // The refused click leaves the menu open, so it takes Escape to end the loop, with 0 as the
    // result.
    s.steps.push_back([] { clickAt(centre(0, 2)); });
    s.steps.push_back([] { Headless_KeyPress(VK_ESCAPE); });
    s.install();
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
}

TEST_F(MenuTest, KeyboardNavigationMnemonicsAndSubmenus)
{
    HMENU file = GetSubMenu(menu, 0);
    // The keys are pressed first, then the characters typed, all in a single step. A result of 0
    // means nothing was chosen.
    struct Case {
        std::vector<int> keys;
        const char* chars;
        UINT result;
    };
    // Down then Return takes the first item, 2001. A second Down leaves it for something that
    // cannot be chosen. "q" picks 2005 by its letter, "s" opens the submenu where "u" picks 2004,
    // and Up from no selection wraps round to the last item, 2005.
    for (const Case& c : {Case{{VK_DOWN, VK_RETURN}, "", 2001u}, Case{{VK_DOWN, VK_DOWN, VK_RETURN}, "", 0u},
                          Case{{}, "q", 2005u}, Case{{}, "su", 2004u}, Case{{VK_UP, VK_RETURN}, "", 2005u}}) {
        Script s;
        s.steps.push_back([&] {
            for (int vk : c.keys)
                Headless_KeyPress(vk);
            if (*c.chars)
                Headless_TypeText(c.chars);
            // One Escape may close only a submenu, so a second follows to close the pop-up itself.
            Headless_KeyPress(VK_ESCAPE);  // leaves the loop when nothing was chosen
            Headless_KeyPress(VK_ESCAPE);
        });
        s.install();
        EXPECT_EQ(static_cast<UINT>(TrackPopupMenu(file, TPM_RETURNCMD, 10, 10, 0, owner, nullptr)), c.result)
            << c.keys.size() << " keys, chars \"" << c.chars << "\"";
        // Takes the hook away before this case's script is destroyed, then uses up Escapes left
        // over after a choice, which would otherwise close the next case's menu.
        Headless_SetIdleHook(nullptr, nullptr);
        Headless_RunUntilIdle();
    }
}

TEST_F(MenuTest, ChoiceWithoutReturnCmdPostsWmCommand)
{
    HMENU file = GetSubMenu(menu, 0);
    Script s;
    s.steps.push_back([] { clickAt(centre(0, 0)); });
    s.install();
    // Without TPM_RETURNCMD the result only says that the call succeeded; the choice comes as a
    // message to the owner.
    EXPECT_TRUE(TrackPopupMenu(file, TPM_RIGHTBUTTON | TPM_CENTERALIGN | TPM_BOTTOMALIGN, 300, 300, 0, owner, nullptr));
    Headless_SetIdleHook(nullptr, nullptr);
    // The command is posted, not sent, so it reaches ownerProc only when messages are run again.
    Headless_RunUntilIdle();
    ASSERT_EQ(count(WM_COMMAND), 1u);
    for (const Seen& x : seen) {
        if (x.msg == WM_COMMAND) {
            EXPECT_EQ(LOWORD(x.wParam), 2001);
        }
    }
}

TEST_F(MenuTest, AlignmentPlacesThePopupAroundThePoint)
{
    HMENU file = GetSubMenu(menu, 0);
    struct Case {
        UINT flags;
        bool right, bottom;
    };
    // The flags name the edge of the pop-up that lies on the point: with right and bottom
    // alignment it extends left and up from (400, 400).
    for (Case c : {Case{TPM_LEFTALIGN, false, false}, Case{TPM_RIGHTALIGN | TPM_BOTTOMALIGN, true, true}}) {
        RECT placed{};
        Script s;
        s.steps.push_back([&] {
            // Measured inside the step because the window exists only while the menu is open.
            GetWindowRect(vctl::openMenuWindow(0), &placed);
            Headless_KeyPress(VK_ESCAPE);
        });
        s.install();
        TrackPopupMenu(file, c.flags | TPM_RETURNCMD, 400, 400, 0, owner, nullptr);
        EXPECT_EQ(c.right ? placed.right : placed.left, 400);
        EXPECT_EQ(c.bottom ? placed.bottom : placed.top, 400);
    }
}

TEST_F(MenuTest, MenuBarOpensOnAClickAndSendsTheCommand)
{
    ASSERT_TRUE(SetMenu(owner, menu));
    EXPECT_EQ(GetMenu(owner), menu);
    Headless_RunUntilIdle();
    RECT title{};
    // The rectangle is in screen coordinates, so the client origin is converted to the screen
    // before the two are compared.
    ASSERT_TRUE(vctl::menuBarItemRect(owner, 0, &title));
    RECT client;
    GetClientRect(owner, &client);
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    EXPECT_LE(title.bottom, origin.y);  // the bar sits above the client area
    Script s;
    s.steps.push_back([] { clickAt(centre(0, 5)); });  // "&Quitter", in the second column
    s.install();
    // This only injects the click. The bar opens while the following call runs messages, and the
    // script clicks the item from within that menu loop.
    Headless_Click((title.left + title.right) / 2, (title.top + title.bottom) / 2, 0);
    Headless_RunUntilIdle();
    Headless_SetIdleHook(nullptr, nullptr);
    Headless_RunUntilIdle();
    // Exactly one of each: opening the bar and choosing from it must not announce the menu twice.
    EXPECT_EQ(count(WM_INITMENU), 1u);
    EXPECT_EQ(count(WM_INITMENUPOPUP), 1u);
    ASSERT_EQ(count(WM_COMMAND), 1u);
    for (const Seen& x : seen) {
        if (x.msg == WM_COMMAND) {
            EXPECT_EQ(LOWORD(x.wParam), 2005);
        }
    }
}

TEST_F(MenuTest, AltAndAMnemonicOpensTheBar)
{
    SetMenu(owner, menu);
    SetFocus(owner);
    Script s;
    // Typed only once the menu loop is idle, so the letter goes to the open pop-up and not to the
    // owner window.
    s.steps.push_back([] { Headless_TypeText("n"); });
    s.install();
    // Alt stays down while F is pressed, which makes F a mnemonic of the bar. It opens the first
    // pop-up, where "n" chooses 2001.
    Headless_KeyDown(VK_MENU);
    Headless_KeyPress('F');
    Headless_KeyUp(VK_MENU);
    Headless_RunUntilIdle();
    Headless_SetIdleHook(nullptr, nullptr);
    Headless_RunUntilIdle();
    ASSERT_EQ(count(WM_COMMAND), 1u);
    for (const Seen& x : seen) {
        if (x.msg == WM_COMMAND) {
            EXPECT_EQ(LOWORD(x.wParam), 2001);
        }
    }
}

TEST_F(MenuTest, PopupLooksAsItsReference)
{
    HMENU file = GetSubMenu(menu, 0);
    Script s;
    ::testing::AssertionResult matched = ::testing::AssertionFailure();
    // The keys and the capture are separate steps, which leaves the menu a turn of its loop to
    // repaint the highlight. The result starts as a failure, so the test also fails if the capture
    // never runs.
    s.steps.push_back([&] {
        Headless_KeyPress(VK_DOWN);
        Headless_KeyPress(VK_DOWN);
    });
    s.steps.push_back([&] {
        matched =
            vtest::matchesReference(vtest::captureWindow(vctl::openMenuWindow(0)), "platform/controls/popup_menu.png");
        Headless_KeyPress(VK_ESCAPE);
    });
    s.install();
    TrackPopupMenu(file, TPM_RETURNCMD, 20, 20, 0, owner, nullptr);
    EXPECT_TRUE(matched);
}

}  // namespace

namespace {

// A pop-up shows its items from its first paint, before anything moves over it.
TEST_F(MenuTest, PopupOfTheBarIsDrawnWhenItOpens)
{
    ASSERT_TRUE(SetMenu(owner, menu));
    Headless_RunUntilIdle();
    RECT title{};
    ASSERT_TRUE(vctl::menuBarItemRect(owner, 0, &title));
    // Stays at -1 if the step never runs, which fails the check at the end just as an empty pop-up
    // would.
    long dark = -1;
    Script s;
    // Captures at the first idle call, with no key or mouse move sent to the pop-up before it.
    s.steps.push_back([&] {
        const vtest::Picture p = vtest::captureWindow(vctl::openMenuWindow(0));
        // Counts pixels whose three channels are all below 64: black text counts, while a light
        // grey such as 0xC0C0C0 does not.
        dark = 0;
        for (uint32_t v : p.pixels)
            dark += ((v >> 16) & 0xFF) < 64 && ((v >> 8) & 0xFF) < 64 && (v & 0xFF) < 64;
        Headless_KeyPress(VK_ESCAPE);
    });
    s.install();
    Headless_Click((title.left + title.right) / 2, (title.top + title.bottom) / 2, 0);
    Headless_RunUntilIdle();
    Headless_SetIdleHook(nullptr, nullptr);
    // The item texts are drawn in black on the menu's grey.
    EXPECT_GT(dark, 50);
}

}  // namespace
