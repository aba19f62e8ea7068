// The plug-in library entry, compiled into each plug-in: module handle and
// version block at attach.
#include "sdk/plugin_entry.h"

#include "sdk/velmora_model.h"

extern "C" {
// PlugIn_DllMain stores the handle, then PlugIn_ReadVersion uses it to fill the two version
// values, which stay zero until a read succeeds.
HMODULE hModuleLib = nullptr;
DWORD dwLibProductVersionMS = 0;
DWORD dwLibProductVersionLS = 0;
}

namespace {

// -1 not attached yet, then the result of the attach.
int attachResult = -1;

}  // namespace

extern "C" int PlugIn_ReadVersion(void)
{
    char path[256 + 1] = "";
    if (!GetModuleFileName(hModuleLib, path, 256))
        return 0;
    path[256] = 0;
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(path, &handle);
    if (size == 0)
        return 0;
    void* block = nullptr;
    if (!AllocPtr2_(&block, 0, static_cast<int>(size), __FILE__, __LINE__))
        return 0;
    int ok = 0;
    void* fixed = nullptr;
    UINT length = 0;
    // The root query leaves fixed pointing into block, so the numbers must be copied out before
    // block is freed.
    if (GetFileVersionInfo(path, handle, size, block) && VerQueryValue(block, "\\", &fixed, &length) && fixed &&
        length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
        // Each half packs two 16-bit numbers, the more significant one on top: 0x00020005 is 2.5.
        dwLibProductVersionMS = info->dwProductVersionMS;
        dwLibProductVersionLS = info->dwProductVersionLS;
        ok = 1;
    }
    AllocPtr2_(&block, 0, 0, __FILE__, __LINE__);
    return ok;
}

extern "C" int PlugIn_DllMain(HMODULE module, DWORD reason, void*)
{
    // Must come before the version read, which finds the library's file through this handle.
    hModuleLib = module;
    if (reason == PLUGIN_PROCESS_ATTACH)
        return PlugIn_ReadVersion();
    return 0;
}

int PlugIn_EnsureAttached(void)
{
    // Only -1 runs the attach; a failure is kept as 0, so later calls return 0 without retrying.
    // The address passed lies in the library this code is compiled into.
    if (attachResult < 0)
        attachResult = PlugIn_DllMain(Resources_ModuleOfAddress(reinterpret_cast<const void*>(&PlugIn_DllMain)),
                                      PLUGIN_PROCESS_ATTACH, nullptr)
                           ? 1
                           : 0;
    return attachResult;
}
