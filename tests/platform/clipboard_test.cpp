// Clipboard and global memory: a Bloc under a registered format comes back
// identical, the clipboard owns what it is given, and text reaches the
// system clipboard as UTF-8 when SDL runs (checked from a second process).
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/winsvc.h"

#include "tests/support/needs.h"
#include "tests/support/temp_folder.h"

// SDL's X11 video connects to D-Bus; the read buffer of that connection
// (1,032 bytes from _dbus_read, through SDL_Init) lives until the process
// ends. The library has no frame pointers, so the leak's stack stops inside
// it and only its module name can match.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

HGLOBAL blockWith(const std::vector<BYTE>& bytes, UINT flags = GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE)
{
    HGLOBAL h = GlobalAlloc(flags, bytes.size());
    if (!h)
        return nullptr;
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

std::vector<BYTE> bytesOf(HGLOBAL h)
{
    const auto* p = static_cast<const BYTE*>(GlobalLock(h));
    std::vector<BYTE> v(p, p + GlobalSize(h));
    GlobalUnlock(h);
    return v;
}

TEST(GlobalMemory, MovableBlocksAreZeroFilledLockedAndResized)
{
    HGLOBAL h = GlobalAlloc(GHND, 64);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(64u, GlobalSize(h));
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(nullptr, p);
    EXPECT_NE(static_cast<void*>(p), h) << "a movable block is reached through its handle";
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(0, p[i]);
    std::memset(p, 0xAB, 64);
    EXPECT_EQ(h, GlobalHandle(p));
    EXPECT_FALSE(GlobalUnlock(h));  // unlocked now
    EXPECT_EQ(ERROR_SUCCESS, GetLastError());

    h = GlobalReAlloc(h, 128, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(nullptr, h);
    const std::vector<BYTE> grown = bytesOf(h);
    ASSERT_EQ(128u, grown.size());
    EXPECT_EQ(0xAB, grown[63]);
    EXPECT_EQ(0, grown[64]);
    EXPECT_EQ(nullptr, GlobalFree(h));

    // A fixed block is its own pointer.
    HGLOBAL fixed = GlobalAlloc(GPTR, 8);
    EXPECT_EQ(fixed, GlobalLock(fixed));
    EXPECT_EQ(nullptr, GlobalFree(fixed));
    EXPECT_EQ(nullptr, GlobalLock(fixed));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

TEST(Clipboard, BlocUnderRegisteredFormatComesBackIdentical)
{
    const UINT format = RegisterClipboardFormat("Velmora NT");
    ASSERT_GE(format, 0xC000u);
    EXPECT_EQ(format, RegisterClipboardFormat("VELMORA nt"));
    EXPECT_NE(format, RegisterClipboardFormat("Another"));
    char name[32];
    EXPECT_EQ(10, GetClipboardFormatName(format, name, sizeof name));
    EXPECT_STREQ("Velmora NT", name);

    std::vector<BYTE> bloc(5000);
    for (size_t i = 0; i < bloc.size(); ++i)
        bloc[i] = static_cast<BYTE>(i * 7);
    HWND owner = reinterpret_cast<HWND>(0x1234);
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(nullptr, SetClipboardData(format, blockWith(bloc)));
    const char text[] = "Calque 1\r\nCalque 2";
    ASSERT_NE(nullptr, SetClipboardData(CF_TEXT, blockWith(std::vector<BYTE>(text, text + sizeof text))));
    ASSERT_TRUE(CloseClipboard());

    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_PALETTE));

    EXPECT_EQ(nullptr, GetClipboardData(format)) << "only while open";
    EXPECT_EQ(ERROR_CLIPBOARD_NOT_OPEN, GetLastError());
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE got = GetClipboardData(format);
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(bloc, bytesOf(got));

    // Emptying frees the blocks the clipboard owned.
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(0u, GlobalSize(got));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    CloseClipboard();
}

TEST(Clipboard, RefusesWritesWhenClosedAndForeignHandles)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(reinterpret_cast<HWND>(0x99))) << "open by someone else";
    int notABlock = 0;
    EXPECT_EQ(nullptr, SetClipboardData(CF_TEXT, &notABlock));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    HGLOBAL h = GlobalAlloc(GHND, 4);
    EXPECT_EQ(nullptr, SetClipboardData(CF_TEXT, h));
    EXPECT_EQ(ERROR_CLIPBOARD_NOT_OPEN, GetLastError());
    GlobalFree(h);
}

