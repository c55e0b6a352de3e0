#pragma once

#include "transport/ScsiCommand.h"

#include <cstdint>

// ATA PASS-THROUGH (16): an ATA command wrapped in a SCSI CDB, into the caller's buffer. The
// derived command fills the CDB behind its opcode and the request's transfer kind.
class SCSIATAPassThrough : public ScsiCommand {
public:
    SCSIATAPassThrough(unsigned char *buffer, uint16_t length);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;
    virtual void fillCommand(unsigned char *cdb, ScsiRequest &request) = 0;

private:
    unsigned char cdb_[16] = {};
    unsigned char *buffer_;
    uint16_t length_;
};
