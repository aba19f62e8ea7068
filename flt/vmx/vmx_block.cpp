// Layout of the data fork: header fields and the sections of a layer block,
// every offset and length checked against the block before it is used.
#include "flt/vmx/vmx_block.h"

#include "flt/vmx/vmx_filter.h"

namespace {

// A bounded walk over a block body.
struct Cursor {
    const uint8_t* body;
    uint32_t size;
    uint32_t at;

    // Skip and the readers move only after this test, so at never passes size and the subtraction
    // can't wrap. The 64-bit n lets callers pass products such as 24 * n without overflow.
    bool Has(uint64_t n) const { return n <= size - at; }
    bool Skip(uint64_t n)
    {
        if (!Has(n))
            return false;
        at += static_cast<uint32_t>(n);
        return true;
    }
    bool U16(uint16_t* v)
    {
        if (!Has(2))
            return false;
        *v = Be16(body + at);
        at += 2;
        return true;
    }
    // Sign-extends the 16 bits, so 0xFFFF comes back as -1 and callers can refuse it as a negative
    // count.
    bool I16(int* v)
    {
        uint16_t u;
        if (!U16(&u))
            return false;
        *v = static_cast<int16_t>(u);
        return true;
    }
    const uint8_t* Here() const { return body + at; }
};

// Returns false in every case so that a check can report and leave in one statement. fault may be
// null when the caller doesn't need the place.
bool Fail(VmxBlockFault* fault, const char* section, uint32_t at)
{
    if (fault) {
        fault->section = section;
        fault->at = at;
    }
    return false;
}

// A count followed by that many records of a 16-bit length and that many bytes.
bool SkipSizedRecords(Cursor& c, int* count, int max, const char* section, VmxBlockFault* fault)
{
    // Kept before the reads so that a refused count is reported at its own offset. Two records of
    // lengths 3 and 0 take 2 + (2 + 3) + (2 + 0) = 9 bytes.
    const uint32_t start = c.at;
    if (!c.I16(count) || *count < 0 || *count > max)
        return Fail(fault, section, start);
    for (int i = 0; i < *count; ++i) {
        const uint32_t at = c.at;
        uint16_t length;
        if (!c.U16(&length) || !c.Skip(length))
            return Fail(fault, section, at);
    }
    return true;
}

}  // namespace

int VmxHeader::BitCount() const
{
    return __builtin_popcount(mask[0]) + __builtin_popcount(mask[1]) + __builtin_popcount(mask[2]);
}

// Reads up to byte 153 without a length check, so the caller must hand over the whole header. The
// first mask lies at 92, apart from the other two at 140 and 144.
VmxHeader Vmx_DecodeHeader(const uint8_t* bytes)
{
    VmxHeader h;
    h.level = BeI16(bytes + 0);
    h.unit = BeI16(bytes + 76);
    h.count1 = BeI16(bytes + 90);
    h.mask[0] = Be32(bytes + 92);
    h.mask[1] = Be32(bytes + 140);
    h.mask[2] = Be32(bytes + 144);
    h.count2 = BeI16(bytes + 152);
    return h;
}

// Each count is tested for its sign before the sum is used, otherwise -1 and 5 would pass as four
// declarations.
bool Vmx_HeaderSound(const VmxHeader& h)
{
    return h.level >= 20 && h.level <= 1000 && h.unit >= 0 && h.unit <= 8 && h.count1 >= 0 && h.count2 >= 0 &&
           h.Declarations() <= 96 && h.BitCount() == h.Declarations();
}

