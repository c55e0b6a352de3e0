#pragma once

#include "transport/AccessControlCommand.h"

// DISABLE ACCESS CONTROLS (ACCESS CONTROL OUT, service action 1): 12 bytes of parameter data
// with the key.
class KVZ2DisableACL : public AccessControlCommand {
public:
    KVZ2DisableACL();

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;
};
