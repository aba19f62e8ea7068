// Rewriting a file without ever losing the previous one: the new bytes go to
// a temporary file in the same folder, which is flushed and then put in the
// target's place, keeping its permissions. A failure at any step leaves the
// target as it was; a rewrite killed half way leaves a temporary file that
// the next rewrite or opening of the same target removes.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

VEXTERN_C_BEGIN

// struct SafeFile, the file under way, is in sdk/velmora_model.h.

// Creates the temporary file beside path, after removing the ones that
// rewrites of the same target left behind when their process stopped. A
// read-only target is refused as Windows refuses to replace it
// (ERROR_ACCESS_DENIED). 1, or 0 with the system's error set (nothing created).
VAPI int SafeFile_Open(struct SafeFile* file, const char* path);
// Flushes the temporary file and puts it in the target's place, with the
// target's permissions when it replaces one; returns once the new name is on
// the disk. 1, or 0 with the system's error set and the temporary file removed.
VAPI int SafeFile_Commit(struct SafeFile* file);
// Closes and removes the temporary file; the target is untouched.
VAPI void SafeFile_Abandon(struct SafeFile* file);
// The whole road for bytes already in memory. 1, or 0 with the error set.
int SafeFile_WriteAll(const char* path, const void* data, DWORD size);
// Removes the temporary files of rewrites of path whose process no longer
// runs, or runs another program, and that nobody holds open; those of a
// rewrite under way, here or in another Velmora, stay.
void SafeFile_RemoveStale(const char* path);
// Tells the user that path was not written: the file, why, that a file saved
// there before is intact (`existed`), and what to do. The source position of
// the failure goes to the log.
VAPI void SafeFile_FailureBox(const char* path, DWORD error, int existed, const char* sourceFile, int sourceLine);

VEXTERN_C_END
