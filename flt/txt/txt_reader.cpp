// Reads a text model file in 256-byte blocks through a character-by-character
// state machine: every field is checked as it arrives and the first fault
// stops the read with its code, character and line.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/winsvc.h"

#include "flt/txt/txt_filter.h"

namespace {

// Turns the bytes of a text model into layers, nodes, facets and objects of the host's model.
// Txt_Read hands the file byte by byte to a TxtReader, which treats a byte according to its
// current state. Characters gather in one buffer until a TAB or line end, when the field is
// checked and kept; a complete line becomes a model element. A layer's L section must come before
// its F, S and O sections, which refer to nodes by number. Faults and cancelling travel as
// exceptions up to Txt_Read, and the reader undoes nothing it has already added.
constexpr int kMaxLayerNum = 1000;
// The append checks refuse a character once 254 are held, so the buffer of kFieldMax + 1 bytes has
// room for the closing NUL.
constexpr int kFieldMax = 255;  // a field reaching this length is refused

// Carries the code alone: Txt_Read takes line and position from the reader, which is declared
// outside the try block and so outlives the throw.
struct ReadError {
    int code;
};
// A type apart from ReadError, so that cancelling ends the read without an error box.
struct ReadCancelled {};

// L to O serve as row numbers of kHeaderCodes, so the order here and there must stay the same;
// KIND_NONE has no row and must not be used as an index.
enum Kind { KIND_L, KIND_F, KIND_S, KIND_O, KIND_NONE };

// Codes of the section header lines, per section kind L, F, S, O.
struct HeaderCodes {
    int tabEmpty, above1000, sectionState, noLayer, secondTab, badChar, earlyEnd, zeroCount;
};
// The 0 in the L row stands in the noLayer place: an L section makes its layer instead of looking
// for one, so that check is not made for it.
constexpr HeaderCodes kHeaderCodes[4] = {
    {722, 725, 726, 0, 729, 738, 692, 695},
    {777, 782, 783, 781, 786, 795, 761, 764},
    {834, 839, 840, 838, 843, 852, 818, 821},
    {891, 896, 897, 895, 900, 909, 875, 878},
};

// Codes of the object lines, S then O.
struct ObjectCodes {
    int tabEmpty, number, count, badNode, tabAfterLast, badChar, emptyEnd, badLast, wrongCount;
};
// The row is picked with kind_ == KIND_O, which gives 0 for S and 1 for O.
constexpr ObjectCodes kObjectCodes[2] = {
    {484, 491, 497, 505, 521, 542, 443, 470, 473},
    {619, 626, 632, 640, 656, 669, 559, 602, 607},
};

// The shortest line of each kind, so that a count no file of this size can
// hold is refused before memory is reserved for it.
constexpr long kMinNodeLine = 16, kMinFacetLine = 10, kMinNumberField = 2;

// Clamps instead of wrapping: "4294967297" gives INT_MAX, not 1, so an oversized number still
// fails the range checks of the callers. Text without leading digits, such as "*", gives 0.
int ToInt(const char* text)
{
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A separator is taken only when it is exactly one byte long, because AddChar compares single
// bytes; a longer one, an empty one or a failed call gives the fallback.
char LocaleChar(LCTYPE type, char fallback)
{
    char text[8] = {};
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, type, text, sizeof text) > 0 && text[0] && !text[1])
        return text[0];
    return fallback;
}

// Holds the whole state between two bytes, so a field or line may be cut anywhere by a block's
// end. One reader serves one file: the flags of layers already read are not reset.
class TxtReader {
  public:
    explicit TxtReader(long fileSize) : fileSize_(fileSize)
    {
        decimal_ = LocaleChar(LOCALE_SDECIMAL, '.');
        thousands_ = LocaleChar(LOCALE_STHOUSAND, ' ');
    }
    // An exception can leave a vertex or node list half filled; it is released here, unless it was
    // handed on and list_ set to null.
    ~TxtReader() { FreeList(); }

    int result = 0;
    int line = 1;
    int pos = 1;

    // Hands one byte over; false when the rest of the block is to be dropped.
    bool Feed(unsigned char c)
    {
        // Dispatch runs first because it needs to know whether the byte before this one was a CR;
        // the flag is renewed for the next byte afterwards.
        const bool more = Dispatch(c);
        afterCR_ = c == '\r';
        return more;
    }

