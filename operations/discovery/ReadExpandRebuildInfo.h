#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_READ_EXPAND_REBUILD_INFO": the light read of a logical drive's status and rebuild or
// expand progress, for a caller that follows a running rebuild or expansion. Offered only while
// the full read has left a blocks-left attribute; never run by a reenumeration. The progress
// attributes go onto the drive and into the result. One object serves every logical drive.
class ReadExpandRebuildInfo : public Schema::VisitorLogicalDrive, public Core::DeviceOperation {
public:
    ReadExpandRebuildInfo();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::LogicalDrive &drive) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
