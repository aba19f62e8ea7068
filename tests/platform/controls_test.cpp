// The standard and common controls driven with injected mouse and keys: what
// they notify, what state they end in, and how they look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"

namespace {

// One message seen by the parent window, flattened so that tests can compare plain integers. What
// code and value mean depends on msg: for WM_DRAWITEM and WM_MEASUREITEM, code holds the control
// type, and for WM_DRAWITEM value packs the item and its state. For tree notifications value is
// the action.
struct Note {
    UINT msg;
    int id;
    int code;   // notification code, or the scroll code of WM_HSCROLL/WM_VSCROLL
    int value;  // scroll position, or NMUPDOWN's iPos
};

// The window procedure is a plain function and can't reach the fixture, so SetUp points this at
// the running test's notes. While it is null, parentProc records nothing and leaves all messages
// to DefWindowProc.
std::vector<Note>* gNotes = nullptr;
// What the parent returns for UDN_DELTAPOS. Nonzero refuses the step. SetUp puts it back to 0, so
// a test that sets it doesn't affect the next one.
LRESULT gDeltaPosAnswer = 0;
// What the parent returns for TCN_SELCHANGING. TRUE keeps the current tab. It is reset in SetUp
// like gDeltaPosAnswer.
LRESULT gSelChangingAnswer = 0;

// Window procedure of the class VCtlTestParent. It first records what controls send, then either
// answers itself (owner drawing, measuring, the two programmable answers, one static's brush) or
// falls through to DefWindowProc. Tests also create further windows of this class, and their
// messages land in the same notes.
LRESULT CALLBACK parentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (gNotes) {
        switch (msg) {
        case WM_COMMAND: gNotes->push_back({msg, LOWORD(wParam), HIWORD(wParam), 0}); break;
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(lParam);
            int value = 0;
            // iPos is the position before the step, not the one being asked for: stepping up from
            // 6 with wrap records 6.
            if (hdr->code == UDN_DELTAPOS)
                value = reinterpret_cast<NMUPDOWN*>(lParam)->iPos;
            // For the expanding codes the action is a TVE_ value such as TVE_EXPAND. For the
            // selection codes it is the cause, such as TVC_BYKEYBOARD.
            if (hdr->code == TVN_ITEMEXPANDING || hdr->code == TVN_ITEMEXPANDED || hdr->code == TVN_SELCHANGING ||
                hdr->code == TVN_SELCHANGED)
                value = static_cast<int>(reinterpret_cast<NMTREEVIEW*>(lParam)->action);
            // A tool registered with LPSTR_TEXTCALLBACK has no text of its own and asks for it
            // here. The copy goes into the structure's own szText buffer, so no pointer has to
            // outlive the call.
            if (hdr->code == TTN_NEEDTEXT)
                std::strcpy(reinterpret_cast<NMTTDISPINFO*>(lParam)->szText, "Aide");
            // Notification codes are unsigned numbers near the top of the range and turn negative
            // as int, which is why the tests cast the constants the same way before comparing. The
            // note is stored before the answers below, so a refused change is recorded too.
            gNotes->push_back({msg, static_cast<int>(hdr->idFrom), static_cast<int>(hdr->code), value});
            if (hdr->code == UDN_DELTAPOS)
                return gDeltaPosAnswer;
            if (hdr->code == TCN_SELCHANGING)
                return gSelChangingAnswer;
            break;
        }
        case WM_DRAWITEM: {
            auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            // Packs item and state into one number: item 1 with ODS_SELECTED (1) gives 1001. The
            // mask keeps the state at 255 or less, so it can't run into the thousands that hold
            // the item.
            gNotes->push_back({msg, static_cast<int>(dis->CtlID), static_cast<int>(dis->CtlType),
                               static_cast<int>(dis->itemID) * 1000 + static_cast<int>(dis->itemState & 0xFF)});
            // A solid fill gives the owner-draw test a pixel colour that can come from nowhere but
            // this handler.
            FillRect(dis->hDC, &dis->rcItem, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            return TRUE;
        }
        case WM_MEASUREITEM: {
            auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            gNotes->push_back({msg, static_cast<int>(mis->CtlID), static_cast<int>(mis->CtlType), 0});
            // The owner-draw test reads this 24 back with LB_GETITEMHEIGHT. The question arrives
            // while the list is being created, so gNotes has to be set by then.
            mis->itemHeight = 24;
            return TRUE;
        }
        case WM_CTLCOLORSTATIC:
            // Limited to the one static with this id, so that the other statics, including those
            // in the reference pictures, keep their default colours.
            if (GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == 143)
                return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // A scroll control passes its handle in lParam, which gives the id. A window's own
            // scroll bar passes null there, so the test for that case matches on the message
            // alone. The cast to short keeps the sign of a negative position.
            gNotes->push_back({msg, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), LOWORD(wParam),
                               static_cast<short>(HIWORD(wParam))});
            break;
        default: break;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Fixture shared by all tests here. It owns a 400 by 300 panel of class VCtlTestParent, puts
// controls on it with make(), drives them with click() and keys(), and reads back what the panel
// recorded through codes() or notes.
class ControlsTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Has to come before the panel is created, so that its procedure is already recording when
        // the first control sends something during its own creation.
        gNotes = &notes;
        gDeltaPosAnswer = 0;
        gSelChangingAnswer = 0;
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = parentProc;
        wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
        wc.lpszClassName = "VCtlTestParent";
        RegisterClassEx(&wc);
        parent = CreateWindowEx(0, "VCtlTestParent", "panel", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                nullptr, nullptr, nullptr);
        // Lets the messages caused by showing the panel run out, so that they don't mix with a
        // test's first injected input.
        Headless_RunUntilIdle();
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so that whatever still reaches the panel
        // during that time is no longer recorded.
        gNotes = nullptr;
        HeadlessTest::TearDown();
    }
    // Creates a visible child of the panel. The id travels in the menu parameter, as Win32 has it
    // for child windows, and comes back in the notes. Notifications sent during creation are
    // recorded as well, so tests that compare exact sequences often clear notes after this call.
    HWND make(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id, DWORD ex = 0)
    {
        HWND c = CreateWindowEx(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return c;
    }
    // A point of a window in screen coordinates, from its client coordinates.
    static POINT at(HWND hwnd, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(hwnd, &p);
        return p;
    }
    // Expects screen coordinates, so pass it the result of at(). The queue is drained before it
    // returns, so checks can follow directly. For a double click the tests call Headless_Click
    // twice instead and drain once afterwards.
    static void click(POINT p)
    {
        Headless_Click(p.x, p.y, 0);
        Headless_RunUntilIdle();
    }
    // Sends the presses one after the other and drains the queue once at the end. It can't hold a
    // modifier down across a press; tests that need Shift or Control do that with Headless_KeyDown
    // and Headless_KeyUp.
    static void keys(std::initializer_list<int> vks)
    {
        for (int vk : vks)
            Headless_KeyPress(vk);
        Headless_RunUntilIdle();
    }
    // Returns the codes of one message from one control in the order they arrived. Comparing the
    // result with a whole vector therefore checks order and count together.
    std::vector<int> codes(UINT msg, int id) const
    {
        std::vector<int> out;
        for (const Note& n : notes)
            if (n.msg == msg && n.id == id)
                out.push_back(n.code);
        return out;
    }
    // Holds at most 255 characters and the terminator; longer text would come back cut.
    static std::string text(HWND hwnd)
    {
        char buf[256];
        GetWindowText(hwnd, buf, sizeof buf);
        return buf;
    }
    std::vector<Note> notes;
    // The panel that make() puts controls on. A test that destroys it has to set this to null and
    // can't call make() afterwards.
    HWND parent = nullptr;
};

// ---- EDIT ------------------------------------------------------------------

TEST_F(ControlsTest, EditWithALimitOfFiveStopsAtFiveAndNotifiesEachChange)
{
    HWND edit = make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 120, 20, 11);
    // Of the seven characters typed below, a to e fit and send one EN_CHANGE apiece. The f is
    // refused with EN_MAXTEXT. The check asks for at least one refusal and leaves open how many
    // are sent.
    SendMessage(edit, EM_LIMITTEXT, 5, 0);
    SetFocus(edit);
    notes.clear();
    Headless_TypeText("abcdefg");
    Headless_RunUntilIdle();
    EXPECT_EQ(text(edit), "abcde");
    int changes = 0, maxText = 0;
    for (int c : codes(WM_COMMAND, 11)) {
        changes += c == EN_CHANGE;
        maxText += c == EN_MAXTEXT;
    }
    EXPECT_EQ(changes, 5);
    EXPECT_GE(maxText, 1);
}

