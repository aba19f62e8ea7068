// Point files: one x, y, z triple per line, read as loose nodes of the
// current layer, and recognised by the shape of their first two lines.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "flt/txt/txt_filter.h"

namespace {

// One line with its CR or LF; null when no line end comes within maximum
// bytes or at the end of the file (a last line without line end is not read).
char* Txt_ReadLine(char* buffer, int maximum, FILE* file)
{
    int n = 0;
    while (n < maximum - 1) {
        const int c = std::fgetc(file);
        if (c == EOF)
            return nullptr;
        int ch = c;
        // Text mode: a CR LF pair arrives as one LF.
        if (ch == '\r') {
            const int next = std::fgetc(file);
            if (next == '\n')
                ch = '\n';
            else if (next != EOF)
                std::ungetc(next, file);
        }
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
    FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return 0;
    char line[100];
    double xyz[3];
    int ok = 1;
    for (int i = 0; i < 2 && ok; ++i)
        ok = Txt_ReadLine(line, sizeof line, file) && CutTriple(line, xyz);
    std::fclose(file);
    return ok;
}

extern "C" VAPI int Txt_ReadGeo(const char* path)
{
    FILE* file = path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return 0;
    char line[5000];
    double xyz[3];
    while (Txt_ReadLine(line, sizeof line, file) && CutTriple(line, xyz))
        Node_Add(pLayerCur, static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]),
                 NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    std::fclose(file);
    return 1;
}
