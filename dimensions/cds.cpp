// The dimension style record and its blocks. Each block has one byte form,
// written and read field by field here: dimension extensions and the
// stored record embed the same bytes, so a block moves between a record
// and a dimension as one unit.
#include "dimensions/cds.h"

#include <cstring>
#include <initializer_list>

#include "model/alloc.h"
#include "model/utils.h"

#include "dimensions/cotationpal.h"

// Carries a dimension style between the CDS record in memory, the extension bytes of a Cotation
// and the fixed-size record kept in the registry. Put and Get functions write and read one block
// each through a moving cursor, and Cotation_KindBlocks or the CDS_OFS offsets say where the block
// goes. VisitFields pairs up the fields of two records, for Apply to restyle and for Merge to
// blend. The text string is the one part on the heap: each record owns its own copy, freed by
// Cotation_CDSFree. These checks hold the stored blocks end to end, without gaps or overlaps.
static_assert(int(CDS_OFS_TEXT) + int(CDS_TEXTSTYLE_SIZE) == int(CDS_OFS_TOLERANCE), "stored record layout");
static_assert(int(CDS_OFS_TOLERANCE) + int(CDS_TOLSTYLE_SIZE) == int(CDS_OFS_LINE), "stored record layout");
static_assert(int(CDS_OFS_LINE) + int(CDS_LINESTYLE_SIZE) == int(CDS_OFS_EXTLINE), "stored record layout");
static_assert(int(CDS_OFS_EXTLINE) + int(CDS_EXTLINESTYLE_SIZE) == int(CDS_OFS_DESIGNATOR), "stored record layout");
static_assert(int(CDS_OFS_DESIGNATOR) + int(CDS_DESIGNATOR_SIZE) == int(CDS_OFS_FILL), "stored record layout");
static_assert(int(CDS_OFS_FILL) + int(CDS_FILLSTYLE_SIZE) == int(CDS_OFS_FRAME), "stored record layout");
static_assert(int(CDS_OFS_FRAME) + int(CDS_TEXTBOX_SIZE) == int(CDS_OFS_HATCH), "stored record layout");
static_assert(int(CDS_OFS_HATCH) + int(CDS_HATCHSTYLE_SIZE) == int(CDS_OFS_DISPLACEMENT), "stored record layout");
static_assert(int(CDS_OFS_DISPLACEMENT) + int(12) == int(CDS_STORED_SIZE), "stored record layout");