// One run of EditKeysTest: the keys are pressed first, from a caret at offset 0, then typed is
// entered, then text and selection are compared. Equal selStart and selEnd mean a bare caret.
struct EditCase {
    // Becomes the end of the test's name, so it must be unique within the list and made of
    // letters, digits or underscores.
    const char* name;
    const char* initial;
    std::vector<std::pair<int, int>> keys;  // (modifier or 0, key)
    // Null when the case is about the keys alone.
    const char* typed;
    const char* expected;
    int selStart, selEnd;
};

class EditKeysTest : public ControlsTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditKeysTest, KeysEditTheText)
{
    const EditCase& c = GetParam();
    HWND edit = make("EDIT", c.initial, WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 20, 12);
    SetFocus(edit);
    // Fixes the start at offset 0 with nothing selected, since the expected offsets are counted
    // from there.
    SendMessage(edit, EM_SETSEL, 0, 0);
    for (auto [mod, vk] : c.keys) {
        // The modifier is held around a single press and let go before the next pair. Otherwise
        // Shift from a selecting step would still be down for the plain End that follows and would
        // extend the selection.
        if (mod)
            Headless_KeyDown(mod);
        Headless_KeyPress(vk);
        if (mod)
            Headless_KeyUp(mod);
    }
    Headless_RunUntilIdle();
    if (c.typed) {
        Headless_TypeText(c.typed);
        Headless_RunUntilIdle();
    }
    EXPECT_EQ(text(edit), c.expected);
    DWORD a = 0, b = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(static_cast<int>(a), c.selStart);
    EXPECT_EQ(static_cast<int>(b), c.selEnd);
}

// Control+Right on "ab cd" goes from 0 to 3, the start of the next word, so typing X gives "ab
// Xcd" and caret 4. In CopyPaste the plain End drops the selection and puts the caret at 2, so
// pasting appends and gives "abab". In CutLeavesTheRest the a is cut, End goes to 2 in "bc", and
// pasting gives "bca" with caret 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditKeysTest,
    ::testing::Values(EditCase{"ShiftEndSelects", "hello", {{VK_SHIFT, VK_END}}, nullptr, "hello", 0, 5},
                      EditCase{"TypingReplacesSelection", "hello", {{VK_SHIFT, VK_END}}, "x", "x", 1, 1},
                      EditCase{"BackspaceAtEnd", "hello", {{0, VK_END}, {0, VK_BACK}}, nullptr, "hell", 4, 4},
                      EditCase{"DeleteAtStart", "hello", {{0, VK_DELETE}}, nullptr, "ello", 0, 0},
                      EditCase{"CtrlRightJumpsAWord", "ab cd", {{VK_CONTROL, VK_RIGHT}}, "X", "ab Xcd", 4, 4},
                      EditCase{"ShiftLeftThenInsert", "abc", {{0, VK_END}, {VK_SHIFT, VK_LEFT}}, "Z", "abZ", 3, 3},
                      EditCase{"CopyPaste",
                               "ab",
                               {{VK_SHIFT, VK_END}, {VK_CONTROL, 'C'}, {0, VK_END}, {VK_CONTROL, 'V'}},
                               nullptr,
                               "abab",
                               4,
                               4},
                      EditCase{"CutLeavesTheRest",
                               "abc",
                               {{VK_SHIFT, VK_RIGHT}, {VK_CONTROL, 'X'}, {0, VK_END}, {VK_CONTROL, 'V'}},
                               nullptr,
                               "bca",
                               3,
                               3}),
    [](const ::testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

TEST_F(ControlsTest, EditMessagesAndReadOnly)
{
    HWND edit = make("EDIT", "0123456789", WS_BORDER, 10, 10, 200, 20, 13);
    SendMessage(edit, EM_SETSEL, 2, 5);
    DWORD a = 0, b = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 2u);
    EXPECT_EQ(b, 5u);
    // Offsets 2 to 5 cover "234", which becomes "ab". The TRUE makes the replacement undoable;
    // without it the EM_UNDO below would have nothing to take back.
    SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("ab"));
    EXPECT_EQ(text(edit), "01ab56789");
    EXPECT_TRUE(SendMessage(edit, EM_CANUNDO, 0, 0));
    SendMessage(edit, EM_UNDO, 0, 0);
    EXPECT_EQ(text(edit), "0123456789");
    // An end of -1 means the end of the text, reported back as its real length, 10.
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(b, 10u);
    SendMessage(edit, EM_SETREADONLY, TRUE, 0);
    SetFocus(edit);
    // The counter runs on across the test, so the check compares it with its value just before the
    // refused key.
    int beeps = Headless_BeepCount();
    Headless_TypeText("z");
    Headless_RunUntilIdle();
    EXPECT_EQ(text(edit), "0123456789");
    EXPECT_GT(Headless_BeepCount(), beeps);
    // Drops the notes of gaining focus and of the edits above, leaving the loss of focus as the
    // one expected entry.
    notes.clear();
    SetFocus(parent);
    EXPECT_EQ(codes(WM_COMMAND, 13), std::vector<int>{EN_KILLFOCUS});
}

TEST_F(ControlsTest, EditSelectsByDraggingAndWordsByDoubleClick)
{
    HWND edit = make("EDIT", "alpha beta", WS_BORDER, 10, 10, 200, 20, 15);
    RECT rc;
    GetClientRect(edit, &rc);
    // The answer packs x in the low word and y in the high word. Offset 5 is the space after
    // "alpha", so its x is the right edge of the word, and a drag from x 1 to there selects 0 to
    // 5.
    LRESULT end = SendMessage(edit, EM_POSFROMCHAR, 5, 0);
    POINT from = at(edit, 1, rc.bottom / 2), to = at(edit, LOWORD(end), rc.bottom / 2);
    Headless_MouseMove(from.x, from.y);
    Headless_MouseDown(0);
    Headless_MouseMove(to.x, to.y);
    Headless_MouseUp(0);
    Headless_RunUntilIdle();
    DWORD a = 0, b = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 5u);
    // Offset 8 is the t of "beta". A double click there must take the whole word, offsets 6 to 10,
    // wherever in the word it lands.
    LRESULT inBeta = SendMessage(edit, EM_POSFROMCHAR, 8, 0);
    POINT p = at(edit, LOWORD(inBeta), rc.bottom / 2);
    // Two clicks at the same point with no draining between them count as a double click.
    Headless_Click(p.x, p.y, 0);
    Headless_Click(p.x, p.y, 0);
    Headless_RunUntilIdle();
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 6u);
    EXPECT_EQ(b, 10u);
}

