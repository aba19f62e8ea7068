// Text: logical fonts resolved through fontconfig to installed TrueType faces
// of the same metrics as the classic faces, glyphs rendered by FreeType
// without anti-aliasing (pictures stay exact), Windows-1252 text, text
// alignment and escapement, extents and metrics, DrawText and font enumeration.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "platform/gdi/shapes.h"

namespace vplat::gdi {

struct Glyph {
    int left = 0, top = 0, width = 0, height = 0;
    int advance = 0;            // pixels
    std::vector<uint8_t> bits;  // one byte per pixel, 1 = ink
};

struct FontFace {
    FT_Face face = nullptr;
    int em = 12;
    int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
    int aveWidth = 0, maxWidth = 0;
    int underlinePos = 0, underlineThick = 1;  // below the baseline, pixels
    int strikePos = 0;                         // above the baseline
    bool fixedPitch = false;
    std::string family;
    std::map<FT_UInt, Glyph> glyphs;  // unrotated glyphs
    ~FontFace()
    {
        if (face)
            FT_Done_Face(face);
    }
};

namespace {

FT_Library ftLibrary()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

// Windows-1252 bytes 0x80..0x9F; the other bytes are their own code points.
const uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Fontconfig is started once and finished at exit, so that nothing of it
// outlives the process as a leak.
void fontconfigReady()
{
    static const bool ready = [] {
        FcInit();
        std::atexit([] { FcFini(); });
        return true;
    }();
    (void)ready;
}

uint32_t codePoint(unsigned char c) { return (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : c; }

std::string lower(const char* s)
{
    std::string r;
    for (; s && *s; ++s)
        r += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    return r;
}

// Classic faces map to installed faces with the same metrics.
std::string mappedFamily(const char* face)
{
    std::string f = lower(face);
    if (f.empty() || f == "arial" || f == "ms sans serif" || f == "helvetica" || f == "system" || f == "ms shell dlg" ||
        f == "tahoma" || f == "microsoft sans serif")
        return "Liberation Sans";
    if (f == "times new roman" || f == "times" || f == "ms serif")
        return "Liberation Serif";
    if (f == "courier new" || f == "courier" || f == "fixedsys" || f == "terminal" || f == "lucida console")
        return "Liberation Mono";
    if (f == "small fonts")
        return "Liberation Sans Narrow";
    if (f == "arial narrow")
        return "Liberation Sans Narrow";
    return face;
}

struct FaceFile {
    std::string path;
    int index = 0;
    std::string family;
};

// Finds the file of a family with weight and slant; DejaVu Sans when the
// family is not installed.
FaceFile findFaceFile(const std::string& family, bool bold, bool italic)
{
    static std::map<std::tuple<std::string, bool, bool>, FaceFile> cache;
    auto key = std::make_tuple(family, bold, italic);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    FaceFile out;
    fontconfigReady();
    for (const std::string& fam : {family, std::string("DejaVu Sans")}) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* m = FcFontMatch(nullptr, pat, &res);
        FcPatternDestroy(pat);
        if (!m)
            continue;
        FcChar8* file = nullptr;
        FcChar8* got = nullptr;
        int index = 0;
        bool ok = FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch;
        FcPatternGetInteger(m, FC_INDEX, 0, &index);
        FcPatternGetString(m, FC_FAMILY, 0, &got);
        std::string gotFamily = got ? reinterpret_cast<const char*>(got) : "";
        // Fontconfig always answers something: accept it only for the family asked.
        bool sameFamily = lower(gotFamily.c_str()) == lower(fam.c_str());
        if (ok && (sameFamily || fam == "DejaVu Sans")) {
            out.path = reinterpret_cast<const char*>(file);
            out.index = index;
            out.family = gotFamily;
        }
        FcPatternDestroy(m);
        if (!out.path.empty())
            break;
    }
    cache[key] = out;
    return out;
}

int scaleUnits(long v, int em, int upem) { return static_cast<int>(std::lround(static_cast<double>(v) * em / upem)); }

std::shared_ptr<FontFace> openFace(const LOGFONT& lf)
{
    static std::map<std::tuple<std::string, int, int, int>, std::weak_ptr<FontFace>> cache;
    FT_Library lib = ftLibrary();
    if (!lib)
        return nullptr;
    bool bold = lf.lfWeight >= 600;
    FaceFile ff = findFaceFile(mappedFamily(lf.lfFaceName), bold, lf.lfItalic != 0);
    if (ff.path.empty())
        return nullptr;
    FT_Face probe = nullptr;
    // Size: negative heights are the em size, positive ones the cell height.
    int h = lf.lfHeight;
    auto key0 = std::make_tuple(ff.path, ff.index, h, static_cast<int>(lf.lfWidth));
    auto cached = cache[key0].lock();
    if (cached)
        return cached;
    if (FT_New_Face(lib, ff.path.c_str(), ff.index, &probe) != 0)
        return nullptr;
    auto f = std::make_shared<FontFace>();
    f->face = probe;
    f->family = ff.family;
    int upem = probe->units_per_EM ? probe->units_per_EM : 2048;
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(probe, FT_SFNT_OS2));
    long winAsc = os2 ? os2->usWinAscent : probe->ascender;
    long winDesc = os2 ? os2->usWinDescent : -probe->descender;
    if (winAsc + winDesc <= 0)
        winAsc = upem, winDesc = 0;
    int em;
    if (h < 0)
        em = -h;
    else if (h > 0)
        em = static_cast<int>(std::lround(static_cast<double>(h) * upem / (winAsc + winDesc)));
    else
        em = 12;
    em = std::clamp(em, 1, 2000);
    f->em = em;
    int emX = em;
    if (lf.lfWidth > 0 && os2 && os2->xAvgCharWidth > 0) {
        emX = static_cast<int>(std::lround(static_cast<double>(lf.lfWidth) * upem / os2->xAvgCharWidth));
        emX = std::clamp(emX, 1, 4000);
    }
    FT_Set_Pixel_Sizes(probe, static_cast<FT_UInt>(emX), static_cast<FT_UInt>(em));
    f->ascent = scaleUnits(winAsc, em, upem);
    f->descent = scaleUnits(winDesc, em, upem);
    if (h > 0 && f->ascent + f->descent != h)
        f->descent = h - f->ascent;  // the cell height asked
    f->internalLeading = std::max(0, f->ascent + f->descent - em);
    long hheaLine = probe->height;
    f->externalLeading = std::max(0, scaleUnits(hheaLine - (winAsc + winDesc), em, upem));
    f->aveWidth = os2 && os2->xAvgCharWidth > 0 ? scaleUnits(os2->xAvgCharWidth, emX, upem) : em / 2;
    f->maxWidth = scaleUnits(probe->max_advance_width, emX, upem);
    f->underlinePos = std::max(1, -scaleUnits(probe->underline_position, em, upem));
    f->underlineThick = std::max(1, scaleUnits(probe->underline_thickness, em, upem));
    f->strikePos = os2 ? scaleUnits(os2->yStrikeoutPosition, em, upem) : em / 3;
    f->fixedPitch = FT_IS_FIXED_WIDTH(probe);
    cache[key0] = f;
    return f;
}

FontFace* faceOf(DcObj& dc)
{
    FontObj* font = dc.s.font.get();
    if (!font)
        return nullptr;
    if (!font->face)
        font->face = openFace(font->lf);
    return font->face.get();
}

void renderInto(FT_GlyphSlot slot, Glyph* g)
{
    const FT_Bitmap& b = slot->bitmap;
    g->left = slot->bitmap_left;
    g->top = slot->bitmap_top;
    g->width = static_cast<int>(b.width);
    g->height = static_cast<int>(b.rows);
    g->bits.assign(static_cast<size_t>(g->width) * g->height, 0);
    for (int y = 0; y < g->height; ++y) {
        const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
        for (int x = 0; x < g->width; ++x) {
            bool on = b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) : row[x] >= 128;
            g->bits[static_cast<size_t>(y) * g->width + x] = on ? 1 : 0;
        }
    }
}

