// The toolbar set-up dialogs: the customize dialog with its palette and the
// drag and drop of buttons, the toolbars dialog and the new-toolbar dialog,
// their own message loops, and the right-click menu of the dock areas.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "skarnel/customize.h"
#include "skarnel/toolbar_dock.h"

#include "tests/skarnel/host.h"

namespace {

// The fixture's SetUp empties these three, since they outlive a single test. commands[i] and
// commandParams[i] are pushed together and so describe the same WM_COMMAND.
std::vector<WPARAM> commands;
std::vector<LPARAM> commandParams;
int menusOpened = 0;

// SetUp installs this as pCtrl->hostProc. It only takes notes: each message, recorded or not,
// still goes on to DefWindowProc, so the host behaves as a plain window would.
LRESULT recordingHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND)
        commands.push_back(w), commandParams.push_back(l);
    if (m == WM_INITMENUPOPUP)
        ++menusOpened;
    return DefWindowProc(h, m, w, l);
}

// The right-button command is the plain one plus 50, so button(1, 401) carries 401 and 451. Tests
// that press with the right button and the ids given to funcs in SetUp both rely on this distance.
XButtonInfo button(int category, int plain, uint32_t kind = 2)
{
    XButtonInfo b{};
    b.category = category, b.kind = kind, b.image = 1, b.idPlain = plain, b.idRight = plain + 50;
    return b;
}
XButtonInfo separator(int category = 0)
{
    XButtonInfo b{};
    b.category = category, b.kind = 1;
    return b;
}
// A button of kind 16 has no command of its own (plain id 0) and holds the id of the toolbar it is
// attached to; 0 means attached to none. plainIds() lists such a button as 0.
XButtonInfo opener(int attached)
{
    XButtonInfo b = button(1, 0, 16);
    b.attachedToolbar = attached;
    return b;
}

// Command records as the host keeps them: id, name at 8, label at 68.
struct Commands {
    // Records lie end to end without gaps, so the number of commands is bytes.size() /
    // kFuncRecordSize, which is how SetUp counts them.
    std::vector<unsigned char> bytes;
    void add(int id)
    {
        // The record is zeroed first, so whatever lies outside the three fields reads as 0. The
        // name may use bytes 8 to 67 and the label 68 to 127, which is where the two limits of 60
        // come from.
        std::vector<unsigned char> rec(kFuncRecordSize, 0);
        std::memcpy(rec.data(), &id, 4);
        std::snprintf(reinterpret_cast<char*>(rec.data()) + 8, 60, "Nom %d", id);
        std::snprintf(reinterpret_cast<char*>(rec.data()) + 68, 60, "Libell\xE9 %d", id);
        bytes.insert(bytes.end(), rec.begin(), rec.end());
    }
};

// Handed to XControl_SetStock as a raw array, so the layout matters: a 4-byte id directly followed
// by 32 name bytes, 36 in all.
struct ToolbarClassRecord {
    int32_t id;
    char name[32];
};

// "#32770" is the window class that Windows gives its dialog boxes. A null handle gives false, and
// a longer class name cut to the buffer cannot compare equal, so the result holds for other
// windows too.
bool isDialog(HWND hwnd)
{
    char name[16] = {};
    return hwnd && GetClassName(hwnd, name, sizeof name) && std::strcmp(name, "#32770") == 0;
}

