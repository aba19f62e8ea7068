// The resource fork reader: one fork at a time, its data area and map loaded
// into memory and checked whole when loaded, so that every lookup afterwards
// stays inside them. Type codes are the four characters in file order read
// as one big-endian value.
#pragma once

#include <stdint.h>
#include <string>

#include "flt/vmx/vmx_filter.h"

constexpr uint32_t ResType(const char (&code)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

enum ForkStatus {
    FORK_OK,
    FORK_ABSENT,  // no fork there: its header does not open a fork
    FORK_DAMAGED  // a fork whose data or map reaches outside it
};

// Loads the fork that starts at `offset` of the source (the fork runs to the
// end of the source), replacing the loaded one. On FORK_DAMAGED `why` says
// what is wrong; nothing stays loaded unless the result is FORK_OK.
ForkStatus ResFork_Load(const VmxSource& source, uint32_t offset, std::string* why);
// The bytes of the n-th (1-based) resource of a type inside the loaded fork,
// with their length; null when there is none (length 0 included).
const uint8_t* ResFork_Find(uint32_t type, int n, uint32_t* length);
// Number of resources of a type in the loaded fork.
int ResFork_Count(uint32_t type);

extern "C" {
VAPI int MacResFile_OpenAt(HANDLE file, DWORD offset);
VAPI HANDLE MacResFile_OpenFile(const char* path);
VAPI void MacResFile_Free(void);
VAPI void MacResFile_Close(HANDLE file);
VAPI int MacResFile_CountTypes(void);
VAPI void MacResFile_GetIndType(uint32_t* type, int n);
VAPI int MacResFile_Count(uint32_t type);
VAPI void* MacResFile_GetInd(uint32_t type, int n);
VAPI void MacResFile_GetIndName(uint32_t type, int n, char* out);
}
