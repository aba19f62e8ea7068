// The registry: a tree of keys with raw typed values under the three roots,
// kept in one store file in the user's configuration folder. Every change
// rewrites the store through a temporary file and a rename, so the file on
// disk is always either the old or the new store, never half of one; while
// writes are held (start-up, quit) the changes wait and the store is written
// once at the end. A value set to what it already holds changes nothing.
//
// Store file (little-endian):
//   "VREG"  u32 format version (1)  u32 body length  u32 CRC-32 of the body
//   body: the roots HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
//         each a key record with an empty name
//   key:   u16 name length, name (Windows-1252), u32 value count, values,
//          u32 sub-key count, sub-keys
//   value: u16 name length, name, u32 type, u32 data length, data
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/filebytes.h"
#include "platform/services/services.h"

namespace vplat {
namespace {

// Keeps a tree of keys in memory and mirrors it to one file. Calls that take a key turn the handle
// into a shared Key through keyOf, which loads the store on first use, then walk or change the
// tree. Changes end in saved, which writes the whole tree or, while writes are held, only marks it
// dirty. Handles share ownership of their Key, so a deleted key outlives its place in the tree and
// is known by its flag. Loading checks the file fully before its contents replace the empty roots.
constexpr char kMagic[4] = {'V', 'R', 'E', 'G'};
constexpr uint32_t kVersion = 1;
// The magic and three u32 fields: 4 + 3 * 4.
constexpr size_t kHeaderSize = 16;
// Limit for value names set through RegSetValueEx; it fits the u16 length that putName writes.
constexpr size_t kMaxName = 16383;
// 16 MiB. Checked both when a value is set and when one is read back, so the two must stay in
// step.
constexpr DWORD kMaxData = 16u << 20;
// Bounds the recursion of readKey, with the roots at depth 0.
constexpr int kMaxDepth = 512;

// An empty name is the key's unnamed value: the calls turn a null value name into "". The data is
// kept as raw bytes and is not checked against the type.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// Names compare without regard to case but keep the spelling they were created with. The order of
// the two vectors is the order in which the enumeration calls count. Sub-keys are shared pointers
// because open handles hold them too.
struct Key {
    std::string name;
    std::vector<Value> values;
    std::vector<std::shared_ptr<Key>> subKeys;
    bool deleted = false;

