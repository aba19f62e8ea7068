// The help: stripping pages, the search with its folds, the hit lines and
// their context, the marked copy, and the browser started on a page.
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "skarnel/skarnel.h"

#include "shell/command.h"
#include "shell/help.h"
#include "shell/prefs.h"

#include "tests/model/boxes_shown.h"
#include "tests/model/dialog_script.h"
#include "tests/shell/program_fixture.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using coretest::DialogScript;
using coretest::ItemText;

// Reads the hit list, item 1002, line by line. LB_GETTEXT is not told the size of the buffer, so
// 512 bytes must be enough for the longest line a test produces.
std::vector<std::string> ListLines(HWND dialog)
{
    std::vector<std::string> out;
    HWND list = GetDlgItem(dialog, 1002);
    const int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        char line[512] = "";
        SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(line));
        out.push_back(line);
    }
    return out;
}

// Gives each test its own help folder, user folder and search options, and puts the process-wide
// settings back afterwards. The dialog tests share these item numbers: 1000 is the search text,
// 1001 the button that starts and stops, 1002 the hit list, 1009 the sentence and 1010 the
// progress text.
class HelpTest : public vtest::HeadlessTest {
  protected:
    coretest::ModelBoxesShown boxesShown;  // the error helpers' boxes are looked at
    void SetUp() override
    {
        HeadlessTest::SetUp();
        ASSERT_EQ(Skarnel_Init(), 1);
        // A user and a program folder of the test's own: the program data
        // folder (where the marked copy goes) is root/data.
        user = std::make_unique<vtest::FreshUser>();
        ASSERT_FALSE(user->home().empty());
        root = user->home();
        fs::create_directories(root / "program" / "help");
        Help_SetProgramFolder((root / "program").c_str());
        // PATH belongs to the whole process and some tests replace it. It is kept here for
        // TearDown, and getenv may return null, which a std::string cannot take.
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        bHelpMatchCase = bHelpMatchAccents = 0;
        szBrowserCommand[0] = 0;
    }
    void TearDown() override
    {
        Help_SetProgramFolder(nullptr);
        setenv("PATH", oldPath.c_str(), 1);
        szBrowserCommand[0] = 0;
        Skarnel_Exit();
        HeadlessTest::TearDown();
        // The user's folders go last, after the library and the base fixture have shut down.
        user.reset();
    }
    // A page of the help folder, its bytes as given (Windows-1252).
    void Page(const std::string& name, const std::string& bytes)
    {
        // Binary mode keeps the bytes exactly as given, which matters because hits are reported as
        // offsets into the file.
        std::ofstream(root / "program" / "help" / name, std::ios::binary) << bytes;
    }
    int Count(const char* text)
    {
        const std::string folder = (root / "program" / "help").string();
        // Called without a dialog, the search lists nothing on screen and just returns the number
        // of hits.
        return Help_SearchFiles(nullptr, text, folder.c_str(), HELP_PAGE_PATTERN);
    }
    // A program that hands its arguments, one a line, through a pipe the
    // test reads: the read waits for the program, not for a time.
    struct FakeProgram {
        fs::path program, pipe;
        std::future<std::vector<std::string>> arguments;
    };
    // Writes a shell script in the program's place and starts a thread that reads what the script
    // reports. The pipe must exist before the thread opens it, or the open would fail and the
    // argument list would come back empty at once.
    FakeProgram Fake(const fs::path& program)
    {
        FakeProgram f{program, root / (program.filename().string() + ".pipe"), {}};
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << f.pipe.string()
                               << "'\n";
        fs::permissions(program, fs::perms::owner_all);
        mkfifo(f.pipe.c_str(), 0600);
        const std::string pipe = f.pipe.string();
        // launch::async makes the reader start right away on its own thread, where opening the
        // pipe blocks until a writer comes. The path is captured by value because f is returned
        // from this function while the thread runs.
        f.arguments = std::async(std::launch::async, [pipe] {
            std::vector<std::string> lines;
            std::ifstream in(pipe);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
            return lines;
        });
        return f;
    }
    // The arguments the fake program was started with.
    static std::vector<std::string> Arguments(FakeProgram& f)
    {
        // On a timeout the pipe is opened for writing and closed again: the blocked reader then
        // sees the end of the data and get() returns an empty list. Without that, get() would wait
        // for ever, and so would the destructor of the future.
        if (f.arguments.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // Nobody started it: let the reader go.
            std::ofstream(f.pipe) << "";
            ADD_FAILURE() << f.program << " was not started";
        }
        return f.arguments.get();
    }
    std::string Url(const fs::path& path, const char* anchor)
    {
        char url[1024] = "";
        Platform_FileUrl(path.c_str(), anchor, url, sizeof url);
        return url;
    }
    std::unique_ptr<vtest::FreshUser> user;
    fs::path root;
    std::string oldPath;
};

