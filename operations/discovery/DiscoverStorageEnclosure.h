#pragma once

#include "core/DeviceOperation.h"
#include "core/PrivateAttributePublisher.h"
#include "schema/Visitor.h"
#include "transport/BMICDevice.h"

namespace Operations {

// "OPERATION_DISCOVER_STORAGE_ENCLOSURES": asks every bus or box position of a local array
// controller or a storage system for the enclosure behind it (SENSE BUS PARAMETERS) and keeps one
// storage enclosure per identity below the device, with its health, paths and, on SAS
// controllers, its inquiry data and the private box index that SEP and expander discovery use. An
// enclosure reached through several positions is one device with several connections; one that no
// position answers for any more is detached. A position that does not answer holds no enclosure
// and fails nothing. One object serves every device and keeps nothing between scans.
class DiscoverStorageEnclosure : public Schema::VisitorArrayController,
                                 public Schema::VisitorStorageSystem,
                                 public Core::DeviceOperation,
                                 public Core::PrivateAttributePublisher {
public:
    DiscoverStorageEnclosure();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Common::string GetName() override;
    int GetKind() override;

    // The scan of one device through its own BMIC facet. When the controller cannot be identified
    // the result carries that failure, no position is asked and every enclosure below is detached.
    Core::OperationReturn scan(Core::Device &visited, BMICDevice &bmic);

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