    // End of the file: a complete spline line waits only for its optional name.
    void Finish()
    {
        // Without this the last spline would be lost when the file ends right after its line or
        // within its name. If it completes the count, AddObject closes the section and result
        // becomes 1.
        if (state_ == State::ObjectName && kind_ == KIND_S) {
            buf_[len_] = 0;
            if (mac_)
                Txt_MacToWin(buf_);
            AddObject(buf_);
        }
    }

  private:
    // Between waits for a section letter, SectionHeader reads layer number and count, Body reads
    // counted lines, and ObjectName reads the line after an S or O line.
    enum class State { Between, SectionHeader, Body, ObjectName };

    bool Dispatch(unsigned char c)
    {
        if (!headerDone_)
            return Header(c), true;
        if (state_ == State::Between)
            return Between(c);
        if (state_ == State::ObjectName)
            return ObjectName(c);
        return InSection(c);
    }

    // Does not return, so the code after a failed check can rely on the condition that was tested.
    void Fail(int code) { throw ReadError{code}; }

    void EndLine()
    {
        // The position goes back to 0, and the buffer and field number must be cleared with it, or
        // the next line would start with the old field.
        ++line;
        pos = 0;
        len_ = 0;
        field_ = 0;
    }

    void Header(unsigned char c)
    {
        if (c == '\r' || c == '\n') {
            buf_[len_] = 0;
            if (!std::strcmp(buf_, "TEXTVMX+"))
                colour_ = 0;
            else if (!std::strcmp(buf_, "TEXTVMX1"))
                mac_ = 1;
            else if (std::strcmp(buf_, "TEXTVMX1_PC"))
                Fail(185);
            headerDone_ = true;
            // A file with nothing but its header line counts as complete. From here on result
            // drops to 0 at a section letter and returns to 1 when that section closes.
            result = 1;
            EndLine();
            return;
        }
        if (len_ + 1 >= kFieldMax)
            Fail(194);
        buf_[len_++] = static_cast<char>(c);
        ++pos;
    }

    bool Between(unsigned char c)
    {
        // The LF of a CR LF is the first character of the next line, as it
        // is inside sections; any other line end starts a line afresh.
        if (c == '\n' && afterCR_) {
            ++pos;
            return true;
        }
        if (c == '\r' || c == '\n') {
            pos = 0;
            return true;
        }
        if (c == ' ') {
            ++pos;
            return true;
        }
        if (c == 26)
            return false;
        switch (c) {
        case 'L': kind_ = KIND_L; break;
        case 'F': kind_ = KIND_F; break;
        case 'S': kind_ = KIND_S; break;
        case 'O': kind_ = KIND_O; break;
        default: Fail(923);
        }
        // The letter itself is not put in the buffer, so in "L2", TAB, "50" the first field is "2"
        // and the second "50".
        state_ = State::SectionHeader;
        result = 0;
        len_ = 0;
        field_ = 0;
        ++pos;
        return true;
    }

    bool InSection(unsigned char c)
    {
        // With an empty buffer an LF is taken as the second half of a CR LF. The CR has already
        // ended the line, and ending it again would report an empty field.
        if (c == '\n' && len_ == 0) {
            ++pos;
            return true;
        }
        if (c == 26 && kind_ == KIND_S && state_ == State::Body && (len_ > 0 || field_ > 0))
            Fail(528);
        // The line-end handlers reset the buffer and field number themselves, as an object line
        // must also change the state; for a TAB this is done below, after the handler has used
        // both.
        if (c == '\r' || c == '\n') {
            buf_[len_] = 0;
            if (state_ == State::SectionHeader)
                HeaderField(true);
            else
                BodyField(true);
            return true;
        }
        if (c == '\t') {
            buf_[len_] = 0;
            if (state_ == State::SectionHeader)
                HeaderField(false);
            else
                BodyField(false);
            ++pos;
            len_ = 0;
            ++field_;
            return true;
        }
        AddChar(c);
        ++pos;
        return true;
    }

