// Pixel formats and rendering contexts on device contexts. Every context is
// an EGL desktop-GL compatibility context on Mesa's surfaceless platform that
// draws into its own framebuffer object sized to the target of the device
// context it is current on; the picture reaches the window or bitmap by
// read-back, so GDI drawing over it (XOR frames) behaves as on a real window.

// Framebuffer objects are core since OpenGL 3.0; the headers declare them on request.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/wingl.h"

#ifndef GL_FRAMEBUFFER
#error "OpenGL headers without framebuffer objects"
#endif

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

namespace vplat {
namespace {

struct FormatInfo {
    DWORD flags;
    BYTE depthBits;
    BYTE stencilBits;
};

// Single-buffered formats share their target with GDI, as a bitmap format
// does; double-buffered ones show their picture on SwapBuffers only.
constexpr DWORD kWindowFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
constexpr DWORD kBitmapFlags = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_SUPPORT_GDI;
constexpr FormatInfo kFormats[] = {
    {kWindowFlags, 32, 0},
    {kBitmapFlags, 32, 0},
    {kWindowFlags, 24, 8},
    {kBitmapFlags, 24, 8},
};
constexpr int kFormatCount = static_cast<int>(sizeof(kFormats) / sizeof(kFormats[0]));

bool singleBuffered(int format) { return (kFormats[format - 1].flags & PFD_DOUBLEBUFFER) == 0; }

struct GlContext {
    EGLContext egl = EGL_NO_CONTEXT;
    int format = 0;
    HDC hdc = nullptr;  // the device context it was last made current on
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
    int fbWidth = 0;
    int fbHeight = 0;
    bool viewportSet = false;
    // The read-back picture, kept from frame to frame: a fresh block of this
    // size each frame is mapped and faulted in again by the allocator.
    std::vector<uint32_t> pixels;
};

bool hasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    }
    return false;
}

// The driver's display, initialised, or why it could not be. Loading and
// relocating the driver is most of a first context's cost: a program that
// will want a context soon has it done on a thread of its own meanwhile.
struct PreparedDisplay {
    EGLDisplay display = EGL_NO_DISPLAY;
    const char* failure = nullptr;
};

PreparedDisplay initialiseDisplay()
{
    if (!hasExtension(eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS), "EGL_MESA_platform_surfaceless"))
        return {EGL_NO_DISPLAY, "the EGL library offers no surfaceless platform (Mesa's libegl-mesa0 is needed)"};
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return {EGL_NO_DISPLAY, "cannot initialise the surfaceless EGL display"};
    return {display, nullptr};
}

struct GlState {
    std::future<PreparedDisplay> preparing;  // from Platform_PrepareOpenGL to the first use
    bool tried = false;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    std::vector<GlContext*> contexts;
    GlContext* current = nullptr;
    // Pixel format of a window (any of its device contexts), or of a memory
    // device context.
    std::map<const void*, int> formats;
};

GlState& state()
{
    static GlState s;
    return s;
}

void warn(const char* what) { std::fprintf(stderr, "velmora: OpenGL unavailable: %s\n", what); }

bool eglReady()
{
    GlState& s = state();
    if (s.tried)
        return s.display != EGL_NO_DISPLAY;
    s.tried = true;
    const PreparedDisplay prepared = s.preparing.valid() ? s.preparing.get() : initialiseDisplay();
    if (prepared.failure) {
        warn(prepared.failure);
        return false;
    }
    EGLDisplay display = prepared.display;
    // The API is chosen per thread: here, on the thread that makes the contexts.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        warn("EGL has no desktop OpenGL");
        eglTerminate(display);
        return false;
    }
    const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1) {
        // Contexts without a configuration are fine: they only ever draw into
        // framebuffer objects.
        if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_no_config_context")) {
            warn("no EGL configuration for desktop OpenGL");
            eglTerminate(display);
            return false;
        }
        config = nullptr;
    }
    s.display = display;
    s.config = config;
    return true;
}

const void* formatKey(HDC hdc)
{
    if (HWND hwnd = WindowFromDC(hdc))
        return hwnd;
    return hdc;
}

// Whether two device contexts draw into the same window.
bool sameWindow(HDC a, HDC b)
{
    HWND hwnd = WindowFromDC(a);
    return hwnd && hwnd == WindowFromDC(b);
}

