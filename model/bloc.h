// The Bloc: the serialised form of marked layers (nodes, segments, facets,
// objects, dimensions) in a global memory block, in a file, or both; its
// writer and its reader with placement options, and the private clipboard
// format that carries it.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// The record sizes and modes BLOC_* are in sdk/velmora_model.h.

// Segment work bit of the selection writer: both ends are written.
#define VECTOR_BLOC_MARK 0x2u

// Options of one read.
typedef struct BlocSource {
    void* pMemory;       // start of a memory Bloc, or null to read the file
    HANDLE hFile;        // open file positioned at the Bloc, or INVALID_HANDLE_VALUE
    const char* szName;  // text of the progress window of a file read
    float dX, dY, dZ;    // translation of every node read
    int bSelect;         // memory reads: the nodes read join the node selection
    int bSkipObjects;
    int bSkipCotations;
    int bTransform;  // memory reads: scale, fit and rotation below
    float flScale[3];
    float flCenter[3];  // rotation centre without a reference node
    float flAngle[3];   // radians about X, Y, Z, applied in that order
    int iRefNode;       // node of each section placed at (dX, dY, dZ), -1 none
    int iUnit;          // unit code of the Bloc's coordinates
    int bFit;           // each axis scaled so that the extent becomes the scale
} BlocSource;

// Map entries: (destination layer number << 16) | source layer number. A
// map holds one entry per layer section of the Bloc; a first entry whose low
// half is 0xFFFF sends every section to its destination.
typedef uint32_t BlocLayerMap;
#define BLOC_MAP_ALL 0xFFFFu

extern UINT uClipboardFormat;

// Fills a source with the neutral options: no translation, scale 1, no
// reference node, the current unit, nothing skipped or selected.
void BlocSource_Init(BlocSource* source);

// Writes every layer carrying LAYER_BLOC_MARK. *out receives a global memory
// block (or null for the file form alone). Returns the size of the memory
// form, 0 when no layer qualifies, on failure or on Cancel (then *out is null).
// A write into the file that fails shows nothing: the caller, who knows the
// document, reports Bloc_LastWriteError().
VAPI int Model_LayerToBloc(void** out, int mode, HANDLE file, const char* progressText, int progress);
// The system's error of the file write that made the last Model_LayerToBloc
// fail; 0 when none did (it succeeded, was cancelled or failed otherwise).
DWORD Bloc_LastWriteError(void);
// Appends a Bloc's layers. copies >= 1 grows each destination for that many
// reads; 0 relies on the room an earlier read made. 1 on success; 0 when the
// Bloc is bad (message, model unchanged), on failure or on Cancel.
int Model_BlocToLayer(const BlocSource* source, const BlocLayerMap* map, int copies);

// Frees a memory Bloc (unlock, then free through its handle).
VAPI void Model_FreeBloc(void* bloc);
// Bytes of a memory Bloc; 0 when the pointer is no global block.
size_t Model_GetBlocSize(const void* bloc);
// Copies bytes into a new memory Bloc (clipboard copies, tests, the fuzzer).
void* Model_BlocFromBytes(const void* bytes, size_t size);

// Registers the private clipboard format under the program's internal name.
void Model_RegisterClipboardFormat(void);
// The clipboard owns the block afterwards (also when the call fails).
int Model_BlocToClipboard(void* bloc);
// A copy of the clipboard's Bloc in source->pMemory; the caller frees it.
int Model_ClipboardToBloc(BlocSource* source);
int Model_GetBlocFirstNode(const void* bloc, float* x, float* y, float* z);

#ifdef __cplusplus
}

// Bounded reading of a Bloc held in memory: every read checks what is left.
struct BlocReader {
    const uint8_t* p;
    const uint8_t* end;

    size_t Left() const { return size_t(end - p); }
    bool Skip(size_t n)
    {
        if (n > Left())
            return false;
        p += n;
        return true;
    }
    bool Read(void* dst, size_t n)
    {
        if (n > Left())
            return false;
        memcpy(dst, p, n);
        p += n;
        return true;
    }
    bool ReadInt32(int32_t* v);
    // A count of records of `size` bytes each that must all be present.
    bool ReadCount(int32_t* count, size_t size);
};

// Writing to a memory cursor, a file, or both; file writes are buffered.
struct BlocWriter {
    uint8_t* p = nullptr;  // memory cursor or null
    uint8_t* end = nullptr;
    HANDLE file = INVALID_HANDLE_VALUE;
    int64_t filePos = 0;  // bytes handed to the file so far
    bool failed = false;  // a write failed
    uint8_t buffer[65536];
    size_t used = 0;

    // The memory-only write of a record is inline: a Bloc is written record
    // by record, and a call per record cost more than the copy.
    bool Write(const void* src, size_t n)
    {
        if (!failed && p && file == INVALID_HANDLE_VALUE && n <= size_t(end - p)) {
            memcpy(p, src, n);
            p += n;
            return true;
        }
        return WriteSlow(src, n);
    }
    bool WriteSlow(const void* src, size_t n);
    // In memory-only writing, the next n bytes handed out to be filled in
    // place (a whole array at once); null otherwise, and nothing written.
    uint8_t* Claim(size_t n)
    {
        if (failed || !p || file != INVALID_HANDLE_VALUE || n > size_t(end - p))
            return nullptr;
        uint8_t* at = p;
        p += n;
        return at;
    }
    bool WriteInt32(int32_t v);
    bool Flush();
    // Where the next bytes go: memory address (or null) and file offset.
    uint8_t* MemoryMark() const { return p; }
    int64_t FileMark() const { return filePos + int64_t(used); }
    // Rewrites a count written earlier at those marks.
    bool PatchInt32(uint8_t* memory, int64_t fileOffset, int32_t v);
};

// The dimension section of each layer's part of the Bloc, supplied by the
// dimension module. Until one is registered the section is written empty
// and a Bloc holding dimensions is refused.
struct BlocCotationCodec {
    // Bytes of the section (with its count unless withoutCount); in selection
    // mode only the dimensions whose nodes all have a position are counted.
    int (*calculBlocSize)(Layer* layer, int mode, const int* position, int withoutCount);
    int (*layerToBloc)(Layer* layer, BlocWriter* out, const int* position, int mode);
    // Checks a section against the node count without changing anything.
    int (*check)(BlocReader* in, int nbNode);
    // Appends a section that check accepted.
    int (*blocToLayer)(Layer* layer, BlocReader* in, int nodeOffset);
    // Takes back what a read appended: frees the dimensions from `count` on.
    void (*truncate)(Layer* layer, int count);
};
void Bloc_SetCotationCodec(const BlocCotationCodec* codec);
#endif
