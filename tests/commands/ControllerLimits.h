#pragma once

#include "transport/BMICDevice.h"

#include <cstdint>

// A BMIC facet that only knows its controller's drive limits: all that drive maps and field maps
// ask of a controller. It sends nothing and learns nothing.
class ControllerLimits : public BMICDevice {
public:
    ControllerLimits(uint16_t maxLogicalDrives, uint16_t maxPhysicalDrives)
        : maxLogicalDrives_(maxLogicalDrives), maxPhysicalDrives_(maxPhysicalDrives)
    {
    }

    uint8_t getOptionByte() override { return 0; }
    uint16_t getMaxLogicalDrives() override { return maxLogicalDrives_; }
    uint16_t getMaxPhysicalDrives() override { return maxPhysicalDrives_; }
    bool send(BmicRequest &) override { return false; }
    uint32_t getTransferSize(uint8_t) override { return 0; }
    void setTransferSize(uint8_t, uint32_t) override {}

private:
    uint16_t maxLogicalDrives_;
    uint16_t maxPhysicalDrives_;
};