// Steps run one per idle turn of whatever loop is waiting; once they are
// used up, any dialog left open is closed, so that no test can hang.
struct Script {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    int idle = 0;
    // Called when the waiting loop has run out of messages. The context is the Script passed in
    // run(), which lives on the test's stack and must therefore outlast the loop.
    static void hook(void* context)
    {
        auto* s = static_cast<Script*>(context);
        // The index moves on before the step's body runs. If a step ends up in a nested message
        // loop, the next idle turn there takes the following step and does not enter the same one
        // again.
        if (s->next < s->steps.size()) {
            s->steps[s->next++]();
        } else if (++s->idle < 50) {
            // For the first 49 idle turns after the last step, whichever dialog is open gets a
            // posted Cancel. The three handles may be null or name the same window; isDialog()
            // drops the nulls, and a second Cancel does no harm to the purpose.
            for (HWND open : {XCustomize_Dialog(), XSetup_Dialog(), GetActiveWindow()})
                if (isDialog(open))
                    PostMessage(open, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        } else {
            // From the 50th turn on, Cancel has not ended the wait, so the loop itself is told to
            // quit.
            PostQuitMessage(0);
        }
        // A loop blocked waiting for input would not become idle again on its own. The empty
        // thread message wakes it, which leads to the next idle turn and so to the next step.
        PostMessage(nullptr, WM_NULL, 0, 0);
    }
    // Runs a blocking call with this script driving it and hands back its result. `next` is not
    // reset, so a Script serves one run: a second would find its steps used up and go straight to
    // closing dialogs.
    template <typename F> int run(F open)
    {
        Headless_SetIdleHook(hook, this);
        const int result = open();
        Headless_SetIdleHook(nullptr, nullptr);
        return result;
    }
};

// Stocks the control with commands, categories and palette buttons, then lets tests build bars
// with create() and drive the dialogs through a Script. The stock arrays are members, so the
// pointers given to XControl_SetStock stay valid until after TearDown.
class Customize : public vtest::SkarnelHostTest {
  protected:
    void SetUp() override
    {
        // The base class comes first because the lines below already use pCtrl.
        SkarnelHostTest::SetUp();
        commands.clear();
        commandParams.clear();
        menusOpened = 0;
        pCtrl->hostProc = recordingHost;
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, 690, 828);
        ReleaseDC(nullptr, screen);
        // Each plain id that has a record here has its right-button partner 50 higher as well, for
        // instance 301 with 351. The palette's 321 and 331 have none, so tests should not expect a
        // label for them.
        for (int id : {301, 302, 303, 304, 351, 352, 353, 354, 311, 312, 361, 362, 401, 402, 403, 451, 452, 453})
            funcs.add(id);
        // The ids are deliberately out of order, with 27 before 3: the dialog is expected to list
        // the categories in the order of these records and not by id.
        classes = {{1, "Fichier"}, {2, "Edition"}, {27, "pilot_h"}, {3, "Vues"}};
        // The separator carries category 1 so that it belongs to the "Fichier" palette, which then
        // reads 301, 302, -1, 303, 304 in plainIds().
        rows = {button(1, 301), button(1, 302), separator(1),    button(1, 303), button(1, 304),
                button(2, 311), button(2, 312), button(27, 321), button(3, 331)};
        // With 18 ids added above, the command count comes to 18. A fatal failure here makes gtest
        // skip the test body, while TearDown still runs.
        ASSERT_EQ(XControl_SetStock(0, nullptr, static_cast<int>(funcs.bytes.size() / kFuncRecordSize),
                                    funcs.bytes.data(), nullptr, static_cast<int>(classes.size()), classes.data(),
                                    static_cast<int>(rows.size()), rows.data(), bitmap, 1, 1, &bindingTable),
                  1);
    }
    // The order matters. The hook goes first because its Script may already be gone, and the bars
    // go before the bitmap they were created with. bAdministrator is reset because the categories
    // test finishes with it at 1.
    void TearDown() override
    {
        Headless_SetIdleHook(nullptr, nullptr);
        bAdministrator = 0;
        XToolBar_DeleteAll();
        DeleteObject(bitmap);
        SkarnelHostTest::TearDown();
    }
    // Builds a bar from a record that lives only for this call; tests read the bar's state back
    // through XToolBar_Record. The layout pass and the emptied queue before the return mean that
    // item rectangles are settled when itemPoint() reads them.
    HWND create(int id, uint32_t flags, std::vector<XButtonInfo> items, const char* name = nullptr,
                RECT floating = {-1, -1, -1, -1}, int row = 1, RECT docked = {-1, -1, -1, -1})
    {
        XToolBarInfo t{};
        t.visible = 1, t.id = id, t.flags = flags;
        // The temporary "Barre ..." string lives to the end of this statement, so snprintf has
        // copied it before it disappears.
        std::snprintf(t.name, sizeof t.name, "%s", name ? name : ("Barre " + std::to_string(id)).c_str());
        t.itemCount = static_cast<int32_t>(items.size());
        t.items = items.data();
        t.bitmap = bitmap, t.masked = 1;
        t.docked = docked;
        t.floating = floating;
        t.row = row, t.placed = -1, t.buttonWidth = t.buttonHeight = 24;
        HWND bar = XToolBar_Create(host, &t);
        XResize_Resize();
        Headless_RunUntilIdle();
        return bar;
    }
    // Turns an item's rectangle, kept in the bar's client coordinates, into a screen point, by
    // default 5 pixels in from its top left corner. It reads the rectangle at the time of the
    // call, so it has to be called again once the bar has changed.
    static POINT itemPoint(HWND bar, int i, int dx = 5, int dy = 5)
    {
        const RECT& r = XToolBar_Record(bar)->items[i].rect;
        POINT p{r.left + dx, r.top + dy};
        ClientToScreen(bar, &p);
        return p;
    }
    // The palette exists only while the customize dialog is open, so steps look it up each time
    // and keep no handle beyond the dialog's life.
    static HWND palette() { return GetDlgItem(GetDlgItem(XCustomize_Dialog(), 1005), 1); }
    // A press at `from`, moves on the way, a release at `to`.
    static void drag(POINT from, POINT to)
    {
        // No messages are pumped between these calls. The waiting dialog's loop deals with the
        // input after the step has returned, so a step cannot see its own drag; the result is read
        // in the next one.
        Headless_MouseMove(from.x, from.y);
        Headless_MouseDown(0);
        Headless_MouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
        Headless_MouseMove(to.x, to.y);
        Headless_MouseUp(0);
    }
    // Boils a bar down to one number per item: -1 for a separator (bit 1 of kind), otherwise the
    // plain command id. A window without a toolbar record gives an empty list.
    static std::vector<int> plainIds(HWND bar)
    {
        std::vector<int> out;
        const XToolBarInfo* t = XToolBar_Record(bar);
        for (int i = 0; t && i < t->itemCount; ++i)
            out.push_back((t->items[i].kind & 1) ? -1 : t->items[i].idPlain);
        return out;
    }
    static std::string text(HWND dialog, int id)
    {
        char buffer[256] = {};
        GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    // LB_GETTEXT is not told the size of the buffer, so the entries used in these tests have to
    // fit in 256 bytes with their terminator.
    static std::vector<std::string> entries(HWND list)
    {
        std::vector<std::string> out;
        const int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char buffer[256] = {};
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            out.push_back(buffer);
        }
        return out;
    }
    // BM_CLICK is sent, not posted: the dialog has handled the click when this returns, and the
    // same step can look at the effect on its next line.
    static void click(HWND dialog, int id) { SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
    HBITMAP bitmap = nullptr;
    Commands funcs;
    std::vector<ToolbarClassRecord> classes;
    std::vector<XButtonInfo> rows;
    KeyBinding bindings[32]{};
    // XControl_SetStock receives the address of this pointer, not the array's, so the pointer has
    // to be a member that lives as long as the stock does.
    KeyBinding* bindingTable = bindings;
};

// ---- customize dialog ---------------------------------------------------------------

TEST_F(Customize, CategoriesListThePalettesAndHideThePilotsFromUsers)
{
    // Both passes open on "Fichier", the first category, so the palette has to be the same in
    // each; only the listing of category 27, "pilot_h", depends on the administrator flag.
    for (int administrator : {0, 1}) {
        bAdministrator = administrator;
        std::vector<std::string> listed;
        std::vector<int> paletteIds;
        Script s;
        s.steps = {[&] {
            listed = entries(GetDlgItem(XCustomize_Dialog(), 1000));
            paletteIds = plainIds(palette());
            EXPECT_EQ(bFlag[XMODE_MODAL], 1);
            // XTB_SIDES is part of the mask but not of the expected value, so this also checks
            // that the palette has no dock side set.
            EXPECT_EQ(XToolBar_Record(palette())->flags & (XTB_FLOATING | XTB_PALETTE | XTB_SIDES),
                      XTB_FLOATING | XTB_PALETTE);
            click(XCustomize_Dialog(), IDCANCEL);
        }};
        EXPECT_EQ(s.run(CustomizeToolBar), 1);
        // The modal flag is 1 inside the loop, as the step checks, and has to be back at 0 once
        // the call returns.
        EXPECT_EQ(bFlag[XMODE_MODAL], 0);
        EXPECT_EQ(XCustomize_Dialog(), nullptr);
        if (administrator)
            EXPECT_EQ(listed, (std::vector<std::string>{"Fichier", "Edition", "pilot_h", "Vues"}));
        else
            EXPECT_EQ(listed, (std::vector<std::string>{"Fichier", "Edition", "Vues"}));
        EXPECT_EQ(paletteIds, (std::vector<int>{301, 302, -1, 303, 304}));
    }
}

TEST_F(Customize, PressesDescribeTheButtonForTheKeysAndTheMouseButton)
{
    HWND bar = create(1000, XTB_SIDE_TOP, {button(1, 401)});
    std::string left, right, shifted;
    Script s;
    // Each press is read one step later, because the dialog's loop has to handle it first. The
    // left press must show the label of idPlain, 401, and the right press that of idRight, 401 +
    // 50 = 451.
    s.steps = {[&] { Headless_Click(itemPoint(bar, 0).x, itemPoint(bar, 0).y, 0); },
               [&] {
                   left = text(XCustomize_Dialog(), 1001);
                   Headless_Click(itemPoint(bar, 0).x, itemPoint(bar, 0).y, 1);
               },
               [&] {
                   right = text(XCustomize_Dialog(), 1001);
                   click(XCustomize_Dialog(), IDCANCEL);
               }};
    s.run(CustomizeToolBar);
    EXPECT_EQ(left, "Libell\xE9 401");
    EXPECT_EQ(right, "Libell\xE9 451");
    // Presses while the dialog is open send no command.
    EXPECT_TRUE(commands.empty());
}

TEST_F(Customize, PaletteButtonDroppedBetweenTwoButtonsIsCopiedThere)
{
    HWND bar = create(1000, XTB_SIDE_TOP, {button(1, 401), button(1, 402)});
    std::vector<int> paletteAfter;
    Script s;
    s.steps = {[&] {
                   // The outline's left edge ends 10 pixels before the second button.
                   const POINT from = itemPoint(palette(), 1);
                   const POINT second = itemPoint(bar, 1);
                   // Both points lie 5 pixels inside their buttons, so the offsets cancel out and
                   // the outline starts 10 pixels left of 402. With a width of 24 it covers 10
                   // pixels of 401 and 14 of 402, and the copy goes between them.
                   drag(from, {second.x - 10, second.y});
               },
               [&] {
                   paletteAfter = plainIds(palette());
                   click(XCustomize_Dialog(), IDCANCEL);
               }};
    s.run(CustomizeToolBar);
    EXPECT_EQ(plainIds(bar), (std::vector<int>{401, 302, 402}));
    // The palette still holds 302: dragging from it copies, whereas dragging from a bar moves.
    EXPECT_EQ(paletteAfter, (std::vector<int>{301, 302, -1, 303, 304}));
    // The docked bar grew by a button and kept its place in the dock area.
    EXPECT_EQ(GetParent(bar), pCtrl->dock[0]);
    // The first item begins 14 pixels in, so the third one starts after two 24-pixel buttons, at
    // 62.
    EXPECT_EQ(XToolBar_Record(bar)->items[2].rect.left, 14 + 2 * 24);
}

TEST_F(Customize, ButtonDragsBetweenBarsAndOffThem)
{
    // `dragged` is an index into `source`, and ontoOther chooses between dropping on the second
    // bar and dropping clear of both. The expected lists use the form of plainIds(), with -1 for a
    // separator.
    struct Case {
        const char* what;
        std::vector<XButtonInfo> source;
        int dragged;
        bool ontoOther;
        std::vector<int> sourceAfter, otherAfter;
    } cases[] = {
        {"the only button off every bar leaves a separator", {button(1, 401)}, 0, false, {-1}, {411}},
        {"a button off every bar is deleted, with the separator it leaves at the end",
         {button(1, 401), separator(), button(1, 402)},
         2,
         false,
         {401},
         {411}},
        {"a button moved to another bar leaves its own", {button(1, 401), button(1, 402)}, 0, true, {402}, {411, 401}},
        {"the first button moved away takes the separator after it off the start",
         {button(1, 401), separator(), button(1, 402)},
         0,
         true,
         {402},
         {411, 401}},
    };
    // The bars are made anew with the same ids 1000 and 1001 on each pass, which is why the pass
    // ends by deleting them all.
    for (const Case& c : cases) {
        HWND source = create(1000, XTB_SIDE_TOP, c.source);
        HWND other = create(1001, XTB_FLOATING | XTB_SIDE_TOP, {button(1, 411)}, nullptr, {60, 300, 120, 329});
        Script s;
        s.steps = {[&] {
                       const POINT from = itemPoint(source, c.dragged);
                       // The pointer goes 30 pixels right of the left edge of 411, which is 24
                       // wide. The button was pressed 5 pixels in, so its outline starts 25 pixels
                       // along, just past 411, and it is added after it.
                       const POINT to = c.ontoOther ? itemPoint(other, 0, 30, 5) : POINT{80, 600};
                       drag(from, to);
                   },
                   [&] { click(XCustomize_Dialog(), IDCANCEL); }};
        s.run(CustomizeToolBar);
        EXPECT_EQ(plainIds(source), c.sourceAfter) << c.what;
        EXPECT_EQ(plainIds(other), c.otherAfter) << c.what;
        XToolBar_DeleteAll();
    }
}

// A button dropped just past the end of a bar, less than a button away from
// it, joins that end of the bar, from the palette or from another bar; it
// does not vanish.
TEST_F(Customize, AButtonDroppedJustPastABarsEndJoinsThatEnd)
{
    for (bool fromPalette : {true, false}) {
        SCOPED_TRACE(fromPalette ? "from the palette" : "from another bar");
        HWND bar =
            create(1000, XTB_FLOATING | XTB_SIDE_TOP, {button(1, 401), button(1, 402)}, nullptr, {60, 300, 120, 329});
        HWND other =
            create(1001, XTB_FLOATING | XTB_SIDE_TOP, {button(1, 411), button(1, 412)}, nullptr, {300, 500, 360, 529});
        // Measured before the drag, since the bar grows when it takes the button. The pointer is
        // let go at w.right + 8; pressed 5 pixels in, the button's left edge is then 3 pixels past
        // the end, well within a button's width of 24.
        RECT w{};
        GetWindowRect(bar, &w);
        Script s;
        s.steps = {[&] {
                       // The palette can be asked for its place only in here, while the dialog is
                       // open. Its item 0 is 301; the other bar's item 1 is 412.
                       const POINT from = fromPalette ? POINT{} : itemPoint(other, 1);
                       POINT start = from;
                       if (fromPalette) {
                           const RECT& r = XToolBar_Record(palette())->items[0].rect;
                           start = POINT{r.left + 5, r.top + 5};
                           ClientToScreen(palette(), &start);
                       }
                       // The button's left edge a few pixels past the bar's right edge.
                       drag(start, POINT{w.right + 8, (w.top + w.bottom) / 2});
                   },
                   [&] { click(XCustomize_Dialog(), IDCANCEL); }};
        s.run(CustomizeToolBar);
        const std::vector<int> ids = plainIds(bar);
        // Fatal, because the lines below index the list up to 2.
        ASSERT_EQ(ids.size(), 3u);
        EXPECT_EQ(ids[0], 401);
        EXPECT_EQ(ids[1], 402);
        EXPECT_EQ(ids[2], fromPalette ? 301 : 412);
        // The source shows the difference between the two drags: a palette button is copied and
        // leaves the other bar alone, while 412 has to leave the bar it came from.
        EXPECT_EQ(plainIds(other), fromPalette ? (std::vector<int>{411, 412}) : (std::vector<int>{411}));
        XToolBar_DeleteAll();
    }
}

// Docked rows stacked without a gap, the middle one the longest. A button
// let go just past the end of a row, anywhere within that row's height, joins
// that row's end, however far its outline reaches into the row above or
// below; the outline follows the point of the button that was pressed.
TEST_F(Customize, AButtonDroppedPastARowsEndJoinsThatRowNotItsNeighbour)
{
    struct Case {
        int row;
        bool nearTop;  // the pointer near the row's top, the button pressed near its bottom; or the reverse
    };
    for (const Case c : {Case{0, true}, Case{0, false}, Case{1, true}, Case{1, false}, Case{2, true}, Case{2, false}}) {
        SCOPED_TRACE("row " + std::to_string(c.row) + (c.nearTop ? ", pointer near its top" : ", near its bottom"));
        const std::vector<std::vector<XButtonInfo>> items = {
            {button(1, 401), button(1, 402)},
            {button(1, 411), button(1, 412), button(1, 413), button(1, 414), button(1, 415)},
            {button(1, 421)}};
        std::vector<HWND> rows;
        for (int r = 0; r < 3; ++r) {
            // A new row starts every 28 pixels but its frame runs to top + 29 inclusive, so
            // neighbours overlap by two pixels. Two, five and one buttons give widths of 65, 137
            // and 41.
            const LONG top = r * 28, width = LONG(items[size_t(r)].size()) * 24 + 17;
            rows.push_back(create(1000 + r, XTB_SIDE_TOP, items[size_t(r)], nullptr, {-1, -1, -1, -1}, r + 1,
                                  {0, top, width - 1, top + 29}));
        }
        std::vector<RECT> w(3);
        for (int r = 0; r < 3; ++r)
            GetWindowRect(rows[size_t(r)], &w[size_t(r)]);
        // The test means something only if the rows touch, so their placement is checked before
        // any drag.
        ASSERT_GE(w[0].bottom, w[1].top) << "no gap between the rows";
        ASSERT_GE(w[1].bottom, w[2].top);
        const RECT& target = w[size_t(c.row)];
        Script s;
        s.steps = {[&] {
                       // Near the top the button is held 21 pixels down with the pointer 2 below
                       // the row's top, so the outline starts 19 pixels up in the row above. In
                       // the reverse case it reaches 19 pixels below the row. Only the pointer's
                       // position may pick the row.
                       const POINT from = itemPoint(palette(), 0, 5, c.nearTop ? 21 : 2);
                       drag(from, {target.right + 8, c.nearTop ? target.top + 2 : target.bottom - 3});
                   },
                   [&] { click(XCustomize_Dialog(), IDCANCEL); }};
        s.run(CustomizeToolBar);
        // All three rows are compared, so a button that lands in a neighbour fails twice: once
        // where it is missing and once where it is too many.
        for (int r = 0; r < 3; ++r) {
            std::vector<int> expected;
            for (const XButtonInfo& b : items[size_t(r)])
                expected.push_back(b.idPlain);
            if (r == c.row)
                expected.push_back(301);
            EXPECT_EQ(plainIds(rows[size_t(r)]), expected) << "row " << r;
        }
        XToolBar_DeleteAll();
    }
}

TEST_F(Customize, DragsWithinABarAddAndRemoveTheSeparatorBeforeAndMove)
{
    HWND bar = create(1000, XTB_SIDE_TOP, {button(1, 401), button(1, 402), button(1, 403)});
    std::vector<std::vector<int>> seen;
    Script s;
    // Called at the start of a step, this records what the drag of the step before has done;
    // seen[0] is the state after the first drag.
    auto note = [&] { seen.push_back(plainIds(bar)); };
    s.steps = {// A little to the right: a separator comes before it.
               [&] {
                   drag(itemPoint(bar, 1), {itemPoint(bar, 1).x + 6, itemPoint(bar, 1).y});
               },
               // Back onto its old place, just before itself: the separator goes.
               [&] {
                   note();
                   // The new separator has taken index 1, so 402 is now item 2. Moving it 4 pixels
                   // left is enough to take the separator away again.
                   drag(itemPoint(bar, 2), {itemPoint(bar, 2).x - 4, itemPoint(bar, 2).y});
               },
               // Onto the last button: moved after it.
               [&] {
                   note();
                   // 401 is pressed 5 pixels in and released 8 pixels into 403, so its outline
                   // lies 3 pixels to the right of the start of 403, and it goes behind it.
                   drag(itemPoint(bar, 0), itemPoint(bar, 2, 8, 5));
               },
               // Released where it was pressed: nothing.
               [&] {
                   note();
                   drag(itemPoint(bar, 1), itemPoint(bar, 1));
               },
               [&] {
                   note();
                   click(XCustomize_Dialog(), IDCANCEL);
               }};
    s.run(CustomizeToolBar);
    EXPECT_EQ(seen,
              (std::vector<std::vector<int>>{{401, -1, 402, 403}, {401, 402, 403}, {402, 403, 401}, {402, 403, 401}}));
}

TEST_F(Customize, CleaningLeavesNoSeparatorAtAnEndOrTwice)
{
    const std::vector<std::vector<XButtonInfo>> bars = {
        {separator(), button(1, 401), separator(), separator(), button(1, 402), separator()},
        {separator(), separator()},
        {separator()},
        {button(1, 401), separator(), separator(), separator(), button(1, 402)},
    };
    // Separators at either end go and a run of them shrinks to one, but a bar made up of
    // separators alone keeps one, so it does not end up with no items.
    const std::vector<std::vector<int>> expected = {{401, -1, 402}, {-1}, {-1}, {401, -1, 402}};
    for (size_t i = 0; i < bars.size(); ++i) {
        HWND bar = create(1000, XTB_SIDE_TOP, bars[i]);
        // Called directly, with no dialog open: the cleaning needs nothing but the bar.
        XCustomize_CleanSeparators(bar);
        EXPECT_EQ(plainIds(bar), expected[i]) << i;
        XToolBar_Delete(bar);
    }
}

TEST_F(Customize, LockedBarsTakeAndGiveNoButtons)
{
    HWND locked = create(1000, XTB_SIDE_TOP | XTB_LOCKED, {button(1, 401), button(1, 402)});
    HWND other = create(1001, XTB_FLOATING | XTB_SIDE_TOP, {button(1, 411)}, nullptr, {60, 300, 120, 329});
    Script s;
    // The same spot on the locked bar is tried from both kinds of source, the palette and another
    // bar, since one copies and the other moves.
    s.steps = {[&] { drag(itemPoint(palette(), 0), itemPoint(locked, 1, 2, 5)); },
               [&] { drag(itemPoint(other, 0), itemPoint(locked, 1, 2, 5)); },
               [&] { click(XCustomize_Dialog(), IDCANCEL); }};
    s.run(CustomizeToolBar);
    EXPECT_EQ(plainIds(locked), (std::vector<int>{401, 402}));
    // A refused drop must not count as a drop off every bar, which would delete the button: 411
    // has to be back in its own bar.
    EXPECT_EQ(plainIds(other), (std::vector<int>{411}));
}

TEST_F(Customize, MakingABarFromACategoryTakesAllItsButtonsAndMovesOn)
{
    create(1000, XTB_SIDE_TOP, {button(1, 401)});
    std::string nextSelected;
    std::vector<int> nextPalette;
    Script s;
    s.steps = {[&] {
        HWND dialog = XCustomize_Dialog();
        // The click returns after the bar has been made and the selection has moved on, so the
        // rest of the step can read the next category and its palette at once.
        click(dialog, 1006);
        HWND list = GetDlgItem(dialog, 1000);
        nextSelected = entries(list)[static_cast<size_t>(SendMessage(list, LB_GETCURSEL, 0, 0))];
        nextPalette = plainIds(palette());
        click(dialog, IDCANCEL);
    }};
    s.run(CustomizeToolBar);
    ASSERT_EQ(pCtrl->toolbarCount, 2);
    HWND made = pCtrl->toolbars[1];
    const XToolBarInfo* t = XToolBar_Record(made);
    EXPECT_STREQ(t->name, "Fichier");
    // One above the existing bar's 1000; the new bar is also the second entry in pCtrl->toolbars.
    EXPECT_EQ(t->id, 1001);
    EXPECT_EQ(t->flags & 0xFFF, 0x71Fu);
    EXPECT_EQ(plainIds(made), (std::vector<int>{301, 302, -1, 303, 304}));
    // Centred over the main window's client area.
    RECT frame{}, client{};
    GetWindowRect(GetParent(made), &frame);
    GetClientRect(host, &client);
    // This sets a screen position against half the client width, so it counts on the client area
    // starting at screen x 0. The tolerance of 1 absorbs the halves that odd widths leave.
    EXPECT_NEAR((frame.left + frame.right) / 2.0, client.right / 2.0, 1.0);
    EXPECT_TRUE(IsWindowVisible(made));
    EXPECT_EQ(nextSelected, "Edition");
    EXPECT_EQ(nextPalette, (std::vector<int>{311, 312}));
}

TEST_F(Customize, BarsButtonOpensTheToolbarsDialogAndReturnsAfterIt)
{
    create(1000, XTB_SIDE_TOP, {button(1, 401)});
    bool setupSeen = false, customizeGone = false;
    Script s;
    // The second step already runs in the toolbars dialog's loop, although the test called only
    // CustomizeToolBar: that call closes its own dialog, opens the other and returns after both.
    s.steps = {[&] { click(XCustomize_Dialog(), 1004); },
               [&] {
                   setupSeen = XSetup_Dialog() != nullptr;
                   customizeGone = XCustomize_Dialog() == nullptr;
                   click(XSetup_Dialog(), IDCANCEL);
               }};
    EXPECT_EQ(s.run(CustomizeToolBar), 2);
    EXPECT_TRUE(setupSeen);
    EXPECT_TRUE(customizeGone);
    EXPECT_EQ(XSetup_Dialog(), nullptr);
}

TEST_F(Customize, QuitDuringEitherLoopIsKeptForTheMainLoop)
{
    for (auto run : {CustomizeToolBar, SetupToolBar}) {
        SCOPED_TRACE(run == CustomizeToolBar ? "customize" : "toolbars");
        Script s;
        // The quit message arrives in the dialog's own loop. That loop has to end and clean up,
        // then put the message back with its code 3, or the program's main loop would never learn
        // of it.
        s.steps = {[] { PostQuitMessage(3); }};
        s.run(run);
        EXPECT_EQ(XCustomize_Dialog(), nullptr);
        EXPECT_EQ(XSetup_Dialog(), nullptr);
        EXPECT_EQ(bFlag[XMODE_MODAL], 0);
        MSG msg{};
        // Taking the message out checks that it was kept and also empties the queue, so the second
        // pass does not start with a quit already waiting.
        ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 3u);
    }
}