// ---- pages and the search ---------------------------------------------------------

TEST_F(HelpTest, StrippingBlanksTagsAndEntitiesInPlaceAndKeepsTheTitle)
{
    // For each page, the text left once blanked bytes are skipped and the title found. A tag
    // leaves no space behind, so a title runs straight into the text after it, as in "Les
    // \xE9tapesx".
    struct Case {
        std::string page, kept, title;
    } cases[] = {
        {"<HTML><TITLE>Les &eacute;tapes</TITLE>x</HTML>", "Les \xE9tapesx", "Les \xE9tapes"},
        {"<title>minuscules</title>y", "minusculesy", ""},  // lower-case tags are not the title
        {"A&amp;B", "AB", ""},                              // amp is in no row and vanishes
        {"a&nbsp;b&#233;", "a b\xE9", ""},
        {"<B>gras</B>", "gras", ""},
    };
    for (const Case& c : cases) {
        std::string page = c.page;
        // The "?" shows that the title is emptied when the page has none, and not just left as it
        // was.
        char title[260] = "?";
        Help_StripHtml(page.data(), int(page.size()), title, sizeof title);
        ASSERT_EQ(page.size(), c.page.size()) << "offsets stay file offsets";
        // Stripped bytes turn into zeros and nothing moves. Dropping the zeros gives the text that
        // a search can match.
        std::string kept;
        for (char ch : page)
            if (ch)
                kept += ch;
        EXPECT_EQ(kept, c.kept) << c.page;
        EXPECT_EQ(std::string(title), c.title) << c.page;
    }
    // The decoded character sits where the entity's ";" was.
    std::string page = "x&eacute;";
    // A caller that does not want the title passes null and 0. In "x&eacute;" the entity covers
    // bytes 1 to 8, so the letter lands on byte 8 and the seven before it are blanked.
    Help_StripHtml(page.data(), int(page.size()), nullptr, 0);
    EXPECT_EQ(page[8], '\xE9');
}

TEST_F(HelpTest, SearchFoldsCaseAndLowerCaseAccentsAndMatchesBlanksAndTheLigature)
{
    // Both sides are folded, so the ligature matches "oe" whichever side it is on. A blank in the
    // text matches a whole run of blanks, line ends and tags, which gives three hits for "deux
    // mots". "aaaa" holds "aa" at offsets 0, 1 and 2.
    struct Case {
        const char* page;
        const char* text;
        int matchCase, matchAccents;
        int hits;
    } cases[] = {
        {"l'\xE9t\xE9 dernier", "ete", 0, 0, 1},
        {"\xC9t\xE9 comme hiver", "ete", 0, 0, 0},  // capital accented letters are not folded
        {"l'\xE9t\xE9", "ete", 0, 1, 0},
        {"Etage", "etage", 1, 0, 0},
        {"Etage", "etage", 0, 0, 1},
        {"un c\x9Cur", "coeur", 0, 0, 1},
        {"un coeur", "c\x9Cur", 0, 0, 1},
        {"<P>A&amp;B</P>", "AB", 0, 0, 1},
        {"&eacute;t&eacute;", "ete", 0, 0, 1},
        {"deux   mots, deux\r\nmots, deux<BR>\n mots", "deux mots", 0, 0, 3},
        {"a&nbsp;b", "a b", 0, 0, 1},
        {"aaaa", "aa", 0, 0, 3},  // overlapping hits are all listed
    };
    for (const Case& c : cases) {
        // The same file is written again for each case, so the folder holds one page and the count
        // comes from that page alone.
        Page("cpage.htm", c.page);
        bHelpMatchCase = c.matchCase;
        bHelpMatchAccents = c.matchAccents;
        EXPECT_EQ(Count(c.text), c.hits) << c.page << " / " << c.text;
    }
}

TEST_F(HelpTest, OnlyContentPagesAreSearchedAndNeverTheMarkedCopy)
{
    Page("cun.htm", "mot");
    Page("cdeux.HTM", "mot mot");
    Page("accueil.htm", "mot");
    Page("HTMLFINDER.HTM", "mot");
    Page("court.htm", "mo");  // shorter than the text
    // One hit in cun.htm and two in cdeux.HTM. The other names do not start with "c", which the
    // page pattern asks for whatever the case of the extension, and "mo" is too short to match.
    EXPECT_EQ(Count("mot"), 3);
}

