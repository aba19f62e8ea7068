// Every test program runs as a user of its own: before anything else in it
// runs, HOME, the XDG base folders, the runtime folder and TMPDIR are set to
// folders of a temporary folder made for this process, which goes, with
// everything in it, when the process ends. Nothing the machine's user keeps
// (settings, recent files, the clipboard offer a Velmora of theirs left,
// temporaries) reaches a test, the programs a test starts inherit the same
// folders, two runs of one program side by side never meet, and a run leaves
// nothing behind.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

vtest::TempFolder* gUser = nullptr;
pid_t gOwner = 0;

// Only the process that made the folder removes it: a child that was forked
// and ends through exit() leaves it to its parent.
void removeUser()
{
    if (getpid() == gOwner)
        delete gUser;
}

// Before the static objects of the program (and so before any test), and
// removed after theirs are gone, since exit runs its handlers in reverse.
__attribute__((constructor(101))) void becomeOwnUser()
{
    gUser = new vtest::TempFolder("test");
    std::vector<std::pair<std::string, std::string>> folders;
    if (!gUser->path().empty())
        folders = vtest::userFoldersIn(gUser->path());
    if (folders.empty()) {
        delete gUser;
        const char* tmp = std::getenv("TMPDIR");
        std::fprintf(stderr, "cannot make the folders of a user of its own for this test under %s\n",
                     tmp && *tmp ? tmp : "/tmp");
        std::exit(1);
    }
    for (const auto& [name, folder] : folders)
        setenv(name.c_str(), folder.c_str(), 1);
    gOwner = getpid();
    std::atexit(removeUser);
}

}  // namespace
