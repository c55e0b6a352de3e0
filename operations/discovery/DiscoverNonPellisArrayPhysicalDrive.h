#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

#include <cstdint>

namespace Schema {
class NonPellisArrayPhysicalDrive;
}

namespace Operations {

// "OPERATION_DISCOVER_NON_PELLISARRAY_PHYSICAL_DRIVES": the drives that a controller outside the
// family presents, listed by the library and read by their own protocol: a SAS drive with
// INQUIRY, its vital-product-data pages and READ CAPACITY, a SATA drive with IDENTIFY DEVICE. A
// SAS drive without a world wide identifier is left out; a SATA drive is always taken. The visit
// always succeeds. One object serves every controller and keeps nothing.
class DiscoverNonPellisArrayPhysicalDrive : public Schema::VisitorNonPellisArrayController,
                                            public Core::DeviceOperation {
public:
    DiscoverNonPellisArrayPhysicalDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::NonPellisArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
