#pragma once

#include "foundation/List.h"
#include "transport/AccessControlCommand.h"
#include "transport/AclEntry.h"

#include <vector>

// REPORT ACL (ACCESS CONTROL IN, service action 0): an 8-byte probe for the list length and the
// generation, then the list, read at most as long as the facet can carry and never longer than a
// sane cap. At most 91 entries are taken.
class KVZ2ReportACL : public AccessControlCommand {
public:
    static constexpr uint32_t kLargestReport = 1024 * 1024;

    KVZ2ReportACL(Common::list<AclEntry> &entries, uint32_t &generation);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    void parse(const std::vector<unsigned char> &reply);

    Common::list<AclEntry> &entries_;
    uint32_t &generation_;
};
