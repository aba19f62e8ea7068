// Object field databases: the byte layout of created fields, the refusals,
// the checker that guards blocks read from outside, and the printout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/alloc.h"
#include "model/objectdb.h"
#include "model/utils.h"

namespace {

// Owns one database and frees it at the end of the test. The pointer starts as null, and the first
// field created makes the block. Creating a field may replace the block, so bytes() has to be
// called again after each change.
struct Block {
    ObjectDataBase* p = nullptr;
    ~Block() { ObjectDataBase_Free(&p); }
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(p); }
    int size() const { return ObjectDataBase_GetSize(p); }
};

TEST(ObjectDataBaseTest, NestedFieldLayout)
{
    Block b;
    // A group starts out with an empty level of its own, so the data and length passed for it are
    // not stored.
    ASSERT_EQ(ObjectDataBase_CreateField(&b.p, "grp", OBJECTDB_NESTED, "ignored", 7), OBJECTDB_OK);
    int v = 0x01020304;
    ASSERT_EQ(ObjectDataBase_CreateField(&b.p, "grp/x", OBJECTDB_INT, &v, 4), OBJECTDB_OK);
    // A field is 4 bytes of size, 2 of type, the name with its terminator, then the data. Here x
    // takes 6+2+4 = 12, grp takes 6+4 plus a 2-byte field count plus 12 = 24, and the root's own
    // count adds 2, which makes 26.
    ASSERT_EQ(b.size(), 26);
    // Fetched after the last field was created, since the block may have moved until then.
    const uint8_t* p = b.bytes();
    EXPECT_EQ(p[0] | p[1] << 8, 1);   // one field at the root
    EXPECT_EQ(LoadInt32(p + 2), 24);  // grp holds x
    EXPECT_EQ(p[6] | p[7] << 8, OBJECTDB_NESTED);
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 8), "grp");
    EXPECT_EQ(p[12] | p[13] << 8, 1);  // one field in grp
    EXPECT_EQ(LoadInt32(p + 14), 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(p + 20), "x");
    EXPECT_EQ(LoadInt32(p + 22), v);
    EXPECT_EQ(ObjectDataBase_Check(b.bytes(), size_t(b.size())), 1);
}

TEST(ObjectDataBaseTest, AFieldAddedToAnEarlierGroupMovesWhatFollows)
{
    Block b;
    ObjectDataBase_CreateField(&b.p, "g", OBJECTDB_NESTED, nullptr, 0);
    ObjectDataBase_CreateField(&b.p, "s", OBJECTDB_STRING, "tail", 0);
    // The new field goes into g, which lies before s. The size of g has to grow from 10 to 19 and
    // s has to move up by 9 bytes.
    ObjectDataBase_CreateField(&b.p, "g/c", OBJECTDB_CHAR, "Z", 1);
    EXPECT_EQ(ObjectDataBase_Check(b.bytes(), size_t(b.size())), 1);
    // The sum is the root count, then g with its name, its own count and c, then s with its name
    // and five bytes of text: 2+19+13 = 34.
    EXPECT_EQ(b.size(), 2 + (6 + 2 + 2 + (6 + 2 + 1)) + (6 + 2 + 5));
    // An existing name is refused even when the type asked for is a different one.
    EXPECT_EQ(ObjectDataBase_CreateField(&b.p, "s", OBJECTDB_INT, nullptr, 0), OBJECTDB_EXISTS);
    // The last five bytes are the text of s with its terminator, which proves that it moved along
    // undamaged.
    EXPECT_STREQ(reinterpret_cast<const char*>(b.bytes() + b.size() - 5), "tail");
}

TEST(ObjectDataBaseTest, Refusals)
{
    Block b;
    int v = 3;
    ASSERT_EQ(ObjectDataBase_CreateField(&b.p, "a", OBJECTDB_INT, &v, 4), OBJECTDB_OK);
    int size = b.size();
    // A path may only lead through groups, and a is an int. In the next line the parent does not
    // exist, and it is not created on the way.
    EXPECT_EQ(ObjectDataBase_CreateField(&b.p, "a/b", OBJECTDB_INT, &v, 4), OBJECTDB_BAD_PATH);
    EXPECT_EQ(ObjectDataBase_CreateField(&b.p, "missing/b", OBJECTDB_INT, &v, 4), OBJECTDB_BAD_PATH);
    EXPECT_EQ(ObjectDataBase_CreateField(&b.p, "a", OBJECTDB_FLOAT, &v, 4), OBJECTDB_EXISTS);
    EXPECT_EQ(ObjectDataBase_CreateField(&b.p, "", OBJECTDB_INT, &v, 4), OBJECTDB_BAD_PATH);
    EXPECT_EQ(ObjectDataBase_CreateField(&b.p, nullptr, OBJECTDB_INT, &v, 4), OBJECTDB_BAD_PATH);
    // No refusal may leave a partly written field behind, so the size is the same as before the
    // five attempts.
    EXPECT_EQ(b.size(), size);

    Block none;
    EXPECT_EQ(ObjectDataBase_CreateField(&none.p, "x/y", OBJECTDB_INT, &v, 4), OBJECTDB_BAD_PATH);
    EXPECT_EQ(none.p, nullptr);  // a refused first field leaves no empty block behind
}