TEST_F(Customize, HelpKeyAsksTheHostForContextHelpAboutTheDialog)
{
    Script s;
    s.steps = {[&] { SendMessage(XCustomize_Dialog(), WM_HELP, 0, 0); },
               [&] { SendMessage(XCustomize_Dialog(), WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0); },
               [&] { SendMessage(XSetup_Dialog(), WM_HELP, 0, 0); }, [&] { click(XSetup_Dialog(), IDCANCEL); }};
    s.run(CustomizeToolBar);
    // Help commands that are still queued when the dialogs close reach the host here, before the
    // lists are compared.
    Headless_RunUntilIdle();
    EXPECT_EQ(commands, (std::vector<WPARAM>{XCMD_HELP, XCMD_HELP}));
    EXPECT_EQ(commandParams, (std::vector<LPARAM>{XCMD_CUSTOMIZE_DIALOG, XCMD_TOOLBARS_DIALOG}));
}

// ---- toolbars dialog ------------------------------------------------------------------

TEST_F(Customize, DeletingNeedsThreeBarsAndDetachesTheOpenersOfTheBar)
{
    HWND a = create(1000, XTB_SIDE_TOP, {opener(1002), button(1, 401)}, "Alpha");
    create(1001, XTB_SIDE_TOP, {opener(1002)}, "Beta");
    bool enabledWithTwo = true, enabledWithThree = false;
    std::vector<std::string> after;
    std::string field;
    Script s;
    s.steps = {[&] {
        // Two bars exist in this first run, so the delete button, control 1012, has to be
        // disabled.
        enabledWithTwo = IsWindowEnabled(GetDlgItem(XSetup_Dialog(), 1012));
        click(XSetup_Dialog(), IDCANCEL);
    }};
    s.run(SetupToolBar);
    EXPECT_FALSE(enabledWithTwo);

    create(1002, XTB_FLOATING | XTB_SIDE_TOP, {button(1, 402)}, "Gamma", {60, 300, 110, 329});
    Script t;
    t.steps = {[&] {
        HWND dialog = XSetup_Dialog();
        enabledWithThree = IsWindowEnabled(GetDlgItem(dialog, 1012));
        // LB_SETCURSEL sends the dialog no selection message, so the delete button has to act on
        // what the list shows as selected at that moment.
        SendDlgItemMessage(dialog, 1007, LB_SETCURSEL, 2, 0);  // "Gamma"
        click(dialog, 1012);
        after = entries(GetDlgItem(dialog, 1007));
        field = text(dialog, 1015);
        click(dialog, IDCANCEL);
    }};
    t.run(SetupToolBar);
    EXPECT_TRUE(enabledWithThree);
    EXPECT_EQ(after, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(field, "Beta");  // the last entry, the deleted one having been last
    EXPECT_EQ(pCtrl->toolbarCount, 2);
    // Both bars had an opener for 1002, and deleting that bar has to reset each to 0. With Gamma
    // gone, toolbars[1] is "Beta".
    EXPECT_EQ(XToolBar_Record(a)->items[0].attachedToolbar, 0);
    EXPECT_EQ(XToolBar_Record(pCtrl->toolbars[1])->items[0].attachedToolbar, 0);
}

TEST_F(Customize, RenamingKeepsTheListSortedAndRetitlesTheFrame)
{
    create(1000, XTB_SIDE_TOP, {button(1, 401)}, "Alpha");
    HWND floating = create(1001, XTB_FLOATING | XTB_SIDE_TOP, {button(1, 402)}, "Beta", {60, 300, 110, 329});
    std::vector<std::string> unchanged, renamed;
    Script s;
    s.steps = {[&] {
        HWND dialog = XSetup_Dialog();
        SendDlgItemMessage(dialog, 1007, LB_SETCURSEL, 1, 0);
        // An empty name has to be refused and the list left as it was; only then is a valid one
        // tried.
        SetDlgItemText(dialog, 1015, "");
        click(dialog, 1017);
        unchanged = entries(GetDlgItem(dialog, 1007));
        SetDlgItemText(dialog, 1015, "Aaa");
        click(dialog, 1017);
        renamed = entries(GetDlgItem(dialog, 1007));
        // "Aaa" sorts before "Alpha", so the entry moves from index 1 to 0. The window handle
        // stored with it and the selection have to move along, or later clicks would act on the
        // wrong bar.
        EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessage(dialog, 1007, LB_GETITEMDATA, 0, 0)), floating);
        EXPECT_EQ(SendDlgItemMessage(dialog, 1007, LB_GETCURSEL, 0, 0), 0);
        click(dialog, IDCANCEL);
    }};
    s.run(SetupToolBar);
    EXPECT_EQ(unchanged, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(renamed, (std::vector<std::string>{"Aaa", "Alpha"}));
    EXPECT_STREQ(XToolBar_Record(floating)->name, "Aaa");
    char title[100] = {};
    GetWindowText(GetParent(floating), title, sizeof title);
    EXPECT_STREQ(title, "Aaa");
}

