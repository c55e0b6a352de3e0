#pragma once

#include "foundation/String.h"

#include <cstdint>

// One identification descriptor of the device identification page (0x83).
struct IdentificationDescriptor {
    uint8_t codeSet = 0;        // byte 0, low four bits
    uint8_t identifierType = 0; // byte 1, low four bits
    uint8_t association = 0;    // byte 1, bits 5 and 4
    uint8_t identifierLength = 0;
    Common::string identifier; // the raw identifier bytes
};
