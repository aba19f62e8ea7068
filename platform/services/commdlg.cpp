// The common dialogs, drawn with the layer's own dialog manager and controls:
// open and save (filter list, initial folder, default extension, existence
// checks, overwrite question, explorer-style hook), colour, print and print
// set-up, page set-up. Printer settings travel as DEVMODE and DEVNAMES global
// blocks. Tests on the headless backend queue the answers the dialogs take.
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/services/printing.h"
#include "platform/services/services.h"
#include "platform/winctrl.h"
#include "platform/wingdi.h"

namespace vplat {
namespace {

// Private messages of the dialogs to themselves.
constexpr UINT kInitDone = WM_APP + 0x301;
// The chain of posted messages in a scripted file dialog is kInitDone, kRunAnswer, kFinishAnswer;
// the colour and print dialogs use kRunAnswer alone. They are posted, not sent, so WM_INITDIALOG
// has returned before the answer is played.
constexpr UINT kRunAnswer = WM_APP + 0x302;
constexpr UINT kFinishAnswer = WM_APP + 0x303;

// One queued answer. The strings own their text, because the pointers inside a are nulled when the
// answer is queued; the has flags tell a text that was not given from one given as empty.
struct Answer {
    COMMDLGANSWER a{};
    std::string fileName, printer, outputFile;
    bool hasFileName = false, hasPrinter = false, hasOutput = false;
};
// First in, first out, and shared by the file, colour and print dialogs: an answer goes to
// whichever dialog opens next, so a test must queue answers in the order the dialogs will appear.
std::deque<Answer>& answers()
{
    static std::deque<Answer> queue;
    return queue;
}

}  // namespace

void forgetDialogAnswers() { answers().clear(); }

namespace {

// The return value becomes the dialog's scripted flag. False leaves out untouched, so the dialog
// runs for a real user; true consumes the entry even if the dialog is cancelled afterwards.
bool takeAnswer(Answer& out)
{
    if (answers().empty())
        return false;
    out = answers().front();
    answers().pop_front();
    return true;
}

// Callers think in pixels, but a template is measured in dialog units: a quarter of the base width
// and an eighth of the base height. With base units of 8 by 16, 420 x 250 pixels become 210 x 125
// units; divisions round down, so 205 pixels become 102.
vdlg::DialogTemplate frameTemplate(const std::string& caption, int widthPx, int heightPx)
{
    const LONG base = GetDialogBaseUnits();
    const int bx = LOWORD(base) ? LOWORD(base) : 8, by = HIWORD(base) ? HIWORD(base) : 16;
    vdlg::DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
    t.caption = caption;
    t.cx = widthPx * 4 / bx;
    t.cy = heightPx * 8 / by;
    return t;
}

// Positions and sizes here are pixels of the dialog's client area, unlike the template's units.
// Labels that nobody looks up take the id -1. The class is compared as a std::string so that the
// characters count, not the pointer.
HWND child(HWND dlg, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id)
{
    return CreateWindowEx(cls == std::string("Edit") || cls == std::string("ListBox") ? WS_EX_CLIENTEDGE : 0, cls, text,
                          WS_CHILD | WS_VISIBLE | style, x, y, w, h, dlg,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

// The current selection of a combo box, or -1 when it has none (or is missing).
LRESULT comboSelection(HWND dlg, int id)
{
    // Callers rely on a negative result for "no choice": readPrintControls then keeps the earlier
    // setting, and the type list's handler passes -1 + 1 = 0 to selectType, which rejects it.
    return GetDlgItem(dlg, id) ? SendDlgItemMessage(dlg, id, CB_GETCURSEL, 0, 0) : -1;
}

// Gives at most 1,023 characters, the last byte being kept for the terminator; longer text is cut.
// The zeroed buffer makes the result empty when nothing is written to it.
std::string itemText(HWND dlg, int id)
{
    char buffer[1024] = {};
    GetDlgItemText(dlg, id, buffer, sizeof buffer);
    return buffer;
}

// ---- printer settings blocks --------------------------------------------------------

struct PrinterSettings {
    std::string printer;
    std::string output;
    DEVMODE devmode{};
};

// The structure starts zeroed and the copy stops one short of the array, so a long printer name is
// cut but still ends in a zero. dmFields lists the members that hold meaningful values and has to
// follow any member added below.
DEVMODE defaultDevmode(const std::string& printer)
{
    DEVMODE dm{};
    std::strncpy(dm.dmDeviceName, printer.c_str(), CCHDEVICENAME - 1);
    dm.dmSpecVersion = 0x0401;
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR;
    dm.dmOrientation = DMORIENT_PORTRAIT;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmCopies = 1;
    dm.dmPrintQuality = 300;
    dm.dmYResolution = 300;
    dm.dmColor = DMCOLOR_COLOR;
    return dm;
}

// Reads the caller's blocks, checking their sizes and offsets; defaults for what is missing.
PrinterSettings readSettings(HGLOBAL devMode, HGLOBAL devNames)
{
    PrinterSettings s;
    char name[256];
    // The system default printer is the starting point, or "PDF" when there is none; a device name
    // in the caller's block replaces it further down.
    s.printer = Printer_GetDefault(name, sizeof name) ? name : "PDF";
    // The size is tested before the header is read, since a smaller block would be read past its
    // end. A missing or short block simply leaves the defaults in place.
    if (devNames && GlobalSize(devNames) >= sizeof(DEVNAMES)) {
        const SIZE_T size = GlobalSize(devNames);
        const auto* base = static_cast<const char*>(GlobalLock(devNames));
        DEVNAMES dn;
        std::memcpy(&dn, base, sizeof dn);
        // Offsets come from the caller. One that points into the header or past the block gives an
        // empty text, and the length search stops at the block's end: in a 30-byte block, offset
        // 20 yields at most 10 characters even with no terminator.
        auto textAt = [&](WORD offset) -> std::string {
            if (offset < sizeof(DEVNAMES) || offset >= size)
                return {};
            return std::string(base + offset, strnlen(base + offset, size - offset));
        };
        const std::string device = textAt(dn.wDeviceOffset);
        // An empty device name keeps the default printer, whereas the output below is taken as it
        // is, since an empty output is a valid value.
        if (!device.empty())
            s.printer = device;
        s.output = textAt(dn.wOutputOffset);
        GlobalUnlock(devNames);
    }
    // This has to come after the names are read, because the default DEVMODE carries the name of
    // the printer just settled on.
    s.devmode = defaultDevmode(s.printer);
    if (devMode && GlobalSize(devMode) >= sizeof(DEVMODE)) {
        // Only the public structure is copied; driver data that may follow it in a larger block is
        // not carried over to the block handed back later.
        std::memcpy(&s.devmode, GlobalLock(devMode), sizeof(DEVMODE));
        GlobalUnlock(devMode);
        // The caller's bytes may fill these arrays completely, so a terminator is forced before
        // they are used as C strings.
        s.devmode.dmDeviceName[CCHDEVICENAME - 1] = '\0';
        s.devmode.dmFormName[CCHFORMNAME - 1] = '\0';
    }
    return s;
}

// Returns a new movable block that belongs to whoever receives it, or null when the allocation
// fails.
HGLOBAL devmodeBlock(const DEVMODE& dm)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODE));
    if (h) {
        std::memcpy(GlobalLock(h), &dm, sizeof dm);
        GlobalUnlock(h);
    }
    return h;
}

// Lays out the header followed by three zero-ended texts: driver, device, output. With the 8-byte
// header, driver "velmora" and printer "PDF", the offsets are 8, 16 and 20. The caller owns the
// block; null means too large or out of memory.
HGLOBAL devnamesBlock(const std::string& printer, const std::string& output, bool isDefault)
{
    const std::string driver = "velmora";
    const size_t size = sizeof(DEVNAMES) + driver.size() + 1 + printer.size() + 1 + output.size() + 1;
    // The offsets are 16-bit WORDs, so a block over 65,535 bytes is refused here, before the casts
    // below could cut an offset short.
    if (size > 0xFFFF)
        return nullptr;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!h)
        return nullptr;
    auto* base = static_cast<char*>(GlobalLock(h));
    DEVNAMES dn{};
    dn.wDriverOffset = sizeof(DEVNAMES);
    dn.wDeviceOffset = static_cast<WORD>(dn.wDriverOffset + driver.size() + 1);
    dn.wOutputOffset = static_cast<WORD>(dn.wDeviceOffset + printer.size() + 1);
    dn.wDefault = isDefault ? DN_DEFAULTPRN : 0;
    std::memcpy(base, &dn, sizeof dn);
    std::memcpy(base + dn.wDriverOffset, driver.c_str(), driver.size() + 1);
    std::memcpy(base + dn.wDeviceOffset, printer.c_str(), printer.size() + 1);
    std::memcpy(base + dn.wOutputOffset, output.c_str(), output.size() + 1);
    GlobalUnlock(h);
    return h;
}

