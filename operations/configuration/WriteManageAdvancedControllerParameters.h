#pragma once

#include "commands/payloads/ControllerParameters.h"
#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"
#include "transport/BMICDevice.h"

namespace Operations {

// "OPERATION_WRITE_MANAGE_ADVANCED_CONTROLLER_PARAMETERS", on storage systems and array
// controllers: degraded-mode optimisation, elevator sort, inconsistency repair, queue depth, RAID 1
// write buffering and the inconsistency event of surface analysis, all in the controller
// parameters, and the MNP delay, on its own. The parameters are sensed on every run and set back
// with the named fields edited only when one of them is given; the delay follows only after
// everything before it succeeded. Offered wherever it is attached (the default filter). No value is refused: an unknown one switches its setting off, an
// unknown queue depth is automatic and the delay is cut to 0 to 1440.
class WriteManageAdvancedControllerParameters : public Schema::VisitorStorageSystem,
                                                public Schema::VisitorArrayController,
                                                public Core::DeviceOperation,
                                                public Core::CapabilityPublisher {
public:
    WriteManageAdvancedControllerParameters();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &storageSystem) override;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

    // Performs the request through the device's BMIC facet.
    Core::OperationReturn visit(BMICDevice &device);

private:
    // Edits the sensed parameters by the arguments given; false when none is.
    bool editParameters(_CONTROLLER_PARAMETERS &parameters) const;
    void setMNPDelay(BMICDevice &device, Core::OperationReturn &result) const;
};

} // namespace Operations
