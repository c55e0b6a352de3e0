#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"
#include "transport/BMICDevice.h"

namespace Operations {

// "OPERATION_WRITE_ERASE_DRIVE": has the controller erase one physical or logical drive with the
// pattern of ATTR_NAME_ERASE_PATTERN (optionally deleting it, ATTR_NAME_ERASE_WITH_DELETE), by its
// entry in the controller's erase-state table; the drive's read operations show the progress. On
// an array controller or an array it answers success and sends nothing (no device offers it
// there). A drive the table has no entry for fails and nothing is sent.
class WriteEraseDrive : public Schema::VisitorArrayController,
                        public Schema::VisitorArray,
                        public Schema::VisitorLogicalDrive,
                        public Schema::VisitorPhysicalDrive,
                        public Core::DeviceOperation,
                        public Core::CapabilityPublisher {
public:
    WriteEraseDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::OperationReturn Visit(Schema::PhysicalDrive &drive) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
    Core::OperationReturn Erase(bool physical, uint16_t number, BMICDevice &facet);
};

} // namespace Operations
