// System information: user and computer names, memory status in 64-bit
// sizes, the version the program sees (always an NT system), locale
// separators, the program and data folders, and the no-op COM and
// common-control initialisation.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "platform/services/modules.h"
#include "platform/services/services.h"

namespace vplat {
namespace {

// On entry *size is the buffer's capacity; on a short or missing buffer it becomes the bytes
// needed, zero included. On success it is left alone, so the caller stores the final count itself.
bool copyName(const std::string& name, LPSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The <= keeps room for the zero: a 4-character name needs a *size of at least 5. A null
    // buffer takes the same path and so works as a size query.
    if (!buffer || *size <= name.size()) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}

// Fields of /proc/meminfo in bytes; 0 when absent.
uint64_t memInfo(const std::string& text, const char* field)
{
    // The colon is part of the search, so a field isn't confused with a longer one that starts
    // with the same letters.
    const size_t at = text.find(std::string(field) + ":");
    if (at == std::string::npos)
        return 0;
    // strtoull skips the padding after the colon and stops at the unit. The file counts in kB,
    // hence the factor: 2048 kB gives 2097152 bytes.
    return std::strtoull(text.c_str() + at + std::strlen(field) + 1, nullptr, 10) * 1024;
}

}  // namespace
}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

BOOL GetUserName(LPSTR buffer, LPDWORD size)
{
    std::string name;
    // getpwuid returns null when the user id has no account entry; USER and then a fixed name
    // stand in, so the name is never empty.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name)
        name = pw->pw_name;
    if (name.empty())
        if (const char* env = std::getenv("USER"))
            name = env;
    if (name.empty())
        name = "user";
    // copyName refuses a null size, so the store through size below is reached only with a valid
    // pointer.
    if (!copyName(programPath(name), buffer, size))
        return FALSE;
    *size = static_cast<DWORD>(programPath(name).size() + 1);  // counts the zero, classically
    return TRUE;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status)
{
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::ifstream in("/proc/meminfo");
    std::stringstream text;
    // If the file couldn't be opened nothing is inserted, info stays empty and the lookups give 0,
    // which leads to the sysinfo fallback.
    text << in.rdbuf();
    const std::string info = text.str();
    uint64_t total = memInfo(info, "MemTotal");
    uint64_t avail = memInfo(info, "MemAvailable");
    // Both figures are replaced together so that they come from one source. freeram leaves out
    // reclaimable cache, so the available memory reads lower here than MemAvailable would.
    if (total == 0) {
        struct sysinfo si {};
        sysinfo(&si);
        // sysinfo counts in blocks of mem_unit bytes; the cast makes the product 64 bits wide.
        total = static_cast<uint64_t>(si.totalram) * si.mem_unit;
        avail = static_cast<uint64_t>(si.freeram) * si.mem_unit;
    }
    const uint64_t swapTotal = memInfo(info, "SwapTotal"), swapFree = memInfo(info, "SwapFree");
    status->dwLength = sizeof *status;
    // The share in use, in percent. The division rounds the free share down, so the load rounds
    // up: total 16 and avail 5 give 500 / 16 = 31 and a load of 69. A total of 0 would divide by
    // zero and reports 0 instead.
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - (avail * 100) / total) : 0;
    status->ullTotalPhys = total;
    status->ullAvailPhys = avail;
    // The page file figures are physical memory plus swap, so without swap they equal the physical
    // ones.
    status->ullTotalPageFile = total + swapTotal;
    status->ullAvailPageFile = avail + swapFree;
    // A 64-bit process: the address space is for all practical purposes unbounded.
    status->ullTotalVirtual = 0x7FFFFFFFFFFFull;
    status->ullAvailVirtual = 0x7FFFFFFFFFFFull;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

BOOL GetVersionEx(LPOSVERSIONINFO info)
{
    // The caller must set dwOSVersionInfoSize before the call. A larger structure is accepted too,
    // but only the fields below are filled in.
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = '\0';
    return TRUE;
}

