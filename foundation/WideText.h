#pragma once

#include <string>
#include <string_view>

namespace util {

// Case mapping and white space of UTF-16 text that never consult the process locale, so the
// install framework compares names the same way whatever locale the host process runs under.
// Case maps the letters of ASCII, Latin-1, Latin Extended-A, basic Greek and Cyrillic and the
// full-width Latin letters; every other unit maps to itself. White space is Unicode's set.
char16_t toLowerWide(char16_t unit);
char16_t toUpperWide(char16_t unit);
bool isWideSpace(char16_t unit);

std::u16string lowerWide(std::u16string_view text);
std::u16string upperWide(std::u16string_view text);
// Negative, 0 or positive, comparing the lower-cased units.
int compareNoCase(std::u16string_view a, std::u16string_view b);
bool equalNoCase(std::u16string_view a, std::u16string_view b);
// The position of needle in text, both lower-cased, or npos.
std::size_t findNoCase(std::u16string_view text, std::u16string_view needle);

} // namespace util
