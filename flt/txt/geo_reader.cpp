// Point files: one x, y, z triple per line, read as loose nodes of the
// current layer, and recognised by the shape of their first two lines. A
// file that holds no point at all is refused.
#include <cmath>
#include <cstdlib>

#include "platform/winsvc.h"

#include "flt/txt/txt_filter.h"

namespace {

// The bytes of a file as the C library's text mode hands them over: a CR LF
// pair arrives as one LF.
class TextFile {
  public:
    explicit TextFile(const char* path)
        : file_(path ? CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                     : INVALID_HANDLE_VALUE)
    {
    }
    ~TextFile()
    {
        if (file_ != INVALID_HANDLE_VALUE)
            CloseHandle(file_);
    }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    bool Opened() const { return file_ != INVALID_HANDLE_VALUE; }
    // The next byte, or -1 at the end of the file (or a read that failed).
    int Get()
    {
        int c = Raw();
        if (c == '\r') {
            const int next = Raw();
            if (next == '\n')
                c = '\n';
            else if (next >= 0)
                --at_;
        }
        return c;
    }

  private:
    int Raw()
    {
        if (at_ == got_) {
            DWORD n = 0;
            if (!ReadFile(file_, buffer_, sizeof buffer_, &n, nullptr) || n == 0)
                return -1;
            got_ = n;
            at_ = 0;
        }
        return static_cast<unsigned char>(buffer_[at_++]);
    }

    HANDLE file_;
    char buffer_[4096];
    DWORD got_ = 0, at_ = 0;
};

// One line with its CR or LF; null when no line end comes within maximum
// bytes or at the end of the file (a last line without line end is not read).
char* Txt_ReadLine(char* buffer, int maximum, TextFile& file)
{
    int n = 0;
    while (n < maximum - 1) {
        const int ch = file.Get();
        if (ch < 0)
            return nullptr;
        buffer[n++] = static_cast<char>(ch);
        if (ch == '\r' || ch == '\n') {
            buffer[n] = 0;
            return buffer;
        }
    }
    return nullptr;
}

// Cuts the three fields; false when the line has not the required shape.
bool CutTriple(char* line, double out[3])
{
    char* p = line;
    for (int k = 0; k < 3; ++k) {
        while (*p == ' ')
            ++p;
        char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        const char end = *p;
        const bool ok = k < 2 ? (end == ' ' || end == '\t') : (end == '\n' || end == '\r');
        if (!ok)
            return false;
        *p = 0;
        out[k] = std::strtod(start, nullptr);
        // "nan", "inf" or a number beyond a float is no coordinate.
        if (!std::isfinite(static_cast<float>(out[k])))
            return false;
        ++p;
    }
    return true;
}

}  // namespace

extern "C" VAPI int Txt_AcceptGeo(const char* path)
{
    TextFile file(path);
    if (!file.Opened())
        return 0;
    char line[100];
    double xyz[3];
    int ok = 1;
    for (int i = 0; i < 2 && ok; ++i)
        ok = Txt_ReadLine(line, sizeof line, file) && CutTriple(line, xyz);
    return ok;
}

extern "C" VAPI int Txt_ReadGeo(const char* path)
{
    TextFile file(path);
    char line[5000];
    double xyz[3];
    int points = 0;
    while (file.Opened() && Txt_ReadLine(line, sizeof line, file) && CutTriple(line, xyz)) {
        Node_Add(pLayerCur, static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]),
                 NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        ++points;
    }
    // A file without a single point (empty, a folder, or of another kind)
    // is no point file: refused, not read as an empty model.
    if (points == 0) {
        Txt_NotForUs();
        return 0;
    }
    return 1;
}
