#pragma once

#include "platform/ostrel/EnclosureModel.h"
#include "platform/ostrel/Exchange.h"

#include <cstdint>
#include <span>

namespace OstrelSim {

// The commands that a storage system's controller passes to one of its enclosures inside 0xC5:
// TEST UNIT READY (not ready, NOT READY / 04 01, as often as the enclosure says after a serial
// write), the chassis serial block's read 08 00 00 93 20 00 and write 0A E0 00 93 20 00 (32 bytes;
// the enclosure's serial number changes with it), and the revision area's request
// 0A E0 00 90 08 00 (512 bytes out: 90 02 AC, the offset) and read 08 00 00 90 08 00 (8 bytes in,
// the area's 4 bytes at that offset in bytes 3-6). Any other command is unknown.
void answerWrapped(Exchange &exchange, EnclosureModel &enclosure, std::span<const uint8_t> inner);

} // namespace OstrelSim
