/*
 * Fills the caller's buffer with a single read; CDB byte 4 (0x20) matches the 32-byte transfer.
 */
#include "transport/ReadChassisSerialNumber.h"

#include "transport/ScsiTransferKind.h"

ReadChassisSerialNumber::ReadChassisSerialNumber(unsigned char *reply)
    : SingleTransferCommand({0x08, 0x00, 0x00, 0x93, 0x20, 0x00}, kScsiDataIn, reply, kBlockLength)
{
}
