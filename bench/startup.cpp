// Start-up, quit and menu refresh.
//
// The program is launched without a display and timed until its message loop
// first waits for input (it then prints a line of its session script), with
// an existing configuration and with a fresh one, beside a launch of a
// program that does nothing and beside a bare SDL window opened and closed
// by a fresh process (on the display, or SDL's offscreen driver without
// one). A launch whose script asks for the start-up's own times reports how
// long each step took (from the mark of the step before to its own mark;
// "main" is the time before start-up proper, "idle" what follows the last
// step until the loop waits) and how often the settings store was written.
//
// Quitting with nothing to save is timed in a fresh process of this program
// started in-process, once the OpenGL driver loading behind the start-up is
// done, beside the same start followed by the main window's destruction
// alone: the difference is what quitting costs beyond closing the program's
// windows. The settings store writes of each are counted.
//
// The menu refresh fills a 60-item pop-up of the main window (60 dispatcher
// queries, key texts, grey and check marks), beside the same 60 items marked
// without asking the dispatcher.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/windows.h"
#include "platform/wingl.h"

#include "skarnel/skarnel.h"

#include "shell/command.h"
#include "shell/file.h"
#include "shell/init.h"
#include "shell/initmenu.h"
#include "shell/main.h"

#include "bench/fresh_process.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string ProgramPath()
{
    const std::string self = Bench_SelfPath();
    return self.substr(0, self.find_last_of('/')) + "/../bin/velmora";
}

// A configuration and data folder of the benchmark's own, so that "an
// existing configuration" is one this program wrote.
struct Home {
    std::filesystem::path root;
    Home()
    {
        char pattern[] = "/tmp/velmora-bench-startup-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "/tmp/velmora-bench-startup";
        Fresh();
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("VELMORA_BACKEND", "headless", 1);
    }
    ~Home() { std::filesystem::remove_all(root); }
    void Fresh()
    {
        std::filesystem::remove_all(root / "config");
        std::filesystem::remove_all(root / "data");
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "data");
    }
};

Home& TheHome()
{
    static Home home;
    return home;
}

// ---- the program launched as a user launches it -----------------------------------

void LaunchUntilFirstLine(benchmark::State& state, const std::vector<std::string>& args, const char* script)
{
    Bench_Child child;
    if (!child.Start(args, script)) {
        state.SkipWithError("cannot start the program");
        return;
    }
    child.Line();
    state.PauseTiming();
    child.Wait();
    state.ResumeTiming();
}

// A run before the measured ones, which leaves a configuration behind.
void Prime(const std::vector<std::string>& args, const char* script)
{
    Bench_Child child;
    if (child.Start(args, script)) {
        child.Line();
        child.Wait();
    }
}

void BM_StartToFirstIdle(benchmark::State& state)
{
    TheHome();
    const std::vector<std::string> args = {ProgramPath()};
    Prime(args, "quit\n");
    for (auto _ : state)
        LaunchUntilFirstLine(state, args, "echo idle\nquit\n");
}
BENCHMARK(BM_StartToFirstIdle)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartToFirstIdleFresh(benchmark::State& state)
{
    Home& home = TheHome();
    const std::vector<std::string> args = {ProgramPath()};
    for (auto _ : state) {
        state.PauseTiming();
        home.Fresh();
        state.ResumeTiming();
        LaunchUntilFirstLine(state, args, "echo idle\nquit\n");
    }
}
BENCHMARK(BM_StartToFirstIdleFresh)->Unit(benchmark::kMillisecond)->Iterations(10);

// The program's own times of its start-up steps, with an existing configuration.
void BM_StartupSteps(benchmark::State& state)
{
    TheHome();
    const std::vector<std::string> args = {ProgramPath()};
    Prime(args, "quit\n");
    std::vector<double> spent(INIT_STEPS + 2, 0.0);  // main, steps 1..27, idle
    double writes = 0;
    for (auto _ : state) {
        Bench_Child child;
        if (!child.Start(args, "startup\nquit\n")) {
            state.SkipWithError("cannot start the program");
            break;
        }
        std::istringstream line(child.Line());
        state.PauseTiming();
        child.Wait();
        state.ResumeTiming();
        std::string word;
        line >> word;
        std::vector<double> at(INIT_STEPS + 1, -1.0);
        double idle = 0;
        while (line >> word) {
            const size_t equals = word.find('=');
            const std::string key = word.substr(0, equals);
            const double value = std::atof(word.c_str() + equals + 1);
            if (key == "idle")
                idle = value;
            else if (key == "writes")
                writes += value;
            else if (std::atoi(key.c_str()) >= 0 && std::atoi(key.c_str()) <= INIT_STEPS)
                at[size_t(std::atoi(key.c_str()))] = value;
        }
        spent[0] += at[0];
        double before = at[0];
        for (int n = 1; n <= INIT_STEPS; n++)
            if (at[size_t(n)] >= 0) {
                spent[size_t(n)] += at[size_t(n)] - before;
                before = at[size_t(n)];
            }
        spent[INIT_STEPS + 1] += idle - before;
    }
    const auto perRun = benchmark::Counter::kAvgIterations;
    state.counters["main_ms"] = benchmark::Counter(spent[0], perRun);
    for (int n = 1; n <= INIT_STEPS; n++) {
        char name[16];
        std::snprintf(name, sizeof name, "step%02d_ms", n);
        state.counters[name] = benchmark::Counter(spent[size_t(n)], perRun);
    }
    state.counters["idle_ms"] = benchmark::Counter(spent[INIT_STEPS + 1], perRun);
    state.counters["store_writes"] = benchmark::Counter(writes, perRun);
}
BENCHMARK(BM_StartupSteps)->Unit(benchmark::kMillisecond)->Iterations(10);

