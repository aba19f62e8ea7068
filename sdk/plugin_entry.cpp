// The plug-ins' library entry (see plugin_entry.h).
#include "sdk/plugin_entry.h"

#include "sdk/velmora_model.h"

HMODULE hModuleLib = nullptr;
DWORD dwLibProductVersionMS = 0;
DWORD dwLibProductVersionLS = 0;

int PlugIn_ReadVersion(void)
{
    char path[257] = "";
    if (!GetModuleFileName(hModuleLib, path, 256))
        return 0;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(path, &handle);
    if (!size)
        return 0;
    void* block = nullptr;
    if (!AllocPtr2_(&block, 0, int(size), __FILE__, __LINE__))
        return 0;
    int read = 0;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (GetFileVersionInfo(path, handle, size, block) &&
        VerQueryValue(block, "\\", reinterpret_cast<LPVOID*>(&info), &length) && info && length) {
        dwLibProductVersionMS = info->dwProductVersionMS;
        dwLibProductVersionLS = info->dwProductVersionLS;
        read = 1;
    }
    AllocPtr2_(&block, 0, 0, __FILE__, __LINE__);
    return read;
}

BOOL PlugIn_DllMain(HMODULE module, DWORD reason, LPVOID)
{
    hModuleLib = module;
    if (reason == DLL_PROCESS_ATTACH)
        return PlugIn_ReadVersion();
    return 0;
}

// The name the system looks for.
extern "C" VAPI BOOL DllMain(HMODULE module, DWORD reason, LPVOID reserved)
{
    return PlugIn_DllMain(module, reason, reserved);
}
