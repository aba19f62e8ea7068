// Writer and reader of the native document. The writer builds the file beside
// its target and renames it over the target only when every chunk is on
// disk. The reader takes each chunk's payload whole, checks its counts and
// records against the chunk's length before it changes the document, and
// replaces values no document of ours can hold by their defaults.
#include "shell/natif.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/combinaison.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/safefile.h"
#include "model/utils.h"
#include "model/variable.h"
#include "sdk/statusbar.h"

#include "views/linestyle.h"
#include "views/pal.h"
#include "views/plan.h"
#include "views/pov.h"
#include "views/render/opengl.h"

#include "dimensions/cotation.h"
#include "dimensions/cotationbloc.h"
#include "dimensions/cotationpal.h"
#include "tools/aidenum.h"

#include "shell/file.h"

namespace {

// NATIF_LYDT is index 8, so its tag is string 22580. Moving an entry of NatifChunk changes which
// text is written for it.
constexpr int kTagStringBase = 22500;
constexpr int kDamagedText = 22700;  // "%s\nLa partie « %s » est endommagée."
// LAYER_BLOC_MARK is written because WriteGeometry sets it on every layer before the tables go
// out. It is absent from the mask used on reading, so a value in the file never reaches a layer in
// memory.
constexpr uint32_t kStoredLayerFlags = LAYER_SHOWN | LAYER_LOCKED_FOREVER | LAYER_BLOC_MARK | LAYER_LOCKED_TEMP;
constexpr uint32_t kReadLayerFlags = LAYER_SHOWN | LAYER_LOCKED_FOREVER | LAYER_LOCKED_TEMP;
constexpr int kMaxListLayers = 1000;  // a visible-layer or combination list names at most every user layer

// ReadHeader splits the payload at the same two sizes, so changing either one shifts the version
// field in documents already saved.
static_assert(NATIF_AUTHOR_SIZE + NATIF_VERSION_SIZE == 38, "the VMXW payload is 38 bytes");

// ---- tags ------------------------------------------------------------------------------

struct TagTable {
    // The four bytes carry no terminator: compare them with memcmp and copy them with an explicit
    // length, never as a C string.
    char tag[NATIF_NB_TAGS][4];
    TagTable()
    {
        for (int i = 0; i < NATIF_NB_TAGS; i++)
            std::memcpy(tag[i], LS(kTagStringBase + 10 * i), 4);
    }
};

const char* TagOf(NatifChunk chunk)
{
    // The table is filled on the first call and kept for the rest of the run, so the string
    // resources must be reachable by then.
    static const TagTable table;
    return table.tag[chunk];
}

int ChunkOfTag(const uint8_t tag[4])
{
    // The index found is the NatifChunk value itself. The unused slot is skipped, so a chunk
    // carrying that text counts as unknown, like one that matches nothing, and gives -1.
    for (int i = 0; i < NATIF_NB_TAGS; i++)
        if (i != NATIF_UNUSED_22590 && std::memcmp(tag, TagOf(NatifChunk(i)), 4) == 0)
            return i;
    return -1;
}

// ---- file helpers --------------------------------------------------------------------------

int64_t FileSize(HANDLE file)
{
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 0 give 4294967296.
    return int64_t(uint64_t(high) << 32 | low);
}

// ---- the document's texts ------------------------------------------------------------------

// The product version from the program's version block ("5.2").
const char* ProductVersion()
{
    // A non-empty buffer is the cached answer from an earlier call.
    static char version[NATIF_VERSION_SIZE] = "";
    if (version[0])
        return version;
    // The fallback goes in before the lookups, so each early return below still hands out a usable
    // version.
    std::snprintf(version, sizeof version, "5.2");
    char path[MAX_PATH];
    // The module is found from the address of Natif_Write and not by asking for the process's
    // executable, which would be another file if this code were in a DLL.
    HMODULE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Natif_Write));
    if (!GetModuleFileName(module, path, sizeof path))
        return version;
    DWORD handle = 0;
    DWORD bytes = GetFileVersionInfoSize(path, &handle);
    if (!bytes)
        return version;
    std::vector<char> info(bytes);
    void* value = nullptr;
    UINT length = 0;
    // The value is read from the French, Unicode string block. The precision bounds the copy by
    // the reported length, and snprintf cuts it to 19 characters and a terminator.
    if (GetFileVersionInfo(path, handle, bytes, info.data()) &&
        VerQueryValue(info.data(), "\\StringFileInfo\\040c04b0\\ProductVersion", &value, &length) && value &&
        length > 0)
        std::snprintf(version, sizeof version, "%.*s", int(length), static_cast<const char*>(value));
    return version;
}

void Author(uint8_t out[NATIF_AUTHOR_SIZE])
{
    char name[256] = "";
    DWORD size = sizeof name;
    // The buffer's content is not to be relied on after a failure, so it is emptied and the header
    // goes out with a blank author.
    if (!GetUserName(name, &size))
        name[0] = 0;
    StoreName(out, name, NATIF_AUTHOR_SIZE);
}

// ---- writing -------------------------------------------------------------------------------

// Chunks go out as tag, a length of 0, the payload; the length is then filled
// in from the file position. A failure keeps the system's reason for the
// one message of the save.
struct DocWriter {
    HANDLE file;
    // Once set it stays set: Put then returns false without touching the file, so callers can
    // chain calls with && and test only the end result.
    bool failed = false;
    DWORD error = 0;  // why the file could not be written; 0 when cancelled
    // File position just past the length field of the open chunk. There is only one, so every
    // Begin needs its End before the next Begin.
    int64_t payloadStart = 0;

