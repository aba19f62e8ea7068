// The analysis pass over a Macintosh document. Run quietly it is the check
// every document passes before anything of it enters the model; run with
// its report it tells the user, block by block, what is wrong.
#include "flt/vmx/vmx_analyse.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "flt/vmx/vmx_console.h"
#include "flt/vmx/vmx_resources.h"

namespace {

constexpr int kMaxFaults = 100;  // per counter; the next one ends the pass
// Highest vertex count CheckIndices accepts for one facet.
constexpr int kMaxFacetNodes = 16384;
// Bounds the recursion of DumpList, whose nesting is set by the file.
constexpr int kMaxDumpDepth = 32;

// Indexed by the unit code of the header, 0 to 8, so the order is fixed. Vmx_Analyse tests the
// range before it looks here.
const char* const kUnitNames[9] = {"millimeters", "centimeters", "decimeters", "meters", "decameters",
                                   "hectometers", "kilometers",  "Feet",       "Inches"};

// The report's writer and the pass's verdict. A silent pass prints nothing.
class Pass {
  public:
    // goOn sets what Fault and BadIndex return; silent affects printing only, and faults still
    // count.
    Pass(bool goOn, bool silent) : goOn_(goOn), silent_(silent) {}

    // Once set it stays set. Under goOn the checks return true despite faults, so the verdict has
    // to be read from here.
    bool failed = false;

    void Print(int attribute, const char* format, ...) __attribute__((format(printf, 3, 4)))
    {
        va_list args;
        va_start(args, format);
        VPrint(attribute, format, args);
        va_end(args);
    }
    // A fault: reported, the pass fails; true when the pass goes on.
    bool Fault(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        VPrint(CONSOLE_CYAN, format, args);
        va_end(args);
        failed = true;
        return goOn_;
    }
    // A fault that ends the pass in any mode.
    bool Fatal(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        VPrint(CONSOLE_CYAN, format, args);
        va_end(args);
        failed = true;
        return false;
    }
    // One more bad index on a counter: listed while the counter allows,
    // then the pass stops. True when the pass goes on.
    bool BadIndex(int* counter, bool leadingNewline, const char* format, ...) __attribute__((format(printf, 4, 5)))
    {
        // Without goOn the first bad index ends the pass. With it, 100 are listed for a counter
        // and the next one prints the closing message and stops. The counter belongs to the
        // caller, which thereby chooses what the limit covers.
        failed = true;
        if (++*counter > kMaxFaults) {
            Print(CONSOLE_RED, "%s** !! ** Too many errors - The file is uncorrect. Aborting read.",
                  leadingNewline ? "\n" : "");
            return false;
        }
        va_list args;
        va_start(args, format);
        VPrint(CONSOLE_CYAN, format, args);
        va_end(args);
        return goOn_;
    }

  private:
    void VPrint(int attribute, const char* format, va_list args)
    {
        // Text goes only to a console that is already open, so a pass that opened none can run
        // through the same calls without output.
        if (silent_ || !Console_IsOpen())
            return;
        // A longer message is cut at 511 characters by vsnprintf.
        char buffer[512];
        std::vsnprintf(buffer, sizeof buffer, format, args);
        Console_SetAttribute(attribute);
        Console_Write(buffer);
    }

