#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

#include <optional>

namespace Operations {

// "OPERATION_WRITE_MANAGE_HOST_MODE", on an initiator with a connection name: sets its host mode
// by one of the names the controller offers, in its host-attribute entry, and writes the
// server-name table back unchanged. An initiator the controller keeps no entry for succeeds with
// its list sent back as it was; an empty list sends no change at all.
class WriteManageHostMode : public Schema::VisitorInitiator,
                            public Core::DeviceOperation,
                            public Core::CapabilityPublisher {
public:
    WriteManageHostMode();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Initiator &initiator) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
    std::optional<unsigned char> modeNumber(Schema::Initiator &initiator, const Common::string &mode);
};

} // namespace Operations
