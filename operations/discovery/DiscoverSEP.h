#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

class BMICDevice;
class ConcreteSCSIDevice;

namespace Schema {
class SEP;
}

namespace Operations {

// "OPERATION_DISCOVER_SEPS": the enclosure processors a local array controller reaches outside
// any enclosure (box index 255), or those of one storage enclosure (its box index), each read
// through the controlling device and added with its identity, its active path on multipath
// controllers and, for the enclosure products it knows, its subcomponents' versions. A processor
// that cannot be identified stops the search with that failure; those found before it stay. One
// object serves every device and keeps nothing.
class DiscoverSEP : public Schema::VisitorArrayController,
                    public Schema::VisitorStorageEnclosure,
                    public Core::DeviceOperation {
public:
    DiscoverSEP();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::OperationReturn Visit(Schema::StorageEnclosure &enclosure) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;

    Core::OperationReturn createDevice(Core::Device &visited, BMICDevice &bmic, ConcreteSCSIDevice &scsi,
                                       unsigned char boxIndex);
    Core::OperationReturn discover(Core::Device &visited, const Core::DevicePtr &controlling, BMICDevice &bmic,
                                   const Common::shared_ptr<Schema::SEP> &sep, unsigned char boxIndex);
};

} // namespace Operations