TEST_F(Customize, ANewBarIsNamedWithoutOuterBlanksAndTheCustomizeDialogFollows)
{
    create(1000, XTB_SIDE_TOP, {button(1, 401)});
    bool customizeOpened = false;
    Script s;
    // Posted so that this step returns before the command is handled; the next step then runs
    // while the new-toolbar dialog is waiting.
    s.steps = {[&] { PostMessage(XSetup_Dialog(), WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), 0); },
               [&] {
                   // The new-toolbar dialog is the active window now.
                   HWND named = GetActiveWindow();
                   SetDlgItemText(named, 1018, "  x  ");
                   click(named, IDOK);
               },
               [&] {
                   customizeOpened = XCustomize_Dialog() != nullptr;
                   click(XCustomize_Dialog(), IDCANCEL);
               }};
    EXPECT_EQ(s.run(SetupToolBar), 1011);
    EXPECT_TRUE(customizeOpened);
    ASSERT_EQ(pCtrl->toolbarCount, 2);
    const XToolBarInfo* t = XToolBar_Record(pCtrl->toolbars[1]);
    EXPECT_STREQ(t->name, "x");
    // A new bar starts with one separator rather than no items, the same smallest form that
    // cleaning leaves.
    EXPECT_EQ(plainIds(pCtrl->toolbars[1]), (std::vector<int>{-1}));
    EXPECT_EQ(t->flags & 0xFFF, 0x71Fu);
}

