#pragma once

#include "transport/ScsiCommand.h"

// Makes a controller rescan its devices: a 16-byte block 02 00..., of the special no-data kind
// that the controller must permit.
class QRIVScan : public ScsiCommand {
protected:
    bool issue(SCSIDevice &device, ScsiRequest &request) override;

private:
    unsigned char cdb_[16] = {};
};
