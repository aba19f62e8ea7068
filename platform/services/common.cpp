// The last-error slot, error texts, local memory, the Windows-1252 text
// conversions and the handle table shared by files, searches and processes.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/services/services.h"

namespace vplat {

namespace {

// One slot per thread, so a failure on one thread does not replace the code another is about to
// read. Successful calls here do not reset it, so it means something only right after a call that
// reported failure.
thread_local DWORD lastError = ERROR_SUCCESS;

// Code points of 0x80..0x9F; 0 marks bytes Windows-1252 leaves undefined.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A byte with no entry in the table maps to the code point of the same number: 0x81 becomes
// U+0081. That keeps every byte convertible, and byteOf() turns it back into the same byte.
char32_t codePointOf(unsigned char c)
{
    if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80] != 0)
        return kHigh[c - 0x80];
    return c;
}

// Inverse of codePointOf(); returns -1 when Windows-1252 has no byte for the code point. ASCII and
// 0xA0..0xFF have the same number in both sets, so they need no lookup.
int byteOf(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // U+0080..U+009F are accepted only where the table has a gap. U+0081 gives 0x81, but U+0080
    // gives -1, because byte 0x80 already stands for U+20AC.
    if (cp >= 0x80 && cp < 0xA0)
        return kHigh[cp - 0x80] == 0 ? static_cast<int>(cp) : -1;
    // A zero entry cannot match by accident here: code point 0 has already returned above as
    // ASCII.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

// Appends one code point as one to four bytes: the lead byte carries the length and the top bits,
// each following byte six more bits. U+20AC takes the three-byte branch and becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Owns every open object. An entry lives until closeHandle() removes it, or until the table itself
// is destroyed at normal program exit.
struct HandleTable {
    std::map<uintptr_t, std::unique_ptr<KernelObject>> objects;
    // Handles are made-up numbers, not addresses. Starting above zero keeps a null handle from
    // ever matching an early entry.
    uintptr_t next = 0x1000;
};
// A static inside the function is built on first use, so code that runs during the start-up of
// other files can already add handles.
HandleTable& handles()
{
    static HandleTable table;
    return table;
}

// Returns a string literal without a line ending, or null for a code not listed, which
// FormatMessage() takes as the signal to build a text from the number.
const char* errorText(DWORD code)
{
    switch (code) {
    case ERROR_SUCCESS: return "The operation completed.";
    case ERROR_INVALID_FUNCTION: return "The function is not valid here.";
    case ERROR_FILE_NOT_FOUND: return "The file cannot be found.";
    case ERROR_PATH_NOT_FOUND: return "The folder of the path cannot be found.";
    case ERROR_TOO_MANY_OPEN_FILES: return "Too many files are open.";
    case ERROR_ACCESS_DENIED: return "Access is denied.";
    case ERROR_INVALID_HANDLE: return "The handle is not valid.";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return "There is not enough memory for this operation.";
    case ERROR_BAD_FORMAT: return "The file has a wrong format.";
    case ERROR_INVALID_DATA: return "The data is not valid.";
    case ERROR_NO_MORE_FILES: return "There are no more files.";
    case ERROR_WRITE_PROTECT: return "The medium is write-protected.";
    case ERROR_WRITE_FAULT: return "The device cannot be written.";
    case ERROR_READ_FAULT: return "The device cannot be read.";
    case ERROR_SHARING_VIOLATION: return "The file is in use by another program or another part of this one.";
    case ERROR_LOCK_VIOLATION: return "A part of the file is locked.";
    case ERROR_HANDLE_EOF: return "The end of the file was reached.";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return "There is not enough space on the disk.";
    case ERROR_NOT_SUPPORTED: return "The request is not supported.";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "The file already exists.";
    case ERROR_INVALID_PARAMETER: return "A parameter is not valid.";
    case ERROR_BROKEN_PIPE: return "The pipe was closed.";
    case ERROR_INSUFFICIENT_BUFFER: return "The buffer is too small for the data.";
    case ERROR_INVALID_NAME: return "The file name, folder name or volume label is not valid.";
    case ERROR_MOD_NOT_FOUND: return "The library cannot be found or loaded.";
    case ERROR_PROC_NOT_FOUND: return "The library does not export that function.";
    case ERROR_NEGATIVE_SEEK: return "The file position would be before the start of the file.";
    case ERROR_DIR_NOT_EMPTY: return "The folder is not empty.";
    case ERROR_BAD_PATHNAME: return "The path is not valid.";
    case ERROR_FILENAME_EXCED_RANGE: return "The file name is too long.";
    case ERROR_BAD_FILE_TYPE: return "The name is a pipe, a device or a socket, not a regular file.";
    case ERROR_MORE_DATA: return "More data is available.";
    case ERROR_NO_MORE_ITEMS: return "There are no more items.";
    case ERROR_DIRECTORY: return "The name is not a folder.";
    case ERROR_BADDB: return "The registry store is damaged.";
    case ERROR_BADKEY: return "The registry key is not valid.";
    case ERROR_CANTOPEN: return "The registry key cannot be opened.";
    case ERROR_CANTREAD: return "The registry key cannot be read.";
    case ERROR_CANTWRITE: return "The registry store cannot be written.";
    case ERROR_KEY_DELETED: return "The registry key was deleted.";
    case ERROR_INVALID_WINDOW_HANDLE: return "The window handle is not valid.";
    case ERROR_INVALID_INDEX: return "The index is not valid.";
    case ERROR_CLIPBOARD_NOT_OPEN: return "The clipboard is not open.";
    case ERROR_INVALID_PRINTER_NAME: return "The printer cannot be found.";
    case ERROR_RESOURCE_DATA_NOT_FOUND: return "The module has no resources.";
    case ERROR_RESOURCE_TYPE_NOT_FOUND: return "The module has no resource of that type.";
    case ERROR_RESOURCE_NAME_NOT_FOUND: return "The module has no resource of that name.";
    default: return nullptr;
    }
}

}  // namespace

