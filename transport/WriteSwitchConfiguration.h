#pragma once

#include "transport/SingleTransferCommand.h"
#include "transport/SwitchConfiguration.h"

// WRITE BUFFER mode 1, buffer 1: writes a copy of the 352-byte switch configuration, then waits
// up to 240,000 ms for the expander to report ready again. The two 16-bit fields of the copy are
// turned big-endian in place at each send, so one object serves one write.
class WriteSwitchConfiguration : public SingleTransferCommand {
public:
    explicit WriteSwitchConfiguration(const unsigned char *configuration);

protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    unsigned char configuration_[kSwitchConfigurationLength];
};
