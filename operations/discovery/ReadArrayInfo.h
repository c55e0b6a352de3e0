#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

#include <cstdint>

namespace Schema {
class Array;
}

namespace Operations {

// "OPERATION_READ_ARRAY_INFO": publishes an array's status, the size of its smallest data drive,
// where a new logical drive would start, its free blocks, gaps and alignment sizes, its
// multi-domain status and whether a predictive spare rebuild failed one of its drives. A data
// drive that cannot be identified makes the array failed without failing the read; a failed
// logical-drive command fails it and leaves the status and the space unpublished.
class ReadArrayInfo : public Schema::VisitorArray, public Core::DeviceOperation {
public:
    ReadArrayInfo();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Array &array) override;
    Common::string GetName() override;
    int GetKind() override;

    // The smallest usable data drive of the array, as the space arithmetic needs it.
    struct DriveSizes {
        bool usable = true;
        // Every data drive answered its identify, usable or not.
        bool identified = true;
        bool erasing = false;
        uint64_t blocks = 0;
        uint64_t reservedBlocks = 0;
    };

private:
    DriveSizes ReadPhysicalDriveSizes(Schema::Array &array);
    void ReadLogicalDriveLayout(Schema::Array &array, DriveSizes &sizes, Core::OperationReturn &result);
    bool IsSpareSizeSufficient(Schema::Array &array);
    bool HasDriveFailedByPredictiveSpareRebuild(Schema::Array &array);
};

} // namespace Operations
