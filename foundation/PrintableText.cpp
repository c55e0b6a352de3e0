/*
 * Walks the input one UTF-8 sequence at a time and builds an escaped copy, so the input itself is
 * left untouched.
 */
#include "foundation/PrintableText.h"

#include "foundation/Utf8Sequence.h"

#include <cstdint>
#include <cstdio>

namespace Common {

namespace {

bool isControl(std::uint32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

std::string escapeOf(std::uint32_t code)
{
    switch (code) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        break;
    }
    char text[8];
    std::snprintf(text, sizeof text, code < 0x80 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(code));
    return text;
}

std::string byteEscape(char byte)
{
    char text[8];
    // Going through unsigned char keeps a byte such as 0xFF from being sign-extended to ffffffff.
    std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(byte)));
    return text;
}

} // namespace

std::string printable(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    while (!text.empty()) {
        std::uint32_t code = 0;
        const std::size_t length = utf8SequenceAt(text, code);
        if (length == 0) {
            shown += byteEscape(text[0]);
            // Drops one byte only, so a well-formed sequence starting right after it is still
            // recognised.
            text.remove_prefix(1);
            continue;
        }
        if (isControl(code))
            shown += escapeOf(code);
        else
            shown.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return shown;
}

} // namespace Common
