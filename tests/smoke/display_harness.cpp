// Processes, the virtual display and the waits of the display tests.
#include "tests/smoke/display_harness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "tests/support/temp_folder.h"

namespace display {

// These are the same words parseMode accepts, so a mode can go to text and back. The Openbox mode
// reads "wm", not its manager's name. The reference pictures carry these words in their file
// names, so changing one means renaming those files.
const char* modeName(Mode m)
{
    switch (m) {
    case Mode::Openbox: return "wm";
    case Mode::Icewm: return "icewm";
    default: return "bare";
    }
}

// The match is exact and case-sensitive. Unknown text leaves `*out` untouched, so the caller's
// default survives a false result.
bool parseMode(const std::string& text, Mode* out)
{
    if (text == "wm")
        *out = Mode::Openbox;
    else if (text == "icewm")
        *out = Mode::Icewm;
    else if (text == "bare")
        *out = Mode::Bare;
    else
        return false;
    return true;
}

TempHome::TempHome()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velmora-display-XXXXXX";
    // mkdtemp writes the final name over the X's in place, so it gets a writable, null-terminated
    // copy; `pattern` stays intact for the message.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw Failure("cannot make a temporary folder from " + pattern + ": " + std::strerror(errno));
    path_ = buffer.data();
}

TempHome::~TempHome()
{
    std::error_code ec;
    // The error_code form reports a filesystem error through `ec` instead of throwing out of a
    // destructor. Children writing here should have ended by now, which is why the test fixture
    // declares its home before its display: members are destroyed in reverse order.
    std::filesystem::remove_all(path_, ec);
}

std::string TempHome::sub(const std::string& name) const
{
    const std::string p = path_ + "/" + name;
    std::error_code ec;
    // A folder that already exists is no error, so the X server and the window manager can both
    // ask for "server" and share it.
    std::filesystem::create_directories(p, ec);
    return p;
}

std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    // The first match wins. An empty entry means the current folder: "/usr/bin::/bin" tries
    // /usr/bin, then ".", then /bin.
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

Process::~Process() { kill(); }

// All that allocates memory is built before the fork, so the child has just system calls left to
// make. Failures up to the fork throw here; a failure in the child shows later, as status 127. Any
// child started earlier from this object must have ended, since its pid is overwritten.
void Process::start(const std::vector<std::string>& argv, const std::string& log, int passFd, const std::string& folder,
                    const std::string& home)
{
    name_ = std::filesystem::path(argv.at(0)).filename();
    log_ = log;
    status_ = -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // This process's environment, with the user's folders in `home`.
    std::vector<std::string> environment;
    std::vector<std::pair<std::string, std::string>> own;
    // With `home` empty, `own` stays empty and the environment passes through unchanged. With
    // `home` given, an empty result counts as failure.
    if (!home.empty() && (own = vtest::userFoldersIn(home)).empty())
        throw Failure("cannot make the folders of " + name_ + "'s user in " + home);
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // The comparison includes the "=", so HOME (five characters with it) replaces "HOME=/x"
        // but leaves "HOMEPAGE=y" alone.
        for (const auto& [name, value] : own)
            replaced = replaced || entry.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced)
            environment.push_back(entry);
    }
    for (const auto& [name, value] : own)
        environment.push_back(name + "=" + value);
    // These pointers lead into the strings of `environment`, as `args` leads into `argv`; neither
    // vector may change before the exec.
    std::vector<char*> env;
    for (const std::string& e : environment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    // Appending keeps what an earlier start wrote to the same log. Close-on-exec drops this
    // descriptor at the exec, while the dup2 copies on 1 and 2 lack that flag and stay open.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || in < 0)
        throw Failure("cannot open " + log + " for " + name_);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls from here to exec.
        prctl(PR_SET_PDEATHSIG, deathSignal_);
        // The parent may have died between the fork and the prctl, in which case no death signal
        // would come. A changed parent pid reveals that, and the child ends itself.
        if (getppid() != parent)
            _exit(127);
        if (!folder.empty() && chdir(folder.c_str()) != 0)
            _exit(127);
        // Descriptors 0 to 2 are filled before 3, because `in` or `out` may itself be number 3 and
        // would be overwritten below.
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        if (passFd >= 0) {
            // dup2 onto the same number does nothing and would leave close-on-exec set, so the
            // flag is cleared by hand. A real copy comes without it.
            if (passFd == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(passFd, 3);
        }
        execve(args[0], args.data(), env.data());
        // Reached just when execve fails. The text lands in the log, where tail() finds it, and
        // _exit skips the exit handlers and stdio buffers inherited from the parent.
        const char message[] = "exec failed\n";
        (void)!write(2, message, sizeof message - 1);
        _exit(127);
    }
    close(out);
    close(in);
    if (pid_ < 0) {
        pid_ = 0;
        throw Failure("cannot start " + argv[0] + ": " + std::strerror(errno));
    }
}

