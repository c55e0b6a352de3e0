#pragma once

#include "foundation/List.h"
#include "foundation/String.h"
#include "transport/AccessControlCommand.h"
#include "transport/AclEntry.h"

// MANAGE ACL (ACCESS CONTROL OUT, service action 0): one access control entry page per entry (at
// most 91), granting each host its LUNs below the controller's logical-drive limit, with the key,
// the new key and the generation.
class KVZ2ManageACL : public AccessControlCommand {
public:
    KVZ2ManageACL(const Common::list<AclEntry> &entries, const Common::string &newKey, uint32_t generation);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    const Common::list<AclEntry> &entries_;
    Common::string newKey_;
    uint32_t generation_;
};
