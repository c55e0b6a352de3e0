#pragma once

#include "foundation/List.h"
#include "transport/AccessControlCommand.h"
#include "transport/HostAttributeEntry.h"

// REPORT HOST ATTRIBUTES (ACCESS CONTROL IN, vendor service action 0x19): up to 127 hosts'
// records and the generation.
class ReportHostAttributes : public AccessControlCommand {
public:
    static constexpr uint32_t kReplyLength = 5088;

    ReportHostAttributes(Common::list<HostAttributeEntry> &entries, uint32_t &generation);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    Common::list<HostAttributeEntry> &entries_;
    uint32_t &generation_;
};
