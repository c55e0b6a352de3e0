/*
 * Converts text between UTF-8 and UTF-16 and checks whether either form is well formed. The two
 * conversion loops own the position in the input, while a decoder or encoder object handles one
 * step at a time and remembers a high surrogate between two calls. The loops decide from the
 * reported step whether to append, replace, stop or raise. The checks do not use these objects:
 * the UTF-8 check relies on the stricter shared sequence reader, and exactU16toU8 runs the UTF-16
 * check before it converts.
 */
#include "foundation/Utf.h"

#include "foundation/Utf8Sequence.h"
#include "foundation/error/DataError.h"

#include <cstddef>
#include <cstdint>

namespace util {
namespace {

enum class Step { Unit, End, Invalid, Incomplete, SurrogatePending };

// What one decoding step produced; length is the number of bytes the caller may skip, and stays 0
// when nothing was consumed.
struct Decoded {
    Step step;
    char16_t unit = 0;
    std::size_t length = 0;
};

// Decodes the sequence at the start of the bytes. A supplementary character comes out in two
// steps over the same four bytes: first its high surrogate (pending, nothing consumed), then its
// low surrogate (the bytes consumed).
class Utf8Decoder {
public:
    Decoded decode(const unsigned char *bytes, std::size_t left)
    {
        if (left == 0)
            return {Step::Incomplete};
        const std::size_t length = sequenceLength(bytes[0]);
        // Both tests run byte by byte, so a wrong byte before the cut is reported as Invalid and
        // only a sequence that is good so far counts as Incomplete. The difference matters because
        // Invalid can be replaced but Incomplete raises. For lengths 0 and 1 the loop does not
        // run.
        for (std::size_t i = 1; i < length; ++i) {
            if (i >= left)
                return {Step::Incomplete};
            if ((bytes[i] & 0xC0) != 0x80)
                return {Step::Invalid};
        }
        const unsigned lead = bytes[0];
        char16_t unit = 0;
        switch (length) {
        case 0:
            m_pending = 0;
            return {Step::Invalid};
        case 1:
            unit = static_cast<char16_t>(lead & 0x7F);
            break;
        case 2:
            unit = static_cast<char16_t>((lead & 0x1F) << 6 | (bytes[1] & 0x3F));
            break;
        case 3:
            // The lead gives the top 4 bits and each continuation byte 6 more: E2 82 AC becomes
            // 0x2000 | 0x80 | 0x2C = 0x20AC.
            unit = static_cast<char16_t>((lead & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F));
            break;
        default:
            return decodeSupplementary(bytes);
        }
        if (unit == 0)
            return {Step::End};
        return {Step::Unit, unit, length};
    }

private:
    static std::size_t sequenceLength(unsigned char lead)
    {
        if (lead < 0x80)
            return 1;
        if (lead < 0xC0)
            return 0;
        if (lead < 0xE0)
            return 2;
        if (lead < 0xF0)
            return 3;
        if (lead < 0xF8)
            return 4;
        return 0;
    }

    Decoded decodeSupplementary(const unsigned char *bytes)
    {
        // Second call over the same four bytes: the stored high surrogate only marks that the low
        // one is due. Its 10 bits come from the last two bytes, and length 4 lets the caller move
        // on.
        if (m_pending != 0) {
            m_pending = 0;
            return {Step::Unit, static_cast<char16_t>(0xDC00 | (bytes[2] & 0x0F) << 6 | (bytes[3] & 0x3F)), 4};
        }
        // Builds the top bits of the code point as they stand in a high surrogate, less 0x40 for
        // the 0x10000 that UTF-16 subtracts. F4 90 gives 0x440 - 0x40 = 0x400 and is refused. Four
        // bytes for a value below 0x10000 give -0x40, which also has bit 0x400 set, so they are
        // refused too.
        const int plane = ((bytes[0] & 7) << 8 | (bytes[1] & 0x30) << 2) - 0x40;
        if (plane & 0x400)
            return {Step::Invalid}; // above U+10FFFF
        // F0 9F 98 80 (U+1F600) has plane 0 and gives 0xD800 | 0x3C | 1 = 0xD83D; the second step
        // then gives 0xDE00. A high surrogate is never 0, so 0 can mean that none is pending.
        m_pending = static_cast<char16_t>(0xD800 | plane | (bytes[1] & 0x0F) << 2 | (bytes[2] >> 4 & 3));
        return {Step::SurrogatePending, m_pending, 0};
    }

