// envc: turns the readable description of a built-in environment into the
// environment stream the program loads (the bytes an "ENV" file holds). It
// runs at build time with the program's own command table and stock buttons,
// so the built-in bars always carry the stock rows of their commands.
//
//   envc description.txt out.env
//
// The description, one statement a line ('#' starts a comment, texts in
// double quotes, UTF-8 turned into Windows-1252):
//   docks N                          N empty dock records
//   bar TYPE shown|hidden X Y        a dialog bar at (X, Y) of the screen
//     item ID CLASS X Y W H          a panel of the bar (CLASS may be "")
//   toolbar ID "TITLE" shown|hidden top|bottom|left|right|floating
//           [row N]                  a docked bar in row (or column) N of its
//                                    side, after the bars given that row before
//           [locked X Y]             a locked bar (the view pilot) at (X, Y)
//                                    of the screen, its buttons placed here
//     category N [popups BAR...]     every stock row of a category; its pop-up
//                                    openers open the listed bars in turn
//     button COMMAND | separator     one stock row, or a separator
//   keys [omit COMMAND...]           the default key of every command row
//                                    but those omitted
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "shell/command.h"

// The user-interface library allocates through its host; this tool is one.
extern "C" __attribute__((visibility("default"))) int AllocPtr2_(void* address, int, int newSize, const char*, int)
{
    void** p = static_cast<void**>(address);
    if (newSize == 0) {
        std::free(*p);
        *p = nullptr;
        return 1;
    }
    void* block = std::realloc(*p, static_cast<size_t>(newSize));
    if (!block)
        return 0;
    *p = block;
    return 1;
}

namespace {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Bar {
    XDialogInfo record{};
    std::vector<XDialogItemInfo> items;
};

struct Toolbar {
    XToolBarInfo record{};
    std::vector<XButtonInfo> items;
    POINT at{};    // screen corner of a locked bar
    int row = -1;  // row of a docked bar; -1 leaves the place to the library
};

struct Environment {
    int docks = 0;
    std::vector<Bar> bars;
    std::vector<Toolbar> toolbars;
    bool keys = false;
    std::set<int> omitted;
};

std::string Cp1252(const std::string& utf8, const std::string& where)
{
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            const unsigned cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
            if (cp < 0xA0 || cp > 0xFF)
                throw Failure(where + ": a character Windows-1252 cannot hold");
            out += static_cast<char>(cp);
        } else {
            throw Failure(where + ": a character Windows-1252 cannot hold");
        }
    }
    return out;
}

std::vector<std::string> Tokens(const std::string& line, const std::string& where)
{
    std::vector<std::string> tokens;
    for (size_t i = 0; i < line.size();) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        } else if (line[i] == '#') {
            break;
        } else if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                throw Failure(where + ": text without its closing quote");
            tokens.push_back(Cp1252(line.substr(i + 1, end - i - 1), where));
            i = end + 1;
        } else {
            size_t end = i;
            while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
                ++end;
            tokens.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return tokens;
}

int Number(const std::string& text, const std::string& where)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end || v < INT_MIN || v > INT_MAX)
        throw Failure(where + ": not a number: " + text);
    return static_cast<int>(v);
}

bool Shown(const std::string& text, const std::string& where)
{
    if (text == "shown")
        return true;
    if (text == "hidden")
        return false;
    throw Failure(where + ": shown or hidden, not " + text);
}

uint32_t Place(const std::string& text, const std::string& where)
{
    constexpr uint32_t kAllSides = XTB_CAN_TOP | XTB_CAN_BOTTOM | XTB_CAN_LEFT | XTB_CAN_RIGHT;
    if (text == "top")
        return XTB_SIDE_TOP | kAllSides;
    if (text == "bottom")
        return XTB_SIDE_BOTTOM | kAllSides;
    if (text == "left")
        return XTB_SIDE_LEFT | kAllSides;
    if (text == "right")
        return XTB_SIDE_RIGHT | kAllSides;
    if (text == "floating")
        return XTB_FLOATING | XTB_HAS_FLOAT | kAllSides;
    throw Failure(where + ": no such place: " + text);
}

const XButtonInfo& StockRow(int command, const std::string& where)
{
    for (const XButtonInfo& row : aToolButton)
        if (!(row.kind & 1) && row.idPlain == command)
            return row;
    throw Failure(where + ": no stock button for command " + std::to_string(command));
}

