// Positioned reads from an open file or from memory, for the parsers of the
// data fork and the resource fork.
#include <cstring>

#include "flt/vmx/vmx_filter.h"

// Gives the parsers one bounded way to read from a file handle or a memory block: Read cuts a
// request at the source's size, and ReadExact accepts only a full count. An invalid handle or
// failed size query gives size 0, so reads return 0 bytes.
VmxSource VmxSource::OfFile(HANDLE file)
{
    VmxSource s;
    s.file = file;
    const DWORD size = file != INVALID_HANDLE_VALUE ? GetFileSize(file, nullptr) : 0;
    s.size = size == INVALID_FILE_SIZE ? 0 : size;
    return s;
}

VmxSource VmxSource::OfMemory(const uint8_t* bytes, size_t size)
{
    VmxSource s;
    s.memory = bytes;
    s.size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    return s;
}

long VmxSource::Read(uint32_t pos, void* out, uint32_t count, DWORD* error) const
{
    if (error)
        *error = 0;
    if (pos >= size || count == 0)
        return 0;
    const uint32_t available = size - pos;
    if (count > available)
        count = available;
    if (memory) {
        std::memcpy(out, memory + pos, count);
        return static_cast<long>(count);
    }
    LONG high = 0;
    // The returned low word can equal the failure value for a valid position, so GetLastError
    // decides. Passing a zero high word keeps positions from 2 GB up from counting as negative.
    if (SetFilePointer(file, static_cast<LONG>(pos), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        if (error)
            *error = GetLastError();
        return -1;
    }
    DWORD done = 0;
    if (!ReadFile(file, out, count, &done, nullptr)) {
        if (error)
            *error = GetLastError();
        return -1;
    }
    return static_cast<long>(done);
}

bool VmxSource::ReadExact(uint32_t pos, void* out, uint32_t count, DWORD* error) const
{
    return Read(pos, out, count, error) == static_cast<long>(count);
}