    void AddChar(unsigned char c)
    {
        // Chosen before the checks because an overlong field and a forbidden character are
        // reported with the same code.
        int badChar;
        if (state_ == State::SectionHeader)
            badChar = kHeaderCodes[kind_].badChar;
        else if (kind_ == KIND_L)
            badChar = 321;
        else if (kind_ == KIND_F)
            badChar = 428;
        else
            badChar = kObjectCodes[kind_ == KIND_O].badChar;
        if (len_ + 1 >= kFieldMax)
            Fail(badChar);
        if (state_ == State::Body && kind_ == KIND_L) {
            // Point, comma and the user's decimal sign are stored as a point. This test comes
            // before the thousands separator, so "1,5" becomes "1.5" even where the comma
            // separates thousands.
            if (c == '.' || c == ',' || c == static_cast<unsigned char>(decimal_))
                c = '.';
            else if (!(IsDigit(c) || c == '+' || c == '-' || c == static_cast<unsigned char>(thousands_) ||
                       (c == '*' && field_ >= 4)))
                Fail(badChar);
        } else if (!IsDigit(c)) {
            Fail(badChar);
        }
        buf_[len_++] = static_cast<char>(c);
    }

    // ---- section header lines ---------------------------------------------------
    void HeaderField(bool lineEnd)
    {
        const HeaderCodes& codes = kHeaderCodes[kind_];
        if (!lineEnd) {
            if (field_ > 0)
                Fail(codes.secondTab);
            if (len_ == 0)
                Fail(codes.tabEmpty);
            // Header characters are digits only, so the number cannot be negative; with the upper
            // limit checked next, it is a valid index into layerRead_, which has an entry for 0 to
            // 1000.
            num_ = ToInt(buf_);
            if (num_ > kMaxLayerNum)
                Fail(codes.above1000);
            // A layer may have one L section in a file, while the other kinds need that section to
            // have been read already.
            if (kind_ == KIND_L) {
                if (layerRead_[num_])
                    Fail(codes.sectionState);
            } else {
                layer_ = Layer_GetPtr(num_);
                if (!layer_)
                    Fail(codes.noLayer);
                if (!layerRead_[num_])
                    Fail(codes.sectionState);
            }
            return;
        }
        // No TAB yet means that the count is missing, even if a layer number stands in the buffer.
        if (field_ == 0 || len_ == 0)
            Fail(codes.earlyEnd);
        count_ = ToInt(buf_);
        if (count_ == 0)
            Fail(codes.zeroCount);
        if (kind_ == KIND_L) {
            // Layer 0 is fetched rather than created; another number gets a layer made for it.
            layer_ = num_ == 0 ? Layer_GetPtr(0) : Layer_Create(num_, 0);
            if (!layer_)
                Fail(702);
            // Eight one-character fields, seven TABs and a line end make 16 bytes. A file of 8000
            // bytes can thus declare at most 500 nodes.
            if (count_ > fileSize_ / kMinNodeLine || !Node_AddNb(layer_, count_))
                Fail(706);
            // A node line has four links, hence room for four segments a node. The division comes
            // first so that neither 4 * count_ nor its size in bytes can overflow an int.
            if (count_ > INT_MAX / 4 / static_cast<int>(sizeof(Vector)) || !Vector_AddNb(layer_, 4 * count_))
                Fail(710);
            layerRead_[num_] = true;
            base_ = layer_->iNbNode;
            later_.clear();
        } else if (kind_ == KIND_F) {
            // Without a colour the shortest facet has five one-character fields, four TABs and a
            // line end: 10 bytes.
            if (count_ > fileSize_ / kMinFacetLine || !Facet_AddNb(layer_, count_))
                Fail(765);
        }
        // The upper bound for node numbers: an L section may refer to nodes it has declared but
        // not yet read, the other sections to the nodes the layer holds.
        nodeCount_ = kind_ == KIND_L ? count_ : layer_->iNbNode;
        done_ = 0;
        state_ = State::Body;
        EndLine();
    }

    // ---- section lines ----------------------------------------------------------
    void BodyField(bool lineEnd)
    {
        if (kind_ == KIND_L)
            NodeField(lineEnd);
        else if (kind_ == KIND_F)
            FacetField(lineEnd);
        else
            ObjectField(lineEnd);
    }

    bool IsNodeNumber(int v) const { return v >= 1 && v <= nodeCount_; }

    void CloseSection()
    {
        state_ = State::Between;
        kind_ = KIND_NONE;
        result = 1;
    }

