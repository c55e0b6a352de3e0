#pragma once

#include <cstdint>

// The access control entry pages of REPORT ACL and MANAGE ACL: a 32-byte head (byte 0 the
// all-granted flag, bytes 2 to 3 the page length, byte 5 the identifier type, the identifier
// from byte 8), then one 20-byte descriptor per LUN. A report or list holds at most 91 pages.
inline constexpr unsigned kMostAclEntries = 91;
inline constexpr uint32_t kAclPageHead = 32;
inline constexpr uint32_t kAclPageLengthBase = 28; // the page length counts from byte 4
inline constexpr uint32_t kAclLunDescriptor = 20;
inline constexpr uint8_t kTransportIdentifier = 1;

// Where a transport identifier's 8 bytes lie in a page: the port name of Fibre Channel
// (protocol 0) at 16, the SAS address (protocol 6) at 12; 0 for a protocol without a place.
inline uint32_t transportIdentifierOffset(uint8_t protocol)
{
    switch (protocol) {
    case 0:
        return 16;
    case 6:
        return 12;
    default:
        return 0;
    }
}