HRESULT CoInitialize(LPVOID) { return S_OK; }
void InitCommonControls(void) {}

int GetLocaleInfo(LCID, LCTYPE type, LPSTR data, int size)
{
    // The separators of the user's locale (LC_NUMERIC), as the program shows numbers.
    std::string value;
    // The empty name selects the locale from the environment. newlocale leaves the process locale
    // untouched, so number formatting elsewhere doesn't change; it returns null when that locale
    // isn't available, and the fixed separators then apply.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    switch (type) {
    // The text is copied into value here because the pointer may not outlive freelocale below.
    case LOCALE_SDECIMAL: value = loc ? nl_langinfo_l(RADIXCHAR, loc) : "."; break;
    case LOCALE_STHOUSAND: value = loc ? nl_langinfo_l(THOUSEP, loc) : ","; break;
    case LOCALE_SLIST: {
        const std::string dec = loc ? nl_langinfo_l(RADIXCHAR, loc) : ".";
        // The list separator must differ from the decimal sign: with a decimal comma, "1,5;2,5"
        // still reads as two numbers.
        value.assign(1, dec == "," ? ';' : ',');
        break;
    }
    default:
        if (loc)
            freelocale(loc);
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (loc)
        freelocale(loc);
    // An empty thousands separator is a valid answer, meaning no grouping (as in the C locale),
    // and is passed on as it is.
    if (value.empty() && type != LOCALE_STHOUSAND)
        value.assign(1, type == LOCALE_SDECIMAL ? '.' : ',');
    // Converting before measuring matters, since the sizes below count Windows-1252 bytes: a
    // no-break space is two bytes in UTF-8 but one here.
    value = utf8ToCp1252(value);
    // A size of 0 asks for the length with its zero: "," gives 2.
    if (size == 0)
        return static_cast<int>(value.size() + 1);
    // The signed comparison also turns away a negative size.
    if (!data || size <= static_cast<int>(value.size())) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(data, value.c_str(), value.size() + 1);
    return static_cast<int>(value.size() + 1);
}

DWORD Platform_ProgramFolder(LPSTR buffer, DWORD size)
{
    const std::string exe = executablePath();
    // Cutting before the last slash leaves no separator at the end: /opt/app/run gives /opt/app.
    return copyOut(programPath(exe.substr(0, exe.find_last_of('/'))), buffer, size);
}

DWORD Platform_ProgramText(LPCSTR utf8, LPSTR buffer, DWORD size, BOOL* lossy)
{
    const std::string text = utf8 ? utf8 : "";
    const std::string program = utf8ToCp1252(text);
    // A character that became '?' no longer matches after the trip back, while a genuine '?' does.
    // The flag is set before copyOut, so it also holds when the buffer is too small.
    if (lossy)
        *lossy = cp1252ToUtf8(program) != text;
    return copyOut(program, buffer, size);
}

DWORD Platform_ProgramPath(LPCSTR sysPathText, LPSTR buffer, DWORD size, BOOL* lossy)
{
    const std::string sys = sysPathText ? sysPathText : "";
    const std::string program = programPath(sys);
    // A backslash inside a name would read as a folder separator.
    if (lossy)
        *lossy = cp1252ToUtf8(program) != sys || sys.find('\\') != std::string::npos;
    return copyOut(program, buffer, size);
}

DWORD Platform_DataFolder(LPSTR buffer, DWORD size)
{
    std::string base;
    // Only an absolute XDG_DATA_HOME counts; a relative one is ignored and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = "/tmp";
    }
    const std::string folder = base + "/velmora";
    // Creates the parents in order, since mkdir makes one level at a time: /a/b/velmora gives /a,
    // /a/b, then the whole path at i == size. Starting at 1 skips the empty name before the
    // leading slash. For a folder that exists mkdir just fails and leaves its permissions alone;
    // new ones are open to the owner only.
    for (size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/')
            mkdir(folder.substr(0, i).c_str(), 0700);
    return copyOut(programPath(folder), buffer, size);
}

VEXTERN_C_END
