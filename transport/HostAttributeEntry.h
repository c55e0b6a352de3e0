#pragma once

#include <cstdint>

// One host's record in the controller's host attribute list.
struct HostAttributeEntry {
    uint8_t attribute = 0; // the host mode
    uint8_t flags = 0;
    unsigned char hostIdentifier[8] = {};
    unsigned char hostName[16] = {};
    uint32_t value = 0;     // as received
    bool writeFlag = false; // sent in bit 7 of byte 1 of a maintained record
};
