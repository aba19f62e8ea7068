// Process entry: chooses the platform backend, turns the arguments into the
// program's command line, then runs the WinMain-shaped start-up and message
// loop. Without a display (VELMORA_BACKEND=headless) the program plays a
// session script: the file given after --script, or standard input.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/windows.h"

#include "shell/init.h"
#include "shell/main.h"
#include "shell/session.h"

int main(int argc, char** argv)
{
    const char* chosen = getenv("VELMORA_BACKEND");
    if (!Platform_Init(chosen && *chosen ? chosen : "sdl"))
        return 1;
    const bool headless = std::strcmp(Platform_BackendName(), "headless") == 0;
    const char* script = nullptr;
    std::vector<const char*> arguments;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
            script = argv[++i];
            continue;
        }
        arguments.push_back(argv[i]);
    }
    // The program's paths are Windows-1252, the system's UTF-8.
    std::string commandLine = Init_CommandLineOf(int(arguments.size()), arguments.data());
    if (script && !headless) {
        std::fprintf(stderr, "velmora: a session script runs only without a display (VELMORA_BACKEND=headless)\n");
        return 2;
    }
    Session session;
    if (headless) {
        if (!Session_Load(&session, script ? script : "-")) {
            std::fprintf(stderr, "velmora: cannot read the session script %s\n", script);
            return 2;
        }
        Session_Start(&session);
    }
    const int result = WinMain(GetModuleHandle(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
    if (headless && (session.forced || session.errors))
        return 1;
    return result;
}
