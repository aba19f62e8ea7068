// Printing: a printer device context has the printer's resolution and paper,
// and its pages come out of a PDF with the drawn lines at their places.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/wingdi.h"
#include "platform/winsvc.h"

#include "tests/support/needs.h"
#include "tests/support/temp_folder.h"

namespace {

// The tests drive a printer device context from CreateDC through StartDoc, the pages and EndDoc or
// AbortDoc, and check its metrics, its refusals and the files it leaves. To see what was drawn,
// pdftoppm turns the PDF into one picture per page, readPpm loads it into this struct and grey
// probes single pixels. Pixels are stored row by row from the top, three bytes each.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // The point must lie inside the picture. At width 248, pixel (124, 117) starts at byte (117 *
    // 248 + 124) * 3 = 87420.
    int grey(int x, int y) const
    {
        const size_t at = (static_cast<size_t>(y) * width + x) * 3;
        return (rgb[at] + rgb[at + 1] + rgb[at + 2]) / 3;
    }
};

// Reads a binary PPM as pdftoppm writes it.
bool readPpm(const std::string& path, Picture& out)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> out.width >> out.height >> maxValue;
    // Exactly one whitespace byte parts the header from the pixels. Left unread, it would shift
    // every colour by one byte.
    in.get();
    // A file that cannot be opened also ends here, because magic stays empty. The check for a
    // missing third page relies on that.
    if (magic != "P6" || maxValue != 255 || out.width <= 0 || out.height <= 0)
        return false;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    in.read(reinterpret_cast<char*>(out.rgb.data()), static_cast<std::streamsize>(out.rgb.size()));
    // A file with too few pixel bytes sets the stream's fail bit, so a cut picture is reported as
    // false.
    return static_cast<bool>(in);
}

DEVMODE a4(short dpi, short orientation = DMORIENT_PORTRAIT)
{
    DEVMODE dm{};
    dm.dmSize = sizeof dm;
    // dmFields names the members that carry a setting; the rest of the zeroed structure asks for
    // nothing.
    dm.dmFields = DM_PAPERSIZE | DM_PRINTQUALITY | DM_ORIENTATION;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmPrintQuality = dpi;
    dm.dmOrientation = orientation;
    return dm;
}

int caps(HDC hdc, int index) { return GetDeviceCaps(hdc, index); }

class PrintingTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side off each other's file, and the
        // removal clears what an earlier run may have left.
        pdf_ = ::testing::TempDir() + "print_" + std::to_string(getpid()) + ".pdf";
        std::remove(pdf_.c_str());
    }
    void TearDown() override { std::remove(pdf_.c_str()); }
    std::string pdf_;
};

