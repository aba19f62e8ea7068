// The main window's answers: the user-interface library's notifications, menu
// help, the menu refresh and the render-mode combo box; the window as the
// bars leave it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "model/extrema.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/pov.h"

#include "shell/accelerator.h"
#include "shell/initmenu.h"
#include "shell/main.h"

#include "tests/shell/program_fixture.h"
#include "tests/support/picture.h"

namespace {

using shelltest::ProgramTest;

// Runs against the started program. The extra window, receiver, logs its messages, so a test can
// pass it in place of hwndMain and see a command arrive without the program carrying it out.
class MainTest : public ProgramTest {
  protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start());
        // Registers the class that receiver is created from, so it has to come first.
        vtest::registerLoggingClasses(&log);
        receiver =
            CreateWindowEx(0, "VTestWindow", "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    vtest::MessageLog log;
    HWND receiver = nullptr;
};

TEST_F(MainTest, ClosedBarSendsItsPanelCommandWithTheClosedMark)
{
    struct Case {
        LONG_PTR type;
        int command;
    } cases[] = {{1001, 386}, {1101, 367}, {1201, 320}, {1301, 467}, {1401, 361}, {1501, 583}, {1601, 629}, {77, 368}};
    for (const Case& c : cases) {
        // Emptied for each case, so that the count of 1 below belongs to this notice alone.
        log.clear();
        XNotify n{100, c.type, nullptr, 0};
        EXPECT_EQ(Main_OnUINotify(receiver, &n), 0);
        ASSERT_EQ(log.count(WM_COMMAND, receiver), 1u) << c.type;
        for (const auto& e : log.entries)
            if (e.msg == WM_COMMAND) {
                EXPECT_EQ(LOWORD(e.wParam), c.command) << c.type;
                // A menu choice has 0 in this word, so 8000 lets the handler tell a closed bar
                // from a chosen command.
                EXPECT_EQ(HIWORD(e.wParam), 8000) << c.type;
            }
    }
}

TEST_F(MainTest, NotificationsFeedTheHelpContextAndTheCaptionLook)
{
    // For code 101 the type field carries a pointer to the text itself.
    XNotify text{101, reinterpret_cast<LONG_PTR>("Pilote de Visualisation"), nullptr, 0};
    Main_OnUINotify(hwndMain, &text);
    EXPECT_STREQ(szHelpContext, "Pilote de Visualisation");
    XButtonInfo item{};
    // One button with two commands: code 106 describes idPlain, 302, and code 107 describes
    // idRight, 499.
    item.kind = 2;
    item.idPlain = 302;
    item.idRight = 499;
    XNotify press{106, 0, &item, 0};
    Main_OnUINotify(hwndMain, &press);
    EXPECT_STREQ(szHelpContext, "Enregistrer le document");
    XNotify right{107, 0, &item, 0};
    Main_OnUINotify(hwndMain, &right);
    EXPECT_STREQ(szHelpContext, "Enregistrer sous...");
    XNotify none{108, 0, nullptr, 0};
    Main_OnUINotify(hwndMain, &none);
    EXPECT_STREQ(szHelpContext, "");
    XNotify open{102, 0, nullptr, 0}, closed{103, 0, nullptr, 0};
    Main_OnUINotify(hwndMain, &open);
    EXPECT_EQ(bCaptionActivation, 0);
    // Sent between the opening and closing notices, while bCaptionActivation is 0. TRUE lets the
    // deactivation go ahead; FALSE would hold it back.
    EXPECT_EQ(SendMessage(hwndMain, WM_NCACTIVATE, FALSE, 0), TRUE);
    Main_OnUINotify(hwndMain, &closed);
    EXPECT_EQ(bCaptionActivation, 1);
}

TEST_F(MainTest, MenuHelpNamesTheCommandAndRefusesUnknownIds)
{
    SendMessage(hwndMain, WM_MENUSELECT, MAKEWPARAM(537, 0), 0);
    EXPECT_STREQ(szHelpContext, "A propos de Velmora NT");
    // Pop-ups, separators and the dynamic entries say nothing.
    SendMessage(hwndMain, WM_MENUSELECT, MAKEWPARAM(302, MF_POPUP), 0);
    SendMessage(hwndMain, WM_MENUSELECT, MAKEWPARAM(0, 0), 0);
    // Recent documents are numbered from 10000, so this would be the third of them.
    SendMessage(hwndMain, WM_MENUSELECT, MAKEWPARAM(10002, 0), 0);
    // The text of command 537 is still there, which shows that none of the three messages touched
    // it.
    EXPECT_STREQ(szHelpContext, "A propos de Velmora NT");
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
    SendMessage(hwndMain, WM_MENUSELECT, MAKEWPARAM(633, 0), 0);
    // Asserted, because the next two lines read box 0 and need it to exist.
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), "main");
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "361");
}

