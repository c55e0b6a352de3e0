#pragma once

#include "transport/SingleTransferCommand.h"

// MODE SENSE(10) of one page and subpage, without block descriptors, into the caller's buffer.
class SCSIModeSense : public SingleTransferCommand {
public:
    SCSIModeSense(unsigned char *reply, uint32_t length, unsigned char page, unsigned char subpage);
};