    bool goOn_;
    bool silent_;
};

// Reads exactly, or reports why not (a refused read or the end of the file).
bool ReadOrReport(const VmxSource& source, uint32_t pos, void* out, uint32_t count, Pass& pass)
{
    DWORD error = 0;
    const long n = source.Read(pos, out, count, &error);
    // Anything but the full count is fatal, even under goOn, because what follows would be decoded
    // from bytes that were not read. A negative result is a refused read, a short one the end of
    // the file.
    if (n == static_cast<long>(count))
        return true;
    if (n < 0)
        pass.Fatal("** !! ** Error while reading from disk. Error %i (0x%x):\n", static_cast<int>(error),
                   static_cast<unsigned>(error));
    else
        pass.Fatal("** !! ** Error : Unexpected end of file at 0x%lx (%lu)\n", static_cast<unsigned long>(pos),
                   static_cast<unsigned long>(pos));
    return false;
}

// A block body in a reusable buffer; false (reported) when memory runs out.
bool ReadBody(const VmxSource& source, uint32_t pos, uint32_t size, std::vector<uint8_t>& body, Pass& pass)
{
    // The size comes from the file, so a failed allocation is reported as a fault instead of
    // leaving as an exception.
    try {
        body.resize(size);
    } catch (const std::bad_alloc&) {
        pass.Fatal("** !! ** Memory Allocation Error.\n");
        return false;
    }
    return ReadOrReport(source, pos, body.data(), size, pass);
}

// Used for messages only: turns the length-prefixed Macintosh name into a C string, then into
// Windows characters.
std::string ObjectName(const VmxObject& o)
{
    char name[128];
    KVX_LenStrToCStr(o.name, name);
    KVX_MacToWin(name);
    return name;
}

// The index checks of a block, with their report. False when the pass stops.
bool CheckIndices(const VmxBlock& b, Pass& pass)
{
    const int n = b.nbNode;
    int links = 0, badLinks = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Each node has four 16-bit links, 8 bytes in all; link 2 of node 3 is at byte 8 * 3 +
            // 2 * 2 = 28. The no-link mark is skipped before the range test, so it is neither
            // counted nor reported.
            const int e = Be16(b.links + 8 * i + 2 * j);
            if (e == VMX_NO_LINK)
                continue;
            // Bad links are counted too, so one bad index does not also cause a mismatch with the
            // declared count below.
            ++links;
            // Indices start at 0: with 10 nodes, 9 is the last good one. One counter serves all
            // links of the block.
            if (e >= n &&
                !pass.BadIndex(&badLinks, true, "Vector (%5d -> %5d) invalid. Node %5d does not exists\n", i, e, e))
                return false;
        }
    }
    if (links != b.nbLink &&
        !pass.Fault("\n** !! ** Error : Vector count (%d) does not match the declared value (%d)\n", links, b.nbLink))
        return false;

    pass.Print(CONSOLE_GREY, "%5d Texts", b.nbText);
    pass.Print(CONSOLE_GREY, "\t%5d Curves", static_cast<int>(b.curves.size()));
    bool badCurve = false;
    for (size_t c = 0; c < b.curves.size(); ++c) {
        // A fresh counter per curve, so the error limit applies to each curve by itself; facets
        // and objects below work the same way.
        int bad = 0;
        for (int k = 0; k < b.curves[c].nbNode; ++k) {
            const int index = Be16(b.curves[c].nodes + 2 * k);
            if (index < n)
                continue;
            badCurve = true;
            if (!pass.BadIndex(&bad, false, "\n** !! ** Error : Bad Point  %d) in Curve n\xA1 %d.", index,
                               static_cast<int>(c) + 1))
                return false;
        }
    }
    // Reached with a bad curve only when the pass goes on after faults; otherwise the function has
    // already returned.
    if (badCurve)
        pass.Print(CONSOLE_CYAN, "\n********* Erase immediately the Curves with bad nodes *********\n");

    pass.Print(CONSOLE_GREY, "\t%5d Faces", static_cast<int>(b.facets.size()));
    bool badFacet = false;
    for (size_t f = 0; f < b.facets.size(); ++f) {
        const VmxFacet& facet = b.facets[f];
        const bool ownList = facet.flags & VMX_FACET_OWN_LIST;
        // Under goOn a facet with a bad count still has its vertices checked below.
        if (facet.nbVertex < 3 || facet.nbVertex > kMaxFacetNodes) {
            badFacet = true;
            if (!pass.Fault("\n** !! ** Error : Bad vertex count (%d) in facet %d.", facet.nbVertex,
                            static_cast<int>(f)))
                return false;
        }
        int bad = 0;
        for (int k = 0; k < facet.nbVertex; ++k) {
            const int entry = Be16(facet.vertices + 2 * k);
            // The entry holds flag bits beside the index. Only the masked part is compared with
            // the node count, while the message shows the entry as stored.
            if ((entry & VMX_FACET_INDEX_MASK) < n)
                continue;
            badFacet = true;
            if (!pass.BadIndex(&bad, true,
                               ownList ? "\n** !! ** Error : Bad vertex (%d) in facet %d."
                                       : "\n** !! ** Error : Bad vertex (%d) in Facet %d.",
                               entry, static_cast<int>(f)))
                return false;
        }
    }
    if (badFacet)
        pass.Print(CONSOLE_CYAN, "\n********* Erase immediately facets with bad vertices *********\n");

    pass.Print(CONSOLE_GREY, "\t%5d Objects", static_cast<int>(b.objects.size()));
    bool badObject = false;
    for (const VmxObject& o : b.objects) {
        // A warning, not a fault: an object without nodes does not fail the pass.
        if (o.nbNode == 0)
            pass.Print(CONSOLE_CYAN, "\n** !! ** Warning : NULL object.Not disturbing but Mac file should be repaired");
        int bad = 0;
        for (int k = 0; k < o.nbNode; ++k) {
            const int index = Be16(o.nodes + 2 * k);
            if (index < n)
                continue;
            badObject = true;
            if (!pass.BadIndex(&bad, true, "\n** !! ** Error : Bad Point (%d) in object %s.", index,
                               ObjectName(o).c_str()))
                return false;
        }
    }
    if (badObject)
        pass.Print(CONSOLE_CYAN, "\n********* Erase immediately Objects with bad nodes *********\n");
    pass.Print(CONSOLE_GREY, "\t%5d Cotations\n", b.nbDimension);
    // True means only that the pass was not stopped. Under goOn faults may have been recorded, so
    // callers look at pass.failed as well.
    return true;
}

