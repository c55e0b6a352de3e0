#pragma once

#include <cstdint>
#include <vector>

// Test controls of the firmware-table stand-in; the product never includes this.
namespace firmware::control {

// The bytes of the table 0xE0000 from its first byte; an image shorter than 128 KiB is what the
// call answers (a short answer).
void setLowMemoryImage(const std::vector<std::uint8_t> &image);
// No table again.
void reset();

} // namespace firmware::control
