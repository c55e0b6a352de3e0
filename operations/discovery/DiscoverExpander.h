#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

class BMICDevice;
class ConcreteSCSIDevice;

namespace Operations {

// "OPERATION_DISCOVER_EXPANDERS": the SAS expanders a local array controller reaches outside any
// enclosure (box index 255), or those of one storage enclosure (its box index), each read through
// the controlling device and added with its identity and, on multipath controllers, its active
// path. An expander that cannot be identified stops the search with that failure; those found
// before it stay. One object serves every device and keeps nothing.
class DiscoverExpander : public Schema::VisitorArrayController,
                         public Schema::VisitorStorageEnclosure,
                         public Core::DeviceOperation {
public:
    DiscoverExpander();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::OperationReturn Visit(Schema::StorageEnclosure &enclosure) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;

    Core::OperationReturn discover(Core::Device &visited, BMICDevice &bmic, ConcreteSCSIDevice &scsi,
                                   unsigned char boxIndex);
};

} // namespace Operations
