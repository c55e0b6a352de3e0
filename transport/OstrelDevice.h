#pragma once

#include "transport/OstrelRequest.h"

// The facet for requests whose command is a fixed 16-byte command block.
class OstrelDevice {
public:
    virtual ~OstrelDevice() = default;

    // True when the library accepted the request and the SCSI status is 0.
    virtual bool send(OstrelRequest &request) = 0;
};
