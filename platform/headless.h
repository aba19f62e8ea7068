// Driving the platform without a display: the headless backend's virtual
// screen, injected input, the test clock and the message-loop helpers. Tests
// and the program's own smoke checks use it; the real backend ignores it.
#pragma once

#include "platform/winuser.h"

VEXTERN_C_BEGIN

// Chooses the backend: "headless", "sdl", or null for the default (SDL when a
// display is present and VELMORA_BACKEND is not "headless"). Called once at
// start-up; any platform call before it starts the headless backend.
VAPI BOOL Platform_Init(const char* backendName);
VAPI const char* Platform_BackendName(void);

// Asks the system to back a large, freshly allocated block with large pages
// where it can: a model's arrays and a Bloc of some tens of megabytes are
// otherwise faulted in 4 KB at a time as they are first written. Blocks below
// a few megabytes and systems without the feature are left alone; the bytes
// are never touched.
VAPI void Platform_AdviseLargeBlock(void* block, size_t bytes);
// Large blocks as mappings of their own: backed by large pages and put in
// place by the system in one go rather than page by page as they are first
// written, resized by moving pages rather than bytes, and kept when freed (up
// to a bound) for the next one, whose pages are then already there.
// Platform_MapBlock gives `bytes` (zeros when asked; null when the system refuses);
// Platform_RemapBlock resizes a block it gave, keeping its bytes, the new
// ones zero (null: the old block stays as it was); Platform_UnmapBlock frees
// one. Sizes are the caller's, as it asked them.
VAPI void* Platform_MapBlock(size_t bytes, BOOL zeroed);
// Whether a block of `bytes` is worth a mapping of its own: some hundreds of
// kilobytes, and never under the address sanitizer, which watches heap
// blocks only.
static inline int Platform_IsLargeBlock(size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)bytes;
    return 0;
#else
    return bytes >= ((size_t)256 << 10);
#endif
}
VAPI void* Platform_RemapBlock(void* block, size_t oldBytes, size_t newBytes);
VAPI void Platform_UnmapBlock(void* block, size_t bytes);

// Virtual screen (default 1280 x 1024, or VELMORA_SCREEN="WxH").
VAPI void Headless_SetScreenSize(int width, int height);

// Input at screen coordinates. Buttons: 0 left, 1 right, 2 middle.
VAPI void Headless_MouseMove(int x, int y);
VAPI void Headless_MouseDown(int button);
VAPI void Headless_MouseUp(int button);
VAPI void Headless_Click(int x, int y, int button);
VAPI void Headless_KeyDown(int vk);
VAPI void Headless_KeyUp(int vk);
VAPI void Headless_KeyPress(int vk);  // down then up
// Types Windows-1252 text: keys for what a keyboard has, characters for the rest.
VAPI void Headless_TypeText(const char* text);
// The window the keyboard was last handed to (the active one, as a display
// without a window manager would need it told); null once that window died.
VAPI HWND Headless_KeyboardWindow(void);
// The system activates a top-level window (a click on its frame, a task
// bar's request): the program's rules choose the window that becomes active.
VAPI void Headless_SystemActivate(HWND hwnd);

// The test clock: milliseconds since start and the local time of day.
VAPI void Headless_SetClock(ULONGLONG ms);
VAPI void Headless_AdvanceClock(DWORD ms);
VAPI void Headless_SetLocalTime(const SYSTEMTIME* time);

// Called when a message loop would wait for input: the test injects the next
// input (or ends the loop). Passing null removes the hook.
typedef void (*HeadlessIdleHook)(void* context);
VAPI void Headless_SetIdleHook(HeadlessIdleHook hook, void* context);

// Dispatches every pending message (input, posted, paint, due timers) without
// advancing the clock; returns the number of messages dispatched.
VAPI int Headless_RunUntilIdle(void);
// Advances the clock by ms in steps to each due timer, dispatching as it goes.
VAPI int Headless_RunFor(DWORD ms);

// Beeps and message boxes seen so far.
VAPI int Headless_BeepCount(void);
// Queues the answer of the next message box (IDOK, IDNO ...); without one a box
// answers its default button.
VAPI void Headless_QueueMessageBoxAnswer(int answer);
VAPI int Headless_MessageBoxCount(void);
// Text, caption and type of message box n (0 first); null when there is none.
VAPI const char* Headless_MessageBoxText(int n);
VAPI const char* Headless_MessageBoxCaption(int n);
VAPI UINT Headless_MessageBoxType(int n);

// Writes the virtual screen (every visible top-level window in z-order) as
// a PNG file at a program path; FALSE when it cannot be read or written.
VAPI BOOL Headless_SaveScreenshot(const char* path);
// Writes width x height pixels (0x00RRGGBB, top row first) as a PNG file at
// a program path; FALSE when it cannot be written.
VAPI BOOL Headless_SavePicture(const char* path, const uint32_t* pixels, int width, int height);

// Destroys every window, timer and queued message and clears the records above,
// with the answers queued for common dialogs.
VAPI void Headless_Reset(void);

VEXTERN_C_END