TEST_F(Customize, PilotNamesAreRefusedToUsers)
{
    create(1000, XTB_SIDE_TOP, {button(1, 401)});
    // The beeps are compared as a difference, since this test does not reset the counter. One
    // refused name has to give exactly one beep.
    const int beeps = Headless_BeepCount();
    Script s;
    s.steps = {[&] { PostMessage(XSetup_Dialog(), WM_COMMAND, MAKEWPARAM(1010, BN_CLICKED), 0); },
               [&] {
                   HWND named = GetActiveWindow();
                   SetDlgItemText(named, 1018, "pilot_v");
                   click(named, IDOK);
               },
               [&] { click(XSetup_Dialog(), IDCANCEL); }};
    EXPECT_EQ(s.run(SetupToolBar), 2);
    EXPECT_EQ(pCtrl->toolbarCount, 1);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
}

TEST_F(Customize, ClickingAnOpenerSelectsItsBarAndAttachingFollowsTheList)
{
    HWND bar = create(1000, XTB_SIDE_TOP, {button(1, 401), opener(1002), opener(0)}, "Alpha");
    create(1001, XTB_SIDE_TOP, {button(1, 402)}, "Beta");
    HWND hidden = create(1002, XTB_FLOATING | XTB_SIDE_TOP, {button(1, 403)}, "Gamma", {60, 300, 110, 329});
    // "Gamma" is hidden on purpose: an opener attached to a hidden bar must still select it in the
    // list.
    XToolBar_Show(hidden, 0);
    const int beeps = Headless_BeepCount();
    std::string afterOpener;
    int beepsAfterPlain = 0, beepsAfterUnattached = 0;
    bool detachEnabled = false;
    Script s;
    s.steps = {[&] { Headless_Click(itemPoint(bar, 0).x, itemPoint(bar, 0).y, 0); },
               [&] {
                   beepsAfterPlain = Headless_BeepCount();
                   // Pressing this opener selects its bar through a posted message, so an empty
                   // step follows before the field is read.
                   Headless_Click(itemPoint(bar, 1).x, itemPoint(bar, 1).y, 0);
               },
               [&] { /* the posted selection change arrives */ },
               [&] {
                   HWND dialog = XSetup_Dialog();
                   afterOpener = text(dialog, 1015);
                   detachEnabled = IsWindowEnabled(GetDlgItem(dialog, 1014));
                   // This opener is attached to nothing: the press beeps, yet it becomes the
                   // button that Attach works on in the next step.
                   Headless_Click(itemPoint(bar, 2).x, itemPoint(bar, 2).y, 0);
               },
               [&] {
                   beepsAfterUnattached = Headless_BeepCount();
                   HWND dialog = XSetup_Dialog();
                   // Attach the unattached opener to "Beta", the first entry.
                   SendDlgItemMessage(dialog, 1007, LB_SETCURSEL, 1, 0);
                   // Attaching joins the opener pressed last, item 2, to the bar selected in the
                   // list. Entry 1 is "Beta", so the opener receives its id, 1001.
                   click(dialog, 1013);
                   click(dialog, IDCANCEL);
               }};
    s.run(SetupToolBar);
    EXPECT_EQ(beepsAfterPlain, beeps + 1);
    EXPECT_EQ(afterOpener, "Gamma");
    EXPECT_TRUE(detachEnabled);
    EXPECT_EQ(beepsAfterUnattached, beepsAfterPlain + 1);
    EXPECT_EQ(XToolBar_Record(bar)->items[2].attachedToolbar, 1001);
    EXPECT_TRUE(commands.empty());
}