namespace {

const char kPrefsKey[] = "Software\\Quillon\\Velmora";
const char kValueRecord[] = "Cotation Dialog Set 2";
// The text varies in length, so it has a value of its own beside the fixed-size record.
const char kValueText[] = "Cotation Dialog Set Text";

// Sequential field access over a block's bytes.
struct Out {
    // The cursor has no end to check against: the caller's buffer must hold the whole block, and
    // each call must come in the block's byte order.
    uint8_t* p;
    void i32(int32_t v) { StoreInt32(p, v), p += 4; }
    void u32(uint32_t v) { StoreUInt32(p, v), p += 4; }
    void f32(float v) { StoreFloat(p, v), p += 4; }
    void text(const char* s, size_t size) { StoreName(p, s, size), p += size; }
    // Writes zeros, so filler bytes do not carry leftovers of the buffer into the stored record.
    void skip(size_t n) { std::memset(p, 0, n), p += n; }
};

struct In {
    // Mirrors Out call for call: a Get function must read the same fields, in the same order and
    // widths, as its Put function, or each later field is read from the wrong place.
    const uint8_t* p;
    int32_t i32()
    {
        int32_t v = LoadInt32(p);
        p += 4;
        return v;
    }
    uint32_t u32()
    {
        uint32_t v = LoadUInt32(p);
        p += 4;
        return v;
    }
    float f32()
    {
        float v = LoadFloat(p);
        p += 4;
        return v;
    }
    void text(char* s, size_t size) { LoadName(s, p, size), p += size; }
    // Steps over bytes without looking at them, unlike Out::skip, which clears them.
    void skip(size_t n) { p += n; }
};

void PutPen(Out& o, const CotationPen& pen)
{
    o.i32(CDS_PEN_SIZE), o.i32(pen.iColor), o.i32(pen.iLineType), o.f32(pen.flWidth);
}

void GetPen(In& in, CotationPen* pen)
{
    // The size written in the bytes is ignored and the constant set instead, so the record in
    // memory has the right size whatever was stored. The other Get functions do the same.
    in.skip(4);
    pen->iSize = CDS_PEN_SIZE;
    // The comma operator fixes the order of the reads from left to right, and the cursor depends
    // on that order.
    pen->iColor = in.i32(), pen->iLineType = in.i32(), pen->flWidth = in.f32();
}

void PutFont(Out& o, const CotationFont& f)
{
    o.i32(CDS_FONT_SIZE), o.text(f.szFace, CDS_FACE_SIZE), o.f32(f.flHeight), o.u32(f.uStyle);
}

void GetFont(In& in, CotationFont* f)
{
    in.skip(4);
    f->iSize = CDS_FONT_SIZE;
    in.text(f->szFace, CDS_FACE_SIZE);
    f->flHeight = in.f32(), f->uStyle = in.u32();
}

// The text reference slot holds only a presence marker.
void PutText(uint8_t* at, const CotationTextStyle& t)
{
    // The marker falls at byte 60 of the block: 4 for the size, 44 for the font and 12 for the
    // colour and the two units. Cotation_CDSToCotation relies on that place.
    Out o{at};
    o.i32(CDS_TEXTSTYLE_SIZE), PutFont(o, t.font), o.i32(t.iColor), o.i32(t.iUnit), o.i32(t.iUnit2);
    o.i32(t.pText ? 1 : 0), o.i32(t.iDecimals), o.f32(t.flSlant), o.u32(t.uLayout);
}

// Leaves the text pointer alone; the marker is the result.
int GetText(const uint8_t* at, CotationTextStyle* t)
{
    // The caller decides what becomes of pText. Cotation_CDSFromStored returns the marker to its
    // own caller, while Cotation_CotationToCDS drops it and takes the text from the dimension.
    In in{at};
    in.skip(4);
    t->iSize = CDS_TEXTSTYLE_SIZE;
    GetFont(in, &t->font);
    t->iColor = in.i32(), t->iUnit = in.i32(), t->iUnit2 = in.i32();
    // The marker sits between the units and the decimals, so it has to be read here even if the
    // caller ignores it.
    int marker = in.i32();
    t->iDecimals = in.i32(), t->flSlant = in.f32(), t->uLayout = in.u32();
    return marker;
}

void PutTolerance(uint8_t* at, const CotationToleranceStyle& t)
{
    Out o{at};
    o.i32(CDS_TOLSTYLE_SIZE), o.i32(t.iKind), PutFont(o, t.font);
    // Both texts take their full fixed width, then two filler bytes come before the alignment
    // word; GetTolerance skips the same two.
    o.text(t.szUpper, CDS_TOLERANCE_SIZE), o.text(t.szLower, CDS_TOLERANCE_SIZE), o.skip(2), o.u32(t.uAlign);
}

void GetTolerance(const uint8_t* at, CotationToleranceStyle* t)
{
    In in{at};
    in.skip(4);
    t->iSize = CDS_TOLSTYLE_SIZE;
    t->iKind = in.i32();
    GetFont(in, &t->font);
    in.text(t->szUpper, CDS_TOLERANCE_SIZE), in.text(t->szLower, CDS_TOLERANCE_SIZE), in.skip(2);
    t->uAlign = in.u32();
}

void PutLine(uint8_t* at, const CotationLineStyle& l)
{
    Out o{at};
    o.i32(CDS_LINESTYLE_SIZE), PutPen(o, l.pen), o.i32(l.iLeftEnd), o.i32(l.iRightEnd);
    o.f32(l.flArrowAngle), o.f32(l.flArrowLength), o.f32(l.flFlagSize), o.f32(l.flCircleRadius);
    // Reserved values are carried along untouched, so a block read and written again keeps them.
    for (int r : l.iReserved)
        o.i32(r);
    o.f32(l.flOvershoot);
}

void GetLine(const uint8_t* at, CotationLineStyle* l)
{
    In in{at};
    in.skip(4);
    l->iSize = CDS_LINESTYLE_SIZE;
    GetPen(in, &l->pen);
    l->iLeftEnd = in.i32(), l->iRightEnd = in.i32();
    l->flArrowAngle = in.f32(), l->flArrowLength = in.f32(), l->flFlagSize = in.f32(), l->flCircleRadius = in.f32();
    for (int32_t& r : l->iReserved)
        r = in.i32();
    l->flOvershoot = in.f32();
}

void PutExtLine(uint8_t* at, const CotationExtLineStyle& e)
{
    Out o{at};
    o.i32(CDS_EXTLINESTYLE_SIZE), PutPen(o, e.pen), o.f32(e.flLength), o.u32(e.uFlags), o.f32(e.flOvershoot);
    o.i32(e.iReserved);
}

void GetExtLine(const uint8_t* at, CotationExtLineStyle* e)
{
    In in{at};
    in.skip(4);
    e->iSize = CDS_EXTLINESTYLE_SIZE;
    GetPen(in, &e->pen);
    e->flLength = in.f32(), e->uFlags = in.u32(), e->flOvershoot = in.f32(), e->iReserved = in.i32();
}

// Everything but the point reference and count, which the caller settles.
void PutDesignator(uint8_t* at, const CotationDesignatorStyle& d)
{
    // Bytes 60 and 64 of the block, the point reference and the count, are left as they were.
    // Cotation_CDSToCotation and Cotation_CDSToStored fill them in differently.
    Out o{at};
    o.i32(CDS_DESIGNATOR_SIZE), PutPen(o, d.pen), o.i32(d.iEnd);
    o.f32(d.flArrowAngle), o.f32(d.flArrowLength), o.f32(d.flFlagSize), o.f32(d.flCircleRadius);
    for (int r : d.iReserved)
        o.i32(r);
    o.u32(d.uFlags);
}

void GetDesignator(const uint8_t* at, CotationDesignatorStyle* d)
{
    In in{at};
    in.skip(4);
    d->iSize = CDS_DESIGNATOR_SIZE;
    GetPen(in, &d->pen);
    d->iEnd = in.i32();
    d->flArrowAngle = in.f32(), d->flArrowLength = in.f32(), d->flFlagSize = in.f32(), d->flCircleRadius = in.f32();
    for (int32_t& r : d->iReserved)
        r = in.i32();
    d->uFlags = in.u32();
    // Passes over the point reference, which means nothing outside the dimension, to reach the
    // count behind it.
    in.skip(4);
    d->iNbPoint = in.i32();
}

void PutFill(uint8_t* at, const CotationFillStyle& f)
{
    Out o{at};
    o.i32(CDS_FILLSTYLE_SIZE), PutPen(o, f.contour), o.i32(f.iFillColor), o.i32(f.iBrush);
    // The pattern's name has a fixed width, so the pen after it stays at the same place for short
    // and long names.
    o.text(f.szPattern, CDS_PATTERN_SIZE), PutPen(o, f.patternPen), o.f32(f.flPatternScale), o.f32(f.flPatternAngle);
    for (float r : f.flReserved)
        o.f32(r);
    o.u32(f.uFlags);
}

void GetFill(const uint8_t* at, CotationFillStyle* f)
{
    In in{at};
    in.skip(4);
    f->iSize = CDS_FILLSTYLE_SIZE;
    GetPen(in, &f->contour);
    f->iFillColor = in.i32(), f->iBrush = in.i32();
    in.text(f->szPattern, CDS_PATTERN_SIZE);
    GetPen(in, &f->patternPen);
    f->flPatternScale = in.f32(), f->flPatternAngle = in.f32();
    for (float& r : f->flReserved)
        r = in.f32();
    f->uFlags = in.u32();
}

void PutFrame(uint8_t* at, const CotationTextBoxStyle& b)
{
    Out o{at};
    o.i32(CDS_TEXTBOX_SIZE), PutPen(o, b.pen), o.i32(b.iValue1), o.i32(b.iValue2), o.f32(b.flValue);
}

void GetFrame(const uint8_t* at, CotationTextBoxStyle* b)
{
    In in{at};
    in.skip(4);
    b->iSize = CDS_TEXTBOX_SIZE;
    GetPen(in, &b->pen);
    b->iValue1 = in.i32(), b->iValue2 = in.i32(), b->flValue = in.f32();
}

void PutFamily(Out& o, const MotifLine& m)
{
    // A hatch family has no size field in front, unlike the pens and fonts, so nothing is skipped
    // when it is read.
    o.i32(m.iUnused);
    for (float d : m.flDash)
        o.f32(d);
    o.i32(m.iNbDash), o.f32(m.flX0), o.f32(m.flY0), o.f32(m.flDx), o.f32(m.flDy), o.f32(m.flAngle);
}

void GetFamily(In& in, MotifLine* m)
{
    m->iUnused = in.i32();
    for (float& d : m->flDash)
        d = in.f32();
    m->iNbDash = in.i32();
    m->flX0 = in.f32(), m->flY0 = in.f32(), m->flDx = in.f32(), m->flDy = in.f32(), m->flAngle = in.f32();
}

void PutHatch(uint8_t* at, const CotationHatchStyle& h)
{
    Out o{at};
    o.i32(CDS_HATCHSTYLE_SIZE), PutPen(o, h.pen);
    for (const MotifLine& m : h.family)
        PutFamily(o, m);
    o.f32(h.flAngle), o.u32(h.uFlags);
}

void GetHatch(const uint8_t* at, CotationHatchStyle* h)
{
    In in{at};
    in.skip(4);
    h->iSize = CDS_HATCHSTYLE_SIZE;
    GetPen(in, &h->pen);
    for (MotifLine& m : h->family)
        GetFamily(in, &m);
    h->flAngle = in.f32(), h->uFlags = in.u32();
}

// Returns a copy the caller owns. Null comes back for a null text and also when the allocation
// fails, so a null result reads as no text.
char* DupText(const char* text)
{
    if (!text)
        return nullptr;
    int bytes = int(std::strlen(text)) + 1;
    char* copy = nullptr;
    if (!ALLOCPTR(&copy, 0, bytes))
        return nullptr;
    std::memcpy(copy, text, size_t(bytes));
    return copy;
}

void FreeText(char** text)
{
    // ALLOCPTR with size 0 releases the block. The pointer ends up null, so a second call does
    // nothing.
    if (*text)
        ALLOCPTR(text, 0, 0);
    *text = nullptr;
}

CotationPen Pen(int lineType) { return {CDS_PEN_SIZE, 0, lineType, 10.0f}; }

CotationFont Font(float height)
{
    // Cleared first, so the bytes after the face name are zero as well; they are copied and stored
    // with the name.
    CotationFont f{};
    f.iSize = CDS_FONT_SIZE;
    std::strcpy(f.szFace, "Arial");
    f.flHeight = height;
    return f;
}

// One on/off pair: the default's value when the undefined bit is set.
void SettlePair(uint32_t* word, uint32_t def, uint32_t value)
{
    // Each on/off flag owns two neighbouring bits, the value and, just above it, undefined. With
    // value 0x4, a word of 0x8 and a default of 0x4, the result is 0x4: the undefined bit goes and
    // the default's value comes in.
    const uint32_t undefined = value << 1;
    if (!(*word & undefined))
        return;
    *word = (*word & ~(value | undefined)) | (def & value);
}

void SettleGroup(uint32_t* word, uint32_t def, uint32_t mask)
{
    // A group is a choice of one setting inside the mask, and no bit set there means undefined.
    // Unlike a pair, it needs no bit of its own for that.
    if (!(*word & mask))
        *word |= def & mask;
}

void SettleInt(int32_t* v, int32_t def)
{
    // Undefined is a reserved number in the field itself, so zero stays an ordinary value.
    if (*v == CDS_UNDEF_INT)
        *v = def;
}

void SettleFloat(float* v, float def)
{
    // An exact comparison is right here: the marker is assigned as it stands, not computed.
    if (*v == CDS_UNDEF_FLOAT)
        *v = def;
}

void SettlePen(CotationPen* p, const CotationPen& def)
{
    SettleInt(&p->iColor, def.iColor);
    SettleInt(&p->iLineType, def.iLineType);
    // Widths have an undefined value of their own, so SettleFloat cannot be used.
    if (p->flWidth == CDS_UNDEF_WIDTH)
        p->flWidth = def.flWidth;
}

void SettleFont(CotationFont* f, const CotationFont& def)
{
    // An empty face name stands for undefined. The whole buffer is copied, terminator included.
    if (!f->szFace[0])
        std::memcpy(f->szFace, def.szFace, sizeof f->szFace);
    SettleFloat(&f->flHeight, def.flHeight);
    for (uint32_t bit : {FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE, FONT_TRANSPARENT})
        SettlePair(&f->uStyle, def.uStyle, bit);
}

// The order of def is angle, length, flag size, radius; the array in Cotation_CDSFillUndefined
// must follow it.
void SettleEnds(float* angle, float* length, float* flag, float* radius, const float def[4])
{
    SettleFloat(angle, def[0]);
    SettleFloat(length, def[1]);
    SettleFloat(flag, def[2]);
    SettleFloat(radius, def[3]);
}

// Every field the palette edits, visited pairwise in a record and another.
template <class V> void VisitFont(V& v, CotationFont& a, const CotationFont& b)
{
    // The last argument tells whether an empty text is itself a value; for a face name it is not.
    v.text(a.szFace, b.szFace, CDS_FACE_SIZE, false);
    v.real(a.flHeight, b.flHeight);
    for (uint32_t bit : {FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE, FONT_TRANSPARENT})
        v.pair(a.uStyle, b.uStyle, bit);
}

template <class V> void VisitPen(V& v, CotationPen& a, const CotationPen& b)
{
    v.integer(a.iColor, b.iColor);
    v.integer(a.iLineType, b.iLineType);
    v.width(a.flWidth, b.flWidth);
}

template <class V> void VisitEnds(V& v, float* a[4], const float* b[4])
{
    for (int i = 0; i < 4; i++)
        v.real(*a[i], *b[i]);
}

template <class V> void VisitFields(V& v, CDS& a, const CDS& b)
{
    // V supplies one method for each sort of field, so Apply and Merge cover the same fields. Left
    // out are the kind, the text string, the displacement, the frame block, reserved values, the
    // dash lists and the leader point count. The kind and the string are dealt with by the
    // callers; a new field that the palette edits has to be added here and in
    // Cotation_CDSFillUndefined.
    CotationTextStyle& t = a.text;
    const CotationTextStyle& tb = b.text;
    v.font(t.font, tb.font);
    v.integer(t.iColor, tb.iColor);
    v.integer(t.iUnit, tb.iUnit);
    v.integer(t.iUnit2, tb.iUnit2);
    v.integer(t.iDecimals, tb.iDecimals);
    v.real(t.flSlant, tb.flSlant);
    // Each mask covers one independent choice inside the same word, so one can be defined while
    // another is not.
    for (uint32_t mask :
         {LAYOUT_ALIGN_MASK, LAYOUT_ORIENT_MASK, LAYOUT_ACROSS_MASK, LAYOUT_POS_MASK, LAYOUT_ROUND_MASK})
        v.group(t.uLayout, tb.uLayout, mask);

    CotationToleranceStyle& o = a.tolerance;
    const CotationToleranceStyle& ob = b.tolerance;
    v.integer(o.iKind, ob.iKind);
    v.font(o.font, ob.font);
    // True, because an empty tolerance text means no text, not undefined.
    v.text(o.szUpper, ob.szUpper, CDS_TOLERANCE_SIZE, true);
    v.text(o.szLower, ob.szLower, CDS_TOLERANCE_SIZE, true);
    v.group(o.uAlign, ob.uAlign, 0x7);

    CotationLineStyle& l = a.line;
    const CotationLineStyle& lb = b.line;
    VisitPen(v, l.pen, lb.pen);
    v.integer(l.iLeftEnd, lb.iLeftEnd);
    v.integer(l.iRightEnd, lb.iRightEnd);
    // Gathered as pointers so that the line ends and the designator end share VisitEnds, though
    // their fields belong to different types.
    float* le[4] = {&l.flArrowAngle, &l.flArrowLength, &l.flFlagSize, &l.flCircleRadius};
    const float* lbe[4] = {&lb.flArrowAngle, &lb.flArrowLength, &lb.flFlagSize, &lb.flCircleRadius};
    VisitEnds(v, le, lbe);
    v.real(l.flOvershoot, lb.flOvershoot);

    CotationExtLineStyle& e = a.extLine;
    const CotationExtLineStyle& eb = b.extLine;
    VisitPen(v, e.pen, eb.pen);
    v.real(e.flLength, eb.flLength);
    v.real(e.flOvershoot, eb.flOvershoot);
    // One word holds both sorts of flag: the mode is a group, left and right are pairs with
    // undefined bits.
    v.group(e.uFlags, eb.uFlags, EXTLINE_MODE_MASK);
    v.pair(e.uFlags, eb.uFlags, EXTLINE_LEFT);
    v.pair(e.uFlags, eb.uFlags, EXTLINE_RIGHT);

    CotationDesignatorStyle& d = a.designator;
    const CotationDesignatorStyle& db = b.designator;
    VisitPen(v, d.pen, db.pen);
    v.integer(d.iEnd, db.iEnd);
    float* de[4] = {&d.flArrowAngle, &d.flArrowLength, &d.flFlagSize, &d.flCircleRadius};
    const float* dbe[4] = {&db.flArrowAngle, &db.flArrowLength, &db.flFlagSize, &db.flCircleRadius};
    VisitEnds(v, de, dbe);
    v.group(d.uFlags, db.uFlags, DESIGNATOR_SHAPE_MASK);
    v.pair(d.uFlags, db.uFlags, DESIGNATOR_HOOK);

    CotationFillStyle& f = a.fill;
    const CotationFillStyle& fb = b.fill;
    VisitPen(v, f.contour, fb.contour);
    v.integer(f.iFillColor, fb.iFillColor);
    v.integer(f.iBrush, fb.iBrush);
    v.text(f.szPattern, fb.szPattern, CDS_PATTERN_SIZE, false);
    VisitPen(v, f.patternPen, fb.patternPen);
    v.real(f.flPatternScale, fb.flPatternScale);
    v.real(f.flPatternAngle, fb.flPatternAngle);
    v.group(f.uFlags, fb.uFlags, FILL_KIND_MASK);
    for (uint32_t bit :
         {FILL_BACKGROUND, FILL_TRANSPARENT, FILL_PATTERN, FILL_PATTERN_ORIGIN, FILL_CONTOUR, FILL_FORCED_CONTOUR})
        v.pair(f.uFlags, fb.uFlags, bit);

    CotationHatchStyle& h = a.hatch;
    const CotationHatchStyle& hb = b.hatch;
    VisitPen(v, h.pen, hb.pen);
    // The dash lists are not compared; only placement, step and angle of a family follow the
    // palette.
    for (int k = 0; k < CDS_NB_HATCH_FAMILY; k++) {
        MotifLine& m = h.family[k];
        const MotifLine& mb = hb.family[k];
        v.real(m.flDy, mb.flDy);
        v.real(m.flAngle, mb.flAngle);
        v.real(m.flX0, mb.flX0);
        v.real(m.flY0, mb.flY0);
        v.real(m.flDx, mb.flDx);
    }
    v.real(h.flAngle, hb.flAngle);
    v.pair(h.uFlags, hb.uFlags, HATCH_ORIGIN);
}

// The restyling: a defined palette field replaces the dimension's.
struct Apply {
    // Set to 1 by the first field that really changes and not reset, so the caller learns whether
    // the dimension differs from before.
    int changed = 0;
    void integer(int32_t& dim, int32_t pal)
    {
        if (pal != CDS_UNDEF_INT && dim != pal)
            dim = pal, changed = 1;
    }
    void real(float& dim, float pal)
    {
        if (pal != CDS_UNDEF_FLOAT && dim != pal)
            dim = pal, changed = 1;
    }
    void width(float& dim, float pal)
    {
        if (pal != CDS_UNDEF_WIDTH && dim != pal)
            dim = pal, changed = 1;
    }
    // Tolerance texts always follow the palette: an empty field clears them.
    void text(char* dim, const char* pal, size_t size, bool always)
    {
        if ((always || pal[0]) && std::strncmp(dim, pal, size) != 0) {
            // The full buffer is copied, so pal must be size bytes long too; the last byte is then
            // forced to zero to end the string.
            std::memcpy(dim, pal, size);
            dim[size - 1] = 0;
            changed = 1;
        }
    }
    void pair(uint32_t& dim, uint32_t pal, uint32_t bit)
    {
        // The undefined bit is the one just above the value bit, as in SettlePair.
        changed |= Cotation_ApplyFlagPair(&dim, pal, bit, bit << 1);
    }
    void group(uint32_t& dim, uint32_t pal, uint32_t mask)
    {
        // An empty group in the palette leaves the dimension alone. With mask 0x7, dim 0x12 and
        // pal 0x1, dim becomes 0x11: the bits outside the mask stay.
        if ((pal & mask) && (dim & mask) != (pal & mask))
            dim = (dim & ~mask) | (pal & mask), changed = 1;
    }
    void font(CotationFont& dim, const CotationFont& pal) { changed |= Cotation_ApplyFont(&pal, &dim); }
};

// The merge of a selection: a field that differs becomes undefined.
struct Merge {
    void integer(int32_t& m, int32_t s)
    {
        // Undefined lasts: once set, a later record either differs and sets it again, or is
        // undefined too. The result over a selection therefore does not return to a value.
        if (m != s)
            m = CDS_UNDEF_INT;
    }
    void real(float& m, float s)
    {
        if (m != s)
            m = CDS_UNDEF_FLOAT;
    }
    void width(float& m, float s)
    {
        if (m != s)
            m = CDS_UNDEF_WIDTH;
    }
    void text(char* m, const char* s, size_t size, bool)
    {
        // Blanked over the full size, since an empty text is the undefined form. The flag for
        // texts that always apply plays no part in a merge.
        if (std::strncmp(m, s, size) != 0)
            std::memset(m, 0, size);
    }
    void pair(uint32_t& m, uint32_t s, uint32_t bit)
    {
        // Differing values, or an undefined one in s, leave the value bit clear and the undefined
        // bit set: for bit 0x1, m = 0x1 and s = 0x0 give 0x2. A pair already undefined in m stays
        // so, because its undefined bit is not cleared here.
        if ((m & bit) != (s & bit) || (s & (bit << 1)))
            m = (m & ~bit) | (bit << 1);
    }
    void group(uint32_t& m, uint32_t s, uint32_t mask)
    {
        // Clearing the group is what makes it undefined; see SettleGroup.
        if ((m & mask) != (s & mask))
            m &= ~mask;
    }
    // VisitFont calls back into text, real and pair, so a font is merged field by field: two fonts
    // of the same face but different heights lose only the height.
    void font(CotationFont& m, const CotationFont& s) { VisitFont(*this, m, s); }
};

}  // namespace