TEST_F(ControlsTest, MultipleSelectionListTogglesWithClicksAndSpace)
{
    HWND list = make("LISTBOX", "", LBS_NOTIFY | LBS_MULTIPLESEL | WS_BORDER, 10, 10, 120, 100, 65);
    for (const char* t : {"un", "deux", "trois"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    // The row height depends on the font, so it is asked for. The middle of row i is then at i * h
    // + h / 2.
    int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    click(at(list, 5, h / 2));
    click(at(list, 5, 2 * h + h / 2));
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
    // Row 0 was already selected, so this third click turns it off and leaves row 2 alone.
    click(at(list, 5, h / 2));
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 0, 0), 0);
    // The last click left the caret on row 0, so Down takes it to row 1 and Space selects that,
    // making rows 1 and 2 the two counted below.
    keys({VK_DOWN, VK_SPACE});  // the caret moves without selecting; Space toggles
    EXPECT_EQ(SendMessage(list, LB_GETSEL, 1, 0), 1);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
}

TEST_F(ControlsTest, MultiLineEditCountsLinesAndScrollsToTheCaret)
{
    HWND edit = make("EDIT", "", WS_BORDER | ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, 10, 10, 150, 40, 14);
    SetFocus(edit);
    // Every typed carriage return is stored as two characters, CR and LF, and that shifts all the
    // offsets checked below.
    Headless_TypeText("one\rtwo\rthree\rfour\rfive");
    Headless_RunUntilIdle();
    EXPECT_EQ(text(edit), "one\r\ntwo\r\nthree\r\nfour\r\nfive");
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 2, 0), 10);
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 10, 0), 5);
    EXPECT_GT(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    keys({VK_UP, VK_UP, VK_UP, VK_UP});
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// ---- BUTTON ----------------------------------------------------------------

struct ButtonCase {
    DWORD style;
    int clicks;
    // The state BM_GETCHECK must report once all clicks are done.
    UINT check;
};

class ButtonClickTest : public ControlsTest, public ::testing::WithParamInterface<ButtonCase> {};

// Whatever the style does with its check mark, one click must send exactly one BN_CLICKED, so the
// expected vector is that code repeated clicks times.
TEST_P(ButtonClickTest, ClicksSetTheCheckAndNotify)
{
    const ButtonCase& c = GetParam();
    HWND b = make("BUTTON", "choix", c.style, 10, 10, 100, 20, 21);
    for (int i = 0; i < c.clicks; ++i)
        click(at(b, 5, 10));
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.check));
    EXPECT_EQ(codes(WM_COMMAND, 21), std::vector<int>(static_cast<size_t>(c.clicks), BN_CLICKED));
}

// BS_AUTO3STATE goes unchecked, checked, indeterminate, unchecked, so two clicks end at
// indeterminate and three at the start again. BS_CHECKBOX notifies but leaves its mark to the
// parent, so it stays unchecked. A radio button clicked twice stays checked.
INSTANTIATE_TEST_SUITE_P(
    Styles, ButtonClickTest,
    ::testing::Values(ButtonCase{BS_AUTOCHECKBOX, 1, BST_CHECKED}, ButtonCase{BS_AUTOCHECKBOX, 2, BST_UNCHECKED},
                      ButtonCase{BS_AUTO3STATE, 2, BST_INDETERMINATE}, ButtonCase{BS_AUTO3STATE, 3, BST_UNCHECKED},
                      ButtonCase{BS_CHECKBOX, 1, BST_UNCHECKED}, ButtonCase{BS_AUTORADIOBUTTON, 2, BST_CHECKED},
                      ButtonCase{BS_PUSHBUTTON, 1, BST_UNCHECKED}),
    [](const ::testing::TestParamInfo<ButtonCase>& i) {
        // The name is built from style and clicks alone, so two cases with the same pair would
        // clash.
        return "Style" + std::to_string(i.param.style) + "Clicks" + std::to_string(i.param.clicks);
    });

// WS_GROUP marks the first button of a group: r1 and r2 form one group and other starts the next.
TEST_F(ControlsTest, AutoRadioButtonsUncheckTheirGroupOnly)
{
    HWND r1 = make("BUTTON", "un", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 20, 31);
    HWND r2 = make("BUTTON", "deux", BS_AUTORADIOBUTTON, 10, 35, 80, 20, 32);
    HWND other = make("BUTTON", "autre", BS_AUTORADIOBUTTON | WS_GROUP, 10, 60, 80, 20, 33);
    // The core's creation order is the tab order only inside dialogs: put the three in order.
    SetWindowPos(r1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The second argument is the window to be placed behind, so the two calls chain up to r1, r2,
    // other. With another order WS_GROUP would split the buttons differently.
    SetWindowPos(r2, r1, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(other, r2, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Checked by message before the clicks, so that its mark shows whether a click in the first
    // group reaches across the boundary.
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    click(at(r1, 5, 10));
    click(at(r2, 5, 10));
    EXPECT_EQ(SendMessage(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessage(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(ControlsTest, PushButtonClicksOnlyWhenReleasedInsideOrBySpace)
{
    HWND b = make("BUTTON", "OK", BS_PUSHBUTTON, 10, 10, 80, 24, 41);
    // The second point lies outside the 80 by 24 button but still on the panel. It is given in the
    // button's client coordinates, which may run past its edges.
    POINT in = at(b, 40, 12), out = at(b, 200, 100);
    // The press begins inside and the release comes outside, which must cancel the click. That is
    // why the steps are injected one at a time instead of through click().
    Headless_MouseMove(in.x, in.y);
    Headless_MouseDown(0);
    Headless_MouseMove(out.x, out.y);
    Headless_MouseUp(0);
    Headless_RunUntilIdle();
    EXPECT_TRUE(codes(WM_COMMAND, 41).empty());
    SetFocus(b);
    keys({VK_SPACE});
    EXPECT_EQ(codes(WM_COMMAND, 41), std::vector<int>{BN_CLICKED});
    // The one code counted below is from the Space press; the click on the disabled button must
    // add nothing.
    EnableWindow(b, FALSE);
    click(in);
    EXPECT_EQ(codes(WM_COMMAND, 41).size(), 1u);
}

// ---- STATIC ----------------------------------------------------------------

TEST_F(ControlsTest, StaticNotifiesClicksOnlyWithSsNotify)
{
    // The two differ in SS_NOTIFY alone, so the STN_CLICKED from the second can be put down to
    // that style.
    HWND quiet = make("STATIC", "texte", SS_LEFT, 10, 10, 80, 20, 51);
    HWND loud = make("STATIC", "texte", SS_LEFT | SS_NOTIFY, 10, 40, 80, 20, 52);
    click(at(quiet, 5, 5));
    click(at(loud, 5, 5));
    EXPECT_TRUE(codes(WM_COMMAND, 51).empty());
    EXPECT_EQ(codes(WM_COMMAND, 52), std::vector<int>{STN_CLICKED});
}

// ---- LISTBOX ---------------------------------------------------------------

TEST_F(ControlsTest, SortedListKeepsItsItemDataWithItsItems)
{
    HWND list = make("LISTBOX", "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 10, 10, 120, 100, 61);
    struct Entry {
        const char* text;
        LPARAM data;
    };
    for (Entry e : {Entry{"charlie", 3}, Entry{"alpha", 1}, Entry{"Bravo", 2}, Entry{"delta", 4}}) {
        // In a sorted list the new item can land anywhere, so the data is set through the returned
        // index right away. "alpha" lands at 0 and pushes "charlie" to 1, and the data 3 must move
        // along with it.
        LRESULT i = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.text));
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(i), e.data);
    }
    // The sort ignores case: "Bravo" comes after "alpha", although a capital B is the smaller
    // byte. The data was numbered by sorted place, so row i must hold i + 1.
    const char* order[] = {"alpha", "Bravo", "charlie", "delta"};
    for (int i = 0; i < 4; ++i) {
        char buf[32];
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        EXPECT_STREQ(buf, order[i]);
        EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0), i + 1);
    }
    // With "alpha" gone, "Bravo" and its 2 move up to row 0 and "delta" to row 2. LB_FINDSTRING
    // matches a beginning without regard to case, while the exact form needs the whole text, so
    // "del" fails there. A start of -1 searches from the top.
    SendMessage(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 0, 0), 2);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("DEL")), 2);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("del")), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 7, 0), LB_ERR);
}

