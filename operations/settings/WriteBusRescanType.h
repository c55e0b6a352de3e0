#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_BUS_RESCAN_TYPE", on the root: sets the bus-rescan flag (controller rescans
// before reads and after configuration changes) and the device-information library's own rescan
// while it enumerates (its option 1). ALL_ENABLED turns both on, ALL_DISABLED both off,
// DISCOVERY_DISABLED only the library's off. The library is written only when its option differs;
// a failed read of it counts as on, a failed write is not looked at.
class WriteBusRescanType : public Schema::VisitorModRoot,
                           public Core::DeviceOperation,
                           public Core::CapabilityPublisher {
public:
    WriteBusRescanType();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ModRoot &root) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
