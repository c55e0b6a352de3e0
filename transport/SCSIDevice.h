#pragma once

#include "transport/ScsiRequest.h"

#include <cstdint>

// The SCSI facet of a device: sends requests with a CDB, directly or through the controller a
// device sits behind, and can ask the controller to rescan its buses.
class SCSIDevice {
public:
    virtual ~SCSIDevice() = default;

    // True when the request was sent, the library accepted it and the SCSI status is 0.
    virtual bool send(ScsiRequest &request) = 0;
    // The largest transfer in bytes; 0 when no limit is known.
    virtual uint32_t getMaxTransferLength() = 0;
    virtual bool rescan() = 0;
};
