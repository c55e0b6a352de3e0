#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Stands in for the system's file queries. Paths are in the system's form (UTF-8 here), mapped by
// the path layer.
namespace files {

// True when the path names an existing file that is not a folder.
bool isExistingFile(std::string_view path);

// The names of the files in the folder (empty: the current folder) that match a pattern of
// literal text and "*" runs, without regard to the case of ASCII letters as the system's listing
// matches; in the order of their names.
std::vector<std::string> listFiles(std::string_view folder, std::string_view pattern);

// The bytes available to the caller on the volume that holds the path; none when it cannot be
// measured.
std::optional<std::uint64_t> freeBytes(std::string_view path);

} // namespace files
