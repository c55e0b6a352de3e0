#pragma once

#include "foundation/Map.h"
#include "foundation/String.h"
#include "transport/AccessControlCommand.h"

// REPORT HOST MODES (ACCESS CONTROL IN, vendor service action 0x18): the controller's host modes
// by number, each named by up to 16 characters, and the generation.
class ReportHostModes : public AccessControlCommand {
public:
    static constexpr uint32_t kReplyLength = 2588;

    ReportHostModes(Common::map<unsigned char, Common::string> &modes, uint32_t &generation);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    Common::map<unsigned char, Common::string> &modes_;
    uint32_t &generation_;
};