// Several errno values share one code, so the mapping cannot be reversed. Anything not listed
// becomes ERROR_INVALID_FUNCTION, so a nonzero errno never turns into ERROR_SUCCESS.
DWORD errorFromErrno(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    // Shares the code of a permission failure, so a caller cannot tell from the result alone that
    // the name was a folder.
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EXDEV: return ERROR_NOT_SUPPORTED;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case EIO: return ERROR_READ_FAULT;
    case EFBIG: return ERROR_DISK_FULL;
    default: return ERROR_INVALID_FUNCTION;
    }
}

// Pass errno straight after the failing call, since any library call in between may change it.
void setErrorFromErrno(int err) { lastError = errorFromErrno(err); }

std::string cp1252ToUtf8(std::string_view text)
{
    std::string out;
    // Characters above 0x7F take two or three bytes, so this is only a first guess; the string
    // grows when there are more of them.
    out.reserve(text.size() + 8);
    for (unsigned char c : text)
        appendUtf8(out, codePointOf(c));
    return out;
}

// Decodes one sequence at a time and never fails. A valid character without a Windows-1252 byte
// becomes '?', so the result cannot always be converted back to the same name.
std::string utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Stays 0 for a byte that cannot start a sequence, such as a stray 0x80..0xBF, which marks
        // it as invalid below.
        int len = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        }
        // The length test comes before the loop reads ahead, so a sequence cut off at the end of
        // the text is never read past it.
        bool valid = len > 0 && i + len <= text.size();
        for (int k = 1; valid && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80)
                valid = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects characters written with more bytes than they need. C0 AF decodes to 0x2F, which
        // is below 0x80, so it is not accepted as a slash and both bytes are copied as they are.
        if (valid && len > 1 && cp < (len == 2 ? 0x80u : len == 3 ? 0x800u : 0x10000u))
            valid = false;
        if (!valid) {
            // Not UTF-8: read the byte as Latin-1, which is what such names usually are.
            out += static_cast<char>(c);
            // Only one byte is skipped, whatever length the lead byte announced, so a valid
            // character right after a broken one is still decoded.
            ++i;
            continue;
        }
        const int b = byteOf(cp);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

