/*
 * Reads a block into the caller's buffer with a CDB length of 0x000160, or 352 bytes, and then
 * converts its 16-bit fields.
 */
#include "transport/ReadSwitchConfiguration.h"

#include "transport/BigEndianField.h"
#include "transport/ScsiTransferKind.h"
#include "transport/SwitchConfiguration.h"

ReadSwitchConfiguration::ReadSwitchConfiguration(unsigned char *reply)
    : SingleTransferCommand({0x3C, 0x01, 0x01, 0, 0, 0, 0, 0x01, 0x60, 0}, kScsiDataIn, reply,
                            kSwitchConfigurationLength),
      reply_(reply)
{
}

void ReadSwitchConfiguration::afterSuccess()
{
    // Each table entry is a byte offset into the reply; bytes outside these fields keep the
    // device's order.
    for (int field : kSwitchConfigurationFields)
        convertBigEndianInPlace<uint16_t>(reply_ + field);
}