// ---- the system clipboard under an X server ----------------------------------

// An Xvfb server of the test's own, on the display number given or on one
// the server picks itself (-displayfd). It writes the number once it
// listens, so neither a number taken by another run nor a slow start can be
// mistaken for readiness. DISPLAY names it while it runs.
class XServer {
  public:
    explicit XServer(const std::string& number = "")
    {
        const char* before = std::getenv("DISPLAY");
        if (before)
            before_ = before;
        int ready[2];
        if (access("/usr/bin/Xvfb", X_OK) != 0 || pipe(ready) != 0)
            return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Ended by a signal it handles, should this process die first,
            // the server removes its socket and lock file from /tmp.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(127);
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            std::vector<const char*> argv{"Xvfb"};
            const std::string display = ":" + number;
            if (!number.empty())
                argv.push_back(display.c_str());
            for (const char* a : {"-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp"})
                argv.push_back(a);
            argv.push_back(nullptr);
            execv("/usr/bin/Xvfb", const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        close(ready[1]);
        if (pid_ < 0) {
            close(ready[0]);
            return;
        }
        // The number arrives once the server accepts connections; a server
        // that dies first closes the pipe.
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, kStartMs) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
            number_ += c;
        close(ready[0]);
        if (c == '\n' && !number_.empty())
            setenv("DISPLAY", (":" + number_).c_str(), 1);
        else
            problem_ = "Xvfb did not report a display within " + std::to_string(kStartMs / 1000) + " s";
    }
    ~XServer() { stop(); }
    // Ends the server, as it ends when asked (its socket and lock go).
    void stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
        if (number_.empty())
            return;
        number_.clear();
        if (before_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", before_.c_str(), 1);
    }
    bool ready() const { return !number_.empty(); }
    const std::string& number() const { return number_; }
    // Why the server is not ready.
    std::string problem() const { return pid_ > 0 ? problem_ : "Xvfb (the xvfb package) is not installed"; }

  private:
    static constexpr int kStartMs = 30000;
    pid_t pid_ = 0;
    std::string number_, before_, problem_;
};

