/*
 * Converts bytes and numbers to upper-case hex text and back. The byte-array forms build on the
 * single-byte one, and a MAC text is that same join over six bytes. Reading has two ways: the byte
 * decoders use looseDigitValue and accept any character, while parseHex32 uses hexDigitValue and
 * reports bad input.
 */
#include "foundation/HexText.h"

#include "foundation/Format.h"
#include "foundation/StdText.h"

#include <string>

namespace Common {

namespace {

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int looseDigitValue(char c)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const int upper = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    // Characters that are not hex digits still yield a number: G gives 71 - 55 = 16, and a colon
    // gives 58 - 48 = 10.
    return letter ? upper - 55 : c - 48;
}

} // namespace

string toHexString(const unsigned char &value)
{
    return fromStdString(util::format("%02X", static_cast<unsigned int>(value)));
}

string toHexString(const char &value)
{
    // A char may be signed; the cast keeps a byte such as 0xFF from widening to FFFFFFFF.
    const unsigned char byte = static_cast<unsigned char>(value);
    return toHexString(byte);
}

string toHexString(const unsigned int &value)
{
    return fromStdString(util::format("%08X", value));
}

string toHexString(const unsigned char *bytes, int count, const string &separator)
{
    string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += separator;
        text += toHexString(bytes[i]);
    }
    return text;
}

string toHexString(const char *bytes, int count, const string &separator)
{
    return toHexString(reinterpret_cast<const unsigned char *>(bytes), count, separator);
}

string toMacText(const unsigned char *bytes)
{
    return toHexString(bytes, 6, string(":"));
}

unsigned char hexDigitsToByte(const char *digits)
{
    return static_cast<unsigned char>(looseDigitValue(digits[0]) * 16 + looseDigitValue(digits[1]));
}

// An odd length reads the terminating NUL as the last low digit, still inside the text.
string hexToBytes(const string &text)
{
    std::string bytes;
    // ABC decodes to AB, and then C with the NUL gives 12 * 16 + (0 - 48) = 144, the byte 0x90.
    for (int i = 0; i < text.size(); i += 2)
        bytes += static_cast<char>(hexDigitsToByte(text.c_str() + i));
    return fromStdString(bytes);
}

int parseHex32(const string &text, unsigned int &value)
{
    value = 0;
    if (text.empty())
        return 1;
    if (text.size() > 8)
        return 2;
    for (int i = 0; i < text.size(); ++i) {
        const int digit = hexDigitValue(text[i]);
        if (digit < 0)
            return 4;
        // At most eight digits reach this, so 32 bits suffice: 1F gives 1, then 1 * 16 + 15 = 31.
        value = value * 16 + static_cast<unsigned int>(digit);
    }
    return 0;
}

} // namespace Common
