// Serialises the dimensions of a layer field by field in the Bloc's little-
// endian form. The reader trusts nothing: every count, kind, size and node
// index is checked before anything is appended, and a bad section refuses
// the whole Bloc.
#include "dimensions/cotationbloc.h"

#include <climits>
#include <cstring>

#include "model/alloc.h"
#include "model/hooks.h"
#include "model/utils.h"

#include "views/paint.h"

#include "dimensions/cotationdraw.h"
#include "dimensions/cotationpal.h"
#include "dimensions/cotationtools.h"

// Moves a layer's dimensions into the dimension section of a Bloc and back. A section is a count
// followed by records, and a record runs in a fixed order: 76 bytes, node entries, extension, text
// with its zero, designator points. The size pass, the writer and the reader must agree on that
// order byte for byte. In selection mode the size pass also marks the dimensions to write, so it
// has to run before the writer with the same position table. Reading takes two steps, a check that
// keeps nothing and then an append, both done by ReadSection.
static_assert(COTATION_RECORD_SIZE == 76, "stored dimension record");

int iCotationVersion = 2;

namespace {

// Size of the stack buffers that hold one extension in the reader and the writer. The iSize of a
// kind's layout has to fit, so raise this before a kind grows past it.
constexpr int kMaxExt = 336;

// Drops the two flag bits, so entry 0x40000005 gives node 5.
int NodeOf(int32_t entry) { return int(uint32_t(entry) & COTATION_NODE_MASK); }

bool Stored(const Cotation& c) { return Cotation_ExtLayout(c.iKind).iSize > 0; }

// Selection mode: every node of the dimension is written.
bool AllKept(const Layer* layer, const Cotation& c, const int* position)
{
    // Without a position table nothing counts as kept, and kinds without an extension are not
    // stored in either mode.
    if (!position || !Stored(c))
        return false;
    for (int k = 0; k < c.iNbNode; k++) {
        // INT_MAX in the table marks a node that is left out. The test against iNbNode comes first
        // so that the table is not read past its end.
        int n = NodeOf(c.piNode[k]);
        if (n >= layer->iNbNode || position[n] == INT_MAX)
            return false;
    }
    return true;
}

// The mark alone is not trusted with an index into the position table.
bool Written(const Layer* layer, const Cotation& c, int mode, const int* position)
{
    // Outside selection mode the mark is ignored and the kind alone decides.
    if (mode != 1)
        return Stored(c);
    return (c.iFlags & COTATION_FLAG_BLOC) && AllKept(layer, c, position);
}

// Must add up exactly what Cotation_LayerToBloc writes. With 3 nodes and the text "AB" it gives 76
// + 12 + 3 bytes plus the extension and points. The sum is 64-bit so that large counts do not
// wrap.
int64_t RecordBytes(const Cotation& c)
{
    CotationExtLayout lay = Cotation_ExtLayout(c.iKind);
    int64_t size = COTATION_RECORD_SIZE + 4 * int64_t(c.iNbNode) + lay.iSize;
    if (lay.iText >= 0 && c.pText)
        size += int64_t(std::strlen(c.pText)) + 1;
    if (c.pPoint)
        size += int64_t(COTATION_POINT_SIZE) * Cotation_GetPointCount(&c);
    return size;
}

// Copying the bytes keeps the exact bit pattern and respects the aliasing rules.
uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float BitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// Writes fields at fixed offsets instead of copying the struct, whose pointers make its memory
// layout differ from the stored 76 bytes.
void StoreRecord(const Cotation& c, int flags, uint8_t* r)
{
    StoreInt32(r + 0, COTATION_RECORD_SIZE);
    StoreInt32(r + 4, c.iKind);
    StoreInt32(r + 8, c.iView);
    for (int k = 0; k < 3; k++)
        StoreUInt32(r + 12 + 4 * k, FloatBits(c.flDisplacement[k]));
    for (int k = 0; k < 4; k++) {
        StoreInt32(r + 24 + 8 * k, int32_t(c.ptFrame[k].x));
        StoreInt32(r + 28 + 8 * k, int32_t(c.ptFrame[k].y));
    }
    StoreInt32(r + 56, c.iNbNode);
    // The references only say whether the memory exists.
    StoreInt32(r + 60, c.piNode ? 1 : 0);
    // Written lets through only kinds that have an extension, so this reference is stored as
    // present without a test.
    StoreInt32(r + 64, 1);
    StoreInt32(r + 68, flags);
    StoreInt32(r + 72, c.iUnused);
}

// The zeroing leaves the four pointers null, which lets ReadSection free a record that was only
// partly allocated. The stored reference words at 60 and 64 are not read.
void LoadRecord(const uint8_t* r, Cotation* c)
{
    std::memset(c, 0, sizeof *c);
    c->iSize = COTATION_RECORD_SIZE;
    c->iKind = LoadInt32(r + 4);
    c->iView = LoadInt32(r + 8);
    for (int k = 0; k < 3; k++)
        c->flDisplacement[k] = BitsFloat(LoadUInt32(r + 12 + 4 * k));
    for (int k = 0; k < 4; k++) {
        c->ptFrame[k].x = LoadInt32(r + 24 + 8 * k);
        c->ptFrame[k].y = LoadInt32(r + 28 + 8 * k);
    }
    c->iNbNode = LoadInt32(r + 56);
    c->iFlags = LoadInt32(r + 68) & ~COTATION_FLAG_BLOC;  // a writer's work mark
    c->iUnused = LoadInt32(r + 72);
}

// Fewest nodes a stored record may have: an outline needs three, an angle two lines of two nodes
// each.
int MinNodes(int kind)
{
    switch (kind) {
    case COTATION_HATCH:
    case COTATION_FILL: return 3;
    case COTATION_ANGLE: return 4;
    case COTATION_TEXT: return 1;
    default: return 2;
    }
}

// One pass over a section: with layer null it only checks (node indices
// against nbNode); otherwise it appends, one finished dimension at a time,
// so that a failure leaves the layer's count on whole records.
bool ReadSection(BlocReader* in, int nbNode, Layer* layer, int nodeOffset)
{
    int32_t count;
    if (!in->ReadCount(&count, COTATION_RECORD_SIZE))
        return false;
    if (count == 0)
        return true;
    // Room for the whole section is made once, so the append at the end of the loop needs no
    // further growth.
    if (layer && !ALLOCGROWRECORDS(&layer->pCotation, layer->iNbCotation, count, int(sizeof(Cotation))))
        return false;
    for (int i = 0; i < count; i++) {
        uint8_t r[COTATION_RECORD_SIZE];
        if (!in->Read(r, sizeof r) || LoadInt32(r) != COTATION_RECORD_SIZE)
            return false;
        Cotation c;
        LoadRecord(r, &c);
        CotationExtLayout lay = Cotation_ExtLayout(c.iKind);
        // The minimum node count is tested before the cast, so a negative count is refused and
        // does not become a huge size. Dividing the bytes left avoids an overflowing product: 10
        // bytes left admit 2 nodes.
        if (lay.iSize == 0 || c.iNbNode < MinNodes(c.iKind) || size_t(c.iNbNode) > in->Left() / 4)
            return false;
        const uint8_t* nodes = in->p;
        in->Skip(size_t(c.iNbNode) * 4);
        for (int k = 0; k < c.iNbNode; k++) {
            int n = NodeOf(LoadInt32(nodes + 4 * k));
            // The append pass comes with nbNode -1, which turns this test off; the check pass is
            // the one that compares indices with the layer.
            if (nbNode >= 0 && n >= nbNode)
                return false;
            // A moved index must stay within 30 bits, or it would spill into the flag bits.
            if (layer && int64_t(n) + nodeOffset > COTATION_NODE_MASK)
                return false;
        }
        uint8_t ext[kMaxExt];
        if (!in->Read(ext, size_t(lay.iSize)) || LoadInt32(ext) != lay.iSize)
            return false;
        const uint8_t* text = nullptr;
        size_t textBytes = 0;
        // A nonzero slot says that a text follows. Its length is found by looking for the zero
        // within the bytes left, and it counts that zero: "AB" takes 3 bytes.
        if (lay.iText >= 0 && LoadInt32(ext + lay.iText) != 0) {
            const void* zero = std::memchr(in->p, 0, in->Left());
            if (!zero)
                return false;
            text = in->p;
            textBytes = size_t(static_cast<const uint8_t*>(zero) - in->p) + 1;
            if (textBytes > INT_MAX)
                return false;
            in->Skip(textBytes);
        }
        int32_t points = lay.iPointCount >= 0 ? LoadInt32(ext + lay.iPointCount) : 0;
        if (points < 0 || size_t(points) > in->Left() / COTATION_POINT_SIZE)
            return false;
        const uint8_t* pointBytes = in->p;
        in->Skip(size_t(points) * COTATION_POINT_SIZE);
        // The check pass stops here, having moved past the same bytes as an append would.
        if (!layer)
            continue;

        // The chain stops at the first failure, and the pointers it did not reach are still null
        // when Cotation_Free gets the record.
        bool ok = ALLOCPTR(&c.piNode, 0, c.iNbNode * 4) && ALLOCPTR(&c.pExt, 0, lay.iSize) &&
                  (!text || ALLOCPTR(&c.pText, 0, int(textBytes))) &&
                  (!points || ALLOCPTR(&c.pPoint, 0, points * COTATION_POINT_SIZE));
        if (!ok) {
            Cotation_Free(&c);
            return false;
        }
        for (int k = 0; k < c.iNbNode; k++) {
            uint32_t e = LoadUInt32(nodes + 4 * k);
            // Moves the index and keeps the flag bits: 0x40000005 with an offset of 10 becomes
            // 0x4000000F.
            c.piNode[k] = int32_t((e & ~uint32_t(COTATION_NODE_MASK)) | uint32_t(NodeOf(int32_t(e)) + nodeOffset));
        }
        std::memcpy(c.pExt, ext, size_t(lay.iSize));
        if (lay.iText >= 0)
            StoreInt32(c.pExt + lay.iText, 0);
        if (lay.iPoints >= 0)
            StoreInt32(c.pExt + lay.iPoints, 0);
        if (text)
            std::memcpy(c.pText, text, textBytes);
        for (int k = 0; k < 3 * points; k++)
            c.pPoint[k] = BitsFloat(LoadUInt32(pointBytes + 4 * k));
        // The struct copy hands the allocated blocks to the layer's array, so c must not be freed
        // after this.
        layer->pCotation[layer->iNbCotation++] = c;
        // Makes the next Cotation_DrawLayer run Cotation_CheckFillEdges on the new outlines.
        layer->uFlags |= LAYER_COTATIONS_STALE;
    }
    return true;
}

const BlocCotationCodec kCodec = {Cotation_CalculBlocSize, Cotation_LayerToBloc, Cotation_SkipBloc,
                                  Cotation_BlocToLayer, Cotation_Truncate};

}  // namespace

