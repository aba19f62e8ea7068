// Temporary file, flush, rename: a crash or a full disk half way through a
// save leaves the previous file whole.
#include "model/safefile.h"

#include <cstdio>
#include <cstring>

#include "platform/winsvc.h"

extern "C" {

int SafeFile_Open(SafeFile* file, const char* path)
{
    file->handle = INVALID_HANDLE_VALUE;
    file->temp[0] = file->target[0] = 0;
    if (!path || !*path || std::strlen(path) + 16 >= sizeof file->temp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::snprintf(file->target, sizeof file->target, "%s", path);
    // A name nobody else uses: the process id and a counter, created only if new.
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::snprintf(file->temp, sizeof file->temp, "%s.~%lu%u", path,
                      static_cast<unsigned long>(GetCurrentProcessId()), counter++);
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
    const BOOL flushed = FlushFileBuffers(file->handle);
    const DWORD flushError = GetLastError();
    CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    if (!flushed || !MoveFileEx(file->temp, file->target, MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = flushed ? GetLastError() : flushError;
        DeleteFile(file->temp);
        file->temp[0] = 0;
        SetLastError(error);
        return 0;
    }
    file->temp[0] = 0;
    return 1;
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

}  // extern "C"
