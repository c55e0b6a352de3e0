// The numbers that operation arguments carry as text: a whole decimal argument is read only when
// every character is a digit and the value fits under the maximum, and then it is the digits'
// value; a drive's marketing size, from any block-count text, is empty, a listed drive's row or
// a multiple of 10.
#include "operations/discovery/DriveMarketingBlocks.h"
#include "operations/common/ArgumentNumber.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

// The digits' value by schoolbook arithmetic, or nothing when a character is not a digit or the
// value passes the maximum.
std::optional<uint64_t> reference(std::string_view text, uint64_t maximum)
{
    if (text.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        if (digit > maximum || value > (maximum - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

void checkWholeDecimal(std::string_view text, uint64_t maximum)
{
    require(Operations::wholeDecimal(text, maximum) == reference(text, maximum));
}

void checkMarketingBlocks(const std::string &text)
{
    // Attribute values are C strings: the text ends at its first NUL.
    const std::string value(text.c_str());
    const Common::string blocks = Operations::marketingBlocksOf(Common::string(value.c_str()));
    const std::string shown(blocks.c_str());
    if (shown.empty())
        return;
    require(shown.find_first_not_of("0123456789") == std::string::npos);
    // Only a listed drive's row may end otherwise, and those are named by their digits alone.
    const bool digitsOnly = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
    require(shown.back() == '0' || digitsOnly);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the maximum: the full width, or a narrower one that the text may pass.
    const uint64_t maxima[] = {UINT64_MAX, UINT32_MAX, 0x1000000, 0, 9, 10};
    const uint64_t maximum = maxima[data[0] % std::size(maxima)];
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    checkWholeDecimal(text, maximum);
    checkMarketingBlocks(text);
    return 0;
}