TEST_F(HelpTest, HitLinesNameThePageTheOffsetAndTheTitleAndShowTheSentence)
{
    // The \x65 is the letter e: written plainly after \xE9 it would be read as another digit of
    // the same hex escape.
    Page("cseg.htm", "<HTML><TITLE>Segments</TITLE><BODY>Premi&egrave;re phrase. Cr\xE9\x65r un segment: cliquer "
                     "deux noeuds.</BODY></HTML>");
    Page("csans.htm", "<title>x</title>Un segment ici");
    std::vector<std::string> lines;
    std::string context, progress;
    DialogScript script;
    script.steps = {[](HWND dlg) {
                        SetDlgItemText(dlg, 1000, "segment");
                        // The click is posted and not sent, so the search starts after this step
                        // has returned. The next step then finds the list filled.
                        PostMessage(dlg, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
                    },
                    [&](HWND dlg) {
                        lines = ListLines(dlg);
                        progress = ItemText(dlg, 1010);
                        // The first line is selected and its sentence shown.
                        context = ItemText(dlg, 1009);
                        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
                    }};
    script.Run([] { return Help_Search("", 0); });
    // The pages come in the order the folder listing gives them, by name; a
    // title is text of its page too.
    EXPECT_EQ(lines, (std::vector<std::string>{"csans.htm (@19) - ", "cseg.htm (@13) - Segments",
                                               "cseg.htm (@68) - Segments"}));
    EXPECT_EQ(progress, "3 occurrences trouv\xE9\x65s");
    // The marker stands right before the hit. "x" is the title's text, joined to "Un" because the
    // tags between them vanish.
    EXPECT_EQ(context, "xUn \x9C\x9C\x9C> segment ici");
    EXPECT_STREQ(szHelpSearchText, "segment");

    // The context of the second: from after the last full stop or colon before it.
    DialogScript second;
    second.steps = {[](HWND dlg) { PostMessage(dlg, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0); },
                    [&](HWND dlg) {
                        SendDlgItemMessage(dlg, 1002, LB_SETCURSEL, 2, 0);
                        // LB_SETCURSEL does not notify the dialog, so moving the selection alone
                        // would leave the old sentence in place. The function is called directly
                        // with the line's text.
                        Help_ShowContext(dlg, ListLines(dlg)[2].c_str());
                        context = ItemText(dlg, 1009);
                        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
                    }};
    second.Run([] { return Help_Search("segment", 0); });
    // The sentence starts after the full stop of "phrase." The colon comes after the hit and so
    // does not cut anything.
    EXPECT_EQ(context, "Cr\xE9\x65r un \x9C\x9C\x9C> segment: cliquer deux noeuds.");
}

// The sentence under the list reads as the browser shows the page: the
// accented letters, the French letters and signs written as entities the
// search's own table lacks (oelig, laquo, numeric references), and the
// markup signs of the menu paths.
TEST_F(HelpTest, TheContextShowsThePagesTextAsTheBrowserShowsIt)
{
    Page("cmenu.htm", "<P>Menu : Outils &gt; Dessin &#8250; Polygones. Le c&oelig;ur &laquo;&nbsp;rouge&nbsp;&raquo; "
                      "d&eacute;j&#xE0; vu &amp; &#233;t&#233; &#8217;ici&#8217;.</P>");
    // The hit's sentence begins after "Polygones." and shows "&", although the stripping used for
    // searching drops that entity. The context therefore has to decode the page's entities itself
    // and cannot reuse the stripped text.
    std::string context;
    DialogScript script;
    script.steps = {[](HWND dlg) {
                        SetDlgItemText(dlg, 1000, "rouge");
                        PostMessage(dlg, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
                    },
                    [&](HWND dlg) {
                        context = ItemText(dlg, 1009);
                        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
                    }};
    script.Run([] { return Help_Search("", 0); });
    // The ligature is spelt out, as the search reads it.
    EXPECT_EQ(context, "Le coeur \xAB \x9C\x9C\x9C> rouge \xBB d\xE9j\xE0 vu & \xE9t\xE9 \x92ici\x92.");
    // A line in the list's format is all the function needs, so a hand-made one with offset 0
    // shows the start of the page. The menu path there holds the "&gt;" and "&#8250;" signs.
    char path[] = "cmenu.htm (@0) - ";
    DialogScript first;
    first.steps = {[&](HWND dlg) {
        Help_ShowContext(dlg, path);
        context = ItemText(dlg, 1009);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    first.Run([] { return Help_Search("", 0); });
    // Marker, blank and first sentence make exactly 40 characters. The marker goes before "Menu",
    // past the opening tag at offset 0.
    EXPECT_EQ(context.substr(0, 40), std::string("\x9C\x9C\x9C> Menu : Outils > Dessin \x9B Polygones."));
}

TEST_F(HelpTest, StopEndsTheSearchBeforeTheNextPage)
{
    Page("ca.htm", "mot");
    Page("cb.htm", "mot");
    Page("cc.htm", "mot");
    std::string progress;
    std::vector<std::string> lines;
    // The list's replacement procedure must be a plain function pointer and so cannot capture. The
    // dialog and the old procedure reach it through statics.
    static HWND dialog;
    static WNDPROC listProc;
    DialogScript script;
    script.steps = {[](HWND dlg) {
                        // "Arrêter" is pressed as soon as the first hit is listed.
                        dialog = dlg;
                        HWND list = GetDlgItem(dlg, 1002);
                        listProc = WNDPROC(SetWindowLongPtr(
                            list, GWLP_WNDPROC, LONG_PTR(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                                // Adding the first hit posts a click on the button that started
                                // the search and now stops it. The search has to handle waiting
                                // messages between two pages to see it; if it did not, all three
                                // pages would be listed.
                                if (m == LB_ADDSTRING)
                                    PostMessage(dialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
                                // The message still goes to the list's own procedure, or the hit
                                // that triggered the stop would not be listed.
                                return CallWindowProc(listProc, h, m, w, l);
                            })));
                        SetDlgItemText(dlg, 1000, "mot");
                        PostMessage(dlg, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
                    },
                    [&](HWND dlg) {
                        lines = ListLines(dlg);
                        progress = ItemText(dlg, 1010);
                        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
                    }};
    script.Run([] { return Help_Search("", 0); });
    EXPECT_EQ(lines.size(), 1u);
    // A stopped search still reports what it found so far.
    EXPECT_EQ(progress, "1 occurrences trouv\xE9\x65s");
}

TEST_F(HelpTest, AnEmptySearchTextBeeps)
{
    const int beeps = Headless_BeepCount();
    DialogScript script;
    script.steps = {[](HWND dlg) { PostMessage(dlg, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0); }};
    script.Run([] { return Help_Search("", 0); });
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
}

// ---- opening a hit ----------------------------------------------------------------------

TEST_F(HelpTest, ASingleHitInContextHelpOpensTheMarkedPageInTheBrowser)
{
    const std::string page = "<HTML><BODY><P>Texte.</P><P class=\"cle\">Cr&eacute;er un segment#</P></BODY></HTML>";
    Page("cseg.htm", page);
    // Not a hit: "#" closes a command's name and must follow "segment" directly, which keeps
    // longer names that start the same way apart.
    Page("cautre.htm", "Cr\xE9\x65r un segment parall\xE8le#");
    // The preference holds 99 characters: the browser lives in a short path.
    const fs::path shortFolder = fs::temp_directory_path() / ("vh" + std::to_string(getpid()));
    FakeProgram browser = Fake(shortFolder / "nav");
    std::snprintf(szBrowserCommand, PREFS_BROWSER_SIZE, "%s --nouvelle-fenetre", browser.program.c_str());
    bool stayed = false;
    DialogScript script;
    // This step runs only if the dialog is still open after the search, so the flag has to stay
    // false.
    script.steps = {[&](HWND) { stayed = true; }};
    script.Run([] { return Help_Search("Cr\xE9\x65r un segment#", 1); });
    EXPECT_FALSE(stayed) << "one hit closes the dialog";
    const fs::path marked = root / "data" / "velmora" / "HTMLFINDER.HTM";
    // The preference is split into program and options, and the page's address is added as the
    // last argument. The anchor is the one the marked copy carries.
    EXPECT_EQ(Arguments(browser), (std::vector<std::string>{"--nouvelle-fenetre", Url(marked, "HTMLFINDER")}));
    // The copy: a base leading back to the help folder, then the page with the
    // anchor where the hit starts.
    std::ifstream in(marked, std::ios::binary);
    const std::string copy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The copy lies in the data folder, so its relative links would lead nowhere without this
    // base. The empty last part of the path gives the address a closing slash; without it a
    // browser would resolve links against the parent folder.
    const std::string base = "<BASE HREF=\"" + Url(root / "program" / "help" / "", nullptr) + "\">\r\n";
    // The hit is looked up in the raw page, where the accent is still an entity. The copy keeps
    // the page's bytes and the anchor is only inserted before them.
    const size_t hit = page.find("Cr&eacute;er");
    EXPECT_EQ(copy, base + page.substr(0, hit) + "<a name=\"HTMLFINDER\"></a>" + page.substr(hit));
    fs::remove_all(shortFolder);
}

TEST_F(HelpTest, TwoHitsInContextHelpLeaveTheDialogOpenWithBoth)
{
    // The two pages differ in case only, and folding makes both count. With more than one hit the
    // program cannot tell which is meant, so the choice is left to the user.
    Page("cun.htm", "Zoom#");
    Page("cdeux.htm", "zoom#");
    std::vector<std::string> lines;
    DialogScript script;
    script.steps = {[&](HWND dlg) {
        lines = ListLines(dlg);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    script.Run([] { return Help_Search("Zoom#", 1); });
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(HelpTest, AHitPastTheEndOfAPageChangedSinceTheSearchOpensNothing)
{
    Page("cpage.htm", "court");
    const int boxes = Headless_MessageBoxCount();
    // "court" has 5 bytes, so offset 4000 lies outside the page. The line is refused with one
    // message and before a copy is written.
    EXPECT_EQ(Help_MarkHit("cpage.htm (@4000) - Titre"), 0);
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_FALSE(fs::exists(root / "data" / "velmora" / "HTMLFINDER.HTM"));
    // Nor does a line naming a page outside the help folder.
    EXPECT_EQ(Help_MarkHit("../cpage.htm (@1) - Titre"), 0);
}

TEST_F(HelpTest, AFolderThatCannotTakeTheMarkedCopyIsReported)
{
    Page("cpage.htm", "un mot");
    // A folder of that name makes the file impossible to create even for a user whom access rights
    // would not stop.
    fs::create_directories(root / "data" / "velmora" / "HTMLFINDER.HTM");  // a folder in the file's place
    const int boxes = Headless_MessageBoxCount();
    EXPECT_EQ(Help_MarkHit("cpage.htm (@3) - "), 0);
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
    // Boxes are numbered from 0, so the count taken before the call is the number of the new one.
    // Only the first 25 characters, the fixed sentence, are compared.
    EXPECT_EQ(std::string(Headless_MessageBoxText(boxes)).substr(0, 25), "Acc\xE8s fichier impossible.");
    EXPECT_STREQ(Headless_MessageBoxCaption(boxes), "Attention");
}

// ---- the browser ------------------------------------------------------------------------

TEST_F(HelpTest, HelpOpensInTheShippedBrowserOrTheDesktopOpener)
{
    Page("accueil.htm", "<HTML></HTML>");
    const fs::path page = root / "program" / "help" / "accueil.htm";

    // No browser command and no shipped browser: the desktop's opener.
    FakeProgram opener = Fake(root / "bin" / "xdg-open");
    // The fake goes in front of the old PATH so that it is found before an opener installed on the
    // machine.
    setenv("PATH", ((root / "bin").string() + ":" + oldPath).c_str(), 1);
    // The part after "#" is split off as the anchor and is not taken for part of the file name.
    EXPECT_NE(Help_Show("accueil.htm#debut"), 0);
    EXPECT_EQ(Arguments(opener), (std::vector<std::string>{Url(page, "debut")}));

    // A browser in the "opera" folder opens its home page, set in its settings.
    FakeProgram shipped = Fake(root / "program" / "opera" / "opera");
    EXPECT_NE(Help_Show("accueil.htm"), 0);
    // This browser gets no argument, as its page comes from the settings file. Its script still
    // opens the pipe, so an empty list without a failure means that it did run.
    EXPECT_TRUE(Arguments(shipped).empty());
    std::ifstream ini(root / "program" / "opera" / "opera.ini");
    const std::string settings((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    const std::string folder = (root / "program" / "opera").string();
    EXPECT_EQ(settings, "[USER PREFS]\r\nVELMORA=\r\nHOME URL=" + Url(page, nullptr) + "\r\nOPERA DIRECTORY=" + folder +
                            "\r\nWINDOWS STORAGE FILE=" + folder +
                            "/opera.win\r\n\r\n[TEMP]\r\nWIN SAVE NAME=" + folder + "/opera.win\r\n");
}

// With no browser to start, the user is told so, with each way tried: the
// preference's command, the shipped browser, the desktop's opener.
TEST_F(HelpTest, NoBrowserToStartIsReportedWithWhatWasTried)
{
    Page("accueil.htm", "<HTML></HTML>");
    fs::create_directories(root / "empty");
    fs::create_directories(root / "failing");
    {
        // The inner block closes the file, so that the script is complete on disk before it gets
        // its rights and is started.
        std::ofstream opener(root / "failing" / "xdg-open");
        opener << "#!/bin/sh\nexit 3\n";
    }
    fs::permissions(root / "failing" / "xdg-open", fs::perms::owner_all);
    // Each case gives the whole PATH, the browser preference and the pieces the message must
    // contain. An opener that is missing and one that starts but ends with an error are told
    // apart: the script's exit code 3 has to appear in the text.
    const struct {
        const char* name;
        fs::path path;
        const char* command;
        std::vector<std::string> said;
    } cases[] = {
        {"no opener",
         root / "empty",
         "",
         {"Internet Browser", "pr\xE9\x66\xE9rences : aucune", "opera \xBB : absent",
          "\xAB xdg-open \xBB : ne d\xE9marre pas"}},
        {"an opener that finds no browser",
         root / "failing",
         "",
         {"\xAB xdg-open \xBB : n'a trouv\xE9 aucun navigateur (code 3)"}},
        {"a command that does not start",
         root / "empty",
         "/nulle/part/navigateur --neuf",
         {"\xAB /nulle/part/navigateur --neuf \xBB : ne d\xE9marre pas"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // PATH is replaced and not extended, or an opener installed on the machine would be found
        // and really started.
        setenv("PATH", c.path.c_str(), 1);
        std::snprintf(szBrowserCommand, PREFS_BROWSER_SIZE, "%s", c.command);
        const int boxes = Headless_MessageBoxCount();
        EXPECT_EQ(Help_Show("accueil.htm"), 0);
        ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
        const std::string text = Headless_MessageBoxText(boxes);
        for (const std::string& part : c.said)
            EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
        EXPECT_STREQ(Headless_MessageBoxCaption(boxes), "Attention");
    }
}

// A double click on a hit with no browser to show it says so too.
TEST_F(HelpTest, ADoubleClickedHitWithoutABrowserIsReported)
{
    Page("cpage.htm", "<P>un mot</P>");
    fs::create_directories(root / "empty");
    setenv("PATH", (root / "empty").c_str(), 1);
    // Stays at -1 if the last step never runs. The count is taken while the dialog is still open,
    // so the box must have come from the double click and not from closing.
    int boxes = -1;
    DialogScript script;
    script.steps = {[](HWND dlg) {
                        SetDlgItemText(dlg, 1000, "mot");
                        PostMessage(dlg, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
                    },
                    [](HWND dlg) {
                        HWND list = GetDlgItem(dlg, 1002);
                        // Sent as a real list box does it, with the list's handle in lParam. No
                        // line is selected here because the search has already selected the first
                        // one.
                        PostMessage(dlg, WM_COMMAND, MAKEWPARAM(1002, LBN_DBLCLK), LPARAM(list));
                    },
                    [&](HWND dlg) {
                        boxes = Headless_MessageBoxCount();
                        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
                    }};
    const int before = Headless_MessageBoxCount();
    script.Run([] { return Help_Search("", 0); });
    // The copy is written before a browser is looked for, so it exists even though nothing could
    // show it.
    EXPECT_TRUE(fs::exists(root / "data" / "velmora" / "HTMLFINDER.HTM"));
    EXPECT_EQ(boxes, before + 1);
    EXPECT_NE(std::string(Headless_MessageBoxText(before)).find("xdg-open"), std::string::npos);
}

TEST_F(HelpTest, SettingsFilesKeepWhatTheyHeldAndTakeNewKeys)
{
    // On disk the name is in UTF-8, while the program passes paths in Windows-1252. The calls
    // below must convert the path to reach this same file.
    const fs::path ini = root / "r\xC3\xA9glages.ini";
    std::ofstream(ini, std::ios::binary)
        << "; note\r\n[USER PREFS]\r\nHome URL=old\r\nOther=1\r\n\r\n[Rest]\r\nx=2\r\n";
    const std::string path = (root / "r\xE9glages.ini").string();
    // Sections and keys match without regard to case. "Home URL" is replaced on its own line and
    // takes the new spelling, while the comment, the other keys and the blank lines stay.
    EXPECT_TRUE(WritePrivateProfileString("USER PREFS", "HOME URL", "new", path.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("user prefs", "Added", "3", path.c_str()));
    // A null value removes the key's line and leaves its section standing, even when it is then
    // empty.
    EXPECT_TRUE(WritePrivateProfileString("Rest", "x", nullptr, path.c_str()));
    // A new key joins the end of its section, before the blank line; a new section goes to the end
    // of the file after a blank line.
    EXPECT_TRUE(WritePrivateProfileString("New", "k", "v", path.c_str()));
    std::ifstream in(ini, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text,
              "; note\r\n[USER PREFS]\r\nHOME URL=new\r\nOther=1\r\nAdded=3\r\n\r\n[Rest]\r\n\r\n[New]\r\nk=v\r\n");
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", (root / "no" / "such" / "folder.ini").c_str()));
}

// ---- the pages the program ships ---------------------------------------------------------

// Context help looks for a command's name followed by "#": each name must lead
// to one place, or F1 opens a list instead of the page (or nothing at all).
// A name that ends another one ("OpenGL", "R\xE9glages OpenGL") is found in
// both places, and only there.
TEST_F(HelpTest, EveryCommandNameLeadsContextHelpToItsPlaceInTheShippedPages)
{
    const std::string shipped = VELMORA_SOURCE_DIR "/resources/help";
    // Folded as the search folds them, so names that differ only in case or lower-case accents
    // count as one.
    std::set<std::string> names;
    for (const Func& f : aFunc)
        if (f.szName[0])
            names.insert(Help_FoldText(f.szName, false, false));
    // The pages the search reads, stripped as it strips them, read once: the
    // search itself reads them all again for every text.
    std::vector<std::string> pages;
    for (const auto& entry : fs::directory_iterator(shipped)) {
        std::string file = entry.path().filename().string();
        // tolower is undefined for negative values, which accented letters have where char is
        // signed.
        for (char& c : file)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // The same choice as the search's own pattern: names that start with "c" and end in
        // ".htm", "c.htm" being the shortest. If the two differed, the counts compared below would
        // differ too.
        if (file.size() < 5 || file[0] != 'c' || file.compare(file.size() - 4, 4, ".htm") != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        char title[256];
        Help_StripHtml(page.data(), int(page.size()), title, sizeof title);
        pages.push_back(std::move(page));
    }
    ASSERT_FALSE(pages.empty());
    // Tries the folded text at each byte of each page and adds up the matches, as the search does
    // for one text. The text must be folded already; the two flags say that neither case nor
    // accents have to match.
    auto hits = [&](const std::string& folded) {
        int n = 0;
        for (const std::string& page : pages)
            for (int pos = 0; pos < int(page.size()); ++pos)
                n += Help_MatchAt(page.data(), int(page.size()), pos, folded.c_str(), false, false);
        return n;
    };
    std::set<std::string> seen;
    int row = 0;
    for (const Func& f : aFunc) {
        const std::string name = Help_FoldText(f.szName, false, false);
        // Several commands may share a name; it is checked once, since they lead to the same
        // place.
        if (name.empty() || !seen.insert(name).second)
            continue;
        int places = 0;
        // A name is found wherever a command's name ends with it, itself included. For "OpenGL"
        // that makes 2 places, because "R\xE9glages OpenGL#" contains "OpenGL#" as well.
        for (const std::string& other : names)
            places += other.size() >= name.size() && other.compare(other.size() - name.size(), name.size(), name) == 0;
        const std::string topic = std::string(f.szName) + "#";
        const int found = hits(Help_FoldText(topic.c_str(), false, false));
        EXPECT_EQ(found, places) << f.id << " " << f.szName;
        // Every so often the search itself, which must agree.
        if (row++ % 32 == 0) {
            EXPECT_EQ(Help_SearchFiles(nullptr, topic.c_str(), shipped.c_str(), HELP_PAGE_PATTERN), found) << f.id;
        }
    }
}

TEST_F(HelpTest, ShippedPagesLinkOnlyToPagesThatExist)
{
    const fs::path shipped = fs::path(VELMORA_SOURCE_DIR) / "resources" / "help";
    ASSERT_TRUE(fs::exists(shipped / "accueil.htm"));
    // The first group is the file and the second the anchor with its "#", missing when the link
    // has none. Every target is looked up as a file, so a link to a web address in a shipped page
    // would fail this test.
    const std::regex link("(?:href)=\"([^\"#]*)(#[^\"]*)?\"", std::regex::icase);
    for (const auto& entry : fs::directory_iterator(shipped)) {
        if (entry.path().extension() != ".htm")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator m(page.begin(), page.end(), link), end; m != end; ++m) {
            // A link with only an anchor points into its own page.
            const std::string target = (*m)[1].str().empty() ? entry.path().filename().string() : (*m)[1].str();
            EXPECT_TRUE(fs::exists(shipped / target)) << entry.path().filename() << " -> " << target;
            if ((*m)[2].matched) {
                std::ifstream other(shipped / target, std::ios::binary);
                const std::string text((std::istreambuf_iterator<char>(other)), std::istreambuf_iterator<char>());
                // The anchor must exist as an id attribute in double quotes in the target page;
                // substr(1) drops the "#". An old-style name attribute does not count.
                EXPECT_NE(text.find("id=\"" + (*m)[2].str().substr(1) + "\""), std::string::npos)
                    << entry.path().filename() << " -> " << target << (*m)[2].str();
            }
        }
    }
}

// ---- the commands -----------------------------------------------------------------------

class HelpCommands : public shelltest::ProgramTest {};

TEST_F(HelpCommands, ContextHelpBeepsWithoutATopicAndRefusesAnUnknownCommand)
{
    ASSERT_TRUE(Start());
    // Without a command in lParam the topic comes from this text, so it is emptied to leave the
    // command nothing to look for.
    szHelpContext[0] = 0;
    const int beeps = Headless_BeepCount(), boxes = Headless_MessageBoxCount();
    SendMessage(hwndMain, WM_COMMAND, CMD_HELP, 0);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    // One below the first valid id. This gives a message, unlike the missing topic, which only
    // beeps.
    SendMessage(hwndMain, WM_COMMAND, CMD_HELP, FUNC_FIRST_ID - 1);
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);

    // With a command id, its name becomes the topic the search looks for.
    DialogScript script;
    std::string searched;
    script.steps = {[&](HWND dlg) {
        searched = ItemText(dlg, 1000);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    // The call comes back once the dialog is closed. The "#" belongs to the search text alone: the
    // remembered topic is the bare name.
    script.Run([] { return int(SendMessage(hwndMain, WM_COMMAND, CMD_HELP, CMD_CUSTOMIZE_DIALOG)); });
    EXPECT_EQ(searched, "Ouvrir le dialogue personnaliser#");
    EXPECT_STREQ(szHelpContext, "Ouvrir le dialogue personnaliser");
}

// F1 while a tool runs, after pointing at the tool's menu item: the page of
// the tool cannot be shown without a browser, and the user is told.
TEST_F(HelpCommands, F1WhileAToolRunsWithoutABrowserIsReported)
{
    ASSERT_TRUE(Start());
    // The topic is looked up in the program's own help folder. A page has to be found first, since
    // only then is a browser tried.
    Help_SetProgramFolder(VELMORA_PROGRAM_DIR);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const fs::path empty = home / "empty";
    fs::create_directories(empty);
    setenv("PATH", empty.c_str(), 1);
    szBrowserCommand[0] = 0;
    PostMessage(hwndMain, WM_COMMAND, CMD_SEGMENT_CREATE, 0);  // "Créer un segment"
    Headless_RunUntilIdle();
    // The key has to arrive while the tool is waiting for its point, so this state is made sure of
    // first.
    ASSERT_NE(bFlag[XMODE_WAIT_POINT], 0) << "the tool waits for a point";
    SendMessage(hwndMain, WM_MENUSELECT, MAKEWPARAM(395, MF_STRING), 0);
    const int boxes = Headless_MessageBoxCount();
    Headless_KeyPress(VK_F1);
    Headless_RunUntilIdle();
    // PATH and the program folder are put back before the next ASSERT, which leaves the test at
    // once when it fails and would hand the empty PATH to the tests after it.
    setenv("PATH", path.c_str(), 1);
    Help_SetProgramFolder(nullptr);
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_NE(std::string(Headless_MessageBoxText(boxes)).find("xdg-open"), std::string::npos);
}

TEST_F(HelpCommands, MenuCommandsOpenTheirDialogs)
{
    ASSERT_TRUE(Start());
    const struct {
        int command;
        const char* caption;
    } cases[] = {
        {CMD_HELP_SEARCH, "Moteur de Recherche"},       {CMD_TOOLBARS_DIALOG, "Barres d'outils"},
        {CMD_CUSTOMIZE_DIALOG, "Personnaliser"},        {CMD_BACKGROUND_SETTINGS, "Fond de la Fen\xEAtre"},
        {CMD_GRID_SETTINGS, "R\xE9glage de la Grille"}, {CMD_AXES_COLOURS, "Couleur des Axes"},
    };
    for (const auto& c : cases) {
        std::string caption;
        DialogScript dialogs;
        // The commands open modal dialogs, so SendMessage does not return until this step has read
        // the caption and posted the cancel. An empty caption means that no dialog came up.
        dialogs.steps = {[&](HWND dlg) {
            char text[64] = "";
            GetWindowText(dlg, text, sizeof text);
            caption = text;
            PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }};
        dialogs.Run([&] { return int(SendMessage(hwndMain, WM_COMMAND, WPARAM(c.command), 0)); });
        EXPECT_EQ(caption, c.caption) << c.command;
    }
}

}  // namespace
