// Clipboard and global memory: a Bloc under a registered format comes back
// identical, the clipboard owns what it is given, and text reaches the
// system clipboard as UTF-8 when SDL runs (checked from a second process).
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/winsvc.h"

// The second process starts SDL's X11 video, which connects to D-Bus; the
// read buffer of that connection (1,032 bytes from _dbus_read, through
// SDL_Init) lives until the process ends. The library has no frame pointers,
// so the leak's stack stops inside it and only its module name can match.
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

// The second process: reads the system clipboard through SDL (or, when the
// environment names a format, that format through the layer) and writes the
// bytes it got into the file named by the environment.
TEST(ClipboardSecondProcess, Reads)
{
    const char* out = std::getenv("VELMORA_CLIPBOARD_CHILD_OUT");
    if (!out)
        GTEST_SKIP() << "runs as the second process of the system clipboard tests";
    ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    std::ofstream file(out, std::ios::binary);
    if (const char* format = std::getenv("VELMORA_CLIPBOARD_CHILD_FORMAT")) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        if (HANDLE h = GetClipboardData(RegisterClipboardFormat(format))) {
            const std::vector<BYTE> bytes = bytesOf(h);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        CloseClipboard();
    } else {
        char* text = SDL_GetClipboardText();
        file << (text ? text : "");
        SDL_free(text);
    }
    file.close();
    SDL_Quit();
}

class XServer {
  public:
    XServer()
    {
        if (const char* d = std::getenv("DISPLAY"); d && *d) {
            ready_ = true;
            return;
        }
        if (access("/usr/bin/Xvfb", X_OK) != 0)
            return;
        // A display of our own that no other server holds: the scripts'
        // servers sit below 300, and a server that finds its number taken
        // between the check and the start exits, so the next one is tried.
        int number = 300 + getpid() % 300;
        for (int attempt = 0; attempt < 20 && !ready_; ++attempt, number = 300 + (number - 299) % 300) {
            const std::string n = std::to_string(number);
            const std::string socket = "/tmp/.X11-unix/X" + n, lock = "/tmp/.X" + n + "-lock";
            if (access(socket.c_str(), F_OK) == 0 || access(lock.c_str(), F_OK) == 0)
                continue;
            display_ = ":" + n;
            const char* argv[] = {"/usr/bin/Xvfb", display_.c_str(), "-screen", "0",
                                  "640x480x24",    "-nolisten",      "tcp",     nullptr};
            pid_ = static_cast<pid_t>(Process_Start(argv));
            for (int i = 0; i < 200 && pid_ > 0; ++i) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = 0;  // it found the display taken
                    break;
                }
                struct stat st;
                if (stat(socket.c_str(), &st) == 0) {
                    setenv("DISPLAY", display_.c_str(), 1);
                    ready_ = true;
                    break;
                }
                usleep(20000);
            }
            if (!ready_ && pid_ > 0) {  // started but never listened
                kill(pid_, SIGTERM);
                waitpid(pid_, nullptr, 0);
                pid_ = 0;
            }
        }
    }
    ~XServer()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            unsetenv("DISPLAY");
        }
    }
    bool ready() const { return ready_; }

  private:
    std::string display_;
    pid_t pid_ = 0;
    bool ready_ = false;
};

// Runs this test program again as the second process and returns what it read.
std::string readInSecondProcess(const char* format)
{
    const std::string out = ::testing::TempDir() + "clipboard_child_" + std::to_string(getpid());
    std::remove(out.c_str());
    setenv("VELMORA_CLIPBOARD_CHILD_OUT", out.c_str(), 1);
    if (format)
        setenv("VELMORA_CLIPBOARD_CHILD_FORMAT", format, 1);
    char self[4096];
    if (GetModuleFileName(nullptr, self, sizeof self) == 0)
        return "<no program>";
    const char* argv[] = {self, "--gtest_filter=ClipboardSecondProcess.Reads", nullptr};
    const auto child = static_cast<pid_t>(Process_Start(argv));
    unsetenv("VELMORA_CLIPBOARD_CHILD_OUT");
    unsetenv("VELMORA_CLIPBOARD_CHILD_FORMAT");
    if (child <= 0)
        return "<not started>";
    // Answer the child's selection requests while it waits.
    int status = 0;
    for (int i = 0; i < 1000; ++i) {
        SDL_PumpEvents();
        if (waitpid(child, &status, WNOHANG) == child)
            break;
        usleep(10000);
    }
    std::ifstream in(out, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(out.c_str());
    return got;
}

class ClipboardSystem : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (std::getenv("VELMORA_CLIPBOARD_CHILD_OUT"))
            GTEST_SKIP();
        if (!x_.ready())
            GTEST_SKIP() << "no X server and no Xvfb";
        runtime_ = ::testing::TempDir() + "clipboard_runtime_" + std::to_string(getpid());
        mkdir(runtime_.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        ASSERT_EQ(0, SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
    }
    void TearDown() override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_Quit();
        if (!runtime_.empty())
            std::system(("rm -rf '" + runtime_ + "'").c_str());
    }
    XServer x_;
    std::string runtime_;
};

TEST_F(ClipboardSystem, BlocReachesAnotherVelmoraAndDamagedOffersAreIgnored)
{
    std::vector<BYTE> bloc(3000);
    for (size_t i = 0; i < bloc.size(); ++i)
        bloc[i] = static_cast<BYTE>(i * 13 + 1);
    const UINT format = RegisterClipboardFormat("Velmora NT");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(nullptr, SetClipboardData(format, blockWith(bloc)));
    CloseClipboard();
    EXPECT_EQ(std::string(bloc.begin(), bloc.end()), readInSecondProcess("VELMORA NT"));

    // Cut in half, the offer is refused by the other process; ours still holds the Bloc.
    const std::string shared = runtime_ + "/velmora-clipboard";
    std::ifstream in(shared, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), bloc.size());
    std::ofstream(shared, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    EXPECT_EQ("", readInSecondProcess("Velmora NT"));
    EXPECT_TRUE(IsClipboardFormatAvailable(format));

    // Once another program copies text, the Bloc is gone here too.
    ASSERT_EQ(0, SDL_SetClipboardText("autre"));
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
}

TEST_F(ClipboardSystem, TextReachesSystemClipboardAsUtf8)
{
    const char calque[] = "Calque \xE9";  // Windows-1252
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_NE(nullptr, SetClipboardData(CF_TEXT, blockWith(std::vector<BYTE>(calque, calque + sizeof calque))));
    CloseClipboard();

    EXPECT_EQ("Calque \xC3\xA9", readInSecondProcess(nullptr));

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
