// The command recorder. While recording, a message hook sees every command
// (WM_COMMAND) taken from the queue for a main window (a top-level window
// without owner) and appends it to the file. Commands that a command posts
// while it is handled (a tool resuming itself, say) are its consequences: they
// are not recorded, or playing would give them twice. To tell them apart, a
// tick is posted behind each recorded command; when the tick comes back the
// command has been handled and what it posted is in the queue, and a marker
// posted then closes that lot. Playing posts the commands of a file to the
// main window one at a time with the same tick and marker, the next command
// when the marker comes back, so what a command posts runs before the next
// recorded one, as when the commands were given.
//
// File format (extension "REC"), little-endian:
//   offset 0  4 bytes  "VREC"
//   offset 4  u16      format version, 1
//   offset 6  u16      record size, 4
//   offset 8  records, one per command, in the order they were given:
//             u32 the command's wParam (low word: command id; high word:
//             notification code, 0 for menus and keys, 1 for accelerators)
// The file is appended to and flushed at each command, so a recording
// survives a crash of the program up to its last command.
#include "recorder/recorder.h"

#include <cstdio>
#include <vector>

#include "platform/winsvc.h"
#include "platform/winuser.h"

VEXTERN_C_BEGIN
int iRecorderRecording = 0;
int iRecorderPlaying = 0;
VEXTERN_C_END

namespace {

constexpr char kMagic[4] = {'V', 'R', 'E', 'C'};
constexpr WORD kVersion = 1;
constexpr WORD kRecordSize = 4;
constexpr DWORD kHeaderSize = 8;
static_assert(kHeaderSize == sizeof kMagic + 2 * sizeof(WORD), "magic, version, record size");
static_assert(kRecordSize == sizeof(DWORD), "one command's wParam");
// A recording of hours of work stays far below this; a larger file is damaged.
constexpr DWORD kMaxCommands = 1u << 20;
// lParams of the WM_NULL tick and marker posted behind a command.
constexpr LPARAM kTick = 0x56524531;
constexpr LPARAM kMarker = 0x56524532;

// Where the handling of the last recorded or played command stands.
enum class Phase {
    Idle,      // no command in hand
    Running,   // the command was taken; its tick is queued behind it
    Settling,  // it was handled; what it posted is queued before the marker
};
Phase phase = Phase::Idle;
HWND phaseWindow = nullptr;

HHOOK hook = nullptr;
HANDLE recordFile = INVALID_HANDLE_VALUE;
DWORD recordedCount = 0;
// The last recorded command is being handled: when it is the one that stops
// the recording, it does not belong to the recording.
bool lastIsCurrent = false;

std::vector<DWORD> playList;
size_t playNext = 0;  // index of the next command to post
HWND playTarget = nullptr;

bool isMainWindow(HWND hwnd)
{
    return hwnd && IsWindow(hwnd) && !(GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) &&
           GetWindow(hwnd, GW_OWNER) == nullptr;
}

BOOL CALLBACK findMain(HWND hwnd, LPARAM lParam)
{
    if (isMainWindow(hwnd) && IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(lParam) = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND mainWindow()
{
    HWND active = GetActiveWindow();
    if (active) {
        HWND root = GetAncestor(active, GA_ROOTOWNER);
        if (isMainWindow(root))
            return root;
    }
    HWND found = nullptr;
    EnumWindows(findMain, reinterpret_cast<LPARAM>(&found));
    return found;
}

void putU16(BYTE* at, WORD v)
{
    at[0] = static_cast<BYTE>(v);
    at[1] = static_cast<BYTE>(v >> 8);
}
void putU32(BYTE* at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<BYTE>(v >> (8 * i));
}
DWORD getU32(const BYTE* at)
{
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) | (static_cast<DWORD>(at[2]) << 16) |
           (static_cast<DWORD>(at[3]) << 24);
}

void stopPlaying()
{
    playList.clear();
    playNext = 0;
    playTarget = nullptr;
    phase = Phase::Idle;
    iRecorderPlaying = 0;
}

void releaseHookWhenIdle()
{
    if (hook && !iRecorderRecording && !iRecorderPlaying) {
        UnhookWindowsHookEx(hook);
        hook = nullptr;
    }
}

void postNext()
{
    if (playNext >= playList.size() || !PostMessage(playTarget, WM_COMMAND, playList[playNext], 0)) {
        stopPlaying();  // all played, or the main window is gone
        return;
    }
    ++playNext;
}

bool isOurs(const MSG* msg, LPARAM which)
{
    return msg->message == WM_NULL && msg->lParam == which && msg->hwnd == phaseWindow;
}

// A command was taken: the tick behind it tells when it has been handled.
void startPhase(HWND hwnd)
{
    phaseWindow = hwnd;
    phase = PostMessage(hwnd, WM_NULL, 0, kTick) ? Phase::Running : Phase::Idle;
}

// Moves the phase on with a message taken from the queue; true when the
// marker came back (the command and its consequences are done).
bool advancePhase(const MSG* msg)
{
    if (phase == Phase::Running && isOurs(msg, kTick)) {
        phase = PostMessage(phaseWindow, WM_NULL, 0, kMarker) ? Phase::Settling : Phase::Idle;
        return phase == Phase::Idle;
    }
    if (phase == Phase::Settling && isOurs(msg, kMarker)) {
        phase = Phase::Idle;
        return true;
    }
    return false;
}

void recordCommand(DWORD wParam)
{
    BYTE record[kRecordSize];
    putU32(record, wParam);
    DWORD written = 0;
    if (!WriteFile(recordFile, record, kRecordSize, &written, nullptr) || written != kRecordSize) {
        std::fprintf(stderr, "recorder: the recording cannot be written; it stops here.\n");
        CloseHandle(recordFile);
        recordFile = INVALID_HANDLE_VALUE;
        iRecorderRecording = 0;
        return;
    }
    FlushFileBuffers(recordFile);
    ++recordedCount;
    lastIsCurrent = true;
}

LRESULT CALLBACK onMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg) {
        if (iRecorderRecording) {
            lastIsCurrent = false;
            if (!advancePhase(msg) && msg->message == WM_COMMAND && phase != Phase::Settling &&
                isMainWindow(msg->hwnd)) {
                // Commands queued before the tick were given, not posted by the command in hand.
                recordCommand(static_cast<DWORD>(msg->wParam));
                if (phase == Phase::Idle)
                    startPhase(msg->hwnd);
            }
        } else if (iRecorderPlaying) {
            if (advancePhase(msg)) {
                postNext();
            } else if (phase == Phase::Idle && msg->hwnd == playTarget && msg->message == WM_COMMAND && playNext > 0 &&
                       static_cast<DWORD>(msg->wParam) == playList[playNext - 1]) {
                startPhase(playTarget);  // the flag stays up while it is handled
                if (phase == Phase::Idle)
                    stopPlaying();
            }
        }
    }
    const LRESULT result = CallNextHookEx(hook, code, wParam, lParam);
    releaseHookWhenIdle();
    return result;
}

