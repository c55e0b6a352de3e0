#pragma once

#include "core/DeviceOperation.h"

namespace Operations {

// "OPERATION_WRITE_AUTO_CONFIGURE_STORAGE", on storage systems and array controllers: configures a
// whole controller in two stages, each by another operation performed by name and followed by a
// reenumeration of the controller: configure unassigned drives (ATTR_NAME_RAID and
// ATTR_NAME_ASSIGN_SPARE passed on), then configure unused space on each array that offers it
// (with "Any" for a level while unassigned drives could still form an array). The first failure
// ends the run with its result; the logical drives made before stay, and the arrays planned on
// which none was made are taken back. Offered while an array has room for
// a logical drive or unassigned drives can form an array.
class WriteAutoConfigureStorage : public Core::DeviceOperation {
public:
    WriteAutoConfigureStorage();

    Core::OperationReturn Visit(Core::Device *device) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
