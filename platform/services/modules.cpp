// Dynamic libraries: loading by path with dlopen, entries by name, module
// handles as load base addresses, module file names. The executable exports
// its functions (it is linked with its symbols exported), so a plug-in
// loaded here binds to them.
#include "platform/services/modules.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <string>
#include <unistd.h>

#include "platform/services/services.h"

namespace vplat {
namespace {

// Keeps a counted table of the libraries it opened itself, keyed by load base, because dlclose
// needs the dlopen handle while callers hold only the base. Loading adds to an entry, freeing
// takes from it, and symbol lookup prefers its handle. What the table lacks, the executable
// included, is found by walking the loader's own list with visitModule. An address, a dlopen
// handle and a program header are all turned into a base by dladdr, so bases from these sources
// can be compared directly.
struct Loaded {
    void* handle = nullptr;
    int refs = 0;
};

std::map<uintptr_t, Loaded>& loaded()
{
    static std::map<uintptr_t, Loaded> map;
    return map;
}

// dladdr accepts any address inside a mapped object, so this serves for symbols as well as for
// segments. Null or an address outside every object gives null.
HMODULE baseOfAddress(const void* address)
{
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

// Goes through the address of the dynamic section, which lies inside the object. The link map's
// l_addr would not do: it is a relocation offset, zero for an executable linked at a fixed
// address.
HMODULE baseOfDlHandle(void* handle)
{
    link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return nullptr;
    return baseOfAddress(map->l_ld);
}

// One search uses one criterion: visitModule tries base first, then fullPath, then name, and
// ignores the rest. With the first two null, name must be set.
struct ModuleSearch {
    HMODULE base = nullptr;          // in: the module wanted (or null to match by name)
    const char* name = nullptr;      // in: a file name to match
    const char* fullPath = nullptr;  // in: a resolved file-system path to match
    HMODULE found = nullptr;         // out
    std::string path;                // out: file-system path ("" for the executable)
};

// Callback for dl_iterate_phdr: returning 0 goes on to the next object, 1 stops the walk, so the
// first match wins.
int visitModule(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<ModuleSearch*>(data);
    const void* first = nullptr;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            first = reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            break;
        }
    }
    const HMODULE base = baseOfAddress(first);
    if (!base)
        return 0;
    const std::string path = info->dlpi_name ? info->dlpi_name : "";
    if (search->base) {
        if (base != search->base)
            return 0;
    } else if (search->fullPath) {
        // Both sides are resolved paths, so a module loaded through a symbolic link still matches.
        // The loader reports the executable with an empty name, hence the substitution.
        char* real = realpath(path.empty() ? executablePath().c_str() : path.c_str(), nullptr);
        const bool match = real && std::strcmp(real, search->fullPath) == 0;
        std::free(real);
        if (!match)
            return 0;
    } else {
        const std::string file = path.empty() ? executablePath() : path;
        const size_t slash = file.find_last_of('/');
        const std::string fileName = programPath(slash == std::string::npos ? file : file.substr(slash + 1));
        const std::string wanted = search->name;
        // The name matches with or without its last extension: "tools.so" is found as "tools.so"
        // or "TOOLS".
        const size_t dot = fileName.find_last_of('.');
        const bool match =
            equalNoCase(fileName, wanted) || (dot != std::string::npos && equalNoCase(fileName.substr(0, dot), wanted));
        if (!match)
            return 0;
    }
    search->found = base;
    search->path = path;
    return 1;
}

}  // namespace

// Only looks among objects already loaded and loads nothing. A path that realpath can't resolve
// gives null.
HMODULE moduleOfPath(const std::string& sysPath)
{
    char* real = realpath(sysPath.c_str(), nullptr);
    if (!real)
        return nullptr;
    ModuleSearch search;
    search.fullPath = real;
    dl_iterate_phdr(visitModule, &search);
    std::free(real);
    return search.found;
}

std::string executablePath()
{
    char buffer[4096];
    // readlink adds no terminator, so one byte is held back for it.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    buffer[n] = '\0';
    return buffer;
}

