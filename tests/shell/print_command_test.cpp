// The direct print (command 304, which users bind to a key) through the
// running program: it tells in the status bar what it did, and a PDF it
// writes into the program's data folder never takes the place of another.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/vector.h"
#include "sdk/commandids.h"
#include "sdk/statusbar.h"

#include "views/appwindow.h"
#include "views/draw.h"

#include "tests/shell/program_fixture.h"

namespace {

std::string gPrompt;
WNDPROC gStatusProc = nullptr;

LRESULT CALLBACK StatusSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == XSB_SETTEXT && wParam == STATUS_PROMPT && lParam)
        gPrompt = reinterpret_cast<const char*>(lParam);
    return CallWindowProc(gStatusProc, hwnd, msg, wParam, lParam);
}

class PrintCommandTest : public shelltest::ProgramTest {
  protected:
    // Started, printing on the PDF printer with no file named, the status
    // bar's prompt watched.
    void StartOnThePdfPrinter()
    {
        ASSERT_TRUE(Start());
        COMMDLGANSWER pdf{};
        pdf.printer = "PDF";
        pdf.outputFile = "";
        CommDlg_QueueAnswer(&pdf);
        Command(CMD_PRINTER_CHOOSE);
        gPrompt.clear();
        gStatusProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(hwndStatus, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StatusSpy)));
    }
    void Command(int id)
    {
        PostMessage(hwndMain, WM_COMMAND, WPARAM(id), 0);
        Headless_RunUntilIdle();
    }
    static std::string DataFolder()
    {
        char folder[MAX_PATH] = "";
        Platform_DataFolder(folder, sizeof folder);
        return folder;
    }
    static std::vector<std::string> Pdfs()
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(DataFolder()))
            if (entry.path().extension() == ".pdf")
                found.push_back(entry.path().filename().string());
        return found;
    }
    static std::string Contents(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(PrintCommandTest, DirectPrintOfAnEmptyViewBeepsAndSaysThereIsNothingToPrint)
{
    StartOnThePdfPrinter();
    const int beeps = Headless_BeepCount(), boxes = Headless_MessageBoxCount();
    Command(CMD_PRINT);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(gPrompt, "Rien \xE0 imprimer : aucun calque affich\xE9 n'a de point dans la vue.");
    EXPECT_EQ(Headless_MessageBoxCount(), boxes);
    EXPECT_TRUE(Pdfs().empty());
}

// The PDF went under the window's title into the data folder without a word,
// and a second print of the same document wrote over the first.
TEST_F(PrintCommandTest, DirectPrintNamesThePdfItWroteAndKeepsTheEarlierOne)
{
    StartOnThePdfPrinter();
    Node_Add(pLayerCur, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(pLayerCur, 10, 5, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Vector_Add(pLayerCur, 0, 1, 0, nullptr, 0, 0);
    Model_Calcul(5, &rectDrawWin);
    char title[256] = "";
    GetWindowText(hwndMain, title, sizeof title);
    ASSERT_EQ(std::string(title).find_first_of("/\\:"), std::string::npos) << title;
    const std::string first = DataFolder() + "/" + title + ".pdf", second = DataFolder() + "/" + title + " (2).pdf";

    Command(CMD_PRINT);
    EXPECT_EQ(gPrompt, "Impression enregistr\xE9"
                       "e dans \xAB " +
                           first + " \xBB");
    const std::string printed = Contents(first);
    EXPECT_EQ(printed.rfind("%PDF", 0), 0u);

    Command(CMD_PRINT);
    EXPECT_EQ(gPrompt, "Impression enregistr\xE9"
                       "e dans \xAB " +
                           second + " \xBB");
    EXPECT_TRUE(Contents(first) == printed) << "the first print is as it was";
    EXPECT_EQ(Contents(second).rfind("%PDF", 0), 0u);
    EXPECT_EQ(Pdfs().size(), 2u);
}

}  // namespace
