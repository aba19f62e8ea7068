// The data fork of a Macintosh document: its 512-byte header and the layout
// of one layer block. Parsing only cuts a block into its sections, checking
// that each lies inside the block; what the indices point at is checked by
// the analysis.
#pragma once

#include <stdint.h>
#include <vector>

enum : uint32_t {
    VMX_HEADER_SIZE = 512,
    VMX_BLOCK_HEADER_SIZE = 6,  // 32-bit length (these 6 bytes included), 16-bit layer number
    VMX_BODY_NODES = 172,       // the coordinates start here; everything before is fixed fields
    VMX_MACBINARY_OFFSET = 128
};

enum : int { VMX_MAX_LAYER = 95, VMX_MAX_TEXTS = 100, VMX_MAX_CURVES = 2000, VMX_NO_LINK = 0xFFFF };

// Facet record flags.
enum : uint16_t {
    VMX_FACET_TRIANGLE = 0x1000,
    VMX_FACET_OWN_LIST = 0x2000,
    VMX_FACET_TRANSPARENT = 0x8000,
    VMX_FACET_INDEX_MASK = 0x3FFF
};

struct VmxHeader {
    int level = 0;
    int unit = 0;
    int count1 = 0;      // declared among layers 0 to 31
    int count2 = 0;      // declared among layers 32 to 95
    uint32_t mask[3]{};  // bit i of mask k: layer 32 k + i declared

    bool Declared(int layer) const
    {
        return layer >= 0 && layer <= VMX_MAX_LAYER && (mask[layer / 32] >> (layer % 32) & 1u);
    }
    int BitCount() const;
    int Declarations() const { return count1 + count2; }
};

// Decodes the 512 header bytes.
VmxHeader Vmx_DecodeHeader(const uint8_t* bytes);
// The checks a document's header must pass: level 20 to 1000, unit 0 to 8,
// counts of 0 to 96 that the masks agree with.
bool Vmx_HeaderSound(const VmxHeader& header);

struct VmxCurve {
    int nbNode;
    const uint8_t* nodes;  // 16-bit indices
};

struct VmxFacet {
    uint16_t flags;
    uint16_t colour;
    int nbVertex;
    const uint8_t* vertices;  // 16-bit entries: index in the low 14 bits
};

struct VmxObject {
    int nbNode;
    const uint8_t* nodes;
    const unsigned char* name;  // length byte and characters, inside the record
};

struct VmxBlock {
    int nbNode = 0, nbLink = 0, nbFacet = 0;
    uint32_t backColour = 0, layerColour = 0;
    int lineWidth = 0;
    uint32_t hasTexts = 0, hasCurves = 0, hasObjects = 0, hasDimensions = 0, hasFacets = 0;
    const uint8_t* coords = nullptr;  // x of every node, then y, then z (fast floating point)
    const uint8_t* links = nullptr;   // four 16-bit entries per node
    int nbText = 0;
    std::vector<VmxCurve> curves;
    std::vector<VmxFacet> facets;
    std::vector<VmxObject> objects;
    int nbDimension = 0;
    bool terminated = false;  // three 16-bit zeros close the sections
};

// Where a block's layout went wrong: the section and the offset in the body.
struct VmxBlockFault {
    const char* section = "";
    uint32_t at = 0;
};

// Cuts a block body into its sections. False when a count is out of its
// range or a section, record or field reaches past the body.
bool Vmx_ParseBlock(const uint8_t* body, uint32_t size, VmxBlock* out, VmxBlockFault* fault);
