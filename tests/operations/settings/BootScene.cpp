/*
 * Serialises boot controller records into the flat bytes of a ROM variable, and plants or removes
 * such a variable between test steps.
 */
#include "tests/operations/settings/BootScene.h"

#include "operations/settings/BootTablesReset.h"
#include "platform/health/HealthControl.h"

namespace BootScene {

Bytes record(std::uint32_t subsystemId, std::uint8_t slot, std::uint8_t bus, std::uint8_t function, std::uint8_t flag)
{
    // The id goes highest byte first: 0x12345678 becomes 12 34 56 78, and a record is 8 bytes
    // long.
    return {static_cast<std::uint8_t>(subsystemId >> 24),
            static_cast<std::uint8_t>(subsystemId >> 16),
            static_cast<std::uint8_t>(subsystemId >> 8),
            static_cast<std::uint8_t>(subsystemId),
            slot,
            bus,
            function,
            flag};
}

Bytes joined(const std::vector<Bytes> &records)
{
    Bytes bytes;
    for (const Bytes &one : records)
        bytes.insert(bytes.end(), one.begin(), one.end());
    return bytes;
}

void romHolds(const char *name, const std::optional<Bytes> &value)
{
    if (value)
        health::control::setVariable(name, *value);
    else
        health::control::removeVariable(name);
    // Unloading comes last, so the next read meets the new value.
    Collection::UnloadBootTablesForTests();
}

} // namespace BootScene