TEST_F(ControlsTest, ListSelectionByMouseAndKeysNotifies)
{
    HWND list = make("LISTBOX", "", LBS_NOTIFY | WS_BORDER, 10, 10, 120, 100, 62);
    for (const char* t : {"un", "deux", "trois", "quatre"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    click(at(list, 10, h + h / 2));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    POINT p = at(list, 10, h + h / 2);
    // The item is already selected, so these presses send one LBN_DBLCLK and no further
    // LBN_SELCHANGE. The second LBN_SELCHANGE in the expected list comes from the Down key.
    Headless_Click(p.x, p.y, 0);
    Headless_Click(p.x, p.y, 0);
    Headless_RunUntilIdle();
    keys({VK_DOWN});
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(codes(WM_COMMAND, 62), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_DBLCLK, LBN_SELCHANGE}));
}

TEST_F(ControlsTest, ExtendedSelectionWithShiftAndControl)
{
    HWND list = make("LISTBOX", "", LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_USETABSTOPS | WS_BORDER, 10, 10, 160, 100, 63);
    for (const char* t : {"a\t1", "b\t2", "c\t3", "d\t4"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    int stops[] = {40};
    EXPECT_TRUE(SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops)));
    int h = static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    click(at(list, 5, h / 2));
    // click() drains the queue before the key goes up, so the list handles the press while Shift
    // is still down. The first click set the anchor at row 0, and this one extends the selection
    // to row 2, three rows in all.
    Headless_KeyDown(VK_SHIFT);
    click(at(list, 5, 2 * h + h / 2));
    Headless_KeyUp(VK_SHIFT);
    EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 3);
    Headless_KeyDown(VK_CONTROL);
    // With Control down a click toggles one row and leaves the others, so row 1 drops out and rows
    // 0 and 2 remain.
    click(at(list, 5, h + h / 2));
    Headless_KeyUp(VK_CONTROL);
    int sel[4] = {-1, -1, -1, -1};
    // Stops the test unless two indexes were written, because the entries past them would still be
    // -1.
    ASSERT_EQ(SendMessage(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(sel)), 2);
    EXPECT_EQ(sel[0], 0);
    EXPECT_EQ(sel[1], 2);
    // LB_SETCURSEL belongs to single-selection lists, so here it has to fail and not disturb the
    // selection.
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ControlsTest, SetRedrawFalseDefersPaintingOfAFilledList)
{
    HWND list = make("LISTBOX", "", WS_BORDER | WS_VSCROLL, 10, 10, 120, 60, 64);
    // The list's first paint has to be over before redrawing is turned off. Otherwise an update
    // region left from its creation would make the check below fail.
    Headless_RunUntilIdle();
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < 20; ++i)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ligne"));
    RECT update;
    EXPECT_FALSE(GetUpdateRect(list, &update, FALSE));
    // Turning redraw on again has to invalidate the list, or the items added meanwhile would not
    // appear until something else caused a paint.
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(GetUpdateRect(list, &update, FALSE));
    EXPECT_TRUE(GetWindowLong(list, GWL_STYLE) & WS_VSCROLL);
    // The top index stops where the last item reaches the bottom.
    SendMessage(list, LB_SETTOPINDEX, 19, 0);
    RECT rc;
    GetClientRect(list, &rc);
    // The division counts whole rows only. If four fit, the last usable top index is 20 - 4 = 16,
    // and the request for 19 has to stop there.
    int visible = rc.bottom / static_cast<int>(SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 20 - visible);
}

// ---- COMBOBOX --------------------------------------------------------------

TEST_F(ControlsTest, ChoosingADropDownItemWithTheMouseNotifiesInOrder)
{
    HWND combo = make("COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 10, 120, 120, 71);
    for (const char* t : {"rouge", "vert", "bleu"}) {
        // The data is tied to the index the item received, so "bleu" at index 2 carries 102.
        LRESULT i = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
        SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(i), 100 + i);
    }
    RECT r;
    GetClientRect(combo, &r);
    EXPECT_LT(r.bottom, 40);  // the closed combo keeps the height of its field
    notes.clear();
    // Five pixels from the right edge is on the drop-down arrow.
    click(at(combo, r.right - 5, r.bottom / 2));
    ASSERT_TRUE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    // The open list is a window of its own outside the panel, so it is looked up by class name.
    // This finds the right one because no other combo box exists in this test.
    HWND list = FindWindow("ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(IsWindowVisible(list));
    RECT item;
    // The rectangle comes back in the list's client coordinates, hence at(list, ...) and not
    // at(combo, ...).
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    POINT p = at(list, item.left + 5, (item.top + item.bottom) / 2);
    Headless_MouseMove(p.x, p.y);
    click(p);
    EXPECT_FALSE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(list));
    std::vector<int> seen;
    // Other codes, such as those for focus, are left out, so the check covers the relative order
    // of these three alone.
    for (int c : codes(WM_COMMAND, 71))
        if (c == CBN_DROPDOWN || c == CBN_SELCHANGE || c == CBN_CLOSEUP)
            seen.push_back(c);
    EXPECT_EQ(seen, (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP}));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 2, 0), 102);
    EXPECT_EQ(text(combo), "bleu");
}

