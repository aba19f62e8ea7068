// The Macintosh filter's entries: its record table, the recogniser and the
// reader. A document is analysed whole before anything of it is built; a
// refused document leaves its report in the console, and a read that stops
// on the way (memory, Cancel) takes back everything it added.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "skarnel/skarnel.h"

#include "sdk/velmora.h"
#include "sdk/velmora_host.h"

#include "flt/common/filter_frame.h"
#include "flt/vmx/vmx_analyse.h"
#include "flt/vmx/vmx_console.h"
#include "flt/vmx/vmx_resources.h"

// One reader and its recogniser.
const FilterRecord kFilterRecords[] = {
    {"KVX_Read", "NatifMac", "VMX", PLUGIN_READER},
    {"KVX_Accept", "NatifMac", "VMX", PLUGIN_RECOGNISER},
};
const int kFilterRecordCount = static_cast<int>(sizeof kFilterRecords / sizeof kFilterRecords[0]);

namespace {

// A block with exactly 100 objects is loaded without a question; one with 101 makes Objects ask
// how to load them, as long as no mode has been chosen yet.
constexpr int kObjectsWithoutAsking = 100;

// QuickDraw's eight colour constants.
bool QuickDrawColour(uint32_t constant, COLORREF* colour)
{
    // An unknown constant returns false and leaves *colour as it was. BuildDocument needs that
    // result to tell a real colour from one it must carry over from earlier.
    switch (constant) {
    case 30: *colour = RGB(255, 255, 255); return true;
    case 33: *colour = RGB(0, 0, 0); return true;
    case 69: *colour = RGB(255, 255, 0); return true;
    case 137: *colour = RGB(255, 0, 255); return true;
    case 205: *colour = RGB(255, 0, 0); return true;
    case 273: *colour = RGB(0, 255, 255); return true;
    case 341: *colour = RGB(0, 255, 0); return true;
    case 409: *colour = RGB(0, 0, 255); return true;
    default: return false;
    }
}

// What the model held before the read, to put back when the read stops.
struct ModelBefore {
    // Take fills this by position, so the order of the fields here and the order of its
    // initialiser must change together. The counts mark where the read's additions begin: nodes,
    // vectors, facets and objects are appended, so going back means cutting each array at its old
    // count.
    struct LayerState {
        Layer* layer;
        int nodes, vectors, facets, objects;
        char name[LAYER_NAME_LEN];
        int colour, width, tileX, tileY;
    };
    // Layers are remembered by pointer, not by number. Restore treats a layer whose pointer is
    // missing from this list as one the read created.
    std::vector<LayerState> layers;
    Layer* current = nullptr;
    int unit = 0;
    int palettes = 0, povs = 0, combinations = 0;
    // A copy of the whole record, though Restore puts back only its background fields. The
    // pointers inside the copy must not be used or freed.
    Pov background{};

    // Must run before BuildDocument touches the model, and once per object, since the layers are
    // appended to the list without clearing it.
    void Take()
    {
        for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i) {
            Layer* l = pLayer[i];
            LayerState s{l,  l->iNbNode, l->iNbVector,    l->iNbFacet, l->iNbObject,
                         {}, l->iColor,  l->iScreenWidth, l->iTileX,   l->iTileY};
            std::memcpy(s.name, l->szName, sizeof s.name);
            layers.push_back(s);
        }
        current = pLayerCur;
        unit = iWorldUnitCode;
        palettes = iNbPalette;
        povs = iNbPov;
        combinations = iNbCombinaison;
        if (pCurPov)
            background = *pCurPov;
    }

    // Callers lower the record count first and then pass it here, so the count never claims more
    // records than the block holds. An array that was never allocated is passed over.
    static void Truncate(void* array, int count, int recordSize)
    {
        void** block = static_cast<void**>(array);
        if (*block)
            AllocPtr2_(block, -1, count * recordSize, __FILE__, __LINE__);
    }

