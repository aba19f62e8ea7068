// The whole program on an X display (run under xvfb-run): Velmora starts and
// shows its main window with the menu bar, the drawing window with the grid
// and the status bar; three menus and two dialogs are opened with the mouse
// and each screen is compared with its reference picture; the program quits
// by its menu with status 0, and a second run ends cleanly when the window is
// closed from outside (the close request a window manager sends).
//
//   velmora_xvfb PROGRAM REFERENCE_FOLDER
// Exit codes: 0 pass, 1 failure, 77 skipped (no xdotool).
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "x11_tools.h"

extern char** environ;

namespace {

int gFailures = 0;

void check(bool ok, const std::string& what)
{
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        gFailures++;
    }
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        pclose(p);
    }
    return out;
}

void savePng(const std::string& path, const ScreenPicture& s)
{
    std::vector<uint32_t> opaque(s.pixels);
    for (uint32_t& v : opaque)
        v = 0xFF000000u | ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(s.width);
    image.height = png_uint_32(s.height);
    image.format = PNG_FORMAT_RGBA;
    png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr);
}

bool loadPng(const std::string& path, ScreenPicture* out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    out->width = int(image.width);
    out->height = int(image.height);
    out->pixels.assign(size_t(out->width) * out->height, 0);
    if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr))
        return false;
    for (uint32_t& v : out->pixels)
        v &= 0xFFFFFF;
    return true;
}

struct Program {
    pid_t pid = 0;
    int x = 0, y = 0;  // the main window's place on the screen
};

// The status bar's clock shows the time of day: it is left out of every
// comparison. The main window is maximised, so the clock's field is the
// screen's bottom-right corner.
void hideClock(ScreenPicture* s, const Program&)
{
    for (int y = s->height - 22; y < s->height; y++)
        for (int x = s->width - 64; x < s->width; x++)
            s->pixels[size_t(y) * s->width + x] = 0xFF00FF;  // neither black nor a colour of the program
}

// A window that is on the screen but not painted yet shows black: the main
// window and its dialogs never have an 8 x 8 black block once painted.
bool unpainted(const ScreenPicture& s, const Program& p)
{
    for (int y = p.y; y + 8 <= p.y + 480 && y + 8 <= s.height; y += 4)
        for (int x = p.x; x + 8 <= p.x + 640 && x + 8 <= s.width; x += 4) {
            bool black = true;
            for (int dy = 0; dy < 8 && black; dy++)
                for (int dx = 0; dx < 8 && black; dx++)
                    black = s.at(x + dx, y + dy) == 0;
            if (black)
                return true;
        }
    return false;
}

// The screen once it is painted and has not changed for a while.
ScreenPicture settledScreen(const Program& p)
{
    ScreenPicture last, now;
    grabScreen(&last);
    hideClock(&last, p);
    int still = 0;
    for (int i = 0; i < 120 && still < 3; i++) {
        pause(500);
        grabScreen(&now);
        hideClock(&now, p);
        still = now.pixels == last.pixels && !unpainted(now, p) ? still + 1 : 0;
        last = now;
    }
    return now;
}

// Waits until the screen differs from `before`, then until it settles.
ScreenPicture changedScreen(const Program& p, const ScreenPicture& before)
{
    ScreenPicture now;
    for (int i = 0; i < 100; i++) {
        grabScreen(&now);
        hideClock(&now, p);
        if (now.pixels != before.pixels)
            break;
        pause(200);
    }
    return settledScreen(p);
}

// Dark pixels in a part of the main window: drawn text or lines.
int darkPixels(const ScreenPicture& s, const Program& p, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = p.y + top; y < p.y + bottom && y < s.height; y++)
        for (int x = p.x + left; x < p.x + right && x < s.width; x++)
            n += (s.at(x, y) & 0xF0F0F0) == 0;
    return n;
}

void compare(const ScreenPicture& screen, const std::string& folder, const std::string& name)
{
    std::fprintf(stderr, "velmora_xvfb: comparing %s\n", name.c_str());
    const std::string reference = folder + "/" + name + ".png";
    if (std::getenv("VELMORA_UPDATE_REFERENCES"))
        savePng(reference, screen);
    ScreenPicture expected;
    if (!loadPng(reference, &expected) || expected.width != screen.width || expected.height != screen.height) {
        check(false, "reference " + reference + " readable and of the screen's size");
        return;
    }
    long differ = 0;
    for (size_t i = 0; i < screen.pixels.size(); i++)
        differ += screen.pixels[i] != expected.pixels[i];
    // A few pixels drawn a moment late are tolerated; a wrong menu or
    // dialog changes tens of thousands.
    const long kTolerated = 3000;
    if (differ > kTolerated) {
        savePng(folder + "/" + name + ".actual.png", screen);
        check(false, name + ": " + std::to_string(differ) + " pixels differ from " + reference);
    } else if (differ) {
        std::fprintf(stderr, "velmora_xvfb: %s: %ld pixels differ (tolerated)\n", name.c_str(), differ);
    }
}

