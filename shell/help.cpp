// The help: the search dialog over the help pages, the stripping of their
// HTML, the folds that let a plain text find accented words, the marked copy
// of a page that opens at a hit, and the start of the user's browser.
#include "shell/help.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/utils.h"

#include "views/commondialog.h"
#include "views/dialogbox.h"

#include "shell/main.h"
#include "shell/prefs.h"

// Searches the HTML help pages for a text and shows pages in a browser. Help_Search runs the
// dialog, whose start command goes through OnStart to Help_SearchFiles; that strips each page in
// place, tests its positions with Help_MatchAt and lists hits as "name (@offset) - title".
// Help_LoadHitFile parses this line again, both for the context field and for the marked copy.
// Stripping zeroes bytes but removes none, so an offset found in the stripped page also holds in
// the file. The dialog handlers and the running search share the globals below, since the search
// lets messages through between pages.
char szHelpSearchText[260] = "";
// Both settings are written as soon as their check box is clicked and survive the dialog because
// they are globals. An automatic search resets them to 0 when the dialog opens.
int bHelpMatchCase = 0;
int bHelpMatchAccents = 0;

namespace {

constexpr int kDialog = 101;
constexpr int kField = 1000, kStart = 1001, kList = 1002, kCase = 1005, kAccents = 1006, kContext = 1009,
              kProgress = 1010;
constexpr int kStartText = 26360, kStopText = 26370, kNoHelpFolder = 26460, kWarningCaption = 25190;
// The message when no browser could show a page, and its lines.
constexpr int kNoBrowser = 29700, kTriedCommand = 29710, kTriedShipped = 29720, kTriedOpener = 29730, kEmpty = 29740,
              kMissing = 29750, kNotStarted = 29760, kOpenerFailed = 29770;
// How long the desktop's opener may take to find a browser, in milliseconds.
constexpr DWORD kOpenerWait = 5000;
// The name inside this anchor must stay equal to kAnchorName, which OpenHit passes as the URL's
// fragment; otherwise the browser opens the marked copy without going to the hit.
constexpr char kAnchor[] = "<a name=\"HTMLFINDER\"></a>";
constexpr int kAnchorLength = int(sizeof kAnchor - 1);
constexpr char kAnchorName[] = "HTMLFINDER";
constexpr int kTitleSize = 260;
// Help_ShowContext stops adding text once its output has this many bytes. The test comes before
// each step, so a marker or an "oe" added last can take it a few bytes further.
constexpr size_t kContextLimit = 990;
// Windows-1252 bytes, in agreement with kHighCodes: entry 28 is 0x0153 and gives 0x80 + 28 = 0x9C,
// entry 22 is 0x2013 and gives 0x96.
constexpr unsigned char kLigatureOe = 0x9C, kEnDash = 0x96;

// Set by Help_Search for context help. OnStart clears it after the first search, so a later search
// in the same dialog lists a single hit without opening it.
int bAutomatic = 0;
// Set while a search runs; "Arrêter" clears it and the search stops after the page it reads.
int bBusy = 0;
// The program folder the help folder and a shipped browser are looked for in.
char szProgramFolder[MAX_PATH] = "";
// Backs the pointer Help_GetFolder returns; each call rewrites it.
char szFolder[MAX_PATH] = "";

// One row per entity the pages use: the character, its numeric and its named form.
struct Entity {
    // A byte in the pages' own single-byte encoding, so one entity always becomes one byte.
    unsigned char c;
    const char* number;
    const char* name;
};
// The no-break space maps to 32, so a page's "&nbsp;" matches an ordinary space in the searched
// text. Names are compared with their case: "eacute" and "Eacute" are different rows.
constexpr Entity kEntities[] = {
    {32, "#160", "nbsp"},    {231, "#231", "ccedil"}, {233, "#233", "eacute"}, {232, "#232", "egrave"},
    {234, "#234", "ecirc"},  {235, "#235", "euml"},   {224, "#224", "agrave"}, {225, "#225", "aacute"},
    {226, "#226", "acirc"},  {228, "#228", "auml"},   {227, "#227", "atilde"}, {229, "#229", "aring"},
    {236, "#236", "igrave"}, {237, "#237", "iacute"}, {238, "#238", "icirc"},  {239, "#239", "iuml"},
    {242, "#242", "ograve"}, {243, "#243", "oacute"}, {244, "#244", "ocirc"},  {246, "#246", "ouml"},
    {245, "#245", "otilde"}, {214, "#214", "Ouml"},   {249, "#249", "ugrave"}, {250, "#250", "uacute"},
    {251, "#251", "ucirc"},  {252, "#252", "uuml"},   {192, "#192", "Agrave"}, {193, "#193", "Aacute"},
    {194, "#194", "Acirc"},  {195, "#195", "Atilde"}, {196, "#196", "Auml"},   {197, "#197", "Aring"},
    {198, "#198", "AElig"},  {230, "#230", "aelig"},  {199, "#199", "Ccedil"}, {200, "#200", "Egrave"},
    {201, "#201", "Eacute"}, {202, "#202", "Ecirc"},  {203, "#203", "Euml"},   {204, "#204", "Igrave"},
    {205, "#205", "Iacute"}, {206, "#206", "Icirc"},  {207, "#207", "Iuml"},   {208, "#208", "ETH"},
    {240, "#240", "eth"},    {209, "#209", "Ntilde"}, {241, "#241", "ntilde"}, {210, "#210", "Ograve"},
    {211, "#211", "Oacute"}, {212, "#212", "Ocirc"},  {213, "#213", "Otilde"}, {216, "#216", "Oslash"},
    {248, "#248", "oslash"}, {217, "#217", "Ugrave"}, {218, "#218", "Uacute"}, {219, "#219", "Ucirc"},
    {220, "#220", "Uuml"},   {221, "#221", "Yacute"}, {253, "#253", "yacute"}, {222, "#222", "THORN"},
    {254, "#254", "thorn"},  {223, "#223", "szlig"},  {255, "#255", "yuml"},
};
// Catches a row lost or added by accident while editing; change the count together with the table.
static_assert(sizeof kEntities / sizeof kEntities[0] == 63);

// Folds one byte under the two settings: with case ignored 'E' becomes 'e', with accents ignored
// 0xE9 becomes 'e'. The searched text and the page bytes both go through here and must use the
// same settings, or equal letters would compare as different.
unsigned char Fold(unsigned char c, bool matchCase, bool matchAccents)
{
    if (!matchCase && c >= 'A' && c <= 'Z')
        c = static_cast<unsigned char>(c - 'A' + 'a');
    if (!matchAccents)
        c = Help_FoldAccent(c);
    return c;
}

// A null or empty folder gives the bare name. An empty name gives the folder with its closing
// slash, which Help_MarkHit relies on for the base address.
std::string Join(const char* folder, const char* name)
{
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + name;
}

// An empty buffer means "not known yet": the executable's folder is then asked for and kept.
// Help_SetProgramFolder(null) empties the buffer, which makes the next call ask again.
const char* ProgramFolder()
{
    if (!szProgramFolder[0])
        GetProgramFolder(szProgramFolder);
    return szProgramFolder;
}

// The buffer starts empty, and the return copies it into a string, so nothing points into this
// frame afterwards.
std::string DataFolder()
{
    char folder[MAX_PATH] = "";
    Platform_DataFolder(folder, sizeof folder);
    return folder;
}

// Asks for the length first, with no buffer, then fills a string of that length. The final resize
// cuts at the terminator; a zero byte left inside the string would end the command line early once
// more text is appended to it.
std::string FileUrl(const std::string& path, const char* anchor)
{
    const DWORD needed = Platform_FileUrl(path.c_str(), anchor, nullptr, 0);
    std::string url(needed, '\0');
    Platform_FileUrl(path.c_str(), anchor, url.data(), needed);
    url.resize(std::strlen(url.c_str()));
    return url;
}

// One line of the message that tells what was tried to show a page: what,
// the program or command it names, and what came of it.
std::string Tried(int what, const std::string& name, const std::string& result)
{
    std::string line = "- " + std::string(LS(what));
    // Quotes the name in Windows-1252 guillemets, 0xAB and 0xBB. Without a name, as for the empty
    // preference, the line has just the label and the result.
    if (!name.empty())
        line += " \xAB " + name + " \xBB";
    return line + " : " + result + "\n";
}

// Reads the last error, so call it straight after the failing call, before another system call can
// replace the code. The message of `why` is a format that receives the system's text.
std::string Failed(int why)
{
    char error[512] = "";
    GetLastErrorText(error, sizeof error);
    // The system's texts end their line themselves.
    std::string text = error;
    // Takes off the line end and the final period so that the text can stand inside the sentence
    // of `why`.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.'))
        text.pop_back();
    char line[700];
    std::snprintf(line, sizeof line, LS(why), text.c_str());
    return line;
}

// Starts a program on its command line; the handle of the started process,
// or null with the reason in the last error.
HANDLE Start(std::string line, WORD show)
{
    STARTUPINFO si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = show;
    PROCESS_INFORMATION pi{};
    // CreateProcess may write into the command line it is given, so it needs a writable buffer;
    // this is why `line` is taken by value.
    if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    // The handle passes to the caller, who closes it. Closing it does not end the process.
    return pi.hProcess;
}

// Nothing could show the page: the user is told what was tried, rather than
// left waiting for a window that never comes.
void ReportNoBrowser(const std::string& tried)
{
    char text[4096];
    // The message is a format with one place for the lines of `tried`; snprintf cuts a text that
    // would overrun the buffer.
    std::snprintf(text, sizeof text, LS(kNoBrowser), tried.c_str());
    MessageBox(Utils_GetBoxOwner(), text, LS(kWarningCaption), MB_ICONWARNING | MB_OK);
}

// Starts the browser on a page given by its full path. The preference's
// command is used as the user wrote it, the page following as one argument;
// otherwise a browser shipped in the "opera" folder, or the desktop's opener.
// When none of them starts, a message names each one tried.
int ShowPath(const std::string& path, const char* anchor)
{
    const std::string url = FileUrl(path, anchor);
    // A command set in the preferences is the sole choice: when it fails, the user is told and
    // neither the shipped browser nor the opener is tried.
    if (szBrowserCommand[0]) {
        HANDLE process = Start(std::string(szBrowserCommand) + " \"" + url + "\"", SW_SHOWMAXIMIZED);
        if (process) {
            CloseHandle(process);
            return 1;
        }
        ReportNoBrowser(Tried(kTriedCommand, szBrowserCommand, Failed(kNotStarted)));
        return 0;
    }
    // From here on `tried` gathers one line for each way that was passed over, so the final
    // message shows them in the order they were considered.
    std::string tried = Tried(kTriedCommand, "", LS(kEmpty));
    const std::string operaFolder = Join(ProgramFolder(), "opera");
    const std::string opera = Join(operaFolder.c_str(), "opera");
    // The shipped browser, once found, is also final: failing to start it ends in the message and
    // does not go on to the opener.
    if (GetFileAttributes(opera.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // The browser opens its home page; when its settings cannot be
        // written, the page goes on its command line instead.
        const std::string ini = Join(operaFolder.c_str(), "opera.ini");
        const std::string windows = Join(operaFolder.c_str(), "opera.win");
        // This first write doubles as the test whether the settings file can be written. On
        // failure the other entries are skipped and the page goes on the command line below.
        const bool configured = WritePrivateProfileString("USER PREFS", "VELMORA", "", ini.c_str());
        if (configured) {
            WritePrivateProfileString("USER PREFS", "HOME URL", url.c_str(), ini.c_str());
            WritePrivateProfileString("USER PREFS", "OPERA DIRECTORY", operaFolder.c_str(), ini.c_str());
            WritePrivateProfileString("USER PREFS", "WINDOWS STORAGE FILE", windows.c_str(), ini.c_str());
            WritePrivateProfileString("TEMP", "WIN SAVE NAME", windows.c_str(), ini.c_str());
        }
        // SendMessage returns after the window has handled WM_CLOSE, so a running copy gets the
        // request before the new process is started.
        if (HWND running = FindWindow("BLDOPERA", nullptr))
            SendMessage(running, WM_CLOSE, 0, 0);
        std::string line = "\"" + opera + "\"";
        if (!configured)
            line += " \"" + url + "\"";
        HANDLE process = Start(line, SW_SHOWNORMAL);
        if (process) {
            CloseHandle(process);
            return 1;
        }
        ReportNoBrowser(tried + Tried(kTriedShipped, opera, Failed(kNotStarted)));
        return 0;
    }
    tried += Tried(kTriedShipped, opera, LS(kMissing));
    // The desktop's opener hands the page to a browser and ends; one that
    // ends at once with a failure found no browser to hand it to. One still
    // running after a while is taken as started.
    HANDLE opener = Start("xdg-open \"" + url + "\"", SW_SHOWNORMAL);
    if (!opener) {
        ReportNoBrowser(tried + Tried(kTriedOpener, "xdg-open", Failed(kNotStarted)));
        return 0;
    }
    DWORD status = 0;
    // The caller's thread waits here for up to kOpenerWait, that is five seconds.
    const bool ended = WaitForSingleObject(opener, kOpenerWait) == WAIT_OBJECT_0;
    // For a process still running the exit code is STILL_ACTIVE (259), which is not zero; that is
    // why the status counts below only together with `ended`.
    GetExitCodeProcess(opener, &status);
    CloseHandle(opener);
    if (ended && status != 0) {
        char result[200];
        std::snprintf(result, sizeof result, LS(kOpenerFailed), int(status));
        ReportNoBrowser(tried + Tried(kTriedOpener, "xdg-open", result));
        return 0;
    }
    return 1;
}

// A bad index makes LB_GETTEXTLEN return LB_ERR, which is negative, and the result is an empty
// string; Help_LoadHitFile rejects that because it has no " (@". The extra byte is for the
// terminator that LB_GETTEXT writes.
std::string ListLine(HWND list, int index)
{
    const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    std::string line(static_cast<size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(line.data()));
    line.resize(std::strlen(line.c_str()));
    return line;
}

// The copy must be written before the browser starts, since the URL names that file. When marking
// fails, no browser is started.
void OpenHit(const std::string& line)
{
    if (Help_MarkHit(line.c_str()))
        ShowPath(Join(DataFolder().c_str(), HELP_MARKED_PAGE), kAnchorName);
}

// LB_GETCURSEL gives a negative value when nothing is selected; nothing happens then.
void OpenSelected(HWND dialog)
{
    HWND list = GetDlgItem(dialog, kList);
    const LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (sel >= 0)
        OpenHit(ListLine(list, static_cast<int>(sel)));
}

// Serves as both start and stop. While Help_SearchFiles runs, it lets messages through, so a
// second click enters this function again inside the first call, finds bBusy set and clears it;
// the outer call then returns from the search with the hits found so far.
void OnStart(HWND dialog)
{
    if (bBusy) {
        bBusy = 0;
        SetDlgItemText(dialog, kStart, LS(kStartText));
        return;
    }
    GetDlgItemText(dialog, kField, szHelpSearchText, sizeof szHelpSearchText);
    if (!szHelpSearchText[0]) {
        ErrorBeep(0, __FILE__, __LINE__);
        SetFocus(GetDlgItem(dialog, kField));
        return;
    }
    SetDlgItemText(dialog, kStart, LS(kStopText));
    const int hits = Help_SearchFiles(dialog, szHelpSearchText, Help_GetFolder(), HELP_PAGE_PATTERN);
    // The dialog may have been closed by a message handled during the search, so its controls must
    // not be touched before this test.
    if (!IsWindow(dialog))
        return;
    SetDlgItemText(dialog, kStart, LS(kStartText));
    HWND list = GetDlgItem(dialog, kList);
    if (hits > 0) {
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the context of the first hit has to be filled in
        // explicitly.
        SendMessage(list, LB_SETCURSEL, 0, 0);
        Help_ShowContext(dialog, ListLine(list, 0).c_str());
        SetFocus(list);
    }
    // The flag is cleared before anything is opened. With exactly one hit the page opens and the
    // dialog closes; with none or several it stays open for the user.
    if (bAutomatic) {
        bAutomatic = 0;
        if (hits == 1) {
            OpenHit(ListLine(list, 0));
            EndDialog(dialog, IDOK);
        }
    }
}

// Loads the kept text and settings into the controls. The controls must be filled before the
// automatic start is posted, because OnStart reads the text back from the field.
void Help_OnInitSearchDialog(HWND dialog)
{
    EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_BUTTON | SUBCLASS_EDIT);
    // One byte less than the buffer, 259, leaves room for the terminator when OnStart reads the
    // field.
    SendDlgItemMessage(dialog, kField, EM_LIMITTEXT, sizeof szHelpSearchText - 1, 0);
    SetDlgItemText(dialog, kField, szHelpSearchText);
    SetDlgItemText(dialog, kStart, LS(kStartText));
    // Context help searches as widely as possible, so both settings are turned off; the change
    // stays for later openings too.
    if (bAutomatic)
        bHelpMatchCase = bHelpMatchAccents = 0;
    CheckDlgButton(dialog, kCase, bHelpMatchCase ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kAccents, bHelpMatchAccents ? BST_CHECKED : BST_UNCHECKED);
    // Posted rather than sent, so the search begins after WM_INITDIALOG has returned. The message
    // looks like a click on the start button and takes the same path.
    if (bAutomatic)
        PostMessage(dialog, WM_COMMAND, MAKEWPARAM(kStart, BN_CLICKED), 0);
}

}  // namespace

