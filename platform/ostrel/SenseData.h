#pragma once

#include "platform/ostrel/include/ostrel_sim.h"

#include <array>
#include <cstdint>

namespace OstrelSim {

// Fixed-format sense data (response code 0x70), 18 bytes.
std::array<uint8_t, 18> fixedFormatSense(const Sense &sense);

} // namespace OstrelSim
