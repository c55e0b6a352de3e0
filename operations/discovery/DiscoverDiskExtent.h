#pragma once

#include "core/DeviceOperation.h"
#include "platform/ostrel/include/ostrel.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_DISK_EXTENTS": makes the disk extents of a logical drive from the library's
// extent objects below the drive's handle, in 512-byte blocks. Library failures only leave an
// extent out; the walk stops where the library says there are no more, and after 4,096 indexes
// when it never says so. Always a success.
class DiscoverDiskExtent : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    static constexpr uint32_t kMostIndexes = 4096;

    DiscoverDiskExtent();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;

    // The extent that the library's record describes; its mount point is read within its field.
    static Core::DevicePtr MakeDiskExtent(const OSTREL_DISK_EXTENT_INFO &record);
};

} // namespace Operations
