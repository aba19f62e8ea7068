// Base utilities: string loading into rotating buffers, the message pumps of
// long operations, the wait cursor, the refusal beep, number parsing and
// rounding, the program's error boxes and the model-context swap used to draw
// previews with the normal painting code.
#include "model/utils.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/alloc.h"
#include "model/camera.h"
#include "model/extrema.h"
#include "model/gridarea.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/modelprefs.h"
#include "model/visiblefacet.h"
#include "sdk/commandids.h"

// Gives the model code its shared services: texts, message handling, cursor, number and angle
// conversion, file positions and error boxes. Several of them keep state between calls, namely the
// ring of text buffers, the count of nested wait cursors and the one saved model context. The
// error boxes take their texts from LS or the system and are shown through Model_Hooks, mostly by
// way of Utils_MessageBox. SwapModelContext must be called in pairs, mode 0 before the temporary
// drawing and mode 1 after it.
int iWaitCursorCount = 0;

namespace {

constexpr int kFullScreenWindowMode = 322;

// Five texts can be in use at once. The sixth call to LS overwrites the first, so a text needed
// for longer has to be copied.
char szLS[5][256];
int iLSLast = 4;  // so that the first call uses buffer 0

int iClassNameCounter = 0;

// The module whose resources hold the executable's texts and cursors.
HINSTANCE ProgramModule() { return Resources_ModuleOfAddress(reinterpret_cast<const void*>(&LS)); }

// The hook sees the message before the system does. TranslateMessage has to precede the dispatch,
// as it posts the character messages for key presses.
void TranslateAndDispatch(MSG* msg)
{
    Model_Hooks().translateKeys(msg);
    TranslateMessage(msg);
    DispatchMessage(msg);
}

// The one saved model context of SwapModelContext.
struct SavedContext {
    int iFirstLayer, iLastLayer, iLayerMode;
    Pov povPers;
    int iLastShow;
    VisibleFacet* pRenderFacet;
    int iNbRenderFacet;
    Layer* pWorkLayer;
    Layer* pLayerCur;
    int bGridVisible, bShowAxe2D, bShowNodesAllLayers;
    bool bSaved;
} saved;

}  // namespace

extern "C" {

// Returns a pointer into the ring, never null; a text that cannot be loaded comes back empty.
// Longer resources are cut to 255 characters.
char* LS(int id)
{
    iLSLast = (iLSLast + 1) % 5;
    char* buffer = szLS[iLSLast];
    buffer[0] = 0;
    if (LoadString(ProgramModule(), static_cast<UINT>(id), buffer, 256) <= 0)
        buffer[0] = 0;
    buffer[255] = 0;
    return buffer;
}

// Blocks until a message arrives. A result of 0 means that the caller's loop must end, since
// GetMessage gives 0 for WM_QUIT and -1 for an error.
int PumpOneMessage(void)
{
    MSG msg;
    if (GetMessage(&msg, nullptr, 0, 0) <= 0)  // WM_QUIT (or a dead queue)
        return 0;
    TranslateAndDispatch(&msg);
    return 1;
}

// Empties the message queue without waiting, so the windows stay alive during long work. The
// result is 0 in either case and says nothing about a quit request.
int KillTime(void)
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessage has removed the request, so it is posted again with the same exit code.
        // Returning at once matters: going on would fetch the new one over and over.
        if (msg.message == WM_QUIT) {
            // Leave the quit request for the main loop.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return 0;
        }
        TranslateAndDispatch(&msg);
    }
    return 0;
}

// Returns 1 once the abandon command is found and 0 when a pass finds nothing more. The filters
// leave mouse and paint messages in the queue. Keys are handled first, so a command that a key
// press posts can be picked up in the same pass.
int CheckUserAbort(void)
{
    for (;;) {
        MSG msg;
        bool found = false;
        if (PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            found = true;
            TranslateAndDispatch(&msg);
        }
        if (PeekMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            found = true;
            if (LOWORD(msg.wParam) == CMD_TOOL_ABANDON)
                return 1;
            // Any other command waits for no one: long operations run nothing but abandon.
        }
        if (!found)
            return 0;
    }
}

