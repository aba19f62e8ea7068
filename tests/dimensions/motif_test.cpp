// Pattern file reading: the grammar (headers, comments, line ends, spaces),
// the caps on families, dashes and line length, the damaged lines with their
// error numbers, and the lookup by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/headless.h"

#include "dimensions/motif.h"

#include "tests/model/boxes_shown.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// Feeds small pattern texts, written byte for byte to a temporary file, to Motif_ReadFile and
// checks the patterns, the return value, the last error and the message boxes that result. The
// fixture's one pattern array and its count take the output of nearly every read and are freed at
// teardown, so a test that reads again in a loop frees them first. The lookup test also lends that
// array to the global pattern table, and must take it back before teardown.
class MotifTest : public vtest::HeadlessTest {
  protected:
    coretest::ModelBoxesShown boxesShown;  // the error helpers' boxes are looked at
    void TearDown() override
    {
        Motif_Free(&patterns, &count);
        vtest::HeadlessTest::TearDown();
    }
    // Writes the text as the pattern file and reads it.
    int Read(const std::string& text)
    {
        // Binary mode keeps the bytes as given: in text mode Windows would write each LF as CR LF,
        // and the tests of line ends would no longer test what they spell out.
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        // Returns 1 when the whole text was read, 0 otherwise; after a damaged line the patterns
        // read before it are still in the array and need freeing.
        return Motif_ReadFile(path.c_str(), &patterns, &count);
    }

    // One file per test and run: CTest runs the tests of this fixture side by side.
    vtest::TempFolder folder{"motif"};
    // Must stay declared after the folder, since members are initialised in that order.
    std::string path = folder.file("patterns.pat");
    Motif* patterns = nullptr;
    int count = 0;
};

TEST_F(MotifTest, ReadsHeadersCommentsAndFamilies)
{
    // Twenty dashes valued 1 to 20, more than a family holds, so a dash's value tells its
    // position: index 15 must hold 16.
    std::string dashes20;
    for (int i = 1; i <= 20; ++i)
        dashes20.append(",").append(std::to_string(i));
    std::string text = "; hatch patterns\r\n"
                       "*ANSI31, ANSI iron, brick, stone masonry\r\n"
                       "45, 0,0, 0,3.175\r\n"
                       "\r\n"
                       "  *X\r"
                       "  ; a comment inside a pattern, 1,2,3\r"
                       "4 5,1.5,-2,0.5,-3.175,0,-1, 2.5,\r"
                       "0,0,0,0,1" +
                       dashes20 +
                       "\r"
                       "*  spaced name\r"
                       "90,0,0,0,1";  // no CR on the last line
    ASSERT_EQ(Read(text), 1);
    EXPECT_EQ(Motif_GetLastError(), MOTIF_OK);
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
    ASSERT_EQ(count, 3);

    // The name ends at the comma; the description after it is not part of it.
    EXPECT_STREQ(patterns[0].szName, "ANSI31");
    ASSERT_EQ(patterns[0].iNbLine, 1);
    const MotifLine& solid = patterns[0].line[0];
    EXPECT_FLOAT_EQ(solid.flAngle, 45.0f);
    EXPECT_FLOAT_EQ(solid.flDy, 3.175f);
    EXPECT_EQ(solid.iNbDash, 0);

    EXPECT_STREQ(patterns[1].szName, "X");
    ASSERT_EQ(patterns[1].iNbLine, 2);
    const MotifLine& dashed = patterns[1].line[0];
    EXPECT_FLOAT_EQ(dashed.flAngle, 45.0f);  // spaces vanish even inside numbers
    EXPECT_FLOAT_EQ(dashed.flX0, 1.5f);
    EXPECT_FLOAT_EQ(dashed.flY0, -2.0f);
    EXPECT_FLOAT_EQ(dashed.flDx, 0.5f);
    // The file gives -3.175: the spacing loses its sign, while the origin's -2 above keeps its
    // own.
    EXPECT_FLOAT_EQ(dashed.flDy, 3.175f);
    ASSERT_EQ(dashed.iNbDash, 3);  // the trailing comma adds no dash
    EXPECT_FLOAT_EQ(dashed.flDash[0], 0.0f);
    EXPECT_FLOAT_EQ(dashed.flDash[1], -1.0f);
    EXPECT_FLOAT_EQ(dashed.flDash[2], 2.5f);
    const MotifLine& many = patterns[1].line[1];
    ASSERT_EQ(many.iNbDash, MOTIF_MAX_DASH);
    EXPECT_FLOAT_EQ(many.flDash[15], 16.0f);

    // Spaces after the star belong to the name, unlike those before it or within a line of
    // numbers.
    EXPECT_STREQ(patterns[2].szName, "  spaced name");
    ASSERT_EQ(patterns[2].iNbLine, 1);
    EXPECT_FLOAT_EQ(patterns[2].line[0].flAngle, 90.0f);
}

