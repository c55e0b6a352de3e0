#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

#include <cstdint>
#include <optional>

namespace Operations {

// "OPERATION_WRITE_EXTEND_LOGICAL_DRIVE", on logical drives: grows a drive into its array's free
// space by an online transformation, laid out by the array's plan, which moves the drives after
// it up. Offers every size from the current one to the largest the free space allows; a size
// absent, below the current one or above the largest is refused with nothing sent, and one in the
// largest size's 2,048-block unit becomes the largest.
class WriteExtendLogicalDrive : public Schema::VisitorLogicalDrive,
                                public Core::DeviceOperation,
                                public Core::CapabilityPublisher {
public:
    WriteExtendLogicalDrive();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

    // The largest size the drive can grow to, when that is more than it has now.
    static std::optional<uint64_t> LargestSize(const Core::DevicePtr &drive);

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