    bool Put(const void* data, size_t n)
    {
        if (failed)
            return false;
        DWORD done = 0;
        if (!WriteFile(file, data, DWORD(n), &done, nullptr))
            Fail(GetLastError());
        else if (done != n)
            Fail(ERROR_HANDLE_DISK_FULL);
        return !failed;
    }
    void Fail(DWORD why)
    {
        failed = true;
        // Error 0 is reserved for a cancelled save, which shows no message, so a failure without a
        // system code gets a general write error.
        error = why ? why : DWORD(ERROR_WRITE_FAULT);
    }
    bool Int(int32_t v)
    {
        uint8_t b[4];
        StoreInt32(b, v);
        return Put(b, 4);
    }
    bool Float(float v)
    {
        uint8_t b[4];
        StoreFloat(b, v);
        return Put(b, 4);
    }
    bool Begin(NatifChunk chunk)
    {
        // The zero holds the place of the length, which End overwrites once the payload's size is
        // known.
        if (!Put(TagOf(chunk), 4) || !Int(0))
            return false;
        payloadStart = Utils_FilePosition(file);
        return Check(payloadStart >= 0);
    }
    bool End()
    {
        if (failed)
            return false;
        const int64_t end = Utils_FilePosition(file);
        // The length field has 32 bits, so a larger payload fails here instead of being stored
        // cut. For the header chunk the payload runs from 8 to 46: the length 38 is stored at
        // position 4, and the position then returns to 46.
        if (!Check(end >= payloadStart && end - payloadStart <= int64_t(UINT32_MAX)) ||
            !Check(Utils_FileSeek(file, payloadStart - 4)))
            return false;
        uint8_t b[4];
        StoreUInt32(b, uint32_t(end - payloadStart));
        // Without the seek back to the end, the next chunk would be written over this payload.
        return Put(b, 4) && Check(Utils_FileSeek(file, end));
    }
    bool Check(bool ok)
    {
        // Turns the plain result of a call outside this struct into the writer's failure state.
        // Only the first failure records a reason, so a later one cannot replace it.
        if (!ok && !failed)
            Fail(GetLastError());
        return ok && !failed;
    }
};

bool WriteHeader(DocWriter& w)
{
    uint8_t payload[NATIF_AUTHOR_SIZE + NATIF_VERSION_SIZE];
    Author(payload);
    StoreName(payload + NATIF_AUTHOR_SIZE, ProductVersion(), NATIF_VERSION_SIZE);
    // VMXW has to come first, since ReadDocument takes a file starting with anything else for
    // another format. REVL has to precede the camera chunks, because FixPov decides from the
    // revision whether to renumber their views.
    return w.Begin(NATIF_VMXW) && w.Put(payload, sizeof payload) && w.End() && w.Begin(NATIF_REVL) &&
           w.Int(NATIF_COTATION_REVISION) && w.End();
}

bool WriteGeometry(DocWriter& w, const char* path, int progress)
{
    if (!w.Begin(NATIF_GEOM))
        return false;
    bool anyNodes = false;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        if (Layer* l = pLayer[s]) {
            // Model_LayerToBloc is called below without a layer list, so every existing layer is
            // marked beforehand.
            l->uFlags |= LAYER_BLOC_MARK;
            anyNodes = anyNodes || l->iNbNode > 0;
        }
    }
    // 0 also means that no layer has nodes: the payload stays empty. With
    // nodes it is a write that failed, Cancel, or a failure the Bloc showed.
    if (Model_LayerToBloc(nullptr, 0, w.file, path, progress) == 0 && anyNodes) {
        // Set directly and not through Fail, which would turn the 0 of a cancelled save into a
        // write error and make Natif_Write show a box.
        w.failed = true;
        w.error = Bloc_LastWriteError();
        return false;
    }
    // With no nodes End stores a length of 0, which ReadDocument accepts without calling
    // ReadGeometry.
    return w.End();
}

bool WritePovs(DocWriter& w)
{
    uint8_t record[POV_STORED_SIZE];
    // Each record is followed at once by its own layer numbers, so records do not lie at a fixed
    // stride and ReadPovs has to walk them in order.
    if (!w.Begin(NATIF_POVP) || !w.Int(iNbPov))
        return false;
    for (int i = 0; i < iNbPov; i++) {
        const Pov& pov = pPov[i];
        Pov_ToStored(&pov, record);
        if (!w.Put(record, sizeof record))
            return false;
        for (int k = 0; k < pov.iNbLayer; k++)
            if (!w.Int(pov.pLayerList ? pov.pLayerList[k] : 0))
                return false;
    }
    if (!w.End())
        return false;
    // The current camera goes out as a bare record with no layer numbers after it. Natif_Write has
    // already refused a null pCurPov.
    Pov_ToStored(pCurPov, record);
    return w.Begin(NATIF_POVC) && w.Put(record, sizeof record) && w.End();
}

