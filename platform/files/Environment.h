#pragma once

#include <cstdint>
#include <string>

namespace files {

// Stands in for the system's environment read. Copies the value and its terminating NUL into the
// buffer when they fit and answers the value's length; answers the size the value needs (with the
// NUL) when they do not fit, leaving the buffer alone; answers 0 when the variable is not set or
// empty.
std::uint32_t getEnvironmentVariable(const char *name, char *buffer, std::uint32_t size);

// The value of a variable, or the fallback when it is not set. Asks with a 64-byte buffer first and
// once more with the size the first answer named, so at most two requests are made; a value that
// grew between the two requests gives the fallback.
std::string readEnvironmentVariable(const char *name, const std::string &fallback);

} // namespace files
