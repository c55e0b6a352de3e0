#pragma once

#include "core/DeviceOperation.h"

namespace Operations {

// Sends a caller's own BMIC command (a BmicCommand pointer under ATTR_NAME_BMIC_COMMAND) through
// the device's BMIC facet, with the command runner's retries; a failure leaves its outcome in the
// result, the reply lies in the caller's command. Performed by name only, on any device type it is
// attached to; devices without BMIC access do not offer it.
class ReadBMICCommand : public Core::DeviceOperation {
public:
    ReadBMICCommand();
    ~ReadBMICCommand() override;

    Core::OperationReturn Visit(Core::Device *device) override;
    Common::string GetName() override;
    int GetKind() override;

private:
    Core::FilterPtr pFilterImpl() const override;
};

} // namespace Operations