    void Restore()
    {
        // Layers the read created go; those it found lose what it added.
        for (int i = iLastLayer; pLayer && i >= iFirstLayer; --i) {
            // The walk goes from the highest number down, so taking a layer out cannot shift one
            // that is still to be visited.
            Layer* l = pLayer[i];
            const bool existed =
                std::any_of(layers.begin(), layers.end(), [l](const LayerState& s) { return s.layer == l; });
            if (!existed)
                Layer_Delete(l);
        }
        for (const LayerState& s : layers) {
            Layer* l = s.layer;
            // Whatever refers to nodes goes before the nodes do: objects first, then facets and
            // vectors, and the node array last.
            Object_Truncate(l, s.objects);
            // Facets with more than four corners carry a separately allocated corner list. These
            // must be freed while the records still exist, because shrinking the array discards
            // the only pointers to them. With 50 facets before and 80 now, the loop visits records
            // 50 to 79.
            for (int f = s.facets; f < l->iNbFacet; ++f)
                if ((l->pFacet[f].uFlags & FACET_OWN_LIST) && l->pFacet[f].pNodeList)
                    AllocPtr2_(&l->pFacet[f].pNodeList, 0, 0, __FILE__, __LINE__);
            if (l->iNbFacet > s.facets) {
                l->iNbFacet = s.facets;
                Truncate(&l->pFacet, s.facets, static_cast<int>(sizeof(Facet)));
            }
            if (l->iNbVector > s.vectors) {
                l->iNbVector = s.vectors;
                Truncate(&l->pVector, s.vectors, static_cast<int>(sizeof(Vector)));
            }
            if (l->iNbNode > s.nodes) {
                l->iNbNode = s.nodes;
                Truncate(&l->pNode, s.nodes, static_cast<int>(sizeof(Node)));
            }
            std::memcpy(l->szName, s.name, sizeof s.name);
            l->iColor = s.colour;
            l->iScreenWidth = s.width;
            l->iTileX = s.tileX;
            l->iTileY = s.tileY;
        }
        pLayerCur = current;
        // The unit code has globals derived from it, so putting the code back needs a
        // recalculation. It is skipped when the read left the unit alone.
        if (iWorldUnitCode != unit) {
            iWorldUnitCode = unit;
            Metrics_CalculGlobales();
        }
        // Each added palette owns a GDI object, deleted here before the count drops and the handle
        // is forgotten. The array itself keeps its size.
        for (int i = iNbPalette - 1; i >= palettes; --i)
            DeleteObject(pPalette[i].hPal);
        iNbPalette = std::min(iNbPalette, palettes);
        for (int i = povs; i < iNbPov; ++i)
            if (pPov[i].pLayerList)
                AllocPtr2_(&pPov[i].pLayerList, 0, 0, __FILE__, __LINE__);
        if (iNbPov > povs) {
            iNbPov = povs;
            Truncate(&pPov, povs, static_cast<int>(sizeof(Pov)));
        }
        for (int i = combinations; i < iNbCombinaison; ++i)
            if (pCombinaison[i].pLayerNum)
                AllocPtr2_(&pCombinaison[i].pLayerNum, 0, 0, __FILE__, __LINE__);
        // Trims even when the count is unchanged, so room reserved for combinations that were
        // never counted is given back as well.
        if (pCombinaison && iNbCombinaison >= combinations) {
            iNbCombinaison = combinations;
            Truncate(&pCombinaison, combinations, static_cast<int>(sizeof(Combinaison)));
        }
        // Only the seven fields BuildDocument overwrites are put back. Any field it starts to
        // change in the current view must be added here too.
        if (pCurPov) {
            pCurPov->iBackgroundKind = background.iBackgroundKind;
            pCurPov->iHorizonShare = background.iHorizonShare;
            pCurPov->iBackColor1 = background.iBackColor1;
            pCurPov->iBackColor2 = background.iBackColor2;
            pCurPov->iUpperRamp = background.iUpperRamp;
            pCurPov->iLowerRamp = background.iLowerRamp;
            pCurPov->iBackPattern = background.iBackPattern;
        }
    }
};