    void NodeField(bool lineEnd)
    {
        static const int kLinkCodes[4] = {274, 285, 296, 217};
        if (len_ == 0)
            Fail(lineEnd ? 210 : 243);
        // Comes before the array accesses: fields 1 to 3 index xyz_ and fields 4 to 7 index link_,
        // so a ninth field would write beyond link_.
        if (field_ >= 8)
            Fail(301);
        if (field_ == 0) {
            // Lines must be numbered 1, 2, 3 and so on without a gap, since links and vertices use
            // these numbers as positions.
            if (ToInt(buf_) != done_ + 1 || done_ + 1 > count_)
                Fail(249);
        } else if (field_ <= 3) {
            // A number beyond a float would put a node at infinity.
            if (!MyAtof(buf_, &xyz_[field_ - 1]) || !std::isfinite(xyz_[field_ - 1]))
                Fail(254 + 5 * (field_ - 1));
        } else {
            const int k = field_ - 4;
            if (!std::strcmp(buf_, "*")) {
                link_[k] = NODE_NONE;
            } else {
                const int v = ToInt(buf_);
                if (!IsNodeNumber(v))
                    Fail(kLinkCodes[k]);
                link_[k] = v - 1;
            }
        }
        if (!lineEnd)
            return;
        if (field_ != 7)
            Fail(210);
        // The model joins only nodes that exist: links to nodes further down
        // the section wait for the section's last node.
        const int self = layer_->iNbNode;
        // File numbers count within the section, so base_ is added. With base_ 10, the third node
        // has index 12: its link "1" becomes 10 and is passed on at once, "3" is the node itself
        // and is dropped, and "5" becomes 14 and waits in later_.
        for (int& link : link_) {
            if (link == NODE_NONE)
                continue;
            link += base_;
            if (link == self) {
                link = NODE_NONE;
            } else if (link > self) {
                later_.push_back({self, link});
                link = NODE_NONE;
            }
        }
        if (!Node_Add(layer_, xyz_[0], xyz_[1], xyz_[2], link_[0], link_[1], link_[2], link_[3], 1))
            Fail(226);
        EndLine();
        // All nodes exist now, so the postponed links can be joined before the section closes.
        if (++done_ == count_) {
            for (const auto& [a, b] : later_)
                if (Vector_Add(layer_, a, b, 0, nullptr, 0, 1) < 0)
                    Fail(226);
            later_.clear();
            // Links marked "*" or pointing to their own node leave part of the reserved room
            // unused; the array is cut back to the segments present.
            if (layer_->iNbVector < 4 * count_)
                AllocPtr2_(&layer_->pVector, -1, layer_->iNbVector * static_cast<int>(sizeof(Vector)), __FILE__,
                           __LINE__);
            CloseSection();
        }
    }

    void FreeList()
    {
        if (list_)
            AllocPtr2_(&list_, 0, 0, __FILE__, __LINE__);
        list_ = nullptr;
    }

    void AllocList(int n, int tooMany)
    {
        // Drops a list left from before, so the pointer is not overwritten while it still owns
        // memory.
        FreeList();
        if (n > fileSize_ / kMinNumberField || !AllocPtr2_(&list_, 0, n * 4, __FILE__, __LINE__)) {
            list_ = nullptr;
            Fail(tooMany);
        }
    }

    void FacetField(bool lineEnd)
    {
        if (len_ == 0)
            Fail(lineEnd ? 338 : 374);
        const int v = ToInt(buf_);
        // Lines with a colour run number, colour, count, vertices; without one the count moves to
        // field 1 and the vertices start at field 2.
        const int firstVertex = colour_ ? 3 : 2;
        if (field_ == 0) {
            if (v != done_ + 1 || v > count_)
                Fail(381);
            facetColour_ = 0;
        } else if (colour_ && field_ == 1) {
            facetColour_ = v;
        } else if (field_ == firstVertex - 1) {
            if (v < 3)
                Fail(393);
            n_ = v;
            stored_ = 0;
            // Three or four vertices fit in quad_; a longer facet needs a list of its own, which
            // Facet_Add receives in place of null.
            if (n_ > 4)
                AllocList(n_, 361);
        } else {
            if (!IsNodeNumber(v))
                Fail(lineEnd ? 343 : 400);
            if (stored_ >= n_)
                Fail(361);
            if (n_ > 4)
                list_[stored_] = v - 1;
            else
                quad_[stored_] = v - 1;
            ++stored_;
            // The last vertex must be followed by a line end, so a TAB once the count is reached
            // is refused here.
            if (!lineEnd && stored_ == n_)
                Fail(n_ == 4 ? 412 : 416);
        }
        if (!lineEnd)
            return;
        // A line that stops at its count or earlier has not set up its vertices, so this must come
        // before the checks on stored_.
        if (field_ < firstVertex)
            Fail(361);
        if (n_ <= 4 && stored_ < 3)
            Fail(356);
        if (stored_ != n_)
            Fail(361);
        int32_t* list = n_ > 4 ? list_ : nullptr;
        if (!Facet_Add(layer_, colour_, facetColour_, n_, quad_[0], quad_[1], quad_[2], quad_[3], list, 1, 0))
            Fail(n_ > 4 ? 348 : 358);
        list_ = nullptr;  // the facet owns it now
        EndLine();
        if (++done_ == count_)
            CloseSection();
    }

