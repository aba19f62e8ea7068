// The frame of every test on a virtual X display: a temporary home, an X
// server of the test's own (Xvfb picks a free display number) with a window
// manager (openbox or icewm) or without one, child processes whose output goes to a
// file of that home, and waits on conditions that fail the test with a clear
// message when they time out or when the watched program has died.
//
// A failed wait throws Failure; GoogleTest reports it with the message, and
// the destructors end the processes and remove the home.
#pragma once

#include <csignal>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/smoke/x11_tools.h"

namespace display {

enum class Mode { Bare, Openbox, Icewm };

// "bare", "wm" (openbox) or "icewm", as the tests' names end.
const char* modeName(Mode m);
bool parseMode(const std::string& text, Mode* out);
// Whether a window manager runs in this mode.
inline bool managed(Mode m) { return m != Mode::Bare; }

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A folder of its own under $TMPDIR (or /tmp), removed with everything in it.
class TempHome {
  public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::string& path() const { return path_; }
    // A subfolder, made on first use.
    std::string sub(const std::string& name) const;

  private:
    std::string path_;
};

// A child process whose standard output and error go to `log`. It is killed
// with the test (and with this process, should it die first).
class Process {
  public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // `passFd`, when not -1, is given to the child as its descriptor 3;
    // `folder`, when not empty, is its working folder; `home`, when not
    // empty, holds the child's own HOME, XDG folders and TMPDIR, so that
    // nothing of the machine's user reaches it.
    void start(const std::vector<std::string>& argv, const std::string& log, int passFd = -1,
               const std::string& folder = "", const std::string& home = "");
    bool running();
    pid_t pid() const { return pid_; }
    const std::string& log() const { return log_; }
    // The exit status (128 + signal after a signal), or -1 while it runs.
    int status();
    // Waits for the end; on timeout the process is killed and Failure thrown.
    int waitExit(double seconds, const std::string& what);
    void kill();
    // Asks it to end (SIGTERM), so that it removes what it made, and kills
    // it when it has not ended within `seconds`.
    void stop(double seconds);
    // The signal a child started afterwards gets when this process dies
    // first: SIGKILL, or SIGTERM for one that cleans up when asked to end.
    void setDeathSignal(int signal) { deathSignal_ = signal; }
    // The last lines of its output.
    std::string tail(int lines = 40) const;
    std::string output() const;

  private:
    pid_t pid_ = 0;
    int status_ = -1;
    int deathSignal_ = SIGKILL;
    std::string log_;
    std::string name_;
};

// Full path of a program found on PATH, "" when there is none.
std::string findProgram(const std::string& name);

// An X server for one test, and the window manager of the mode under it,
// ready to manage windows (for icewm: its task bar shown and the work area
// made smaller by it). DISPLAY is set to it for the children started
// afterwards. Icewm reads a configuration of the test's own, in the home.
class VirtualDisplay {
  public:
    VirtualDisplay(Mode mode, const TempHome& home, int width = 1024, int height = 768);
    ~VirtualDisplay();
    Mode mode() const { return mode_; }
    const std::string& name() const { return name_; }
    xt::Connection& x() { return x_; }

  private:
    void startOpenbox(const TempHome& home);
    void startIcewm(const TempHome& home);
    // Waits until the manager answers a request, not only names itself.
    void waitManagerAnswers(const std::string& manager);

    Mode mode_;
    std::string name_;
    Process server_, manager_;
    xt::Connection x_;
};

// Polls `done` until it holds. Between polls it checks that `watched` (when
// given) still runs: a dead program fails the wait at once with its last
// output, as does the timeout.
void waitFor(const std::string& what, double seconds, const std::function<bool()>& done, Process* watched = nullptr);

}  // namespace display