// In mode 1 this also sets or clears the mark of the layer's dimensions, so it changes the layer.
// A null layer costs just the count, and a total beyond int is reported as INT_MAX.
extern "C" int Cotation_CalculBlocSize(Layer* layer, int mode, const int* position, int withoutCount)
{
    int64_t size = withoutCount ? 0 : 4;
    if (!layer)
        return int(size);
    for (int i = 0; i < layer->iNbCotation; i++) {
        Cotation& c = layer->pCotation[i];
        if (mode == 1) {
            if (AllKept(layer, c, position))
                c.iFlags |= COTATION_FLAG_BLOC;
            else
                c.iFlags &= ~COTATION_FLAG_BLOC;
        }
        if (Written(layer, c, mode, position))
            size += RecordBytes(c);
    }
    return size > INT_MAX ? INT_MAX : int(size);
}

// Counts first, because the count precedes the records; both loops must use the same Written test.
// A failed write returns 0 and leaves the output part written.
int Cotation_LayerToBloc(Layer* layer, BlocWriter* out, const int* position, int mode)
{
    int32_t count = 0;
    for (int i = 0; i < layer->iNbCotation; i++)
        count += Written(layer, layer->pCotation[i], mode, position) ? 1 : 0;
    if (!out->WriteInt32(count))
        return 0;
    for (int i = 0; i < layer->iNbCotation; i++) {
        const Cotation& c = layer->pCotation[i];
        if (!Written(layer, c, mode, position))
            continue;
        CotationExtLayout lay = Cotation_ExtLayout(c.iKind);
        uint8_t r[COTATION_RECORD_SIZE];
        StoreRecord(c, c.iFlags, r);
        if (!out->Write(r, sizeof r))
            return 0;
        for (int k = 0; k < c.iNbNode; k++) {
            int32_t e = c.piNode[k];
            if (mode == 1)
                e = position[NodeOf(e)];
            if (!out->WriteInt32(e))
                return 0;
        }
        uint8_t ext[kMaxExt] = {};
        // Without extension memory the zeroed buffer is written, so the record keeps its full
        // length.
        if (c.pExt)
            std::memcpy(ext, c.pExt, size_t(lay.iSize));
        StoreInt32(ext, lay.iSize);
        // Missing point memory counts as no points, whatever number the extension holds.
        int points = c.pPoint ? Cotation_GetPointCount(&c) : 0;
        if (lay.iText >= 0)
            StoreInt32(ext + lay.iText, c.pText ? 1 : 0);
        if (lay.iPointCount >= 0) {
            StoreInt32(ext + lay.iPoints, points ? 1 : 0);
            StoreInt32(ext + lay.iPointCount, points);
        }
        if (!out->Write(ext, size_t(lay.iSize)))
            return 0;
        if (lay.iText >= 0 && c.pText && !out->Write(c.pText, std::strlen(c.pText) + 1))
            return 0;
        for (int k = 0; k < 3 * points; k++)
            if (!out->WriteInt32(int32_t(FloatBits(c.pPoint[k]))))
                return 0;
    }
    return 1;
}

