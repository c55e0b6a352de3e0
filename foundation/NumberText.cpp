/*
 * Converts between decimal texts and numbers. The integer parsers share parseDecimal, run in an
 * unsigned type of the target's width and cast to signed where needed; the floating ones share
 * parseCDouble, and the toString overloads end in util::format. No parser reports a failure, so a
 * caller who must tell a real 0 from a missing number asks hasLeadingNumber.
 */
#include "foundation/NumberText.h"

#include "foundation/Format.h"
#include "foundation/StdText.h"

#include <locale.h>
#include <stdlib.h>

namespace Common {

namespace {

bool isCSpace(char c)
{
    // The range from tab to carriage return also holds line feed, vertical tab and form feed; the
    // test does not depend on the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Unsigned arithmetic makes overflow wrap instead of being undefined: "300" read as unsigned char
// goes 3, 30, then 300 - 256 = 44. The closing NUL stops every loop, so an empty text gives 0.
template <class Unsigned>
Unsigned parseDecimal(const string &text)
{
    const char *p = text.c_str();
    while (isCSpace(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    Unsigned value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = static_cast<Unsigned>(value * 10u + static_cast<unsigned>(*p - '0'));
    // Negation wraps as well: "-1" gives 255 in 8 bits, and in 32 bits the pattern that toInt32
    // casts to -1.
    return negative ? static_cast<Unsigned>(0u - value) : value;
}

// Where the reading stopped goes to the end, when asked for.
double parseCDouble(const string &text, const char **end = nullptr)
{
    // Made once, on the first call, and kept for the rest of the process; passing it to strtod_l
    // leaves the host's own locale untouched.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    char *stop = nullptr;
    const double value = strtod_l(text.c_str(), &stop, cLocale);
    if (end != nullptr)
        *end = stop;
    return value;
}

} // namespace

void parseInt32(int &value, const string &text)
{
    value = toInt32(text);
}

int toInt32(const string &text)
{
    // Values past the signed range turn negative: "2147483648" gives -2147483648.
    return static_cast<int>(parseDecimal<std::uint32_t>(text));
}

void parseUInt16(unsigned short &value, const string &text)
{
    value = toUInt16(text);
}

unsigned short toUInt16(const string &text)
{
    return parseDecimal<unsigned short>(text);
}

void parseUInt8(unsigned char &value, const string &text)
{
    value = toUInt8(text);
}

unsigned char toUInt8(const string &text)
{
    return parseDecimal<unsigned char>(text);
}

void parseInt64(std::int64_t &value, const string &text)
{
    value = static_cast<std::int64_t>(parseDecimal<std::uint64_t>(text));
}

void parseUInt64(std::uint64_t &value, const string &text)
{
    std::int64_t signedValue;
    // The detour through the signed type keeps all 64 bits, so "18446744073709551615" comes back
    // whole.
    parseInt64(signedValue, text);
    value = static_cast<std::uint64_t>(signedValue);
}

std::uint64_t parseUInt64(const string &text)
{
    std::uint64_t value;
    parseUInt64(value, text);
    return value;
}

void parseFloat(const string &text, float &value)
{
    value = static_cast<float>(parseCDouble(text));
}

float toFloat(const string &text)
{
    float value;
    parseFloat(text, value);
    return value;
}

void parseDouble(double &value, const string &text)
{
    value = parseCDouble(text);
}

double parseDouble(const string &text)
{
    return parseCDouble(text);
}

bool hasLeadingNumber(const string &text)
{
    const char *end = nullptr;
    parseCDouble(text, &end);
    // strtod_l leaves the stop position at the start of the text, before any white space, when it
    // finds no number.
    return end != text.c_str();
}

string toString(int value)
{
    return fromStdString(util::format("%d", value));
}

string toString(unsigned char value)
{
    // Widened so that the value prints as a number and not as a character: 65 gives "65".
    return toString(static_cast<unsigned int>(value));
}

string toString(unsigned short value)
{
    return toString(static_cast<unsigned int>(value));
}

string toString(unsigned int value)
{
    return fromStdString(util::format("%u", value));
}

string toString(unsigned long value)
{
    return fromStdString(util::format("%lu", value));
}

string toString(unsigned long long value)
{
    return fromStdString(util::format("%llu", value));
}

string toString(float value)
{
    return toString(static_cast<double>(value));
}

string toString(double value)
{
    // Small values lose their digits, 0.0000001 giving "0.000000", while large ones are written
    // out in full without an exponent.
    return fromStdString(util::format("%f", value));
}

} // namespace Common
