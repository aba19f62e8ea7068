// The clipboard: formats registered by name, data kept in the process as
// global blocks (or bitmap and palette handles) owned by the clipboard. When
// the SDL video subsystem runs, CF_TEXT also goes to and comes from the
// system clipboard (UTF-8 with LF there, Windows-1252 with CR LF here), and
// the registered formats are offered to the other Velmora processes of the
// user through a shared file, valid on the X server it was written on (the
// same display, and not a later server that took its number) while the
// system clipboard still holds the text that was there when the file was
// written.
//
// Shared file ($XDG_RUNTIME_DIR/velmora-clipboard), little-endian:
//   "VCLP", u32 version 2, u32 writer's process id, u32 writer's serial,
//   u32 length + the writer's X display, u32 length + its server's token,
//   u32 length + the system clipboard's text (UTF-8) when written,
//   u32 format count, per format: u16 name length + name (Windows-1252),
//   u32 data length + data.
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/backend/sdl/x11_desktop.h"
#include "platform/services/clipboard_offer.h"
#include "platform/services/globalmem.h"
#include "platform/services/services.h"
#include "platform/wingdi.h"

namespace vplat {
namespace {

constexpr UINT kFirstRegistered = 0xC000;

struct Clipboard {
    bool open = false;
    HWND openBy = nullptr;
    HWND owner = nullptr;
    std::map<UINT, HANDLE> data;  // in the order formats were set
    std::vector<UINT> order;
    std::vector<std::string> names;  // registered formats, from 0xC000
    bool pushedText = false;         // the system clipboard holds the text we gave it
    std::string pushed;              // that text, UTF-8
    bool changed = false;            // set while open: the shared file is written at close
    uint32_t serial = 0;             // of the shared file we wrote last
    uint64_t seen = 0;               // writer and serial of the shared file taken last
    uint64_t refused = 0;            // those of the shared file last found to come from another server
};

constexpr uint32_t kSharedVersion = 2;
constexpr size_t kMaxShared = 256u << 20;

Clipboard& board()
{
    // Never destroyed: what is on the clipboard at exit stays reachable.
    static auto* c = new Clipboard;
    return *c;
}

bool systemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

void release(UINT format, HANDLE h)
{
    if (!h)
        return;
    if (format == CF_BITMAP || format == CF_PALETTE) {
        DeleteObject(h);
    } else if (isGlobalBlock(h)) {
        GlobalFree(h);
    }
}

void clearAll(Clipboard& c)
{
    for (auto& [format, h] : c.data)
        release(format, h);
    c.data.clear();
    c.order.clear();
}

void put(Clipboard& c, UINT format, HANDLE h)
{
    auto it = c.data.find(format);
    if (it != c.data.end()) {
        if (it->second != h)
            release(format, it->second);
        it->second = h;
        return;
    }
    c.data[format] = h;
    c.order.push_back(format);
}

std::string textOfBlock(HANDLE h)
{
    const SIZE_T size = GlobalSize(h);
    const auto* p = static_cast<const char*>(GlobalLock(h));
    if (!p)
        return {};
    size_t n = 0;
    while (n < size && p[n] != '\0')
        ++n;  // a block without a zero ends with the block
    std::string text(p, n);
    GlobalUnlock(h);
    return text;
}

void pushText(Clipboard& c, HANDLE h)
{
    std::string text = textOfBlock(h), lf;
    lf.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf += text[i];
    c.pushed = cp1252ToUtf8(lf);
    c.pushedText = SDL_SetClipboardText(c.pushed.c_str()) == 0;
}

std::string currentSystemText()
{
    char* raw = SDL_GetClipboardText();
    std::string text = raw ? raw : "";
    SDL_free(raw);
    return text;
}

// Adds the system clipboard's text (UTF-8) as CF_TEXT beside what the clipboard holds.
void addSystemText(Clipboard& c, const std::string& utf8)
{
    std::string text;
    for (char ch : utf8ToCp1252(utf8)) {
        if (ch == '\n')
            text += '\r';
        text += ch;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    if (!h)
        return;
    std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    put(c, CF_TEXT, h);
    c.pushed = utf8;
    c.pushedText = true;
}

// When another program put text on the system clipboard since we last wrote
// it, our formats are stale: the clipboard now holds that text only.
void pullText(Clipboard& c)
{
    if (!systemClipboard() || !SDL_HasClipboardText())
        return;
    const std::string utf8 = currentSystemText();
    if (c.pushedText && utf8 == c.pushed)
        return;
    if (c.data.count(CF_TEXT) && !c.pushedText)
        return;  // our text never reached the system; keep ours
    clearAll(c);
    c.owner = nullptr;
    addSystemText(c, utf8);
}

std::string sharedPath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/')
        return std::string(runtime) + "/velmora-clipboard";
    return "/tmp/velmora-clipboard-" + std::to_string(getuid());
}

// Offers the registered formats to the other processes.
void writeShared(Clipboard& c)
{
    ClipboardOffer offer;
    offer.pid = static_cast<uint32_t>(getpid());
    c.serial = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
    offer.serial = c.serial;
    placeClipboardOffer(&offer);
    offer.text = currentSystemText();
    for (UINT format : c.order) {
        if (format < kFirstRegistered || format - kFirstRegistered >= c.names.size())
            continue;
        HANDLE h = c.data[format];
        if (!h || !isGlobalBlock(h))
            continue;
        const SIZE_T size = GlobalSize(h);
        if (size > kMaxShared)
            continue;
        offer.formats.emplace_back(c.names[format - kFirstRegistered],
                                   std::string(static_cast<const char*>(GlobalLock(h)), size));
        GlobalUnlock(h);
    }
    const std::string out = encodeClipboardOffer(offer);
    const std::string path = sharedPath(), temp = path + "." + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const bool ok = write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
    close(fd);
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
        unlink(temp.c_str());
}

// Takes the formats another process offered, when they are still current.
// Everything read is checked: a damaged file is ignored.
void pullShared(Clipboard& c)
{
    if (!systemClipboard())
        return;
    const int fd = open(sharedPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    std::string bytes;
    if (fstat(fd, &st) == 0 && st.st_size > 0 && static_cast<size_t>(st.st_size) <= kMaxShared + 65536) {
        bytes.resize(static_cast<size_t>(st.st_size));
        if (read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            bytes.clear();
    }
    close(fd);
    ClipboardOffer offer;
    if (!decodeClipboardOffer(bytes, &offer))
        return;
    if (offer.pid == static_cast<uint32_t>(getpid()) && offer.serial == c.serial)
        return;  // our own offer
    const uint64_t id = (static_cast<uint64_t>(offer.pid) << 32) | offer.serial;
    if (id == c.seen || id == c.refused || offer.text != currentSystemText())
        return;  // seen, refused, or something was copied since
    // The same text proves nothing on another server, whose clipboard may
    // well be as empty as the writer's was.
    ClipboardOffer here;
    if (!placeClipboardOffer(&here))
        return;  // no server to ask now: nothing is taken, nor refused for good
    if (here.display != offer.display || here.server != offer.server) {
        c.refused = id;
        return;
    }
    c.seen = id;
    clearAll(c);
    c.owner = nullptr;
    for (const auto& [name, data] : offer.formats) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, data.size());
        if (!h)
            return;
        if (!data.empty())
            std::memcpy(GlobalLock(h), data.data(), data.size());
        GlobalUnlock(h);
        put(c, RegisterClipboardFormat(name.c_str()), h);
    }
    c.pushed = offer.text;
    c.pushedText = true;
    if (!offer.text.empty())
        addSystemText(c, offer.text);
}

void sync(Clipboard& c)
{
    pullText(c);
    pullShared(c);
}

bool requireOpen(const Clipboard& c)
{
    if (!c.open)
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return c.open;
}

}  // namespace

std::string encodeClipboardOffer(const ClipboardOffer& offer)
{
    auto u32 = [](std::string& out, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>(v >> (8 * i));
    };
    std::string out = "VCLP";
    u32(out, kSharedVersion);
    u32(out, offer.pid);
    u32(out, offer.serial);
    for (const std::string* field : {&offer.display, &offer.server, &offer.text}) {
        u32(out, static_cast<uint32_t>(field->size()));
        out += *field;
    }
    std::string formats;
    uint32_t count = 0;
    for (const auto& [name, data] : offer.formats) {
        if (name.empty() || name.size() > 255)
            continue;
        formats += static_cast<char>(name.size());
        formats += '\0';
        formats += name;
        u32(formats, static_cast<uint32_t>(data.size()));
        formats += data;
        ++count;
    }
    u32(out, count);
    return out + formats;
}

bool decodeClipboardOffer(const std::string& bytes, ClipboardOffer* offer)
{
    size_t at = 0;
    auto u32 = [&](uint32_t& v) {
        if (bytes.size() - at < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        at += 4;
        return true;
    };
    uint32_t version, count;
    if (bytes.size() < 4 || bytes.compare(0, 4, "VCLP") != 0)
        return false;
    at = 4;
    if (!u32(version) || version != kSharedVersion || !u32(offer->pid) || !u32(offer->serial))
        return false;
    for (std::string* field : {&offer->display, &offer->server, &offer->text}) {
        uint32_t length;
        if (!u32(length) || bytes.size() - at < length)
            return false;
        *field = bytes.substr(at, length);
        at += length;
    }
    if (!u32(count) || count > 1000)
        return false;
    offer->formats.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes.size() - at < 2)
            return false;
        const size_t nameLength =
            static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
        at += 2;
        if (nameLength == 0 || nameLength > 255 || bytes.size() - at < nameLength)
            return false;
        std::string name = bytes.substr(at, nameLength);
        at += nameLength;
        uint32_t size;
        if (!u32(size) || bytes.size() - at < size)
            return false;
        offer->formats.emplace_back(std::move(name), bytes.substr(at, size));
        at += size;
    }
    return at == bytes.size();
}

