// Filter lists of the file kinds (with and without plug-ins) and the file
// dialog road: start folder, default extension, extension following the
// type in save dialogs, overwrite question, title, interface lock, centring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/alloc.h"

#include "views/filename.h"

#include "shell/init.h"
#include "shell/plugin.h"

#include "tests/model/boxes_shown.h"
#include "tests/support/headless_fixture.h"

namespace {

// The expected texts follow the product name in force and fall back to "Velmora" when none is set,
// so the list tests hold in both cases.
std::string Product() { return (szProductName[0]) ? szProductName : "Velmora"; }

// The texts of a list, up to its closing extra zero.
std::vector<std::string> Texts(const char* list)
{
    std::vector<std::string> texts;
    // Each text ends with its own zero and an empty text closes the list: "A\0*.A\0\0" gives {"A",
    // "*.A"}. The step of size + 1 jumps over a text and its zero, so a list without the closing
    // zero would be read past its end.
    while (*list) {
        texts.emplace_back(list);
        list += texts.back().size() + 1;
    }
    return texts;
}

// Builds a list as the dialog would get it and returns its texts as copies. The list belongs to
// the caller, so it is released here by resizing it to 0, after the texts have been copied out of
// it.
std::vector<std::string> MakeList(int type, int withAll)
{
    char* filter = nullptr;
    EXPECT_EQ(1, FileName_MakeFilter(&filter, type, withAll));
    if (!filter)
        return {};
    std::vector<std::string> texts = Texts(filter);
    ALLOCPTR(&filter, 0, 0);
    return texts;
}

class FileNameTest : public vtest::HeadlessTest {
  protected:
    coretest::ModelBoxesShown boxesShown;  // the error helpers' boxes are looked at
    void SetUp() override
    {
        HeadlessTest::SetUp();
        FileName_SetPlugInFormats(PlugIn_DocumentFormats);  // as the plug-in loader does
        dir_ = ::testing::TempDir() + "filename_XXXXXX";
        // mkdtemp writes the real name over the six X's in place, hence data(): dir_ then holds
        // the unique folder that Touch and the path cases use.
        ASSERT_NE(nullptr, mkdtemp(dir_.data()));
    }
    void TearDown() override
    {
        Init_FreePlugIns();
        std::system(("rm -rf '" + dir_ + "'").c_str());
        HeadlessTest::TearDown();
    }
    void Touch(const std::string& name) const { std::ofstream(dir_ + "/" + name) << "x"; }
    static void Answer(COMMDLGANSWER a) { CommDlg_QueueAnswer(&a); }

    // Runs the dialog on a list of `type` with the all-files pair.
    int Run(int type, const std::string& start, int save, int noOverwrite = 0)
    {
        char* filter = nullptr;
        if (!FileName_MakeFilter(&filter, type, 1))
            return -1;
        std::snprintf(path_, sizeof path_, "%s", start.c_str());
        const int chosen = FileName_GetFileName(nullptr, path_, filter, save, 0, noOverwrite, 1);
        ALLOCPTR(&filter, 0, 0);
        return chosen;
    }

