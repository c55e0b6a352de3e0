/*
 * Lays out a Sense as the 18 bytes of a sense reply, the information field most significant byte
 * first; bytes not set here stay zero.
 */
#include "platform/ostrel/SenseData.h"

namespace OstrelSim {

std::array<uint8_t, 18> fixedFormatSense(const Sense &sense)
{
    std::array<uint8_t, 18> bytes{};
    bytes[0] = sense.information != 0 ? 0xF0 : 0x70; // the valid bit marks the information field
    bytes[2] = sense.key & 0x0F;
    bytes[3] = static_cast<uint8_t>(sense.information >> 24);
    bytes[4] = static_cast<uint8_t>(sense.information >> 16);
    bytes[5] = static_cast<uint8_t>(sense.information >> 8);
    bytes[6] = static_cast<uint8_t>(sense.information);
    // Counts the bytes that follow byte 7: 18 - 8 = 10.
    bytes[7] = bytes.size() - 8; // additional sense length
    bytes[12] = sense.asc;
    bytes[13] = sense.ascq;
    return bytes;
}

} // namespace OstrelSim
