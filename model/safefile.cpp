// Temporary file, flush, replace: a crash or a full disk half way through a
// save leaves the previous file whole, and the temporary file of a save that
// was killed is recognised by its name and swept by the next one.
#include "model/safefile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/winsvc.h"

#include "model/utils.h"

namespace {

constexpr int kNotSaved = 22710;      // "%s\nCe fichier n'a pas été enregistré : %s"
constexpr int kPreviousKept = 22730;  // "\nLe fichier enregistré auparavant sous ce nom est intact."
constexpr int kSaveElsewhere = 22800;

// The folder part of a path, separator included ("" without a folder).
std::string FolderOf(const std::string& path)
{
    const size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

// ".~<name>." and ".tmp" around "<process>-<n>": the temporary names of the
// rewrites of the file `name`. *writer is the process that made it (0 for a
// number no process can have).
bool IsTemporaryOf(const char* candidate, const std::string& name, DWORD* writer)
{
    const std::string head = ".~" + name + ".";
    if (std::strncmp(candidate, head.c_str(), head.size()) != 0)
        return false;
    const char* p = candidate + head.size();
    unsigned long long number = 0;
    auto digits = [&p, &number]() {
        const char* start = p;
        for (number = 0; *p >= '0' && *p <= '9'; p++)
            number = std::min(number * 10 + unsigned(*p - '0'), 0x100000000ull);
        return p > start;
    };
    if (!digits())
        return false;
    *writer = number < 0x100000000ull ? DWORD(number) : 0;
    if (*p++ != '-' || !digits())
        return false;
    return std::strcmp(p, ".tmp") == 0;
}

}  // namespace

extern "C" {

void SafeFile_RemoveStale(const char* path)
{
    if (!path || !*path)
        return;
    const DWORD error = GetLastError();
    const std::string target(path), folder = FolderOf(target), name = target.substr(folder.size());
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((folder + ".~" + name + ".*.tmp").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            DWORD writer = 0;
            if (!IsTemporaryOf(found.cFileName, name, &writer))
                continue;
            // Another running Velmora may have made the file and not hold it
            // yet: it stays for that one. Our own number may have been that
            // of a process gone before us; what we hold ourselves shows below.
            if (writer != GetCurrentProcessId() && Process_RunsThisProgram(writer))
                continue;
            // A rewrite under way holds its file open and alone; one whose
            // process stopped holds nothing.
            const std::string temp = folder + found.cFileName;
            HANDLE held = CreateFile(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            if (held == INVALID_HANDLE_VALUE)
                continue;
            CloseHandle(held);
            DeleteFile(temp.c_str());
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
    SetLastError(error);
}

int SafeFile_Open(SafeFile* file, const char* path)
{
    file->handle = INVALID_HANDLE_VALUE;
    file->temp[0] = file->target[0] = 0;
    file->existed = 0;
    if (!path || !*path || std::strlen(path) + 32 >= sizeof file->temp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::snprintf(file->target, sizeof file->target, "%s", path);
    const DWORD attributes = GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        file->existed = 1;
    }
    SafeFile_RemoveStale(path);
    const std::string folder = FolderOf(path), name = std::string(path).substr(folder.size());
    // A name nobody else uses: the process and a counter, created only if new.
    for (int n = 0; n < 100; ++n) {
        std::snprintf(file->temp, sizeof file->temp, "%s.~%s.%lu-%d.tmp", folder.c_str(), name.c_str(),
                      static_cast<unsigned long>(GetCurrentProcessId()), n);
        file->handle = CreateFile(file->temp, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file->handle != INVALID_HANDLE_VALUE)
            return 1;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    file->temp[0] = 0;
    return 0;
}

int SafeFile_Commit(SafeFile* file)
{
    if (file->handle == INVALID_HANDLE_VALUE)
        return 0;
    // The file stays open, and so held, until it has its new name: a
    // rewrite of the same target in another process must not take it for
    // one left behind.
    bool done = FlushFileBuffers(file->handle);
    if (done) {
        done = file->existed &&
               ReplaceFile(file->target, file->temp, nullptr, REPLACEFILE_WRITE_THROUGH, nullptr, nullptr);
        // The target was not there, or went away meanwhile.
        if (!done && (!file->existed || GetLastError() == ERROR_FILE_NOT_FOUND))
            done = MoveFileEx(file->temp, file->target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    }
    const DWORD error = GetLastError();
    CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    if (!done && GetFileAttributes(file->temp) != INVALID_FILE_ATTRIBUTES)
        DeleteFile(file->temp);
    file->temp[0] = 0;
    SetLastError(error);
    return done ? 1 : 0;
}

void SafeFile_Abandon(SafeFile* file)
{
    const DWORD error = GetLastError();
    if (file->handle != INVALID_HANDLE_VALUE)
        CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    if (file->temp[0])
        DeleteFile(file->temp);
    file->temp[0] = 0;
    SetLastError(error);
}

int SafeFile_WriteAll(const char* path, const void* data, DWORD size)
{
    SafeFile file;
    if (!SafeFile_Open(&file, path))
        return 0;
    DWORD written = 0;
    if (!WriteFile(file.handle, data, size, &written, nullptr) || written != size) {
        if (written != size && GetLastError() == 0)
            SetLastError(ERROR_HANDLE_DISK_FULL);
        SafeFile_Abandon(&file);
        return 0;
    }
    return SafeFile_Commit(&file);
}

void SafeFile_FailureBox(const char* path, DWORD error, int existed, const char* sourceFile, int sourceLine)
{
    std::fprintf(stderr, "velmora: %s not written: error %lu at %s line %i\n", path ? path : "",
                 static_cast<unsigned long>(error), sourceFile ? sourceFile : "?", sourceLine);
    char reason[300];
    Utils_FileErrorReason(error, path, 1, reason, sizeof reason);
    char text[1200];
    int n = std::snprintf(text, sizeof text, LS(kNotSaved), path ? path : "", reason);
    if (n > 0 && size_t(n) < sizeof text && existed)
        n += std::snprintf(text + n, sizeof text - size_t(n), "%s", LS(kPreviousKept));
    if (n > 0 && size_t(n) < sizeof text)
        std::snprintf(text + n, sizeof text - size_t(n), "%s", LS(kSaveElsewhere));
    Utils_MessageBox(text, LS(26380), MB_OK | MB_ICONWARNING);
}

}  // extern "C"
