// The registry store: values survive a restart byte for byte, short buffers
// get the first bytes and the full size, damaged store files are set aside,
// held writes go to the file once, and only when something changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/winsvc.h"

#include "tests/support/temp_folder.h"

namespace {

// Each test works on a store file in a temporary folder of its own. Values go in through the
// registry calls, and a second Registry_UseStore on the same path acts as a restart that loads the
// file again. Tests then query the values, or compare or replace the raw bytes with fileBytes and
// writeFile. TearDown detaches the store while the folder member still exists.
class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/registry.dat";
        Registry_UseStore(path_.c_str());
    }
    void TearDown() override { Registry_UseStore(nullptr); }

    // Creates the key or opens the one already there, so it serves before and after a restart. The
    // caller closes the handle. EXPECT is used because an ASSERT cannot return from a function
    // that yields a value.
    static HKEY openVelmora()
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quillon\\Velmora", 0, nullptr,
                                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition));
        return key;
    }
    std::vector<char> fileBytes() const
    {
        std::ifstream in(path_, std::ios::binary);
        // Stream buffer iterators take the bytes as they are, where formatted reading would skip
        // whitespace.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeFile(const std::vector<char>& bytes) const
    {
        // Truncation drops the old content, and the stream closes on return, so the next
        // Registry_UseStore finds the complete file.
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // folder_ has to be declared before dir_, because members are initialised in order of
    // declaration and dir_ takes its path from it.
    vtest::TempFolder folder_{"registry"};
    const std::string dir_ = folder_.path();
    std::string path_;
};

// Starts 11, 48, 85. Since 37 is odd, all 256 byte values appear before the sequence repeats, so
// zeros and high bytes are covered in the 780-byte values.
std::vector<BYTE> pattern(size_t n)
{
    std::vector<BYTE> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<BYTE>((i * 37 + 11) & 0xFF);
    return v;
}

TEST_F(RegistryTest, BinaryValueSurvivesRestartByteForByte)
{
    const std::vector<BYTE> value = pattern(780);
    HKEY key = openVelmora();
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "Cotation Dialog Set 2", 0, REG_BINARY, value.data(), 780));
    const DWORD number = 0x12345678;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "Grille visible", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                                           sizeof number));
    RegCloseKey(key);

    Registry_UseStore(path_.c_str());  // a fresh start on the same file

    HKEY again = nullptr;
    // The key, and the value name below, are spelled in another case than when written: lookups
    // must ignore case.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "software\\QUILLON\\velmora", 0, KEY_READ, &again));
    // The buffer is larger than the value and filled with 0xEE, so a write beyond byte 779 would
    // show.
    std::vector<BYTE> back(1000, 0xEE);
    DWORD type = 0, size = static_cast<DWORD>(back.size());
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(again, "cotation dialog set 2", nullptr, &type, back.data(), &size));
    EXPECT_EQ(REG_BINARY, type);
    ASSERT_EQ(780u, size);
    EXPECT_TRUE(std::equal(value.begin(), value.end(), back.begin()));
    EXPECT_EQ(0xEE, back[780]);  // nothing written past the value

    DWORD n = 0;
    // The size goes in as capacity and comes out as length. It still holds 780 from the last query
    // and has to be set again for this four-byte buffer.
    size = sizeof n;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryValueEx(again, "Grille visible", nullptr, &type, reinterpret_cast<BYTE*>(&n), &size));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ(number, n);
    RegCloseKey(again);
}

