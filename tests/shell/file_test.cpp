// The File menu's roads: opening by extension, reader or recogniser, the
// recent list, saving beside a document of another format, the question
// before changes are lost, the autosave timer, and what is no file at all.
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "skarnel/skarnel.h"

#include "model/utils.h"

#include "shell/file.h"
#include "shell/init.h"
#include "shell/main.h"
#include "shell/natif.h"
#include "shell/plugin.h"

#include "tests/shell/document_fixture.h"
#include "tests/support/not_files.h"

namespace {

class FileTest : public doctest::DocumentTest {
  protected:
    void TearDown() override
    {
        for (int32_t& flag : bFlag)
            flag = 0;
        Init_FreePlugIns();
        if (hwndMain)
            DestroyWindow(hwndMain);
        hwndMain = nullptr;
        DocumentTest::TearDown();
    }
    // A changed document with a node, which the question is about.
    static void Modify()
    {
        AddLayer(0, {{1, 2, 3}});
        bDocumentModified = 1;
    }
    static void SetRecent(std::initializer_list<std::string> entries)
    {
        ASSERT_EQ(1, File_AllocRecentList(int(entries.size())));
        int i = 0;
        for (const std::string& e : entries)
            std::snprintf(File_RecentEntry(i++), FILE_RECENT_SIZE, "%s", e.c_str());
    }
    static std::vector<std::string> Recent()
    {
        std::vector<std::string> list;
        for (int i = 0; i < iNbRecentFiles; i++)
            list.emplace_back(File_RecentEntry(i));
        return list;
    }
    static void AnswerDialog(bool cancel, const char* name = nullptr)
    {
        COMMDLGANSWER a{};
        a.cancel = cancel ? TRUE : FALSE;
        a.fileName = name;
        CommDlg_QueueAnswer(&a);
    }
    static bool Exists(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
};

TEST_F(FileTest, TheExtensionComesAfterTheLastFolderSeparator)
{
    struct Case {
        const char* path;
        const char* extension;
    };
    const Case cases[] = {{"/a/plan.vmw", "vmw"},        {"/a.b/plan", nullptr}, {"C:\\v1.2\\plan", nullptr},
                          {"C:\\v1.2\\plan.TXT", "TXT"}, {"plan", nullptr},      {"plan.", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const char* ext = File_Extension(c.path);
        if (c.extension)
            EXPECT_STREQ(c.extension, ext);
        else
            EXPECT_EQ(nullptr, ext);
    }

    // Saving keeps the folder's dots and the native extension's case.
    ASSERT_EQ(0, mkdir(Path("v1.2").c_str(), 0700));
    struct Save {
        std::string path, written;
    };
    const Save saves[] = {{Path("v1.2/plan"), Path("v1.2/plan.VMW")}, {Path("v1.2/haut.vmw"), Path("v1.2/haut.vmw")}};
    for (const Save& s : saves) {
        SCOPED_TRACE(s.path);
        Modify();
        std::snprintf(szDocPath, sizeof szDocPath, "%s", s.path.c_str());
        EXPECT_EQ(1, File_Save());
        EXPECT_EQ(s.written, szDocPath);
        EXPECT_TRUE(Exists(s.written));
        EXPECT_EQ(0, bDocumentModified);
    }
    EXPECT_FALSE(Exists(Path("v1.VMW")));
}

TEST_F(FileTest, ADocumentOfAnotherFormatIsSavedBesideItNatively)
{
    Modify();
    const std::string native = Path("plan.VMW");
    Write(native, {'o', 'l', 'd'});
    std::snprintf(szDocPath, sizeof szDocPath, "%s", Path("plan.txt").c_str());

    Headless_QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(0, File_Save());
    EXPECT_STREQ("Remplacer le fichier existant ?", Headless_MessageBoxText(0));
    EXPECT_EQ(native, Headless_MessageBoxCaption(0));
    EXPECT_EQ((std::vector<uint8_t>{'o', 'l', 'd'}), Read(native));
    EXPECT_EQ(Path("plan.txt"), szDocPath);

    Headless_QueueMessageBoxAnswer(IDYES);
    EXPECT_EQ(1, File_Save());
    EXPECT_EQ(native, szDocPath);
    EXPECT_GT(Read(native).size(), 100u);
    EXPECT_EQ(native, Recent().empty() ? std::string() : Recent()[0]);
}

// "Enregistrer sous" with "Texte (*.TXT)" chosen and a name typed without an
// extension: the text writer's file takes the chosen type's extension.
TEST_F(FileTest, ANameWithoutExtensionTakesTheChosenTypesExtension)
{
    ASSERT_EQ(1, Init_LoadPlugInsFrom(VELMORA_PROGRAM_DIR));
    ASSERT_GE(iNbFilterWrite, 1);
    Modify();
    COMMDLGANSWER a{};
    a.filterIndex = 3;  // native, bitmap, then the first writer: the text format
    const std::string typed = Path("plan");
    a.fileName = typed.c_str();
    CommDlg_QueueAnswer(&a);
    EXPECT_EQ(1, File_SaveAs());
    EXPECT_EQ(std::vector<std::string>{"plan.TXT"}, Files());
    EXPECT_EQ(Path("plan.TXT"), szDocPath);
    const std::vector<uint8_t> text = Read(Path("plan.TXT"));
    EXPECT_EQ("TEXTVMX", std::string(text.begin(), text.begin() + std::min<size_t>(7, text.size())));
}

TEST_F(FileTest, TheQuestionBeforeChangesAreLost)
{
    EXPECT_EQ(1, File_AskToSave()) << "nothing to save";
    bDocumentModified = 1;
    EXPECT_EQ(1, File_AskToSave()) << "a changed document without nodes goes without a question";
    EXPECT_EQ(0, Headless_MessageBoxCount());

    Modify();
    std::snprintf(szDocPath, sizeof szDocPath, "%s", Path("plan.vmw").c_str());
    Headless_QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(1, File_AskToSave());
    EXPECT_STREQ("plan.vmw a chang\xe9.", Headless_MessageBoxCaption(0));
    Headless_QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(0, File_AskToSave());
    Headless_QueueMessageBoxAnswer(IDYES);
    EXPECT_EQ(1, File_AskToSave());
    EXPECT_TRUE(Exists(Path("plan.vmw")));
    EXPECT_EQ(0, bDocumentModified);
}

// At quit: "Yes, save" on an untitled document, then Cancel in Save As.
TEST_F(FileTest, SaveAsCancelledAfterYesStopsTheQuit)
{
    Modify();
    Headless_QueueMessageBoxAnswer(IDYES);
    AnswerDialog(true);
    EXPECT_EQ(0, File_AskToSave());
    EXPECT_EQ(1, bDocumentModified);

    AnswerDialog(true);
    EXPECT_EQ(1, File_SaveAs()) << "the command alone answers that nothing failed";
}

TEST_F(FileTest, ANativeDocumentOpensByItsPath)
{
    Modify();
    Layer_GetPtr(0)->iColor = 77;
    const std::string path = Path("maison.VMW");
    ASSERT_EQ(1, Natif_Write(path.c_str(), 0));
    File_New();
    SetRecent({"a", "b"});

    File_Open(-1, path.c_str());
    EXPECT_EQ(77, Layer_GetPtr(0)->iColor);
    EXPECT_EQ(1, Layer_GetPtr(0)->iNbNode);
    EXPECT_EQ(path, szDocPath);
    EXPECT_EQ((std::vector<std::string>{path, "a"}), Recent());
    EXPECT_EQ(0, bDocumentModified);
    EXPECT_EQ(0, bFlag[XMODE_MODAL]);
    EXPECT_EQ(0, WaitCursor(2));
    EXPECT_EQ(0, Headless_MessageBoxCount());
}

TEST_F(FileTest, TheOpenDialogStartsInTheLastDocumentsFolder)
{
    Modify();
    ASSERT_EQ(1, Natif_Write(Path("maison.vmw").c_str(), 0));
    File_New();
    SetRecent({Path("plan.vmw")});
    AnswerDialog(false, "maison.vmw");
    File_CommandOpen();
    EXPECT_EQ(Path("maison.vmw"), szDocPath);
    EXPECT_EQ(1, Layer_GetPtr(0)->iNbNode);
}

TEST_F(FileTest, ThePreviousVersionReadsTheDocumentAgain)
{
    File_CommandPreviousVersion();
    EXPECT_STREQ("Nouveau", szDocPath) << "an unsaved document has no previous version";
    EXPECT_EQ(0, Layer_GetPtr(0)->iNbNode);

    Modify();
    const std::string path = Path("plan.vmw");
    std::snprintf(szDocPath, sizeof szDocPath, "%s", path.c_str());
    ASSERT_EQ(1, File_Save());
    AddLayer(0, {{4, 5, 6}});
    bDocumentModified = 1;
    Headless_QueueMessageBoxAnswer(IDNO);
    File_CommandPreviousVersion();
    EXPECT_EQ(path, szDocPath);
    EXPECT_EQ(1, Layer_GetPtr(0)->iNbNode);
    EXPECT_EQ(0, bDocumentModified);
}

TEST_F(FileTest, OtherFilesGoToTheirReaderOrTheRecognisers)
{
    Init_LoadPlugInsFrom(VELMORA_SHELL_PLUGIN_DIR);
    ASSERT_GE(iNbFilterRead, 1);
    for (const char* name : {"dessin.txt", "dessin.xyz", "dessin"})
        Write(Path(name), {'h', 'e', 'l', 'l', 'o'});

    // By the recent list: the reader of the extension, any case.
    SetRecent({Path("dessin.txt"), Path("dessin.xyz")});
    File_Open(0, nullptr);
    EXPECT_EQ(Path("dessin.txt"), szDocPath);

    // An extension no reader knows ends silently.
    File_New();
    SetRecent({Path("dessin.xyz")});
    File_Open(0, nullptr);
    EXPECT_STREQ("Nouveau", szDocPath);
    EXPECT_EQ(0, Headless_MessageBoxCount());

    // Neither native nor accepted by a recogniser (each must answer exactly 1).
    File_Open(-1, Path("dessin").c_str());
    EXPECT_STREQ("Nouveau", szDocPath);
    ASSERT_EQ(1, Headless_MessageBoxCount());
    EXPECT_STREQ("Aucun filtre n'a r\xe9ussi \xe0 interpr\xe9ter ce fichier.", Headless_MessageBoxText(0));
    EXPECT_EQ(0, bFlag[XMODE_MODAL]);
}

TEST_F(FileTest, AVanishedRecentEntryIsRemovedAndTheListKeepsItsSize)
{
    SetRecent({Path("parti.vmw"), Path("b.vmw"), Path("c.vmw"), ""});
    File_Open(0, nullptr);
    ASSERT_EQ(1, Headless_MessageBoxCount());
    EXPECT_STREQ("Ce fichier n'existe plus", Headless_MessageBoxText(0));
    EXPECT_EQ(Path("parti.vmw"), Headless_MessageBoxCaption(0));
    EXPECT_EQ((std::vector<std::string>{Path("b.vmw"), Path("c.vmw"), "", ""}), Recent());
}

TEST_F(FileTest, TheRecentListMovesTheDocumentToTheTop)
{
    struct Case {
        std::vector<std::string> before;
        const char* doc;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, "c", {"c", "a", "b"}}, {{"a", "b", "c"}, "B", {"B", "a", "c"}},
        {{"a", "b", "c"}, "a", {"a", "b", "c"}}, {{"a", "b", "c"}, "d", {"d", "a", "b"}},
        {{"a", "", ""}, "d", {"d", "a", ""}},    {{"a"}, "d", {"d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        ASSERT_EQ(1, File_AllocRecentList(int(c.before.size())));
        for (size_t i = 0; i < c.before.size(); i++)
            std::snprintf(File_RecentEntry(int(i)), FILE_RECENT_SIZE, "%s", c.before[i].c_str());
        std::snprintf(szDocPath, sizeof szDocPath, "%s", c.doc);
        File_AddToRecent();
        EXPECT_EQ(c.after, Recent());
    }
}

TEST_F(FileTest, AutosaveWaitsWhileAToolWaitsForAPoint)
{
    hwndMain = CreateAutoSaveMain();
    ASSERT_NE(nullptr, hwndMain);
    Modify();
    const std::string autosave = Path("secours.vmw");
    std::snprintf(szAutoSavePath, sizeof szAutoSavePath, "%s", autosave.c_str());
    iAutoSaveMinutes = 5;
    File_ArmAutoSaveTimer(hwndMain);

    bFlag[XMODE_WAIT_POINT] = 1;
    Headless_RunFor(5 * 60000 + 2500);
    EXPECT_FALSE(Exists(autosave));
    bFlag[XMODE_WAIT_POINT] = 0;
    Headless_RunFor(1000);
    EXPECT_TRUE(Exists(autosave));
    EXPECT_STREQ("Nouveau", szDocPath) << "the autosave leaves the document as it is";
    EXPECT_EQ(1, bDocumentModified);

    // Nothing more until the next period.
    DeleteFile(autosave.c_str());
    Headless_RunFor(5 * 60000 - 2000);
    EXPECT_FALSE(Exists(autosave));
    Headless_RunFor(2000);
    EXPECT_TRUE(Exists(autosave));
}

TEST_F(FileTest, AutosavingIntoTheDocumentItselfIsQuestioned)
{
    Modify();
    const std::string path = Path("plan.vmw");
    std::snprintf(szDocPath, sizeof szDocPath, "%s", path.c_str());
    std::snprintf(szAutoSavePath, sizeof szAutoSavePath, "%s", path.c_str());
    Headless_QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(0, File_AutoSave());
    EXPECT_FALSE(Exists(path));
    EXPECT_STREQ("Nouveau", szAutoSavePath) << "the name is asked again next time";

    // Asked for a name, the user gives the document's own and accepts.
    AnswerDialog(false, path.c_str());
    Headless_QueueMessageBoxAnswer(IDYES);
    EXPECT_EQ(1, File_AutoSave());
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(0, bReentryAutoSave);
}

}  // namespace

namespace {

// Runs `what` as a user who may not read what root made for itself: root
// reads every file whatever its mode, so a test run as root lends the
// folder to nobody for a moment.
template <class F> void AsAnotherUser(F what)
{
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(0, seteuid(65534));
    }
    what();
    if (root) {
        ASSERT_EQ(0, seteuid(0));
    }
}

// Opening a file that is no document, or cannot be read, showed an empty
// document and no message. From the command line as from Ctrl+O, each now
// says why, in the one box of its kind, and the document stays untitled.
TEST_F(FileTest, BadFilesOpenedSayWhyInsteadOfShowingAnEmptyDocument)
{
    const std::string noFilter = "Aucun filtre n'a r\xE9ussi \xE0 interpr\xE9ter ce fichier.";
    const std::string unreadable = "Ce fichier ne peut pas \xEAtre ouvert : ";
    Write(Path("empty.vmw"), {});
    Write(Path("random.vmw"), {0x3B, 0xC1, 0x07, 0xFE, 0x99, 0x10, 0x42, 0x00, 0xA7, 0x5D, 0x81, 0x33});
    const std::string txt = "TEXTVMX1_PC\r\nL0\t1\r\n1\t0\t0\t0\t*\t*\t*\t*\r\n\x1a";
    Write(Path("renamed text.vmw"), std::vector<uint8_t>(txt.begin(), txt.end()));
    const std::string pattern = "*CARRE, Carreaux\n0, 0,0, 0,1\n90, 0,0, 0,1\n";
    Write(Path("renamed pattern.vmw"), std::vector<uint8_t>(pattern.begin(), pattern.end()));
    Write(Path("empty.txt"), {});
    Write(Path("empty.geo"), {});
    Write(Path("locked.vmw"), {'V', 'M', 'X', 'W', 0, 0, 0, 0});
    chmod(Path("locked.vmw").c_str(), 0);
    chmod(dir_.c_str(), 0711);
    mkdir(Path("dossier.vmw").c_str(), 0700);
    struct Case {
        std::string name;
        std::string text;  // the box's text, or its start
    };
    const Case cases[] = {
        {"empty.vmw", noFilter},
        {"random.vmw", noFilter},
        {"renamed text.vmw", noFilter},
        {"renamed pattern.vmw", noFilter},
        {"empty.txt", noFilter},
        {"empty.geo", noFilter},
        {"missing.vmw", Path("missing.vmw") + "\n" + unreadable + "il n'existe pas."},
        {"locked.vmw", Path("locked.vmw") + "\n" + unreadable +
                           "vous n'avez pas le droit d'y acc\xE9"
                           "der."},
        {"dossier.vmw", Path("dossier.vmw") + "\n" + unreadable + "c'est un dossier."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool dialog : {false, true}) {
            // The open dialog lists files only, and the missing one is not there to choose.
            if (dialog && (c.name == "missing.vmw" || c.name == "dossier.vmw"))
                continue;
            SCOPED_TRACE(dialog ? "Ctrl+O" : "command line");
            File_New();
            const int before = Headless_MessageBoxCount();
            AsAnotherUser([&] {
                if (dialog) {
                    AnswerDialog(false, c.name.c_str());
                    SetRecent({Path("any.vmw")});
                    File_CommandOpen();
                } else {
                    File_Open(-1, Path(c.name).c_str());
                }
            });
            ASSERT_EQ(before + 1, Headless_MessageBoxCount());
            EXPECT_EQ(0u, std::string(Headless_MessageBoxText(before)).rfind(c.text, 0))
                << Headless_MessageBoxText(before);
            EXPECT_STREQ("Nouveau", szDocPath);
            EXPECT_EQ(0, Layer_GetPtr(0)->iNbNode);
            EXPECT_EQ(0, bFlag[XMODE_MODAL]);
            EXPECT_EQ(0, WaitCursor(2));
        }
    }
    chmod(dir_.c_str(), 0700);
}

// `velmora p.vmw` on a named pipe hung in open() for good. A pipe, a socket
// or a device is refused at once with a box that names it, whichever road
// it comes by, and the recent list keeps it as it keeps any file it names.
TEST_F(FileTest, APipeOrADeviceIsRefusedAtOnceOnEveryRoad)
{
    Init_LoadPlugInsFrom(VELMORA_SHELL_PLUGIN_DIR);
    std::vector<vtest::NotAFile> others = vtest::MakeNotFiles(dir_, "plan", ".vmw");
    for (vtest::NotAFile& other : vtest::MakeNotFiles(dir_, "texte", ".txt"))
        others.push_back(other);
    vtest::PipeWatchdog watchdog({others[0].path, others[3].path}, std::chrono::seconds(10));
    for (const vtest::NotAFile& other : others) {
        for (const char* road : {"command line", "Ctrl+O", "recent list"}) {
            SCOPED_TRACE(other.path + " by the " + road);
            SetRecent({other.path, Path("b.vmw")});
            File_New();
            const int before = Headless_MessageBoxCount();
            if (road[0] == 'c') {
                Init_ReadCommandLine(("\"" + other.path + "\"").c_str());
            } else if (road[0] == 'C') {
                AnswerDialog(false, other.path.c_str() + dir_.size() + 1);
                File_CommandOpen();
            } else {
                File_CommandOpenRecent(0);
            }
            ASSERT_EQ(before + 1, Headless_MessageBoxCount());
            const std::string text = Headless_MessageBoxText(before);
            EXPECT_EQ(0u, text.rfind(other.path + "\n", 0)) << text;
            EXPECT_NE(std::string::npos, text.find("pas un fichier ordinaire, mais un tube")) << text;
            EXPECT_STREQ("Nouveau", szDocPath);
            EXPECT_EQ((std::vector<std::string>{other.path, Path("b.vmw")}), Recent());
            EXPECT_EQ(0, bFlag[XMODE_MODAL]);
            EXPECT_EQ(0, WaitCursor(2));
        }
    }
}

// A file the recent list names but that cannot be read is not gone: it keeps
// its entry and the box says why.
TEST_F(FileTest, AnUnreadableRecentDocumentKeepsItsEntry)
{
    Write(Path("locked.vmw"), {'V', 'M', 'X', 'W', 0, 0, 0, 0});
    chmod(Path("locked.vmw").c_str(), 0);
    chmod(dir_.c_str(), 0711);
    SetRecent({Path("locked.vmw"), Path("b.vmw")});
    AsAnotherUser([] { File_Open(0, nullptr); });
    chmod(dir_.c_str(), 0700);
    ASSERT_EQ(1, Headless_MessageBoxCount());
    EXPECT_NE(nullptr, std::strstr(Headless_MessageBoxText(0), "le droit"));
    EXPECT_EQ((std::vector<std::string>{Path("locked.vmw"), Path("b.vmw")}), Recent());
}

}  // namespace
