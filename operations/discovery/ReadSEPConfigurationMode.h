#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_READ_SEP_CONFIGURATION_MODE": asks an enclosure processor for its configuration mode
// kept in NVRAM and its current one and publishes each that has a name on the processor.
// Performed by name only (reenumerate mask 0); offered on the processors whose product and firmware
// have the modes. A failed read leaves its failure in the result and publishes no mode.
class ReadSEPConfigurationMode : public Schema::VisitorSEP, public Core::DeviceOperation {
public:
    ReadSEPConfigurationMode();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::SEP &sep) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