// 1 when the user pressed Cancel in the progress window.
bool Cancelled()
{
    KillTime();
    return GetCancel() != 0;
}

// Turns big-endian 16-bit indices into a newly allocated list of 32-bit ones, or null when memory
// runs out. They are still relative to the block; callers add the number of the block's first
// node. The mask strips bits that are not part of the index: facets pass VMX_FACET_INDEX_MASK,
// curves and objects keep all sixteen.
int32_t* NodeList(const uint8_t* indices, int count, uint16_t mask)
{
    int32_t* list = nullptr;
    if (!AllocPtr2_(&list, 0, count * 4, __FILE__, __LINE__))
        return nullptr;
    for (int i = 0; i < count; ++i)
        list[i] = Be16(indices + 2 * i) & mask;
    return list;
}

// Builds one analysed block into its layer; false when the read must stop.
class BlockBuilder {
  public:
    BlockBuilder(const VmxBlock& block, Layer* layer) : b_(block), layer_(layer) {}

    // Nodes must come first: the later steps find the block's first node as the layer's node count
    // less nbNode, which holds only while no other node is added. The chain stops at the first
    // failure or Cancel and leaves what it has built for ModelBefore::Restore to remove.
    bool Build(int* hierarchyObjects)
    {
        return Nodes() && Between() && Curves() && Between() && Facets() && Between() && Objects(hierarchyObjects) &&
               Between();
    }

  private:
    static bool Between() { return !Cancelled(); }

    bool Nodes()
    {
        const int n = b_.nbNode;
        if (n == 0)
            return true;
        const int vectorsBefore = layer_->iNbVector;
        if (!Node_AddNb(layer_, n) || !Vector_AddNb(layer_, 4 * n))
            return false;
        // The coordinates are three arrays in a row, all x, then all y, then all z, four bytes
        // each. With 10 nodes, y starts at byte 40 and z at byte 80.
        const uint8_t* x = b_.coords;
        const uint8_t* y = x + 4 * n;
        const uint8_t* z = y + 4 * n;
        for (int i = 0; i < n; ++i)
            if (!Node_Add(layer_, BeFfp(x + 4 * i), BeFfp(y + 4 * i), BeFfp(z + 4 * i), NODE_NONE, NODE_NONE, NODE_NONE,
                          NODE_NONE, 1))
                return false;
        // Links count nodes from the start of the block, while the layer may already hold others.
        // If it held 100 and the block brought 10, first is 100 and link 3 means node 103. All
        // nodes are in before any link is made, since a link may point forward.
        const int first = layer_->iNbNode - n;
        for (int i = 0; i < n; ++i) {
            // Each node has four 16-bit link slots, eight bytes in all; a slot holding VMX_NO_LINK
            // is empty and makes no vector.
            for (int j = 0; j < 4; ++j) {
                const int e = Be16(b_.links + 8 * i + 2 * j);
                if (e != VMX_NO_LINK)
                    Vector_Add(layer_, first + i, first + e, 0, nullptr, 0, 1);
            }
        }
        // Room was made for four links per node; give back what the links did not take.
        if (layer_->iNbVector - vectorsBefore < 4 * n)
            AllocPtr2_(&layer_->pVector, -1, layer_->iNbVector * static_cast<int>(sizeof(Vector)), __FILE__, __LINE__);
        return true;
    }

