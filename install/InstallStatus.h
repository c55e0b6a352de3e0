#pragma once

#include <cstdint>

namespace install {

// The record that answers the host's property 5: a status and a text that says why, when a
// framework text applies. Its layout is the host's, so its size is fixed.
struct InstallStatusRecord {
    static constexpr int textLength = 1024;

    std::int32_t status;
    char16_t text[textLength];
};
static_assert(sizeof(InstallStatusRecord) == 2052, "the host reads the install status as 2052 bytes");

enum InstallStatus : std::int32_t {
    InstalledSameVersion = 1,
    InstalledOlder = 2,
    InstalledNewer = 3,
    HardwareAbsentInstalled = 4,
    Installable = 5,
    HardwareAbsentNotInstalled = 6,
    CannotInstall = 7,
    Undetermined = 8,
};

} // namespace install
