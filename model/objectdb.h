// The field database of an object: one contiguous block of named, typed and
// nested fields. Plug-ins fill it; the model keeps, copies, checks and
// serialises it. Its bytes are a stored format (little-endian, no gaps).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    OBJECTDB_NESTED = 0,
    OBJECTDB_CHAR = 1,
    OBJECTDB_WORD = 2,
    OBJECTDB_INT = 3,
    OBJECTDB_FLOAT = 4,
    OBJECTDB_DOUBLE = 5,
    OBJECTDB_FLOAT2 = 6,
    OBJECTDB_FLOAT3 = 7,
    OBJECTDB_DOUBLE2 = 8,
    OBJECTDB_DOUBLE3 = 9,
    OBJECTDB_TYPE10 = 10,
    OBJECTDB_STRING = 100,   // zero-terminated
    OBJECTDB_PSTRING = 101,  // one length byte, then the characters
    OBJECTDB_BINARY = 102
};

// Results of ObjectDataBase_CreateField.
enum { OBJECTDB_OK = 0, OBJECTDB_BAD_PATH = 1, OBJECTDB_EXISTS = 2, OBJECTDB_NO_MEMORY = 255 };

// Adds a field at the place the path names ("grp/sub/name"); the block is
// created when *block is null. See the OBJECTDB_* results.
int ObjectDataBase_CreateField(struct ObjectDataBase** block, const char* path, int type, const void* value,
                               int length);
// Prints a block to standard output (offset and depth 0 for the root).
void ObjectDataBase_DisplayDataBase(struct ObjectDataBase** block, int offset, int depth);
// Bytes of a block (4 for a null block, as the size of an empty record).
int ObjectDataBase_GetSize(const struct ObjectDataBase* block);
// Fixed value size of types 0 to 10, else -1.
int ObjectDataBase_GetTypeSize(int type);
// 1 when `size` bytes hold exactly one well-formed block.
int ObjectDataBase_Check(const uint8_t* bytes, size_t size);
// A copy of a block (null for null); 0 when memory runs out.
int ObjectDataBase_Copy(const struct ObjectDataBase* block, struct ObjectDataBase** copy);
void ObjectDataBase_Free(struct ObjectDataBase** block);

#ifdef __cplusplus
}
#endif