TEST(ObjectDataBaseTest, FixedSizesIgnoreTheGivenLength)
{
    Block b;
    uint8_t big[100] = {1, 2, 3, 4};
    ASSERT_EQ(ObjectDataBase_CreateField(&b.p, "i", OBJECTDB_INT, big, 100), OBJECTDB_OK);
    // An int takes 4 of the 100 bytes offered. The size read from the field is 6 for the header, 2
    // for the name and 4 for the value.
    EXPECT_EQ(LoadInt32(b.bytes() + 2), 6 + 2 + 4);
    // The first byte gives the length, 3, so four bytes are stored and the trailing x is left out,
    // whatever length is passed.
    uint8_t pstr[] = {3, 'a', 'b', 'c', 'x'};
    ASSERT_EQ(ObjectDataBase_CreateField(&b.p, "p", OBJECTDB_PSTRING, pstr, 0), OBJECTDB_OK);
    // Binary data has no size of its own, so here the given length of 10 counts.
    ASSERT_EQ(ObjectDataBase_CreateField(&b.p, "raw", OBJECTDB_BINARY, big, 10), OBJECTDB_OK);
    EXPECT_EQ(b.size(), 2 + 12 + (7 + 1 + 4) + (7 + 3 + 10));
    EXPECT_EQ(ObjectDataBase_GetTypeSize(10), 777);
    EXPECT_EQ(ObjectDataBase_GetTypeSize(100), -1);
    // Without a block the size is reported as 4 and not 0, so it cannot be used to tell whether a
    // database exists.
    EXPECT_EQ(ObjectDataBase_GetSize(nullptr), 4);
}

TEST(ObjectDataBaseTest, CheckerRefusesBlocksThatWouldBeWalkedOutOfBounds)
{
    Block b;
    ObjectDataBase_CreateField(&b.p, "g", OBJECTDB_NESTED, nullptr, 0);
    ObjectDataBase_CreateField(&b.p, "g/s", OBJECTDB_STRING, "abc", 0);
    // A copy of an intact block. Every fault below is put into a fresh copy of it, so a refusal
    // can be traced to that fault alone.
    std::vector<uint8_t> good(b.bytes(), b.bytes() + b.size());
    ASSERT_EQ(ObjectDataBase_Check(good.data(), good.size()), 1);

    struct Fault {
        size_t offset;
        int width;
        int32_t value;
    };
    // g at 2 (size at 2, type at 6, name at 8, its level at 10); s at 12.
    const Fault faults[] = {
        {0, 2, 2},             // more fields than there are
        {0, 2, 0x8000},        // top bit of a count
        {2, 4, 1000},          // field longer than the block
        {2, 4, 3},             // field shorter than its header
        {10, 2, 2},            // nested count beyond the nested field
        {6, 2, OBJECTDB_INT},  // an int of the wrong size
    };
    for (const Fault& f : faults) {
        std::vector<uint8_t> bad = good;
        if (f.width == 2) {
            // Two-byte values are stored low byte first.
            bad[f.offset] = uint8_t(f.value);
            bad[f.offset + 1] = uint8_t(f.value >> 8);
        } else {
            StoreInt32(bad.data() + f.offset, f.value);
        }
        EXPECT_EQ(ObjectDataBase_Check(bad.data(), bad.size()), 0) << f.offset;
    }
    std::vector<uint8_t> unterminated = good;
    // The last byte is the terminator of "abc". Without it, reading the text would run past the
    // end of the block.
    unterminated.at(unterminated.size() - 1) = 'x';
    EXPECT_EQ(ObjectDataBase_Check(unterminated.data(), unterminated.size()), 0);
    // One byte less leaves g longer than what remains, and a single byte cannot even hold the
    // root's field count.
    EXPECT_EQ(ObjectDataBase_Check(good.data(), good.size() - 1), 0);
    EXPECT_EQ(ObjectDataBase_Check(good.data(), 1), 0);
}

TEST(ObjectDataBaseTest, PrintoutShowsEveryFieldAndTheClosingLine)
{
    Block b;
    double d = 2.5;
    ObjectDataBase_CreateField(&b.p, "n", OBJECTDB_NESTED, nullptr, 0);
    ObjectDataBase_CreateField(&b.p, "n/d", OBJECTDB_DOUBLE, &d, 8);
    uint8_t pstr[] = {2, 'o', 'k'};
    ObjectDataBase_CreateField(&b.p, "p", OBJECTDB_PSTRING, pstr, 0);
    testing::internal::CaptureStdout();
    // The output goes to stdout, so the capture has to start before this call and is read back
    // right after it.
    ObjectDataBase_DisplayDataBase(&b.p, 0, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("RACINE (taille handle=" + std::to_string(b.size()) + ") 2 champs\n"), std::string::npos);
    // The sizes printed include header and name: d is 6+2+8 = 16, and n is 6+2+2+16 = 26. Fields
    // of a group are indented by three more spaces.
    EXPECT_NE(out.find("   n(type 0,taille=26): 1 champs\n      d(type 5,taille=16):2.500000e+00\n"),
              std::string::npos);
    // Header 6, name 2 and three data bytes make 11. The length byte is not printed, only the text
    // behind it.
    EXPECT_NE(out.find("   p(type 101,taille=11):ok\n"), std::string::npos);
    EXPECT_EQ(out.find("ERREUR CHECK"), std::string::npos);
    EXPECT_NE(out.find("------------fin-----------\n\n"), std::string::npos);

    ObjectDataBase* none = nullptr;
    testing::internal::CaptureStdout();
    ObjectDataBase_DisplayDataBase(&none, 0, 0);
    // A null database prints this one word, without the heading or the closing line.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " VIDE\n");
}

}  // namespace