    char16_t m_pending = 0;
};

enum class Encoded { Bytes, Pending, Invalid };

// Encodes one unit; a high surrogate waits for the low one that follows it.
class Utf16Encoder {
public:
    Encoded encode(char16_t unit, std::string &out)
    {
        if (unit < 0x80)
            return put(out, {unit});
        if (unit < 0x800)
            return put(out, {0xC0u | unit >> 6, 0x80u | (unit & 0x3F)});
        if (unit < 0xD800 || unit > 0xDFFF) {
            return put(out, {0xE0u | unit >> 12, 0x80u | (unit >> 6 & 0x3F), 0x80u | (unit & 0x3F)});
        }
        if (unit < 0xDC00) {
            m_pending = unit;
            return Encoded::Pending;
        }
        // The unit is a low surrogate here, which has no meaning without a high one before it.
        if (m_pending == 0)
            return Encoded::Invalid;
        // Each surrogate carries 10 bits: 0xD83D and 0xDE00 give 0x10000 + (0xF400 | 0x200) =
        // 0x1F600.
        const std::uint32_t c = 0x10000 + ((m_pending & 0x3FFu) << 10 | (unit & 0x3FFu));
        m_pending = 0;
        return put(out, {0xF0u | c >> 18, 0x80u | (c >> 12 & 0x3F), 0x80u | (c >> 6 & 0x3F), 0x80u | (c & 0x3F)});
    }

private:
    static Encoded put(std::string &out, std::initializer_list<std::uint32_t> bytes)
    {
        for (const std::uint32_t byte : bytes)
            out.push_back(static_cast<char>(byte));
        return Encoded::Bytes;
    }

    char16_t m_pending = 0;
};

} // namespace

std::u16string u8tou16(const std::string &utf8, char16_t replacement)
{
    std::u16string utf16;
    Utf8Decoder decoder;
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    std::size_t position = 0;
    while (position < utf8.size()) {
        const std::size_t left = utf8.size() - position;
        const Decoded decoded = decoder.decode(bytes + position, left);
        switch (decoded.step) {
        case Step::Unit:
            utf16 += decoded.unit;
            position += decoded.length;
            break;
        case Step::End:
            return utf16;
        case Step::Invalid:
            if (replacement == 0)
                error::raiseSequence("util::u8tou16: encoding error");
            utf16 += replacement;
            // Skips one byte only, so decoding resumes at the very next byte: E2 41 gives one
            // replacement and then the letter A.
            ++position;
            break;
        case Step::Incomplete:
            error::raiseSequence("util::u8tou16: string incomplete");
        case Step::SurrogatePending: {
            const Decoded low = decoder.decode(bytes + position, left);
            // The position has not moved, so the same decoder now returns the low surrogate; any
            // length other than 4 means that the pair was not completed.
            if (low.length != 4)
                error::raiseSequence("util::u8tou16: surrogate encodong error");
            utf16 += decoded.unit;
            utf16 += low.unit;
            position += 4;
            break;
        }
        }
    }
    return utf16;
}

std::string u16tou8(const std::u16string &utf16, char replacement)
{
    std::string utf8;
    Utf16Encoder encoder;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const Encoded encoded = encoder.encode(utf16[i], utf8);
        if (encoded == Encoded::Invalid) {
            if (replacement == 0)
                error::raiseSequence("util::u16tou8: encoding error");
            utf8 += replacement;
        } else if (encoded == Encoded::Pending) {
            if (++i == utf16.size())
                error::raiseSequence("util::u16tou8: string incomplete");
            const std::size_t before = utf8.size();
            // An ordinary unit after a high surrogate also reports Bytes, but adds at most three;
            // only a completed pair adds four. A mismatch raises whatever the replacement is.
            if (encoder.encode(utf16[i], utf8) != Encoded::Bytes || utf8.size() - before != 4) {
                error::raiseSequence("util::u16tou8: surrogate encoding error");
            }
        } else if (utf16[i] == 0) {
            // The encoder has already appended the NUL, so the result ends with that byte.
            break;
        }
    }
    return utf8;
}

bool isWellFormedUtf16(std::u16string_view utf16)
{
    for (std::size_t i = 0; i < utf16.size() && utf16[i] != 0; ++i) {
        const bool high = utf16[i] >= 0xD800 && utf16[i] <= 0xDBFF;
        const bool low = utf16[i] >= 0xDC00 && utf16[i] <= 0xDFFF;
        if (low || (high && (i + 1 == utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)))
            return false;
        // Steps over the low half of a pair, which the next round would otherwise take for a stray
        // one.
        i += high ? 1 : 0;
    }
    return true;
}

bool isWellFormedUtf8(std::string_view utf8)
{
    std::uint32_t code = 0;
    // The body sets length before the loop header uses it to advance. A NUL is an ordinary
    // one-byte sequence here, so the check covers the whole view.
    for (std::size_t length = 0; !utf8.empty(); utf8.remove_prefix(length))
        if ((length = Common::utf8SequenceAt(utf8, code)) == 0)
            return false;
    return true;
}

std::optional<std::string> exactU16toU8(std::u16string_view utf16)
{
    if (!isWellFormedUtf16(utf16))
        return std::nullopt;
    // The replacement is not reached, because the check above has ruled out unpaired surrogates up
    // to the point where the conversion stops.
    return u16tou8(std::u16string(utf16), '?');
}

} // namespace util
