/*
 * Builds an INQUIRY with bit 0 of byte 1 set, which makes byte 2 a page code.
 */
#include "transport/SCSIReadVPDPage.h"

#include "transport/ScsiTransferKind.h"

SCSIReadVPDPage::SCSIReadVPDPage(unsigned char *reply, uint32_t length, unsigned char page)
    : SingleTransferCommand({0x12, 0x01, page, 0x00, static_cast<unsigned char>(length), 0x00}, kScsiDataIn, reply,
                            length)
{
}
