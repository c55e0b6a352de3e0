#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_ASYMMETRICAL_ACTIVE_ACTIVE_SUBMODE", on configured storage systems in
// asymmetrical active-active mode: chooses how ownership of logical drives moves between the two
// controllers. The implicit value selects implicit; any other text explicit.
class WriteSetAsymmetricalActiveActiveSubmode : public Schema::VisitorStorageSystem,
                                                public Core::DeviceOperation,
                                                public Core::CapabilityPublisher {
public:
    WriteSetAsymmetricalActiveActiveSubmode();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &storageSystem) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
