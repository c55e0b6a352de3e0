/*
 * Builds a logical drive's initial block map from the "media" list, turning each named content
 * into a full 512-byte block.
 */
#include "platform/ostrel/LogicalDriveMedia.h"

#include "platform/ostrel/FleetNode.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace OstrelSim {
namespace {

constexpr uint8_t kFiller = 0xA5;

struct Preset {
    const char *name;
    std::size_t offset;
    std::string_view bytes;
};

// Offset plus length must stay within 512, as the copy is not checked: 55AA at 510 ends exactly
// there.
const Preset presets[] = {
    {"HBlk", 0, "HBlk"},
    {"55AA", 510, "\x55\xAA"},
    {"EFI PART", 0, "EFI PART"},
};

Block presetBlock(const FleetNode &node)
{
    const std::string holds = node.text(16);
    for (const Preset &preset : presets) {
        if (holds != preset.name)
            continue;
        Block block;
        block.fill(kFiller);
        std::memcpy(block.data() + preset.offset, preset.bytes.data(), preset.bytes.size());
        return block;
    }
    node.fail("expected HBlk, 55AA or EFI PART");
}

} // namespace

LogicalDriveMedia logicalDriveMedia(const FleetNode &node)
{
    LogicalDriveMedia media;
    for (const FleetNode &entry : node.list("media")) {
        entry.allowOnly({"block", "holds"});
        // A block number listed twice keeps the later content, since the assignment replaces the
        // earlier entry.
        media[static_cast<uint32_t>(entry.at("block").integer(0, UINT32_MAX))] = presetBlock(entry.at("holds"));
    }
    return media;
}

} // namespace OstrelSim