TEST_F(PrintingTest, A4At300DpiHasThePrintersMetrics)
{
    struct Case {
        short dpi, orientation;
        int width, height, widthMm;
    };
    // The sizes are A4, 210 x 297 mm, in dots rounded to the nearest: 210 / 25.4 * 300 = 2480.3
    // gives 2480, and 210 / 25.4 * 600 = 4960.6 gives 4961. Landscape swaps the two sides.
    const Case cases[] = {
        {300, DMORIENT_PORTRAIT, 2480, 3508, 210},
        {300, DMORIENT_LANDSCAPE, 3508, 2480, 297},
        {600, DMORIENT_PORTRAIT, 4961, 7016, 210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        const DEVMODE dm = a4(c.dpi, c.orientation);
        HDC hdc = CreateDC(nullptr, "PDF", pdf_.c_str(), &dm);
        ASSERT_NE(nullptr, hdc);
        EXPECT_EQ(c.width, caps(hdc, HORZRES));
        EXPECT_EQ(c.height, caps(hdc, VERTRES));
        // The physical page equals the printable area, so this printer has no unprintable margin.
        EXPECT_EQ(c.width, caps(hdc, PHYSICALWIDTH));
        EXPECT_EQ(c.height, caps(hdc, PHYSICALHEIGHT));
        EXPECT_EQ(c.dpi, caps(hdc, LOGPIXELSX));
        EXPECT_EQ(c.dpi, caps(hdc, LOGPIXELSY));
        EXPECT_EQ(c.widthMm, caps(hdc, HORZSIZE));
        EXPECT_EQ(DT_RASPRINTER, caps(hdc, TECHNOLOGY));
        DeleteDC(hdc);
    }
    EXPECT_EQ(nullptr, CreateDC(nullptr, "No such printer", nullptr, nullptr));
    // An unknown printer name and an impossible resolution must both give a null handle, not a
    // context with other settings.
    DEVMODE absurd = a4(30000);
    EXPECT_EQ(nullptr, CreateDC(nullptr, "PDF", nullptr, &absurd));
}

TEST_F(PrintingTest, TwoPagesReachThePdfWithTheirLinesInPlace)
{
    const DEVMODE dm = a4(300);
    // The printer name is in lower case here and must still open the PDF printer.
    HDC hdc = CreateDC(nullptr, "pdf", pdf_.c_str(), &dm);
    ASSERT_NE(nullptr, hdc);
    DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "Nouveau";
    EXPECT_EQ(SP_ERROR, StartPage(hdc)) << "no page outside a document";
    ASSERT_GT(StartDoc(hdc, &doc), 0);
    // At 300 dpi a pen of 12 units is 1.2 pixels wide once the page is drawn at 30 dpi, enough for
    // the line to show in the small picture.
    HPEN pen = CreatePen(PS_SOLID, 12, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(hdc, pen);

    // Page 1: a horizontal line a third of the way down; page 2: a vertical
    // line at mid-width.
    ASSERT_GT(StartPage(hdc), 0);
    MoveToEx(hdc, 200, 1169, nullptr);
    LineTo(hdc, 2280, 1169);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(StartPage(hdc), 0);
    MoveToEx(hdc, 1240, 300, nullptr);
    LineTo(hdc, 1240, 3200);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(EndDoc(hdc), 0);
    // The old pen goes back first, since GDI does not delete a pen that is still selected into a
    // context.
    SelectObject(hdc, old);
    DeleteObject(pen);
    DeleteDC(hdc);

    // This stands after the print calls, so they are checked even where the tool is not installed.
    VTEST_NEED(access("/usr/bin/pdftoppm", X_OK) == 0, "pdftoppm (poppler-utils) is not installed");
    const std::string prefix = pdf_ + ".page";
    // pdftoppm adds the page number to the prefix, giving the "-1.ppm" and "-2.ppm" read below.
    // The quotes keep a path with spaces in one argument.
    const std::string command = "/usr/bin/pdftoppm -r 30 '" + pdf_ + "' '" + prefix + "'";
    ASSERT_EQ(0, std::system(command.c_str()));
    Picture page1, page2, page3;
    ASSERT_TRUE(readPpm(prefix + "-1.ppm", page1));
    ASSERT_TRUE(readPpm(prefix + "-2.ppm", page2));
    EXPECT_FALSE(readPpm(prefix + "-3.ppm", page3)) << "two pages only";
    std::remove((prefix + "-1.ppm").c_str());
    std::remove((prefix + "-2.ppm").c_str());

    // 30 dpi: A4 is 248 x 351 pixels; the lines sit at a tenth of their places.
    EXPECT_NEAR(248, page1.width, 1);
    EXPECT_NEAR(351, page1.height, 1);
    // Row 117 comes from y = 1169 and column 124 from x = 1240, each divided by ten. The second
    // page's line runs from row 30 to row 320, so it crosses row 175 but not row 10.
    EXPECT_LT(page1.grey(124, 117), 128) << "horizontal line on page 1";
    EXPECT_GT(page1.grey(124, 60), 200);
    EXPECT_GT(page1.grey(124, 300), 200);
    EXPECT_GT(page1.grey(124, 175), 200) << "no vertical line on page 1";
    EXPECT_LT(page2.grey(124, 175), 128) << "vertical line on page 2";
    EXPECT_GT(page2.grey(60, 175), 200);
    EXPECT_GT(page2.grey(124, 10), 200) << "the line starts below the top";
}

TEST_F(PrintingTest, AbortedDocumentLeavesNoFile)
{
    const DEVMODE dm = a4(150);
    HDC hdc = CreateDC(nullptr, "PDF", nullptr, &dm);
    ASSERT_NE(nullptr, hdc);
    DOCINFO doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = "Essai";
    // Here the output file is named by the DOCINFO, as CreateDC was given none.
    doc.lpszOutput = pdf_.c_str();
    ASSERT_GT(StartDoc(hdc, &doc), 0);
    EXPECT_EQ(SP_ERROR, StartDoc(hdc, &doc)) << "one document at a time";
    ASSERT_GT(StartPage(hdc), 0);
    ASSERT_GT(EndPage(hdc), 0);
    ASSERT_GT(AbortDoc(hdc), 0);
    EXPECT_NE(0, access(pdf_.c_str(), F_OK));
    // AbortDoc has already ended the document, so EndDoc finds nothing to finish.
    EXPECT_EQ(SP_ERROR, EndDoc(hdc));

    // The same context is tried again after the abort. A file that cannot be created must be
    // reported by StartDoc already, before a page is drawn.
    doc.lpszOutput = "/nonexistent/folder/x.pdf";
    EXPECT_EQ(SP_ERROR, StartDoc(hdc, &doc));
    DeleteDC(hdc);
}

// Without a file named, the PDF printer writes into the program's data
// folder under the document's name, never over an earlier print, and tells
// which file it kept. A name too long for the disk is shortened; an
// abandoned document leaves nothing.
TEST_F(PrintingTest, WithoutAFileNamedEachPrintGetsANewFileOfTheDataFolder)
{
    // The numbered names below hold only if the data folder starts without earlier prints.
    vtest::FreshUser user;
    char folder[MAX_PATH] = "";
    Platform_DataFolder(folder, sizeof folder);
    const DEVMODE dm = a4(72);
    struct Case {
        std::string document, file;
        bool finished;
    };
    const std::string longName(300, 'x');
    // The order matters: the second "Essai" gets its number because the first left a file, and the
    // third would be number 3 but is abandoned. Colon and slash each become an underscore. The
    // long name keeps 244 of its 300 letters, which makes 248 characters with the ending.
    const Case cases[] = {{"Essai", "Essai.pdf", true},
                          {"Essai", "Essai (2).pdf", true},
                          {"Essai", "Essai (3).pdf", false},
                          {"Plan: rez/jardin", "Plan_ rez_jardin.pdf", true},
                          {longName, longName.substr(0, 244) + ".pdf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HDC hdc = CreateDC(nullptr, "PDF", nullptr, &dm);
        ASSERT_NE(nullptr, hdc);
        DOCINFO doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = c.document.c_str();
        ASSERT_GT(StartDoc(hdc, &doc), 0);
        ASSERT_GT(StartPage(hdc), 0);
        ASSERT_GT(EndPage(hdc), 0);
        const std::string path = std::string(folder) + "/" + c.file;
        char kept[1024] = "";
        if (c.finished) {
            ASSERT_GT(EndDoc(hdc), 0);
            // The returned length leaves out the terminating zero, hence the plain path size.
            EXPECT_EQ(Printer_GetOutputFile(hdc, kept, sizeof kept), path.size());
            EXPECT_EQ(kept, path);
            EXPECT_EQ(0, access(path.c_str(), F_OK));
        } else {
            ASSERT_GT(AbortDoc(hdc), 0);
            EXPECT_EQ(Printer_GetOutputFile(hdc, kept, sizeof kept), 0u);
            EXPECT_NE(0, access(path.c_str(), F_OK));
        }
        DeleteDC(hdc);
    }
}

TEST(Printers, PdfComesFirst)
{
    char names[4096];
    const DWORD size = Printer_EnumNames(names, sizeof names);
    // The names stand one after another, each closed by a zero, with one more zero ending the
    // list. "PDF" alone needs 3 + 1 + 1 = 5 bytes, and the returned size includes that last zero.
    ASSERT_GE(size, 5u);
    EXPECT_STREQ("PDF", names);
    EXPECT_EQ('\0', names[size - 1]);
    char def[256];
    EXPECT_TRUE(Printer_GetDefault(def, sizeof def));
}

}  // namespace
