// The whole program on a virtual X display of the test's own, bare or under
// a window manager: input comes from the X server's test extension as a
// user's would, and each step waits for what it should bring on screen (a
// window mapped, a menu's pop-up, a picture of the main window's client area
// equal to its reference). A program that dies fails the test at once with
// its last output; one that logs an X error fails it at the end.
//
//   velmora_xvfb --program=PATH --references=FOLDER --mode=wm|icewm|bare [gtest options]
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/services/clipboard_offer.h"

#include "tests/smoke/display_harness.h"
#include "tests/support/picture.h"

namespace {

using display::Failure;
using display::Mode;
using xt::Rect;
using xt::XWindow;

struct Options {
    std::string program;
    std::string references;
    Mode mode = Mode::Bare;
} gOptions;

// How long a step may take before the test gives up: generous, since the
// sanitizers' build on two busy cores is many times slower than a plain one,
// and a wait that succeeds costs only the time the program takes.
constexpr double kStartSeconds = 120;
constexpr double kStepSeconds = 30;

// Places in the main window's client area. The menu bar's titles:
constexpr int kMenuBarY = 9;
constexpr int kFichier = 23, kCalques = 122, kVues = 170, kOutils = 213;
// Items, as their distance from the top of their pop-up.
constexpr int kItemX = 30;
constexpr int kQuitter = 221;                                             // Fichier
constexpr int kStatistiques = 332;                                        // Calques
constexpr int kModelisation = 28, kEnvironnement = 45, kVariables = 104;  // Outils
constexpr int kPrimitives3D = 79;                                         // Outils > Modélisation
constexpr int kParallelepipede = 11;                                      // Outils > Modélisation > Primitives 3D
constexpr int kRaccourcis = 138;                                          // Outils > Environnement
// The "Non" button of the question whether to save a changed model.
constexpr int kNonX = 129, kNonY = 66;
// The key editor's "Créer" button and its key field, in the dialog.
constexpr int kCreerX = 294, kCreerY = 54;
constexpr Rect kKeyField{262, 19, 212, 22};

// The close box of a floating bar with its caption on the left, in its
// frame; the layer window's button on the third toolbar, in the client area.
constexpr int kCloseBoxX = 6, kCloseBoxY = 7;
constexpr int kLayersButtonX = 24, kLayersButtonY = 89;

// A point well inside the grid on the ground plane, away from its edges and
// corners (which drag the work box) and from the origin.
constexpr Rect kInsideGrid{400, 380, 0, 0};

// The drawing window's background, and how long a run of it no icon has.
constexpr uint32_t kDrawingGrey = 0xABABAB;
constexpr int kRun = 24;
// How far the drawing window's margins may move: a bar's frame.
constexpr int kSlack = 3;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

vtest::Picture toPicture(const Rect& r, std::vector<uint32_t> pixels)
{
    vtest::Picture p;
    p.width = r.width;
    p.height = r.height;
    p.pixels = std::move(pixels);
    return p;
}

// One run of the program on the test's display, with a home of its own.
class Velmora {
  public:
    Velmora(display::VirtualDisplay& d, const std::string& home) : x_(d.x()), home_(home) {}

    ~Velmora()
    {
        if (::testing::Test::HasFailure() || std::uncaught_exceptions())
            keepScreen();
        process_.kill();
    }

    // Writes the screen into the working folder, for a look at a failure
    // (once a test: the first failure is the one to see).
    void keepScreen()
    {
        static std::string kept;
        const std::string path = std::string("xvfb_failed_") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                 display::modeName(gOptions.mode) + ".png";
        if (kept == path)
            return;
        kept = path;
        const Rect screen = x_.screen();
        std::vector<uint32_t> pixels;
        if (x_.grab(screen, &pixels) && vtest::savePng(toPicture(screen, std::move(pixels)), path))
            std::fprintf(stderr, "velmora_xvfb: the screen at the failure is in %s/%s\n",
                         std::filesystem::current_path().c_str(), path.c_str());
    }

    // Starts the program in `folder` (its home by default), as a user whose
    // folders are all in its home, and waits for its main window, mapped and
    // titled.
    void start(const std::vector<std::string>& args = {}, const std::string& folder = "")
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        unsetenv("VELMORA_BACKEND");
        // The pointer starts away from the drawing window, whose position
        // the numeric palette would show.
        x_.movePointer(x_.screen().width - 1, x_.screen().height / 2);
        std::vector<std::string> argv{gOptions.program};
        argv.insert(argv.end(), args.begin(), args.end());
        process_.start(argv, home_ + "/velmora.log", -1, folder.empty() ? home_ : folder, home_);
        main_ = 0;
        waitFor("the main window mapped and titled \"Velmora NT ...\"", kStartSeconds, [&] {
            for (XWindow w : x_.clientWindows())
                if (x_.viewable(w) && x_.name(w).rfind("Velmora NT", 0) == 0) {
                    main_ = w;
                    return true;
                }
            return false;
        });
    }

