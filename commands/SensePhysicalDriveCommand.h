#pragma once

#include "commands/ControllerCommand.h"
#include "foundation/ByteOrder.h"

#include <cstdint>

// A sense addressed to one physical drive: the drive number's low byte travels in bits 24-31 of
// the parameter, its high byte in the flag byte. With N = 1, a facet whose option byte is set
// wants the parameter's bytes reversed (the low byte in bits 0-7); that happens once, at the
// first attempt, so retries send the same parameter.
template <BmicTrait Trait, int N>
class SensePhysicalDriveCommand : public SenseControllerCommand<Trait> {
    static_assert(N == 0 || N == 1);
    using Base = SenseControllerCommand<Trait>;

public:
    SensePhysicalDriveCommand(uint16_t driveNumber, uint32_t tag)
        : Base(Common::makeBigEndian32(static_cast<uint8_t>(driveNumber), 0, 0, 0),
               static_cast<uint8_t>(driveNumber >> 8), tag)
    {
    }

protected:
    bool issue(BMICDevice &device, BmicRequest &request) override
    {
        if (!converted_) {
            converted_ = true;
            if (N == 1 && device.getOptionByte() != 0) {
                this->setParameter(Common::byteSwap32(this->parameter()));
            }
        }
        return Base::issue(device, request);
    }

private:
    bool converted_ = false;
};
