// Command recordings ("VREC") through the recorder's player, against a main
// window that notes the commands it gets. A recording that plays delivers
// exactly its commands, in order; recording them again as they are given
// makes the same file, byte for byte.
//
// Run with a corpus folder: when it is empty it is seeded with recordings
// made by the recorder itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/winuser.h"

#include "recorder/recorder.h"

#include "fuzz/fuzz_support.h"

namespace {

HWND mainWindow = nullptr;
std::vector<uint32_t> received;

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        received.push_back(uint32_t(wParam));
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// Runs the queue until the player is done (each command waits for the one
// before it to be handled).
void Settle()
{
    for (int rounds = 0; rounds < 1 << 22 && (Headless_RunUntilIdle() > 0 || iRecorderPlaying); rounds++)
        ;
    fuzz::Check(!iRecorderPlaying, "the player never finished");
}

// Records the commands as a user gives them; the file's bytes.
std::string Recorded(const std::vector<uint32_t>& commands, const std::string& path)
{
    fuzz::Check(Recorder_Record(path.c_str()) == 1, "recording cannot start");
    for (uint32_t c : commands)
        PostMessage(mainWindow, WM_COMMAND, c, 0);
    Settle();
    fuzz::Check(Recorder_Record(nullptr) == 1, "recording cannot stop");
    return fuzz::ReadFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "VelmoraFuzzMain";
    RegisterClassEx(&wc);
    mainWindow = CreateWindowEx(0, "VelmoraFuzzMain", "Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                                nullptr, nullptr, nullptr, nullptr);
    fuzz::Check(mainWindow != nullptr, "no main window");
    SetActiveWindow(mainWindow);
    const std::string folder = fuzz::EmptyCorpusFolder(*argc, *argv);
    if (!folder.empty()) {
        const std::string path = fuzz::Scratch("seed.rec");
        fuzz::Seed(folder, "empty", Recorded({}, path));
        fuzz::Seed(folder, "segment-then-end", Recorded({395, 571}, path));
        fuzz::Seed(folder, "menus-and-keys", Recorded({300, 0x10000 | 505, 576, 11003, 13000, 684}, path));
        std::remove(path.c_str());
        received.clear();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = fuzz::Scratch("input.rec"), again = fuzz::Scratch("again.rec");
    fuzz::WriteFile(input, data, size);
    received.clear();
    if (Recorder_Play(input.c_str()) == 1) {
        Settle();
        // A recording that plays is the header and one 32-bit command each.
        fuzz::Check(size >= 8 && (size - 8) % 4 == 0, "a recording of another shape played");
        std::vector<uint32_t> commands;
        for (size_t at = 8; at + 4 <= size; at += 4)
            commands.push_back(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                               uint32_t(data[at + 3]) << 24);
        fuzz::Check(received == commands, "the commands played are not the recording's");
        const std::vector<uint32_t> played = received;
        received.clear();
        fuzz::Check(Recorded(played, again) == std::string(reinterpret_cast<const char*>(data), size),
                    "recording what was played makes another file");
    }
    fuzz::Check(!iRecorderRecording && !iRecorderPlaying, "the recorder is left busy");
    return 0;
}
