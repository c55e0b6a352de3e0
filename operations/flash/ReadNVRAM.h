#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_READ_NVRAM": reads the 256 bytes of the NVRAM device at an I2C id of the controller
// and stores them in the caller's output file (created or truncated). A write operation by kind,
// as its family registers it. The bytes may hold passwords and access ids: they go to that file
// and nowhere else. A file that cannot be opened or fully written fails the read.
class ReadNVRAM : public Schema::VisitorArrayController,
                  public Core::DeviceOperation,
                  public Core::CapabilityPublisher {
public:
    ReadNVRAM();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
