#pragma once

#include <cstdint>
#include <string>

namespace error {

// The names of the resource kinds and data-error codes; an unknown code reads as its number.
std::string resourceKindName(std::int32_t kind);
std::string dataErrorName(std::int32_t code);

} // namespace error
