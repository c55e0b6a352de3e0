#pragma once

#include <cstdint>

namespace install {

// The systems an edition text of a supported-system entry accepts: the low byte selects
// installation kinds (0x01 full server, 0x02 server core, 0x04 full server R2, 0x08 server core
// R2), the high byte product families. Compared in lower case; an unknown text accepts nothing.
std::uint16_t editionMask(const char16_t *edition);

} // namespace install
