#include "install/PackageText.h"

#include "foundation/Utf.h"
#include "foundation/WideText.h"
#include "platform/files/EnvironmentStrings.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace install {

namespace {

// Magnitude of the leading digits, saturated at limit; negative tells the sign.
std::uint64_t leadingNumber(const char16_t *text, bool &negative)
{
    negative = false;
    if (text == nullptr)
        return 0;
    while (util::isWideSpace(*text))
        ++text;
    if (*text == u'+' || *text == u'-')
        negative = *text++ == u'-';
    constexpr std::uint64_t ceiling = std::uint64_t(1) << 33;
    std::uint64_t value = 0;
    for (; *text >= u'0' && *text <= u'9'; ++text)
        value = std::min(ceiling, value * 10 + std::uint64_t(*text - u'0'));
    return value;
}

} // namespace

const char16_t *elementText(const CZovXMLNode *node)
{
    const CZovXMLNode *child = node != nullptr ? node->GetFirstChild() : nullptr;
    if (child == nullptr || child->GetKind() != CZovXMLNode::CharacterData)
        return nullptr;
    return child->GetText();
}

const char16_t *firstChildText(const CZovXMLNode *node)
{
    const CZovXMLNode *child = node != nullptr ? node->GetFirstChild() : nullptr;
    return child != nullptr ? child->GetText() : nullptr;
}

void copyCut(char16_t *field, std::size_t capacity, std::u16string_view text)
{
    if (capacity == 0)
        return;
    const std::size_t copied = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), copied, field);
    field[copied] = u'\0';
}

std::int32_t decimalInt32(const char16_t *text)
{
    bool negative = false;
    const std::uint64_t magnitude = leadingNumber(text, negative);
    if (negative)
        return magnitude > 0x80000000u ? std::numeric_limits<std::int32_t>::min()
                                       : static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    return static_cast<std::int32_t>(std::min<std::uint64_t>(magnitude, std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t decimalUInt32(const char16_t *text)
{
    bool negative = false;
    const std::uint64_t magnitude = leadingNumber(text, negative);
    if (negative)
        return 0;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(magnitude, std::numeric_limits<std::uint32_t>::max()));
}

// Text that is not well-formed before or after the expansion (an unpaired surrogate, a setting's
// value that is not UTF-8) has no exact form: it becomes a lone unpaired surrogate, which names no
// file, so every operation that uses it fails rather than reaching a look-alike name.
std::u16string expandedText(std::u16string_view text)
{
    const std::optional<std::string> narrow = util::exactU16toU8(text);
    const std::string expanded = narrow ? files::expandEnvironmentStrings(*narrow) : std::string();
    if (!narrow || !util::isWellFormedUtf8(expanded))
        return std::u16string(1, char16_t(0xDC00));
    return util::u8tou16(expanded, u'\uFFFD');
}

} // namespace install
