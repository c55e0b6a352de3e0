#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_STOP_DRIVE_ERASE": stops an erase that has not completed on the drive, with the stop-and-enable entry 0x0002 of the controller's erase-state table
// (stop and enable send the same request). No argument.
class WriteStopDriveErase : public Schema::VisitorLogicalDrive,
                            public Schema::VisitorPhysicalDrive,
                            public Core::DeviceOperation {
public:
    WriteStopDriveErase();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::OperationReturn Visit(Schema::PhysicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