    // Waits until the splash screen has closed by itself (it covers the
    // whole screen for three seconds), then for the first full picture of a
    // new document; a later start, whose user has an environment of his own,
    // for its screen to settle.
    void ready(bool firstStart = true)
    {
        const Rect screen = x_.screen();
        waitFor("the splash screen to close", kStepSeconds, [&] {
            for (XWindow w : x_.clientWindows()) {
                if (w == main_ || !x_.viewable(w) || x_.className(w) != "velmora")
                    continue;
                const Rect r = x_.rootRect(w);
                if (r.width == screen.width && r.height == screen.height)
                    return false;
            }
            return true;
        });
        if (firstStart)
            expectPicture("xvfb_main");
        else
            settled();
        waitFor("the X input focus on the main window", kStepSeconds, [&] { return x_.focus() == main_; });
    }

    display::Process& process() { return process_; }
    XWindow main() const { return main_; }
    Rect client() { return x_.rootRect(main_); }
    std::string title() { return x_.name(main_); }
    // The status bar's prompt.
    Rect statusArea()
    {
        const Rect c = client();
        return Rect{0, c.height - 20, 420, 20};
    }
    // The status bar's count of the current layer's nodes.
    Rect nodeCountArea()
    {
        const Rect c = client();
        return Rect{c.width - 230, c.height - 20, 100, 20};
    }

    void waitFor(const std::string& what, double seconds, const std::function<bool()>& done)
    {
        display::waitFor(what, seconds, done, &process_);
    }

    // A part of the client area as the screen shows it (what lies over it
    // included); the status bar's clock is painted over.
    vtest::Picture grab(Rect area = Rect{})
    {
        const Rect c = client();
        if (area.width == 0)
            area = Rect{0, 0, c.width, c.height};
        const Rect onScreen{c.x + area.x, c.y + area.y, area.width, area.height};
        std::vector<uint32_t> pixels;
        if (!x_.grab(onScreen, &pixels))
            return vtest::Picture{};
        vtest::Picture p = toPicture(area, std::move(pixels));
        const Rect clock{c.width - 64, c.height - 22, 64, 22};
        for (int y = clock.y; y < clock.y + clock.height; ++y)
            for (int x = clock.x; x < clock.x + clock.width; ++x)
                if (x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height)
                    p.pixels[size_t(y - area.y) * p.width + size_t(x - area.x)] = 0xFF00FF;
        return p;
    }

    // The picture once it has stayed the same over grabs `quiet` seconds apart.
    vtest::Picture settled(Rect area = Rect{}, double quiet = 0.15)
    {
        vtest::Picture last = grab(area), now;
        auto since = std::chrono::steady_clock::now();
        waitFor("the screen to settle", kStepSeconds, [&] {
            now = grab(area);
            if (now.pixels != last.pixels || now.pixels.empty()) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
            return std::chrono::steady_clock::now() - since >= std::chrono::duration<double>(quiet);
        });
        return now;
    }

    // Waits until a part of the client area (all of it by default) shows its
    // reference picture <name>_<mode>.png. With VELMORA_UPDATE_REFERENCES=1
    // the settled picture becomes the reference.
    void expectPicture(const std::string& name, Rect area = Rect{})
    {
        const std::string reference =
            gOptions.references + "/" + name + "_" + display::modeName(gOptions.mode) + ".png";
        const char* update = std::getenv("VELMORA_UPDATE_REFERENCES");
        if (update && std::string(update) == "1") {
            EXPECT_TRUE(vtest::matchesReference(settled(area), reference));
            return;
        }
        vtest::Picture expected;
        const bool have = vtest::loadPng(reference, &expected);
        try {
            waitFor("the picture " + name, kStepSeconds,
                    [&] { return have && vtest::countDifferences(grab(area), expected) == 0; });
        } catch (const Failure&) {
            if (!process_.running())
                throw;
            // Report what stays on the screen.
            ADD_FAILURE() << vtest::matchesReference(settled(area), reference).message();
            keepScreen();
        }
    }

    // The program's menus, drop-down lists and tooltips on the screen.
    std::set<XWindow> popups()
    {
        std::set<XWindow> out;
        for (XWindow w : x_.rootChildren())
            if (x_.overrideRedirect(w) && x_.viewable(w) && x_.className(w) == "velmora")
                out.insert(w);
        return out;
    }

    // Waits for a pop-up that `before` did not have; returns its place.
    Rect newPopup(const std::set<XWindow>& before, const std::string& what)
    {
        XWindow found = 0;
        waitFor(what + " (a menu's pop-up window mapped)", kStepSeconds, [&] {
            for (XWindow w : popups())
                if (!before.count(w))
                    found = w;
            return found != 0;
        });
        return x_.rootRect(found);
    }

    void waitNoPopups(const std::string& after)
    {
        waitFor("the menus to close after " + after, kStepSeconds, [&] { return popups().empty(); });
    }

