#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_SPARE_MODE", on array controllers only: switches between the legacy spare
// mode and predictive spare rebuild (bit 7 of the controller parameters' drive configuration
// flags, every other bit and byte sent back as sensed). A switch, either way, first empties the
// spare map of every RAID 0 logical drive; the parameters are set only after all of those were
// written, so a failure leaves the mode as it was. Asking for the mode in force sends nothing.
class WriteSetSpareMode : public Schema::VisitorArrayController,
                          public Core::DeviceOperation,
                          public Core::CapabilityPublisher {
public:
    WriteSetSpareMode();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