    bool Curves()
    {
        const int first = layer_->iNbNode - b_.nbNode;
        for (const VmxCurve& c : b_.curves) {
            if (c.nbNode == 0)
                continue;
            int32_t* list = NodeList(c.nodes, c.nbNode, 0xFFFF);
            if (!list)
                return false;
            // The same shift from block to layer numbering as in Nodes, done in place before the
            // list is handed over.
            for (int i = 0; i < c.nbNode; ++i)
                list[i] += first;
            if (!Object_Add(layer_, "Spline", list, c.nbNode, OBJECT_TYPE_SPN, 0))
                return false;
        }
        return true;
    }

    bool Facets()
    {
        if (b_.facets.empty())
            return true;
        const int first = layer_->iNbNode - b_.nbNode;
        if (!Facet_AddNb(layer_, static_cast<int>(b_.facets.size())))
            return false;
        for (const VmxFacet& f : b_.facets) {
            // Up to four corners travel in v, with unused places left at 0 and no list. Five or
            // more go into an allocated list, and v stays all zero.
            int32_t v[4] = {0, 0, 0, 0};
            int32_t* list = nullptr;
            if (f.nbVertex <= 4) {
                for (int i = 0; i < f.nbVertex; ++i)
                    v[i] = first + (Be16(f.vertices + 2 * i) & VMX_FACET_INDEX_MASK);
            } else {
                list = NodeList(f.vertices, f.nbVertex, VMX_FACET_INDEX_MASK);
                if (!list)
                    return false;
                for (int i = 0; i < f.nbVertex; ++i)
                    list[i] += first;
            }
            // Colours above 255 do not fit the palette index and become 0.
            const int colour = f.colour <= 255 ? f.colour : 0;
            if (!Facet_Add(layer_, 1, colour, f.nbVertex, v[0], v[1], v[2], v[3], list, 1, 0)) {
                // A refused facet has not taken the list over, and Restore could not find it
                // through any record, so it is freed here.
                if (list)
                    AllocPtr2_(&list, 0, 0, __FILE__, __LINE__);
                return false;
            }
            // Facet_Add takes no such flag, so it is set afterwards on the facet just added, the
            // last in the array.
            if (f.flags & VMX_FACET_TRANSPARENT)
                layer_->pFacet[layer_->iNbFacet - 1].uFlags |= FACET_TRANSPARENT;
        }
        return true;
    }

    bool Objects(int* hierarchyObjects)
    {
        const int first = layer_->iNbNode - b_.nbNode;
        // The question comes at most before a block's first object, never between two of them, so
        // the objects of one block are all loaded in the same way.
        if (iObjectLoadMode == FILTER_LOAD_NOT_ASKED && static_cast<int>(b_.objects.size()) > kObjectsWithoutAsking)
            Filter_AskObjectLoadMode();
        for (const VmxObject& o : b_.objects) {
            if (o.nbNode == 0)
                continue;
            // KVX_LenStrToCStr takes the length byte as signed, so a name has at most 127
            // characters; with the final zero it just fills these 128 bytes.
            char name[128];
            KVX_LenStrToCStr(o.name, name);
            KVX_MacToWin(name);
            Console_Printf(" Adding Object %s\n", name);
            // Skipped objects are still named in the console, because the test comes after the
            // print.
            if (iObjectLoadMode == FILTER_LOAD_SKIP)
                continue;
            const bool flat = iObjectLoadMode == FILTER_LOAD_FLAT;
            // The counter belongs to BuildDocument and runs on across blocks, so Cancel is looked
            // at on every tenth hierarchy object of the document, not of the block. Flat objects
            // are not counted.
            if (!flat && ++*hierarchyObjects % 10 == 0 && Cancelled())
                return false;
            int32_t* list = NodeList(o.nodes, o.nbNode, 0xFFFF);
            if (!list)
                return false;
            for (int i = 0; i < o.nbNode; ++i)
                list[i] += first;
            if (!Object_Add(layer_, name, list, o.nbNode, OBJECT_TYPE_NONE, flat ? 1 : 0))
                return false;
        }
        return true;
    }

    const VmxBlock& b_;
    Layer* layer_;
};

