// Registry store files through the store reader, and the user's variables
// read from the preferences key (Variable_ReadPrefs), as a start of the
// program reads them. Whatever the file, the store opens (a damaged one is
// set aside and the store starts empty) and the variables keep their two
// built-ins first. What was read comes back unchanged: the store rewritten
// and opened again holds the same keys and values, and the variables written
// to a fresh store, read back and written again give the same file.
//
// Run with a corpus folder: when it is empty it is seeded with stores of the
// program's own writers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/winsvc.h"

#include "model/variable.h"

#include "fuzz/fuzz_support.h"

namespace {

constexpr char kPrefsKey[] = "Software\\Quillon\\Velmora";

// Every key and value under a key, in order.
void Dump(HKEY key, std::string& out, int depth)
{
    fuzz::Check(depth < 600, "keys nested beyond the store's own limit");
    std::vector<BYTE> data(1 << 16);
    for (DWORD i = 0;; i++) {
        char name[16384];
        DWORD nameSize = sizeof name, type = 0, size = DWORD(data.size());
        LSTATUS r = RegEnumValue(key, i, name, &nameSize, nullptr, &type, data.data(), &size);
        if (r == ERROR_MORE_DATA) {
            data.resize(size);
            nameSize = sizeof name;
            r = RegEnumValue(key, i, name, &nameSize, nullptr, &type, data.data(), &size);
        }
        if (r != ERROR_SUCCESS)
            break;
        out += "v" + std::string(name, nameSize) + "#" + std::to_string(type) + "=";
        out.append(reinterpret_cast<const char*>(data.data()), size);
    }
    for (DWORD i = 0;; i++) {
        char name[16384];
        DWORD nameSize = sizeof name;
        if (RegEnumKeyEx(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        out += "k" + std::string(name, nameSize) + "{";
        HKEY sub = nullptr;
        fuzz::Check(RegOpenKeyEx(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS, "an enumerated key cannot be opened");
        Dump(sub, out, depth + 1);
        RegCloseKey(sub);
        out += "}";
    }
}

std::string DumpAll()
{
    std::string out;
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        out += "|";
        Dump(root, out, 0);
    }
    return out;
}

HKEY PrefsKey()
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    fuzz::Check(RegCreateKeyEx(HKEY_CURRENT_USER, kPrefsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                               nullptr, &key, &disposition) == ERROR_SUCCESS,
                "the preferences key cannot be made");
    return key;
}

// The store file that writing the variables into an empty store gives.
std::string VariablesStore(const std::string& path)
{
    std::remove(path.c_str());
    Registry_UseStore(path.c_str());
    HKEY key = PrefsKey();
    Variable_WritePrefs(key);
    RegCloseKey(key);
    return fuzz::ReadFile(path);
}

void CheckVariables()
{
    fuzz::Check(iNbVar >= 2 && pVar, "the variable table lost its built-ins");
    fuzz::Check(std::strcmp(pVar[0].szName, szVarMesure) == 0 && std::strcmp(pVar[1].szName, szVarAngle) == 0,
                "the built-in variables moved");
    for (int i = 0; i < iNbVar; i++)
        fuzz::Check(std::memchr(pVar[i].szName, 0, sizeof pVar[i].szName) != nullptr, "name without its end");
}

void SeedCorpus(const std::string& folder)
{
    const std::string path = fuzz::Scratch("seed.dat");
    Variable_Init();
    fuzz::Seed(folder, "no-variable", VariablesStore(path));
    Variable_Add("Hauteur", 2.5f, VAR_SCOPE_SYSTEM);
    Variable_Add("largeur_pi\xE8"
                 "ce",
                 -0.125f, VAR_SCOPE_SYSTEM);
    Variable_Add("Mod\xE8le", 7.0f, VAR_SCOPE_MODEL);  // not a preference: left out
    fuzz::Seed(folder, "variables", VariablesStore(path));
    HKEY key = PrefsKey();
    const DWORD one = 1;
    RegSetValueEx(key, "Office97Look", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegSetValueEx(key, "Navigateur", 0, REG_SZ, reinterpret_cast<const BYTE*>("xdg-open"), 9);
    RegCloseKey(key);
    fuzz::Seed(folder, "variables-and-settings", fuzz::ReadFile(path));
    std::remove(path.c_str());
    Variable_Init();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return fuzz::Initialize(argc, argv, SeedCorpus); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string store = fuzz::Scratch("store.dat"), first = fuzz::Scratch("first.dat"),
                             second = fuzz::Scratch("second.dat");
    fuzz::WriteFile(store, data, size);
    Registry_UseStore(store.c_str());
    const std::string tree = DumpAll();

    Variable_Init();
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kPrefsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        Variable_ReadPrefs(key);
        RegCloseKey(key);
    }
    CheckVariables();

    // The store rewritten (a key made and dropped again) opens as it was.
    HKEY scratch = nullptr;
    if (RegCreateKey(HKEY_CURRENT_USER, "Velmora fuzz scratch", &scratch) == ERROR_SUCCESS) {
        RegCloseKey(scratch);
        RegDeleteKey(HKEY_CURRENT_USER, "Velmora fuzz scratch");
        Registry_UseStore(store.c_str());
        fuzz::Check(DumpAll() == tree, "the store rewritten holds other keys or values");
    }

    // The variables through a fresh store and back.
    const std::string once = VariablesStore(first);
    Variable_Init();
    key = PrefsKey();
    Variable_ReadPrefs(key);
    RegCloseKey(key);
    CheckVariables();
    fuzz::Check(VariablesStore(second) == once, "variables read back are written otherwise");

    // The user's own store is never opened: the last scratch one stays in use.
    for (const std::string& path : {store, first, second}) {
        std::remove(path.c_str());
        std::remove((path + ".damaged").c_str());
    }
    Headless_Reset();
    return 0;
}