    std::string dir_;
    char path_[256] = "";
};

// Each kind gives one pair, a shown text and its pattern. Kind 42 does not exist: the call still
// succeeds, with an empty list, or with just the all-files pair when that is asked for.
TEST_F(FileNameTest, FixedKindsMakeTheirPairs)
{
    const std::string all = "Tous fichiers (*.*)";
    struct Case {
        int type;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {FILENAME_ENV, {Product() + " (*.ENV)", "*.ENV"}},
        {FILENAME_AUTOSAVE, {Product() + " (*.VMW)", "*.VMW"}},
        {FILENAME_ACC, {"Acc\xe9l\xe9rateurs (*.ACC)", "*.ACC"}},
        {FILENAME_REC, {"Record (*.REC)", "*.REC"}},
        {FILENAME_POV, {"Point de vue (*.POV)", "*.POV"}},
        {FILENAME_BIB, {"Biblioth\xe8ques (*.BIB)", "*.BIB"}},
        {FILENAME_PAL, {"Palettes (*.PAL)", "*.PAL"}},
        {FILENAME_LENS, {"ClicView (*.CVW)", "*.CVW"}},
        {42, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.texts, MakeList(c.type, 0));
        std::vector<std::string> withAll = c.texts;
        // The all-files pair has to come last, after the kind's own pair, because the dialog
        // answers with the pair's position in the list.
        withAll.insert(withAll.end(), {all, "*.*"});
        EXPECT_EQ(withAll, MakeList(c.type, 1));
    }
}

TEST_F(FileNameTest, OpenAndSaveListsFollowThePlugIns)
{
    const std::string native = Product() + " (*.VMW)";
    const std::string all = "Tous fichiers (*.*)";
    // The folder is still empty, so this shows what the program offers by itself: opening knows
    // the native type alone, saving adds the bitmap.
    Init_LoadPlugInsFrom(dir_.c_str());  // none
    EXPECT_EQ((std::vector<std::string>{native, "*.VMW", all, "*.*"}), MakeList(FILENAME_OPEN, 1));
    EXPECT_EQ((std::vector<std::string>{native, "*.VMW", "Bitmap (*.BMP)", "*.BMP", all, "*.*"}),
              MakeList(FILENAME_SAVE, 1));

    // With plug-ins loaded their types stand between the program's own and the all-files pair.
    // Readers show up in the open list and writers in the save list, which is why "Texte" is in
    // both and "NatifMac" only in the first. The 79 D's are a description that fills its field up
    // to the closing zero.
    Init_LoadPlugInsFrom(VELMORA_SHELL_PLUGIN_DIR);
    EXPECT_EQ((std::vector<std::string>{native, "*.VMW", "Texte (*.TXT)", "*.TXT", "Triplets XYZ (*.GEO)", "*.GEO",
                                        "NatifMac (*.MAC)", "*.MAC", all, "*.*"}),
              MakeList(FILENAME_OPEN, 1));
    EXPECT_EQ((std::vector<std::string>{native, "*.VMW", "Bitmap (*.BMP)", "*.BMP", "Texte (*.TXT)", "*.TXT",
                                        std::string(79, 'D') + " (*.LNG)", "*.LNG"}),
              MakeList(FILENAME_SAVE, 0));
}

TEST_F(FileNameTest, ManyLongPlugInTextsDoNotOverrunTheList)
{
    // Forty readers with full-length texts need far more than the usual block.
    const int n = 40;
    ASSERT_TRUE(ALLOCPTR(&pFilterRead, 0, n * static_cast<int>(sizeof(PluginRecord))));
    iNbFilterRead = n;
    for (int i = 0; i < n; i++) {
        // Both fields are filled except for their last byte, which must stay zero to end the text.
        std::memset(pFilterRead[i].szDescription, 'a' + i % 26, PLUGIN_NAME_LEN - 1);
        std::memset(pFilterRead[i].szExtension, 'E', PLUGIN_NAME_LEN - 1);
    }
    const std::vector<std::string> texts = MakeList(FILENAME_OPEN, 1);
    // Forty readers plus the native and all-files pairs make 42 pairs, or 84 texts. The last
    // reader's pattern is text 2 * 40 + 1 = 81, just before the closing pair, so a list cut short
    // or overrun in its last entries shows here.
    ASSERT_EQ(2u * (n + 2), texts.size());
    EXPECT_EQ("*." + std::string(79, 'E'), texts[2 * n + 1]);
    EXPECT_EQ("*.*", texts.back());
}

TEST_F(FileNameTest, DialogStartsInThePathsFolderAndReturnsTheChosenType)
{
    Touch("doc.vmw");
    Touch("plan.VMW");
    struct Case {
        const char* name;
        int save, noOverwrite;
        COMMDLGANSWER answer;
        int reply;  // to the overwrite question, 0 when none is expected
        int chosen;
        const char* result;
    };
    // No plug-ins are loaded here, so the save list is native (1), bitmap (2) and all files (3).
    // An answer with type 0 leaves the first type chosen, and one without a name keeps the
    // proposed "dessin.txt". Type 2 thus turns it into "dessin.BMP".
    const Case cases[] = {
        // Default extension from the first pattern; open finds the name on disk.
        {"open", 0, 0, {FALSE, 0, "doc", 0, nullptr, nullptr, 0, 0, 0, 0, 0}, 0, 1, "doc.vmw"},
        {"cancel", 0, 0, {TRUE, 0, nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}, 0, 0, nullptr},
        // Another type retypes the name's extension, or adds it.
        {"retype", 1, 0, {FALSE, 2, nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}, 0, 2, "dessin.BMP"},
        // All files names no extension: the name stays as typed.
        {"all files", 1, 0, {FALSE, 3, nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}, 0, 3, "dessin.txt"},
        {"asked, no", 1, 0, {FALSE, 0, "plan.VMW", 0, nullptr, nullptr, 0, 0, 0, 0, 0}, IDNO, 0, nullptr},
        {"asked, yes", 1, 0, {FALSE, 0, "plan.VMW", 0, nullptr, nullptr, 0, 0, 0, 0, 0}, IDYES, 1, "plan.VMW"},
        {"not asked", 1, 1, {FALSE, 0, "plan.VMW", 0, nullptr, nullptr, 0, 0, 0, 0, 0}, 0, 1, "plan.VMW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int boxes = Headless_MessageBoxCount();
        Answer(c.answer);
        if (c.reply)
            Headless_QueueMessageBoxAnswer(c.reply);
        // The start path ends in a backslash and a name, while chosen paths come back with "/".
        // After a cancel or a refused overwrite path_ must still be the start path, backslash
        // included.
        const std::string start = dir_ + "\\dessin.txt";
        // Picks the save list when save is 1 and the autosave list when it is 0. The latter has
        // the native pattern first, so the typed "doc" becomes a .VMW name, which is then matched
        // with "doc.vmw" on disk.
        EXPECT_EQ(c.chosen, Run(FILENAME_SAVE * c.save + FILENAME_AUTOSAVE * !c.save, start, c.save, c.noOverwrite));
        EXPECT_EQ(c.result ? dir_ + "/" + c.result : start, std::string(path_));
        EXPECT_EQ(boxes + (c.reply ? 1 : 0), Headless_MessageBoxCount());
        // The lock has to be lifted on every way out, a cancel and a refused overwrite included,
        // or the interface would stay blocked.
        EXPECT_EQ(0, bFlag[XMODE_MODAL]);
    }

    // Without a folder the name is proposed in the default folder; a name
    // without a dot gets the chosen type's extension.
    COMMDLGANSWER retype{};
    retype.filterIndex = 2;
    Answer(retype);
    EXPECT_EQ(2, Run(FILENAME_SAVE, "Nouveau", 1));
    const std::string result = path_;
    EXPECT_EQ('/', result[0]);
    EXPECT_EQ("/Nouveau.BMP", result.substr(result.size() - 12));

    EXPECT_EQ(0, Run(FILENAME_SAVE, dir_ + "/x", 2)) << "no such mode";
}

// What the user sees while the dialog is up.
struct Seen {
    std::string title;
    // Starts at -1, which equals neither lock value, so a case fails if the hook never ran.
    int lockedFlag = -1;
};

// Runs from the idle hook, while the dialog is up and waiting, since title and lock can be seen
// only then. The cancel is posted, so the dialog handles it after this function has returned.
void LookAndCancel(void* context)
{
    auto* seen = static_cast<Seen*>(context);
    HWND dlg = GetActiveWindow();
    char title[64] = "";
    GetWindowText(dlg, title, sizeof title);
    seen->title = title;
    seen->lockedFlag = bFlag[XMODE_MODAL];
    PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(FileNameTest, DialogIsTitledAndLocksTheInterface)
{
    struct Case {
        int save, autoTitle, lock;
        const char* title;
    };
    // The automatic title replaces the save title and does not depend on the lock. The middle case
    // asks for no lock and must find the flag still clear while the dialog is open.
    const Case cases[] = {{0, 0, 1, "Ouvrir"}, {1, 0, 0, "Enregistrer sous"}, {1, 1, 1, "Sauvegarde Automatique"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Seen seen;
        Headless_SetIdleHook(LookAndCancel, &seen);
        char* filter = nullptr;
        ASSERT_EQ(1, FileName_MakeFilter(&filter, FILENAME_PAL, 1));
        std::snprintf(path_, sizeof path_, "%s/a.pal", dir_.c_str());
        EXPECT_EQ(0, FileName_GetFileName(nullptr, path_, filter, c.save, c.autoTitle, 0, c.lock));
        // The hook holds a pointer to this round's seen, so it is taken off before that variable
        // goes out of scope.
        Headless_SetIdleHook(nullptr, nullptr);
        ALLOCPTR(&filter, 0, 0);
        EXPECT_EQ(c.title, seen.title);
        EXPECT_EQ(c.lock, seen.lockedFlag);
        EXPECT_EQ(0, bFlag[XMODE_MODAL]);
    }
}

TEST_F(FileNameTest, HookCentresTheDialogOnTheScreenWithoutResizingIt)
{
    HWND frame =
        CreateWindowEx(0, "Static", "", WS_POPUP | WS_VISIBLE, 5, 7, 300, 200, nullptr, nullptr, nullptr, nullptr);
    // As in an Explorer-style file dialog, the hook's window is a child of the real dialog. The
    // hook must move the notification's sender, the frame, and not the window it is called with.
    HWND hook = CreateWindowEx(0, "Static", "", WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(frame && hook);
    OPENFILENAME ofn{};
    OFNOTIFY note{};
    note.hdr.hwndFrom = frame;
    note.hdr.code = CDN_INITDONE;
    note.lpOFN = &ofn;
    FileName_HookProc(hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
    RECT r{};
    GetWindowRect(frame, &r);
    EXPECT_EQ(300, r.right - r.left);
    EXPECT_EQ(200, r.bottom - r.top);
    // One pixel of tolerance, because halving an odd difference rounds.
    EXPECT_NEAR(GetSystemMetrics(SM_CXSCREEN) / 2, (r.left + r.right) / 2, 1);
    EXPECT_NEAR(GetSystemMetrics(SM_CYSCREEN) / 2, (r.top + r.bottom) / 2, 1);
    DestroyWindow(frame);
}

// The name field as a save dialog holds it, for the hook's retyping.
const char* typedName = "";
LRESULT CALLBACK FakeSaveDialog(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // For CDM_GETSPEC wParam is the size of the buffer and lParam its address. The other messages
    // get the default treatment.
    if (msg == CDM_GETSPEC) {
        std::snprintf(reinterpret_cast<char*>(lParam), wParam, "%s", typedName);
        return LRESULT(std::strlen(typedName));
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(FileNameTest, AnotherTypeRetypesTheNamesOwnExtension)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = FakeSaveDialog;
    wc.lpszClassName = "FakeSaveDialog";
    WNDCLASS existing;
    // The class stays registered for the whole process, so a second run of the test cannot
    // register it again and accepts the existing one.
    ASSERT_TRUE(RegisterClass(&wc) || GetClassInfo(nullptr, "FakeSaveDialog", &existing));
    HWND frame = CreateWindowEx(0, "FakeSaveDialog", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    HWND hook = CreateWindowEx(0, "Static", "", WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD, 0, 0, 100, 12, frame, nullptr, nullptr, nullptr);
    // The literal ends in one written zero and the compiler adds another, which together close the
    // list. Index 2 counts pairs from 1 and so names the palettes.
    const char list[] = "Texte (*.TXT)\0*.TXT\0Palettes (*.PAL)\0*.PAL\0";
    OPENFILENAME ofn{};
    ofn.lpstrFilter = list;
    ofn.nFilterIndex = 2;
    ofn.lCustData = 1;
    OFNOTIFY note{};
    note.hdr.hwndFrom = frame;
    note.hdr.code = CDN_TYPECHANGE;
    note.lpOFN = &ofn;
    struct Case {
        const char* typed;
        const char* retyped;
    };
    // Only a dot after the last separator starts an extension: in "v1.2/plan" the dot belongs to
    // the folder, so ".PAL" is added and nothing is cut. Both kinds of slash count as separators.
    const Case cases[] = {
        {"x.txt", "x.PAL"}, {"x", "x.PAL"}, {"v1.2/plan", "v1.2/plan.PAL"}, {"v1.2\\x.txt", "v1.2\\x.PAL"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typedName = c.typed;
        FileName_HookProc(hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&note));
        char text[64] = "";
        GetWindowText(edit, text, sizeof text);
        EXPECT_STREQ(c.retyped, text);
    }
    DestroyWindow(frame);
}

}  // namespace
