// The documents through the running program: the command line, the File
// menu's recent entries, the question at quit, the preferences stored at
// quit, the autosave timer armed at start-up and the clipboard commands.
#include <cstring>
#include <filesystem>
#include <string>

#include "model/layer.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/vector.h"
#include "sdk/commandids.h"

#include "views/draw.h"
#include "views/pov.h"

#include "shell/file.h"
#include "shell/initmenu.h"
#include "shell/natif.h"
#include "shell/prefs.h"

#include "tests/shell/program_fixture.h"

namespace {

// Runs documents through the started program and checks what a user would find: the opened file,
// the title, the menus, the stored preferences and the windows. Files and preferences that the
// program reads at start-up are prepared before the call to Start. Dialogs and message boxes are
// answered from queues filled before the command that raises them. The model, the document path
// and the main window are globals, which the tests read directly after each command.
class DocumentRoadTest : public shelltest::ProgramTest {
  protected:
    int Query(int id) { return Command_Dispatch(nullptr, id, 0, 0, 0, 0); }
    int Execute(int id) { return Command_Dispatch(hwndMain, id, 0, 0, 1, 0); }

    // A document with one segment, written before the program starts.
    std::string WriteDocument(const std::string& name)
    {
        // The name may include a folder, such as "Mes plans/maison.vmw", and the writer needs that
        // folder to exist.
        std::filesystem::create_directories((home / name).parent_path());
        const std::string path = (home / name).string();
        Layer_FreeTable();  // what a program run before this one left
        Layer_InitTable();
        Layer* l = Layer_Create(0, 0);
        Node_Add(l, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Node_Add(l, 10, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
        // No program is running yet to set up a view, so the global point of view is filled by
        // hand before the document is written.
        Pov_SetDefaults(&povPers);
        pCurPov = &povPers;
        EXPECT_EQ(1, Natif_Write(path.c_str(), 0));
        // The model is emptied after writing, so the nodes and the segment a test finds later have
        // to come from the file.
        Layer_DeleteAll();
        return path;
    }
    static void SetPreference(const char* name, const void* data, DWORD size, DWORD type = REG_BINARY)
    {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_CURRENT_USER, PREFS_KEY, &key));
        // The caller gives the size in bytes; for text it has to include the terminating zero.
        RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    static bool HasPreference(const char* name)
    {
        HKEY key = nullptr;
        // Opening, unlike creating, leaves the registry as it was. Asking for a preference before
        // anything was stored answers false and makes no key.
        if (RegOpenKey(HKEY_CURRENT_USER, PREFS_KEY, &key) != ERROR_SUCCESS)
            return false;
        const bool found = RegQueryValueEx(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(key);
        return found;
    }
};

TEST_F(DocumentRoadTest, TheCommandLineOpensTheDocument)
{
    const std::string path = WriteDocument("Mes plans/maison.vmw");
    // The path contains a space, so it is put in quotes to stay one argument.
    ASSERT_TRUE(Start(("\"" + path + "\"").c_str()));
    const Layer* l = Layer_GetPtr(0);
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(2, l->iNbNode);
    EXPECT_EQ(1, l->iNbVector);
    char title[400];
    GetWindowText(hwndMain, title, sizeof title);
    EXPECT_NE(nullptr, std::strstr(title, path.c_str())) << title;
}

// What a file manager hands over for a double-click (Exec=... %f) is the
// UTF-8 name on disk: it opened nothing and said nothing. It now takes its
// program form, as from the Open dialog; a name that has none is told.
TEST_F(DocumentRoadTest, AccentedPathFromTheCommandLineOpens)
{
    const std::string folder = (home / "dossier \xC3\xA9t\xC3\xA9").string();
    // The helper that writes the document makes its folders from the raw bytes it is given, in the
    // single-byte form. The folder under its UTF-8 name has to be made here so that the program's
    // writer finds it.
    std::filesystem::create_directories(folder);
    const std::string program = (home / "dossier \xE9t\xE9" / "mon mod\xE8le \xFC.vmw").string();
    WriteDocument(std::filesystem::relative(program, home).string());
    const std::string onDisk = folder + "/mon mod\xC3\xA8le \xC3\xBC.vmw";
    // Shows that the writer turned the single-byte name into UTF-8 on disk: \xE9 in one form is
    // \xC3\xA9 in the other. Without this check, a failed opening could be blamed on the wrong
    // side.
    ASSERT_TRUE(std::filesystem::exists(onDisk));

    const char* argument = onDisk.c_str();
    ASSERT_TRUE(Start(Init_CommandLineOf(1, &argument)));
    EXPECT_EQ(program, szDocPath);
    ASSERT_NE(nullptr, Layer_GetPtr(0));
    EXPECT_EQ(2, Layer_GetPtr(0)->iNbNode);
    EXPECT_EQ(0, Headless_MessageBoxCount());
}

TEST_F(DocumentRoadTest, CommandLineNameWithoutAProgramFormIsTold)
{
    const std::string onDisk = (home / "plan \xE6\x97\xA5\xE6\x9C\xAC.vmw").string();  // two CJK characters
    // The document is written under a plain name and then copied, since the program's own text
    // form cannot express the target name. In the expected message each of the two characters,
    // three bytes long in UTF-8, appears as one question mark.
    std::filesystem::copy_file(WriteDocument("plan.vmw"), onDisk);
    const char* argument = onDisk.c_str();
    ASSERT_TRUE(Start(Init_CommandLineOf(1, &argument)));
    Init_CommandLineOf(0, nullptr);
    EXPECT_STREQ("Nouveau", szDocPath);
    ASSERT_EQ(1, Headless_MessageBoxCount());
    EXPECT_EQ((home / "plan ??.vmw").string() + "\nCe nom contient des caract\xE8res que le programme ne sait pas \xE9"
                                                "crire : renommez le "
                                                "fichier ou son dossier, puis ouvrez-le.",
              Headless_MessageBoxText(0));
}

TEST_F(DocumentRoadTest, RecentDocumentsAreInTheFileMenuAndOpen)
{
    const std::string path = WriteDocument("plan.vmw");
    // The entry is stored before the start so that the program finds it when it loads its recent
    // files. The size is one more than the length to include the final zero.
    SetPreference("Dernier fichier 0", path.c_str(), DWORD(path.size() + 1), REG_SZ);
    ASSERT_TRUE(Start());
    HMENU file = GetSubMenu(GetMenu(hwndMain), MENU_MAIN_FILE);
    // No user opens the menu here, so the message that Windows sends before showing a popup is
    // sent by hand. The recent entries are looked up after it.
    SendMessage(hwndMain, WM_INITMENUPOPUP, WPARAM(file), MENU_MAIN_FILE);
    HMENU open = GetSubMenu(file, MENU_FILE_OPEN);
    char text[300] = "";
    GetMenuString(open, FILE_RECENT_FIRST_COMMAND, text, sizeof text, MF_BYCOMMAND);
    EXPECT_EQ(path, text);

    Command_Execute(hwndMain, FILE_RECENT_FIRST_COMMAND, 0, 0);
    EXPECT_EQ(path, szDocPath);
    EXPECT_EQ(2, Layer_GetPtr(0)->iNbNode);
}

TEST_F(DocumentRoadTest, QuittingAsksAndACancelledSaveAsKeepsTheProgram)
{
    ASSERT_TRUE(Start());
    Node_Add(pLayerCur, 1, 2, 3, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    bDocumentModified = 1;
    // Both answers are queued in the order they are needed: yes to saving, then a cancelled file
    // dialog. Cancelling has to stop the quit, or the unsaved node would be lost.
    Headless_QueueMessageBoxAnswer(IDYES);
    COMMDLGANSWER cancel{};
    cancel.cancel = TRUE;
    CommDlg_QueueAnswer(&cancel);
    Execute(CMD_FILE_QUIT);
    EXPECT_NE(nullptr, hwndMain) << "the program goes on";
    EXPECT_EQ(1, bDocumentModified);
    EXPECT_FALSE(HasPreference("Fenetre plein ecran")) << "nothing stored yet";

    // With the modified flag cleared, the second quit goes through without an answer in the queue.
    // Preferences are stored only now, not at the attempt that was cancelled.
    bDocumentModified = 0;
    Execute(CMD_FILE_QUIT);
    EXPECT_EQ(nullptr, hwndMain);
    for (const char* name : {"Fenetre plein ecran", "Nombre de fichiers memorises", "Tableau des clicview"})
        EXPECT_TRUE(HasPreference(name)) << name;
}

TEST_F(DocumentRoadTest, TheAutosaveTimerRunsFromStartUp)
{
    // The stored 1 acts as one minute, although the preference's name ends in "(s)".
    const int32_t minutes = 1;
    SetPreference("Intervalle enregistrement automatique (s)", &minutes, 4);
    ASSERT_TRUE(Start());
    Node_Add(pLayerCur, 1, 2, 3, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    bDocumentModified = 1;
    const std::string autosave = (home / "secours.vmw").string();
    COMMDLGANSWER name{};
    name.fileName = autosave.c_str();
    CommDlg_QueueAnswer(&name);
    // 61000 milliseconds is one second more than the interval, enough for the timer to fire once.
    // The queued dialog answer then supplies the name of the autosave file.
    Headless_RunFor(61000);
    EXPECT_TRUE(std::filesystem::exists(autosave));
    EXPECT_EQ(autosave, szAutoSavePath);
}

// The drawing window's place is kept in screen terms: moving the main window
// moves it too, and the document must remember where it went.
TEST_F(DocumentRoadTest, TheDrawingWindowReopensWhereItWasAfterTheMainWindowMoved)
{
    ASSERT_TRUE(Start());
    RECT main;
    GetWindowRect(hwndMain, &main);
    // The main window moves 60 pixels left and 40 down and keeps its size. The drawing window is
    // measured only after this, so a position stored from before the move would not match.
    SetWindowPos(hwndMain, nullptr, main.left - 60, main.top + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Headless_RunUntilIdle();
    RECT before;
    GetWindowRect(hwndDraw, &before);
    const std::string path = (home / "place.vmw").string();
    COMMDLGANSWER name{};
    name.fileName = path.c_str();
    CommDlg_QueueAnswer(&name);
    ASSERT_EQ(1, File_SaveAs());

    // Starting a new document first means that the position checked below is the one found on
    // opening the file again.
    File_New();
    File_Open(-1, path.c_str());
    Headless_RunUntilIdle();
    RECT after;
    GetWindowRect(hwndDraw, &after);
    EXPECT_TRUE(EqualRect(&before, &after))
        << after.left << "," << after.top << " " << after.right << "," << after.bottom << " instead of " << before.left
        << "," << before.top << " " << before.right << "," << before.bottom;
}

TEST_F(DocumentRoadTest, TheClipboardCommandsFollowTheSelection)
{
    ASSERT_TRUE(Start());
    Layer* l = pLayerCur;
    Node_Add(l, 1, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    EXPECT_EQ(CMD_DISABLED, Query(CMD_EDIT_COPY) & CMD_DISABLED);
    // Paste is refused until something has been cut or copied, whatever the selection. Copy and
    // cut depend on the selection alone here.
    EXPECT_EQ(CMD_DISABLED, Query(CMD_EDIT_PASTE) & CMD_DISABLED);
    Selection_AddNode(l, 0, 0, 0, 0);
    EXPECT_EQ(0, Query(CMD_EDIT_CUT) & CMD_DISABLED);
    Execute(CMD_EDIT_CUT);
    EXPECT_EQ(0, l->iNbNode);
    EXPECT_EQ(0, Query(CMD_EDIT_PASTE) & CMD_DISABLED);
    // The same layer pointer is used after the cut and the paste: removing its only node does not
    // remove the layer.
    Execute(CMD_EDIT_PASTE);
    EXPECT_EQ(1, l->iNbNode);
}

}  // namespace
