#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace OstrelSim {

class FleetNode;

// What a storage system's enclosure keeps for the commands wrapped in 0xC5: its 32-byte chassis
// serial block (the serial number at bytes 2-25, the other bytes a frame of the enclosure's own),
// how often TEST UNIT READY answers not ready after the block is written, and the 256-byte
// revision area that ReadAutoRevNumber reads 4 bytes at a time (0x73, then the revision three
// bytes on; no 0x73 without a revision).
struct ChassisBlock {
    static constexpr std::size_t kLength = 32;
    static constexpr std::size_t kSerialAt = 2;
    static constexpr std::size_t kSerialLength = 24;

    std::array<uint8_t, kLength> bytes{};
    uint32_t notReadyAfterWrite = 0; // from the fleet
    uint32_t notReadyLeft = 0;
    std::optional<uint8_t> autoRevision;
    uint8_t areaOffset = 0; // of the next 4-byte read of the revision area
    bool written = false;   // since the load

    // "serialNumber" (at most 24 characters here), "notReadyAfterSerialWrite", "autoRevision".
    static ChassisBlock read(const FleetNode &enclosure);
    std::string serialNumber() const;
    void setSerialNumber(const std::string &serial);
    std::array<uint8_t, 256> revisionArea() const;
};

} // namespace OstrelSim
