// Rewriting a file without ever losing the previous one: the new bytes go to
// a temporary file in the same folder, which is flushed and then renamed over
// the target. A failure at any step leaves the target as it was.
#pragma once

#include "platform/windows.h"

VEXTERN_C_BEGIN

struct SafeFile {
    HANDLE handle;
    char temp[MAX_PATH];
    char target[MAX_PATH];
};

// Creates the temporary file beside path; 1, or 0 with the system's error
// set (nothing created).
int SafeFile_Open(struct SafeFile* file, const char* path);
// Flushes and closes the temporary file and renames it over the target;
// 1, or 0 with the system's error set and the temporary file removed.
int SafeFile_Commit(struct SafeFile* file);
// Closes and removes the temporary file; the target is untouched.
void SafeFile_Abandon(struct SafeFile* file);
// The whole road for bytes already in memory. 1, or 0 with the error set.
int SafeFile_WriteAll(const char* path, const void* data, DWORD size);

VEXTERN_C_END
