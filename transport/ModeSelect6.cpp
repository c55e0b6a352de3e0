/*
 * Sends the caller's parameter list, with its one-byte length in both the CDB and the transfer.
 */
#include "transport/ModeSelect6.h"

#include "transport/ScsiTransferKind.h"

// The cast only satisfies the base's pointer type; the transfer is data out.
ModeSelect6::ModeSelect6(const unsigned char *parameters, unsigned char length)
    : SingleTransferCommand({0x15, 0x00, 0x00, 0x00, length, 0x00}, kScsiDataOut,
                            const_cast<unsigned char *>(parameters), length)
{
}