// Mode 1 enters a wait, 0 leaves it, 2 asks for the depth without touching the cursor. Calls nest:
// after 1, 1, 0 the count is 1 and the wait cursor stays.
int WaitCursor(int mode)
{
    if (mode == 2)
        return iWaitCursorCount;
    if (mode == 1)
        ++iWaitCursorCount;
    else if (mode == 0)
        --iWaitCursorCount;
    // A leave without an enter must not push the count below 0, or the next enter would show no
    // wait cursor.
    if (iWaitCursorCount < 0)
        iWaitCursorCount = 0;
    if (iWaitCursorCount > 0) {
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
    } else {
        static HCURSOR normalPair[2];
        // Loaded once and kept. If either cursor is missing, both become the arrow, so the pair is
        // never mixed.
        if (!normalPair[0]) {
            HINSTANCE instance = ProgramModule();
            normalPair[0] = LoadCursor(instance, MAKEINTRESOURCE(4180));
            normalPair[1] = LoadCursor(instance, MAKEINTRESOURCE(4181));
            if (!normalPair[0] || !normalPair[1])
                normalPair[0] = normalPair[1] = LoadCursor(nullptr, IDC_ARROW);
        }
        // The second cursor of a pair is drawn for dark backgrounds.
        SetCursor(Model_Hooks().darkBackground() ? normalPair[1] : normalPair[0]);
    }
    return 0;
}

void ErrorBeep(int, const char*, int)
{
    if (bBeep)
        MessageBeep(0);
}

// Takes leading spaces, a sign, digits and one point up to the end of the text. "1e5" and "12 "
// are refused with 0, and *value then keeps its old content. Text without digits passes and gives
// 0.
int MyAtof(const char* text, float* value)
{
    if (!text || !value)
        return 0;
    const char* p = text;
    while (*p == ' ')
        ++p;
    const char* number = p;
    if (*p == '+' || *p == '-')
        ++p;
    bool point = false;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9')
            continue;
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        return 0;
    }
    *value = static_cast<float>(std::atof(number));
    return 1;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. NaN gives 0.
int RoundToInt(float value)
{
    // The sum is made in double because in float 0.49999997 + 0.5 would already round up to 1.
    double v = value;
    if (!(v == v))
        return 0;
    double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    // Converting a double outside the int range is undefined in C++, so large values and
    // infinities end at the limits.
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

// Rounds values between 0 and 1 to seven significant digits; others, negative ones included, come
// back unchanged. For 0.0123456789, two steps reach 1.23, k is 2 and the scale 10^8, which gives
// 0.01234568. Values below about 1e-8 become 0.
float RoundFraction(float value)
{
    if (!(value > 0.0f && value < 1.0f))
        return value;
    double copy = value;
    int k = 0;
    while (copy < 1.0) {
        copy *= 10.0;
        if (++k > 8)
            return 0.0f;
    }
    double scale = std::pow(10.0, 6 + k);
    return static_cast<float>(std::floor(static_cast<double>(value) * scale + 0.5) / scale);
}

// Brings an angle into -180 to 180 with both ends kept, so 180 and -180 stay distinct. For
// example, 190 gives -170, and 725 becomes 5 through fmod.
float NormalizeAngleDeg(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;  // no direction to keep
    double a = angle;
    // Whole turns first, so that huge angles do not take billions of steps;
    // usual angles go through the plain steps and keep their exact values.
    if (a > 720.0 || a < -720.0)
        a = std::fmod(a, 360.0);
    while (a > 180.0)
        a -= 360.0;
    while (a < -180.0)
        a += 360.0;
    return static_cast<float>(a);
}

// The counter runs for the whole process. The buffer must have room for six letters, up to ten
// digits and the terminator, 17 bytes.
void MakeUniqueClassName(char* buffer) { std::sprintf(buffer, "KORVEL%i", iClassNameCounter++); }

// The folder comes without a closing separator, and the buffer must hold up to MAX_PATH
// characters. If the path cannot be read, the result is an empty string, still with 1.
int GetProgramFolder(char* buffer)
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileName(nullptr, path, MAX_PATH);
    // A path that is too long is reported with n equal to MAX_PATH, and the terminator would then
    // land behind the array.
    if (n >= MAX_PATH)
        n = MAX_PATH - 1;
    path[n] = 0;
    char* cut = std::strrchr(path, '/');
    char* back = std::strrchr(path, '\\');
    if (back && (!cut || back > cut))
        cut = back;
    if (cut)
        *cut = 0;
    std::memcpy(buffer, path, std::strlen(path) + 1);
    return 1;
}

