#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_DISCOVER_PHYS": gives an expander, a physical drive or an enclosure processor one
// phy per entry of its identify reply's phy tables (at most the 256 the tables hold, whatever
// count the controller reports): attached or not, the negotiated link rate, and privately the
// attached device's kind and controller index. A failed identify is the visit's failure and
// creates no phy. One object serves every device.
class DiscoverPhy : public Schema::VisitorExpander,
                    public Schema::VisitorPhysicalDrive,
                    public Schema::VisitorSEP,
                    public Core::DeviceOperation {
public:
    DiscoverPhy();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::Expander &expander) override;
    Core::OperationReturn Visit(Schema::PhysicalDrive &drive) override;
    Core::OperationReturn Visit(Schema::SEP &sep) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
