#pragma once

#include "commands/payloads/Unaligned.h"

#include <cstddef>
#include <cstdint>

// One port of the controller, nested in the subsystem parameters.
struct _PHYSICAL_PORT_INFO {
    Payload::QWord qwControllerPhyMap;
    char sPhysicalPort[2];
    uint8_t reserved[2];
};

static_assert(sizeof(_PHYSICAL_PORT_INFO) == 12);
static_assert(offsetof(_PHYSICAL_PORT_INFO, qwControllerPhyMap) == 0);
static_assert(offsetof(_PHYSICAL_PORT_INFO, sPhysicalPort) == 8);
static_assert(offsetof(_PHYSICAL_PORT_INFO, reserved) == 10);