TEST_F(ControlsTest, DropDownListKeysAndEscape)
{
    HWND combo = make("COMBOBOX", "", CBS_DROPDOWNLIST | CBS_SORT, 10, 10, 120, 120, 72);
    for (const char* t : {"c", "a", "b"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    SetFocus(combo);
    // Drops the notes of filling and focusing, so the sequence checked at the end starts with the
    // first key.
    notes.clear();
    keys({VK_DOWN});
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    // F4 opens the list and Down highlights index 2, but Escape closes it without taking that
    // over, so the selection is 1 again.
    keys({VK_F4, VK_DOWN, VK_ESCAPE});
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);  // escape keeps the old choice
    keys({VK_F4, VK_DOWN, VK_RETURN});
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    std::vector<int> seen;
    for (int c : codes(WM_COMMAND, 72))
        if (c != CBN_SETFOCUS && c != CBN_KILLFOCUS)
            seen.push_back(c);
    // The first code is Down with the list closed, which selects at once. Next comes the opening
    // ended by Escape, with no CBN_SELCHANGE, and then the one ended by Return, where CBN_SELENDOK
    // precedes CBN_SELCHANGE and CBN_CLOSEUP is last. Moving the highlight in the open list sends
    // nothing to the parent.
    EXPECT_EQ(seen, (std::vector<int>{CBN_SELCHANGE, CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_DROPDOWN,
                                      CBN_SELENDOK, CBN_SELCHANGE, CBN_CLOSEUP}));
}

TEST_F(ControlsTest, DropDownComboWithEditReportsTyping)
{
    HWND combo = make("COMBOBOX", "", CBS_DROPDOWN | CBS_AUTOHSCROLL, 10, 10, 120, 120, 73);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
    SetFocus(combo);
    notes.clear();
    Headless_TypeText("xy");
    Headless_RunUntilIdle();
    EXPECT_EQ(text(combo), "xy");
    int edits = 0;
    for (int c : codes(WM_COMMAND, 73))
        edits += c == CBN_EDITCHANGE;
    // One CBN_EDITCHANGE for each of the two typed characters.
    EXPECT_EQ(edits, 2);
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(text(combo), "alpha");
}

TEST_F(ControlsTest, ComboMovedToAnotherWindowKeepsItsListWhenItsFirstWindowGoes)
{
    // A panel made in one top-level window and moved to another, as a docked
    // bar is when it floats: its combo's items live in the drop-down list.
    HWND panel = CreateWindowEx(0, "VCtlTestParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, parent, nullptr,
                                nullptr, nullptr);
    // Not made with make(), because its parent has to be the movable panel and not the top-level
    // window.
    HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 120, panel,
                                reinterpret_cast<HMENU>(74), nullptr, nullptr);
    for (const char* t : {"un", "deux"})
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessage(combo, CB_SETCURSEL, 1, 0);
    // Dropped and closed once in its first window.
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    HWND other = CreateWindowEx(0, "VCtlTestParent", "other", WS_POPUP | WS_VISIBLE, 300, 100, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    // Moves the panel and the combo inside it, but the drop-down list is not a child of either. A
    // popup is destroyed with its owner, so if the list still belonged to the first window, the
    // next line would take it and the items with it.
    SetParent(panel, other);
    DestroyWindow(parent);
    // The handle is dead from here on, and nulling it keeps later code from using it.
    parent = nullptr;
    Headless_RunUntilIdle();
    ASSERT_TRUE(IsWindow(combo));
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(text(combo), "un");
    SendMessage(combo, CB_SHOWDROPDOWN, TRUE, 0);
    HWND list = FindWindow("ComboLBox", nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsWindowVisible(list));
    SendMessage(combo, CB_SHOWDROPDOWN, FALSE, 0);
    // The list goes with its combo.
    DestroyWindow(other);
    // Destroying the second window destroys the panel and the combo, and the list must not be left
    // behind as a stray popup.
    EXPECT_FALSE(IsWindow(list));
}

// ---- up-down, trackbar, scroll bar, progress ------------------------------------

TEST_F(ControlsTest, UpDownWithWrapAtItsMaximumGoesToItsMinimum)
{
    // Has to be created before the up-down control, since UDS_AUTOBUDDY picks the window that
    // precedes it as its buddy.
    HWND edit = make("EDIT", "", WS_BORDER, 10, 10, 40, 20, 81);
    HWND ud =
        make("msctls_updown32", "", UDS_WRAP | UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 50, 10, 12, 20, 82);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(ud, UDM_GETBUDDY, 0, 0)), edit);
    // This message packs the maximum in the low word and the minimum in the high word, so
    // MAKELONG(6, 0) is the range 0 to 6.
    SendMessage(ud, UDM_SETRANGE, 0, MAKELONG(6, 0));
    SendMessage(ud, UDM_SETPOS, 0, MAKELONG(6, 0));
    EXPECT_EQ(text(edit), "6");
    notes.clear();
    // Near the top of a control 20 pixels high, so on the up arrow. One past 6 wraps to 0, and
    // UDS_SETBUDDYINT writes that into the edit.
    click(at(ud, 6, 3));
    EXPECT_EQ(LOWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 0);
    EXPECT_EQ(text(edit), "0");
    // Writing the number into the edit makes it send its own WM_COMMAND codes. With those removed,
    // the first two notes are the up-down's own: first the question with the old position 6, then
    // the scroll message with the new position 0.
    std::erase_if(notes, [](const Note& n) { return n.msg == WM_COMMAND; });
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0].msg, static_cast<UINT>(WM_NOTIFY));
    EXPECT_EQ(notes[0].code, static_cast<int>(UDN_DELTAPOS));
    EXPECT_EQ(notes[0].value, 6);
    EXPECT_EQ(notes[1].msg, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(notes[1].code, SB_THUMBPOSITION);
    EXPECT_EQ(notes[1].value, 0);
    // Down arrow in the buddy steps back around.
    SetFocus(edit);
    // UDS_ARROWKEYS lets the up-down take arrow keys pressed in its buddy. One below 0 wraps to 6.
    keys({VK_DOWN});
    EXPECT_EQ(text(edit), "6");
    // A parent that refuses the change keeps the position.
    gDeltaPosAnswer = 1;
    // This is the down arrow, which would step to 5; the parent's nonzero answer to UDN_DELTAPOS
    // keeps it at 6.
    click(at(ud, 6, 17));
    EXPECT_EQ(LOWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 6);
}

TEST_F(ControlsTest, UpDownWithoutWrapStopsAtItsEnds)
{
    HWND edit = make("EDIT", "", WS_BORDER, 10, 10, 40, 20, 83);
    HWND ud = make("msctls_updown32", "", UDS_SETBUDDYINT, 50, 10, 12, 20, 84);
    SendMessage(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    // Here the minimum is wParam and the maximum lParam, the other way round from the packed
    // UDM_SETRANGE.
    SendMessage(ud, UDM_SETRANGE32, 0, 6);
    SendMessage(ud, UDM_SETPOS32, 0, 6);
    // The position is already the maximum, and without UDS_WRAP the up arrow has nowhere to go.
    click(at(ud, 6, 3));
    EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, 0), 6);
    SetWindowText(edit, "abc");
    BOOL failed = FALSE;
    // The position is read from the buddy's text. "abc" is no number, and that is reported through
    // the BOOL that lParam points to.
    SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&failed));
    EXPECT_TRUE(failed);
}

TEST_F(ControlsTest, TrackbarKeysAndMouseSendScrollCodes)
{
    HWND tb = make("msctls_trackbar32", "", TBS_AUTOTICKS, 10, 10, 200, 40, 91);
    // The low word is the minimum here, the reverse of UDM_SETRANGE, so this is 0 to 10.
    SendMessage(tb, TBM_SETRANGE, TRUE, MAKELONG(0, 10));
    SendMessage(tb, TBM_SETPAGESIZE, 0, 3);
    SetFocus(tb);
    notes.clear();
    // The position goes 0, 1, then 4 by the page size of 3, then 10, then 0.
    keys({VK_RIGHT, VK_NEXT, VK_END, VK_HOME});
    std::vector<int> scroll;
    // TB_ENDTRACK, which closes a key press, is left out so that the steps themselves can be
    // compared.
    for (int c : codes(WM_HSCROLL, 91))
        if (c != TB_ENDTRACK)
            scroll.push_back(c);
    EXPECT_EQ(scroll, (std::vector<int>{TB_LINEDOWN, TB_PAGEDOWN, TB_BOTTOM, TB_TOP}));
    EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 0);
    RECT thumb;
    SendMessage(tb, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    RECT channel;
    SendMessage(tb, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    notes.clear();
    POINT grab = at(tb, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
    // Twenty pixels past the end of the channel, so the drag also shows that the position stops at
    // 10.
    POINT end = at(tb, channel.right + 20, (thumb.top + thumb.bottom) / 2);
    Headless_MouseMove(grab.x, grab.y);
    Headless_MouseDown(0);
    Headless_MouseMove(end.x, end.y);
    Headless_MouseUp(0);
    Headless_RunUntilIdle();
    EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 10);
    // A drag may send any number of TB_THUMBTRACK codes, so the checks count back from the end.
    // This assertion keeps those indexes within the vector.
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes[notes.size() - 3].code, TB_THUMBTRACK);
    EXPECT_EQ(notes[notes.size() - 2].code, TB_THUMBPOSITION);
    EXPECT_EQ(notes[notes.size() - 2].value, 10);
    EXPECT_EQ(notes.back().code, TB_ENDTRACK);
    // A press on the channel before the thumb pages back.
    click(at(tb, channel.left + 2, (channel.top + channel.bottom) / 2));
    // One page back from 10: 10 - 3 = 7.
    EXPECT_EQ(SendMessage(tb, TBM_GETPOS, 0, 0), 7);
}

TEST_F(ControlsTest, VerticalTrackbarReportsThroughWmVscroll)
{
    HWND tb = make("msctls_trackbar32", "", TBS_VERT, 10, 10, 40, 150, 92);
    SetFocus(tb);
    keys({VK_DOWN});
    // Compares the first code alone, since a closing TB_ENDTRACK may follow it.
    EXPECT_EQ(codes(WM_VSCROLL, 92).front(), TB_LINEDOWN);
    EXPECT_TRUE(codes(WM_HSCROLL, 92).empty());
}

