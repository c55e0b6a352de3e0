#pragma once

#include "transport/SCSIATAPassThrough.h"

// READ LOG EXT (0x2F) of a log address and page count, through ATA PASS-THROUGH (16).
class SCSIATAReadLogExt : public SCSIATAPassThrough {
public:
    SCSIATAReadLogExt(unsigned char logAddress, unsigned char pageCount, unsigned char *buffer, uint16_t length);

protected:
    void fillCommand(unsigned char *cdb, ScsiRequest &request) override;

private:
    unsigned char logAddress_;
    unsigned char pageCount_;
};
