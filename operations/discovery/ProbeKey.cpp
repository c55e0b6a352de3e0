/*
 * Chooses a probe key that differs from the given access key in its first eight characters.
 */
#include "operations/discovery/ProbeKey.h"

namespace Operations {

namespace {

constexpr std::size_t kKeyLength = 8;
const char *const probeKeys[] = {"KIVAPRB0", "KIVAPRB1"};

} // namespace

Common::string ProbeKeyBeside(const Common::string &accessKey)
{
    // Characters past the eighth are ignored: "KIVAPRB0xyz" counts as "KIVAPRB0" and yields
    // "KIVAPRB1".
    const Common::string counted = accessKey.substr(0, kKeyLength);
    return counted == probeKeys[0] ? probeKeys[1] : probeKeys[0];
}

} // namespace Operations
