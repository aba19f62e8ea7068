// Fresh processes for the benchmarks that time what a user meets first: a
// child started with its standard input and output on pipes, either another
// program or this benchmark program itself with a flag that makes it do one
// measured job and print its figures.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"

extern char** environ;

// This benchmark program's own path.
inline std::string Bench_SelfPath()
{
    char self[PATH_MAX] = "";
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    return std::string(self, n > 0 ? size_t(n) : 0);
}

struct Bench_Child {
    pid_t pid = 0;
    int in = -1, out = -1;

    // Starts args[0] with `input` on its standard input (then closed).
    bool Start(const std::vector<std::string>& args, const std::string& input)
    {
        int toChild[2], fromChild[2];
        if (pipe(toChild))
            return false;
        if (pipe(fromChild)) {
            close(toChild[0]);
            close(toChild[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        in = toChild[1];
        out = fromChild[0];
        const bool written =
            !failed && (input.empty() || write(in, input.data(), input.size()) == ssize_t(input.size()));
        close(in);
        in = -1;
        if (failed) {
            close(out);
            out = -1;
        }
        return written;
    }

    // The next line of its standard output, without the newline.
    std::string Line()
    {
        std::string line;
        char c;
        while (out >= 0 && read(out, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

    // Waits for it to end; its exit status.
    int Wait()
    {
        if (out >= 0)
            close(out);
        out = -1;
        int status = 0;
        if (pid > 0)
            waitpid(pid, &status, 0);
        pid = 0;
        return status;
    }
};

// Bytes of this process in memory.
inline size_t Bench_ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

// Bytes this process has taken into memory since it had `before`.
inline size_t Bench_ResidentSince(size_t before)
{
    const size_t now = Bench_ResidentBytes();
    return now > before ? now - before : 0;
}

// Milliseconds to write `bytes` into memory fresh from the system, mapped and
// advised as the program's large blocks are: what the system charges a first
// pass for the memory it takes, whatever the pass then does with it.
inline double Bench_FreshFillMs(size_t bytes)
{
    if (bytes == 0)
        return 0;
    const auto t0 = std::chrono::steady_clock::now();
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return 0;
    Platform_AdviseLargeBlock(block, bytes);
    std::memset(block, 1, bytes);
    benchmark::DoNotOptimize(block);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    munmap(block, bytes);
    return ms;
}

// What the fresh process started by Bench_FirstAndWarm does: four passes,
// each returning the milliseconds it timed (negative when it went wrong),
// then one line for the parent: the first pass, the median of the three after
// it, what writing the memory the first pass took from the system costs alone
// (measured last, so that it takes pages of its own) and that memory in MB.
// Returns the process's exit status.
template <class Pass> int Bench_RunFirstAndWarm(Pass pass)
{
    const size_t resident = Bench_ResidentBytes();
    size_t fresh = 0;
    std::vector<double> ms;
    for (int k = 0; k < 4; k++) {
        const double t = pass();
        if (t < 0)
            return 1;
        ms.push_back(t);
        if (k == 0)
            fresh = Bench_ResidentSince(resident);
    }
    std::sort(ms.begin() + 1, ms.end());
    std::printf("%.3f %.3f %.3f %.1f\n", ms[0], ms[2], Bench_FreshFillMs(fresh), double(fresh) / (1 << 20));
    return 0;
}

// Times the first pass of a fresh process started with `args` (this program
// with a flag that makes it call Bench_RunFirstAndWarm),
// and keeps the figures as counters: the first pass, the warm one, their
// ratio, the memory the first pass took fresh (fresh_mb) and what writing it
// alone costs (fresh_ms). On a virtual machine the last varies from run to
// run with where the system finds the pages, as a first pass's share of it
// does.
inline void Bench_FirstAndWarm(benchmark::State& state, const std::vector<std::string>& args)
{
    double first = 0, warm = 0, fresh = 0, freshMb = 0;
    for (auto _ : state) {
        Bench_Child child;
        double f = 0, w = 0, z = 0, mb = 0;
        if (!child.Start(args, "") || std::sscanf(child.Line().c_str(), "%lf %lf %lf %lf", &f, &w, &z, &mb) != 4) {
            child.Wait();
            state.SkipWithError("the fresh process gave no figures");
            return;
        }
        child.Wait();
        state.SetIterationTime(f / 1000);
        first += f;
        warm += w;
        fresh += z;
        freshMb += mb;
    }
    const double runs = double(state.iterations());
    state.counters["first_ms"] = first / runs;
    state.counters["warm_ms"] = warm / runs;
    state.counters["first_to_warm"] = warm > 0 ? first / warm : 0;
    state.counters["fresh_mb"] = freshMb / runs;
    state.counters["fresh_ms"] = fresh / runs;
}
