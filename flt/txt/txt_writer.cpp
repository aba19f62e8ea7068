// Writes the whole model as a text file, in the PC form (CR LF, Windows
// names) or the Macintosh form (CR, Macintosh names), and recognises the
// headers of the text forms. The file is written beside the target and put
// in its place once complete, so that a failed or cancelled export leaves
// the previous file as it was.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/winsvc.h"
#include "platform/winuser.h"

#include "flt/txt/txt_filter.h"

namespace {

// Room for two characters and the closing zero. WriteForm sets it before the first line goes out,
// and Txt_WriteLine takes its length with strlen, so "\r" adds one byte and "\r\n" two.
char szTxtLineEnd[3] = "\r\n";

// The letter opens the section heading, type is matched against an object's iType, and a nonzero
// nameLine puts the name on a line of its own after each object.
struct TxtObjectGroup {
    char letter;
    int32_t type;
    int32_t nameLine;
};
// The table order is the section order in the file: type 0 under O, then types 2 and 1, each under
// its own S heading. WriteObjects finds objects through this table only, so an iType not listed
// here is not written.
constexpr TxtObjectGroup kGroups[] = {{'O', 0, 1}, {'S', 2, 0}, {'S', 1, 0}};

// A write that did not go through stops the file here, with the place it failed.
struct WriteError {
    // Passed to the failure box to mark the step that failed; 0 goes with tableFailed, where no
    // box is shown.
    int code;
};

// Progress over nodes, facet vertices and object node numbers; a Cancel
// stops the export and keeps the previous file.
struct Cancelled {};

// The fields go to the file through a buffer; the first write the system
// refuses is kept with its reason.
class Output {
  public:
    // The handle is borrowed: nothing in this class closes it.
    explicit Output(HANDLE file) : file_(file) {}
    // Fills the free part of the buffer and flushes as soon as it is full. With 65530 bytes held,
    // 10 new ones go in as 6, a flush, then 4.
    bool Write(const char* data, size_t n)
    {
        while (n > 0) {
            const size_t take = n < sizeof buffer_ - used_ ? n : sizeof buffer_ - used_;
            std::memcpy(buffer_ + used_, data, take);
            used_ += take;
            data += take;
            n -= take;
            if (used_ == sizeof buffer_ && !Flush())
                return false;
        }
        return true;
    }
    bool Flush()
    {
        DWORD done = 0;
        // A write that takes fewer bytes than asked counts as refused. It may leave no system
        // error behind, so a zero code is replaced by disk full to give the failure box a reason.
        if (used_ > 0 && (!WriteFile(file_, buffer_, DWORD(used_), &done, nullptr) || done != used_)) {
            error_ = GetLastError() ? GetLastError() : DWORD(ERROR_HANDLE_DISK_FULL);
            return false;
        }
        used_ = 0;
        return true;
    }
    DWORD Error() const { return error_; }

  private:
    HANDLE file_;
    char buffer_[1 << 16];
    size_t used_ = 0;
    DWORD error_ = 0;
};

int Txt_WriteLine(Output& file, const char* text, int withLineEnd)
{
    if (!file.Write(text, std::strlen(text)))
        return 0;
    // Only the value 1 adds the line end; Put passes 0 for the pieces of a line still being built.
    if (withLineEnd == 1 && !file.Write(szTxtLineEnd, std::strlen(szTxtLineEnd)))
        return 0;
    return 1;
}

// Turns a refused write into an exception, so the nested loops of ModelWriter need no return
// checks.
void Put(Output& file, const char* text, int withLineEnd, int code)
{
    if (!Txt_WriteLine(file, text, withLineEnd))
        throw WriteError{code};
}

// Eight significant digits up to 10^8, a full stop whatever the locale.
void FormatCoordinate(char* out, size_t size, float value)
{
    double magnitude = std::fabs(static_cast<double>(value));
    int digits = 1;
    // Counts the digits before the decimal point. The largest float has 39, so the limit of 40
    // matters for infinity, which would otherwise keep the loop running.
    for (double limit = 10.0; magnitude >= limit && digits < 40; limit *= 10.0)
        ++digits;
    // 1234.5 has 4 digits and gets 4 decimals, "1234.5000"; 0.5 counts as 1 digit and becomes
    // "0.5000000". From 10^8 on the result is negative and six decimals are used.
    int decimals = 8 - digits;
    if (decimals < 0)
        decimals = 6;
    std::snprintf(out, size, "%.*f", decimals, static_cast<double>(value));
    for (char* p = out; *p; ++p)
        if (*p == ',')
            *p = '.';
}

int FacetVertexCount(const Facet& facet)
{
    // With its own list, a facet keeps the vertex count in iNode[0] and the nodes in pNodeList. A
    // null list counts as no vertices, so callers never read through the null pointer
    // FacetVertices then returns.
    if (facet.uFlags & FACET_OWN_LIST)
        return facet.pNodeList ? facet.iNode[0] : 0;
    return facet.uFlags & FACET_TRIANGLE ? 3 : 4;
}

const int32_t* FacetVertices(const Facet& facet)
{
    return facet.uFlags & FACET_OWN_LIST ? facet.pNodeList : facet.iNode;
}

class ModelWriter {
  public:
    ModelWriter(Output& file, int mac) : file_(file), mac_(mac) {}

