#pragma once

#include "transport/SingleTransferCommand.h"

// READ(16) of whole 512-byte blocks into the caller's buffer.
class SCSIRead16 : public SingleTransferCommand {
public:
    SCSIRead16(uint64_t block, unsigned char *buffer, uint32_t byteCount);
};