// Replaces both of the caller's blocks or neither: the new ones are built first, and the old ones
// are freed only once both exist. After success the old handles are dead, so any copy the caller
// kept must not be used.
bool storeSettings(const PrinterSettings& s, HGLOBAL* devMode, HGLOBAL* devNames)
{
    char def[256];
    const bool isDefault = Printer_GetDefault(def, sizeof def) && s.printer == def;
    DEVMODE dm = s.devmode;
    // Clearing the whole array first removes the tail of a longer earlier name and guarantees the
    // terminator that strncpy does not write when it fills its limit.
    std::memset(dm.dmDeviceName, 0, sizeof dm.dmDeviceName);
    std::strncpy(dm.dmDeviceName, s.printer.c_str(), CCHDEVICENAME - 1);
    HGLOBAL newMode = devmodeBlock(dm), newNames = devnamesBlock(s.printer, s.output, isDefault);
    // One allocation may have succeeded while the other failed, so both results are released and
    // the caller's handles stay as they were.
    if (!newMode || !newNames) {
        GlobalFree(newMode);
        GlobalFree(newNames);
        return false;
    }
    if (*devMode)
        GlobalFree(*devMode);
    if (*devNames)
        GlobalFree(*devNames);
    *devMode = newMode;
    *devNames = newNames;
    return true;
}

// The first call, without a buffer, asks for the size needed, and the second fills it. The names
// follow each other, each zero-ended, with an empty one closing the list: for "PDF", "Office" the
// loop visits positions 0 and 4 and stops at 11.
std::vector<std::string> printerList()
{
    std::vector<char> names(Printer_EnumNames(nullptr, 0));
    Printer_EnumNames(names.data(), static_cast<DWORD>(names.size()));
    std::vector<std::string> list;
    // The size test comes before the read, so an empty vector, when there are no printers, is
    // never indexed.
    for (size_t at = 0; at < names.size() && names[at];) {
        list.emplace_back(&names[at]);
        at += list.back().size() + 1;
    }
    return list;
}

struct PaperName {
    short id;
    const char* name;
};
// The order matters: a row's position is also its index in the paper combo box, which
// readPrintControls uses to get back to the id. The combo is filled from this table in the same
// order, without sorting.
constexpr PaperName kPaperNames[] = {
    {DMPAPER_A4, "A4"}, {DMPAPER_A3, "A3"}, {DMPAPER_A5, "A5"}, {DMPAPER_LETTER, "Letter"}, {DMPAPER_LEGAL, "Legal"},
};
// Hundredths of a millimetre, portrait.
POINT paperSize(short id)
{
    // Paper that is not listed, including an id of 0 or one from a caller's DEVMODE, is measured
    // as A4. Letter is 215.9 by 279.4 mm, hence 21590 by 27940. Landscape is the caller's
    // business, which swaps the two.
    switch (id) {
    case DMPAPER_A3: return {29700, 42000};
    case DMPAPER_A5: return {14800, 21000};
    case DMPAPER_LETTER: return {21590, 27940};
    case DMPAPER_LEGAL: return {21590, 35560};
    default: return {21000, 29700};
    }
}

// ---- open and save ---------------------------------------------------------------------

struct FileDialog {
    // The caller's structure, not a copy: results are written straight into it, and the hook
    // receives the same pointer. It must outlive the modal run.
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    std::string folder;  // program form, "/" between folders
    // Description and pattern list. The list can grow while the dialog is open, when the user
    // types a pattern as a file name.
    std::vector<std::pair<std::string, std::string>> filters;
    // Counts from 1 like nFilterIndex, so the filter in use is filters[type - 1] and the combo box
    // index is type - 1.
    int type = 1;
    std::string defExt;
    HWND dlg = nullptr;
    HWND hook = nullptr;
    bool scripted = false;
    Answer answer;
    bool failed = false;  // the result did not fit the caller's buffer
};

// Finds the state from a window handle. The dialog and its hook child are both keys for the same
// FileDialog, which lives on runFileDialog's stack; WM_DESTROY therefore has to remove both
// entries.
std::map<HWND, FileDialog*>& fileDialogs()
{
    static std::map<HWND, FileDialog*> map;
    return map;
}
// Set only while the hook dialog is being created. The hook's WM_INITDIALOG carries the
// OPENFILENAME in lParam, as hooks expect, so hookThunk needs this other way to learn which
// FileDialog it belongs to.
FileDialog* pendingHookOwner = nullptr;

FileDialog* fileDialogOf(HWND hwnd)
{
    auto it = fileDialogs().find(hwnd);
    return it == fileDialogs().end() ? nullptr : it->second;
}

