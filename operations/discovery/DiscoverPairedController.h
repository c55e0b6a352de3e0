#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_PAIRED_CONTROLLERS": the partner of an array controller that belongs to a
// redundant pair, hung below it with the pair's status and, for a working pair, the partner's
// serial number. A pair that does not work is still reported. Keeps nothing between performs.
class DiscoverPairedController : public Schema::VisitorArrayController, public Core::DeviceOperation {
public:
    DiscoverPairedController();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::ArrayController &controller) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
