// The common dialogs on the headless backend: the file dialog's hook sees its
// notifications in order and can retype the extension, the existence checks
// and the overwrite question hold, a pipe or a device is no file to choose,
// colour and printer settings come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/services/printing.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/not_files.h"

namespace {

// Codes of the WM_NOTIFY messages that programHook received, in order of arrival. The hook reports
// to the test through this list and gFrameAtInit; SetUp empties only the list.
std::vector<UINT> gNotifications;
// The dialog's window rectangle, read back after the hook has moved it. It stays all zero until a
// CDN_INITDONE arrives.
RECT gFrameAtInit{};

// EnumChildWindows callback that stores the first child of class Edit through `out`. With no match
// nothing is stored, so the caller must start with a null handle.
BOOL CALLBACK findEdit(HWND hwnd, LPARAM out)
{
    char cls[32];
    GetClassName(hwnd, cls, sizeof cls);
    // Window class names ignore case, hence strcasecmp.
    if (strcasecmp(cls, "Edit") == 0) {
        *reinterpret_cast<HWND*>(out) = hwnd;
        // FALSE ends the enumeration, so a later edit control cannot overwrite the first.
        return FALSE;
    }
    return TRUE;
}

// A hook as the program writes it: centre the dialog when it is ready, and in
// save dialogs put the chosen type's extension on the name.
UINT_PTR CALLBACK programHook(HWND hook, UINT msg, WPARAM, LPARAM lParam)
{
    // Kept between calls because only WM_INITDIALOG carries the caller's structure in lParam. It
    // points at the caller's own OPENFILENAME, so it is good only while that dialog call runs.
    static const OPENFILENAME* ofn = nullptr;
    if (msg == WM_INITDIALOG)
        ofn = reinterpret_cast<const OPENFILENAME*>(lParam);
    if (msg != WM_NOTIFY)
        return 0;
    const auto* n = reinterpret_cast<const OFNOTIFY*>(lParam);
    gNotifications.push_back(n->hdr.code);
    // An Explorer-style hook is given a child window of the dialog. Moving the window and asking
    // for the name must go to the parent.
    HWND dialog = GetParent(hook);
    if (n->hdr.code == CDN_INITDONE) {
        RECT r;
        GetWindowRect(dialog, &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        // Half the screen less half the dialog: on a screen 800 wide, a dialog 300 wide starts at
        // 400 - 150 = 250. SWP_NOSIZE makes the two zero sizes count for nothing.
        SetWindowPos(dialog, nullptr, GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2,
                     GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        GetWindowRect(dialog, &gFrameAtInit);
    } else if (n->hdr.code == CDN_TYPECHANGE && ofn && ofn->lCustData) {
        char name[MAX_PATH] = {};
        SendMessage(dialog, CDM_GETSPEC, MAX_PATH, reinterpret_cast<LPARAM>(name));
        HWND edit = nullptr;
        EnumChildWindows(dialog, findEdit, reinterpret_cast<LPARAM>(&edit));
        if (!name[0] || !edit)
            return 0;
        // The index-th pattern of the list, without its star.
        const char* pattern = n->lpOFN->lpstrFilter;
        // The filter is a run of description and pattern pairs, each string ending in a zero, and
        // nFilterIndex counts from 1. Each pass skips one whole pair. With index 2 in kSaveFilter,
        // one pass goes over "Texte (*.TXT)" and "*.TXT" and stops at "Palettes (*.PAL)"; the step
        // after the loop then skips that description and reaches "*.PAL". The index must name a
        // pair in the list.
        for (DWORD i = 1; i < n->lpOFN->nFilterIndex; ++i)
            pattern += std::strlen(pattern) + 1 + std::strlen(pattern + std::strlen(pattern) + 1) + 1;
        pattern += std::strlen(pattern) + 1;
        std::string retyped = name;
        // Only the last extension goes: "dessin.txt" becomes "dessin", "a.b.txt" becomes "a.b",
        // and a name without a dot stays whole.
        if (const size_t dot = retyped.find_last_of('.'); dot != std::string::npos)
            retyped.erase(dot);
        // One character on from "*.PAL" is ".PAL", so the dot comes from the pattern and "dessin"
        // becomes "dessin.PAL".
        retyped += pattern + 1;
        SetWindowText(edit, retyped.c_str());
    }
    return 0;
}

// Gives each test an empty folder and a zeroed name buffer. A test fills a structure with
// fileDialog, queues the user's answer or sets an idle hook, and only then calls the dialog, which
// is modal and returns with the outcome already decided. Results are read from file_ and from the
// structure itself.
class CommDlgTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        gNotifications.clear();
        // The process id keeps two runs at the same time apart. Tests of one process share the
        // path, so TearDown has to remove it before the next SetUp.
        dir_ = ::testing::TempDir() + "commdlg_" + std::to_string(getpid());
        mkdir(dir_.c_str(), 0700);
        // On entry the buffer holds the name the dialog proposes, so a zeroed one proposes
        // nothing.
        std::memset(file_, 0, sizeof file_);
    }
    void TearDown() override
    {
        // Removes the whole tree, because tests leave files, a subfolder and pipes behind.
        std::system(("rm -rf '" + dir_ + "'").c_str());
        HeadlessTest::TearDown();
    }
    // The structure returned points into the fixture and at `filter`, which must outlive the
    // dialog call. Dialogs of one test share file_, so the name one leaves there is the next one's
    // proposal. Fields not set here, such as lpstrDefExt, are null.
    OPENFILENAME fileDialog(const char* filter, DWORD flags)
    {
        OPENFILENAME ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFilter = filter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file_;
        ofn.nMaxFile = sizeof file_;
        ofn.lpstrInitialDir = dir_.c_str();
        ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | flags;
        return ofn;
    }
    static void answer(COMMDLGANSWER a) { CommDlg_QueueAnswer(&a); }
    void touch(const std::string& name) const { std::ofstream(dir_ + "/" + name) << "x"; }

    std::string dir_;
    char file_[256];
};

// The list must end with an empty string: the zero written last closes "*.PAL", and the literal's
// own terminator is the second one.
constexpr char kSaveFilter[] = "Texte (*.TXT)\0*.TXT\0Palettes (*.PAL)\0*.PAL\0";

TEST_F(CommDlgTest, HookSeesInitDoneThenTypeChangeAndRetypesTheExtension)
{
    std::strcpy(file_, "dessin.txt");
    OPENFILENAME ofn = fileDialog(kSaveFilter, OFN_ENABLEHOOK | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
    ofn.lpfnHook = programHook;
    ofn.lCustData = 1;  // a save dialog, for the hook
    ofn.lpstrDefExt = "TXT";
    COMMDLGANSWER a{};
    // The answer changes the type and gives no name, so "dessin.txt" from file_ stays in the field
    // for the hook to retype.
    a.filterIndex = 2;
    answer(a);
    ASSERT_TRUE(GetSaveFileName(&ofn));
    ASSERT_GE(gNotifications.size(), 2u);
    EXPECT_EQ(CDN_INITDONE, gNotifications[0]);
    EXPECT_EQ(CDN_TYPECHANGE, gNotifications[1]);
    EXPECT_EQ(dir_ + "/dessin.PAL", std::string(file_));
    EXPECT_EQ(2u, ofn.nFilterIndex);
    // Both offsets count from the start of file_: nFileExtension to the character after the dot,
    // nFileOffset to the one after the last slash.
    EXPECT_STREQ("PAL", file_ + ofn.nFileExtension);
    EXPECT_STREQ("dessin.PAL", file_ + ofn.nFileOffset);
    const int cx = (gFrameAtInit.left + gFrameAtInit.right) / 2, cy = (gFrameAtInit.top + gFrameAtInit.bottom) / 2;
    EXPECT_NEAR(GetSystemMetrics(SM_CXSCREEN) / 2, cx, 1) << "centred by the hook";
    EXPECT_NEAR(GetSystemMetrics(SM_CYSCREEN) / 2, cy, 1);
}

TEST_F(CommDlgTest, OpenChecksExistenceAndAddsTheDefaultExtension)
{
    touch("doc.vmw");
    constexpr char filter[] = "Velmora NT (*.VMW)\0*.VMW\0Tous fichiers (*.*)\0*.*\0";
    struct Case {
        const char* typed;
        bool accepted;
        // Null for a refused name, so it may be read only in the accepted branch.
        const char* result;
    };
    const Case cases[] = {
        {"doc", true, "doc.vmw"},      // default extension, then the name as it is on disk
        {"DOC.VMW", true, "doc.vmw"},  // without regard to case
        {"absent.vmw", false, nullptr},
        {"nofolder/doc.vmw", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The count runs on from one case to the next, so each case compares with its own starting
        // value.
        const int boxes = Headless_MessageBoxCount();
        OPENFILENAME ofn = fileDialog(filter, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
        ofn.lpstrDefExt = "VMW";
        COMMDLGANSWER a{};
        a.fileName = c.typed;
        answer(a);
        EXPECT_EQ(c.accepted, GetOpenFileName(&ofn) != FALSE);
        if (c.accepted) {
            EXPECT_EQ(dir_ + "/" + c.result, std::string(file_));
            EXPECT_EQ(boxes, Headless_MessageBoxCount());
        } else {
            EXPECT_EQ(boxes + 1, Headless_MessageBoxCount()) << "the user is told why";
        }
    }
    COMMDLGANSWER cancel{};
    cancel.cancel = TRUE;
    answer(cancel);
    OPENFILENAME ofn = fileDialog(filter, 0);
    EXPECT_FALSE(GetOpenFileName(&ofn));
}

// A pipe chosen in a dialog went to whoever asked, who then waited on it for
// good (a palette, a library, a picture). The dialogs refuse a pipe, a
// socket or a device, as Windows refuses its device names, and stay open.
TEST_F(CommDlgTest, APipeASocketOrADeviceIsNoFileToChoose)
{
    constexpr char filter[] = "Velmora NT (*.VMW)\0*.VMW\0";
    for (const vtest::NotAFile& other : vtest::MakeNotFiles(dir_, "plan", ".vmw")) {
        for (bool save : {false, true}) {
            SCOPED_TRACE(std::string(other.kind) + (save ? " save" : " open"));
            const int boxes = Headless_MessageBoxCount();
            OPENFILENAME ofn = fileDialog(filter, OFN_FILEMUSTEXIST | OFN_OVERWRITEPROMPT);
            COMMDLGANSWER a{};
            // Skips the folder and the slash after it, leaving the bare name a user would type.
            // The pointer goes into other.path, which outlives the dialog call.
            a.fileName = other.path.c_str() + dir_.size() + 1;
            answer(a);
            EXPECT_FALSE(save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn));
            // Exactly one box, so a save must not add the overwrite question to the refusal. This
            // one is an ASSERT because the next check reads the new box, whose index is the old
            // count.
            ASSERT_EQ(boxes + 1, Headless_MessageBoxCount());
            EXPECT_EQ(other.path + "\nCe n'est pas un fichier ordinaire, mais un tube, un p\xE9riph\xE9rique ou un "
                                   "socket.\nChoisissez un autre fichier.",
                      Headless_MessageBoxText(boxes));
        }
    }
}

// As the save dialog does on Windows: a name typed without an extension
// takes the chosen type's extension, or the default one when the type names
// none; a typed extension stays.
TEST_F(CommDlgTest, ATypedNameWithoutExtensionTakesTheChosenTypesExtension)
{
    constexpr char filter[] = "Velmora NT (*.VMW)\0*.VMW\0Texte (*.TXT)\0*.TXT\0"
                              "Images (*.BMP;*.DIB)\0*.BMP;*.DIB\0Tous fichiers (*.*)\0*.*\0";
    struct Case {
        int type;
        const char* typed;
        const char* saved;
    };
    // Type 3 lists two patterns and the first one counts, giving BMP. Type 4 is "*.*", which names
    // no extension, so the default VMW is used. The last row keeps its .dat although type 2 is
    // TXT.
    const Case cases[] = {
        {1, "plan", "plan.VMW"}, {2, "plan", "plan.TXT"},     {3, "plan", "plan.BMP"},
        {4, "plan", "plan.VMW"}, {2, "plan.dat", "plan.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.typed);
        OPENFILENAME ofn = fileDialog(filter, OFN_PATHMUSTEXIST);
        ofn.lpstrDefExt = "VMW";
        COMMDLGANSWER a{};
        a.filterIndex = c.type;
        a.fileName = c.typed;
        answer(a);
        ASSERT_TRUE(GetSaveFileName(&ofn));
        EXPECT_EQ(dir_ + "/" + c.saved, std::string(file_));
        EXPECT_EQ(DWORD(c.type), ofn.nFilterIndex);
    }
    // Without a default extension nothing is added, as on Windows.
    OPENFILENAME bare = fileDialog(filter, OFN_PATHMUSTEXIST);
    COMMDLGANSWER a{};
    a.filterIndex = 2;
    a.fileName = "plan";
    answer(a);
    ASSERT_TRUE(GetSaveFileName(&bare));
    EXPECT_EQ(dir_ + "/plan", std::string(file_));
}

TEST_F(CommDlgTest, SaveAsksBeforeReplacingAndReportsAShortBuffer)
{
    touch("plan.TXT");
    // The file exists in both passes, since the dialog only chooses a name and writes nothing.
    // Each reply must be queued before the call that asks the question.
    for (int reply : {IDNO, IDYES}) {
        SCOPED_TRACE(reply);
        OPENFILENAME ofn = fileDialog(kSaveFilter, OFN_OVERWRITEPROMPT);
        COMMDLGANSWER a{};
        a.fileName = "plan.TXT";
        answer(a);
        Headless_QueueMessageBoxAnswer(reply);
        EXPECT_EQ(reply == IDYES, GetSaveFileName(&ofn) != FALSE);
    }
    // Without the question, an existing file is simply chosen.
    const int boxes = Headless_MessageBoxCount();
    OPENFILENAME quiet = fileDialog(kSaveFilter, 0);
    COMMDLGANSWER a{};
    a.fileName = "plan.TXT";
    answer(a);
    EXPECT_TRUE(GetSaveFileName(&quiet));
    EXPECT_EQ(boxes, Headless_MessageBoxCount());

    OPENFILENAME tiny = fileDialog(kSaveFilter, 0);
    // The folder's own name starts with the eight characters "commdlg_", so no full path in it can
    // fit.
    tiny.nMaxFile = 8;
    answer(a);
    EXPECT_FALSE(GetSaveFileName(&tiny));
}

// Reads the entries in display order. LB_GETTEXT takes no length, so the buffer has to hold the
// longest entry; MAX_PATH does for file names. An error from LB_GETCOUNT is negative and gives an
// empty result.
std::vector<std::string> listItems(HWND list)
{
    std::vector<std::string> items;
    const auto n = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[MAX_PATH] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

// What a user does in the open dialog: look at the list, pick another type,
// double-click a file. The controls' notifications are posted, as input comes.
struct UserSession {
    std::vector<std::string> firstList, secondList;
    // Calls of actAsUser that found the dialog's controls so far; 0 means the type has not been
    // changed yet.
    int step = 0;
};

// Runs as the idle hook while GetOpenFileName is still in its modal loop. The first call notes the
// list and changes the type, then returns so that the posted message can be handled; the next call
// sees the refilled list and picks the file.
void actAsUser(void* context)
{
    auto* user = static_cast<UserSession*>(context);
    HWND dlg = GetActiveWindow();
    HWND list = GetDlgItem(dlg, lst1);
    HWND types = GetDlgItem(dlg, cmb1);
    // Without its controls the dialog is cancelled, so the test fails instead of waiting for ever.
    if (!list || !types) {
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    if (user->step++ == 0) {
        user->firstList = listItems(list);
        // Entry 1 counts from zero and is filter index 2. CB_SETCURSEL sends no CBN_SELCHANGE
        // itself, so the notification is posted by hand.
        SendMessage(types, CB_SETCURSEL, 1, 0);
        PostMessage(dlg, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
        return;
    }
    user->secondList = listItems(list);
    // A plain index into the list, 2 when the entries are "[..]", "[sub]" and "notes.txt". If the
    // file is absent it equals the size, which is past the last entry.
    const auto at = std::find(user->secondList.begin(), user->secondList.end(), "notes.txt") - user->secondList.begin();
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(lst1, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
}

TEST_F(CommDlgTest, UserPicksTypeAndFileFromTheLists)
{
    touch("doc.vmw");
    touch("notes.txt");
    // The subfolder must show under both types: the filter narrows files, not folders.
    mkdir((dir_ + "/sub").c_str(), 0700);
    constexpr char filter[] = "Velmora NT (*.VMW)\0*.VMW\0Texte (*.TXT)\0*.TXT\0";
    OPENFILENAME ofn = fileDialog(filter, OFN_FILEMUSTEXIST);
    UserSession user;
    Headless_SetIdleHook(actAsUser, &user);
    const BOOL ok = GetOpenFileName(&ofn);
    // Taken off before the ASSERT, which leaves the test at once when it fails; the hook would
    // otherwise keep a pointer to the dead `user`.
    Headless_SetIdleHook(nullptr, nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ((std::vector<std::string>{"[..]", "[sub]", "doc.vmw"}), user.firstList);
    EXPECT_EQ((std::vector<std::string>{"[..]", "[sub]", "notes.txt"}), user.secondList);
    EXPECT_EQ(dir_ + "/notes.txt", std::string(file_));
    EXPECT_EQ(2u, ofn.nFilterIndex);
}

// Ctrl+S, a name typed at once, Enter: the keys go to the name field and the
// typed name replaces the one proposed.
void typeNameAndEnter(void* context)
{
    auto* typed = static_cast<int*>(context);
    // The hook may run again while the dialog works through the keys; only the first call types.
    if ((*typed)++ != 0)
        return;
    Headless_TypeText("plan");
    Headless_KeyPress(VK_RETURN);
}

TEST_F(CommDlgTest, TypedNameReplacesTheProposedOneWithoutAClick)
{
    // A proposal with a star in it: were the typed text added to it instead of replacing it, the
    // result could not be plan.VMW.
    std::strcpy(file_, "*.VMW");
    constexpr char filter[] = "Velmora NT (*.VMW)\0*.VMW\0";
    OPENFILENAME ofn = fileDialog(filter, OFN_OVERWRITEPROMPT);
    ofn.lpstrDefExt = "VMW";
    int typed = 0;
    Headless_SetIdleHook(typeNameAndEnter, &typed);
    const BOOL ok = GetSaveFileName(&ofn);
    Headless_SetIdleHook(nullptr, nullptr);
    ASSERT_TRUE(ok);
    EXPECT_EQ(dir_ + "/plan.VMW", std::string(file_));
}

TEST_F(CommDlgTest, ColourComesBackAndCancelKeepsIt)
{
    COLORREF custom[16] = {};
    CHOOSECOLOR cc{};
    cc.lStructSize = sizeof cc;
    cc.rgbResult = RGB(10, 20, 30);
    cc.lpCustColors = custom;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    COMMDLGANSWER a{};
    a.color = RGB(200, 100, 50);
    answer(a);
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(RGB(200, 100, 50), cc.rgbResult);
    a.cancel = TRUE;
    // A colour unlike the one held, so that taking it over despite the cancel would show.
    a.color = RGB(1, 2, 3);
    answer(a);
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_EQ(RGB(200, 100, 50), cc.rgbResult);
}

// DEVNAMES stores its strings behind itself and gives their offsets from its own start. The name
// is copied before the unlock, so the result does not depend on the block.
std::string deviceOf(HGLOBAL devNames)
{
    const auto* dn = static_cast<const DEVNAMES*>(GlobalLock(devNames));
    std::string device = reinterpret_cast<const char*>(dn) + dn->wDeviceOffset;
    GlobalUnlock(devNames);
    return device;
}

TEST_F(CommDlgTest, PrintDefaultsWithoutWindowAndPrinterDc)
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    // PD_RETURNDEFAULT shows no dialog and needs both handles null, which the zeroed structure
    // provides.
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    ASSERT_TRUE(PrintDlg(&pd));
    ASSERT_NE(nullptr, pd.hDevMode);
    ASSERT_NE(nullptr, pd.hDevNames);
    ASSERT_NE(nullptr, pd.hDC);
    char def[64];
    ASSERT_TRUE(Printer_GetDefault(def, sizeof def));
    EXPECT_EQ(def, deviceOf(pd.hDevNames));
    const auto* dm = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(DMPAPER_A4, dm->dmPaperSize);
    EXPECT_EQ(DMORIENT_PORTRAIT, dm->dmOrientation);
    GlobalUnlock(pd.hDevMode);
    int width = 0;
    EXPECT_TRUE(vplat::printerDeviceCaps(pd.hDC, HORZRES, &width));
    EXPECT_EQ(2480, width);
    // The printing service is told while the handle still stands, before DeleteDC ends it.
    vplat::printerDeleted(pd.hDC);
    DeleteDC(pd.hDC);

    // Defaults are only given into empty blocks.
    pd.Flags = PD_RETURNDEFAULT;
    EXPECT_FALSE(PrintDlg(&pd));
    // The caller owns both blocks, and the refused call above leaves them to be freed here.
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

TEST_F(CommDlgTest, PrintDialogReturnsRangeCopiesAndPdfFile)
{
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_NOSELECTION;
    pd.nMinPage = 1;
    pd.nMaxPage = 4;
    pd.nFromPage = 1;
    pd.nToPage = 4;
    const std::string pdf = dir_ + "/vue.pdf";
    COMMDLGANSWER a{};
    a.printer = "PDF";
    a.outputFile = pdf.c_str();
    a.fromPage = 2;
    a.toPage = 9;  // beyond the last page: kept to it
    a.copies = 2;
    answer(a);
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_TRUE(pd.Flags & PD_PAGENUMS);
    EXPECT_EQ(2, pd.nFromPage);
    EXPECT_EQ(4, pd.nToPage);
    EXPECT_EQ(2, pd.nCopies);
    const auto* dn = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
    EXPECT_STREQ("PDF", reinterpret_cast<const char*>(dn) + dn->wDeviceOffset);
    EXPECT_EQ(pdf, reinterpret_cast<const char*>(dn) + dn->wOutputOffset);
    GlobalUnlock(pd.hDevNames);

    // Print set-up on the same blocks: landscape A3.
    pd.Flags = PD_PRINTSETUP;
    COMMDLGANSWER setup{};
    setup.paperSize = DMPAPER_A3;
    setup.orientation = DMORIENT_LANDSCAPE;
    answer(setup);
    ASSERT_TRUE(PrintDlg(&pd));
    // Locked again through pd, because PrintDlg may replace the blocks it is handed.
    const auto* dm = static_cast<const DEVMODE*>(GlobalLock(pd.hDevMode));
    EXPECT_EQ(DMPAPER_A3, dm->dmPaperSize);
    EXPECT_EQ(DMORIENT_LANDSCAPE, dm->dmOrientation);
    GlobalUnlock(pd.hDevMode);
    EXPECT_EQ("PDF", deviceOf(pd.hDevNames)) << "the printer stays";
    GlobalFree(pd.hDevMode);
    GlobalFree(pd.hDevNames);
}

TEST_F(CommDlgTest, PageSetupDefaultsInBothUnits)
{
    struct Case {
        DWORD flags;
        LONG width, height;
    };
    // A4 in hundredths of a millimetre, then in thousandths of an inch with the fraction dropped:
    // 21000 / 2.54 = 8267.7 gives 8267, and 29700 / 2.54 = 11692.9 gives 11692.
    const Case cases[] = {
        {PSD_RETURNDEFAULT, 21000, 29700},
        {PSD_RETURNDEFAULT | PSD_INTHOUSANDTHSOFINCHES, 8267, 11692},
    };
    for (const Case& c : cases) {
        PAGESETUPDLG psd{};
        psd.lStructSize = sizeof psd;
        psd.Flags = c.flags;
        ASSERT_TRUE(PageSetupDlg(&psd));
        EXPECT_EQ(c.width, psd.ptPaperSize.x);
        EXPECT_EQ(c.height, psd.ptPaperSize.y);
        EXPECT_NE(nullptr, psd.hDevNames);
        // Each pass starts from a zeroed structure and gets new blocks, so they are freed inside
        // the loop.
        GlobalFree(psd.hDevMode);
        GlobalFree(psd.hDevNames);
    }
}

}  // namespace
