// The document as a file: its path and modified state, the recent-file list,
// the open road (native reader, the reader chosen in the dialog, or the
// recognisers), the save roads (native document, bitmap, writer plug-ins),
// the question before changes are lost, and the periodic autosave.
#pragma once

#include "platform/windows.h"

#include "model/document.h"
#include "sdk/commandids.h"

constexpr int FILE_PATH_SIZE = 260;
constexpr int FILE_RECENT_SIZE = 256;  // characters of one recent-file entry, zero included
constexpr UINT FILE_RECENT_FIRST_COMMAND = CMD_RECENT_FILE;
constexpr UINT FILE_AUTOSAVE_TIMER = 1;  // timer of the main window
constexpr int FILE_AUTOSAVE_RETRY_MS = 1000;

VEXTERN_C_BEGIN
extern char szDocPath[FILE_PATH_SIZE];  // "Nouveau" while the document was never saved or opened
extern char* pRecentFiles;              // iNbRecentFiles entries of FILE_RECENT_SIZE characters, most recent first
extern int iNbRecentFiles;
extern char szAutoSavePath[FILE_PATH_SIZE];
extern int bReentryAutoSave;
extern int iAutoSaveMinutes;
extern int bAutoSave;  // the autosave runs at all; on at every start

// Frees the document: layers, points of view, undo, palettes, render caches,
// combinations, working planes and projections.
void File_FreeDocument(void);
void File_New(void);
// path: open that file; null with index -1: the open dialog; null with
// index >= 0: recent entry index.
void File_Open(int index, const char* path);
int File_Save(void);
int File_SaveAs(void);
int File_NeedsSave(void);
// 1 go on (nothing to save, saved, or No), 0 stop.
int File_AskToSave(void);
void File_AddToRecent(void);
void File_RecentPopup(void);
int File_AutoSave(void);
// Timer 1 of the main window: autosaves when needed, waiting while an
// interface mode is set.
void File_OnAutoSaveTimer(HWND main);
// (Re)arms the autosave timer with the period, or stops it when the
// autosave is off.
void File_ArmAutoSaveTimer(HWND main);

// The box of a file that cannot be opened or read: its path and why.
void File_OpenFailureBox(const char* path, DWORD error);
// Sweeps the temporary files that saves of the recent documents left when
// their process stopped (start-up).
void File_RemoveStaleTemporaries(void);

// The recent-file list of `count` empty entries (at least one); 1 done.
int File_AllocRecentList(int count);
void File_FreeRecentList(void);
// Entry n, or null past the list.
char* File_RecentEntry(int n);
VEXTERN_C_END

// The commands of the File menu: 300 new, 301 open, 302 save, 499 save as,
// 500 previous version, 586 recent popup, 10000 + n recent entry n.
void File_CommandNew(void);
void File_CommandOpen(void);
void File_CommandPreviousVersion(void);
void File_CommandOpenRecent(int n);

// The extension of a path: what follows its last dot when that dot comes
// after the last folder separator; null when there is none.
const char* File_Extension(const char* path);
// 1 for the untitled document's path ("Nouveau", or empty).
int File_IsUntitled(const char* path);
