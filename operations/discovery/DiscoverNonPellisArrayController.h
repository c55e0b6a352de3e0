#pragma once

#include "core/DeviceOperation.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_NON_PELLISARRAY_CONTROLLERS": the RAID controllers of other families that
// the library lists as present, one below the root each, with description, device name, PCI
// location and board id; USB devices are left out. Always a success.
class DiscoverNonPellisArrayController : public Schema::VisitorModRoot, public Core::DeviceOperation {
public:
    DiscoverNonPellisArrayController();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ModRoot &root) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    void createDevice(Schema::ModRoot &root, const OSTREL_CONTROLLER_INFO &info, void *handle);
};

} // namespace Operations
