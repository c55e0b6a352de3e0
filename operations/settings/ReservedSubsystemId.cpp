/*
 * Parses a short hexadecimal text from the environment into the upper half of a 32-bit id, and
 * gives no value unless every character is a digit.
 */
#include "operations/settings/ReservedSubsystemId.h"

#include <cstdlib>
#include <string_view>

namespace Collection {

std::optional<uint32_t> ReservedSubsystemId()
{
    const char *setting = std::getenv(kReservedBootVendorVariable);
    const std::string_view text = setting == nullptr ? std::string_view() : std::string_view(setting);
    // Four digits at most keep the vendor within 16 bits, so the later shift loses nothing.
    if (text.empty() || text.size() > 4)
        return std::nullopt;
    uint32_t vendor = 0;
    for (char digit : text) {
        const int value = digit >= '0' && digit <= '9'   ? digit - '0'
                          : digit >= 'a' && digit <= 'f' ? digit - 'a' + 10
                          : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                         : -1;
        if (value < 0)
            return std::nullopt;
        vendor = vendor * 16 + static_cast<uint32_t>(value);
    }
    // The text "10a" gives vendor 0x010A and so the id 0x010AFFFF.
    return vendor << 16 | 0xFFFF;
}

} // namespace Collection
