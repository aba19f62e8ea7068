// Whole-file reads in chunks, with the read error and the size limit told
// apart from a short file.
#include "platform/filebytes.h"

#include <cstdio>

VAPI int FileBytes_Read(const char* path, std::vector<uint8_t>* bytes, size_t limit)
{
    bytes->clear();
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return FILEBYTES_CANNOT_OPEN;
    uint8_t chunk[65536];
    size_t got;
    int result = FILEBYTES_READ;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (got > limit - bytes->size()) {
            result = FILEBYTES_TOO_LARGE;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    if (result == FILEBYTES_READ && std::ferror(f))
        result = FILEBYTES_READ_ERROR;
    std::fclose(f);
    if (result != FILEBYTES_READ)
        bytes->clear();
    return result;
}
