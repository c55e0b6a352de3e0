#pragma once

#include "transport/SingleTransferCommand.h"

// READ(10) of whole 512-byte blocks into the caller's buffer.
class SCSIRead10 : public SingleTransferCommand {
public:
    SCSIRead10(uint32_t block, unsigned char *buffer, uint32_t byteCount);
};