void GetWorkAreaRect(RECT* rect)
{
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT work;
    // The work area is the screen less the desktop's panels; what they take is
    // subtracted the same way as a taskbar.
    if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0) && !EqualRect(&work, &screen)) {
        // One panel is assumed, taken from the first edge that differs. On a 1920 by 1080 screen
        // with a work area ending at 1040, it covers rows 1040 to 1080 and the result ends at
        // 1040. The panel spans a full side because SubtractRect cuts nothing off otherwise.
        RECT panel = screen;
        if (work.top > screen.top)
            panel.bottom = work.top;
        else if (work.bottom < screen.bottom)
            panel.top = work.bottom;
        else if (work.left > screen.left)
            panel.right = work.left;
        else
            panel.left = work.right;
        if (SubtractRect(rect, &screen, &panel))
            return;
    }
    *rect = screen;
}

// Must be called before another system call replaces the last error. The text stays empty if the
// system has none.
void GetLastErrorText(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    char text[512];
    text[0] = 0;
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(),
                  MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    text[sizeof text - 1] = 0;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
}

// In the full-screen window mode a box belongs to the window with the focus, otherwise to the main
// window.
HWND Utils_GetBoxOwner(void)
{
    if (pCurPov && pCurPov->iWindowMode == kFullScreenWindowMode)
        return GetFocus();
    return Model_MainWindow();
}

int Utils_MessageBox(const char* text, const char* caption, UINT flags)
{
    return Model_Hooks().messageBox(Utils_GetBoxOwner(), text, caption, flags);
}

int LineErrorBox(const char* file, int line)
{
    char text[100];
    std::snprintf(text, sizeof text, "%s - line %i", file ? file : "?", line);
    Utils_MessageBox(text, LS(25190), MB_ICONWARNING | MB_OK);
    return 0;
}

// Takes over the handle and closes it, so the caller must not use it afterwards; null and
// INVALID_HANDLE_VALUE are left alone.
void FileErrorBox(HANDLE handle, const char* file, int line)
{
    char system[256];
    // Read before CloseHandle, which can change the last error.
    GetLastErrorText(system, sizeof system);
    if (handle != INVALID_HANDLE_VALUE && handle)
        CloseHandle(handle);
    char text[600];
    std::snprintf(text, sizeof text, "%s (%s line %i)", system, file ? file : "?", line);
    Model_Hooks().messageBox(nullptr, text, LS(26380), MB_ICONINFORMATION | MB_OK);
}

// The error code is a parameter because GetFileAttributes below can replace the last error. Known
// codes get the program's own texts, the rest the first line of the system's message.
void Utils_FileErrorReason(DWORD error, const char* path, int writing, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    const DWORD attributes = path ? GetFileAttributes(path) : INVALID_FILE_ATTRIBUTES;
    const bool found = attributes != INVALID_FILE_ATTRIBUTES;
    int text = 0;
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: text = 22740; break;
    case ERROR_FILE_NOT_FOUND: text = 22770; break;
    case ERROR_PATH_NOT_FOUND: text = 22780; break;
    case ERROR_SHARING_VIOLATION: text = 22820; break;
    case ERROR_BAD_FILE_TYPE: text = 22830; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        // Found is tested first, since INVALID_FILE_ATTRIBUTES has every bit set and would pass
        // for a directory. The read-only text is chosen just for writing; reading such a file
        // gives 22760.
        text = found && (attributes & FILE_ATTRIBUTE_DIRECTORY)             ? 22790
               : writing && found && (attributes & FILE_ATTRIBUTE_READONLY) ? 22750
                                                                            : 22760;
        break;
    default: break;
    }
    if (text) {
        std::snprintf(buffer, size_t(size), "%s", LS(text));
        return;
    }
    char system[256] = "";
    FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                  MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), system, sizeof system, nullptr);
    // System messages end with a line break, which would spoil a text placed inside another.
    system[std::strcspn(system, "\r\n")] = 0;
    std::snprintf(buffer, size_t(size), "%s", system);
}

