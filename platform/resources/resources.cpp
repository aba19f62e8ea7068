// Per-module resources: the table of every loaded module's compiled resources,
// keyed by the module's handle (its load base), and the lookups over them
// (FindResource and friends, LoadString, version values).
#include "platform/resources/resources.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <mutex>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "platform/resources/formats.h"
#include "platform/winctrl.h"

namespace {

struct Module {
    HMODULE handle;
    const void* key;
    const VRESOURCE* table;
    int count;
    uintptr_t low, high;  // the module's loaded segments, [low, high); empty when unknown
};

// Modules register from their static constructors, possibly before this
// library's own globals are built, and unregister from their destructors.
std::vector<Module>& modules()
{
    static auto* list = new std::vector<Module>;  // outlives every module's static destructors
    return *list;
}

HMODULE baseOf(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

// The span of the loaded object holding an address, from its loadable
// segments; {0, 0} when no object holds it.
std::pair<uintptr_t, uintptr_t> loadedSpanOf(const void* address)
{
    struct Search {
        uintptr_t at, low = 0, high = 0;
    } search{reinterpret_cast<uintptr_t>(address)};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            uintptr_t low = UINTPTR_MAX, high = 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD)
                    continue;
                low = std::min<uintptr_t>(low, info->dlpi_addr + segment.p_vaddr);
                high = std::max<uintptr_t>(high, info->dlpi_addr + segment.p_vaddr + segment.p_memsz);
            }
            if (s->at < low || s->at >= high)
                return 0;
            s->low = low;
            s->high = high;
            return 1;
        },
        &search);
    return {search.low, search.high};
}

// The executable's handle is taken the way every module's is: the load base
// dladdr reports for an address inside it (here its dynamic section).
HMODULE executableBase()
{
    void* self = dlopen(nullptr, RTLD_LAZY);
    link_map* map = nullptr;
    if (!self || dlinfo(self, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return nullptr;
    return baseOf(map->l_ld);
}

bool sameName(LPCSTR query, LPCSTR stored)
{
    if (!IS_INTRESOURCE(query) && query[0] == '#') {  // "#123" names the ordinal 123
        char* end = nullptr;
        unsigned long v = std::strtoul(query + 1, &end, 10);
        return end && !*end && IS_INTRESOURCE(stored) && v == reinterpret_cast<uintptr_t>(stored);
    }
    if (IS_INTRESOURCE(query) || IS_INTRESOURCE(stored))
        return query == stored;
    return strcasecmp(query, stored) == 0;
}

}  // namespace

namespace vplat {

const VRESOURCE* findResourceEntry(HMODULE module, LPCSTR name, LPCSTR type)
{
    if (!name || !type)
        return nullptr;
    if (!module)
        module = Resources_ExecutableModule();
    for (const Module& m : modules()) {
        if (m.handle != module)
            continue;
        for (int i = 0; i < m.count; ++i) {
            const VRESOURCE& r = m.table[i];
            if (r.type && sameName(type, r.type) && sameName(name, r.name))
                return &r;
        }
    }
    return nullptr;
}

bool resourceBytes(HMODULE module, LPCSTR name, LPCSTR type, const BYTE** data, DWORD* size)
{
    const VRESOURCE* r = findResourceEntry(module, name, type);
    if (!r)
        return false;
    *data = r->data;
    *size = r->size;
    return true;
}

}  // namespace vplat

VEXTERN_C_BEGIN

VAPI void Resources_RegisterModule(const void* addressInModule, const VRESOURCE* table, int count)
{
    const auto span = loadedSpanOf(addressInModule);
    modules().push_back(Module{baseOf(addressInModule), addressInModule, table, count, span.first, span.second});
}

VAPI void Resources_UnregisterModule(const void* addressInModule)
{
    auto& list = modules();
    for (const Module& m : list)
        if (m.key == addressInModule)
            vplat::forgetCursorsOf(m.table, m.count);
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Module& m) { return m.key == addressInModule; }),
               list.end());
}

// The modules with resources answer from their spans: asking the loader
// takes its lock, which another thread loading a library (the OpenGL driver
// during the start-up) holds for tens of milliseconds.
VAPI HMODULE Resources_ModuleOfAddress(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (const Module& m : modules())
        if (at >= m.low && at < m.high)
            return m.handle;
    return baseOf(address);
}

VAPI HMODULE Resources_ExecutableModule(void)
{
    static HMODULE base = executableBase();
    return base;
}

VAPI HRSRC FindResource(HMODULE module, LPCSTR name, LPCSTR type)
{
    return reinterpret_cast<HRSRC>(const_cast<VRESOURCE*>(vplat::findResourceEntry(module, name, type)));
}

VAPI HGLOBAL LoadResource(HMODULE, HRSRC res)
{
    if (!res)
        return nullptr;
    return const_cast<BYTE*>(reinterpret_cast<const VRESOURCE*>(res)->data);
}

VAPI LPVOID LockResource(HGLOBAL data) { return data; }

VAPI DWORD SizeofResource(HMODULE, HRSRC res) { return res ? reinterpret_cast<const VRESOURCE*>(res)->size : 0; }

VAPI int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size)
{
    if (!buffer)
        return 0;
    const VRESOURCE* r = vplat::findResourceEntry(instance, MAKEINTRESOURCE(id), RT_STRING);
    if (id > 0xFFFF)
        r = nullptr;
    if (size == 0) {  // the read-only string itself (compiled strings end with a 0)
        *reinterpret_cast<const char**>(buffer) = r ? reinterpret_cast<const char*>(r->data) : nullptr;
        return r ? static_cast<int>(r->size) : 0;
    }
    if (size < 0)
        return 0;
    if (!r) {
        buffer[0] = 0;
        return 0;
    }
    int n = std::min<int>(static_cast<int>(r->size), size - 1);
    std::memcpy(buffer, r->data, static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

VEXTERN_C_END
