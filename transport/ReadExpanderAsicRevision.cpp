/*
 * Reads 24 bytes into the caller's buffer, where afterSuccess converts the last four in place, so
 * the buffer must outlive the command.
 */
#include "transport/ReadExpanderAsicRevision.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

ReadExpanderAsicRevision::ReadExpanderAsicRevision(unsigned char *reply)
    : SingleTransferCommand({0x3C, 0x01, 0xD0, 0, 0, 0, 0, 0, kReplyLength, 0}, kScsiDataIn, reply, kReplyLength),
      reply_(reply)
{
}

void ReadExpanderAsicRevision::afterSuccess()
{
    convertBigEndianInPlace<uint32_t>(reply_ + 20);
}