extern "C" int Cotation_ApplyFlagPair(uint32_t* dim, uint32_t palette, uint32_t value, uint32_t undefined)
{
    // Returns 0 both for an undefined palette flag and for one that already agrees, so the result
    // counts real changes only.
    if ((palette & undefined) || (*dim & value) == (palette & value))
        return 0;
    *dim = (*dim & ~value) | (palette & value);
    return 1;
}

extern "C" int Cotation_ApplyFont(const CotationFont* palette, CotationFont* dim)
{
    int changed = 0;
    // An empty palette face leaves the dimension's own face in place.
    if (palette->szFace[0] && std::strncmp(palette->szFace, dim->szFace, CDS_FACE_SIZE) != 0) {
        std::memcpy(dim->szFace, palette->szFace, CDS_FACE_SIZE);
        dim->szFace[CDS_FACE_SIZE - 1] = 0;
        changed = 1;
    }
    if (palette->flHeight != CDS_UNDEF_FLOAT && palette->flHeight != dim->flHeight) {
        dim->flHeight = palette->flHeight;
        changed = 1;
    }
    // Joined with |= so that a flag that stays the same does not hide an earlier change.
    for (uint32_t bit : {FONT_BOLD, FONT_ITALIC, FONT_UNDERLINE, FONT_TRANSPARENT})
        changed |= Cotation_ApplyFlagPair(&dim->uStyle, palette->uStyle, bit, bit << 1);
    return changed;
}

