/*
 * Maps case and recognises white space one UTF-16 unit at a time, using fixed ranges instead of
 * locale data. The mappings try the block table first and then the alternating Latin stretches;
 * whole-text conversion, comparison and search are all built on them. Because one unit always
 * becomes exactly one unit, lengths and positions stay the same. Surrogates lie outside the ranges
 * and pass through unchanged.
 */
#include "foundation/WideText.h"

#include <algorithm>

namespace util {

namespace {

// One run of capitals and the start of its small letters; the end of the small run follows from
// the equal lengths.
struct CaseRange {
    char16_t upperFirst;
    char16_t upperLast;
    char16_t lowerFirst;
};

// Blocks whose capitals and small letters are two runs of the same order.
constexpr CaseRange blockRanges[] = {
    {u'A', u'Z', u'a'},       {0x00C0, 0x00D6, 0x00E0}, {0x00D8, 0x00DE, 0x00F8}, {0x0391, 0x03A1, 0x03B1},
    {0x03A3, 0x03AB, 0x03C3}, {0x0400, 0x040F, 0x0450}, {0x0410, 0x042F, 0x0430}, {0xFF21, 0xFF3A, 0xFF41},
};

// Latin Extended-A alternates capital and small letter; these stretches start on a capital at an
// even or an odd unit.
bool isAlternatingCapital(char16_t unit)
{
    // The units 0x0138, 0x0149 and 0x0178 between the stretches belong to no pair here, and each
    // shifts the parity of the capitals that follow: 0x0136 is a capital, and so is 0x0139.
    if (unit >= 0x0100 && unit <= 0x0137)
        return unit % 2 == 0;
    if (unit >= 0x0139 && unit <= 0x0148)
        return unit % 2 == 1;
    if (unit >= 0x014A && unit <= 0x0177)
        return unit % 2 == 0;
    if (unit >= 0x0179 && unit <= 0x017E)
        return unit % 2 == 1;
    return false;
}

bool isAlternatingSmall(char16_t unit)
{
    // A small letter directly follows its capital, so the test asks about the unit before: 0x013A
    // is small because 0x0139 is a capital.
    return unit > 0x0100 && unit <= 0x017E && unit != 0x0138 && unit != 0x0149 &&
           isAlternatingCapital(static_cast<char16_t>(unit - 1));
}

} // namespace

char16_t toLowerWide(char16_t unit)
{
    for (const CaseRange &range : blockRanges)
        if (unit >= range.upperFirst && unit <= range.upperLast)
            return static_cast<char16_t>(unit - range.upperFirst + range.lowerFirst);
    if (isAlternatingCapital(unit))
        return static_cast<char16_t>(unit + 1);
    return unit;
}

char16_t toUpperWide(char16_t unit)
{
    for (const CaseRange &range : blockRanges) {
        // For the first row this is 0x61 + 25 = 0x7A, the letter z.
        const char16_t lowerLast = static_cast<char16_t>(range.lowerFirst + (range.upperLast - range.upperFirst));
        if (unit >= range.lowerFirst && unit <= lowerLast)
            return static_cast<char16_t>(unit - range.lowerFirst + range.upperFirst);
    }
    if (isAlternatingSmall(unit))
        return static_cast<char16_t>(unit - 1);
    return unit;
}

bool isWideSpace(char16_t unit)
{
    return (unit >= 0x0009 && unit <= 0x000D) || unit == 0x0020 || unit == 0x0085 || unit == 0x00A0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F || unit == 0x205F ||
           unit == 0x3000;
}

std::u16string lowerWide(std::u16string_view text)
{
    std::u16string result(text);
    std::transform(result.begin(), result.end(), result.begin(), toLowerWide);
    return result;
}

std::u16string upperWide(std::u16string_view text)
{
    std::u16string result(text);
    std::transform(result.begin(), result.end(), result.begin(), toUpperWide);
    return result;
}

int compareNoCase(std::u16string_view a, std::u16string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int difference = int(toLowerWide(a[i])) - int(toLowerWide(b[i]));
        if (difference != 0)
            return difference;
    }
    // The common part is equal, so the shorter text sorts first.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b)
{
    // Texts of different length cannot match, since the mapping keeps the length, so the
    // comparison is skipped for them.
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

std::size_t findNoCase(std::u16string_view text, std::u16string_view needle)
{
    // The position found in the lowered copy is also valid in the original text. An empty needle
    // is found at 0.
    return lowerWide(text).find(lowerWide(needle));
}

} // namespace util