TEST_F(Customize, ABarClickedWithoutMovingIsSelectedInTheList)
{
    create(1000, XTB_SIDE_TOP, {button(1, 401)}, "Alpha");
    HWND beta = create(1001, XTB_FLOATING | XTB_SIDE_TOP, {button(1, 402)}, "Beta", {60, 300, 110, 329});
    std::string field;
    Script s;
    s.steps = {[&] {
                   // The press lands on the bar itself and not on its button. Press and release
                   // share one point, so it counts as a click and not as a move.
                   POINT caption{5, 20};
                   ClientToScreen(beta, &caption);
                   Headless_Click(caption.x, caption.y, 0);
               },
               [] { /* the posted selection change arrives */ },
               [&] {
                   field = text(XSetup_Dialog(), 1015);
                   click(XSetup_Dialog(), IDCANCEL);
               }};
    s.run(SetupToolBar);
    EXPECT_EQ(field, "Beta");
}

TEST_F(Customize, ShowHideAndTheTooltipsBoxActOnTheSelection)
{
    HWND bar = create(1000, XTB_FLOATING | XTB_SIDE_TOP, {button(1, 401)}, "Alpha", {60, 300, 110, 329});
    Script s;
    s.steps = {[&] {
        HWND dialog = XSetup_Dialog();
        // The box starts checked because the bar is visible; the click below therefore hides the
        // bar.
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1008), BST_CHECKED);
        click(dialog, 1008);
        click(dialog, 1016);
        // Escape closes the dialog as "Fermer" does.
        Headless_KeyPress(VK_ESCAPE);
    }};
    EXPECT_EQ(s.run(SetupToolBar), 2);
    EXPECT_EQ(pCtrl->tooltipsOn, 0);
    EXPECT_EQ(XToolBar_Record(bar)->visible, 0);
    EXPECT_FALSE(IsWindowVisible(GetParent(bar)));
}

