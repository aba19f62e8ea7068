// Fresh processes for the benchmarks that time what a user meets first: a
// child started with its standard input and output on pipes, either another
// program or this benchmark program itself with a flag that makes it do one
// measured job and print its figures.
#pragma once

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// Times the first pass of a fresh process started with `args` (this program
// with a flag that makes it print "first warm" in milliseconds), and keeps
// both, with their ratio, as counters.
inline void Bench_FirstAndWarm(benchmark::State& state, const std::vector<std::string>& args)
{
    double first = 0, warm = 0;
    for (auto _ : state) {
        Bench_Child child;
        double f = 0, w = 0;
        if (!child.Start(args, "") || std::sscanf(child.Line().c_str(), "%lf %lf", &f, &w) != 2) {
            child.Wait();
            state.SkipWithError("the fresh process gave no figures");
            return;
        }
        child.Wait();
        state.SetIterationTime(f / 1000);
        first += f;
        warm += w;
    }
    const double runs = double(state.iterations());
    state.counters["first_ms"] = first / runs;
    state.counters["warm_ms"] = warm / runs;
    state.counters["first_to_warm"] = warm > 0 ? first / warm : 0;
}
