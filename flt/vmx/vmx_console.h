// The filter's report console: a text window of our own holding a screen
// buffer of coloured lines, or the terminal when the program was started from
// one. Output written while no console is open goes nowhere.
#pragma once

#include <stdarg.h>

// Text attributes as console colours: foreground in the low four bits
// (1 blue, 2 green, 4 red, 8 bright), background in the high four.
enum {
    CONSOLE_BLACK = 0,
    CONSOLE_GREY = 7,
    CONSOLE_GREEN = 10,
    CONSOLE_CYAN = 11,
    CONSOLE_RED = 12,
    CONSOLE_YELLOW = 14,
    CONSOLE_BLACK_ON_WHITE = 240
};

// The window class of the text window, for whoever needs to find it.
inline constexpr char kConsoleClassName[] = "VelmoraVmxConsole";

// Opens a console whose screen buffer keeps `lines` lines of `columns`
// characters; 1 on success. Any console still open is closed first.
int Console_Open(int columns, int lines);
// Closes the console (the window goes); later output is dropped.
void Console_Close();
int Console_IsOpen();
// Keeps the lines of later consoles without showing a window, for programs
// that drive the filter without a screen.
void Console_SetWindowless(bool windowless);
void Console_SetAttribute(int attribute);
// Writes text at the current attribute; "\n" ends a line, "\r" is dropped.
void Console_Write(const char* text);
void Console_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Writes in the given attribute, leaving it current.
void Console_PrintfIn(int attribute, const char* format, ...) __attribute__((format(printf, 2, 3)));