void Help_SetProgramFolder(const char* folder)
{
    std::snprintf(szProgramFolder, sizeof szProgramFolder, "%s", folder ? folder : "");
}

// The path is built anew on each call, so a change of program folder takes effect at once. The
// caller must not free the result, and should copy it to keep it beyond the next call.
const char* Help_GetFolder(void)
{
    std::snprintf(szFolder, sizeof szFolder, "%s", Join(ProgramFolder(), "help").c_str());
    return szFolder;
}

// The cases are Windows-1252 bytes: 0xE8 to 0xEB, for instance, are e with grave, acute,
// circumflex and diaeresis. Bytes not listed, such as 0xE7 (c with cedilla), come back as they
// are.
unsigned char Help_FoldAccent(unsigned char c)
{
    switch (c) {
    case 0xE0:
    case 0xE2:
    case 0xE4: return 'a';
    case 0xE8:
    case 0xE9:
    case 0xEA:
    case 0xEB: return 'e';
    case 0xEE:
    case 0xEF: return 'i';
    case 0xF4:
    case 0xF6: return 'o';
    case 0xF9:
    case 0xFB:
    case 0xFC: return 'u';
    default: return c;
    }
}

// Prepares the text for Help_MatchAt, which folds just the page's side. The ligature is spelled
// out whatever the settings: 'C', 0x9C, 'u', 'r' with case ignored becomes "coeur". Null gives an
// empty string.
std::string Help_FoldText(const char* text, bool matchCase, bool matchAccents)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // The ligature is looked for the way pages are compared: as "oe".
        if (c == kLigatureOe)
            out += "oe";
        else
            out += static_cast<char>(Fold(c, matchCase, matchAccents));
    }
    return out;
}