// Clicks at a place of the main window and returns the screen once what the click did has settled.
ScreenPicture click(const Program& p, int x, int y)
{
    ScreenPicture before;
    grabScreen(&before);
    hideClock(&before, p);
    run("xdotool mousemove " + std::to_string(p.x + x) + " " + std::to_string(p.y + y) + " click 1");
    return changedScreen(p, before);
}

ScreenPicture key(const Program& p, const char* name)
{
    ScreenPicture before;
    grabScreen(&before);
    hideClock(&before, p);
    run(std::string("xdotool key ") + name);
    return changedScreen(p, before);
}

// Waits for the main window's first full picture: the menu bar's texts and the grid.
ScreenPicture readyScreen(const Program& p)
{
    ScreenPicture s;
    for (int i = 0; i < 300; i++) {
        grabScreen(&s);
        if (darkPixels(s, p, 8, 3, 40, 16) > 10 && darkPixels(s, p, 100, 100, 540, 400) == 0 &&
            s.at(p.x + 320, p.y + 240) != s.at(p.x + 320, p.y + 24))
            break;
        pause(200);
    }
    return settledScreen(p);
}

bool start(const std::string& program, Program* p)
{
    const char* argv[] = {program.c_str(), nullptr};
    if (posix_spawn(&p->pid, program.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return false;
    // The window may still move once shown (it opens maximised): its place
    // counts once two readings a second apart agree.
    int lastX = -1, lastY = -1;
    for (int i = 0; i < 200; i++) {
        pause(i ? 1000 : 300);
        const std::string geometry = run("xdotool search --name '^Velmora NT' getwindowgeometry 2>/dev/null");
        if (std::sscanf(geometry.c_str(), "%*[^P]Position: %d,%d", &p->x, &p->y) != 2)
            continue;
        if (p->x == lastX && p->y == lastY)
            return true;
        lastX = p->x;
        lastY = p->y;
    }
    return false;
}

// The program's exit status, or -1 when it does not end within `seconds`.
int waitExit(const Program& p, int seconds)
{
    for (int i = 0; i < seconds * 10; i++) {
        int status = 0;
        if (waitpid(p.pid, &status, WNOHANG) == p.pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pause(100);
    }
    kill(p.pid, SIGKILL);
    waitpid(p.pid, nullptr, 0);
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora_xvfb PROGRAM REFERENCE_FOLDER\n");
        return 1;
    }
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        std::printf("skipped: xdotool is not installed\n");
        return 77;
    }
    const std::string program = argv[1], folder = argv[2];
    char home[] = "/tmp/velmora-xvfb-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    // A user of its own: no preferences, environment or registry of an earlier run.
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    unsetenv("VELMORA_BACKEND");

    Program p;
    check(start(program, &p), "the main window appears");
    if (gFailures)
        return 1;
    compare(readyScreen(p), folder, "xvfb_main");
    // Three menus of the bar.
    const struct {
        int x;
        const char* name;
    } menus[] = {{23, "xvfb_menu_fichier"}, {170, "xvfb_menu_vues"}, {213, "xvfb_menu_outils"}};
    for (const auto& m : menus) {
        compare(click(p, m.x, 9), folder, m.name);
        key(p, "Escape");
    }
    // Two dialogs: the model statistics ("&Calques") and the variables ("&Outils").
    click(p, 122, 9);
    compare(click(p, 100, 351), folder, "xvfb_dialog_statistics");
    key(p, "Escape");
    click(p, 213, 9);
    compare(click(p, 238, 123), folder, "xvfb_dialog_variables");
    key(p, "Escape");
    // "Quitter" in the File menu.
    click(p, 23, 9);
    run("xdotool mousemove " + std::to_string(p.x + 35) + " " + std::to_string(p.y + 240) + " click 1");
    check(waitExit(p, 120) == 0, "the program quits by its menu with status 0");

    // Closed from outside, as a window manager's close button does.
    Program q;
    check(start(program, &q), "the main window appears again");
    readyScreen(q);
    const std::string id = run("xdotool search --name '^Velmora NT' | head -1");
    check(sendCloseRequest(std::strtoul(id.c_str(), nullptr, 10)), "close request sent");
    check(waitExit(q, 120) == 0, "the program ends with status 0 when its window is closed");

    run(std::string("rm -rf ") + home);
    return gFailures ? 1 : 0;
}
