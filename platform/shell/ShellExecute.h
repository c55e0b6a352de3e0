#pragma once

#include <cstdint>
#include <string_view>

// Stands in for the shell's opening of a file. The verb "open" of an executable file starts it
// with the parameters, in the folder given (its own when none), without waiting; the answer is
// above 32 then. A file that does not exist answers 2; anything else (another verb, a file that
// cannot run) answers 31, as the shell answers for a file without an association.
namespace shell {

constexpr std::uintptr_t fileNotFound = 2;
constexpr std::uintptr_t noAssociation = 31;
constexpr std::uintptr_t started = 42;
constexpr int showHidden = 0;

std::uintptr_t shellExecute(std::u16string_view verb, std::u16string_view file, std::u16string_view parameters,
                            std::u16string_view folder, int show);

} // namespace shell
