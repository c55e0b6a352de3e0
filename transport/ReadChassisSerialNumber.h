#pragma once

#include "transport/SingleTransferCommand.h"

// Reads a storage enclosure's 32-byte chassis serial number block into the caller's buffer. The
// serial number field is bytes 2 to 25, text padded with zero bytes; the bytes after it belong to
// the block, not to the serial number.
class ReadChassisSerialNumber : public SingleTransferCommand {
public:
    static constexpr uint32_t kBlockLength = 32;
    static constexpr uint32_t kSerialNumberOffset = 2;
    static constexpr uint32_t kSerialNumberLength = 24;

    explicit ReadChassisSerialNumber(unsigned char *reply);
};
