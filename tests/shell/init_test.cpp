// Start-up in its order and its failures, the command line, the file types,
// the undo budget, and the quit sequence.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/wingl.h"

#include "model/extrema.h"
#include "model/undo.h"
#include "sdk/commandids.h"

#include "views/draw.h"
#include "views/pov.h"
#include "views/render/opengl.h"

#include "dimensions/cds.h"
#include "dimensions/cotationpal.h"
#include "dimensions/cotationpanels.h"

#include "shell/accelerator.h"
#include "shell/init.h"
#include "shell/initmenu.h"

#include "tests/shell/program_fixture.h"
#include "tests/support/needs.h"

namespace {

using shelltest::ProgramTest;

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string RegistryText(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<none>";
    char text[512] = "";
    DWORD size = sizeof text, type = 0;
    const LSTATUS status = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? text : "<no value>";
}

using InitTest = ProgramTest;

TEST_F(InitTest, StartUpRunsItsStepsInOrderAndShowsTheFrame)
{
    // The window starts maximised unless the preference says otherwise.
    HKEY prefs = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_CURRENT_USER, "Software\\Quillon\\Velmora", &prefs));
    const BYTE no[4] = {0, 0, 0, 0};
    RegSetValueEx(prefs, "Fenetre plein ecran", 0, REG_BINARY, no, sizeof no);
    RegCloseKey(prefs);
    ASSERT_TRUE(Start());
    ASSERT_EQ(iInitTraceCount, INIT_STEPS);
    for (int i = 0; i < INIT_STEPS; i++)
        EXPECT_EQ(aInitTrace[i], i + 1);
    ASSERT_NE(hwndMain, nullptr);
    char text[64];
    GetClassName(hwndMain, text, sizeof text);
    EXPECT_STREQ(text, "Velmora NT");
    GetWindowText(hwndMain, text, sizeof text);
    EXPECT_STREQ(text, "Velmora NT (Nouveau) Vue en Perspective (XY)");
    RECT r;
    GetWindowRect(hwndMain, &r);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 640) / 2);
    HMENU menu = GetMenu(hwndMain);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 6);
    GetMenuString(menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&Fichier");
    EXPECT_NE(hwndStatus, nullptr);
    EXPECT_EQ(GetParent(hwndDraw), hwndMain);
    ASSERT_NE(pCtrl, nullptr);
    EXPECT_EQ(pCtrl->commandCount, NB_FUNC);
    EXPECT_EQ(pCtrl->buttonRowCount, NB_TOOL_BUTTON);
    EXPECT_EQ(pCtrl->masked, 1);
    // The library made the key bindings from the default keys.
    ASSERT_NE(pKeyBindings, nullptr);
    int bound = 0;
    for (int i = 0; i < NB_FUNC; i++)
        bound += pKeyBindings[i].key != 0;
    EXPECT_EQ(bound, 48);
    EXPECT_STREQ(szProductName, "Velmora NT");
    EXPECT_STREQ(szProductVersion, "5.2");
    EXPECT_EQ(std::strlen(szPrivateBuild), 6u);
    EXPECT_EQ(bOffice97Look, 1);
    EXPECT_GT(iNbScreenTextLines, 0);
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
}

struct FailedStep {
    int step;
    const char* caption;
};

// Without it the test's listed name shows the record's padding bytes.
void PrintTo(const FailedStep& failed, std::ostream* os) { *os << "step " << failed.step; }

class InitFailureTest : public ProgramTest, public ::testing::WithParamInterface<FailedStep> {};

TEST_P(InitFailureTest, AFailedStepShowsItsBoxAndStartsNoLoop)
{
    iInitFailStep = GetParam().step;
    // WinMain returns only because it never waits in the message loop.
    EXPECT_EQ(WinMain(GetModuleHandle(nullptr), nullptr, const_cast<char*>(""), SW_SHOWNORMAL), 0);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), "init");
    EXPECT_STREQ(Headless_MessageBoxCaption(0), GetParam().caption);
    EXPECT_EQ(iInitStep, GetParam().step);
    iInitFailStep = 0;
    if (hwndMain)
        DestroyWindow(hwndMain);
    hwndMain = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Steps, InitFailureTest,
                         ::testing::Values(FailedStep{6, "817"}, FailedStep{7, "818"}, FailedStep{10, "839"},
                                           FailedStep{17, "884"}, FailedStep{18, "886"}, FailedStep{19, "888"},
                                           FailedStep{21, "905"}),
                         [](const auto& info) { return "Step" + std::to_string(info.param.step); });

TEST_F(InitTest, CommandLineUnlocksOrNamesADocument)
{
    struct Case {
        const char* line;
        int administrator;
        const char* path;
    } cases[] = {{"", 0, nullptr},
                 {"supervisorpro", 1, nullptr},
                 {"Supervisorpro", 0, "Supervisorpro"},
                 {"\"/home/me/Mes plans/maison.vmw\"", 0, "/home/me/Mes plans/maison.vmw"},
                 {"\"half", 0, "\"half"},
                 {"\"", 0, "\""}};
    for (const Case& c : cases) {
        bAdministrator = 0;
        Init_ReadCommandLine(c.line);
        EXPECT_EQ(bAdministrator, c.administrator) << c.line;
        char path[MAX_PATH] = "";
        EXPECT_EQ(Init_CommandLinePath(c.line, path, sizeof path), c.path ? 1 : 0) << c.line;
        if (c.path) {
            EXPECT_STREQ(path, c.path);
        }
    }
    bAdministrator = 0;
}

