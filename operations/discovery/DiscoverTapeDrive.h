#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_TAPE_DRIVES": gives array controllers, storage systems and drive cages their
// tape drives: each device that is not a disk and whose pass-through inquiry shows a tape (or a
// CD/DVD device, as a tape in its disaster-recovery boot mode answers), placed by the cage map as
// physical drives are. It publishes the tape's inquiry identities, serial number and boot mode,
// and, when its identify answered, its location and paths. A failed identify of the controller
// fails the visit; a device whose inquiry fails is skipped. One object serves every device.
class DiscoverTapeDrive : public Schema::VisitorArrayController,
                          public Schema::VisitorDriveCage,
                          public Schema::VisitorStorageSystem,
                          public Core::DeviceOperation {
public:
    DiscoverTapeDrive();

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