// The store file against its layout built by hand: "VREG", version 1, body
// length and CRC-32, then the three roots, each a key with an empty name.
TEST_F(RegistryTest, StoreFileMatchesItsLayoutBuiltByHand)
{
    std::vector<char> body;
    // Numbers are stored low byte first, whatever the machine's own order.
    auto u16 = [&](uint16_t v) {
        body.push_back(static_cast<char>(v));
        body.push_back(static_cast<char>(v >> 8));
    };
    // Takes its target as a parameter because it fills both the body and the file header. 42
    // becomes the bytes 2A 00 00 00.
    auto u32 = [&](std::vector<char>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(v >> (8 * i)));
    };
    // A name is a 16-bit length and its characters without a terminating zero: "Probe" is 05 00
    // and five letters.
    auto name = [&](const char* text) {
        u16(static_cast<uint16_t>(std::strlen(text)));
        body.insert(body.end(), text, text + std::strlen(text));
    };
    // Each key is written as name, number of values, the values, number of sub-keys, then the
    // sub-keys in the same form.
    name("");  // HKEY_CLASSES_ROOT: no value, no sub-key
    u32(body, 0);
    u32(body, 0);
    name("");  // HKEY_CURRENT_USER: one sub-key "Software" with one value
    u32(body, 0);
    u32(body, 1);
    name("Software");
    u32(body, 1);
    name("Probe");
    // After its name a value has its type, its data length and the data, here four bytes holding
    // 42.
    u32(body, REG_DWORD);
    u32(body, 4);
    u32(body, 42);
    // This zero is the number of sub-keys of "Software", which closes that key and with it the
    // current user's root.
    u32(body, 0);
    name("");  // HKEY_LOCAL_MACHINE
    u32(body, 0);
    u32(body, 0);
    // Standard CRC-32 computed bit by bit: it starts with all bits set and is inverted at the end,
    // where it goes into the header.
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : body) {
        // char may be signed; without the cast a byte from 0x80 up would be sign-extended and
        // spoil the upper 24 bits.
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    std::vector<char> file = {'V', 'R', 'E', 'G'};
    u32(file, 1);
    u32(file, static_cast<uint32_t>(body.size()));
    u32(file, crc ^ 0xFFFFFFFFu);
    // The header takes 16 bytes. The body takes 67: three roots of 10 bytes and 37 for "Software"
    // with its value, so the file has 83.
    file.insert(file.end(), body.begin(), body.end());

    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                            KEY_ALL_ACCESS, nullptr, &key, &disposition));
    const DWORD answer = 42;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "Probe", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&answer), 4));
    RegCloseKey(key);
    // No restart lies between writing and comparing: without a hold, the change must already be in
    // the file at this point.
    EXPECT_EQ(fileBytes(), file);

    // And the hand-built file reads back.
    writeFile(file);
    Registry_UseStore(path_.c_str());
    DWORD back = 0, size = 4;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key));
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, "Probe", nullptr, nullptr, reinterpret_cast<BYTE*>(&back), &size));
    EXPECT_EQ(42u, back);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ShortBufferGetsFirstBytesAndFullSize)
{
    const std::vector<BYTE> value = pattern(780);
    HKEY key = openVelmora();
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "Set", 0, REG_BINARY, value.data(), 780));

    BYTE small[16];
    std::fill(std::begin(small), std::end(small), 0xEE);
    // Only 10 of the 16 bytes are offered, so the filler from small[10] on shows whether the call
    // keeps to the size it was given.
    DWORD size = 10, type = 0;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueEx(key, "Set", nullptr, &type, small, &size));
    EXPECT_EQ(780u, size);
    EXPECT_EQ(REG_BINARY, type);
    EXPECT_TRUE(std::equal(value.begin(), value.begin() + 10, small));
    EXPECT_EQ(0xEE, small[10]);

    // No buffer: the size alone.
    size = 0;
    // Asking with a null buffer is a success, unlike a buffer that is too short.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, "Set", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(780u, size);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueEx(key, "Absent", nullptr, nullptr, small, &size));
    RegCloseKey(key);
}

