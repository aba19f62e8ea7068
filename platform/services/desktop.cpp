// Document types the freedesktop way: a desktop entry that opens a file with
// the running program and a MIME package that names the document's pattern,
// both under the user's data folder and written only where none exists yet;
// nothing goes into system folders and nothing existing is overwritten.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/services/modules.h"
#include "platform/services/services.h"

namespace {

std::string dataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share";
    return {};
}

void makeFolders(const std::string& folder)
{
    for (size_t i = 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/')
            mkdir(folder.substr(0, i).c_str(), 0700);
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Writes a new file; an existing one (even one made meanwhile) is left alone.
bool writeNew(const std::string& path, const std::string& text)
{
    if (exists(path))
        return true;
    makeFolders(path.substr(0, path.find_last_of('/')));
    FILE* f = std::fopen(path.c_str(), "wx");
    if (!f)
        return exists(path);
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// An argument of an Exec line: quoted, with the characters the desktop-entry
// rules reserve inside quotes escaped, and "%" doubled.
std::string execArgument(const std::string& path)
{
    std::string out = "\"";
    for (char c : path) {
        if (c == '\\')
            out += "\\\\\\\\";  // an escaped backslash, escaped again as a value
        else if (c == '"' || c == '`' || c == '$')
            out += std::string("\\\\") + c;
        else if (c == '%')
            out += "%%";
        else
            out += c;
    }
    return out + "\"";
}

// A value of a desktop entry: no line breaks; backslashes escaped.
std::string entryValue(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n' || c == '\r')
            continue;
        if (c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::string xmlText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

bool safeName(const char* name)
{
    if (!name || !*name)
        return false;
    for (const char* p = name; *p; ++p)
        if (!(std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '_' || *p == '.'))
            return false;
    return name[0] != '.';
}

}  // namespace

VEXTERN_C_BEGIN

BOOL Platform_RegisterDocumentType(LPCSTR appId, LPCSTR appName, LPCSTR mimeType, LPCSTR pattern, LPCSTR description)
{
    using namespace vplat;
    // The identifier becomes file names: letters, digits, '-', '_' and '.' only.
    if (!safeName(appId) || !mimeType || !std::strchr(mimeType, '/') || !pattern || !*pattern) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string home = dataHome();
    if (home.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    const std::string name = cp1252ToUtf8(appName ? appName : appId);
    const std::string mime = cp1252ToUtf8(mimeType);
    const std::string entry = "[Desktop Entry]\nType=Application\nName=" + entryValue(name) +
                              "\nExec=" + execArgument(executablePath()) + " %f\nMimeType=" + entryValue(mime) +
                              ";\nTerminal=false\nCategories=Graphics;3DGraphics;\n";
    const std::string package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                "  <mime-type type=\"" +
                                xmlText(mime) +
                                "\">\n"
                                "    <comment>" +
                                xmlText(cp1252ToUtf8(description ? description : "")) +
                                "</comment>\n"
                                "    <glob pattern=\"" +
                                xmlText(cp1252ToUtf8(pattern)) +
                                "\"/>\n"
                                "  </mime-type>\n"
                                "</mime-info>\n";
    const bool ok = writeNew(home + "/applications/" + appId + ".desktop", entry) &&
                    writeNew(home + "/mime/packages/" + appId + ".xml", package);
    if (!ok)
        setErrorFromErrno(errno);
    return ok ? TRUE : FALSE;
}

VEXTERN_C_END