// The sections kept in out are pointers into body, not copies, so body must outlive the block.
// After a failure out still holds whatever was cut before the fault.
bool Vmx_ParseBlock(const uint8_t* body, uint32_t size, VmxBlock* out, VmxBlockFault* fault)
{
    *out = VmxBlock{};
    // This one test covers all the fixed field reads below and lets the cursor start at
    // VMX_BODY_NODES without breaking its bound.
    if (size < VMX_BODY_NODES)
        return Fail(fault, "Header", 0);
    out->nbNode = BeI16(body + 0);
    out->nbLink = BeI16(body + 2);
    out->nbFacet = BeI16(body + 4);
    if (out->nbNode < 0 || out->nbLink < 0 || out->nbFacet < 0)
        return Fail(fault, "Header", 0);
    out->backColour = Be32(body + 12);
    out->layerColour = Be32(body + 16);
    out->lineWidth = BeI16(body + 22);
    out->hasTexts = Be32(body + 36);
    out->hasCurves = Be32(body + 40);
    out->hasObjects = Be32(body + 48);
    out->hasDimensions = Be32(body + 56);
    out->hasFacets = Be32(body + 78);

    // With 10 nodes the coordinates run from 172 to 412 and the links from 412 to 492. A failed
    // Skip doesn't move the cursor, so c.at still names the start of the section in the report.
    Cursor c{body, size, VMX_BODY_NODES};
    const uint64_t n = static_cast<uint64_t>(out->nbNode);
    out->coords = c.Here();
    if (!c.Skip(24 * n))
        return Fail(fault, "Nodes", VMX_BODY_NODES);
    out->links = c.Here();
    if (!c.Skip(8 * n))
        return Fail(fault, "Vectors", c.at);

    if (!SkipSizedRecords(c, &out->nbText, VMX_MAX_TEXTS, "Texts", fault))
        return false;

    int nbCurve;
    const uint32_t curvesAt = c.at;
    if (!c.I16(&nbCurve) || nbCurve < 0 || nbCurve > VMX_MAX_CURVES)
        return Fail(fault, "Curves", curvesAt);
    out->curves.reserve(static_cast<size_t>(nbCurve));
    for (int i = 0; i < nbCurve; ++i) {
        const uint32_t at = c.at;
        uint16_t length;
        if (!c.U16(&length) || !c.Has(length))
            return Fail(fault, "Curves", at);
        // A second cursor confines the reads to this record. Three nodes need 2 + 6 + 4 = 12
        // bytes. A longer record is accepted, because c advances by the declared length and not by
        // what was read.
        Cursor r{c.Here(), length, 0};
        VmxCurve curve{};
        if (!r.I16(&curve.nbNode) || curve.nbNode < 0)
            return Fail(fault, "Curves", at);
        curve.nodes = r.Here();
        if (!r.Skip(2 * static_cast<uint64_t>(curve.nbNode) + 4))
            return Fail(fault, "Curves", at);
        out->curves.push_back(curve);
        c.Skip(length);
    }

    int facetValue;
    const uint32_t facetsAt = c.at;
    if (!c.I16(&facetValue))
        return Fail(fault, "Facets", facetsAt);
    // Zero means that no facet data follows: facets then stays empty even if nbFacet is positive,
    // so loops must go by the vector's size.
    if (facetValue != 0) {
        if (!c.Has(4))
            return Fail(fault, "Facets", facetsAt);
        const uint32_t length = Be32(c.Here());
        c.Skip(4);
        if (!c.Has(length))
            return Fail(fault, "Facets", facetsAt);
        Cursor r{c.Here(), length, 0};
        out->facets.reserve(static_cast<size_t>(out->nbFacet));
        for (int i = 0; i < out->nbFacet; ++i) {
            // c stays at the start of the facet data during the loop, so the sum is the record's
            // offset in the body.
            const uint32_t at = c.at + r.at;
            VmxFacet f{};
            uint16_t colour;
            if (!r.U16(&f.flags) || !r.U16(&colour) || !r.Skip(2))
                return Fail(fault, "Facets", at);
            f.colour = colour;
            // The own-list flag wins over the triangle flag. Such a record with 5 vertices takes 8
            // + 10 = 18 bytes.
            if (f.flags & VMX_FACET_OWN_LIST) {
                uint16_t count;
                if (!r.U16(&count))
                    return Fail(fault, "Facets", at);
                f.nbVertex = count;
            } else {
                f.nbVertex = (f.flags & VMX_FACET_TRIANGLE) ? 3 : 4;
            }
            f.vertices = r.Here();
            // Fixed records are 14 bytes whether they hold three vertices or four.
            const uint64_t room = (f.flags & VMX_FACET_OWN_LIST) ? 2 * static_cast<uint64_t>(f.nbVertex) : 8;
            if (!r.Skip(room))
                return Fail(fault, "Facets", at);
            out->facets.push_back(f);
        }
        c.Skip(length);
    }

    int nbObject;
    const uint32_t objectsAt = c.at;
    if (!c.I16(&nbObject) || nbObject < 0)
        return Fail(fault, "Objects", objectsAt);
    out->objects.reserve(static_cast<size_t>(nbObject));
    for (int i = 0; i < nbObject; ++i) {
        const uint32_t at = c.at;
        uint16_t length;
        if (!c.U16(&length) || !c.Has(length))
            return Fail(fault, "Objects", at);
        Cursor r{c.Here(), length, 0};
        VmxObject o{};
        if (!r.I16(&o.nbNode) || o.nbNode < 0)
            return Fail(fault, "Objects", at);
        o.nodes = r.Here();
        // Besides the nodes and the 4 bytes after them, the record must hold at least the name's
        // length byte, which is read next.
        if (!r.Skip(2 * static_cast<uint64_t>(o.nbNode) + 4) || !r.Has(1))
            return Fail(fault, "Objects", at);
        o.name = r.Here();
        const int nameLength = static_cast<signed char>(o.name[0]);
        if (nameLength > 0 && !r.Has(1 + static_cast<uint64_t>(nameLength)))
            return Fail(fault, "Objects", at);
        out->objects.push_back(o);
        c.Skip(length);
    }

    // 0x7FFF is the largest value a signed 16-bit count can have, so only negative counts are
    // refused here.
    if (!SkipSizedRecords(c, &out->nbDimension, 0x7FFF, "Dimensions", fault))
        return false;

    // Missing zeros don't fail the parse. They are only recorded, and the caller decides what they
    // mean.
    out->terminated = c.Has(6) && Be16(c.Here()) == 0 && Be16(c.Here() + 2) == 0 && Be16(c.Here() + 4) == 0;
    return true;
}
