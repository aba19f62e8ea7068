// Macintosh documents and resource forks written byte by byte from their
// layouts (all big-endian), for the filter's tests, its benchmark and its
// fuzz targets. Nothing here calls the filter.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vmxfixture {

// A few Motorola fast floating point values, as the Macintosh stores them.
enum : uint32_t {
    // Each value keeps a 24-bit mantissa in the high bytes, the sign in bit 7 and the exponent
    // plus 64 in the low seven bits. kFfpThree is mantissa 0xC00000, that is 0.75, with exponent
    // 0x42 - 0x40 = 2, so 0.75 * 4 = 3. kFfpMinusOne is kFfpOne with bit 7 set.
    kFfpZero = 0x00000000,
    kFfpHalf = 0x80000040,
    kFfpOne = 0x80000041,
    kFfpMinusOne = 0x800000C1,
    kFfpTwo = 0x80000042,
    kFfpThree = 0xC0000042
};

// A growing big-endian buffer. The U, Zeros and Pascal methods append; the Put methods overwrite
// bytes that must exist already, so a fixed-size header starts with Zeros and is filled in
// afterwards.
struct Bytes {
    std::string b;
    void U8(unsigned v) { b += static_cast<char>(v & 0xFF); }
    // Bits above the low 16 are dropped, because U8 masks each half: a length of 0x10004 is
    // written as 00 04.
    void U16(unsigned v)
    {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v)
    {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    void Zeros(size_t n) { b.append(n, '\0'); }
    // The length is a single byte, so the string may have at most 255 characters.
    void Pascal(const std::string& s)
    {
        U8(static_cast<unsigned>(s.size()));
        b += s;
    }
    // Both at and at + 1 must lie inside the buffer, which is not extended.
    void Put16(size_t at, unsigned v)
    {
        b[at] = static_cast<char>((v >> 8) & 0xFF);
        b[at + 1] = static_cast<char>(v & 0xFF);
    }
    void Put32(size_t at, uint32_t v)
    {
        Put16(at, v >> 16);
        Put16(at + 2, v & 0xFFFF);
    }
    size_t size() const { return b.size(); }
};

// Fills a link slot that has no target node. LinkCount skips it.
constexpr uint16_t kNone = 0xFFFF;

// Bit 0x2000 of the flags selects the form written by Block::Bytes_: with it the vertices follow
// their own count, without it they fill four fixed slots and there may be at most four of them.
struct FacetRecord {
    uint16_t flags;
    uint16_t colour;
    std::vector<uint16_t> vertices;
};

struct ObjectRecord {
    std::vector<uint16_t> nodes;
    std::string name;
};

// One layer block. Lengths of records are written as their true sizes plus
// the `...Extra` amounts, so that a test can make one reach too far.
struct Block {
    int layer = 0;
    std::vector<std::array<uint32_t, 3>> nodes;  // fast floating point x, y, z
    std::vector<std::array<uint16_t, 4>> links;  // per node; empty: no links
    // Any value from 0 up goes into the header as it stands, so the declared count can disagree
    // with the link table.
    int declaredLinks = -1;                      // -1: the true count
    std::vector<std::string> texts;
    std::vector<std::vector<uint16_t>> curves;
    std::vector<FacetRecord> facets;
    std::vector<ObjectRecord> objects;
    std::vector<std::string> dimensions;
    uint32_t layerColour = 33;
    uint32_t backColour = 30;
    int lineWidth = 1;
    // When false, the six zero bytes that close the block are left out, and the block length
    // shrinks with them.
    bool terminated = true;
    // Added to the length of each text, not just one. The sum is cut to 16 bits when written; the
    // facet and block lengths keep 32 bits.
    uint32_t textLengthExtra = 0;
    uint32_t objectLengthExtra = 0;
    uint32_t facetDataExtra = 0;
    uint32_t dimensionLengthExtra = 0;
    uint32_t lengthExtra = 0;  // added to the block length

    // Counts the used slots in every row. Block 0 of the sample has 2 + 1 + 1 + 0 = 4 links.
    int LinkCount() const
    {
        int n = 0;
        for (const auto& l : links)
            for (uint16_t e : l)
                n += e != kNone;
        return n;
    }

