#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"

namespace Operations {

// "OPERATION_WRITE_CONFIGURE_UNASSIGNED_PHYSICAL_DRIVE", on storage systems and array
// controllers: puts the controller's unassigned drives into new arrays, one per pass, each of the
// largest drives of one interface, shaped by the RAID level asked for (ATTR_NAME_RAID) and with
// spares when ATTR_NAME_ASSIGN_SPARE asks for them, by performing create array and manage spares;
// the controller is reenumerated after each pass. Passes go on while the device offers create
// array and each pass puts drives into an array; a pass that finds no drive it can use, or leaves
// as many unassigned drives as before, ends the run with the last pass's result. A failed pass
// ends it with its own, and the run then takes back every array it planned: nothing was sent, so
// the tree is left as the controller holds it.
class WriteConfigureUnassignedPhysicalDrive : public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteConfigureUnassignedPhysicalDrive();

    Core::OperationReturn Visit(Core::Device *device) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