// The library places the buttons of ordinary bars itself; a locked bar keeps
// the places it is given. "pilot_h" lies in one row beside its caption, its
// groups apart; the other shape stands in two columns under its caption, each
// group starting a row.
void PlaceLocked(Toolbar* bar)
{
    XToolBarInfo& r = bar->record;
    const int bw = r.buttonWidth, bh = r.buttonHeight;
    const bool horizontal = std::strcmp(r.name, "pilot_h") == 0;
    int x = horizontal ? 14 : 3, y = horizontal ? 3 : 14, column = 0;
    for (XButtonInfo& item : bar->items) {
        const bool separator = item.kind & 1;
        if (horizontal) {
            const int w = separator ? 6 : bw;
            item.rect = RECT{x, y, x + w - 1, y + bh - 1};
            x += w;
        } else if (separator) {
            if (column)
                y += bh;
            column = 0;
            item.rect = RECT{3, y, 3 + 2 * bw - 1, y + 5};
            y += 6;
        } else {
            item.rect = RECT{3 + column * bw, y, 3 + (column + 1) * bw - 1, y + bh - 1};
            if (++column == 2) {
                column = 0;
                y += bh;
            }
        }
    }
    if (column)
        y += bh;
    const int width = horizontal ? x + 3 : 3 + 2 * bw + 3, height = horizontal ? bh + 6 : y + 3;
    r.floating = RECT{bar->at.x, bar->at.y, bar->at.x + width - 1, bar->at.y + height - 1};
}

// Docked size of a bar as the library lays it out: the grip across the
// first 14 pixels, then the buttons (24), separators (4) and, across a row
// only, the combo boxes, in a 3-pixel border.
SIZE DockedExtent(const Toolbar& bar)
{
    const XToolBarInfo& r = bar.record;
    const bool row = (r.flags & (XTB_SIDE_TOP | XTB_SIDE_BOTTOM)) != 0;
    int along = 14;
    for (const XButtonInfo& item : bar.items) {
        const bool separator = item.kind & 1, combo = (item.kind & 8) && !separator;
        if (separator)
            along += 4;
        else if (combo)
            along += row ? item.comboWidth : 0;
        else
            along += row ? r.buttonWidth : r.buttonHeight;
    }
    if (row)
        return SIZE{along + 3, r.buttonHeight + 6};
    // A trailing separator reaches one pixel past the next place.
    const bool trailing = !bar.items.empty() && (bar.items.back().kind & 1);
    return SIZE{r.buttonWidth + 6, along + 3 + (trailing ? 1 : 0)};
}

// Docked bars given a row sit side by side in it, in the order given, each
// sharing two pixels with the one before as the library's rows do; rows
// share two pixels too.
void PlaceDocked(Environment* env)
{
    int next[4][10] = {};  // per side and row, where the next bar starts
    for (Toolbar& bar : env->toolbars) {
        XToolBarInfo& r = bar.record;
        if (bar.row < 0)
            continue;
        const int side = (r.flags & XTB_SIDE_TOP)      ? 0
                         : (r.flags & XTB_SIDE_BOTTOM) ? 1
                         : (r.flags & XTB_SIDE_LEFT)   ? 2
                                                       : 3;
        const SIZE e = DockedExtent(bar);
        const int across = (side < 2 ? e.cy : e.cx) - 2, at = next[side][bar.row];
        if (side < 2)
            r.docked = RECT{at, bar.row * across, at + e.cx - 1, bar.row * across + e.cy - 1};
        else
            r.docked = RECT{bar.row * across, at, bar.row * across + e.cx - 1, at + e.cy - 1};
        r.row = bar.row;
        next[side][bar.row] = at + (side < 2 ? e.cx : e.cy) - 2;
    }
}