// Folds to upper case by Windows-1252 rules, independent of the C locale. In the accented range
// the two cases lie 0x20 apart; 0xF7 is the division sign and has no upper case, so it is left
// out.
unsigned char foldCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    // These letters have their capitals in 0x80..0x9F, where the 0x20 distance does not hold.
    switch (c) {
    case 0x9A: return 0x8A;
    case 0x9C: return 0x8C;
    case 0x9E: return 0x8E;
    case 0xFF: return 0x9F;
    default: return c;
    }
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // Folding maps one byte to one byte, so texts of different length can never be equal.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// '*' stands for any run of characters, even none, and '?' for exactly one; letter case is
// ignored. An empty name matches an empty pattern or one made only of '*'.
bool matchWildcard(std::string_view pattern, std::string_view name)
{
    // "*.*" is the classic spelling of "every name", dots or not.
    if (pattern == "*.*")
        return true;
    // Only the latest '*' is remembered: starP is its place in the pattern, starN the place in the
    // name where its run currently ends. That is enough for backtracking without recursion.
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Tested before the literal comparison, so a '*' in the pattern always acts as a wildcard,
        // even if the name has a '*' there.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || foldCase(static_cast<unsigned char>(pattern[p])) ==
                                                                   foldCase(static_cast<unsigned char>(name[n])))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last '*' takes in one more character and matching resumes behind
            // it. With "a*b" and "aab", 'b' fails against the second 'a', the '*' absorbs it, and
            // 'b' then meets the last character.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so whatever is left of the pattern must be able to match nothing.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Turns a program's path into one for the system calls: forward slashes and UTF-8. Null gives an
// empty string. Drive letters and letter case are left as they are.
std::string systemPath(const char* path)
{
    std::string p = path ? path : "";
    for (char& c : p)
        if (c == '\\')
            c = '/';
    return cp1252ToUtf8(p);
}

// Undoes only the encoding; slashes stay forward.
std::string programPath(const std::string& sysPath) { return utf8ToCp1252(sysPath); }

// Finds the existing spelling of a path on a file system that tells cases apart. It walks the path
// name by name, keeping the part settled so far in found. With only "/data/files" on disk,
// "/DATA/Files/new.txt" gives "/data/files/new.txt", so a file still to be created lands in the
// existing folder.
std::string findPathNoCase(const std::string& sysPath)
{
    struct stat st;
    // An exact hit wins and avoids reading any folder. lstat() does not follow links, so a link
    // whose target is gone still counts as existing.
    if (sysPath.empty() || lstat(sysPath.c_str(), &st) == 0)
        return sysPath;
    std::string found = sysPath[0] == '/' ? "/" : "";
    size_t at = 0;
    while (at < sysPath.size()) {
        size_t slash = sysPath.find('/', at);
        if (slash == std::string::npos)
            slash = sysPath.size();
        const std::string name = sysPath.substr(at, slash - at);
        at = slash + 1;
        if (name.empty())
            continue;
        // Kept without the added slash; it is empty for the first name of a relative path, which
        // is then looked up in ".".
        const std::string folder = found;
        if (!found.empty() && found.back() != '/')
            found += '/';
        if (name == "." || name == ".." || lstat((found + name).c_str(), &st) == 0) {
            found += name;
            continue;
        }
        std::string match;
        int matches = 0;
        if (DIR* dir = opendir(folder.empty() ? "." : folder.c_str())) {
            // Both sides are compared in Windows-1252, because foldCase() works on single bytes of
            // that set and not on UTF-8.
            const std::string wanted = utf8ToCp1252(name);
            while (dirent* e = readdir(dir))
                if (equalNoCase(utf8ToCp1252(e->d_name), wanted) && ++matches == 1)
                    match = e->d_name;
            closedir(dir);
        }
        // No match, or several names differing only in case: rather than pick one, the rest of the
        // path is returned as asked. At this point at is one past the end of the name, so
        // subtracting its length and 1 gives its start.
        if (matches != 1)
            return found + sysPath.substr(at - name.size() - 1);
        found += match;
    }
    // The walk drops slashes between names, so a trailing one has to be put back.
    if (sysPath.back() == '/' && found.back() != '/')
        found += '/';
    return found;
}