int InvariantBox(const char* file, int line)
{
    char caption[16];
    std::snprintf(caption, sizeof caption, "%i", line);
    Utils_MessageBox(file ? file : "?", caption, MB_ICONWARNING | MB_OK);
    return 0;
}

// The low half may rightly equal INVALID_SET_FILE_POINTER, so the last error, cleared beforehand,
// decides. High 1 and low 5 give 4294967301; -1 means failure.
int64_t Utils_FilePosition(HANDLE file)
{
    LONG high = 0;
    SetLastError(0);
    DWORD low = SetFilePointer(file, 0, &high, FILE_CURRENT);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0)
        return -1;
    return int64_t(uint64_t(uint32_t(high)) << 32 | low);
}

// Splits the position into halves: 5000000000 becomes high 1 and low 705032704. Returns 1 on
// success, with the same error test as Utils_FilePosition.
int Utils_FileSeek(HANDLE file, int64_t position)
{
    LONG high = LONG(position >> 32);
    SetLastError(0);
    DWORD low = SetFilePointer(file, LONG(uint32_t(position)), &high, FILE_BEGIN);
    return !(low == INVALID_SET_FILE_POINTER && GetLastError() != 0);
}

// Mode 0 puts a fresh layer into slot 1, and mode 1 brings back the saved one. Without a saved
// context, mode 1 does nothing.
void SwapModelContext(int mode)
{
    if (mode == 0) {
        if (saved.bSaved || !pLayer)
            return;  // one saved copy only: a nested save would lose the outer one
        // Allocated before anything is saved or changed, so a failure leaves the model as it was
        // and bSaved false.
        Layer* fresh = nullptr;
        if (!ALLOCPTR(&fresh, 0, static_cast<int>(sizeof(Layer))))
            return;
        saved.iFirstLayer = iFirstLayer;
        saved.iLastLayer = iLastLayer;
        saved.iLayerMode = iLayerMode;
        saved.povPers = povPers;
        saved.iLastShow = iLastShow;
        saved.pRenderFacet = pRenderFacet;
        saved.iNbRenderFacet = iNbRenderFacet;
        saved.pWorkLayer = pLayer[1];
        saved.pLayerCur = pLayerCur;
        saved.bGridVisible = bGridVisible;
        saved.bShowAxe2D = bShowAxe2D;
        saved.bShowNodesAllLayers = bShowNodesAllLayers;
        saved.bSaved = true;

        iLayerMode = LAYER_MODE_ALL;
        // The list now belongs to the saved context. Clearing the pointer keeps the temporary
        // drawing from freeing or refilling it.
        pRenderFacet = nullptr;
        iNbRenderFacet = 0;
        fresh->iSize = LAYER_STORED_SIZE;
        fresh->iNum = saved.pWorkLayer ? saved.pWorkLayer->iNum : LAYER_FIRST_INTERNAL_NUM + 1;
        fresh->flSmoothAngle = LAYER_DEFAULT_SMOOTH_ANGLE;
        pLayer[1] = fresh;
    } else if (mode == 1) {
        if (!saved.bSaved)
            return;
        iFirstLayer = saved.iFirstLayer;
        iLastLayer = saved.iLastLayer;
        iLayerMode = saved.iLayerMode;
        povPers = saved.povPers;
        iLastShow = saved.iLastShow;
        Layer* temporary = pLayer[1];
        if (temporary) {
            // The layer's contents go before its record, as they are reached through it.
            Layer_HandleDispose(temporary);
            ALLOCPTR(&temporary, 0, 0);
        }
        pLayer[1] = saved.pWorkLayer;
        pLayerCur = saved.pLayerCur;
        // A list built since mode 0 is freed here, because the next assignment drops the last
        // pointer to it.
        if (pRenderFacet)
            ALLOCPTR(&pRenderFacet, 0, 0);
        pRenderFacet = saved.pRenderFacet;
        iNbRenderFacet = saved.iNbRenderFacet;
        bGridVisible = saved.bGridVisible;
        bShowAxe2D = saved.bShowAxe2D;
        bShowNodesAllLayers = saved.bShowNodesAllLayers;
        saved.bSaved = false;
    }
}

}  // extern "C"