    void moveTo(int clientX, int clientY)
    {
        const Rect c = client();
        x_.movePointer(c.x + clientX, c.y + clientY);
    }

    void clickAt(int screenX, int screenY)
    {
        x_.movePointer(screenX, screenY);
        x_.button(1, true);
        x_.button(1, false);
    }

    void click(int clientX, int clientY)
    {
        const Rect c = client();
        clickAt(c.x + clientX, c.y + clientY);
    }

    // A click in the drawing window as a hand gives it: the pointer moves
    // there and the program follows it (the numeric palette shows where it
    // is) before the button goes down. The tools take some points from the
    // pointer's last move, not from the click.
    void clickInDrawing(int clientX, int clientY)
    {
        XWindow palette = 0;
        for (XWindow w : x_.clientWindows())
            if (x_.viewable(w) && x_.name(w) == "Aide Numérique")
                palette = w;
        if (!palette)
            throw Failure("no numeric palette (\"Aide Numérique\") on the screen");
        // Once the palette is still (the program has done with what came
        // before), a change of it is the program following this move.
        const Rect p = x_.rootRect(palette);
        const Rect c = client();
        const vtest::Picture still = settled(Rect{p.x - c.x, p.y - c.y, p.width, p.height}, 0.06);
        std::vector<uint32_t> now;
        moveTo(clientX, clientY);
        waitFor("the numeric palette to follow the pointer to " + std::to_string(clientX) + "," +
                    std::to_string(clientY),
                kStepSeconds, [&] { return x_.grab(p, &now) && now != still.pixels; });
        x_.button(1, true);
        x_.button(1, false);
    }

    void key(const std::string& chord)
    {
        if (!x_.press(chord))
            throw Failure("no key for " + quoted(chord) + " on the virtual keyboard");
    }

    // Opens a menu of the bar with a click on its title.
    Rect openMenu(int titleX, const std::string& name)
    {
        const std::set<XWindow> before = popups();
        click(titleX, kMenuBarY);
        return newPopup(before, "the menu " + name);
    }

    // Points at an item that opens a pop-up of its own.
    Rect openSubmenu(const Rect& popup, int itemY, const std::string& name)
    {
        const std::set<XWindow> before = popups();
        x_.movePointer(popup.x + kItemX, popup.y + itemY);
        return newPopup(before, "the pop-up " + name);
    }

    void chooseItem(const Rect& popup, int itemY, const std::string& name)
    {
        clickAt(popup.x + kItemX, popup.y + itemY);
        waitNoPopups(quoted(name));
    }

    // Waits for a dialog of the program titled `title`, with the keyboard.
    XWindow dialog(const std::string& title)
    {
        XWindow found = 0;
        waitFor("the window " + quoted(title) + " mapped", kStepSeconds, [&] {
            for (XWindow w : x_.clientWindows())
                if (x_.viewable(w) && x_.name(w) == title)
                    found = w;
            return found != 0;
        });
        waitFor("the X input focus on " + quoted(title), kStepSeconds, [&] { return x_.focus() == found; });
        return found;
    }

    void waitClosed(XWindow w, const std::string& what)
    {
        waitFor(what + " closed", kStepSeconds, [&] { return !x_.viewable(w); });
    }

    // Ends the run, which must end with status 0 and no X error in its output.
    void expectExit(const std::string& how)
    {
        const int status = process_.waitExit(kStepSeconds * 2, how);
        EXPECT_EQ(status, 0) << how << ": the program ended with status " << status << "; its last output:\n"
                             << process_.tail();
        expectNoXErrors();
    }

    void expectNoXErrors()
    {
        std::istringstream out(process_.output());
        int errors = 0;
        std::string first;
        for (std::string line; std::getline(out, line);)
            if (line.find("X error") != std::string::npos || line.find("X Error") != std::string::npos) {
                if (!errors++)
                    first = line;
            }
        EXPECT_EQ(errors, 0) << "the program logged X errors; the first:\n    " << first;
    }

    void closeRequest() { x_.closeRequest(main_); }

    void quitByMenu()
    {
        const Rect fichier = openMenu(kFichier, "Fichier");
        clickAt(fichier.x + kItemX, fichier.y + kQuitter);
        expectExit("quit by Fichier > Quitter");
    }

  private:
    xt::Connection& x_;
    std::string home_;
    display::Process process_;
    XWindow main_ = 0;
};

class OnDisplay : public ::testing::Test {
  public:
    bool managed() const { return display::managed(gOptions.mode); }
    xt::Connection& x() { return display_->x(); }

  protected:
    void SetUp() override { display_ = std::make_unique<display::VirtualDisplay>(gOptions.mode, home_); }

    display::TempHome home_;
    std::unique_ptr<display::VirtualDisplay> display_;
};

