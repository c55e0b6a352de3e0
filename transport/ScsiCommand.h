#pragma once

#include "transport/RequestOptions.h"
#include "transport/SCSIDevice.h"
#include "transport/SCSIStatus.h"
#include "transport/ScsiRequest.h"

// Base of every SCSI command. A derived command builds its CDB in its own storage, fills the
// request, sends it through the facet and parses the reply, all in issue; execute sends once and
// keeps the outcome in the SCSIStatus.
class ScsiCommand : public SCSIStatus, public RequestOptions {
public:
    ScsiCommand() = default;
    ~ScsiCommand() override = default;

    // True by the same rules as BmicCommand::execute, with direction 2 as the data-out kind.
    bool execute(SCSIDevice &device);

protected:
    virtual bool issue(SCSIDevice &device, ScsiRequest &request) = 0;
    // True when a command of several transfers stopped before its last one. Such a command
    // fails whatever the status of the transfer that stopped it: a buffer underrun counts as
    // success only for a transfer that completes the command.
    virtual bool stoppedEarly() const { return false; }
};
