// Import of a Macintosh document's resources into the model. Every record
// is checked for its size before the import starts, so the import reads
// only inside the resources.
#include "flt/vmx/vmx_resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "skarnel/skarnel.h"

#include "sdk/velmora.h"
#include "sdk/velmora_host.h"

#include "flt/vmx/vmx_console.h"

namespace {

// Copies layer names, tile positions, palettes, points of view and layer combinations from the one
// loaded resource fork into the model's tables. Vmx_OpenDocumentFork locates and loads the fork,
// Vmx_CheckDocumentResources measures its records, Vmx_ImportResources copies them, and
// Vmx_CloseDocumentFork releases the fork. The import helpers index records without testing
// lengths, so the check must have passed with the same header first. They work on pointers into
// the loaded fork, which must stay loaded until the import ends.
constexpr uint32_t kLayerNames = ResType("LyNm");
constexpr uint32_t kLayerPositions = ResType("LyPs");
constexpr uint32_t kPalette = ResType("clut");
constexpr uint32_t kPov = ResType("POVP");
constexpr uint32_t kLayerMenu = ResType("LyMn");
constexpr uint32_t kCombinations = ResType("LyCb");

constexpr uint32_t kNameEntry = 60;
constexpr uint32_t kPositionEntry = 4;
// An 8-byte header that the import skips, then 256 entries of 8 bytes: 2056 in all.
constexpr uint32_t kPaletteSize = 8 + 256 * 8;
constexpr uint32_t kPovSize = 272;  // the last field read is the 16-bit value at 270
// Of the 16 bytes only the first 12, three layer masks, are read.
constexpr uint32_t kCombinationEntry = 16;
constexpr uint32_t kMenuTitle = 14;
constexpr int kNameMax = 39;

// Gives -1 when no layer is declared. Names and positions are indexed by layer number, so the
// highest number, not the count of layers, sets how long those resources must be.
int HighestDeclared(const VmxHeader& header)
{
    int highest = -1;
    for (int i = 0; i <= VMX_MAX_LAYER; ++i)
        if (header.Declared(i))
            highest = i;
    return highest;
}

// Takes the bytes from the top down, so 0x4C794E6D gives "LyNm". Bytes outside printable ASCII
// become '?' to keep the message readable.
std::string TypeText(uint32_t type)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>(type >> shift);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

// Returns false in every case, so that a check can report and fail in one return statement. `why`
// must not be null.
bool Short(std::string* why, uint32_t type, int n, uint32_t length, uint32_t needed)
{
    char text[160];
    std::snprintf(text, sizeof text, "Resource '%s' %d is shorter than its record (%u bytes, %u needed)",
                  TypeText(type).c_str(), n, length, needed);
    *why = text;
    return false;
}

// The menu's item names: a title at offset 14, then items of a length byte,
// the characters and 4 bytes, up to a zero length byte. False when the list
// runs out of the resource before its end.
bool MenuItems(const uint8_t* menu, uint32_t length, std::vector<const unsigned char*>* items)
{
    items->clear();
    // 64 bits wide, so the sums below cannot wrap before they are compared with the length.
    uint64_t at = kMenuTitle;
    if (at >= length)
        return false;
    // Steps over the title's length byte and characters: a title of 5 characters puts the first
    // item at 14 + 1 + 5 = 20.
    at += 1 + menu[at];
    while (true) {
        if (at >= length)
            return false;
        if (menu[at] == 0)
            return true;
        // An item may end exactly at the end of the resource; the next turn then finds no
        // terminator and returns false.
        if (at + 1 + menu[at] + 4 > length)
            return false;
        // The stored pointers lead into the menu resource itself and are good only while the fork
        // stays loaded.
        items->push_back(menu + at);
        // An item of 3 characters at 20 is followed by the next at 20 + 1 + 3 + 4 = 28.
        at += 1 + menu[at] + 4;
    }
}

// A length-prefixed name of at most 39 characters, in Windows letters.
void ConvertName(const unsigned char* lenStr, char* out)
{
    unsigned char clamped[1 + kNameMax];
    // The length byte counts as signed: 45 is cut to 39, while 0x80 to 0xFF are negative and copy
    // no characters. The clamped copy keeps the source untouched and bounds what the conversion
    // gets, so `out` needs room for 39 characters and the terminator.
    const int length = std::min<int>(static_cast<signed char>(lenStr[0]), kNameMax);
    clamped[0] = static_cast<unsigned char>(length < 0 ? 0x80 : length);
    if (length > 0)
        std::memcpy(clamped + 1, lenStr + 1, static_cast<size_t>(length));
    KVX_LenStrToCStr(clamped, out);
    KVX_MacToWin(out);
}

// Layer numbers of the bits set in three masks (layers 0-31, 32-63, 64-95),
// in a block of the allocator; false when memory ran out.
bool LayersOfMasks(const uint32_t masks[3], int32_t** list, int* count)
{
    // Room for three masks of 32 bits, so even full masks fit. Bit 3 of the second mask becomes
    // layer 32 + 3 = 35, and the numbers come out in ascending order.
    int32_t numbers[96];
    int n = 0;
    for (int k = 0; k < 3; ++k)
        for (int bit = 0; bit < 32; ++bit)
            if (masks[k] >> bit & 1u)
                numbers[n++] = 32 * k + bit;
    *list = nullptr;
    *count = n;
    // Empty masks are a success with a null list, so callers must accept null together with a
    // count of 0.
    if (n == 0)
        return true;
    if (!AllocPtr2_(list, 0, n * 4, __FILE__, __LINE__))
        return false;
    std::memcpy(*list, numbers, static_cast<size_t>(n) * 4);
    return true;
}

void ImportNames(const VmxHeader& header)
{
    uint32_t length = 0;
    const uint8_t* names = ResFork_Find(kLayerNames, 1, &length);
    if (!names)
        return;
    for (int i = 0; i <= VMX_MAX_LAYER; ++i) {
        Layer* layer = header.Declared(i) ? Layer_GetPtr(i) : nullptr;
        if (!layer)
            continue;
        char name[kNameMax + 1];
        // The conversion reads at most 40 bytes of the 60-byte entry, so the length check made for
        // the highest declared layer covers this read.
        ConvertName(names + kNameEntry * static_cast<uint32_t>(i), name);
        // An empty entry leaves the layer its own name rather than none.
        if (name[0])
            std::snprintf(layer->szName, sizeof layer->szName, "%s", name);
    }
}

// Tile positions are stored relative to the first entry and to the bottom
// of the layer window. Each goes to the layer of its number.
void ImportPositions(const VmxHeader& header)
{
    uint32_t length = 0;
    const uint8_t* positions = ResFork_Find(kLayerPositions, 1, &length);
    if (!positions)
        return;
    // Stays all zero when there is no layer window, so the positions are then counted from a
    // bottom of 0.
    RECT client{};
    if (hwndLayer)
        GetClientRect(hwndLayer, &client);
    // The first entry is read even if layer 0 is not declared, which is why the check asks for at
    // least one entry.
    const int p = BeI16(positions), q = BeI16(positions + 2);
    for (int i = 0; i <= VMX_MAX_LAYER; ++i) {
        Layer* layer = header.Declared(i) ? Layer_GetPtr(i) : nullptr;
        if (!layer)
            continue;
        const uint8_t* entry = positions + kPositionEntry * static_cast<uint32_t>(i);
        // With a window bottom of 400, a first entry of 100 and this entry at 130, the tile lands
        // at 400 - 100 - 20 + 130 = 410. The first entry itself always lands 20 above the bottom
        // and, across, at 52.
        layer->iTileY = static_cast<int16_t>(client.bottom - p - 20 + BeI16(entry));
        layer->iTileX = static_cast<int16_t>(BeI16(entry + 2) + 52 - q);
    }
}

bool ImportPalettes()
{
    const int count = ResFork_Count(kPalette);
    for (int n = 1; n <= count; ++n) {
        uint32_t length = 0;
        const uint8_t* clut = ResFork_Find(kPalette, n, &length);
        if (!clut)
            continue;
        HPALETTE palette = Palette_EmptyPalette();
        if (!palette)
            return false;
        PALETTEENTRY entries[256];
        for (int j = 0; j < 256; ++j) {
            // Skips the 8-byte header; the first 2 bytes of an entry are ignored and the three
            // 16-bit colour values follow. A value of 65535 becomes 255, and 0x4040 becomes 64.
            const uint8_t* e = clut + 8 + 8 * j;
            // 255 / 65535 as the documents were always converted.
            entries[j].peRed = static_cast<BYTE>(KVX_Round(Be16(e + 2) * 0.0038910506f));
            entries[j].peGreen = static_cast<BYTE>(KVX_Round(Be16(e + 4) * 0.0038910506f));
            entries[j].peBlue = static_cast<BYTE>(KVX_Round(Be16(e + 6) * 0.0038910506f));
            entries[j].peFlags = 0;
        }
        SetPaletteEntries(palette, 0, 256, entries);
        char raw[256];
        MacResFile_GetIndName(kPalette, n, raw);
        // Cuts the name to 39 characters before it is converted.
        raw[kNameMax] = 0;
        KVX_MacToWin(raw);
        // The palette handle is still owned here when the append fails and must be deleted; after
        // a success it is left to the palette table. Palettes appended in earlier turns stay in
        // the model after a failure.
        if (Pal_Append(palette, raw, PAL_STORED_SIZE) < 0) {
            DeleteObject(palette);
            return false;
        }
    }
    return true;
}

// The stored form of a point of view filled from its Macintosh record, and
// the layers it shows.
struct PovImage {
    // Starts all zero, so a field that is never written is stored as 0. The writers copy bytes in
    // the machine's own order and need no alignment; they do not check `at`.
    uint8_t bytes[POV_STORED_SIZE]{};
    void I32(uint32_t at, int32_t v) { std::memcpy(bytes + at, &v, 4); }
    void U32(uint32_t at, uint32_t v) { std::memcpy(bytes + at, &v, 4); }
    void F32(uint32_t at, float v) { std::memcpy(bytes + at, &v, 4); }
};

// Macintosh view kinds to ours; kinds this program has no view for get the perspective.
int ViewKind(int mac)
{
    // The first switch translates and the second admits only known kinds. Thus 5 becomes 9 and -3
    // becomes 8, 7 passes unchanged, and 10 ends as 4.
    int kind = mac;
    switch (mac) {
    case 0:
    case 4:
    case 6: kind = 4; break;
    case 5: kind = 9; break;
    case -1: kind = 6; break;
    case -2: kind = 7; break;
    case -3: kind = 8; break;
    default: break;
    }
    switch (kind) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9: return kind;
    default: return 4;
    }
}