// Walks page and text with separate indexes, because one page byte can stand for no text character
// (zeroed markup, a line feed, a repeated blank) or for two (the ligature). For the text "coeur"
// and the page bytes 'c', 0x9C, 'u', 'r', index j goes 1, 3, 4, 5 and reaches the terminator: a
// match. An empty text or a position outside the page never matches.
bool Help_MatchAt(const char* page, int length, int position, const char* text, bool matchCase, bool matchAccents)
{
    const auto* p = reinterpret_cast<const unsigned char*>(page);
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    if (position < 0 || position >= length || !t[0])
        return false;
    // A hit has to begin on a shown character, so zeroed markup and line breaks are refused as
    // starting points.
    const unsigned char first = p[position];
    if (first == 0 || first == '\n' || first == '\r')
        return false;
    // j is the next text character to match: 2 when the first byte was the ligature and used up
    // "oe", otherwise 1.
    size_t j = 1;
    if (first == kLigatureOe && t[0] == 'o' && t[1] == 'e')
        j = 2;
    else if (Fold(first, matchCase, matchAccents) != t[0])
        return false;
    bool afterSpace = first == ' ';
    for (int k = position + 1; t[j]; ++k) {
        // The page ended with text still unmatched.
        if (k >= length)
            return false;
        unsigned char b = p[k];
        // Zeroed markup is passed over, so a word broken by tags, as in "<b>a</b>bc", is still
        // found as "abc".
        if (b == 0 || b == '\n')
            continue;
        // The carriage return counts as the blank and the line feed was skipped above, so CR LF
        // equals one space: "a\r\nb" matches "a b".
        if (b == '\r')
            b = ' ';
        if (b == ' ' && afterSpace)
            continue;  // a run of blanks matches one space
        if (b == kLigatureOe) {
            // Reading t[j + 1] stays inside the text: it happens when t[j] is 'o', so the next
            // byte is at worst the terminator.
            if (t[j] != 'o' || t[j + 1] != 'e')
                return false;
            j += 2;
            afterSpace = false;
            continue;
        }
        if (Fold(b, matchCase, matchAccents) != t[j])
            return false;
        afterSpace = b == ' ';
        ++j;
    }
    return true;
}

