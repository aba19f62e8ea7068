// Real windows on an X display (run under xvfb-run): a top-level window with
// a child, a borderless pop-up at an exact screen place and an OpenGL window
// with a lit cube. A click injected with xdotool must reach the child, and a
// picture of the whole screen must match the reference.
//
// Exit codes: 0 pass, 1 failure, 77 skipped (no xdotool).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/windows.h"
#include "x11_tools.h"

namespace {

constexpr COLORREF kMainColour = RGB(40, 90, 160);
constexpr COLORREF kChildColour = RGB(230, 200, 60);
constexpr COLORREF kClickedColour = RGB(200, 40, 40);
constexpr COLORREF kPopupColour = RGB(60, 180, 90);
constexpr RECT kMainRect{40, 40, 360, 280};   // client area on the screen (no frame under a bare X server)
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

// Dispatches messages for about `ms` milliseconds, or until `until` holds.
void pump(DWORD ms, const bool* until = nullptr)
{
    const DWORD end = GetTickCount() + ms;
    while (static_cast<int>(end - GetTickCount()) > 0 && !(until && *until)) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        Sleep(10);
    }
}

void savePng(const std::string& path, const ScreenPicture& s)
{
    std::vector<uint32_t> opaque(s.pixels);
    for (uint32_t& p : opaque)
        p |= 0xFF000000u;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(s.width);
    image.height = static_cast<png_uint_32>(s.height);
    image.format = PNG_FORMAT_BGRA;
    png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr);
}

bool loadPng(const std::string& path, ScreenPicture* out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->pixels.assign(static_cast<size_t>(out->width) * out->height, 0);
    if (!png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr))
        return false;
    for (uint32_t& p : out->pixels)
        p &= 0x00FFFFFF;
    return true;
}

uint32_t xrgb(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

int worstChannel(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

int failures = 0;
void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string reference = argc > 1 ? argv[1] : "";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);  // the reference was drawn by Mesa's software rasteriser
    if (!Platform_Init("sdl"))
        return 1;  // Platform_Init has said why
    if (std::system("command -v xdotool >/dev/null 2>&1") != 0) {
        std::printf("skipped: xdotool is not installed\n");
        return 77;
    }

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
    check(main && child && popup && gl, "windows created");
    ShowWindow(main, SW_SHOW);
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    ShowWindow(gl, SW_SHOWNOACTIVATE);
    UpdateWindow(main);
    pump(1500);

    POINT centre{(kChildRect.right - kChildRect.left) / 2, (kChildRect.bottom - kChildRect.top) / 2};
    ClientToScreen(child, &centre);
    const std::string click =
        "xdotool mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y) + " click 1";
    check(std::system(click.c_str()) == 0, "xdotool ran");
    pump(5000, &gClicked);
    check(gClicked, "the click reached the child window");
    // Keys go to the focused window: letters as their virtual key and
    // character, a character no key has here as Windows-1252.
    SetFocus(main);
    check(mapSpareKey("eacute"), "a key code for \"eacute\"");
    Sleep(200);  // the clients learn the new keyboard mapping
    check(std::system("xdotool key F5 a eacute") == 0, "xdotool typed");
    bool typed = false;
    for (int i = 0; i < 50 && !typed; ++i) {
        pump(100);
        typed = gTyped.size() >= 2;
    }
    check(gSawF5, "F5 arrived as VK_F5");
    check(gTyped == "a\xe9", ("typed text arrived as \"a\\xe9\" (got \"" + gTyped + "\")").c_str());
    // Park the pointer away from the windows so it is not in the picture's way.
    std::system("xdotool mousemove 790 590");
    pump(800);

    ScreenPicture screen;
    check(grabScreen(&screen), "screen grabbed");
    if (!screen.pixels.empty()) {
        auto inside = [&](LONG x, LONG y) { return screen.at(x, y); };
        check(inside(kPopupRect.left, kPopupRect.top) == xrgb(kPopupColour), "pop-up's top-left pixel in place");
        check(inside(kPopupRect.right - 1, kPopupRect.bottom - 1) == xrgb(kPopupColour),
              "pop-up's bottom-right pixel in place");
        check(inside(kPopupRect.left - 1, kPopupRect.top) != xrgb(kPopupColour), "nothing left of the pop-up");
        check(inside(centre.x, centre.y) == xrgb(kClickedColour), "child repainted after the click");
        check(inside(kMainRect.left + 5, kMainRect.top + 5) == xrgb(kMainColour), "main window at its place");

        if (!reference.empty()) {
            if (std::getenv("VELMORA_UPDATE_REFERENCES"))
                savePng(reference, screen);
            ScreenPicture expected;
            if (!loadPng(reference, &expected) || expected.width != screen.width || expected.height != screen.height) {
                check(false, "reference picture readable and of the screen's size");
            } else {
                int far = 0;
                for (size_t i = 0; i < screen.pixels.size(); ++i)
                    far += worstChannel(screen.pixels[i], expected.pixels[i]) > 8;
                if (far > 200) {
                    const std::string stem = reference.substr(0, reference.size() - 4);
                    savePng(stem + ".actual.png", screen);
                    std::fprintf(stderr, "%d pixels differ from %s; wrote %s.actual.png\n", far, reference.c_str(),
                                 stem.c_str());
                    check(false, "screen matches the reference");
                }
            }
        }
    }

    // A size given from outside (as a window manager does) reaches the window.
    check(std::system("xdotool search --name '^Velmora$' windowsize 200 120") == 0, "xdotool resized");
    bool resized = false;
    for (int i = 0; i < 50 && !resized; ++i) {
        pump(100);
        RECT r;
        GetClientRect(main, &r);
        resized = r.right == 200 && r.bottom == 120;
    }
    check(resized, "outside resize reached the window");

    if (gContext) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(gContext);
    }
    DestroyWindow(gl);
    DestroyWindow(main);
    pump(100);
    std::printf(failures ? "smoke test failed\n" : "smoke test passed\n");
    return failures ? 1 : 0;
}
