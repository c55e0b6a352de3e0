#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_DISABLE_TZRV_MODE", offered on tape drives whose TZRV mode is on: turns it
// off. No argument.
class WriteDisableTZRVMode : public Schema::VisitorTapeDrive, public Core::DeviceOperation {
public:
    WriteDisableTZRVMode();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::TapeDrive &tape) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
