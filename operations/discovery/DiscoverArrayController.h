#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_ARRAY_CONTROLLERS": on the root, the array controllers installed in this
// machine; on a storage system, one remote controller per path into it. Every controller found is
// named by the identification tables and tested against the discovery mask; only a named and
// admitted controller enters the tree, the others are dropped without a word. The result is the
// firmware read of the last controller added (a success when none was). The root also gets the
// device-information library's version. One object serves every device and keeps nothing.
class DiscoverArrayController : public Schema::VisitorStorageSystem,
                                public Schema::VisitorModRoot,
                                public Core::DeviceOperation {
public:
    DiscoverArrayController();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Core::OperationReturn Visit(Schema::ModRoot &root) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
