#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inf {

// The text of an INF file's bytes: UTF-16 (little- or big-endian) after its byte-order mark,
// else UTF-8 when the bytes are valid UTF-8 (a UTF-8 byte-order mark is dropped), else Latin-1.
std::u16string decodeInfText(std::string_view bytes);

// The logical lines of INF text: comments cut, lines joined where one ends with a backslash outside
// quotes, blanks at either end trimmed, empty lines left out.
std::vector<std::u16string> logicalLines(std::u16string_view text);

// The fields of a list separated by commas: each trimmed, quotes removed, a doubled quote inside
// quotes kept as one.
std::vector<std::u16string> splitFields(std::u16string_view text);

// Where the line's key ends: the first "=" outside quotes that comes before any comma outside
// quotes; npos when the line has no key.
std::size_t keySeparator(std::u16string_view line);

// A number field: decimal, or hexadecimal after "0x"; none when it is not one or above 32 bits.
std::optional<std::uint32_t> infNumber(std::u16string_view text);

// The name under which a package may carry a file compressed: "driver.sy_" for "driver.sys",
// "a.ab_" for "a.ab", "readme._" for "readme".
std::u16string compressedFileName(std::u16string_view name);

} // namespace inf
