// Pictures for drawing tests: capture a device context, a window or the whole
// screen, save and load PNG files, and compare with reference pictures kept
// under tests/fixtures (exactly, or within a per-channel tolerance). A failed
// comparison writes <name>.actual.png and <name>.diff.png beside the
// reference; VELMORA_UPDATE_REFERENCES=1 writes missing or changed references.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace vtest {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// What the DC draws into (memory bitmap, window, screen), or its part (x, y, w, h).
Picture captureDC(HDC hdc);
Picture captureDC(HDC hdc, int x, int y, int w, int h);
// The whole window, frame included, as its backing surface holds it.
Picture captureWindow(HWND hwnd);
// The screen as it shows: every visible top-level window in z-order.
Picture captureScreen();

bool savePng(const Picture& p, const std::string& path);
bool loadPng(const std::string& path, Picture* out);

// Compares with tests/fixtures/<relPath> (a .png path; an absolute path is
// taken as it is). `tolerance` is the largest per-channel difference still
// counted equal.
::testing::AssertionResult matchesReference(const Picture& actual, const std::string& relPath, int tolerance = 0);

// Number of pixels that differ by more than `tolerance` in some channel
// (pictures of different sizes differ everywhere).
long countDifferences(const Picture& a, const Picture& b, int tolerance = 0);

// A memory DC holding a top-down 32-bpp DIB section filled with `fill`
// (a COLORREF), for drawing tests that need no window.
struct Canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    int width = 0;
    int height = 0;
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255));
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // 0x00RRGGBB of pixel (x, y).
    uint32_t px(int x, int y) const { return bits[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
    std::vector<uint32_t> snapshot() const
    {
        return std::vector<uint32_t>(bits, bits + static_cast<size_t>(width) * height);
    }
    Picture picture() const;
};

}  // namespace vtest