    void ObjectField(bool lineEnd)
    {
        const ObjectCodes& codes = kObjectCodes[kind_ == KIND_O];
        if (len_ == 0)
            Fail(lineEnd ? codes.emptyEnd : codes.tabEmpty);
        const int v = ToInt(buf_);
        if (field_ == 0) {
            if (v != done_ + 1 || v > count_)
                Fail(codes.number);
            if (lineEnd)
                Fail(codes.wrongCount);
            return;
        }
        if (field_ == 1) {
            if (v < 1)
                Fail(codes.count);
            n_ = v;
            stored_ = 0;
            AllocList(n_, codes.wrongCount);
            if (lineEnd)
                Fail(codes.wrongCount);
            return;
        }
        if (!IsNodeNumber(v))
            Fail(lineEnd ? codes.badLast : codes.badNode);
        if (!lineEnd) {
            // A repeated node is left out and lowers the expected count. For count 4 and nodes 7,
            // 8, 7, 9 the second 7 makes n_ 3, so 9 fills the third and last place.
            bool repeated = false;
            for (int i = 0; i < stored_ && !repeated; ++i)
                repeated = list_[i] == v - 1;
            if (repeated)
                --n_;
            else if (stored_ < n_)
                list_[stored_++] = v - 1;
            // One place must stay free for the node that ends the line; this also keeps the store
            // at the line end within the list.
            if (stored_ >= n_)
                Fail(codes.tabAfterLast);
            return;
        }
        if (stored_ + 1 != n_)
            Fail(codes.wrongCount);
        list_[stored_++] = v - 1;
        EndLine();
        state_ = State::ObjectName;
    }

    // The name line after an object line: O always has one; for S it is
    // optional, and a line holding a TAB is the next line of the file.
    bool ObjectName(unsigned char c)
    {
        if (c == '\n' && len_ == 0) {
            ++pos;
            return true;
        }
        // A name holds no TAB, so the characters gathered are the first field of the next line,
        // such as "2" of object 2 or "F0" of a new section. The object gets an empty name and the
        // characters are fed again in the state AddObject leaves.
        if (kind_ == KIND_S && (c == '\t' || (c == 26 && len_ == 0))) {
            char pending[kFieldMax];
            const int n = len_;
            // A copy is needed: AddObject clears the length, and feeding the characters again
            // writes over buf_.
            std::memcpy(pending, buf_, static_cast<size_t>(n));
            AddObject("");
            if (c == 26) {
                CloseSection();
                return false;
            }
            // The characters are counted a second time as they are fed; line stays as it is,
            // because EndLine already moved it on after the object line.
            pos = 0;
            for (int i = 0; i < n; ++i)
                Feed(static_cast<unsigned char>(pending[i]));
            return Feed(c);
        }
        if (c == '\r' || c == '\n') {
            if (len_ == 0)
                Fail(kObjectCodes[kind_ == KIND_O].emptyEnd);
            buf_[len_] = 0;
            if (mac_)
                Txt_MacToWin(buf_);
            AddObject(buf_);
            line++;
            pos = 0;
            return true;
        }
        // A name can hold no NUL: the name would end there (an empty one
        // is refused, and the writer could not give it back).
        if (c == '\t' || c == 0 || len_ + 1 >= kFieldMax)
            Fail(kObjectCodes[kind_ == KIND_O].badChar);
        buf_[len_++] = static_cast<char>(c);
        ++pos;
        return true;
    }

