/*
 * Asks for the capacity with a 64-bit block address; the buffer must stay valid until the reply
 * has been converted in place.
 */
#include "transport/SCSIReadCapacity16.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

namespace {

constexpr unsigned char kServiceAction = 0x10;

} // namespace

SCSIReadCapacity16::SCSIReadCapacity16(uint64_t block, unsigned char *reply)
    : SingleTransferCommand({0x9E, kServiceAction, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn, reply,
                            kReplyLength),
      reply_(reply)
{
    putBigEndian(cdb() + 2, block, 8);
    putBigEndian(cdb() + 10, kReplyLength, 4);
}

void SCSIReadCapacity16::afterSuccess()
{
    convertBigEndianInPlace<uint64_t>(reply_);
    // Only the first 12 bytes change; the other 20 stay as the device sent them.
    convertBigEndianInPlace<uint32_t>(reply_ + 8);
}