    // Builds the body first, since the block length in front of it depends on its final size. The
    // offsets noted at the flags count from the start of the body, so in the block itself they lie
    // 6 bytes further on. A member named Bytes would hide the type used here, hence the
    // underscore.
    std::string Bytes_() const
    {
        Bytes body;
        body.U16(static_cast<unsigned>(nodes.size()));
        body.U16(static_cast<unsigned>(declaredLinks >= 0 ? declaredLinks : LinkCount()));
        body.U16(static_cast<unsigned>(facets.size()));
        body.Zeros(6);
        body.U32(backColour);
        body.U32(layerColour);
        // The mask keeps the upper half of the 32-bit field zero even for a negative width: -1
        // becomes 0000FFFF.
        body.U32(static_cast<uint32_t>(lineWidth) & 0xFFFF);
        // Padding by the difference from the current size pins the next field to its offset. 24
        // bytes are written so far, so 12 zeros lead to offset 36.
        body.Zeros(36 - body.size());
        body.U32(texts.empty() ? 0 : 1);   // 36
        body.U32(curves.empty() ? 0 : 1);  // 40
        body.Zeros(4);
        body.U32(objects.empty() ? 0 : 1);  // 48
        body.Zeros(4);
        body.U32(dimensions.empty() ? 0 : 1);  // 56
        body.Zeros(78 - body.size());
        body.U32(facets.empty() ? 0 : 1);  // 78
        body.Zeros(172 - body.size());
        // Coordinates are stored by axis: all x values, then all y, then all z. Together with the
        // zeros after them and the link slots, a node takes 12 + 12 + 8 = 32 bytes.
        for (int axis = 0; axis < 3; ++axis)
            for (const auto& n : nodes)
                body.U32(n[static_cast<size_t>(axis)]);
        body.Zeros(12 * nodes.size());
        // Nodes without a row in links get four empty slots, so the table has its full size even
        // when links is empty.
        for (size_t i = 0; i < nodes.size(); ++i)
            for (int j = 0; j < 4; ++j)
                body.U16(i < links.size() ? links[i][static_cast<size_t>(j)] : kNone);
        // The count is written even when it is zero. The flag at offset 36 comes in addition to it
        // and does not replace it.
        body.U16(static_cast<unsigned>(texts.size()));
        for (const std::string& t : texts) {
            body.U16(static_cast<unsigned>(t.size()) + textLengthExtra);
            body.b += t;
        }
        body.U16(static_cast<unsigned>(curves.size()));
        for (const auto& c : curves) {
            // The length leaves out its own two bytes but covers the node count, the nodes and the
            // four zeros: a curve through two nodes gives 2 + 4 + 4 = 10.
            body.U16(static_cast<unsigned>(2 + 2 * c.size() + 4));
            body.U16(static_cast<unsigned>(c.size()));
            for (uint16_t n : c)
                body.U16(n);
            body.Zeros(4);
        }
        // This word is 1 or 0, not the number of facets, which stands at offset 4 of the body. All
        // facets share one run of data behind a single 32-bit length, and without facets that
        // length is absent too.
        body.U16(facets.empty() ? 0 : 1);
        if (!facets.empty()) {
            Bytes data;
            for (const FacetRecord& f : facets) {
                data.U16(f.flags);
                data.U16(f.colour);
                data.Zeros(2);
                if (f.flags & 0x2000)
                    data.U16(static_cast<unsigned>(f.vertices.size()));
                for (uint16_t v : f.vertices)
                    data.U16(v);
                // Fills the four slots up to 8 bytes, so a facet of this form takes 14 bytes
                // whatever its vertex count: a triangle gets 2 zero bytes. With more than four
                // vertices the unsigned subtraction would wrap.
                if (!(f.flags & 0x2000))
                    data.Zeros(8 - 2 * f.vertices.size());
            }
            body.U32(static_cast<uint32_t>(data.size()) + facetDataExtra);
            body.b += data.b;
        }
        body.U16(static_cast<unsigned>(objects.size()));
        for (const ObjectRecord& o : objects) {
            // Covers everything after the length word, including the length byte of the name. Four
            // nodes and a name of 5 bytes give 2 + 8 + 4 + 1 + 5 = 20.
            body.U16(static_cast<unsigned>(2 + 2 * o.nodes.size() + 4 + 1 + o.name.size()) + objectLengthExtra);
            body.U16(static_cast<unsigned>(o.nodes.size()));
            for (uint16_t n : o.nodes)
                body.U16(n);
            body.Zeros(4);
            body.Pascal(o.name);
        }
        body.U16(static_cast<unsigned>(dimensions.size()));
        for (const std::string& d : dimensions) {
            body.U16(static_cast<unsigned>(d.size()) + dimensionLengthExtra);
            body.b += d;
        }
        if (terminated)
            body.Zeros(6);
        Bytes block;
        // The length includes its own four bytes and the two of the layer number. Layer 3 of the
        // sample has a body of 370 bytes and so a length of 376.
        block.U32(static_cast<uint32_t>(6 + body.size()) + lengthExtra);
        block.U16(static_cast<unsigned>(layer));
        return block.b + body.b;
    }
};

// The data fork: the 512-byte header with the layers of the blocks declared
// and counted, then the blocks in order, then `tail` (databases).
struct Document {
    int level = 20;
    int unit = 0;
    std::vector<Block> blocks;
    std::string tail;

