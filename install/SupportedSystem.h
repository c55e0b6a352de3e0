#pragma once

#include <cstdint>

namespace install {

// One system the package supports, from the descriptor. Numbers are -1 when the descriptor leaves
// them out; the edition mask is all bits then.
struct SupportedSystem {
    static constexpr int platformLength = 64;

    char16_t platform[platformLength] = {};
    std::int32_t major = -1;
    std::int32_t minor = -1;
    std::int32_t minimumServicePack = -1;
    std::uint16_t editionMask = 0xFFFF;
};

} // namespace install