GlContext* findContext(HGLRC handle)
{
    GlState& s = state();
    auto* c = reinterpret_cast<GlContext*>(handle);
    return std::find(s.contexts.begin(), s.contexts.end(), c) != s.contexts.end() ? c : nullptr;
}

bool bindEgl(GlContext* c)
{
    GlState& s = state();
    return eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c ? c->egl : EGL_NO_CONTEXT) == EGL_TRUE;
}

// Sizes the context's framebuffer (current context) to the target; false when
// the target is larger than OpenGL can draw. The viewport starts as the whole
// target and keeps following it while the program leaves it covering the
// whole framebuffer.
bool fitFramebuffer(GlContext* c, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    if (width > largest || height > largest)
        return false;
    if (!c->fbo) {
        glGenFramebuffers(1, &c->fbo);
        glGenRenderbuffers(1, &c->color);
        glGenRenderbuffers(1, &c->depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, c->fbo);
    if (width == c->fbWidth && height == c->fbHeight)
        return true;

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const bool followTarget = !c->viewportSet || (viewport[0] == 0 && viewport[1] == 0 && viewport[2] == c->fbWidth &&
                                                  viewport[3] == c->fbHeight);

    const FormatInfo& f = kFormats[c->format - 1];
    glBindRenderbuffer(GL_RENDERBUFFER, c->color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, c->depth);
    const GLenum depthFormat = f.stencilBits ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT32;
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c->color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, f.stencilBits ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, c->depth);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        c->fbWidth = c->fbHeight = 0;  // storage failed (out of memory): allocate again next time
        return false;
    }
    c->fbWidth = width;
    c->fbHeight = height;
    if (followTarget) {
        glViewport(0, 0, width, height);
        glScissor(0, 0, width, height);
        c->viewportSet = true;
    }
    return true;
}

// Copies the current context's picture into its device context's target.
bool copyToTarget(GlContext* c)
{
    int targetWidth = 0, targetHeight = 0;
    if (!c->hdc || !gdiTargetSize(c->hdc, &targetWidth, &targetHeight))
        return false;
    const int width = std::min(targetWidth, c->fbWidth);
    const int height = std::min(targetHeight, c->fbHeight);
    if (width <= 0 || height <= 0)
        return true;

    std::vector<uint32_t>& pixels = c->pixels;
    pixels.resize(static_cast<size_t>(width) * height);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    // The framebuffer's top rows are the target's top rows when their sizes differ.
    glReadPixels(0, c->fbHeight - height, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glPopClientAttrib();

    // OpenGL rows run bottom-up; the target's run top-down.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(pixels.begin() + static_cast<ptrdiff_t>(top) * width,
                         pixels.begin() + static_cast<ptrdiff_t>(top + 1) * width,
                         pixels.begin() + static_cast<ptrdiff_t>(bottom) * width);
    }
    // The alpha byte goes: the target keeps colour only.
    return gdiWritePixels(c->hdc, 0, 0, width, height, pixels.data());
}

// The current context stops being current; a single-buffered picture is
// complete at that point and goes to its target.
void releaseCurrent()
{
    GlState& s = state();
    if (!s.current)
        return;
    if (singleBuffered(s.current->format))
        copyToTarget(s.current);
    bindEgl(nullptr);
    s.current = nullptr;
}

void destroyContext(GlContext* c)
{
    GlState& s = state();
    GlContext* keep = s.current == c ? nullptr : s.current;
    if (s.current == c)
        releaseCurrent();
    if (c->fbo && bindEgl(c)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &c->fbo);
        glDeleteRenderbuffers(1, &c->color);
        glDeleteRenderbuffers(1, &c->depth);
    }
    bindEgl(keep);
    eglDestroyContext(s.display, c->egl);
    s.contexts.erase(std::find(s.contexts.begin(), s.contexts.end(), c));
    delete c;
}

}  // namespace
}  // namespace vplat

using namespace vplat;

int ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* pfd)
{
    if (!hdc || !pfd || pfd->iPixelType != PFD_TYPE_RGBA)
        return 0;
    const DWORD required =
        pfd->dwFlags & (PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL);
    const bool wantDouble = (pfd->dwFlags & PFD_DOUBLEBUFFER) != 0;
    const bool doubleMatters = (pfd->dwFlags & PFD_DOUBLEBUFFER_DONTCARE) == 0;
    int best = 0;
    int bestScore = -1;
    for (int i = 0; i < kFormatCount; ++i) {
        const FormatInfo& f = kFormats[i];
        if ((f.flags & required) != required)
            continue;
        int score = 0;
        if (!doubleMatters || ((f.flags & PFD_DOUBLEBUFFER) != 0) == wantDouble)
            score += 4;
        if ((pfd->cStencilBits > 0) == (f.stencilBits > 0))
            score += 2;
        if (f.depthBits >= pfd->cDepthBits)
            score += 1;
        if (score > bestScore) {
            bestScore = score;
            best = i + 1;
        }
    }
    return best;
}

BOOL SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR*)
{
    int width = 0, height = 0;
    if (format < 1 || format > kFormatCount || !hdc || !gdiTargetSize(hdc, &width, &height))
        return FALSE;
    state().formats[formatKey(hdc)] = format;
    return TRUE;
}

int GetPixelFormat(HDC hdc)
{
    const auto& formats = state().formats;
    auto it = formats.find(formatKey(hdc));
    return it == formats.end() ? 0 : it->second;
}

void Platform_PrepareOpenGL(BOOL start)
{
    GlState& s = state();
    if (!start) {
        if (s.preparing.valid())
            s.preparing.wait();
        return;
    }
    if (!s.tried && !s.preparing.valid())
        s.preparing = std::async(std::launch::async, initialiseDisplay);
}

HGLRC wglCreateContext(HDC hdc)
{
    const int format = GetPixelFormat(hdc);
    int width = 0, height = 0;
    if (format == 0 || !gdiTargetSize(hdc, &width, &height) || !eglReady())
        return nullptr;
    GlState& s = state();
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext egl = eglCreateContext(s.display, s.config, EGL_NO_CONTEXT, attributes);
    if (egl == EGL_NO_CONTEXT) {
        warn("cannot create a desktop OpenGL context");
        return nullptr;
    }
    auto* c = new GlContext;
    c->egl = egl;
    c->format = format;
    c->hdc = hdc;
    s.contexts.push_back(c);
    return reinterpret_cast<HGLRC>(c);
}

BOOL wglDeleteContext(HGLRC handle)
{
    GlContext* c = findContext(handle);
    if (!c)
        return FALSE;
    destroyContext(c);
    return TRUE;
}

BOOL wglMakeCurrent(HDC hdc, HGLRC handle)
{
    GlState& s = state();
    if (!handle) {
        releaseCurrent();
        return TRUE;
    }
    GlContext* c = findContext(handle);
    int width = 0, height = 0;
    if (!c || !hdc || GetPixelFormat(hdc) == 0 || !gdiTargetSize(hdc, &width, &height))
        return FALSE;
    if (s.current && (s.current != c || s.current->hdc != hdc))
        releaseCurrent();
    if (s.current != c) {
        if (!bindEgl(c))
            return FALSE;
        s.current = c;
    }
    c->hdc = hdc;
    if (!fitFramebuffer(c, width, height)) {
        bindEgl(nullptr);
        s.current = nullptr;
        return FALSE;
    }
    return TRUE;
}

HGLRC wglGetCurrentContext(void) { return reinterpret_cast<HGLRC>(state().current); }

HDC wglGetCurrentDC(void)
{
    GlContext* c = state().current;
    return c ? c->hdc : nullptr;
}

BOOL SwapBuffers(HDC hdc)
{
    GlContext* c = state().current;
    // Any device context of the window the context draws into will do.
    if (!hdc || !c || (c->hdc != hdc && !sameWindow(c->hdc, hdc)))
        return FALSE;
    c->hdc = hdc;
    if (!copyToTarget(c))
        return FALSE;
    // After a swap the back buffer's content is undefined, so this is the
    // moment to follow a target that changed size.
    int width = 0, height = 0;
    if (gdiTargetSize(hdc, &width, &height))
        fitFramebuffer(c, width, height);
    return TRUE;
}

// glFinish completes a single-buffered picture: it then belongs in its target.
// The library's own glFinish is reached through EGL so that this definition,
// which the program's calls bind to, does not call itself.
extern "C" VAPI void glFinish(void)
{
    using FinishFn = void (*)(void);
    static const auto realFinish = reinterpret_cast<FinishFn>(eglGetProcAddress("glFinish"));
    if (realFinish)
        realFinish();
    GlContext* c = state().current;
    if (c && singleBuffered(c->format))
        copyToTarget(c);
}