const Glyph* glyphOf(FontFace& f, unsigned char c)
{
    FT_UInt gi = FT_Get_Char_Index(f.face, codePoint(c));
    auto it = f.glyphs.find(gi);
    if (it != f.glyphs.end())
        return &it->second;
    Glyph g;
    FT_Set_Transform(f.face, nullptr, nullptr);
    if (FT_Load_Glyph(f.face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        renderInto(f.face->glyph, &g);
        g.advance = static_cast<int>((f.face->glyph->advance.x + 32) >> 6);
    }
    return &f.glyphs.emplace(gi, std::move(g)).first->second;
}

int charAdvance(FontFace& f, unsigned char c) { return glyphOf(f, c)->advance; }

int textWidth(DcObj& dc, FontFace& f, const char* s, int n, const INT* dx)
{
    int w = 0;
    for (int i = 0; i < n; ++i)
        w += dx ? dx[i] : charAdvance(f, static_cast<unsigned char>(s[i])) + dc.s.charExtra;
    return w;
}

// Draws a string with its reference point at device (x, y) following the
// DC's alignment; returns the advance along the baseline.
int drawString(DcObj& dc, FontFace& f, int x, int y, const char* s, int n, const INT* dx, const RECT* clipDev,
               bool opaqueBackground)
{
    const FontObj& font = *dc.s.font;
    double ang = font.lf.lfEscapement / 10.0 * M_PI / 180.0;
    double ux = std::cos(ang), uy = -std::sin(ang);  // along the baseline
    double vx = -uy, vy = ux;                        // downwards from the baseline
    int W = textWidth(dc, f, s, n, dx);
    UINT al = dc.s.align;
    double along = 0, down = 0;
    if ((al & TA_CENTER) == TA_CENTER)
        along = -W / 2.0;
    else if (al & TA_RIGHT)
        along = -W;
    if ((al & TA_BASELINE) == TA_BASELINE)
        down = 0;
    else if (al & TA_BOTTOM)
        down = -f.descent;
    else
        down = f.ascent;
    double bx = x + ux * along + vx * down, by = y + uy * along + vy * down;  // baseline start
    auto views = viewsOf(dc);
    for (View& v : views) {
        if (clipDev) {
            Region c(clipDev->left + v.dx, clipDev->top + v.dy, clipDev->right + v.dx, clipDev->bottom + v.dy);
            v.clip.intersect(c);
            v.finish();
        }
        uint32_t fg = physFromRgb(v.t, resolveColor(dc, dc.s.text));
        if (opaqueBackground) {
            auto corner = [&](double a, double d) {
                return PointF{bx + ux * a + vx * d + v.dx, by + uy * a + vy * d + v.dy};
            };
            // Whole pixels: the box starts on the pixel grid as the glyphs do.
            std::vector<std::vector<PointF>> box{
                {corner(0, -f.ascent), corner(W, -f.ascent), corner(W, f.descent), corner(0, f.descent)}};
            for (auto& p : box[0])
                p = {std::floor(p.x + 0.5), std::floor(p.y + 0.5)};
            Region bg = polygonRegionF(box, WINDING);
            bg.offset(-v.dx, -v.dy);
            paintRegion(v, bg, solidSource(v.t, resolveColor(dc, dc.s.bk)), R2_COPYPEN);
        }
        double pen = 0;
        for (int i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            double px = bx + ux * pen, py = by + uy * pen;
            int ox = static_cast<int>(std::lround(px)) + v.dx, oy = static_cast<int>(std::lround(py)) + v.dy;
            Glyph rotated;
            const Glyph* g;
            if (font.lf.lfEscapement % 3600 == 0) {
                g = glyphOf(f, c);
            } else {
                FT_Matrix m{static_cast<FT_Fixed>(std::lround(std::cos(ang) * 65536)),
                            static_cast<FT_Fixed>(std::lround(-std::sin(ang) * 65536)),
                            static_cast<FT_Fixed>(std::lround(std::sin(ang) * 65536)),
                            static_cast<FT_Fixed>(std::lround(std::cos(ang) * 65536))};
                FT_Set_Transform(f.face, &m, nullptr);
                FT_UInt gi = FT_Get_Char_Index(f.face, codePoint(c));
                if (FT_Load_Glyph(f.face, gi, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0)
                    renderInto(f.face->glyph, &rotated);
                FT_Set_Transform(f.face, nullptr, nullptr);
                g = &rotated;
            }
            for (int gy = 0; gy < g->height; ++gy)
                for (int gx = 0; gx < g->width; ++gx)
                    if (g->bits[static_cast<size_t>(gy) * g->width + gx])
                        plot(v, ox + g->left + gx, oy - g->top + gy, fg, R2_COPYPEN);
            pen += dx ? dx[i] : charAdvance(f, c) + dc.s.charExtra;
        }
        // Underline and strike-out run along the baseline over the whole advance.
        auto bar = [&](double d0, double d1) {
            auto corner = [&](double a, double d) {
                return PointF{bx + ux * a + vx * d + v.dx, by + uy * a + vy * d + v.dy};
            };
            std::vector<std::vector<PointF>> poly{{corner(0, d0), corner(W, d0), corner(W, d1), corner(0, d1)}};
            if (font.lf.lfEscapement % 3600 == 0)
                for (auto& p : poly[0])
                    p = {std::floor(p.x + 0.5), std::floor(p.y + 0.5)};
            Region r = polygonRegionF(poly, WINDING);
            r.offset(-v.dx, -v.dy);
            paintRegion(v, r, solidSource(v.t, resolveColor(dc, dc.s.text)), R2_COPYPEN);
        };
        if (font.lf.lfUnderline)
            bar(f.underlinePos, f.underlinePos + f.underlineThick);
        if (font.lf.lfStrikeOut)
            bar(-f.strikePos, -f.strikePos + f.underlineThick);
    }
    flushViews(views);
    return W;
}

void fillMetrics(FontFace& f, const LOGFONT& lf, TEXTMETRIC* tm)
{
    *tm = TEXTMETRIC{};
    tm->tmAscent = f.ascent;
    tm->tmDescent = f.descent;
    tm->tmHeight = f.ascent + f.descent;
    tm->tmInternalLeading = f.internalLeading;
    tm->tmExternalLeading = f.externalLeading;
    tm->tmAveCharWidth = f.aveWidth;
    tm->tmMaxCharWidth = f.maxWidth;
    tm->tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    // The "fixed pitch" bit is set for variable-pitch fonts, as it always was.
    tm->tmPitchAndFamily = static_cast<BYTE>(TMPF_TRUETYPE | TMPF_VECTOR | (f.fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                                             (lf.lfPitchAndFamily & 0xF0));
    tm->tmCharSet = ANSI_CHARSET;
}

}  // namespace

}  // namespace vplat::gdi

using namespace vplat::gdi;
using vplat::Region;

VEXTERN_C_BEGIN

VAPI HFONT CreateFontIndirect(const LOGFONT* lf)
{
    if (!lf)
        return nullptr;
    auto f = std::make_shared<FontObj>();
    f->type = OBJ_FONT;
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(addObject(f));
}

VAPI HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                      DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                      DWORD pitchAndFamily, LPCSTR face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    lf.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut ? 1 : 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

VAPI BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx)
{
    DcObj* dc = findDc(hdc);
    if (!dc || (count > 0 && !text) || count > 0x7FFFFFFF)
        return FALSE;
    FontFace* f = faceOf(*dc);
    RECT dev{};
    if (rect)
        dev = {dc->devX(rect->left), dc->devY(rect->top), dc->devX(rect->right), dc->devY(rect->bottom)};
    if (rect && (options & ETO_OPAQUE)) {
        BrushObj bk;
        bk.style = BS_SOLID;
        bk.color = dc->s.bk;
        fillRegionWithBrush(*dc, Region(dev), bk, R2_COPYPEN);
    }
    if (!f || count == 0)
        return f || count == 0 ? TRUE : FALSE;
    bool updateCp = (dc->s.align & TA_UPDATECP) != 0;
    if (updateCp)
        x = dc->s.cur.x, y = dc->s.cur.y;
    int w = drawString(*dc, *f, dc->devX(x), dc->devY(y), text, static_cast<int>(count), dx,
                       (rect && (options & ETO_CLIPPED)) ? &dev : nullptr,
                       dc->s.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE)));
    if (updateCp) {
        double ang = dc->s.font->lf.lfEscapement / 10.0 * M_PI / 180.0;
        dc->s.cur.x = x + static_cast<LONG>(std::lround(w * std::cos(ang)));
        dc->s.cur.y = y - static_cast<LONG>(std::lround(w * std::sin(ang)));
    }
    return TRUE;
}

