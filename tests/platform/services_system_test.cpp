// Processes and system information: programs start with their arguments
// intact and no shell, another run of this program is known from the rest,
// the version is an NT one, memory sizes are 64-bit.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/winsvc.h"

namespace {

TEST(Process, ArgumentsKeepBlanksQuotesAndAccentsWithoutAShell)
{
    const std::string dir = ::testing::TempDir() + "process_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    // One quoted argument with a blank and a Windows-1252 é, one with a shell
    // character that must stay a plain character.
    std::string line = "/usr/bin/touch \"" + dir + "/a b \xE9.txt\" " + dir + "/x;y";
    STARTUPINFO si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 10000));
    DWORD code = 99;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(0u, code);
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    struct stat st;
    EXPECT_EQ(0, stat((dir + "/a b \xC3\xA9.txt").c_str(), &st));
    EXPECT_EQ(0, stat((dir + "/x;y").c_str(), &st));

    std::string missing = "/nonexistent/program --help";
    EXPECT_FALSE(CreateProcess(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());

    std::string failing = "/bin/false";
    ASSERT_TRUE(CreateProcess(nullptr, failing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, INFINITE));
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(1u, code);
    CloseHandle(pi.hProcess);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// What a killed save left behind is removed only when its process is gone
// or runs another program: a running copy of this program may be using it.
TEST(Process, AnotherRunOfThisProgramIsToldFromOtherProgramsAndTheDead)
{
    EXPECT_TRUE(Process_RunsThisProgram(GetCurrentProcessId()));
    EXPECT_FALSE(Process_RunsThisProgram(0));

    const pid_t copy = fork();
    if (copy == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(copy, 0);
    EXPECT_TRUE(Process_RunsThisProgram(DWORD(copy)));
    kill(copy, SIGKILL);
    // Killed and not yet reaped, it holds nothing any more.
    siginfo_t ended{};
    ASSERT_EQ(0, waitid(P_PID, id_t(copy), &ended, WEXITED | WNOWAIT));
    EXPECT_FALSE(Process_RunsThisProgram(DWORD(copy)));
    waitpid(copy, nullptr, 0);
    EXPECT_FALSE(Process_RunsThisProgram(DWORD(copy)));

    std::string line = "/bin/sleep 60";
    STARTUPINFO si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_FALSE(Process_RunsThisProgram(pi.dwProcessId));
    kill(pid_t(pi.dwProcessId), SIGKILL);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 10000));
    CloseHandle(pi.hProcess);
}

TEST(System, VersionUserMemoryAndFolders)
{
    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionEx(&version));
    EXPECT_EQ(VER_PLATFORM_WIN32_NT, version.dwPlatformId);

    char user[64];
    DWORD size = sizeof user;
    ASSERT_TRUE(GetUserName(user, &size));
    EXPECT_STREQ(getpwuid(getuid())->pw_name, user);
    EXPECT_EQ(std::strlen(user) + 1, size);
    DWORD tiny = 1;
    EXPECT_FALSE(GetUserName(user, &tiny));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(std::strlen(user) + 1, tiny);

    MEMORYSTATUSEX memory{};
    memory.dwLength = sizeof memory;
    ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
    EXPECT_GT(memory.ullTotalPhys, 16ull << 20);
    EXPECT_LE(memory.ullAvailPhys, memory.ullTotalPhys);
    EXPECT_LE(memory.dwMemoryLoad, 100u);

    char exe[1024], folder[1024];
    ASSERT_GT(GetModuleFileName(nullptr, exe, sizeof exe), 0u);
    ASSERT_GT(Platform_ProgramFolder(folder, sizeof folder), 0u);
    EXPECT_EQ(0, std::string(exe).rfind(std::string(folder) + "/", 0)) << exe << " in " << folder;
    char small[4];
    EXPECT_EQ(4u, GetModuleFileName(nullptr, small, sizeof small));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ('\0', small[3]);

    char decimal[8];
    EXPECT_EQ(2, GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof decimal));
    EXPECT_EQ(S_OK, CoInitialize(nullptr));
    InitCommonControls();
}

}  // namespace
