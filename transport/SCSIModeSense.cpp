/*
 * Builds a ten-byte MODE SENSE, with 0x08 in byte 1 turning block descriptors off.
 */
#include "transport/SCSIModeSense.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

// The page byte goes in unmasked, so its top two bits act as the page control.
SCSIModeSense::SCSIModeSense(unsigned char *reply, uint32_t length, unsigned char page, unsigned char subpage)
    : SingleTransferCommand({0x5A, 0x08, page, subpage, 0, 0, 0, 0, 0, 0}, kScsiDataIn, reply, length)
{
    putBigEndian(cdb() + 7, length, 2);
}
