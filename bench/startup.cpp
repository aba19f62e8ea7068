// Start-up and menu refresh. The program is launched without a display and
// timed until its message loop first waits for input (it then prints a line
// of its session script), beside a launch of a program that does nothing. The
// menu refresh fills a 60-item pop-up of the main window (60 dispatcher
// queries, key texts, grey and check marks), beside the same 60 items marked
// without asking the dispatcher.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "platform/windows.h"
#include "shell/command.h"
#include "shell/init.h"
#include "shell/initmenu.h"
#include "shell/main.h"
#include "skarnel/skarnel.h"

extern char** environ;

namespace {

std::string ProgramPath()
{
    char self[PATH_MAX] = "";
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.find_last_of('/')) + "/../bin/velmora";
}

// Runs argv with a session script on its standard input and waits for the
// first line it prints; then lets it finish.
void LaunchUntilFirstLine(benchmark::State& state, const char* const* argv, const char* script)
{
    int in[2], out[2];
    if (pipe(in) || pipe(out)) {
        state.SkipWithError("no pipe");
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (!failed) {
        const size_t length = std::char_traits<char>::length(script);
        if (write(in[1], script, length) != ssize_t(length))
            state.SkipWithError("script not written");
    }
    close(in[1]);
    char c;
    while (!failed && read(out[0], &c, 1) == 1 && c != '\n') {
    }
    state.PauseTiming();
    close(out[0]);
    int status = 0;
    if (!failed)
        waitpid(pid, &status, 0);
    state.ResumeTiming();
    if (failed)
        state.SkipWithError("cannot start the program");
}

void BM_StartToFirstIdle(benchmark::State& state)
{
    setenv("VELMORA_BACKEND", "headless", 1);
    const std::string program = ProgramPath();
    const char* argv[] = {program.c_str(), nullptr};
    for (auto _ : state)
        LaunchUntilFirstLine(state, argv, "echo idle\nquit\n");
}
BENCHMARK(BM_StartToFirstIdle)->Unit(benchmark::kMillisecond)->Iterations(10);

// Baseline: a program that only echoes a line.
void BM_LaunchNothing(benchmark::State& state)
{
    const char* argv[] = {"/bin/sh", "-c", "read line; echo idle", nullptr};
    for (auto _ : state)
        LaunchUntilFirstLine(state, argv, "echo idle\n");
}
BENCHMARK(BM_LaunchNothing)->Unit(benchmark::kMillisecond)->Iterations(10);

// The program started once in this process, and a pop-up of 60 command items.
HMENU SixtyItemPopup()
{
    static HMENU popup = [] {
        Platform_Init("headless");
        Skarnel_Init();
        Init_InitInstance(GetModuleHandle(nullptr), nullptr, SW_SHOWNORMAL, const_cast<char*>(""));
        HMENU menu = CreatePopupMenu();
        for (int id = 300; GetMenuItemCount(menu) < 60; id++)
            if (Command_FindRecord(id, nullptr))
                AppendMenu(menu, MF_STRING, UINT_PTR(id), Command_GetName(id));
        return menu;
    }();
    return popup;
}

void BM_MenuRefresh60(benchmark::State& state)
{
    HMENU popup = SixtyItemPopup();
    for (auto _ : state)
        InitMenu_OnInitMenuPopup(hwndMain, popup, 1, 0);
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_MenuRefresh60);

// Baseline: the same items greyed and checked without asking the dispatcher.
void BM_MenuMarksOnly60(benchmark::State& state)
{
    HMENU popup = SixtyItemPopup();
    for (auto _ : state)
        for (int i = 0; i < 60; i++) {
            const UINT id = GetMenuItemID(popup, i);
            EnableMenuItem(popup, id, MF_BYCOMMAND | MF_ENABLED);
            CheckMenuItem(popup, id, MF_BYCOMMAND | MF_UNCHECKED);
        }
    state.SetItemsProcessed(state.iterations() * 60);
}
BENCHMARK(BM_MenuMarksOnly60);

}  // namespace

BENCHMARK_MAIN();
