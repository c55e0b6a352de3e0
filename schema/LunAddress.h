#pragma once

#include "platform/ostrel/include/ostrel.h"

#include <cstdint>
#include <cstring>

namespace Schema {

// The controller's device number of an enclosure processor or expander, from the 8-byte address
// that the controller's report of physical LUNs gives it: byte 7's low six bits count the bus
// from 1, byte 6 is the target. Computed in 16 bits, so bus 0 wraps to 65280 + byte 6.
inline uint16_t lunAddressNumber(const OSTREL_PASSTHRU_TARGET &target)
{
    return static_cast<uint16_t>(((target.address[7] & 0x3F) - 1) * 256 + target.address[6]);
}

// Addresses are compared without the handle: the same device seen through another controller
// handle is the same device.
inline bool sameLunAddress(const OSTREL_PASSTHRU_TARGET &left, const OSTREL_PASSTHRU_TARGET &right)
{
    return std::memcmp(left.address, right.address, sizeof left.address) == 0;
}

} // namespace Schema
