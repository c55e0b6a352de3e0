#pragma once

#include "core/CapabilityPublisher.h"
#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_SET_SPLIT_READCACHE", on array controllers with a split cache: chooses the
// size of the split read cache that the system ROM keeps in "VZBRRAK" for the next start. The
// byte is coded 0 to 3 (disabled, 64, 128, 256 MB) both where it is written and where the
// capability reads the current size.
class WriteSetSplitReadCache : public Schema::VisitorArrayController,
                               public Core::DeviceOperation,
                               public Core::CapabilityPublisher {
public:
    WriteSetSplitReadCache();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Core::CapabilityPtr GetCapability(Core::DevicePtr device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