// Does nothing without a hook dialog. The notification sits on this stack frame, so it must be
// sent, not posted: the hook is done with it before the function returns. The hook's return value
// is not looked at.
void notifyHook(FileDialog& fd, UINT code)
{
    if (!fd.hook)
        return;
    OFNOTIFY n{};
    n.hdr.hwndFrom = fd.dlg;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = fd.ofn;
    SendMessage(fd.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// "*.txt; *.doc" gives "*.txt" and "*.doc": leading spaces go, and empty pieces such as the one
// after a final semicolon are dropped. An empty input gives an empty list, which callers must
// allow for before taking the first element.
std::vector<std::string> splitPatterns(const std::string& patterns)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= patterns.size()) {
        const size_t end = patterns.find(';', start);
        std::string p = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // For a piece made only of spaces the search gives npos, and erasing that many characters
        // empties it, so it is dropped by the test below.
        p.erase(0, p.find_first_not_of(' '));
        if (!p.empty())
            out.push_back(p);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

bool isFolder(const std::string& programPathText)
{
    const DWORD a = GetFileAttributes(programPathText.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Asks for the file's type with stat, which does not open it, so the test itself cannot hang on a
// pipe. Symbolic links are followed, and a name that cannot be examined counts as not regular.
bool isRegularFile(const std::string& programPathText)
{
    struct stat st;
    return stat(systemPath(programPathText.c_str()).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name that starts with a slash or backslash replaces the folder altogether. Otherwise a single
// slash joins them: "/home" and "a.txt" give "/home/a.txt", while "/" and "a.txt" give "/a.txt".
std::string joinPath(const std::string& folder, const std::string& name)
{
    if (name.empty())
        return folder;
    if (name[0] == '/' || name[0] == '\\')
        return name;
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Rebuilds the folder label and the list from folder and type, so it has to be called after either
// changes. Folders come first, in square brackets, which is how the list's WM_COMMAND handler
// tells them from files.
void refreshList(FileDialog& fd)
{
    SetDlgItemText(fd.dlg, stc1, fd.folder.c_str());
    HWND list = GetDlgItem(fd.dlg, lst1);
    if (!list)
        return;
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // The root has no parent, so it gets no entry leading upwards.
    if (fd.folder != "/")
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[..]"));
    std::vector<std::string> folders, files;
    // Guards against a type outside the filters by showing every file, since type - 1 is used as
    // an index.
    const std::vector<std::string> patterns = fd.type >= 1 && fd.type <= static_cast<int>(fd.filters.size())
                                                  ? splitPatterns(fd.filters[fd.type - 1].second)
                                                  : std::vector<std::string>{"*"};
    WIN32_FIND_DATA data;
    // The search takes everything in the folder and filters afterwards, because the folders must
    // appear whatever the pattern is. When the search fails, the list holds at most the entry for
    // the parent.
    HANDLE find = FindFirstFile(joinPath(fd.folder, "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (!(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN))
                    folders.push_back("[" + name + "]");
                continue;
            }
            for (const std::string& p : patterns) {
                // The first match is enough; without the break, a file that fits two patterns of
                // the same type would be listed twice.
                if (matchWildcard(p, name)) {
                    files.push_back(name);
                    break;
                }
            }
        } while (FindNextFile(find, &data));
        FindClose(find);
    }
    for (const std::string& f : folders)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
    for (const std::string& f : files)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
}

// Works on a copy, turns backslashes into slashes and drops trailing ones: "\home\a\" becomes
// "/home/a". The length test keeps the root "/" from being emptied. The hook is told last, when
// folder and list already agree.
void changeFolder(FileDialog& fd, const std::string& folder)
{
    std::string f = folder;
    for (char& c : f)
        if (c == '\\')
            c = '/';
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    fd.folder = f;
    refreshList(fd);
    notifyHook(fd, CDN_FOLDERCHANGE);
}

// index counts from 1, and one out of range changes nothing, which also covers an empty combo
// selection. The combo box is set here as well because a scripted answer arrives without having
// touched it.
void selectType(FileDialog& fd, int index)
{
    if (index < 1 || index > static_cast<int>(fd.filters.size()))
        return;
    fd.type = index;
    fd.ofn->nFilterIndex = static_cast<DWORD>(index);
    SendDlgItemMessage(fd.dlg, cmb1, CB_SETCURSEL, static_cast<WPARAM>(index - 1), 0);
    refreshList(fd);
    notifyHook(fd, CDN_TYPECHANGE);
}

// The extension a name typed without one takes: the chosen type's, when its
// first pattern names one ("*.TXT"), else the default extension.
std::string typedExtension(const FileDialog& fd)
{
    if (fd.type >= 1 && fd.type <= static_cast<int>(fd.filters.size())) {
        const std::vector<std::string> patterns = splitPatterns(fd.filters[fd.type - 1].second);
        if (!patterns.empty()) {
            const std::string& p = patterns.front();
            // Only a plain "*." plus extension qualifies. "*.TXT" gives "TXT", while "*.*"
            // contains a wildcard and "*.tar.gz" a second dot, so both fall through to the default
            // extension, as does a bare "*.".
            if (p.size() > 2 && p.compare(0, 2, "*.") == 0 && p.find_first_of("*?.", 2) == std::string::npos)
                return p.substr(2);
        }
    }
    return fd.defExt;
}

// Returns 0 so that accept can hand the refusal straight back as "the dialog stays open".
int refuse(FileDialog& fd, const std::string& text)
{
    MessageBox(fd.dlg, text.c_str(),
               fd.ofn->lpstrTitle ? fd.ofn->lpstrTitle : (fd.save ? "Enregistrer sous" : "Ouvrir"),
               MB_OK | MB_ICONWARNING);
    return 0;
}

// Checks the name in the field and ends the dialog with it; 0 when the dialog stays.
int accept(FileDialog& fd)
{
    // Spaces around the name are removed, and a name that is empty or all spaces ends the attempt
    // without a message.
    std::string name = itemText(fd.dlg, edt1);
    name.erase(0, name.find_first_not_of(' '));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name.empty())
        return 0;
    std::string full = joinPath(fd.folder, name);
    for (char& c : full)
        if (c == '\\')
            c = '/';
    // Tested before anything is appended: a folder named "docs" must be opened, not turned into
    // "docs.txt". The field is then cleared for a file name in the new folder.
    if (isFolder(full)) {
        changeFolder(fd, full);
        SetDlgItemText(fd.dlg, edt1, "");
        return 0;
    }
    if (name.find_first_of("*?") != std::string::npos) {
        // A pattern typed as a name lists what matches it.
        fd.filters.emplace_back(name, name);
        // The type counts from 1, so the new size is the number of the filter just added.
        fd.type = static_cast<int>(fd.filters.size());
        refreshList(fd);
        return 0;
    }
    const size_t slash = full.find_last_of('/');
    const std::string file = slash == std::string::npos ? full : full.substr(slash + 1);
    // Only the last part of the path is searched for a dot, so dots in folder names do not count.
    // With a default extension set and "*.TXT" chosen, "notes" becomes "notes.TXT"; without a
    // default extension nothing is added, whatever the type.
    if (!fd.defExt.empty() && file.find('.') == std::string::npos)
        full += "." + typedExtension(fd);
    // The slash position found earlier is still valid because the extension was added at the end.
    // For "/notes" it is 0, which gives an empty folder; the path check below skips that case, the
    // root needing no test.
    const std::string folder = slash == std::string::npos ? fd.folder : full.substr(0, slash);
    const DWORD flags = fd.ofn->Flags;
    // Names are typed without regard to case; the name as it is on disk is
    // the one handed back.
    const std::string onDisk = programPath(findPathNoCase(systemPath(full.c_str())));
    const bool exists = GetFileAttributes(onDisk.c_str()) != INVALID_FILE_ATTRIBUTES;
    // From here on the messages, the type test and the result use the spelling found on disk, not
    // the one typed.
    if (exists)
        full = onDisk;
    // The folder is checked before the file so that a wrong path gets its own message. A file that
    // must exist implies a folder that must.
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !folder.empty() && !isFolder(folder))
        return refuse(fd, full + "\nLe chemin n'existe pas.\nV\xE9rifiez le chemin indiqu\xE9.");
    if (!fd.save && (flags & OFN_FILEMUSTEXIST) && !exists)
        return refuse(fd, full + "\nLe fichier est introuvable.\nV\xE9rifiez le nom indiqu\xE9.");
    // Whoever reads or writes a pipe, a device or a socket may wait for
    // another program for ever: such a name is refused as Windows refuses
    // its device names.
    if (exists && !isRegularFile(full))
        return refuse(fd, full + "\nCe n'est pas un fichier ordinaire, mais un tube, un p\xE9riph\xE9rique ou un "
                                 "socket.\nChoisissez un autre fichier.");
    // The question comes after the checks above, so the user is not asked about a name that would
    // be refused. Anything but Yes keeps the dialog open.
    if (fd.save && exists && (flags & OFN_OVERWRITEPROMPT)) {
        const std::string q = full + " existe d\xE9j\xE0.\nVoulez-vous le remplacer ?";
        if (MessageBox(fd.dlg, q.c_str(), fd.ofn->lpstrTitle ? fd.ofn->lpstrTitle : "Enregistrer sous",
                       MB_YESNO | MB_ICONWARNING) != IDYES)
            return 0;
    }
    // The terminator needs a byte too, so a path of 20 characters requires nMaxFile of at least
    // 21.
    if (!fd.ofn->lpstrFile || fd.ofn->nMaxFile <= full.size()) {
        if (fd.ofn->lpstrFile && fd.ofn->nMaxFile >= 2) {
            // The first two bytes of the caller's buffer receive the size needed, terminator
            // included, capped at 65,535. A buffer of fewer than two bytes is left alone.
            const auto needed = static_cast<WORD>(std::min<size_t>(full.size() + 1, 0xFFFF));
            std::memcpy(fd.ofn->lpstrFile, &needed, 2);
        }
        // This flag makes runFileDialog report failure. The return value is still 1, as the dialog
        // has been ended and kFinishAnswer must not end it again.
        fd.failed = true;
        EndDialog(fd.dlg, IDCANCEL);
        return 1;
    }
    std::memcpy(fd.ofn->lpstrFile, full.c_str(), full.size() + 1);
    // For "/home/a/notes.txt" the last slash is at 7, so the name starts at 8; the dot is at 13
    // and the extension at 14. With no slash, npos + 1 wraps to 0, the start of the text.
    const size_t fileStart = full.find_last_of('/') + 1;
    const size_t dot = full.find_last_of('.');
    fd.ofn->nFileOffset = static_cast<WORD>(fileStart);
    // The dot must lie after the first character of the name: ".profile" has no extension, and
    // neither has "/a.b/c", whose dot belongs to the folder. Both give 0.
    fd.ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > fileStart ? dot + 1 : 0);
    fd.ofn->nFilterIndex = static_cast<DWORD>(fd.type);
    if (fd.ofn->lpstrFileTitle && fd.ofn->nMaxFileTitle > 0) {
        const std::string title = full.substr(fileStart);
        // A title that is too long is cut to leave room for the terminator; unlike the full path,
        // this does not make the dialog fail.
        const size_t n = std::min<size_t>(title.size(), fd.ofn->nMaxFileTitle - 1);
        std::memcpy(fd.ofn->lpstrFileTitle, title.data(), n);
        fd.ofn->lpstrFileTitle[n] = '\0';
    }
    // Sent after the path, offsets and title are filled in, so the hook can read the result from
    // the OPENFILENAME, and before the dialog is ended, while its controls can still be queried.
    notifyHook(fd, CDN_FILEOK);
    EndDialog(fd.dlg, IDOK);
    return 1;
}

// Stands between the dialog manager and the program's hook. The first WM_INITDIALOG ties the hook
// window to its FileDialog through pendingHookOwner; messages that come before it find no owner
// and go unhandled.
INT_PTR CALLBACK hookThunk(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    FileDialog* fd = fileDialogOf(hwnd);
    if (!fd && msg == WM_INITDIALOG) {
        fd = pendingHookOwner;
        if (fd)
            fileDialogs()[hwnd] = fd;
    }
    if (!fd || !fd->ofn->lpfnHook)
        return FALSE;
    return static_cast<INT_PTR>(fd->ofn->lpfnHook(hwnd, msg, wParam, lParam));
}

// A dialog procedure's return value only says whether the message was handled; the value meant for
// the sender travels through DWLP_MSGRESULT.
void setResult(HWND dlg, LRESULT value) { SetWindowLongPtr(dlg, DWLP_MSGRESULT, value); }

// Reports the size needed, terminator included, whether or not it copied: "a.txt" gives 6. Text
// that does not fit is not copied at all, so a caller can compare the result with its size and try
// again.
LRESULT copySpec(const std::string& text, WPARAM size, LPARAM buffer)
{
    const size_t need = text.size() + 1;
    if (buffer && size >= need)
        std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), need);
    return static_cast<LRESULT>(need);
}

// Until WM_INITDIALOG registers the window, and again after WM_DESTROY, fd is null, so the cases
// that need the state test it first.
INT_PTR CALLBACK fileDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    FileDialog* fd = fileDialogOf(dlg);
    switch (msg) {
    case WM_INITDIALOG: {
        fd = reinterpret_cast<FileDialog*>(lParam);
        fd->dlg = dlg;
        // Registered before the controls are made, so that a message they cause during creation
        // already finds its state.
        fileDialogs()[dlg] = fd;
        child(dlg, "Static", "Dossier :", SS_LEFT, 10, 10, 70, 18, -1);
        child(dlg, "Static", fd->folder.c_str(), SS_LEFT, 80, 10, 330, 18, stc1);
        child(dlg, "ListBox", "", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 10, 32, 400, 140, lst1);
        child(dlg, "Static", "Nom du fichier :", SS_LEFT, 10, 184, 100, 18, stc3);
        // The name field is the dialog's first edit control: hooks look it up that way.
        child(dlg, "Edit", "", ES_AUTOHSCROLL | WS_TABSTOP, 110, 180, 200, 22, edt1);
        child(dlg, "Static", "Type :", SS_LEFT, 10, 214, 100, 18, stc2);
        child(dlg, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 110, 210, 200, 120, cmb1);
        child(dlg, "Button", fd->save ? "Enregistrer" : "Ouvrir", BS_DEFPUSHBUTTON | WS_TABSTOP, 320, 180, 90, 24,
              IDOK);
        child(dlg, "Button", "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 320, 210, 90, 24, IDCANCEL);
        // The entries are added in filter order to an unsorted combo box; type depends on index
        // plus 1 naming the same filter.
        for (const auto& [description, pattern] : fd->filters)
            SendDlgItemMessage(dlg, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(description.c_str()));
        SendDlgItemMessage(dlg, cmb1, CB_SETCURSEL, static_cast<WPARAM>(fd->type - 1), 0);
        // Only the file part goes into the field, "/home/a/notes.txt" showing as "notes.txt";
        // runFileDialog has already settled the folder, possibly from the other part.
        const std::string initial = fd->ofn->lpstrFile ? fd->ofn->lpstrFile : "";
        const size_t cut = initial.find_last_of("\\/");
        SetDlgItemText(dlg, edt1, cut == std::string::npos ? initial.c_str() : initial.substr(cut + 1).c_str());
        refreshList(*fd);
        if ((fd->ofn->Flags & OFN_ENABLEHOOK) && fd->ofn->lpfnHook) {
            // The hook lives in a child dialog of the file dialog, as explorer-style hooks expect.
            vdlg::DialogTemplate t;
            t.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
            pendingHookOwner = fd;
            fd->hook =
                vdlg::createIndirect(fd->ofn->hInstance, t, dlg, hookThunk, reinterpret_cast<LPARAM>(fd->ofn), false);
            pendingHookOwner = nullptr;
        }
        // Posted so that the hook hears CDN_INITDONE only after the initialisation has finished.
        PostMessage(dlg, kInitDone, 0, 0);
        // The keyboard starts in the name field, its text selected: a name
        // typed at once replaces it and Enter takes it.
        if (HWND name = GetDlgItem(dlg, edt1)) {
            SendMessage(name, EM_SETSEL, 0, -1);
            SetFocus(name);
        }
        // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move
        // the focus to its own choice.
        return FALSE;
    }
    case kInitDone:
        if (fd) {
            notifyHook(*fd, CDN_INITDONE);
            // The answer is played only after the hook has had CDN_INITDONE, so a hook that
            // prepares controls there acts before it.
            if (fd->scripted)
                PostMessage(dlg, kRunAnswer, 0, 0);
        }
        return TRUE;
    case kRunAnswer:
        if (fd) {
            // The type goes first because it decides which extension a name without one will get.
            if (fd->answer.a.filterIndex > 0)
                selectType(*fd, fd->answer.a.filterIndex);
            if (fd->answer.hasFileName)
                SetDlgItemText(dlg, edt1, fd->answer.fileName.c_str());
            // Acceptance is a separate posted message, so messages already waiting in the queue,
            // for instance from a hook, are handled before the name is checked.
            PostMessage(dlg, kFinishAnswer, 0, 0);
        }
        return TRUE;
    case kFinishAnswer:
        // A scripted answer that the dialog refuses ends it as cancelled: nobody is there to try again.
        if (fd && (fd->answer.a.cancel || !accept(*fd)))
            EndDialog(dlg, IDCANCEL);
        return TRUE;
    case WM_COMMAND:
        if (!fd)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDOK: accept(*fd); return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        case cmb1:
            if (HIWORD(wParam) == CBN_SELCHANGE)
                selectType(*fd, static_cast<int>(comboSelection(dlg, cmb1)) + 1);
            return TRUE;
        case lst1: {
            const WORD code = HIWORD(wParam);
            if (code != LBN_SELCHANGE && code != LBN_DBLCLK)
                return TRUE;
            const auto sel = SendDlgItemMessage(dlg, lst1, LB_GETCURSEL, 0, 0);
            if (sel < 0)
                return TRUE;
            char text[MAX_PATH + 4] = {};
            // LB_GETTEXT takes no buffer size, so the length is checked beforehand; an item of
            // MAX_PATH characters or more is ignored.
            if (SendDlgItemMessage(dlg, lst1, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0) >= MAX_PATH)
                return TRUE;
            SendDlgItemMessage(dlg, lst1, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
            std::string item = text;
            // The brackets put on by refreshList mark a folder. It opens on a double click only; a
            // single click on it leaves the name field as it is.
            if (item.size() >= 2 && item.front() == '[' && item.back() == ']') {
                if (code == LBN_DBLCLK) {
                    const std::string name = item.substr(1, item.size() - 2);
                    if (name == "..") {
                        // From "/home/a" the last slash is at 5 and the parent is "/home". From
                        // "/home" it is at 0, where the part before it would be empty, so the root
                        // is named outright.
                        const size_t up = fd->folder.find_last_of('/');
                        changeFolder(*fd, up == 0 || up == std::string::npos ? "/" : fd->folder.substr(0, up));
                    } else {
                        changeFolder(*fd, joinPath(fd->folder, name));
                    }
                }
            } else {
                // A click fills the field and tells the hook; a double click then goes through
                // accept, so a listed file meets the same checks as a typed one.
                SetDlgItemText(dlg, edt1, item.c_str());
                notifyHook(*fd, CDN_SELCHANGE);
                if (code == LBN_DBLCLK)
                    accept(*fd);
            }
            return TRUE;
        }
        default: return FALSE;
        }
    case CDM_GETSPEC: setResult(dlg, copySpec(itemText(dlg, edt1), wParam, lParam)); return TRUE;
    case CDM_GETFILEPATH:
        setResult(dlg, fd ? copySpec(joinPath(fd->folder, itemText(dlg, edt1)), wParam, lParam) : -1);
        return TRUE;
    case CDM_GETFOLDERPATH: setResult(dlg, fd ? copySpec(fd->folder, wParam, lParam) : -1); return TRUE;
    case CDM_SETCONTROLTEXT:
        SetDlgItemText(dlg, static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    case CDM_HIDECONTROL: ShowWindow(GetDlgItem(dlg, static_cast<int>(wParam)), SW_HIDE); return TRUE;
    // A null pointer clears the default extension, after which accept adds none, not even the
    // chosen type's.
    case CDM_SETDEFEXT:
        if (fd)
            fd->defExt = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        return TRUE;
    // Both windows are forgotten here because the FileDialog goes away with runFileDialog's stack
    // frame; a later message to either then finds nothing instead of a dangling pointer.
    case WM_DESTROY:
        if (fd) {
            if (fd->hook)
                fileDialogs().erase(fd->hook);
            fileDialogs().erase(dlg);
        }
        return FALSE;
    default: return FALSE;
    }
}

BOOL runFileDialog(LPOPENFILENAME ofn, bool save)
{
    if (!ofn || ofn->lStructSize < sizeof(OPENFILENAME))
        return FALSE;
    FileDialog fd;
    fd.ofn = ofn;
    fd.save = save;
    // The filter list: pairs of zero-ended texts, ended by an empty one; read
    // with a bound so that a list missing its end cannot run away.
    if (const char* f = ofn->lpstrFilter) {
        size_t total = 0;
        while (*f && total < 65536 && fd.filters.size() < 256) {
            // Each step passes the description, its zero, the pattern and its zero. For "Text",
            // "*.txt" that is 4 + 5 + 2 = 11 bytes, and the zero at position 11 ends the list.
            const size_t dl = strnlen(f, 4096);
            const char* pattern = f + dl + 1;
            const size_t pl = strnlen(pattern, 4096);
            fd.filters.emplace_back(std::string(f, dl), std::string(pattern, pl));
            total += dl + pl + 2;
            f = pattern + pl + 1;
        }
    }
    if (fd.filters.empty())
        fd.filters.emplace_back("Tous fichiers (*.*)", "*.*");
    // Runs after the fallback filter was added, so filter 1 exists. An nFilterIndex of 0 or beyond
    // the list selects it.
    fd.type =
        ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= fd.filters.size() ? static_cast<int>(ofn->nFilterIndex) : 1;
    if (ofn->lpstrDefExt)
        fd.defExt = ofn->lpstrDefExt;
    // The search for the end is bounded by nMaxFile, the size the caller declares for this buffer.
    std::string initialFile = ofn->lpstrFile ? std::string(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile)) : "";
    const size_t cut = initialFile.find_last_of("\\/");
    // The folder comes from the first of these that works: the caller's initial folder, the folder
    // of the initial file, the current directory, the root.
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir && isFolder(ofn->lpstrInitialDir)) {
        fd.folder = ofn->lpstrInitialDir;
    } else if (cut != std::string::npos && isFolder(initialFile.substr(0, cut + 1))) {
        fd.folder = initialFile.substr(0, cut);
    } else {
        char cwd[4096];
        fd.folder = GetCurrentDirectory(sizeof cwd, cwd) < sizeof cwd ? cwd : "/";
    }
    for (char& c : fd.folder)
        if (c == '\\')
            c = '/';
    // An initial file such as "/notes.txt" passes the folder test as "/" but leaves nothing before
    // its slash, so the root is put back here.
    if (fd.folder.empty())
        fd.folder.assign(1, '/');
    // Taken only after the arguments have passed, so a rejected call does not use up an answer
    // meant for the next dialog.
    fd.scripted = takeAnswer(fd.answer);

    const char* caption = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? "Enregistrer sous" : "Ouvrir");
    const INT_PTR result = vdlg::runModal(ofn->hInstance, frameTemplate(caption, 420, 250), ofn->hwndOwner,
                                          fileDialogProc, reinterpret_cast<LPARAM>(&fd));
    if (result == -1)
        return FALSE;
    // OK alone is not enough: failed marks a result that did not fit.
    return result == IDOK && !fd.failed ? TRUE : FALSE;
}