VAPI BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    if (count < 0)
        return FALSE;
    return ExtTextOut(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

VAPI BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    FontFace* f = faceOf(*dc);
    if (!f)
        return FALSE;
    size->cx = textWidth(*dc, *f, text, count, nullptr);
    size->cy = f->ascent + f->descent;
    return TRUE;
}

VAPI BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !tm)
        return FALSE;
    FontFace* f = faceOf(*dc);
    if (!f)
        return FALSE;
    fillMetrics(*f, dc->s.font->lf, tm);
    return TRUE;
}

VEXTERN_C_END

// Helpers of DrawText, with C++ linkage.
namespace {

struct Line {
    std::string text;     // prefix characters removed
    int underlined = -1;  // index of the character after '&'
};

Line stripPrefix(const std::string& s, bool noPrefix)
{
    Line l;
    if (noPrefix) {
        l.text = s;
        return l;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            if (s[i + 1] != '&')
                l.underlined = static_cast<int>(l.text.size());
            l.text += s[++i];
        } else if (s[i] != '&') {
            l.text += s[i];
        }
    }
    return l;
}

}  // namespace

VEXTERN_C_BEGIN

VAPI int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT fmt)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !rect || !text)
        return 0;
    FontFace* f = faceOf(*dc);
    if (!f)
        return 0;
    if (count < 0)
        count = static_cast<int>(std::strlen(text));
    std::string s(text, static_cast<size_t>(count));
    if (fmt & DT_EXPANDTABS) {
        // Tab stops every eight characters, counted from each line's start.
        std::string t;
        size_t col = 0;
        for (char c : s) {
            if (c == '\t') {
                size_t n = 8 - col % 8;
                t.append(n, ' ');
                col += n;
            } else {
                t += c;
                col = (c == '\n' || c == '\r') ? 0 : col + 1;
            }
        }
        s = t;
    }
    int lineH = f->ascent + f->descent + ((fmt & DT_EXTERNALLEADING) ? f->externalLeading : 0);
    int maxW = rect->right - rect->left;
    auto width = [&](const std::string& t) {
        return textWidth(*dc, *f, t.data(), static_cast<int>(t.size()), nullptr);
    };
    // Cut into lines: at line breaks unless single-line, and at words when asked.
    std::vector<std::string> raw;
    if (fmt & DT_SINGLELINE) {
        std::string t;
        for (char c : s)
            if (c != '\r' && c != '\n')
                t += c;
        raw.push_back(t);
    } else {
        std::string cur;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                continue;
            if (s[i] == '\n' || s[i] == '\r') {
                raw.push_back(cur);
                cur.clear();
            } else {
                cur += s[i];
            }
        }
        raw.push_back(cur);
    }
    std::vector<Line> lines;
    bool noPrefix = (fmt & DT_NOPREFIX) != 0;
    for (const std::string& r : raw) {
        if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) {
            lines.push_back(stripPrefix(r, noPrefix));
            continue;
        }
        std::string cur;
        size_t i = 0;
        while (i <= r.size()) {
            size_t j = r.find(' ', i);
            if (j == std::string::npos)
                j = r.size();
            std::string word = r.substr(i, j - i);
            std::string tryLine = cur.empty() ? word : cur + " " + word;
            if (!cur.empty() && width(stripPrefix(tryLine, noPrefix).text) > maxW) {
                lines.push_back(stripPrefix(cur, noPrefix));
                cur = word;
            } else {
                cur = tryLine;
            }
            i = j + 1;
        }
        lines.push_back(stripPrefix(cur, noPrefix));
    }
    if (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        // Lines too wide lose their end to "...".
        for (Line& l : lines) {
            if (width(l.text) <= maxW)
                continue;
            while (!l.text.empty() && width(l.text + "...") > maxW)
                l.text.pop_back();
            l.text += "...";
            if (l.underlined >= static_cast<int>(l.text.size()) - 3)
                l.underlined = -1;
        }
    }
    int totalH = lineH * static_cast<int>(lines.size());
    if (fmt & DT_CALCRECT) {
        int w = 0;
        for (const Line& l : lines)
            w = std::max(w, width(l.text));
        rect->right = rect->left + w;
        rect->bottom = rect->top + totalH;
        return totalH;
    }
    int y = rect->top;
    if (fmt & DT_SINGLELINE) {
        if (fmt & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineH) / 2;
        else if (fmt & DT_BOTTOM)
            y = rect->bottom - lineH;
    }
    UINT oldAlign = dc->s.align;
    dc->s.align = TA_LEFT | TA_TOP;
    LONG esc = dc->s.font->lf.lfEscapement;
    dc->s.font->lf.lfEscapement = 0;  // DrawText lays text out horizontally
    for (const Line& l : lines) {
        int w = width(l.text);
        int x = rect->left;
        if (fmt & DT_CENTER)
            x = rect->left + (maxW - w) / 2;
        else if (fmt & DT_RIGHT)
            x = rect->right - w;
        UINT opts = (fmt & DT_NOCLIP) ? 0u : static_cast<UINT>(ETO_CLIPPED);
        ExtTextOut(hdc, x, y, opts, rect, l.text.data(), static_cast<UINT>(l.text.size()), nullptr);
        if (l.underlined >= 0 && !(fmt & DT_HIDEPREFIX) && l.underlined < static_cast<int>(l.text.size())) {
            int ux = x + width(l.text.substr(0, static_cast<size_t>(l.underlined)));
            int uw = charAdvance(*f, static_cast<unsigned char>(l.text[static_cast<size_t>(l.underlined)]));
            BrushObj ink;
            ink.style = BS_SOLID;
            ink.color = dc->s.text;
            int uy = y + f->ascent + 1;
            Region bar(dc->devX(ux), dc->devY(uy), dc->devX(int64_t(ux) + uw), dc->devY(int64_t(uy) + 1));
            if (!(fmt & DT_NOCLIP))
                bar.intersect(
                    Region(dc->devX(rect->left), dc->devY(rect->top), dc->devX(rect->right), dc->devY(rect->bottom)));
            fillRegionWithBrush(*dc, bar, ink, R2_COPYPEN);
        }
        y += lineH;
    }
    dc->s.font->lf.lfEscapement = esc;
    dc->s.align = oldAlign;
    if (fmt & DT_SINGLELINE) {
        if (fmt & DT_VCENTER)
            return (rect->bottom - rect->top + lineH) / 2;
        if (fmt & DT_BOTTOM)
            return rect->bottom - rect->top;
    }
    return totalH;
}

