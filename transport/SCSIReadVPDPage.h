#pragma once

#include "transport/SingleTransferCommand.h"

// INQUIRY of a vital-product-data page into the caller's buffer; lengths below 256, as for
// SCSIIdentify.
class SCSIReadVPDPage : public SingleTransferCommand {
public:
    SCSIReadVPDPage(unsigned char *reply, uint32_t length, unsigned char page);
};