// ---- colour ------------------------------------------------------------------------------

struct ColorDialog {
    CHOOSECOLOR* cc = nullptr;
    COLORREF current = 0;
    bool full = false;
    int customSlot = 0;
    Answer answer;
    bool scripted = false;
};
// Cells are 22 pixels with a gap of 4, so they repeat every 26. Painting and clicking both go
// through cellRect, which keeps the drawn grid and the sensitive one the same.
constexpr int kCell = 22, kBasicX = 10, kBasicY = 10, kCustomY = 170;
constexpr int kRed = 706, kGreen = 707, kBlue = 708, kAddCustom = 712;

COLORREF basicColor(int i)
{
    // Six rows: dark to light shades of eight hues, the last row greys.
    static const COLORREF hues[8] = {RGB(255, 0, 0),   RGB(255, 128, 0), RGB(255, 255, 0), RGB(0, 255, 0),
                                     RGB(0, 255, 255), RGB(0, 0, 255),   RGB(255, 0, 255), RGB(128, 64, 0)};
    const int row = i / 8, col = i % 8;
    if (row == 5) {
        // Eight greys from black to white: 0, 36, 72 and so on up to 255, with both ends exact.
        const int g = col * 255 / 7;
        return RGB(g, g, g);
    }
    static const int scale[5] = {96, 160, 255, 255, 255};
    static const int lift[5] = {0, 0, 0, 80, 160};
    const COLORREF h = hues[col];
    // scale darkens the hue, then lift moves the result towards 255. For pure red, row 0 gives
    // (96, 0, 0), and row 3 gives (255, 80, 80): the full channel has nothing left to gain and the
    // empty ones rise by 80.
    auto ch = [&](int v) {
        return std::min(255, v * scale[row] / 255 + lift[row] * (255 - v * scale[row] / 255) / 255);
    };
    return RGB(ch(GetRValue(h)), ch(GetGValue(h)), ch(GetBValue(h)));
}

