#pragma once

#include "transport/SingleTransferCommand.h"

// Reads a storage enclosure's 32-byte chassis serial number block into the caller's buffer (the
// serial number text starts at byte 2).
class ReadChassisSerialNumber : public SingleTransferCommand {
public:
    static constexpr uint32_t kBlockLength = 32;

    explicit ReadChassisSerialNumber(unsigned char *reply);
};
