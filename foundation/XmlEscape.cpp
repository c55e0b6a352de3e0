#include "foundation/XmlEscape.h"

#include <cstdint>
#include <string>

namespace Common {

namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";

const char *entityOf(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&apos;";
    default:
        return nullptr;
    }
}

// Whether XML 1.0 can carry the code point at all, even as a character reference.
bool isXmlCharacter(std::uint32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence at the start of the text and its code point; 0 when
// the bytes there are not one (a stray continuation byte, a cut, overlong or surrogate sequence,
// or one past U+10FFFF).
std::size_t decodeUtf8(std::string_view text, std::uint32_t &code)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80u)
            return 0;
        code = (code << 6) | (next & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

} // namespace

std::string xmlEscaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t code = 0;
        const std::size_t length = decodeUtf8(text, code);
        if (length == 0) {
            escaped += replacement;
            text.remove_prefix(1);
            continue;
        }
        const char *entity = length == 1 ? entityOf(text[0]) : nullptr;
        if (entity != nullptr)
            escaped += entity;
        else if (!isXmlCharacter(code))
            escaped += replacement;
        else
            escaped.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return escaped;
}

string xmlEscaped(const string &text)
{
    const std::string escaped = xmlEscaped(std::string_view(text.c_str()));
    return string(escaped.c_str(), static_cast<int>(escaped.size()));
}

} // namespace Common