// Menus and dialogs opened with the mouse show their pictures; Fichier >
// Quitter ends the program with status 0.
TEST_F(OnDisplay, MenusAndDialogs)
{
    Velmora v(*display_, home_.sub("user"));
    v.start();
    v.ready();
    const struct {
        int x;
        const char* title;
        const char* picture;
    } menus[] = {{kFichier, "Fichier", "xvfb_menu_fichier"},
                 {kVues, "Vues", "xvfb_menu_vues"},
                 {kOutils, "Outils", "xvfb_menu_outils"}};
    for (const auto& m : menus) {
        v.openMenu(m.x, m.title);
        v.expectPicture(m.picture);
        v.key("Escape");
        v.waitNoPopups(std::string("Escape in ") + m.title);
    }
    const struct {
        int menuX;
        const char* menu;
        int itemY;
        const char* title;
        const char* picture;
    } dialogs[] = {{kCalques, "Calques", kStatistiques, "Statistique sur le modèle", "xvfb_dialog_statistics"},
                   {kOutils, "Outils", kVariables, "Edition des Variables", "xvfb_dialog_variables"}};
    for (const auto& d : dialogs) {
        const Rect menu = v.openMenu(d.menuX, d.menu);
        v.chooseItem(menu, d.itemY, d.title);
        const XWindow w = v.dialog(d.title);
        v.expectPicture(d.picture);
        v.key("Escape");
        v.waitClosed(w, quoted(d.title));
    }
    v.quitByMenu();
}

// The keyboard is on the main window from the start (every start waits for
// that) and after the window manager activates it; the key editor takes a key pressed on the keyboard;
// the close request ends the program with status 0.
TEST_F(OnDisplay, KeyboardReachesTheMainWindow)
{
    Velmora v(*display_, home_.sub("user"));
    v.start();
    v.ready();

    // Alt+F with no click first opens Fichier; Escape leaves the menu bar.
    v.key("alt+f");
    v.newPopup({}, "Fichier opened by Alt+F");
    v.expectPicture("xvfb_menu_fichier_by_key");
    v.key("Escape");
    v.waitNoPopups("Escape in Fichier");
    v.key("Escape");

    // V starts the segment tool, whose prompt shows in the status bar.
    const Rect c = v.client();
    v.key("v");
    v.expectPicture("xvfb_status_segment", v.statusArea());
    v.key("Escape");

    if (managed()) {
        // An activation request, as a task bar sends it, after the window
        // manager gave the keyboard to another program's window: the
        // keyboard comes back to the main window, not to a bar.
        const XWindow other = x().openWindow(Rect{200, 200, 120, 80});
        x().activate(other);
        v.waitFor("the X input focus on another program's window", kStepSeconds, [&] { return x().focus() == other; });
        x().activate(v.main());
        v.waitFor("the X input focus back on the main window after _NET_ACTIVE_WINDOW", kStepSeconds,
                  [&] { return x().focus() == v.main(); });
        v.key("alt+f");
        v.newPopup({}, "Fichier opened by Alt+F after the activation");
        v.key("Escape");
        v.waitNoPopups("Escape in Fichier");
        v.key("Escape");
        EXPECT_EQ(x().focus(), v.main()) << "the focus left the main window";
        x().destroy(other);
    }

    // Outils > Environnement > Raccourcis clavier..., then "Créer" and F9.
    const Rect outils = v.openMenu(kOutils, "Outils");
    const Rect environnement = v.openSubmenu(outils, kEnvironnement, "Environnement");
    v.chooseItem(environnement, kRaccourcis, "Raccourcis clavier...");
    const XWindow editor = v.dialog("Edition des Commandes");
    v.expectPicture("xvfb_dialog_keys");  // drawn, and placed by the window manager
    const Rect e = x().rootRect(editor);
    const Rect inClient{e.x - c.x, e.y - c.y, e.width, e.height};
    const vtest::Picture idle = v.grab(inClient);
    v.clickAt(e.x + kCreerX, e.y + kCreerY);
    // While it waits for the key, the editor greys its other controls.
    v.waitFor("the key editor waiting for a key", kStepSeconds, [&] { return v.grab(inClient).pixels != idle.pixels; });
    v.key("F9");
    const Rect field{inClient.x + kKeyField.x, inClient.y + kKeyField.y, kKeyField.width, kKeyField.height};
    v.expectPicture("xvfb_key_field_f9", field);
    v.key("Escape");
    v.waitClosed(editor, "the key editor");

    v.closeRequest();
    v.expectExit("the close request (WM_DELETE_WINDOW)");
}

