/*
 * Sends a fixed command block without data and reports success only when the send succeeds with
 * SCSI status 0.
 */
#include "transport/QRIVScan.h"

#include <cstring>

namespace {

constexpr uint32_t kControllerNoData = 3;

} // namespace

bool QRIVScan::issue(SCSIDevice &device, ScsiRequest &request)
{
    std::memset(cdb_, 0, sizeof cdb_);
    cdb_[0] = 0x02;
    // The request points into this object, so the command must outlive its use of the block.
    request.cdb = cdb_;
    request.cdbLength = sizeof cdb_;
    request.direction = kControllerNoData;
    return device.send(request) && request.scsiStatus == 0;
}
