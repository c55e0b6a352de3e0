/*
 * Reads one log page into the caller's buffer; CDB bytes 7 and 8 (0x0010) match the 16-byte
 * transfer.
 */
#include "transport/ReadWLLSmartPageParam0.h"

#include "transport/ScsiTransferKind.h"

ReadWLLSmartPageParam0::ReadWLLSmartPageParam0(unsigned char *reply)
    : SingleTransferCommand({0x4D, 0x00, 0x6F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}, kScsiDataIn, reply,
                            kReplyLength)
{
}
