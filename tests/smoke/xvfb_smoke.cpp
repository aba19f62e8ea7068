// The platform's real backend on a virtual X display of the test's own, bare
// or under a window manager: a top-level window with a child, a borderless
// pop-up at an exact screen place and an OpenGL window with a lit cube. A
// click from the X server's test extension reaches the child, keys reach the
// focused window, the windows are where the platform thinks they are, the
// cube matches its reference picture and a size given from outside reaches
// the window.
//
//   xvfb_smoke --mode=wm|icewm|bare --references=FOLDER [gtest options]
// Without --mode it only starts the backend on $DISPLAY (which says why it
// cannot when there is none).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/headless.h"
#include "platform/windows.h"

#include "tests/smoke/display_harness.h"
#include "tests/support/picture.h"

namespace {

constexpr COLORREF kMainColour = RGB(40, 90, 160);
constexpr COLORREF kChildColour = RGB(230, 200, 60);
constexpr COLORREF kClickedColour = RGB(200, 40, 40);
constexpr COLORREF kPopupColour = RGB(60, 180, 90);
constexpr RECT kMainRect{40, 40, 360, 280};   // client area asked for on the screen
constexpr RECT kChildRect{30, 40, 190, 150};  // in the main window's client area
constexpr RECT kPopupRect{420, 50, 560, 130};
constexpr RECT kGlRect{400, 200, 640, 400};

bool gClicked = false;
std::string gTyped;  // WM_CHAR characters the main window received
bool gSawF5 = false;
HGLRC gContext = nullptr;

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR)
        gTyped += static_cast<char>(wParam);
    if (msg == WM_KEYDOWN && wParam == VK_F5)
        gSawF5 = true;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK childProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN) {
        gClicked = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    if (msg == WM_ERASEBKGND) {
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(gClicked ? kClickedColour : kChildColour);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        DeleteObject(brush);
        return 1;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void drawCube(int width, int height)
{
    glViewport(0, 0, width, height);
    glClearColor(0.15f, 0.15f, 0.2f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_NORMALIZE);
    const GLfloat light[] = {0.5f, -1, 1, 0};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40, static_cast<double>(width) / height, 1, 50);
    gluLookAt(3, -4, 3, 0, 0, 0, 0, 0, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    static const GLfloat c[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    static const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    static const GLfloat n[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    glColor3ub(220, 140, 60);
    glBegin(GL_QUADS);
    for (int f = 0; f < 6; ++f) {
        glNormal3fv(n[f]);
        for (int v : faces[f])
            glVertex3fv(c[v]);
    }
    glEnd();
}

LRESULT CALLBACK glProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_ERASEBKGND)
        return 1;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HDC hdc = GetDC(hwnd);
        if (!gContext) {
            PIXELFORMATDESCRIPTOR pfd{};
            pfd.nSize = sizeof(pfd);
            pfd.nVersion = 1;
            pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
            pfd.iPixelType = PFD_TYPE_RGBA;
            pfd.cColorBits = 24;
            pfd.cDepthBits = 32;
            SetPixelFormat(hdc, ChoosePixelFormat(hdc, &pfd), &pfd);
            gContext = wglCreateContext(hdc);
        }
        if (gContext && wglMakeCurrent(hdc, gContext)) {
            drawCube(r.right, r.bottom);
            SwapBuffers(hdc);
        }
        ReleaseDC(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

ATOM registerClass(const char* name, WNDPROC proc, COLORREF background)
{
    WNDCLASS wc{};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(background);
    return RegisterClass(&wc);
}

// Dispatches the platform's messages until `done` holds; fails the test
// after `seconds`.
void pumpUntil(const std::string& what, double seconds, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            throw display::Failure("timed out after " + std::to_string(int(seconds)) + " s waiting for " + what);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        Sleep(5);
    }
}

uint32_t xrgb(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

struct Options {
    display::Mode mode = display::Mode::Bare;
    std::string references;
} gOptions;

constexpr double kSeconds = 30;

// The backend keeps its connection to the server to the end of the process:
// the server stays as long (it ends with us), the home goes when the tests end.
display::TempHome* gHome = nullptr;
display::VirtualDisplay* gDisplay = nullptr;

class PlatformOnDisplay : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!gDisplay) {
            gHome = new display::TempHome;
            gDisplay = new display::VirtualDisplay(gOptions.mode, *gHome);
            setenv("XDG_CONFIG_HOME", gHome->sub("config").c_str(), 1);
            setenv("XDG_DATA_HOME", gHome->sub("data").c_str(), 1);
            // The reference was drawn by Mesa's software rasteriser.
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            ASSERT_TRUE(Platform_Init("sdl")) << "the real backend does not start on " << gDisplay->name();
        }
    }

    xt::Connection& x() { return gDisplay->x(); }

    // The X window a top-level window of ours is, found by its title.
    xt::XWindow byTitle(const std::string& title)
    {
        for (xt::XWindow w : x().clientWindows())
            if (x().viewable(w) && x().name(w) == title)
                return w;
        return 0;
    }

    uint32_t pixelAt(int sx, int sy)
    {
        std::vector<uint32_t> p;
        return x().grab(xt::Rect{sx, sy, 1, 1}, &p) ? p[0] : 0xFFFFFFFF;
    }
};

// Where the platform has a window's client area on the screen.
xt::Rect screenRect(HWND hwnd)
{
    RECT r;
    GetClientRect(hwnd, &r);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    return xt::Rect{origin.x, origin.y, r.right, r.bottom};
}

TEST_F(PlatformOnDisplay, WindowsInputAndPictures)
{
    registerClass("SmokeMain", mainProc, kMainColour);
    registerClass("SmokeChild", childProc, kChildColour);
    registerClass("SmokePopup", mainProc, kPopupColour);
    registerClass("SmokeGl", glProc, RGB(0, 0, 0));

    auto sized = [](RECT r, DWORD style) {
        AdjustWindowRect(&r, style, FALSE);
        return r;
    };
    const RECT m = sized(kMainRect, WS_OVERLAPPEDWINDOW);
    HWND main = CreateWindow("SmokeMain", "Velmora", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, m.left, m.top,
                             m.right - m.left, m.bottom - m.top, nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindow("SmokeChild", "", WS_CHILD | WS_VISIBLE, kChildRect.left, kChildRect.top,
                              kChildRect.right - kChildRect.left, kChildRect.bottom - kChildRect.top, main, nullptr,
                              nullptr, nullptr);
    HWND popup = CreateWindowEx(WS_EX_TOOLWINDOW, "SmokePopup", "", WS_POPUP, kPopupRect.left, kPopupRect.top,
                                kPopupRect.right - kPopupRect.left, kPopupRect.bottom - kPopupRect.top, main, nullptr,
                                nullptr, nullptr);
    HWND gl = CreateWindow("SmokeGl", "OpenGL", WS_POPUP, kGlRect.left, kGlRect.top, kGlRect.right - kGlRect.left,
                           kGlRect.bottom - kGlRect.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(main && child && popup && gl);
    ShowWindow(main, SW_SHOW);
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    ShowWindow(gl, SW_SHOWNOACTIVATE);
    UpdateWindow(main);

    // Every window painted where the platform says it is; the X server
    // agrees on the main window's place.
    xt::XWindow mainX = 0;
    pumpUntil("the main window mapped", kSeconds, [&] { return (mainX = byTitle("Velmora")) != 0; });
    const xt::Rect asked{kPopupRect.left, kPopupRect.top, kPopupRect.right - kPopupRect.left,
                         kPopupRect.bottom - kPopupRect.top};
    pumpUntil("the windows painted", kSeconds, [&] {
        const xt::Rect mr = screenRect(main), cr = screenRect(child);
        return x().rootRect(mainX) == mr && pixelAt(mr.x + 5, mr.y + mr.height - 5) == xrgb(kMainColour) &&
               pixelAt(cr.x + 2, cr.y + 2) == xrgb(kChildColour) && pixelAt(asked.x, asked.y) == xrgb(kPopupColour);
    });
    // The pop-up shows at the place asked for, and the platform knows it there.
    EXPECT_EQ(pixelAt(asked.x + asked.width - 1, asked.y + asked.height - 1), xrgb(kPopupColour));
    EXPECT_NE(pixelAt(asked.x - 1, asked.y), xrgb(kPopupColour)) << "something of the pop-up's colour left of it";
    EXPECT_NE(pixelAt(asked.x, asked.y - 1), xrgb(kPopupColour)) << "something of the pop-up's colour above it";
    const xt::Rect pr = screenRect(popup);
    EXPECT_EQ(pr, asked) << "the platform has the pop-up at " << pr.x << "," << pr.y << " " << pr.width << "x"
                         << pr.height << ", the screen shows it at " << asked.x << "," << asked.y;

    // A click from the X server reaches the child, which repaints.
    const xt::Rect cr = screenRect(child);
    const int cx = cr.x + cr.width / 2, cy = cr.y + cr.height / 2;
    x().movePointer(cx, cy);
    x().button(1, true);
    x().button(1, false);
    pumpUntil("the click to reach the child window", kSeconds, [] { return gClicked; });
    pumpUntil("the child repainted after the click", kSeconds, [&] { return pixelAt(cx, cy) == xrgb(kClickedColour); });

    // Keys go to the focused window: letters as their virtual key and
    // character, a character no key has here as Windows-1252.
    SetFocus(main);
    pumpUntil("the X input focus on the main window", kSeconds, [&] { return x().focus() == mainX; });
    ASSERT_TRUE(x().press("F5") && x().press("a") && x().press("eacute"));
    pumpUntil("F5 and two characters typed", kSeconds, [] { return gSawF5 && gTyped.size() >= 2; });
    EXPECT_EQ(gTyped, "a\xe9");

    // The cube, as the OpenGL window shows it: Mesa's software rasteriser
    // is deterministic, a colour step of tolerance covers its versions.
    x().movePointer(0, 0);
    const xt::Rect gr = screenRect(gl);
    vtest::Picture cube;
    std::vector<uint32_t> last;
    int same = 0;
    pumpUntil("the OpenGL window to settle", kSeconds, [&] {
        std::vector<uint32_t> now;
        x().grab(gr, &now);
        same = gContext && now == last ? same + 1 : 0;
        last = std::move(now);
        return same >= 3;
    });
    cube.width = gr.width;
    cube.height = gr.height;
    cube.pixels = last;
    EXPECT_TRUE(vtest::matchesReference(cube, gOptions.references + "/xvfb_cube.png", 8));

    // A size given from outside (as a window manager does) reaches the window.
    const xt::Rect resized{screenRect(main).x, screenRect(main).y, 200, 120};
    if (display::managed(gOptions.mode))
        x().moveResize(mainX, resized);
    else
        x().moveResizeDirect(mainX, resized);
    pumpUntil("the outside resize to reach the window", kSeconds, [&] {
        RECT r;
        GetClientRect(main, &r);
        return r.right == 200 && r.bottom == 120;
    });

    if (gContext) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(gContext);
    }
    DestroyWindow(gl);
    DestroyWindow(popup);
    DestroyWindow(main);
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    bool haveMode = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--references=", 0) == 0)
            gOptions.references = a.substr(13);
        else if (a.rfind("--mode=", 0) == 0 && display::parseMode(a.substr(7), &gOptions.mode))
            haveMode = true;
        else {
            std::fprintf(stderr, "xvfb_smoke: unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (!haveMode)
        return Platform_Init("sdl") ? 0 : 1;  // Platform_Init says why it cannot
    const int result = RUN_ALL_TESTS();
    delete gHome;
    return result;
}