bool WritePalettes(DocWriter& w)
{
    if (!w.Begin(NATIF_CLUT) || !w.Int(iNbPalette))
        return false;
    uint8_t record[PAL_STORED_SIZE];
    for (int i = 0; i < iNbPalette; i++) {
        Pal_ToStored(&pPalette[i], record);
        if (!w.Put(record, sizeof record))
            return false;
    }
    // The colours form a second run after all the records. ReadPalettes finds them at count *
    // PAL_STORED_SIZE, so the two loops cannot be merged.
    for (int i = 0; i < iNbPalette; i++) {
        // Zeroed first, so a palette without a handle still writes a full block of entries and the
        // run keeps its fixed stride.
        PALETTEENTRY entries[PAL_ENTRIES] = {};
        if (pPalette[i].hPal)
            GetPaletteEntries(pPalette[i].hPal, 0, PAL_ENTRIES, entries);
        uint8_t bytes[4 * PAL_ENTRIES];
        for (int k = 0; k < PAL_ENTRIES; k++) {
            bytes[4 * k] = entries[k].peRed;
            bytes[4 * k + 1] = entries[k].peGreen;
            bytes[4 * k + 2] = entries[k].peBlue;
            bytes[4 * k + 3] = entries[k].peFlags;
        }
        if (!w.Put(bytes, sizeof bytes))
            return false;
    }
    return w.End();
}

// A layer's record as the document keeps it: what the reader takes and the
// counts, without the state of the current run (selections, projected
// boxes, clip class, work marks), so that saving a document just read gives
// the same bytes.
void StoredLayer(const Layer* layer, uint8_t out[LAYER_STORED_SIZE])
{
    Layer_ToStored(layer, out);
    // These are byte offsets in the stored record, tied to the layout Layer_ToStored produces; a
    // change there must be followed here.
    for (int offset : {56, 76, 100, 112, 120, 128, 136})
        StoreInt32(out + offset, 0);
    std::memset(out + 180, 0, 272 + 4 - 180);  // boxes, screen box and clip state
    // Offset 268 lies inside the range just cleared, bytes 180 to 275, so the flags must be stored
    // after the memset.
    StoreUInt32(out + 268, layer->uFlags & kStoredLayerFlags);
}

bool WriteTables(DocWriter& w)
{
    if (!w.Begin(NATIF_LYCB) || !w.Check(Combinaison_WriteToFile(w.file) != 0) || !w.End())
        return false;
    // The cameras go out before the palettes because ReadPalettes ends by selecting the palette
    // named by the current camera.
    if (!WritePovs(w))
        return false;
    if (!w.Begin(NATIF_VARS) || !w.Check(Variable_WriteToFile(w.file) != 0) || !w.End())
        return false;
    if (!WritePalettes(w))
        return false;
    // The current layer is stored by its number, not its slot, and as 0 when there is none.
    // ReadSettings takes the four values in this same order.
    if (!w.Begin(NATIF_CVAR) || !w.Int(iLastShow) || !w.Int(pLayerCur ? pLayerCur->iNum : 0) || !w.Int(iLayerMode) ||
        !w.Int(iWorldUnitCode) || !w.End())
        return false;

    // Empty slots get no record, so the layers are counted first: the count must equal the number
    // of records the second loop writes.
    int layers = 0;
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        layers += pLayer[s] != nullptr;
    if (!w.Begin(NATIF_LYDT) || !w.Int(layers))
        return false;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        uint8_t record[LAYER_STORED_SIZE];
        if (!pLayer[s])
            continue;
        StoredLayer(pLayer[s], record);
        if (!w.Put(record, sizeof record))
            return false;
    }
    if (!w.End())
        return false;

    // One buffer serves line styles, plans and projections in turn, so PROJ_STORED_SIZE must be no
    // smaller than the other two record sizes.
    uint8_t record[PROJ_STORED_SIZE];
    if (!w.Begin(NATIF_LNS3) || !w.Int(iNbLineStyle))
        return false;
    for (int i = 0; i < iNbLineStyle; i++) {
        LineStyle_ToStored(&pLineStyle[i], record);
        if (!w.Put(record, LINESTYLE_STORED_SIZE))
            return false;
    }
    if (!w.End() || !w.Begin(NATIF_PLAN) || !w.Int(iNbPlan))
        return false;
    for (int i = 0; i < iNbPlan; i++) {
        Plan_ToStored(&pPlan[i], record);
        if (!w.Put(record, PLAN_STORED_SIZE))
            return false;
    }
    if (!w.End() || !w.Begin(NATIF_PROJ) || !w.Int(iNbProj))
        return false;
    for (int i = 0; i < iNbProj; i++) {
        Proj_ToStored(&pProj[i], record);
        if (!w.Put(record, PROJ_STORED_SIZE))
            return false;
    }
    return w.End() && w.Begin(NATIF_CTSC) && w.Float(flCotationViewScale) && w.End();
}

// ---- reading -------------------------------------------------------------------------------

// What the reader carries from one chunk to the next.
struct DocState {
    HANDLE file;
    const char* path;
    // Taken once when the file is opened; every chunk length is measured against it.
    int64_t size;
    // One byte longer than the stored field and zeroed, so a version filling all 20 bytes is still
    // terminated.
    char version[NATIF_VERSION_SIZE + 1] = "";
    // Tells a document without a settings chunk from one whose current layer is number 0.
    bool hasCurrentLayer = false;
    int currentLayer = 0;
};

// Damaged makes ReadDocument name the chunk in a message. Fail ends the reading without a message
// from there. Either one gives NATIF_READ_FAILED.
enum class Read { Ok, Fail, Damaged };

// Views of older documents were numbered apart: 2 was the rear view, 3 the
// right, 7 the front and 8 the left.
int32_t RenumberView(int32_t kind)
{
    // The new numbers overlap the old ones, so this may be applied only once to a value: an old 3
    // becomes 2, and a second pass would turn that into 8.
    switch (kind) {
    case 2: return 8;
    case 3: return 2;
    case 7: return 3;
    case 8: return 7;
    default: return kind;
    }
}

