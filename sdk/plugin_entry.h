// The library entry shared by every plug-in: the system calls it when the
// plug-in is loaded into the modeller and when it is unloaded. It keeps the
// module handle for the plug-in's own dialogs and strings, and refuses the
// load when the plug-in's version block cannot be read. Each plug-in builds
// sdk/plugin_entry.cpp into itself and so has its own copy of this state.
#pragma once

#include "platform/winsvc.h"

#ifdef __cplusplus
extern "C" {
#endif

extern HMODULE hModuleLib;
extern DWORD dwLibProductVersionMS;
extern DWORD dwLibProductVersionLS;

// Every call keeps the module handle; attach answers PlugIn_ReadVersion,
// detach and the thread notifications answer 0.
BOOL PlugIn_DllMain(HMODULE module, DWORD reason, LPVOID reserved);
// 1 once the product version of this library's version block is kept.
int PlugIn_ReadVersion(void);

#ifdef __cplusplus
}
#endif