    // The pointer leads into the vector, so it is good only until a value is added or erased.
    Value* findValue(std::string_view n)
    {
        for (Value& v : values)
            if (equalNoCase(v.name, n))
                return &v;
        return nullptr;
    }
    std::shared_ptr<Key> findSubKey(std::string_view n)
    {
        for (auto& k : subKeys)
            if (equalNoCase(k->name, n))
                return k;
        return nullptr;
    }
};

// The single state behind all calls. The map holds only handles given out by addOpenKey; the three
// roots have fixed handles and never appear in it. Handle numbers start above zero, so none is a
// null HKEY.
struct Store {
    bool loaded = false;
    int holds = 0;       // Registry_HoldWrites depth
    bool dirty = false;  // changed while held
    DWORD writes = 0;    // store files written
    std::string path;    // UTF-8
    std::shared_ptr<Key> roots[3];
    std::map<uintptr_t, std::shared_ptr<Key>> open;
    uintptr_t nextHandle = 0x100;
};

// Gives the state without loading it; code that needs the tree goes through ready().
Store& store()
{
    static Store s;
    return s;
}

// ---- CRC-32 (the common reflected 0xEDB88320 polynomial) ------------------
uint32_t crc32(const BYTE* data, size_t size)
{
    // Filled on the first call. Each entry is the effect of shifting one index byte through the
    // polynomial, eight single-bit steps, so the loop below can take a whole byte at a time.
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    // The final inversion matches the starting value: empty input gives 0xFFFFFFFF ^ 0xFFFFFFFF =
    // 0.
    return crc ^ 0xFFFFFFFFu;
}

// ---- serialising --------------------------------------------------------------
void putU16(std::vector<BYTE>& out, uint16_t v)
{
    // Low byte first whatever the machine's own order: 0x1234 is stored as 34 12.
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void putU32(std::vector<BYTE>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void putName(std::vector<BYTE>& out, const std::string& s)
{
    putU16(out, static_cast<uint16_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Writes a key depth first, its values before its sub-keys. readKey takes the fields in exactly
// this order, so both must change together, along with kVersion.
void writeKey(std::vector<BYTE>& out, const Key& k)
{
    putName(out, k.name);
    putU32(out, static_cast<uint32_t>(k.values.size()));
    for (const Value& v : k.values) {
        putName(out, v.name);
        putU32(out, v.type);
        putU32(out, static_cast<uint32_t>(v.data.size()));
        out.insert(out.end(), v.data.begin(), v.data.end());
    }
    putU32(out, static_cast<uint32_t>(k.subKeys.size()));
    for (const auto& sub : k.subKeys)
        writeKey(out, *sub);
}

// A cursor over a byte range it does not own: p and left move together, and each read checks left
// first. A failed read leaves the cursor where it was.
struct Reader {
    const BYTE* p;
    size_t left;
    const char* error = nullptr;

    bool fail(const char* why)
    {
        // The first reason is kept; it is the one loadStore reports.
        if (!error)
            error = why;
        return false;
    }
    bool u16(uint16_t& v)
    {
        if (left < 2)
            return fail("truncated");
        v = static_cast<uint16_t>(p[0] | (p[1] << 8));
        p += 2;
        left -= 2;
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (left < 4)
            return fail("truncated");
        v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
            (static_cast<uint32_t>(p[3]) << 24);
        p += 4;
        left -= 4;
        return true;
    }
    bool bytes(size_t n, std::string& s)
    {
        if (left < n)
            return fail("truncated");
        s.assign(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return true;
    }
};

bool readKey(Reader& r, Key& k, int depth)
{
    // Tested before anything is read, so a deeply nested file ends in an error rather than an
    // exhausted stack.
    if (depth > kMaxDepth)
        return r.fail("keys nested too deeply");
    uint16_t len;
    if (!r.u16(len) || !r.bytes(len, k.name))
        return false;
    uint32_t count;
    if (!r.u32(count))
        return false;
    // Each value takes at least 10 bytes: a count beyond that is a lie.
    if (count > r.left / 10)
        return r.fail("value count larger than the file");
    for (uint32_t i = 0; i < count; ++i) {
        Value v;
        uint32_t size;
        if (!r.u16(len) || !r.bytes(len, v.name) || !r.u32(v.type) || !r.u32(size))
            return false;
        // Checked before the copy, so a wrong length causes neither a huge allocation nor a read
        // past the end.
        if (size > kMaxData || size > r.left)
            return r.fail("value larger than the file");
        v.data.assign(r.p, r.p + size);
        r.p += size;
        r.left -= size;
        // Look-ups return the first match, so a second value of the same name could never be
        // reached.
        if (k.findValue(v.name))
            return r.fail("value stored twice");
        k.values.push_back(std::move(v));
    }
    if (!r.u32(count))
        return false;
    // The smallest key record is 10 bytes too: a u16 name length and two u32 counts. With 25 bytes
    // left, at most 2 keys are accepted.
    if (count > r.left / 10)
        return r.fail("key count larger than the file");
    for (uint32_t i = 0; i < count; ++i) {
        auto sub = std::make_shared<Key>();
        if (!readKey(r, *sub, depth + 1))
            return false;
        // Only roots have an empty name. splitPath drops empty parts, so such a sub-key could not
        // be opened.
        if (sub->name.empty() || k.findSubKey(sub->name))
            return r.fail("key with an empty or repeated name");
        k.subKeys.push_back(std::move(sub));
    }
    return true;
}

std::string defaultStorePath()
{
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored, as it would make the store depend on the current
    // folder.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = "/tmp";
    }
    return base + "/velmora/registry.dat";
}

void makeParentFolders(const std::string& path)
{
    // Starts at 1 to skip the leading slash and stops before the last part, which is the file:
    // "/a/b/f" makes "/a" and "/a/b".
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        std::string part = path.substr(0, i);
        // An existing folder is the normal case. After another failure there is no point in going
        // deeper; opening the file in saveStore then reports it.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

void resetRoots(Store& s)
{
    for (auto& r : s.roots)
        r = std::make_shared<Key>();
}

void setAside(const std::string& path, const char* why)
{
    // Moving the file away keeps the next save from overwriting it. An earlier ".damaged" file is
    // replaced.
    const std::string aside = path + ".damaged";
    const bool moved = std::rename(path.c_str(), aside.c_str()) == 0;
    std::fprintf(stderr,
                 "velmora: the settings file %s is damaged (%s); %s, and the settings start from their defaults.\n",
                 path.c_str(), why, moved ? ("it was kept as " + aside).c_str() : "it could not be set aside");
}

void loadStore(Store& s)
{
    resetRoots(s);
    // Set before reading, so a store that fails to load is not read again by ready() over later
    // changes.
    s.loaded = true;
    std::vector<BYTE> bytes;
    const int read = FileBytes_Read(s.path.c_str(), &bytes);
    if (read == FILEBYTES_CANNOT_OPEN)
        return;  // no store yet: empty
    if (read != FILEBYTES_READ) {
        std::fprintf(stderr, "velmora: the settings file %s cannot be read; the settings start from their defaults.\n",
                     s.path.c_str());
        return;
    }

    const char* why = nullptr;
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        why = "not a settings file";
    } else {
        // Covers exactly the 12 header bytes after the magic, so these three reads can't fail and
        // their results are not tested.
        Reader h{bytes.data() + 4, kHeaderSize - 4};
        uint32_t version, length, crc;
        h.u32(version);
        h.u32(length);
        h.u32(crc);
        // The order matters: the length must be known to match the file before crc32 reads that
        // many bytes.
        if (version != kVersion) {
            why = "unknown format version";
        } else if (length != bytes.size() - kHeaderSize) {
            why = "wrong length";
        } else if (crc32(bytes.data() + kHeaderSize, length) != crc) {
            why = "wrong checksum";
        } else {
            Reader r{bytes.data() + kHeaderSize, length};
            // Parsed into local roots first; the store takes them only when all three are whole
            // and no bytes remain.
            std::shared_ptr<Key> roots[3];
            bool ok = true;
            for (auto& root : roots) {
                root = std::make_shared<Key>();
                if (!(ok = readKey(r, *root, 0)))
                    break;
            }
            if (ok && r.left != 0)
                ok = r.fail("bytes after the last key");
            if (ok) {
                for (int i = 0; i < 3; ++i)
                    s.roots[i] = roots[i];
                return;
            }
            // Every false from readKey comes from a failed Reader call, so error is set here.
            why = r.error;
        }
    }
    setAside(s.path, why);
    resetRoots(s);
}

bool saveStore(Store& s)
{
    // The body is built first because the header holds its length and checksum.
    std::vector<BYTE> body;
    for (const auto& root : s.roots)
        writeKey(body, *root);
    std::vector<BYTE> file(kMagic, kMagic + 4);
    putU32(file, kVersion);
    putU32(file, static_cast<uint32_t>(body.size()));
    putU32(file, crc32(body.data(), body.size()));
    file.insert(file.end(), body.begin(), body.end());

    makeParentFolders(s.path);
    // In the same folder, so the rename stays within one file system; the process id keeps two
    // running programs from sharing a temporary file.
    const std::string temp = s.path + ".tmp." + std::to_string(getpid());
    // Readable by the user only, and closed in programs started from this one.
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < file.size()) {
        // write may take only part of the data or be interrupted by a signal, so it goes on from
        // done. Other failures leave done short, which the next test notices.
        const ssize_t w = write(fd, file.data() + done, file.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += static_cast<size_t>(w);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on an incomplete file.
    const bool ok = done == file.size() && fsync(fd) == 0;
    close(fd);
    if (!ok || std::rename(temp.c_str(), s.path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    ++s.writes;
    return true;
}

Store& ready()
{
    Store& s = store();
    if (!s.loaded) {
        // A path already set by Registry_UseStore is kept; the default applies only without one.
        if (s.path.empty())
            s.path = defaultStorePath();
        loadStore(s);
    }
    return s;
}

std::shared_ptr<Key> keyOf(HKEY h)
{
    Store& s = ready();
    const auto v = reinterpret_cast<uintptr_t>(h);
    // The roots' fixed handles index the array directly: 0x80000001 gives roots[1], the current
    // user's root.
    if (v >= 0x80000000u && v <= 0x80000002u)
        return s.roots[v - 0x80000000u];
    auto it = s.open.find(v);
    if (it == s.open.end())
        return nullptr;
    return it->second;
}

// Each opening gets its own number, even for a key already open, so every handle is closed
// separately. Numbers are not reused, so a closed handle doesn't come to mean another key.
HKEY addOpenKey(const std::shared_ptr<Key>& k)
{
    Store& s = store();
    const uintptr_t id = s.nextHandle;
    s.nextHandle += 4;
    s.open[id] = k;
    return reinterpret_cast<HKEY>(id);
}

// Splits at backslashes and drops empty parts, so leading, trailing and doubled separators do no
// harm. A null or empty path gives no parts, which makes create and open return a new handle to
// the starting key. A part over 255 bytes clears valid but stays in the list, so the caller
// decides what that means.
std::vector<std::string> splitPath(const char* path, bool& valid)
{
    std::vector<std::string> parts;
    valid = true;
    if (!path)
        return parts;
    std::string cur;
    for (const char* p = path;; ++p) {
        // The closing zero counts as a separator, so the last part is stored before the loop ends.
        if (*p == '\\' || *p == '\0') {
            if (!cur.empty()) {
                if (cur.size() > 255)
                    valid = false;
                parts.push_back(cur);
            }
            cur.clear();
            if (*p == '\0')
                break;
        } else {
            cur += *p;
        }
    }
    return parts;
}

// Handles may still hold these keys; the flag makes later calls through them return
// ERROR_KEY_DELETED.
void markDeleted(Key& k)
{
    k.deleted = true;
    for (auto& sub : k.subKeys)
        markDeleted(*sub);
}

// Called after each change to the tree. During a hold it reports success without touching the
// disk; a write error then shows only when the hold ends.
LSTATUS saved(Store& s)
{
    if (s.holds > 0) {
        s.dirty = true;
        return ERROR_SUCCESS;
    }
    return saveStore(s) ? LSTATUS{ERROR_SUCCESS} : LSTATUS{ERROR_CANTWRITE};
}

}  // namespace
}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

void Registry_UseStore(const char* path)
{
    Store& s = store();
    // Old handles point into the tree being replaced, so they all become invalid. Changes still
    // waiting from a hold are dropped with it, so end the hold first to keep them.
    s.open.clear();
    s.path = path ? std::string(path) : defaultStorePath();
    s.dirty = false;
    loadStore(s);
}

LSTATUS Registry_HoldWrites(BOOL hold)
{
    Store& s = store();
    if (hold) {
        ++s.holds;
        return ERROR_SUCCESS;
    }
    // Holds nest: after two, the first release goes from 2 to 1 and returns, the second reaches 0
    // and writes if something changed. A release without a hold stops at the first test, so the
    // count never goes below zero.
    if (s.holds == 0 || --s.holds > 0 || !s.dirty)
        return ERROR_SUCCESS;
    s.dirty = false;
    return saved(s);
}

DWORD Registry_WriteCount(void) { return store().writes; }

LSTATUS RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, const SECURITY_ATTRIBUTES*, PHKEY result,
                       LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::shared_ptr<Key> k = keyOf(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (k->deleted)
        return ERROR_KEY_DELETED;
    bool valid;
    const auto parts = splitPath(subKey, valid);
    // Checked before the walk, so a bad path leaves no partly created keys behind.
    if (!valid)
        return ERROR_INVALID_PARAMETER;
    bool created = false;
    // Creates whatever is missing on the way down. For "A\B\C" with only A present, B and C are
    // added and the store is saved once, after the loop.
    for (const std::string& part : parts) {
        std::shared_ptr<Key> sub = k->findSubKey(part);
        if (!sub) {
            sub = std::make_shared<Key>();
            sub->name = part;
            k->subKeys.push_back(sub);
            created = true;
        }
        k = sub;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = addOpenKey(k);
    // Opening a key that already exists costs no write.
    return created ? saved(store()) : LSTATUS{ERROR_SUCCESS};
}

LSTATUS RegCreateKey(HKEY key, LPCSTR subKey, PHKEY result)
{
    return RegCreateKeyEx(key, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LSTATUS RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::shared_ptr<Key> k = keyOf(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (k->deleted)
        return ERROR_KEY_DELETED;
    bool valid;
    for (const std::string& part : splitPath(subKey, valid)) {
        k = k->findSubKey(part);
        if (!k)
            return ERROR_FILE_NOT_FOUND;
    }
    // Over-long names are never created through these calls, so they are reported as not found.
    // splitPath has set valid before the loop's first round.
    if (!valid)
        return ERROR_FILE_NOT_FOUND;
    *result = addOpenKey(k);
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKey(HKEY key, LPCSTR subKey, PHKEY result)
{
    return RegOpenKeyEx(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    std::shared_ptr<Key> k = keyOf(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (k->deleted)
        return ERROR_KEY_DELETED;
    const Value* v = k->findValue(valueName ? valueName : "");
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    // Checked only once the value is found, so a missing value is reported first.
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (type)
        *type = v->type;
    const auto full = static_cast<DWORD>(v->data.size());
    LSTATUS result = ERROR_SUCCESS;
    if (data) {
        // Copies what fits. For a 10-byte value and a size of 4, 4 bytes are copied, the result is
        // ERROR_MORE_DATA and the size becomes 10. With null data the call only reports type and
        // size.
        const DWORD n = *size < full ? *size : full;
        if (n)
            std::memcpy(data, v->data.data(), n);
        if (n < full)
            result = ERROR_MORE_DATA;
    }
    if (size)
        *size = full;
    return result;
}

LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::shared_ptr<Key> k = keyOf(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (k->deleted)
        return ERROR_KEY_DELETED;
    // Null data is fine for an empty value.
    if ((!data && size) || size > kMaxData)
        return ERROR_INVALID_PARAMETER;
    const std::string name = valueName ? valueName : "";
    if (name.size() > kMaxName)
        return ERROR_INVALID_PARAMETER;
    Value* v = k->findValue(name);
    if (!v) {
        k->values.push_back(Value{name, REG_NONE, {}});
        // Taken after push_back, which may move the vector's elements.
        v = &k->values.back();
    } else if (v->type == type && v->data.size() == size &&
               (size == 0 || std::memcmp(v->data.data(), data, size) == 0)) {
        return ERROR_SUCCESS;  // nothing to write
    }
    v->type = type;
    v->data.assign(data, data + size);
    return saved(store());
}

LSTATUS RegDeleteValue(HKEY key, LPCSTR valueName)
{
    std::shared_ptr<Key> k = keyOf(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (k->deleted)
        return ERROR_KEY_DELETED;
    const std::string_view name = valueName ? valueName : "";
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (equalNoCase(it->name, name)) {
            // The erase invalidates the iterator, so the function returns at once.
            k->values.erase(it);
            return saved(store());
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey)
{
    std::shared_ptr<Key> parent = keyOf(key);
    if (!parent)
        return ERROR_INVALID_HANDLE;
    if (parent->deleted)
        return ERROR_KEY_DELETED;
    bool valid;
    auto parts = splitPath(subKey, valid);
    // An empty path is refused, so a key can't delete itself and the roots can't be removed.
    if (parts.empty())
        return ERROR_INVALID_PARAMETER;
    const std::string last = parts.back();
    parts.pop_back();
    for (const std::string& part : parts) {
        parent = parent->findSubKey(part);
        if (!parent)
            return ERROR_FILE_NOT_FOUND;
    }
    for (auto it = parent->subKeys.begin(); it != parent->subKeys.end(); ++it) {
        if (!equalNoCase((*it)->name, last))
            continue;
        if (!(*it)->subKeys.empty())
            return ERROR_ACCESS_DENIED;  // only leaves go, as classically
        // Must come before the erase, which may release the last reference to the key.
        markDeleted(**it);
        parent->subKeys.erase(it);
        return saved(store());
    }
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR valueName, LPDWORD valueNameSize, LPDWORD, LPDWORD type, LPBYTE data,
                     LPDWORD dataSize)
{
    std::shared_ptr<Key> k = keyOf(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (k->deleted)
        return ERROR_KEY_DELETED;
    if (!valueName || !valueNameSize || (data && !dataSize))
        return ERROR_INVALID_PARAMETER;
    // The index is a position in the vector. Erasing a value moves later ones down, so a loop that
    // deletes while counting up skips entries.
    if (index >= k->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = k->values[index];
    // The size counts the closing zero on the way in but not on the way out. The name "Size" needs
    // 5 and returns 4; given 4, nothing is copied and 5 is reported.
    if (*valueNameSize <= v.name.size()) {
        *valueNameSize = static_cast<DWORD>(v.name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(valueName, v.name.c_str(), v.name.size() + 1);
    *valueNameSize = static_cast<DWORD>(v.name.size());
    if (type)
        *type = v.type;
    LSTATUS result = ERROR_SUCCESS;
    const auto full = static_cast<DWORD>(v.data.size());
    // The name is already complete at this point, even when the data turns out not to fit.
    if (data) {
        const DWORD n = *dataSize < full ? *dataSize : full;
        if (n)
            std::memcpy(data, v.data.data(), n);
        if (n < full)
            result = ERROR_MORE_DATA;
    }
    if (dataSize)
        *dataSize = full;
    return result;
}

LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR className, LPDWORD classSize,
                     FILETIME* lastWrite)
{
    std::shared_ptr<Key> k = keyOf(key);
    if (!k)
        return ERROR_INVALID_HANDLE;
    if (k->deleted)
        return ERROR_KEY_DELETED;
    if (!name || !nameSize)
        return ERROR_INVALID_PARAMETER;
    if (index >= k->subKeys.size())
        return ERROR_NO_MORE_ITEMS;
    const std::string& n = k->subKeys[index]->name;
    // The same size rule as in RegEnumValue: room for the closing zero is needed, but the returned
    // length leaves it out.
    if (*nameSize <= n.size()) {
        *nameSize = static_cast<DWORD>(n.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, n.c_str(), n.size() + 1);
    *nameSize = static_cast<DWORD>(n.size());
    // Class names and write times are not stored, so they are reported as empty and zero.
    if (className && classSize && *classSize)
        className[0] = '\0';
    if (classSize)
        *classSize = 0;
    if (lastWrite)
        *lastWrite = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    const auto v = reinterpret_cast<uintptr_t>(key);
    // Root handles are never in the map, so closing one succeeds and does nothing.
    if (v >= 0x80000000u && v <= 0x80000002u)
        return ERROR_SUCCESS;
    // erase returns how many entries went, so an unknown or already closed handle gives 0 and an
    // error. A deleted key is freed once its last handle is closed.
    return store().open.erase(v) ? LSTATUS{ERROR_SUCCESS} : LSTATUS{ERROR_INVALID_HANDLE};
}

VEXTERN_C_END
