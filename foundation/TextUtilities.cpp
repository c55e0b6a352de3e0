/*
 * Converts between raw bytes, small numbers and text, and offers a few arithmetic and lookup
 * helpers. The functions share no state and do not depend on one another.
 */
#include "foundation/TextUtilities.h"

#include "foundation/StdText.h"

#include <cstdio>
#include <cstring>

namespace Common {

string fromFixedField(const void *bytes, int length)
{
    if (length <= 0)
        return string();
    const char *field = static_cast<const char *>(bytes);
    // The bounded length keeps the read inside a field that is filled to its last byte and has no
    // NUL.
    return string(field, static_cast<int>(strnlen(field, static_cast<size_t>(length))));
}

string versionBytesToString(const void *fourBytes)
{
    const char *bytes = static_cast<const char *>(fourBytes);
    char kept[4];
    int count = 0;
    for (int i = 0; i < 4; ++i) {
        if ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == '.')
            kept[count++] = bytes[i];
    }
    return string(kept, count);
}

unsigned char roundToMultipleOf5(unsigned char value)
{
    const int remainder = value % 5;
    if (remainder == 0)
        return value;
    // The result fits the byte even at the top of the range: 253 has remainder 3 and becomes 255.
    return static_cast<unsigned char>(remainder <= 2 ? value - remainder : value + 5 - remainder);
}

// Through the greatest common divisor rather than by stepping two running multiples: the same
// value wherever it fits in 32 bits, without billions of steps for large coprime operands.
unsigned int leastCommonMultiple(unsigned int a, unsigned int b)
{
    a = a == 0 ? 1 : a;
    b = b == 0 ? 1 : b;
    unsigned int x = a;
    unsigned int y = b;
    while (y != 0) {
        const unsigned int rest = x % y;
        x = y;
        y = rest;
    }
    // x now holds the greatest common divisor. Dividing before multiplying keeps the intermediate
    // value small: 4 and 6 give 4 / 2 * 6 = 12.
    return a / x * b;
}

bool parseDottedQuad(unsigned char *bytes, const string &text)
{
    int values[4];
    if (std::sscanf(text.c_str(), "%d.%d.%d.%d", &values[0], &values[1], &values[2], &values[3]) != 4)
        return false;
    bool fits = true;
    for (int i = 0; i < 4; ++i) {
        // Narrowing and comparing back detects a number outside 0 to 255: 256 is stored as 0 and
        // no longer matches. All four bytes are written even when the result is false; only a text
        // without four numbers leaves them untouched.
        bytes[i] = static_cast<unsigned char>(values[i]);
        fits = fits && values[i] == bytes[i];
    }
    return fits;
}

string toDottedQuad(const unsigned char *bytes)
{
    return fromStdString(util::format("%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]));
}

int indexOf(const char *const *first, const char *const *last, const char *text)
{
    int index = 0;
    for (; first != last && std::strcmp(*first, text) != 0; ++first)
        ++index;
    return index;
}

} // namespace Common

namespace util {

std::string trim(const std::string &text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    // A character other than a space exists here, so the second search cannot fail: "  ab " has
    // first 2 and last 3, which gives length 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace util
