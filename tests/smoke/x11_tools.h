// What the smoke test asks of the X server directly: a picture of the whole
// screen, and a key for a character the virtual keyboard lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Reads the root window of $DISPLAY; false when there is no display.
bool grabScreen(ScreenPicture* out);

// Binds an unused key code to the keysym `name` (e.g. "eacute") so that
// xdotool can press it; false when no key code is free.
bool mapSpareKey(const char* name);

// Asks a top-level window to close, as a window manager's close button does
// (WM_DELETE_WINDOW); false when there is no display or no such window.
bool sendCloseRequest(unsigned long window);
