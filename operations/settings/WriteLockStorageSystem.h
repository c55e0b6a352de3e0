#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_LOCK_STORAGE_SYSTEM", on a storage system: asks for the box's management lock
// and records the answer as ATTR_NAME_LOCK_STATE (answers 1 and 8: this host holds it, 4: another
// host does; any other answer leaves the state as it was and still succeeds).
class WriteLockStorageSystem : public Schema::VisitorStorageSystem, public Core::DeviceOperation {
public:
    WriteLockStorageSystem();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
