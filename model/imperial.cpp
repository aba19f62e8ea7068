// Expression evaluator of the numeric fields. A recursive-descent parser over
// a counted text: it never reads past the end, bounds the nesting of
// parentheses (the only recursion) and reports the first fault with its
// offset. Powers are evaluated from a list, right to left, without recursion.
#include "model/imperial.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/metrics.h"
#include "model/variable.h"

namespace {

constexpr double kInch = 2.53991666;   // cm
constexpr double kFoot = 30.47899992;  // cm, 12 inches
constexpr double kDegree = 0.017453292519944444;
constexpr double kPi = 3.1415927410125732;  // pi as the program's floats hold it
constexpr unsigned char kPiSign = 0xB6;     // the pilcrow of Windows-1252
constexpr int kMaxDepth = 64;               // nested parentheses and function calls
constexpr size_t kMaxName = VAR_NAME_SIZE - 1;

enum Function { FN_SIN, FN_COS, FN_TAN, FN_ATAN, FN_SQR, FN_SQRT, FN_INT, FN_ROUND, FN_COUNT };
// Tried in this order: the first whose name begins the text and is followed by "(".
const char* const kFunctionNames[FN_COUNT] = {"SIN", "COS", "TAN", "ATAN", "SQR", "SQRT", "INT", "ROUND"};

// What a primary was: marks of feet and inches may follow only a plain value.
enum class Primary { Plain, Group };

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// Letters of Windows-1252: ASCII and the accented letters of the upper half.
bool IsLetter(int c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    if (c >= 0xC0 && c <= 0xFF)
        return c != 0xD7 && c != 0xF7;
    return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

bool IsIdentChar(int c) { return IsLetter(c) || IsDigit(c) || c == '_'; }

class Parser {
  public:
    Parser(const char* text, size_t len, Var** table, int* count, double base)
        : text_(reinterpret_cast<const unsigned char*>(text)), len_(len), table_(table), count_(count), b_(base)
    {
    }

    double Run()
    {
        SkipBlanks();
        if (AtEnd()) {
            Fail(IMPERIAL_EMPTY, 0);
            return 0.0;
        }
        double v = Statement();
        SkipBlanks();
        if (!AtEnd())
            Fail(IMPERIAL_TRAILING, pos_);
        return v;
    }

    ImperialFault fault{IMPERIAL_OK, 0};
    bool created = false;

  private:
    const unsigned char* text_;
    size_t len_;
    size_t pos_ = 0;
    Var** table_;
    int* count_;
    double b_;
    int depth_ = 0;
    int marks_ = 0;  // feet and inch marks read so far

    bool AtEnd() const { return pos_ >= len_; }
    int Peek(size_t k = 0) const { return pos_ + k < len_ ? text_[pos_ + k] : -1; }
    int PeekFolded(size_t k = 0) const { return Variable_FoldCase(Peek(k)); }
    void SkipBlanks()
    {
        while (pos_ < len_ && text_[pos_] == ' ')
            pos_++;
    }

    void Fail(ImperialErrorCode code, size_t at)
    {
        if (fault.code == IMPERIAL_OK)
            fault = {code, static_cast<int>(at)};
    }
    // A syntax fault: nothing after it can be understood, so the parse ends
    // there (every loop stops at the end of the text).
    double Abort(ImperialErrorCode code, size_t at)
    {
        Fail(code, at);
        pos_ = len_;
        return 0.0;
    }

    // Consumes `c` after optional blanks; leaves the position alone otherwise.
    bool Accept(int c)
    {
        size_t save = pos_;
        SkipBlanks();
        if (Peek() == c) {
            pos_++;
            return true;
        }
        pos_ = save;
        return false;
    }

    int VarCount() const { return table_ && count_ && *table_ ? *count_ : 0; }

    size_t IdentifierLength() const
    {
        size_t n = 0;
        while (pos_ + n < len_ && IsIdentChar(text_[pos_ + n]))
            n++;
        return n;
    }

    // statement: [identifier "="] sum
    double Statement()
    {
        if (++depth_ > kMaxDepth) {
            depth_--;
            return Abort(IMPERIAL_TOO_DEEP, pos_);
        }
        double v = 0.0;
        size_t save = pos_;
        SkipBlanks();
        bool assigned = false;
        if (IsLetter(Peek())) {
            size_t nameAt = pos_;
            size_t nameLen = IdentifierLength();
            pos_ += nameLen;
            SkipBlanks();
            if (Peek() == '=') {
                pos_++;
                assigned = true;
                v = Assignment(nameAt, nameLen);
            }
        }
        if (!assigned) {
            pos_ = save;
            v = Sum();
        }
        depth_--;
        return v;
    }

    double Assignment(size_t nameAt, size_t nameLen)
    {
        if (nameLen > kMaxName)
            return Abort(IMPERIAL_NAME_TOO_LONG, nameAt);
        const char* name = reinterpret_cast<const char*>(text_ + nameAt);
        int index = Variable_FindNoCase(table_ ? *table_ : nullptr, VarCount(), name, nameLen);
        if (index < 0) {
            char buffer[VAR_NAME_SIZE];
            memcpy(buffer, name, nameLen);
            buffer[nameLen] = '\0';
            if (!table_ || !count_ || !Variable_AddTo(table_, count_, buffer, 1.0f, VAR_SCOPE_MODEL))
                return Abort(IMPERIAL_NO_MEMORY, nameAt);
            index = *count_ - 1;
            created = true;
        }
        double v = Sum();
        // The table may have moved while the value was read (nested assignments).
        if (std::isfinite(v) && std::fabs(v) <= FLT_MAX)
            (*table_)[index].flValue = static_cast<float>(v);
        else
            Fail(IMPERIAL_OUT_OF_RANGE, nameAt);
        return v;
    }

    // sum: term { ("+" | "-") term }
    double Sum()
    {
        double v = Term();
        for (;;) {
            SkipBlanks();
            int c = Peek();
            if (c != '+' && c != '-')
                return v;
            pos_++;
            double r = Term();
            v = c == '+' ? v + r : v - r;
        }
    }

    // term: power { ("*" | "/") power }
    double Term()
    {
        double v = Power();
        for (;;) {
            SkipBlanks();
            int c = Peek();
            if (c == '*' && Peek(1) != '*') {
                pos_++;
                v *= Power();
            } else if (c == '/') {
                size_t at = pos_++;
                double r = Power();
                if (r == 0.0)
                    Fail(IMPERIAL_DIVIDE_BY_ZERO, at);
                else
                    v /= r;
            } else {
                return v;
            }
        }
    }

    bool AtPowerSign()
    {
        size_t save = pos_;
        SkipBlanks();
        if (Peek() == '*' && Peek(1) == '*')
            return true;
        pos_ = save;
        return false;
    }

    // power: factor ["**" power], right to left
    double Power()
    {
        SkipBlanks();
        size_t firstAt = pos_;
        double first = Factor();
        if (!AtPowerSign())
            return first;
        std::vector<std::pair<double, size_t>> chain{{first, firstAt}};
        do {
            pos_ += 2;
            SkipBlanks();
            size_t at = pos_;
            chain.emplace_back(Factor(), at);
        } while (AtPowerSign());
        double acc = chain.back().first;
        for (size_t i = chain.size() - 1; i-- > 0;) {
            double base = chain[i].first;
            if (base > 0.0)
                acc = std::exp2(acc * std::log2(base));
            else
                Fail(IMPERIAL_BAD_POWER, chain[i].second);
        }
        return acc;
    }

    // factor: ["+" | "-"] primary [feet and inches] [metric unit]
    double Factor()
    {
        SkipBlanks();
        bool negative = false;
        if (Peek() == '+' || Peek() == '-') {
            negative = Peek() == '-';
            pos_++;
            SkipBlanks();
        }
        int marksBefore = marks_;
        Primary kind = Primary::Group;
        bool whole = false;
        double v = PrimaryValue(kind, whole);
        if (kind == Primary::Plain)
            v = Marks(v, whole);
        // A mark inside the factor (or inside its parentheses) rules out a unit.
        if (marks_ == marksBefore)
            v = MetricUnit(v);
        return negative ? -v : v;
    }

    double PrimaryValue(Primary& kind, bool& whole)
    {
        size_t at = pos_;
        int c = Peek();
        if (IsLetter(c)) {
            for (int f = 0; f < FN_COUNT; f++) {
                size_t n = strlen(kFunctionNames[f]);
                size_t k = 0;
                while (k < n && PeekFolded(k) == kFunctionNames[f][k])
                    k++;
                if (k < n)
                    continue;
                size_t open = pos_ + n;
                while (open < len_ && text_[open] == ' ')
                    open++;
                if (open < len_ && text_[open] == '(') {
                    pos_ = open + 1;
                    double arg = Statement();
                    if (!Accept(')'))
                        return Abort(IMPERIAL_MISSING_PAREN, pos_);
                    return Apply(static_cast<Function>(f), arg, at);
                }
            }
            size_t n = IdentifierLength();
            if (n > kMaxName)
                return Abort(IMPERIAL_NAME_TOO_LONG, at);
            int index = Variable_FindNoCase(table_ ? *table_ : nullptr, VarCount(),
                                            reinterpret_cast<const char*>(text_ + at), n);
            if (index < 0)
                return Abort(IMPERIAL_UNKNOWN_VARIABLE, at);
            pos_ += n;
            kind = Primary::Plain;
            return (*table_)[index].flValue;
        }
        if (c == '(') {
            pos_++;
            double v = Statement();
            if (!Accept(')'))
                return Abort(IMPERIAL_MISSING_PAREN, pos_);
            return v;
        }
        if (c == '.' || c == ',') {
            if (!IsDigit(Peek(1)))
                return Abort(IMPERIAL_BAD_NUMBER, at);
            kind = Primary::Plain;
            return Number(whole);
        }
        if (c == kPiSign) {
            pos_++;
            kind = Primary::Plain;
            return kPi;
        }
        if (IsDigit(c)) {
            kind = Primary::Plain;
            return Number(whole);
        }
        return Abort(IMPERIAL_UNEXPECTED, at);
    }

    double Apply(Function f, double x, size_t at)
    {
        switch (f) {
        case FN_SIN: return std::sin(x * kDegree);
        case FN_COS: return std::cos(x * kDegree);
        case FN_TAN: return std::tan(x * kDegree);
        case FN_ATAN: return std::atan(x);
        case FN_SQR: return x * x;
        case FN_SQRT:
            if (x < 0.0) {
                Fail(IMPERIAL_BAD_ARGUMENT, at);
                return 0.0;
            }
            return std::sqrt(x);
        case FN_INT: return std::trunc(x);
        case FN_ROUND: return std::trunc(x + 0.5);
        case FN_COUNT: break;
        }
        return 0.0;
    }

    // digits [("." | ",") digits] [("e" | "E") [sign] digits]; either mark is
    // a decimal point. `whole` tells a number written without point or exponent.
    double Number(bool& whole)
    {
        size_t at = pos_;
        std::string digits = "0";  // so that ".5" converts like "0.5"
        while (IsDigit(Peek()))
            digits += static_cast<char>(text_[pos_++]);
        bool point = false, exponent = false;
        if (Peek() == '.' || Peek() == ',') {
            point = true;
            digits += '.';
            pos_++;
            while (IsDigit(Peek()))
                digits += static_cast<char>(text_[pos_++]);
        }
        // An exponent needs its sign or a digit right after the "e".
        if ((Peek() == 'e' || Peek() == 'E') && len_ - pos_ >= 2) {
            size_t k = 1;
            if (Peek(k) == '+' || Peek(k) == '-')
                k++;
            if (IsDigit(Peek(k))) {
                exponent = true;
                digits += 'e';
                if (k == 2)
                    digits += static_cast<char>(Peek(1));
                pos_ += k;
                while (IsDigit(Peek()))
                    digits += static_cast<char>(text_[pos_++]);
            }
        }
        whole = !point && !exponent;
        double v = 0.0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        (void)end;
        if (ec != std::errc()) {
            Fail(IMPERIAL_BAD_NUMBER, at);
            return 0.0;
        }
        return v;
    }

    // A run of digits as a whole number; false when there is none.
    bool WholeNumber(double& v)
    {
        if (!IsDigit(Peek()))
            return false;
        v = 0.0;
        while (IsDigit(Peek()))
            v = v * 10.0 + (text_[pos_++] - '0');
        return true;
    }

    // n "/" d at the current position, as a number of inches.
    double Fraction()
    {
        size_t at = pos_;
        double n = 0.0, d = 0.0;
        if (!WholeNumber(n) || !Accept('/'))
            return Abort(IMPERIAL_BAD_FRACTION, at);
        SkipBlanks();
        if (!WholeNumber(d))
            return Abort(IMPERIAL_BAD_FRACTION, pos_);
        if (d == 0.0) {
            Fail(IMPERIAL_DIVIDE_BY_ZERO, at);
            return 0.0;
        }
        return n / d;
    }

    // Feet and inches after a plain value p; the result is in model units in
    // metric mode and in inches in imperial mode (b is then the inch).
    double Marks(double p, bool whole)
    {
        size_t save = pos_;
        SkipBlanks();
        int c = Peek();
        if (pos_ > save && IsDigit(c)) {  // 3 1/2: inches and a fraction
            double f = Fraction();
            Accept('"');
            marks_++;
            return (p * kInch + f * kInch) / b_;
        }
        if (c == '"') {
            pos_++;
            double v = p * kInch;
            size_t more = pos_;
            SkipBlanks();
            if (IsDigit(Peek())) {
                v += Fraction() * kInch;
                Accept('"');
            } else {
                pos_ = more;
            }
            marks_++;
            return v / b_;
        }
        if (c == '\'') {
            pos_++;
            marks_++;
            return (p * kFoot + InchesAfterFoot() * kInch) / b_;
        }
        if (c == '/' && whole) {  // 1/2" is half an inch; 1/2 alone a division
            size_t k = pos_ + 1;
            while (k < len_ && text_[k] == ' ')
                k++;
            size_t digitsAt = k;
            while (k < len_ && IsDigit(text_[k]))
                k++;
            size_t digitsEnd = k;
            while (k < len_ && text_[k] == ' ')
                k++;
            if (digitsEnd > digitsAt && k < len_ && text_[k] == '"') {
                size_t at = pos_;
                pos_ = digitsAt;
                double d = 0.0;
                WholeNumber(d);
                pos_ = k + 1;
                marks_++;
                if (d == 0.0) {
                    Fail(IMPERIAL_DIVIDE_BY_ZERO, at);
                    return 0.0;
                }
                return p / d * kInch / b_;
            }
        }
        pos_ = save;
        return p;
    }

    // After a foot mark: nothing; or a count of inches, an optional mark and an
    // optional fraction; or a fraction with an optional mark.
    double InchesAfterFoot()
    {
        size_t save = pos_;
        SkipBlanks();
        if (!IsDigit(Peek())) {
            pos_ = save;
            return 0.0;
        }
        size_t at = pos_;
        bool whole = false;
        double count = Number(whole);
        size_t afterCount = pos_;
        SkipBlanks();
        if (Peek() == '/') {
            if (!whole)
                return Abort(IMPERIAL_BAD_FRACTION, at);
            pos_ = at;
            double f = Fraction();
            Accept('"');
            return f;
        }
        pos_ = afterCount;
        Accept('"');
        size_t more = pos_;
        SkipBlanks();
        if (IsDigit(Peek())) {
            count += Fraction();
            Accept('"');
        } else {
            pos_ = more;
        }
        return count;
    }

    // cm, dm, dam, hm, km, m, mm after a factor without feet or inches.
    double MetricUnit(double v)
    {
        size_t save = pos_;
        SkipBlanks();
        size_t at = pos_;
        double cm = 0.0;
        switch (PeekFolded()) {
        case 'C':
        case 'H':
        case 'K':
            if (PeekFolded(1) != 'M')
                return Abort(IMPERIAL_BAD_UNIT, at);
            cm = PeekFolded() == 'C' ? 1.0 : PeekFolded() == 'H' ? 10000.0 : 100000.0;
            pos_ += 2;
            break;
        case 'D':
            if (PeekFolded(1) == 'A') {
                if (PeekFolded(2) != 'M')
                    return Abort(IMPERIAL_BAD_UNIT, at);
                cm = 1000.0;
                pos_ += 3;
            } else {
                if (PeekFolded(1) != 'M')
                    return Abort(IMPERIAL_BAD_UNIT, at);
                cm = 10.0;
                pos_ += 2;
            }
            break;
        case 'M':
            if (PeekFolded(1) == 'M') {
                cm = 0.1;
                pos_ += 2;
            } else {
                cm = 100.0;
                pos_ += 1;
            }
            break;
        default: pos_ = save; return v;
        }
        return v * cm / b_;
    }
};

}  // namespace

int Imperial_EvaluateEx(const char* text, size_t len, Var** table, int* count, float* result, int unitCode, int metric,
                        ImperialFault* fault)
{
    if (result)
        *result = 0.0f;
    if (!text)
        len = 0;
    // In imperial mode plain numbers are inches; the value is brought back to
    // model units at the end.
    double unitCm = Metrics_UnitToCmDouble(unitCode);
    double base = metric ? unitCm : static_cast<double>(METRICS_INCH_CM);
    Parser parser(text ? text : "", len, table, count, base);
    double v = parser.Run();
    ImperialFault f = parser.fault;
    if (f.code == IMPERIAL_OK) {
        if (!metric)
            v = v * base / unitCm;
        if (!std::isfinite(v) || std::fabs(v) > FLT_MAX)
            f = {IMPERIAL_OUT_OF_RANGE, 0};
    }
    if (fault)
        *fault = f;
    if (f.code != IMPERIAL_OK)
        return 0;
    if (result)
        *result = static_cast<float>(v);
    return parser.created ? 2 : 1;
}

int Imperial_Evaluate(const char* text, Var** table, int* count, float* result, int unitCode, int metric)
{
    return Imperial_EvaluateEx(text, text ? strlen(text) : 0, table, count, result, unitCode, metric, nullptr);
}
