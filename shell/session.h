// Scripted sessions without a display: lines of input (keys, clicks,
// commands, screenshots) fed to the program each time its message loop runs
// out of work, so that whole user sessions run on the headless backend.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The session's lines, read whole before the program starts.
struct Session {
    std::vector<std::string> lines;
    size_t next = 0;
    bool started = false;    // the first idle turn lets the splash screen go
    bool quitAsked = false;  // the script's end or its "quit" closed the main window
    bool forced = false;     // the main window did not close: the loop was ended
    int errors = 0;          // lines that could not be understood or done
    FILE* out = stdout;      // "echo" and error reports
};

// Reads a script (from `path`, or standard input for "-"); false when it cannot be read.
bool Session_Load(Session* session, const char* path);
// Runs one line; false when the line is not understood (an error is reported).
bool Session_RunLine(Session* session, const std::string& line);
// Installs the headless idle hook that runs the next line whenever the
// program waits for input; at the end the main window is closed.
void Session_Start(Session* session);
// Virtual-key code of a key name ("A", "F5", "Enter", "Escape" ...), 0 for none.
int Session_KeyCode(const std::string& name);
