// Shared pieces of the text filter: the per-read object loading choice, the
// boxes the filter shows, and the Macintosh character conversion of names.
#pragma once

#include "platform/wintypes.h"

#include "sdk/plugin.h"
#include "sdk/velmora.h"
#include "sdk/velmora_host.h"

// Choice of the "Chargement des objets" dialog for the read in progress:
// 0 not asked yet, 1000 skip objects, 1001 no hierarchy, 1002 with hierarchy.
enum {
    TXT_LOAD_NOT_ASKED = 0,
    TXT_LOAD_SKIP = 1000,
    TXT_LOAD_FLAT = 1001,
    TXT_LOAD_HIERARCHY = 1002,
    TXT_DLG_OBJECT_LOAD = 113
};

extern "C" {
extern int iObjectLoadMode;

// Entries bound by name by the host; each takes the file's full path.
VAPI int Txt_Read(const char* path);
VAPI int Txt_WritePC(const char* path);
VAPI int Txt_WriteMAC(const char* path);
VAPI int Txt_Accept(const char* path);
VAPI int Txt_ReadGeo(const char* path);
VAPI int Txt_AcceptGeo(const char* path);

INT_PTR Filter_ObjectLoadDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

void Txt_WinToMac(char* text);
void Txt_MacToWin(char* text);
}

// Asks dialog 113 once per read; returns the choice.
int Txt_AskObjectLoadMode();
// Dispatches pending messages and polls Cancel; 1 when the user cancelled.
int Txt_PollCancel();
// The same box with its text in Windows-1252, as every text the program
// shows; the readers and writers report through this one.
void Txt_ShowError(const char* caption, int code, int pos, int line);
// A file a reader can make nothing of (none, empty, a folder, not of its
// format): the host's box for a file no filter takes.
void Txt_NotForUs();
// A file that ends in the middle of its line `line`.
void Txt_ShowCut(const char* caption, int line);
