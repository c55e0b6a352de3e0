#pragma once

#include "commands/ReadCommandTraits.h"
#include "commands/SensePhysicalDriveCommand.h"

#include <cstdint>

// MNP statistics of one physical drive (BMIC 0xA0): addressed like the other physical-drive
// senses, with two selector bytes in bits 16-23 and 8-15 of the parameter, the same on every
// attempt.
class SenseMNPStatistics : public SensePhysicalDriveCommand<SenseMNPStatisticsTrait, 0> {
    using Base = SensePhysicalDriveCommand<SenseMNPStatisticsTrait, 0>;

public:
    SenseMNPStatistics(uint16_t driveNumber, uint8_t firstSelector, uint8_t secondSelector)
        : Base(driveNumber, 0), firstSelector_(firstSelector), secondSelector_(secondSelector)
    {
    }

protected:
    bool issue(BMICDevice &device, BmicRequest &request) override
    {
        setParameter(
            Common::makeBigEndian32(static_cast<uint8_t>(parameter() >> 24), firstSelector_, secondSelector_, 0));
        return Base::issue(device, request);
    }

private:
    uint8_t firstSelector_;
    uint8_t secondSelector_;
};
