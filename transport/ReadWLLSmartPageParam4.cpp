/*
 * Reads part of a log page into the caller's buffer; CDB bytes 5 and 6 (0x0004) select the
 * starting parameter.
 */
#include "transport/ReadWLLSmartPageParam4.h"

#include "transport/ScsiTransferKind.h"

ReadWLLSmartPageParam4::ReadWLLSmartPageParam4(unsigned char *reply)
    : SingleTransferCommand({0x4D, 0x00, 0x6F, 0x00, 0x00, 0x00, 0x04, 0x01, 0x00, 0x00}, kScsiDataIn, reply,
                            kReplyLength)
{
}
