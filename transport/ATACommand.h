#pragma once

#include "transport/OstrelDevice.h"
#include "transport/OstrelRequest.h"
#include "transport/RequestOptions.h"

// Base of the ATA commands, sent once as a 16-byte command block; no outcome is kept beyond the
// result.
class ATACommand : public RequestOptions {
public:
    ATACommand() = default;
    virtual ~ATACommand() = default;

    // The result of issue; afterReceive runs only when it is true.
    bool execute(OstrelDevice &device);

protected:
    virtual void afterReceive() {}
    virtual bool issue(OstrelDevice &device, OstrelRequest &request) = 0;
};
