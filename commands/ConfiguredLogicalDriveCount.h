#pragma once

#include "commands/payloads/IdentifyController.h"
#include "foundation/CopyPtr.h"

#include <cstdint>

// The number of configured logical drives in an IDENTIFY CONTROLLER reply: the byte at 0, or,
// when that byte is 0xFF, the 16-bit count at 154 that controllers of more drives fill in.
class ConfiguredLogicalDriveCount {
public:
    explicit ConfiguredLogicalDriveCount(const Common::copy_ptr<_IDENTIFY_CONTROLLER> &reply);

    operator unsigned short() const { return count_; }

private:
    uint16_t count_ = 0;
};