int32_t CheckedView(int32_t kind)
{
    // 5 lies inside the range but is not accepted as a view, so it becomes the perspective view
    // like any number outside it.
    return (kind >= VIEW_TOP && kind <= VIEW_FOUR && kind != 5) ? kind : VIEW_PERSPECTIVE;
}

bool IsLayerMode(int32_t mode) { return mode >= LAYER_MODE_GROUP && mode <= LAYER_MODE_CURRENT; }

void ShowAuthor(const char* author, const char* version)
{
    HWND status = pCtrl ? pCtrl->statusBar : nullptr;
    if (!status)
        return;
    // Each text is copied before the next LS call, so the format below does not depend on how long
    // LS keeps a result.
    std::string texts[3] = {LS(26510), LS(26520), LS(25330)};
    char text[300];
    std::snprintf(text, sizeof text, "%s %s %s %s %s", texts[0].c_str(), author, texts[1].c_str(), texts[2].c_str(),
                  version);
    // SendMessage returns only after the message is handled, so the local buffer outlives its use;
    // a posted message would not allow that.
    SendMessage(status, XSB_SETTEXT, STATUS_PROMPT, reinterpret_cast<LPARAM>(text));
}

Read ReadHeader(DocState& st, const std::vector<uint8_t>& payload)
{
    if (payload.empty())
        return Read::Ok;
    uint8_t fields[NATIF_AUTHOR_SIZE + NATIF_VERSION_SIZE] = {};
    // A short payload leaves the remaining fields zero and a long one is cut at 38 bytes. With
    // only 18 bytes the version is empty, which ApplyVersionRules treats as older than all its
    // limits.
    std::memcpy(fields, payload.data(), std::min(payload.size(), sizeof fields));
    char author[NATIF_AUTHOR_SIZE + 1] = "";
    std::memcpy(author, fields, NATIF_AUTHOR_SIZE);
    std::memcpy(st.version, fields + NATIF_AUTHOR_SIZE, NATIF_VERSION_SIZE);
    ShowAuthor(author, st.version);
    return Read::Ok;
}

Read ReadCombinaisons(BlocReader in)
{
    int32_t count;
    if (!in.ReadInt32(&count))
        return Read::Damaged;
    if (count <= 0)
        return Read::Ok;
    // The first record's size word tells the form of every record.
    if (in.Left() < 4)
        return Read::Damaged;
    const int32_t size = LoadInt32(in.p);
    // A size word of 0 also means the old form. Any other unknown size leaves 0 here and is
    // refused below.
    const int recordSize = size == COMBINAISON_STORED_SIZE                      ? COMBINAISON_STORED_SIZE
                           : (size == 0 || size == COMBINAISON_OLD_STORED_SIZE) ? COMBINAISON_OLD_STORED_SIZE
                                                                                : 0;
    // Dividing the bytes left, rather than multiplying the count, cannot overflow, and it bounds
    // the allocation below by what the payload can hold.
    if (!recordSize || size_t(count) > in.Left() / size_t(recordSize))
        return Read::Damaged;
    struct Entry {
        Combinaison record;
        std::vector<int32_t> layers;
    };
    // Everything is parsed into this list before the first Combinaison_Add, so a damaged chunk
    // adds no combination at all.
    std::vector<Entry> entries(static_cast<size_t>(count));
    for (Entry& e : entries) {
        if (in.Left() < size_t(recordSize) || !Combinaison_FromStored(in.p, recordSize, &e.record))
            return Read::Damaged;
        in.Skip(size_t(recordSize));
        // A negative count becomes a huge size_t and fails this test too, so the ReadInt32 calls
        // below always have their bytes.
        if (size_t(e.record.iNbLayer) > in.Left() / 4)
            return Read::Damaged;
        e.layers.resize(size_t(e.record.iNbLayer));
        for (int32_t& n : e.layers)
            in.ReadInt32(&n);
        if (!IsLayerMode(e.record.iLayerMode))
            e.record.iLayerMode = LAYER_MODE_GROUP;
    }
    for (const Entry& e : entries)
        if (!e.layers.empty() &&
            !Combinaison_Add(e.record.szName, e.layers.data(), int(e.layers.size()), e.record.iLayerMode))
            return Read::Fail;
    return Read::Ok;
}

// A camera record as read: views of older revisions renumbered. A saved view
// hands its kind and layer mode to the program when applied, so those must
// be ones it knows.
void FixPov(Pov& pov, bool saved)
{
    // The revision is 0 until a REVL chunk is read, so a document without one has its views
    // renumbered. An old front view, 7, becomes 3.
    if (iCotationVersion < NATIF_COTATION_REVISION)
        pov.iViewKind = RenumberView(pov.iViewKind);
    // The current camera is only renumbered; the checks below are for saved views. They come after
    // the renumbering because they test today's numbers.
    if (!saved)
        return;
    pov.iViewKind = CheckedView(pov.iViewKind);
    if (!IsLayerMode(pov.iLayerMode))
        pov.iLayerMode = LAYER_MODE_ALL;
}

