#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_DRIVE_CAGES": gives a storage enclosure one drive cage per controller
// connection (port and box) that answers SENSE BUS PARAMETERS, with the box's inquiry identity,
// its bay count (the box's own count on a SAS controller; on others a hex digit of the product
// id) and, for duplex cages, the top or bottom half. A connection whose probe fails gets no
// cage; the visit always succeeds. One object serves every enclosure.
class DiscoverDriveCage : public Schema::VisitorStorageEnclosure, public Core::DeviceOperation {
public:
    DiscoverDriveCage();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageEnclosure &enclosure) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
