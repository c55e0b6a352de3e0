/*
 * Decodes the bytes of an INF file to UTF-16 units, joins them into logical lines, and takes those
 * lines apart into keys, fields and numbers. Quotes stay in the logical lines because the key
 * search and the field split both need them to tell a quoted comma or equals sign from a
 * separating one; they are removed when a field is unquoted. The functions share no state, so a
 * caller can use them in any order on text it already has.
 */
#include "platform/inf/InfText.h"

#include "foundation/WideText.h"

#include <optional>

namespace inf {

namespace {

// Expects the byte-order mark to be gone already. An odd last byte is dropped, and surrogates pass
// through unchecked as single units.
std::u16string utf16(std::string_view bytes, bool bigEndian)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended into the
        // high half of the unit.
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
}

// Strict UTF-8: none when any sequence is malformed, truncated, overlong or a surrogate.
std::optional<std::u16string> utf8(std::string_view bytes)
{
    std::u16string text;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        // The count of leading one bits gives the sequence length; a continuation byte or an
        // impossible lead gives 0 and is refused below.
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > bytes.size())
            return std::nullopt;
        // The shift leaves just the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3
        // and 4. So E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by length, with entry 0 as filler. C0 80 decodes to 0, which is below 0x80, so
        // it is refused as overlong.
        constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return std::nullopt;
        if (point >= 0x10000) {
            // Splits the point into a surrogate pair: U+1F600 leaves 0xF600, which gives D83D and
            // DE00.
            point -= 0x10000;
            text.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
            text.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
        } else {
            text.push_back(static_cast<char16_t>(point));
        }
        i += length;
    }
    return text;
}

// The control character 0x1A counts as blank, so a line holding nothing else is dropped as empty.
bool isBlank(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\x1A';
}

std::u16string_view trimmed(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The line up to its comment, and whether it ends with a continuation outside quotes.
std::u16string_view withoutComment(std::u16string_view line, bool &continues)
{
    bool quoted = false;
    std::size_t end = line.size();
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u';' && !quoted) {
            end = i;
            break;
        }
    }
    // Trimming comes before the backslash test, so a line still continues when blanks or a comment
    // follow its backslash. Blanks in front of the backslash are kept and separate the joined
    // parts.
    std::u16string_view kept = trimmed(line.substr(0, end));
    continues = !kept.empty() && kept.back() == u'\\' && !quoted;
    if (continues)
        kept.remove_suffix(1);
    return kept;
}

std::u16string unquoted(std::u16string_view raw)
{
    std::u16string out;
    // Length of the output up to its last unit that was quoted or not blank. Cutting back to it
    // drops trailing blanks outside quotes but keeps those inside: "a " followed by a blank yields
    // the two units a and space.
    std::size_t significant = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char16_t unit = raw[i];
        if (unit == u'"' && quoted && i + 1 < raw.size() && raw[i + 1] == u'"') {
            out.push_back(u'"');
            significant = out.size();
            ++i;
            continue;
        }
        if (unit == u'"') {
            quoted = !quoted;
            continue;
        }
        // Leading blanks are skipped here while nothing has been output; a quoted blank is kept.
        if (!quoted && isBlank(unit) && out.empty())
            continue;
        out.push_back(unit);
        if (quoted || !isBlank(unit))
            significant = out.size();
    }
    out.resize(significant);
    return out;
}

} // namespace

std::u16string decodeInfText(std::string_view bytes)
{
    // The marks are tested before UTF-8 is tried; FF and FE cannot occur in valid UTF-8, so such
    // text is not mistaken for UTF-16.
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return utf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
        return utf16(bytes.substr(2), true);
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (std::optional<std::u16string> text = utf8(bytes))
        return *text;
    // One malformed sequence sends the whole text here, where each byte becomes the unit of the
    // same value.
    std::u16string latin1;
    for (char byte : bytes)
        latin1.push_back(static_cast<unsigned char>(byte));
    return latin1;
}

std::vector<std::u16string> logicalLines(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    std::u16string pending;
    std::size_t start = 0;
    // The bound includes the end of the text, so a last line without a line break is still
    // handled.
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos)
            end = text.size();
        bool continues = false;
        pending += withoutComment(text.substr(start, end - start), continues);
        if (!continues) {
            if (!trimmed(pending).empty())
                lines.emplace_back(trimmed(pending));
            pending.clear();
        }
        // CR LF must count as one break: an empty line between the two would end a continuation
        // early.
        if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    // Flushes a text whose last line ended with a continuation.
    if (!trimmed(pending).empty())
        lines.emplace_back(trimmed(pending));
    return lines;
}

std::vector<std::u16string> splitFields(std::u16string_view text)
{
    std::vector<std::u16string> fields;
    if (trimmed(text).empty())
        return fields;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == u'"')
            quoted = !quoted;
        // The step past the end closes the last field. "a,,b" gives three fields with an empty one
        // in the middle, and "a," gives two. A doubled quote flips the state twice and so leaves
        // it unchanged.
        if (i == text.size() || (text[i] == u',' && !quoted)) {
            fields.push_back(unquoted(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    return fields;
}

// For "a=b"=c the result is 5, since the first equals sign is inside the quotes.
std::size_t keySeparator(std::u16string_view line)
{
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (!quoted && line[i] == u',')
            return std::u16string_view::npos;
        else if (!quoted && line[i] == u'=')
            return i;
    }
    return std::u16string_view::npos;
}

std::optional<std::uint32_t> infNumber(std::u16string_view digits)
{
    unsigned base = 10;
    if (digits.size() > 2 && digits[0] == u'0' && (digits[1] == u'x' || digits[1] == u'X')) {
        digits.remove_prefix(2);
        base = 16;
    }
    // Ten digits at most keep the sum far inside 64 bits, so the range check after the loop sees
    // the true value.
    if (digits.empty() || digits.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char16_t unit : digits) {
        // 99 is above either base, so any other character, a sign included, is refused.
        const int digit = unit >= u'0' && unit <= u'9'   ? unit - u'0'
                          : unit >= u'a' && unit <= u'f' ? unit - u'a' + 10
                          : unit >= u'A' && unit <= u'F' ? unit - u'A' + 10
                                                         : 99;
        if (digit >= static_cast<int>(base))
            return std::nullopt;
        value = value * base + static_cast<unsigned>(digit);
    }
    if (value > 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::u16string compressedFileName(std::u16string_view name)
{
    const std::u16string whole(name);
    const std::size_t dot = whole.rfind(u'.');
    if (dot == std::u16string::npos)
        return whole + u"._";
    // The size counts the dot: ".sys" is 4, so its last letter is replaced, while ".ab" is 3 and
    // gets the underscore appended.
    if (whole.size() - dot > 3)
        return whole.substr(0, whole.size() - 1) + u"_";
    return whole + u"_";
}

} // namespace inf
