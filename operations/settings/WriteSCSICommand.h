#pragma once

#include "core/DeviceOperation.h"

namespace Operations {

// "OPERATION_WRITE_SCSI_COMMAND": sends a caller's own SCSI command (a ScsiCommand pointer under
// ATTR_NAME_SCSI_COMMAND) once through the device's SCSI facet; the write twin of ReadSCSICommand.
// A failure leaves its outcome in the result, the reply lies in the caller's command. A device
// without SCSI access does not offer it, and performed there anyway it fails and sends nothing.
class WriteSCSICommand : public Core::DeviceOperation {
public:
    WriteSCSICommand();

    Core::OperationReturn Visit(Core::Device *device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