    std::string Bytes_() const
    {
        uint32_t mask[3] = {0, 0, 0};
        // Layers 0 to 95 map to three words of 32 bits: layer 33 is bit 1 of mask[1]. A block with
        // a layer outside that range is still written but not declared, and two blocks on one
        // layer count once.
        for (const Block& b : blocks)
            if (b.layer >= 0 && b.layer < 96)
                mask[b.layer / 32] |= 1u << (b.layer % 32);
        Bytes h;
        h.Zeros(512);
        h.Put16(0, static_cast<unsigned>(level));
        h.Put16(76, static_cast<unsigned>(unit));
        // The first 32 layers have their count and mask here; the other 64 share the count at 152,
        // with their masks at 140 and 144. Layers 0 and 3 give mask 0x9 and count 2.
        h.Put16(90, static_cast<unsigned>(__builtin_popcount(mask[0])));
        h.Put32(92, mask[0]);
        h.Put32(140, mask[1]);
        h.Put32(144, mask[2]);
        h.Put16(152, static_cast<unsigned>(__builtin_popcount(mask[1]) + __builtin_popcount(mask[2])));
        std::string out = h.b;
        for (const Block& b : blocks)
            out += b.Bytes_();
        return out + tail;
    }
};

struct Resource {
    std::string type;  // four characters
    int id;
    std::string data;
    std::string name;  // empty: no name (offset -1)
};

// A resource fork: header, data at 256, then the map with one type list
// entry per type in order of first appearance, reference lists and names.
inline std::string Fork(const std::vector<Resource>& resources)
{
    std::vector<std::string> types;
    for (const Resource& r : resources)
        if (std::find(types.begin(), types.end(), r.type) == types.end())
            types.push_back(r.type);
    Bytes data, names;
    std::vector<uint32_t> dataAt, nameAt;
    for (const Resource& r : resources) {
        dataAt.push_back(static_cast<uint32_t>(data.size()));
        data.U32(static_cast<uint32_t>(r.data.size()));
        data.b += r.data;
        nameAt.push_back(r.name.empty() ? 0xFFFF : static_cast<uint32_t>(names.size()));
        if (!r.name.empty())
            names.Pascal(r.name);
    }
    Bytes typeList;
    // Counts in the map are stored less one, here and for the references of each type.
    typeList.U16(static_cast<unsigned>(types.size() - 1));
    // The first reference list follows the two count bytes and 8 bytes per type. Six types, as in
    // SampleResources, put it at 50; each reference then moves the next list on by 12.
    size_t refAt = 2 + 8 * types.size();
    Bytes refs;
    for (const std::string& t : types) {
        int count = 0;
        for (size_t i = 0; i < resources.size(); ++i) {
            if (resources[i].type != t)
                continue;
            ++count;
            refs.U16(static_cast<unsigned>(resources[i].id));
            refs.U16(nameAt[i]);
            // The top byte stays zero only while the data offset is below 2 to the 24th.
            refs.U32(dataAt[i]);  // attributes 0, then the 24-bit offset
            refs.Zeros(4);
        }
        typeList.b += t;
        typeList.U16(static_cast<unsigned>(count - 1));
        typeList.U16(static_cast<unsigned>(refAt));
        refAt += 12 * static_cast<size_t>(count);
    }
    Bytes map;
    map.Zeros(24);
    // The type list starts right after the 24 zeros and these two offset words, at 24 + 2 + 2 = 28
    // from the start of the map.
    map.U16(28);
    map.U16(static_cast<unsigned>(28 + typeList.size() + refs.size()));
    map.b += typeList.b + refs.b + names.b;
    Bytes fork;
    fork.U32(256);
    fork.U32(static_cast<uint32_t>(256 + data.size()));
    fork.U32(static_cast<uint32_t>(data.size()));
    fork.U32(static_cast<uint32_t>(map.size()));
    fork.Zeros(256 - 16);
    return fork.b + data.b + map.b;
}

// A MacBinary file: the 128-byte wrapper header, the data fork padded to a
// multiple of 128, then the resource fork.
inline std::string MacBinary(const std::string& dataFork, const std::string& resourceFork)
{
    Bytes h;
    h.Zeros(128);
    // The length of the file name that starts at byte 2.
    h.b[1] = 7;
    h.b.replace(2, 7, "Maison.");
    h.b.replace(65, 8, "VMXDVLMR");
    h.Put32(83, static_cast<uint32_t>(dataFork.size()));
    h.Put32(87, static_cast<uint32_t>(resourceFork.size()));
    std::string out = h.b + dataFork;
    // The wrapper header is itself 128 bytes, so padding the whole also aligns the data fork. The
    // outer remainder adds nothing when the size already fits: 1429 bytes get 107 zeros, 1536 get
    // none.
    out.append((128 - out.size() % 128) % 128, '\0');
    return out + resourceFork;
}

// ---- the sample document ---------------------------------------------------------

// Layer 0: a square with links, a quadrilateral and a transparent triangle,
// a text, a curve, an object, an empty object and a dimension.
// Layer 3: five nodes and one facet with its own vertex list.
inline Document SampleDocument()
{
    Block b0;
    b0.layer = 0;
    b0.nodes = {{kFfpZero, kFfpZero, kFfpZero},
                {kFfpOne, kFfpZero, kFfpZero},
                {kFfpOne, kFfpOne, kFfpZero},
                {kFfpZero, kFfpOne, kFfpHalf}};
    // Each side of the square is stored once, at its lower-numbered node: 0-1, 0-3, 1-2 and 2-3.
    b0.links = {{1, 3, kNone, kNone}, {2, kNone, kNone, kNone}, {3, kNone, kNone, kNone}, {kNone, kNone, kNone, kNone}};
    b0.texts = {"Note"};
    b0.curves = {{0, 2}};
    // Neither flag word has bit 0x2000, so both facets use the four fixed slots and the data run
    // is 2 * 14 = 28 bytes.
    b0.facets = {{0x0000, 5, {0, 1, 2, 3}}, {0x9000, 7, {0x4000, 1, 2}}};
    b0.objects = {{{0, 1, 2, 3}, "Bo\x94te"}, {{}, "Vide"}};
    b0.dimensions = {"cote"};
    b0.layerColour = 205;  // red
    b0.backColour = 409;   // blue
    b0.lineWidth = 3;

    Block b3;
    b3.layer = 3;
    b3.nodes = {{kFfpMinusOne, kFfpZero, kFfpZero},
                {kFfpThree, kFfpZero, kFfpZero},
                {kFfpThree, kFfpTwo, kFfpZero},
                {kFfpHalf, kFfpThree, kFfpZero},
                {kFfpMinusOne, kFfpTwo, kFfpZero}};
    b3.facets = {{0x2000, 9, {0, 1, 2, 3, 4}}};
    b3.layerColour = 12345;  // no QuickDraw constant: the colour converted last
    b3.backColour = 33;      // black
    b3.lineWidth = 0;

    Document doc;
    doc.unit = 7;  // feet, in the Macintosh's numbering
    doc.blocks = {b0, b3};
    return doc;
}

constexpr size_t kPovRecordSize = 272;

// fill runs last and may overwrite anything, but should only use Put or indexing, since appending
// would change the record size. The sample records set fields from offset 44 on, so a name of up
// to 39 characters stays clear of them.
inline std::string PovRecord(const std::string& name, const std::function<void(Bytes&)>& fill)
{
    Bytes r;
    r.Zeros(kPovRecordSize);
    r.b[4] = static_cast<char>(name.size());
    r.b.replace(5, name.size(), name);
    fill(r);
    return r.b;
}

inline std::vector<Resource> SampleResources()
{
    Bytes names;
    // One slot of 60 bytes per layer, each a Pascal string. The two named slots, 0 and 3, are the
    // layers that SampleDocument uses.
    names.Zeros(96 * 60);
    names.b[0] = 3;
    names.b.replace(1, 3, "Sol");
    names.b[3 * 60] = 7;
    names.b.replace(3 * 60 + 1, 7, "\x8Etage 1");

    Bytes positions;
    positions.Zeros(96 * 4);
    positions.Put16(0, 100);
    positions.Put16(2, 10);
    // Four bytes per layer, so layer 3 starts at 12.
    positions.Put16(12, 80);
    positions.Put16(14, 40);

    Bytes clut;
    // Eight header bytes, then 256 entries of an index and 16-bit red, green and blue. Two are
    // filled here and the other 254 stay zero.
    clut.Zeros(8);
    clut.U16(0), clut.U16(65535), clut.U16(32768), clut.U16(0);
    clut.U16(1), clut.U16(0), clut.U16(0), clut.U16(65535);
    clut.Zeros(254 * 8);

    const std::string view = PovRecord("Vue \x8E", [](Bytes& r) {
        r.Put32(44, kFfpOne), r.Put32(48, kFfpTwo), r.Put32(52, kFfpThree);
        r.Put32(56, kFfpHalf), r.Put32(60, kFfpThree);
        r.Put32(72, kFfpMinusOne);  // eye x
        r.b[117] = 1;               // parallel projection
        r.Put32(118, 0x9);          // layers 0 and 3
        r.b[150] = 2;
        r.Put16(154, 1);
        r.Put16(184, 1), r.Put16(186, 2);  // BSP
        r.b[196] = 3;
        r.Put16(202, 12);
        r.Put16(210, 0xFFFE);  // left
        r.b[213] = static_cast<char>(0xFF);
        r.Put32(240, 0x2);  // layer 33
        r.Put16(268, 480), r.Put16(270, 640);
    });
    const std::string other = PovRecord("Autre", [](Bytes& r) {
        r.Put16(156, 1);
        r.Put32(166, kFfpTwo), r.Put32(170, kFfpOne);
        r.Put16(184, 1), r.Put16(186, 5);  // a mode this program has not
        r.Put16(210, 12);                  // a view kind this program has not
    });

    Bytes menu;
    menu.Zeros(14);
    menu.Pascal("Calques");
    // The literal is split because a hex escape takes in every hex digit after it, and the letters
    // a, d and e are such digits.
    menu.Pascal("Fa\x8D"
                "ades");
    menu.Zeros(4);
    menu.Pascal("Toit");
    menu.Zeros(4);
    // An item with an empty text ends the list.
    menu.U8(0);

    Bytes combinations;
    combinations.U32(0x9), combinations.U32(0), combinations.U32(0), combinations.Zeros(4);
    // Each combination is three layer masks and four zero bytes. This one holds layer 33, bit 1 of
    // the second word, and layer 95, bit 31 of the third.
    combinations.U32(0), combinations.U32(0x2), combinations.U32(0x80000000), combinations.Zeros(4);

    // POVP is the one type with two resources, which exercises a longer reference list, and clut
    // is the one resource with a name.
    return {{"LyNm", 128, names.b, ""},       {"LyPs", 128, positions.b, ""}, {"clut", 128, clut.b, "Chaud"},
            {"POVP", 128, view, ""},          {"POVP", 129, other, ""},       {"LyMn", 128, menu.b, ""},
            {"LyCb", 128, combinations.b, ""}};
}

}  // namespace vmxfixture
