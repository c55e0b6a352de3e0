#pragma once

#include <cstddef>
#include <cstdint>

// SAS address of one port, nested in the subsystem parameters.
struct _ADDITIONAL_PHYSICAL_PORT_INFO {
    uint8_t bSASAddress[8];
    uint8_t reserved[24];
};

static_assert(sizeof(_ADDITIONAL_PHYSICAL_PORT_INFO) == 32);
static_assert(offsetof(_ADDITIONAL_PHYSICAL_PORT_INFO, bSASAddress) == 0);
static_assert(offsetof(_ADDITIONAL_PHYSICAL_PORT_INFO, reserved) == 8);
