#pragma once

#include "transport/ATACommand.h"

#include <cstdint>

// READ LOG EXT (0x2F) of a log address and page count into the caller's buffer.
class ATAReadLogExt : public ATACommand {
public:
    ATAReadLogExt(unsigned char logAddress, unsigned char pageCount, unsigned char *buffer, uint16_t length);

protected:
    bool issue(OstrelDevice &device, OstrelRequest &request) override;

private:
    unsigned char logAddress_;
    unsigned char pageCount_;
    unsigned char *buffer_;
    uint16_t length_;
};