Read ReadPovs(BlocReader in)
{
    int32_t count;
    if (!in.ReadInt32(&count) || count < 0 || size_t(count) > in.Left() / POV_STORED_SIZE)
        return Read::Damaged;
    std::vector<Pov> read(static_cast<size_t>(count));
    std::vector<std::vector<int32_t>> lists(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; i++) {
        Pov& pov = read[size_t(i)];
        // The test on the count allowed only for the records. The layer lists between them use up
        // bytes as well, so the room is checked again for each one.
        if (in.Left() < POV_STORED_SIZE)
            return Read::Damaged;
        Pov_FromStored(&pov, in.p);
        in.Skip(POV_STORED_SIZE);
        if (pov.iNbLayer < 0 || pov.iNbLayer > kMaxListLayers || size_t(pov.iNbLayer) > in.Left() / 4)
            return Read::Damaged;
        lists[size_t(i)].resize(size_t(pov.iNbLayer));
        for (int32_t& n : lists[size_t(i)])
            in.ReadInt32(&n);
        FixPov(pov, true);
    }
    // The old views are freed only now that the whole payload has parsed, so a damaged chunk
    // leaves them in place.
    Pov_FreeList(&iNbPov, &pPov);
    for (int32_t i = 0; i < count; i++) {
        Pov& pov = read[size_t(i)];
        const std::vector<int32_t>& list = lists[size_t(i)];
        if (!list.empty()) {
            if (!ALLOCPTR(&pov.pLayerList, 0, int(list.size() * 4)))
                return Read::Fail;
            std::memcpy(pov.pLayerList, list.data(), list.size() * 4);
        }
        if (!Pov_Add(&iNbPov, &pPov, &pov)) {
            // The list is released here only when the view was not added; after a success it must
            // stay allocated.
            if (pov.pLayerList)
                ALLOCPTR(&pov.pLayerList, 0, 0);
            return Read::Fail;
        }
    }
    return Read::Ok;
}

Read ReadCurrentPov(BlocReader in)
{
    if (in.Left() < POV_STORED_SIZE || !pCurPov)
        return Read::Damaged;
    // The current camera keeps no layer list: the shown layers are the layers'.
    if (pCurPov->pLayerList)
        ALLOCPTR(&pCurPov->pLayerList, 0, 0);
    Pov_FromStored(pCurPov, in.p);
    FixPov(*pCurPov, false);
    return Read::Ok;
}

Read ReadVariables(BlocReader in)
{
    int32_t count;
    // Records have a fixed size with nothing between them, so this one test guarantees a whole
    // record at in.p on every pass.
    if (!in.ReadInt32(&count) || count < 0 || size_t(count) > in.Left() / VAR_STORED_SIZE)
        return Read::Damaged;
    for (int32_t i = 0; i < count; i++) {
        Var v;
        Variable_Deserialize(in.p, &v);
        in.Skip(VAR_STORED_SIZE);
        // A document holds only its own variables.
        if (!Variable_Add(v.szName, v.flValue, VAR_SCOPE_MODEL))
            return Read::Fail;
    }
    return Read::Ok;
}

Read ReadPalettes(BlocReader in)
{
    int32_t count;
    // Each palette takes a record in the first run and a block of four-byte entries in the second,
    // so both are counted per palette.
    if (!in.ReadInt32(&count) || count < 0 || size_t(count) > in.Left() / (PAL_STORED_SIZE + 4 * PAL_ENTRIES))
        return Read::Damaged;
    // A document always has a palette; keep the ones in memory rather than none.
    if (count == 0)
        return Read::Ok;
    const uint8_t* records = in.p;
    const uint8_t* entries = in.p + size_t(count) * PAL_STORED_SIZE;
    Pal_FreeAll();
    for (int32_t i = 0; i < count; i++) {
        Pal pal;
        Pal_FromStored(&pal, records + size_t(i) * PAL_STORED_SIZE);
        HPALETTE handle = Palette_EmptyPalette();
        if (!handle)
            return Read::Fail;
        PALETTEENTRY colours[PAL_ENTRIES];
        const uint8_t* e = entries + size_t(i) * 4 * PAL_ENTRIES;
        for (int k = 0; k < PAL_ENTRIES; k++)
            colours[k] = PALETTEENTRY{e[4 * k], e[4 * k + 1], e[4 * k + 2], e[4 * k + 3]};
        SetPaletteEntries(handle, 0, PAL_ENTRIES, colours);
        if (Pal_Append(handle, pal.szName, pal.iSize) < 0) {
            // Only a failed append deletes the handle. After a success the palette list still uses
            // it.
            DeleteObject(handle);
            return Read::Fail;
        }
    }
    // Uses the camera as it stands now, so the document's choice counts only if its POVC chunk
    // came earlier, as WriteTables arranges.
    Pal_ChangeCur(pCurPov ? pCurPov->iPalette : 0, 0);
    return Read::Ok;
}

Read ReadSettings(DocState& st, BlocReader in)
{
    int32_t view, layer, mode, unit;
    if (!in.ReadInt32(&view) || !in.ReadInt32(&layer) || !in.ReadInt32(&mode) || !in.ReadInt32(&unit))
        return Read::Damaged;
    iLastShow = CheckedView(view);
    st.hasCurrentLayer = true;
    // Only the number is kept, because the layer may not exist until the LYDT chunk that follows
    // is read. Natif_ReadDocument looks it up at the end.
    st.currentLayer = layer;
    iLayerMode = IsLayerMode(mode) ? mode : LAYER_MODE_ALL;
    iWorldUnitCode = (unit >= UNIT_MM && unit <= UNIT_FOOT) ? unit : UNIT_CM;
    // Called after the unit is set, so that whatever they take from iWorldUnitCode is the
    // document's value.
    Metrics_CalculGlobales();
    AideNum_ShowUnit();
    return Read::Ok;
}