TEST_F(ControlsTest, ScrollBarControlArrowsAndRange)
{
    HWND sb = make("SCROLLBAR", "", SBS_VERT, 10, 10, 16, 120, 93);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 95, 0};
    // With a range of 0 to 99 and a page of 10, the highest position is 99 - 10 + 1 = 90, so the
    // requested 95 becomes 90.
    EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 90);  // the position stops where the page ends
    notes.clear();
    // Near the lower end of a bar 120 pixels long, so on the down arrow. The press and its release
    // give the two codes checked below.
    click(at(sb, 8, 115));
    EXPECT_EQ(codes(WM_VSCROLL, 93), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(SendMessage(sb, SBM_GETPOS, 0, 0), 90);
    int lo = -1, hi = -1;
    GetScrollRange(sb, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 99);
}

TEST_F(ControlsTest, ProgressBarClampsAndSteps)
{
    HWND pb = make("msctls_progress32", "", 0, 10, 10, 150, 18, 94);
    SendMessage(pb, PBM_SETRANGE32, 0, 50);
    SendMessage(pb, PBM_SETSTEP, 20, 0);
    SendMessage(pb, PBM_STEPIT, 0, 0);
    SendMessage(pb, PBM_STEPIT, 0, 0);
    EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), 40);
    // PBM_DELTAPOS and PBM_SETPOS return the position before the change. Here that is 40, while
    // the new position, 140, is cut to the maximum of 50. Later -5 returns 50 and ends at 0.
    EXPECT_EQ(SendMessage(pb, PBM_DELTAPOS, 100, 0), 40);
    EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), 50);
    EXPECT_EQ(SendMessage(pb, PBM_SETPOS, static_cast<WPARAM>(-5), 0), 50);
    EXPECT_EQ(SendMessage(pb, PBM_GETPOS, 0, 0), 0);
}

// ---- tree view, tab control, tooltips, image lists -------------------------------

HTREEITEM addItem(HWND tree, HTREEITEM parent, const char* text, LPARAM data, HTREEITEM after = TVI_LAST)
{
    // The mask tells the tree which fields are filled in; here they are the text and the caller's
    // value. The returned handle identifies the item in later messages.
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<char*>(text);
    ins.item.lParam = data;
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
}

TEST_F(ControlsTest, TreeItemExpandedByAClickOnItsButtonNotifies)
{
    HWND tree =
        make("SysTreeView32", "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER, 10, 10, 200, 150, 101);
    HTREEITEM layers = addItem(tree, TVI_ROOT, "Calques", 1);
    HTREEITEM first = addItem(tree, layers, "Calque 1", 2);
    addItem(tree, TVI_ROOT, "Objets", 3);
    RECT row{};
    // The message reads the item from the same memory that it then fills with the rectangle. FALSE
    // asks for the whole row, not just the text.
    memcpy(&row, &layers, sizeof layers);  // the item goes in the rectangle's first bytes
    ASSERT_TRUE(SendMessage(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row)));
    // Find the button along the row with hit tests.
    int buttonX = -1;
    // The button's place depends on the tree's own layout, so it is searched for along the middle
    // of the row. The two pixels added move the point off the button's edge. If no button is
    // found, buttonX stays -1 and the assertion below stops the test.
    for (int x = 0; x < 40 && buttonX < 0; ++x) {
        TVHITTESTINFO ht{{x, (row.top + row.bottom) / 2}, 0, nullptr};
        SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht));
        if (ht.flags & TVHT_ONITEMBUTTON)
            buttonX = x + 2;
    }
    ASSERT_GE(buttonX, 0);
    // While the branch is closed its child is not counted as visible, so the next visible item is
    // the next sibling.
    EXPECT_EQ(SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(layers)),
              SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(layers)));
    notes.clear();
    click(at(tree, buttonX, (row.top + row.bottom) / 2));
    std::vector<std::pair<int, int>> tv;
    for (const Note& n : notes)
        if (n.msg == WM_NOTIFY &&
            (n.code == static_cast<int>(TVN_ITEMEXPANDING) || n.code == static_cast<int>(TVN_ITEMEXPANDED)))
            tv.push_back({n.code, n.value});
    EXPECT_EQ(tv, (std::vector<std::pair<int, int>>{{static_cast<int>(TVN_ITEMEXPANDING), TVE_EXPAND},
                                                    {static_cast<int>(TVN_ITEMEXPANDED), TVE_EXPAND}}));
    TVITEM it{};
    it.mask = TVIF_STATE;
    it.hItem = layers;
    it.stateMask = TVIS_EXPANDED;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_TRUE(it.state & TVIS_EXPANDED);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(
                  SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(layers))),
              first);
    // The same click collapses it again.
    click(at(tree, buttonX, (row.top + row.bottom) / 2));
    // The structure is used again: mask, item and stateMask are still set, and the reply
    // overwrites the state.
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
    EXPECT_FALSE(it.state & TVIS_EXPANDED);
}

TEST_F(ControlsTest, TreeSortedInsertItemDataBoldStateAndSelection)
{
    HWND tree = make("SysTreeView32", "", TVS_HASBUTTONS | TVS_LINESATROOT, 10, 10, 200, 150, 102);
    HTREEITEM root = addItem(tree, TVI_ROOT, "racine", 0);
    // TVI_SORT places each item by its text without regard to case. The numbers were given in
    // sorted order, so reading back 1, 2, 3 shows that the data stayed with its item.
    for (auto [t, d] : {std::pair{"moyen", 2}, std::pair{"Bas", 1}, std::pair{"zenith", 3}})
        addItem(tree, root, t, d, TVI_SORT);
    std::vector<std::string> names;
    std::vector<LPARAM> data;
    // Starts at the first child and follows the siblings until the tree returns null.
    for (auto h = reinterpret_cast<HTREEITEM>(
             SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
         h;
         h = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h)))) {
        char buf[32];
        TVITEM it{};
        it.mask = TVIF_TEXT | TVIF_PARAM;
        it.hItem = h;
        // The caller supplies the buffer for the text, and cchTextMax limits what is written into
        // it.
        it.pszText = buf;
        it.cchTextMax = sizeof buf;
        SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it));
        names.push_back(buf);
        data.push_back(it.lParam);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Bas", "moyen", "zenith"}));
    EXPECT_EQ(data, (std::vector<LPARAM>{1, 2, 3}));
    TVITEM bold{};
    bold.mask = TVIF_STATE;
    bold.hItem = root;
    bold.state = TVIS_BOLD;
    bold.stateMask = TVIS_BOLD;
    SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&bold));
    // Cleared before reading back, so that a bold bit found afterwards must have come from the
    // tree.
    bold.state = 0;
    SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&bold));
    EXPECT_TRUE(bold.state & TVIS_BOLD);
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 4);
    // Selection by program, then by keyboard into the expanded branch.
    SetFocus(tree);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(root));
    // Selecting by program also reports a change. Clearing here leaves the keyboard's report as
    // the only one.
    notes.clear();
    // Right opens the root without moving the selection, and Down then goes to its first child.
    // That is why a single TVN_SELCHANGED is expected from two keys.
    keys({VK_RIGHT, VK_DOWN});
    std::vector<int> actions;
    for (const Note& n : notes)
        if (n.code == static_cast<int>(TVN_SELCHANGED))
            actions.push_back(n.value);
    EXPECT_EQ(actions, std::vector<int>{TVC_BYKEYBOARD});
    HTREEITEM sel = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    EXPECT_EQ(sel, reinterpret_cast<HTREEITEM>(
                       SendMessage(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root))));
    // Collapsing the branch brings the selection up to it.
    keys({VK_LEFT, VK_LEFT});
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)), root);
    // Deleting announces every item, and a deleted item's handle is refused afterwards.
    notes.clear();
    // Deleting the root takes its three children with it, so four notifications are expected.
    SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(root));
    int deleted = 0;
    for (const Note& n : notes)
        deleted += n.code == static_cast<int>(TVN_DELETEITEM);
    EXPECT_EQ(deleted, 4);
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
    TVITEM stale{};
    stale.mask = TVIF_PARAM;
    stale.hItem = root;
    EXPECT_FALSE(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&stale)));
}