    void Run()
    {
        // The total must be known before the first Item call, which divides by it.
        CountWork();
        Put(file_, mac_ ? "TEXTVMX1" : "TEXTVMX1_PC", 1, mac_ ? 113 : 116);
        // Without a layer table the file still gets its header and end mark. A layer without nodes
        // is left out whole, with its facets and objects.
        for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; ++slot) {
            Layer* layer = pLayer[slot];
            if (layer && layer->iNbNode > 0)
                WriteLayer(slot, *layer);
        }
        // The file ends with the single byte 26, Ctrl-Z, and no line end after it.
        const char end[2] = {26, 0};
        Put(file_, end, 0, 239);
        // The last, partly filled buffer reaches the file only here, so this must come before the
        // commit.
        if (!file_.Flush())
            throw WriteError{239};
    }

    // Set just before the throw, so that Txt_WriteModel does not show a second message.
    bool tableFailed = false;

  private:
    void CountWork()
    {
        for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; ++slot) {
            const Layer* layer = pLayer[slot];
            if (!layer)
                continue;
            total_ += layer->iNbNode;
            for (int f = 0; f < layer->iNbFacet; ++f)
                total_ += FacetVertexCount(layer->pFacet[f]);
            for (int o = 0; o < layer->iNbObject; ++o)
                total_ += layer->pObject[o].iNbNode;
        }
    }

    void Item()
    {
        // Progress and the Cancel poll run on each hundredth item only. At item 300 of 1200 the
        // position is 300 * 100 / 1200 = 25.
        if (++items_ % 100 != 0)
            return;
        if (total_ > 0)
            SetCancelPos(static_cast<int>(items_ * 100 / total_));
        if (Txt_PollCancel())
            throw Cancelled{};
    }

    void WriteLayer(int slot, const Layer& layer)
    {
        char text[160];
        std::snprintf(text, sizeof text, "L%d\t%d", layer.iNum, layer.iNbNode);
        Put(file_, text, 1, 124);
        // Four entries per node, zero-based, negative for no link. The table is looked up by slot,
        // while the headings carry the layer's own iNum.
        int* links = Vector_OldFashionVectorMakeTable(slot);
        if (!links) {
            // The model has shown why already.
            tableFailed = true;
            throw WriteError{0};
        }
        // Put and Item both leave by exception, so the table has to be dealt with here before the
        // exception goes on to Txt_WriteModel.
        try {
            for (int i = 0; i < layer.iNbNode; ++i) {
                const Node& node = layer.pNode[i];
                char x[48], y[48], z[48];
                FormatCoordinate(x, sizeof x, node.x);
                FormatCoordinate(y, sizeof y, node.y);
                FormatCoordinate(z, sizeof z, node.z);
                int len = std::snprintf(text, sizeof text, "%d\t%s\t%s\t%s", i + 1, x, y, z);
                for (int k = 0; k < 4; ++k) {
                    // The file numbers nodes from 1: entry 4 is written as 5. An empty place
                    // becomes a star, so a node line has four link columns whatever the number of
                    // links.
                    const int link = links[i * 4 + k];
                    if (link < 0)
                        len += std::snprintf(text + len, sizeof text - len, "\t*");
                    else
                        len += std::snprintf(text + len, sizeof text - len, "\t%d", link + 1);
                }
                Put(file_, text, 1, 150);
                Item();
            }
        } catch (...) {
            AllocPtr2_(&links, 0, 0, __FILE__, __LINE__);
            throw;
        }
        AllocPtr2_(&links, 0, 0, __FILE__, __LINE__);
        WriteFacets(layer);
        WriteObjects(layer);
    }

    void WriteFacets(const Layer& layer)
    {
        if (layer.iNbFacet <= 0)
            return;
        char text[64];
        std::snprintf(text, sizeof text, "F%d\t%d", layer.iNum, layer.iNbFacet);
        Put(file_, text, 1, 164);
        for (int f = 0; f < layer.iNbFacet; ++f) {
            const Facet& facet = layer.pFacet[f];
            const int n = FacetVertexCount(facet);
            const int32_t* vertices = FacetVertices(facet);
            std::snprintf(text, sizeof text, "%d\t%d\t%d", f + 1, facet.iColor, n);
            Put(file_, text, 0, 170);
            for (int v = 0; v < n; ++v) {
                // The mask takes off the flag bits kept in the same word as the node index; a
                // masked index of 11 is written as 12.
                std::snprintf(text, sizeof text, "\t%u", (static_cast<uint32_t>(vertices[v]) & FACET_NODE_MASK) + 1);
                Put(file_, text, 0, 175);
                Item();
            }
            // The facet line went out in pieces, because its length depends on the vertex count;
            // this adds the line end.
            Put(file_, "", 1, 179);
        }
    }

    // Each group is numbered from 1 up to its own count, so that a layer
    // mixing plain objects and splines reads back group by group.
    void WriteObjects(const Layer& layer)
    {
        char text[64];
        for (const TxtObjectGroup& group : kGroups) {
            int count = 0;
            for (int o = 0; o < layer.iNbObject; ++o)
                count += layer.pObject[o].iType == group.type;
            if (count == 0)
                continue;
            std::snprintf(text, sizeof text, "%c%d\t%d", group.letter, layer.iNum, count);
            Put(file_, text, 1, 204);
            int number = 0;
            for (int o = 0; o < layer.iNbObject; ++o) {
                const Object& object = layer.pObject[o];
                if (object.iType != group.type)
                    continue;
                std::snprintf(text, sizeof text, "%d\t%d", ++number, object.iNbNode);
                Put(file_, text, 0, 213);
                for (int k = 0; k < object.iNbNode; ++k) {
                    std::snprintf(text, sizeof text, "\t%d", object.pNode[k] + 1);
                    Put(file_, text, 0, 218);
                    Item();
                }
                Put(file_, "", 1, 222);
                if (group.nameLine) {
                    // One byte longer than szName, so a name filling the whole field still ends in
                    // zero. The Macintosh conversion works on this copy and leaves the model's
                    // name alone.
                    char name[sizeof object.szName + 1] = {};
                    std::memcpy(name, object.szName, sizeof object.szName);
                    if (mac_)
                        Txt_WinToMac(name);
                    Put(file_, name, 1, 229);
                }
            }
        }
    }

    Output& file_;
    int mac_;
    long long total_ = 0;
    long long items_ = 0;
};

