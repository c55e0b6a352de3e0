/*
 * Reads one UTF-8 sequence strictly: the lead byte fixes the length and the smallest code point
 * allowed, the continuation bytes add their bits, and the finished value is checked last. The code
 * may hold a partial value when 0 is returned, so callers must test the length first.
 */
#include "foundation/Utf8Sequence.h"

namespace Common {

std::size_t utf8SequenceAt(std::string_view text, std::uint32_t &code)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, so two-byte leads start at 0xC2.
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
    // E0 9F BF decodes to 0x7FF, below the 0x800 that three bytes require, and is refused as
    // overlong.
    return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

} // namespace Common
