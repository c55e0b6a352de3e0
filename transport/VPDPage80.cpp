/*
 * Sends an INQUIRY for a vital product data page; the reply buffer stays the caller's.
 */
#include "transport/VPDPage80.h"

#include "transport/ScsiTransferKind.h"

VPDPage80::VPDPage80(unsigned char *reply)
    : SingleTransferCommand({0x12, 0x01, 0x80, 0x00, kReplyLength, 0x00}, kScsiDataIn, reply, kReplyLength)
{
}