// Index 9 is column 1, row 1: a basic cell starts at (36, 36), a custom one at (36, 196).
RECT cellRect(int index, bool custom)
{
    const int col = index % 8, row = index / 8;
    RECT r;
    r.left = kBasicX + col * (kCell + 4);
    r.top = (custom ? kCustomY : kBasicY) + row * (kCell + 4);
    r.right = r.left + kCell;
    r.bottom = r.top + kCell;
    return r;
}

std::map<HWND, ColorDialog*>& colorDialogs()
{
    static std::map<HWND, ColorDialog*> map;
    return map;
}

// The colour is passed by value for a reason: setting a field can raise EN_CHANGE, whose handler
// recomputes the current colour from three fields of which some are still old. Once the third is
// set, the fields again agree with c.
void showRgb(HWND dlg, COLORREF c)
{
    SetDlgItemInt(dlg, kRed, GetRValue(c), FALSE);
    SetDlgItemInt(dlg, kGreen, GetGValue(c), FALSE);
    SetDlgItemInt(dlg, kBlue, GetBValue(c), FALSE);
}

INT_PTR CALLBACK colorDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = colorDialogs().find(dlg);
    ColorDialog* cd = it == colorDialogs().end() ? nullptr : it->second;
    switch (msg) {
    case WM_INITDIALOG:
        cd = reinterpret_cast<ColorDialog*>(lParam);
        colorDialogs()[dlg] = cd;
        child(dlg, "Static",
              "Couleurs personnalis\xE9"
              "es :",
              SS_LEFT, 10, 150, 200, 18, -1);
        if (cd->full) {
            child(dlg, "Static", "Rouge :", SS_LEFT, 230, 20, 60, 18, -1);
            child(dlg, "Edit", "", ES_NUMBER | WS_TABSTOP, 290, 18, 50, 22, kRed);
            child(dlg, "Static", "Vert :", SS_LEFT, 230, 50, 60, 18, -1);
            child(dlg, "Edit", "", ES_NUMBER | WS_TABSTOP, 290, 48, 50, 22, kGreen);
            child(dlg, "Static", "Bleu :", SS_LEFT, 230, 80, 60, 18, -1);
            child(dlg, "Edit", "", ES_NUMBER | WS_TABSTOP, 290, 78, 50, 22, kBlue);
            child(dlg, "Button",
                  "Ajouter aux couleurs personnalis\xE9"
                  "es",
                  BS_PUSHBUTTON | WS_TABSTOP, 230, 170, 200, 24, kAddCustom);
            showRgb(dlg, cd->current);
        }
        child(dlg, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 230, 230, 90, 24, IDOK);
        child(dlg, "Button", "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 340, 230, 90, 24, IDCANCEL);
        if (cd->scripted)
            PostMessage(dlg, kRunAnswer, 0, 0);
        return TRUE;
    case kRunAnswer:
        if (cd) {
            // Set even for a cancelled answer, which does no harm because ChooseColor copies the
            // colour out only after IDOK.
            cd->current = cd->answer.a.color;
            EndDialog(dlg, cd->answer.a.cancel ? IDCANCEL : IDOK);
        }
        return TRUE;
    case WM_PAINT: {
        if (!cd)
            return FALSE;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(dlg, &ps);
        for (int i = 0; i < 64; ++i) {
            // One loop covers both grids: 0 to 47 are the basic colours, 48 to 63 the sixteen
            // custom ones, numbered from 0 again for the caller's array.
            const bool custom = i >= 48;
            const int index = custom ? i - 48 : i;
            const COLORREF c =
                custom ? (cd->cc->lpCustColors ? cd->cc->lpCustColors[index] : RGB(255, 255, 255)) : basicColor(index);
            RECT r = cellRect(index, custom);
            HBRUSH brush = CreateSolidBrush(c);
            FillRect(hdc, &r, brush);
            DeleteObject(brush);
            // The mark goes by colour, not by cell, so several cells holding the same colour are
            // outlined together.
            if (c == cd->current) {
                InflateRect(&r, 2, 2);
                DrawFocusRect(hdc, &r);
            }
        }
        RECT preview = {230, 110, 430, 140};
        HBRUSH brush = CreateSolidBrush(cd->current);
        FillRect(hdc, &preview, brush);
        DeleteObject(brush);
        EndPaint(dlg, &ps);
        return TRUE;
    }
    case WM_LBUTTONDOWN:
        if (cd) {
            const POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            for (int i = 0; i < 64; ++i) {
                const bool custom = i >= 48;
                const int index = custom ? i - 48 : i;
                const RECT r = cellRect(index, custom);
                if (!PtInRect(&r, pt))
                    continue;
                // The clicked custom cell also becomes the place where the add button stores its
                // next colour.
                if (custom)
                    cd->customSlot = index;
                // Without a caller's array the custom cells are drawn white but have no value, so
                // a click on one keeps the current colour.
                cd->current =
                    custom ? (cd->cc->lpCustColors ? cd->cc->lpCustColors[index] : cd->current) : basicColor(index);
                if (cd->full)
                    showRgb(dlg, cd->current);
                InvalidateRect(dlg, nullptr, TRUE);
                break;
            }
        }
        return TRUE;
    case WM_COMMAND:
        if (!cd)
            return FALSE;
        switch (LOWORD(wParam)) {
        case kRed:
        case kGreen:
        case kBlue:
            if (HIWORD(wParam) == EN_CHANGE) {
                BOOL ok = FALSE;
                // Values over 255 are brought down to it, so typing 300 counts as 255. An empty
                // field reads as 0, which is why ok is not tested: a half-typed colour still gives
                // a preview.
                const UINT r = std::min(255u, GetDlgItemInt(dlg, kRed, &ok, FALSE));
                const UINT g = std::min(255u, GetDlgItemInt(dlg, kGreen, &ok, FALSE));
                const UINT b = std::min(255u, GetDlgItemInt(dlg, kBlue, &ok, FALSE));
                cd->current = RGB(r, g, b);
                InvalidateRect(dlg, nullptr, TRUE);
            }
            return TRUE;
        case kAddCustom:
            if (cd->cc->lpCustColors) {
                // Written into the caller's array at once, so the added colour stays there even
                // when the dialog is cancelled. The slot then moves on and returns to 0 after 15.
                cd->cc->lpCustColors[cd->customSlot] = cd->current;
                cd->customSlot = (cd->customSlot + 1) % 16;
                InvalidateRect(dlg, nullptr, TRUE);
            }
            return TRUE;
        case IDOK: EndDialog(dlg, IDOK); return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY: colorDialogs().erase(dlg); return FALSE;
    default: return FALSE;
    }
}

// ---- print, print set-up and page set-up -------------------------------------------------

constexpr int kPrinterCombo = 0x473, kPaperCombo = 0x471, kPortrait = 0x420, kLandscape = 0x421;
constexpr int kAllPages = 0x422, kPageRange = 0x423, kFromPage = 0x480, kToPage = 0x481, kCopies = 0x482,
              kOutputFile = 0x483;

// Shared by printing, printer set-up and page set-up; kind decides which controls are made and
// read. Controls change only this structure, and the caller's is updated after the dialog has been
// confirmed.
struct PrintDialog {
    enum class Kind { Print, Setup, PageSetup } kind = Kind::Print;
    PrinterSettings settings;
    std::vector<std::string> printers;
    PRINTDLG* pd = nullptr;
    bool scripted = false;
    Answer answer;
    int fromPage = 0, toPage = 0, copies = 1;  // read at OK
};

std::map<HWND, PrintDialog*>& printDialogs()
{
    static std::map<HWND, PrintDialog*> map;
    return map;
}

// Moves the controls into p and keeps the earlier value wherever a control gives none. Both the OK
// button and a scripted answer pass through here.
void readPrintControls(HWND dlg, PrintDialog& p)
{
    const auto sel = comboSelection(dlg, kPrinterCombo);
    if (sel >= 0 && sel < static_cast<LRESULT>(p.printers.size()))
        p.settings.printer = p.printers[static_cast<size_t>(sel)];
    if (p.kind == PrintDialog::Kind::Print) {
        BOOL ok = FALSE;
        const UINT copies = GetDlgItemInt(dlg, kCopies, &ok, FALSE);
        // Copies outside 1 to 999, or a field that is not a number, leave the count PrintDlg
        // started with.
        if (ok && copies >= 1 && copies <= 999)
            p.copies = static_cast<int>(copies);
        // When the range is not chosen, fromPage stays 0, which PrintDlg takes to mean all pages.
        if (IsDlgButtonChecked(dlg, kPageRange) == BST_CHECKED) {
            p.fromPage = static_cast<int>(GetDlgItemInt(dlg, kFromPage, &ok, FALSE));
            p.toPage = static_cast<int>(GetDlgItemInt(dlg, kToPage, &ok, FALSE));
        }
        if (p.settings.printer == "PDF" && GetDlgItem(dlg, kOutputFile))
            p.settings.output = itemText(dlg, kOutputFile);
    } else {
        const auto paper = comboSelection(dlg, kPaperCombo);
        if (paper >= 0 && paper < static_cast<LRESULT>(std::size(kPaperNames)))
            p.settings.devmode.dmPaperSize = kPaperNames[paper].id;
        if (GetDlgItem(dlg, kLandscape))
            p.settings.devmode.dmOrientation =
                IsDlgButtonChecked(dlg, kLandscape) == BST_CHECKED ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
}

INT_PTR CALLBACK printDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto it = printDialogs().find(dlg);
    PrintDialog* p = it == printDialogs().end() ? nullptr : it->second;
    switch (msg) {
    case WM_INITDIALOG: {
        p = reinterpret_cast<PrintDialog*>(lParam);
        printDialogs()[dlg] = p;
        child(dlg, "Static", "Imprimante :", SS_LEFT, 10, 14, 90, 18, -1);
        child(dlg, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 100, 10, 220, 120, kPrinterCombo);
        // A printer that is not in the list leaves the box without a selection, and
        // readPrintControls then keeps that printer's name.
        for (size_t i = 0; i < p->printers.size(); ++i) {
            SendDlgItemMessage(dlg, kPrinterCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p->printers[i].c_str()));
            if (p->printers[i] == p->settings.printer)
                SendDlgItemMessage(dlg, kPrinterCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        }
        if (p->kind == PrintDialog::Kind::Print) {
            child(dlg, "Static", "Fichier PDF :", SS_LEFT, 10, 44, 90, 18, -1);
            child(dlg, "Edit", p->settings.output.c_str(), ES_AUTOHSCROLL | WS_TABSTOP, 100, 40, 220, 22, kOutputFile);
            child(dlg, "Button", "Tout", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 76, 80, 20, kAllPages);
            child(dlg, "Button", "Pages", BS_AUTORADIOBUTTON, 10, 102, 80, 20, kPageRange);
            child(dlg, "Static", "de", SS_LEFT, 100, 104, 20, 18, -1);
            child(dlg, "Edit", "", ES_NUMBER | WS_TABSTOP, 122, 100, 50, 22, kFromPage);
            child(dlg, "Static", "\xE0", SS_LEFT, 180, 104, 20, 18, -1);
            child(dlg, "Edit", "", ES_NUMBER | WS_TABSTOP, 200, 100, 50, 22, kToPage);
            child(dlg, "Static", "Copies :", SS_LEFT, 10, 136, 80, 18, -1);
            child(dlg, "Edit", "", ES_NUMBER | WS_TABSTOP, 100, 132, 50, 22, kCopies);
            const DWORD flags = p->pd->Flags;
            // PD_NOPAGENUMS wins over PD_PAGENUMS: the range button is greyed and all pages are
            // preselected, even if the caller asked for a range.
            const bool pagesAllowed = !(flags & PD_NOPAGENUMS);
            CheckRadioButton(dlg, kAllPages, kPageRange,
                             (flags & PD_PAGENUMS) && pagesAllowed ? kPageRange : kAllPages);
            EnableWindow(GetDlgItem(dlg, kPageRange), pagesAllowed);
            // A starting page of 0 means the caller gave none, so the field shows the lowest page
            // allowed; the last page works the same way with the highest.
            SetDlgItemInt(dlg, kFromPage, p->pd->nFromPage ? p->pd->nFromPage : p->pd->nMinPage, FALSE);
            SetDlgItemInt(dlg, kToPage, p->pd->nToPage ? p->pd->nToPage : p->pd->nMaxPage, FALSE);
            SetDlgItemInt(dlg, kCopies, p->pd->nCopies ? p->pd->nCopies : 1, FALSE);
        } else {
            child(dlg, "Static", "Papier :", SS_LEFT, 10, 44, 90, 18, -1);
            child(dlg, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 100, 40, 220, 120, kPaperCombo);
            for (size_t i = 0; i < std::size(kPaperNames); ++i) {
                SendDlgItemMessage(dlg, kPaperCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPaperNames[i].name));
                // Paper missing from the table leaves the box unselected, so the DEVMODE's own
                // paper size survives an OK.
                if (kPaperNames[i].id == p->settings.devmode.dmPaperSize)
                    SendDlgItemMessage(dlg, kPaperCombo, CB_SETCURSEL, i, 0);
            }
            child(dlg, "Button", "Portrait", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 76, 100, 20, kPortrait);
            child(dlg, "Button", "Paysage", BS_AUTORADIOBUTTON, 10, 102, 100, 20, kLandscape);
            CheckRadioButton(dlg, kPortrait, kLandscape,
                             p->settings.devmode.dmOrientation == DMORIENT_LANDSCAPE ? kLandscape : kPortrait);
        }
        child(dlg, "Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 230, 170, 90, 24, IDOK);
        child(dlg, "Button", "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 330, 170, 90, 24, IDCANCEL);
        if (p->scripted)
            PostMessage(dlg, kRunAnswer, 0, 0);
        return TRUE;
    }
    case kRunAnswer:
        if (p) {
            // The controls are read first so that the answer only overrides what it names; zero
            // values and absent texts leave what the dialog shows.
            readPrintControls(dlg, *p);
            const COMMDLGANSWER& a = p->answer.a;
            if (p->answer.hasPrinter)
                p->settings.printer = p->answer.printer;
            if (p->answer.hasOutput)
                p->settings.output = p->answer.outputFile;
            if (a.fromPage > 0) {
                p->fromPage = a.fromPage;
                p->toPage = a.toPage;
            }
            if (a.copies > 0)
                p->copies = a.copies;
            if (a.paperSize)
                p->settings.devmode.dmPaperSize = a.paperSize;
            if (a.orientation)
                p->settings.devmode.dmOrientation = a.orientation;
            // Confirmation is IDOK + 100, that is 101, and runPrintDialog accepts nothing else; a
            // plain IDOK would count as not confirmed.
            EndDialog(dlg, a.cancel ? IDCANCEL : IDOK + 100);  // the answer is read already
        }
        return TRUE;
    case WM_COMMAND:
        if (!p)
            return FALSE;
        if (LOWORD(wParam) == IDOK) {
            readPrintControls(dlg, *p);
            EndDialog(dlg, IDOK + 100);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY: printDialogs().erase(dlg); return FALSE;
    default: return FALSE;
    }
}

// The printers are listed before the window exists because WM_INITDIALOG fills the combo box from
// them. False covers both a cancelled dialog and one that could not be opened.
bool runPrintDialog(PrintDialog& p, HWND owner, const char* caption)
{
    p.printers = printerList();
    p.scripted = takeAnswer(p.answer);
    const INT_PTR r =
        vdlg::runModal(nullptr, frameTemplate(caption, 430, 205), owner, printDialogProc, reinterpret_cast<LPARAM>(&p));
    return r == IDOK + 100;
}

}  // namespace
}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

void CommDlg_QueueAnswer(const COMMDLGANSWER* answer)
{
    if (!answer)
        return;
    // The texts are copied, so the caller may release its own as soon as the call returns. A null
    // pointer leaves the matching has flag false, and the dialog then keeps its own value.
    Answer a;
    a.a = *answer;
    if (answer->fileName) {
        a.fileName = answer->fileName;
        a.hasFileName = true;
    }
    if (answer->printer) {
        a.printer = answer->printer;
        a.hasPrinter = true;
    }
    if (answer->outputFile) {
        a.outputFile = answer->outputFile;
        a.hasOutput = true;
    }
    a.a.fileName = a.a.printer = a.a.outputFile = nullptr;  // the copies above are what counts
    answers().push_back(std::move(a));
}

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return runFileDialog(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return runFileDialog(ofn, true); }

BOOL ChooseColor(LPCHOOSECOLOR cc)
{
    if (!cc || cc->lStructSize < sizeof(CHOOSECOLOR))
        return FALSE;
    ColorDialog cd;
    cd.cc = cc;
    cd.current = (cc->Flags & CC_RGBINIT) ? cc->rgbResult : RGB(0, 0, 0);
    // CC_PREVENTFULLOPEN overrides CC_FULLOPEN. The full form adds the RGB fields and the button
    // that stores custom colours, and needs the wider frame.
    cd.full = (cc->Flags & CC_FULLOPEN) && !(cc->Flags & CC_PREVENTFULLOPEN);
    cd.scripted = takeAnswer(cd.answer);
    const INT_PTR r = vdlg::runModal(nullptr, frameTemplate("Couleurs", cd.full ? 450 : 230, 270), cc->hwndOwner,
                                     colorDialogProc, reinterpret_cast<LPARAM>(&cd));
    if (r == -1)
        return FALSE;
    if (r != IDOK)
        return FALSE;
    // A COLORREF returned to the caller has its top byte clear.
    cc->rgbResult = cd.current & 0x00FFFFFF;
    return TRUE;
}

BOOL PrintDlg(LPPRINTDLG pd)
{
    if (!pd || pd->lStructSize < sizeof(PRINTDLG))
        return FALSE;
    PrintDialog p;
    p.pd = pd;
    p.kind = (pd->Flags & PD_PRINTSETUP) ? PrintDialog::Kind::Setup : PrintDialog::Kind::Print;
    if (pd->Flags & PD_RETURNDEFAULT) {
        // The default printer's settings, without a window; the caller's blocks must be empty.
        if (pd->hDevMode || pd->hDevNames)
            return FALSE;
        // No dialog runs on this path, so no queued answer is consumed.
        p.settings = readSettings(nullptr, nullptr);
    } else {
        p.settings = readSettings(pd->hDevMode, pd->hDevNames);
        // Set before the dialog runs, as the count to fall back on when the copies field is
        // unusable; a caller's 0 means 1.
        p.copies = pd->nCopies ? pd->nCopies : 1;
        if (!runPrintDialog(p, pd->hwndOwner,
                            p.kind == PrintDialog::Kind::Setup ? "Configuration de l'impression" : "Imprimer"))
            return FALSE;
        if (p.kind == PrintDialog::Kind::Print) {
            pd->nCopies = static_cast<WORD>(p.copies);
            p.settings.devmode.dmCopies = static_cast<short>(p.copies);
            if (p.fromPage > 0 && !(pd->Flags & PD_NOPAGENUMS)) {
                // With pages 1 to 10 allowed, 3 to 20 becomes 3 to 10, and 5 to 2 becomes 5 to 5,
                // the end being raised to the start first. A highest page of 0 means no limit, so
                // the WORD's maximum stands in.
                const int lo = std::max<int>(pd->nMinPage, 1), hi = pd->nMaxPage ? pd->nMaxPage : 0xFFFF;
                pd->nFromPage = static_cast<WORD>(std::clamp(p.fromPage, lo, hi));
                pd->nToPage = static_cast<WORD>(std::clamp(std::max(p.toPage, p.fromPage), lo, hi));
                // The result names one choice: PD_SELECTION is cleared so that it cannot stand
                // beside the page range, and the other branch clears both to mean all pages.
                pd->Flags = (pd->Flags & ~static_cast<DWORD>(PD_SELECTION)) | PD_PAGENUMS;
            } else {
                pd->Flags &= ~static_cast<DWORD>(PD_PAGENUMS | PD_SELECTION);
            }
        }
    }
    // From here the caller's blocks are the new ones, even if creating the device context below
    // fails and the call returns FALSE.
    if (!storeSettings(p.settings, &pd->hDevMode, &pd->hDevNames))
        return FALSE;
    if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
        // The device context is made from the same settings just stored, and it belongs to the
        // caller.
        pd->hDC =
            printerCreateDC("velmora", p.settings.printer.c_str(), p.settings.output.c_str(), &p.settings.devmode);
        if (!pd->hDC)
            return FALSE;
    }
    return TRUE;
}

