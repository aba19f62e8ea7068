// Runs a program as a user of its own (own_user.cpp, linked in, makes the
// folders before this starts and removes them once it ends): the tests that
// run the program itself go through it. The status is the program's, or
// 128 + the signal that ended it.
//
//   as_own_user PROGRAM [ARGUMENTS]
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: as_own_user PROGRAM [ARGUMENTS]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        std::fprintf(stderr, "as_own_user: cannot start %s: %s\n", argv[1], std::strerror(errno));
        _exit(127);
    }
    if (child < 0) {
        std::fprintf(stderr, "as_own_user: cannot start %s: %s\n", argv[1], std::strerror(errno));
        return 127;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            std::fprintf(stderr, "as_own_user: lost %s: %s\n", argv[1], std::strerror(errno));
            return 127;
        }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