// Returns the length without the terminator when the text was copied, otherwise the size needed
// with it, leaving the buffer untouched. "abc" gives 4 for a size of 3, and 3 for a size of 4.
DWORD copyOut(const std::string& text, char* buffer, DWORD size)
{
    if (!buffer || size <= text.size())
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// Takes ownership. The object must not be null, since objectFromHandle() reads its kind without a
// check.
HANDLE addHandle(std::unique_ptr<KernelObject> object)
{
    HandleTable& t = handles();
    const uintptr_t id = t.next;
    // Numbers run 0x1000, 0x1004, 0x1008 and are not handed out again after closing, so a stale
    // handle does not reach a newer object.
    t.next += 4;
    t.objects[id] = std::move(object);
    return reinterpret_cast<HANDLE>(id);
}

// The kind must match as well, so a handle of one sort passed to a function for another yields
// null instead of a wrong cast. The table keeps ownership: the pointer is good only until the
// handle is closed.
KernelObject* objectFromHandle(HANDLE h, KernelObject::Kind kind)
{
    HandleTable& t = handles();
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end() || it->second->kind != kind)
        return nullptr;
    return it->second.get();
}

// Leaves the last error alone; CloseHandle() sets it for callers that need it.
bool closeHandle(HANDLE h)
{
    HandleTable& t = handles();
    auto it = t.objects.find(reinterpret_cast<uintptr_t>(h));
    if (it == t.objects.end())
        return false;
    // Destroy outside the map: an object's destructor may look at the table.
    std::unique_ptr<KernelObject> object = std::move(it->second);
    // The entry goes first and the object dies when the function returns, so by then its handle is
    // already unknown.
    t.objects.erase(it);
    return true;
}

}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

DWORD GetLastError(void) { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

// Returns the number of characters written without the terminator, or 0 with the last error set.
// If both source flags are given, the string wins. Arguments are not used, so placeholders in the
// text are copied literally.
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD /*languageId*/, LPSTR buffer, DWORD size,
                    void* /*arguments*/)
{
    std::string text;
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!source) {
            lastError = ERROR_INVALID_PARAMETER;
            return 0;
        }
        text = static_cast<const char*>(source);
    } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        const char* known = errorText(messageId);
        if (known) {
            text = known;
        } else {
            text = "Error " + std::to_string(messageId) + ".";
        }
        // Only system texts get a line ending; a text passed in by the caller is copied without
        // one.
        text += "\r\n";
    } else {
        lastError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    // No block of the caller's to free it with: the text goes into the buffer given.
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        lastError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    // The terminator needs room too. "Access is denied." plus the line ending is 19 characters, so
    // a size of 20 is the least that works. Unlike copyOut(), the failure does not tell the size
    // needed.
    if (!buffer || size <= text.size()) {
        lastError = ERROR_INSUFFICIENT_BUFFER;
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

// Closing the same handle twice fails the second time with ERROR_INVALID_HANDLE, as does a null or
// unknown one.
BOOL CloseHandle(HANDLE object)
{
    if (!closeHandle(object)) {
        lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return TRUE;
}

VEXTERN_C_END
