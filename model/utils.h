// Base utilities of the executable: the string loader, the message pumps used
// by long operations, the wait cursor and refusal beep, number parsing and
// rounding, the error boxes, and the little-endian field helpers that every
// serialiser of a stored record uses.
#pragma once

#include <stdint.h>
#include <string.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

extern "C" {

extern int iWaitCursorCount;

// One step of the main loop (waits); 0 on WM_QUIT.
int PumpOneMessage(void);
// Lets key messages through, discards queued commands; 1 when the user asked
// to abandon (command 572).
int CheckUserAbort(void);
// 1 push, 0 pop, 2 query the nesting count.
VAPI int WaitCursor(int mode);
void ErrorBeep(int level, const char* file, int line);

int RoundToInt(float value);
float RoundFraction(float value);
float NormalizeAngleDeg(float angle);
void MakeUniqueClassName(char* buffer);
int GetProgramFolder(char* buffer);
void GetWorkAreaRect(RECT* rect);
void GetLastErrorText(char* buffer, int size);
// Why the file at path could not be read or written (`writing`), for a
// message that names it: the program's own text for the usual causes (a full
// disk, a read-only file, a folder, a missing file or folder, no right, a
// file in use, a pipe or a device), else the system's.
void Utils_FileErrorReason(DWORD error, const char* path, int writing, char* buffer, int size);

// "file - line n" in a warning box; returns 0 for the caller to return.
int LineErrorBox(const char* file, int line);
// The system's text for the last error in a box; closes the handle unless it
// is INVALID_HANDLE_VALUE.
void FileErrorBox(HANDLE handle, const char* file, int line);
// A state that cannot happen: the source file as text, the line as caption.
// Returns 0 for the caller to return.
int InvariantBox(const char* file, int line);

// Owner of the program's message boxes: the focus window while the drawing
// window is full screen, else the main window.
HWND Utils_GetBoxOwner(void);
// A message box of a model operation over the box owner, through the model's
// hooks; the button chosen.
int Utils_MessageBox(const char* text, const char* caption, UINT flags);

// 64-bit position of an open file: the current one (-1 on failure), and
// setting it from the start (1 done).
int64_t Utils_FilePosition(HANDLE file);
int Utils_FileSeek(HANDLE file, int64_t position);

// 0 saves the model context and gives slot 1 an empty work layer; 1 restores.
void SwapModelContext(int mode);

}  // extern "C"

// Little-endian field access for stored records.
inline void StoreInt32(uint8_t* p, int32_t v)
{
    uint32_t u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}
inline void StoreUInt32(uint8_t* p, uint32_t v) { StoreInt32(p, static_cast<int32_t>(v)); }
inline void StoreInt16(uint8_t* p, int16_t v)
{
    uint16_t u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
}
inline void StoreFloat(uint8_t* p, float v)
{
    uint32_t u;
    memcpy(&u, &v, 4);
    StoreUInt32(p, u);
}
inline uint32_t LoadUInt32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t LoadInt32(const uint8_t* p) { return static_cast<int32_t>(LoadUInt32(p)); }
inline int16_t LoadInt16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }
inline float LoadFloat(const uint8_t* p)
{
    uint32_t u = LoadUInt32(p);
    float v;
    memcpy(&v, &u, 4);
    return v;
}
// A name in a field of `size` bytes: at most size - 1 characters, then zeros.
inline void StoreName(uint8_t* p, const char* name, size_t size)
{
    memset(p, 0, size);
    memcpy(p, name, strnlen(name, size - 1));
}
// A name back from such a field, ended inside it whatever the field holds.
inline void LoadName(char* name, const uint8_t* p, size_t size)
{
    memcpy(name, p, size);
    name[size - 1] = '\0';
}