VAPI int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM lParam)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !proc)
        return 0;
    fontconfigReady();
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    std::vector<std::string> names;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* fam = nullptr;
            FcChar8* fmtName = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch)
                continue;
            if (FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &fmtName) == FcResultMatch &&
                std::strcmp(reinterpret_cast<const char*>(fmtName), "TrueType") != 0)
                continue;
            std::string n = reinterpret_cast<const char*>(fam);
            if (n.size() >= LF_FACESIZE)
                continue;
            if (family && lower(family) != lower(n.c_str()))
                continue;
            names.push_back(n);
        }
        FcFontSetDestroy(set);
    }
    // The classic faces exist wherever their stand-ins are installed.
    for (const char* classic : {"Arial", "Courier New", "MS Sans Serif", "Small Fonts", "Times New Roman"}) {
        if (family && lower(family) != lower(classic))
            continue;
        std::string target = mappedFamily(classic);
        FaceFile ff = findFaceFile(target, false, false);
        if (!ff.path.empty() && lower(ff.family.c_str()) == lower(target.c_str()))
            names.push_back(classic);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    int result = 1;
    for (const std::string& n : names) {
        LOGFONT lf{};
        lf.lfHeight = -12;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        std::strncpy(lf.lfFaceName, n.c_str(), LF_FACESIZE - 1);
        TEXTMETRIC tm{};
        if (auto face = openFace(lf))
            fillMetrics(*face, lf, &tm);
        result = proc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
        if (!result)
            break;
    }
    return result;
}

VEXTERN_C_END