int Process::status()
{
    // A successful waitpid reaps the child, after which its pid may belong to another process. The
    // result is therefore kept and the pid is not asked about again.
    if (pid_ > 0 && status_ < 0) {
        int s = 0;
        // WNOHANG returns 0 while the child runs, leaving -1 in place. An exit with 3 gives 3; an
        // end by SIGTERM (15) gives 143.
        if (waitpid(pid_, &s, WNOHANG) == pid_)
            status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    }
    return status_;
}

bool Process::running() { return pid_ > 0 && status() < 0; }

int Process::waitExit(double seconds, const std::string& what)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        if (std::chrono::steady_clock::now() > end) {
            // Killing and reaping first means the log has the child's last writes when tail()
            // reads it.
            kill();
            throw Failure(what + ": " + name_ + " still ran after " + std::to_string(int(seconds)) +
                          " s; its last output:\n" + tail());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // running() has just stored this value. A Process that was not started gets here at once and
    // returns -1.
    return status_;
}

void Process::kill()
{
    // Does nothing once the child has ended, so the destructor may follow waitExit or stop.
    // SIGKILL cannot be caught, so the blocking waitpid below returns and leaves no zombie; the
    // status becomes 137.
    if (running()) {
        ::kill(pid_, SIGKILL);
        int s = 0;
        waitpid(pid_, &s, 0);
        status_ = 128 + SIGKILL;
    }
}