// Takes the name without "&" and ";". Both forms are tried on each row, so "#233" and "eacute"
// give the same byte.
unsigned char Help_DecodeEntity(const char* name)
{
    for (const Entity& e : kEntities)
        if (std::strcmp(name, e.number) == 0 || std::strcmp(name, e.name) == 0)
            return e.c;
    return 0;
}

namespace {

// Code points of the Windows-1252 bytes 0x80 to 0x9F (0: no character).
constexpr uint16_t kHighCodes[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of a code point, 0 when it has none.
unsigned char ByteOfCode(unsigned long code)
{
    // In these two ranges the Windows-1252 byte equals the code point. The rest are looked up in
    // kHighCodes, where the index plus 0x80 is the byte: 0x2019 is entry 18 and gives 0x92.
    if ((code >= 0x20 && code < 0x7F) || (code >= 0xA0 && code <= 0xFF))
        return static_cast<unsigned char>(code);
    // The test for a nonzero entry keeps code 0 from matching one of the empty places, which would
    // return 0x81.
    for (int i = 0; i < 32; ++i)
        if (kHighCodes[i] && kHighCodes[i] == code)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

// Names a browser shows beyond those of the search's table.
struct Named {
    const char* name;
    // A Unicode code point, turned into its byte by ByteOfCode when the name is found.
    unsigned long code;
};
constexpr Named kReadingNames[] = {
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},        {"quot", '"'},      {"apos", '\''},     {"laquo", 0xAB},
    {"raquo", 0xBB},   {"oelig", 0x153},  {"OElig", 0x152},   {"Yuml", 0x178},    {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"hellip", 0x2026}, {"ndash", 0x2013},
    {"mdash", 0x2014}, {"euro", 0x20AC},  {"deg", 0xB0},      {"middot", 0xB7},   {"copy", 0xA9},     {"reg", 0xAE},
    {"sup2", 0xB2},    {"sup3", 0xB3},    {"times", 0xD7},    {"divide", 0xF7},   {"plusmn", 0xB1},   {"micro", 0xB5},
    {"bull", 0x2022},  {"trade", 0x2122}, {"iexcl", 0xA1},    {"iquest", 0xBF},   {"sect", 0xA7},
};

// An entity as a browser shows it: the search's table first, then the other
// names and every numeric reference (decimal or hexadecimal) that Windows-1252
// can show; 0 when it cannot.
unsigned char DecodeForReading(const char* name)
{
    // Asking the search's table first keeps shared names alike in both: "nbsp" is a plain space
    // here too.
    if (const unsigned char c = Help_DecodeEntity(name))
        return c;
    if (name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        char* end = nullptr;
        const unsigned long code = std::strtoul(name + (hex ? 2 : 1), &end, hex ? 16 : 10);
        // The whole name must be digits, and at least one: "#" alone and "#12z" give 0. "#8211" is
        // 0x2013 and gives 0x96; "#x2019" is read in base 16 and gives 0x92.
        return end && *end == 0 && end != name + (hex ? 2 : 1) ? ByteOfCode(code) : 0;
    }
    for (const Named& n : kReadingNames)
        if (std::strcmp(name, n.name) == 0)
            return ByteOfCode(n.code);
    return 0;
}

// One pass that overwrites the page in place and never moves a byte, since hit offsets depend on
// positions staying put. `decode` chooses the entity table: the search and the context display
// pass different ones. With a null title nothing is collected.
void StripHtml(char* page, int length, char* title, int titleSize, unsigned char (*decode)(const char*))
{
    int used = 0;
    bool inTag = false, inTitle = false;
    // Keeps one byte free for the terminator; the rest of a longer title is dropped, while the
    // page text itself is unaffected.
    auto keep = [&](char c) {
        if (title && inTitle && used < titleSize - 1)
            title[used++] = c;
    };
    for (int i = 0; i < length;) {
        const char c = page[i];
        if (inTag) {
            if (c == '>') {
                inTag = false;
            } else if (c == 'T' && i + 5 <= length && std::memcmp(page + i, "TITLE", 5) == 0) {
                // The word occurs in the opening and in the closing tag, so a toggle turns
                // collecting on at the first and off at the second.
                inTitle = !inTitle;
                std::memset(page + i, 0, 5);
                i += 5;
                continue;
            }
            page[i++] = 0;
            continue;
        }
        if (c == '<') {
            inTag = true;
            page[i++] = 0;
            continue;
        }
        // An entity's character goes where its ";" stood and the bytes before it become 0. In
        // "caf&eacute;" the "&" is at 3 and the ";" at 10, so 3 to 9 are zeroed and 0xE9 lands at
        // 10. Help_MatchAt skips the zeros and finds "cafe" at 0 when accents are ignored.
        if (c == '&') {
            char name[99];
            int n = 0;
            page[i++] = 0;
            while (i < length && page[i] != ';') {
                // Bytes beyond 98 are still zeroed in the page but no longer stored, which leaves
                // room for the terminator.
                if (n < 98)
                    name[n++] = page[i];
                page[i++] = 0;
            }
            name[n] = 0;
            if (i < length) {
                const unsigned char decoded = decode(name);
                page[i++] = static_cast<char>(decoded);
                // An unknown entity decodes to 0: it is blanked in the page and must not reach the
                // title, where a zero would end the string.
                if (decoded)
                    keep(static_cast<char>(decoded));
            }
            continue;
        }
        keep(c);
        ++i;
    }
    if (title && titleSize > 0)
        title[std::min(used, titleSize - 1)] = 0;
}

}  // namespace

void Help_StripHtml(char* page, int length, char* title, int titleSize)
{
    StripHtml(page, length, title, titleSize, Help_DecodeEntity);
}

// Works with a null dialog too: it then just counts. Each page is read whole, stripped and tested
// at every position, so a page can give several hits. An error on a file ends the search, and the
// hits counted until then are returned.
int Help_SearchFiles(HWND dialog, const char* text, const char* folder, const char* pattern)
{
    HWND list = dialog ? GetDlgItem(dialog, kList) : nullptr;
    if (list)
        SendMessage(list, LB_RESETCONTENT, 0, 0);
    if (dialog)
        SetDlgItemText(dialog, kContext, "");
    const std::string folded = Help_FoldText(text, bHelpMatchCase != 0, bHelpMatchAccents != 0);
    const int textLength = static_cast<int>(std::strlen(text ? text : ""));
    int hits = 0;
    bBusy = 1;
    WIN32_FIND_DATA found{};
    // An empty text takes the same way as a folder without matching files: no page is read, but
    // bBusy is still cleared and the count of 0 is shown.
    HANDLE find = folded.empty() ? INVALID_HANDLE_VALUE : FindFirstFile(Join(folder, pattern).c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // The marked copy is left out by name, as it would repeat the hits of the page it was
            // made from. In this loop `continue` goes on to FindNextFile, so a skipped entry does
            // not end the search.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                std::strcmp(found.cFileName, HELP_MARKED_PAGE) == 0)
                continue;
            const unsigned long long size =
                (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
            if (size < static_cast<unsigned long long>(textLength))
                continue;
            // Positions are kept as int, so a page must stay below that range. The error code is
            // set by hand because no system call failed here.
            if (size > 0x7FFFFFF0ULL) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
                break;
            }
            const std::string path = Join(folder, found.cFileName);
            HANDLE file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                FileErrorBox(file, __FILE__, __LINE__);
                break;
            }
            std::string page(static_cast<size_t>(size), '\0');
            DWORD read = 0;
            // ReadFile can succeed with fewer bytes than asked for, so the count is checked as
            // well.
            const bool ok = size == 0 || (ReadFile(file, page.data(), static_cast<DWORD>(size), &read, nullptr) &&
                                          read == static_cast<DWORD>(size));
            if (!ok) {
                FileErrorBox(file, __FILE__, __LINE__);
                break;
            }
            CloseHandle(file);
            if (dialog) {
                char progress[MAX_PATH + 40];
                std::snprintf(progress, sizeof progress, "Lecture du fichier %s", found.cFileName);
                SetDlgItemText(dialog, kProgress, progress);
            }
            // Lets "Arrêter" and repaints through; a quit ends the search too.
            KillTime();
            MSG quit;
            // PM_NOREMOVE leaves the quit message in the queue for the program's own message loop.
            if (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
                bBusy = 0;
            if (!bBusy || (dialog && !IsWindow(dialog)))
                break;
            char title[kTitleSize] = "";
            const int length = static_cast<int>(page.size());
            Help_StripHtml(page.data(), length, title, sizeof title);
            for (int pos = 0; pos < length; ++pos) {
                if (!Help_MatchAt(page.data(), length, pos, folded.c_str(), bHelpMatchCase != 0,
                                  bHelpMatchAccents != 0))
                    continue;
                ++hits;
                if (list) {
                    std::string line = found.cFileName;
                    char tail[32];
                    // Help_LoadHitFile looks for exactly this " (@" and reads the number after it,
                    // so both must change together.
                    std::snprintf(tail, sizeof tail, " (@%i) - ", pos);
                    line += tail;
                    line += title;
                    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
                    UpdateWindow(list);
                }
            }
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
    bBusy = 0;
    if (dialog && IsWindow(dialog)) {
        char result[64];
        // The literal is split because a hexadecimal escape takes in every hex digit after it:
        // written in one piece, "\xE9es" would swallow the 'e' as part of the number.
        std::snprintf(result, sizeof result,
                      "%i occurrences trouv\xE9"
                      "es",
                      hits);
        SetDlgItemText(dialog, kProgress, result);
    }
    return hits;
}

// Takes apart a line made by Help_SearchFiles: "c12.htm (@345) - Titre" gives the name "c12.htm"
// and the offset 345. The page is returned raw, not stripped. When the result is null, *length and
// *offset are left as they were.
char* Help_LoadHitFile(const char* hitLine, int* length, int* offset)
{
    // The first " (@" is the one taken, so the same characters in a title further on do no harm. A
    // line beginning with it has no file name and is refused.
    const char* at = hitLine ? std::strstr(hitLine, " (@") : nullptr;
    if (!at || at == hitLine)
        return nullptr;
    const std::string name(hitLine, at);
    // A hit names a page of the help folder, nothing elsewhere.
    if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
        return nullptr;
    const long hit = std::strtol(at + 3, nullptr, 10);
    const std::string path = Join(Help_GetFolder(), name.c_str());
    HANDLE file =
        CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FileErrorBox(file, __FILE__, __LINE__);
        return nullptr;
    }
    const DWORD size = GetFileSize(file, nullptr);
    // The anchor's length is taken off the limit so that the length still fits an int after
    // Help_MarkHit has added it.
    if (size == INVALID_FILE_SIZE || size > 0x7FFFFFF0u - kAnchorLength) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        FileErrorBox(file, __FILE__, __LINE__);
        return nullptr;
    }
    // Room for the page, the anchor and a terminator. calloc zeroes the block, so the page ends in
    // a zero byte whether or not the anchor is inserted.
    char* page = static_cast<char*>(std::calloc(size_t(size) + kAnchorLength + 1, 1));
    DWORD read = 0;
    // An empty file skips the read, and a short read counts as a failure.
    if (!page || (size > 0 && (!ReadFile(file, page, size, &read, nullptr) || read != size))) {
        std::free(page);
        FileErrorBox(file, __FILE__, __LINE__);
        return nullptr;
    }
    CloseHandle(file);
    // The page may have changed since it was searched: a hit past its end
    // cannot be marked or shown.
    if (hit < 0 || hit >= static_cast<long>(size)) {
        std::free(page);
        SetLastError(ERROR_INVALID_DATA);
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
        return nullptr;
    }
    *length = static_cast<int>(size);
    *offset = static_cast<int>(hit);
    return page;
}