extern "C" int Cotation_CDSApplyDefined(const CDS* palette, CDS* dim)
{
    Apply apply;
    VisitFields(apply, *dim, *palette);
    // The text is replaced only if both sides have one: a null palette text means undefined, and a
    // dimension without text does not gain one.
    if (palette->text.pText && dim->text.pText && std::strcmp(palette->text.pText, dim->text.pText) != 0) {
        // The old string must be released first, because the next line overwrites the only pointer
        // to it.
        FreeText(&dim->text.pText);
        dim->text.pText = DupText(palette->text.pText);
        apply.changed = 1;
    }
    return apply.changed;
}

extern "C" void Cotation_CDSMerge(CDS* merged, const CDS* other)
{
    // The kind is outside VisitFields, as restyling leaves a dimension's kind alone, but a mixed
    // selection still has to show it as undefined.
    if (merged->iKind != other->iKind)
        merged->iKind = CDS_UNDEF_INT;
    Merge merge;
    VisitFields(merge, *merged, *other);
    // Null is the undefined form of the text. It lasts through later merges, since the test needs
    // a text on both sides.
    if (merged->text.pText && other->text.pText && std::strcmp(merged->text.pText, other->text.pText) != 0)
        FreeText(&merged->text.pText);
}

extern "C" CotationBlocks Cotation_KindBlocks(int kind)
{
    // Gives the byte offset of each block inside the extension of a kind, or -1 for a block the
    // kind does not have. The readers and writers below test for -1 before touching a block.
    switch (kind) {
    case COTATION_HORIZONTAL:
    case COTATION_VERTICAL:
    case COTATION_REAL:
    case COTATION_PROJECTED:
    case COTATION_REF_HORIZONTAL:
    case COTATION_REF_VERTICAL: return {16, 92, 172, 232, -1, -1, -1, -1};
    // At offset 0 the hatch block's own size field takes the place of the extension's size word.
    case COTATION_HATCH: return {-1, -1, -1, -1, -1, -1, -1, 0};
    // The text at 4 ends at 80, where the designator takes 68 bytes up to 148.
    case COTATION_FILL: return {4, -1, -1, -1, 80, 148, -1, -1};
    // The extension line block at 232 takes 36 bytes, which puts the designator at 268.
    case COTATION_ANGLE: return {16, 92, 172, 232, 268, -1, -1, -1};
    // Here the frame comes between text and designator: 32 bytes from 80 to 112.
    case COTATION_TEXT: return {4, -1, -1, -1, 112, -1, 80, -1};
    default: return {-1, -1, -1, -1, -1, -1, -1, -1};
    }
}

