// Object field databases. A block is a 16-bit field count followed by the
// fields of its level; a nested field's value is a block of its own, so the
// size of every enclosing field grows when a field is added below it.
// Callers hold paths, never pointers into a block: fields move on every add.
#include "model/objectdb.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/alloc.h"
#include "model/utils.h"

namespace {

// A field is laid out as this header, its name with a closing zero, then its value, with no
// padding. The stored size covers all of it: an int named "A" takes 6 + 2 + 4 = 12 bytes. The
// least a field can take is 7, an empty name and no value.
constexpr int kFieldHeader = 6;  // int32 size, uint16 type

// Words are put together byte by byte, low byte first, because fields follow each other unpadded
// and may start at an odd offset.
uint16_t LoadWord(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void StoreWord(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Bytes the value will take in the block. Types of fixed size ignore `length`; a string counts its
// closing zero and a PSTRING its length byte, so a null one still takes 1 byte. Other types return
// `length` as given, and ObjectDataBase_SetField refuses a negative result.
int ValueSize(int type, const void* value, int length)
{
    int fixed = ObjectDataBase_GetTypeSize(type);
    if (fixed >= 0)
        return fixed;
    if (type == OBJECTDB_STRING)
        return value ? int(strnlen(static_cast<const char*>(value), INT_MAX - 1024)) + 1 : 1;
    if (type == OBJECTDB_PSTRING)
        return value ? *static_cast<const uint8_t*>(value) + 1 : 1;
    return length;
}

// Checks the level that starts at `level` and ends exactly at `end`.
bool CheckLevel(const uint8_t* level, const uint8_t* end, int depth)
{
    // The depth limit bounds the recursion on nested blocks; two bytes are the least a level can
    // have, its count.
    if (depth > 64 || end - level < 2)
        return false;
    uint16_t count = LoadWord(level);
    // Counts stop at 0x7FFF, the same limit ObjectDataBase_SetField keeps, since PrintLevel reads
    // the count as signed.
    if (count & 0x8000)
        return false;
    const uint8_t* p = level + 2;
    for (int i = 0; i < count; i++) {
        if (end - p < kFieldHeader + 1)
            return false;
        int32_t size = LoadInt32(p);
        // LevelSize and the path walk step from field to field by this size without checking it,
        // so it must be at least 7 and stay inside the level.
        if (size < kFieldHeader + 1 || size > end - p)
            return false;
        uint16_t type = LoadWord(p + 4);
        const uint8_t* name = p + kFieldHeader;
        const uint8_t* fieldEnd = p + size;
        // The search stops at the field's end. A name that is closed inside its field is what lets
        // ObjectDataBase_SetField use strcmp on it later.
        const uint8_t* zero = static_cast<const uint8_t*>(memchr(name, 0, size_t(fieldEnd - name)));
        if (!zero)
            return false;
        const uint8_t* value = zero + 1;
        ptrdiff_t valueSize = fieldEnd - value;
        int fixed = ObjectDataBase_GetTypeSize(type);
        if (type == OBJECTDB_NESTED) {
            // The nested level must fill the value exactly, so the size of a field always agrees
            // with the fields inside it.
            if (!CheckLevel(value, fieldEnd, depth + 1))
                return false;
        } else if (fixed >= 0) {
            if (valueSize != fixed)
                return false;
        } else if (type == OBJECTDB_STRING) {
            if (valueSize < 1 || value[valueSize - 1] != 0)
                return false;
        } else if (type == OBJECTDB_PSTRING) {
            // The first byte holds the length: 3 characters must come as 4 bytes. A type with
            // neither a fixed size nor a rule here passes with a value of any length.
            if (valueSize < 1 || value[0] + 1 != valueSize)
                return false;
        }
        p = fieldEnd;
    }
    // Bytes left over after the last counted field make the level bad too.
    return p == end;
}

// Bytes of the level at `level`: its count and its fields.
int32_t LevelSize(const uint8_t* level)
{
    // Trusts the counts and sizes it reads, so the block must be well formed. Nested levels need
    // no recursion, because the size of the enclosing field already includes them: an empty level
    // gives 2, one holding a single 12-byte field gives 14.
    uint16_t count = LoadWord(level);
    int32_t size = 2;
    const uint8_t* p = level + 2;
    for (int i = 0; i < count; i++) {
        int32_t field = LoadInt32(p);
        size += field;
        p += field;
    }
    return size;
}

void PrintIndent(int depth)
{
    for (int i = 0; i < depth * 3 + 3; i++)
        std::fputc(' ', stdout);
}

// Prints the level at `level` (bounded by `end`) and returns its size.
int32_t PrintLevel(const uint8_t* level, const uint8_t* end, int depth)
{
    int16_t count = int16_t(LoadWord(level));
    std::printf(" %ld champs\n", long(count));
    if (count < 0) {
        std::printf("**** nb Champs n\xe9gatif. Interdit\n");
        return 2;
    }
    const uint8_t* p = level + 2;
    // A damaged field ends the loop instead of being followed. The size returned then falls short
    // of the block, which ObjectDataBase_DisplayDataBase reports.
    for (int i = 0; i < count && end - p >= kFieldHeader + 1; i++) {
        int32_t size = LoadInt32(p);
        if (size < kFieldHeader + 1 || size > end - p)
            break;
        int type = LoadWord(p + 4);
        const char* name = reinterpret_cast<const char*>(p + kFieldHeader);
        size_t nameLen = strnlen(name, size_t(size - kFieldHeader));
        const uint8_t* v = p + kFieldHeader + nameLen + 1;
        const uint8_t* fieldEnd = p + size;
        PrintIndent(depth);
        std::printf("%.*s(type %d,taille=%ld):", int(nameLen), name, type, long(size));
        auto f = [&](int k) { return double(LoadFloat(v + 4 * k)); };
        // The double is joined from two 32-bit halves, low half first, and copied bitwise, as the
        // value may not be aligned.
        auto d = [&](int k) {
            double x;
            uint64_t u = uint64_t(LoadUInt32(v + 8 * k)) | uint64_t(LoadUInt32(v + 8 * k + 4)) << 32;
            std::memcpy(&x, &u, 8);
            return x;
        };
        ptrdiff_t valueSize = fieldEnd - v;
        int fixed = ObjectDataBase_GetTypeSize(type);
        // A value shorter than its type gets only a line end, so the readers above never run past
        // the field.
        if (fixed >= 0 && valueSize < fixed) {
            std::printf("\n");
        } else {
            switch (type) {
            // The size returned is not needed here: the next field is found from this field's own
            // size.
            case OBJECTDB_NESTED: PrintLevel(v, fieldEnd, depth + 1); break;
            case OBJECTDB_CHAR: std::printf("%c\n", char(v[0])); break;
            case OBJECTDB_WORD: std::printf("%d\n", int(LoadWord(v))); break;
            case OBJECTDB_INT: std::printf("%d\n", int(LoadInt32(v))); break;
            case OBJECTDB_FLOAT: std::printf("%f\n", f(0)); break;
            case OBJECTDB_DOUBLE: std::printf("%e\n", d(0)); break;
            case OBJECTDB_FLOAT2: std::printf("(%f,%f)\n", f(0), f(1)); break;
            case OBJECTDB_FLOAT3: std::printf("(%f,%f,%f)\n", f(0), f(1), f(2)); break;
            case OBJECTDB_DOUBLE2: std::printf("(%e,%e)\n", d(0), d(1)); break;
            case OBJECTDB_DOUBLE3: std::printf("(%e,%e,%e)\n", d(0), d(1), d(2)); break;
            case OBJECTDB_STRING:
                std::printf("%.*s\n", int(strnlen(reinterpret_cast<const char*>(v), size_t(valueSize))),
                            reinterpret_cast<const char*>(v));
                break;
            case OBJECTDB_PSTRING: {
                int n = valueSize > 0 ? v[0] : 0;
                for (int k = 0; k < n && k + 1 < valueSize; k++)
                    std::printf("%c", char(v[1 + k]));
                std::printf("\n");
                break;
            }
            case OBJECTDB_BINARY: std::printf("bloc binaire de longueur %ld\n", long(valueSize)); break;
            default: break;
            }
        }
        p = fieldEnd;
    }
    return int32_t(p - level);
}

}  // namespace

extern "C" int ObjectDataBase_GetTypeSize(int type)
{
    // Indexed by type code, 0 to 10. The -1 returned for other codes tells callers that the size
    // depends on the value.
    static const int sizes[] = {2, 1, 2, 4, 4, 8, 8, 12, 16, 24, 777};
    if (type < 0 || type > 10)
        return -1;
    return sizes[type];
}

extern "C" int ObjectDataBase_GetSize(const ObjectDataBase* block)
{
    if (!block)
        return 4;
    return LevelSize(reinterpret_cast<const uint8_t*>(block));
}

extern "C" int ObjectDataBase_Check(const uint8_t* bytes, size_t size)
{
    // Offsets and sizes in a block are 32-bit, hence the upper limit. The block must fill `size`
    // exactly.
    if (!bytes || size < 2 || size > INT_MAX)
        return 0;
    return CheckLevel(bytes, bytes + size, 0) ? 1 : 0;
}

extern "C" int ObjectDataBase_Copy(const ObjectDataBase* block, ObjectDataBase** copy)
{
    *copy = nullptr;
    // No database is a valid thing to copy: the result is null and counts as success.
    if (!block)
        return 1;
    int size = ObjectDataBase_GetSize(block);
    if (!ALLOCPTR(copy, 0, size))
        return 0;
    std::memcpy(*copy, block, size_t(size));
    return 1;
}

extern "C" void ObjectDataBase_Free(ObjectDataBase** block)
{
    // The block does not store its own total size, so it is measured again here and must still be
    // well formed when it is freed.
    if (*block)
        ALLOCPTR(block, ObjectDataBase_GetSize(*block), 0);
    *block = nullptr;
}

namespace {

// Makes room for `grow` bytes at offset `at` of the block: the block grows
// (the new bytes are not cleared) and everything from `at` on moves up.
bool ObjectDataBase_ResizeField(ObjectDataBase** ppBlock, int32_t at, int64_t grow)
{
    // Measured before the block grows, while the count and sizes still describe the old content.
    const int32_t blockSize = LevelSize(reinterpret_cast<uint8_t*>(*ppBlock));
    if (!ALLOCPTR(ppBlock, -1, int(blockSize + grow)))
        return false;
    // The allocation may have moved the block, so the address is read again. The ranges overlap,
    // hence memmove; with `at` at the end of the block nothing moves.
    uint8_t* block = reinterpret_cast<uint8_t*>(*ppBlock);
    std::memmove(block + at + grow, block + at, size_t(blockSize - at));
    return true;
}

// Walks the path and checks it, then writes the new field as the last of
// its level, the byte moves left to ObjectDataBase_ResizeField.
int ObjectDataBase_SetField(ObjectDataBase** ppBlock, const char* path, int type, const void* value, int length)
{
    if (!ppBlock || !path || !*path)
        return OBJECTDB_BAD_PATH;
    type &= 0xFFFF;

    std::vector<std::string> parts;
    for (const char* s = path;;) {
        const char* slash = std::strchr(s, '/');
        std::string part = slash ? std::string(s, size_t(slash - s)) : std::string(s);
        // Refuses a leading, trailing or doubled slash, as in "A//B".
        if (part.empty())
            return OBJECTDB_BAD_PATH;
        parts.push_back(part);
        if (!slash)
            break;
        s = slash + 1;
    }
    int valueSize = ValueSize(type, value, length);
    if (valueSize < 0)
        return OBJECTDB_BAD_PATH;
    // Kept in 64 bits so that the overflow test further down is sound. For path "A/B" and an int:
    // 1 + 4 + 6 + 1 = 12, as only the last part is stored as the name.
    int64_t fieldSize = int64_t(parts.back().size()) + valueSize + kFieldHeader + 1;

    bool created = false;
    if (!*ppBlock) {
        if (!ALLOCPTR(ppBlock, 0, 2))
            return OBJECTDB_NO_MEMORY;
        created = true;
    }
    // A block created by this call is freed again on failure, so a caller who came with null
    // leaves with null; a block that existed before is kept.
    auto giveUp = [&](int result) {
        if (created)
            ObjectDataBase_Free(ppBlock);
        return result;
    };

    uint8_t* block = reinterpret_cast<uint8_t*>(*ppBlock);
    int32_t blockSize = LevelSize(block);
    // Walk the levels, remembering the offset of each enclosing field.
    std::vector<int32_t> enclosing;
    int32_t level = 0;
    for (size_t k = 0; k < parts.size(); k++) {
        bool last = k + 1 == parts.size();
        uint16_t count = LoadWord(block + level);
        int32_t at = level + 2;
        int32_t found = -1;
        for (int i = 0; i < count; i++) {
            int32_t size = LoadInt32(block + at);
            uint16_t t = LoadWord(block + at + 4);
            // Parts before the last match nested fields only, while the last matches a field of
            // any type, so a name already present on that level is refused whatever its type.
            if ((last || t == OBJECTDB_NESTED) &&
                std::strcmp(reinterpret_cast<const char*>(block + at + kFieldHeader), parts[k].c_str()) == 0) {
                found = at;
                break;
            }
            at += size;
        }
        if (last) {
            if (found >= 0)
                return giveUp(OBJECTDB_EXISTS);
            break;
        }
        // Missing parents are not created: "A/B" needs a nested "A" added by an earlier call.
        if (found < 0)
            return giveUp(OBJECTDB_BAD_PATH);
        enclosing.push_back(found);
        level = found + kFieldHeader + int32_t(parts[k].size()) + 1;
    }
    if (LoadWord(block + level) >= 0x7FFF)
        return giveUp(OBJECTDB_NO_MEMORY);
    if (fieldSize + blockSize > INT_MAX)
        return giveUp(OBJECTDB_NO_MEMORY);

    // The end of the target level, not of the block. With a root holding only an empty nested "A"
    // (10 bytes), the level starts at 10 and ends at 12; adding the int "A/B" grows the block from
    // 12 to 24 and the size of "A" from 10 to 22.
    int32_t insertAt = level + LevelSize(block + level);
    if (!ObjectDataBase_ResizeField(ppBlock, insertAt, fieldSize))
        return giveUp(OBJECTDB_NO_MEMORY);
    // The old pointer may be stale after the resize; `level`, `insertAt` and `enclosing` are
    // offsets and stay right.
    block = reinterpret_cast<uint8_t*>(*ppBlock);

    uint8_t* f = block + insertAt;
    StoreInt32(f, int32_t(fieldSize));
    StoreWord(f + 4, uint16_t(type));
    std::memcpy(f + kFieldHeader, parts.back().c_str(), parts.back().size() + 1);
    uint8_t* v = f + kFieldHeader + parts.back().size() + 1;
    // A fixed-size value shorter than its type (a positive length below the
    // size) is zero-padded rather than read past the caller's buffer.
    size_t copy = 0;
    // Data passed for a nested field is ignored: its bytes are zeroed below, so it starts with a
    // count of 0.
    if (value && type != OBJECTDB_NESTED) {
        copy = size_t(valueSize);
        if (ObjectDataBase_GetTypeSize(type) >= 0 && length > 0 && length < valueSize)
            copy = size_t(length);
    }
    if (copy)
        std::memcpy(v, value, copy);
    std::memset(v + copy, 0, size_t(valueSize) - copy);

    // The count and the enclosing sizes change only once the field is in place, since
    // ObjectDataBase_ResizeField measures the block through them. The enclosing headers lie before
    // `insertAt`, so their offsets have not shifted.
    StoreWord(block + level, uint16_t(LoadWord(block + level) + 1));
    for (int32_t e : enclosing)
        StoreInt32(block + e, LoadInt32(block + e) + int32_t(fieldSize));
    return OBJECTDB_OK;
}

}  // namespace

extern "C" int ObjectDataBase_CreateField(ObjectDataBase** ppBlock, const char* path, int type, const void* value,
                                          int length)
{
    return ObjectDataBase_SetField(ppBlock, path, type, value, length);
}

// `offset` must be the start of a level, 0 for the root. The banner and the final size check
// appear only at depth 0.
extern "C" void ObjectDataBase_DisplayDataBase(ObjectDataBase** ppBlock, int offset, int depth)
{
    if (!ppBlock || !*ppBlock) {
        std::printf(" VIDE\n");
        return;
    }
    const uint8_t* block = reinterpret_cast<const uint8_t*>(*ppBlock);
    int32_t size = ObjectDataBase_GetSize(*ppBlock);
    if (offset < 0 || offset + 2 > size)
        return;
    if (depth == 0)
        std::printf("---------debut-----------\r\nRACINE (taille handle=%ld)", long(size));
    int32_t walked = PrintLevel(block + offset, block + size, depth);
    if (depth == 0) {
        // The level printed has to end where the block ends; a difference means that PrintLevel
        // stopped early or that the sizes disagree.
        if (offset + walked != size)
            std::printf("ERREUR CHECK*****************************\n");
        std::printf("------------fin-----------\n\n");
    }
    std::fflush(stdout);
}
