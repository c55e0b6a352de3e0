#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_UNLOCK_STORAGE_SYSTEM", on a storage system this host has locked: releases the
// box's management lock and records the answer as ATTR_NAME_LOCK_STATE (1: nobody holds it, 4:
// another host does; any other answer leaves the state as it was).
class WriteUnlockStorageSystem : public Schema::VisitorStorageSystem, public Core::DeviceOperation {
public:
    WriteUnlockStorageSystem();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::StorageSystem &system) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
