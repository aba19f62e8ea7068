// System metrics of the classic look, rectangles, beeps, message boxes (the
// recorded headless form until the dialog module installs the drawn one) and
// the choice of backend at start-up.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/core/state.h"
#include "platform/headless.h"
#include "platform/services/services.h"

namespace vplat {

Backend* createHeadlessBackend();

Backend* gBackend = nullptr;
static std::string gBackendName;

Backend& startDefaultBackend()
{
    if (!gBackend) {
        gBackend = createHeadlessBackend();
        gBackendName = "headless";
    }
    return *gBackend;
}

void setBackend(Backend* b)
{
    gBackend = b;
    gBackendName = b ? b->name() : "";
}

// ---- message boxes and beeps --------------------------------------------------------

struct BoxRecord {
    std::string text, caption;
    UINT type;
};
static std::vector<BoxRecord>& boxes()
{
    static std::vector<BoxRecord> list;
    return list;
}
static std::vector<int>& boxAnswers()
{
    static std::vector<int> list;
    return list;
}
static int gBeeps = 0;
static UINT gLastBeep = 0;
static MessageBoxImpl gBoxImpl = nullptr;

void setMessageBoxImpl(MessageBoxImpl impl) { gBoxImpl = impl; }

static int defaultAnswer(UINT type)
{
    static const int buttons[][3] = {
        {IDOK, 0, 0},     {IDOK, IDCANCEL, 0},   {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0}};
    UINT kind = type & MB_TYPEMASK;
    if (kind > 5)
        kind = 0;
    int def = static_cast<int>((type & MB_DEFMASK) >> 8);
    if (def > 2 || buttons[kind][def] == 0)
        def = 0;
    return buttons[kind][def];
}

// Records the box and takes the answer a test queued, if any. Returns 0 when no
// answer was queued, so a drawn box can run its own loop.
int recordMessageBox(LPCSTR text, LPCSTR caption, UINT type, bool* queued)
{
    boxes().push_back({text ? text : "", caption ? caption : "Erreur", type});
    auto& answers = boxAnswers();
    if (!answers.empty()) {
        int a = answers.front();
        answers.erase(answers.begin());
        *queued = true;
        return a;
    }
    *queued = false;
    return defaultAnswer(type);
}

int messageBoxHeadless(HWND, LPCSTR text, LPCSTR caption, UINT type)
{
    bool queued;
    return recordMessageBox(text, caption, type, &queued);
}

}  // namespace vplat

using namespace vplat;

VEXTERN_C int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    if (gBoxImpl)
        return gBoxImpl(owner, text, caption, type);
    return messageBoxHeadless(owner, text, caption, type);
}

VEXTERN_C BOOL MessageBeep(UINT type)
{
    ++gBeeps;
    gLastBeep = type;
    backend().beep(type);
    return TRUE;
}

VEXTERN_C int Headless_BeepCount(void) { return gBeeps; }
VEXTERN_C void Headless_QueueMessageBoxAnswer(int answer) { boxAnswers().push_back(answer); }
VEXTERN_C int Headless_MessageBoxCount(void) { return static_cast<int>(boxes().size()); }
VEXTERN_C const char* Headless_MessageBoxText(int n)
{
    return n >= 0 && n < static_cast<int>(boxes().size()) ? boxes()[n].text.c_str() : nullptr;
}
VEXTERN_C const char* Headless_MessageBoxCaption(int n)
{
    return n >= 0 && n < static_cast<int>(boxes().size()) ? boxes()[n].caption.c_str() : nullptr;
}
VEXTERN_C UINT Headless_MessageBoxType(int n)
{
    return n >= 0 && n < static_cast<int>(boxes().size()) ? boxes()[n].type : 0;
}

VEXTERN_C void Headless_Reset(void)
{
    resetCore();
    boxes().clear();
    boxAnswers().clear();
    forgetDialogAnswers();
    gBeeps = 0;
    gLastBeep = 0;
}

// ---- metrics ------------------------------------------------------------------------

