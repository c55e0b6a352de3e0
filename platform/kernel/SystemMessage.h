#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kernel {

// The system's message text for an error code (the C library's description of an errno value),
// or nothing for a code the system does not know.
std::optional<std::string> systemMessage(std::uint32_t code);

// Tests give a code a text of their own, as another system would word it (nullopt removes it).
void setSystemMessage(std::uint32_t code, std::optional<std::string> text);

} // namespace kernel