Environment Read(const char* path)
{
    std::ifstream in(path);
    if (!in)
        throw Failure(std::string(path) + ": cannot be read");
    Environment env;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = std::string(path) + ":" + std::to_string(number);
        const std::vector<std::string> t = Tokens(line, where);
        if (t.empty())
            continue;
        const std::string& word = t[0];
        auto need = [&](size_t n) {
            if (t.size() < n)
                throw Failure(where + ": " + word + " needs more words");
        };
        if (word == "docks") {
            need(2);
            env.docks = Number(t[1], where);
        } else if (word == "bar") {
            need(5);
            Bar bar;
            bar.record.type = Number(t[1], where);
            bar.record.visible = Shown(t[2], where);
            bar.record.flags = XDB_FLOATING | XDB_HAS_FLOAT;
            bar.record.frame = RECT{Number(t[3], where), Number(t[4], where), 0, 0};
            env.bars.push_back(bar);
        } else if (word == "item") {
            need(7);
            if (env.bars.empty())
                throw Failure(where + ": an item outside a bar");
            XDialogItemInfo item{};
            item.id = Number(t[1], where);
            std::snprintf(item.className, sizeof item.className, "%s", t[2].c_str());
            item.x = Number(t[3], where);
            item.y = Number(t[4], where);
            item.width = Number(t[5], where);
            item.height = Number(t[6], where);
            env.bars.back().items.push_back(item);
        } else if (word == "toolbar") {
            need(5);
            Toolbar bar;
            XToolBarInfo& r = bar.record;
            r.id = Number(t[1], where);
            std::snprintf(r.name, sizeof r.name, "%s", t[2].c_str());
            r.visible = Shown(t[3], where);
            r.flags = Place(t[4], where);
            if (t.size() > 5 && t[5] == "locked") {
                need(8);
                r.flags |= XTB_LOCKED;
                bar.at = POINT{Number(t[6], where), Number(t[7], where)};
            } else if (t.size() > 5 && t[5] == "row") {
                need(7);
                bar.row = Number(t[6], where);
                if ((r.flags & XTB_FLOATING) || bar.row < 0 || bar.row > 9)
                    throw Failure(where + ": a row is for a docked bar, 0 to 9");
            } else if (t.size() > 5) {
                throw Failure(where + ": unknown word " + t[5]);
            }
            r.masked = 1;
            r.docked = r.floating = RECT{-1, -1, -1, -1};
            r.buttonWidth = r.buttonHeight = 24;
            env.toolbars.push_back(bar);
        } else if (word == "category" || word == "button" || word == "separator") {
            if (env.toolbars.empty())
                throw Failure(where + ": a button outside a toolbar");
            std::vector<XButtonInfo>& items = env.toolbars.back().items;
            if (word == "separator") {
                XButtonInfo sep{};
                sep.kind = 1;
                items.push_back(sep);
            } else if (word == "button") {
                need(2);
                items.push_back(StockRow(Number(t[1], where), where));
            } else {
                need(2);
                const int category = Number(t[1], where);
                size_t popup = 3;
                bool any = false;
                for (const XButtonInfo& row : aToolButton) {
                    if (row.category != category)
                        continue;
                    XButtonInfo item = row;
                    if ((item.kind & 16) && !(item.kind & 1)) {
                        if (t.size() < 3 || t[2] != "popups" || popup >= t.size())
                            throw Failure(where + ": a pop-up opener without its bar");
                        item.attachedToolbar = Number(t[popup++], where);
                    }
                    items.push_back(item);
                    any = true;
                }
                if (!any)
                    throw Failure(where + ": no stock row in category " + t[1]);
                if (t.size() > 2 && popup != t.size())
                    throw Failure(where + ": more bars than pop-up openers");
            }
        } else if (word == "keys") {
            env.keys = true;
            for (size_t i = 1; i < t.size(); ++i)
                if (t[i] != "omit")
                    env.omitted.insert(Number(t[i], where));
        } else {
            throw Failure(where + ": unknown statement " + word);
        }
    }
    for (Bar& bar : env.bars)
        bar.record.itemCount = static_cast<int>(bar.items.size());
    for (Toolbar& bar : env.toolbars) {
        bar.record.itemCount = static_cast<int>(bar.items.size());
        if (bar.record.flags & XTB_LOCKED)
            PlaceLocked(&bar);
    }
    PlaceDocked(&env);
    return env;
}

void PutInt(std::vector<unsigned char>* out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
}

std::vector<unsigned char> Write(const Environment& env)
{
    std::vector<unsigned char> out{'V', 'M', 'E', 'N'};
    PutInt(&out, env.docks);
    for (int i = 0; i < env.docks * 5; ++i)
        PutInt(&out, 0);
    PutInt(&out, static_cast<int32_t>(env.bars.size()));
    for (const Bar& bar : env.bars) {
        unsigned char record[kDialogRecordSize];
        XDialogInfo r = bar.record;
        // Placed by the library from its panels' sizes; kept at this corner.
        SIZE size{};
        r.items = const_cast<XDialogItemInfo*>(bar.items.data());
        r.frame.left = XDB_UNPLACED;
        XDialog_GetFrameSize(&r, &size);
        r.frame = RECT{bar.record.frame.left, bar.record.frame.top, bar.record.frame.left + size.cx - 1,
                       bar.record.frame.top + size.cy - 1};
        XDialog_StoreRecord(r, record);
        out.insert(out.end(), record, record + kDialogRecordSize);
        for (const XDialogItemInfo& item : bar.items) {
            unsigned char stored[kDialogItemRecordSize];
            XDialogItem_StoreRecord(item, stored);
            out.insert(out.end(), stored, stored + kDialogItemRecordSize);
        }
    }
    PutInt(&out, static_cast<int32_t>(env.toolbars.size()));
    for (const Toolbar& bar : env.toolbars) {
        unsigned char record[kToolBarRecordSize];
        XToolBar_StoreRecord(bar.record, record);
        out.insert(out.end(), record, record + kToolBarRecordSize);
        for (const XButtonInfo& item : bar.items) {
            unsigned char stored[kButtonRecordSize];
            XButton_StoreRecord(item, stored);
            out.insert(out.end(), stored, stored + kButtonRecordSize);
        }
    }
    // The bindings block: the default key of each row, no gesture.
    std::vector<const Func*> listed;
    for (const Func& f : aFunc)
        if (env.keys && !env.omitted.count(f.id))
            listed.push_back(&f);
    PutInt(&out, static_cast<int32_t>(listed.size()));
    for (const Func* f : listed) {
        PutInt(&out, f->id);
        PutInt(&out, f->iKey);
        PutInt(&out, (f->bShift & 1) | ((f->bCtrl & 1) << 1) | ((f->bAlt & 1) << 2));
        PutInt(&out, 0);
        PutInt(&out, 0);
        PutInt(&out, 0);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: envc description.txt out.env\n");
        return 2;
    }
    try {
        const std::vector<unsigned char> bytes = Write(Read(argv[1]));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw Failure(std::string(argv[2]) + ": cannot be written");
    } catch (const Failure& f) {
        std::fprintf(stderr, "envc: %s\n", f.what());
        return 1;
    }
    return 0;
}