VEXTERN_C int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN: return backend().screenWidth();
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return backend().screenHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return 12;
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXFULLSCREEN: return backend().workArea().right - backend().workArea().left;
    case SM_CYFULLSCREEN: return backend().workArea().bottom - backend().workArea().top - 19;
    case SM_CXMAXIMIZED: return backend().workArea().right - backend().workArea().left + 8;
    case SM_CYMAXIMIZED: return backend().workArea().bottom - backend().workArea().top + 8;
    case SM_SWAPBUTTON:
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CMONITORS: return 1;
    default: return 0;
    }
}

VEXTERN_C BOOL SystemParametersInfo(UINT action, UINT, LPVOID out, UINT)
{
    if (action == SPI_GETWORKAREA && out) {
        *static_cast<RECT*>(out) = backend().workArea();
        return TRUE;
    }
    return FALSE;
}

// ---- rectangles ---------------------------------------------------------------------

VEXTERN_C BOOL InflateRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
VEXTERN_C BOOL OffsetRect(LPRECT r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
VEXTERN_C BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
VEXTERN_C BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
VEXTERN_C BOOL PtInRect(const RECT* r, POINT p)
{
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
VEXTERN_C BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (!dst || !a || !b)
        return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (r.left >= r.right || r.top >= r.bottom) {
        *dst = {0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
VEXTERN_C BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b)
{
    // The result is a only shrunk when b covers a whole side of it.
    if (!dst || !a || !b)
        return FALSE;
    RECT r = *a;
    RECT i;
    if (IntersectRect(&i, a, b)) {
        if (i.top == r.top && i.bottom == r.bottom) {
            if (i.left == r.left)
                r.left = i.right;
            else if (i.right == r.right)
                r.right = i.left;
        } else if (i.left == r.left && i.right == r.right) {
            if (i.top == r.top)
                r.top = i.bottom;
            else if (i.bottom == r.bottom)
                r.bottom = i.top;
        }
    }
    *dst = r;
    return !IsRectEmpty(&r);
}

// ---- start-up ---------------------------------------------------------------------------

// The C library hands large blocks back to the system as soon as they are
// freed and trims the heap whenever its top is free: a model's arrays, a
// Bloc, a frame's vertex buffers are then faulted in afresh, page by page,
// each time they are made again, which costs more than filling them. The
// program keeps what it freed, up to a bound, for the next block.
static void KeepFreedMemory()
{
#if defined(__GLIBC__)
    // Every block comes from the heap (a block mapped on its own goes back
    // to the system when freed), and the heap's free top is kept up to a
    // bound.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
#endif
}

VEXTERN_C void Platform_AdviseLargeBlock(void* block, size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    constexpr size_t kLarge = size_t(4) << 20;
    if (!block || bytes < kLarge)
        return;
    // Only the whole pages inside the block: its first and last bytes may
    // share a page with other blocks.
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (uintptr_t(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(block) + bytes) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// ---- large blocks of their own -----------------------------------------------------------

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;  // Linux 5.14; older systems refuse it and fault pages in one by one
#endif

// Freed mappings kept for the next large block: their pages are in place,
// and the system need not clear them again.
constexpr size_t kKeptMappings = size_t(256) << 20;
struct KeptMapping {
    void* base;
    size_t length;
};
std::vector<KeptMapping>& keptMappings()
{
    static auto* kept = new std::vector<KeptMapping>;  // used by static arrays' frees at exit
    return *kept;
}
size_t keptBytes = 0;

size_t pageSize()
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return page;
}
size_t pagesOf(size_t bytes) { return (bytes + pageSize() - 1) & ~(pageSize() - 1); }

// Whether the system hands large pages to the blocks that ask for them.
bool largePagesOn()
{
    static const bool on = [] {
        FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
        if (!f)
            return false;
        char line[128] = "";
        const bool read = std::fgets(line, sizeof line, f) != nullptr;
        std::fclose(f);
        return read && (std::strstr(line, "[always]") || std::strstr(line, "[madvise]"));
    }();
    return on;
}

// Large pages where the system has them: each is put in place by the first
// write into it, 2 MB at once, so the room a growing array reserves and
// never fills costs nothing. Without them every page is put in place now,
// in one call: a first write to each small page of a fresh block costs
// more than what is written.
void fillIn(void* base, size_t length)
{
#if defined(MADV_HUGEPAGE)
    if (madvise(base, length, MADV_HUGEPAGE) == 0 && largePagesOn())
        return;
#endif
    madvise(base, length, MADV_POPULATE_WRITE);
}

}  // namespace

VEXTERN_C void* Platform_MapBlock(size_t bytes, BOOL zeroed)
{
    if (bytes == 0)
        return nullptr;
    const size_t length = pagesOf(bytes);
    auto& kept = keptMappings();
    // The smallest kept mapping that holds the block, else the largest one,
    // grown: either way its pages are reused.
    size_t fit = kept.size(), largest = kept.size();
    for (size_t i = 0; i < kept.size(); i++) {
        if (kept[i].length >= length) {
            if (fit == kept.size() || kept[i].length < kept[fit].length)
                fit = i;
        } else if (largest == kept.size() || kept[i].length > kept[largest].length) {
            largest = i;
        }
    }
    const size_t best = fit < kept.size() ? fit : largest;
    if (best < kept.size()) {
        KeptMapping m = kept[best];
        kept.erase(kept.begin() + ptrdiff_t(best));
        keptBytes -= m.length;
        void* base = m.length == length ? m.base : mremap(m.base, m.length, length, MREMAP_MAYMOVE);
        if (base != MAP_FAILED) {
            if (zeroed)
                std::memset(base, 0, std::min(bytes, m.length));  // the rest came from the system cleared
            if (length > m.length)
                fillIn(base, length);
            return base;
        }
        munmap(m.base, m.length);
    }
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED)
        return nullptr;
    fillIn(base, length);
    return base;
}

VEXTERN_C void* Platform_RemapBlock(void* block, size_t oldBytes, size_t newBytes)
{
    if (!block || newBytes == 0)
        return nullptr;
    const size_t oldLength = pagesOf(oldBytes), length = pagesOf(newBytes);
    void* base = block;
    if (length != oldLength) {
        base = mremap(block, oldLength, length, MREMAP_MAYMOVE);
        if (base == MAP_FAILED)
            return nullptr;
    }
    // The old last page may hold bytes past the old size from an earlier,
    // larger use; pages added came from the system cleared.
    if (newBytes > oldBytes)
        std::memset(static_cast<char*>(base) + oldBytes, 0, std::min(newBytes, oldLength) - oldBytes);
    if (length > oldLength)
        fillIn(static_cast<char*>(base) + oldLength, length - oldLength);
    return base;
}

VEXTERN_C void Platform_UnmapBlock(void* block, size_t bytes)
{
    if (!block)
        return;
    const size_t length = pagesOf(bytes);
    auto& kept = keptMappings();
    // The oldest kept ones go first when the new one would pass the bound.
    while (!kept.empty() && keptBytes + length > kKeptMappings) {
        munmap(kept.front().base, kept.front().length);
        keptBytes -= kept.front().length;
        kept.erase(kept.begin());
    }
    if (length > kKeptMappings) {
        munmap(block, length);
        return;
    }
    kept.push_back({block, length});
    keptBytes += length;
}

VEXTERN_C BOOL Platform_Init(const char* backendName)
{
    KeepFreedMemory();
    std::string want = backendName ? backendName : "";
    if (want.empty()) {
        const char* env = getenv("VELMORA_BACKEND");
        if (env && *env)
            want = env;
    }
    if (want.empty()) {
        const char* display = getenv("DISPLAY");
        want = (display && *display) ? "sdl" : "headless";
    }
    if (want == "sdl") {
        Backend* b = createSdlBackend();
        if (!b)
            return FALSE;
        setBackend(b);
        return TRUE;
    }
    if (want == "headless") {
        backend();
        return TRUE;
    }
    return FALSE;
}

VEXTERN_C const char* Platform_BackendName(void)
{
    backend();
    return gBackendName.c_str();
}
