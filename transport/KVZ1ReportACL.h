#pragma once

#include "foundation/List.h"
#include "transport/AccessControlCommand.h"
#include "transport/KVZ1AclEntry.h"

// The first generation's access list report (ACCESS CONTROL IN, service action 0, 2568 bytes):
// whether access control is on (bit 0 of byte 1) and the entries, as many as the reply holds.
class KVZ1ReportACL : public AccessControlCommand {
public:
    static constexpr uint32_t kReplyLength = 2568;

    KVZ1ReportACL(bool &enabled, Common::list<KVZ1AclEntry> &entries);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    bool &enabled_;
    Common::list<KVZ1AclEntry> &entries_;
};