int Cotation_SkipBloc(BlocReader* in, int nbNode) { return ReadSection(in, nbNode, nullptr, 0) ? 1 : 0; }

// Node indices are not compared with the layer here, so the section must have passed
// Cotation_SkipBloc. Dimensions appended before a failure stay in the layer until they are
// truncated.
int Cotation_BlocToLayer(Layer* layer, BlocReader* in, int nodeOffset)
{
    if (!layer || nodeOffset < 0)
        return 0;
    return ReadSection(in, -1, layer, nodeOffset) ? 1 : 0;
}

// The first word of an old record counts the 4-byte values after it: a 5 means 264 + 20 bytes to
// pass.
int Cotation_SkipOldBloc(BlocReader* in)
{
    int32_t count;
    if (!in->ReadCount(&count, COTATION_OLD_RECORD_SIZE))
        return 0;
    for (int i = 0; i < count; i++) {
        uint8_t r[COTATION_OLD_RECORD_SIZE];
        if (!in->Read(r, sizeof r))
            return 0;
        int32_t values = LoadInt32(r);
        if (values < 0 || size_t(values) > in->Left() / 4)
            return 0;
        in->Skip(size_t(values) * 4);
    }
    return 1;
}

// The entry's pointer is null both for an empty layer and after a failed allocation; only the
// return value tells them apart.
extern "C" int Cotation_CopyToUndo(Layer* layer, UndoEntry* entry)
{
    entry->pCotation = nullptr;
    if (!layer || layer->iNbCotation <= 0)
        return 1;
    Cotation* copy = nullptr;
    if (!ALLOCGROWRECORDS(&copy, 0, layer->iNbCotation, int(sizeof(Cotation))))
        return 0;
    for (int i = 0; i < layer->iNbCotation; i++)
        Cotation_Copy(&copy[i], &layer->pCotation[i]);
    entry->pCotation = copy;
    return 1;
}

extern "C" void Cotation_Init(void)
{
    Bloc_SetCotationCodec(&kCodec);
    // A reference, so the assignments below fill the shared hook table itself.
    ModelHooks& h = Model_Hooks();
    h.cotationFreeAll = Cotation_FreeAll;
    h.cotationFreeArray = Cotation_FreeArray;
    h.cotationRemapNodes = Cotation_RemapNodes;
    h.cotationCopyToUndo = Cotation_CopyToUndo;
    h.cotationBlocSize = Cotation_CalculBlocSize;
    h.cotationIsVisible = Cotation_IsVisible;
    h.cotationScreenFrame = Cotation_GetScreenFrame;
    h.cotationNodes = Cotation_GetNodes;
    h.cotationAddToSelection = Cotation_AddToSelection;
    h.cotationSelectNodesOfSelection = Cotation_SelectNodesOfSelection;
    h.cotationSelectionToDialog = Cotation_SelectionToDialog;
    h.cotationDrawSelection = Cotation_DrawSelection;
    Draw_SetDimensionPainter(Cotation_DrawLayer);
    Cotation_ConnectServices();
}