bool placeClipboardOffer(ClipboardOffer* offer)
{
    const x11::ServerIdentity here = x11::serverIdentity();
    offer->display = here.display;
    offer->server = here.token;
    return !here.token.empty();
}

}  // namespace vplat

using namespace vplat;

VEXTERN_C_BEGIN

UINT RegisterClipboardFormat(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Clipboard& c = board();
    for (size_t i = 0; i < c.names.size(); ++i)
        if (equalNoCase(c.names[i], name))
            return static_cast<UINT>(kFirstRegistered + i);
    if (c.names.size() >= 0x3FFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    c.names.emplace_back(name);
    return static_cast<UINT>(kFirstRegistered + c.names.size() - 1);
}

int GetClipboardFormatName(UINT format, LPSTR name, int size)
{
    Clipboard& c = board();
    if (format < kFirstRegistered || format - kFirstRegistered >= c.names.size() || !name || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string& n = c.names[format - kFirstRegistered];
    const size_t len = n.size() < static_cast<size_t>(size - 1) ? n.size() : static_cast<size_t>(size - 1);
    std::memcpy(name, n.data(), len);
    name[len] = '\0';
    return static_cast<int>(len);
}

BOOL OpenClipboard(HWND owner)
{
    Clipboard& c = board();
    if (c.open) {
        if (c.openBy == owner)
            return TRUE;  // already ours: nothing changes
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.openBy = owner;
    c.changed = false;
    sync(c);
    return TRUE;
}

BOOL CloseClipboard(void)
{
    Clipboard& c = board();
    if (!requireOpen(c))
        return FALSE;
    c.open = false;
    c.openBy = nullptr;
    if (c.changed && systemClipboard())
        writeShared(c);
    c.changed = false;
    return TRUE;
}

BOOL EmptyClipboard(void)
{
    Clipboard& c = board();
    if (!requireOpen(c))
        return FALSE;
    clearAll(c);
    c.owner = c.openBy;
    c.changed = true;
    // Taking the system clipboard too, so that older text of another program
    // does not come back over what we put here next.
    c.pushed.clear();
    c.pushedText = systemClipboard() && SDL_SetClipboardText("") == 0;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    Clipboard& c = board();
    if (!requireOpen(c))
        return nullptr;
    if (format == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool gdi = format == CF_BITMAP || format == CF_PALETTE;
    if (data && !gdi && !isGlobalBlock(data)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    put(c, format, data);
    c.changed = true;
    if (format == CF_TEXT && data && systemClipboard())
        pushText(c, data);
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    Clipboard& c = board();
    if (!requireOpen(c))
        return nullptr;
    auto it = c.data.find(format);
    return it == c.data.end() ? nullptr : it->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& c = board();
    if (!c.open)
        sync(c);
    return c.data.count(format) ? TRUE : FALSE;
}

VEXTERN_C_END