// 1 written, 0 after a failure (told) or a Cancel; the temporary file is
// put in the target's place only when complete.
int Txt_WriteModel(SafeFile& out, const char* path, int mac)
{
    Output file(out.handle);
    // Declared outside the try block because the handler still reads tableFailed.
    ModelWriter writer(file, mac);
    try {
        writer.Run();
    } catch (const Cancelled&) {
        SafeFile_Abandon(&out);
        return 0;
    } catch (const WriteError& error) {
        SafeFile_Abandon(&out);
        // A node with too many links was told by the host already.
        if (!writer.tableFailed)
            SafeFile_FailureBox(path, file.Error(), out.existed, "Txt_Write", error.code);
        return 0;
    }
    if (!SafeFile_Commit(&out)) {
        SafeFile_FailureBox(path, GetLastError(), out.existed, __FILE__, __LINE__);
        return 0;
    }
    return 1;
}

int WriteForm(const char* path, int mac)
{
    SafeFile out;
    if (!SafeFile_Open(&out, path)) {
        // Saved first, since GetFileAttributes may replace the last error.
        const DWORD error = GetLastError();
        SafeFile_FailureBox(path, error, path && GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES, __FILE__,
                            __LINE__);
        return 0;
    }
    std::strcpy(szTxtLineEnd, mac ? "\r" : "\r\n");
    return Txt_WriteModel(out, path, mac);
}

}  // namespace

extern "C" VAPI int Txt_WritePC(const char* path) { return WriteForm(path, 0); }

extern "C" VAPI int Txt_WriteMAC(const char* path) { return WriteForm(path, 1); }

extern "C" VAPI int Txt_Accept(const char* path)
{
    // Share mode 0: the open fails, and the file is not accepted, while another program holds it
    // open.
    HANDLE file = path ? CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                       : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    char buffer[256];
    DWORD got = 0;
    if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr))
        got = 0;
    CloseHandle(file);
    size_t n = 0;
    // Either CR or LF ends the header, which covers both forms. The first line must end within the
    // bytes read, or the file is refused.
    while (n < got && n < 255 && buffer[n] != '\r' && buffer[n] != '\n')
        ++n;
    if (n == got || n == 255)
        return 0;
    const std::string_view header(buffer, n);
    // The whole line must match, so a known header with anything after it is refused.
    return header == "TEXTVMX+" || header == "TEXTVMX1" || header == "TEXTVMX1_PC";
}
