// What the modules of the Macintosh-document filter share: its exported entries, the
// big-endian readers, the byte source the parsers read from, and the
// conversions of Macintosh names and numbers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/windows.h"

extern "C" {
// Entries bound by name by the host; each takes the file's full path.
VAPI int KVX_Read(const char* path);
VAPI int KVX_Accept(const char* path);
VAPI int KVX_Write(const char* path);

// Character and number conversion of Macintosh data.
VAPI void KVX_MacToWin(char* text);
VAPI float KVX_FfpToFloat(uint32_t value);
VAPI int KVX_LenStrToCStr(const unsigned char* lenStr, char* out);
VAPI void KVX_CStrToLenStr(const char* text, unsigned char* out);
VAPI int KVX_Round(float value);

// The analysis pass over the data fork (and the resource fork found beside
// it); 1 when the document is sound. quiet = 0 opens a new report console.
VAPI int KVX_AnalyseFile(HANDLE file, DWORD offset, const char* path, int quiet, int goOnAfterFaults);
}

// ---- big-endian fields -------------------------------------------------------------
inline uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline int16_t BeI16(const uint8_t* p) { return static_cast<int16_t>(Be16(p)); }
inline uint32_t Be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline float BeFfp(const uint8_t* p) { return KVX_FfpToFloat(Be32(p)); }

// ---- where the parsers read from -----------------------------------------------------
// An open file or a block of memory, read at absolute positions. Reads past
// the end come back short; the error is the system's code of a failed read.
struct VmxSource {
    HANDLE file = INVALID_HANDLE_VALUE;
    const uint8_t* memory = nullptr;
    uint32_t size = 0;

    static VmxSource OfFile(HANDLE file);
    static VmxSource OfMemory(const uint8_t* bytes, size_t size);

    // Reads `count` bytes at `pos`; the number read (short at the end). -1
    // when the system refuses the read, with its code in *error.
    long Read(uint32_t pos, void* out, uint32_t count, DWORD* error = nullptr) const;
    // Reads exactly `count` bytes; false when fewer are there or the read fails.
    bool ReadExact(uint32_t pos, void* out, uint32_t count, DWORD* error = nullptr) const;
};

// The read of a document from any source, as KVX_Read does it once the file
// is open: analysed first, then built, resources included. `path` finds the
// companion resource file and names the document in the report. 1 when read.
int Vmx_ReadDocument(const VmxSource& source, const char* path);
