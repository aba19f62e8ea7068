// Names and numbers as the Macintosh documents store them: accented letters
// of the Macintosh character set, length-prefixed strings, and Motorola fast
// floating point (24-bit mantissa, sign in bit 7, exponent excess 64).
#include <cmath>
#include <cstring>

#include "flt/vmx/vmx_filter.h"

namespace {

// Windows letters for the Macintosh codes 0x80 to 0x9F; the documents carry
// no other characters worth converting.
const unsigned char kMacAccented[32] = {
    0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
};

}  // namespace

extern "C" void KVX_MacToWin(char* text)
{
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); p && *p; ++p)
        if (*p >= 0x80 && *p < 0xA0)
            *p = kMacAccented[*p - 0x80];
}

extern "C" float KVX_FfpToFloat(uint32_t value)
{
    if (value == 0)
        return 0.0f;
    // The mantissa's leading bit becomes IEEE's hidden bit; [0.5, 1) x 2^(e - 64)
    // is [1, 2) x 2^(e - 65), whose biased exponent is e - 65 + 127.
    const uint32_t bits = ((value >> 8) & 0x7FFFFFu) | (((value & 0x7Fu) + 62u) << 23) | ((value & 0x80u) << 24);
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

extern "C" int KVX_LenStrToCStr(const unsigned char* lenStr, char* out)
{
    const int length = static_cast<signed char>(lenStr[0]);
    if (length <= 0) {
        out[0] = 0;
        return 0;
    }
    std::memmove(out, lenStr + 1, static_cast<size_t>(length));
    out[length] = 0;
    return length;
}

extern "C" void KVX_CStrToLenStr(const char* text, unsigned char* out)
{
    size_t length = std::strlen(text);
    if (length > 255)
        length = 255;
    // From the end, so that the output may be the text itself.
    for (size_t i = length; i > 0; --i)
        out[i] = static_cast<unsigned char>(text[i - 1]);
    out[0] = static_cast<unsigned char>(length);
}

extern "C" int KVX_Round(float value)
{
    const double rounded = value >= 0.0f ? std::floor(double(value) + 0.5) : std::ceil(double(value) - 0.5);
    // Out of range (or not a number) saturates rather than overflowing the conversion.
    if (std::isnan(rounded))
        return 0;
    if (rounded < -2147483648.0)
        return INT32_MIN;
    if (rounded > 2147483647.0)
        return INT32_MAX;
    return static_cast<int>(rounded);
}