TEST_F(MotifTest, CapsFamiliesNameAndLineLength)
{
    std::string text = "*" + std::string(60, 'N') + "\r";
    // Each family's angle is its index, which shows that the first ones are kept and not the last.
    for (int i = 0; i < 30; ++i)
        text += std::to_string(i) + ",0,0,0,1\r";
    // A line longer than the kept part: its dashes beyond 255 characters go.
    text += "*long\r0,0,0,0,1";
    // The line comes to 9 + 100 x 5 = 509 characters; the 255 kept still hold 49 whole dashes, so
    // the dash cap applies as well.
    for (int i = 0; i < 100; ++i)
        text += ",-1.5";
    text += "\r";
    ASSERT_EQ(Read(text), 1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::string(patterns[0].szName), std::string(39, 'N'));
    ASSERT_EQ(patterns[0].iNbLine, MOTIF_MAX_LINE);
    EXPECT_FLOAT_EQ(patterns[0].line[24].flAngle, 24.0f);  // the 26th and later are ignored
    EXPECT_EQ(patterns[1].line[0].iNbDash, MOTIF_MAX_DASH);
}

TEST_F(MotifTest, LineFeedsEndLinesLikeCarriageReturns)
{
    const char* forms[] = {"*A\n45,0,0,0,3\n;c\n*B\n0,0,0,0,1,2,-1\n",
                           "*A\r\n45,0,0,0,3\r\n;c\r\n*B\r\n0,0,0,0,1,2,-1\r\n"};
    for (const char* text : forms) {
        SCOPED_TRACE(text[2] == '\r' ? "CR LF" : "LF");
        Motif_Free(&patterns, &count);
        ASSERT_EQ(Read(text), 1);
        ASSERT_EQ(count, 2);
        EXPECT_STREQ(patterns[0].szName, "A");
        ASSERT_EQ(patterns[0].iNbLine, 1);
        EXPECT_FLOAT_EQ(patterns[0].line[0].flDy, 3.0f);
        EXPECT_STREQ(patterns[1].szName, "B");
        EXPECT_EQ(patterns[1].line[0].iNbDash, 2);
    }
}

TEST_F(MotifTest, NonFiniteNumbersReadAsZero)
{
    // 1e999 is too large even for a double, but 1e40 only for a float (about 3.4e38), so the value
    // must be finite as a float too.
    ASSERT_EQ(Read("*A\rinf,nan,1e999,-1e999,abc,1e40\r"), 1);
    const MotifLine& l = patterns[0].line[0];
    EXPECT_EQ(l.flAngle, 0.0f);
    EXPECT_EQ(l.flX0, 0.0f);
    EXPECT_EQ(l.flY0, 0.0f);
    EXPECT_EQ(l.flDx, 0.0f);
    EXPECT_EQ(l.flDy, 0.0f);
    // A dash whose number is refused still counts, with length zero.
    ASSERT_EQ(l.iNbDash, 1);
    EXPECT_EQ(l.flDash[0], 0.0f);
}

