/*
 * Escapes text for XML in a single pass over its UTF-8 sequences, so the ampersand of an entity
 * just written is not escaped again. Each sequence is copied, turned into an entity or replaced,
 * and the view shrinks from the front until it is empty.
 */
#include "foundation/XmlEscape.h"

#include "foundation/Utf8Sequence.h"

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

} // namespace

std::string xmlEscaped(std::string_view text)
{
    std::string escaped;
    // Only a starting size: entities and replacements can make the result longer than the input.
    escaped.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t code = 0;
        const std::size_t length = utf8SequenceAt(text, code);
        if (length == 0) {
            escaped += replacement;
            // Dropping a single byte lets reading resume at the next possible lead. A text cut
            // after E2 82 therefore yields two replacements.
            text.remove_prefix(1);
            continue;
        }
        // Only one-byte sequences can be markup characters; for longer ones text[0] is just a lead
        // byte.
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
    // The view is built from a C text and so ends at the first NUL.
    const std::string escaped = xmlEscaped(std::string_view(text.c_str()));
    return string(escaped.c_str(), static_cast<int>(escaped.size()));
}

} // namespace Common
