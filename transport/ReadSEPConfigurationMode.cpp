/*
 * Reads four bytes into the caller's buffer; CDB byte 8 carries the same length.
 */
#include "transport/ReadSEPConfigurationMode.h"

#include "transport/ScsiTransferKind.h"

ReadSEPConfigurationMode::ReadSEPConfigurationMode(unsigned char *reply)
    : SingleTransferCommand({0x26, 0, 0, 0, 0, 0, 0x11, 0x00, 0x04, 0}, kScsiDataIn, reply, 4)
{
}
