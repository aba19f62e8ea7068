// Settings files of other programs ("[section]" lines followed by "key=value"
// lines) written the classic way, and file URLs of program paths for the
// programs that take a page with an anchor.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/services.h"

namespace {

// Changes one entry of an INI-style text file and builds percent-encoded file URLs. The writer
// reads the file into a list of lines, finds the section and the key's line with the small helpers
// here, edits the list in memory, writes it to a neighbouring file and renames that over the
// original. The URL builder is independent of this; no state is kept between calls.
std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r'))
        --b;
    return s.substr(a, b - a);
}

// The section a line opens, or false when it opens none.
bool sectionOf(const std::string& line, std::string* name)
{
    const std::string t = trim(line);
    // The length test comes first because front() and back() need a non-empty string. "[ Fonts ]"
    // gives "Fonts", "[]" an empty name.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return false;
    *name = trim(t.substr(1, t.size() - 2));
    return true;
}

bool keyOf(const std::string& line, std::string* key)
{
    // Only the first "=" splits, so "a=b=c" has the key "a". A commented line ";x=1" has the key
    // ";x" and so never matches "x".
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    *key = trim(line.substr(0, eq));
    return true;
}

}  // namespace

using namespace vplat;

VEXTERN_C_BEGIN

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file)
{
    // A null key or value is no error: these ask for a deletion further down.
    if (!section || !file || !*file) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = systemPath(file);
    std::vector<std::string> lines;
    {
        std::ifstream in(path, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            // Every line is written back with "\r\n"; a "\r" kept here would be doubled.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
    }
    // Where the section starts and ends, and the key's line in it.
    long start = -1, end = static_cast<long>(lines.size()), at = -1;
    for (long i = 0; i < static_cast<long>(lines.size()); ++i) {
        std::string name;
        if (sectionOf(lines[static_cast<size_t>(i)], &name)) {
            // The next header of whatever name ends the section, so a second section of the same
            // name is never looked at.
            if (start >= 0) {
                end = i;
                break;
            }
            if (equalNoCase(name, section))
                start = i;
            continue;
        }
        std::string k;
        // "at < 0" keeps the first of several equal keys; later ones stay untouched.
        if (start >= 0 && at < 0 && key && keyOf(lines[static_cast<size_t>(i)], &k) && equalNoCase(k, key))
            at = i;
    }
    const std::string entry = std::string(key ? key : "") + "=" + (value ? value : "");
    if (!key) {
        // No key: the whole section goes.
        if (start >= 0)
            lines.erase(lines.begin() + start, lines.begin() + end);
    } else if (!value) {
        if (at >= 0)
            lines.erase(lines.begin() + at);
    } else if (at >= 0) {
        lines[static_cast<size_t>(at)] = entry;
    } else if (start >= 0) {
        // After the section's last non-empty line.
        long last = end;
        // With "[A]", "x=1", "", "[B]", last drops from 3 to 2 and the entry lands before the
        // blank line. Stopping at start keeps it below the header of an empty section.
        while (last - 1 > start && trim(lines[static_cast<size_t>(last - 1)]).empty())
            --last;
        lines.insert(lines.begin() + last, entry);
    } else {
        if (!lines.empty() && !trim(lines.back()).empty())
            lines.emplace_back();
        std::string header = "[";
        header += section;
        header += ']';
        lines.push_back(std::move(header));
        lines.push_back(entry);
    }
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\r\n";
        // Buffered output may fail only when it is flushed, so the stream is tested after this.
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Taken before std::remove, which may change errno.
        setErrorFromErrno(errno);
        std::remove(temp.c_str());
        return FALSE;
    }
    return TRUE;
}

DWORD Platform_FileUrl(LPCSTR path, LPCSTR anchor, LPSTR buffer, DWORD size)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Unsigned bytes keep isalnum and the kHex index in range. A blank (0x20) becomes "%20", and a
    // "#" in the path "%23", so it can't be taken for the start of the anchor.
    for (unsigned char c : systemPath(path)) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    if (anchor && *anchor) {
        url += '#';
        url += anchor;
    }
    return copyOut(url, buffer, size);
}

VEXTERN_C_END
