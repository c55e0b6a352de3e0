/*
 * Decodes a 32-bit length from a raw reply byte by byte, so neither its alignment nor the host's
 * byte order matters.
 */
#include "commands/TransferSize.h"

#include <cstring>

namespace TransferSize {

uint32_t announcedLength(const void *reply, uint32_t replyLength, uint32_t offset)
{
    // The sum is taken in 64 bits because it could wrap in 32: 0xFFFFFFFE + 4 would become 2 and
    // pass the check.
    if (uint64_t{offset} + 4 > replyLength) {
        return 0;
    }
    const auto *bytes = static_cast<const unsigned char *>(reply) + offset;
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

} // namespace TransferSize
