#pragma once

#include "core/DeviceOperation.h"
#include "schema/Visitor.h"

namespace Operations {

// "OPERATION_WRITE_RESET_SEP": activates the firmware downloaded into an enclosure processor with
// one WRITE BUFFER of mode 0x0F without data, for the processors that a flash by unique id left
// unactivated. No log line, no attribute of its own. One object serves every processor.
class WriteResetSEP : public Schema::VisitorSEP, public Core::DeviceOperation {
public:
    WriteResetSEP();

    using Core::DeviceOperation::Visit;
    Core::OperationReturn Visit(Schema::SEP &sep) override;
    Common::string GetName() override;
    int GetKind() override;
    // Which firmware image runs shows only after a reset: the caller rediscovers the device.
    bool RereadsAfterPartialWrite() const override { return false; }

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
