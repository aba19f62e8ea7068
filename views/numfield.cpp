// Numeric dialog fields and the number formatter. Integer digits plus
// decimals of a metric value never exceed eight, the precision of a float.
#include "views/numfield.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/imperial.h"
#include "model/metrics.h"
#include "model/utils.h"
#include "model/variable.h"

namespace {

// Converts between numbers and the text of dialog controls. The getters read the text, pass it
// with the shared variable table to Imperial_Evaluate, and send a missing control or a refused
// text through Refuse, whose 0 becomes their own result. The other way, FloatToString picks the
// metric, decimal or fractional form and leaves it in szNumber, which the two Format helpers also
// write, so a result must be used or copied before the next one is made.
constexpr int kFieldText = 100;  // a field is read up to 99 characters
constexpr int kSignificant = 8;
char szNumber[96];

HWND FieldWindow(HWND dialog, int id) { return id == -1 ? dialog : GetDlgItem(dialog, id); }

int Refuse(HWND field, int focusOnError)
{
    if (focusOnError == 1) {
        if (field)
            SetFocus(field);
        ErrorBeep(0, __FILE__, __LINE__);
    }
    return 0;
}

// Digits of the integer part of |v| (0 counts as one).
int IntegerDigits(double v)
{
    char digits[64];
    int n = snprintf(digits, sizeof digits, "%.0f", std::trunc(std::fabs(v)));
    return n > 0 ? n : 1;
}

void FormatMetric(double v, int precision)
{
    // Decimals left once the integer digits are counted: 123.456 has three, so room is 5 and
    // automatic precision prints "123.45600", then trims it to "123.456".
    int room = kSignificant - IntegerDigits(v);
    if (precision == -1) {
        snprintf(szNumber, sizeof szNumber, "%.*f", room < 0 ? 6 : room, v);
        // Zeros are trimmed only when there is a decimal point; without this test 10000000,
        // printed with no decimals, would lose its own zeros.
        if (strchr(szNumber, '.')) {
            size_t len = strlen(szNumber);
            while (szNumber[len - 1] == '0')
                szNumber[--len] = '\0';
            if (szNumber[len - 1] == '.')
                szNumber[--len] = '\0';
        }
        // A tiny negative value rounds to zero: no sign for it.
        if (strcmp(szNumber, "-0") == 0)
            strcpy(szNumber, "0");
        return;
    }
    // The request yields to the room left: 123456.789 with precision 3 has room for 2 decimals and
    // shows as "123456.79".
    int decimals = precision < room ? precision : room;
    snprintf(szNumber, sizeof szNumber, "%.*f", decimals < 0 ? 6 : decimals, v);
}

void FormatFraction(double v, bool feet)
{
    // NaN and infinity leave here, since the subtractions below would give NaN, whose conversion
    // to an integer is undefined.
    if (!std::isfinite(v)) {
        snprintf(szNumber, sizeof szNumber, "%f\"", v);
        return;
    }
    bool negative = v < 0.0;
    v = std::fabs(v);
    double f = 0.0, inches = v;
    if (feet) {
        f = std::trunc(v);
        inches = (v - f) * 12.0;
    }
    double w = std::trunc(inches);
    long long d = iInchFractionPrecision;
    if (d < 1)
        d = 1;
    if (d > (1 << 24))
        d = 1 << 24;
    // Rounds to the nearest fraction: with d 16, 6.5 inches gives w 6 and n 8, which the loop
    // below reduces to 1/2.
    long long n = static_cast<long long>(std::floor((inches - w) * static_cast<double>(d) + 0.5));
    // Both halve together, so a denominator that is no power of two stays exact.
    while (n != 0 && n % 2 == 0 && d % 2 == 0) {
        n /= 2;
        d /= 2;
    }
    // Tested after rounding, so with d 16 a value of 0.01 inch, negative or not, shows as plain
    // zero with no sign.
    if (f == 0.0 && w == 0.0 && n == 0) {
        strcpy(szNumber, "0\"");
        return;
    }
    std::string out;
    char part[64];
    if (negative)
        out += '-';
    if (f != 0.0) {
        snprintf(part, sizeof part, "%.0f' ", f);
        out += part;
    }
    if (w != 0.0) {
        snprintf(part, sizeof part, "%.0f", w);
        out += part;
    }
    if (w != 0.0 && n != 0)
        out += ' ';
    if (n != 0) {
        snprintf(part, sizeof part, "%lld/%lld\"", n, d);
        out += part;
    } else {
        out += "\" ";
    }
    snprintf(szNumber, sizeof szNumber, "%s", out.c_str());
}

}  // namespace

char* FloatToString(float value, int isLength, int precision)
{
    double v = value;
    if (isLength != 1 || bMetric) {
        FormatMetric(v, precision);
        return szNumber;
    }
    bool feet = bImperialFeet == 1;
    v = v * static_cast<double>(flCurrentModelUnitToCm) / static_cast<double>(feet ? METRICS_FOOT_CM : METRICS_INCH_CM);
    // printf takes a negative precision as omitted, so -1 gives six decimals here, not the trimmed
    // form of the metric branch.
    if (bImperialDecimal == 1)
        snprintf(szNumber, sizeof szNumber, "%.*f%c", precision, v, feet ? '\'' : '"');
    else
        FormatFraction(v, feet);
    return szNumber;
}

int Edit_GetInt(HWND dialog, int id, int* value, int minimum, int maximum, int focusOnError)
{
    HWND field = FieldWindow(dialog, id);
    char text[kFieldText] = "";
    if (field)
        GetWindowText(field, text, sizeof text);
    float f = 0.0f;
    // The evaluator writes to a local, so *value is untouched when the text is refused.
    if (!field || !Imperial_Evaluate(text, &pVar, &iNbVar, &f, iWorldUnitCode, 1))
        return Refuse(field, focusOnError);
    // Clamped before the conversion, so that no value can overflow the int.
    double v = std::trunc(static_cast<double>(f));
    // The fraction has already been cut toward zero, 12.9 to 12 and -3.7 to -3, before the bounds
    // apply.
    if (v <= minimum)
        v = minimum;
    if (v >= maximum)
        v = maximum;
    *value = static_cast<int>(v);
    return 1;
}

void Edit_SetInt(HWND dialog, int id, int value)
{
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    if (HWND field = GetDlgItem(dialog, id))
        SetWindowText(field, text);
}

int Edit_GetFloat(HWND dialog, int id, float* value, int isLength, int focusOnError)
{
    HWND field = FieldWindow(dialog, id);
    char text[kFieldText] = "";
    if (field)
        GetWindowText(field, text, sizeof text);
    if (!field || !Imperial_Evaluate(text, &pVar, &iNbVar, value, iWorldUnitCode, isLength ? bMetric : 1)) {
        // With no control the evaluator never ran, so the caller's value is set to 0 here.
        if (!field)
            *value = 0.0f;
        return Refuse(field, focusOnError);
    }
    return 1;
}

void Edit_SetFloat(HWND dialog, int id, float value, int isLength, int precision)
{
    if (HWND field = FieldWindow(dialog, id))
        SetWindowText(field, FloatToString(value, isLength, precision));
}
