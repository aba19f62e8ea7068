// The help button of the program's dialogs: F1 in any of them asks the main
// window for the help page, once, and a program without a main window is
// left alone.
#include <gtest/gtest.h>

#include <functional>

#include "model/metrics.h"
#include "sdk/commandids.h"

#include "views/appwindow.h"
#include "views/combinaisondlg.h"
#include "views/dialogbox.h"
#include "views/metricsdlg.h"
#include "views/origindlg.h"
#include "views/variabledlg.h"
#include "views/vectordlg.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"

namespace {

using coretest::DialogScript;

// Logs what reaches a stand-alone main window while dialogs are opened. The main window is a
// global that one test creates and the other leaves null.
class DialogHelpTest : public vtest::HeadlessTest {
  protected:
    void TearDown() override
    {
        if (hwndMain)
            DestroyWindow(hwndMain);
        // A handle left here would make the next test look as if it had a main window.
        hwndMain = nullptr;
        vtest::HeadlessTest::TearDown();
    }
    // Opens a dialog, presses F1 in it, then closes it.
    static void PressHelpIn(const std::function<int()>& open)
    {
        DialogScript script;
        // WM_HELP is what Windows sends to a dialog for F1. Sending it directly has it handled
        // before the step ends.
        script.steps = {[](HWND dlg) { SendMessage(dlg, WM_HELP, 0, 0); }};
        script.Run(open);
    }
    vtest::MessageLog log;
};

TEST_F(DialogHelpTest, EveryDialogAsksTheMainWindowForHelp)
{
    vtest::registerLoggingClasses(&log);
    hwndMain = CreateWindowEx(0, "VTestWindow", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwndMain, nullptr);
    MetricsSettings settings{};
    Metrics_GetSettings(&settings, 1.0f);
    float x = 0, y = 0, z = 0;
    int count = 2, insert = 0, mode = 0, barycentre = 0;
    // The lambdas bind the arguments of dialogs that edit values through pointers, so the loop can
    // open them all as a plain int().
    const std::pair<const char*, std::function<int()>> dialogs[] = {
        {"combinations", Combinaison_Dialog},
        {"variables", Variable_EditDialog},
        {"metrics", [&] { return Metrics_SettingsDialog(&settings); }},
        {"calibrator", [&] { return Metrics_Calibrate(nullptr, &x, &y); }},
        {"origin", [&] { return Origin_Dialog(&x, &y, &z, &barycentre); }},
        {"constraint", [&] { return Vector_ConstraintDialog(&x, &y, &z); }},
        {"sections", [&] { return Vector_SectionsDialog(&count, &insert, &mode); }},
        {"style", Vector_StyleDialog},
    };
    for (const auto& [name, open] : dialogs) {
        SCOPED_TRACE(name);
        // Cleared for each dialog, so the count below is that dialog's own.
        log.clear();
        PressHelpIn(open);
        int asked = 0;
        for (const auto& e : log.entries)
            asked += e.hwnd == hwndMain && e.msg == WM_COMMAND && e.wParam == CMD_HELP;
        // Zero means that the dialog ignored F1, two that the request was passed on twice.
        EXPECT_EQ(asked, 1);
    }
}

TEST_F(DialogHelpTest, WithoutAMainWindowHelpIsLeftOut)
{
    PressHelpIn(Vector_StyleDialog);
    MSG msg;
    // Posting to a null window puts the message in the thread's own queue. A help request sent
    // without checking for a main window would therefore be found here.
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
}

}  // namespace
