// Resource fork: a 16-byte header (data offset, map offset, data length, map
// length), the data area (each resource a 32-bit length and its bytes) and
// the map (type list of codes with reference lists, then the names).
#include "flt/vmx/vmx_resfork.h"

#include <cstring>

#include "sdk/velmora_model.h"

#include "flt/vmx/vmx_console.h"

namespace {

enum : uint32_t {
    kForkHeader = 16,
    kDataOffset = 256,  // where every fork written by the Macintosh keeps its data
    kMapTypeList = 24,  // 16-bit offsets in the map
    kMapNameList = 26,
    kMapMinimum = 30,  // the fixed part and the type count
    kTypeEntry = 8,
    kRefEntry = 12
};

// One fork is held at a time, shared by all the functions below. The pointers ResFork_Find gives
// out point into forkData and die with the next load or free.
uint8_t* forkData = nullptr;
uint32_t forkDataLength = 0;
uint8_t* forkMap = nullptr;
uint32_t forkMapLength = 0;

// May be called at any time, also twice or after a half-finished load. With forkMap null,
// TypeCount gives 0 and every lookup finds nothing.
void FreeBuffers()
{
    if (forkData)
        AllocPtr2_(&forkData, 0, 0, __FILE__, __LINE__);
    if (forkMap)
        AllocPtr2_(&forkMap, 0, 0, __FILE__, __LINE__);
    forkData = forkMap = nullptr;
    forkDataLength = forkMapLength = 0;
}

uint32_t TypeListAt() { return Be16(forkMap + kMapTypeList); }
uint32_t NameListAt() { return Be16(forkMap + kMapNameList); }
// The map stores counts less one, so the field is read as signed: 2 means three types, and 0xFFFF
// is -1 and means none. Reference counts follow the same rule.
int TypeCount() { return forkMap ? BeI16(forkMap + TypeListAt()) + 1 : 0; }
// Entries follow the two-byte count. Each has the four-byte type, the reference count less one at
// +4 and the offset of its reference list at +6.
const uint8_t* TypeEntry(int i) { return forkMap + TypeListAt() + 2 + kTypeEntry * static_cast<uint32_t>(i); }

// The reference entry of the n-th (1-based) resource of a type, or null.
const uint8_t* Reference(uint32_t type, int n)
{
    if (!forkMap || n < 1)
        return nullptr;
    for (int i = 0; i < TypeCount(); ++i) {
        const uint8_t* t = TypeEntry(i);
        if (Be32(t) != type)
            continue;
        if (n > BeI16(t + 4) + 1)
            return nullptr;
        // Reference lists are placed relative to the type list, not to the map. With the type list
        // at 28, an offset of 18 and n = 3, the entry is at 28 + 18 + 24 = 70.
        return forkMap + TypeListAt() + Be16(t + 6) + kRefEntry * static_cast<uint32_t>(n - 1);
    }
    return nullptr;
}

// The offset is the low 24 bits; the top byte of the field holds the resource's attributes.
uint32_t DataOffsetOf(const uint8_t* ref) { return Be32(ref + 4) & 0xFFFFFFu; }

// Every type and reference entry, every name and every resource inside the
// map and the data area; the lookups rely on it.
bool CheckMap(std::string* why)
{
    auto fail = [&](const char* text) {
        *why = text;
        return false;
    };
    if (forkMapLength < kMapMinimum)
        return fail("Resource map shorter than its header");
    const uint32_t typeList = TypeListAt();
    const uint32_t nameList = NameListAt();
    // The minimum length checked above keeps this subtraction from wrapping, and the two bytes of
    // the count must lie inside before they are read.
    if (typeList > forkMapLength - 2)
        return fail("Resource type list out of the map");
    const int types = BeI16(forkMap + typeList) + 1;
    if (types < 0 || typeList + 2 + kTypeEntry * static_cast<uint64_t>(types) > forkMapLength)
        return fail("Resource type list out of the map");
    for (int i = 0; i < types; ++i) {
        const uint8_t* t = TypeEntry(i);
        const int refs = BeI16(t + 4) + 1;
        const uint64_t refList = static_cast<uint64_t>(typeList) + Be16(t + 6);
        if (refs < 0 || refList + kRefEntry * static_cast<uint64_t>(refs) > forkMapLength)
            return fail("Resource reference list out of the map");
        for (int r = 0; r < refs; ++r) {
            const uint8_t* ref = forkMap + refList + kRefEntry * static_cast<uint64_t>(r);
            const int nameOffset = BeI16(ref + 2);
            // -1 marks a resource without a name. Any other value is an unsigned offset, so 0x8000
            // means 32768 into the name list, not a step back.
            if (nameOffset != -1) {
                const uint64_t name = static_cast<uint64_t>(nameList) + static_cast<uint16_t>(nameOffset);
                // The first test proves that the length byte is inside the map before the second
                // one reads it.
                if (name >= forkMapLength || name + 1 + forkMap[name] > forkMapLength)
                    return fail("Resource name out of the map");
            }
            const uint64_t data = DataOffsetOf(ref);
            // The four length bytes are proved present before they are read. The sum is 64-bit, so
            // a length of 0xFFFFFFFF fails the test instead of wrapping round to a small number.
            if (data + 4 > forkDataLength || data + 4 + Be32(forkData + data) > forkDataLength)
                return fail("Resource data out of the data area");
        }
    }
    return true;
}

}  // namespace

