// Reading a whole file into memory, for the readers that check every byte of
// a file before they build anything from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

enum FileBytesResult {
    FILEBYTES_READ = 1,
    FILEBYTES_CANNOT_OPEN = 0,  // no such file, or no access: errno says which
    FILEBYTES_READ_ERROR = -1,  // opened, but the system failed part-way through
    FILEBYTES_TOO_LARGE = -2,   // more than `limit` bytes
};

// Replaces *bytes with the file's whole content. The path is passed to the
// system as it stands. On any result but FILEBYTES_READ, *bytes holds nothing.
VAPI int FileBytes_Read(const char* path, std::vector<uint8_t>* bytes, size_t limit = SIZE_MAX);
