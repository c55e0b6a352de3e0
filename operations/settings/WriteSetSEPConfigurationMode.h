#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_SEP_CONFIGURATION_MODE", on enclosure processors that have configuration
// modes: sends the mode 0 to 7 that ATTR_NAME_CONFIGURATION_MODE names. Publishes nothing; the
// configuration-mode read shows the new mode. A text that names none of the eight modes is
// refused and nothing is sent, so a typing error never switches the enclosure to mode 0.
class WriteSetSEPConfigurationMode : public Schema::VisitorSEP,
                                     public Core::DeviceOperation,
                                     public Core::CapabilityPublisher {
public:
    WriteSetSEPConfigurationMode();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::SEP &sep) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
