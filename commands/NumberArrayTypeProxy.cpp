/*
 * Converts between bytes and blank-separated hexadecimal text. Reading consumes one token per byte
 * from a shrinking view of the text, so surplus tokens are ignored and bytes without a token keep
 * their value.
 */
#include "commands/NumberArrayTypeProxy.h"

#include "foundation/HexText.h"
#include "foundation/OutputStreamToBuffer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Takes the next blank-separated token off the front of the text.
std::string_view nextToken(std::string_view &text)
{
    // Text of blanks alone is consumed whole and gives an empty token, as does every call after
    // it.
    const size_t start = text.find_first_not_of(' ');
    text.remove_prefix(start == std::string_view::npos ? text.size() : start);
    const size_t end = std::min(text.find(' '), text.size());
    const std::string_view token = text.substr(0, end);
    text.remove_prefix(end);
    return token;
}

} // namespace

void NumberArrayTypeProxy<unsigned char, 1>::toText(const void *bytes, uint32_t count, Common::string &text) const
{
    const auto *values = static_cast<const unsigned char *>(bytes);
    Common::OutputStreamToBuffer buffer;
    for (uint32_t i = 0; i < count; ++i) {
        char element[8];
        std::snprintf(element, sizeof element, i == 0 ? "0x%02X" : " 0x%02X", values[i]);
        buffer << element;
    }
    text = buffer.text();
}

void NumberArrayTypeProxy<unsigned char, 1>::fromText(void *bytes, uint32_t count, const Common::string &text) const
{
    auto *values = static_cast<unsigned char *>(bytes);
    std::string_view rest(text.c_str(), text.size());
    for (uint32_t i = 0; i < count; ++i) {
        std::string digits(nextToken(rest));
        // Only the second character is tested: "0x1F" becomes "1F", while a bare "0x" becomes
        // empty.
        if (digits.size() > 1 && (digits[1] == 'x' || digits[1] == 'X')) {
            digits.erase(0, 2);
        }
        // A lone digit gets a leading zero, so "5" is read as "05".
        if (digits.size() % 2 == 1) {
            digits.insert(0, 1, '0');
        }
        // An empty token has no digits to read, so the byte stays as it was.
        if (digits.size() >= 2) {
            values[i] = Common::hexDigitsToByte(digits.c_str());
        }
    }
}
