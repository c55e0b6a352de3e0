// Firmware revision texts read as versions: any text reads without trapping, equality is
// symmetric, and no two versions are each newer than the other.
#include "src/Tessik/VersionNumber.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    // Two texts: the device's revision, then after the first NUL the ROM version.
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::size_t cut = input.find('\0');
    const std::string device = input.substr(0, cut);
    const std::string rom = cut == std::string::npos ? std::string() : input.substr(cut + 1);

    const float a = parseVersion(device);
    const float b = parseVersion(rom);
    require(versionsEqual(a, b) == versionsEqual(b, a));
    require(!(versionNewer(a, b) && versionNewer(b, a)));
    require(!(versionNewer(a, b) && versionsEqual(a, b)));
    if (!std::isnan(a))
        require(versionsEqual(a, a) || std::isinf(a));
    return 0;
}
