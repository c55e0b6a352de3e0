#include "transport/SCSIATAReadLogExt.h"

#include "transport/ScsiTransferKind.h"

namespace {

constexpr unsigned char kPioDataIn = 4 << 1; // protocol field, bits 4 to 1
// Data from the device, length in blocks, transfer length in the sector count field.
constexpr unsigned char kTransferFromDeviceInBlocks = 0x0E;
constexpr unsigned char kReadLogExtCommand = 0x2F;

} // namespace

SCSIATAReadLogExt::SCSIATAReadLogExt(unsigned char logAddress, unsigned char pageCount, unsigned char *buffer,
                                     uint16_t length)
    : SCSIATAPassThrough(buffer, length), logAddress_(logAddress), pageCount_(pageCount)
{
}

void SCSIATAReadLogExt::fillCommand(unsigned char *cdb, ScsiRequest &request)
{
    cdb[1] = kPioDataIn;
    cdb[2] = kTransferFromDeviceInBlocks;
    cdb[6] = pageCount_;
    cdb[8] = logAddress_;
    cdb[14] = kReadLogExtCommand;
    request.direction = kScsiDataIn;
}