// Boxes through the menus and three clicks, 25 times in each of three fresh
// runs; every box adds to the node count in the status bar, the program
// lives throughout and ends with status 0 on the close request.
TEST_F(OnDisplay, BoxesThroughTheMenus)
{
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        Velmora v(*display_, home_.sub("run" + std::to_string(run)));
        v.start();
        v.ready();
        const Rect nodeCount = v.nodeCountArea(), status = v.statusArea();
        for (int box = 0; box < 25; ++box) {
            const std::string which = "box " + std::to_string(box + 1) + " of run " + std::to_string(run + 1);
            const vtest::Picture before = v.grab(nodeCount);
            const Rect outils = v.openMenu(kOutils, "Outils");
            const Rect modelisation = v.openSubmenu(outils, kModelisation, "Modélisation");
            const Rect primitives = v.openSubmenu(modelisation, kPrimitives3D, "Primitives 3D");
            v.chooseItem(primitives, kParallelepipede, "Créer un parallélépipède");
            // Small boxes on a 5 x 5 lattice inside the grid, its rows
            // following the grid's slant, far enough apart that no click
            // falls on an earlier box's node; each click once the tool asks
            // for it.
            const int row = box / 5, column = box % 5;
            const int x0 = kInsideGrid.x - 100 + 50 * column + 20 * row, y0 = kInsideGrid.y - 50 + 38 * row;
            v.expectPicture("xvfb_status_box_corner", status);
            v.clickInDrawing(x0, y0);
            v.clickInDrawing(x0 + 20, y0 + 8);
            v.expectPicture("xvfb_status_box_height", status);
            v.clickInDrawing(x0 + 20, y0 - 12);
            v.waitFor("the node count to grow with " + which, kStepSeconds,
                      [&] { return v.grab(nodeCount).pixels != before.pixels; });
        }
        // The model changed: the close request asks first; "Non" drops it.
        v.closeRequest();
        const XWindow question = v.dialog("Nouveau a changé.");
        const Rect q = x().rootRect(question);
        v.clickAt(q.x + kNonX, q.y + kNonY);
        v.expectExit("the close request after 25 boxes");
    }
}

// The drawing window's place: the box around its plain background (long
// runs of its grey, which no icon has), as margins to the client area's edges.
struct Margins {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool near(const Margins& o) const
    {
        return std::abs(left - o.left) <= kSlack && std::abs(top - o.top) <= kSlack &&
               std::abs(right - o.right) <= kSlack && std::abs(bottom - o.bottom) <= kSlack;
    }
};

std::ostream& operator<<(std::ostream& out, const Margins& m)
{
    return out << m.left << ", " << m.top << ", " << m.right << ", " << m.bottom;
}

Margins drawingMargins(Velmora& v)
{
    const vtest::Picture p = v.grab();
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int y = 0; y < p.height; ++y) {
        int run = 0;
        for (int x = 0; x < p.width; ++x) {
            run = p.at(x, y) == kDrawingGrey ? run + 1 : 0;
            if (run == kRun) {
                x0 = std::min(x0, x - kRun + 1);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
            if (run >= kRun)
                x1 = std::max(x1, x);
        }
    }
    return x1 < 0 ? Margins{} : Margins{x0, y0, p.width - 1 - x1, p.height - 1 - y1};
}

// Changes the main window's size as a user does, `check` after each change
// with what it was and whether the window has its first size again: under
// a window manager restore, resize, maximise (`rounds` times: the second
// restore goes back to the resized size); bare, resize from outside and back.
void changeSizes(OnDisplay& t, Velmora& v, int rounds, const std::function<void(const std::string&, bool)>& check)
{
    xt::Connection& x = t.x();
    const Rect screen = x.screen(), first = v.client();
    const Rect smaller{80, 60, 820, 600};
    auto waitSize = [&](const std::string& what, const std::function<bool(const Rect&)>& good) {
        v.waitFor(what, kStepSeconds, [&] { return good(v.client()); });
    };
    auto isSmaller = [&](const Rect& r) { return r.width == smaller.width && r.height == smaller.height; };
    auto isFirst = [&](const Rect& r) { return r.width == first.width && r.height == first.height; };
    for (int round = 1; round <= rounds; ++round) {
        const std::string which = round == 1 ? "" : " (round " + std::to_string(round) + ")";
        if (t.managed()) {
            x.setMaximised(v.main(), false);
            // A window shown maximised at once may have no smaller size of
            // its own to go back to yet (icewm keeps it as it is): the resize
            // gives it one, to which the next restore goes back.
            waitSize("the main window restored" + which,
                     [&](const Rect& r) { return !x.maximised(v.main()) && (round == 1 || isSmaller(r)); });
            check("restore" + which, false);
            if (round == 1) {
                x.moveResize(v.main(), smaller);
                waitSize("the main window resized to 820 x 600", isSmaller);
                check("a resize", false);
            }
            x.setMaximised(v.main(), true);
            waitSize("the main window maximised again" + which,
                     [&](const Rect& r) { return x.maximised(v.main()) && isFirst(r); });
            check("maximising again" + which, true);
        } else {
            x.moveResizeDirect(v.main(), Rect{60, 40, smaller.width, smaller.height});
            waitSize("the main window resized to 820 x 600" + which, isSmaller);
            check("a resize" + which, false);
            x.moveResizeDirect(v.main(), Rect{0, 0, screen.width, screen.height});
            waitSize("the main window back at the screen's size" + which, isFirst);
            check("resizing back" + which, true);
        }
    }
}