// ---- the dock areas' menu -------------------------------------------------------------

TEST_F(Customize, RightPressOnAnEmptyDockAreaOffersTheToolbarMenuUnlessADialogIsOpen)
{
    HWND bar = create(1000, XTB_SIDE_TOP, {button(1, 401)});
    RECT area{};
    GetWindowRect(pCtrl->dock[0], &area);
    RECT barRect{};
    GetWindowRect(bar, &barRect);
    // Makes sure that the point chosen next lies inside the dock area but beyond the bar, or the
    // press would test something else.
    ASSERT_LT(barRect.right + 20, area.right);
    const POINT empty{barRect.right + 20, (area.top + area.bottom) / 2};
    // The menu's second entry is "Personnaliser...".
    Script menu;
    // This step runs from the idle turn of the menu's own loop, so the keys arrive while the menu
    // is open. The first Down selects the first entry, the second Down the second, and Return
    // chooses it.
    menu.steps = {[] {
        Headless_KeyPress(VK_DOWN);
        Headless_KeyPress(VK_DOWN);
        Headless_KeyPress(VK_RETURN);
    }};
    menu.run([&] {
        Headless_Click(empty.x, empty.y, 1);
        return Headless_RunUntilIdle();
    });
    EXPECT_EQ(commands, (std::vector<WPARAM>{XCMD_CUSTOMIZE_DIALOG}));
    EXPECT_EQ(menusOpened, 1);

    commands.clear();
    Script inDialog;
    inDialog.steps = {[&] { Headless_Click(empty.x, empty.y, 1); }, [&] { click(XSetup_Dialog(), IDCANCEL); }};
    inDialog.run(SetupToolBar);
    // menusOpened is not reset between the two halves, so a count of 1 here means that the second
    // press opened no menu.
    EXPECT_EQ(menusOpened, 1);
    EXPECT_TRUE(commands.empty());
}

}  // namespace
