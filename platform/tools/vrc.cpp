// vrc: the resource compiler run at build time. It reads a module's resource
// scripts (UTF-8, close to the classic .rc syntax), converts their texts to
// Windows-1252 and writes one C++ file holding the compiled resources and the
// static object that registers them with the layer when the module loads.
//
//   vrc -o out.cpp [-d out.d] [-I dir]... script.rc...
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/resources/formats.h"
#include "platform/winctrl.h"

namespace {

struct CompileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---- names known without a header: the layer's own style and id constants ----
const std::map<std::string, long long>& builtinConstants()
{
    static const std::map<std::string, long long> table = {
#define C(n) {#n, static_cast<long long>(n)}
        C(WS_OVERLAPPED),
        C(WS_POPUP),
        C(WS_CHILD),
        C(WS_MINIMIZE),
        C(WS_VISIBLE),
        C(WS_DISABLED),
        C(WS_CLIPSIBLINGS),
        C(WS_CLIPCHILDREN),
        C(WS_MAXIMIZE),
        C(WS_CAPTION),
        C(WS_BORDER),
        C(WS_DLGFRAME),
        C(WS_VSCROLL),
        C(WS_HSCROLL),
        C(WS_SYSMENU),
        C(WS_THICKFRAME),
        C(WS_GROUP),
        C(WS_TABSTOP),
        C(WS_MINIMIZEBOX),
        C(WS_MAXIMIZEBOX),
        C(WS_OVERLAPPEDWINDOW),
        C(WS_POPUPWINDOW),
        C(WS_SIZEBOX),
        C(WS_EX_DLGMODALFRAME),
        C(WS_EX_NOPARENTNOTIFY),
        C(WS_EX_TOPMOST),
        C(WS_EX_TRANSPARENT),
        C(WS_EX_TOOLWINDOW),
        C(WS_EX_WINDOWEDGE),
        C(WS_EX_CLIENTEDGE),
        C(WS_EX_CONTEXTHELP),
        C(WS_EX_CONTROLPARENT),
        C(WS_EX_STATICEDGE),
        C(WS_EX_APPWINDOW),
        C(DS_ABSALIGN),
        C(DS_SYSMODAL),
        C(DS_3DLOOK),
        C(DS_FIXEDSYS),
        C(DS_NOFAILCREATE),
        C(DS_LOCALEDIT),
        C(DS_SETFONT),
        C(DS_MODALFRAME),
        C(DS_NOIDLEMSG),
        C(DS_SETFOREGROUND),
        C(DS_CONTROL),
        C(DS_CENTER),
        C(DS_CENTERMOUSE),
        C(DS_CONTEXTHELP),
        C(BS_PUSHBUTTON),
        C(BS_DEFPUSHBUTTON),
        C(BS_CHECKBOX),
        C(BS_AUTOCHECKBOX),
        C(BS_RADIOBUTTON),
        C(BS_3STATE),
        C(BS_AUTO3STATE),
        C(BS_GROUPBOX),
        C(BS_AUTORADIOBUTTON),
        C(BS_OWNERDRAW),
        C(BS_LEFTTEXT),
        C(BS_TEXT),
        C(BS_ICON),
        C(BS_BITMAP),
        C(BS_LEFT),
        C(BS_RIGHT),
        C(BS_CENTER),
        C(BS_TOP),
        C(BS_BOTTOM),
        C(BS_VCENTER),
        C(BS_PUSHLIKE),
        C(BS_MULTILINE),
        C(BS_NOTIFY),
        C(BS_FLAT),
        C(SS_LEFT),
        C(SS_CENTER),
        C(SS_RIGHT),
        C(SS_ICON),
        C(SS_BLACKRECT),
        C(SS_GRAYRECT),
        C(SS_WHITERECT),
        C(SS_BLACKFRAME),
        C(SS_GRAYFRAME),
        C(SS_WHITEFRAME),
        C(SS_SIMPLE),
        C(SS_LEFTNOWORDWRAP),
        C(SS_OWNERDRAW),
        C(SS_BITMAP),
        C(SS_ETCHEDHORZ),
        C(SS_ETCHEDVERT),
        C(SS_ETCHEDFRAME),
        C(SS_NOPREFIX),
        C(SS_NOTIFY),
        C(SS_CENTERIMAGE),
        C(SS_RIGHTJUST),
        C(SS_REALSIZEIMAGE),
        C(SS_SUNKEN),
        C(ES_LEFT),
        C(ES_CENTER),
        C(ES_RIGHT),
        C(ES_MULTILINE),
        C(ES_UPPERCASE),
        C(ES_LOWERCASE),
        C(ES_PASSWORD),
        C(ES_AUTOVSCROLL),
        C(ES_AUTOHSCROLL),
        C(ES_NOHIDESEL),
        C(ES_OEMCONVERT),
        C(ES_READONLY),
        C(ES_WANTRETURN),
        C(ES_NUMBER),
        C(LBS_NOTIFY),
        C(LBS_SORT),
        C(LBS_NOREDRAW),
        C(LBS_MULTIPLESEL),
        C(LBS_OWNERDRAWFIXED),
        C(LBS_OWNERDRAWVARIABLE),
        C(LBS_HASSTRINGS),
        C(LBS_USETABSTOPS),
        C(LBS_NOINTEGRALHEIGHT),
        C(LBS_MULTICOLUMN),
        C(LBS_WANTKEYBOARDINPUT),
        C(LBS_EXTENDEDSEL),
        C(LBS_DISABLENOSCROLL),
        C(LBS_NODATA),
        C(LBS_NOSEL),
        C(LBS_STANDARD),
        C(CBS_SIMPLE),
        C(CBS_DROPDOWN),
        C(CBS_DROPDOWNLIST),
        C(CBS_OWNERDRAWFIXED),
        C(CBS_OWNERDRAWVARIABLE),
        C(CBS_AUTOHSCROLL),
        C(CBS_OEMCONVERT),
        C(CBS_SORT),
        C(CBS_HASSTRINGS),
        C(CBS_NOINTEGRALHEIGHT),
        C(CBS_DISABLENOSCROLL),
        C(CBS_UPPERCASE),
        C(CBS_LOWERCASE),
        C(SBS_HORZ),
        C(SBS_VERT),
        C(SBS_SIZEBOX),
        C(SBS_SIZEGRIP),
        C(TBS_AUTOTICKS),
        C(TBS_VERT),
        C(TBS_HORZ),
        C(TBS_TOP),
        C(TBS_BOTTOM),
        C(TBS_LEFT),
        C(TBS_RIGHT),
        C(TBS_BOTH),
        C(TBS_NOTICKS),
        C(TBS_ENABLESELRANGE),
        C(TBS_FIXEDLENGTH),
        C(TBS_NOTHUMB),
        C(TBS_TOOLTIPS),
        C(UDS_WRAP),
        C(UDS_SETBUDDYINT),
        C(UDS_ALIGNRIGHT),
        C(UDS_ALIGNLEFT),
        C(UDS_AUTOBUDDY),
        C(UDS_ARROWKEYS),
        C(UDS_HORZ),
        C(UDS_NOTHOUSANDS),
        C(UDS_HOTTRACK),
        C(TCS_TABS),
        C(TCS_BOTTOM),
        C(TCS_BUTTONS),
        C(TCS_MULTILINE),
        C(TCS_FIXEDWIDTH),
        C(TCS_TOOLTIPS),
        C(TCS_FOCUSNEVER),
        C(TVS_HASBUTTONS),
        C(TVS_HASLINES),
        C(TVS_LINESATROOT),
        C(TVS_EDITLABELS),
        C(TVS_DISABLEDRAGDROP),
        C(TVS_SHOWSELALWAYS),
        C(TVS_NOTOOLTIPS),
        C(TVS_CHECKBOXES),
        C(TVS_TRACKSELECT),
        C(TVS_SINGLEEXPAND),
        C(TVS_FULLROWSELECT),
        C(PBS_SMOOTH),
        C(PBS_VERTICAL),
        C(TTS_ALWAYSTIP),
        C(TTS_NOPREFIX),
        C(IDOK),
        C(IDCANCEL),
        C(IDABORT),
        C(IDRETRY),
        C(IDIGNORE),
        C(IDYES),
        C(IDNO),
        C(IDCLOSE),
        C(IDHELP),
#undef C
        {"IDC_STATIC", -1},
        {"VS_FF_DEBUG", 1},
        {"VS_FF_PRERELEASE", 2},
        {"VS_FF_PATCHED", 4},
        {"VS_FF_PRIVATEBUILD", 8},
        {"VS_FF_SPECIALBUILD", 0x20},
        {"VS_FFI_FILEFLAGSMASK", 0x3F},
        {"VOS_NT_WINDOWS32", 0x40004},
        {"VOS__WINDOWS32", 4},
        {"VFT_APP", 1},
        {"VFT_DLL", 2},
        {"VFT2_UNKNOWN", 0},
    };
    return table;
}

// ---- text ------------------------------------------------------------------
// UTF-8 to Windows-1252; a character the code page lacks is an error.
std::string toCp1252(const std::string& utf8, const std::string& where)
{
    static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            throw CompileError(where + ": invalid UTF-8 in text");
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= utf8.size())
                throw CompileError(where + ": truncated UTF-8 in text");
            unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80)
                throw CompileError(where + ": invalid UTF-8 in text");
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += 1 + extra;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k)
            if (high[k] == cp && cp != 0)
                found = k;
        if (found < 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, ": character U+%04X has no Windows-1252 form", cp);
            throw CompileError(where + buf);
        }
        out.push_back(static_cast<char>(0x80 + found));
    }
    return out;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CompileError("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string dirOf(const std::string& path)
{
    size_t s = path.rfind('/');
    return s == std::string::npos ? std::string(".") : path.substr(0, s);
}

bool fileExists(const std::string& p)
{
    std::ifstream in(p);
    return static_cast<bool>(in);
}

// ---- tokens ----------------------------------------------------------------
enum class Tok { End, Ident, Number, String, Punct };
struct Token {
    Tok kind = Tok::End;
    std::string text;
    long long value = 0;
    std::string file;
    int line = 0;
    std::string where() const { return file + ":" + std::to_string(line); }
};

class Compiler {
  public:
    std::vector<std::string> includeDirs;
    std::set<std::string> dependencies;

    void compileScript(const std::string& path)
    {
        std::vector<Token> toks;
        preprocess(path, toks, 0);
        toks_ = std::move(toks);
        pos_ = 0;
        while (peek().kind != Tok::End)
            statement();
    }
    std::string emit() const;

  private:
    struct Resource {
        bool typeIsNum = true;
        long long typeNum = 0;
        std::string typeName;
        bool nameIsNum = true;
        long long nameNum = 0;
        std::string nameStr;
        std::vector<uint8_t> data;
        std::string where;
    };
    std::vector<Resource> resources_;
    std::map<std::string, std::string> defines_;  // name -> replacement text
    std::vector<Token> toks_;
    size_t pos_ = 0;

    // -- preprocessing: #include, #define and conditionals; headers only contribute their #defines
    void preprocess(const std::string& path, std::vector<Token>& out, int depth)
    {
        if (depth > 16)
            throw CompileError(path + ": includes nested too deeply");
        dependencies.insert(path);
        std::string src = readFile(path);
        bool isHeader =
            path.size() > 2 && (path.substr(path.size() - 2) == ".h" || path.substr(path.size() - 4) == ".hpp");
        std::vector<bool> active{true};
        std::istringstream lines(src);
        std::string line;
        int lineNo = 0;
        std::string pending;  // joined continuation lines
        while (std::getline(lines, line)) {
            ++lineNo;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line[first] == '#') {
                std::istringstream d(line.substr(first + 1));
                std::string directive;
                d >> directive;
                std::string rest;
                std::getline(d, rest);
                size_t rs = rest.find_first_not_of(" \t");
                rest = rs == std::string::npos ? "" : rest.substr(rs);
                std::string where = path + ":" + std::to_string(lineNo);
                if (directive == "ifdef" || directive == "ifndef") {
                    std::string name = rest.substr(0, rest.find_first_of(" \t"));
                    bool def = defines_.count(name) > 0;
                    active.push_back(active.back() && (directive == "ifdef" ? def : !def));
                } else if (directive == "if") {
                    active.push_back(active.back() && rest != "0");
                } else if (directive == "else") {
                    if (active.size() < 2)
                        throw CompileError(where + ": #else without #if");
                    bool parent = active[active.size() - 2];
                    active.back() = parent && !active.back();
                } else if (directive == "endif") {
                    if (active.size() < 2)
                        throw CompileError(where + ": #endif without #if");
                    active.pop_back();
                } else if (!active.back()) {
                    continue;
                } else if (directive == "define") {
                    std::string name = rest.substr(0, rest.find_first_of(" \t("));
                    std::string value = name.size() < rest.size() ? rest.substr(name.size()) : "";
                    size_t c = value.find("//");
                    if (c != std::string::npos)
                        value = value.substr(0, c);
                    defines_[name] = value;
                } else if (directive == "undef") {
                    defines_.erase(rest.substr(0, rest.find_first_of(" \t")));
                } else if (directive == "include") {
                    if (rest.size() < 2)
                        throw CompileError(where + ": bad #include");
                    std::string name = rest.substr(1, rest.find_first_of("\">", 1) - 1);
                    out.reserve(out.size());
                    preprocess(findInclude(name, dirOf(path), where), out, depth + 1);
                }
                // #pragma and anything else: nothing to do
                continue;
            }
            if (!active.back() || isHeader)
                continue;
            tokenizeLine(line, path, lineNo, out);
        }
        if (active.size() != 1)
            throw CompileError(path + ": missing #endif");
    }

    std::string findInclude(const std::string& name, const std::string& fromDir, const std::string& where)
    {
        if (!name.empty() && name[0] == '/')
            return name;
        if (fileExists(fromDir + "/" + name))
            return fromDir + "/" + name;
        for (const auto& d : includeDirs)
            if (fileExists(d + "/" + name))
                return d + "/" + name;
        throw CompileError(where + ": cannot find include \"" + name + "\"");
    }

    void tokenizeLine(const std::string& line, const std::string& file, int lineNo, std::vector<Token>& out)
    {
        size_t i = 0;
        std::string where = file + ":" + std::to_string(lineNo);
        while (i < line.size()) {
            char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (c == '/' && i + 1 < line.size() && line[i + 1] == '/')
                break;
            if (c == ';')
                break;  // classic comment form
            Token t;
            t.file = file;
            t.line = lineNo;
            if (c == '"') {
                std::string s;
                ++i;
                for (;;) {
                    if (i >= line.size())
                        throw CompileError(where + ": unterminated string");
                    char d = line[i++];
                    if (d == '"') {
                        if (i < line.size() && line[i] == '"') {  // "" is a quote
                            s.push_back('"');
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (d == '\\' && i < line.size()) {
                        char e = line[i++];
                        switch (e) {
                        case 't': s.push_back('\t'); break;
                        case 'n': s.push_back('\n'); break;
                        case 'r': s.push_back('\r'); break;
                        case 'a': s.push_back('\b'); break;  // right-aligned menu text marker
                        case '\\': s.push_back('\\'); break;
                        case '"': s.push_back('"'); break;
                        case '0': s.push_back('\0'); break;
                        case 'x': {
                            int v = 0, k = 0;
                            while (k < 2 && i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) {
                                v = v * 16 + std::stoi(std::string(1, line[i]), nullptr, 16);
                                ++i;
                                ++k;
                            }
                            s.push_back(static_cast<char>(v));
                            break;
                        }
                        default:
                            s.push_back('\\');
                            s.push_back(e);
                            break;
                        }
                        continue;
                    }
                    s.push_back(d);
                }
                t.kind = Tok::String;
                t.text = s;
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                size_t j = i;
                while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j])))
                    ++j;
                std::string num = line.substr(i, j - i);
                i = j;
                while (!num.empty() &&
                       (num.back() == 'L' || num.back() == 'l' || num.back() == 'U' || num.back() == 'u'))
                    num.pop_back();
                char* end = nullptr;
                t.value = std::strtoll(num.c_str(), &end, 0);
                if (end == num.c_str() || *end)
                    throw CompileError(where + ": bad number " + num);
                t.kind = Tok::Number;
                t.text = num;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
                size_t j = i;
                while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_'))
                    ++j;
                t.kind = Tok::Ident;
                t.text = line.substr(i, j - i);
                i = j;
            } else if (std::strchr(",|()+-~{}&*", c)) {
                t.kind = Tok::Punct;
                t.text = std::string(1, c);
                ++i;
            } else {
                throw CompileError(where + ": unexpected character '" + std::string(1, c) + "'");
            }
            out.push_back(t);
        }
    }

    // -- token stream
    const Token& peek(size_t ahead = 0) const
    {
        static const Token end;
        return pos_ + ahead < toks_.size() ? toks_[pos_ + ahead] : end;
    }
    Token next()
    {
        if (pos_ >= toks_.size()) {
            Token t;
            t.file = toks_.empty() ? "" : toks_.back().file;
            t.line = toks_.empty() ? 0 : toks_.back().line;
            throw CompileError(t.where() + ": unexpected end of script");
        }
        return toks_[pos_++];
    }
    bool isIdent(const Token& t, const char* word) const
    {
        return t.kind == Tok::Ident && strcasecmp(t.text.c_str(), word) == 0;
    }
    bool isPunct(const Token& t, const char* p) const { return t.kind == Tok::Punct && t.text == p; }
    bool acceptComma()
    {
        if (isPunct(peek(), ",")) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expectBegin()
    {
        Token t = next();
        if (!(isIdent(t, "BEGIN") || isPunct(t, "{")))
            throw CompileError(t.where() + ": expected BEGIN");
    }
    bool atEnd() const { return isIdent(peek(), "END") || isPunct(peek(), "}"); }
    std::string expectString()
    {
        Token t = next();
        if (t.kind != Tok::String)
            throw CompileError(t.where() + ": expected a quoted text");
        return t.text;
    }

    // -- expressions: numbers and constants joined by | + - & and unary - ~ NOT
    long long constantValue(const Token& t, int depth = 0)
    {
        auto d = defines_.find(t.text);
        if (d != defines_.end()) {
            if (depth > 16)
                throw CompileError(t.where() + ": constant " + t.text + " defined in terms of itself");
            std::vector<Token> sub;
            tokenizeLine(d->second, t.file, t.line, sub);
            std::vector<Token> saved;
            saved.swap(toks_);
            size_t savedPos = pos_;
            toks_ = sub;
            pos_ = 0;
            long long v = 0;
            try {
                v = expression(depth + 1);
            } catch (...) {
                toks_.swap(saved);
                pos_ = savedPos;
                throw;
            }
            bool leftover = pos_ < toks_.size();
            toks_.swap(saved);
            pos_ = savedPos;
            if (leftover)
                throw CompileError(t.where() + ": constant " + t.text + " is not a number");
            return v;
        }
        auto b = builtinConstants().find(t.text);
        if (b != builtinConstants().end())
            return b->second;
        throw CompileError(t.where() + ": unknown constant " + t.text);
    }
    long long primary(int depth)
    {
        Token t = next();
        if (t.kind == Tok::Number)
            return t.value;
        if (isPunct(t, "(")) {
            long long v = expression(depth);
            Token c = next();
            if (!isPunct(c, ")"))
                throw CompileError(c.where() + ": expected )");
            return v;
        }
        if (isPunct(t, "-"))
            return -primary(depth);
        if (isPunct(t, "~"))
            return ~primary(depth);
        if (t.kind == Tok::Ident)
            return constantValue(t, depth);
        throw CompileError(t.where() + ": expected a number");
    }
    long long expression(int depth = 0)
    {
        long long v = primary(depth);
        for (;;) {
            const Token& t = peek();
            if (isPunct(t, "|")) {
                ++pos_;
                v |= primary(depth);
            } else if (isPunct(t, "+")) {
                ++pos_;
                v += primary(depth);
            } else if (isPunct(t, "-")) {
                ++pos_;
                v -= primary(depth);
            } else if (isPunct(t, "&")) {
                ++pos_;
                v &= primary(depth);
            } else if (isPunct(t, "*")) {
                ++pos_;
                v *= primary(depth);
            } else {
                return v;
            }
        }
    }
    // Styles start from the statement's defaults; "NOT X" removes bits.
    uint32_t styleExpression(uint32_t base)
    {
        uint32_t v = base;
        bool firstTerm = true;
        for (;;) {
            bool negate = false;
            if (isIdent(peek(), "NOT")) {
                ++pos_;
                negate = true;
            }
            uint32_t term = static_cast<uint32_t>(primary(0));
            if (negate)
                v &= ~term;
            else
                v |= term;
            (void)firstTerm;
            firstTerm = false;
            if (isPunct(peek(), "|")) {
                ++pos_;
                continue;
            }
            return v;
        }
    }
    int intArg() { return static_cast<int>(expression()); }

    // -- statements
    void addResource(Resource r)
    {
        for (const auto& o : resources_) {
            bool sameType =
                o.typeIsNum == r.typeIsNum && (r.typeIsNum ? o.typeNum == r.typeNum : o.typeName == r.typeName);
            bool sameName =
                o.nameIsNum == r.nameIsNum && (r.nameIsNum ? o.nameNum == r.nameNum : o.nameStr == r.nameStr);
            if (sameType && sameName) {
                std::string what = r.nameIsNum ? std::to_string(r.nameNum) : r.nameStr;
                throw CompileError(r.where + ": duplicate " + typeLabel(r) + " id " + what + " (first defined at " +
                                   o.where + ")");
            }
        }
        resources_.push_back(std::move(r));
    }
    static std::string typeLabel(const Resource& r)
    {
        if (!r.typeIsNum)
            return r.typeName;
        switch (r.typeNum) {
        case 1: return "CURSOR";
        case 2: return "BITMAP";
        case 3: return "ICON";
        case 4: return "MENU";
        case 5: return "DIALOG";
        case 6: return "STRING";
        case 10: return "RCDATA";
        case 16: return "VERSIONINFO";
        default: return "resource type " + std::to_string(r.typeNum);
        }
    }

    // A resource name: a number, a constant, or a bare/quoted name kept in upper case.
    void resourceName(const Token& t, Resource& r)
    {
        r.where = t.where();
        if (t.kind == Tok::Number) {
            r.nameNum = t.value;
            return;
        }
        if (t.kind == Tok::Ident && (defines_.count(t.text) || builtinConstants().count(t.text))) {
            r.nameNum = constantValue(t);
            return;
        }
        if (t.kind == Tok::Ident || t.kind == Tok::String) {
            r.nameIsNum = false;
            r.nameStr = t.text;
            for (auto& ch : r.nameStr)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            return;
        }
        throw CompileError(t.where() + ": expected a resource name");
    }
    void checkOrdinal(const Resource& r)
    {
        if (r.nameIsNum && (r.nameNum < 0 || r.nameNum > 0xFFFF))
            throw CompileError(r.where + ": resource id " + std::to_string(r.nameNum) + " is outside 0..65535");
    }

    void statement()
    {
        Token first = next();
        if (isIdent(first, "STRINGTABLE")) {
            stringTable();
            return;
        }
        if (isIdent(first, "LANGUAGE")) {  // accepted and ignored: one language per script
            expression();
            acceptComma();
            expression();
            return;
        }
        Token kind = next();
        Resource r;
        resourceName(first, r);
        checkOrdinal(r);
        if (isIdent(kind, "DIALOG") || isIdent(kind, "DIALOGEX")) {
            r.typeNum = 5;
            dialog(r, isIdent(kind, "DIALOGEX"));
        } else if (isIdent(kind, "MENU") || isIdent(kind, "MENUEX")) {
            r.typeNum = 4;
            skipOptions();
            vres::Writer w;
            menuItems(w);
            r.data = std::move(w.bytes);
        } else if (isIdent(kind, "BITMAP")) {
            r.typeNum = 2;
            r.data = bitmapFile(fileArg(kind));
        } else if (isIdent(kind, "CURSOR") || isIdent(kind, "ICON")) {
            r.typeNum = isIdent(kind, "CURSOR") ? 1 : 3;
            std::string path = fileArg(kind);
            int hx = 0, hy = 0;
            if (acceptComma()) {
                hx = intArg();
                if (!acceptComma())
                    throw CompileError(kind.where() + ": expected the hot spot's y");
                hy = intArg();
            }
            std::string bytes = readFile(path);
            bool png = bytes.size() > 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
            bool bmp = bytes.size() > 54 && bytes[0] == 'B' && bytes[1] == 'M';
            if (!png && !bmp)
                throw CompileError(kind.where() + ": " + path + " is neither a BMP nor a PNG file");
            vres::Writer w;
            w.u16(static_cast<unsigned>(hx));
            w.u16(static_cast<unsigned>(hy));
            w.bytes.insert(w.bytes.end(), bytes.begin(), bytes.end());
            r.data = std::move(w.bytes);
        } else if (isIdent(kind, "VERSIONINFO")) {
            r.typeNum = 16;
            versionInfo(r);
        } else if (isIdent(kind, "RCDATA") || kind.kind == Tok::Number ||
                   (kind.kind == Tok::Ident && (defines_.count(kind.text) || builtinConstants().count(kind.text)))) {
            r.typeNum = isIdent(kind, "RCDATA") ? 10 : (kind.kind == Tok::Number ? kind.value : constantValue(kind));
            std::string bytes = readFile(fileArg(kind));
            r.data.assign(bytes.begin(), bytes.end());
        } else if (kind.kind == Tok::Ident) {
            r.typeIsNum = false;
            r.typeName = kind.text;
            for (auto& ch : r.typeName)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            std::string bytes = readFile(fileArg(kind));
            r.data.assign(bytes.begin(), bytes.end());
        } else {
            throw CompileError(kind.where() + ": expected a resource type");
        }
        addResource(std::move(r));
    }

    void skipOptions()
    {
        // Memory options of old scripts (DISCARDABLE, PRELOAD ...) mean nothing here.
        while (peek().kind == Tok::Ident && !isIdent(peek(), "BEGIN")) {
            static const char* opts[] = {"DISCARDABLE", "PRELOAD", "LOADONCALL", "MOVEABLE", "FIXED", "PURE", "IMPURE"};
            bool known = false;
            for (const char* o : opts)
                known = known || isIdent(peek(), o);
            if (!known)
                return;
            ++pos_;
        }
    }

    std::string fileArg(const Token& at)
    {
        skipOptions();
        Token t = next();
        if (t.kind != Tok::String)
            throw CompileError(t.where() + ": expected a file name");
        std::string dir = dirOf(at.file);
        std::string path = t.text[0] == '/' ? t.text : dir + "/" + t.text;
        if (!fileExists(path)) {
            bool found = false;
            for (const auto& d : includeDirs)
                if (!found && fileExists(d + "/" + t.text)) {
                    path = d + "/" + t.text;
                    found = true;
                }
            if (!found)
                throw CompileError(t.where() + ": cannot find " + t.text);
        }
        dependencies.insert(path);
        return path;
    }

    std::vector<uint8_t> bitmapFile(const std::string& path)
    {
        std::string b = readFile(path);
        auto le32 = [&](size_t o) {
            return static_cast<uint32_t>(static_cast<uint8_t>(b[o])) |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[o + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[o + 2])) << 16 |
                   static_cast<uint32_t>(static_cast<uint8_t>(b[o + 3])) << 24;
        };
        if (b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M')
            throw CompileError(path + ": not a BMP file");
        uint32_t headerSize = le32(14);
        uint32_t bitsOffset = le32(10);
        if (headerSize < 40 || bitsOffset < 14 + headerSize || bitsOffset > b.size())
            throw CompileError(path + ": damaged BMP header");
        return std::vector<uint8_t>(b.begin() + 14, b.end());
    }

    void stringTable()
    {
        skipOptions();
        expectBegin();
        while (!atEnd()) {
            Token at = peek();
            long long id = expression();
            acceptComma();
            std::string text = toCp1252(expectString(), at.where());
            while (peek().kind == Tok::String)
                text += toCp1252(next().text, at.where());  // adjacent strings join
            Resource r;
            r.typeNum = 6;
            r.nameNum = id;
            r.where = at.where();
            checkOrdinal(r);
            r.data.assign(text.begin(), text.end());
            addResource(std::move(r));
        }
        next();
    }

    void menuItems(vres::Writer& w)
    {
        expectBegin();
        vres::Writer items;
        unsigned count = 0;
        while (!atEnd()) {
            Token t = next();
            ++count;
            if (isIdent(t, "MENUITEM")) {
                if (isIdent(peek(), "SEPARATOR")) {
                    ++pos_;
                    items.u16(MF_SEPARATOR);
                    items.u32(0);
                    items.str("");
                    continue;
                }
                std::string text = toCp1252(expectString(), t.where());
                if (!acceptComma())
                    throw CompileError(t.where() + ": expected the item's id");
                uint32_t id = static_cast<uint32_t>(expression());
                unsigned flags = menuOptions();
                items.u16(flags);
                items.u32(id);
                items.str(text);
            } else if (isIdent(t, "POPUP")) {
                std::string text = toCp1252(expectString(), t.where());
                unsigned flags = menuOptions() | MF_POPUP;
                items.u16(flags);
                items.u32(0);
                items.str(text);
                menuItems(items);
            } else {
                throw CompileError(t.where() + ": expected MENUITEM or POPUP");
            }
        }
        next();
        w.u16(count);
        w.bytes.insert(w.bytes.end(), items.bytes.begin(), items.bytes.end());
    }
    unsigned menuOptions()
    {
        unsigned flags = 0;
        for (;;) {
            if (!acceptComma() && peek().kind != Tok::Ident)
                return flags;
            const Token& t = peek();
            if (isIdent(t, "CHECKED"))
                flags |= MF_CHECKED;
            else if (isIdent(t, "GRAYED"))
                flags |= MF_GRAYED;
            else if (isIdent(t, "INACTIVE"))
                flags |= MF_DISABLED;
            else if (isIdent(t, "MENUBARBREAK"))
                flags |= MF_MENUBARBREAK;
            else if (isIdent(t, "MENUBREAK"))
                flags |= MF_MENUBREAK;
            else if (isIdent(t, "HELP"))
                flags |= MF_HELP;
            else
                return flags;
            ++pos_;
        }
    }

    void dialog(Resource& r, bool ex)
    {
        skipOptions();
        int x = intArg();
        acceptComma();
        int y = intArg();
        acceptComma();
        int cx = intArg();
        acceptComma();
        int cy = intArg();
        if (ex && acceptComma())
            intArg();  // help id
        uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU, exStyle = 0;
        bool styleGiven = false;
        std::string caption, face, cls;
        std::string menuName;
        long long menuOrd = -1;
        int pointSize = 0, weight = 0, italic = 0, charset = 1;
        for (;;) {
            const Token& t = peek();
            if (isIdent(t, "STYLE")) {
                ++pos_;
                style = styleExpression(0);
                styleGiven = true;
            } else if (isIdent(t, "EXSTYLE")) {
                ++pos_;
                exStyle = styleExpression(0);
            } else if (isIdent(t, "CAPTION")) {
                ++pos_;
                caption = toCp1252(expectString(), t.where());
            } else if (isIdent(t, "CLASS")) {
                ++pos_;
                cls = toCp1252(expectString(), t.where());
            } else if (isIdent(t, "FONT")) {
                Token at = next();
                pointSize = intArg();
                acceptComma();
                face = toCp1252(expectString(), at.where());
                if (acceptComma()) {
                    weight = intArg();
                    if (acceptComma()) {
                        italic = intArg();
                        if (acceptComma())
                            charset = intArg();
                    }
                }
            } else if (isIdent(t, "MENU")) {
                ++pos_;
                Token m = next();
                Resource tmp;
                resourceName(m, tmp);
                if (tmp.nameIsNum)
                    menuOrd = tmp.nameNum;
                else
                    menuName = tmp.nameStr;
            } else if (isIdent(t, "CHARACTERISTICS") || isIdent(t, "VERSION") || isIdent(t, "LANGUAGE")) {
                ++pos_;
                expression();
                if (acceptComma())
                    expression();
            } else {
                break;
            }
        }
        if (!styleGiven && !caption.empty())
            style |= WS_CAPTION;
        if (pointSize)
            style |= DS_SETFONT;
        vres::Writer w;
        w.u32(style);
        w.u32(exStyle);
        for (int v : {x, y, cx, cy})
            w.u16(static_cast<unsigned>(v) & 0xffff);
        w.u16(static_cast<unsigned>(pointSize));
        w.u16(static_cast<unsigned>(weight));
        w.u8(static_cast<unsigned>(italic));
        w.u8(static_cast<unsigned>(charset));
        w.str(face);
        w.str(caption);
        if (menuOrd >= 0) {
            w.u8(vres::kOrdinal);
            w.u16(static_cast<unsigned>(menuOrd));
        } else {
            w.u8(vres::kName);
            w.str(menuName);
        }
        w.str(cls);
        expectBegin();
        vres::Writer items;
        unsigned count = 0;
        std::set<long long> ids;
        while (!atEnd()) {
            control(items, ids);
            ++count;
        }
        next();
        w.u16(count);
        w.bytes.insert(w.bytes.end(), items.bytes.begin(), items.bytes.end());
        r.data = std::move(w.bytes);
    }

    void control(vres::Writer& w, std::set<long long>& ids)
    {
        Token t = next();
        if (t.kind != Tok::Ident)
            throw CompileError(t.where() + ": expected a control");
        std::string kw = t.text;
        for (auto& ch : kw)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        struct Kind {
            const char* word;
            const char* cls;
            uint32_t style;
            bool hasText;
        };
        static const Kind kinds[] = {
            {"LTEXT", "STATIC", SS_LEFT | WS_GROUP, true},
            {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP, true},
            {"CTEXT", "STATIC", SS_CENTER | WS_GROUP, true},
            {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP, true},
            {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
            {"CHECKBOX", "BUTTON", BS_CHECKBOX | WS_TABSTOP, true},
            {"AUTOCHECKBOX", "BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, true},
            {"STATE3", "BUTTON", BS_3STATE | WS_TABSTOP, true},
            {"AUTO3STATE", "BUTTON", BS_AUTO3STATE | WS_TABSTOP, true},
            {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON, true},
            {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON, true},
            {"GROUPBOX", "BUTTON", BS_GROUPBOX, true},
            {"EDITTEXT", "EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
            {"COMBOBOX", "COMBOBOX", CBS_SIMPLE | WS_TABSTOP, false},
            {"LISTBOX", "LISTBOX", LBS_NOTIFY | WS_BORDER, false},
            {"SCROLLBAR", "SCROLLBAR", SBS_HORZ, false},
        };
        std::string cls, text;
        long long textOrd = -1;
        uint32_t style = WS_CHILD | WS_VISIBLE, exStyle = 0;
        long long id;
        int x, y, cx = 0, cy = 0;
        auto sep = [&]() {
            if (!acceptComma())
                throw CompileError(peek().where() + ": expected ,");
        };
        if (kw == "CONTROL") {
            Token tt = next();
            if (tt.kind == Tok::String)
                text = toCp1252(tt.text, tt.where());
            else {
                --pos_;
                textOrd = expression();
            }
            sep();
            id = expression();
            sep();
            Token c = next();
            if (c.kind == Tok::String)
                cls = c.text;
            else
                throw CompileError(c.where() + ": expected the control's class name");
            sep();
            style = styleExpression(style);
            sep();
            x = intArg();
            sep();
            y = intArg();
            sep();
            cx = intArg();
            sep();
            cy = intArg();
            if (acceptComma())
                exStyle = styleExpression(0);
        } else if (kw == "ICON") {
            Token tt = next();
            if (tt.kind == Tok::String)
                text = tt.text;
            else if (tt.kind == Tok::Number)
                textOrd = tt.value;
            else if (defines_.count(tt.text))
                textOrd = constantValue(tt);
            else
                text = tt.text;
            for (auto& ch : text)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            sep();
            id = expression();
            sep();
            x = intArg();
            sep();
            y = intArg();
            cls = "STATIC";
            style |= SS_ICON;
            if (acceptComma()) {
                cx = intArg();
                sep();
                cy = intArg();
                if (acceptComma())
                    style = styleExpression(style);
                if (acceptComma())
                    exStyle = styleExpression(0);
            }
        } else {
            const Kind* k = nullptr;
            for (const auto& kk : kinds)
                if (kw == kk.word)
                    k = &kk;
            if (!k)
                throw CompileError(t.where() + ": unknown control " + t.text);
            cls = k->cls;
            style |= k->style;
            if (k->hasText) {
                text = toCp1252(expectString(), t.where());
                sep();
            }
            id = expression();
            sep();
            x = intArg();
            sep();
            y = intArg();
            sep();
            cx = intArg();
            sep();
            cy = intArg();
            if (acceptComma())
                style = styleExpression(style);
            if (acceptComma())
                exStyle = styleExpression(0);
        }
        if (id != -1 && id != 0xFFFF) {
            if (!ids.insert(id).second)
                throw CompileError(t.where() + ": duplicate control id " + std::to_string(id) + " in this dialog");
        }
        w.u32(style);
        w.u32(exStyle);
        for (int v : {x, y, cx, cy})
            w.u16(static_cast<unsigned>(v) & 0xffff);
        w.u32(static_cast<uint32_t>(id));
        w.str(cls);
        if (textOrd >= 0) {
            w.u8(vres::kOrdinal);
            w.u16(static_cast<unsigned>(textOrd));
        } else {
            w.u8(vres::kName);
            w.str(text);
        }
    }

    void versionInfo(Resource& r)
    {
        unsigned fileVer[4] = {0, 0, 0, 0}, prodVer[4] = {0, 0, 0, 0};
        for (;;) {
            const Token& t = peek();
            if (isIdent(t, "FILEVERSION") || isIdent(t, "PRODUCTVERSION")) {
                unsigned* v = isIdent(t, "FILEVERSION") ? fileVer : prodVer;
                ++pos_;
                for (int k = 0; k < 4; ++k) {
                    v[k] = static_cast<unsigned>(intArg());
                    if (k < 3 && !acceptComma())
                        break;
                }
            } else if (t.kind == Tok::Ident && !isIdent(t, "BEGIN")) {  // FILEFLAGS, FILEOS ...: kept out
                ++pos_;
                expression();
            } else {
                break;
            }
        }
        std::vector<std::pair<std::string, std::string>> values;
        versionBlock(values);
        vres::Writer w;
        for (unsigned v : fileVer)
            w.u16(v);
        for (unsigned v : prodVer)
            w.u16(v);
        w.u16(static_cast<unsigned>(values.size()));
        for (const auto& [k, v] : values) {
            w.str(k);
            w.str(v);
        }
        r.data = std::move(w.bytes);
    }
    void versionBlock(std::vector<std::pair<std::string, std::string>>& values)
    {
        expectBegin();
        while (!atEnd()) {
            Token t = next();
            if (isIdent(t, "BLOCK")) {
                expectString();
                versionBlock(values);
            } else if (isIdent(t, "VALUE")) {
                std::string key = toCp1252(expectString(), t.where());
                sep(t);
                if (peek().kind == Tok::String) {
                    values.emplace_back(key, toCp1252(next().text, t.where()));
                } else {
                    expression();  // numeric values (Translation) are not kept
                    while (acceptComma())
                        expression();
                }
            } else {
                throw CompileError(t.where() + ": expected BLOCK or VALUE");
            }
        }
        next();
    }
    void sep(const Token& t)
    {
        if (!acceptComma())
            throw CompileError(t.where() + ": expected ,");
    }
};

std::string Compiler::emit() const
{
    std::ostringstream o;
    o << "// Generated by vrc from the module's resource scripts; do not edit.\n"
         "#include \"platform/winctrl.h\"\n\nnamespace {\n\n";
    for (size_t i = 0; i < resources_.size(); ++i) {
        const auto& r = resources_[i];
        o << "const BYTE r" << i << "[] = {";
        for (size_t k = 0; k < r.data.size(); ++k) {
            if (k % 24 == 0)
                o << "\n   ";
            o << ' ' << static_cast<unsigned>(r.data[k]) << ',';
        }
        o << " 0};\n";  // a terminating zero past the counted size
    }
    o << "\nconst VRESOURCE kTable[] = {\n";
    for (size_t i = 0; i < resources_.size(); ++i) {
        const auto& r = resources_[i];
        o << "    {";
        if (r.typeIsNum)
            o << "MAKEINTRESOURCE(" << r.typeNum << ")";
        else
            o << '"' << r.typeName << '"';
        o << ", ";
        if (r.nameIsNum)
            o << "MAKEINTRESOURCE(" << r.nameNum << ")";
        else
            o << '"' << r.nameStr << '"';
        o << ", r" << i << ", " << r.data.size() << "},\n";
    }
    if (resources_.empty())
        o << "    {nullptr, nullptr, nullptr, 0},\n";
    o << "};\n\n"
         "struct Registration {\n"
         "    Registration() { Resources_RegisterModule(kTable, kTable, "
      << resources_.size()
      << "); }\n"
         "    ~Registration() { Resources_UnregisterModule(kTable); }\n"
         "} registration;\n\n"
         "}  // namespace\n";
    return o.str();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out, depfile;
    std::vector<std::string> scripts;
    Compiler c;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            out = argv[++i];
        else if (a == "-d" && i + 1 < argc)
            depfile = argv[++i];
        else if (a == "-I" && i + 1 < argc)
            c.includeDirs.push_back(argv[++i]);
        else
            scripts.push_back(a);
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: vrc -o out.cpp [-d out.d] [-I dir]... script.rc...\n");
        return 2;
    }
    try {
        for (const auto& s : scripts)
            c.compileScript(s);
    } catch (const CompileError& e) {
        std::fprintf(stderr, "vrc: error: %s\n", e.what());
        return 1;
    }
    std::string text = c.emit();
    std::ofstream f(out, std::ios::binary);
    f << text;
    if (!f) {
        std::fprintf(stderr, "vrc: error: cannot write %s\n", out.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        std::ofstream d(depfile);
        d << out << ":";
        for (const auto& dep : c.dependencies)
            d << " \\\n  " << dep;
        d << "\n";
    }
    return 0;
}
