// Drawing: device contexts, GDI objects, bitmaps, regions, palettes and text,
// plus the drawing helpers of the windowing side (FillRect, DrawText, DrawEdge,
// system colours, ScrollWindowEx). Classic names, numbers and record layouts.
#pragma once

#include "platform/winuser.h"

// ---- object types (GetObjectType) ------------------------------------------
enum : DWORD {
    // GetCurrentObject takes these numbers as its `type`. A memory device context has a number of
    // its own, so a test for "is this a DC" must accept both 3 and 10.
    OBJ_PEN = 1,
    OBJ_BRUSH = 2,
    OBJ_DC = 3,
    OBJ_PAL = 5,
    OBJ_FONT = 6,
    OBJ_BITMAP = 7,
    OBJ_REGION = 8,
    OBJ_MEMDC = 10,
};

// ---- stock objects ---------------------------------------------------------
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    // The same number as NULL_BRUSH, so the two names cannot both be case labels in one switch.
    HOLLOW_BRUSH = NULL_BRUSH,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    // The index 9 has no name here, so a loop from WHITE_BRUSH to DC_PEN passes over one number
    // that names no object.
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15,
    SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17,
    DC_BRUSH = 18,
    DC_PEN = 19,
};

// ---- binary raster operations ----------------------------------------------
enum : int {
    // Each value less one is a four-bit truth table, where bit 2*pen + destination gives the
    // result for that pair of bits. R2_XORPEN is 7, so the table is 6 = 0110: set where exactly
    // one of the two is set. R2_COPYPEN gives 12 = 1100, which follows the pen alone.
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

// ---- ternary raster operations ---------------------------------------------
enum : DWORD {
    // Bits 16 to 23 are a truth table indexed by 4*pattern + 2*source + destination. SRCCOPY holds
    // 0xCC = 11001100, set exactly where the source bit is set; SRCINVERT holds 0x66, source XOR
    // destination. PatBlt has no source argument, so it suits codes whose table ignores the
    // source: PATCOPY (0xF0), PATINVERT (0x5A), DSTINVERT (0x55), BLACKNESS and WHITENESS.
    // PATPAINT (0xFB) does depend on the source.
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// ---- modes -----------------------------------------------------------------
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// Used by SetPolyFillMode and as `fillMode` of the polygon regions. The modes differ where an
// outline overlaps itself: a point enclosed twice in the same direction has an even crossing
// count, so ALTERNATE leaves it out, while its winding number of 2 is not zero, so WINDING fills
// it.
enum : int { ALTERNATE = 1, WINDING = 2 };
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
// The same four numbers as the line above under second names, so a mode set by one name compares
// equal to the other.
enum : int { STRETCH_ANDSCANS = 1, STRETCH_ORSCANS = 2, STRETCH_DELETESCANS = 3, STRETCH_HALFTONE = 4 };
enum : int { MM_TEXT = 1 };
enum : int { AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2 };

// ---- pens ------------------------------------------------------------------
enum : int {
    // A pen style packs separate fields into one int: line style in the low four bits, then end
    // cap, join and pen type. PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is
    // 0x00012201, and PS_STYLE_MASK takes the 1 back out. The names worth zero (PS_SOLID,
    // PS_ENDCAP_ROUND, PS_JOIN_ROUND, PS_COSMETIC) cannot be tested with &; mask the field and
    // compare.
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_STYLE_MASK = 0x0000000F,
    PS_ENDCAP_ROUND = 0x00000000,
    PS_ENDCAP_SQUARE = 0x00000100,
    PS_ENDCAP_FLAT = 0x00000200,
    PS_JOIN_ROUND = 0x00000000,
    PS_JOIN_BEVEL = 0x00001000,
    PS_JOIN_MITER = 0x00002000,
    PS_COSMETIC = 0x00000000,
    PS_GEOMETRIC = 0x00010000,
};

// ---- brushes ---------------------------------------------------------------
enum : UINT {
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HOLLOW = BS_NULL,
    BS_HATCHED = 2,
    BS_PATTERN = 3,
    BS_DIBPATTERN = 5,
};
enum : int {
    // Zero is a real pattern here, so a hatch of 0 does not mean "no hatch"; the brush style says
    // whether there is one.
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

// ---- regions ---------------------------------------------------------------
enum : int { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
// The region and clipping functions that return an int report one of these. An empty result is
// NULLREGION, which is 1, so a test for zero catches failure only and emptiness has to be compared
// for.
#define RGN_ERROR ERROR
// Operand order matters for RGN_DIFF, which keeps the part of the first region outside the second.
// RGN_COPY takes the first region alone.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// ---- bitmaps ---------------------------------------------------------------
enum : DWORD { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };
// Says what the colour table after the header holds: RGBQUAD records, or 16-bit indices into the
// palette selected in the device context.
enum : UINT { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
constexpr DWORD CBM_INIT = 0x04;

#pragma pack(push, 1)
// Byte packing makes this match the 14 bytes at the start of a .bmp file. With normal alignment
// the DWORD after the first WORD would move from offset 2 to 4, the record would grow to 16 bytes,
// and reading a file straight into it would shift the fields.
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    // Counted from the start of the file, not from the end of the headers, so a colour table of
    // whatever length lies before it.
    DWORD bfOffBits;
} BITMAPFILEHEADER, *LPBITMAPFILEHEADER;
#pragma pack(pop)

// The members fall on their natural boundaries and add up to 40 bytes, so this record needs no
// packing to match the file layout.
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // The sign carries the row order: positive means the first row in memory is the bottom one,
    // negative means it is the top one. Take the absolute value before using it as a size.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    // May be 0 for BI_RGB, where the size follows from the rows. A row is padded to four bytes,
    // ((width * bits + 31) / 32) * 4: five pixels of 24 bits need 15 bytes and take (151 / 32) * 4
    // = 16.
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // At depths of 8 bits or less, 0 stands for the full table of 2^biBitCount colours, not for an
    // empty one.
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;

// Blue comes first, whereas a COLORREF has red in its low byte and PALETTEENTRY starts with red.
// Convert member by member; copying the bytes across swaps red and blue.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD, *LPRGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Declared with one entry but used as the start of a longer table, so sizeof(BITMAPINFO)
    // covers a single colour. A 256-colour header needs 40 + 256 * 4 = 1064 bytes. With
    // BI_BITFIELDS the three DWORD channel masks stand here.
    RGBQUAD bmiColors[1];
} BITMAPINFO, *LPBITMAPINFO;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *LPBITMAP;

typedef struct tagDIBSECTION {
    // The plain BITMAP comes first, so a GetObject call that passes only sizeof(BITMAP) reads the
    // same leading members. Passing the full size and checking the returned byte count tells a DIB
    // section from another bitmap.
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *LPDIBSECTION;

// ---- logical objects -------------------------------------------------------
typedef struct tagLOGPEN {
    UINT lopnStyle;
    // Only x is the pen width; y is not used.
    POINT lopnWidth;
    COLORREF lopnColor;
} LOGPEN, *LPLOGPEN;

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Its meaning depends on lbStyle: an HS_ number for BS_HATCHED, a bitmap handle for
    // BS_PATTERN. That is why it is as wide as a pointer.
    ULONG_PTR lbHatch;
} LOGBRUSH, *LPLOGBRUSH;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    // Also the start of a longer array: a palette of n colours needs 4 + 4 * n bytes, 1028 for 256
    // entries, and palNumEntries must agree with what was allocated.
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *LPLOGPALETTE;
enum : BYTE { PC_RESERVED = 0x01, PC_EXPLICIT = 0x02, PC_NOCOLLAPSE = 0x04 };

constexpr int LF_FACESIZE = 32;
typedef struct tagLOGFONT {
    // Negative asks for a character height, positive for a cell height that includes internal
    // leading, and 0 for a default. Ten points at 96 dots per inch is -MulDiv(10, 96, 72) = -13.
    LONG lfHeight;
    LONG lfWidth;
    // In tenths of a degree, counter-clockwise: 900 runs the text upwards.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminating zero counts, leaving 31 characters for the name.
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONT, *LPLOGFONT;

typedef struct tagTEXTMETRIC {
    // Equals tmAscent + tmDescent. Internal leading is already inside it, external leading is not,
    // so the distance between lines is tmHeight + tmExternalLeading.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRIC, *LPTEXTMETRIC;

constexpr int LF_FULLFACESIZE = 64;
typedef struct tagENUMLOGFONT {
    // Must stay the first member: the callback receives a LOGFONT pointer, and code that wants the
    // full name casts it to this larger record.
    LOGFONT elfLogFont;
    CHAR elfFullName[LF_FULLFACESIZE];
    CHAR elfStyle[LF_FACESIZE];
} ENUMLOGFONT, *LPENUMLOGFONT;
typedef TEXTMETRIC NEWTEXTMETRIC;
// Returning 0 stops the enumeration; another value asks for the next font.
typedef int (*FONTENUMPROC)(const LOGFONT*, const TEXTMETRIC*, DWORD fontType, LPARAM lParam);
enum : DWORD { RASTER_FONTTYPE = 0x0001, DEVICE_FONTTYPE = 0x0002, TRUETYPE_FONTTYPE = 0x0004 };

// Font weights, character sets, precisions and families.
enum : int {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_EXTRALIGHT = 200,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_REGULAR = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_EXTRABOLD = 800,
    FW_HEAVY = 900,
};
enum : BYTE {
    // Several groups share this enum and their numbers repeat (ANSI_CHARSET, OUT_DEFAULT_PRECIS
    // and DEFAULT_PITCH are all 0), so a value has meaning only in its own field. Pitch sits in
    // the low bits and family in the high four, and they are ORed: VARIABLE_PITCH | FF_SWISS is
    // 0x22.
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    OEM_CHARSET = 255,
    OUT_DEFAULT_PRECIS = 0,
    OUT_TT_PRECIS = 4,
    OUT_TT_ONLY_PRECIS = 7,
    CLIP_DEFAULT_PRECIS = 0,
    CLIP_LH_ANGLES = 0x10,
    DEFAULT_QUALITY = 0,
    DRAFT_QUALITY = 1,
    PROOF_QUALITY = 2,
    NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4,
    DEFAULT_PITCH = 0,
    FIXED_PITCH = 1,
    VARIABLE_PITCH = 2,
    FF_DONTCARE = 0x00,
    FF_ROMAN = 0x10,
    FF_SWISS = 0x20,
    FF_MODERN = 0x30,
    FF_SCRIPT = 0x40,
    FF_DECORATIVE = 0x50,
    // Reads the opposite of its name: in tmPitchAndFamily this bit is set for a variable-pitch
    // font and clear for a fixed one.
    TMPF_FIXED_PITCH = 0x01,
    TMPF_VECTOR = 0x02,
    TMPF_TRUETYPE = 0x04,
};

// ---- text ------------------------------------------------------------------
enum : UINT {
    // Not independent bits: TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE (24) contains
    // TA_BOTTOM (8). Mask with TA_CENTER or TA_BASELINE and compare, or centred text passes for
    // right-aligned.
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};
enum : UINT { ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004 };
enum : UINT {
    DT_TOP = 0x00000000,
    DT_LEFT = 0x00000000,
    DT_CENTER = 0x00000001,
    DT_RIGHT = 0x00000002,
    DT_VCENTER = 0x00000004,
    DT_BOTTOM = 0x00000008,
    DT_WORDBREAK = 0x00000010,
    DT_SINGLELINE = 0x00000020,
    DT_EXPANDTABS = 0x00000040,
    // Turns bits 8 to 15 of the format into the tab width, so the flags living there cannot be
    // combined with it. A width of 4 gives 0x0480, whose 0x0400 would otherwise be DT_CALCRECT.
    DT_TABSTOP = 0x00000080,
    DT_NOCLIP = 0x00000100,
    DT_EXTERNALLEADING = 0x00000200,
    // Measures without drawing and writes the size into the rectangle, so pass a copy if the
    // original is needed for the real drawing call.
    DT_CALCRECT = 0x00000400,
    DT_NOPREFIX = 0x00000800,
    DT_INTERNAL = 0x00001000,
    DT_EDITCONTROL = 0x00002000,
    DT_PATH_ELLIPSIS = 0x00004000,
    DT_END_ELLIPSIS = 0x00008000,
    DT_MODIFYSTRING = 0x00010000,
    DT_RTLREADING = 0x00020000,
    DT_WORD_ELLIPSIS = 0x00040000,
    DT_HIDEPREFIX = 0x00100000,
    DT_PREFIXONLY = 0x00200000,
};

// ---- device capabilities ---------------------------------------------------
enum : int {
    DRIVERVERSION = 0,
    TECHNOLOGY = 2,
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMBRUSHES = 16,
    NUMPENS = 18,
    NUMFONTS = 22,
    NUMCOLORS = 24,
    ASPECTX = 40,
    ASPECTY = 42,
    ASPECTXY = 44,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SIZEPALETTE = 104,
    NUMRESERVED = 106,
    COLORRES = 108,
    RASTERCAPS = 38,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113,
};
// Answers of GetDeviceCaps for TECHNOLOGY, unrelated to the DrawText flags that share the prefix:
// DT_RASDISPLAY and DT_CENTER are both 1.
enum : int { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2 };
enum : int { RC_BITBLT = 0x0001, RC_PALETTE = 0x0100, RC_DIBTODEV = 0x0200, RC_STRETCHBLT = 0x0800 };

// ---- system colours --------------------------------------------------------
enum : int {
    // Index 0 is a real colour, so where a brush handle may carry a colour index instead, as in a
    // window class, the classic form is index + 1; otherwise this one would look like a null
    // brush.
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_DESKTOP = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_3DFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_3DSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DHIGHLIGHT = 20,
    COLOR_3DHILIGHT = 20,
    COLOR_BTNHILIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26,
    COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28,
};

// ---- DrawEdge ----------------------------------------------------------------
enum : UINT {
    // One outer and one inner line make an edge, each raised or sunken. BDR_OUTER (1 | 2) and
    // BDR_INNER (4 | 8) work as masks for the two lines; EDGE_ETCHED is 2 | 4 = 6, sunken outside
    // and raised inside.
    BDR_RAISEDOUTER = 0x0001,
    BDR_SUNKENOUTER = 0x0002,
    BDR_RAISEDINNER = 0x0004,
    BDR_SUNKENINNER = 0x0008,
    BDR_OUTER = 0x0003,
    BDR_INNER = 0x000C,
    BDR_RAISED = 0x0005,
    BDR_SUNKEN = 0x000A,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
    // These reuse the numbers of the BDR_ names but belong in DrawEdge's `flags`, not in `edge`;
    // the compiler does not notice a swap because both are UINT.
    BF_LEFT = 0x0001,
    BF_TOP = 0x0002,
    BF_RIGHT = 0x0004,
    BF_BOTTOM = 0x0008,
    BF_TOPLEFT = BF_TOP | BF_LEFT,
    BF_TOPRIGHT = BF_TOP | BF_RIGHT,
    BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT,
    BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
    BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
    BF_DIAGONAL = 0x0010,
    BF_MIDDLE = 0x0800,
    BF_SOFT = 0x1000,
    // Shrinks the caller's rectangle to the area inside the edge, which is why DrawEdge takes it
    // without const.
    BF_ADJUST = 0x2000,
    BF_FLAT = 0x4000,
    BF_MONO = 0x8000,
};

// ---- ScrollWindowEx --------------------------------------------------------
enum : UINT { SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004 };

// ---- GetDCEx ---------------------------------------------------------------
enum : DWORD {
    DCX_WINDOW = 0x00000001,
    DCX_CACHE = 0x00000002,
    DCX_CLIPCHILDREN = 0x00000008,
    DCX_CLIPSIBLINGS = 0x00000010,
    DCX_PARENTCLIP = 0x00000020,
    DCX_EXCLUDERGN = 0x00000040,
    DCX_INTERSECTRGN = 0x00000080,
    DCX_LOCKWINDOWUPDATE = 0x00000400,
};

#define CLR_INVALID ((COLORREF)0xFFFFFFFF)
#define GDI_ERROR (0xFFFFFFFFL)
// Widened through LONG_PTR so that the whole pointer is ones on 64-bit too. It is not null, so a
// plain null test misses it.
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

VEXTERN_C_BEGIN

// ---- device contexts -------------------------------------------------------
VAPI HDC GetDC(HWND hwnd);
VAPI HDC GetWindowDC(HWND hwnd);
VAPI HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
// Pairs with GetDC, GetWindowDC and GetDCEx; contexts made by CreateDC or CreateCompatibleDC end
// with DeleteDC instead.
VAPI int ReleaseDC(HWND hwnd, HDC hdc);
VAPI HWND WindowFromDC(HDC hdc);
VAPI HDC CreateCompatibleDC(HDC hdc);
VAPI HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const void* initData);
VAPI BOOL DeleteDC(HDC hdc);
VAPI int SaveDC(HDC hdc);
// A positive `saved` is a number SaveDC returned; a negative one counts back from the latest, so
// -1 undoes the last SaveDC.
VAPI BOOL RestoreDC(HDC hdc, int saved);
VAPI int GetDeviceCaps(HDC hdc, int index);
// Returns the object that was selected before. Keep it and select it back before deleting the new
// one, since an object should not be deleted while a context holds it.
VAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
VAPI HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
VAPI BOOL DeleteObject(HGDIOBJ obj);
VAPI HGDIOBJ GetStockObject(int index);
VAPI int GetObject(HGDIOBJ obj, int size, LPVOID out);
// Call before touching the pixels of a DIB section directly, so that drawing still queued has
// reached them.
VAPI BOOL GdiFlush(void);
// Multiplies in a wider type and rounds to the nearest, where plain int arithmetic could overflow
// and would truncate: MulDiv(10, 96, 72) is 13. A zero denominator gives -1.
VAPI int MulDiv(int number, int numerator, int denominator);

// ---- attributes ------------------------------------------------------------
VAPI int SetROP2(HDC hdc, int rop2);
VAPI int GetROP2(HDC hdc);
VAPI COLORREF SetTextColor(HDC hdc, COLORREF color);
VAPI COLORREF GetTextColor(HDC hdc);
VAPI COLORREF SetBkColor(HDC hdc, COLORREF color);
VAPI int SetBkMode(HDC hdc, int mode);
VAPI int SetPolyFillMode(HDC hdc, int mode);
VAPI int GetPolyFillMode(HDC hdc);
VAPI UINT SetTextAlign(HDC hdc, UINT align);

// ---- pens and brushes ------------------------------------------------------
VAPI HPEN CreatePen(int style, int width, COLORREF color);
VAPI HBRUSH CreateSolidBrush(COLORREF color);
VAPI HBRUSH CreateHatchBrush(int hatch, COLORREF color);
VAPI HBRUSH CreatePatternBrush(HBITMAP bitmap);

// ---- colours and palettes --------------------------------------------------
VAPI HPALETTE CreatePalette(const LOGPALETTE* lp);
VAPI UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, LPPALETTEENTRY out);
VAPI UINT SetPaletteEntries(HPALETTE pal, UINT start, UINT count, const PALETTEENTRY* entries);
VAPI UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color);
VAPI COLORREF GetNearestColor(HDC hdc, COLORREF color);
VAPI HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
// Comes after SelectPalette: selecting only attaches the palette, realizing maps its entries to
// the device.
VAPI UINT RealizePalette(HDC hdc);
VAPI DWORD GetSysColor(int index);
VAPI HBRUSH GetSysColorBrush(int index);

// ---- primitives ------------------------------------------------------------
VAPI BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
// The end point itself is not drawn, so joined segments do not paint a shared corner twice, which
// matters with R2_XORPEN.
VAPI BOOL LineTo(HDC hdc, int x, int y);
VAPI BOOL Polyline(HDC hdc, const POINT* points, int count);
VAPI BOOL PolyPolyline(HDC hdc, const POINT* points, const DWORD* counts, DWORD polylines);
VAPI BOOL Polygon(HDC hdc, const POINT* points, int count);
VAPI BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons);
VAPI BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
VAPI BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
VAPI BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
VAPI COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
VAPI BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color);
VAPI COLORREF GetPixel(HDC hdc, int x, int y);
VAPI int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
VAPI int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
VAPI BOOL InvertRect(HDC hdc, const RECT* rect);
VAPI BOOL DrawFocusRect(HDC hdc, const RECT* rect);
VAPI BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);