ForkStatus ResFork_Load(const VmxSource& source, uint32_t offset, std::string* why)
{
    // The old fork goes first, so after any failure none is loaded. FORK_ABSENT covers a missing
    // header, another data offset, lack of memory and a failed read; FORK_DAMAGED means a fork was
    // recognised but its contents do not fit, and only then is *why written.
    FreeBuffers();
    uint8_t header[kForkHeader];
    if (!source.ReadExact(offset, header, kForkHeader))
        return FORK_ABSENT;
    const uint32_t dataOffset = Be32(header), mapOffset = Be32(header + 4);
    const uint32_t dataLength = Be32(header + 8), mapLength = Be32(header + 12);
    if (dataOffset != kDataOffset)
        return FORK_ABSENT;
    std::string reason;
    const uint64_t forkSize = source.size - offset;
    // Added in 64 bits: 256 plus a length of 0xFFFFFFFF would be 255 in 32 bits and pass.
    if (static_cast<uint64_t>(dataOffset) + dataLength > forkSize)
        reason = "Resource data past the end of the fork";
    else if (static_cast<uint64_t>(mapOffset) + mapLength > forkSize)
        reason = "Resource map past the end of the fork";
    else if (mapLength < kMapMinimum)
        reason = "Resource map shorter than its header";
    else if (dataLength > 0x7FFFFFFFu || mapLength > 0x7FFFFFFFu)
        reason = "Resource fork too large";
    if (!reason.empty()) {
        if (why)
            *why = reason;
        return FORK_DAMAGED;
    }
    // An empty data area leaves forkData null. That holds because CheckMap then refuses any
    // reference, each needing at least four bytes of data.
    if ((dataLength && !AllocPtr2_(&forkData, 0, static_cast<int>(dataLength), __FILE__, __LINE__)) ||
        !AllocPtr2_(&forkMap, 0, static_cast<int>(mapLength), __FILE__, __LINE__)) {
        FreeBuffers();
        return FORK_ABSENT;
    }
    forkDataLength = dataLength;
    forkMapLength = mapLength;
    if (!source.ReadExact(offset + dataOffset, forkData, dataLength) ||
        !source.ReadExact(offset + mapOffset, forkMap, mapLength)) {
        FreeBuffers();
        return FORK_ABSENT;
    }
    // The map's copy of the header, in host order, as the lookups of old
    // expected it. Checked afterwards: a map may place its lists over it.
    const uint32_t host[4] = {dataOffset, mapOffset, dataLength, mapLength};
    std::memcpy(forkMap, host, sizeof host);
    if (!CheckMap(&reason)) {
        FreeBuffers();
        if (why)
            *why = reason;
        return FORK_DAMAGED;
    }
    return FORK_OK;
}

// The bytes stay in the fork's own buffer and must not be freed. An empty resource gives null like
// a missing one, but sets *length to 0, while a missing one leaves *length untouched.
const uint8_t* ResFork_Find(uint32_t type, int n, uint32_t* length)
{
    const uint8_t* ref = Reference(type, n);
    if (!ref)
        return nullptr;
    const uint32_t at = DataOffsetOf(ref);
    *length = Be32(forkData + at);
    return *length ? forkData + at + 4 : nullptr;
}

int ResFork_Count(uint32_t type)
{
    // Stops at the first entry of the type, as Reference does, so count and lookup agree even if a
    // map lists a type twice.
    for (int i = 0; i < TypeCount(); ++i)
        if (Be32(TypeEntry(i)) == type)
            return BeI16(TypeEntry(i) + 4) + 1;
    return 0;
}

extern "C" {

int MacResFile_OpenAt(HANDLE file, DWORD offset)
{
    return ResFork_Load(VmxSource::OfFile(file), offset, nullptr) == FORK_OK ? 1 : 0;
}

// The fork is wholly in memory on return; the handle is the caller's to pass to MacResFile_Close.
HANDLE MacResFile_OpenFile(const char* path)
{
    HANDLE file = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    if (!MacResFile_OpenAt(file, 0)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

void MacResFile_Free(void) { FreeBuffers(); }

// Frees whichever fork was loaded last, even when no valid handle is given.
void MacResFile_Close(HANDLE file)
{
    if (file != INVALID_HANDLE_VALUE && file)
        CloseHandle(file);
    FreeBuffers();
}

int MacResFile_CountTypes(void) { return TypeCount(); }

// Types are numbered from 1; a number out of range gives type 0.
void MacResFile_GetIndType(uint32_t* type, int n) { *type = n >= 1 && n <= TypeCount() ? Be32(TypeEntry(n - 1)) : 0; }

int MacResFile_Count(uint32_t type)
{
    Console_Write("\tEntering CountResources\n");
    return ResFork_Count(type);
}

// The copy belongs to the caller and outlives the fork.
void* MacResFile_GetInd(uint32_t type, int n)
{
    uint32_t length = 0;
    const uint8_t* bytes = ResFork_Find(type, n, &length);
    if (!bytes)
        return nullptr;
    void* copy = nullptr;
    if (!AllocPtr2_(&copy, 0, static_cast<int>(length), __FILE__, __LINE__))
        return nullptr;
    std::memcpy(copy, bytes, length);
    return copy;
}

// The name has at most 127 characters, so out needs room for 128 bytes. It is left empty when the
// resource is missing or has no name.
void MacResFile_GetIndName(uint32_t type, int n, char* out)
{
    out[0] = 0;
    const uint8_t* ref = Reference(type, n);
    if (!ref || BeI16(ref + 2) == -1)
        return;
    KVX_LenStrToCStr(forkMap + NameListAt() + Be16(ref + 2), out);
}

}  // extern "C"
