#pragma once

#include "foundation/List.h"

#include <cstdint>

// One access control entry: a host and the logical units granted to it.
struct AclEntry {
    uint8_t identifierType = 0; // 0 access identifier, 1 transport identifier
    uint8_t protocol = 0;       // of a transport identifier: 0 Fibre Channel, 6 SAS
    // An access identifier fills all 16 bytes; a port name or SAS address the first 8.
    unsigned char identifier[16] = {};
    Common::list<unsigned short> luns;
    bool allGranted = false;
    bool changed = false; // marked by the callers that change the list; never on the wire
};