bool ensureHook()
{
    if (!hook)
        hook = SetWindowsHookEx(WH_GETMESSAGE, onMessage, nullptr, GetCurrentThreadId());
    return hook != nullptr;
}

bool stopRecording()
{
    if (!iRecorderRecording)
        return false;
    if (lastIsCurrent && recordedCount > 0) {
        --recordedCount;
        SetFilePointer(recordFile, static_cast<LONG>(kHeaderSize + recordedCount * kRecordSize), nullptr, FILE_BEGIN);
        SetEndOfFile(recordFile);
    }
    CloseHandle(recordFile);
    recordFile = INVALID_HANDLE_VALUE;
    iRecorderRecording = 0;
    releaseHookWhenIdle();
    return true;
}

// Reads and checks a recording; false with a message on a bad file.
bool readRecording(const char* path, std::vector<DWORD>& commands)
{
    HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const DWORD size = GetFileSize(file, nullptr);
    std::vector<BYTE> bytes;
    const char* problem = nullptr;
    if (size == INVALID_FILE_SIZE || size < kHeaderSize) {
        problem = "too short";
    } else if ((size - kHeaderSize) / kRecordSize > kMaxCommands) {
        problem = "too large";
    } else {
        bytes.resize(size);
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), size, &read, nullptr) || read != size)
            problem = "cannot be read";
    }
    CloseHandle(file);
    if (!problem) {
        if (bytes[0] != kMagic[0] || bytes[1] != kMagic[1] || bytes[2] != kMagic[2] || bytes[3] != kMagic[3]) {
            problem = "not a recording";
        } else if ((bytes[4] | (bytes[5] << 8)) != kVersion || (bytes[6] | (bytes[7] << 8)) != kRecordSize) {
            problem = "unknown format version";
        } else if ((size - kHeaderSize) % kRecordSize != 0) {
            problem = "cut in the middle of a command";
        }
    }
    if (problem) {
        std::fprintf(stderr, "recorder: %s is %s; nothing is played.\n", path, problem);
        return false;
    }
    for (DWORD at = kHeaderSize; at < size; at += kRecordSize) {
        const DWORD wParam = getU32(bytes.data() + at);
        if (LOWORD(wParam) == 0) {
            std::fprintf(stderr, "recorder: %s holds a command without an id; nothing is played.\n", path);
            return false;
        }
        commands.push_back(wParam);
    }
    return true;
}

}  // namespace

VEXTERN_C_BEGIN

int Recorder_Record(const char* path)
{
    if (!path)
        return stopRecording() ? 1 : 0;
    if (iRecorderRecording || iRecorderPlaying)
        return 0;
    HANDLE file = CreateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    BYTE header[kHeaderSize] = {};
    for (int i = 0; i < 4; ++i)
        header[i] = static_cast<BYTE>(kMagic[i]);
    putU16(header + 4, kVersion);
    putU16(header + 6, kRecordSize);
    DWORD written = 0;
    if (!WriteFile(file, header, kHeaderSize, &written, nullptr) || written != kHeaderSize || !ensureHook()) {
        CloseHandle(file);
        DeleteFile(path);
        return 0;
    }
    recordFile = file;
    recordedCount = 0;
    lastIsCurrent = false;
    phase = Phase::Idle;
    iRecorderRecording = 1;
    return 1;
}

int Recorder_Play(const char* path)
{
    if (!path || iRecorderRecording || iRecorderPlaying)
        return 0;
    std::vector<DWORD> commands;
    if (!readRecording(path, commands))
        return 0;
    if (commands.empty())
        return 1;
    HWND target = mainWindow();
    if (!target || !ensureHook())
        return 0;
    playList = std::move(commands);
    playNext = 0;
    playTarget = target;
    phase = Phase::Idle;
    iRecorderPlaying = 1;
    postNext();
    releaseHookWhenIdle();
    return 1;
}

VEXTERN_C_END