// Restore, resize and maximise again, then restore and maximise once more
// (under a window manager), or resize from outside and back, twice (bare):
// the drawing window fills its place every time (its margins to the
// window's edges stay those of the bars around it, where a drawing window
// left at its old size leaves a block of the main window's grey), the
// floating bars stay on the screen, and once the window has its first size
// again every floating bar is back where it was in it, hidden behind no
// other bar more than at the start. Then a document whose point of view
// gives the drawing window a rectangle of its own: once the window has its
// first size again, so has the drawing window (it stayed as small as the
// smaller window had made it, beside a block of grey).
TEST_F(OnDisplay, LayoutFollowsTheMainWindow)
{
    const Rect screen = x().screen();
    {
        Velmora v(*display_, home_.sub("user"));
        v.start();
        v.ready();
        const Margins atStart = drawingMargins(v);
        ASSERT_GE(atStart.left, 0) << "no drawing window on the screen";
        // The floating bars, by title, where they are in the client area.
        auto floatingBars = [&] {
            std::map<std::string, Rect> out;
            const Rect c = v.client();
            for (XWindow w : x().clientWindows()) {
                if (w == v.main() || !x().viewable(w) || x().className(w) != "velmora")
                    continue;
                Rect r = x().rootRect(w);
                r.x -= c.x;
                r.y -= c.y;
                out[x().name(w)] = r;
            }
            return out;
        };
        const std::map<std::string, Rect> barsAtStart = floatingBars();
        ASSERT_GE(barsAtStart.size(), 2u) << "fewer than two floating bars on the screen";
        auto expectFilled = [&](const std::string& after) {
            Margins now;
            try {
                v.waitFor("the drawing window to fill its place after " + after, kStepSeconds,
                          [&] { return (now = drawingMargins(v)).near(atStart); });
            } catch (const Failure& f) {
                ADD_FAILURE() << f.what() << "\nthe drawing window's margins (left, top, right, bottom) are " << now
                              << " pixels, against " << atStart << " at start";
                v.keepScreen();
            }
            std::string off;
            auto onScreen = [&] {
                off.clear();
                for (XWindow w : x().clientWindows()) {
                    if (!x().viewable(w) || x().className(w) != "velmora")
                        continue;
                    const Rect r = x().rootRect(w);
                    if (r.x < 0 || r.y < 0 || r.x + r.width > screen.width || r.y + r.height > screen.height) {
                        std::ostringstream where;
                        where << "\n    " << quoted(x().name(w)) << " at " << r;
                        off += where.str();
                    }
                }
                return off.empty();
            };
            try {
                v.waitFor("the floating bars on the screen after " + after, kStepSeconds, onScreen);
            } catch (const Failure& f) {
                ADD_FAILURE() << f.what() << "\nwindows off the screen:" << off;
                v.keepScreen();
            }
        };
        // Back at the first size: every bar where it was, relative to the
        // main window; none covers another more than at the start.
        auto expectBarsBack = [&](const std::string& after) {
            std::map<std::string, Rect> now;
            try {
                v.waitFor("the floating bars back at their places after " + after, kStepSeconds,
                          [&] { return (now = floatingBars()) == barsAtStart; });
            } catch (const Failure& f) {
                std::ostringstream moved;
                for (const auto& [name, was] : barsAtStart)
                    if (now.count(name) && now[name] != was)
                        moved << "\n    " << quoted(name) << " at " << now[name] << ", at " << was << " at start";
                ADD_FAILURE() << f.what() << "; in the client area:" << moved.str();
                v.keepScreen();
            }
            auto covered = [](const Rect& a, const Rect& b) {
                const int w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
                const int h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
                return w > 0 && h > 0 ? w * h : 0;
            };
            for (auto a = now.begin(); a != now.end(); ++a)
                for (auto b = std::next(a); b != now.end(); ++b) {
                    const int was = barsAtStart.count(a->first) && barsAtStart.count(b->first)
                                        ? covered(barsAtStart.at(a->first), barsAtStart.at(b->first))
                                        : 0;
                    EXPECT_LE(covered(a->second, b->second), was)
                        << quoted(a->first) << " and " << quoted(b->first)
                        << " hide each other (pixels in common) after " << after;
                }
        };
        expectFilled("start");
        changeSizes(*this, v, 2, [&](const std::string& after, bool firstSize) {
            expectFilled(after);
            if (firstSize)
                expectBarsBack(after);
        });
        v.closeRequest();
        v.expectExit("the close request");
    }

    // A document saved by a session without a display, on a screen of this
    // size: its point of view holds the drawing window's rectangle there.
    const std::string folder = home_.sub("documents"), document = folder + "/plan.vmw";
    {
        const std::string script = folder + "/save.txt";
        std::ofstream(script) << "key Ctrl+S\ntype plan.vmw\nkey Enter\nquit\n";
        setenv("VELMORA_BACKEND", "headless", 1);
        setenv("VELMORA_SCREEN", (std::to_string(screen.width) + "x" + std::to_string(screen.height)).c_str(), 1);
        display::Process writer;
        writer.start({gOptions.program, "--script", script}, home_.path() + "/writer.log", -1, folder,
                     home_.sub("writer"));
        const int status = writer.waitExit(kStartSeconds, "the session that saves " + document);
        unsetenv("VELMORA_BACKEND");
        unsetenv("VELMORA_SCREEN");
        ASSERT_EQ(status, 0) << "the session without a display ended with status " << status << ":\n" << writer.tail();
        ASSERT_TRUE(std::filesystem::exists(document)) << document << " not written:\n" << writer.tail();
    }
    Velmora v(*display_, home_.sub("reader"));
    v.start({document});
    v.waitFor("the title showing " + document, kStartSeconds,
              [&] { return v.title().find(document) != std::string::npos; });
    v.ready(false);
    const Margins opened = drawingMargins(v);
    ASSERT_GE(opened.left, 0) << "no drawing window on the screen";
    changeSizes(*this, v, 1, [&](const std::string& after, bool firstSize) {
        if (!firstSize)
            return;
        Margins now;
        try {
            v.waitFor("the document's drawing window at its size again after " + after, kStepSeconds,
                      [&] { return (now = drawingMargins(v)).near(opened); });
        } catch (const Failure& f) {
            ADD_FAILURE() << f.what() << "\nthe drawing window's margins (left, top, right, bottom) are " << now
                          << " pixels, against " << opened << " once the document was open";
            v.keepScreen();
        }
    });
    v.closeRequest();
    v.expectExit("the close request with the document");
}

