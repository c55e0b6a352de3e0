#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace OstrelSim {

// A host as a storage system's controller names it: an 8-byte port name or SAS address, or an
// access id of up to 16 characters.
struct HostIdentifier {
    std::vector<uint8_t> bytes; // 8 binary bytes, or the text's characters
    bool text = false;
};

// One entry of the access control list: the host and the logical drives granted to it.
struct AclGrant {
    HostIdentifier host;
    uint8_t protocol = 0; // of a binary identifier: 0 Fibre Channel, 6 SAS
    bool allDrives = false;
    std::vector<uint16_t> logicalDrives;
};

struct ServerName {
    std::string name; // at most 16 characters
    HostIdentifier host;
};

struct HostAttribute {
    std::array<uint8_t, 8> host{};
    uint8_t hostMode = 0;
    std::string name; // at most 16 characters
};

// Who holds the box's management lock (BMIC 0xD4).
enum class LockHolder : uint8_t { None, ThisHost, OtherHost };

// What a storage system's controller knows of the hosts that reach it: whether access control
// is on, its access control list, the connection names it keeps, the hosts logged in to each of
// its two targets and the hosts' attributes. With access control off, REPORT ACL answers any key;
// with it on, only the device key (the empty key when none is set). Each change of the list or
// of the host attributes counts its generation up, so a change made on a stale report is refused.
struct HostAccess {
    bool accessControl = false;
    std::vector<AclGrant> acl;
    std::vector<ServerName> serverNames;
    std::array<std::vector<HostIdentifier>, 2> loggedIn;
    std::vector<HostAttribute> hostAttributes;
    uint32_t aclGeneration = 0;
    uint32_t attributeGeneration = 0;
    LockHolder lock = LockHolder::None;
    bool changed = false; // by a write since the load; the saved state then keeps all of the above
    // The parameter data of the last ACCESS CONTROL OUT of each service action, key fields zeroed.
    std::map<uint8_t, std::vector<uint8_t>> lastAccessControlOut;
};

} // namespace OstrelSim
