#pragma once

#include "commands/PhysicalDriveMap.h"
#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_DEVICE_BLINK": blinks the physical drives of a device (a controller or
// storage system: every drive below it and drive 0; an array: its data and spare drives; a
// logical drive: its array's data drives, and the spares unless it is RAID 0; a cage or an
// enclosure: the drives of its cages; a drive: itself) for ATTR_NAME_BLINK_INTERVAL seconds
// (0 to 86400, else refused and nothing sent), through the controller's maintenance flags. Without
// concatenation the listed drives replace those blinking; with it they are added, or with interval
// 0 stopped. A drive whose flag lies outside the controller's flag table fails the blink before
// anything is written.
class WriteDeviceBlink : public Schema::VisitorArrayController,
                         public Schema::VisitorArray,
                         public Schema::VisitorDriveCage,
                         public Schema::VisitorLogicalDrive,
                         public Schema::VisitorPhysicalDrive,
                         public Schema::VisitorStorageEnclosure,
                         public Schema::VisitorStorageSystem,
                         public Core::DeviceOperation,
                         public Core::CapabilityPublisher {
public:
    WriteDeviceBlink();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Core::OperationReturn Visit(Schema::DriveCage &cage) override;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::OperationReturn Visit(Schema::PhysicalDrive &drive) override;
    Core::OperationReturn Visit(Schema::StorageEnclosure &enclosure) override;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

    Core::OperationReturn BlinkDrives(const Core::DevicePtr &controller, BMICDevice &facet,
                                      const PhysicalDriveMap &drives);

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
