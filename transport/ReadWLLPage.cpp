/*
 * Reads one log page into the caller's buffer; CDB byte 2 is 0x40 (cumulative values) plus page
 * 0x36.
 */
#include "transport/ReadWLLPage.h"

#include "transport/ScsiTransferKind.h"

ReadWLLPage::ReadWLLPage(unsigned char *reply)
    : SingleTransferCommand({0x4D, 0x00, 0x76, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00}, kScsiDataIn, reply,
                            kReplyLength)
{
}