// Inserts the anchor right before the hit in the raw page and writes the result with a BASE line
// in front. The previous copy is overwritten, so one marked page exists at a time.
int Help_MarkHit(const char* hitLine)
{
    int length = 0, offset = 0;
    char* page = Help_LoadHitFile(hitLine, &length, &offset);
    if (!page)
        return 0;
    // The two ranges can overlap, hence memmove. With length 100, offset 40 and the 25 bytes of
    // the anchor, bytes 40 to 99 move to 65 to 124, the anchor fills 40 to 64 and the length
    // becomes 125.
    std::memmove(page + offset + kAnchorLength, page + offset, size_t(length - offset));
    std::memcpy(page + offset, kAnchor, kAnchorLength);
    length += kAnchorLength;
    // The copy lives in the program's data folder; its links still lead to
    // the help folder.
    const std::string base = "<BASE HREF=\"" + FileUrl(Join(Help_GetFolder(), ""), nullptr) + "\">\r\n";
    const std::string path = Join(DataFolder().c_str(), HELP_MARKED_PAGE);
    HANDLE file = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::free(page);
        MessageBox(Utils_GetBoxOwner(), LS(kNoHelpFolder), LS(kWarningCaption), MB_ICONWARNING | MB_OK);
        return 0;
    }
    DWORD written = 0;
    // The page is written after the base line has gone out completely; each write must also report
    // its full count.
    const bool ok = WriteFile(file, base.data(), DWORD(base.size()), &written, nullptr) && written == base.size() &&
                    WriteFile(file, page, DWORD(length), &written, nullptr) && written == DWORD(length);
    std::free(page);
    if (!ok) {
        FileErrorBox(file, __FILE__, __LINE__);
        return 0;
    }
    CloseHandle(file);
    return 1;
}