TEST_F(InitTest, FileTypesAreRegisteredOnceAndNeverOverwritten)
{
    // A .vmw that another program owns stays its own.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyEx(HKEY_CLASSES_ROOT, ".vmw", 0, const_cast<char*>(""), 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const char other[] = "autre";
    RegSetValueEx(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(other), sizeof other);
    RegCloseKey(key);
    ASSERT_TRUE(Start());
    EXPECT_EQ(RegistryText(".vmw"), "autre");
    EXPECT_EQ(RegistryText("vmw"), "<none>");
    EXPECT_EQ(RegistryText(".pal"), "pal");
    EXPECT_EQ(RegistryText("pal"), "Velmora NT Color Palette");
    EXPECT_EQ(RegistryText("pal\\shell"), "open");
    const std::string command = RegistryText("pal\\shell\\Open\\command");
    EXPECT_EQ(command, std::string(szAppDir) + "/" + szExeName + " %1");
    EXPECT_EQ(RegistryText("pal\\DefaultIcon"), std::string(szAppDir) + "/" + szExeName + ",8");
    // The desktop learns the native document type, under the user's data folder only.
    const std::string entry = ReadFile(home / "data" / "applications" / "velmora.desktop");
    EXPECT_NE(entry.find("MimeType=application/x-velmora;"), std::string::npos);
    EXPECT_NE(entry.find(std::string("Exec=\"") + szAppDir + "/" + szExeName + "\" %f"), std::string::npos) << entry;
    EXPECT_NE(ReadFile(home / "data" / "mime" / "packages" / "velmora.xml").find("<glob pattern=\"*.vmw\"/>"),
              std::string::npos);
    // Registering again forced only rewrites; unforced leaves what exists.
    EXPECT_EQ(Init_RegisterFileType("pal", "Autre", 3, 0), 1);
    EXPECT_EQ(RegistryText("pal"), "Velmora NT Color Palette");
    EXPECT_EQ(Init_RegisterFileType("pal", "Autre", 3, 1), 1);
    EXPECT_EQ(RegistryText("pal"), "Autre");
}

TEST_F(InitTest, ExistingDesktopEntryIsLeftAlone)
{
    std::filesystem::create_directories(home / "data" / "applications");
    std::ofstream(home / "data" / "applications" / "velmora.desktop") << "[Desktop Entry]\nName=Mine\n";
    EXPECT_EQ(Init_RegisterDesktopFile(), 1);
    EXPECT_EQ(ReadFile(home / "data" / "applications" / "velmora.desktop"), "[Desktop Entry]\nName=Mine\n");
    EXPECT_TRUE(std::filesystem::exists(home / "data" / "mime" / "packages" / "velmora.xml"));
}

struct UndoSize {
    int entries, percent;
    int expectEntries;
    bool allocated;
};

class UndoSizeTest : public ProgramTest, public ::testing::WithParamInterface<UndoSize> {};

TEST_P(UndoSizeTest, UndoStacksAreSizedWithinTheirCap)
{
    const UndoSize& c = GetParam();
    iNbUndoMax = c.entries;
    iUndoMemoryPercent = c.percent;
    ASSERT_TRUE(Start());
    EXPECT_EQ(iNbUndoMax, c.expectEntries);
    EXPECT_EQ(pUndo != nullptr, c.allocated);
    EXPECT_EQ(pRedo != nullptr, c.allocated);
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatusEx(&status);
    // The byte budget is a share of the memory, never more than all of it.
    EXPECT_GT(iUndoMemoryMax, 0);
    EXPECT_LE(uint64_t(iUndoMemoryMax), uint64_t(status.ullTotalPhys));
}

INSTANTIATE_TEST_SUITE_P(Sizes, UndoSizeTest,
                         ::testing::Values(UndoSize{100, 10, 100, true}, UndoSize{0, 10, 0, false},
                                           UndoSize{INT_MAX, 10, kInitUndoEntriesMax, true}, UndoSize{-5, 10, 0, false},
                                           UndoSize{50, 400, 50, true}),
                         [](const auto& info) { return "Entries" + std::to_string(info.index); });