// "Créer un nouvel environnement" deletes the toolbars: where they were, the
// screen shows what a whole repaint of the window shows, not the old bars.
TEST_F(MainTest, NewEnvironmentRepaintsWhereTheDeletedToolbarsWere)
{
    Headless_AdvanceClock(4000);  // the splash screen goes
    Headless_RunUntilIdle();
    const vtest::Picture before = vtest::captureScreen();
    SendMessage(hwndMain, WM_COMMAND, CMD_ENVIRONMENT_NEW, 0);
    Headless_RunUntilIdle();
    const vtest::Picture shown = vtest::captureScreen();
    // Repaints the whole window, frame and children included, to give the picture that the screen
    // should already have shown.
    RedrawWindow(hwndMain, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Headless_RunUntilIdle();
    const vtest::Picture repainted = vtest::captureScreen();
    // Without a change on the screen, the comparison below would pass and prove nothing.
    EXPECT_GT(vtest::countDifferences(before, shown), 0) << "the bars changed";
    EXPECT_EQ(vtest::countDifferences(shown, repainted), 0);
}

// The pop-up `index` of the menu bar, opened as the menu loop opens it.
HMENU OpenPopup(int index)
{
    HMENU popup = GetSubMenu(GetMenu(hwndMain), index);
    // No menu loop runs here, so the message that refreshes keys and states has to be sent by
    // hand. The high word of 0 says that this is not the system menu.
    SendMessage(hwndMain, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, 0));
    return popup;
}

std::string ItemText(HMENU menu, UINT id)
{
    // Starts empty, so an id that is not in the menu gives an empty string. MF_BYCOMMAND also
    // searches the sub-menus.
    char text[256] = "";
    GetMenuString(menu, id, text, sizeof text, MF_BYCOMMAND);
    return text;
}

using MainMenuTest = MainTest;