extern "C" void Cotation_CDSInit(CDS* cds)
{
    // Nothing is released first, so a record that still owns a text must go through
    // Cotation_CDSFree before this. Afterwards the record owns the new text set below. Fields not
    // named here keep their zero.
    std::memset(cds, 0, sizeof *cds);
    cds->iKind = COTATION_HORIZONTAL;

    CotationTextStyle& t = cds->text;
    t.iSize = CDS_TEXTSTYLE_SIZE;
    t.font = Font(12.0f);
    t.pText = DupText("\\M \\U");
    t.iDecimals = 2;
    // One bit for each layout group, since an empty group would read as undefined.
    t.uLayout = LAYOUT_LEFT | LAYOUT_ALONG | LAYOUT_ABOVE | LAYOUT_POS_MIDDLE | LAYOUT_ROUND_DECIMALS;

    CotationToleranceStyle& tol = cds->tolerance;
    tol.iSize = CDS_TOLSTYLE_SIZE;
    tol.font = Font(6.0f);
    std::strcpy(tol.szUpper, "0.01");
    std::strcpy(tol.szLower, "0.02");
    tol.uAlign = TOLERANCE_MIDDLE;

    CotationLineStyle& l = cds->line;
    l.iSize = CDS_LINESTYLE_SIZE;
    l.pen = Pen(1);
    l.iLeftEnd = l.iRightEnd = 2;
    l.flArrowAngle = 17.0f;
    l.flArrowLength = 350.0f;
    l.flFlagSize = 350.0f;
    l.flCircleRadius = 100.0f;
    l.iReserved[0] = l.iReserved[1] = -1;

    CotationExtLineStyle& e = cds->extLine;
    e.iSize = CDS_EXTLINESTYLE_SIZE;
    e.pen = Pen(1);
    e.uFlags = EXTLINE_FIXED | EXTLINE_LEFT | EXTLINE_RIGHT;

    CotationDesignatorStyle& d = cds->designator;
    d.iSize = CDS_DESIGNATOR_SIZE;
    d.pen = Pen(0);
    d.iEnd = 2;
    d.flArrowAngle = 17.0f;
    d.flArrowLength = 350.0f;
    d.flFlagSize = 350.0f;
    d.flCircleRadius = 100.0f;
    d.iReserved[1] = -1;
    d.uFlags = DESIGNATOR_POLYLINE;

    CotationFillStyle& f = cds->fill;
    f.iSize = CDS_FILLSTYLE_SIZE;
    f.contour = Pen(0);
    f.iBrush = 74;
    // The default pattern is the first one loaded; with none loaded the name stays empty.
    if (pMotif && iNbMotif > 0)
        std::memcpy(f.szPattern, pMotif[0].szName, sizeof f.szPattern);
    f.patternPen = Pen(0);
    f.flPatternScale = 1.0f;
    f.uFlags = FILL_COLOUR;

    CotationTextBoxStyle& b = cds->frame;
    b.iSize = CDS_TEXTBOX_SIZE;
    b.pen = Pen(1);
    b.iValue2 = 1;
    b.flValue = 10.0f;

    CotationHatchStyle& h = cds->hatch;
    h.iSize = CDS_HATCHSTYLE_SIZE;
    h.pen = Pen(0);
    // Only the first two families are set up; the rest stay zero.
    for (int k = 0; k < 2; k++) {
        h.family[k].iNbDash = 1;
        h.family[k].flDy = 600.0f;
        h.family[k].flAngle = 45.0f;
    }
    // The second family differs from the first only in this start, half of the 600 in flDy.
    h.family[1].flY0 = 300.0f;
}

