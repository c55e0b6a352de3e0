/*
 * Sends a 16-byte CDB that the derived command completes; success needs both a sent request and
 * SCSI status 0.
 */
#include "transport/SCSIATAPassThrough.h"

#include <cstring>

namespace {

constexpr unsigned char kAtaPassThrough16 = 0x85;

} // namespace

SCSIATAPassThrough::SCSIATAPassThrough(unsigned char *buffer, uint16_t length) : buffer_(buffer), length_(length)
{
}

bool SCSIATAPassThrough::issue(SCSIDevice &device, ScsiRequest &request)
{
    // Zeroed on each issue, so no byte from an earlier fill survives.
    std::memset(cdb_, 0, sizeof cdb_);
    cdb_[0] = kAtaPassThrough16;
    fillCommand(cdb_, request);
    request.cdb = cdb_;
    request.cdbLength = sizeof cdb_;
    request.data = buffer_;
    request.dataLength = length_;
    return device.send(request) && request.scsiStatus == 0;
}