TEST_F(MainMenuTest, OpeningAPopupShowsKeysAndStates)
{
    HMENU file = OpenPopup(0);
    EXPECT_EQ(ItemText(file, 302), "&Enregistrer\tCtrl+S");
    EXPECT_EQ(ItemText(file, 300), "&Nouveau\tCtrl+N");
    // Opened again, the key text is not doubled.
    OpenPopup(0);
    EXPECT_EQ(ItemText(file, 302), "&Enregistrer\tCtrl+S");
    // A binding that lost its key leaves the old text.
    int row = -1;
    Command_FindRecord(CMD_FILE_SAVE, &row);
    // The row of a command in the command table is also its index in pKeyBindings.
    pKeyBindings[row] = KeyBinding{};
    OpenPopup(0);
    EXPECT_EQ(ItemText(file, 302), "&Enregistrer\tCtrl+S");
    // Greyed and checked from the dispatcher's answers.
    iLastShow = 1;
    HMENU views = OpenPopup(3);
    HMENU ortho = GetSubMenu(views, 0);
    // The sub-menu needs a message of its own, as it would get when opened.
    SendMessage(hwndMain, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(ortho), MAKELPARAM(0, 0));
    EXPECT_TRUE(GetMenuState(ortho, 327, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(ortho, 328, MF_BYCOMMAND) & MF_CHECKED);
    HMENU tools = OpenPopup(4);
    EXPECT_EQ(ItemText(tools, 605), "Enregistrer une S\xE9quence...\tCtrl+Alt+Maj+R");
    // A command the dispatcher refuses (a tool not built yet) is grey.
    HMENU holder = nullptr;
    UINT refused = 0;
    // A std::function, because the search calls itself for sub-menus. It opens each menu it
    // enters, then stops at the first refused command: once refused is set, the loops at all
    // depths end.
    std::function<void(HMENU, int)> find = [&](HMENU menu, int position) {
        SendMessage(hwndMain, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(position, 0));
        for (int i = 0; i < GetMenuItemCount(menu) && !refused; ++i) {
            if (HMENU sub = GetSubMenu(menu, i)) {
                find(sub, i);
            } else {
                const UINT id = GetMenuItemID(menu, i);
                // Separators have id 0, and GetMenuItemID gives -1 for an entry that opens a
                // sub-menu; neither is a command.
                if (id != 0 && id != UINT(-1) && (Command_Dispatch(hwndMain, int(id), 0, 0, 0, 0) & CMD_DISABLED)) {
                    holder = menu;
                    refused = id;
                }
            }
        }
    };
    find(tools, 4);
    ASSERT_NE(refused, 0u);
    EXPECT_TRUE(GetMenuState(holder, refused, MF_BYCOMMAND) & MF_GRAYED) << refused;
    // A command that is available stays enabled, so the refresh does not simply grey everything.
    EXPECT_FALSE(GetMenuState(file, 302, MF_BYCOMMAND) & MF_GRAYED);
}

TEST_F(MainMenuTest, RecentDocumentsReplaceTheOldOnesAndStopAtAnEmptyEntry)
{
    // The second entry of the first pop-up. It starts with two fixed entries, and the documents
    // follow from position 2.
    HMENU open = GetSubMenu(GetSubMenu(GetMenu(hwndMain), 0), 1);
    const char list[5][256] = {"/a/un.vmw", "/a/deux.vmw", "/a/trois.vmw", "", "/a/cinq.vmw"};
    InitMenu_SetRecentItems(open, list, 5);
    // The empty fourth name ends the list, so the fifth is not added although the count passed is
    // 5.
    EXPECT_EQ(GetMenuItemCount(open), 2 + 3);
    EXPECT_EQ(ItemText(open, 10001), "/a/deux.vmw");
    const char shorter[1][256] = {"/b/seul.vmw"};
    InitMenu_SetRecentItems(open, shorter, 1);
    // The two fixed entries plus one document: the three earlier ones were removed first.
    EXPECT_EQ(GetMenuItemCount(open), 3);
    EXPECT_EQ(GetMenuItemID(open, 2), 10000u);
    EXPECT_EQ(ItemText(open, 10000), "/b/seul.vmw");
    EXPECT_EQ(GetMenuItemID(open, 0), 301u);
}

// Plays the toolbar's part: it owns a combo box and a button record, and hands them to the main
// window with a notice code. 110 fills the list, 109 acts on the selection and 104 leaves the
// closed box with one entry.
class RenderComboTest : public MainTest {
  protected:
    void SetUp() override
    {
        MainTest::SetUp();
        combo = CreateWindowEx(0, "ComboBox", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 110, 200, hwndMain, nullptr,
                               nullptr, nullptr);
        item.kind = 8;
        item.idPlain = 335;
        item.combo = combo;
    }
    std::string Text(int index)
    {
        // Stays empty if the index does not exist, so the tests check the number of entries before
        // they expect an empty text.
        char text[64] = "";
        SendMessage(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
    void Notify(int code)
    {
        XNotify n{code, 0, &item, 0};
        Main_OnUINotify(hwndMain, &n);
    }
    HWND combo = nullptr;
    XButtonInfo item{};
};

TEST_F(RenderComboTest, ListShowsTheModesAndTheClosedBoxTheCurrentOne)
{
    pCurPov->iRenderMode = 11;
    Notify(110);
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(Text(0), "Filaire");
    EXPECT_EQ(Text(4), "OpenGL");
    // Mode 11 is the fifth entry, so the index in the list is not the mode number.
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 4);
    Notify(104);
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(Text(0), "OpenGL");
    // Wireframe with facets has no place in the list: the closed box shows nothing.
    pCurPov->iRenderMode = 10;
    Notify(104);
    // The box does hold an entry, so the empty text below is that entry's own and not a failed
    // read.
    ASSERT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(Text(0), "");
    Notify(110);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), -1);
}

TEST_F(RenderComboTest, ChoosingPostsTheModesCommand)
{
    Notify(110);
    // Handles what is already queued, so that the count below covers the choice alone.
    Headless_RunUntilIdle();
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    Notify(109);
    // Counted before the queue is run, since running it takes the command out. Index 2 posts the
    // painter command, which then sets mode 2.
    EXPECT_EQ(PostedCommands(CMD_RENDER_SOLID_PAINTER), 1);
    Headless_RunUntilIdle();
    EXPECT_EQ(pCurPov->iRenderMode, 2);
    // With no selection there is nothing to post. PM_NOREMOVE and the message range make the check
    // below a mere look at the queue.
    SendMessage(combo, CB_SETCURSEL, WPARAM(-1), 0);
    Notify(109);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
}

}  // namespace
