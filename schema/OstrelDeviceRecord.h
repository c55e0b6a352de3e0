#pragma once

#include "foundation/String.h"

#include <cstdint>

// The device-information library's record of one enumerated device, as the storage-system
// collector fills it for each path into a storage system. Its first member is the library handle
// that the concrete access facets keep; types built from a record take only that. A handle is
// pointer-wide: the library hands out handles that do not fit 32 bits.
struct OstrelDeviceRecord {
    // The box's controller on this path (the remote array controller object).
    void *handle = nullptr;
    // The local controller or adapter through which the path runs.
    void *localHandle = nullptr;
    // 1 when the path leads to the controller that the box prefers.
    uint8_t preferred = 0;
    // The path controller's serial number.
    Common::string name;
    // Bit 0 of the path controller's slot-control flags.
    uint8_t slot = 0;
    // The port byte of a path on a SCSI bus; 255 on every other bus.
    uint8_t hbaPort = 0;
    // 0 ISA, 1 EISA, 2 PCI, 3 SCSI, 4 FIBRE.
    uint8_t busType = 0;
};
