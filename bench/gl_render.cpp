// Frame time of the OpenGL view: a 100,000-triangle lit display list drawn at
// 1024 x 768, with and without copying the picture into the window, beside a
// plain EGL program drawing the same list into a framebuffer object of its own
// and reading the picture back, and a plain copy of the same number of bytes.
// Framebuffer objects are core since OpenGL 3.0; the headers declare them on request.
#define GL_GLEXT_PROTOTYPES 1
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/headless.h"
#include "platform/windows.h"

// After the platform headers.
#include "bench/egl_target.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Both sides draw with Mesa's software rasteriser.
[[maybe_unused]] const bool kSoftwareRendering = setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1) == 0;

LRESULT CALLBACK plainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The lit scene every context draws: four lights, the camera, and a
// compiled torus of 250 x 200 quads (100,000 triangles); returns the list.
GLuint compileScene()
{
    glEnable(GL_DEPTH_TEST);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    const GLfloat positions[4][4] = {{1, 0, 1, 0}, {-1, 0.5f, 1, 0}, {0, -1, 0.3f, 0}, {0, 1, -1, 0}};
    const GLfloat diffuse[] = {0.5f, 0.5f, 0.5f, 1};
    for (int i = 0; i < 4; ++i) {
        glLightfv(GL_LIGHT0 + i, GL_POSITION, positions[i]);
        glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, diffuse);
        glEnable(GL_LIGHT0 + i);
    }
    glMatrixMode(GL_PROJECTION);
    gluPerspective(40, static_cast<double>(kWidth) / kHeight, 1, 100);
    gluLookAt(0, -7, 4, 0, 0, 0, 0, 0, 1);

    constexpr int rings = 250, sides = 200;
    constexpr double pi = 3.14159265358979323846;
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    auto vertex = [](int i, int j) {
        const double u = 2 * pi * i / rings, v = 2 * pi * j / sides;
        const double nx = std::cos(u) * std::cos(v), ny = std::sin(u) * std::cos(v), nz = std::sin(v);
        glNormal3d(nx, ny, nz);
        glVertex3d(2 * std::cos(u) + 0.8 * nx, 2 * std::sin(u) + 0.8 * ny, 0.8 * nz);
    };
    for (int i = 0; i < rings; ++i) {
        glColor3ub(static_cast<GLubyte>(80 + i % 150), 140, static_cast<GLubyte>(200 - i % 120));
        for (int j = 0; j < sides; ++j) {
            vertex(i, j);
            vertex(i + 1, j);
            vertex(i + 1, j + 1);
            vertex(i, j);
            vertex(i + 1, j + 1);
            vertex(i, j + 1);
        }
    }
    glEnd();
    glEndList();
    return list;
}

// A window with an OpenGL context current on its DC drawing the scene.
struct GlView {
    HWND hwnd = nullptr;
    HDC hdc = nullptr;
    HGLRC rc = nullptr;
    GLuint list = 0;

    GlView()
    {
        Platform_Init("headless");
        Headless_SetScreenSize(1280, 1024);
        WNDCLASS wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = plainProc;
        wc.lpszClassName = "GlBenchWindow";
        RegisterClass(&wc);
        hwnd = CreateWindow("GlBenchWindow", "gl", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                            nullptr, nullptr);
        hdc = GetDC(hwnd);
        PIXELFORMATDESCRIPTOR pfd{};
        pfd.nSize = sizeof(pfd);
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 24;
        pfd.cDepthBits = 32;
        SetPixelFormat(hdc, ChoosePixelFormat(hdc, &pfd), &pfd);
        rc = wglCreateContext(hdc);
        if (!rc || !wglMakeCurrent(hdc, rc))
            return;

        list = compileScene();
    }
    ~GlView()
    {
        wglMakeCurrent(nullptr, nullptr);
        if (rc)
            wglDeleteContext(rc);
        ReleaseDC(hwnd, hdc);
        DestroyWindow(hwnd);
    }
    void draw() const
    {
        glClearColor(0.2f, 0.2f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glCallList(list);
    }
};

GlView& view()
{
    static GlView v;
    if (v.rc)
        wglMakeCurrent(v.hdc, v.rc);
    return v;
}

// The plain program: a context of its own drawing into a framebuffer object
// of the window's size and depth format, with the same scene compiled.
struct PlainEgl : Bench_EglTarget {
    GLuint list = 0;
    PlainEgl() : Bench_EglTarget(kWidth, kHeight, GL_DEPTH_COMPONENT32)
    {
        if (ready)
            list = compileScene();
    }
};

void BM_FrameWithoutReadBack(benchmark::State& state)
{
    GlView& v = view();
    if (!v.list) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        v.draw();
        glFinish();  // double-buffered: nothing is copied before the swap
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FrameWithoutReadBack)->Unit(benchmark::kMillisecond);

void BM_FrameWithReadBack(benchmark::State& state)
{
    GlView& v = view();
    if (!v.list) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        v.draw();
        SwapBuffers(v.hdc);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FrameWithReadBack)->Unit(benchmark::kMillisecond);

// The same frame drawn and read back by a plain EGL program.
void BM_BaselinePlainEglFrame(benchmark::State& state)
{
    view();  // the platform's context exists first, as in the program
    wglMakeCurrent(nullptr, nullptr);
    static PlainEgl plain;
    if (!plain.list || !plain.MakeCurrent()) {
        state.SkipWithError("no EGL context");
        return;
    }
    std::vector<uint32_t> picture(static_cast<size_t>(kWidth) * kHeight);
    for (auto _ : state) {
        glClearColor(0.2f, 0.2f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glCallList(plain.list);
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, picture.data());
        benchmark::DoNotOptimize(picture.data());
    }
    plain.Release();
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_BaselinePlainEglFrame)->Unit(benchmark::kMillisecond);

// What the read-back cannot beat: one copy of the picture's bytes.
void BM_BaselineCopyPictureBytes(benchmark::State& state)
{
    std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight, 0x123456), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_BaselineCopyPictureBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
