#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_ENABLE_ERASED_DRIVE": returns a drive whose erase completed to use, with the stop-and-enable entry 0x0002 of the controller's erase-state table
// (stop and enable send the same request). No argument.
class WriteEnableErasedDrive : public Schema::VisitorLogicalDrive,
                               public Schema::VisitorPhysicalDrive,
                               public Core::DeviceOperation {
public:
    WriteEnableErasedDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::OperationReturn Visit(Schema::PhysicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
