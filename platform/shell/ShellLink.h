#pragma once

#include <string>
#include <string_view>

// Stands in for the shell's link files: a link is a small text file at its path, one
// "Name=value" line per field, so tests can read what a shortcut points at.
namespace shell {

struct ShellLink {
    std::u16string description;
    std::u16string target;
    std::u16string arguments;
    std::u16string workingFolder;
};

// False when the file cannot be written: its folder missing, or a path that the file operations
// refuse (FileOperations.h).
bool saveShellLink(std::u16string_view path, const ShellLink &link);

} // namespace shell