TEST_F(ControlsTest, TabsChangeByClickAndSkipDisabledTabs)
{
    HWND tabs = make("SysTabControl32", "", 0, 10, 10, 300, 150, 111);
    for (const char* t : {"G\xE9n\xE9ral", "Unit\xE9s", "Grille"}) {
        TCITEM it{};
        it.mask = TCIF_TEXT;
        it.pszText = const_cast<char*>(t);
        // Inserting at the current count appends, so the tabs keep the order of the list.
        SendMessage(tabs, TCM_INSERTITEM, static_cast<WPARAM>(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0)),
                    reinterpret_cast<LPARAM>(&it));
    }
    TCITEM off{};
    off.mask = TCIF_STATE;
    off.dwState = TCIS_DISABLED;
    off.dwStateMask = TCIS_DISABLED;
    // The state mask limits the change to the disabled bit of tab 1.
    SendMessage(tabs, TCM_SETITEM, 1, reinterpret_cast<LPARAM>(&off));
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    // Gives the middle of a tab in screen coordinates, ready for click(). Tab widths follow their
    // text, so the place is asked for each time.
    auto tabCentre = [&](int i) {
        RECT r;
        SendMessage(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        return at(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    notes.clear();
    click(tabCentre(1));
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    click(tabCentre(2));
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 2);
    std::vector<int> tc;
    for (const Note& n : notes)
        if (n.code == static_cast<int>(TCN_SELCHANGING) || n.code == static_cast<int>(TCN_SELCHANGE))
            tc.push_back(n.code);
    // One pair in all: the click on the disabled tab must not even ask the parent.
    EXPECT_EQ(tc, (std::vector<int>{static_cast<int>(TCN_SELCHANGING), static_cast<int>(TCN_SELCHANGE)}));
    keys({VK_LEFT});  // over the disabled tab to the first
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    gSelChangingAnswer = TRUE;  // the parent refuses to leave the page
    click(tabCentre(2));
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    // FALSE turns the control's whole rectangle into the page area below the tabs, so the top must
    // move down by more than 10.
    RECT page{0, 0, 300, 150};
    SendMessage(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    EXPECT_GT(page.top, 10);
}

TEST_F(ControlsTest, TooltipAsksItsTextAndShowsAfterTheInitialDelay)
{
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, "tooltips_class32", nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 10, 10,
                              parent, nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = parent;
    // The tool's id, which arrives in parentProc as idFrom and is used below to pick out the
    // tooltip's notes.
    ti.uId = 7;
    // In client coordinates of the parent: the point (30, 30) used below is inside, and (200, 200)
    // is outside.
    ti.rect = {20, 20, 80, 60};
    ti.lpszText = LPSTR_TEXTCALLBACK;
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    SendMessage(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 300);
    EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 300);
    POINT inside = at(parent, 30, 30);
    Headless_MouseMove(inside.x, inside.y);
    // This tool has no TTF_SUBCLASS, so the tooltip doesn't see the parent's mouse messages, and
    // the test has to hand it the move itself.
    MSG m{parent, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30), 0, inside};
    SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    // After 200 ms the 300 ms delay is still running; the second 200 brings it to 400 and the tip
    // must be up.
    Headless_RunFor(200);
    EXPECT_FALSE(IsWindowVisible(tip));
    Headless_RunFor(200);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(text(tip), "Aide");
    std::vector<int> tt;
    for (const Note& n : notes)
        if (n.id == 7)
            tt.push_back(n.code);
    EXPECT_EQ(tt, (std::vector<int>{static_cast<int>(TTN_NEEDTEXT), static_cast<int>(TTN_SHOW)}));
    Headless_RunFor(6000);  // the automatic pop
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(notes.back().code, static_cast<int>(TTN_POP));
    // Outside every tool, or deactivated, nothing shows.
    MSG away{parent, WM_MOUSEMOVE, 0, MAKELPARAM(200, 200), 0, {}};
    SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&away));
    SendMessage(tip, TTM_ACTIVATE, FALSE, 0);
    // Moves back into the tool after having left it, which would start the delay again if the
    // tooltip were still active. The 1000 ms that follow are well past the 300 of the delay.
    SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    Headless_RunFor(1000);
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ControlsTest, TooltipOfASubclassedWindowTool)
{
    HWND button = make("BUTTON", "OK", BS_PUSHBUTTON, 100, 100, 80, 24, 121);
    HWND tip = CreateWindowEx(WS_EX_TOPMOST, "tooltips_class32", nullptr, WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                              nullptr, nullptr);
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND makes uId a window handle and the whole window the tool, so no rectangle is
    // set. TTF_SUBCLASS lets the tooltip watch that window's messages itself, so unlike the test
    // above nothing is relayed.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = parent;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = const_cast<char*>("Valider");
    SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    POINT p = at(button, 10, 10);
    Headless_MouseMove(p.x, p.y);
    // No delay is set in this test, so the time has to cover the default initial one.
    Headless_RunFor(600);
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(text(tip), "Valider");
    click(p);  // a press hides the tip, and the button still works
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(codes(WM_COMMAND, 121), std::vector<int>{BN_CLICKED});
}

TEST_F(ControlsTest, TreeAndTabsLookAsTheirReference)
{
    HWND tabs = make("SysTabControl32", "", 0, 5, 5, 390, 290, 131);
    for (const char* t : {"Arbre", "Autre", "Gris\xE9"}) {
        TCITEM it{};
        it.mask = TCIF_TEXT;
        it.pszText = const_cast<char*>(t);
        // Index 9 is always past the end, which appends the tab. The third one is therefore index
        // 2, the one disabled below.
        SendMessage(tabs, TCM_INSERTITEM, 9, reinterpret_cast<LPARAM>(&it));
    }
    TCITEM off{};
    off.mask = TCIF_STATE;
    off.dwState = off.dwStateMask = TCIS_DISABLED;
    SendMessage(tabs, TCM_SETITEM, 2, reinterpret_cast<LPARAM>(&off));
    // The tree never gets the focus here, so TVS_SHOWSELALWAYS is needed for the selected item to
    // be drawn as selected.
    HWND tree = make("SysTreeView32", "", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 20, 40,
                     200, 200, 132, WS_EX_CLIENTEDGE);
    HTREEITEM layers = addItem(tree, TVI_ROOT, "Calques", 0);
    HTREEITEM one = addItem(tree, layers, "Calque 1", 0);
    addItem(tree, layers, "Calque 2", 0);
    HTREEITEM objects = addItem(tree, TVI_ROOT, "Objets", 0);
    // Gives the second branch a child and so a button. That branch stays closed while the first is
    // expanded, so the picture contains both kinds of button.
    addItem(tree, objects, "Cube", 0);
    TVITEM bold{};
    bold.mask = TVIF_STATE;
    bold.hItem = one;
    bold.state = bold.stateMask = TVIS_BOLD;
    SendMessage(tree, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&bold));
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(layers));
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(one));
    Headless_RunUntilIdle();
    EXPECT_TRUE(vtest::matchesReference(vtest::captureWindow(parent), "platform/controls/tree_tabs.png"));
    DestroyWindow(tree);
}

