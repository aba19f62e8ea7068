// The entry routine every plug-in library shares: it keeps the library's
// module handle (the instance of its own dialogs and strings) and refuses the
// load when the library's own version block cannot be read.
#pragma once

#include "platform/windows.h"

// Reasons the entry routine is called with.
enum : DWORD {
    PLUGIN_PROCESS_DETACH = 0,
    PLUGIN_PROCESS_ATTACH = 1,
    PLUGIN_THREAD_ATTACH = 2,
    PLUGIN_THREAD_DETACH = 3
};

extern "C" {
extern HMODULE hModuleLib;
extern DWORD dwLibProductVersionMS;
extern DWORD dwLibProductVersionLS;

// Attach: 1 when the version block was read (0 refuses the load); every
// other reason does nothing and answers 0.
int PlugIn_DllMain(HMODULE module, DWORD reason, void* reserved);
// Reads the product version of the library's own version block; 1 on success.
int PlugIn_ReadVersion(void);
}

// Our loader calls no entry routine when it maps a library, so a plug-in
// attaches itself the first time the host asks for its records. Runs the
// attach once; 1 while the library is attached.
int PlugIn_EnsureAttached(void);