extern "C" void Cotation_CDSFree(CDS* cds)
{
    if (cds)
        FreeText(&cds->text.pText);
}

extern "C" void Cotation_CDSCopy(CDS* dst, const CDS* src)
{
    // The bytes are copied with the source's text pointer in them, and the next line replaces it
    // by a copy; otherwise both records would free the same string. A text that dst owned before
    // must be freed by the caller.
    std::memcpy(dst, src, sizeof *dst);
    dst->text.pText = DupText(src->text.pText);
}

extern "C" int Cotation_CDSFillUndefined(CDS* cds)
{
    // A complete default record supplies the missing values. It owns a text of its own, released
    // at the end. The tolerance texts, the frame block and the displacement are not settled,
    // having no undefined form here.
    CDS def;
    Cotation_CDSInit(&def);
    SettleInt(&cds->iKind, def.iKind);

    CotationTextStyle& t = cds->text;
    // A copy, not the pointer, because def and its text are freed before the return.
    if (!t.pText)
        t.pText = DupText(def.text.pText);
    SettleFont(&t.font, def.text.font);
    for (uint32_t mask :
         {LAYOUT_ALIGN_MASK, LAYOUT_ORIENT_MASK, LAYOUT_ACROSS_MASK, LAYOUT_POS_MASK, LAYOUT_ROUND_MASK})
        SettleGroup(&t.uLayout, def.text.uLayout, mask);
    SettleInt(&t.iColor, def.text.iColor);
    SettleInt(&t.iUnit, def.text.iUnit);
    SettleInt(&t.iUnit2, def.text.iUnit2);
    SettleInt(&t.iDecimals, def.text.iDecimals);
    SettleFloat(&t.flSlant, def.text.flSlant);

    CotationToleranceStyle& tol = cds->tolerance;
    SettleInt(&tol.iKind, def.tolerance.iKind);
    SettleFont(&tol.font, def.tolerance.font);
    SettleGroup(&tol.uAlign, def.tolerance.uAlign, 0x7);

    CotationLineStyle& l = cds->line;
    SettlePen(&l.pen, def.line.pen);
    SettleInt(&l.iLeftEnd, def.line.iLeftEnd);
    SettleInt(&l.iRightEnd, def.line.iRightEnd);
    // The same numbers that Cotation_CDSInit gives the line and the designator, in the order
    // SettleEnds expects; a change there has to be made here as well.
    const float ends[4] = {17.0f, 350.0f, 350.0f, 100.0f};
    SettleEnds(&l.flArrowAngle, &l.flArrowLength, &l.flFlagSize, &l.flCircleRadius, ends);
    SettleFloat(&l.flOvershoot, def.line.flOvershoot);

    CotationExtLineStyle& e = cds->extLine;
    SettlePen(&e.pen, def.extLine.pen);
    SettleFloat(&e.flLength, def.extLine.flLength);
    SettleFloat(&e.flOvershoot, def.extLine.flOvershoot);
    SettleGroup(&e.uFlags, def.extLine.uFlags, EXTLINE_MODE_MASK);
    SettlePair(&e.uFlags, def.extLine.uFlags, EXTLINE_LEFT);
    SettlePair(&e.uFlags, def.extLine.uFlags, EXTLINE_RIGHT);

    CotationDesignatorStyle& d = cds->designator;
    SettlePen(&d.pen, def.designator.pen);
    SettleInt(&d.iEnd, def.designator.iEnd);
    SettleEnds(&d.flArrowAngle, &d.flArrowLength, &d.flFlagSize, &d.flCircleRadius, ends);
    SettleGroup(&d.uFlags, def.designator.uFlags, DESIGNATOR_SHAPE_MASK);
    SettlePair(&d.uFlags, def.designator.uFlags, DESIGNATOR_HOOK);

    CotationFillStyle& f = cds->fill;
    SettlePen(&f.contour, def.fill.contour);
    SettlePen(&f.patternPen, def.fill.patternPen);
    SettleInt(&f.iFillColor, def.fill.iFillColor);
    SettleInt(&f.iBrush, def.fill.iBrush);
    // An empty name counts as undefined. It can stay empty, when no pattern was loaded for the
    // default either.
    if (!f.szPattern[0])
        std::memcpy(f.szPattern, def.fill.szPattern, sizeof f.szPattern);
    SettleFloat(&f.flPatternScale, def.fill.flPatternScale);
    SettleFloat(&f.flPatternAngle, def.fill.flPatternAngle);
    SettleGroup(&f.uFlags, def.fill.uFlags, FILL_KIND_MASK);
    for (uint32_t bit :
         {FILL_BACKGROUND, FILL_TRANSPARENT, FILL_PATTERN, FILL_PATTERN_ORIGIN, FILL_CONTOUR, FILL_FORCED_CONTOUR})
        SettlePair(&f.uFlags, def.fill.uFlags, bit);

    CotationHatchStyle& h = cds->hatch;
    SettlePen(&h.pen, def.hatch.pen);
    // All the families are settled, with zeros coming from those that the defaults leave unset.
    for (int k = 0; k < CDS_NB_HATCH_FAMILY; k++) {
        MotifLine& m = h.family[k];
        const MotifLine& md = def.hatch.family[k];
        SettleFloat(&m.flX0, md.flX0);
        SettleFloat(&m.flY0, md.flY0);
        SettleFloat(&m.flDx, md.flDx);
        SettleFloat(&m.flDy, md.flDy);
        SettleFloat(&m.flAngle, md.flAngle);
    }
    SettleFloat(&h.flAngle, def.hatch.flAngle);
    SettlePair(&h.uFlags, def.hatch.uFlags, HATCH_ORIGIN);

    Cotation_CDSFree(&def);
    return 1;
}

