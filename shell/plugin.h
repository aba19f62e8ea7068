// The plug-in tables: document readers, writers and recognisers of the
// filters ("*.FLT") and the numbered operations of the extension libraries
// ("*.DLL"), found in the program folder at start-up and unloaded at exit.
#pragma once

#include "sdk/plugin.h"

extern "C" {
extern PluginRecord* pFilterRead;
extern int iNbFilterRead;
extern PluginRecord* pFilterWrite;
extern int iNbFilterWrite;
extern PluginRecord* pFilterAccept;  // entry i recognises the format of reader i
extern int iNbFilterAccept;
extern PluginRecord* pExtension;
extern int iNbExtension;

// Scans the program folder; always 1 (files that are no usable plug-in are skipped).
int Init_LoadPlugIns(void);
void Init_FreePlugIns(void);
}

// The same scan in a given folder (program path form).
int Init_LoadPlugInsFrom(const char* folder);

// The writers (save 1) or readers (save 0) and their count: what the file
// dialogs offer beside the native format. The loader hands it to them.
const PluginRecord* PlugIn_DocumentFormats(int save, int* count);

// The first extension record offering `operation`, or null.
const PluginRecord* PlugIn_FindOperation(int operation);

// A library may offer at most this many records; more is taken as a broken plug-in.
constexpr int kPlugInMaxRecords = 256;