// Macintosh render modes to ours; modes this program cannot draw fall back to wireframe.
int RenderMode(const uint8_t* r)
{
    // A zero here overrides the mode field that follows it.
    if (BeI16(r + 184) == 0)
        return 0;
    const int mac = BeI16(r + 186);
    int mode = mac;
    if (mac == -1 || mac == 0)
        mode = 1;
    else if (mac == 1)
        mode = r[267] ? 3 : 2;
    else if (mac == 2)
        mode = 3;
    else if (mac >= 3 && mac <= 7)
        mode = mac + 1;
    // The shifted modes 4 to 8, from 3 to 7 in the record, are not in this list and so end as 0,
    // while 10 and 11 pass through unchanged.
    switch (mode) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 10:
    case 11: return mode;
    default: return 0;
    }
}

// Packs two bytes into one value: 0 when off, 2 when on with `which` zero, 1 when on with `which`
// nonzero.
int Switch(uint8_t on, uint8_t which) { return on == 0 ? 0 : (which == 0 ? 2 : 1); }

// Reads offsets up to 271 of the record, so the record must have passed the size check. The layer
// count at 252 and the palette at 360 are left to ImportPovs.
void FillPov(const uint8_t* r, PovImage* p)
{
    p->I32(0, POV_STORED_SIZE);
    char name[kNameMax + 1];
    ConvertName(r + 4, name);
    // At most 39 characters and the terminator fill bytes 4 to 43, just short of the floats that
    // start at 44.
    std::memcpy(p->bytes + 4, name, std::strlen(name) + 1);
    for (uint32_t k = 0; k < 3; ++k)
        p->F32(44 + 4 * k, BeFfp(r + 44 + 4 * k));
    p->F32(56, BeFfp(r + 56));
    p->F32(60, BeFfp(r + 60));
    p->F32(64, BeFfp(r + 64));
    p->F32(68, BeFfp(r + 68));
    p->F32(72, 0.0f);
    // From here the stored offsets run 4 ahead of the record's, because of the zero placed at 72.
    for (uint32_t k = 0; k < 3; ++k)
        p->F32(76 + 4 * k, BeFfp(r + 72 + 4 * k));
    for (uint32_t k = 0; k < 4; ++k)
        p->F32(88 + 4 * k, BeFfp(r + 84 + 4 * k));
    p->F32(104, 0.0f);
    p->F32(108, 1.0f);
    for (uint32_t k = 0; k < 4; ++k)
        p->F32(112 + 4 * k, BeFfp(r + 100 + 4 * k));
    p->F32(128, BeFfp(r + 158));
    p->F32(132, BeFfp(r + 162));
    // A zero switch ignores the record's four values and stores fixed ones instead.
    if (BeI16(r + 156) == 0) {
        p->F32(136, 60.0f);
        p->F32(140, 60.0f);
        p->F32(144, 0.0f);
        p->F32(148, 0.0f);
    } else {
        p->F32(136, BeFfp(r + 166));
        p->F32(140, BeFfp(r + 170));
        p->F32(144, BeFfp(r + 188));
        p->F32(148, BeFfp(r + 192));
    }
    for (uint32_t k = 0; k < 4; ++k)
        p->I32(152 + 4 * k, BeI16(r + 124 + 2 * k));
    p->I32(168, BeI16(r + 132));
    for (uint32_t k = 0; k < 8; ++k)
        p->I32(172 + 4 * k, BeI16(r + 134 + 2 * k));
    p->I32(204, static_cast<signed char>(r[151]));
    p->I32(208, BeI16(r + 152));
    const int background = r[196];
    // Values 2 to 6 become 1 to 5; all others, 0 and 1 included, become 0.
    p->I32(212, background >= 2 && background <= 6 ? background - 1 : 0);
    // Rescales so that 672 gives 100 and 336 gives 50, cutting off fractions. A 16-bit value times
    // 100 cannot overflow an int.
    p->I32(216, BeI16(r + 200) * 100 / 672);
    p->I32(220, background == 0 ? 1 : BeI16(r + 202));
    p->I32(224, background == 0 ? 1 : BeI16(r + 204));
    p->I32(228, Switch(r[206], r[207]));
    p->I32(232, Switch(r[208], r[209]));
    p->I32(236, static_cast<signed char>(r[223]));
    p->F32(240, BeFfp(r + 228));
    p->F32(244, BeFfp(r + 232));
    p->F32(248, BeFfp(r + 236));
    p->I32(260, 505);
    p->I32(264, ViewKind(BeI16(r + 210)));

    // Byte 150 sets bits 9 to 11: 0 gives none, 1 gives 0x200, 2 gives 0x600, 3 gives 0xA00, and
    // any other value keeps 0x200. Bit 1 is set in every case. With byte 150 at 2, the low bit at
    // 154 set and byte 220 nonzero, and the other sources zero, the result is 0x600 + 0x3 + 0x80 =
    // 0x683.
    uint32_t flags = 0x200;
    switch (r[150]) {
    case 0: flags &= ~0x200u; break;
    case 1: flags &= ~0xC00u; break;
    case 2: flags = (flags | 0x400u) & ~0x800u; break;
    case 3: flags = (flags | 0x800u) & ~0x400u; break;
    default: break;
    }
    flags |= (Be16(r + 154) & 1u) | 0x2u;
    // The low bits of five consecutive 16-bit values go to flag bits 2 to 6.
    for (uint32_t k = 0; k < 5; ++k)
        flags |= (Be16(r + 174 + 2 * k) & 1u) << (2 + k);
    if (r[220])
        flags |= 1u << 7;
    if (r[265])
        flags |= 1u << 8;
    if (r[117])
        flags |= 1u << 12;
    p->U32(268, flags);

    const float ratios[4] = {1.0f, 0.25f, 0.5f, 0.75f};
    for (uint32_t k = 0; k < 4; ++k)
        p->F32(320 + 4 * k, ratios[k]);
    const int right = BeI16(r + 270), bottom = BeI16(r + 268);
    // Without a usable size the window mode and rectangle come from the current view and drawing
    // window. Otherwise left and top keep the image's initial 0.
    if (right < 1 || bottom < 1) {
        p->I32(336, pCurPov ? pCurPov->iWindowMode : 324);
        p->I32(340, rectDrawWin.left);
        p->I32(344, rectDrawWin.top);
        p->I32(348, rectDrawWin.right);
        p->I32(352, rectDrawWin.bottom);
    } else {
        p->I32(336, 324);
        p->I32(348, right);
        p->I32(352, bottom);
    }
    p->I32(356, RenderMode(r));
}

