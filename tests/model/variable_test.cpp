// The variable table: built-ins, document and user scopes, the stored form,
// reading a document's variables, the popup texts and the dialog's rules.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"

#include "model/imperial.h"
#include "model/metrics.h"
#include "model/utils.h"
#include "model/variable.h"

#include "tests/support/headless_fixture.h"

namespace {

class VariableTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The variable table is global. Variable_Init brings it back to the two built-ins, so
        // variables added by a test start at index 2.
        Metrics_Reset();
        Variable_Init();
        // The process number and the test name keep tests that run at the same time from sharing a
        // file.
        path = ::testing::TempDir() + "vars_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    void TearDown() override
    {
        // Not every test writes the file, so the result of unlink is ignored.
        Variable_FreeAll();
        unlink(path.c_str());
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < iNbVar; i++)
            names.emplace_back(pVar[i].szName);
        return names;
    }

    // A document fragment: the count word, then the given raw bytes.
    void WriteFile(int32_t count, const std::vector<uint8_t>& records)
    {
        // The count is passed separately from the records so that a test can make the two
        // disagree. StoreInt32 gives it the byte order of the file, whatever the machine uses.
        uint8_t word[4];
        StoreInt32(word, count);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(word), 4);
        out.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size()));
    }
    int ReadFile()
    {
        HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // An ASSERT cannot be used here because it returns without a value, and this function
        // returns an int.
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        int ok = Variable_ReadFromFile(h);
        CloseHandle(h);
        return ok;
    }
    static std::vector<uint8_t> Record(const char* name, float value, int32_t scope)
    {
        // The zeroed struct and the copy of at most VAR_NAME_SIZE - 1 characters leave the name
        // terminated. iSize stays 0 here, yet the stored size word comes out as 52:
        // Variable_Serialize writes it itself.
        Var v{};
        strncpy(v.szName, name, VAR_NAME_SIZE - 1);
        v.flValue = value;
        v.iScope = scope;
        std::vector<uint8_t> bytes(VAR_STORED_SIZE);
        Variable_Serialize(&v, bytes.data());
        return bytes;
    }

    std::string path;
};

TEST_F(VariableTest, StartsWithMesureAndAngle)
{
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mesure", "Angle"}));
    for (int i = 0; i < iNbVar; i++) {
        EXPECT_EQ(pVar[i].iSize, VAR_STORED_SIZE);
        EXPECT_EQ(pVar[i].iScope, VAR_SCOPE_SYSTEM);
        EXPECT_EQ(pVar[i].flValue, 0.0f);
    }
    Variable_SetMesure(12.5f);
    Variable_SetAngle(-30.0f);
    EXPECT_EQ(Variable_GetMesure(), 12.5f);
    EXPECT_EQ(Variable_GetAngle(), -30.0f);
    // The measuring tools find the built-ins by their exact name only.
    Variable_FreeAll();
    Variable_Add("mesure", 4.0f, VAR_SCOPE_MODEL);
    // With the built-ins gone this finds no "Mesure", changes nothing and adds nothing, and the
    // getter falls back to 0. The lookup minds upper and lower case, unlike the dialog's rules.
    Variable_SetMesure(9.0f);
    EXPECT_EQ(Variable_GetMesure(), 0.0f);
    EXPECT_EQ(pVar[0].flValue, 4.0f);
}