// The rules that bring layers of older versions up to date.
void ApplyVersionRules(const char* version, Layer* layer)
{
    // Versions are compared as text, character by character. "5.2" sorts after all three limits,
    // so no rule applies to it; an empty version sorts before them and gets all three.
    if (std::strcmp(version, "5.079") < 0)
        layer->uFlags |= LAYER_FACETS_CHANGED;
    if (std::strcmp(version, "5.091") < 0)
        layer->uFlags |= LAYER_COTATIONS_STALE;
    if (std::strcmp(version, "5.0108") < 0)
        layer->flSmoothAngle = LAYER_DEFAULT_SMOOTH_ANGLE;
}

Read ReadLayers(DocState& st, BlocReader in)
{
    int32_t count;
    if (!in.ReadInt32(&count) || count < 0 || size_t(count) > in.Left() / LAYER_STORED_SIZE)
        return Read::Damaged;
    // Layers are changed record by record. If a later record is refused, those already changed go
    // when Natif_ReadDocument deletes every layer.
    for (int32_t i = 0; i < count; i++) {
        Layer stored;
        Layer_FromStored(&stored, in.p);
        in.Skip(LAYER_STORED_SIZE);
        if (stored.iNum < 0 || stored.iNum > LAYER_MAX_USER_NUM)
            return Read::Damaged;
        // A layer already present under this number is updated in place; one is created only when
        // the number is free.
        Layer* layer = Layer_GetPtr(stored.iNum);
        if (!layer && !(layer = Layer_Create(stored.iNum, 0)))
            return Read::Fail;
        std::memcpy(layer->szName, stored.szName, LAYER_NAME_LEN);
        layer->iColor = std::clamp(stored.iColor, 0, 255);
        layer->iScreenWidth = std::clamp(stored.iScreenWidth, 1, 100);
        layer->iPrintWidth = std::clamp(stored.iPrintWidth, 1, 10000);
        layer->iLineType = std::max(stored.iLineType, 0);
        layer->iPenNumber = std::clamp(stored.iPenNumber, 0, 100);
        // Only the bits in the mask come from the file; all others keep the value the layer has in
        // memory.
        layer->uFlags = (layer->uFlags & ~kReadLayerFlags) | (stored.uFlags & kReadLayerFlags);
        layer->iTileX = stored.iTileX;
        layer->iTileY = stored.iTileY;
        layer->flSmoothAngle = std::isfinite(stored.flSmoothAngle) ? stored.flSmoothAngle : LAYER_DEFAULT_SMOOTH_ANGLE;
        // Has to follow the assignments above, which would otherwise overwrite the flags and the
        // angle it sets.
        ApplyVersionRules(st.version, layer);
    }
    return Read::Ok;
}

// Older documents: ten styles of six lengths, dashes and gaps alternating.
Read ReadOldLineStyles(BlocReader in)
{
    constexpr int kStyles = 10, kWords = 7;
    // This form has no count: it is always 10 styles of 7 words, 280 bytes, the seventh word being
    // the number of lengths in use.
    if (in.Left() < kStyles * kWords * 4)
        return Read::Damaged;
    LineStyle styles[kStyles] = {};
    for (LineStyle& s : styles) {
        int32_t words[kWords];
        for (int32_t& w : words)
            in.ReadInt32(&w);
        for (int i = 0; i < 6; i++)
            s.flLength[i] = (i % 2 == 0) ? float(words[i]) : -float(words[i]);
        s.iNbLength = std::clamp(words[6], 0, 6);
    }
    return LineStyle_SetAll(styles, kStyles) ? Read::Ok : Read::Fail;
}

Read ReadLineStyles(BlocReader in)
{
    int32_t count;
    if (!in.ReadInt32(&count) || count < 0 || size_t(count) > in.Left() / LINESTYLE_STORED_SIZE)
        return Read::Damaged;
    std::vector<LineStyle> styles(static_cast<size_t>(count));
    for (LineStyle& s : styles) {
        LineStyle_FromStored(&s, in.p);
        in.Skip(LINESTYLE_STORED_SIZE);
    }
    // The styles are handed over in one call after all are decoded, so the chunk replaces the
    // table as a whole.
    return LineStyle_SetAll(styles.data(), count) ? Read::Ok : Read::Fail;
}

// Shared reader for tables of fixed-size records. Record appears in no parameter, so the caller
// must name it. load decodes one stored record, add appends it, and current points to the table's
// selected index.
template <typename Record, typename Load, typename Add>
Read ReadRecords(BlocReader in, size_t size, Load load, Add add, void (*freeAll)(void), int* current)
{
    int32_t count;
    if (!in.ReadInt32(&count) || count < 0 || size_t(count) > in.Left() / size)
        return Read::Damaged;
    // Runs only after the count has been checked, so a damaged chunk leaves the old table. A count
    // of 0 is valid and empties it.
    freeAll();
    for (int32_t i = 0; i < count; i++) {
        Record r;
        load(&r, in.p);
        in.Skip(size);
        if (!add(&r))
            return Read::Fail;
    }
    // An empty table leaves the selected index untouched, since 0 would name no record.
    if (count > 0)
        *current = 0;
    return Read::Ok;
}