bool ImportPovs()
{
    const int count = ResFork_Count(kPov);
    for (int n = 1; n <= count; ++n) {
        uint32_t length = 0;
        const uint8_t* record = ResFork_Find(kPov, n, &length);
        if (!record)
            continue;
        PovImage image;
        FillPov(record, &image);
        const int palette = static_cast<signed char>(record[213]);
        // The index is checked against the model's palette count, so palettes must be imported
        // before points of view. A negative or too large index falls back to palette 0.
        image.I32(360, palette < 0 || palette >= iNbPalette ? 0 : palette);
        // The three masks are not adjacent in the record: layers 0 to 31 are at 118, the others at
        // 240 and 244.
        const uint32_t masks[3] = {Be32(record + 118), Be32(record + 240), Be32(record + 244)};
        int32_t* layers = nullptr;
        int nbLayer = 0;
        if (!LayersOfMasks(masks, &layers, &nbLayer))
            return false;
        image.I32(252, nbLayer);
        Pov pov;
        Pov_FromStored(&pov, image.bytes);
        // The stored image carries only the layer count, so the list itself is attached after the
        // conversion.
        pov.pLayerList = layers;
        pov.iNbLayer = nbLayer;
        if (!Pov_Add(&iNbPov, &pPov, &pov)) {
            // A refused point of view leaves the list owned here, and resizing it to 0 releases
            // it. After a success it must not be freed, as the added entry uses it.
            if (layers)
                AllocPtr2_(&layers, 0, 0, __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

bool ImportCombinations()
{
    // The same condition as in the check: with no menu or several, the sizes were never verified,
    // so nothing may be read.
    if (ResFork_Count(kLayerMenu) != 1)
        return true;
    uint32_t menuLength = 0, tableLength = 0;
    const uint8_t* menu = ResFork_Find(kLayerMenu, 1, &menuLength);
    const uint8_t* table = ResFork_Find(kCombinations, 1, &tableLength);
    std::vector<const unsigned char*> items;
    // A missing or empty resource means no combinations, not a failure.
    if (!menu || !table || !MenuItems(menu, menuLength, &items) || items.empty())
        return true;
    const int n = static_cast<int>(items.size());
    const int record = static_cast<int>(sizeof(Combinaison));
    // Grows the array once for all the items; the old size is passed as 0 when there is no array
    // yet.
    if (!AllocPtr2_(&pCombinaison, pCombinaison ? iNbCombinaison * record : 0, (iNbCombinaison + n) * record, __FILE__,
                    __LINE__))
        return false;
    for (int i = 0; i < n; ++i) {
        Combinaison& c = pCombinaison[iNbCombinaison];
        c = Combinaison{};
        c.iSize = COMBINAISON_STORED_SIZE;
        c.iLayerMode = 505;
        const uint8_t* entry = table + kCombinationEntry * static_cast<uint32_t>(i);
        const uint32_t masks[3] = {Be32(entry), Be32(entry + 4), Be32(entry + 8)};
        if (!LayersOfMasks(masks, &c.pLayerNum, &c.iNbLayer))
            return false;
        ConvertName(items[static_cast<size_t>(i)], c.szName);
        // Counted only once complete, so a failure midway leaves the count covering finished
        // entries alone.
        ++iNbCombinaison;
    }
    return true;
}

// The document path with its last extension replaced.
std::string CompanionPath(const char* path, const char* extension)
{
    std::string p = path;
    const size_t dot = p.find_last_of('.');
    const size_t slash = p.find_last_of("/\\");
    // A dot counts only after the last separator: "doc.x" becomes "doc.RFK", but "dir.x\doc"
    // becomes "dir.x\doc.RFK".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        p.erase(dot);
    return p + extension;
}

}  // namespace

// On FORK_OK the fork is loaded and `fork` tells Vmx_CloseDocumentFork how to release it; on any
// other result `fork` stays in its empty state.
ForkStatus Vmx_OpenDocumentFork(const VmxSource& doc, uint32_t docOffset, const char* path, VmxFork* fork,
                                std::string* why)
{
    *fork = VmxFork{};
    if (docOffset == 0) {
        if (!path || !*path)
            return FORK_ABSENT;
        for (const char* extension : {".RFK", ".rfk"}) {
            const std::string companion = CompanionPath(path, extension);
            HANDLE file =
                CreateFile(companion.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE)
                continue;
            // The first companion that opens decides: if its fork does not load, its status is
            // returned and the second spelling is not tried.
            const ForkStatus status = ResFork_Load(VmxSource::OfFile(file), 0, why);
            if (status != FORK_OK) {
                CloseHandle(file);
                return status;
            }
            fork->where = VmxFork::COMPANION;
            fork->companion = companion;
            // The handle stays open and now belongs to `fork`.
            fork->file = file;
            return FORK_OK;
        }
        return FORK_ABSENT;
    }
    // MacBinary: the fork follows the data fork, whose length the wrapper gives at 83.
    uint8_t length[4];
    if (!doc.ReadExact(83, length, 4))
        return FORK_ABSENT;
    // With an offset of 128 and a data length of 1000 the data ends at 1128, the search starts at
    // 1136 and the expected place is 1152. Steps of 4 from a multiple of 16 are sure to meet that
    // multiple of 128 if the file reaches so far. The sums are 64-bit because the length comes
    // from the file and could wrap 32 bits.
    const uint64_t end = static_cast<uint64_t>(docOffset) + Be32(length);
    const uint64_t start = (end + 15) / 16 * 16;
    // The wrapper pads the data fork to a multiple of 128 bytes.
    const uint64_t expected = (end + 127) / 128 * 128;
    std::string firstWhy;
    ForkStatus first = FORK_ABSENT;
    for (uint64_t at = start; at + 16 <= doc.size; at += 4) {
        // Kept apart from `why`, so that failed guesses leave no message with the caller.
        std::string reason;
        const ForkStatus status = ResFork_Load(doc, static_cast<uint32_t>(at), &reason);
        if (status == FORK_OK) {
            fork->where = VmxFork::MACBINARY;
            fork->at = static_cast<uint32_t>(at);
            return FORK_OK;
        }
        // Only where the wrapper puts it is a fork known to be; elsewhere a
        // header-like value is a coincidence of the data.
        if (at == expected) {
            first = status;
            firstWhy = reason;
        }
    }
    if (first == FORK_DAMAGED && why)
        *why = firstWhy;
    return first;
}

// Only a companion has a file of its own to close; for a fork inside a MacBinary file just the
// loaded data is freed, and the document's handle stays with its owner. The reset keeps a second
// call from closing the same handle again.
void Vmx_CloseDocumentFork(VmxFork* fork)
{
    if (fork->file != INVALID_HANDLE_VALUE)
        MacResFile_Close(fork->file);
    else
        MacResFile_Free();
    *fork = VmxFork{};
}

bool Vmx_CheckDocumentResources(const VmxHeader& header, std::string* why)
{
    const int highest = HighestDeclared(header);
    uint32_t length = 0;
    // Absent resources pass, since the import skips them. With layer 5 the highest declared, the
    // names need 6 * 60 = 360 bytes.
    if (highest >= 0 && ResFork_Find(kLayerNames, 1, &length) &&
        length < kNameEntry * static_cast<uint32_t>(highest + 1))
        return Short(why, kLayerNames, 1, length, kNameEntry * static_cast<uint32_t>(highest + 1));
    // At least one entry even without declared layers, because ImportPositions reads the first one
    // as its origin.
    const uint32_t positions = kPositionEntry * static_cast<uint32_t>(std::max(highest, 0) + 1);
    if (ResFork_Find(kLayerPositions, 1, &length) && length < positions)
        return Short(why, kLayerPositions, 1, length, positions);
    for (int n = 1; n <= ResFork_Count(kPalette); ++n)
        if (ResFork_Find(kPalette, n, &length) && length < kPaletteSize)
            return Short(why, kPalette, n, length, kPaletteSize);
    for (int n = 1; n <= ResFork_Count(kPov); ++n)
        if (ResFork_Find(kPov, n, &length) && length < kPovSize)
            return Short(why, kPov, n, length, kPovSize);
    if (ResFork_Count(kLayerMenu) == 1) {
        const uint8_t* menu = ResFork_Find(kLayerMenu, 1, &length);
        std::vector<const unsigned char*> items;
        if (menu && !MenuItems(menu, length, &items)) {
            *why = "Resource 'LyMn' 1 is not ended by its zero byte";
            return false;
        }
        // One table entry for each menu item, as the import pairs them by index: 3 items need 48
        // bytes.
        const uint32_t needed = kCombinationEntry * static_cast<uint32_t>(items.size());
        if (!items.empty() && ResFork_Find(kCombinations, 1, &length) && length < needed)
            return Short(why, kCombinations, 1, length, needed);
    }
    return true;
}

bool Vmx_ImportResources(const VmxHeader& header)
{
    // The walk only traces the fork's content into the report console.
    for (int i = 1; i <= MacResFile_CountTypes(); ++i) {
        uint32_t type = 0;
        MacResFile_GetIndType(&type, i);
        MacResFile_Count(type);
    }
    ImportNames(header);
    ImportPositions(header);
    // The order matters, as points of view are checked against the palette count. The first
    // failure stops the rest, and what was imported before it stays in the model.
    return ImportPalettes() && ImportPovs() && ImportCombinations();
}