// The program is one entry of a task bar: its floating bars and palettes
// say they stay out of task bars and pagers and never ask for attention
// (icewm listed each of them, marked as asking for attention when it mapped
// them without the keyboard), from the start and after a bar was closed and
// opened again. Under a window manager, the main window is the only window
// of its client list that a task bar shows.
TEST_F(OnDisplay, FloatingBarsStayOutOfTheTaskBar)
{
    Velmora v(*display_, home_.sub("user"));
    v.start();
    v.ready();
    std::string wrong;
    auto oneEntry = [&] {
        // Under a window manager, what it lists for task bars and pagers;
        // bare, what is on the screen.
        std::ostringstream out;
        for (XWindow w : managed() ? x().managedClients() : x().clientWindows()) {
            if (w == v.main() || (!managed() && !x().viewable(w)) || x().className(w) != "velmora")
                continue;
            const std::vector<std::string> states = x().atomList(w, "_NET_WM_STATE");
            auto has = [&](const char* s) { return std::find(states.begin(), states.end(), s) != states.end(); };
            if (!has("_NET_WM_STATE_SKIP_TASKBAR") || !has("_NET_WM_STATE_SKIP_PAGER") ||
                has("_NET_WM_STATE_DEMANDS_ATTENTION")) {
                out << "\n    " << quoted(x().name(w)) << ":";
                for (const std::string& s : states)
                    out << " " << s;
            }
        }
        wrong = out.str();
        return wrong.empty();
    };
    auto expectOneEntry = [&](const std::string& when) {
        try {
            v.waitFor("the floating bars out of the task bar " + when, kStepSeconds, oneEntry);
        } catch (const Failure& f) {
            ADD_FAILURE() << f.what() << "\nwindows a task bar or pager lists, with their states:" << wrong;
        }
    };
    expectOneEntry("at the start");

    // The layer window's close box, then the layer button of the third toolbar.
    XWindow layers = 0;
    for (XWindow w : x().clientWindows())
        if (x().viewable(w) && x().name(w) == "Fenêtre des Calques")
            layers = w;
    ASSERT_NE(layers, 0u) << "no \"Fenêtre des Calques\" on the screen";
    const Rect l = x().rootRect(layers);
    v.clickAt(l.x + kCloseBoxX, l.y + kCloseBoxY);
    v.waitClosed(layers, "\"Fenêtre des Calques\" by its close box");
    v.click(kLayersButtonX, kLayersButtonY);
    v.waitFor("\"Fenêtre des Calques\" shown again by its button", kStepSeconds, [&] {
        for (XWindow w : x().clientWindows())
            if (x().viewable(w) && x().name(w) == "Fenêtre des Calques")
                return true;
        return false;
    });
    expectOneEntry("after the layer window was closed and opened again");

    v.closeRequest();
    v.expectExit("the close request");
}

