#pragma once

#include "foundation/StopWatch.h"

#include <cstdint>

// Times one send from construction; the report writes its line only while the command-timing
// switch is set.
class CommandTimer {
public:
    CommandTimer() = default;

    // "Opcode <decimal> took <seconds> seconds"
    void reportBmic(uint8_t opcode) const;
    // "SCSI Command took <seconds> seconds"
    void reportScsi() const;

private:
    Common::StopWatch stopWatch_;
};