void Process::stop(double seconds)
{
    if (!running())
        return;
    ::kill(pid_, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A child that ended in time keeps its own exit status, because kill() then does nothing.
    kill();
}

std::string Process::output() const
{
    std::ifstream in(log_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Process::tail(int lines) const
{
    std::ifstream in(log_);
    std::deque<std::string> last;
    for (std::string line; std::getline(in, line);) {
        last.push_back(line);
        // Holds at most `lines` lines while reading: of 50 with the default 40, the first 10 are
        // dropped.
        if (static_cast<int>(last.size()) > lines)
            last.pop_front();
    }
    std::string out;
    for (const std::string& line : last)
        out += "    " + line + "\n";
    return out.empty() ? "    (nothing)\n" : out;
}

namespace {

std::string required(const std::string& name, const std::string& package)
{
    const std::string path = findProgram(name);
    if (path.empty())
        throw Failure(name + " is not installed (package " + package +
                      "; scripts/install-deps.sh installs it): the display tests need it");
    return path;
}

// The display number Xvfb writes once it accepts connections.
std::string readDisplayNumber(int fd, Process& server)
{
    std::string number;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // The 100 ms limit brings the loop back regularly to check the server and the deadline.
        if (poll(&p, 1, 100) > 0) {
            char c = 0;
            const ssize_t n = read(fd, &c, 1);
            if (n == 1 && c != '\n') {
                number += c;
                continue;
            }
            // A newline completes the number: '1', '2', newline gives "12". End of file or a read
            // error also completes it if digits came; with none, the check on the server below
            // decides.
            if (n == 1 || !number.empty())
                return number;
        }
        if (!server.running())
            throw Failure("Xvfb ended before it gave a display number; its output:\n" + server.tail());
    }
    throw Failure("Xvfb gave no display number within 60 s; its output:\n" + server.tail());
}

}  // namespace

// If a step throws, ~VirtualDisplay does not run; the destructors of the members already built
// then kill the children.
VirtualDisplay::VirtualDisplay(Mode mode, const TempHome& home, int width, int height) : mode_(mode)
{
    const std::string xvfb = required("Xvfb", "xvfb");
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw Failure("no pipe for Xvfb's display number");
    // No reset when the last client leaves: a program started at that moment
    // could not connect. Ended by a signal it handles, even when this process
    // dies first, the server removes its socket and lock file from /tmp.
    server_.setDeathSignal(SIGTERM);
    server_.start({xvfb, "-displayfd", "3", "-screen", "0",
                   std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
                  home.path() + "/xvfb.log", fds[1], "", home.sub("server"));
    // While this process held the write end, the pipe would show no end of file if the server
    // died.
    close(fds[1]);
    std::string number;
    try {
        number = readDisplayNumber(fds[0], server_);
    } catch (...) {
        close(fds[0]);
        throw;
    }
    close(fds[0]);
    name_ = ":" + number;
    std::fprintf(stderr, "display: Xvfb on %s%s\n", name_.c_str(),
                 mode == Mode::Openbox ? " with openbox"
                 : mode == Mode::Icewm ? " with icewm"
                                       : "");
    // Set before the manager starts, since Process::start copies this process's environment at
    // that moment.
    setenv("DISPLAY", name_.c_str(), 1);
    if (!x_.open(name_))
        throw Failure("cannot connect to the virtual display " + name_ + "; Xvfb's output:\n" + server_.tail());
    if (!x_.hasXTest())
        throw Failure("the virtual display " + name_ + " has no XTest extension");
    if (mode == Mode::Openbox)
        startOpenbox(home);
    else if (mode == Mode::Icewm)
        startIcewm(home);
}

void VirtualDisplay::startOpenbox(const TempHome& home)
{
    manager_.start({required("openbox", "openbox"), "--sm-disable"}, home.path() + "/openbox.log", -1, "",
                   home.sub("server"));
    // Openbox names its check window before it has finished starting, and
    // drops what it receives until then (a window mapped then would never
    // show).
    waitManagerAnswers("openbox");
}

void VirtualDisplay::startIcewm(const TempHome& home)
{
    // A configuration of the test's own: the user's cannot reach the test,
    // and what changes by itself (the clock, the monitors, the mail check)
    // or shows the test's own windows (the tray) stays off the task bar.
    const std::string folder = home.sub("icewm");
    {
        // The inner scope closes the file, and so flushes it, before icewm starts and reads it.
        std::ofstream preferences(folder + "/preferences");
        for (const char* line :
             {"ShowTaskBar=1", "TaskBarAtTop=0", "TaskBarAutoHide=0", "TaskBarShowClock=0", "TaskBarShowAPMStatus=0",
              "TaskBarShowCPUStatus=0", "TaskBarShowMEMStatus=0", "TaskBarShowNetStatus=0",
              "TaskBarShowMailboxStatus=0", "TaskBarShowTray=0", "TaskBarEnableSystemTray=0", "TaskBarShowWorkspaces=0",
              "TaskBarShowStartMenu=0", "TaskBarShowWindowListMenu=0", "TaskBarShowShowDesktopButton=0",
              "TaskBarShowCollapseButton=0", "ToolTipDelay=5000"})
            preferences << line << "\n";
        if (!preferences)
            throw Failure("cannot write icewm's preferences in " + folder);
    }
    setenv("ICEWM_PRIVCFG", folder.c_str(), 1);
    manager_.start({required("icewm", "icewm"), "--config=" + folder + "/preferences"}, home.path() + "/icewm.log", -1,
                   "", home.sub("server"));
    waitManagerAnswers("icewm");
    // Its task bar comes after, and takes its height from the work area:
    // a window maximised before then would be maximised again once it shows.
    const xt::Rect screen = x_.screen();
    waitFor(
        "icewm's task bar (_NET_WORKAREA smaller than the screen)", 60,
        [&] {
            const xt::Rect area = x_.workArea();
            // An empty area does not count as a smaller one: on a 768-pixel screen, 743 passes
            // while 768 and 0 do not.
            return area.width > 0 && area.height > 0 && area.height < screen.height;
        },
        &manager_);
}

void VirtualDisplay::waitManagerAnswers(const std::string& manager)
{
    waitFor(
        manager + " to manage the display (_NET_SUPPORTING_WM_CHECK on the root window)", 60,
        [&] { return x_.windowManager() != 0; }, &manager_);
    // Ready is when it answers a request, asked again until it does.
    const xt::XWindow probe = x_.askFrameExtents();
    int polls = 0;
    waitFor(
        manager + " to answer a request (_NET_REQUEST_FRAME_EXTENTS)", 60,
        [&] {
            if (x_.hasFrameExtents(probe))
                return true;
            // With 10 ms between polls, the request is repeated about every 100 ms, for the same
            // probe window.
            if (++polls % 10 == 0)
                x_.askFrameExtents(probe);
            return false;
        },
        &manager_);
    x_.destroy(probe);
}

VirtualDisplay::~VirtualDisplay()
{
    // Clients go before the server: first this connection, then the manager, then the server,
    // which gets up to 10 s to clean up after SIGTERM.
    x_.close();
    manager_.kill();
    server_.stop(10);
}

// `done` is tested before the program and the deadline, so a condition that already holds succeeds
// even with zero seconds. It runs on the calling thread and nothing interrupts it, so it must
// return promptly; what it throws reaches the caller.
void waitFor(const std::string& what, double seconds, const std::function<bool()>& done, Process* watched)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (done())
            return;
        if (watched && !watched->running()) {
            // It may have done it just before it ended.
            if (done())
                return;
            throw Failure("waiting for " + what + ": the program ended with status " +
                          std::to_string(watched->status()) + "; its last output:\n" + watched->tail());
        }
        if (std::chrono::steady_clock::now() > end)
            throw Failure("timed out after " + std::to_string(int(seconds)) + " s waiting for " + what +
                          (watched ? "; the program's last output:\n" + watched->tail() : std::string()));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace display