TEST_F(InitTest, QuittingInFourViewsKeepsThePerspectiveAsTheLastView)
{
    ASSERT_TRUE(Start());
    Command_Dispatch(hwndMain, CMD_FOUR_VIEWS, 0, 0, 1, 0);
    ASSERT_EQ(iLastShow, VIEW_FOUR);
    // The close box and "Quitter" wait for the four views to close; the end of
    // the session quits whatever is shown.
    SendMessage(hwndMain, WM_CLOSE, 0, 0);
    ASSERT_NE(hwndMain, nullptr);
    SendMessage(hwndMain, WM_ENDSESSION, 1, 0);
    EXPECT_EQ(iLastShow, VIEW_PERSPECTIVE);
    EXPECT_EQ(hwndMain, nullptr);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

// However many settings start-up and quit read and write (a fresh
// configuration: every key made, every setting written), each writes the
// settings store once.
TEST_F(InitTest, StartUpAndQuitWriteTheSettingsStoreOnceEach)
{
    const DWORD before = Registry_WriteCount();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Registry_WriteCount(), before + 1) << "start-up";
    File_Quit();
    Headless_RunUntilIdle();
    ASSERT_EQ(hwndMain, nullptr);
    EXPECT_EQ(Registry_WriteCount(), before + 2) << "quit";
}

// The drawing window's OpenGL context is not made by the start-up but by the
// window's first OpenGL frame, with the lights the program last set, as a
// context made at start-up would hold them (a point of view changed without
// setting the lights again does not show in them).
TEST_F(InitTest, TheDrawingWindowsContextComesWithItsFirstOpenGLFrame)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(pCurPov->iRenderMode, RENDER_OPENGL);
    EXPECT_EQ(wglGetCurrentContext(), nullptr) << "no context before an OpenGL frame";
    pCurPov->iLightIntensity[0] = 9;
    OpenGL_SetLights();
    pCurPov->iLightIntensity[0] = 3;
    pCurPov->iRenderMode = RENDER_OPENGL;
    InvalidateRect(hwndDraw, nullptr, FALSE);
    Headless_RunUntilIdle();
    VTEST_NEED(wglGetCurrentContext(), "no OpenGL context (Mesa's EGL and GL drivers are needed)");
    GLfloat diffuse[4] = {};
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    EXPECT_NEAR(diffuse[0], 9 * 0.06666667f, 1e-5f);
}

// The dimension palette's style set by the user is stored at quit and comes
// back whole in the palette of the next start: 24 pt bold stays 24 pt bold.
TEST_F(InitTest, TheDimensionPalettesStyleSurvivesARestart)
{
    ASSERT_TRUE(Start());
    HWND text = Cotation_GetPanel(DLG_COTATION_TEXT);
    ASSERT_NE(text, nullptr) << "the palette is made at start-up";
    // The size picked from its list, bold and italic clicked, two decimals more.
    HWND size = GetDlgItem(text, cotpal::IDC_TXT_HEIGHT);
    ASSERT_GE(SendMessage(size, CB_SELECTSTRING, WPARAM(-1), LPARAM("24")), 0);
    SendMessage(text, WM_COMMAND, MAKEWPARAM(cotpal::IDC_TXT_HEIGHT, CBN_SELCHANGE), LPARAM(size));
    for (int id : {cotpal::IDC_TXT_BOLD, cotpal::IDC_TXT_ITALIC})
        SendDlgItemMessage(text, id, BM_CLICK, 0, 0);
    SetDlgItemText(text, cotpal::IDC_TXT_DECIMALS, "4");
    Headless_RunUntilIdle();
    CDS before;
    std::memset(&before, 0, sizeof before);
    Cotation_DialogToCDS(&before);
    EXPECT_EQ(before.text.font.flHeight, 24.0f);
    EXPECT_EQ(before.text.font.uStyle & (FONT_BOLD | FONT_ITALIC), uint32_t(FONT_BOLD | FONT_ITALIC));

    File_Quit();
    Headless_RunUntilIdle();
    ASSERT_EQ(hwndMain, nullptr);
    // The next start makes the palette again from what quitting stored (a
    // process starts the program only once: its palette is made alone here).
    HWND host = CreateWindow("Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 900, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(Cotation_CreatePalette(host), 1);
    CDS after;
    std::memset(&after, 0, sizeof after);
    Cotation_DialogToCDS(&after);
    EXPECT_EQ(after.text.font.flHeight, 24.0f);
    EXPECT_EQ(after.text.font.uStyle & (FONT_BOLD | FONT_ITALIC), uint32_t(FONT_BOLD | FONT_ITALIC));
    uint8_t a[CDS_STORED_SIZE], b[CDS_STORED_SIZE];
    Cotation_CDSToStored(&before, a);
    Cotation_CDSToStored(&after, b);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << "every field as it was";
    EXPECT_STREQ(after.text.pText, before.text.pText);
    Cotation_CDSFree(&before);
    Cotation_CDSFree(&after);
    DestroyWindow(host);
}

TEST_F(InitTest, CloseBoxDoesNothingWhileAModeRefusesQuitting)
{
    ASSERT_TRUE(Start());
    bFlag[XMODE_MODAL] = 1;
    SendMessage(hwndMain, WM_CLOSE, 0, 0);
    EXPECT_NE(hwndMain, nullptr);
    bFlag[XMODE_MODAL] = 0;
    SendMessage(hwndMain, WM_CLOSE, 0, 0);
    EXPECT_EQ(hwndMain, nullptr);
}

}  // namespace