// Starts the other Velmora with `args` and waits for its end; SDL events
// are pumped meanwhile so that this process answers its selection requests.
void runPeer(const std::vector<std::string>& args)
{
    std::vector<const char*> argv{VELMORA_CLIPBOARD_PEER};
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    const auto child = static_cast<pid_t>(Process_Start(argv.data()));
    if (child <= 0) {
        ADD_FAILURE() << "cannot start " << VELMORA_CLIPBOARD_PEER;
        return;
    }
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 6000 && !ended; ++i) {
        SDL_PumpEvents();
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended)
            usleep(10000);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the other Velmora (" << args.at(0) << ") did not end within a minute";
        return;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the other Velmora (" << args.at(0) << ") failed: status " << status;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string blocBytes(size_t size, int step)
{
    std::string bloc(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bloc[i] = static_cast<char>(i * step + 1);
    return bloc;
}

class ClipboardSystem : public ::testing::Test {
  protected:
    void SetUp() override
    {
        VTEST_NEED(x_.ready(), x_.problem());
        ASSERT_FALSE(folder_.path().empty());
        // The clipboard offer of the other Velmora lies in the runtime folder.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            runtime_ = runtime;
        setenv("XDG_RUNTIME_DIR", folder_.path().c_str(), 1);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    }
    void TearDown() override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_Quit();
        if (runtime_.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    // What the other Velmora reads: the system clipboard's text, or `format`.
    std::string read(const char* format)
    {
        const std::string out = folder_.file("read");
        std::remove(out.c_str());
        runPeer(format ? std::vector<std::string>{"read", out, format} : std::vector<std::string>{"read", out});
        return fileBytes(out);
    }
    // The other Velmora copies `bytes` under `format`, then ends.
    void copyAndQuit(const std::string& format, const std::string& bytes)
    {
        const std::string in = folder_.file("copy");
        std::ofstream(in, std::ios::binary | std::ios::trunc) << bytes;
        runPeer({"copy", format, in});
    }
    XServer x_;
    vtest::TempFolder folder_{"clipboard"};
    std::string runtime_;
};

TEST_F(ClipboardSystem, BlocReachesAnotherVelmoraAndDamagedOffersAreIgnored)
{
    const std::string bloc = blocBytes(3000, 13);
    const UINT format = RegisterClipboardFormat("Velmora NT");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(nullptr, SetClipboardData(format, blockWith(std::vector<BYTE>(bloc.begin(), bloc.end()))));
    CloseClipboard();
    EXPECT_EQ(bloc, read("VELMORA NT"));

    // Cut in half, the offer is refused by the other process; ours still holds the Bloc.
    const std::string shared = folder_.file("velmora-clipboard");
    const std::string bytes = fileBytes(shared);
    ASSERT_GT(bytes.size(), bloc.size());
    std::ofstream(shared, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    EXPECT_EQ("", read("Velmora NT"));
    EXPECT_TRUE(IsClipboardFormatAvailable(format));

    // Once another program copies text, the Bloc is gone here too.
    ASSERT_EQ(0, SDL_SetClipboardText("autre"));
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
}

// A copy on one X server is no copy on another, though a new server's
// clipboard is as empty as the copier's was: neither a server on another
// display nor a later one on the copier's display number takes its offer.
// On the copier's own server it still pastes after the copier has quit.
TEST_F(ClipboardSystem, OfferFromAnotherXServerIsRefusedThoughBothClipboardsAreEmpty)
{
    const std::string bloc = blocBytes(2000, 7);
    copyAndQuit("Velmora NT", bloc);
    std::string got = read("Velmora NT");
    EXPECT_TRUE(got == bloc) << "pasted " << got.size() << " bytes of the " << bloc.size()
                             << " copied on the copier's display after it quit";
    {
        XServer other;
        ASSERT_TRUE(other.ready()) << other.problem();
        got = read("Velmora NT");
        EXPECT_EQ(0u, got.size()) << "taken on display :" << other.number() << ", copied on :" << x_.number();
    }
    // This process's connection ends before its server does.
    const std::string number = x_.number();
    SDL_Quit();
    x_.stop();
    XServer later(number);
    ASSERT_TRUE(later.ready()) << "a new server on :" << number << ": " << later.problem();
    got = read("Velmora NT");
    EXPECT_EQ(0u, got.size()) << "taken on a new server on the copier's display :" << number;
}

TEST_F(ClipboardSystem, TextReachesSystemClipboardAsUtf8)
{
    const char calque[] = "Calque \xE9";  // Windows-1252
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(nullptr, SetClipboardData(CF_TEXT, blockWith(std::vector<BYTE>(calque, calque + sizeof calque))));
    CloseClipboard();

    EXPECT_EQ("Calque \xC3\xA9", read(nullptr));

    // And text another program puts there arrives in Windows-1252 with CR LF.
    ASSERT_EQ(0, SDL_SetClipboardText("Nouveau\n\xC3\xA9t\xC3\xA9"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(nullptr, h);
    EXPECT_STREQ("Nouveau\r\n\xE9t\xE9", static_cast<const char*>(GlobalLock(h)));
    GlobalUnlock(h);
    CloseClipboard();
}

}  // namespace
