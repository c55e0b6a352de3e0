#pragma once

#include "foundation/List.h"
#include "foundation/String.h"
#include "transport/AccessControlCommand.h"
#include "transport/HostAttributeEntry.h"

// MAINTAIN HOST ATTRIBUTES (ACCESS CONTROL OUT, vendor service action 0x19): up to 127 hosts'
// records with the key, the new key and the generation.
class MaintainHostAttributes : public AccessControlCommand {
public:
    MaintainHostAttributes(const Common::list<HostAttributeEntry> &entries, const Common::string &newKey,
                           uint32_t generation);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    const Common::list<HostAttributeEntry> &entries_;
    Common::string newKey_;
    uint32_t generation_;
};