    void AddObject(const char* name)
    {
        char shortName[OBJECT_NAME_MAX + 1] = {};
        // A longer name is cut to OBJECT_NAME_MAX bytes; the zeroed extra byte keeps it
        // terminated.
        std::memcpy(shortName, name, strnlen(name, OBJECT_NAME_MAX));
        int32_t* list = list_;
        // The list leaves the reader before anything below can throw, so the destructor cannot
        // release it a second time.
        list_ = nullptr;
        if (kind_ == KIND_S) {
            Object_Add(layer_, shortName, list, n_, 1, 0);
        } else {
            // The dialog can appear at the first O object; later ones get the choice already made
            // for this read.
            const int mode = Txt_AskObjectLoadMode();
            if (mode == TXT_LOAD_SKIP) {
                AllocPtr2_(&list, 0, 0, __FILE__, __LINE__);
            } else if (mode == TXT_LOAD_FLAT) {
                Object_Add(layer_, shortName, list, n_, 0, 1);
            } else {
                if (++hierarchyObjects_ % 10 == 0 && Txt_PollCancel()) {
                    // The reader no longer holds the list at this point, so it has to be released
                    // before the throw.
                    AllocPtr2_(&list, 0, 0, __FILE__, __LINE__);
                    throw ReadCancelled{};
                }
                Object_Add(layer_, shortName, list, n_, 0, 0);
            }
        }
        len_ = 0;
        field_ = 0;
        // Objects count as done even when skipped, otherwise the section would not close.
        if (++done_ == count_)
            CloseSection();
        else
            state_ = State::Body;
    }

    long fileSize_;
    char decimal_, thousands_;
    bool headerDone_ = false;
    bool afterCR_ = false;  // the byte before was a CR
    int mac_ = 0;
    int colour_ = 1;
    State state_ = State::Between;
    Kind kind_ = KIND_NONE;
    char buf_[kFieldMax + 1] = {};
    int len_ = 0;
    int field_ = 0;
    int num_ = 0;
    int count_ = 0;
    int done_ = 0;
    int nodeCount_ = 0;
    Layer* layer_ = nullptr;
    bool layerRead_[kMaxLayerNum + 1] = {};
    float xyz_[3] = {};
    int link_[4] = {};
    int facetColour_ = 0;
    int n_ = 0;
    int stored_ = 0;
    int quad_[4] = {};
    int32_t* list_ = nullptr;
    int hierarchyObjects_ = 0;
    int base_ = 0;                            // nodes the layer held before its section
    std::vector<std::pair<int, int>> later_;  // segments to nodes not yet read
};

}  // namespace

extern "C" VAPI int Txt_Read(const char* path)
{
    HANDLE file = path ? CreateFile(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                       : INVALID_HANDLE_VALUE;
    long long size = 0;
    if (file != INVALID_HANDLE_VALUE) {
        DWORD high = 0;
        const DWORD low = GetFileSize(file, &high);
        // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
        size = static_cast<long long>(uint64_t(high) << 32 | low);
    }
    // Forgets the choice made for an earlier file, so that this read asks again if it meets an O
    // object.
    iObjectLoadMode = TXT_LOAD_NOT_ASKED;
    // Nothing to read is no text model: the host's word for a file no filter takes.
    if (size <= 0) {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        Txt_NotForUs();
        return 0;
    }
    TxtReader reader(static_cast<long>(size));
    // Thousands of objects are named and numbered through the host's index,
    // not by walking all the objects again for each.
    Object_NameCacheScope(1);
    long handled = 0;
    bool told = false;
    try {
        unsigned char block[256];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file, block, sizeof block, &got, nullptr))
                throw ReadError{159};
            if (got == 0)
                break;
            for (DWORD i = 0; i < got; ++i) {
                if (++handled % 1000 == 0) {
                    SetCancelPos(static_cast<int>(handled * 100 / size));
                    if (Txt_PollCancel())
                        throw ReadCancelled{};
                }
                // Leaves the loop over this block only; the outer loop then reads the next one.
                if (!reader.Feed(block[i]))
                    break;
            }
        }
        reader.Finish();
    } catch (const ReadError& error) {
        Txt_ShowError("Txt_Read", error.code, reader.pos, reader.line);
        told = true;
    } catch (const ReadCancelled&) {
        // Marks the early end as dealt with, so that a cancelled read is not reported as a cut
        // file.
        told = true;
    }
    Object_NameCacheScope(0);
    CloseHandle(file);
    // The file ended before its header line or its last section did.
    if (!reader.result && !told)
        Txt_ShowCut("Txt_Read", reader.line);
    return reader.result;
}
