// Version information of a module file, read from the version resource that
// the resource compiler put into the module. The block handed to callers is
// our own layout, which VerQueryValue walks:
//   "VVI1", u32 block size, VS_FIXEDFILEINFO, u32 value count,
//   then per value its key and its text, each with a terminating zero.
#include <cstring>
#include <string>
#include <vector>

#include "platform/resources/formats.h"
#include "platform/services/modules.h"
#include "platform/services/services.h"
#include "platform/winctrl.h"

namespace vplat {
namespace {

// The 4-byte tag and the 4-byte block size come first.
constexpr size_t kFixedOffset = 8;
// The value count sits here and the first key 4 bytes further on. buildBlock and VerQueryValue
// both rely on these offsets.
constexpr size_t kValuesOffset = kFixedOffset + sizeof(VS_FIXEDFILEINFO);

// Builds the block for the module file at `path`, or returns false.
bool buildBlock(LPCSTR path, std::vector<BYTE>& block)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string sys = systemPath(path);
    // A module that is already loaded is used as it is. Otherwise it is loaded just for this read,
    // and loadedHere makes sure that only our own load is undone at the end.
    HMODULE module = moduleOfPath(sys);
    bool loadedHere = false;
    if (!module) {
        // Loading runs the static object that vrc generates, which registers the module's
        // resources; FindResource depends on that.
        module = LoadLibrary(path);
        if (!module)
            return false;
        loadedHere = true;
    }
    bool ok = false;
    // Only a version resource with id 1 is found, so the script must give its VERSIONINFO that
    // number.
    HRSRC res = FindResource(module, MAKEINTRESOURCE(1), RT_VERSION);
    HGLOBAL data = res ? LoadResource(module, res) : nullptr;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (bytes) {
        // The reads follow the order in which vrc's versionInfo writes: four file numbers, four
        // product numbers, the count, then key and text pairs. A change there needs the same
        // change here.
        vres::Reader r(bytes, SizeofResource(module, res));
        unsigned file[4], product[4];
        for (unsigned& v : file)
            v = r.u16();
        for (unsigned& v : product)
            v = r.u16();
        const unsigned count = r.u16();
        std::vector<std::pair<std::string, std::string>> values;
        // Testing r.bad ends the loop early when the data runs out before the stated count is
        // reached.
        for (unsigned i = 0; i < count && !r.bad; ++i) {
            std::string key = r.str();
            std::string value = r.str();
            values.emplace_back(std::move(key), std::move(value));
        }
        if (!r.bad) {
            VS_FIXEDFILEINFO fixed{};
            fixed.dwSignature = 0xFEEF04BD;
            fixed.dwStrucVersion = 0x00010000;
            fixed.dwFileVersionMS = (file[0] << 16) | file[1];
            fixed.dwFileVersionLS = (file[2] << 16) | file[3];
            fixed.dwProductVersionMS = (product[0] << 16) | product[1];
            fixed.dwProductVersionLS = (product[2] << 16) | product[3];
            fixed.dwFileOS = 0x40004;  // NT, 32-bit Windows
            fixed.dwFileType = 1;      // application
            // Reserves zeroed room for the header, the fixed info and the count; the texts are
            // appended behind it.
            block.assign(kValuesOffset + 4, 0);
            std::memcpy(block.data(), "VVI1", 4);
            std::memcpy(block.data() + kFixedOffset, &fixed, sizeof fixed);
            const auto n = static_cast<uint32_t>(values.size());
            std::memcpy(block.data() + kValuesOffset, &n, 4);
            for (const auto& [key, value] : values) {
                block.insert(block.end(), key.begin(), key.end());
                block.push_back(0);
                block.insert(block.end(), value.begin(), value.end());
                block.push_back(0);
            }
            const auto size = static_cast<uint32_t>(block.size());
            // The size can be filled in only now that the texts are appended. It covers the whole
            // block, header included, and is the limit for VerQueryValue's walk.
            std::memcpy(block.data() + 4, &size, 4);
            ok = true;
        } else {
            SetLastError(ERROR_INVALID_DATA);
        }
    } else {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    }
    // The module may go only after the values are copied, because bytes points at its resource
    // data.
    if (loadedHere)
        FreeLibrary(module);
    return ok;
}

}  // namespace
}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

