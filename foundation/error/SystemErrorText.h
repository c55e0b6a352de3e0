#pragma once

#include <cstdint>
#include <string>

namespace error {

// The system's message for an error code without trailing blanks, full stops and line ends, or
// "Error " and the code when the system has none.
std::string systemErrorText(std::uint32_t code);

} // namespace error