// The offset of the document in the file: 0 bare, 128 in a MacBinary file;
// -1 when neither holds a document.
long DocumentOffset(const VmxSource& source)
{
    // The bare position is tried first and wins if both would pass.
    if (Vmx_CheckHeaderAt(source, 0))
        return 0;
    if (Vmx_CheckHeaderAt(source, VMX_MACBINARY_OFFSET))
        return VMX_MACBINARY_OFFSET;
    return -1;
}

// Where the report of a file that holds no readable document looks: inside
// a MacBinary wrapper when only there a sound header stands, else at the start.
uint32_t ReportOffset(const VmxSource& source)
{
    uint8_t bytes[VMX_HEADER_SIZE];
    if (source.ReadExact(0, bytes, VMX_HEADER_SIZE) && Vmx_HeaderSound(Vmx_DecodeHeader(bytes)))
        return 0;
    if (source.ReadExact(VMX_MACBINARY_OFFSET, bytes, VMX_HEADER_SIZE) && Vmx_HeaderSound(Vmx_DecodeHeader(bytes)))
        return VMX_MACBINARY_OFFSET;
    return 0;
}

// Builds the analysed document; false when the read stopped.
bool BuildDocument(const VmxSource& source, uint32_t offset, const char* path)
{
    uint8_t bytes[VMX_HEADER_SIZE];
    if (!source.ReadExact(offset, bytes, VMX_HEADER_SIZE))
        return false;
    const VmxHeader header = Vmx_DecodeHeader(bytes);
    // The unit is set before any layer is filled; ModelBefore holds the old one in case the read
    // stops.
    iWorldUnitCode = Metrics_UnitCodeFromMacintosh(header.unit);
    Metrics_CalculGlobales();

    const int blocks = header.BitCount();
    uint32_t pos = offset + VMX_HEADER_SIZE;
    std::vector<uint8_t> body;
    bool haveColour = false;
    COLORREF last = 0;
    int hierarchyObjects = 0;
    for (int k = 0; k < blocks; ++k) {
        // Progress counts the block being started as done: with four blocks it shows 25, 50, 75
        // and 100.
        SetCancelPos((k + 1) * 100 / blocks);
        if (Cancelled())
            return false;
        uint8_t blockHeader[VMX_BLOCK_HEADER_SIZE];
        if (!source.ReadExact(pos, blockHeader, VMX_BLOCK_HEADER_SIZE))
            return false;
        const uint32_t length = Be32(blockHeader);
        const int number = BeI16(blockHeader + 4);
        // The length includes the block header, so a smaller value would wrap in the subtraction
        // below. As the header was read in full, pos lies within the source and size - pos cannot
        // wrap; comparing this way also avoids overflow in pos + length.
        if (length < VMX_BLOCK_HEADER_SIZE || length > source.size - pos)
            return false;
        // The buffer is reused for every block, so a block must be built completely before the
        // next turn of the loop.
        body.resize(length - VMX_BLOCK_HEADER_SIZE);
        VmxBlock block;
        // The file was analysed just before; reading it again must give the same.
        if (!source.ReadExact(pos + VMX_BLOCK_HEADER_SIZE, body.data(), length - VMX_BLOCK_HEADER_SIZE) ||
            !Vmx_ParseBlock(body.data(), static_cast<uint32_t>(body.size()), &block, nullptr) || !block.terminated ||
            !Vmx_BlockIndicesSound(block))
            return false;
        // Block number 0 goes into the layer 0 that is already there and may hold nodes; other
        // numbers ask for a layer of their own.
        Layer* layer = number == 0 ? Layer_GetPtr(0) : Layer_Create(number, 0);
        if (!layer)
            return false;
        // A constant that is none of QuickDraw's eight keeps the colour converted last.
        COLORREF colour;
        // For example, layer colour 205 gives red; if the background constant is then unknown, the
        // background turns red too, and so does the next block's layer if its own constant is
        // unknown. Until a first known colour appears, layers and background keep what they had.
        if (QuickDrawColour(block.layerColour, &colour)) {
            last = colour;
            haveColour = true;
        }
        if (haveColour)
            layer->iColor = static_cast<int>(GetNearestPaletteIndex(hPalette, last));
        // Widths are kept between 1 and 100: 0 becomes 1 and 250 becomes 100.
        layer->iScreenWidth = std::clamp(block.lineWidth, 1, 100);
        if (QuickDrawColour(block.backColour, &colour)) {
            last = colour;
            haveColour = true;
        }
        if (haveColour && pCurPov) {
            pCurPov->iBackgroundKind = 0;
            pCurPov->iHorizonShare = 0;
            pCurPov->iBackColor1 = static_cast<int>(GetNearestPaletteIndex(hPalette, last));
            pCurPov->iBackColor2 = 0;
            pCurPov->iUpperRamp = 0;
            pCurPov->iLowerRamp = 0;
            pCurPov->iBackPattern = 0;
        }
        if (!BlockBuilder(block, layer).Build(&hierarchyObjects))
            return false;
        pos += length;
    }

    VmxFork fork;
    std::string why;
    // Resources are optional: with no usable fork the geometry alone counts as a complete read.
    if (Vmx_OpenDocumentFork(source, offset, path, &fork, &why) != FORK_OK)
        return true;
    // Once a fork is open, a failed check or import fails the whole read, and the caller takes the
    // geometry back too. The fork is closed either way.
    const bool imported = Vmx_CheckDocumentResources(header, &why) && Vmx_ImportResources(header);
    Vmx_CloseDocumentFork(&fork);
    return imported;
}

}  // namespace