TEST_F(RegistryTest, DamagedStoreIsSetAsideAndReadsEmpty)
{
    HKEY key = openVelmora();
    const std::vector<BYTE> value = pattern(780);
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "Set", 0, REG_BINARY, value.data(), 780));
    RegCloseKey(key);
    const std::vector<char> good = fileBytes();
    ASSERT_GT(good.size(), 780u);

    struct Damage {
        const char* name;
        std::vector<char> bytes;
    };
    std::vector<char> flipped = good;
    // In this store the value's 780 bytes are followed by only 14 more, so the flipped bit lies
    // inside the data. The structure still reads well and only the checksum can tell.
    flipped[flipped.size() - 100] ^= 0x40;
    std::vector<char> badMagic = good;
    badMagic[0] = 'X';
    // Each case breaks another rule: a body shorter than its stated length, a wrong checksum, a
    // wrong magic, and 10 bytes where the header alone needs 16.
    const Damage cases[] = {
        {"cut in half", std::vector<char>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
        {"one byte changed", flipped},
        {"wrong magic", badMagic},
        {"header only", std::vector<char>(good.begin(), good.begin() + 10)},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.name);
        writeFile(d.bytes);
        // The copy set aside by the previous case is removed, so the check below can only be met
        // by this one.
        std::remove((path_ + ".damaged").c_str());
        Registry_UseStore(path_.c_str());

        struct stat st;
        EXPECT_EQ(0, stat((path_ + ".damaged").c_str(), &st)) << "the damaged file is kept aside";
        HKEY k = nullptr;
        // Nothing is salvaged from a damaged file; even the key is gone.
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quillon\\Velmora", 0, KEY_READ, &k));

        // The program goes on with an empty store that it can write again.
        HKEY fresh = openVelmora();
        const DWORD one = 1;
        EXPECT_EQ(ERROR_SUCCESS,
                  RegSetValueEx(fresh, "Office97Look", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4));
        RegCloseKey(fresh);
        // Loading once more shows that the new value reached the file under its usual path, not
        // just memory.
        Registry_UseStore(path_.c_str());
        DWORD back = 0, size = 4;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Quillon\\Velmora", 0, KEY_READ, &k));
        EXPECT_EQ(ERROR_SUCCESS,
                  RegQueryValueEx(k, "Office97Look", nullptr, nullptr, reinterpret_cast<BYTE*>(&back), &size));
        EXPECT_EQ(1u, back);
        RegCloseKey(k);
    }
}

TEST_F(RegistryTest, KeysValuesEnumerationAndDeletion)
{
    // File types live under the classes root, apart from the user's settings.
    HKEY ext = nullptr, user = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CLASSES_ROOT, ".vmw", 0, nullptr, REG_OPTION_NON_VOLATILE,
                                            KEY_ALL_ACCESS, nullptr, &ext, &disposition));
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    const char text[] = "VelmoraFile";
    // A null name addresses the key's default value, which the enumeration below lists as an empty
    // name. sizeof counts the terminating zero, 12 bytes in all.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(ext, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text));
    RegCloseKey(ext);
    // Creating a key that exists, in another case, opens it and says so in the disposition. The
    // handle closed above is replaced by this one.
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyEx(HKEY_CLASSES_ROOT, ".VMW", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &ext, &disposition));
    EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_CURRENT_USER, ".vmw", 0, KEY_READ, &user));

    const DWORD a = 1, b = 2;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(ext, "First", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&a), 4));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(ext, "Second", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&b), 4));
    // Must overwrite "First" instead of adding a fourth value. The list below still shows the
    // first spelling, and the later query finds 2.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(ext, "FIRST", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&b), 4));

    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[64];
        // nameSize goes in as capacity and comes out as the length without the zero, so it is set
        // anew on each pass.
        DWORD nameSize = sizeof name, type = 0;
        const LSTATUS r = RegEnumValue(ext, i, name, &nameSize, nullptr, &type, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(ERROR_SUCCESS, r);
        EXPECT_EQ(std::strlen(name), nameSize);
        names.emplace_back(name);
    }
    EXPECT_EQ((std::vector<std::string>{"", "First", "Second"}), names);

    // "Second", at index 2, needs seven bytes with its zero, so three are too few.
    char tiny[3];
    DWORD tinySize = sizeof tiny;
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumValue(ext, 2, tiny, &tinySize, nullptr, nullptr, nullptr, nullptr));

    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValue(ext, "second"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValue(ext, "second"));
    DWORD size = 4, v = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(ext, "First", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size));
    EXPECT_EQ(2u, v);
    RegCloseKey(ext);

    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_CLASSES_ROOT, ".vmw"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_CLASSES_ROOT, ".vmw", 0, KEY_READ, &ext));
    // ext was closed and the open after it failed, so it must no longer work as a handle.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueEx(ext, "First", nullptr, nullptr, nullptr, &size));
}

