// The dimension style record: every style block a dimension can carry, in
// one record that the palette, the dimensions and the preferences trade.
// Owns the defaults, the markers of undefined fields, the byte form of each
// block (shared by dimension extensions and the stored record) and the
// conversions between a record and a dimension.
#pragma once

#include <float.h>
#include <stdint.h>

#include "platform/windows.h"

#include "dimensions/cotation.h"
#include "dimensions/motif.h"

// Undefined markers.
#define CDS_UNDEF_INT (-1)
#define CDS_UNDEF_FLOAT FLT_MAX
#define CDS_UNDEF_WIDTH (-1.0f)

enum {
    CDS_STORED_SIZE = 780,
    CDS_TEXT_MAX = 1000,  // characters of a text format
    CDS_FACE_SIZE = 32,
    CDS_TOLERANCE_SIZE = 11,
    CDS_PATTERN_SIZE = 40,
    CDS_NB_HATCH_FAMILY = 3
};

// Byte offsets of the blocks in the stored record.
enum {
    CDS_OFS_KIND = 0,
    CDS_OFS_TEXT = 4,
    CDS_OFS_TOLERANCE = 80,
    CDS_OFS_LINE = 160,
    CDS_OFS_EXTLINE = 220,
    CDS_OFS_DESIGNATOR = 256,
    CDS_OFS_FILL = 324,
    CDS_OFS_FRAME = 432,
    CDS_OFS_HATCH = 464,
    CDS_OFS_DISPLACEMENT = 768
};

// Block sizes, also the value of each block's size field.
enum {
    CDS_PEN_SIZE = 16,
    CDS_FONT_SIZE = 44,
    CDS_TEXTSTYLE_SIZE = 76,
    CDS_TOLSTYLE_SIZE = 80,
    CDS_LINESTYLE_SIZE = 60,
    CDS_EXTLINESTYLE_SIZE = 36,
    CDS_DESIGNATOR_SIZE = 68,
    CDS_FILLSTYLE_SIZE = 108,
    CDS_TEXTBOX_SIZE = 32,
    CDS_HATCHSTYLE_SIZE = 304
};

// Font style bits, each value bit with its undefined bit just above.
enum { FONT_BOLD = 0x1, FONT_ITALIC = 0x4, FONT_UNDERLINE = 0x10, FONT_TRANSPARENT = 0x40 };

// Text layout: five one-of groups.
enum {
    LAYOUT_ALIGN_MASK = 0x7,
    LAYOUT_LEFT = 0x1,
    LAYOUT_CENTRE = 0x2,
    LAYOUT_RIGHT = 0x4,
    LAYOUT_ORIENT_MASK = 0x38,
    LAYOUT_HORIZONTAL = 0x8,
    LAYOUT_VERTICAL = 0x10,
    LAYOUT_ALONG = 0x20,
    LAYOUT_ACROSS_MASK = 0x1C0,
    LAYOUT_ABOVE = 0x40,
    LAYOUT_ON = 0x80,
    LAYOUT_BELOW = 0x100,
    LAYOUT_POS_MASK = 0xE00,
    LAYOUT_POS_LEFT = 0x200,
    LAYOUT_POS_MIDDLE = 0x400,
    LAYOUT_POS_RIGHT = 0x800,
    LAYOUT_ROUND_MASK = 0x7000,
    LAYOUT_ROUND_NO_POINT = 0x1000,
    LAYOUT_ROUND_POINT = 0x2000,
    LAYOUT_ROUND_DECIMALS = 0x4000
};

// Extension-line flags.
enum { EXTLINE_MODE_MASK = 0x3, EXTLINE_DISTANCE = 0x1, EXTLINE_FIXED = 0x2, EXTLINE_LEFT = 0x4, EXTLINE_RIGHT = 0x10 };

// Designator flags.
enum { DESIGNATOR_SHAPE_MASK = 0x3, DESIGNATOR_POLYLINE = 0x1, DESIGNATOR_SPLINE = 0x2, DESIGNATOR_HOOK = 0x4 };

// Fill flags.
enum {
    FILL_BACKGROUND = 0x1,
    FILL_KIND_MASK = 0xC,
    FILL_COLOUR = 0x4,
    FILL_BRUSH = 0x8,
    FILL_TRANSPARENT = 0x10,
    FILL_PATTERN = 0x40,
    FILL_PATTERN_ORIGIN = 0x100,
    FILL_CONTOUR = 0x400,
    FILL_FORCED_CONTOUR = 0x1000
};

enum { HATCH_ORIGIN = 0x1 };

// Tolerance kinds and alignment.
enum {
    TOLERANCE_NONE = 0,
    TOLERANCE_SYMMETRIC = 1,
    TOLERANCE_DEVIATION = 2,
    TOLERANCE_TOP = 1,
    TOLERANCE_MIDDLE = 2,
    TOLERANCE_BOTTOM = 4
};

typedef struct CotationPen {
    int32_t iSize;
    int32_t iColor;
    int32_t iLineType;
    float flWidth;  // 1/100 mm
} CotationPen;

typedef struct CotationFont {
    int32_t iSize;
    char szFace[CDS_FACE_SIZE];
    float flHeight;  // points
    uint32_t uStyle;
} CotationFont;

typedef struct CotationTextStyle {
    int32_t iSize;
    CotationFont font;
    int32_t iColor;
    int32_t iUnit;
    int32_t iUnit2;
    char* pText;  // owned text format, or null
    int32_t iDecimals;
    float flSlant;
    uint32_t uLayout;
} CotationTextStyle;