// ---- field databases ------------------------------------------------------------------

float BeFloat(const uint8_t* p)
{
    // The bytes are put in order as an integer and then copied bit for bit, since a cast would
    // convert the value. 3F 80 00 00 gives 1.0.
    const uint32_t bits = Be32(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double BeDouble(const uint8_t* p)
{
    // The first four bytes are the high half. The cast must come before the shift, because
    // shifting a 32-bit value by 32 is undefined.
    const uint64_t bits = (static_cast<uint64_t>(Be32(p)) << 32) | Be32(p + 4);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Prints one list: a 16-bit field count, then the fields. Each field has a 4-byte size that
// includes itself, a 2-byte type, a zero-ended name and the value. A type 0 value is again such a
// list and is printed by recursion. Damage ends the current list with a message and leaves the
// verdict of the pass alone.
void DumpList(Pass& pass, const uint8_t* list, uint32_t size, int depth)
{
    if (size < 2) {
        pass.Print(CONSOLE_GREY, "**** Taille de champ incorrecte. Interdit\n");
        return;
    }
    const int count = BeI16(list);
    pass.Print(CONSOLE_GREY, " %ld champs\n", static_cast<long>(count));
    if (count < 0) {
        pass.Print(CONSOLE_GREY, "**** nb Champs n\xE9gatif. Interdit\n");
        return;
    }
    // The outermost list has depth 0, so depth 32 is still printed and 33 is refused.
    if (depth > kMaxDumpDepth) {
        pass.Print(CONSOLE_GREY, "**** Trop de niveaux. Interdit\n");
        return;
    }
    uint32_t at = 2;
    for (int i = 0; i < count; ++i) {
        // A field holds at least its size, its type and the zero of its name;
        // a smaller size would never move on to the next field.
        const uint32_t left = size - at;
        // The size is read only when its four bytes are there; otherwise 0 stands in and the test
        // below refuses it.
        const int32_t fieldSize = left >= 4 ? static_cast<int32_t>(Be32(list + at)) : 0;
        // Refusing a size larger than the rest keeps at within size, so the unsigned subtraction
        // for left cannot wrap on the next turn.
        if (left < 7 || fieldSize < 7 || static_cast<uint32_t>(fieldSize) > left) {
            pass.Print(CONSOLE_GREY, "**** Taille de champ incorrecte. Interdit\n");
            return;
        }
        const uint8_t* field = list + at;
        const uint8_t* end = field + fieldSize;
        const int type = BeI16(field + 4);
        const uint8_t* name = field + 6;
        // The search stops at the end of the field, so a name without its zero cannot run on into
        // the next field.
        const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(name, 0, static_cast<size_t>(end - name)));
        if (!zero) {
            pass.Print(CONSOLE_GREY, "**** Taille de champ incorrecte. Interdit\n");
            return;
        }
        const uint8_t* v = zero + 1;
        // What the size, type and name leave over. A field of 20 bytes named "abc" uses 4 + 2 + 3
        // + 1, leaving a value of 10.
        const uint32_t valueSize = static_cast<uint32_t>(end - v);
        pass.Print(CONSOLE_GREY, "%*s%s(type %d,taille=%ld):", 3 * depth + 3, "", reinterpret_cast<const char*>(name),
                   type, static_cast<long>(fieldSize));
        // Bytes needed by types 1 to 7, indexed by type; type 7 reads three floats and needs 12. A
        // shorter value prints an empty line instead of being read past its end. The type is
        // tested first because it comes from the file and may be negative.
        static const uint32_t kFixed[8] = {0, 1, 2, 4, 4, 8, 8, 12};
        if (type >= 1 && type <= 7 && valueSize < kFixed[type]) {
            pass.Print(CONSOLE_GREY, "\n");
        } else {
            switch (type) {
            // The inner list gets only this field's value as its size, so its fields cannot reach
            // beyond the parent.
            case 0: DumpList(pass, v, valueSize, depth + 1); break;
            case 1: pass.Print(CONSOLE_GREY, "%i\n", v[0]); break;
            case 2: pass.Print(CONSOLE_GREY, "%d\n", BeI16(v)); break;
            case 3: pass.Print(CONSOLE_GREY, "%d\n", static_cast<int32_t>(Be32(v))); break;
            case 4: pass.Print(CONSOLE_GREY, "%f\n", double(BeFloat(v))); break;
            case 5: pass.Print(CONSOLE_GREY, "%e\n", BeDouble(v)); break;
            case 6: pass.Print(CONSOLE_GREY, "(%f,%f)\n", double(BeFloat(v)), double(BeFloat(v + 4))); break;
            case 7:
                pass.Print(CONSOLE_GREY, "(%f,%f,%f)\n", double(BeFloat(v)), double(BeFloat(v + 4)),
                           double(BeFloat(v + 8)));
                break;
            case 100:
                pass.Print(CONSOLE_GREY, "%.*s\n",
                           static_cast<int>(strnlen(reinterpret_cast<const char*>(v), valueSize)),
                           reinterpret_cast<const char*>(v));
                break;
            case 101: {
                // The first byte is the length, held to the bytes that follow it: in a value of 5
                // bytes a length of 9 prints 4. An empty value prints nothing.
                const uint32_t length = valueSize ? v[0] : 0;
                pass.Print(CONSOLE_GREY, "%.*s\n",
                           static_cast<int>(length < valueSize ? length : (valueSize ? valueSize - 1 : 0)),
                           reinterpret_cast<const char*>(v + 1));
                break;
            }
            case 102:
                // Equals valueSize: the 7 is the size, the type and the name's zero. The field of
                // 20 bytes named "abc" gives 20 - 3 - 7 = 10.
                pass.Print(CONSOLE_GREY, "bloc binaire de longueur %ld\n",
                           static_cast<long>(fieldSize - static_cast<int32_t>(zero - name) - 7));
                break;
            default: break;
            }
        }
        // Moves on by the declared size whatever the value was, so a field of an unlisted type is
        // stepped over.
        at += static_cast<uint32_t>(fieldSize);
    }
}

void KVX_DumpDataBase(Pass& pass, const uint8_t* db, uint32_t size)
{
    pass.Print(CONSOLE_GREY, "---------debut-----------\r\nRACINE");
    // The size test comes first because the count takes two bytes. Too small a database is shown
    // as empty, like one with a zero count.
    if (size < 2 || BeI16(db) == 0)
        pass.Print(CONSOLE_GREY, " VIDE\n");
    else
        DumpList(pass, db, size, 0);
    pass.Print(CONSOLE_GREY, "------------fin-----------\n\n");
}

// The field databases after the geometry: per object a layer byte, its name
// and its database, until a layer byte 0xFF. Damage is reported, not failed:
// the reader does not import the databases.
void KVX_AnalyseDataBase(const VmxSource& source, uint32_t pos, int layer, const VmxHeader& header, Pass& pass)
{
    pass.Print(CONSOLE_YELLOW, "\nDataBase Analysis :\n");
    std::vector<uint8_t> db;
    auto damaged = [&](const char* why) {
        pass.Print(CONSOLE_CYAN, "********* DataBase damaged - This Document MUST be repaired. (%s) **********\n", why);
    };
    // Reads at pos and moves it on only after a full read, so the calls below must follow the
    // order of the items in the file.
    auto read = [&](void* out, uint32_t count) {
        DWORD error = 0;
        const long n = source.Read(pos, out, count, &error);
        if (n == static_cast<long>(count)) {
            pos += count;
            return true;
        }
        if (n < 0)
            pass.Print(CONSOLE_CYAN, "** !! ** Error while reading from disk. Error %i (0x%x):\n",
                       static_cast<int>(error), static_cast<unsigned>(error));
        else
            damaged("Unexpected end of file");
        return false;
    };
    ++pos;  // the first layer byte was read by the caller
    while (layer != 0xFF) {
        // An undeclared layer means the position no longer falls on an entry, and since entries
        // have no other mark to search for, the analysis ends.
        if (!header.Declared(layer)) {
            pass.Print(CONSOLE_CYAN, "********* DataBase damaged - This Document MUST be repaired. (Bad Layer: %d)\n",
                       layer);
            return;
        }
        uint8_t nameLength;
        if (!read(&nameLength, 1))
            return;
        if (nameLength == 0) {
            damaged("Null Object");
            return;
        }
        // The length is one byte, so at most 255 characters plus the zero written below.
        char name[256];
        uint8_t sizeBytes[4];
        if (!read(name, nameLength) || !read(sizeBytes, 4))
            return;
        name[nameLength] = 0;
        KVX_MacToWin(name);
        // Taken as signed, so a size of 2^31 or more comes out negative and is refused below with
        // zero.
        const int32_t size = static_cast<int32_t>(Be32(sizeBytes));
        if (size <= 0)
            pass.Print(CONSOLE_CYAN,
                       "********* DataBase damaged - This Document MUST be repaired. (DataBase Size negative) "
                       "**********\n");
        // Printed before the size is refused, so the report names the object concerned.
        pass.Print(CONSOLE_GREY, "Layer %u\t  Object %s\t  DataBase Size %lu\n", static_cast<unsigned>(layer), name,
                   static_cast<unsigned long>(static_cast<uint32_t>(size)));
        if (size <= 0)
            return;
        // Compared with what is left, not by adding to pos, which could wrap. It also comes before
        // the resize, so a false size does not cause a huge allocation.
        if (static_cast<uint32_t>(size) > source.size - pos) {
            damaged("DataBase Size past the end of the file");
            return;
        }
        try {
            db.resize(static_cast<size_t>(size));
        } catch (const std::bad_alloc&) {
            pass.Print(CONSOLE_CYAN, "Not Enough memory. Read aborted\n");
            return;
        }
        if (!read(db.data(), static_cast<uint32_t>(size)))
            return;
        KVX_DumpDataBase(pass, db.data(), static_cast<uint32_t>(size));
        // The layer byte of the next entry, or 0xFF to end the loop.
        uint8_t next;
        if (!read(&next, 1))
            return;
        layer = next;
    }
}

void PrintHeader(const VmxHeader& h, Pass& pass)
{
    pass.Print(CONSOLE_YELLOW, "Layer nbr\n");
    // Six rows of 16 cover the numbers 0 to 95, the 96 bits of the three mask words; undeclared
    // ones show as dots.
    for (int row = 0; row < 6; ++row) {
        for (int i = 16 * row; i < 16 * row + 16; ++i) {
            if (h.Declared(i))
                pass.Print(CONSOLE_RED, " %.2d", i);
            else
                pass.Print(CONSOLE_GREY, " ..");
        }
        pass.Print(CONSOLE_GREY, "\n");
    }
}

// Geometry end and database.
void AnalyseTail(const VmxSource& source, uint32_t pos, const VmxHeader& header, Pass& pass)
{
    pass.Print(CONSOLE_YELLOW, "Geometry ends at\t");
    pass.Print(CONSOLE_RED, "0x%lx (%lu)\n", static_cast<unsigned long>(pos), static_cast<unsigned long>(pos));
    const int level = header.level;
    uint8_t byte;
    DWORD error = 0;
    // This one byte decides the rest: nothing there is the end of the file, 0xFF an empty
    // database, and any other value the layer of the first database entry.
    long n = source.Read(pos, &byte, 1, &error);
    if (n < 0) {
        pass.Fatal("** !! ** Error while reading from disk. Error %i (0x%x):\n", static_cast<int>(error),
                   static_cast<unsigned>(error));
        return;
    }
    if (n == 0) {
        // Documents up to level 20 end with the geometry. Above that a database is expected, if
        // only the 0xFF of an empty one, so the same end of file is normal in one case and a fault
        // in the other.
        if (level <= 20)
            pass.Print(CONSOLE_GREEN, "Normal EOF. No DataBase in this Document. DocLevel= %d\n", level);
        else
            pass.Fault("********** Abnormal EOF. Should contain a DataBase. DocLevel = %d **********\n", level);
        return;
    }
    if (byte == 0xFF) {
        if (level <= 20) {
            pass.Fault("Empty DataBase. Ended by 0xFF which is abnormal for DocLevel = %d\n", level);
            return;
        }
        pass.Print(CONSOLE_GREEN, "Empty DataBase. Ended by 0xFF (DocLevel = %d)\n", level);
        uint8_t next;
        n = source.Read(pos + 1, &next, 1, &error);
        // A look past the end mark. Further bytes are only mentioned, not counted as a fault,
        // since a resource fork may follow.
        if (n == 0) {
            pass.Print(CONSOLE_GREEN, "Normal End of File (DocLevel = %d)\n", level);
        } else if (n > 0) {
            const unsigned long end = static_cast<unsigned long>(pos) + 2;
            pass.Print(CONSOLE_GREY, "File is too long. Should end at (0x%lx / %lu) (DocLevel = %d)\n", end, end,
                       level);
            pass.Print(CONSOLE_GREY, "File may contain a resource fork from a mac file\n");
        }
        return;
    }
    // The byte was read here already, so it is passed on as the first layer together with its own
    // position.
    if (level > 20) {
        pass.Print(CONSOLE_GREEN, "DataBase detected (DocLevel = %d)\n", level);
        KVX_AnalyseDataBase(source, pos, byte, header, pass);
    }
}

void AnalyseResources(const VmxSource& source, uint32_t offset, const char* path, const VmxHeader& header, Pass& pass,
                      VmxAnalysis* seen)
{
    VmxFork fork;
    std::string why;
    // Fills fork when it succeeds and why when it does not. A document without a fork is reported
    // as "none" and is no fault.
    const ForkStatus status = Vmx_OpenDocumentFork(source, offset, path, &fork, &why);
    pass.Print(CONSOLE_YELLOW, "Resource fork\t");
    if (status == FORK_OK && fork.where == VmxFork::COMPANION)
        pass.Print(CONSOLE_RED, "%s\n", fork.companion.c_str());
    else if (status == FORK_OK)
        pass.Print(CONSOLE_RED, "0x%lx (%lu)\n", static_cast<unsigned long>(fork.at),
                   static_cast<unsigned long>(fork.at));
    else if (status == FORK_ABSENT)
        pass.Print(CONSOLE_RED, "none\n");
    bool damaged = status == FORK_DAMAGED;
    // Runs while the fork is still open, so the close has to stay at the end of the function.
    if (status == FORK_OK && !Vmx_CheckDocumentResources(header, &why))
        damaged = true;
    if (damaged) {
        // The caller may pass null when it does not need the details.
        if (seen)
            seen->resourcesDamaged = true;
        pass.Fault("** !! ** Error : %s\n", why.c_str());
    }
    if (status == FORK_OK)
        Vmx_CloseDocumentFork(&fork);
}

}  // namespace

bool Vmx_BlockIndicesSound(const VmxBlock& block)
{
    // Silent and stopping at the first fault, as only the answer is wanted.
    Pass pass(false, true);
    return CheckIndices(block, pass) && !pass.failed;
}

// Tells whether a document starts at offset: the header must be sound, and its first block must be
// declared, fit in the source, parse, have good indices and be terminated. Nothing is printed.
bool Vmx_CheckHeaderAt(const VmxSource& source, uint32_t offset)
{
    // The first test keeps the unsigned subtraction from wrapping when offset lies beyond the end.
    if (source.size <= offset || source.size - offset <= VMX_HEADER_SIZE)
        return false;
    uint8_t bytes[VMX_HEADER_SIZE];
    if (!source.ReadExact(offset, bytes, VMX_HEADER_SIZE))
        return false;
    const VmxHeader header = Vmx_DecodeHeader(bytes);
    if (!Vmx_HeaderSound(header))
        return false;
    const uint32_t blockAt = offset + VMX_HEADER_SIZE;
    uint8_t blockHeader[VMX_BLOCK_HEADER_SIZE];
    if (!source.ReadExact(blockAt, blockHeader, VMX_BLOCK_HEADER_SIZE))
        return false;
    const uint32_t length = Be32(blockHeader);
    const int layer = BeI16(blockHeader + 4);
    // The length includes the block header, so a smaller value would wrap in the subtraction that
    // sizes the body below.
    if (length < VMX_BLOCK_HEADER_SIZE || length > source.size - blockAt || !header.Declared(layer))
        return false;
    std::vector<uint8_t> body;
    Pass pass(false, true);
    if (!ReadBody(source, blockAt + VMX_BLOCK_HEADER_SIZE, length - VMX_BLOCK_HEADER_SIZE, body, pass))
        return false;
    VmxBlock block;
    // The parse must succeed before the index check can use the block. A missing terminator is
    // refused here, while Vmx_Analyse only notes it.
    return Vmx_ParseBlock(body.data(), static_cast<uint32_t>(body.size()), &block, nullptr) &&
           Vmx_BlockIndicesSound(block) && block.terminated;
}

// Walks the document in file order: header, one block per declared layer, tail, resources. Returns
// 1 only if no fault was recorded; goOn lets the report continue after a fault but does not turn
// the result into a success.
int Vmx_Analyse(const VmxSource& source, uint32_t offset, const char* path, bool quiet, bool goOn, VmxAnalysis* seen)
{
    // Not silent even when quiet: a quiet call just opens no console, and Pass prints only to an
    // open one.
    Pass pass(goOn, false);
    if (!quiet) {
        Console_Open(100, 10000);
        pass.Print(CONSOLE_BLACK_ON_WHITE, "\n          Analysing Mac File %s          \n", path ? path : "");
        Console_SetAttribute(CONSOLE_BLACK);
    }
    pass.Print(CONSOLE_YELLOW, "Document size\t");
    pass.Print(CONSOLE_RED, "%i \n", static_cast<int>(source.size));
    uint8_t bytes[VMX_HEADER_SIZE];
    if (!ReadOrReport(source, offset, bytes, VMX_HEADER_SIZE, pass))
        return 0;
    const VmxHeader header = Vmx_DecodeHeader(bytes);
    pass.Print(CONSOLE_YELLOW, "Document level\t");
    pass.Print(CONSOLE_RED, "%i \n", header.level);
    // Fault is called only when the level is out of range, and its result decides whether to go
    // on; the checks below use the same form.
    if ((header.level < 20 || header.level > 1000) &&
        !pass.Fault("** !! ** Error : Document level out of range (20 to 1000)\n"))
        return 0;
    pass.Print(CONSOLE_YELLOW, "Unit\t\t");
    // This range test also protects the index into kUnitNames.
    if (header.unit >= 0 && header.unit <= 8)
        pass.Print(CONSOLE_RED, "%s\n", kUnitNames[header.unit]);
    else if (!pass.Fault("** !! ** Unit Code unknown\n"))
        return 0;
    pass.Print(CONSOLE_YELLOW, "Declared Layers\t");
    pass.Print(CONSOLE_RED, "%d + %d = %d  \n", header.count1, header.count2, header.Declarations());
    pass.Print(CONSOLE_YELLOW, "Layer bits\t");
    pass.Print(CONSOLE_RED, "0x%.8x 0x%.8x 0x%.8x \n", header.mask[0], header.mask[1], header.mask[2]);
    pass.Print(CONSOLE_YELLOW, "Count bits\t");
    pass.Print(CONSOLE_RED, "%d ", header.BitCount());
    // The counts are tested for sign separately, because -1 and 4 would add up to a believable 3.
    if (header.count1 >= 0 && header.count2 >= 0 && header.BitCount() == header.Declarations())
        pass.Print(CONSOLE_GREEN, "OK !\n");
    else if (!pass.Fault("** !! ** UNCORRECT !\n"))
        return 0;
    PrintHeader(header, pass);

    uint32_t pos = offset + VMX_HEADER_SIZE;
    // One flag per possible layer number, to catch a layer that comes twice.
    bool present[VMX_MAX_LAYER + 1] = {};
    std::vector<uint8_t> body;
    // Taken from the mask bits, not the declared counts, so that under goOn the pass can continue
    // after the two disagree.
    const int blocks = header.BitCount();
    for (int k = 0; k < blocks; ++k) {
        uint8_t blockHeader[VMX_BLOCK_HEADER_SIZE];
        if (!ReadOrReport(source, pos, blockHeader, VMX_BLOCK_HEADER_SIZE, pass))
            return 0;
        const uint32_t length = Be32(blockHeader);
        const int layer = BeI16(blockHeader + 4);
        pass.Print(CONSOLE_YELLOW, "Block of layer\t");
        pass.Print(CONSOLE_RED, "#%.2d (%s)", layer, "");
        pass.Print(CONSOLE_RED, " - %d bytes\n", static_cast<int>(length));
        // Must come before present is indexed, as the number is read from the file. These block
        // header faults are fatal in any mode, because the position of the next block can no
        // longer be relied on.
        if (layer < 0 || layer > VMX_MAX_LAYER)
            return pass.Fatal("** !! ** Error : This Layer  number is out of range.\n");
        if (!header.Declared(layer))
            return pass.Fatal("** !! ** Error : This Layer has not been declared in the Header.\n");
        if (present[layer])
            return pass.Fatal("** !! ** Error : This Layer has already been read in this Document.\n");
        present[layer] = true;
        // The length counts from the start of the block header, so it is compared with all that is
        // left from pos: 500 with 400 bytes left fails. The lower bound keeps the body size below
        // from wrapping.
        if (length < VMX_BLOCK_HEADER_SIZE || length > source.size - pos)
            return pass.Fatal("** !! ** Error : The block length goes past the end of the file (%lu bytes left)\n",
                              static_cast<unsigned long>(source.size - pos));
        if (!ReadBody(source, pos + VMX_BLOCK_HEADER_SIZE, length - VMX_BLOCK_HEADER_SIZE, body, pass))
            return 0;
        VmxBlock block;
        VmxBlockFault fault;
        if (!Vmx_ParseBlock(body.data(), static_cast<uint32_t>(body.size()), &block, &fault)) {
            if (!pass.Fault("** !! ** Error : The %s section goes past the end of the block (at byte %lu)\n",
                            fault.section, static_cast<unsigned long>(fault.at)))
                return 0;
            pass.Print(CONSOLE_GREY, "\n\n");
            // The length was checked above, so a block whose sections do not parse can still be
            // stepped over.
            pos += length;
            continue;
        }
        pass.Print(CONSOLE_GREY, "\t\t%5d Nodes %5d Vectors %5d Facets...\n", block.nbNode, block.nbLink,
                   block.nbFacet);
        auto yesNo = [](uint32_t v) { return v ? "  YES" : "   NO"; };
        pass.Print(CONSOLE_GREY, "%s Texts\t%s Curves\t%s Facets\t%s Objects\t%s Dimensions\n", yesNo(block.hasTexts),
                   yesNo(block.hasCurves), yesNo(block.hasFacets), yesNo(block.hasObjects), yesNo(block.hasDimensions));
        if (!CheckIndices(block, pass))
            return 0;
        // Not a fault for the verdict: it is printed and handed back through seen for the caller
        // to judge.
        if (!block.terminated) {
            pass.Print(CONSOLE_RED, "\n** !! ** Error : Block not terminated par 0x0000,0x0000,0x0000");
            if (seen)
                seen->unterminated = true;
        }
        pass.Print(CONSOLE_GREY, "\n\n");
        pos += length;
    }
    AnalyseTail(source, pos, header, pass);
    // AnalyseTail returns nothing, so its outcome is read from the pass. After a fault the
    // resources are examined only under goOn.
    if (pass.failed && !goOn)
        return 0;
    AnalyseResources(source, offset, path, header, pass, seen);
    return pass.failed ? 0 : 1;
}

void Vmx_PrintBanner()
{
    static const char* const kLines[] = {
        "** !! **  This original Velmora Mac File looks corrupted",
        "** !! **  The above analysis tells you what is wrong. Please correct the file",
        "** !! **  on the Macintosh and try again.",
        "** !! **  Use 'Fenwarde' to verify your documents on the Mac",
    };
    const std::string stars(80, '*');
    Console_PrintfIn(CONSOLE_RED, "%s\n", stars.c_str());
    // Padded to 80 characters, the width of the rows of stars.
    for (const char* line : kLines)
        Console_PrintfIn(CONSOLE_RED, "%-80s\n", line);
    Console_PrintfIn(CONSOLE_RED, "%s\n", stars.c_str());
}

// Entry for C callers: nonzero flags count as true. With no VmxAnalysis passed, a missing
// terminator shows only in the printed report and not in the result.
extern "C" int KVX_AnalyseFile(HANDLE file, DWORD offset, const char* path, int quiet, int goOnAfterFaults)
{
    return Vmx_Analyse(VmxSource::OfFile(file), offset, path, quiet != 0, goOnAfterFaults != 0, nullptr);
}
