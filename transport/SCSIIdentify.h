#pragma once

#include "transport/SingleTransferCommand.h"

// INQUIRY of the given length into the caller's buffer. The CDB's allocation length is one byte,
// so callers keep to lengths below 256.
class SCSIIdentify : public SingleTransferCommand {
public:
    SCSIIdentify(unsigned char *reply, uint32_t length);
};
