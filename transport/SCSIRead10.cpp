/*
 * Builds a READ(10) from a start block and a byte count.
 */
#include "transport/SCSIRead10.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"

namespace {

constexpr uint32_t kBlockLength = 512;

} // namespace

SCSIRead10::SCSIRead10(uint32_t block, unsigned char *buffer, uint32_t byteCount)
    : SingleTransferCommand({0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0}, kScsiDataIn, buffer, byteCount)
{
    putBigEndian(cdb() + 2, block, 4);
    // 4096 bytes ask for 8 blocks; the two-byte field holds at most 65535.
    putBigEndian(cdb() + 7, byteCount / kBlockLength, 2);
}