// Builds the text from the hit's sentence start up to kContextLimit or the page's end; it does not
// stop at the end of the sentence. If the page cannot be loaded, the field keeps its text.
void Help_ShowContext(HWND dialog, const char* hitLine)
{
    int length = 0, offset = 0;
    char* page = Help_LoadHitFile(hitLine, &length, &offset);
    if (!page)
        return;
    // The sentence is shown as the browser shows the page: every entity it
    // would show becomes its character (the search keeps its own table).
    StripHtml(page, length, nullptr, 0, DecodeForReading);
    // Goes back from the hit to the nearest period or colon, or to the page's start. Stripping
    // came first, so a period inside a tag, as in a link's file name, is already zero and does not
    // count. In "Intro. Le mot" with the hit at 10, the period at 5 gives start 6.
    int start = 0;
    for (int i = offset - 1; i >= 0; --i)
        if (page[i] == '.' || page[i] == ':') {
            start = i + 1;
            break;
        }
    std::string out;
    bool leading = true, afterSpace = false;
    for (int i = start; i < length && out.size() < kContextLimit; ++i) {
        // This comes before the skips below, so the marker appears even when the hit's own byte is
        // left out. It brings its own space unless one was just written: "Intro. Le mot" shows "Le
        // ", the marker, then "mot".
        if (i == offset) {
            out += afterSpace || out.empty() ? "\x9C\x9C\x9C> " : " \x9C\x9C\x9C> ";
            leading = false;
            afterSpace = true;
        }
        unsigned char b = static_cast<unsigned char>(page[i]);
        if (b == 0 || b == '\t' || b == '\n' || b == kEnDash)
            continue;
        // Drops blanks until the first shown character, such as the space after the previous
        // sentence's period.
        if (leading && (b == ' ' || b == '\r'))
            continue;
        leading = false;
        if (b == '\r')
            b = ' ';
        // Joins runs of blanks and line breaks into one space, as Help_MatchAt does when
        // comparing.
        if (b == ' ' && afterSpace)
            continue;
        if (b == kLigatureOe) {
            out += "oe";
            afterSpace = false;
            continue;
        }
        out += static_cast<char>(b);
        afterSpace = b == ' ';
    }
    std::free(page);
    SetDlgItemText(dialog, kContext, out.c_str());
}

