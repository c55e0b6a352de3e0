#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_ALLOWED_CONTROLLER_DISCOVERY", on the root: replaces the discovery mask whole
// (DiscoveryMask) with the mask type given and the controller and storage-system names given.
// The type is stored unchecked, so an absent or unknown one admits nothing. Always a success.
class WriteAllowedControllerDiscovery : public Schema::VisitorModRoot,
                                        public Core::DeviceOperation,
                                        public Core::CapabilityPublisher {
public:
    WriteAllowedControllerDiscovery();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ModRoot &root) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