// Baseline: a program that only echoes a line.
void BM_LaunchNothing(benchmark::State& state)
{
    const std::vector<std::string> args = {"/bin/sh", "-c", "read line; echo idle"};
    for (auto _ : state)
        LaunchUntilFirstLine(state, args, "echo idle\n");
}
BENCHMARK(BM_LaunchNothing)->Unit(benchmark::kMillisecond)->Iterations(10);

// Baseline: a fresh process opening a bare SDL window and closing it.
void BM_BareSdlWindow(benchmark::State& state)
{
    const std::vector<std::string> args = {Bench_SelfPath(), "--bare-sdl-window"};
    for (auto _ : state) {
        Bench_Child child;
        if (!child.Start(args, "")) {
            state.SkipWithError("cannot start the bare window");
            break;
        }
        if (child.Line() != "closed")
            state.SkipWithError("no SDL window could be opened");
        child.Wait();
    }
    state.SetLabel(std::getenv("DISPLAY") ? "x11" : "offscreen");
}
BENCHMARK(BM_BareSdlWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

int BareSdlWindow()
{
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window =
        SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640, 480, SDL_WINDOW_SHOWN);
    if (window) {
        SDL_PumpEvents();
        SDL_DestroyWindow(window);
    }
    SDL_Quit();
    std::printf("%s\n", window ? "closed" : "failed");
    return window ? 0 : 1;
}

// ---- quitting, in a fresh process started in-process --------------------------------

// Starts the program in this process, then quits it (or only destroys its
// main window) and prints the time that took and the settings store writes
// of the start and of the quit.
int StartAndClose(bool quit)
{
    Platform_Init("headless");
    if (!Skarnel_Init())
        return 1;
    const DWORD before = Registry_WriteCount();
    if (!Init_InitInstance(GetModuleHandle(nullptr), nullptr, SW_SHOWNORMAL, const_cast<char*>("")))
        return 1;
    Headless_RunUntilIdle();
    // The OpenGL driver goes on loading after the first idle moment, and the
    // end of the main window waits for it: the quit is timed once it is done.
    Platform_PrepareOpenGL(FALSE);
    const DWORD started = Registry_WriteCount();
    const auto t0 = Clock::now();
    if (quit)
        File_Quit();
    else
        DestroyWindow(hwndMain);
    Headless_RunUntilIdle();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    std::printf("%.6f %u %u\n", ms, unsigned(started - before), unsigned(Registry_WriteCount() - started));
    return 0;
}

void TimeClose(benchmark::State& state, const char* flag)
{
    TheHome();
    const std::vector<std::string> args = {Bench_SelfPath(), flag};
    Prime(args, "");
    double startWrites = 0, quitWrites = 0;
    for (auto _ : state) {
        Bench_Child child;
        if (!child.Start(args, "")) {
            state.SkipWithError("cannot start the program");
            break;
        }
        double ms = 0;
        unsigned started = 0, quitted = 0;
        if (std::sscanf(child.Line().c_str(), "%lf %u %u", &ms, &started, &quitted) != 3) {
            state.SkipWithError("the program did not start");
            break;
        }
        child.Wait();
        state.SetIterationTime(ms / 1000);
        startWrites += started;
        quitWrites += quitted;
    }
    state.counters["store_writes_start"] = benchmark::Counter(startWrites, benchmark::Counter::kAvgIterations);
    state.counters["store_writes_quit"] = benchmark::Counter(quitWrites, benchmark::Counter::kAvgIterations);
}

void BM_QuitWithNothingToSave(benchmark::State& state) { TimeClose(state, "--start-and-quit"); }
BENCHMARK(BM_QuitWithNothingToSave)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// Baseline: the same start, then the main window destroyed and nothing else.
void BM_CloseWindowsOnly(benchmark::State& state) { TimeClose(state, "--start-and-close"); }
BENCHMARK(BM_CloseWindowsOnly)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// ---- menu refresh -------------------------------------------------------------------------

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

int main(int argc, char** argv)
{
    // The fresh processes this program starts of itself.
    if (argc == 2 && std::strcmp(argv[1], "--bare-sdl-window") == 0)
        return BareSdlWindow();
    if (argc == 2 && std::strcmp(argv[1], "--start-and-quit") == 0)
        return StartAndClose(true);
    if (argc == 2 && std::strcmp(argv[1], "--start-and-close") == 0)
        return StartAndClose(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
