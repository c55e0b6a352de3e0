#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_BACKGROUND_ACTIVITY_STATE": pauses or resumes a controller's background
// activity with one BMIC command without data, keeping hot-plug events off during it unless told
// otherwise. A command the controller did not carry out fails the operation with its details. One
// object serves every controller and keeps nothing.
class WriteBackgroundActivity : public Schema::VisitorArrayController,
                                public Core::DeviceOperation,
                                public Core::CapabilityPublisher {
public:
    WriteBackgroundActivity();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;

    bool hotPlugEventsDisabled() const;
};

} // namespace Operations
