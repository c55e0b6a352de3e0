#pragma once

#include "transport/BMICDevice.h"

#include <cstdint>

// Passes every call to a real facet and counts the reads and writes of learned transfer sizes,
// which the facet itself does not show.
class CountingFacet : public BMICDevice {
public:
    explicit CountingFacet(BMICDevice &facet) : facet_(facet) {}

    uint8_t getOptionByte() override { return facet_.getOptionByte(); }
    uint16_t getMaxLogicalDrives() override { return facet_.getMaxLogicalDrives(); }
    uint16_t getMaxPhysicalDrives() override { return facet_.getMaxPhysicalDrives(); }
    bool send(BmicRequest &request) override { return facet_.send(request); }
    uint32_t getTransferSize(uint8_t opcode) override
    {
        ++sizeReads;
        return facet_.getTransferSize(opcode);
    }
    void setTransferSize(uint8_t opcode, uint32_t size) override
    {
        ++sizeWrites;
        facet_.setTransferSize(opcode, size);
    }

    unsigned sizeReads = 0;
    unsigned sizeWrites = 0;

private:
    BMICDevice &facet_;
};
