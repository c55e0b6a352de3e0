#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"

namespace Operations {

// True when every result is a success; an empty list is.
bool AllSucceeded(const Core::OperationReturnList &results);

// "OPERATION_WRITE_REENUMERATE": has an array controller or a storage system rediscover what lies
// behind it, to one of three depths: the default full reenumeration of its subtree, the logical
// one (LogicalReenumeratePredicate), or the physical one that refreshes the device, re-reads a
// storage system's records and rediscovers its array controllers, then its storage enclosures.
// Nothing is sent to change the hardware; the tree changes, so callers look devices up again.
// It runs inside Perform, which holds the reenumeration mutex before the tree lock, so the
// reenumerations it starts take both in the same order as any other.
class WriteStorageReenumerate : public Core::DeviceOperation, public Core::CapabilityPublisher {
public:
    WriteStorageReenumerate();

    Core::OperationReturn Visit(Core::Device *device) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

    // Performs the named discovery on the device when it offers it, then (while all went well)
    // reenumerates every device of the type at or below it; true when everything succeeded.
    static bool RediscoverDevicesOfType(const Core::DevicePtr &device, const Common::string &type,
                                        const Common::string &operationName);

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