extern "C" int Cotation_CDSToCotation(const CDS* cds, Cotation* c)
{
    // Moves a style into a dimension: the common fields first, then room for the extension, then
    // the blocks of its kind. The result is 1 on every path, so it does not tell whether the
    // extension could be allocated.
    c->iSize = COTATION_RECORD_SIZE;
    c->iKind = cds->iKind;
    std::memcpy(c->flDisplacement, cds->flDisplacement, sizeof c->flDisplacement);
    // An unknown kind has no extension layout; only the common fields are written.
    if (cds->iKind < 0 || cds->iKind >= COTATION_NB_KIND)
        return 1;
    // Chains of kinds 4 and 5 are made of the extensions of kinds 0 and 1.
    int extKind = cds->iKind == COTATION_REF_HORIZONTAL ? COTATION_HORIZONTAL
                  : cds->iKind == COTATION_REF_VERTICAL ? COTATION_VERTICAL
                                                        : cds->iKind;
    int size = Cotation_ExtLayout(extKind).iSize;
    // An extension too small for the kind (it was made for another) is
    // replaced rather than written past.
    if (c->pExt && AllocPtr_Capacity(c->pExt) < size)
        ALLOCPTR(&c->pExt, 0, 0);
    // An extension that is large enough is used again, so the bytes outside the blocks, such as
    // the offset at 4 to 15, keep their values. A new one starts cleared, with its size in the
    // first word.
    if (!c->pExt) {
        if (!ALLOCPTR(&c->pExt, 0, size))
            return 1;
        std::memset(c->pExt, 0, size_t(size));
        StoreInt32(c->pExt, size);
    }
    // The reference kinds have the same offsets as the horizontal and vertical ones, so the
    // borrowed layout fits.
    CotationBlocks b = Cotation_KindBlocks(cds->iKind);
    uint8_t* x = c->pExt;
    if (b.iText >= 0) {
        // Frees the dimension's old text before its pointer is replaced. The dimension gets its
        // own copy and shares nothing with the style.
        FreeText(&c->pText);
        c->pText = DupText(cds->text.pText);
        PutText(x + b.iText, cds->text);
        StoreInt32(x + b.iText + 60, 0);  // the text lives in the record, not here
    }
    if (b.iTolerance >= 0)
        PutTolerance(x + b.iTolerance, cds->tolerance);
    if (b.iLine >= 0)
        PutLine(x + b.iLine, cds->line);
    if (b.iExtLine >= 0)
        PutExtLine(x + b.iExtLine, cds->extLine);
    if (b.iDesignator >= 0) {
        // The leader points belong to the dimension: their count stays.
        int points = Cotation_GetPointCount(c);
        PutDesignator(x + b.iDesignator, cds->designator);
        // Offsets 60 and 64 are the reference and the count that PutDesignator leaves out. The
        // reference is cleared, as the points hang on the dimension itself.
        StoreInt32(x + b.iDesignator + 60, 0);
        // Without a point array the count must be 0, or it would promise points that are not
        // there.
        StoreInt32(x + b.iDesignator + 64, c->pPoint ? points : 0);
    }
    if (b.iFill >= 0)
        PutFill(x + b.iFill, cds->fill);
    if (b.iFrame >= 0)
        PutFrame(x + b.iFrame, cds->frame);
    if (b.iHatch >= 0)
        PutHatch(x + b.iHatch, cds->hatch);
    return 1;
}

extern "C" int Cotation_CotationToCDS(const Cotation* c, CDS* cds, int keep)
{
    // A kind fills only its own blocks. With keep at 0 the others come from the palette; otherwise
    // they stay as the caller had them.
    if (keep == 0)
        Cotation_DialogToCDS(cds);
    cds->iKind = c->iKind;
    std::memcpy(cds->flDisplacement, c->flDisplacement, sizeof cds->flDisplacement);
    // Without an extension only the kind and the displacement can be taken over.
    if (c->iKind < 0 || c->iKind >= COTATION_NB_KIND || !c->pExt)
        return 1;
    CotationBlocks b = Cotation_KindBlocks(c->iKind);
    const uint8_t* x = c->pExt;
    if (b.iText >= 0) {
        GetText(x + b.iText, &cds->text);
        // GetText left the old pointer in place, so it is still there to free. On entry the record
        // must therefore hold a null pointer or a text of its own.
        FreeText(&cds->text.pText);
        cds->text.pText = DupText(c->pText);
    }
    if (b.iTolerance >= 0)
        GetTolerance(x + b.iTolerance, &cds->tolerance);
    if (b.iLine >= 0)
        GetLine(x + b.iLine, &cds->line);
    if (b.iExtLine >= 0)
        GetExtLine(x + b.iExtLine, &cds->extLine);
    // Brings over the number of leader points but not the points, which stay with the dimension.
    if (b.iDesignator >= 0)
        GetDesignator(x + b.iDesignator, &cds->designator);
    if (b.iFill >= 0)
        GetFill(x + b.iFill, &cds->fill);
    if (b.iFrame >= 0)
        GetFrame(x + b.iFrame, &cds->frame);
    if (b.iHatch >= 0)
        GetHatch(x + b.iHatch, &cds->hatch);
    return 1;
}

extern "C" void Cotation_CDSToStored(const CDS* cds, uint8_t out[CDS_STORED_SIZE])
{
    // Clears the bytes that no block writes, such as the designator's point reference, so equal
    // styles give equal records.
    std::memset(out, 0, CDS_STORED_SIZE);
    StoreInt32(out + CDS_OFS_KIND, cds->iKind);
    PutText(out + CDS_OFS_TEXT, cds->text);
    PutTolerance(out + CDS_OFS_TOLERANCE, cds->tolerance);
    PutLine(out + CDS_OFS_LINE, cds->line);
    PutExtLine(out + CDS_OFS_EXTLINE, cds->extLine);
    PutDesignator(out + CDS_OFS_DESIGNATOR, cds->designator);
    // PutDesignator leaves the count to its caller; here the record's own number goes in at byte
    // 64 of the block.
    StoreInt32(out + CDS_OFS_DESIGNATOR + 64, cds->designator.iNbPoint);
    PutFill(out + CDS_OFS_FILL, cds->fill);
    PutFrame(out + CDS_OFS_FRAME, cds->frame);
    PutHatch(out + CDS_OFS_HATCH, cds->hatch);
    for (int k = 0; k < 3; k++)
        StoreFloat(out + CDS_OFS_DISPLACEMENT + 4 * k, cds->flDisplacement[k]);
}