// ---- blits -----------------------------------------------------------------
VAPI BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop);
VAPI BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, DWORD rop);
VAPI BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xSrc, int ySrc, int wSrc, int hSrc, DWORD rop);

// ---- bitmaps and DIBs ------------------------------------------------------
VAPI HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// The memory returned through `bits` belongs to the bitmap and goes away with DeleteObject, unless
// `section` supplied it.
VAPI HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
VAPI int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage);
VAPI int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int xSrc, int ySrc, UINT startScan, UINT lines,
                           const void* bits, const BITMAPINFO* info, UINT usage);

// BMP files: reads a whole .bmp file into a DIB section (null on any damage),
// writes a bitmap as an uncompressed .bmp of its own depth.
VAPI HBITMAP Bmp_ReadFile(const char* path);
VAPI HBITMAP Bmp_ReadMemory(const void* data, size_t size);
VAPI BOOL Bmp_WriteFile(HBITMAP bitmap, const char* path);

// ---- regions ---------------------------------------------------------------
VAPI HRGN CreateRectRgn(int left, int top, int right, int bottom);
VAPI HRGN CreateRectRgnIndirect(const RECT* rect);
VAPI HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
VAPI HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode);
// `dst` must already be a region, for example an empty CreateRectRgn(0, 0, 0, 0); its content is
// replaced, and it may be one of the sources.
VAPI int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
VAPI BOOL EqualRgn(HRGN a, HRGN b);
VAPI BOOL PtInRegion(HRGN rgn, int x, int y);
VAPI BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
// A null region removes the clipping. The context works from a copy, so the caller still owns
// `rgn` and deletes it.
VAPI int SelectClipRgn(HDC hdc, HRGN rgn);
VAPI int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
VAPI int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
VAPI int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
VAPI int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect,
                        UINT flags);
VAPI BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect);

// ---- fonts and text --------------------------------------------------------
VAPI HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                      DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                      DWORD pitchAndFamily, LPCSTR face);
VAPI HFONT CreateFontIndirect(const LOGFONT* lf);
VAPI BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
VAPI BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
VAPI int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);
VAPI BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int count, LPSIZE size);
VAPI BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm);
VAPI int EnumFontFamilies(HDC hdc, LPCSTR family, FONTENUMPROC proc, LPARAM lParam);

VEXTERN_C_END