Read ReadViewScale(BlocReader in)
{
    uint8_t b[4];
    if (!in.Read(b, 4))
        return Read::Damaged;
    const float scale = LoadFloat(b);
    // A scale that is zero, negative or not finite is ignored: the present one stays and the chunk
    // still counts as read.
    if (std::isfinite(scale) && scale > 0) {
        flCotationViewScale = scale;
        Cotation_Main_SetViewScaleComboBoxText();
    }
    return Read::Ok;
}

Read ReadGeometry(DocState& st, uint32_t length)
{
    const int64_t start = Utils_FilePosition(st.file);
    // Written as a subtraction in 64 bits, so no length from the file can overflow the test.
    if (start < 0 || int64_t(length) > st.size - start)
        return Read::Damaged;
    BlocSource source;
    BlocSource_Init(&source);
    source.hFile = st.file;
    source.szName = st.path;
    source.bSelect = 1;
    if (!Model_BlocToLayer(&source, nullptr, 1))
        return Read::Fail;
    // The Bloc must lie within its chunk.
    const int64_t end = Utils_FilePosition(st.file);
    // With start 100 and length 50, an end of 140 is accepted and 151 is damage, since the Bloc
    // would have read into the next chunk.
    if (end < start || end > start + int64_t(length))
        return Read::Damaged;
    // Moves to the chunk's declared end even when the Bloc stopped earlier, so the next tag is
    // read from the right place.
    return Utils_FileSeek(st.file, start + length) ? Read::Ok : Read::Fail;
}

Read ReadChunk(DocState& st, int chunk, const std::vector<uint8_t>& payload)
{
    // Readers take this cursor by value, so each starts at the payload's first byte and bytes left
    // over at its end are ignored.
    BlocReader in{payload.data(), payload.data() + payload.size()};
    switch (chunk) {
    case NATIF_REVL: {
        int32_t revision;
        if (!in.ReadInt32(&revision))
            return Read::Damaged;
        // Kept globally because chunks read later depend on it, FixPov among them.
        iCotationVersion = revision;
        return Read::Ok;
    }
    case NATIF_LYCB: return ReadCombinaisons(in);
    case NATIF_POVP: return ReadPovs(in);
    case NATIF_POVC: return ReadCurrentPov(in);
    case NATIF_VARS: return ReadVariables(in);
    case NATIF_CLUT: return ReadPalettes(in);
    case NATIF_CVAR: return ReadSettings(st, in);
    case NATIF_LYDT: return ReadLayers(st, in);
    case NATIF_LNS2: return ReadOldLineStyles(in);
    case NATIF_LNS3: return ReadLineStyles(in);
    case NATIF_PLAN: return ReadRecords<Plan>(in, PLAN_STORED_SIZE, Plan_FromStored, Plan_Add, Plan_FreeAll, &iCurPlan);
    case NATIF_PROJ: return ReadRecords<Proj>(in, PROJ_STORED_SIZE, Proj_FromStored, Proj_Add, Proj_FreeAll, &iCurProj);
    case NATIF_CTSC: return ReadViewScale(in);
    default: return Read::Ok;
    }
}

// Returns false only on a system error. Reaching the end of the file is a success with *got below
// n, so callers must compare the two.
bool ReadExactly(HANDLE file, void* data, DWORD n, DWORD* got)
{
    *got = 0;
    while (*got < n) {
        DWORD done = 0;
        if (!ReadFile(file, static_cast<uint8_t*>(data) + *got, n - *got, &done, nullptr))
            return false;
        // A successful read of 0 bytes is the end of the file; without this test the loop would
        // never finish.
        if (done == 0)
            break;
        *got += done;
    }
    return true;
}

void ShowDamaged(const DocState& st, const void* tag)
{
    // Tags have no terminator, so the fifth byte supplies it for the format below.
    char part[5] = {};
    std::memcpy(part, tag, 4);
    char text[600];
    std::snprintf(text, sizeof text, LS(kDamagedText), st.path, part);
    MessageBox(Utils_GetBoxOwner(), text, LS(26380), MB_OK | MB_ICONWARNING);
}

// The system refused to read a file it opened.
int Unreadable(const DocState& st)
{
    // GetLastError is read here, so this must be called straight after the failed call, before
    // anything can replace the code.
    File_OpenFailureBox(st.path, GetLastError());
    return NATIF_READ_FAILED;
}

