// Starting other programs (the help browser, the desktop's opener): an
// argument vector handed to posix_spawn, never a shell, so names with blanks
// or quotes reach the program as they are.
#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/services/modules.h"
#include "platform/services/services.h"

extern char** environ;

namespace vplat {
namespace {

// Children whose handle was closed before they ended: reaped later, so that
// no zombie stays behind.
std::vector<pid_t>& orphans()
{
    static std::vector<pid_t> list;
    return list;
}

void reapOrphans()
{
    auto& list = orphans();
    for (size_t i = 0; i < list.size();) {
        if (waitpid(list[i], nullptr, WNOHANG) != 0) {
            list.erase(list.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

struct ProcessObject : KernelObject {
    pid_t pid = 0;
    bool ended = false;
    int status = 0;
    ProcessObject() : KernelObject(Kind::Process) {}
    ~ProcessObject() override
    {
        if (!ended && waitpid(pid, nullptr, WNOHANG) == 0)
            orphans().push_back(pid);
    }
    bool poll(bool block)
    {
        if (ended)
            return true;
        int st = 0;
        const pid_t r = waitpid(pid, &st, block ? 0 : WNOHANG);
        if (r == pid) {
            ended = true;
            status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
        } else if (r < 0) {
            ended = true;  // somebody else reaped it
        }
        return ended;
    }
};

// Splits a command line the classic way: blanks separate, double quotes group,
// backslashes are literal except before a double quote.
std::vector<std::string> splitCommandLine(const std::string& line)
{
    std::vector<std::string> args;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
            if (line[i] == '\\') {
                size_t n = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++n;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(n, '\\');
                }
            } else if (line[i] == '"') {
                quoted = !quoted;
                ++i;
            } else {
                arg += line[i++];
            }
        }
        args.push_back(arg);
    }
    return args;
}

// An argument that names an existing file or folder with "\" separators is
// handed over in file-system form; other arguments only change encoding.
std::string systemArgument(const std::string& arg)
{
    if (arg.find('\\') != std::string::npos) {
        std::string sys = systemPath(arg.c_str());
        const size_t anchor = sys.find('#');
        const std::string file = anchor == std::string::npos ? sys : sys.substr(0, anchor);
        const size_t slash = file.find_last_of('/');
        struct stat st;
        if (stat(file.c_str(), &st) == 0 ||
            (slash != std::string::npos && slash > 0 && stat(file.substr(0, slash).c_str(), &st) == 0))
            return sys;
    }
    return cp1252ToUtf8(arg);
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args, const char* folder)
{
    reapOrphans();
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string dir;
    if (folder && *folder) {
        dir = systemPath(folder);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    }
    pid_t pid = 0;
    const int err = program.find('/') == std::string::npos
                        ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        SetLastError(err == ENOENT ? ERROR_FILE_NOT_FOUND : errorFromErrno(err));
        return 0;
    }
    return pid;
}

}  // namespace
}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

BOOL CreateProcess(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD,
                   LPVOID, LPCSTR currentDirectory, LPSTARTUPINFO, LPPROCESS_INFORMATION info)
{
    std::vector<std::string> words = splitCommandLine(commandLine ? commandLine : "");
    if (application && *application) {
        if (words.empty())
            words.emplace_back(application);
    } else if (words.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string program = systemPath(application && *application ? application : words[0].c_str());
    std::vector<std::string> args;
    args.push_back(program);
    for (size_t i = 1; i < words.size(); ++i)
        args.push_back(systemArgument(words[i]));
    const pid_t pid = spawn(program, args, currentDirectory);
    if (!pid)
        return FALSE;
    auto process = std::make_unique<ProcessObject>();
    process->pid = pid;
    HANDLE h = addHandle(std::move(process));
    if (info) {
        info->hProcess = h;
        info->hThread = nullptr;
        info->dwProcessId = static_cast<DWORD>(pid);
        info->dwThreadId = 0;
    } else {
        CloseHandle(h);
    }
    return TRUE;
}

DWORD Process_Start(const char* const* argv)
{
    if (!argv || !argv[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<std::string> args;
    for (const char* const* a = argv; *a; ++a)
        args.push_back(a == argv ? systemPath(*a) : cp1252ToUtf8(*a));
    const pid_t pid = spawn(args[0], args, nullptr);
    if (pid)
        orphans().push_back(pid);
    return static_cast<DWORD>(pid);
}

DWORD WaitForSingleObject(HANDLE object, DWORD ms)
{
    auto* p = static_cast<ProcessObject*>(objectFromHandle(object, KernelObject::Kind::Process));
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    if (ms == INFINITE)
        return p->poll(true) ? WAIT_OBJECT_0 : WAIT_FAILED;
    // Real time here, not the program clock: this waits for another process.
    for (DWORD waited = 0;; waited += 5) {
        if (p->poll(false))
            return WAIT_OBJECT_0;
        if (waited >= ms)
            return WAIT_TIMEOUT;
        usleep(5000);
    }
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    auto* p = static_cast<ProcessObject*>(objectFromHandle(process, KernelObject::Kind::Process));
    if (!p || !exitCode) {
        SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exitCode = p->poll(false) ? static_cast<DWORD>(p->status) : STILL_ACTIVE;
    return TRUE;
}

DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

BOOL Process_RunsThisProgram(DWORD pid)
{
    // The name of the executable, without the mark of one deleted since it
    // started (a program updated while it runs is still this program).
    auto programName = [](std::string path) {
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        return path.substr(path.find_last_of('/') + 1);
    };
    char link[4096];
    const std::string proc = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t n = pid ? readlink(proc.c_str(), link, sizeof link - 1) : -1;
    if (n < 0)
        // No such process, or one that has ended and waits to be reaped (its
        // files are closed); any other refusal leaves it as running.
        return pid && errno != ENOENT && errno != ESRCH ? TRUE : FALSE;
    return programName(std::string(link, static_cast<size_t>(n))) == programName(executablePath()) ? TRUE : FALSE;
}

VEXTERN_C_END
