#pragma once

#include "core/DeviceOperation.h"

namespace Operations {

// Sends a caller's own SCSI command (a ScsiCommand pointer under ATTR_NAME_SCSI_COMMAND) once
// through the device's SCSI facet; a failure leaves its outcome in the result, the reply lies in
// the caller's command. Performed by name only, on any device type it is attached to; devices
// without SCSI access do not offer it.
class ReadSCSICommand : public Core::DeviceOperation {
public:
    ReadSCSICommand();
    ~ReadSCSICommand() override;

    Core::OperationReturn Visit(Core::Device *device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
