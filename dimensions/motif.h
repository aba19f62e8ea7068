// Hatch patterns: the pattern record, the program's pattern list read from
// the text file "VelmoraF.pat", and the lookup of a pattern by name.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    MOTIF_NAME_SIZE = 40,      // 39 characters and the NUL
    MOTIF_MAX_LINE = 25,       // families per pattern
    MOTIF_MAX_DASH = 16,       // dashes per family
    MOTIF_MAX_TEXT = 255,      // characters kept of one line of the file
    MOTIF_MAX_PATTERN = 4096,  // patterns kept from one file
    MOTIF_MAX_FILE = 16 << 20  // bytes: a pattern file is a few kilobytes
};

// Why the last Motif_ReadFile failed; the numbers are the captions shown.
enum {
    MOTIF_OK = 0,
    MOTIF_ERR_SHORT_READ = 84,
    MOTIF_ERR_NO_HEADER = 123,
    MOTIF_ERR_NO_ANGLE = 131,
    MOTIF_ERR_NO_X0 = 139,
    MOTIF_ERR_NO_Y0 = 147,
    MOTIF_ERR_NO_DX = 155,
    MOTIF_ERR_TOO_LARGE = 160,  // file above MOTIF_MAX_FILE
    MOTIF_ERR_TOO_MANY = 161    // more than MOTIF_MAX_PATTERN headers
};

// One family of parallel dashed lines; lengths in hundredths of a millimetre
// on paper, the angle in degrees. Dashes >= 0 are drawn (0 a dot), < 0 are
// gaps; fewer than two dashes is a solid line.
typedef struct MotifLine {
    int32_t iUnused;
    float flDash[MOTIF_MAX_DASH];
    int32_t iNbDash;
    float flX0, flY0;
    float flDx;  // shift along the lines from one line to the next
    float flDy;  // spacing of the lines, never negative
    float flAngle;
} MotifLine;

typedef struct Motif {
    char szName[MOTIF_NAME_SIZE];
    int32_t iNbLine;
    MotifLine line[MOTIF_MAX_LINE];
    int32_t iReserved;  // keeps the record at the size plug-ins step by
} Motif;

extern Motif* pMotif;
extern int iNbMotif;

// Appends the patterns of the file to *patterns / *count; the array must be
// empty or come from an earlier call, and is freed with Motif_Free. 1 when the whole file was read; 0
// when it cannot be opened, is empty, or is damaged - in the last case a box
// shows the error number and the patterns read before the fault stay.
int Motif_ReadFile(const char* path, Motif** patterns, int* count);
// Error of the last Motif_ReadFile (MOTIF_OK when none).
int Motif_GetLastError(void);
void Motif_Free(Motif** patterns, int* count);
// Index in pMotif of the first pattern named so, ignoring case; 0 when none.
int Motif_FindPosWithName(const char* name);
// Reads the program folder's pattern file once, when no pattern is loaded yet.
int Motif_LoadProgramPatterns(void);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
#include "platform/windows.h"

#include "sdk/velmora_model.h"

// Draws the pattern's families inside the outline of the node entries at
// scale g (lengths 1/100 mm times g) turned by angle degrees; 0 when the
// scale is not above 0 (nothing drawn).
extern "C" int Motif_DrawPattern(HDC dc, Layer* layer, const int32_t* entries, int count, const Motif* motif,
                                 float angle, float scale, int colour, float width, int flags, const RECT* clip,
                                 float originX, float originY);

static_assert(sizeof(MotifLine) == 92, "MotifLine is shared with plug-ins");
static_assert(sizeof(Motif) == 2348, "Motif is shared with plug-ins");
#endif
