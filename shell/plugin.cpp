// Plug-in discovery: loads every filter and extension library of the program
// folder, reads their records through "MainEntryPoint", binds each record to
// its export, and keeps the libraries loaded until Init_FreePlugIns.
#include "shell/plugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/windows.h"

#include "model/alloc.h"

#include "views/filename.h"

#include "shell/init.h"

extern "C" {
PluginRecord* pFilterRead = nullptr;
int iNbFilterRead = 0;
PluginRecord* pFilterWrite = nullptr;
int iNbFilterWrite = 0;
PluginRecord* pFilterAccept = nullptr;
int iNbFilterAccept = 0;
PluginRecord* pExtension = nullptr;
int iNbExtension = 0;
}

namespace {

// Every library kept loaded, once per load, so each is freed exactly once.
std::vector<HMODULE> loadedModules;

bool Append(PluginRecord** table, int* count, const PluginRecord& record)
{
    const int oldSize = *count * static_cast<int>(sizeof(PluginRecord));
    const int newSize = oldSize + static_cast<int>(sizeof(PluginRecord));
    if (!ALLOCPTR(table, oldSize, newSize))
        return false;
    (*table)[*count] = record;
    ++*count;
    return true;
}

void FreeTable(PluginRecord** table, int* count)
{
    if (*table)
        ALLOCPTR(table, 0, 0);
    *table = nullptr;
    *count = 0;
}

std::vector<std::string> ListFiles(const char* folder, const char* pattern)
{
    std::vector<std::string> names;
    char search[MAX_PATH * 2];
    std::snprintf(search, sizeof search, "%s\\%s", folder, pattern);
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(search, &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(data.cFileName);
    } while (FindNextFile(find, &data));
    FindClose(find);
    // The file system's order differs between machines; the first library
    // offering an operation wins, so make that choice reproducible.
    std::sort(names.begin(), names.end());
    return names;
}

// Loads one library and reads its records. Libraries without the entry or
// without records are unloaded again; a count out of bounds is a broken plug-in.
bool ReadLibrary(const char* folder, const std::string& name, HMODULE* module, std::vector<PluginRecord>* records)
{
    char path[MAX_PATH * 2];
    std::snprintf(path, sizeof path, "%s\\%s", folder, name.c_str());
    HMODULE lib = LoadLibrary(path);
    if (!lib)
        return false;
    auto entry = reinterpret_cast<PluginMainEntry>(reinterpret_cast<void*>(GetProcAddress(lib, "MainEntryPoint")));
    int n = entry ? entry(nullptr, 0) : 0;
    if (n <= 0 || n > kPlugInMaxRecords) {
        FreeLibrary(lib);
        return false;
    }
    std::vector<unsigned char> buffer(static_cast<size_t>(n) * PLUGIN_RECORD_SIZE, 0);
    entry(buffer.data(), n);
    records->clear();
    for (int i = 0; i < n; i++) {
        PluginRecord r;
        PluginRecord_Load(buffer.data() + static_cast<size_t>(i) * PLUGIN_RECORD_SIZE, &r);
        r.hModule = lib;
        r.pEntry = r.szEntryName[0] ? GetProcAddress(lib, r.szEntryName) : nullptr;
        records->push_back(r);
    }
    *module = lib;
    return true;
}

// A reader or writer needs an extension for its dialog pattern; every record
// needs its function, since callers call entries without testing them.
bool Usable(const PluginRecord& r, bool needsExtension) { return r.pEntry && (!needsExtension || r.szExtension[0]); }

void LoadFilters(const char* folder)
{
    for (const std::string& name : ListFiles(folder, "*.FLT")) {
        HMODULE lib = nullptr;
        std::vector<PluginRecord> records;
        if (!ReadLibrary(folder, name, &lib, &records))
            continue;
        std::vector<const PluginRecord*> readers, recognisers;
        int kept = 0;
        for (const PluginRecord& r : records) {
            if (r.iKind == PLUGIN_READER)
                readers.push_back(&r);
            else if (r.iKind == PLUGIN_RECOGNISER)
                recognisers.push_back(&r);
            else if (r.iKind == PLUGIN_WRITER && Usable(r, true))
                kept += Append(&pFilterWrite, &iNbFilterWrite, r);
        }
        // Reader i and recogniser i must read the same format across all
        // filters: keep them only as complete pairs.
        const size_t pairs = std::min(readers.size(), recognisers.size());
        for (size_t i = 0; i < pairs; i++) {
            if (!Usable(*readers[i], true) || !Usable(*recognisers[i], false))
                continue;
            const int before = iNbFilterRead;
            if (!Append(&pFilterRead, &iNbFilterRead, *readers[i]))
                continue;
            if (!Append(&pFilterAccept, &iNbFilterAccept, *recognisers[i])) {
                iNbFilterRead = before;
                continue;
            }
            kept += 2;
        }
        if (kept)
            loadedModules.push_back(lib);
        else
            FreeLibrary(lib);
    }
}

void LoadExtensions(const char* folder)
{
    for (const std::string& name : ListFiles(folder, "*.DLL")) {
        HMODULE lib = nullptr;
        std::vector<PluginRecord> records;
        if (!ReadLibrary(folder, name, &lib, &records))
            continue;
        int kept = 0;
        for (const PluginRecord& r : records) {
            const bool known =
                r.iKind == PLUGIN_OP_ORIENT || r.iKind == PLUGIN_OP_MEASURE || r.iKind == PLUGIN_OP_BOOLEAN;
            if (known && Usable(r, false))
                kept += Append(&pExtension, &iNbExtension, r);
        }
        if (kept)
            loadedModules.push_back(lib);
        else
            FreeLibrary(lib);
    }
}

}  // namespace

int Init_LoadPlugInsFrom(const char* folder)
{
    if (!loadedModules.empty() || iNbFilterRead || iNbFilterWrite || iNbFilterAccept || iNbExtension)
        Init_FreePlugIns();
    FileName_SetPlugInFormats(PlugIn_DocumentFormats);
    if (!folder)
        return 1;
    LoadFilters(folder);
    LoadExtensions(folder);
    return 1;
}

const PluginRecord* PlugIn_DocumentFormats(int save, int* count)
{
    *count = save ? iNbFilterWrite : iNbFilterRead;
    return save ? pFilterWrite : pFilterRead;
}

const PluginRecord* PlugIn_FindOperation(int operation)
{
    for (int i = 0; i < iNbExtension; i++)
        if (pExtension[i].iKind == operation)
            return &pExtension[i];
    return nullptr;
}

extern "C" {

int Init_LoadPlugIns(void)
{
    if (szAppDir[0])
        return Init_LoadPlugInsFrom(szAppDir);
    // Before the start-up has set the program folder: the executable's own.
    char folder[MAX_PATH] = "";
    GetModuleFileName(nullptr, folder, sizeof folder);
    folder[sizeof folder - 1] = 0;
    size_t cut = std::strlen(folder);
    while (cut > 0 && folder[cut - 1] != '\\' && folder[cut - 1] != '/')
        cut--;
    if (cut == 0)
        return 1;
    folder[cut - 1] = 0;
    return Init_LoadPlugInsFrom(folder);
}

void Init_FreePlugIns(void)
{
    for (HMODULE lib : loadedModules)
        FreeLibrary(lib);
    loadedModules.clear();
    FreeTable(&pFilterRead, &iNbFilterRead);
    FreeTable(&pFilterWrite, &iNbFilterWrite);
    FreeTable(&pFilterAccept, &iNbFilterAccept);
    FreeTable(&pExtension, &iNbExtension);
}

}  // extern "C"
