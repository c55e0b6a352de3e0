#pragma once

#include <cstddef>
#include <cstdint>

// Stands in for the system's health driver, which keeps the system ROM's named variables: a
// service that holds named byte strings of up to 1,024 bytes and answers the read and write
// requests of HealthRecords.h. It is absent unless configured: the setting KIVA_HEALTH_FILE names
// the file that backs its variables, and tests make it present through HealthControl.h. Callers
// open it by its "\\.\" device name like any other device.
namespace health {

inline constexpr char storeFileVariable[] = "KIVA_HEALTH_FILE";

// Starts the driver as the system does at boot, when the setting names its file; otherwise, or
// when it runs already, nothing changes.
void startDriver();

// The driver's answer to one request: false when the call itself fails (an unknown request, a
// record of the wrong size), true with a reply record whose status tells the outcome.
bool handleRequest(std::uint32_t code, const void *input, std::size_t inputSize, void *output, std::size_t outputSize,
                   std::uint32_t &returned);

} // namespace health
