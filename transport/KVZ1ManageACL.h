#pragma once

#include "foundation/List.h"
#include "foundation/String.h"
#include "transport/AccessControlCommand.h"
#include "transport/KVZ1AclEntry.h"

// The first generation's access list change (ACCESS CONTROL OUT, service action 1): the key, a
// second key, the on or off switch and up to 64 entries.
class KVZ1ManageACL : public AccessControlCommand {
public:
    KVZ1ManageACL(bool enable, const Common::list<KVZ1AclEntry> &entries, const Common::string &secondKey);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    bool enable_;
    const Common::list<KVZ1AclEntry> &entries_;
    Common::string secondKey_;
};
