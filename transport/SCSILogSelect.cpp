/*
 * Packs the reset and save flags into byte 1 and the page control above the six-bit page code in
 * byte 2: control 1 with page 0x0D gives 0x4D.
 */
#include "transport/SCSILogSelect.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

SCSILogSelect::SCSILogSelect(const unsigned char *parameters, uint32_t length, unsigned char page,
                             unsigned char subpage, bool parameterCodeReset, bool saveParameters,
                             unsigned char pageControl)
    : SingleTransferCommand({0x4C,
                             static_cast<unsigned char>((parameterCodeReset ? 0x02 : 0) | (saveParameters ? 0x01 : 0)),
                             static_cast<unsigned char>((pageControl << 6) | (page & 0x3F)), subpage, 0, 0, 0, 0, 0, 0},
                            kScsiDataOut, const_cast<unsigned char *>(parameters), length)
{
    // For other pages bytes 7 and 8 stay 0, though the transfer still has its length.
    if (page == 0 && subpage == 0)
        putBigEndian(cdb() + 7, length, 2);
}
