// Decimal and hex number text: every width agrees with the others and, where the number fits,
// with the C library's reading; a number's own text reads back as that number.
#include "foundation/HexText.h"
#include "foundation/NumberText.h"
#include "foundation/String.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Unlike assert, this check also holds in builds that define NDEBUG.
void require(bool holds)
{
    if (!holds)
        std::abort();
}

// The leading number as the C library reads it, when it has at most 18 digits.
bool shortNumber(const std::string &text, int64_t &value)
{
    std::size_t p = 0;
    // Skips the space and the control characters from tab to carriage return, the whitespace
    // strtoll skips in the C locale.
    while (p < text.size() && (text[p] == ' ' || (text[p] >= '\t' && text[p] <= '\r')))
        ++p;
    const bool negative = p < text.size() && text[p] == '-';
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        ++p;
    std::size_t digits = 0;
    while (p + digits < text.size() && std::isdigit(static_cast<unsigned char>(text[p + digits])))
        ++digits;
    // Eighteen digits reach at most 999999999999999999, below the int64_t limit, so neither
    // strtoll nor the negation can overflow. Leading zeros count as digits too.
    if (digits > 18)
        return false;
    // A text with no digits after its sign, such as "-" or "abc", is expected to read as 0.
    const int64_t magnitude = digits == 0 ? 0 : std::strtoll(text.substr(p, digits).c_str(), nullptr, 10);
    value = negative ? -magnitude : magnitude;
    return true;
}

void checkDecimal(const Common::string &text)
{
    int64_t wide = 0;
    Common::parseInt64(wide, text);
    // The narrower readings must equal the low bits of the 64-bit one: "65537" gives 1 as 16 bits,
    // and "-1" gives 255 as 8 bits.
    const auto bits = static_cast<uint64_t>(wide);
    require(static_cast<uint32_t>(Common::toInt32(text)) == static_cast<uint32_t>(bits));
    require(Common::toUInt16(text) == static_cast<uint16_t>(bits));
    require(Common::toUInt8(text) == static_cast<uint8_t>(bits));
    require(Common::parseUInt64(text) == bits);
    int64_t reference = 0;
    if (shortNumber(text.c_str(), reference))
        require(wide == reference);

    // The low bits go through text and back at each width, so numbers cut from a wider one are
    // covered too.
    require(Common::toInt32(Common::toString(static_cast<int>(bits))) == static_cast<int>(bits));
    require(Common::toUInt16(Common::toString(static_cast<unsigned short>(bits))) == static_cast<uint16_t>(bits));
    require(Common::parseUInt64(Common::toString(static_cast<unsigned long long>(bits))) == bits);
}

void checkHex(const Common::string &text)
{
    unsigned int value = 0;
    const int result = Common::parseHex32(text, value);
    const std::string plain = text.c_str();
    const bool allHex = !plain.empty() && plain.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    // The order sets which code is expected when two faults meet: nine characters with a bad digit
    // must give 2, not 4.
    if (plain.empty())
        require(result == 1);
    else if (plain.size() > 8)
        require(result == 2);
    else if (!allHex)
        require(result == 4);
    else
        require(result == 0 && value == std::strtoul(plain.c_str(), nullptr, 16));
    if (result != 0)
        return;
    // Only texts of one to eight digits get here, so the subtraction cannot wrap. The text "1f"
    // becomes "0000001F".
    std::string expected = std::string(8 - plain.size(), '0') + plain;
    for (char &c : expected)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    require(std::strcmp(Common::toHexString(value).c_str(), expected.c_str()) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    // Texts end at their first NUL, as the library's texts do.
    const std::string text(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));
    checkDecimal(Common::string(text.c_str()));
    checkHex(Common::string(text.c_str()));
    return 0;
}
