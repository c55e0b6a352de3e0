#pragma once

#include "platform/ostrel/DriveDetails.h"

#include "platform/ostrel/WearLog.h"

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

namespace OstrelSim {

// One path of a dual-domain device: the controller port and box through which it is reached.
struct TargetPath {
    std::string port;
    uint8_t box = 0;
    bool failed = false;
};

// A subcomponent version that a SEP lists in its READ BUFFER 0xD0 reply.
struct Subcomponent {
    uint8_t kind = 0; // 0 SEP ... 6 power supply
    std::string version;
};

// One element type of a SEP's enclosure pages 1 and 7: how many elements it has and the texts of
// its descriptors (the overall one, or one per element).
struct ElementType {
    uint8_t type = 0;
    uint8_t count = 0;
    std::string overall;
    std::vector<std::string> elements;
};

// What a device behind a controller (physical drive, SEP, expander, external controller) tells
// about itself in the controller's IDENTIFY PHYSICAL DRIVE reply and in its own SCSI replies. It is
// fixed when the fleet is loaded, but for a SEP's configuration modes, which its commands change
// under the device's lock; a SEP's running firmware revision lives with its firmware, since a flash
// changes it.
struct TargetModel {
    bool numbered = false; // whether the controller addresses it by a device number
    uint16_t number = 0;
    uint8_t deviceType = 2; // bDeviceType: 1 SATA, 2 SAS, 5 expander, 6 SEP, 7 controller
    uint8_t reportType = 0; // its device type in REPORT PHYSICAL LUNS
    std::string vendorId;
    std::string productId;
    std::string serialNumber;
    std::string firmwareRevision;
    std::array<uint8_t, 8> wwid{};
    std::string port;
    uint8_t box = 0;
    uint8_t bay = 0;
    uint8_t boxIndex = 255; // the enclosure's box index; 255 for devices of no enclosure
    std::vector<TargetPath> paths;
    uint8_t activePath = 0;
    // SEPs: the path that they answer through once they have installed an image since the fleet
    // was loaded, as when the cabling fails over across their reset.
    std::optional<uint8_t> activePathAfterReset;
    uint32_t rpm = 0;
    uint64_t blocks = 0;
    uint16_t blockSize = 512;
    bool solidState = false;
    uint32_t asicRevision = 0; // expanders
    uint8_t sepType = 3;       // SEPs: the type code of the bus reply
    std::vector<Subcomponent> subcomponents;
    std::vector<ElementType> elementTypes;
    // SEPs that report configuration modes: the one kept in NVRAM, then the current one.
    std::optional<std::array<uint8_t, 2>> configurationModes;
    bool configurationModesChanged = false; // by the vendor write or a reset since the load
    DriveDetails details;
    // Devices that are not disks: the peripheral device type of their inquiries (1 tape, 3
    // processor, 5 CD/DVD, 8 medium changer) and the vendor-specific bytes from byte 36.
    uint8_t peripheralType = 1;
    bool peripheralTypeChanged = false; // by a tape's TZRV switch since the load
    std::string vendorSpecific;
    // External controllers: the addresses their device identification page names.
    std::array<uint8_t, 4> tbmAddress{};
    std::optional<std::array<uint8_t, 8>> enclosureAddress;
    // Drives: the vital-product-data pages their INQUIRY lists, and the wear an SSD logs.
    std::vector<uint8_t> vpdPages{0x00, 0x80, 0x83, 0xB1};
    std::optional<WearLog> wear;
};

} // namespace OstrelSim
