/*
 * Builds an INQUIRY; only the length's low byte reaches the CDB, while the transfer takes it
 * whole.
 */
#include "transport/SCSIIdentify.h"

#include "transport/ScsiTransferKind.h"

SCSIIdentify::SCSIIdentify(unsigned char *reply, uint32_t length)
    : SingleTransferCommand({0x12, 0x00, 0x00, 0x00, static_cast<unsigned char>(length), 0x00}, kScsiDataIn, reply,
                            length)
{
}