TEST_F(ControlsTest, OwnerDrawnItemsAndParentColours)
{
    HWND button = make("BUTTON", "", BS_OWNERDRAW, 10, 10, 60, 24, 141);
    HWND list = make("LISTBOX", "", LBS_OWNERDRAWFIXED | LBS_NOTIFY, 80, 10, 100, 100, 142);
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 24);  // measured by the parent
    SendMessage(list, LB_ADDSTRING, 0, 501);
    SendMessage(list, LB_ADDSTRING, 0, 502);
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 1, 0), 502);  // without LBS_HASSTRINGS the value is the item
    SendMessage(list, LB_SETCURSEL, 1, 0);
    HWND label = make("STATIC", "blanc", SS_LEFT, 200, 10, 60, 20, 143);
    // Everything before the paint is dropped, including the measuring, so that each item and the
    // button are expected exactly once below.
    notes.clear();
    UpdateWindow(parent);
    Headless_RunUntilIdle();
    std::vector<std::pair<int, int>> drawn;
    for (const Note& n : notes)
        if (n.msg == WM_DRAWITEM)
            drawn.push_back({n.code, n.value});
    // Sorting takes the order of painting out of the comparison. The expected list follows the
    // numeric values, ODT_LISTBOX before ODT_BUTTON; 1000 plus ODS_SELECTED is item 1, selected.
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn,
              (std::vector<std::pair<int, int>>{{static_cast<int>(ODT_LISTBOX), 0},
                                                {static_cast<int>(ODT_LISTBOX), 1000 + static_cast<int>(ODS_SELECTED)},
                                                {static_cast<int>(ODT_BUTTON), 0}}));
    HDC hdc = GetDC(label);
    // Near the lower right corner of the 60 by 20 label, clear of its left-aligned text, so the
    // pixel shows the background.
    EXPECT_EQ(GetPixel(hdc, 58, 18), RGB(255, 255, 255));  // the parent's brush
    ReleaseDC(label, hdc);
    hdc = GetDC(button);
    EXPECT_EQ(GetPixel(hdc, 30, 12), RGB(0, 0, 0));  // what the parent drew
    ReleaseDC(button, hdc);
}

TEST_F(ControlsTest, WindowScrollBarArrowSendsLineScroll)
{
    // Made with the panel's class, so its own WM_VSCROLL goes through parentProc and is recorded.
    HWND w = CreateWindowEx(0, "VCtlTestParent", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 20, 20, 150, 120,
                            parent, reinterpret_cast<HMENU>(151), nullptr, nullptr);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 50, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &si, TRUE);
    Headless_RunUntilIdle();
    RECT client;
    GetClientRect(w, &client);
    // The bar lies outside the client area, to its right, so the x runs past client.right on
    // purpose. Five pixels above the bottom is on the down arrow.
    POINT arrow = at(w, client.right + 8, client.bottom - 5);
    notes.clear();
    Headless_Click(arrow.x, arrow.y, 0);
    Headless_RunUntilIdle();
    std::vector<int> v;
    for (const Note& n : notes)
        if (n.msg == WM_VSCROLL)
            v.push_back(n.code);
    EXPECT_EQ(v, (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    si.fMask = SIF_POS;
    GetScrollInfo(w, SB_VERT, &si);
    EXPECT_EQ(si.nPos, 0);  // the window moves its own position
    // Returns the position before the change, 0. The range 0 to 50 with a page of 10 allows at
    // most 50 - 10 + 1 = 41, so 100 becomes 41.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 100, TRUE), 0);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 41);
}

// ---- classes and looks ------------------------------------------------------

LRESULT CALLBACK countingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The edit's own procedure, to which countingProc passes every message. It must be set before the
// subclassed window receives its next message.
WNDPROC gOriginal = nullptr;
int gSubclassCalls = 0;
// Counts typed characters and changes nothing else, so the edit goes on working underneath.
LRESULT CALLBACK countingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR)
        ++gSubclassCalls;
    return CallWindowProc(gOriginal, hwnd, msg, wParam, lParam);
}

TEST_F(ControlsTest, EveryClassIsRegisteredAndCanBeSubclassed)
{
    for (const char* cls :
         {"BUTTON", "STATIC", "EDIT", "LISTBOX", "COMBOBOX", "SCROLLBAR", "msctls_trackbar32", "msctls_updown32",
          "msctls_progress32", "SysTabControl32", "SysTreeView32", "tooltips_class32", "#32770"}) {
        // Each window is destroyed before the next is made, so they can share the id 99.
        HWND c = make(cls, "", 0, 0, 0, 50, 20, 99);
        ASSERT_NE(c, nullptr) << cls;
        char name[64];
        GetClassName(c, name, sizeof name);
        EXPECT_STREQ(name, cls);
        DestroyWindow(c);
    }
    HWND edit = make("EDIT", "", WS_BORDER, 10, 10, 80, 20, 98);
    gSubclassCalls = 0;
    gOriginal =
        reinterpret_cast<WNDPROC>(SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countingProc)));
    SetFocus(edit);
    Headless_TypeText("abc");
    Headless_RunUntilIdle();
    // One WM_CHAR for each of the three letters. The text check that follows shows that they also
    // reached the original procedure.
    EXPECT_EQ(gSubclassCalls, 3);
    EXPECT_EQ(text(edit), "abc");
}

TEST_F(ControlsTest, PanelLooksAsItsReference)
{
    make("BUTTON", "Coch\xE9", BS_AUTOCHECKBOX, 10, 10, 100, 18, 1);
    // The handle isn't kept, so the control is reached through its id, which must match the last
    // argument of the make() call above.
    SendDlgItemMessage(parent, 1, BM_SETCHECK, BST_CHECKED, 0);
    make("BUTTON", "Partiel", BS_AUTO3STATE, 10, 30, 100, 18, 2);
    SendDlgItemMessage(parent, 2, BM_SETCHECK, BST_INDETERMINATE, 0);
    make("BUTTON", "Radio", BS_AUTORADIOBUTTON, 10, 50, 100, 18, 3);
    SendDlgItemMessage(parent, 3, BM_SETCHECK, BST_CHECKED, 0);
    make("BUTTON", "Gris\xE9", BS_PUSHBUTTON | WS_DISABLED, 10, 75, 80, 24, 4);
    // The literal is split because f is a hexadecimal digit: written in one piece, the escape
    // would run on as \xE9fa.
    make("BUTTON",
         "D\xE9"
         "faut",
         BS_DEFPUSHBUTTON, 100, 75, 80, 24, 5);
    make("BUTTON", "Groupe", BS_GROUPBOX, 200, 5, 190, 100, 6);
    make("STATIC", "Droite", SS_RIGHT, 210, 25, 170, 16, 7);
    make("STATIC", "", SS_ETCHEDHORZ, 210, 50, 170, 2, 8);
    HWND edit = make("EDIT", "s\xE9lection", ES_AUTOHSCROLL, 10, 110, 120, 20, 9, WS_EX_CLIENTEDGE);
    HWND list = make("LISTBOX", "", LBS_NOTIFY, 10, 140, 120, 70, 10, WS_EX_CLIENTEDGE);
    for (const char* t : {"un", "deux", "trois"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    HWND combo = make("COMBOBOX", "", CBS_DROPDOWNLIST, 150, 110, 120, 100, 11);
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("choix"));
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    HWND tb = make("msctls_trackbar32", "", TBS_AUTOTICKS, 150, 140, 160, 36, 12);
    SendMessage(tb, TBM_SETRANGE, TRUE, MAKELONG(0, 8));
    SendMessage(tb, TBM_SETPOS, TRUE, 3);
    HWND pb = make("msctls_progress32", "", 0, 150, 185, 160, 16, 13);
    SendMessage(pb, PBM_SETPOS, 45, 0);
    make("msctls_updown32", "", 0, 320, 140, 14, 24, 14);
    make("SCROLLBAR", "", SBS_HORZ, 150, 210, 160, 16, 15);
    // Focus and a selection of the first three characters are part of the picture, so this comes
    // after all controls exist and just before the capture.
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, 3);
    Headless_RunUntilIdle();
    EXPECT_TRUE(vtest::matchesReference(vtest::captureWindow(parent), "platform/controls/controls_panel.png"));
}

}  // namespace
