#pragma once

#include "core/DeviceOperation.h"
#include "core/PrivateAttributePublisher.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_READ_EXTENDED_INFO": reads a solid-state drive's own wear log (SCSI LOG SENSE on a
// SAS SSD, READ LOG EXT on a SATA SSD, inside ATA PASS-THROUGH behind an array controller) and
// publishes which logs it keeps, its hours, endurance used, the days left and the warnings, and on
// SAS the wear-out trip and power cycles. Offered where the drive's interface says SSD. A failed
// read only leaves out what it would have given: the visit always answers success.
class ReadSSDInfo : public Schema::VisitorPhysicalDrive,
                    public Schema::VisitorNonPellisArrayPhysicalDrive,
                    public Core::DeviceOperation,
                    public Core::PrivateAttributePublisher {
public:
    ReadSSDInfo();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::PhysicalDrive &drive) override;
    Core::OperationReturn Visit(Schema::NonPellisArrayPhysicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