DWORD GetFileVersionInfoSize(LPCSTR path, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    std::vector<BYTE> block;
    // Builds the whole block just to measure it; GetFileVersionInfo builds it again.
    return buildBlock(path, block) ? static_cast<DWORD>(block.size()) : 0;
}

BOOL GetFileVersionInfo(LPCSTR path, DWORD, DWORD size, LPVOID data)
{
    std::vector<BYTE> block;
    // A null data is caught first, so no module gets loaded for it. The error is set separately
    // below to keep the one buildBlock may have stored.
    if (!data || !buildBlock(path, block)) {
        if (!data)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (size < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

// Copies nothing: the result points into the caller's block, or to a static table for the
// translation, so the block must outlive its use. No size is passed in, so the limit comes from
// the block's own header.
BOOL VerQueryValue(LPCVOID blockIn, LPCSTR subBlock, LPVOID* buffer, UINT* length)
{
    const auto* block = static_cast<const BYTE*>(blockIn);
    if (!block || !subBlock || !buffer || std::memcmp(block, "VVI1", 4) != 0)
        return FALSE;
    uint32_t size, count;
    std::memcpy(&size, block + 4, 4);
    // The smallest valid block has a count of 0 and no texts.
    if (size < kValuesOffset + 4)
        return FALSE;
    std::memcpy(&count, block + kValuesOffset, 4);
    std::string sub = subBlock;
    // Works on the copy, so that either slash can separate the parts of the query.
    for (char& c : sub)
        if (c == '/')
            c = '\\';
    if (sub == "\\" || sub.empty()) {
        *buffer = const_cast<BYTE*>(block + kFixedOffset);
        if (length)
            *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    if (equalNoCase(sub, "\\VarFileInfo\\Translation")) {
        // French, Unicode code page: the language block the program asks for.
        static const WORD translation[2] = {0x040C, 0x04B0};
        *buffer = const_cast<WORD*>(translation);
        if (length)
            *length = sizeof translation;
        return TRUE;
    }
    // "\StringFileInfo\<language and code page>\<key>": every language block
    // reads the same values.
    const std::string prefix = "\\StringFileInfo\\";
    // The <= asks for at least one character after the prefix.
    if (sub.size() <= prefix.size() || !equalNoCase(sub.substr(0, prefix.size()), prefix))
        return FALSE;
    // The search starts behind the prefix and skips the language part unchecked. In
    // "\StringFileInfo\040C04B0\ProductName" the prefix is 16 long, the backslash is found at 24
    // and the key starts at 25.
    const size_t keyStart = sub.find('\\', prefix.size());
    if (keyStart == std::string::npos)
        return FALSE;
    const std::string key = sub.substr(keyStart + 1);
    size_t pos = kValuesOffset + 4;
    for (uint32_t i = 0; i < count; ++i) {
        const char* k = reinterpret_cast<const char*>(block + pos);
        // pos never passes size, so the subtraction can't wrap. At pos == size the length is 0 and
        // the next test ends the walk.
        const size_t kLen = strnlen(k, size - pos);
        if (pos + kLen + 1 >= size)
            return FALSE;
        const char* v = k + kLen + 1;
        // Without a terminating zero strnlen returns the full limit, the sum below reaches size
        // and the block is rejected. An empty value is fine.
        const size_t vLen = strnlen(v, size - (pos + kLen + 1));
        if (pos + kLen + 1 + vLen >= size)
            return FALSE;
        // With duplicate keys the first one wins.
        if (equalNoCase(k, key)) {
            *buffer = const_cast<char*>(v);
            if (length)
                *length = static_cast<UINT>(vLen + 1);
            // The length reported counts the zero, so the text "1.2" gives 4.
            return TRUE;
        }
        // Steps over both texts and their zeros: key "Name" with value "abc" moves pos by 4 + 1 +
        // 3 + 1 = 9.
        pos += kLen + 1 + vLen + 1;
    }
    return FALSE;
}

VEXTERN_C_END
