// The native document ("VMW"): a flat run of tagged chunks holding the
// geometry of every layer as a Bloc and the document's tables as their stored
// records. Natif_Write saves the whole document, Natif_Read reads one back
// into a document that was emptied first.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

// Chunk tags, numbered as their string-table texts (22500 + 10 x index);
// "LNS2" is only read, from older documents.
enum NatifChunk : int {
    NATIF_VMXW = 0,
    NATIF_GEOM,
    NATIF_LYCB,
    NATIF_POVP,
    NATIF_POVC,
    NATIF_VARS,
    NATIF_CLUT,
    NATIF_CVAR,
    NATIF_LYDT,
    NATIF_UNUSED_22590,
    NATIF_PLAN,
    NATIF_PROJ,
    NATIF_LNS2,
    NATIF_LNS3,
    NATIF_REVL,
    NATIF_CTSC,
    NATIF_NB_TAGS
};

constexpr int NATIF_AUTHOR_SIZE = 18;
constexpr int NATIF_VERSION_SIZE = 20;
// The revision of the dimension records this program writes into the Bloc.
constexpr int NATIF_COTATION_REVISION = 2;

VEXTERN_C_BEGIN
// 1 when the whole document was written. The file is written beside the
// target and put in its place only once complete, with the target's
// permissions, so a failed save leaves whatever was under the path as it
// was; a read-only target is refused. A failure names the document in its
// message; Cancel shows none. progress 1 shows the progress window (with
// Cancel) while the geometry is written.
int Natif_Write(const char* path, int progress);
// 1 when the document was read. On failure every layer is deleted (one
// empty layer 0 stays) and the tables read before the failure stay.
int Natif_Read(const char* path);

// What reading a file as a native document came to.
enum NatifRead : int {
    NATIF_READ_CANNOT_OPEN = -2,  // nothing read or shown; the system's error is set
    NATIF_READ_NOT_NATIVE = -1,   // empty, or of another format: nothing shown
    NATIF_READ_FAILED = 0,        // a damaged or unreadable document, its message shown
    NATIF_READ_DONE = 1
};
// Natif_Read telling why it failed; the layers are deleted on every failure
// but NATIF_READ_CANNOT_OPEN.
int Natif_ReadDocument(const char* path);
// A document's file opened for reading, or INVALID_HANDLE_VALUE with the
// system's error set. A pipe, a device or a socket is refused
// (ERROR_BAD_FILE_TYPE): a reader would wait on it, or never reach its end.
HANDLE Natif_OpenForReading(const char* path);
VEXTERN_C_END
