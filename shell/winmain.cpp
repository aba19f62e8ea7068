// Process entry: chooses the platform backend, then runs the program's
// WinMain-shaped start-up and message loop.
#include <cstdio>
#include <string>

#include "platform/headless.h"
#include "platform/windows.h"
#include "shell/main.h"

int main(int argc, char** argv) {
    if (!Platform_Init(nullptr)) {
        fprintf(stderr,
                "velmora: no display could be opened. Run it on a desktop, or under a virtual display:\n"
                "  xvfb-run -a %s\n",
                argc > 0 ? argv[0] : "velmora");
        return 1;
    }
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(GetModuleHandle(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