BOOL PageSetupDlg(LPPAGESETUPDLG psd)
{
    if (!psd || psd->lStructSize < sizeof(PAGESETUPDLG))
        return FALSE;
    PrintDialog p;
    p.kind = PrintDialog::Kind::PageSetup;
    if (psd->Flags & PSD_RETURNDEFAULT) {
        if (psd->hDevMode || psd->hDevNames)
            return FALSE;
        p.settings = readSettings(nullptr, nullptr);
    } else {
        p.settings = readSettings(psd->hDevMode, psd->hDevNames);
        PRINTDLG unused{};
        // Gives the dialog a PRINTDLG to point at; only the Print kind reads from it, and it is
        // needed no longer than the modal run.
        p.pd = &unused;
        if (!runPrintDialog(p, psd->hwndOwner, "Mise en page"))
            return FALSE;
    }
    if (!storeSettings(p.settings, &psd->hDevMode, &psd->hDevNames))
        return FALSE;
    POINT size = paperSize(p.settings.devmode.dmPaperSize);
    // paperSize answers for portrait, so landscape swaps width and height before the units are
    // converted.
    if (p.settings.devmode.dmOrientation == DMORIENT_LANDSCAPE)
        std::swap(size.x, size.y);
    const bool inches = (psd->Flags & PSD_INTHOUSANDTHSOFINCHES) != 0;
    auto unit = [&](LONG hundredthsMm) {
        // An inch is 2,540 hundredths of a millimetre. A4's 21000 by 29700 becomes 8267 by 11692
        // thousandths of an inch, fractions being dropped.
        return inches ? static_cast<LONG>(hundredthsMm * 1000L / 2540L) : hundredthsMm;
    };
    psd->ptPaperSize = {unit(size.x), unit(size.y)};
    psd->rtMinMargin = {0, 0, 0, 0};
    // With PSD_MARGINS the caller's margins stay as given; otherwise each side gets 25 mm, which
    // is 2500 in metric units or 984 thousandths of an inch.
    if (!(psd->Flags & PSD_MARGINS)) {
        const LONG m = unit(2500);
        psd->rtMargin = {m, m, m, m};
    }
    return TRUE;
}

VEXTERN_C_END