TEST_F(RegistryTest, StoreIsReplacedWholeWithoutLeftovers)
{
    HKEY key = openVelmora();
    // Twenty values of 100 to 119 bytes make the store grow and be written again and again, so a
    // temporary file left behind would be counted below.
    for (int i = 0; i < 20; ++i) {
        const std::vector<BYTE> value = pattern(static_cast<size_t>(100 + i));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, ("Dernier fichier " + std::to_string(i)).c_str(), 0, REG_BINARY,
                                               value.data(), static_cast<DWORD>(value.size())));
    }
    RegCloseKey(key);
    int files = 0;
    // If the folder cannot be opened the count stays 0 and the expectation fails. Names with a
    // leading dot, "." and ".." among them, are not counted.
    if (DIR* d = opendir(dir_.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++files;
        closedir(d);
    }
    EXPECT_EQ(1, files) << "only the store itself, no temporary files";
}

// Start-up and quit hold the writes: the store file is written once when
// the last hold ends, with everything changed meanwhile, and not at all when
// nothing changed (a value set to what it holds changes nothing).
TEST_F(RegistryTest, HeldWritesGoToTheFileOnceAndOnlyForAChange)
{
    HKEY key = openVelmora();
    const DWORD one = 1, two = 2;
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "A", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4));
    // Creating the key and setting "A" may already have written the file, so the later counts are
    // compared with this one.
    const DWORD start = Registry_WriteCount();

    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "A", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4));
    EXPECT_EQ(start, Registry_WriteCount()) << "the same value again";

    // Holds nest: after two calls with TRUE, only the second call with FALSE may write.
    Registry_HoldWrites(TRUE);
    Registry_HoldWrites(TRUE);
    HKEY sub = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(key, "Sub", &sub));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(sub, "B", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "A", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4));
    // "B" is made and deleted within the hold and must not appear in the file, while "A" = 2 and
    // "C" must.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValue(sub, "B"));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(sub, "C", 0, REG_SZ, reinterpret_cast<const BYTE*>("c"), 2));
    EXPECT_EQ(ERROR_SUCCESS, Registry_HoldWrites(FALSE));
    EXPECT_EQ(start, Registry_WriteCount()) << "an inner hold ends";
    EXPECT_EQ(ERROR_SUCCESS, Registry_HoldWrites(FALSE));
    EXPECT_EQ(start + 1, Registry_WriteCount());
    RegCloseKey(sub);
    RegCloseKey(key);

    Registry_HoldWrites(TRUE);
    key = openVelmora();
    // "A" already holds 2 and the key exists, so this hold ends without a write.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, "A", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4));
    RegCloseKey(key);
    EXPECT_EQ(ERROR_SUCCESS, Registry_HoldWrites(FALSE));
    EXPECT_EQ(start + 1, Registry_WriteCount()) << "nothing changed";
    // The count of holds is already back at none; one release too many still reports success.
    EXPECT_EQ(ERROR_SUCCESS, Registry_HoldWrites(FALSE)) << "a release without a hold";

    Registry_UseStore(path_.c_str());  // what the file holds
    key = openVelmora();
    DWORD value = 0, size = 4;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, "A", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size));
    EXPECT_EQ(2u, value);
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKey(key, "Sub", &sub));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueEx(sub, "B", nullptr, nullptr, nullptr, &size));
    char text[4] = "";
    size = sizeof text;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(sub, "C", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size));
    EXPECT_STREQ("c", text);
    RegCloseKey(sub);
    RegCloseKey(key);
}

// A held write that cannot reach the file says so when the hold ends.
TEST_F(RegistryTest, HeldWriteThatFailsIsReportedAtTheEnd)
{
    const std::string blocked = dir_ + "/not-a-folder";
    // The temporary stream closes at the end of this statement. An ordinary file now stands where
    // the store's folder would have to be, so no store can be created beneath it.
    std::ofstream(blocked) << "x";
    Registry_UseStore((blocked + "/registry.dat").c_str());
    Registry_HoldWrites(TRUE);
    // Creating the key must succeed, as openVelmora checks; the error appears only when the hold
    // ends and the write is tried.
    HKEY key = openVelmora();
    RegCloseKey(key);
    EXPECT_EQ(ERROR_CANTWRITE, Registry_HoldWrites(FALSE));
}

}  // namespace
