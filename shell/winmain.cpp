// Process entry: chooses the platform backend, then runs the program's
// WinMain-shaped start-up and message loop.
#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "platform/windows.h"
#include "shell/main.h"

int main(int argc, char** argv) {
    // The program wants a display; VELMORA_BACKEND=headless runs it without one
    // (for scripted checks). Without a display the backend says so in one line.
    const char* chosen = getenv("VELMORA_BACKEND");
    if (!Platform_Init(chosen && *chosen ? chosen : "sdl")) return 1;
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return WinMain(GetModuleHandle(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
