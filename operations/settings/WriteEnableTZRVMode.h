#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_ENABLE_TZRV_MODE", offered on tape drives whose TZRV mode is off: turns it on,
// after turning it off on every other tape drive of the tree that has it on (at most one drive
// answers as a CD-ROM), depth first, each with its own offered disable operation. The first
// failure ends it: later drives are left on and this one is not switched; those switched off
// stay off. No argument.
class WriteEnableTZRVMode : public Schema::VisitorTapeDrive, public Core::DeviceOperation {
public:
    WriteEnableTZRVMode();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::TapeDrive &tape) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
