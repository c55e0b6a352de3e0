#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Texts handed to the host: UTF-8 from the engine or a device made UTF-16, and copied into the
// host's buffers.
namespace component {

// Invalid sequences, a sequence cut off at the end included, become U+FFFD; never raises.
std::u16string wideText(std::string_view utf8);
// As much of the text as fits with its terminator; nothing is written to a buffer without room.
// Answers whether anything was written.
bool copyTerminated(char16_t *buffer, std::ptrdiff_t length, std::u16string_view text);

} // namespace component