namespace {

// TRUE tells the dialog manager that the command was handled. Commands also arrive here while a
// search is running, because Help_SearchFiles lets messages through.
BOOL Help_OnSearchCommand(HWND dialog, int id, int code)
{
    switch (id) {
    case kCase: bHelpMatchCase = IsDlgButtonChecked(dialog, kCase) == BST_CHECKED; return TRUE;
    case kAccents: bHelpMatchAccents = IsDlgButtonChecked(dialog, kAccents) == BST_CHECKED; return TRUE;
    // Enter acts by focus: in the text field it starts or stops the search, in the list it opens
    // the selected hit, and elsewhere it does nothing.
    case IDOK: {
        HWND focus = GetFocus();
        if (focus == GetDlgItem(dialog, kField))
            OnStart(dialog);
        else if (focus == GetDlgItem(dialog, kList))
            OpenSelected(dialog);
        return TRUE;
    }
    // bBusy is cleared before the dialog ends, so a search still running under this call stops
    // after the page it reads.
    case IDCANCEL:
        bBusy = 0;
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    case kStart:
        if (code == BN_CLICKED)
            OnStart(dialog);
        return TRUE;
    case kList:
        if (code == LBN_SELCHANGE) {
            HWND list = GetDlgItem(dialog, kList);
            const LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
            // Moving through the list loads and strips the hit's page again each time; nothing is
            // kept from the search.
            if (sel >= 0)
                Help_ShowContext(dialog, ListLine(list, static_cast<int>(sel)).c_str());
        } else if (code == LBN_DBLCLK) {
            OpenSelected(dialog);
        }
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK Help_SearchDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: Help_OnInitSearchDialog(dialog); return TRUE;
    case WM_COMMAND: return Help_OnSearchCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    default: return FALSE;
    }
}

// Copies the text, cut to the buffer if need be, before the dialog opens, since the dialog fills
// its field from there.
int Help_Search(const char* text, int automatic)
{
    std::snprintf(szHelpSearchText, sizeof szHelpSearchText, "%s", text ? text : "");
    bAutomatic = automatic ? 1 : 0;
    HINSTANCE module = GetModuleHandle(nullptr);
    const int result = CommonDialog_DialogBox(module, module, kDialog, Utils_GetBoxOwner(), Help_SearchDlgProc);
    // The dialog can be closed before its first search has cleared the flag, so it is cleared here
    // as well.
    bAutomatic = 0;
    return result;
}

// Splits at the first '#': "c5.htm#top" opens c5.htm at "top", and without '#' no anchor is
// passed. Null or an empty name gives 0 with no message.
int Help_Show(const char* page)
{
    if (!page || !*page)
        return 0;
    const char* hash = std::strchr(page, '#');
    const std::string name = hash ? std::string(page, hash) : std::string(page);
    return ShowPath(Join(Help_GetFolder(), name.c_str()), hash ? hash + 1 : nullptr);
}
