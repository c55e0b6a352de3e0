/*
 * Builds an enclosure's chassis block from its fleet description and reads or replaces the serial
 * number inside it. The head comes first, the bytes behind the serial field get the tail value,
 * and the serial is set last. The optional revision is kept outside the block and shows only in
 * revisionArea.
 */
#include "platform/ostrel/ChassisBlock.h"

#include "platform/ostrel/FleetNode.h"

#include <algorithm>

namespace OstrelSim {
namespace {

// The frame bytes, kept as the enclosure wrote them.
constexpr uint8_t kHead[] = {0x00, 0x1E};
constexpr uint8_t kTail = 0x5A;
constexpr std::size_t kRevisionMarkAt = 0x10;
constexpr uint8_t kRevisionMark = 0x73;

} // namespace

ChassisBlock ChassisBlock::read(const FleetNode &enclosure)
{
    ChassisBlock block;
    std::copy(std::begin(kHead), std::end(kHead), block.bytes.begin());
    std::fill(block.bytes.begin() + kSerialAt + kSerialLength, block.bytes.end(), kTail);
    block.setSerialNumber(enclosure.text("serialNumber", 40));
    block.notReadyAfterWrite = static_cast<uint32_t>(enclosure.integer("notReadyAfterSerialWrite", 0, 1000, 0));
    // Left unset when absent, because 0 is a valid revision.
    if (enclosure.has("autoRevision"))
        block.autoRevision = static_cast<uint8_t>(enclosure.at("autoRevision").integer(0, 255));
    return block;
}

std::string ChassisBlock::serialNumber() const
{
    const auto begin = bytes.begin() + kSerialAt;
    // The search ends with the field, so a serial that fills it needs no zero.
    return std::string(begin, std::find(begin, begin + kSerialLength, 0));
}

void ChassisBlock::setSerialNumber(const std::string &serial)
{
    // Cleared first, so that a short serial leaves nothing of a longer one before it.
    std::fill_n(bytes.begin() + kSerialAt, kSerialLength, 0);
    std::copy_n(serial.begin(), std::min(serial.size(), kSerialLength), bytes.begin() + kSerialAt);
}

std::array<uint8_t, 256> ChassisBlock::revisionArea() const
{
    std::array<uint8_t, 256> area{};
    if (autoRevision) {
        area[kRevisionMarkAt] = kRevisionMark;
        // The revision lies three bytes after the start of the mark, at 0x13.
        area[kRevisionMarkAt + 3] = *autoRevision;
    }
    return area;
}

} // namespace OstrelSim