HMODULE executableModule()
{
    // Looked up once and kept. The handle from dlopen is not closed, which does no harm as the
    // program itself is never unloaded.
    static HMODULE base = baseOfDlHandle(dlopen(nullptr, RTLD_LAZY));
    return base;
}

std::string modulePath(HMODULE module)
{
    if (!module || module == executableModule())
        return executablePath();
    ModuleSearch search;
    search.base = module;
    dl_iterate_phdr(visitModule, &search);
    if (!search.found)
        return {};
    return search.path.empty() ? executablePath() : search.path;
}

}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

HMODULE LoadLibraryEx(LPCSTR path, HANDLE, DWORD)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string sys = systemPath(path);
    if (sys.find('/') == std::string::npos) {
        // A bare name is looked for in the program folder first, as classically.
        std::string exe = executablePath();
        // From "/opt/app/prog" the folder part "/opt/app/" is kept, slash included. If the file
        // isn't there, sys stays a bare name and dlopen applies its own search path.
        const std::string inFolder = findPathNoCase(exe.substr(0, exe.find_last_of('/') + 1) + sys);
        if (access(inFolder.c_str(), F_OK) == 0)
            sys = inFolder;
    } else {
        sys = findPathNoCase(sys);
    }
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call.
    void* handle = dlopen(sys.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // A file that exists but was refused is reported differently from one that is absent.
        SetLastError(access(sys.c_str(), F_OK) == 0 ? ERROR_BAD_FORMAT : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const HMODULE base = baseOfDlHandle(handle);
    if (!base) {
        dlclose(handle);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A first load creates the entry with refs at 0. Each successful load adds one to refs and one
    // dlopen reference, so the two counts stay equal.
    Loaded& entry = loaded()[reinterpret_cast<uintptr_t>(base)];
    entry.handle = handle;  // dlopen gives the same handle for the same object
    ++entry.refs;
    return base;
}

HMODULE LoadLibrary(LPCSTR path) { return LoadLibraryEx(path, nullptr, 0); }

BOOL FreeLibrary(HMODULE module)
{
    auto it = loaded().find(reinterpret_cast<uintptr_t>(module));
    if (it == loaded().end()) {
        // The executable and modules loaded by the system stay; that is not an error.
        if (module && (module == executableModule() || !modulePath(module).empty()))
            return TRUE;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Copied out first, since erasing the entry ends the life of `it`. Every counted free makes
    // one dlclose, matching one load.
    void* handle = it->second.handle;
    if (--it->second.refs == 0)
        loaded().erase(it);
    dlclose(handle);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!name || IS_INTRESOURCE(name)) {
        // Entries are found by name only; there are no ordinals here.
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (!module)
        module = executableModule();
    void* handle = nullptr;
    bool temporary = false;
    auto it = loaded().find(reinterpret_cast<uintptr_t>(module));
    if (it != loaded().end()) {
        handle = it->second.handle;
    } else if (module == executableModule()) {
        handle = dlopen(nullptr, RTLD_LAZY);
        temporary = true;
    } else {
        const std::string path = modulePath(module);
        // RTLD_NOLOAD yields a handle only if the module is already in memory, so a lookup never
        // loads anything.
        handle = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        temporary = handle != nullptr;
    }
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A temporary handle can be closed right after the lookup: the module was loaded before it was
    // opened, and that earlier reference keeps the symbol's address valid.
    void* symbol = dlsym(handle, name);
    if (temporary)
        dlclose(handle);
    // dlsym also searches the module's dependencies; only the module's own entries count.
    if (!symbol || baseOfAddress(symbol) != module) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

// Takes no reference, so the result must not be paired with FreeLibrary.
HMODULE GetModuleHandle(LPCSTR name)
{
    if (!name)
        return executableModule();
    ModuleSearch search;
    search.name = name;
    dl_iterate_phdr(visitModule, &search);
    if (!search.found)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return search.found;
}

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size)
{
    const std::string sys = modulePath(module);
    if (sys.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::string path = programPath(sys);
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Equality counts as too long because the zero needs a place. With size 8 and a path of 20
    // characters, 7 are copied and 8 is returned; a complete copy returns less than size.
    if (path.size() >= size) {
        // Classic truncation: size - 1 characters, the zero, and the result size.
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

VEXTERN_C_END
