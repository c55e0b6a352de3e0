/*
 * Builds a ten-byte MODE SELECT that sends data to the device; both flags set give 0x11 in byte 1.
 */
#include "transport/SCSIModeSelect.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

SCSIModeSelect::SCSIModeSelect(const unsigned char *parameters, uint32_t length, bool pageFormat, bool savePages)
    : SingleTransferCommand(
          {0x55, static_cast<unsigned char>((pageFormat ? 0x10 : 0) | (savePages ? 0x01 : 0)), 0, 0, 0, 0, 0, 0, 0, 0},
          kScsiDataOut, const_cast<unsigned char *>(parameters), length)
{
    // The field is two bytes, so the list is limited to 65535 bytes.
    putBigEndian(cdb() + 7, length, 2);
}