// NATIF_READ_DONE, NATIF_READ_FAILED after its message, or
// NATIF_READ_NOT_NATIVE: an empty file or one of another format says
// nothing, for another reader may know it.
int ReadDocument(DocState& st)
{
    bool first = true;
    for (;;) {
        uint8_t head[8] = {};
        DWORD got = 0;
        // The tag is read apart from the length so that a file ending exactly between two chunks,
        // with 0 bytes read, is told from one cut inside a head.
        if (!ReadExactly(st.file, head, 4, &got))
            return Unreadable(st);
        if (got == 0)
            return first ? NATIF_READ_NOT_NATIVE : NATIF_READ_DONE;
        DWORD gotLength = 0;
        if (got < 4 || !ReadExactly(st.file, head + 4, 4, &gotLength) || gotLength < 4) {
            if (first)
                return NATIF_READ_NOT_NATIVE;
            // A native document cut inside a chunk's head.
            ShowDamaged(st, head);
            return NATIF_READ_FAILED;
        }
        const int chunk = ChunkOfTag(head);
        // Only a leading VMXW makes the file ours. Up to this point no message has been shown for
        // a foreign format, nor has the document been changed.
        if (first && chunk != NATIF_VMXW)
            return NATIF_READ_NOT_NATIVE;
        const bool header = first;
        first = false;
        const uint32_t length = LoadUInt32(head + 4);
        const int64_t here = Utils_FilePosition(st.file);
        if (here < 0)
            return Unreadable(st);
        // With a size of 100, a payload starting at 60 and a length of 41, only 40 bytes remain
        // and the chunk does not fit.
        const bool fits = int64_t(length) <= st.size - here;
        if (chunk < 0 || (chunk == NATIF_VMXW && !header)) {
            // A chunk this program does not know (a second header among
            // them); one running past the end ends the document there.
            if (!fits)
                return NATIF_READ_DONE;
            if (!Utils_FileSeek(st.file, here + length))
                return Unreadable(st);
            continue;
        }
        Read result;
        // Geometry is read straight from the file rather than through a payload buffer, and
        // ReadGeometry tests the length itself, hence its place before the test of fits.
        if (chunk == NATIF_GEOM) {
            result = length == 0 ? Read::Ok : ReadGeometry(st, length);
        } else if (!fits) {
            result = Read::Damaged;
        } else {
            // Allocated only once the length is known to fit, so a corrupt length cannot ask for
            // more memory than the file has bytes.
            std::vector<uint8_t> payload(length);
            if (!ReadExactly(st.file, payload.data(), length, &got))
                return Unreadable(st);
            if (got < length)
                result = Read::Damaged;
            else
                result = header ? ReadHeader(st, payload) : ReadChunk(st, chunk, payload);
        }
        if (result == Read::Damaged)
            ShowDamaged(st, TagOf(NatifChunk(chunk)));
        if (result != Read::Ok)
            return NATIF_READ_FAILED;
    }
}

}  // namespace

extern "C" int Natif_Write(const char* path, int progress)
{
    if (!path || !*path || !pCurPov)
        return 0;
    // Set before anything is written, so the global agrees with the revision WriteHeader stores in
    // REVL.
    iCotationVersion = NATIF_COTATION_REVISION;
    SafeFile file;
    if (!SafeFile_Open(&file, path)) {
        const DWORD attributes = GetFileAttributes(path);
        SafeFile_FailureBox(path, GetLastError(), attributes != INVALID_FILE_ATTRIBUTES, __FILE__, __LINE__);
        return 0;
    }
    DocWriter w{file.handle};
    // Stops at the first step that fails. The target is not replaced before SafeFile_Commit, so
    // giving up here only drops the new file.
    if (!(WriteHeader(w) && WriteGeometry(w, path, progress) && WriteTables(w))) {
        SafeFile_Abandon(&file);
        // Cancel, or a failure that showed its own box, adds nothing.
        if (w.error)
            SafeFile_FailureBox(path, w.error, file.existed, __FILE__, __LINE__);
        return 0;
    }
    if (!SafeFile_Commit(&file)) {
        SafeFile_FailureBox(path, GetLastError(), file.existed, __FILE__, __LINE__);
        return 0;
    }
    return 1;
}

extern "C" HANDLE Natif_OpenForReading(const char* path)
{
    // Others may read the file meanwhile but not open it for writing, so the size taken by the
    // caller holds while it reads.
    HANDLE file =
        CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Asked of the open file, not of the name, which may change meanwhile.
    if (file != INVALID_HANDLE_VALUE && GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        // Set after CloseHandle, which might otherwise replace the code the caller is to find.
        SetLastError(ERROR_BAD_FILE_TYPE);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

extern "C" int Natif_ReadDocument(const char* path)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NATIF_READ_CANNOT_OPEN;
    }
    HANDLE file = Natif_OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE)
        return NATIF_READ_CANNOT_OPEN;
    // Cleared so that the revision of an earlier document does not decide how this one is read;
    // without a REVL chunk it counts as older than 2.
    iCotationVersion = 0;
    DocState st{file, path, FileSize(file)};
    int result = ReadDocument(st);
    CloseHandle(file);
    Layer* current = nullptr;
    if (result == NATIF_READ_DONE) {
        // Done only after all chunks are in, since the camera's derived values depend on the
        // record that POVC loaded.
        if (pCurPov)
            Pov_Calcul(pCurPov, POVCALC_AZIMUTH | POVCALC_ELEVATION | POVCALC_ROLL | POVCALC_EYE | POVCALC_PYRAMID);
        OpenGL_SetLights();
        // A document without its settings chunk makes its first layer current.
        if (st.hasCurrentLayer)
            current = Layer_GetPtr(st.currentLayer);
        else if (iNbLayer > 0)
            current = pLayer[iFirstLayer];
        if (!current) {
            // The settings name a layer the document does not have.
            ShowDamaged(st, TagOf(st.hasCurrentLayer ? NATIF_CVAR : NATIF_LYDT));
            result = NATIF_READ_FAILED;
        }
    }
    if (result != NATIF_READ_DONE) {
        // Also reached for a file of another format, so the layers are gone before another reader
        // is tried; only a file that could not be opened leaves them.
        Layer_DeleteAll();
        return result;
    }
    // The current layer is switched last, and only on success, because the failure path above
    // deletes the layer it would point to.
    Layer_ChangeCur(current, 1);
    return NATIF_READ_DONE;
}

// Merges the three kinds of failure into 0; a caller that must tell a foreign file from a damaged
// one needs Natif_ReadDocument.
extern "C" int Natif_Read(const char* path) { return Natif_ReadDocument(path) == NATIF_READ_DONE ? 1 : 0; }