TEST_F(MotifTest, DamagedLinesStopWithTheirErrorNumber)
{
    // A number counts as present only when a comma follows it: "45,0" has its angle but lacks X0.
    // The fifth number needs none. Reading stops at the damaged line, so in the second case *B is
    // never reached and one pattern with one family remains.
    struct Case {
        const char* text;
        int error;
        int patternsKept;
        int familiesKept;  // in the last pattern
    } cases[] = {
        {"45,0,0,0,1\r*A\r", MOTIF_ERR_NO_HEADER, 0, 0},
        {"*A\r45,0,0,0,1\r45\r*B\r", MOTIF_ERR_NO_ANGLE, 1, 1},
        {"*A\r45,0\r", MOTIF_ERR_NO_X0, 1, 0},
        {"*A\r45,0,0\r", MOTIF_ERR_NO_Y0, 1, 0},
        {"*A\r45,0,0,0", MOTIF_ERR_NO_DX, 1, 0},
        // The commas lie beyond the kept 255 characters.
        {"*A\r1234567890123456789012345678901234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890123456789012345678901234567890,0,0,0,1\r",
         MOTIF_ERR_NO_ANGLE, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Motif_Free(&patterns, &count);
        // Boxes add up over the cases, so the count before the read is also the index of the box
        // this case must show.
        int boxes = Headless_MessageBoxCount();
        EXPECT_EQ(Read(c.text), 0);
        EXPECT_EQ(Motif_GetLastError(), c.error);
        ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
        EXPECT_EQ(std::string(Headless_MessageBoxCaption(boxes)), std::to_string(c.error));
        ASSERT_EQ(count, c.patternsKept);
        // With no pattern kept, as in the first case, there is no last one to look at.
        if (count > 0) {
            EXPECT_EQ(patterns[count - 1].iNbLine, c.familiesKept);
        }
    }
}

TEST_F(MotifTest, MissingOrEmptyFileGivesNoPatternsSilently)
{
    EXPECT_EQ(Motif_ReadFile((path + ".none").c_str(), &patterns, &count), 0);
    EXPECT_EQ(Read(""), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(patterns, nullptr);
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
}

TEST_F(MotifTest, PatternCountIsBounded)
{
    // One header more than the limit. Headers without families, and with the same name, each count
    // as a pattern.
    std::string text;
    for (int i = 0; i <= MOTIF_MAX_PATTERN; ++i)
        text += "*p\r";
    EXPECT_EQ(Read(text), 0);
    EXPECT_EQ(Motif_GetLastError(), MOTIF_ERR_TOO_MANY);
    // The read fails, yet the patterns up to the limit stay.
    EXPECT_EQ(count, MOTIF_MAX_PATTERN);
}

TEST_F(MotifTest, FindPosWithNameIgnoresCase)
{
    ASSERT_EQ(Read("*SOLID\r0,0,0,0,1\r*ANSI31,iron\r45,0,0,0,3.175\r"), 1);
    // The lookup takes only a name and searches these globals. ANSI31 stands second so that
    // finding it gives 1, distinct from the 0 returned for an unknown or null name, which is also
    // the first pattern's position.
    pMotif = patterns;
    iNbMotif = count;
    EXPECT_EQ(Motif_FindPosWithName("ansi31"), 1);
    EXPECT_EQ(Motif_FindPosWithName("Solid"), 0);
    EXPECT_EQ(Motif_FindPosWithName("none"), 0);
    EXPECT_EQ(Motif_FindPosWithName(nullptr), 0);
    // The fixture still owns the array and frees it at teardown; left set, the global would point
    // to freed memory.
    pMotif = nullptr;
    iNbMotif = 0;
}

// The pattern file shipped in the program folder must read whole.
TEST_F(MotifTest, ShippedPatternFileReads)
{
    const std::string file = std::string(VELMORA_SOURCE_DIR) + "/resources/VelmoraF.pat";
    ASSERT_EQ(Motif_ReadFile(file.c_str(), &patterns, &count), 1) << file;
    // The count and the positions below follow the shipped file's order, so adding or moving a
    // pattern there means changing them here.
    ASSERT_EQ(count, 6);
    EXPECT_STREQ(patterns[2].szName, "CROSS");
    EXPECT_EQ(patterns[2].iNbLine, 2);
    EXPECT_STREQ(patterns[5].szName, "DOTS");
    EXPECT_EQ(patterns[5].line[0].iNbDash, 2);
}

}  // namespace