TEST_F(VariableTest, NewDocumentKeepsOnlySystemVariables)
{
    Variable_Add("a", 1.0f, VAR_SCOPE_MODEL);
    Variable_Add("b", 2.0f, VAR_SCOPE_SYSTEM);
    float v = 0.0f;
    // Evaluating an assignment to an unknown name adds it to the table as a model variable. The
    // table and its count are passed by address because both may change.
    ASSERT_EQ(Imperial_Evaluate("y = 3", &pVar, &iNbVar, &v, UNIT_CM, 1), 2);
    EXPECT_EQ(pVar[iNbVar - 1].iScope, VAR_SCOPE_MODEL);
    Variable_Add("c", 3.0f, VAR_SCOPE_SYSTEM);
    // The table holds Mesure, Angle, a, b, y, c at this point. Removing a and y, which are not
    // neighbours, checks that the survivors close up in order with their own values.
    Variable_PurgeModelVariables();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mesure", "Angle", "b", "c"}));
    EXPECT_EQ(pVar[3].flValue, 3.0f);

    // Index 2 is b, a system variable, which can be deleted like any other the user added. Then c
    // moves down to 2, so index 3 lies past the end.
    EXPECT_EQ(Variable_Delete(2), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mesure", "Angle", "c"}));
    EXPECT_EQ(Variable_Delete(3), 0);
    EXPECT_EQ(Variable_Delete(-1), 0);
}

TEST_F(VariableTest, LongNamesAreCut)
{
    std::string longName(60, 'n');
    ASSERT_EQ(Variable_Add(longName.c_str(), 1.0f, VAR_SCOPE_MODEL), 1);
    // The name field has 40 bytes, so 39 characters and the closing zero fit.
    EXPECT_EQ(std::string(pVar[iNbVar - 1].szName), std::string(39, 'n'));
}

TEST_F(VariableTest, StoredFormIsLittleEndianAndAlwaysTerminated)
{
    std::vector<uint8_t> bytes = Record("longueur", 2.5f, VAR_SCOPE_SYSTEM);
    // A record has 52 bytes: the size word at 0, the name at 4 to 43, the value at 44 and the
    // scope at 48.
    const uint8_t head[] = {52, 0, 0, 0, 'l', 'o', 'n', 'g'};
    EXPECT_EQ(memcmp(bytes.data(), head, sizeof head), 0);
    // The eight letters of the name fill bytes 4 to 11, so its closing zero is byte 12.
    EXPECT_EQ(bytes[12], 0);
    // 2.5f is 0x40200000, stored with the lowest byte first.
    const uint8_t tail[] = {0x00, 0x00, 0x20, 0x40, 1, 0, 0, 0};  // 2.5f, scope 1
    EXPECT_EQ(memcmp(bytes.data() + 44, tail, sizeof tail), 0);

    // A damaged record: no terminating zero in the name, a wrong size word.
    memset(bytes.data() + 4, 'z', VAR_NAME_SIZE);
    StoreInt32(bytes.data(), 9999);
    Var v{};
    Variable_Deserialize(bytes.data(), &v);
    // The size word of the record is not believed: the known size is set instead. The last byte of
    // the name is given up for the zero, and the value behind it is still read from its place.
    EXPECT_EQ(v.iSize, VAR_STORED_SIZE);
    EXPECT_EQ(std::string(v.szName), std::string(39, 'z'));
    EXPECT_EQ(v.flValue, 2.5f);
}

TEST_F(VariableTest, DocumentRoundTripCarriesModelVariables)
{
    Variable_Add("sys", 1.0f, VAR_SCOPE_SYSTEM);
    Variable_Add("haut", 250.0f, VAR_SCOPE_MODEL);
    Variable_Add("larg", -3.5f, VAR_SCOPE_MODEL);
    HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Variable_WriteToFile(h), 1);
    CloseHandle(h);

    // With the model variables purged, haut and larg can come back just from the file. The
    // variable sys stays in the table and must not appear twice after the read.
    Variable_PurgeModelVariables();
    ASSERT_EQ(ReadFile(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mesure", "Angle", "sys", "haut", "larg"}));
    EXPECT_EQ(pVar[4].flValue, -3.5f);
    EXPECT_EQ(pVar[4].iScope, VAR_SCOPE_MODEL);
}

TEST_F(VariableTest, DamagedDocumentsFailCleanly)
{
    std::vector<uint8_t> two = Record("p", 1.0f, 0);
    std::vector<uint8_t> q = Record("q", 2.0f, 0);
    two.insert(two.end(), q.begin(), q.end());

    // Records are added as they are read, so a failure at the third leaves two: 2 built-ins + 2 =
    // 4. A caller that gets 0 must not take the table as unchanged.
    WriteFile(3, two);  // one record short
    EXPECT_EQ(ReadFile(), 0);
    EXPECT_EQ(iNbVar, 4);  // what was read stays

    Variable_Init();
    // A negative count is refused before any record is read, although two whole ones follow it.
    WriteFile(-1, two);
    EXPECT_EQ(ReadFile(), 0);
    EXPECT_EQ(iNbVar, 2);

    Variable_Init();
    // Thirty of the 52 bytes: a record that is cut short is not added at all.
    std::vector<uint8_t> cut(two.begin(), two.begin() + 30);
    WriteFile(1, cut);
    EXPECT_EQ(ReadFile(), 0);
    EXPECT_EQ(iNbVar, 2);

    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // it is read.
    std::ofstream(path, std::ios::binary) << "ab";  // not even a count
    EXPECT_EQ(ReadFile(), 0);
}

TEST_F(VariableTest, UserVariablesLiveInThePreferences)
{
    std::string store = path + ".reg";
    Registry_UseStore(store.c_str());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, "Software\\Quillon\\Velmora", &key), ERROR_SUCCESS);
    // Three values from an earlier run.
    for (const char* name : {"Variable 0", "Variable 1", "Variable 2"}) {
        // The new list will be shorter than this old one. Values beyond its end must be removed,
        // or the next read would bring them back as variables.
        std::vector<uint8_t> old = Record("ancienne", 1.0f, VAR_SCOPE_SYSTEM);
        RegSetValueEx(key, name, 0, REG_BINARY, old.data(), VAR_STORED_SIZE);
    }
    Variable_SetMesure(5.0f);
    Variable_Add("epaisseur", 0.2f, VAR_SCOPE_SYSTEM);
    Variable_Add("piece", 3.0f, VAR_SCOPE_MODEL);
    // Of the table just epaisseur is written, as "Variable 0": the built-ins and the model
    // variable are passed over.
    Variable_WritePrefs(key);
    EXPECT_EQ(RegQueryValueEx(key, "Variable 1", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);

    Variable_Init();
    Variable_ReadPrefs(key);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Mesure", "Angle", "epaisseur"}));
    EXPECT_EQ(pVar[2].flValue, 0.2f);
    EXPECT_EQ(pVar[0].flValue, 0.0f);  // the built-ins are not kept there

    // A value of the wrong size ends the list.
    RegSetValueEx(key, "Variable 0", 0, REG_BINARY, reinterpret_cast<const BYTE*>("abc"), 3);
    Variable_Init();
    Variable_ReadPrefs(key);
    EXPECT_EQ(iNbVar, 2);
    RegCloseKey(key);
    // The store is released before its file is deleted.
    Registry_UseStore(nullptr);
    unlink(store.c_str());
}

TEST_F(VariableTest, PopupTexts)
{
    Variable_Add("x", 2.5f, VAR_SCOPE_MODEL);
    char text[64];
    iVariableMenuMode = 0;
    // A menu id is the first id plus the index in the table, so x is at + 2. Mode 0 gives the name
    // and mode 1 the value, with iPrecision decimals.
    ASSERT_EQ(Variable_GetMenuItemText(VAR_MENU_FIRST_ID + 2, text), 1);
    EXPECT_STREQ(text, "x");
    iVariableMenuMode = 1;
    iPrecision = 3;
    ASSERT_EQ(Variable_GetMenuItemText(VAR_MENU_FIRST_ID + 2, text), 1);
    EXPECT_STREQ(text, "2.500");
    EXPECT_EQ(Variable_GetMenuItemText(VAR_MENU_FIRST_ID + 3, text), 0);  // one past the last
    EXPECT_EQ(Variable_GetMenuItemText(VAR_MENU_FIRST_ID - 1, text), 0);
    iVariableMenuMode = 0;
}

TEST_F(VariableTest, DialogRulesProtectBuiltInsAndNames)
{
    Variable_Add("Largeur", 1.0f, VAR_SCOPE_MODEL);
    const int mesure = 0, largeur = 2;
    EXPECT_FALSE(Variable_CanAdd(""));
    EXPECT_FALSE(Variable_CanAdd("mesure"));  // names compare without regard to case
    EXPECT_FALSE(Variable_CanAdd("LARGEUR"));
    EXPECT_TRUE(Variable_CanAdd("Hauteur"));

    // A built-in may not be renamed even to a free name. Index -1, below, stands for no line.
    EXPECT_FALSE(Variable_CanReplace("Mesure2", mesure));
    EXPECT_FALSE(Variable_CanReplace("Hauteur", -1));
    EXPECT_FALSE(Variable_CanReplace("angle", largeur));   // the name is on another line
    EXPECT_TRUE(Variable_CanReplace("largeur", largeur));  // its own line
    EXPECT_TRUE(Variable_CanReplace("Hauteur", largeur));
    EXPECT_FALSE(Variable_CanReplace("", largeur));

    EXPECT_FALSE(Variable_CanDelete(mesure));
    EXPECT_FALSE(Variable_CanDelete(1));
    EXPECT_TRUE(Variable_CanDelete(largeur));
    EXPECT_FALSE(Variable_CanDelete(3));
}

}  // namespace
