// Hatch patterns: reads "VelmoraF.pat" into a growing array of Motif records
// and finds a pattern by name. The reader never trusts the file: lines are
// cut to a fixed buffer, counts are capped and numbers are checked.
#include "dimensions/motif.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "model/utils.h"

#include "dimensions/cotationdraw.h"

Motif* pMotif = nullptr;
int iNbMotif = 0;

namespace {

int iLastError = MOTIF_OK;

int Fail(int error)
{
    iLastError = error;
    InvariantBox("motif.cpp", error);
    return 0;
}

// atof, except that values a drawing cannot use (inf, nan) read as 0.
float ReadNumber(const char* text)
{
    double v = std::atof(text);
    if (!std::isfinite(v) || std::fabs(v) > 1e30)
        return 0.0f;
    return static_cast<float>(v);
}

// Cuts the text at the next comma: returns the text after it, or null when
// there is none (the field then runs to the end).
char* CutField(char* field)
{
    char* comma = std::strchr(field, ',');
    if (!comma)
        return nullptr;
    *comma = 0;
    return comma + 1;
}

// The array is sized in powers of two so that a long file is not copied once
// per pattern; the capacity follows from the count alone, which holds because
// only this module allocates pattern arrays.
size_t Capacity(int count)
{
    size_t c = 1;
    while (c < static_cast<size_t>(count))
        c <<= 1;
    return count == 0 ? 0 : c;
}

int AddPattern(Motif** patterns, int* count, const char* name)
{
    if (*count >= MOTIF_MAX_PATTERN)
        return Fail(MOTIF_ERR_TOO_MANY);
    if (static_cast<size_t>(*count) == Capacity(*count)) {
        void* grown = std::realloc(*patterns, Capacity(*count + 1) * sizeof(Motif));
        if (!grown)
            return Fail(MOTIF_ERR_TOO_MANY);
        *patterns = static_cast<Motif*>(grown);
    }
    Motif* m = &(*patterns)[*count];
    std::memset(m, 0, sizeof *m);
    size_t n = std::strcspn(name, ",");
    if (n > MOTIF_NAME_SIZE - 1)
        n = MOTIF_NAME_SIZE - 1;
    std::memcpy(m->szName, name, n);
    ++*count;
    return 1;
}

int AddFamily(Motif* m, char* text)
{
    if (m->iNbLine >= MOTIF_MAX_LINE)
        return 1;  // a pattern keeps its first families; the rest is ignored
    char* x0 = CutField(text);
    if (!x0)
        return Fail(MOTIF_ERR_NO_ANGLE);
    char* y0 = CutField(x0);
    if (!y0)
        return Fail(MOTIF_ERR_NO_X0);
    char* dx = CutField(y0);
    if (!dx)
        return Fail(MOTIF_ERR_NO_Y0);
    char* dy = CutField(dx);
    if (!dy)
        return Fail(MOTIF_ERR_NO_DX);
    char* dash = CutField(dy);

    MotifLine* l = &m->line[m->iNbLine];
    std::memset(l, 0, sizeof *l);
    l->flAngle = ReadNumber(text);
    l->flX0 = ReadNumber(x0);
    l->flY0 = ReadNumber(y0);
    l->flDx = ReadNumber(dx);
    l->flDy = std::fabs(ReadNumber(dy));
    while (dash && l->iNbDash < MOTIF_MAX_DASH) {
        char* next = CutField(dash);
        if (*dash == 0 && !next)
            break;  // a trailing comma adds no dash
        l->flDash[l->iNbDash++] = ReadNumber(dash);
        dash = next;
    }
    ++m->iNbLine;
    return 1;
}

int Parse(const char* data, long size, Motif** patterns, int* count)
{
    char text[MOTIF_MAX_TEXT + 1];
    int length = 0;
    bool comment = false, header = false;
    for (long i = 0; i < size; ++i) {
        char c = data[i];
        // LF ends a line as CR does, so files with either line end read the
        // same; the LF of a CR LF pair then ends an empty line.
        bool end = c == '\r' || c == '\n';
        if (comment && !end) {
        } else if (end) {
        } else if (!header && c == ' ') {
        } else if (length == 0 && !header && c == ';') {
            comment = true;
        } else if (length == 0 && !header && c == '*') {
            header = true;
        } else if (length < MOTIF_MAX_TEXT) {
            text[length++] = c;
        }
        if (!end && i != size - 1)
            continue;

        text[length] = 0;
        if (comment) {
        } else if (header) {
            if (!AddPattern(patterns, count, text))
                return 0;
        } else if (length > 0) {
            if (*count == 0)
                return Fail(MOTIF_ERR_NO_HEADER);
            if (!AddFamily(&(*patterns)[*count - 1], text))
                return 0;
        }
        comment = header = false;
        length = 0;
    }
    return 1;
}

}  // namespace

