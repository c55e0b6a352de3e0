#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_PHYSICAL_DRIVES": gives array controllers, storage systems and drive cages
// their physical drives, from the controller's own view of its configuration: data drives of the
// logical drives and of the arrays the tree holds (not pending), spares (active or not), drives
// of a configuration being changed (transient data drives, marked privately) and present disks
// of nothing (unassigned). A drive hangs under its cage when its number is in the cage map, else
// under the controller; its unique id is the same either way. A failed identify or logical-drive
// command fails the visit and creates no drive. One object serves every device.
class DiscoverPhysicalDrive : public Schema::VisitorArrayController,
                              public Schema::VisitorDriveCage,
                              public Schema::VisitorStorageSystem,
                              public Core::DeviceOperation {
public:
    DiscoverPhysicalDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::OperationReturn Visit(Schema::DriveCage &cage) override;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
