#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_REENABLE_LOGICAL_DRIVE", on logical drives: brings a logical drive back into
// service after a failed expansion (BMIC 0x52) or, failing that, once its media is ready to be
// exchanged (BMIC 0xE0). A drive in neither state is left alone and the answer is a success.
class WriteReenableLogicalDrive : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    WriteReenableLogicalDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
