#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_MIRROR_GROUPS": the mirror halves (or thirds) of a logical drive of a mirrored
// level, from the controller's drive pairs (two-way levels) or mirror sets (triple-mirror levels).
// A reply of inconsistent sets gives no group. Always a success.
class DiscoverMirrorGroup : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    DiscoverMirrorGroup();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;
};

} // namespace Operations