// The bytes of a file, empty when it cannot be read.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t int32At(const std::string& bytes, size_t offset)
{
    int32_t v = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// A document's road: draw a segment, save it under a typed name, quit; start
// again and open it from the File menu's recent entries, save it again under
// its own name; start with the document on the command line. The reopened
// document saves the same geometry, so the segment came back.
TEST_F(OnDisplay, DocumentRoad)
{
    const std::string user = home_.sub("user");
    const std::string documents = home_.sub("documents");
    const std::string document = documents + "/route.vmw";
    const std::string first = home_.path() + "/documents/first.vmw";
    auto fileWritten = [&] { return std::filesystem::exists(document) && std::filesystem::file_size(document) > 0; };
    {
        // Started in the documents' folder, where the save dialog opens.
        Velmora v(*display_, user);
        v.start({}, documents);
        v.ready();
        const vtest::Picture noNodes = v.grab(v.nodeCountArea());
        v.key("v");
        v.clickInDrawing(kInsideGrid.x, kInsideGrid.y);
        v.clickInDrawing(kInsideGrid.x + 120, kInsideGrid.y + 50);
        // Enter ends the tool: only once the segment is there.
        v.waitFor("the segment's two nodes counted in the status bar", kStepSeconds,
                  [&] { return v.grab(v.nodeCountArea()).pixels != noNodes.pixels; });
        v.key("Return");
        v.key("ctrl+s");
        // The save dialog opens with the keyboard in its name field.
        v.dialog("Enregistrer sous");
        if (!display_->x().type("route.vmw"))
            throw Failure("cannot type route.vmw on the virtual keyboard");
        v.key("Return");
        v.waitFor(document + " written", kStepSeconds, fileWritten);
        v.waitFor("the title showing " + document, kStepSeconds,
                  [&] { return v.title().find(document) != std::string::npos; });
        v.quitByMenu();
    }
    {
        // Fichier > Ouvrir... > the first recent entry, by the keyboard.
        Velmora v(*display_, user);
        v.start();
        v.ready(false);
        v.key("alt+f");
        v.newPopup({}, "Fichier opened by Alt+F");
        const std::set<XWindow> before = v.popups();
        v.key("o");
        v.newPopup(before, "the pop-up Ouvrir");
        v.key("Down");
        v.key("Return");
        v.waitFor("the title showing the reopened " + document, kStepSeconds,
                  [&] { return v.title().find(document) != std::string::npos; });
        v.waitNoPopups("opening the recent document");
        v.settled();
        v.waitFor("the X input focus on the main window", kStepSeconds, [&] { return x().focus() == v.main(); });
        std::filesystem::rename(document, first);
        v.key("ctrl+s");
        v.waitFor("the reopened document saved again under its own name", kStepSeconds, fileWritten);
        v.quitByMenu();
    }
    {
        Velmora v(*display_, user);
        v.start({document});
        v.waitFor("the title showing " + document + " given on the command line", kStartSeconds,
                  [&] { return v.title().find(document) != std::string::npos; });
        v.ready(false);
        v.quitByMenu();
    }

    // The geometry chunk follows the 46-byte header and the 12-byte
    // revision: its tag, its length, then the Bloc (layer count, slot, layer
    // number, node count, the nodes, the segment count).
    const std::string saved = readFile(document), before = readFile(first);
    ASSERT_GE(saved.size(), 110u) << document;
    ASSERT_EQ(saved.substr(58, 4), "GEOM") << "no geometry after the header";
    const size_t length = size_t(int32At(saved, 62));
    ASSERT_LE(66 + length, saved.size());
    EXPECT_EQ(before.substr(0, 66 + length), saved.substr(0, 66 + length))
        << "the reopened document saves another geometry";
    EXPECT_EQ(int32At(saved, 78), 2) << "the saved layer does not hold 2 nodes";
    EXPECT_EQ(int32At(saved, 106), 1) << "the saved layer does not hold 1 segment";
}

// A clipboard offer that a Velmora of the machine's user left where this
// process's own would be, made on this very display and holding a Bloc,
// does not reach the program, whose runtime folder is its own: Coller stays
// disabled in the first picture, and the offer is left as it was.
TEST_F(OnDisplay, UsersClipboardOfferStaysOut)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_TRUE(runtime && *runtime == '/') << "no runtime folder of this test's own to plant the offer in";
    vplat::ClipboardOffer offer;
    offer.pid = static_cast<uint32_t>(getpid());
    offer.serial = 1;
    ASSERT_TRUE(vplat::placeClipboardOffer(&offer)) << "no answer from the X server of " << display_->name();
    // The tool bar asks only whether a Bloc is there.
    offer.formats.emplace_back("Velmora NT", std::string(16, '\0'));
    const std::string planted = vplat::encodeClipboardOffer(offer);
    const std::string path = std::string(runtime) + "/velmora-clipboard";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << planted;

    Velmora v(*display_, home_.sub("user"));
    v.start();
    v.ready();
    v.quitByMenu();
    EXPECT_EQ(readFile(path), planted) << "the offer in " << path << " changed";
    std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--program=", 0) == 0)
            gOptions.program = a.substr(10);
        else if (a.rfind("--references=", 0) == 0)
            gOptions.references = a.substr(13);
        else if (a.rfind("--mode=", 0) != 0 || !display::parseMode(a.substr(7), &gOptions.mode)) {
            std::fprintf(stderr, "velmora_xvfb: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (gOptions.program.empty() || gOptions.references.empty()) {
        std::fprintf(stderr, "usage: velmora_xvfb --program=PATH --references=FOLDER --mode=wm|icewm|bare\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
