#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Stands in for the version resources of the system's program files. Here a file carries its
// version block at its end: the file and product version words and named strings (queried as
// "\StringFileInfo\040904B0\CompanyName"), followed by the block's length and a tag. A file
// without that trailer has no version resource. Paths are the system's, mapped by the path layer.
namespace version {

struct FixedVersion {
    std::uint32_t fileMS = 0;
    std::uint32_t fileLS = 0;
    std::uint32_t productMS = 0;
    std::uint32_t productLS = 0;
};

// The size of the file's version block; 0 when it has none.
std::uint32_t infoSize(std::u16string_view path);
// The whole block; false when the file has none or cannot be read.
bool readInfo(std::u16string_view path, std::vector<std::uint8_t> &block);

// Lookups in a block as read; false when the block is malformed or lacks the entry.
bool queryFixed(const std::vector<std::uint8_t> &block, FixedVersion &fixed);
bool queryString(const std::vector<std::uint8_t> &block, std::u16string_view name, std::u16string &value);

} // namespace version