typedef struct CotationToleranceStyle {
    int32_t iSize;
    int32_t iKind;
    CotationFont font;
    char szUpper[CDS_TOLERANCE_SIZE];
    char szLower[CDS_TOLERANCE_SIZE];
    uint32_t uAlign;
} CotationToleranceStyle;

typedef struct CotationLineStyle {
    int32_t iSize;
    CotationPen pen;
    int32_t iLeftEnd;
    int32_t iRightEnd;
    float flArrowAngle;
    float flArrowLength;
    float flFlagSize;
    float flCircleRadius;
    int32_t iReserved[3];
    float flOvershoot;
} CotationLineStyle;

typedef struct CotationExtLineStyle {
    int32_t iSize;
    CotationPen pen;
    float flLength;
    uint32_t uFlags;
    float flOvershoot;
    int32_t iReserved;
} CotationExtLineStyle;

// The leader's points belong to the dimension (Cotation.pPoint); the block
// only carries their count.
typedef struct CotationDesignatorStyle {
    int32_t iSize;
    CotationPen pen;
    int32_t iEnd;
    float flArrowAngle;
    float flArrowLength;
    float flFlagSize;
    float flCircleRadius;
    int32_t iReserved[4];
    uint32_t uFlags;
    int32_t iNbPoint;
} CotationDesignatorStyle;

typedef struct CotationFillStyle {
    int32_t iSize;
    CotationPen contour;
    int32_t iFillColor;
    int32_t iBrush;
    char szPattern[CDS_PATTERN_SIZE];
    CotationPen patternPen;
    float flPatternScale;
    float flPatternAngle;
    float flReserved[3];
    uint32_t uFlags;
} CotationFillStyle;

typedef struct CotationTextBoxStyle {
    int32_t iSize;
    CotationPen pen;
    int32_t iValue1;
    int32_t iValue2;
    float flValue;
} CotationTextBoxStyle;

typedef struct CotationHatchStyle {
    int32_t iSize;
    CotationPen pen;
    MotifLine family[CDS_NB_HATCH_FAMILY];
    float flAngle;
    uint32_t uFlags;
} CotationHatchStyle;

typedef struct CDS {
    int32_t iKind;
    CotationTextStyle text;
    CotationToleranceStyle tolerance;
    CotationLineStyle line;
    CotationExtLineStyle extLine;
    CotationDesignatorStyle designator;
    CotationFillStyle fill;
    CotationTextBoxStyle frame;
    CotationHatchStyle hatch;
    float flDisplacement[3];
} CDS;

// Which blocks a kind carries, and where they sit in its extension (-1 none).
typedef struct CotationBlocks {
    int32_t iText;
    int32_t iTolerance;
    int32_t iLine;
    int32_t iExtLine;
    int32_t iDesignator;
    int32_t iFill;
    int32_t iFrame;
    int32_t iHatch;
} CotationBlocks;

#ifdef __cplusplus
extern "C" {
#endif

CotationBlocks Cotation_KindBlocks(int kind);

void Cotation_CDSInit(CDS* cds);
void Cotation_CDSFree(CDS* cds);
void Cotation_CDSCopy(CDS* dst, const CDS* src);
int Cotation_CDSFillUndefined(CDS* cds);
int Cotation_CDSToCotation(const CDS* cds, Cotation* c);
int Cotation_CotationToCDS(const Cotation* c, CDS* cds, int keep);

// Restyling: copies every defined field of the palette's record into the
// dimension's (tolerance texts always, the text when both have one); 1
// when something changed. Kind, displacement, frame and reserved words stay.
int Cotation_CDSApplyDefined(const CDS* palette, CDS* dim);
int Cotation_ApplyFont(const CotationFont* palette, CotationFont* dim);
int Cotation_ApplyFlagPair(uint32_t* dim, uint32_t palette, uint32_t value, uint32_t undefined);
// Merging a selection: every field of merged that differs in other becomes undefined.
void Cotation_CDSMerge(CDS* merged, const CDS* other);

// The stored 780 bytes; the text travels apart (its marker at offset 64).
void Cotation_CDSToStored(const CDS* cds, uint8_t out[CDS_STORED_SIZE]);
// Reads the blocks back; the record gets no text (the caller reads it).
// Returns the text marker.
int Cotation_CDSFromStored(CDS* cds, const uint8_t in[CDS_STORED_SIZE]);

// The palette's style in the preferences: "Cotation Dialog Set 2" and
// "Cotation Dialog Set Text" under the given key. Reading always leaves a
// usable record (the defaults when nothing can be read).
void Cotation_ReadStoredStyle(HKEY key, CDS* cds);
int Cotation_WriteStoredStyle(HKEY key, const CDS* cds);
// The same on the program's preferences key; writing takes the palette, and
// writes nothing while there is no palette.
void Cotation_LoadPaletteStyle(CDS* cds);
int Cotation_SavePaletteStyle(void);

// A dimension's placement offset (kinds 0 to 3 and 8) and the measuring
// direction points of kind 3.
void Cotation_GetOffset(const Cotation* c, float out[3]);
void Cotation_SetOffset(Cotation* c, const float v[3]);
void Cotation_GetDirections(const Cotation* c, float a[3], float b[3]);

#ifdef __cplusplus
}
#endif
