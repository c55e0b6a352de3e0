/*
 * Builds a READ(16), whose eight-byte address reaches blocks beyond a 32-bit number.
 */
#include "transport/SCSIRead16.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

namespace {

constexpr uint32_t kRead16BlockLength = 512;

} // namespace

SCSIRead16::SCSIRead16(uint64_t block, unsigned char *buffer, uint32_t byteCount)
    : SingleTransferCommand({0x88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn, buffer, byteCount)
{
    putBigEndian(cdb() + 2, block, 8);
    // 1048576 bytes ask for 2048 blocks; a remainder below 512 is dropped from the count.
    putBigEndian(cdb() + 10, byteCount / kRead16BlockLength, 4);
}
