#pragma once

#include <array>
#include <cstdint>
#include <map>

namespace OstrelSim {

class FleetNode;

// A logical drive's data, block by block: only the blocks that the fleet describes or a write
// changed are kept; every other block reads as zeros.
using Block = std::array<uint8_t, 512>;
using LogicalDriveMedia = std::map<uint32_t, Block>;

// A logical drive's described blocks: "media": [{"block": 2, "holds": "HBlk"}, ...], where a
// block holds a block marker ("HBlk" at its start), a boot signature ("55AA" in its last two
// bytes) or a partition-table header ("EFI PART" at its start); its other bytes are 0xA5.
LogicalDriveMedia logicalDriveMedia(const FleetNode &node);

} // namespace OstrelSim
