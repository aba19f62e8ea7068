// Key bindings: one key (with Shift, Ctrl and Alt) and one gesture per row of
// the command table. The message loop turns bound keys, wheel steps and
// changes of the modifier keys into posted commands; the bindings travel in
// key-bindings files and inside environment files as one block.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "skarnel/skarnel.h"

#include "shell/stroke.h"

VEXTERN_C_BEGIN

// The bindings, parallel to the command rows. The key-binding records keep
// only the gesture's point count; the gestures themselves live in the
// parallel stroke table (null until a block was read: no gestures).
extern KeyBinding* pKeyBindings;
extern struct Stroke* pKeyStrokes;
// Copies taken while the editor is open, put back by its Cancel.
extern KeyBinding* pKeyBindingsBackup;
extern struct Stroke* pKeyStrokesBackup;
// Which modifier keys the message hook has seen down.
extern int bShiftDown, bCtrlDown, bAltDown;

enum {
    ACCEL_SHIFT = 1,
    ACCEL_CTRL = 2,
    ACCEL_ALT = 4,
};

// Every loop that runs the program's commands passes each message here
// first. Messages of edit controls are left alone. 1 when a command was
// posted for it. The message is dispatched normally afterwards in every case.
int Accelerator_TranslateMessage(HWND hwndMain, const MSG* msg);
int Accelerator_HandleMessage(HWND hwndMain, const MSG* msg);
// The first command row (class 100 excepted) bound to the key with exactly
// these Shift/Ctrl/Alt bits: 1 and the row, or 0.
int Accelerator_FindCommand(int key, int modifiers, int* row);

// Reads a block from memory (advancing *memory, never past end) or, when
// memory is null, from the file's current position. The bindings are read
// into new tables and replace the current ones only when the block was read
// whole; libraryTable says the current table came from the user-interface
// library. 1, or 0 after a box, nothing changed.
int Accelerator_ReadBlock(const unsigned char** memory, const unsigned char* end, HANDLE file, int libraryTable);
// Checks a block in memory as Accelerator_ReadBlock would read it, changing
// nothing: 1 when whole and its size in *size, else 0 after the box.
int Accelerator_CheckBlock(const unsigned char* memory, const unsigned char* end, int* size);
// The bindings block as the environment stores it: a count, then per row its
// command id, the 20-byte binding and the gesture's points and codes.
int Accelerator_StoreBlock(unsigned char** bytes, int* size);

// Key-bindings files ("ACC", magic "VMAC") and the text listing, each through
// its file dialog; 1 done, 0 cancelled or failed.
int Accelerator_SaveFile(HWND parent);
int Accelerator_LoadFile(HWND parent);
int Accelerator_ListFile(HWND parent);
// The same without the dialogs.
int Accelerator_SaveFileTo(const char* path);
int Accelerator_LoadFileFrom(const char* path);
int Accelerator_ListFileTo(const char* path);

// The editor's copy of the bindings with their gestures, and its Cancel,
// which makes the copy the live table again.
int Accelerator_TakeBackup(void);
void Accelerator_RestoreBackup(void);
void Accelerator_DropBackup(void);
// Gives a command row the stroke's points and codes (the stroke is left
// empty), or takes its gesture away (null).
int Accelerator_SetGesture(int row, struct Stroke* stroke);

// Frees the bindings and their gestures (quit).
void Accelerator_FreeAll(void);
// The gesture of a command row, or null.
const struct Stroke* Accelerator_GetStroke(int row);

// Dialog 301, the bindings editor: its result (IDOK or IDCANCEL).
INT_PTR Accelerator_OpenEditor(void);

VEXTERN_C_END
