#pragma once

#include "platform/ostrel/ChassisBlock.h"
#include "platform/ostrel/TargetModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OstrelSim {

struct Device;

// A disk enclosure behind a controller, answering SENSE BUS PARAMETERS at its position: the bus
// byte (on SAS controllers its box index) and the selector byte of the request parameter.
struct EnclosureModel {
    uint8_t boxIndex = 0;
    uint8_t selector = 0;
    uint8_t box = 1; // bPhysicalBox
    uint8_t bays = 0;
    uint8_t targetId = 0;
    std::string port;
    std::string serialNumber;
    std::string vendorId;
    std::string productId;
    std::string firmwareRevision;
    bool inquiryValid = true;
    bool external = false;
    uint16_t connectionFlags = 0; // beyond the external bit
    uint8_t alarmStatus = 0;
    uint8_t temperatureStatus = 0;
    uint8_t validAlarmBits = 0;
    std::vector<TargetPath> paths;
    uint8_t activePath = 0;
    std::vector<Device *> seps;
    std::vector<Device *> expanders;
    ChassisBlock chassis; // what a storage system's controller reaches through 0xC5
};

} // namespace OstrelSim
