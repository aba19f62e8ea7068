// The command recorder: a recorded sequence plays back as the same commands in
// the same order; neither the command that stops recording nor the commands
// that commands post themselves are part of it; damaged recordings are
// refused before anything is posted.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "recorder/recorder.h"

#include "sdk/commandids.h"

#include "tests/support/headless_fixture.h"

namespace {

constexpr WORD kStopCommand = 605;

// Holds the whole wParam of each WM_COMMAND, for every window of the test class, so commands sent
// to the owned window show up here too.
std::vector<WPARAM> gCommands;
// iRecorderPlaying as it was during each command, index for index with gCommands.
std::vector<int> gPlayingFlags;

LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) {
        gCommands.push_back(wParam);
        gPlayingFlags.push_back(iRecorderPlaying);
        // Stops the recording from inside the handler of a command, while that command is still
        // being carried out.
        if (LOWORD(wParam) == kStopCommand)
            Recorder_Record(nullptr);
        // A command that posts work of its own, as tools do: it must come
        // before the next recorded command.
        if (LOWORD(wParam) == 395)
            PostMessage(hwnd, WM_COMMAND, CMD_TOOL_RESUME, 0);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class RecorderTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The lists are globals and outlive a test, so each test has to start by emptying them.
        gCommands.clear();
        gPlayingFlags.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = mainProc;
        wc.lpszClassName = "RecorderMain";
        RegisterClass(&wc);
        main_ = CreateWindow("RecorderMain", "Velmora", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                             nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, main_);
        // The process id keeps test processes that run side by side from sharing a file.
        path_ = ::testing::TempDir() + "sequence_" + std::to_string(getpid()) + ".rec";
    }
    void TearDown() override
    {
        // Ends a recording that a failed assertion may have left running, before its file is
        // removed.
        Recorder_Record(nullptr);
        std::remove(path_.c_str());
        HeadlessTest::TearDown();
    }
    // Dispatches until the queue is empty, including messages posted meanwhile. The limit of 1000
    // keeps commands that go on posting from hanging the test.
    static void pump()
    {
        MSG msg;
        for (int guard = 0; guard < 1000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard)
            DispatchMessage(&msg);
    }
    std::vector<char> fileBytes() const
    {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeFile(const std::vector<char>& bytes) const
    {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    HWND main_ = nullptr;
    std::string path_;
};

TEST_F(RecorderTest, RecordedSequencePlaysBackInOrder)
{
    ASSERT_EQ(1, Recorder_Record(path_.c_str()));
    EXPECT_NE(0, iRecorderRecording);
    EXPECT_EQ(0, Recorder_Play(path_.c_str())) << "no play while recording";

    // Given one at a time, as a user gives them.
    const WPARAM sequence[] = {MAKEWPARAM(395, 0), MAKEWPARAM(320, 8000), MAKEWPARAM(571, 1)};
    for (WPARAM w : sequence) {
        // Emptying the queue after each command lets the 576 posted by 395 arrive before 320,
        // which is the order expected of playback.
        PostMessage(main_, WM_COMMAND, w, 0);
        pump();
    }
    // A dialog's commands go to the dialog, not to the main window: not recorded.
    HWND owned = CreateWindow("RecorderMain", "Dialogue", WS_POPUP, 0, 0, 10, 10, main_, nullptr, nullptr, nullptr);
    PostMessage(owned, WM_COMMAND, IDOK, 0);
    pump();
    PostMessage(main_, WM_COMMAND, kStopCommand, 0);
    pump();
    EXPECT_EQ(0, iRecorderRecording);
    const std::vector<WPARAM> given = gCommands;

    // Header, then the three commands: not 576 (posted by 395), not 605.
    const std::vector<char> bytes = fileBytes();
    // A header of 8 bytes and 4 bytes for each command: 20 in all.
    ASSERT_EQ(8u + 3 * 4, bytes.size());
    EXPECT_EQ("VREC", std::string(bytes.begin(), bytes.begin() + 4));

    gCommands.clear();
    gPlayingFlags.clear();
    ASSERT_EQ(1, Recorder_Play(path_.c_str()));
    // Checked before pumping: playback has started, but its commands arrive only as messages are
    // dispatched.
    EXPECT_EQ(1, iRecorderPlaying);
    pump();
    EXPECT_EQ(0, iRecorderPlaying);
    const std::vector<WPARAM> expected = {sequence[0], 576, sequence[1], sequence[2]};
    EXPECT_EQ(expected, gCommands);
    // The last two commands given were IDOK, which the owned window received, and 605. Neither was
    // recorded, so both are cut off before comparing.
    EXPECT_EQ(std::vector<WPARAM>(given.begin(), given.end() - 2), gCommands) << "as when they were given";
    EXPECT_EQ(std::vector<int>(expected.size(), 1), gPlayingFlags) << "the flag is up while each command runs";
}

TEST_F(RecorderTest, DamagedRecordingsAreRefusedBeforeAnythingIsPosted)
{
    // The last four bytes are one command, little-endian: 0x73 0x01 is id 0x0173 = 371, with a
    // high word of 0. Each damaged case below departs from these bytes in a single way, so a
    // refusal can be traced to that change.
    const std::vector<char> good = {'V', 'R', 'E', 'C', 1, 0, 4, 0, 0x73, 0x01, 0, 0};
    struct Case {
        const char* name;
        std::vector<char> bytes;
    };
    std::vector<char> cut = good;
    cut.pop_back();
    std::vector<char> magic = good;
    magic[0] = 'X';
    std::vector<char> version = good;
    version[4] = 2;
    std::vector<char> noId = good;
    noId[8] = noId[9] = 0;
    const Case cases[] = {
        {"empty", {}},
        {"header cut", std::vector<char>(good.begin(), good.begin() + 5)},
        {"command cut", cut},
        {"wrong magic", magic},
        {"unknown version", version},
        {"command without id", noId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.bytes);
        EXPECT_EQ(0, Recorder_Play(path_.c_str()));
        EXPECT_EQ(0, iRecorderPlaying);
        // A command posted in spite of the refusal would only reach gCommands here.
        pump();
        EXPECT_TRUE(gCommands.empty());
    }
    std::remove(path_.c_str());
    EXPECT_EQ(0, Recorder_Play(path_.c_str())) << "missing file";

    // The unaltered bytes do play, and play exactly one command, which shows that the refusals
    // above come from the damage.
    writeFile(good);
    EXPECT_EQ(1, Recorder_Play(path_.c_str()));
    pump();
    EXPECT_EQ(std::vector<WPARAM>{371}, gCommands);
}

TEST_F(RecorderTest, StoppingWithoutRecordingAndPlayingAnEmptyRecording)
{
    // Stopping returns 0 when nothing is being recorded and 1 when it ends a recording.
    EXPECT_EQ(0, Recorder_Record(nullptr));
    ASSERT_EQ(1, Recorder_Record(path_.c_str()));
    EXPECT_EQ(1, Recorder_Record(nullptr));
    EXPECT_EQ(8u, fileBytes().size());
    EXPECT_EQ(1, Recorder_Play(path_.c_str()));
    // No pump is needed: with no commands to post, playback is over by the time Recorder_Play
    // returns, although it reports success.
    EXPECT_EQ(0, iRecorderPlaying);
    // A file that cannot be created makes the call fail and leaves the recorder idle.
    EXPECT_EQ(0, Recorder_Record("/nonexistent/folder/x.rec"));
    EXPECT_EQ(0, iRecorderRecording);
}

}  // namespace