extern "C" int Cotation_CDSFromStored(CDS* cds, const uint8_t in[CDS_STORED_SIZE])
{
    cds->iKind = LoadInt32(in + CDS_OFS_KIND);
    int marker = GetText(in + CDS_OFS_TEXT, &cds->text);
    // Set to null without freeing, so a text the record owned must be released beforehand. The
    // marker returned tells the caller whether a text exists to be loaded.
    cds->text.pText = nullptr;
    GetTolerance(in + CDS_OFS_TOLERANCE, &cds->tolerance);
    GetLine(in + CDS_OFS_LINE, &cds->line);
    GetExtLine(in + CDS_OFS_EXTLINE, &cds->extLine);
    GetDesignator(in + CDS_OFS_DESIGNATOR, &cds->designator);
    cds->designator.iNbPoint = 0;  // a record on its own has no leader points
    GetFill(in + CDS_OFS_FILL, &cds->fill);
    GetFrame(in + CDS_OFS_FRAME, &cds->frame);
    GetHatch(in + CDS_OFS_HATCH, &cds->hatch);
    for (int k = 0; k < 3; k++)
        cds->flDisplacement[k] = LoadFloat(in + CDS_OFS_DISPLACEMENT + 4 * k);
    return marker;
}

extern "C" void Cotation_ReadStoredStyle(HKEY key, CDS* cds)
{
    uint8_t record[CDS_STORED_SIZE];
    DWORD type = 0, size = sizeof record;
    // On success size is the length really read, so a shorter value is caught too; a longer one
    // makes the query itself fail. A null key also leads to the defaults.
    if (!key || RegQueryValueEx(key, kValueRecord, nullptr, &type, record, &size) != ERROR_SUCCESS ||
        size != CDS_STORED_SIZE) {
        // Missing, longer or shorter than a record: the defaults.
        Cotation_CDSInit(cds);
        return;
    }
    std::memset(cds, 0, sizeof *cds);
    // A marker of 0 means the style was saved without a text. The pointer stays null and any old
    // text value is not looked at.
    if (!Cotation_CDSFromStored(cds, record))
        return;
    char text[CDS_TEXT_MAX + 1] = "";
    // One byte less than the buffer, because a registry string need not end in a zero; the last
    // byte is kept for it.
    DWORD textSize = CDS_TEXT_MAX;
    if (RegQueryValueEx(key, kValueText, nullptr, &type, reinterpret_cast<BYTE*>(text), &textSize) != ERROR_SUCCESS)
        text[0] = 0;
    // If the text is too long, the query fails with textSize set to the length needed, which may
    // lie beyond the buffer; the limit keeps the index inside. A failed read gives an empty text,
    // not a null one.
    text[textSize < DWORD(CDS_TEXT_MAX) ? textSize : DWORD(CDS_TEXT_MAX)] = 0;
    cds->text.pText = DupText(text);
}

extern "C" int Cotation_WriteStoredStyle(HKEY key, const CDS* cds)
{
    if (!key)
        return 0;
    uint8_t record[CDS_STORED_SIZE];
    Cotation_CDSToStored(cds, record);
    if (RegSetValueEx(key, kValueRecord, 0, REG_BINARY, record, sizeof record) != ERROR_SUCCESS)
        return 0;
    // Without a text an older text value stays in the registry, but the marker of 0 in the record
    // just written makes Cotation_ReadStoredStyle pass it by.
    if (cds->text.pText) {
        const char* text = cds->text.pText;
        // The length includes the final zero, as REG_SZ data expects.
        if (RegSetValueEx(key, kValueText, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                          DWORD(std::strlen(text) + 1)) != ERROR_SUCCESS)
            return 0;
    }
    return 1;
}

extern "C" void Cotation_LoadPaletteStyle(CDS* cds)
{
    HKEY key = nullptr;
    // If the key cannot be opened, key is made null, which Cotation_ReadStoredStyle answers with
    // the defaults; the palette has a style in either case.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kPrefsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        key = nullptr;
    Cotation_ReadStoredStyle(key, cds);
    if (key)
        RegCloseKey(key);
}

extern "C" int Cotation_SavePaletteStyle(void)
{
    // A palette never shown holds no style: the stored one stays.
    if (!Cotation_GetPaletteWindow())
        return 0;
    HKEY key = nullptr;
    if (RegCreateKey(HKEY_CURRENT_USER, kPrefsKey, &key) != ERROR_SUCCESS)
        return 0;
    CDS cds;
    // Cleared so that the text pointer is null, not stray, when the dialog fills the record.
    std::memset(&cds, 0, sizeof cds);
    Cotation_DialogToCDS(&cds);
    int ok = Cotation_WriteStoredStyle(key, &cds);
    // The text belongs to this local record and is freed whether the write succeeded or not.
    Cotation_CDSFree(&cds);
    RegCloseKey(key);
    return ok;
}

extern "C" void Cotation_GetOffset(const Cotation* c, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    // The first test also lets negative kinds through, so the next line rejects them. For kinds
    // without an offset the result stays zero.
    bool has = c->iKind <= COTATION_PROJECTED || c->iKind == COTATION_ANGLE;
    if (!has || !c->pExt || c->iKind < 0)
        return;
    // The vector follows the extension's size word: three floats at bytes 4, 8 and 12, ahead of
    // the first block at 16.
    for (int k = 0; k < 3; k++)
        out[k] = LoadFloat(c->pExt + 4 + 4 * k);
}

extern "C" void Cotation_SetOffset(Cotation* c, const float v[3])
{
    bool has = c->iKind <= COTATION_PROJECTED || c->iKind == COTATION_ANGLE;
    // A dimension that cannot hold an offset is left unchanged, without a sign to the caller.
    if (!has || !c->pExt || c->iKind < 0)
        return;
    for (int k = 0; k < 3; k++)
        StoreFloat(c->pExt + 4 + 4 * k, v[k]);
}

extern "C" void Cotation_GetDirections(const Cotation* c, float a[3], float b[3])
{
    for (int k = 0; k < 3; k++)
        a[k] = b[k] = 0.0f;
    // Only projected dimensions have the two vectors; for the others both results are zero.
    if (c->iKind != COTATION_PROJECTED || !c->pExt)
        return;
    for (int k = 0; k < 3; k++) {
        // The vectors come right after the extension line block, which ends at 232 + 36 = 268; the
        // second starts three floats later, at 280.
        a[k] = LoadFloat(c->pExt + 268 + 4 * k);
        b[k] = LoadFloat(c->pExt + 280 + 4 * k);
    }
}
