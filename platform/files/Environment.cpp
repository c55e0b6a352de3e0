/*
 * Reads environment variables through a call that fills a caller's buffer, wrapped in a reader
 * that grows its own buffer once. One number carries either the value's length or the size it
 * needs, told apart by comparing it with the buffer's size.
 */
#include "platform/files/Environment.h"

#include "platform/files/FilesControl.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace files {

std::uint32_t getEnvironmentVariable(const char *name, char *buffer, std::uint32_t size)
{
    // Noted before the read, so a hook's change to the variable is what this very request sees.
    control::noteEnvironmentRequest(name);
    const char *value = std::getenv(name);
    if (value == nullptr)
        return 0;
    const std::size_t length = std::strlen(value);
    if (length + 1 > size)
        return static_cast<std::uint32_t>(length + 1);
    std::memcpy(buffer, value, length + 1);
    return static_cast<std::uint32_t>(length);
}

std::string readEnvironmentVariable(const char *name, const std::string &fallback)
{
    std::vector<char> buffer(64);
    std::uint32_t answer = getEnvironmentVariable(name, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    if (answer == 0)
        return fallback;
    // With 64 bytes, a 63-character value answers 63 and a 64-character one answers 65, so the two
    // meanings never overlap.
    if (answer < buffer.size())
        return std::string(buffer.data(), answer);
    buffer.resize(answer);
    answer = getEnvironmentVariable(name, buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    if (answer == 0 || answer >= buffer.size())
        return fallback;
    return std::string(buffer.data(), answer);
}

} // namespace files
