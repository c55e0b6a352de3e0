/*
 * Reads the capacity into the caller's buffer, whose pointer is kept because the reply is
 * converted after the transfer.
 */
#include "transport/SCSIReadCapacity10.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

SCSIReadCapacity10::SCSIReadCapacity10(uint32_t block, unsigned char *reply)
    : SingleTransferCommand({0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn, reply, kReplyLength), reply_(reply)
{
    putBigEndian(cdb() + 2, block, 4);
}

void SCSIReadCapacity10::afterSuccess()
{
    convertBigEndianInPlace<uint32_t>(reply_);
    // Bytes 4 to 7 hold the block length, converted separately from the address.
    convertBigEndianInPlace<uint32_t>(reply_ + 4);
}
