#pragma once

#include "transport/SCSIDevice.h"

// The SCSI facet of a device reached through its parent: every call goes to the SCSI facet of
// the device's parent, or answers 0 or false when there is none.
class SCSIForwardDevice : public SCSIDevice {
public:
    bool send(ScsiRequest &request) override;
    uint32_t getMaxTransferLength() override;
    bool rescan() override;
};
