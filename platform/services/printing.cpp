// Printing: printer device contexts draw each page into a picture at the
// printer's resolution with the platform's own drawing; EndPage puts the
// picture on a page of a PDF document written through cairo. The printer
// "PDF" keeps that file where the user asked, or else in a new file of the
// program's data folder; a CUPS printer gets it through lp, and it is removed
// afterwards.
#include "platform/services/printing.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/services/services.h"
#include "platform/wingdi.h"

// Emulates a printer with a memory DC whose selected bitmap is the current sheet; a PrinterDc,
// found by its HDC, holds that bitmap and the document's state. A document runs StartDoc, then
// StartPage and EndPage for each sheet, then EndDoc or AbortDoc, and calls out of that order are
// refused. The same bitmap serves every page: StartPage wipes it and EndPage paints it into the
// PDF surface. closeDocument is the common end of a document, and its argument decides whether the
// file survives. Printer names come from running the CUPS command-line tools.
extern char** environ;

namespace vplat {
namespace {

constexpr const char* kPdfPrinter = "PDF";
constexpr int kDefaultDpi = 300;
// A page picture above this many pixels would take gigabytes: refused.
constexpr double kMaxPixels = 200e6;

// Sizes are for upright sheets; printerCreateDC swaps them for landscape.
struct Paper {
    short id;
    double widthMm, heightMm;
};
constexpr Paper kPapers[] = {
    {DMPAPER_A4, 210, 297},         {DMPAPER_A3, 297, 420},        {DMPAPER_A5, 148, 210},
    {DMPAPER_LETTER, 215.9, 279.4}, {DMPAPER_LEGAL, 215.9, 355.6},
};

struct PrinterDc {
    std::string printer;
    std::string output;  // from CreateDC
    bool pdfPrinter = false;
    HBITMAP bitmap = nullptr;
    // What the DC held before our bitmap, to be selected back before the bitmap is deleted.
    HGDIOBJ oldBitmap = nullptr;
    // Points into the memory of `bitmap` and is valid only as long as it is.
    uint32_t* bits = nullptr;
    int width = 0, height = 0;  // device pixels
    int dpiX = kDefaultDpi, dpiY = kDefaultDpi;
    double widthMm = 210, heightMm = 297;
    int copies = 1;
    ABORTPROC abortProc = nullptr;
    // The document in progress.
    cairo_surface_t* pdf = nullptr;
    std::string file;          // UTF-8 path of the PDF being written
    std::string programFile;   // the same in program form ("PDF" printer)
    bool createdFile = false;  // the file is ours: made for this document
    std::string docName;
    bool inPage = false;
    std::string keptFile;  // program form of the last finished document's PDF
};

// Pointers from printerOf stay valid while other printer DCs come and go, as std::map doesn't move
// its elements. They end when printerDeleted erases the entry.
std::map<HDC, PrinterDc>& printers()
{
    static std::map<HDC, PrinterDc> map;
    return map;
}

PrinterDc* printerOf(HDC hdc)
{
    auto it = printers().find(hdc);
    return it == printers().end() ? nullptr : &it->second;
}

// Runs a program without a shell and returns what it wrote; "" when it cannot run.
std::string capture(const std::vector<std::string>& args)
{
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 makes as its
    // standard output doesn't inherit that flag.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our write end must go before reading starts, or read would wait forever for an end of file.
    close(fds[1]);
    std::string out;
    if (err == 0) {
        char buffer[4096];
        ssize_t n;
        // Output is drained before waitpid: a child that filled the pipe would otherwise block
        // while we waited for it to exit.
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        waitpid(pid, nullptr, 0);
    }
    close(fds[0]);
    return out;
}

bool haveCups() { return access("/usr/bin/lpstat", X_OK) == 0 && access("/usr/bin/lp", X_OK) == 0; }

// "PDF" comes first and is present even without CUPS. A CUPS queue of that name in any letter case
// is left out, so the name stays unambiguous.
std::vector<std::string> printerNames()
{
    std::vector<std::string> names = {kPdfPrinter};
    if (!haveCups())
        return names;
    const std::string out = capture({"/usr/bin/lpstat", "-e"});
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();
        const std::string name = programPath(out.substr(start, end - start));
        if (!name.empty() && !equalNoCase(name, kPdfPrinter))
            names.push_back(name);
        start = end + 1;
    }
    return names;
}

std::string defaultPrinter()
{
    if (!haveCups())
        return kPdfPrinter;
    const std::string out = capture({"/usr/bin/lpstat", "-d"});
    // The name follows the first ": ", so "system default destination: Office" gives "Office". An
    // answer without a colon and space means there is no default, and "PDF" is used.
    const size_t colon = out.find(": ");
    if (colon == std::string::npos)
        return kPdfPrinter;
    std::string name = out.substr(colon + 2);
    while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
        name.pop_back();
    // The default counts only if it is also in the list, so the result can always be found by
    // printerCreateDC.
    for (const std::string& known : printerNames())
        if (known == programPath(name))
            return known;
    return kPdfPrinter;
}

// Can be called with no document open: a null surface and an empty file name are skipped. The
// surface is destroyed before the file is unlinked, so cairo has finished with it by then.
void closeDocument(PrinterDc& p, bool keepFile)
{
    if (p.pdf) {
        cairo_surface_destroy(p.pdf);
        p.pdf = nullptr;
    }
    if (!keepFile && !p.file.empty())
        unlink(p.file.c_str());
    p.file.clear();
    p.inPage = false;
}

// The document's name as a file name, without a folder in it, short enough
// on disk for the number and the extension makeFreePdf adds: a document's
// name may hold a whole path.
std::string safeFileName(const std::string& name)
{
    // sizeof counts the terminating zero too, so with a NAME_MAX of 255 this is 244 bytes, and the
    // longest ending of 10 brings the name to 254.
    constexpr size_t kMostBytes = NAME_MAX - sizeof " (999).pdf";
    std::string out;
    for (char c : name)
        out += (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32) ? '_' : c;
    // The limit applies to the UTF-8 form, where one cp1252 character may take several bytes.
    // Cutting the single-byte form removes whole characters, never part of a UTF-8 sequence.
    while (cp1252ToUtf8(out).size() > kMostBytes)
        out.pop_back();
    return out.empty() ? "velmora" : out;
}

// Makes the first free file of "base.pdf", "base (2).pdf", ... (program
// form) and names it in `made`: a print of a document of the same name is
// never written over. False with errno set when none could be made.
bool makeFreePdf(const std::string& base, std::string* made)
{
    constexpr int kMostNumbers = 999;
    for (int n = 1; n <= kMostNumbers; ++n) {
        const std::string name = base + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + ".pdf";
        // O_EXCL makes testing and creating one step, so two programs can't take the same name.
        // The empty file holds the name until cairo writes to it.
        const int fd = open(systemPath(name.c_str()).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            *made = name;
            return true;
        }
        // Only a taken name is worth another number. Any other failure, such as a missing folder,
        // would repeat 999 times, so it ends the search with errno intact for StartDoc.
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

}  // namespace

HDC printerCreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* dm)
{
    // The device name wins over the driver name; with neither, the default printer is used.
    std::string name = device && *device ? device : (driver && *driver ? driver : "");
    if (name.empty())
        name = defaultPrinter();
    std::string found;
    for (const std::string& known : printerNames())
        if (equalNoCase(known, name))
            found = known;
    if (found.empty()) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    PrinterDc p;
    p.printer = found;
    p.pdfPrinter = found == kPdfPrinter;
    p.output = output ? output : "";
    if (dm) {
        if ((dm->dmFields & DM_PAPERSIZE) && dm->dmPaperSize) {
            for (const Paper& paper : kPapers) {
                if (paper.id == dm->dmPaperSize) {
                    p.widthMm = paper.widthMm;
                    p.heightMm = paper.heightMm;
                }
            }
        }
        // Explicit measures, in tenths of a millimetre, override the named paper: 2100 means 210
        // mm.
        if ((dm->dmFields & DM_PAPERWIDTH) && dm->dmPaperWidth > 0)
            p.widthMm = dm->dmPaperWidth / 10.0;
        if ((dm->dmFields & DM_PAPERLENGTH) && dm->dmPaperLength > 0)
            p.heightMm = dm->dmPaperLength / 10.0;
        // Must follow every size setting, because it swaps whatever they produced: A4 becomes 297
        // by 210.
        if ((dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE)
            std::swap(p.widthMm, p.heightMm);
        if ((dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0)
            p.dpiX = p.dpiY = dm->dmPrintQuality;
        // Print quality sets both directions, then this replaces the vertical one alone, so 300
        // and 600 give 300 by 600 dpi.
        if ((dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution > 0)
            p.dpiY = dm->dmYResolution;
        if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 0)
            p.copies = dm->dmCopies;
    }
    // Checked before the sizes are turned into int, which bounds the pixel counts below.
    if (p.dpiX < 36 || p.dpiX > 2400 || p.dpiY < 36 || p.dpiY > 2400 || p.widthMm < 10 || p.heightMm < 10 ||
        p.widthMm > 5000 || p.heightMm > 5000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // There are 25.4 mm to an inch: A4 at 300 dpi gives 2480 by 3508 pixels.
    p.width = static_cast<int>(std::lround(p.widthMm / 25.4 * p.dpiX));
    p.height = static_cast<int>(std::lround(p.heightMm / 25.4 * p.dpiY));
    // Multiplied as double, since the product could overflow an int. A4 at 1200 dpi, about 139
    // million pixels, passes; at 2400 dpi, about 557 million, it is refused.
    if (static_cast<double>(p.width) * p.height > kMaxPixels) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HDC hdc = CreateCompatibleDC(nullptr);
    if (!hdc)
        return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = p.width;
    info.bmiHeader.biHeight = -p.height;  // top row first, as cairo reads it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    p.bitmap = CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!p.bitmap || !bits) {
        DeleteDC(hdc);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    p.bits = static_cast<uint32_t*>(bits);
    p.oldBitmap = SelectObject(hdc, p.bitmap);
    // All bytes 0xFF make white, so the sheet is blank even before the first StartPage.
    std::memset(p.bits, 0xFF, static_cast<size_t>(p.width) * p.height * 4);
    printers()[hdc] = std::move(p);
    return hdc;
}

// False means either that the DC is not a printer or that the index is not handled here; `value`
// is then left untouched.
bool printerDeviceCaps(HDC hdc, int index, int* value)
{
    const PrinterDc* p = printerOf(hdc);
    if (!p)
        return false;
    int v;
    switch (index) {
    case TECHNOLOGY: v = DT_RASPRINTER; break;
    // Printable area and physical sheet are the same size, which is why both offsets are zero.
    case HORZRES:
    case PHYSICALWIDTH: v = p->width; break;
    case VERTRES:
    case PHYSICALHEIGHT: v = p->height; break;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: v = 0; break;
    case HORZSIZE: v = static_cast<int>(std::lround(p->widthMm)); break;
    case VERTSIZE: v = static_cast<int>(std::lround(p->heightMm)); break;
    case LOGPIXELSX: v = p->dpiX; break;
    case LOGPIXELSY: v = p->dpiY; break;
    // Colour bits only: the bitmap's pixels take 32 bits, but the top byte carries no colour.
    case BITSPIXEL: v = 24; break;
    case PLANES: v = 1; break;
    case NUMCOLORS: v = -1; break;
    case SIZEPALETTE: v = 0; break;
    case RASTERCAPS: v = RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT; break;
    // The two are crossed on purpose: at 300 by 600 dpi a pixel is twice as wide as it is high, so
    // the aspect is 600 to 300.
    case ASPECTX: v = p->dpiY; break;
    case ASPECTY: v = p->dpiX; break;
    case ASPECTXY: v = static_cast<int>(std::lround(std::hypot(p->dpiX, p->dpiY))); break;
    default: return false;
    }
    *value = v;
    return true;
}

void printerDeleted(HDC hdc)
{
    PrinterDc* p = printerOf(hdc);
    if (!p)
        return;
    // A document still open when the DC goes is dropped along with its file.
    closeDocument(*p, false);
    // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
    // The DC itself is not deleted here.
    SelectObject(hdc, p->oldBitmap);
    DeleteObject(p->bitmap);
    printers().erase(hdc);
}

}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

int StartDoc(HDC hdc, const DOCINFO* info)
{
    // One document at a time for each DC: an open PDF surface marks one in progress.
    PrinterDc* p = printerOf(hdc);
    if (!p || p->pdf) {
        SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    p->docName = info && info->lpszDocName ? info->lpszDocName : "Velmora";
    // The file named for this document comes before the one given when the DC was created.
    std::string output = info && info->lpszOutput && *info->lpszOutput ? info->lpszOutput : p->output;
    p->keptFile.clear();
    p->createdFile = false;
    if (p->pdfPrinter) {
        if (output.empty()) {
            // No file named: the document goes to the program's data folder.
            char folder[4096];
            Platform_DataFolder(folder, sizeof folder);
            if (!makeFreePdf(std::string(folder) + "/" + safeFileName(p->docName), &output)) {
                setErrorFromErrno(errno);
                return SP_ERROR;
            }
            // Set only for files made here. If cairo then can't open the file, such a file is
            // removed, while one the caller named is left alone.
            p->createdFile = true;
        }
        p->file = systemPath(output.c_str());
        p->programFile = output;
    } else {
        char temp[] = "/tmp/velmora-print-XXXXXX.pdf";
        // The 4 is the length of ".pdf", which mkstemps must leave in place after the characters
        // it replaces.
        const int fd = mkstemps(temp, 4);
        if (fd < 0) {
            setErrorFromErrno(errno);
            return SP_ERROR;
        }
        close(fd);
        p->file = temp;
        p->createdFile = true;
    }
    // PDF pages are measured in points, 72 to the inch: A4 is about 595.3 by 841.9.
    const double widthPt = p->widthMm / 25.4 * 72.0, heightPt = p->heightMm / 25.4 * 72.0;
    p->pdf = cairo_pdf_surface_create(p->file.c_str(), widthPt, heightPt);
    // cairo reports failure through the status of a surface object, not through a null pointer,
    // and that object must be destroyed too.
    if (cairo_surface_status(p->pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(p->pdf);
        p->pdf = nullptr;
        if (p->createdFile)
            unlink(p->file.c_str());
        p->file.clear();
        SetLastError(ERROR_ACCESS_DENIED);
        return SP_ERROR;
    }
    const std::string title = cp1252ToUtf8(p->docName);
    cairo_pdf_surface_set_metadata(p->pdf, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(p->pdf, CAIRO_PDF_METADATA_CREATOR, "Velmora");
    return 1;
}

int StartPage(HDC hdc)
{
    PrinterDc* p = printerOf(hdc);
    if (!p || !p->pdf || p->inPage) {
        SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    // Drawing still queued for the last page has to land before the wipe, or it would show up on
    // the new sheet.
    GdiFlush();
    std::memset(p->bits, 0xFF, static_cast<size_t>(p->width) * p->height * 4);  // a blank sheet
    p->inPage = true;
    return 1;
}

int EndPage(HDC hdc)
{
    PrinterDc* p = printerOf(hdc);
    if (!p || !p->pdf || !p->inPage) {
        SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    // Brings queued drawing into the bitmap's memory, which cairo reads directly.
    GdiFlush();
    p->inPage = false;
    // The page picture is 0x00RRGGBB per pixel, cairo's RGB24 layout.
    cairo_surface_t* page = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(p->bits),
                                                                CAIRO_FORMAT_RGB24, p->width, p->height, p->width * 4);
    cairo_t* cr = cairo_create(p->pdf);
    // Maps device pixels to points. At 300 dpi a pixel is 0.24 points, so 2480 pixels span 595.2
    // points, the width of A4.
    cairo_scale(cr, 72.0 / p->dpiX, 72.0 / p->dpiY);
    cairo_set_source_surface(cr, page, 0, 0);
    // Asks for hard pixel edges instead of smoothing between neighbours.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_show_page(cr);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(page);
    if (status != CAIRO_STATUS_SUCCESS) {
        SetLastError(ERROR_DISK_FULL);
        return SP_OUTOFDISK;
    }
    if (p->abortProc && !p->abortProc(hdc, 0)) {
        closeDocument(*p, false);
        return SP_APPABORT;
    }
    return 1;
}

int EndDoc(HDC hdc)
{
    PrinterDc* p = printerOf(hdc);
    if (!p || !p->pdf) {
        SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    // A page left open is finished first, so its content isn't lost.
    if (p->inPage && EndPage(hdc) <= 0)
        return SP_ERROR;
    // Finishing writes out the rest of the PDF. It must come before the status check, which would
    // otherwise miss late write errors, and before lp reads the file.
    cairo_surface_finish(p->pdf);
    if (cairo_surface_status(p->pdf) != CAIRO_STATUS_SUCCESS) {
        closeDocument(*p, false);
        SetLastError(ERROR_WRITE_FAULT);
        return SP_ERROR;
    }
    int result = 1;
    if (!p->pdfPrinter) {
        const std::string name = cp1252ToUtf8(p->printer), title = cp1252ToUtf8(p->docName);
        const std::string copies = std::to_string(p->copies);
        // lp answers with its request id; a failure leaves nothing to show but the result.
        const std::string answer = capture({"/usr/bin/lp", "-d", name, "-n", copies, "-t", title, p->file});
        if (answer.find("request id") == std::string::npos) {
            SetLastError(ERROR_NOT_SUPPORTED);
            result = SP_ERROR;
        }
    }
    if (p->pdfPrinter)
        p->keptFile = p->programFile;
    // Only a "PDF" document keeps its file. A temporary one can be removed now because capture has
    // waited for lp to exit.
    closeDocument(*p, p->pdfPrinter);
    return result;
}

int AbortDoc(HDC hdc)
{
    PrinterDc* p = printerOf(hdc);
    if (!p || !p->pdf) {
        SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return SP_ERROR;
    }
    closeDocument(*p, false);
    return 1;
}

DWORD Printer_EnumNames(LPSTR buffer, DWORD size)
{
    std::string all;
    for (const std::string& n : printerNames()) {
        all += n;
        all += '\0';
    }
    // An extra zero ends the list: "PDF" and "Office" take 4 + 7 + 1 = 12 bytes. The full size is
    // returned whether or not the list was copied, so a caller can ask first with a null buffer.
    all += '\0';
    if (buffer && size >= all.size())
        std::memcpy(buffer, all.data(), all.size());
    return static_cast<DWORD>(all.size());
}

DWORD Printer_GetOutputFile(HDC hdc, LPSTR buffer, DWORD size)
{
    const PrinterDc* p = printerOf(hdc);
    if (!p || p->keptFile.empty())
        return 0;
    const std::string& name = p->keptFile;
    // Too small a buffer gets the size needed, zero included; a successful copy returns the length
    // without it. For a name of 20 characters a buffer of 20 yields 21, and one of 21 yields 20.
    // Zero means no finished PDF.
    if (!buffer || size <= name.size())
        return static_cast<DWORD>(name.size() + 1);
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return static_cast<DWORD>(name.size());
}

BOOL Printer_GetDefault(LPSTR buffer, DWORD size)
{
    const std::string name = defaultPrinter();
    if (!buffer || size <= name.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return TRUE;
}

VEXTERN_C_END
