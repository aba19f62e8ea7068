// The plug-in interface: the 252-byte record a plug-in hands out through
// "MainEntryPoint", its reader and writer, and the entry signatures the host
// calls. Plug-ins include this header; the host keeps the records it read in
// PluginRecord form, with the library handle and the bound entry.
#pragma once

#include <stdint.h>
#include <string.h>

#include "platform/winsvc.h"

// ---- stored record, little-endian, exchanged through MainEntryPoint -------------
enum : int {
    PLUGIN_RECORD_SIZE = 252,
    PLUGIN_NAME_LEN = 80,
    PLUGIN_OFF_MODULE = 0,  // 32 bits, filled by the host; meaningless across processes
    PLUGIN_OFF_ENTRY_NAME = 4,
    PLUGIN_OFF_ENTRY = 84,  // 32 bits, filled by the host
    PLUGIN_OFF_DESCRIPTION = 88,
    PLUGIN_OFF_EXTENSION = 168,
    PLUGIN_OFF_KIND = 248,
};
static_assert(PLUGIN_OFF_ENTRY_NAME + PLUGIN_NAME_LEN == PLUGIN_OFF_ENTRY, "entry name then entry");
static_assert(PLUGIN_OFF_DESCRIPTION + PLUGIN_NAME_LEN == PLUGIN_OFF_EXTENSION, "description then extension");
static_assert(PLUGIN_OFF_EXTENSION + PLUGIN_NAME_LEN == PLUGIN_OFF_KIND, "extension then kind");
static_assert(PLUGIN_OFF_KIND + 4 == PLUGIN_RECORD_SIZE, "stored plug-in record");

// Record kinds of filters; extension libraries use the operation id instead.
enum : int32_t {
    PLUGIN_READER = 0,
    PLUGIN_WRITER = 1,
    PLUGIN_RECOGNISER = 2,
    PLUGIN_OP_ORIENT = 451,
    PLUGIN_OP_MEASURE = 452,
    PLUGIN_OP_BOOLEAN = 453,
};

// "With a null buffer: how many records; else copy `count` records into it."
typedef int (*PluginMainEntry)(unsigned char* records, int count);

// Entries bound from the records, by kind.
typedef int (*PluginFileProc)(const char* path);                                // reader, writer, recogniser
typedef void (*PluginOrientProc)(int slot, int check, int clean, int command);  // 451
typedef int (*PluginMeasureProc)(int slot, int object, float* volume, float* second,
                                 float* centre);  // 452
typedef int (*PluginBooleanProc)(int operation, int slotA, int objectA, int slotB, int objectB,
                                 int command);  // 453

// A record as the host keeps it.
typedef struct PluginRecord {
    HMODULE hModule;
    char szEntryName[PLUGIN_NAME_LEN];
    FARPROC pEntry;
    char szDescription[PLUGIN_NAME_LEN];
    char szExtension[PLUGIN_NAME_LEN];
    int32_t iKind;
} PluginRecord;

// Writes one record at `at` (PLUGIN_RECORD_SIZE bytes): texts are cut to fit
// and always terminated, host fields are zero.
static inline void PluginRecord_Store(unsigned char* at, const char* entryName, const char* description,
                                      const char* extension, int32_t kind)
{
    memset(at, 0, PLUGIN_RECORD_SIZE);
    const char* texts[3] = {entryName, description, extension};
    const int offsets[3] = {PLUGIN_OFF_ENTRY_NAME, PLUGIN_OFF_DESCRIPTION, PLUGIN_OFF_EXTENSION};
    for (int t = 0; t < 3; t++) {
        if (!texts[t])
            continue;
        size_t n = strlen(texts[t]);
        if (n > PLUGIN_NAME_LEN - 1)
            n = PLUGIN_NAME_LEN - 1;
        memcpy(at + offsets[t], texts[t], n);
    }
    const uint32_t k = (uint32_t)kind;
    for (int i = 0; i < 4; i++)
        at[PLUGIN_OFF_KIND + i] = (unsigned char)(k >> (8 * i));
}

// Reads one stored record; texts that fill their field without a zero are
// cut at the last byte. Host fields are left null.
static inline void PluginRecord_Load(const unsigned char* at, PluginRecord* record)
{
    memset(record, 0, sizeof *record);
    memcpy(record->szEntryName, at + PLUGIN_OFF_ENTRY_NAME, PLUGIN_NAME_LEN);
    memcpy(record->szDescription, at + PLUGIN_OFF_DESCRIPTION, PLUGIN_NAME_LEN);
    memcpy(record->szExtension, at + PLUGIN_OFF_EXTENSION, PLUGIN_NAME_LEN);
    record->szEntryName[PLUGIN_NAME_LEN - 1] = 0;
    record->szDescription[PLUGIN_NAME_LEN - 1] = 0;
    record->szExtension[PLUGIN_NAME_LEN - 1] = 0;
    uint32_t k = 0;
    for (int i = 0; i < 4; i++)
        k |= (uint32_t)at[PLUGIN_OFF_KIND + i] << (8 * i);
    record->iKind = (int32_t)k;
}

#ifdef __cplusplus
extern "C" {
#endif
// Every plug-in exports this entry.
VAPI int MainEntryPoint(unsigned char* records, int count);
#ifdef __cplusplus
}
#endif