int Vmx_ReadDocument(const VmxSource& source, const char* path)
{
    const long offset = DocumentOffset(source);
    VmxAnalysis seen;
    // The first pass is silent and stops at a fault. The negative offset is tested first, so it is
    // never converted to unsigned. A document that passes but is unterminated is refused as well,
    // since BuildDocument accepts only terminated blocks.
    if (offset < 0 || !Vmx_Analyse(source, static_cast<uint32_t>(offset), path, true, false, &seen) ||
        seen.unterminated) {
        // Tell the user what is wrong, block by block.
        Vmx_Analyse(source, offset < 0 ? ReportOffset(source) : static_cast<uint32_t>(offset), path, false, true,
                    nullptr);
        Vmx_PrintBanner();
        return 0;
    }
    ModelBefore before;
    before.Take();
    // Splines and objects by the thousand are named, numbered and related
    // through the host's index rather than by walking every object each time.
    Object_NameCacheScope(1);
    // The name index is switched off again before the result is looked at, so it is closed on both
    // paths and before Restore removes objects.
    const bool built = BuildDocument(source, static_cast<uint32_t>(offset), path);
    Object_NameCacheScope(0);
    if (!built) {
        before.Restore();
        return 0;
    }
    return 1;
}

extern "C" int KVX_Read(const char* path)
{
    // Share mode 0 keeps other programs from opening the file while it is held. That matters
    // because the document is read twice, once to analyse it and once to build it.
    HANDLE file = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    // Forgets the answer given for an earlier file, so each document can raise the question again.
    iObjectLoadMode = FILTER_LOAD_NOT_ASKED;
    const int result = Vmx_ReadDocument(VmxSource::OfFile(file), path);
    CloseHandle(file);
    return result;
}

extern "C" int KVX_Accept(const char* path)
{
    HANDLE file = CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    // Only the header is tested, not the blocks, so a file accepted here can still be refused by
    // KVX_Read.
    const int accepted = DocumentOffset(VmxSource::OfFile(file)) >= 0 ? 1 : 0;
    CloseHandle(file);
    return accepted;
}

extern "C" int KVX_Write(const char*) { return 1; }
