// Object library files ("*.BIB"): a 4-byte head, then entries back to back,
// each a 472-byte header, the Bloc of one layer and an optional 16-bit
// preview picture. Every routine opens the current library by its path with
// exclusive access and closes it before returning. Changes that move bytes
// are rebuilt into a temporary file renamed over the library on success, so
// a failure never leaves a half-moved file.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "views/pov.h"

enum {
    LIBFILE_HEAD_SIZE = 4,  // int32 4: the offset of the first entry
    LIBENTRY_HEADER_SIZE = 472,
    LIBENTRY_NAME_SIZE = 40,         // 39 characters and the terminator
    LIBENTRY_PICTURE_INFO_SIZE = 44  // BITMAPINFOHEADER and one colour entry
};

// An entry's header in memory. The Bloc and the picture bits are held by
// reference here; their stored slots mean nothing.
struct LibraryEntry {
    int32_t iHeaderSize;  // 472
    char szName[LIBENTRY_NAME_SIZE];
    int32_t iUnitCode;  // unit of the Bloc's coordinates (iWorldUnitCode)
    int32_t iBlocSize;
    void* pBloc;                   // memory Bloc (Model_BlocFromBytes), or null
    uint8_t pov[POV_STORED_SIZE];  // stored form of the preview's point of view
    int32_t bPreview;              // 1: picture bits follow the Bloc
    BITMAPINFOHEADER bmiHeader;    // zero without a picture; 16 bits per pixel
    void* pPicture;                // AllocPtr2_ block of bmiHeader.biSizeImage bytes, or null
};

extern char szLibraryFile[260];  // the current library, preference "Fichier bibliotheque"
extern LibraryEntry sLibEntry;   // the entry the panels work on
extern int bLibEntryLoaded;      // 1 while sLibEntry holds a loaded entry

// The stored 472 bytes of a header and back (the references come back null).
void LibraryEntry_Store(const LibraryEntry* entry, uint8_t out[LIBENTRY_HEADER_SIZE]);
void LibraryEntry_Load(const uint8_t in[LIBENTRY_HEADER_SIZE], LibraryEntry* entry);
// Bytes of a picture row (2 bytes a pixel, rounded up to 4) times the height.
int LibraryEntry_PictureBytes(int width, int height);

int ObjectBib_FileExists(const char* path);
// Creates or empties `path` as a library with no entry. 1, or 0 after the
// file-error box (any previous file is left as it was).
int ObjectBib_CreateFile(const char* path);
// Reads the header at `offset` and, unless headerOnly, the Bloc and the
// picture. 1 on success; 0 at the end of the file (silently), on a damaged
// header (with a message) or on an error.
int ObjectBib_ReadEntry(LibraryEntry* entry, int offset, int headerOnly);
// The next entry after the one in `entry` at *cursor (0: the first one);
// *cursor becomes its offset. 1 when one was read.
int ObjectBib_NextEntry(LibraryEntry* entry, int* cursor, int headerOnly);
int ObjectBib_EntrySize(const LibraryEntry* entry);
// The offset at which the entry was written (the former end), or 0.
int ObjectBib_AppendEntry(const LibraryEntry* entry);
// Rewrites the header at `offset`; a picture the stored entry lacks (or
// holds at another size) is written from entry->pPicture, one it no longer
// has is removed. The Bloc size must be the stored one. 1 or 0.
int ObjectBib_WriteEntryHeader(const LibraryEntry* entry, int offset);
// Removes the whole entry at `offset`. 1 or 0.
int ObjectBib_DeleteEntry(int offset);
// Removes the picture of the entry at `offset`. 1 or 0.
int ObjectBib_DeleteImage(int offset);
// Frees the Bloc and the picture; clears bLibEntryLoaded when it is sLibEntry.
void ObjectBib_FreeEntry(LibraryEntry* entry);
// 1 when an entry has exactly this name (case-sensitive).
int ObjectBib_NameExists(const char* name);