int Motif_ReadFile(const char* path, Motif** patterns, int* count)
{
    iLastError = MOTIF_OK;
    if (!path || !patterns || !count)
        return 0;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    int result = 0;
    char* data = nullptr;
    if (size > MOTIF_MAX_FILE) {
        Fail(MOTIF_ERR_TOO_LARGE);
    } else if (size > 0 && std::fseek(file, 0, SEEK_SET) == 0 &&
               (data = static_cast<char*>(std::malloc(static_cast<size_t>(size))))) {
        size_t got = std::fread(data, 1, static_cast<size_t>(size), file);
        if (got == 0 && std::ferror(file))
            result = 0;
        else if (got < static_cast<size_t>(size))
            Fail(MOTIF_ERR_SHORT_READ);
        else
            result = Parse(data, size, patterns, count);
    }
    std::free(data);
    std::fclose(file);
    return result;
}

int Motif_GetLastError(void) { return iLastError; }

void Motif_Free(Motif** patterns, int* count)
{
    if (patterns) {
        std::free(*patterns);
        *patterns = nullptr;
    }
    if (count)
        *count = 0;
}

int Motif_FindPosWithName(const char* name)
{
    if (!name)
        return 0;
    for (int i = 0; i < iNbMotif; ++i)
        if (strcasecmp(pMotif[i].szName, name) == 0)
            return i;
    return 0;
}

int Motif_LoadProgramPatterns(void)
{
    if (pMotif && iNbMotif > 0)
        return 1;
    char folder[MAX_PATH] = "";
    if (!GetProgramFolder(folder))
        return 0;
    char path[MAX_PATH + 32];
    std::snprintf(path, sizeof path, "%s/VelmoraF.pat", folder);
    return Motif_ReadFile(path, &pMotif, &iNbMotif);
}

int Motif_DrawPattern(HDC dc, Layer* layer, const int32_t* entries, int count, const Motif* motif, float angle,
                      float scale, int colour, float width, int flags, const RECT* clip, float originX, float originY)
{
    if (!(scale > 0.0f) || !std::isfinite(scale) || !motif)
        return 0;
    const int families = motif->iNbLine < MOTIF_MAX_LINE ? motif->iNbLine : MOTIF_MAX_LINE;
    for (int i = 0; i < families; ++i) {
        const MotifLine& m = motif->line[i];
        const float a = m.flAngle * 3.14159265358979f / 180.0f;
        const float c = std::cos(a), s = std::sin(a);
        float dashes[MOTIF_MAX_DASH];
        const int n = m.iNbDash < MOTIF_MAX_DASH ? (m.iNbDash > 0 ? m.iNbDash : 0) : MOTIF_MAX_DASH;
        for (int k = 0; k < n; ++k)
            dashes[k] = scale * m.flDash[k];
        LineStyle record;
        Cotation_SetHatchRecord(&record, dashes, n, scale * (c * m.flX0 + s * m.flY0),
                                scale * (s * m.flX0 - c * m.flY0), scale * m.flDx);
        Cotation_DrawHatchLines(dc, layer, entries, count, angle + m.flAngle, scale * m.flDy, colour, width, &record,
                                flags, clip, originX, originY);
    }
    return 1;
}
